// Where the document lives. With the desktop host, the store loads it once,
// holds it in memory and sends it whole after every change (host mode).
// Otherwise (no host, a first load still running, or one that failed) every
// read and write goes to the page's local storage (browser mode).
import { findHostInvoke, invokeHost } from "./bridge";
import { copyDefaultDatabase } from "../document/defaults";
import type { AppState, ClinicDatabase, UserAccount } from "../document/model";
import { parseJsonOr } from "../document/rules";
import { isJsonObject } from "../document/values";

export const STORAGE_KEYS = {
  database: "tessaroune_db_v3_offline",
  olderDatabase: "tessaroune_db_v2",
  settings: "tessaroune_settings_v2",
  users: "tessaroune_users_v1",
  session: "tessaroune_current_user_v1",
} as const;

export const LOAD_FAILED_MESSAGE = "Initialisation SQLite impossible, bascule de secours locale.";
export const SAVE_FAILED_MESSAGE = "Sauvegarde SQLite impossible";

/**
 * The held database, kept as a parsed value, as its JSON text, or both. A
 * write keeps only the text (its own copy, and what the save sends); the next
 * read parses it once. Reads never change the parsed value: the read rules
 * build new records and copy whatever nested values they carry along.
 */
class HeldJson {
  private constructor(
    private value: unknown,
    private text: string | undefined,
  ) {}

  static ofValue(value: unknown): HeldJson {
    return new HeldJson(value, undefined);
  }

  static ofText(text: string): HeldJson {
    return new HeldJson(undefined, text);
  }

  parsed(): unknown {
    if (this.value === undefined) this.value = JSON.parse(this.text as string);
    return this.value;
  }

  serialized(): string {
    this.text ??= JSON.stringify(this.value);
    return this.text;
  }
}

interface StoreState {
  /** The one-time first load has been attempted, whatever its outcome. */
  initialized: boolean;
  /** A document answered by the host has been adopted: host mode, for good. */
  hostBacked: boolean;
  database: HeldJson | undefined;
  users: UserAccount[] | undefined;
  session: string | null | undefined;
  pendingLoad: Promise<void> | undefined;
}

const freshState = (): StoreState => ({
  initialized: false,
  hostBacked: false,
  database: undefined,
  users: undefined,
  session: undefined,
  pendingLoad: undefined,
});

let state = freshState();

/** Forgets everything held, as a new page would. For tests only. */
export function resetStoreForTests(): void {
  state = freshState();
}

export function isHostMode(): boolean {
  return state.hostBacked;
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

/** The stored JSON under a key, when it parses to a value the check accepts. */
function storedJson<T>(key: string, accept: (value: unknown) => value is T): T | undefined {
  const value = parseJsonOr(storage().getItem(key), undefined);
  return accept(value) ? value : undefined;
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

/** The raw database and the settings source that the read rules start from. */
export function readRawDatabase(): { database: unknown; settings: unknown } {
  if (state.hostBacked && state.database) {
    const database = state.database.parsed();
    return { database, settings: isJsonObject(database) ? database.settings : undefined };
  }
  const database = readBrowserDatabase();
  // The settings key is read before the database's own settings.
  const settings = storedJson(STORAGE_KEYS.settings, isJsonObject) ?? (isJsonObject(database) ? database.settings : undefined);
  return { database, settings };
}

/** Stores the whole database: held and saved in host mode, in browser storage otherwise. */
export function storeDatabase(db: ClinicDatabase): void {
  if (state.hostBacked) {
    state.database = HeldJson.ofText(JSON.stringify(db));
    requestSave();
    return;
  }
  const store = storage();
  store.setItem(STORAGE_KEYS.database, JSON.stringify(db));
  store.setItem(STORAGE_KEYS.settings, JSON.stringify(db.settings));
}

/** Takes a loaded or restored document as the held state, filling gaps from browser storage. */
export function adoptState(document: unknown): void {
  const doc = isJsonObject(document) ? document : {};
  state.database = HeldJson.ofValue(isJsonObject(doc.db) ? doc.db : readBrowserDatabase());
  state.users = Array.isArray(doc.users) ? (doc.users as UserAccount[]) : readBrowserUsers();
  // A document the store has saved always has the entry; only one never saved
  // takes the signed-in account from browser storage.
  if (Object.hasOwn(doc, "session")) state.session = typeof doc.session === "string" ? doc.session : null;
  else state.session = browserSession();
}

/**
 * Adopts the text answered by the host and enters host mode. Answers true
 * when that document held no database yet.
 */
export function adoptHostAnswer(answer: unknown): boolean {
  const document = parseJsonOr(answer, {});
  adoptState(document);
  state.initialized = true;
  state.hostBacked = true;
  return !(isJsonObject(document) && isJsonObject(document.db));
}

export function snapshotState(): AppState {
  if (state.hostBacked) {
    return {
      db: state.database?.parsed() as ClinicDatabase,
      users: state.users ?? [],
      session: state.session ?? null,
    };
  }
  return {
    db: readBrowserDatabase() as ClinicDatabase,
    users: readBrowserUsers(),
    session: browserSession(),
  };
}

/** The held state as the compact JSON text of `snapshotState`, reusing the database's text. */
function serializeHeldState(): string {
  const db = state.database ? state.database.serialized() : "null";
  return `{"db":${db},"users":${JSON.stringify(state.users ?? [])},"session":${JSON.stringify(state.session ?? null)}}`;
}

/** One save of the whole document as it is now; never fails, completes when the host has answered. */
export async function saveToHost(): Promise<void> {
  if (!state.hostBacked || !findHostInvoke()) return;
  const payload = serializeHeldState();
  try {
    await invokeHost("save_app_state", { payload });
  } catch (error) {
    console.error(SAVE_FAILED_MESSAGE, error);
  }
}

/** Starts one save at once, not awaited: every write in host mode calls it. */
export function requestSave(): void {
  if (state.hostBacked && findHostInvoke()) void saveToHost();
}

async function firstLoad(): Promise<void> {
  try {
    const answer = await invokeHost("load_app_state");
    if (adoptHostAnswer(answer)) requestSave();
  } catch (error) {
    console.error(LOAD_FAILED_MESSAGE, error);
    // Browser mode for the rest of the page's life: nothing reaches the host.
    state.initialized = true;
  } finally {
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
  return state.hostBacked ? structuredClone(state.users ?? []) : readBrowserUsers();
}

export function writeUsers(users: UserAccount[]): void {
  if (state.hostBacked) {
    state.users = structuredClone(users);
    requestSave();
    return;
  }
  storage().setItem(STORAGE_KEYS.users, JSON.stringify(users));
}

/** The signed-in account's id, or the empty text when nobody is signed in. */
export function readSession(): string {
  return (state.hostBacked ? state.session : browserSession()) ?? "";
}

/** Signs an account in, or everybody out when no id is given. */
export function writeSession(id?: string | null): void {
  if (state.hostBacked) {
    state.session = id ?? null;
    requestSave();
    return;
  }
  if (id) storage().setItem(STORAGE_KEYS.session, id);
  else storage().removeItem(STORAGE_KEYS.session);
}
