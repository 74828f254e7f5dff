// Conversions shared by the read rules. Stored documents are never trusted:
// every helper here is total on any JSON value.

export type JsonObject = Record<string, unknown>;

/** A stored value is missing when absent or null, false, 0 or the empty text. */
export function isMissing(value: unknown): boolean {
  return value === undefined || value === null || value === false || value === 0 || value === "" || Number.isNaN(value);
}

/** The first value of the list that is not missing, else undefined. */
export function firstPresent(...values: unknown[]): unknown {
  for (const value of values) if (!isMissing(value)) return value;
  return undefined;
}

export function isJsonObject(value: unknown): value is JsonObject {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** The value when it is a JSON object, else an empty one. */
export function asRecord(value: unknown): JsonObject {
  return isJsonObject(value) ? value : {};
}

/** The value as text (a number becomes its decimal text); absent or null: "". */
export function asText(value: unknown): string {
  if (typeof value === "string") return value;
  return value === undefined || value === null ? "" : String(value);
}

/** The value as text, or the fallback when it is missing. */
export function textOr(value: unknown, fallback: string): string {
  return isMissing(value) ? fallback : asText(value);
}

/** The value trimmed, or the fallback when it is missing. */
export function trimmedOr(value: unknown, fallback: string): string {
  return isMissing(value) ? fallback : asText(value).trim();
}

/** The value as a finite number, or the fallback when missing or not a number. */
export function numberOr(value: unknown, fallback: number): number {
  if (isMissing(value)) return fallback;
  const number = typeof value === "number" ? value : Number(value);
  return Number.isFinite(number) ? number : fallback;
}

/** As `numberOr`, but only absent or null count as missing (a stored 0 stays 0). */
export function numberUnlessNull(value: unknown, fallback: number): number {
  return value === undefined || value === null ? fallback : numberOr(value, 0);
}

/** Sets an own key, even "__proto__", which a plain assignment would take as the prototype. */
export function setOwn(record: JsonObject, key: string, value: unknown): void {
  if (key === "__proto__") Object.defineProperty(record, key, { value, enumerable: true, writable: true, configurable: true });
  else record[key] = value;
}
