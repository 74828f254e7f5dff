import { afterEach, describe, expect, it, vi } from "vitest";
import { sampleMedications } from "../document/defaults";
import type { Patient } from "../document/model";
import { answerOf, heldAfterWrite, heldOnDay, holdStored, localDay, plainOf } from "./held";

const STORED = {
  patients: [
    { id: "p1", nom: "Rakoto", dateNaissance: "1990-06-15" },
    { id: "p2", nom: "Rasoa", age: 30 },
  ],
  appointments: [{ id: "a1", patientId: "p1", date: "2024-06-01" }],
  consultations: [{ id: "c1", date: "2024-01-01" }],
};

afterEach(() => vi.useRealTimers());

describe("a write", () => {
  it("keeps the records it read and reads only the new ones, as a read of the saved text would", () => {
    const held = holdStored(STORED, undefined);
    const db = answerOf(held);
    const [rakoto, rasoa] = db.patients;
    db.patients = [rakoto!, { ...rasoa!, nom: "  Rasoa  ", sexe: "x" as never, surplus: 1 } as Patient];
    const next = answerOf(heldAfterWrite(db, held));
    expect(next.patients[0]).toBe(rakoto);
    expect(next.patients[1]).toEqual({ ...rasoa, nom: "Rasoa", sexe: "M" });
    expect(Object.isFrozen(next.patients[1])).toBe(true);
  });

  it("keeps whole, and unread, the collections the caller did not look at", () => {
    const held = holdStored(STORED, undefined);
    const db = answerOf(held);
    db.appointments = [];
    const next = heldAfterWrite(db, held);
    expect(next.lists.consultations).toBe(held.lists.consultations);
    expect(next.lists.consultations.complete).toBe(false);
    expect(next.lists.appointments.records()).toEqual([]);
  });

  it("stores the samples the reads show while no medication is stored", () => {
    const held = holdStored({ medications: [] }, undefined);
    expect(answerOf(held).medications).toEqual(sampleMedications);
    expect(plainOf(held).medications).toEqual([]);
    const written = heldAfterWrite(answerOf(held), held);
    expect(plainOf(written).medications.map((medication) => medication.id)).toEqual(["med1", "med2"]);
  });

  it("reads a new medication until the read rules change nothing more", () => {
    const held = holdStored({}, undefined);
    const db = answerOf(held);
    db.medications = [{ id: "m9", nom: "Zinc" } as never];
    const [medication] = plainOf(heldAfterWrite(db, held)).medications;
    // Its default category, and the type a second read takes from it.
    expect(medication).toMatchObject({ categorie: "Général", typeMedicament: "Général" });
  });
});

describe("a held document on a later day", () => {
  it("has its ages made anew from the birth dates, and keeps every other record", () => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date(2024, 5, 14, 12));
    const held = holdStored(STORED, undefined);
    const before = answerOf(held).patients;
    expect(before.map((patient) => patient.age)).toEqual([33, 30]);
    expect(heldOnDay(held, localDay())).toBe(held);

    vi.setSystemTime(new Date(2024, 5, 15, 0, 5));
    const after = answerOf(heldOnDay(held, localDay())).patients;
    expect(after.map((patient) => patient.age)).toEqual([34, 30]);
    expect(after[1]).toBe(before[1]);
  });
});

describe("a list read a slice at a time", () => {
  // Dates out of order, so that the read sorts them: newest first, equal dates in stored order.
  const consultations = Array.from({ length: 100 }, (_, i) => ({ id: `c${i}`, date: `2024-01-${String(1 + ((i * 7) % 28)).padStart(2, "0")}` }));
  const newestFirst = [...consultations].sort((a, b) => (a.date < b.date ? 1 : a.date > b.date ? -1 : 0)).map((c) => c.id);

  it("is saved as stored until its last record is read, then holds what a whole read holds", () => {
    const held = holdStored({ consultations }, undefined);
    const list = held.lists.consultations;
    let slices = 1;
    // A deadline already past: each slice reads as few records as it may.
    for (; !list.readUntil(0); slices++) {
      expect(list.complete).toBe(false);
      expect(plainOf(held).consultations).toEqual(consultations);
    }
    expect(slices).toBeGreaterThan(1);
    expect(list.records().map((record) => (record as { id: string }).id)).toEqual(newestFirst);
    expect(answerOf(held).consultations).toEqual(answerOf(holdStored({ consultations }, undefined)).consultations);
  });

  it("reads again, with the new day's ages, what it had read before the day changed", () => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date(2024, 5, 14, 12));
    const patients = Array.from({ length: 40 }, (_, i) => ({ id: `p${i}`, nom: `Nom${i}`, dateNaissance: "1990-06-15" }));
    const held = holdStored({ patients }, undefined);
    expect(held.lists.patients.readUntil(0)).toBe(false);

    vi.setSystemTime(new Date(2024, 5, 15, 0, 5));
    const ages = answerOf(heldOnDay(held, localDay())).patients.map((patient) => patient.age);
    expect(ages).toEqual(Array(40).fill(34));
  });
});
