// The suppliers offered in the purchase-order form: cards under a search,
// a modal form that creates or edits one, and deletion after a question.
// Every rule about suppliers is the operations'; their messages show as they are.
import { useState, type FormEvent } from "react";
import { CirclePlus, PackageSearch, Pencil, Trash2 } from "lucide-react";
import { ClinicApi } from "../data/clinicApi";
import type { Supplier } from "../data/document/model";
import { Button } from "../ui/Button";
import { failureMessage } from "../ui/failure";
import { formText } from "../ui/formText";
import { showAlert, showConfirm } from "../ui/ImportantDialog";
import { ListNotice } from "../ui/ListNotice";
import { Modal, ModalBody, FormFooter } from "../ui/Modal";
import { Panel } from "../ui/Panel";
import { ScreenHeading } from "../ui/ScreenHeading";
import { SearchField } from "../ui/SearchField";
import { useSearchedRows } from "../ui/searchIndex";
import { fieldLabel } from "../ui/styles";
import { TintButton } from "../ui/tints";
import { useLoaded } from "../ui/useLoaded";

/** The seven texts the form sends, each trimmed, empty when nothing was typed. */
export const SUPPLIER_KEYS = ["nom", "telephone", "email", "adresse", "nif", "stat", "notes"] as const;
type SupplierForm = Record<(typeof SUPPLIER_KEYS)[number], string>;

const FIELDS: { key: Exclude<keyof SupplierForm, "notes">; label: string; type?: string }[] = [
  { key: "nom", label: "Nom fournisseur" },
  { key: "telephone", label: "Téléphone" },
  { key: "email", label: "Email", type: "email" },
  { key: "adresse", label: "Adresse" },
  { key: "nif", label: "NIF" },
  { key: "stat", label: "STAT" },
];

/** What the search looks in: not the notes, not the creation date. */
const searchedFields = (s: Supplier) => [s.nom, s.telephone, s.email, s.adresse, s.nif, s.stat];

export const deleteQuestion = (s: Supplier) => `Supprimer le fournisseur « ${s.nom} » ?`;

const loadSuppliers = () => ClinicApi.getSuppliers();

function formRecord(form: HTMLFormElement): SupplierForm {
  const fields = new FormData(form);
  return Object.fromEntries(SUPPLIER_KEYS.map((key) => [key, formText(fields, key).trim()])) as SupplierForm;
}

export function SuppliersScreen() {
  const [suppliers, reload, , suppliersRead] = useLoaded(loadSuppliers, [] as Supplier[]);
  const [search, setSearch] = useState("");
  const [formOpen, setFormOpen] = useState(false);
  const [editing, setEditing] = useState<Supplier | null>(null);
  const [cards, searchDone] = useSearchedRows(suppliers, searchedFields, search);

  const openForm = (supplier: Supplier | null) => {
    setEditing(supplier);
    setFormOpen(true);
  };

  const save = async (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    const record = formRecord(event.currentTarget);
    try {
      if (editing) await ClinicApi.updateSupplier(editing.id, record);
      else await ClinicApi.addSupplier(record);
    } catch (error) {
      showAlert(failureMessage(error, "Enregistrement impossible."));
      return;
    }
    setFormOpen(false);
    setEditing(null);
    await reload().catch(() => {});
  };

  const remove = async (supplier: Supplier) => {
    if (!(await showConfirm(deleteQuestion(supplier)))) return;
    try {
      await ClinicApi.deleteSupplier(supplier.id);
    } catch (error) {
      showAlert(failureMessage(error, "Suppression impossible."));
      return;
    }
    await reload().catch(() => {});
  };

  return (
    <div className="space-y-6">
      <ScreenHeading
        title="Fournisseurs"
        line="Liste des fournisseurs utilisés pour établir les bons de commande des médicaments."
      >
        <Button type="button" onClick={() => openForm(null)} className="whitespace-nowrap">
          <CirclePlus size={16} />
          {" NOUVEAU FOURNISSEUR"}
        </Button>
      </ScreenHeading>

      <Panel
        icon={PackageSearch}
        title=" Fournisseurs enregistrés"
        actions={
          <SearchField
            value={search}
            onChange={setSearch}
            placeholder="Recherche fournisseur..."
            className="w-full md:max-w-md"
          />
        }
      >
        <div className="grid grid-cols-1 gap-4 md:grid-cols-2 xl:grid-cols-3">
          {cards.map((supplier) => (
            <SupplierCard
              key={supplier.id}
              supplier={supplier}
              onEdit={() => openForm(supplier)}
              onDelete={() => void remove(supplier)}
            />
          ))}
          {cards.length === 0 && <ListNotice read={suppliersRead} empty="Aucun fournisseur trouvé." searchDone={searchDone} />}
        </div>
      </Panel>

      {formOpen && (
        <Modal title={editing ? "Modifier fournisseur" : "Nouveau fournisseur"} width="md" onClose={() => setFormOpen(false)}>
          <form onSubmit={(e) => void save(e)}>
            <ModalBody>
              <div className="grid grid-cols-1 gap-4 md:grid-cols-2">
                {FIELDS.map(({ key, label, type = "text" }) => (
                  <label key={key} className="block">
                    <span className={fieldLabel}>{label}</span>
                    <input
                      type={type}
                      name={key}
                      defaultValue={editing?.[key] ?? ""}
                      required={key === "nom"}
                      autoFocus={key === "nom"}
                      className="input-dark"
                    />
                  </label>
                ))}
                <label className="block md:col-span-2">
                  <span className={fieldLabel}>Notes</span>
                  <textarea name="notes" rows={3} defaultValue={editing?.notes ?? ""} className="input-dark" />
                </label>
              </div>
            </ModalBody>
            <FormFooter onCancel={() => setFormOpen(false)}>
              <Button type="submit">ENREGISTRER</Button>
            </FormFooter>
          </form>
        </Modal>
      )}
    </div>
  );
}

const DETAILS: { label: string; value: (s: Supplier) => string }[] = [
  { label: "Téléphone :", value: (s) => s.telephone || "-" },
  { label: "Email :", value: (s) => s.email || "-" },
  { label: "Adresse :", value: (s) => s.adresse || "-" },
  { label: "NIF / STAT :", value: (s) => `${s.nif || "-"} / ${s.stat || "-"}` },
];

function SupplierCard({ supplier, onEdit, onDelete }: { supplier: Supplier; onEdit: () => void; onDelete: () => void }) {
  return (
    <article className="flex flex-col gap-3 rounded-xl border border-line bg-field p-4 shadow-lg transition-colors hover:border-gold">
      <div>
        <h3 className="text-lg font-bold break-words text-white">{supplier.nom}</h3>
        <div className="mt-1 text-[10px] font-bold tracking-wider text-muted uppercase">Créé le {supplier.dateCreation}</div>
      </div>
      <dl className="space-y-1 text-sm">
        {DETAILS.map(({ label, value }) => (
          <div key={label} className="break-words">
            <dt className="inline font-bold text-white">{label}</dt> <dd className="inline text-muted">{value(supplier)}</dd>
          </div>
        ))}
      </dl>
      <div className="mt-auto flex gap-2">
        <TintButton tone="blue" icon={Pencil} onClick={onEdit}>
          Modifier
        </TintButton>
        <TintButton tone="red" icon={Trash2} onClick={onDelete}>
          Supprimer
        </TintButton>
      </div>
    </article>
  );
}
