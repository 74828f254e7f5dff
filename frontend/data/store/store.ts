// Where the document lives (the store's mode, `state.ts`). With the desktop
// host, the store loads it once, holds it in memory as the read rules give it
// and saves it after every change. Until that load has succeeded nothing is
// read from or written anywhere: the practice's data is in the host, not in
// the page's local storage, and every `ClinicApi` operation waits for the
// load (`clinicApi.ts`). Without a host (an ordinary browser) every read and
// write goes to the page's local storage.
import { findHostInvoke, invokeHost } from "./bridge";
import {
  readBrowserDatabase,
  readBrowserDocument,
  readBrowserSession,
  readBrowserUsers,
  writeBrowserDatabase,
  writeBrowserSession,
  writeBrowserUsers,
} from "./browserStorage";
import { copyDefaultDatabase } from "../document/defaults";
import type { AppState, ClinicDatabase, UserAccount } from "../document/model";
import { readStoredText, UNREADABLE_REASON } from "../document/storedText";
import { isJsonObject, type JsonObject } from "../document/values";
import { heldAfterWrite, heldOnDay, holdStored, localDay, plainOf, type HeldDatabase } from "./held";
import { HostCopy } from "./hostCopy";
import { failureText, SaveQueue } from "./saves";
import { listRead, newSavedTexts, saveText } from "./serialize";
import { nextTask } from "./slices";
import type { HeldMode, StoreMode, StoreState } from "./state";

export { SAVE_FAILED_MESSAGE } from "./saves";

export const LOAD_FAILED_MESSAGE = "Initialisation SQLite impossible, aucune donnée ne sera enregistrée.";
export const NOT_LOADED_MESSAGE =
  "Les données du cabinet ne sont pas chargées : rien ne peut être enregistré. Fermez l’application et relancez-la.";
export const RESTORE_UNREADABLE_MESSAGE = "La sauvegarde restaurée est illisible : ";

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

/** The held document, for what only host mode does (a save). */
function heldMode(state: StoreState): HeldMode {
  if (state.mode.kind !== "hostHeld") throw new Error(NOT_LOADED_MESSAGE);
  return state.mode;
}

/** A new store: its mode follows from the page's host, known by the time the store is first used. */
function freshState(): StoreState {
  const mode: StoreMode = findHostInvoke() ? { kind: "hostLoading", load: undefined } : { kind: "browserStorage" };
  const state: StoreState = {
    mode,
    notice: "",
    // Takes the held document at the call (its values never change in place),
    // lets the page first show what the change did, then builds the text in slices.
    saves: new SaveQueue(async () => {
      const { held, users, session } = heldMode(state);
      await nextTask();
      await state.hostCopy.save(await saveText(state.texts, held, users, session));
    }),
    texts: newSavedTexts(),
    hostCopy: new HostCopy(),
    reading: { requests: [], ahead: [], running: false },
  };
  return state;
}

let current: StoreState | undefined;

/** The store's state, made at its first use. */
export function storeState(): StoreState {
  return (current ??= freshState());
}

/** Forgets the whole state, as a new page would: the next use makes it anew. For tests only. */
export function resetStoreForTests(): void {
  current = undefined;
}

export function isHostMode(): boolean {
  return storeState().mode.kind === "hostHeld";
}

/**
 * A change's mode: the held document in host mode, undefined in browser mode.
 * With a host whose document is not held, nothing may change.
 */
function changeable(state: StoreState): HeldMode | undefined {
  const { mode } = state;
  if (mode.kind === "browserStorage") return undefined;
  if (mode.kind !== "hostHeld") throw new Error(NOT_LOADED_MESSAGE);
  return mode;
}

/**
 * The database as the read rules give it now: the one held in host mode (its
 * ages made anew on a new day), read anew from browser storage in browser
 * mode, empty while a host's document is not held.
 */
