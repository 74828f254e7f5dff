// The small value helpers of the data layer, in one place. Stored documents
// and callers' inputs are never trusted: every helper is total on any value.
//
//   helper            gives                                              e.g.
//   isMissing         absent, null, false, 0, NaN or "" count as missing  isMissing(0) → true
//   hasValue          a text with more than blanks, else not missing     hasValue("  ") → false
//   firstPresent      the first value that is not missing                firstPresent("", "a") → "a"
//   firstFilled       the first value whose text, trimmed, is not empty  firstFilled(" ", " b ") → "b"
//   isJsonObject      a plain object (not null, not a list)
//   asRecord          the value when a plain object, else {}
//   listOf            the value when a list, else []
//   asText            as text ("" for absent or null, 12 → "12"; "" for an object without one)
//   textOr            as text, or the fallback when missing              textOr(0, "x") → "x"
//   trimmedOr         trimmed text, or the fallback when missing
//   numberOr          a finite number, or the fallback                   numberOr("7", 0) → 7
//   numberUnlessNull  as numberOr, but a stored 0 stays 0                numberUnlessNull(0, 5) → 0
//   setOptional       sets a text field only when it is not empty
//   setOwn            sets any own key, "__proto__" included
//   compareText       code-unit order: stored dates and times
//   compareLocale     locale-aware order: names shown to the user
//   jsonCopy          the value as its JSON text would give it back       jsonCopy(undefined) → null
//   deepFreeze        freezes the value and everything in it

export type JsonObject = Record<string, unknown>;

export function isMissing(value: unknown): boolean {
  return value === undefined || value === null || value === false || value === 0 || value === "" || Number.isNaN(value);
}

/** A text that holds more than blanks; values of other kinds count when not missing. */
export function hasValue(value: unknown): boolean {
  return typeof value === "string" ? value.trim() !== "" : !isMissing(value);
}

export function firstPresent(...values: unknown[]): unknown {
  for (const value of values) if (!isMissing(value)) return value;
  return undefined;
}

/** The first value whose text, trimmed, is not empty, trimmed; else "". */
export function firstFilled(...values: unknown[]): string {
  for (const value of values) {
    const text = asText(value).trim();
    if (text !== "") return text;
  }
  return "";
}

export function isJsonObject(value: unknown): value is JsonObject {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

export function asRecord(value: unknown): JsonObject {
  return isJsonObject(value) ? value : {};
}

export function listOf<T>(value: readonly T[] | null | undefined): T[];
export function listOf(value: unknown): unknown[];
export function listOf(value: unknown): unknown[] {
  return Array.isArray(value) ? value : [];
}

export function asText(value: unknown): string {
  if (typeof value === "string") return value;
  if (value === undefined || value === null) return "";
  return typeof value === "object" ? objectText(value) : String(value);
}

// A stored object with a key "toString" or "valueOf" (or a list holding one)
// converts by calling that key, which JSON cannot make a function: the
// conversion throws. Such junk reads as no text, and as no number.
function objectText(value: object): string {
  try {
    return String(value);
  } catch {
    return "";
  }
}

function objectNumber(value: object): number {
  try {
    return Number(value);
  } catch {
    return Number.NaN;
  }
}

export function textOr(value: unknown, fallback: string): string {
  return isMissing(value) ? fallback : asText(value);
}

export function trimmedOr(value: unknown, fallback: string): string {
  return isMissing(value) ? fallback : asText(value).trim();
}

export function numberOr(value: unknown, fallback: number): number {
  if (isMissing(value)) return fallback;
  const number = typeof value === "number" ? value : typeof value === "object" ? objectNumber(value!) : Number(value);
  return Number.isFinite(number) ? number : fallback;
}

/** As `numberOr`, but only absent or null count as missing (a stored 0 stays 0). */
export function numberUnlessNull(value: unknown, fallback: number): number {
  return value === undefined || value === null ? fallback : numberOr(value, 0);
}

/** Optional fields are left out of a record when empty, so this sets only a non-empty text. */
export function setOptional<T extends object>(record: T, key: keyof T & string, value: string): void {
  if (value !== "") (record as JsonObject)[key] = value;
}

/** Sets an own key, even "__proto__", which a plain assignment would take as the prototype. */
export function setOwn(record: JsonObject, key: string, value: unknown): void {
  if (key === "__proto__") Object.defineProperty(record, key, { value, enumerable: true, writable: true, configurable: true });
  else record[key] = value;
}

// Code-unit order: stored dates and times sort by their characters, and a
// plain comparison is far cheaper than a locale-aware one on large lists.
export function compareText(a: string, b: string): number {
  return a < b ? -1 : a > b ? 1 : 0;
}

/** The web view's locale-aware comparison under its default locale. */
export function compareLocale(a: string, b: string): number {
  return a.localeCompare(b);
}

/**
 * The value as a read of its JSON text gives it back (a value JSON cannot
 * hold, such as undefined, gives null, as in a list).
 */
export function jsonCopy(value: unknown): unknown {
  const text = JSON.stringify(value);
  return text === undefined ? null : JSON.parse(text);
}

/** Freezes the value and every object in it; what is frozen already is left as it is. */
export function deepFreeze<T>(value: T): T {
  if (typeof value === "object" && value !== null && !Object.isFrozen(value)) freezeObject(value);
  return value;
}

// Inlined checks and one key list per object: a large document holds a million of them.
function freezeObject(value: object): void {
  Object.freeze(value);
  if (Array.isArray(value)) {
    for (let i = 0; i < value.length; i++) {
      const item: unknown = value[i];
      if (typeof item === "object" && item !== null && !Object.isFrozen(item)) freezeObject(item);
    }
    return;
  }
  const record = value as JsonObject;
  const keys = Object.keys(record);
  for (let i = 0; i < keys.length; i++) {
    const item = record[keys[i]!];
    if (typeof item === "object" && item !== null && !Object.isFrozen(item)) freezeObject(item);
  }
}
