// The small value helpers of the data layer, in one place. Stored documents
// and callers' inputs are never trusted: every helper is total on any value.
//
// A value a helper replaces, it replaces whatever form it takes: a stored
// list or object that converts to no text counts as no text, and a number
// that is not finite or beyond MAX_NUMBER as no number. So what a read rule
// answers, written and read again, reads as the same value.
//
//   helper            gives                                              e.g.
//   isMissing         absent, null, false, 0, NaN or "" count as missing  isMissing(0) → true
//   hasValue          a text with more than blanks, else not missing     hasValue("  ") → false
//   firstPresent      the first value that is not missing                firstPresent("", "a") → "a"
//   firstText         the first value with a text, as text               firstText([], " a") → " a"
//   firstFilled       the first value whose text, trimmed, is not empty  firstFilled(" ", " b ") → "b"
//   firstNumber       the first value that reads as a number but 0       firstNumber("x", 0, "5") → 5
//   isJsonObject      a plain object (not null, not a list)
//   asRecord          the value when a plain object, else {}
//   listOf            the value when a list, else []
//   linesOf           a list, or the values of an object of records, else []  linesOf({ a: 1 }) → [1]
//   asText            as text ("" for absent or null, 12 → "12"; "" for an object without one)
//   textOr            as text, or the fallback when it has none          textOr(0, "x") → "x"
//   textUnlessNull    as text, or the fallback when absent or null       textUnlessNull("", "x") → ""
//   trimmedOr         trimmed text, or the fallback when that is empty
//   trimmedText       as text, trimmed; undefined when that is empty      trimmedText(0) → "0"
//   numberOr          a number within MAX_NUMBER but 0, or the fallback  numberOr("7", 0) → 7
//   numberUnlessNull  as numberOr, but a stored 0 stays 0                numberUnlessNull(0, 5) → 0
//   boundedOr         a worked-out number within MAX_NUMBER, or the fallback
//   setOptional       sets a text field only when it is not empty
//   setOwn            sets any own key, "__proto__" included
//   compareText       code-unit order: stored dates and times
//   compareLocale     locale-aware order: names shown to the user
//   jsonCopy          the value as its JSON text would give it back       jsonCopy(undefined) → null
//   deepFreeze        freezes the value and everything in it
//   sameJson          true when two values surely have one JSON text     sameJson({ a: [1] }, { a: [1] }) → true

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

/** The first value that is not missing and has a text, as text (not trimmed); else "". */
export function firstText(...values: unknown[]): string {
  for (const value of values) {
    const text = isMissing(value) ? "" : asText(value);
    if (text !== "") return text;
  }
  return "";
}

/** The first value that is not missing and whose text, trimmed, is not empty, trimmed; else "". */
export function firstFilled(...values: unknown[]): string {
  for (const value of values) {
    const text = isMissing(value) ? "" : asText(value).trim();
    if (text !== "") return text;
  }
  return "";
}

/**
 * The largest magnitude a number may have: far beyond any amount, count or
 * measure of a practice, and the last at which whole numbers stay exact.
 * Sums and products of numbers within it stay finite.
 */
export const MAX_NUMBER = Number.MAX_SAFE_INTEGER;

/** The number when it is finite and within MAX_NUMBER, else the fallback. */
export function boundedOr(number: number, fallback: number): number {
  return Number.isFinite(number) && Math.abs(number) <= MAX_NUMBER ? number : fallback;
}

/** The value as a number, when it reads as one within MAX_NUMBER; else undefined. */
function readNumber(value: unknown): number | undefined {
  if (isMissing(value)) return undefined;
  const number = typeof value === "number" ? value : typeof value === "object" ? objectNumber(value!) : Number(value);
  return boundedOr(number, Number.NaN) === number ? number : undefined;
}

/** The first value that reads as a number other than 0 (missing and unreadable ones are passed over). */
export function firstNumber(...values: unknown[]): number | undefined {
  for (const value of values) {
    const number = readNumber(value);
    if (number !== undefined && number !== 0) return number;
  }
  return undefined;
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

/**
 * A record's lines (a consultation's handed-out medications, an order's or
 * an invoice's lines, payments, a patient's files): the list, or the values
 * of an object that holds them by key, in its key order, so that none is
 * lost; anything else holds none.
 */
export function linesOf(value: unknown): unknown[] {
  if (Array.isArray(value)) return value;
  return isJsonObject(value) ? Object.values(value) : [];
}

export function asText(value: unknown): string {
  if (typeof value === "string") return value;
  if (value === undefined || value === null) return "";
  // eslint-disable-next-line @typescript-eslint/no-base-to-string -- an object goes to objectText: what reaches String is a number or a boolean
  return typeof value === "object" ? objectText(value) : String(value);
}

// A stored object with a key "toString" or "valueOf" (or a list holding one)
// converts by calling that key, which JSON cannot make a function: the
// conversion throws. Such junk reads as no text, and as no number.
function objectText(value: object): string {
  try {
    // eslint-disable-next-line @typescript-eslint/no-base-to-string -- a stored object reads as the text it converts to, as it always has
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

/** The value as text; the fallback when it is missing or converts to no text. */
export function textOr(value: unknown, fallback: string): string {
  return firstText(value) || fallback;
}

/** As `textOr`, but only absent or null take the fallback (a stored "" stays ""). */
export function textUnlessNull(value: unknown, fallback: string): string {
  return value === undefined || value === null ? fallback : asText(value);
}

/** The value as trimmed text; the fallback when that is empty. */
export function trimmedOr(value: unknown, fallback: string): string {
  return firstFilled(value) || fallback;
}

/** The value as text, trimmed; undefined when that is empty (an optional field left blank). */
export const trimmedText = (value: unknown): string | undefined => asText(value).trim() || undefined;

/** The value as a number; the fallback when it reads as none, or as 0 (missing). */
export function numberOr(value: unknown, fallback: number): number {
  return firstNumber(value) ?? fallback;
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
    const item = record[keys[i]];
    if (typeof item === "object" && item !== null && !Object.isFrozen(item)) freezeObject(item);
  }
}

const isPlainObject = (value: object): boolean => {
  const prototype: unknown = Object.getPrototypeOf(value);
  return (prototype === Object.prototype || prototype === null) && !("toJSON" in value);
};

/**
 * True when the two values surely have one JSON text: the same value, or
 * plain objects with the same keys in the same order and lists of the same
 * length whose values are so, all the way down. Read without a text made: a
 * record a read rule gives back unchanged is told so at no cost in memory.
 * It may answer false for two values of one text (a value JSON leaves out
 * beside a key the other lacks), never true for two of different texts.
 */
export function sameJson(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  if (typeof a !== "object" || typeof b !== "object" || a === null || b === null) return false;
  if (Array.isArray(a)) {
    if (!Array.isArray(b) || a.length !== b.length) return false;
    for (let i = 0; i < a.length; i++) if (!sameJson(a[i], b[i])) return false;
    return true;
  }
  if (Array.isArray(b) || !isPlainObject(a) || !isPlainObject(b)) return false;
  const keys = Object.keys(a);
  const otherKeys = Object.keys(b);
  if (keys.length !== otherKeys.length) return false;
  for (let i = 0; i < keys.length; i++) {
    const key = keys[i];
    if (key !== otherKeys[i] || !sameJson((a as JsonObject)[key], (b as JsonObject)[key])) return false;
  }
  return true;
}
