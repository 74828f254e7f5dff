// The new-order form: supplier and dates, the line editor, the lines added so
// far and the observations. Drawn only while open, so every opening starts
// on today's date with no line and a fresh editor. "AJOUTER AU BON" is a
// plain button; Enter in any field submits the whole order, as forms do.
import { useState, type FormEvent } from "react";
import { Trash2 } from "lucide-react";
import { ClinicApi } from "../../data/clinicApi";
import type { Medication, PurchaseOrderLine, Supplier } from "../../data/document/model";
import { todayIso } from "../../data/document/rules";
import { DEFAULT_UNIT } from "../../data/document/texts";
import { Button } from "../../ui/Button";
import { DateInput } from "../../ui/DateInput";
import { failureMessage } from "../../ui/failure";
import { formatAriary } from "../../ui/format";
import { formText } from "../../ui/formText";
import { showAlert } from "../../ui/ImportantDialog";
import { Modal, ModalBody, FormFooter } from "../../ui/Modal";
import { fieldLabel } from "../../ui/styles";
import { PLANNING_YEARS } from "../../ui/years";
import { calculatedQuantity, chooseMedication, EMPTY_EDITOR, lineFromEditor, type LineEditor } from "./orderLines";

type Props = {
  suppliers: readonly Supplier[];
  medications: readonly Medication[];
  onClose: () => void;
  /** After the order is stored: the screen closes the form and reads its lists again. */
  onSaved: () => void;
};

type EditorText = Exclude<keyof LineEditor, "medicationId" | "dateExpiration">;

/** The editor's typed fields after "Médicament existant", in the order of the grid. */
const EDITOR_FIELDS: { key: EditorText; label: string; number?: { min: number } }[] = [
  { key: "nom", label: "Nom médicament" },
  { key: "typeMedicament", label: "Type" },
  { key: "traitementDe", label: "Traitement de" },
  { key: "uniteStock", label: "Unité de stock/gros" },
  { key: "nombreConditionnements", label: "Nombre conditionnements", number: { min: 1 } },
  { key: "unitesParConditionnement", label: "Unités par conditionnement", number: { min: 1 } },
  { key: "uniteVente", label: "Unité délivrée" },
  { key: "prixUnitaire", label: "Prix achat par unité", number: { min: 0 } },
];

const headCell = "px-3 py-2 text-left text-[10px] font-bold tracking-wider text-muted uppercase";

