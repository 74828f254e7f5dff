// Where the document lives. With the desktop host, the store loads it once,
// holds it in memory as the read rules give it and saves it after every
// change (host mode). Until that load has succeeded nothing is read from or
// written anywhere: the practice's data is in the host, not in the page's
// local storage. Without a host (an ordinary browser) every read and write
// goes to the page's local storage (browser mode).
import { findHostInvoke, invokeHost } from "./bridge";
import { copyDefaultDatabase } from "../document/defaults";
import type { AppState, ClinicDatabase, UserAccount } from "../document/model";
import { parseJsonOr } from "../document/rules";
import { collectionFault, readJsonText, readStoredText, UNREADABLE_REASON } from "../document/storedText";
import { isJsonObject, type JsonObject } from "../document/values";
import { heldAfterWrite, heldOnDay, holdStored, localDay, plainOf, type HeldDatabase } from "./held";
import { HostCopy } from "./hostCopy";
import { failureText, SaveQueue } from "./saves";
import { saveText, stateText } from "./serialize";
import { nextTask } from "./slices";

export { SAVE_FAILED_MESSAGE } from "./saves";

export const STORAGE_KEYS = {
  database: "tessaroune_db_v3_offline",
  olderDatabase: "tessaroune_db_v2",
  settings: "tessaroune_settings_v2",
  users: "tessaroune_users_v1",
  session: "tessaroune_current_user_v1",
} as const;

/** The host command that copies the database file beside itself and answers the copy's path. */
export const KEEP_UNREADABLE_COMMAND = "keep_unreadable_state";

export const LOAD_FAILED_MESSAGE = "Initialisation SQLite impossible, aucune donnée ne sera enregistrée.";
export const NOT_LOADED_MESSAGE =
  "Les données du cabinet ne sont pas chargées : rien ne peut être enregistré. Fermez l’application et relancez-la.";
export const RESTORE_UNREADABLE_MESSAGE = "La sauvegarde restaurée est illisible : ";
/** Why an operation in browser mode is refused: a text of browser storage the page cannot walk. */
export const browserUnreadableMessage = (reason: string) =>
  `Les données gardées dans ce navigateur sont illisibles : ${reason}. Elles restent telles quelles ; rien n’est enregistré à leur place.`;

/** What the user is told when the first load did not give the practice's data. */
export const startNotices = {
  loadFailed: (hostText: string) =>
    `Les données du cabinet n’ont pas pu être chargées : ${hostText}\n\n` +
    "Rien ne sera enregistré pendant cette session. Fermez l’application et relancez-la.",
  unreadableKept: (reason: string, copy: string) =>
    `Les données enregistrées du cabinet sont illisibles : ${reason}.\n\n` +
    `Elles sont gardées telles quelles dans une copie de la base : ${copy}\n\n` +
    "L’application démarre sur des données vierges.",
  unreadableNotCopied: (reason: string, hostText: string) =>
    `Les données enregistrées du cabinet sont illisibles : ${reason}.\n\n` +
    `Leur copie a échoué : ${hostText}\n\n` +
    "Elles restent telles quelles dans la base ; rien ne sera enregistré pendant cette session.",
};

interface StoreState {
  /** The one-time first load has been attempted, whatever its outcome. */
  initialized: boolean;
  /** A document answered by the host has been adopted: host mode, for good. */
  hostBacked: boolean;
  held: HeldDatabase | undefined;
  users: UserAccount[] | undefined;
  session: string | null | undefined;
  pendingLoad: Promise<void> | undefined;
  /** What the first load has to tell the user; "" when all went well. */
  notice: string;
  saves: SaveQueue;
  /** What the host holds of the text last saved. */
  hostCopy: HostCopy;
}

