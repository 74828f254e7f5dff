// The shape of the store's state: one object (`storeState` in `store.ts`)
// that holds where the document lives, what the first load has to tell the
// user, the saves, the texts they reuse and what the host holds of them, and the screens' first reads
// waiting for their slices. Nothing else of the store lives from one call to
// the next; browser storage (or the memory standing for it where a page has
// none) is the page's, as it would be for a new page.
import type { UserAccount, CollectionKey } from "../document/model";
import type { HeldDatabase } from "./held";
import type { HostCopy } from "./hostCopy";
import type { SaveQueue } from "./saves";
import type { SavedTexts } from "./serialize";

/** Where the document lives, decided when the store is first used. */
export type StoreMode =
  /** No host (an ordinary browser): every read and every write goes to the page's local storage. */
  | { readonly kind: "browserStorage" }
  /** A host whose document is not loaded yet: `load` once it has been asked for. */
  | { readonly kind: "hostLoading"; readonly load: Promise<void> | undefined }
  /** A host whose document could not be loaded (or kept aside): nothing is held, every change refused. */
  | { readonly kind: "hostFailed" }
  /** A host whose document is held: reads answer it, every change is saved to the host. */
  | { readonly kind: "hostHeld"; readonly held: HeldDatabase; readonly users: UserAccount[]; readonly session: string | null };

export type HeldMode = Extract<StoreMode, { kind: "hostHeld" }>;

/** A wait for collections to be read (`reading.ts`). */
export interface ReadRequest {
  readonly keys: readonly CollectionKey[];
  /** Served once this many records of each are read; every record when absent. */
  readonly count?: number;
  readonly done: () => void;
}

/** The reads of the held collections in slices: the loads waiting, then what is read ahead. */
export interface ReadingQueue {
  readonly requests: ReadRequest[];
  readonly ahead: CollectionKey[];
  running: boolean;
}

export interface StoreState {
  mode: StoreMode;
  /** What the first load has to tell the user; "" when all went well, or once told. */
  notice: string;
  readonly saves: SaveQueue;
  /** What the saves' texts keep from one save to the next. */
  readonly texts: SavedTexts;
  /** What the host holds of the text last saved, and what a save sends against it. */
  readonly hostCopy: HostCopy;
  readonly reading: ReadingQueue;
}
