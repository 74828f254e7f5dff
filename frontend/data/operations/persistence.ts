// What the application shell learns of the store itself: what the first load
// has to tell the user, whether the last save failed, and whether every
// change has reached the host (asked when the window closes); and what it
// asks of it: the screens' collections read ahead.
import type { CollectionKey } from "../store/held";
import { readAhead } from "../store/reading";
import { ensureInitialized, settleSaves, takeStartNotice, watchSaveFailure } from "../store/store";

/** The collections the screens list, the most shown first; invoices and payments have no screen. */
const LISTED: readonly CollectionKey[] = [
  "patients",
  "appointments",
  "consultations",
  "medications",
  "suppliers",
  "purchaseOrders",
  "stockMovements",
];

export const persistenceOperations = {
  /** The message about the first load ("" when there is none); answered once. */
  async getStartNotice(): Promise<string> {
    await ensureInitialized();
    return takeStartNotice();
  },

  /** Calls the listener with the host's text of the failed last save ("" when it succeeded), now and at every change; answers the unsubscribe. */
  watchSaveFailure,

  /** Sends what is unsaved and waits: "" when every change is stored, else the host's text of the failure. */
  settleSaves,

  /**
   * Reads the collections the screens list, a slice at a time whenever no
   * screen waits for its own, so that a screen shown later finds them read.
   */
  readAhead(): void {
    readAhead(LISTED);
  },
};
