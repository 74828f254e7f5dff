// What a stored AppState text holds, as the first load and a restore read it.
// A text this version cannot read is never taken for "nothing stored": the
// store keeps it and tells the user (a practice's data is not replaced by the
// default document because a byte-order mark or a cut save got in the way).
import { COLLECTION_KEYS } from "./model";
import { isJsonObject, isMissing, type JsonObject } from "./values";

export type StoredText = { kind: "document"; document: JsonObject } | { kind: "unreadable"; reason: string };

/**
 * How deep a stored text may nest its values, the text itself counting as one
 * level. The page walks values by recursion (copies, freezes, texts, saves),
 * and the engines run out of stack a few thousand levels down (the desktop
 * window's a few tens of thousands), while this application writes six. The
 * parsers themselves read any depth, so a text nested deeper must be refused
 * here, before anything walks it.
 */
export const MAX_NESTING = 512;

export const UNREADABLE_REASON = {
  notJson: "ce n’est pas un texte JSON complet",
  notObject: "ce n’est pas un document de données (objet JSON)",
  dbNotObject: "ses données cliniques (db) ne sont pas un objet JSON",
  tooDeep: `ses valeurs sont imbriquées sur plus de ${MAX_NESTING} niveaux`,
  notRead: "cette version de l’application ne sait pas le lire",
} as const;

/** Why a stored collection cannot be read: it is no list. */
export const collectionNotList = (key: string) => `sa collection « ${key} » n’est pas une liste`;

/**
 * Why the collections of a stored database cannot be read, or undefined. A
 * collection held in another form than a list (an object of records, a text)
 * would be read as empty and saved over: its records would be lost. A missing
 * one (absent, null, false, 0 or "") holds nothing: it is read as empty.
 */
export function collectionFault(db: JsonObject): string | undefined {
  for (const key of COLLECTION_KEYS) if (!isMissing(db[key]) && !Array.isArray(db[key])) return collectionNotList(key);
  return undefined;
}

export type JsonText = { kind: "value"; value: unknown } | { kind: "notJson" } | { kind: "tooDeep" };

const QUOTE = 0x22;
const BACKSLASH = 0x5c;

/**
 * True when no value of the text nests deeper than `limit`. The text must be
 * valid JSON: its strings are then skipped whole (brackets inside them do not
 * count) and its brackets balance. One pass, a native search per string.
 */
export function nestsWithin(text: string, limit: number): boolean {
  let depth = 0;
  for (let i = 0; i < text.length; i++) {
    const code = text.charCodeAt(i);
    if (code === QUOTE) {
      // The closing quote is the next one not escaped by an odd run of backslashes.
      for (;;) {
        i = text.indexOf('"', i + 1);
        let before = i - 1;
        while (text.charCodeAt(before) === BACKSLASH) before--;
        if ((i - 1 - before) % 2 === 0) break;
      }
    } else if (code === 0x5b || code === 0x7b) {
      if (++depth > limit) return false;
    } else if (code === 0x5d || code === 0x7d) depth--;
  }
  return true;
}

/** A JSON text's value, unless it does not parse or nests deeper than the page can walk. */
export function readJsonText(text: string): JsonText {
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return { kind: "notJson" };
  }
  return nestsWithin(text, MAX_NESTING) ? { kind: "value", value } : { kind: "tooDeep" };
}

const BYTE_ORDER_MARK = "\uFEFF";

/**
 * The document of a stored text. An empty text, "{}" or no text at all is a
 * document with nothing stored yet; a leading byte-order mark is read as the
 * UTF-8 document it starts.
 */
export function readStoredText(text: unknown): StoredText {
  if (typeof text !== "string") return { kind: "document", document: {} };
  const body = text.startsWith(BYTE_ORDER_MARK) ? text.slice(1) : text;
  if (body === "") return { kind: "document", document: {} };
  const read = readJsonText(body);
  if (read.kind !== "value") return { kind: "unreadable", reason: UNREADABLE_REASON[read.kind] };
  const { value } = read;
  if (!isJsonObject(value)) return { kind: "unreadable", reason: UNREADABLE_REASON.notObject };
  if (Object.hasOwn(value, "db") && !isJsonObject(value.db)) return { kind: "unreadable", reason: UNREADABLE_REASON.dbNotObject };
  const fault = isJsonObject(value.db) ? collectionFault(value.db) : undefined;
  if (fault) return { kind: "unreadable", reason: fault };
  return { kind: "document", document: value };
}
