// What a stored AppState text holds, as the first load and a restore read it.
// A text this version cannot read is never taken for "nothing stored": the
// store keeps it and tells the user (a practice's data is not replaced by the
// default document because a byte-order mark or a cut save got in the way).
import { isJsonObject, type JsonObject } from "./values";

export type StoredText = { kind: "document"; document: JsonObject } | { kind: "unreadable"; reason: string };

export const UNREADABLE_REASON = {
  notJson: "ce n’est pas un texte JSON complet",
  notObject: "ce n’est pas un document de données (objet JSON)",
  dbNotObject: "ses données cliniques (db) ne sont pas un objet JSON",
} as const;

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
  let value: unknown;
  try {
    value = JSON.parse(body);
  } catch {
    return { kind: "unreadable", reason: UNREADABLE_REASON.notJson };
  }
  if (!isJsonObject(value)) return { kind: "unreadable", reason: UNREADABLE_REASON.notObject };
  if (Object.hasOwn(value, "db") && !isJsonObject(value.db)) return { kind: "unreadable", reason: UNREADABLE_REASON.dbNotObject };
  return { kind: "document", document: value };
}
