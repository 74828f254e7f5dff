// The rules of the given-medication editor: the choice's labels and what
// "AJOUTER MÉDICAMENT" does with the fields.
import type { GivenMedication, Medication } from "../../data/document/model";
import { newId } from "../../data/document/rules";
import { DEFAULT_UNIT, insufficientStockMessage } from "../../data/document/texts";

/** The editor's fields: the chosen medication's id ("" for "Choisir..."), and three texts. */
export interface LineFields {
  medicationId: string;
  quantite: string;
  posologie: string;
  observation: string;
}

export const FIRST_FIELDS: LineFields = { medicationId: "", quantite: "1", posologie: "", observation: "" };

export const NO_MEDICATION_CHOSEN = "Veuillez sélectionner un médicament en stock.";
export const NO_QUANTITY = "Veuillez saisir la quantité donnée au patient.";

const unitOf = (medication: Pick<Medication, "uniteVente">) => medication.uniteVente || DEFAULT_UNIT;

/** "Amoxicilline 500 mg · Stock 40 gélule" */
export function stockChoiceLabel(medication: Medication): string {
  return `${medication.nom} · Stock ${medication.stock} ${unitOf(medication)}`;
}

export type Addition = { refusal: string } | { lines: GivenMedication[] };

/**
 * The lines after adding the fields' line, or the first refusal. The stock is
 * the loaded one, against the quantity typed plus what the lines already hold
 * of that medication.
 */
export function addGivenLine(lines: readonly GivenMedication[], medications: readonly Medication[], fields: LineFields): Addition {
  const medication = fields.medicationId ? medications.find((m) => m.id === fields.medicationId) : undefined;
  if (!medication) return { refusal: NO_MEDICATION_CHOSEN };
  const typed = Number(fields.quantite.trim() || 0);
  const quantite = Number.isFinite(typed) ? Math.max(typed, 0) : 0;
  if (!(quantite > 0)) return { refusal: NO_QUANTITY };
  const listed = lines.filter((line) => line.medicationId === medication.id).reduce((sum, line) => sum + line.quantite, 0);
  const stock = Number(medication.stock) || 0;
  if (quantite + listed > stock) return { refusal: insufficientStockMessage({ ...medication, stock }) };

  const line: GivenMedication = { id: newId(), medicationId: medication.id, nom: medication.nom, quantite, uniteVente: unitOf(medication) };
  const posologie = fields.posologie.trim();
  const observation = fields.observation.trim();
  if (posologie) line.posologie = posologie;
  if (observation) line.observation = observation;
  return { lines: [...lines, line] };
}