export function currentDatabase(): HeldDatabase {
  const state = storeState();
  const { mode } = state;
  if (mode.kind === "hostHeld") {
    const held = heldOnDay(mode.held, localDay());
    if (held !== mode.held) state.mode = { ...mode, held };
    return held;
  }
  if (mode.kind !== "browserStorage") return holdStored({}, undefined);
  const { database, settings } = readBrowserDocument();
  return holdStored(database, settings);
}

/** Stores the whole database: held and saved in host mode, in browser storage otherwise. */
export function storeDatabase(db: ClinicDatabase): void {
  const state = storeState();
  const mode = changeable(state);
  if (!mode) return writeBrowserDatabase(db);
  state.mode = { ...mode, held: heldAfterWrite(db, currentDatabase()) };
  state.saves.written();
}

/** What a loaded or restored document gives the held state. */
type Adopted = Omit<HeldMode, "kind">;

/**
 * The held state that a loaded or restored document gives, its gaps filled
 * from browser storage. It throws when a read rule fails on the document.
 */
function adoptState(state: StoreState, document: unknown): Adopted {
  const doc = isJsonObject(document) ? document : {};
  const database = isJsonObject(doc.db) ? doc.db : readBrowserDatabase();
  // Its lists' texts are written for the saves as they are read.
  const held = holdStored(database, isJsonObject(database) ? database.settings : undefined, (key, list, stored) =>
    listRead(state.texts, key, list, stored),
  );
  const users = Array.isArray(doc.users) ? (doc.users as UserAccount[]) : readBrowserUsers();
  // A document the store has saved always has the entry; only one never saved
  // takes the signed-in account from browser storage.
  const session = Object.hasOwn(doc, "session") ? (typeof doc.session === "string" ? doc.session : null) : readBrowserSession();
  return { held, users, session };
}

