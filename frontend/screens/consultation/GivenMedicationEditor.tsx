// "Médicaments donnés au patient": the lines handed out from the stock during
// the visit. Its fields carry no name, so the form's submission reads none of
// them; the quantity's limits still take part in the form's own validation.
import { useState } from "react";
import type { GivenMedication, Medication } from "../../data/document/model";
import { DEFAULT_UNIT } from "../../data/document/texts";
import { Button } from "../../ui/Button";
import { showAlert } from "../../ui/ImportantDialog";
import { fieldLabel } from "../../ui/styles";
import { FormSection } from "./FormSection";
import { addGivenLine, FIRST_FIELDS, stockChoiceLabel, type LineFields } from "./givenMedications";

export type GivenMedicationEditorProps = {
  /** As the screen last loaded them. */
  medications: readonly Medication[];
  lines: readonly GivenMedication[];
  onLinesChange: (lines: GivenMedication[]) => void;
};

const headCell = "px-3 py-2 text-left text-[10px] font-bold uppercase tracking-wider text-muted";

export function GivenMedicationEditor({ medications, lines, onLinesChange }: GivenMedicationEditorProps) {
  const [fields, setFields] = useState<LineFields>(FIRST_FIELDS);
  const edit = (key: keyof LineFields) => (event: { target: { value: string } }) =>
    setFields((current) => ({ ...current, [key]: event.target.value }));

  const add = () => {
    const addition = addGivenLine(lines, medications, fields);
    if ("refusal" in addition) {
      showAlert(addition.refusal);
      return;
    }
    onLinesChange(addition.lines);
    setFields(FIRST_FIELDS);
  };

  return (
    <FormSection title="Médicaments donnés au patient" className="space-y-3">
      <div className="grid grid-cols-1 gap-3 md:grid-cols-4">
        <label className="block">
          <span className={fieldLabel}>Médicament stock</span>
          <select value={fields.medicationId} onChange={edit("medicationId")} className="input-dark">
            <option value="">Choisir...</option>
            {medications.map((medication) => (
              <option key={medication.id} value={medication.id}>
                {stockChoiceLabel(medication)}
              </option>
            ))}
          </select>
        </label>
        <label className="block">
          <span className={fieldLabel}>Quantité donnée</span>
          <input type="number" min={1} step={1} value={fields.quantite} onChange={edit("quantite")} className="input-dark" />
        </label>
        <label className="block">
          <span className={fieldLabel}>Posologie</span>
          <input
            type="text"
            value={fields.posologie}
            onChange={edit("posologie")}
            placeholder="Ex : 1 cp matin et soir"
            className="input-dark"
          />
        </label>
        <label className="block">
          <span className={fieldLabel}>Observation</span>
          <input type="text" value={fields.observation} onChange={edit("observation")} placeholder="Facultatif" className="input-dark" />
        </label>
      </div>
      <div className="flex justify-end">
        <Button type="button" variant="secondary" onClick={add}>
          AJOUTER MÉDICAMENT
        </Button>
      </div>
      {lines.length > 0 && (
        <div className="overflow-x-auto rounded-lg border border-line">
          <table className="w-full text-sm">
            <thead className="bg-panel-head">
              <tr>
                <th className={headCell}>Médicament</th>
                <th className={headCell}>Quantité</th>
                <th className={headCell}>Posologie</th>
                <th className={headCell}>Action</th>
              </tr>
            </thead>
            <tbody>
              {lines.map((line) => (
                <tr key={line.id} className="border-t border-line text-gray-200">
                  <td className="px-3 py-2 font-bold text-white">{line.nom}</td>
                  <td className="px-3 py-2">{`${line.quantite} ${line.uniteVente || DEFAULT_UNIT}`}</td>
                  <td className="px-3 py-2">{line.posologie || "-"}</td>
                  <td className="px-3 py-2">
                    <button
                      type="button"
                      onClick={() => onLinesChange(lines.filter((other) => other.id !== line.id))}
                      className="text-xs font-bold text-red-400 hover:text-red-300"
                    >
                      Supprimer
                    </button>
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      )}
      <p className="text-xs text-muted">Après enregistrement de la consultation, le stock des médicaments donnés diminue automatiquement.</p>
    </FormSection>
  );
}
