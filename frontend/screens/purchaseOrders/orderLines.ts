// The line editor of the purchase-order form: its texts, what choosing a
// medication fills in, the quantity it shows and the line it adds. Pure.
import type { Medication, PurchaseOrderLine } from "../../data/document/model";
import { newId } from "../../data/document/rules";
import { DEFAULT_ORDER_PACKAGE, DEFAULT_UNIT } from "../../data/document/texts";
import { setOptional } from "../../data/document/values";

/** The editor's texts, each named by the line key it becomes. */
export interface LineEditor {
  /** The chosen existing medication; empty for a manual entry. */
  medicationId: string;
  nom: string;
  typeMedicament: string;
  traitementDe: string;
  uniteStock: string;
  nombreConditionnements: string;
  unitesParConditionnement: string;
  uniteVente: string;
  prixUnitaire: string;
  dateExpiration: string;
}

export const EMPTY_EDITOR: Readonly<LineEditor> = Object.freeze({
  medicationId: "",
  nom: "",
  typeMedicament: "",
  traitementDe: "",
  uniteStock: DEFAULT_ORDER_PACKAGE,
  nombreConditionnements: "1",
  unitesParConditionnement: "1",
  uniteVente: DEFAULT_UNIT,
  prixUnitaire: "0",
  dateExpiration: "",
});

export const LINE_NAME_REQUIRED = "Veuillez saisir ou sélectionner un médicament.";
export const LINE_PACKAGES_REQUIRED = "Veuillez saisir le nombre de conditionnements.";

/** A typed number; an empty text, or one that is no number, counts as `empty`. */
function numberOf(text: string, empty: number): number {
  if (text.trim() === "") return empty;
  const value = Number(text);
  return Number.isFinite(value) ? value : empty;
}

const packagesOf = (editor: LineEditor) => numberOf(editor.nombreConditionnements, 0);
const perPackageOf = (editor: LineEditor) => Math.max(1, numberOf(editor.unitesParConditionnement, 1));

/** Delivered units of the typed packages, shown before any check. */
export function calculatedQuantity(editor: LineEditor): number {
  return packagesOf(editor) * perPackageOf(editor);
}

/**
 * The editor once `id` is chosen in "Médicament existant": a known medication
 * fills every text but the packages count; the manual entry only drops the link.
 */
export function chooseMedication(editor: LineEditor, id: string, medications: readonly Medication[]): LineEditor {
  const medication = id ? medications.find((m) => m.id === id) : undefined;
  if (!medication) return { ...editor, medicationId: id };
  return {
    ...editor,
    medicationId: id,
    nom: medication.nom,
    typeMedicament: medication.typeMedicament || medication.categorie || "",
    traitementDe: medication.traitementDe || "",
    uniteStock: medication.uniteStock || DEFAULT_ORDER_PACKAGE,
    unitesParConditionnement: String(Math.max(1, Number(medication.unitesParConditionnement) || 1)),
    uniteVente: medication.uniteVente || DEFAULT_UNIT,
    prixUnitaire: String(medication.prixAchat || 0),
    dateExpiration: medication.dateExpiration || "",
  };
}

export type LineResult = { line: PurchaseOrderLine } | { refusal: string };

/** The line "AJOUTER AU BON" adds, or the editor's refusal. */
export function lineFromEditor(editor: LineEditor, medications: readonly Medication[]): LineResult {
  const selected = editor.medicationId ? medications.find((m) => m.id === editor.medicationId) : undefined;
  const nom = (editor.nom || selected?.nom || "").trim();
  if (!nom) return { refusal: LINE_NAME_REQUIRED };
  const packages = Math.max(0, packagesOf(editor));
  if (packages <= 0) return { refusal: LINE_PACKAGES_REQUIRED };
  const perPackage = perPackageOf(editor);
  const units = packages * perPackage;
  const unitPrice = Math.max(0, numberOf(editor.prixUnitaire, 0));

  const line = { id: newId() } as PurchaseOrderLine;
  setOptional(line, "medicationId", editor.medicationId);
  line.nom = nom;
  setOptional(line, "typeMedicament", editor.typeMedicament.trim());
  setOptional(line, "traitementDe", editor.traitementDe.trim());
  line.uniteStock = editor.uniteStock.trim() || DEFAULT_ORDER_PACKAGE;
  line.nombreConditionnements = packages;
  line.unitesParConditionnement = perPackage;
  line.uniteVente = editor.uniteVente.trim() || DEFAULT_UNIT;
  line.quantiteUnites = units;
  line.prixUnitaire = unitPrice;
  line.total = units * unitPrice;
  setOptional(line, "dateExpiration", editor.dateExpiration);
  return { line };
}
