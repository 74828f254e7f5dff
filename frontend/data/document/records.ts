// How the read rules and the operations build a record: as one literal that
// names every field of its type, so that a field added to a record type
// fails to compile in each rule and operation that makes one until it writes
// that field. An optional field is written as undefined when it is empty and
// left out of the record; the keys keep the order of the literal, which is
// the order the record is stored in.
import { setOwn, type JsonObject } from "./values";

/** The keys a record of type T may leave out. */
type OptionalKey<T> = { [K in keyof T]-?: object extends Pick<T, K> ? K : never }[keyof T];

// The keys of T as a plain union: a type mapped over it keeps no field's "?"
// (mapped over `keyof T` itself, every optional field would stay optional).
type FieldKey<T> = Exclude<keyof T, never>;

/**
 * Every field of T, each to be written: an optional one may be undefined
 * (it is then left out). A literal of this type is refused while it lacks a
 * field of T, and when it names a key that T does not have.
 */
export type AllFields<T> = { [K in FieldKey<T>]: K extends OptionalKey<T> ? T[K] | undefined : T[K] };

/**
 * A record that an operation writes with the fields K left to the read rule
 * of its kind: absent, or as the caller gave them (a status, a payment
 * method, the consultation form's own keys), as the operation's rules say.
 * Every other field is the operation's own to write.
 */
export type PartlyWritten<T, K extends keyof T> = Omit<T, K> & { [P in K]?: unknown };

/** The record of its fields, in their order, those written as undefined left out. */
export function recordOf<T extends object>(fields: AllFields<T>): T {
  const written: Readonly<JsonObject> = fields;
  const record: JsonObject = {};
  for (const key in written) {
    const value = written[key];
    if (value !== undefined) record[key] = value;
  }
  // Only what AllFields lets be undefined is left out: the optional fields.
  return record as T;
}

/**
 * A record that carries every key of a stored one (or of a caller's input)
 * along: each stored key keeps its place, the field of that name written over
 * it, and a stored key whose field is written as undefined is dropped; other
 * stored keys are carried as `carry` gives them; the fields the stored record
 * lacks follow, in their order.
 */
export function overStoredKeys<T extends object>(
  stored: JsonObject,
  fields: AllFields<T>,
  carry: (value: unknown) => unknown = (value) => value,
): JsonObject & T {
  const written: Readonly<JsonObject> = fields;
  const record: JsonObject = {};
  for (const key of Object.keys(stored)) {
    if (!Object.hasOwn(written, key)) setOwn(record, key, carry(stored[key]));
    else if (written[key] !== undefined) record[key] = written[key];
  }
  for (const key of Object.keys(written)) {
    if (written[key] !== undefined && !Object.hasOwn(record, key)) record[key] = written[key];
  }
  // Every field of T is there but the optional ones written as undefined.
  return record as JsonObject & T;
}

/**
 * A partly written record where it stands for the record it reads as: in
 * the operation's draft and answer. The write reads every record it did not
 * read itself by the rule of its kind (in a browser, the next read does),
 * which completes the fields left to it; every read answers that record.
 */
export function completedOnRead<T, K extends keyof T>(record: PartlyWritten<T, K>): T {
  return record as T;
}
