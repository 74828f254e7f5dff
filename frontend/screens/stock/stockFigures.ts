// The stock screen's arithmetic and texts: a medication's stock in delivered
// units and in packages, what counts as low, what the search reads, and the
// figures of the two forms. Pure, and total on any stored medication.
import type { Medication, StockMovement } from "../../data/document/model";
import { firstFilled, numberOr } from "../../data/document/values";
import type { SearchField } from "../../ui/searchIndex";

/** A medication at this stock or below is low: the tile counts it and its card warns. */
export const LOW_STOCK = 5;

/** How many of the newest movements the history shows. */
export const SHOWN_MOVEMENTS = 80;

export const isLowStock = (medication: Medication): boolean => numberOr(medication.stock, 0) <= LOW_STOCK;

/** Delivered units in one package: at least 1, 1 when missing. */
export const unitsPerPackage = (medication: Medication): number =>
  Math.max(numberOr(medication.unitesParConditionnement, 1), 1);

/** "150 comprimé(s) · 15 plaquette(s)", "47 gélule(s) · 3 boîte(s) + 2", "12 unité(s)". */
export function formatStockText(medication: Medication): string {
  const perPackage = unitsPerPackage(medication);
  const stock = numberOr(medication.stock, 0);
  const units = `${stock} ${firstFilled(medication.uniteVente, "unité")}(s)`;
  if (perPackage === 1) return units;
  const remainder = stock % perPackage;
  const packages = `${Math.trunc(stock / perPackage)} ${firstFilled(medication.uniteStock, "conditionnement")}(s)`;
  return `${units} · ${packages}${remainder !== 0 ? ` + ${remainder}` : ""}`;
}

/** What the medication search reads, in this order. */
export const medicationSearchFields = (medication: Medication): readonly SearchField[] => [
  medication.nom,
  medication.categorie,
  medication.typeMedicament,
  medication.traitementDe,
  medication.dateExpiration,
];

/** The history's source column: the source, then the patient's name when the movement has one. */
export const movementSource = (movement: StockMovement): string =>
  movement.patientNom ? `${movement.source} · ${movement.patientNom}` : movement.source;

/** A number field's text as a number; an empty or unreadable text counts as 0. */
export const typedNumber = (text: string): number => numberOr(text.trim(), 0);

/** The add-stock form's live figures for the typed number of packages. */
export function stockAddition(medication: Medication, packagesText: string): { added: number; after: number } {
  const added = typedNumber(packagesText) * unitsPerPackage(medication);
  return { added, after: numberOr(medication.stock, 0) + added };
}
