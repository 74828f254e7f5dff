// Shared by the tests of the clinic operations: a stored database in browser
// storage, and the check that a refused operation leaves storage as it was.
import { expect } from "vitest";
import type { ClinicDatabase, Medication } from "../document/model";
import { STORAGE_KEYS } from "../store/browserStorage";

export type StoredDatabase = Partial<Record<keyof ClinicDatabase, unknown>>;

/** Stores a raw database in browser storage, as an earlier write would have. */
export function seed(db: StoredDatabase): void {
  localStorage.setItem(STORAGE_KEYS.database, JSON.stringify(db));
}

/** The database as browser storage holds it now. */
export function stored(): ClinicDatabase {
  return JSON.parse(localStorage.getItem(STORAGE_KEYS.database) ?? "null") as ClinicDatabase;
}

function storageSnapshot(): Record<string, string | null> {
  const snapshot: Record<string, string | null> = {};
  for (let index = 0; index < localStorage.length; index += 1) {
    const key = localStorage.key(index) as string;
    snapshot[key] = localStorage.getItem(key);
  }
  return snapshot;
}

/** The operation is refused with exactly that message and browser storage is untouched. */
export async function expectRefusedWithoutWrite(run: () => Promise<unknown>, message: string): Promise<void> {
  const before = storageSnapshot();
  await expect(run()).rejects.toThrow(new Error(message));
  expect(storageSnapshot()).toEqual(before);
}

/** The ISO day `offset` days from today (UTC, as `todayIso`). */
export function dayFromToday(offset: number): string {
  const date = new Date();
  date.setUTCDate(date.getUTCDate() + offset);
  return date.toISOString().slice(0, 10);
}

/** A medication of 10 delivered units a box, with that stock. */
export const medication = (id: string, nom: string, stock: number): Medication => ({
  id,
  nom,
  categorie: "Général",
  stock,
  uniteStock: "boîte",
  uniteVente: "comprimé",
  unitesParConditionnement: 10,
  prixAchat: 100,
  prixVente: 500,
  dateExpiration: "",
  lastStockUpdate: "2025-05-05",
});