/** Enters host mode on a document the host holds; nothing to save until the next change. */
function adoptHostDocument(state: StoreState, adopted: Adopted): void {
  state.mode = { kind: "hostHeld", ...adopted };
  state.hostCopy.forget();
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
function readHostText(state: StoreState, text: unknown): HostText {
  const stored = readStoredText(text);
  if (stored.kind === "unreadable") return stored;
  try {
    return { kind: "document", document: stored.document, adopted: adoptState(state, stored.document) };
  } catch {
    return { kind: "unreadable", reason: UNREADABLE_REASON.notRead };
  }
}

export function snapshotState(): AppState {
  const { mode } = storeState();
  if (mode.kind === "hostHeld") return { db: plainOf(mode.held), users: mode.users, session: mode.session };
  if (mode.kind !== "browserStorage") return { db: plainOf(currentDatabase()), users: [], session: null };
  return {
    db: readBrowserDatabase() as ClinicDatabase,
    users: readBrowserUsers(),
    session: readBrowserSession(),
  };
}

/**
 * Waits until every change has reached the host, sending what is still
 * unsaved (a failed save is tried once more); a first load on its way is
 * waited for, none is started. Answers "" when all is stored, else the host's
 * text of the last failure.
 */
export async function settleSaves(): Promise<string> {
  const state = storeState();
  if (state.mode.kind === "hostLoading") await state.mode.load;
  return state.saves.settle();
}

/** Sends the texts of the lists read since the last save to the host, ahead of the next save (`hostCopy.ts`). */
export function holdTextsAhead(): void {
  const state = storeState();
  if (state.mode.kind !== "hostHeld") return;
  state.hostCopy.holdAhead(() => {
    const { held, users, session } = heldMode(state);
    return saveText(state.texts, held, users, session);
  });
}

/** True while a save is on its way. */
export function isSaving(): boolean {
  return storeState().saves.busy;
}

/** Calls the listener with whether something waits for the saves to be stored (the window's close, a backup); now and at every change. */
export function watchSavesAwaited(listener: (awaited: boolean) => void): () => void {
  return storeState().saves.watchAwaited(listener);
}

/** Calls the listener with the host's text of the last failed save, "" once a save succeeds; now and at every change. */
export function watchSaveFailure(listener: (failure: string) => void): () => void {
  return storeState().saves.watchFailure(listener);
}

/**
 * What the start has to tell the user ("" when nothing): what the first load
 * found, told once; without a host, a text of browser storage the page
 * cannot read.
 */
export function takeStartNotice(): string {
  const state = storeState();
  if (state.mode.kind === "browserStorage") return browserStorageNotice();
  const { notice } = state;
  state.notice = "";
  return notice;
}

function browserStorageNotice(): string {
  try {
    readBrowserDocument();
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
  const state = storeState();
  const release = state.saves.pause();
  try {
    await state.saves.idle();
    // Done or not, the host's row may no longer be the text it held.
    state.hostCopy.forget();
    const restored = readHostText(state, await ask());
    if (restored.kind === "unreadable") {
      // The host now holds a text this version cannot read: the held document goes back to it.
      if (state.mode.kind === "hostHeld") state.saves.written();
      throw new Error(`${RESTORE_UNREADABLE_MESSAGE}${restored.reason}.`);
    }
    adoptHostDocument(state, restored.adopted);
  } finally {
    release();
  }
}

/** A stored text the page cannot read: kept in a copy of the database, then a fresh document. */
async function keepUnreadable(state: StoreState, reason: string): Promise<void> {
  try {
    const copy = await invokeHost("keep_unreadable_state");
    // A fresh document, not saved before the first change: the stored text stays as it is until then.
    adoptHostDocument(state, adoptState(state, { db: copyDefaultDatabase(), users: [], session: null }));
    state.notice = startNotices.unreadableKept(reason, String(copy));
  } catch (error) {
    state.mode = { kind: "hostFailed" };
    state.notice = startNotices.unreadableNotCopied(reason, failureText(error));
  }
}

async function firstLoad(state: StoreState): Promise<void> {
  let answer: unknown;
  try {
    answer = await invokeHost("load_app_state");
  } catch (error) {
    console.error(LOAD_FAILED_MESSAGE, error);
    state.mode = { kind: "hostFailed" };
    state.notice = startNotices.loadFailed(failureText(error));
    return;
  }
  const stored = readHostText(state, answer);
  if (stored.kind === "unreadable") return keepUnreadable(state, stored.reason);
  adoptHostDocument(state, stored.adopted);
  // Nothing stored yet: the adopted document (browser-only data, or the default one) goes to the host at once.
  if (!isJsonObject(stored.document.db)) state.saves.written();
}

/** True once the first load is over (or there is none to make: browser mode). */
export const firstLoadOver = (): boolean => storeState().mode.kind !== "hostLoading";

/** Completes when the one first load is over, starting it when nobody has yet; never fails. */
export function ensureInitialized(): Promise<void> {
  const state = storeState();
  if (state.mode.kind !== "hostLoading") return Promise.resolve();
  if (state.mode.load) return state.mode.load;
  const load = firstLoad(state);
  if (state.mode.kind === "hostLoading") state.mode = { kind: "hostLoading", load };
  return load;
}

export function readUsers(): UserAccount[] {
  const { mode } = storeState();
  if (mode.kind === "browserStorage") return readBrowserUsers();
  return mode.kind === "hostHeld" ? structuredClone(mode.users) : [];
}

export function writeUsers(users: UserAccount[]): void {
  const state = storeState();
  const held = changeable(state);
  if (!held) return writeBrowserUsers(users);
  state.mode = { ...held, users: structuredClone(users) };
  state.saves.written();
}

/** The signed-in account's id, or the empty text when nobody is signed in. */
export function readSession(): string {
  const { mode } = storeState();
  if (mode.kind === "browserStorage") return readBrowserSession() ?? "";
  return mode.kind === "hostHeld" ? (mode.session ?? "") : "";
}

/** Signs an account in, or everybody out when no id is given. */
export function writeSession(id?: string | null): void {
  const state = storeState();
  const held = changeable(state);
  if (!held) return writeBrowserSession(id ?? null);
  state.mode = { ...held, session: id ?? null };
  state.saves.written();
}
