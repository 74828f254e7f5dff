// The two doors through which every clinic operation touches the data: a read
// that answers the whole database as the read rules give it, and a write that
// stores it.
import type { ClinicDatabase, ClinicSettings } from "../document/model";
import { answerOf } from "./held";

export { putFirst } from "./held";
import { heldDatabase, storeDatabase } from "./store";

/**
 * The whole database, normalised and sorted: a new value whose lists belong
 * to the caller. Its records are frozen: a change is a changed copy put in
 * the record's place, which reaches the store only through `writeDatabase`.
 */
export function readDatabase(): ClinicDatabase {
  return answerOf(heldDatabase());
}

/** The settings of `readDatabase`, without reading the collections. */
export function readSettings(): ClinicSettings {
  return heldDatabase().settings;
}

/** Stores the whole database as given. */
export function writeDatabase(db: ClinicDatabase): void {
  storeDatabase(db);
}
