import { describe, expect, it } from "vitest";
import type { Appointment } from "./model";
import { overStoredKeys, recordOf, type AllFields } from "./records";

interface Sample {
  id: string;
  note?: string;
  count?: number;
  total: number;
}

describe("recordOf", () => {
  it.each<[string, AllFields<Sample>, Record<string, unknown>]>([
    ["every field given", { id: "a", note: "n", count: 2, total: 3 }, { id: "a", note: "n", count: 2, total: 3 }],
    ["an optional field undefined is left out", { id: "a", note: undefined, count: 2, total: 3 }, { id: "a", count: 2, total: 3 }],
    ["empty values that are values stay", { id: "", note: "", count: 0, total: 0 }, { id: "", note: "", count: 0, total: 0 }],
  ])("%s, in the literal's order", (_case, fields, expected) => {
    const record = recordOf<Sample>(fields);
    expect(record).toEqual(expected);
    expect(Object.keys(record)).toEqual(Object.keys(expected));
  });
});

describe("overStoredKeys", () => {
  const fields: AllFields<Sample> = { id: "a", note: undefined, count: 2, total: 3 };

  it("keeps each stored key in its place, the fields over them, a field written undefined dropped, the others after", () => {
    const record = overStoredKeys<Sample>({ extra: 1, total: "old", note: "old", more: [1] }, fields);
    expect(Object.keys(record)).toEqual(["extra", "total", "more", "id", "count"]);
    expect(record).toEqual({ extra: 1, total: 3, more: [1], id: "a", count: 2 });
  });

  it("carries other keys as `carry` gives them, a stored \"__proto__\" as a plain key", () => {
    const stored = JSON.parse('{"__proto__":{"polluted":true},"list":[1]}') as Record<string, unknown>;
    const record = overStoredKeys<Sample>(stored, fields, (value) => structuredClone(value));
    expect(Object.getPrototypeOf(record)).toBe(Object.prototype);
    expect(Object.keys(record)).toEqual(["__proto__", "list", "id", "count", "total"]);
    expect(record.list).not.toBe(stored.list);
    expect(record.list).toEqual([1]);
  });
});

// The compiler's side: a literal of every field refuses what a rule could get wrong.
export const refused: AllFields<Appointment>[] = [
  // @ts-expect-error an optional field left unnamed
  { id: "a", patientNom: "Rabe", date: "2024-01-01", heure: "08:00", type: "premier" },
  // @ts-expect-error a required field written as undefined
  { id: "a", patientId: undefined, patientNom: undefined, date: "2024-01-01", heure: "08:00", type: "premier" },
  // @ts-expect-error a key the record does not have
  { id: "a", patientId: undefined, patientNom: "Rabe", date: "2024-01-01", heure: "08:00", type: "premier", patient: "Rabe" },
];
