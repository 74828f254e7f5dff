// The saved text reuses the text of runs of records it wrote before; it must
// stay, byte for byte, JSON.stringify of the state, whatever the writes did
// to the collections in between.
import { beforeEach, describe, expect, it } from "vitest";
import type { ClinicDatabase, StockMovement } from "../document/model";
import { answerOf, heldAfterWrite, holdStored, plainOf, type HeldDatabase } from "./held";
import { listRead, newSavedTexts, saveText as saveTextOf, type SavedTexts } from "./serialize";
import { wholeText } from "./store.testkit";

// What the texts keep from one save to the next, as the store keeps it: told of every list as it is read.
let texts: SavedTexts;
beforeEach(() => void (texts = newSavedTexts()));
const hold = (database: unknown): HeldDatabase =>
  holdStored(database, undefined, (key, list, stored) => listRead(texts, key, list, stored));
const saveText = (held: HeldDatabase, users: unknown, session: unknown) => saveTextOf(texts, held, users, session);
const stateText = async (held: HeldDatabase, users: unknown, session: unknown) => wholeText(await saveText(held, users, session));

const movement = (i: number, date = `2024-01-${String(1 + (i % 28)).padStart(2, "0")}`): StockMovement => ({
  id: `mv${i}`,
  medicationId: "m1",
  medicationNom: i % 7 === 0 ? "Sirop « été » \u2028 🌿" : "Paracétamol",
  date,
  type: "SORTIE",
  quantite: i,
  stockApres: 0,
  source: "Consultation",
});

const USERS = [{ id: "u1", username: "soa" }];
const expected = (held: HeldDatabase) => JSON.stringify({ db: plainOf(held), users: USERS, session: "u1" });

type Change = (db: ClinicDatabase) => void;
const CHANGES: [string, Change][] = [
  ["nothing", () => {}],
  ["one record put first", (db) => void (db.stockMovements = [movement(9000, "2024-02-01"), ...db.stockMovements])],
  ["one record in the middle changed", (db) => void (db.stockMovements = db.stockMovements.map((m, i) => (i === 700 ? { ...m, quantite: -5 } : m)))],
  ["one record removed", (db) => void (db.stockMovements = db.stockMovements.filter((_, i) => i !== 1200))],
  ["one record appended", (db) => void (db.stockMovements = [...db.stockMovements, movement(9001, "2023-12-31")])],
  ["a record that moves in the order", (db) => void (db.stockMovements = [...db.stockMovements.slice(1), { ...db.stockMovements[0], date: "2023-01-01" }])],
  ["the list reversed", (db) => void (db.stockMovements = [...db.stockMovements].reverse().map((m) => ({ ...m, date: "2024-03-03" })))],
  ["another collection, and an unknown key", (db) => {
    db.appointments = [{ id: "a1", patientNom: "Rabe", date: "2024-05-05", heure: "08:00", type: "premier" }];
    (db as unknown as Record<string, unknown>).zPlus = { n: [1, 2] };
  }],
  ["every record removed", (db) => void (db.stockMovements = [])],
];

describe("the saved text", () => {
  it("is JSON.stringify of the state after every kind of change, one after the other", async () => {
    let held = hold({ stockMovements: Array.from({ length: 2500 }, (_, i) => movement(i)), zAvant: "x" });
    expect(await stateText(held, USERS, "u1")).toBe(expected(held));
    for (const [name, change] of CHANGES) {
      const db = answerOf(held);
      change(db);
      held = heldAfterWrite(db, held);
      expect(await stateText(held, USERS, "u1"), name).toBe(expected(held));
    }
  });

  it("of a list read after its text was written as it was stored is the text of the records read", async () => {
    // A record stored without an id takes one at the read: the text as stored no longer reads like the list.
    const held = hold({ stockMovements: [{ ...movement(1), id: undefined }, movement(2)] });
    expect(await stateText(held, [], null)).toBe(JSON.stringify({ db: plainOf(held), users: [], session: null }));
    const drawn = (held.lists.stockMovements.records() as StockMovement[]).find((m) => m.quantite === 1)!.id;
    const text = await stateText(held, [], null);
    expect(text).toBe(JSON.stringify({ db: plainOf(held), users: [], session: null }));
    expect((JSON.parse(text) as { db: ClinicDatabase }).db.stockMovements.map((m) => m.id)).toEqual(["mv2", drawn]);
  });

  it("of two versions built side by side are each their own", async () => {
    const first = hold({ stockMovements: Array.from({ length: 1500 }, (_, i) => movement(i)) });
    const db = answerOf(first);
    db.stockMovements = [movement(5000, "2025-01-01"), ...db.stockMovements];
    const second = heldAfterWrite(db, first);
    const [a, b] = await Promise.all([stateText(first, [], null), stateText(second, [], null)]);
    expect(a).toBe(JSON.stringify({ db: plainOf(first), users: [], session: null }));
    expect(b).toBe(JSON.stringify({ db: plainOf(second), users: [], session: null }));
  });

  it("names each chunk once, even where a list holds the same run of records twice", async () => {
    const first = holdStored({ patients: Array.from({ length: 600 }, (_, i) => ({ id: `p${i}`, nom: "Rakoto", prenom: `Soa ${i}` })) }, undefined);
    await stateText(first, [], null);
    const db = answerOf(first);
    db.patients = [...db.patients, ...db.patients];
    const second = heldAfterWrite(db, first);
    const text = await saveText(second, [], null);
    const named = text.ids.filter((id) => id !== 0);
    expect(new Set(named).size).toBe(named.length);
    expect(await wholeText(text)).toBe(JSON.stringify({ db: plainOf(second), users: [], session: null }));
  });
});
