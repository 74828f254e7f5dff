// What the application shell learns of the store itself: what the first load
// has to tell the user, whether the last save failed, whether something waits
// for the saves, and whether every change has reached the host (asked when
// the window closes); and what it asks of it: the screens' collections read
// ahead.
import type { CollectionKey } from "../document/model";
import { readAhead } from "../store/reading";
import { settleSaves, takeStartNotice, watchSaveFailure, watchSavesAwaited } from "../store/store";

/**
 * The collections read ahead: those the screens list whole, the most shown
 * first. Not the stock movements (ten years hold two hundred thousand), whose
 * screen shows the newest as soon as they are read, nor the invoices and
 * payments, which no screen shows.
 */
const READ_AHEAD: readonly CollectionKey[] = ["patients", "appointments", "consultations", "medications", "suppliers", "purchaseOrders"];

export const persistenceOperations = {
  /** The message about the first load ("" when there is none); answered once. */
  async getStartNotice(): Promise<string> {
    return takeStartNotice();
  },

  /** Calls the listener with the host's text of the failed last save ("" when it succeeded), now and at every change; answers the unsubscribe. */
  watchSaveFailure,

  /** Calls the listener with whether something waits for the saves (the window's close, a backup), now and at every change; answers the unsubscribe. */
  watchSavesAwaited,

  /** Sends what is unsaved and waits: "" when every change is stored, else the host's text of the failure. */
  settleSaves,

  /**
   * Reads ahead the collections the screens list whole, a slice at a time
   * whenever no screen waits for its own and no save is on its way, so that
   * a screen shown later finds them read.
   */
  readAhead(): void {
    readAhead(READ_AHEAD);
  },
};