export function PurchaseOrderForm({ suppliers, medications, onClose, onSaved }: Props) {
  const [orderDate, setOrderDate] = useState(todayIso);
  const [delivery, setDelivery] = useState("");
  const [lines, setLines] = useState<PurchaseOrderLine[]>([]);
  const [editor, setEditor] = useState<LineEditor>({ ...EMPTY_EDITOR });

  const edit = (key: keyof LineEditor, value: string) => setEditor((e) => ({ ...e, [key]: value }));

  const addLine = () => {
    const result = lineFromEditor(editor, medications);
    if ("refusal" in result) {
      showAlert(result.refusal);
      return;
    }
    setLines((current) => [...current, result.line]);
    setEditor({ ...EMPTY_EDITOR });
  };

  const save = async (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    const fields = new FormData(event.currentTarget);
    const fournisseurId = formText(fields, "fournisseurId");
    if (!fournisseurId) {
      showAlert("Veuillez sélectionner un fournisseur.");
      return;
    }
    if (lines.length === 0) {
      showAlert("Veuillez ajouter au moins un médicament au bon de commande.");
      return;
    }
    try {
      await ClinicApi.addPurchaseOrder({
        fournisseurId,
        date: orderDate || todayIso(),
        ...(delivery && { dateLivraisonPrevue: delivery }),
        items: lines,
        observations: formText(fields, "observations").trim(),
      });
    } catch (error) {
      showAlert(failureMessage(error, "Création du bon impossible."));
      return;
    }
    onSaved();
  };

  return (
    <Modal title="Nouveau bon de commande" width="lg" onClose={onClose}>
      <form onSubmit={(e) => void save(e)}>
        <ModalBody maxHeight="82vh">
          <div className="grid grid-cols-1 gap-4 md:grid-cols-3">
            <label className="block">
              <span className={fieldLabel}>Fournisseur</span>
              <select name="fournisseurId" required defaultValue="" className="input-dark">
                <option value="">Choisir...</option>
                {suppliers.map((s) => (
                  <option key={s.id} value={s.id}>
                    {s.nom}
                  </option>
                ))}
              </select>
            </label>
            <DateInput name="date" label="Date du bon" value={orderDate} onChange={setOrderDate} {...PLANNING_YEARS} />
            <DateInput name="dateLivraisonPrevue" label="Livraison prévue" value={delivery} onChange={setDelivery} {...PLANNING_YEARS} />
          </div>

          <section className="rounded-xl border border-line bg-line-dark/40 p-4">
            <h3 className="mb-3 text-[11px] font-bold tracking-widest text-gold uppercase">Ajouter médicament au bon</h3>
            <div className="grid grid-cols-1 gap-4 md:grid-cols-3">
              <label className="block">
                <span className={fieldLabel}>Médicament existant</span>
                <select
                  name="medicationId"
                  value={editor.medicationId}
                  onChange={(e) => setEditor((current) => chooseMedication(current, e.target.value, medications))}
                  className="input-dark"
                >
                  <option value="">Nouveau / saisie manuelle</option>
                  {medications.map((m) => (
                    <option key={m.id} value={m.id}>
                      {m.nom}
                    </option>
                  ))}
                </select>
              </label>
              {EDITOR_FIELDS.map(({ key, label, number }) => (
                <label key={key} className="block">
                  <span className={fieldLabel}>{label}</span>
                  <input
                    type={number ? "number" : "text"}
                    name={key}
                    min={number?.min}
                    step={number ? 1 : undefined}
                    value={editor[key]}
                    onChange={(e) => edit(key, e.target.value)}
                    className="input-dark"
                  />
                </label>
              ))}
              <DateInput label="Date expiration" value={editor.dateExpiration} onChange={(date) => edit("dateExpiration", date)} {...PLANNING_YEARS} />
            </div>
            <div className="mt-4 flex flex-wrap items-center justify-between gap-3">
              <p className="text-sm text-muted">
                Quantité calculée :{" "}
                <span className="font-bold text-white">
                  {calculatedQuantity(editor)} {editor.uniteVente || DEFAULT_UNIT}(s)
                </span>
              </p>
              <Button type="button" variant="secondary" onClick={addLine}>
                AJOUTER AU BON
              </Button>
            </div>
          </section>

          <section className="overflow-hidden rounded-xl border border-line bg-field">
            <h3 className="bg-panel-head px-4 py-2 text-xs font-bold tracking-wider text-white uppercase">Lignes du bon</h3>
            <table className="w-full text-sm">
              <thead>
                <tr className="border-b border-line">
                  <th className={headCell}>Médicament</th>
                  <th className={headCell}>Gros</th>
                  <th className={headCell}>Unités</th>
                  <th className={headCell}>Total</th>
                  <th className={`${headCell} text-right`}>Action</th>
                </tr>
              </thead>
              <tbody className="divide-y divide-line">
                {lines.map((line) => (
                  <tr key={line.id}>
                    <td className="px-3 py-2 font-bold text-white">{line.nom}</td>
                    <td className="px-3 py-2">
                      {line.nombreConditionnements} {line.uniteStock}
                    </td>
                    <td className="px-3 py-2">
                      {line.quantiteUnites} {line.uniteVente}
                    </td>
                    <td className="px-3 py-2 font-bold text-green-300">{formatAriary(line.total)}</td>
                    <td className="px-3 py-2 text-right">
                      <button
                        type="button"
                        aria-label={`Retirer ${line.nom}`}
                        onClick={() => setLines((current) => current.filter((l) => l.id !== line.id))}
                        className="rounded-md p-1 text-red-400 hover:bg-red-500/15"
                      >
                        <Trash2 size={16} />
                      </button>
                    </td>
                  </tr>
                ))}
                {lines.length === 0 && (
                  <tr>
                    <td colSpan={5} className="px-3 py-6 text-center text-muted">
                      Aucune ligne ajoutée.
                    </td>
                  </tr>
                )}
              </tbody>
            </table>
          </section>

          <label className="block">
            <span className={fieldLabel}>Observations</span>
            <textarea name="observations" rows={3} className="input-dark" />
          </label>
        </ModalBody>
        <FormFooter onCancel={onClose}>
          <Button type="submit">ENREGISTRER LE BON</Button>
        </FormFooter>
      </form>
    </Modal>
  );
}
