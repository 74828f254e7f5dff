// The doors through which every clinic operation touches the data: the read
// (`readDatabase`, the whole database as the read rules give it; a screen's
// list waits for its collections first with `readDatabaseWith`, or for the
// first records of a long one with `readFirstRecords`; `readSettings` reads
// the settings alone) and the write (`writeDatabase`, the whole database
// stored; `putFirst` puts new records first in a list of a read's answer
// without reading it). The accounts have their own: `readUsers`,
// `writeUsers`, `readSession` and `writeSession` of `store.ts`.
import type { ClinicDatabase, ClinicSettings, CollectionKey } from "../document/model";
import { answerOf } from "./held";
import { readCollections, readFirst } from "./reading";
import { currentDatabase, isHostMode, storeDatabase } from "./store";

export { putFirst } from "./held";

/**
 * The whole database as the read rules give it, sorted: a new value whose
 * lists belong to the caller. Its records are frozen: a change is a changed
 * copy put in the record's place, which reaches the store only through
 * `writeDatabase`.
 */
export function readDatabase(): ClinicDatabase {
  return answerOf(currentDatabase());
}

/**
 * `readDatabase` once the named collections are read: for a screen's list. A
 * collection of the held document not read yet is read a slice at a time
 * meanwhile, so the page keeps answering clicks and keys.
 */
export async function readDatabaseWith(...keys: CollectionKey[]): Promise<ClinicDatabase> {
  await readCollections(keys);
  return readDatabase();
}

/**
 * The first records of a long collection in the order `readDatabase` gives,
 * as soon as they are read, for a screen to show while the rest is read. A
 * collection is stored in that order, but one stored by an earlier version
 * may not be yet: a screen shows the whole list once it is read.
 */
export async function readFirstRecords<K extends "consultations" | "stockMovements">(
  key: K,
  count: number,
): Promise<ClinicDatabase[K]> {
  if (!isHostMode()) return readDatabase()[key].slice(0, count) as ClinicDatabase[K];
  await readFirst(key, count);
  return currentDatabase().lists[key].firstRead(count) as ClinicDatabase[K];
}

/** The settings of `readDatabase`, without reading the collections. */
export function readSettings(): ClinicSettings {
  return currentDatabase().settings;
}

/** Stores the whole database as given. */
export function writeDatabase(db: ClinicDatabase): void {
  storeDatabase(db);
}
