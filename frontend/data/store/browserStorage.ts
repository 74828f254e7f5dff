// The page's local storage, where the store keeps the document without a host
// (browser mode), and where an earlier browser-only installation left the
// data that the first load carries into the host.
import { copyDefaultDatabase } from "../document/defaults";
import type { ClinicDatabase, UserAccount } from "../document/model";
import { collectionFault, readJsonText, UNREADABLE_REASON } from "../document/storedText";
import { isJsonObject } from "../document/values";

export const STORAGE_KEYS = {
  database: "tessaroune_db_v3_offline",
  olderDatabase: "tessaroune_db_v2",
  settings: "tessaroune_settings_v2",
  users: "tessaroune_users_v1",
  session: "tessaroune_current_user_v1",
} as const;

/** Why an operation in browser mode is refused: a text of browser storage the page cannot walk. */
export const browserUnreadableMessage = (reason: string) =>
  `Les données gardées dans ce navigateur sont illisibles : ${reason}. Elles restent telles quelles ; rien n’est enregistré à leur place.`;

// A page without local storage (or a script run outside a page) keeps its
// browser-mode data in memory for the life of the page, as local storage
// would outlive the store.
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

/**
 * The raw database of browser storage and the settings it is read with (the
 * settings key before the database's own); refused when a collection is no
 * list, which read as empty would be written over by the next operation.
 */
export function readBrowserDocument(): { database: unknown; settings: unknown } {
  const database = readBrowserDatabase();
  const fault = isJsonObject(database) ? collectionFault(database) : undefined;
  if (fault) throw new Error(browserUnreadableMessage(fault));
  const settings = storedJson(STORAGE_KEYS.settings, isJsonObject) ?? (isJsonObject(database) ? database.settings : undefined);
  return { database, settings };
}

export function writeBrowserDatabase(db: ClinicDatabase): void {
  const store = storage();
  store.setItem(STORAGE_KEYS.database, JSON.stringify(db));
  store.setItem(STORAGE_KEYS.settings, JSON.stringify(db.settings));
}

export function readBrowserUsers(): UserAccount[] {
  return (storedJson(STORAGE_KEYS.users, isList) ?? []) as UserAccount[];
}

export function writeBrowserUsers(users: UserAccount[]): void {
  storage().setItem(STORAGE_KEYS.users, JSON.stringify(users));
}

/** The signed-in account's id as browser storage holds it, or null. */
export const readBrowserSession = (): string | null => storage().getItem(STORAGE_KEYS.session);

export function writeBrowserSession(id: string | null): void {
  if (id) storage().setItem(STORAGE_KEYS.session, id);
  else storage().removeItem(STORAGE_KEYS.session);
}