function freshState(): StoreState {
  const fresh: StoreState = {
    initialized: false,
    hostBacked: false,
    held: undefined,
    users: undefined,
    session: undefined,
    pendingLoad: undefined,
    notice: "",
    // Takes the state at the call (the held values never change in place),
    // lets the page first show what the change did, then builds the text in slices.
    saves: new SaveQueue(async () => {
      const held = fresh.held!;
      const users = fresh.users ?? [];
      const session = fresh.session ?? null;
      await nextTask();
      await fresh.hostCopy.save(await saveText(held, users, session));
    }),
    hostCopy: new HostCopy(),
  };
  return fresh;
}

let state = freshState();

/** Forgets everything held, as a new page would. For tests only. */
export function resetStoreForTests(): void {
  state = freshState();
}

export function isHostMode(): boolean {
  return state.hostBacked;
}

/** With a host whose document is not (yet) loaded, the store holds nothing and writes nothing. */
const withoutDocument = (): boolean => !state.hostBacked && findHostInvoke() !== undefined;

function refuseWithoutDocument(): void {
  if (withoutDocument()) throw new Error(NOT_LOADED_MESSAGE);
}

// A page without local storage (or a script run outside a page) keeps its
// browser-mode data in memory for the life of the page.
const memoryStorage = (() => {
  const items = new Map<string, string>();
  return {
    getItem: (key: string) => items.get(key) ?? null,
    setItem: (key: string, value: string) => void items.set(key, String(value)),
    removeItem: (key: string) => void items.delete(key),
  };
})();

function storage(): Pick<Storage, "getItem" | "setItem" | "removeItem"> {
  return typeof localStorage === "undefined" ? memoryStorage : localStorage;
}

/**
 * The stored JSON under a key, when it parses to a value the check accepts.
 * A text nested deeper than the page can walk is refused, not taken for one
 * that does not parse (which the next write would replace): the operation
 * fails and the text stays as it is.
 */
function storedJson<T>(key: string, accept: (value: unknown) => value is T): T | undefined {
  const text = storage().getItem(key);
  if (!text) return undefined;
  const read = readJsonText(text);
  if (read.kind === "tooDeep") throw new Error(browserUnreadableMessage(UNREADABLE_REASON.tooDeep));
  return read.kind === "value" && accept(read.value) ? read.value : undefined;
}

const isList = (value: unknown): value is unknown[] => Array.isArray(value);

/** The raw database of browser storage, an older version's, or the default document. */
export function readBrowserDatabase(): unknown {
  return (
    storedJson(STORAGE_KEYS.database, isJsonObject) ??
    storedJson(STORAGE_KEYS.olderDatabase, isJsonObject) ??
    copyDefaultDatabase()
  );
}

export function readBrowserUsers(): UserAccount[] {
  return (storedJson(STORAGE_KEYS.users, isList) ?? []) as UserAccount[];
}

const browserSession = (): string | null => storage().getItem(STORAGE_KEYS.session);

/** The database as the read rules give it: held in host mode, read from browser storage otherwise. */
export function heldDatabase(): HeldDatabase {
  if (state.hostBacked && state.held) {
    state.held = heldOnDay(state.held, localDay());
    return state.held;
  }
  if (withoutDocument()) return holdStored({}, undefined);
  const database = readBrowserDatabase();
  // Read as empty, a collection that is no list would be written over by the next operation.
  const fault = isJsonObject(database) ? collectionFault(database) : undefined;
  if (fault) throw new Error(browserUnreadableMessage(fault));
  // The settings key is read before the database's own settings.
  const settings = storedJson(STORAGE_KEYS.settings, isJsonObject) ?? (isJsonObject(database) ? database.settings : undefined);
  return holdStored(database, settings);
}

/** Stores the whole database: held and saved in host mode, in browser storage otherwise. */
export function storeDatabase(db: ClinicDatabase): void {
  refuseWithoutDocument();
  if (state.hostBacked) {
    state.held = heldAfterWrite(db, heldDatabase());
    state.saves.written();
    return;
  }
  const store = storage();
  store.setItem(STORAGE_KEYS.database, JSON.stringify(db));
  store.setItem(STORAGE_KEYS.settings, JSON.stringify(db.settings));
}

