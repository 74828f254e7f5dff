import { afterEach, describe, expect, it, vi } from "vitest";
import { sampleMedications } from "../document/defaults";
import type { ClinicDatabase, Consultation, Patient, StockMovement } from "../document/model";
import { answerOf, heldAfterWrite, heldOnDay, holdStored, localDay, plainOf, putFirst } from "./held";

const STORED = {
  patients: [
    { id: "p1", nom: "Rakoto", dateNaissance: "1990-06-15" },
    { id: "p2", nom: "Rasoa", age: 30 },
  ],
  appointments: [{ id: "a1", patientId: "p1", date: "2024-06-01" }],
  consultations: [{ id: "c1", date: "2024-01-01" }],
};

afterEach(() => vi.useRealTimers());

/** What a read of the saved form of a held database answers. */
const readOfSaved = (held: ReturnType<typeof holdStored>) => JSON.parse(JSON.stringify(answerOf(holdStored(plainOf(held), undefined)))) as ClinicDatabase;

describe("a write", () => {
  it("keeps the records it read and reads only the new ones, as a read of the saved text would", () => {
    const held = holdStored(STORED, undefined);
    const db = answerOf(held);
    const [rakoto, rasoa] = db.patients;
    db.patients = [rakoto, { ...rasoa, nom: "  Rasoa  ", sexe: "x" as never, surplus: 1 } as Patient];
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

  it("of the patients has the collections not read yet read with the patients written, as a read of the saved text", () => {
    const held = holdStored(STORED, undefined);
    const db = answerOf(held);
    db.patients = db.patients.map((patient) => (patient.id === "p1" ? { ...patient, nom: "Rakotobe" } : patient));
    const next = heldAfterWrite(db, held);
    expect(answerOf(next).appointments.map((appointment) => appointment.patientNom)).toEqual(["Rakotobe"]);
    expect(JSON.parse(JSON.stringify(answerOf(next)))).toEqual(readOfSaved(next));
  });

  it("stores the samples the reads show while no medication is stored", () => {
    const held = holdStored({ medications: [] }, undefined);
    expect(answerOf(held).medications).toEqual(sampleMedications);
    expect(plainOf(held).medications).toEqual([]);
    const written = heldAfterWrite(answerOf(held), held);
    expect(plainOf(written).medications.map((medication) => medication.id)).toEqual(["med1", "med2"]);
  });

  it("reads a new medication as a read of its saved text, its default category as its type", () => {
    const held = holdStored({}, undefined);
    const db = answerOf(held);
    db.medications = [{ id: "m9", nom: "Zinc" } as never];
    const [medication] = plainOf(heldAfterWrite(db, held)).medications;
    // Its default category, and that category as its type: a read of the saved text changes nothing.
    expect(medication).toMatchObject({ categorie: "Général", typeMedicament: "Général" });
  });
});

// Stored out of order and in an older form (lower-case type, `nom`), as an earlier version may have left them.
const MOVEMENTS = [
  { id: "mv1", medicationId: "m1", nom: "Zinc", date: "2024-01-01", type: "entree", quantite: 4, stockApres: 4 },
  { id: "mv2", medicationId: "m1", nom: "Zinc", date: "2024-03-01", type: "sortie", quantite: 1, stockApres: 3 },
];
const movement = (id: string, date: string): StockMovement => ({
  id, medicationId: "m1", medicationNom: "Zinc", date, type: "SORTIE", quantite: 1, stockApres: 2, source: "Consultation",
});

describe("records put first", () => {
  it("leave a list nobody read unread: saved before the stored records, read in the order of a read of that text", () => {
    const held = holdStored({ stockMovements: MOVEMENTS }, undefined);
    const db = answerOf(held);
    putFirst(db, "stockMovements", [movement("mv3", "2024-02-01")]);
    putFirst(db, "stockMovements", [{ ...movement("mv4", "2024-04-01"), type: "sortie" as never }]);
    const next = heldAfterWrite(db, held);
    expect(next.lists.stockMovements.complete).toBe(false);
    // The new records as read, newest call first, then the stored ones as they were stored.
    expect(plainOf(next).stockMovements.map((m) => [m.id, m.type])).toEqual([["mv4", "SORTIE"], ["mv3", "SORTIE"], ["mv1", "entree"], ["mv2", "sortie"]]);
    const read = answerOf(next).stockMovements;
    expect(read.map((m) => m.id)).toEqual(["mv4", "mv2", "mv3", "mv1"]);
    expect(JSON.parse(JSON.stringify(answerOf(next)))).toEqual(readOfSaved(next));
  });

  it("stand before the records of a list that is read, sorted again only where they break its order", () => {
    const held = holdStored({ stockMovements: MOVEMENTS }, undefined);
    const [newest, oldest] = answerOf(held).stockMovements;
    const cases: [string, StockMovement[], string[]][] = [
      ["newer than every record", [movement("mv5", "2024-05-01")], ["mv5", "mv2", "mv1"]],
      ["older than the newest", [movement("mv6", "2024-02-01")], ["mv2", "mv6", "mv1"]],
      ["two, the older first", [movement("mv7", "2024-01-15"), movement("mv8", "2024-06-01")], ["mv8", "mv2", "mv7", "mv1"]],
    ];
    for (const [name, records, ids] of cases) {
      const db = answerOf(held);
      putFirst(db, "stockMovements", records);
      const next = heldAfterWrite(db, held);
      const read = answerOf(next).stockMovements;
      expect(read.map((m) => m.id), name).toEqual(ids);
      expect(read).toContain(newest);
      expect(read).toContain(oldest);
      expect(JSON.parse(JSON.stringify(answerOf(next))), name).toEqual(readOfSaved(next));
    }
  });

  it("show in the list once the caller looks at it, and go with what the caller makes of it", () => {
    const held = holdStored({ stockMovements: MOVEMENTS }, undefined);
    const db = answerOf(held);
    putFirst(db, "stockMovements", [movement("mv3", "2024-05-01")]);
    expect(db.stockMovements.map((m) => m.id)).toEqual(["mv3", "mv2", "mv1"]);
    db.stockMovements = db.stockMovements.filter((m) => m.id !== "mv1");
    putFirst(db, "stockMovements", [movement("mv4", "2024-06-01")]);
    expect(answerOf(heldAfterWrite(db, held)).stockMovements.map((m) => m.id)).toEqual(["mv4", "mv3", "mv2"]);
  });

  it("go before the samples that a write stores while no medication is", () => {
    const held = holdStored({ medications: [] }, undefined);
    const db = answerOf(held);
    putFirst(db, "medications", [{ ...sampleMedications[0], id: "m9", nom: "Zinc" }]);
    expect(plainOf(heldAfterWrite(db, held)).medications.map((m) => m.id)).toEqual(["m9", "med1", "med2"]);
  });

  it("take their ages anew on a later day while the list around them is still unread", () => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date(2024, 5, 14, 12));
    const held = holdStored({ consultations: [{ id: "c1", date: "2024-01-01", dateNaissance: "2000-06-15" }] }, undefined);
    const db = answerOf(held);
    putFirst(db, "consultations", [{ id: "c2", date: "2024-06-14", dateNaissance: "1990-06-15", age: 33 } as Consultation]);
    const next = heldAfterWrite(db, held);
    vi.setSystemTime(new Date(2024, 5, 15, 0, 5));
    const later = heldOnDay(next, localDay());
    expect(later.lists.consultations.complete).toBe(false);
    expect(answerOf(later).consultations.map((c) => [c.id, c.age])).toEqual([["c2", 34], ["c1", 24]]);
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

  it("half read, takes records put first, with or without patients written, and ends as a read of its saved text", () => {
    const patients = [{ id: "p1", nom: "Rakoto" }];
    const named = consultations.map((c) => ({ ...c, patientId: "p1" }));
    for (const name of ["Rakoto", "Rabe"]) {
      const held = holdStored({ patients, consultations: named }, undefined);
      expect(held.lists.consultations.readUntil(0)).toBe(false);

      const db = answerOf(held);
      if (name !== "Rakoto") db.patients = db.patients.map((patient) => ({ ...patient, nom: name }));
      putFirst(db, "consultations", [{ id: "c100", patientId: "p1", date: "2024-02-01" } as Consultation]);
      const next = heldAfterWrite(db, held);
      const list = next.lists.consultations;
      while (!list.readUntil(0));

      const read = answerOf(next).consultations;
      expect(read.map((c) => c.id), name).toEqual(["c100", ...newestFirst]);
      expect(new Set(read.map((c) => c.patientNom)), name).toEqual(new Set([name]));
      expect(JSON.parse(JSON.stringify(answerOf(next))), name).toEqual(readOfSaved(next));
    }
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

describe("records stored under one id", () => {
  const patients = [
    { id: "p1", nom: "Rakoto" },
    { id: "p2", nom: "Rabe" },
    { id: "p1", nom: "Rasoa" },
    { id: "p1", nom: "Rova" },
  ];
  const idsOf = (records: readonly { id: string }[]) => records.map((record) => record.id);

  it("are each read under an id of their own, the first under the stored one, the same at every read and once saved", () => {
    const held = holdStored({ patients }, undefined);
    const read = answerOf(held).patients;
    expect(idsOf(read)).toEqual(["p1", "p2", "p1-2", "p1-3"]);
    expect(read.map((patient) => patient.nom)).toEqual(["Rakoto", "Rabe", "Rasoa", "Rova"]);
    expect(answerOf(holdStored({ patients }, undefined)).patients).toEqual(read);

    const written = heldAfterWrite(answerOf(held), held);
    expect(idsOf(plainOf(written).patients)).toEqual(["p1", "p2", "p1-2", "p1-3"]);
    expect(readOfSaved(written).patients).toEqual(JSON.parse(JSON.stringify(read)));
  });

  it("read a slice at a time, or behind records put first, are read as a read of the saved text reads them", () => {
    const many = Array.from({ length: 100 }, (_, i) => ({ id: `c${i % 10}`, date: "2024-01-01" }));
    const held = holdStored({ consultations: many }, undefined);
    while (!held.lists.consultations.readUntil(0));
    expect(new Set(idsOf(answerOf(held).consultations)).size).toBe(100);

    const db = answerOf(holdStored({ consultations: many }, undefined));
    putFirst(db, "consultations", [{ id: "c3", date: "2024-02-01" } as Consultation]);
    const next = heldAfterWrite(db, held);
    const ids = idsOf(answerOf(next).consultations);
    expect(ids[0]).toBe("c3");
    expect(new Set(ids).size).toBe(101);
    expect(JSON.parse(JSON.stringify(answerOf(next)))).toEqual(readOfSaved(next));
  });

  it("written by a caller twice are held, and saved, under ids of their own", () => {
    const held = holdStored({ patients: [{ id: "p1", nom: "Rakoto" }] }, undefined);
    const db = answerOf(held);
    db.patients = [...db.patients, { ...db.patients[0], nom: "Copie" }];
    expect(idsOf(plainOf(heldAfterWrite(db, held)).patients)).toEqual(["p1", "p1-2"]);
  });
});