/** What a loaded or restored document gives the held state. */
interface Adopted {
  held: HeldDatabase;
  users: UserAccount[];
  session: string | null;
}

/**
 * The held state that a loaded or restored document gives, its gaps filled
 * from browser storage. It throws when a read rule fails on the document.
 */
function adoptState(document: unknown): Adopted {
  const doc = isJsonObject(document) ? document : {};
  const database = isJsonObject(doc.db) ? doc.db : readBrowserDatabase();
  const held = holdStored(database, isJsonObject(database) ? database.settings : undefined);
  const users = Array.isArray(doc.users) ? (doc.users as UserAccount[]) : readBrowserUsers();
  // A document the store has saved always has the entry; only one never saved
  // takes the signed-in account from browser storage.
  const session = Object.hasOwn(doc, "session") ? (typeof doc.session === "string" ? doc.session : null) : browserSession();
  return { held, users, session };
}

/** Enters host mode on a document the host holds; nothing to save until the next change. */
function adoptHostDocument(adopted: Adopted): void {
  Object.assign(state, adopted);
  state.hostCopy.forget();
  state.initialized = true;
  state.hostBacked = true;
  state.saves.matchHost();
}

type HostText = { kind: "document"; document: JsonObject; adopted: Adopted } | { kind: "unreadable"; reason: string };

/**
 * A text the host answered (a load or a restore), taken in before anything
 * held changes. A text that is no document, and one that cannot be held (a
 * read rule that throws on it), are both a text this version cannot read.
 * The collections are read later, when first needed: the rules are total on
 * any value nested within the bound that the text has passed.
 */
function readHostText(text: unknown): HostText {
  const stored = readStoredText(text);
  if (stored.kind === "unreadable") return stored;
  try {
    return { kind: "document", document: stored.document, adopted: adoptState(stored.document) };
  } catch {
    return { kind: "unreadable", reason: UNREADABLE_REASON.notRead };
  }
}

/**
 * Adopts the text answered by the host (any text: what does not parse counts
 * as nothing stored) and enters host mode. Answers true when that document
 * held no database yet.
 */
export function adoptHostAnswer(answer: unknown): boolean {
  const document = parseJsonOr(answer, {});
  adoptHostDocument(adoptState(isJsonObject(document) ? document : {}));
  return !(isJsonObject(document) && isJsonObject(document.db));
}

export function snapshotState(): AppState {
  if (state.hostBacked && state.held) {
    return { db: plainOf(state.held), users: state.users ?? [], session: state.session ?? null };
  }
  if (withoutDocument()) return { db: plainOf(heldDatabase()), users: [], session: null };
  return {
    db: readBrowserDatabase() as ClinicDatabase,
    users: readBrowserUsers(),
    session: browserSession(),
  };
}

/** The compact JSON text of `snapshotState`, as a save sends it. */
export function heldStateText(): Promise<string> {
  return stateText(heldDatabase(), state.users ?? [], state.session ?? null);
}

/**
 * Waits until every change has reached the host, sending what is still
 * unsaved (a failed save is tried once more). Answers "" when all is stored,
 * else the host's text of the last failure.
 */
export async function settleSaves(): Promise<string> {
  await state.pendingLoad;
  return state.saves.settle();
}

/** Sends the texts of the lists read since the last save to the host, ahead of the next save (`hostCopy.ts`). */
export function holdTextsAhead(): void {
  if (state.hostBacked) state.hostCopy.holdAhead(() => saveText(heldDatabase(), state.users ?? [], state.session ?? null));
}

/** True while a save is on its way. */
export function isSaving(): boolean {
  return state.saves.busy;
}

/** Calls the listener with whether something waits for the saves to be stored (the window's close, a backup); now and at every change. */
export function watchSavesAwaited(listener: (awaited: boolean) => void): () => void {
  return state.saves.watchAwaited(listener);
}

/** Calls the listener with the host's text of the last failed save, "" once a save succeeds; now and at every change. */
export function watchSaveFailure(listener: (failure: string) => void): () => void {
  return state.saves.watchFailure(listener);
}

/**
 * What the start has to tell the user ("" when nothing): what the first load
 * found, told once; without a host, a text of browser storage the page
 * cannot read.
 */
export function takeStartNotice(): string {
  if (!findHostInvoke()) return browserStorageNotice();
  const { notice } = state;
  state.notice = "";
  return notice;
}

function browserStorageNotice(): string {
  try {
    heldDatabase();
    readBrowserUsers();
    return "";
  } catch (error) {
    return failureText(error);
  }
}

/**
 * Runs a restore: no save goes while it runs (the one on its way lands first),
 * so no older state can overwrite the restored document; the restored text
 * is then adopted without being sent back.
 */
export async function restoreFrom(ask: () => Promise<unknown>): Promise<void> {
  const release = state.saves.pause();
  try {
    await state.saves.idle();
    // Done or not, the host's row may no longer be the text it held.
    state.hostCopy.forget();
    const restored = readHostText(await ask());
    if (restored.kind === "unreadable") {
      // The host now holds a text this version cannot read: the held document goes back to it.
      if (state.hostBacked) state.saves.written();
      throw new Error(`${RESTORE_UNREADABLE_MESSAGE}${restored.reason}.`);
    }
    adoptHostDocument(restored.adopted);
  } finally {
    release();
  }
}

async function keepUnreadable(reason: string): Promise<void> {
  try {
    const copy = String(await invokeHost(KEEP_UNREADABLE_COMMAND));
    // A fresh document, not saved before the first change: the stored text stays as it is until then.
    adoptHostDocument(adoptState({ db: copyDefaultDatabase(), users: [], session: null }));
    state.notice = startNotices.unreadableKept(reason, copy);
  } catch (error) {
    state.notice = startNotices.unreadableNotCopied(reason, failureText(error));
  }
}

async function firstLoad(): Promise<void> {
  try {
    let answer: unknown;
    try {
      answer = await invokeHost("load_app_state");
    } catch (error) {
      console.error(LOAD_FAILED_MESSAGE, error);
      state.notice = startNotices.loadFailed(failureText(error));
      return;
    }
    const stored = readHostText(answer);
    if (stored.kind === "unreadable") {
      await keepUnreadable(stored.reason);
      return;
    }
    adoptHostDocument(stored.adopted);
    // Nothing stored yet: the adopted document (browser-only data, or the default one) goes to the host at once.
    if (!isJsonObject(stored.document.db)) state.saves.written();
  } finally {
    state.initialized = true;
    state.pendingLoad = undefined;
  }
}

/** Completes when the one-time first load is over; never fails. */
export function ensureInitialized(): Promise<void> {
  if (state.initialized || !findHostInvoke()) return Promise.resolve();
  state.pendingLoad ??= firstLoad();
  return state.pendingLoad;
}

export function readUsers(): UserAccount[] {
  if (withoutDocument()) return [];
  return state.hostBacked ? structuredClone(state.users ?? []) : readBrowserUsers();
}

export function writeUsers(users: UserAccount[]): void {
  refuseWithoutDocument();
  if (state.hostBacked) {
    state.users = structuredClone(users);
    state.saves.written();
    return;
  }
  storage().setItem(STORAGE_KEYS.users, JSON.stringify(users));
}

/** The signed-in account's id, or the empty text when nobody is signed in. */
export function readSession(): string {
  if (withoutDocument()) return "";
  return (state.hostBacked ? state.session : browserSession()) ?? "";
}

/** Signs an account in, or everybody out when no id is given. */
export function writeSession(id?: string | null): void {
  refuseWithoutDocument();
  if (state.hostBacked) {
    state.session = id ?? null;
    state.saves.written();
    return;
  }
  if (id) storage().setItem(STORAGE_KEYS.session, id);
  else storage().removeItem(STORAGE_KEYS.session);
}
