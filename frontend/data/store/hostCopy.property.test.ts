// A save carries only what changed against the text the host holds, and the
// text the host builds from it is, byte for byte, JSON.stringify of the
// page's state: over random sequences of operations (records put first,
// changed and deleted, lists first read in slices, restores, saves that fail,
// a host that lost its text), with a host that interprets the plans itself
// (planHost.testkit.ts). A save without a base the host holds goes whole.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ClinicApi } from "../clinicApi";
import type { AppState, CollectionKey } from "../document/model";
import { answerOf, holdStored, nameSourceOf } from "./held";
import { PlanHost, type SaveCall } from "./planHost.testkit";
import { readCollections } from "./reading";
import { seededRandom } from "./random.testkit";
import { nextTask, now } from "./slices";
import {
  ensureInitialized,
  currentDatabase,
  resetStoreForTests,
  settleSaves,
  snapshotState,
  watchSaveFailure,
  writeSession,
  writeUsers,
} from "./store";

type Random = () => number;

/**
 * A practice with enough records for several chunks per long list, as a read
 * gives them, but for a run of consultations stored without their status,
 * which a read fills in (so that their chunk's text changes when the list is
 * read).
 */
function practice(random: Random): AppState {
  const pick = <T,>(list: readonly T[]): T => list[Math.floor(random() * list.length)]!;
  const day = (i: number) => `20${10 + (i % 15)}-0${1 + (i % 9)}-1${i % 10}`;
  const patients = Array.from({ length: 700 }, (_, i) => ({
    id: `p${i}`, nom: pick(["Rakoto", "Rabe", "Rasoa"]), prenom: `Soa ${i}`, sexe: pick(["F", "M"]),
    dateNaissance: `19${50 + (i % 50)}-0${1 + (i % 9)}-1${i % 10}`, dateInscription: day(i),
  }));
  const consultations = Array.from({ length: 1400 }, (_, i) => ({
    id: `c${i}`, patientId: `p${i % 700}`, date: day(i), traitements: pick(["Grippe", "Paludisme « simple » 🌿"]), montant: 5000,
  }));
  const stockMovements = Array.from({ length: 1100 }, (_, i) => ({
    id: `mv${i}`, medicationId: "m1", medicationNom: "Paracétamol", date: day(i), type: "SORTIE", quantite: 1, stockApres: 10, source: "Consultation",
  }));
  const raw = { settings: { cabinetNom: "Cabinet Ivandry" }, patients, consultations, stockMovements, appointments: [], medications: [{ id: "m1", nom: "Paracétamol", stock: 400 }] };
  const db = JSON.parse(JSON.stringify(answerOf(holdStored(raw, raw.settings)))) as AppState["db"];
  for (const consultation of db.consultations.slice(600, 700)) delete (consultation as Partial<typeof consultation>).statut;
  return { db, users: [{ id: "u1", nomComplet: "Soa", username: "soa" } as never], session: "u1" };
}

const LONG_LISTS: CollectionKey[] = ["patients", "consultations", "stockMovements"];

function operations(random: Random, host: PlanHost, model: { restored: boolean }) {
  const pick = <T,>(list: readonly T[]): T => list[Math.floor(random() * list.length)]!;
  const db = () => currentDatabase();
  const someId = (key: CollectionKey) => (pick(db().lists[key].records()) as { id: string } | undefined)?.id ?? "absent";
  const name = () => pick(["Rakoto Soa 3", "Nouveau Patient", "Rabe Soa 12"]);
  return [
    // Records put first, into lists read or not.
    () => ClinicApi.addConsultation({ patientNom: name(), date: "2026-02-0" + (1 + Math.floor(random() * 8)), montant: pick([0, 5000]), medicamentsDonnes: [{ medicationId: "m1", quantite: 1 }] }),
    () => ClinicApi.addAppointment({ patientNom: name(), date: "2026-03-01", heure: "09:00", type: "premier" }),
    // Records changed and deleted.
    () => ClinicApi.updatePatient(someId("patients"), { telephone: `034 ${Math.floor(random() * 100)}` }),
    () => ClinicApi.deletePatients([someId("patients")]),
    () => ClinicApi.deleteConsultations([someId("consultations"), someId("consultations")]),
    () => ClinicApi.saveSettings({ cabinetNom: pick(["Cabinet Analakely", "Cabinet Ivandry"]), email: "a@b.mg" }),
    async () => writeUsers([{ id: "u1", nomComplet: pick(["Soa", "Hery"]), username: "soa" } as never]),
    async () => writeSession(pick(["u1", null])),
    // A list first read a slice at a time: one slice now, the rest later.
    async () => {
      const key = pick(LONG_LISTS);
      const by = nameSourceOf(key);
      if (by) db().lists[by].records();
      db().lists[key].readUntil(now());
    },
    async () => void db().lists[pick(LONG_LISTS)].records(),
    () => readCollections([pick(LONG_LISTS)]),
    // A restore of the text stored now, or of the practice as it first was.
    async () => {
      model.restored = true;
      await ClinicApi.restoreManualBackup();
    },
    // The host lost its text (started anew), or its next write fails.
    async () => host.forget(),
    async () => void (host.failNext = "Sauvegarde SQLite impossible: database or disk is full"),
  ];
}

beforeEach(() => {
  resetStoreForTests();
  // Failed saves are logged: here they are made on purpose.
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(async () => {
  // The texts of lists read are written in the tasks after the read: none of a test's may land in the next one.
  for (let i = 0; i < 100; i++) await nextTask();
  delete window.__TESSAROUNE__;
  vi.restoreAllMocks();
});

/** Waits, a task after the other, until `done` holds. */
async function waitFor(done: () => boolean): Promise<void> {
  while (!done()) await nextTask();
}

/** Starts the page on the practice, with the host double; `backups` are what a restore may find. */
async function start(stored: string, textPieces: boolean, backups: () => string) {
  const host = new PlanHost(stored);
  window.__TESSAROUNE__ = { invoke: async (command: string, args: Record<string, unknown>) => host.handle(command, args, backups), textPieces };
  await ensureInitialized();
  return host;
}

/** The base each save must carry: the number the last one stored was answered with, or none after a refusal, a failure or a restore. */
function checkBases(calls: readonly SaveCall[], from: number, expected: number): number {
  for (const call of calls.slice(from)) {
    expect(call.base).toBe(expected);
    expected = call.outcome === "stored" ? call.answered! : 0;
  }
  return expected;
}

describe("a save against the host's copy", () => {
  it.each([1, 2, 3, 4, 5, 6])("stores JSON.stringify of the state after every step of a random sequence (seed %i)", async (seed) => {
    const random = seededRandom(seed * 7919);
    const first = JSON.stringify(practice(random));
    const host: PlanHost = await start(first, seed % 2 === 0, () => (random() < 0.5 ? first : host.row));
    const model = { restored: false };
    const steps = operations(random, host, model);
    let seen = 0;
    let expected = 0;
    for (let step = 0; step < 50; step++) {
      const index = Math.floor(random() * steps.length);
      await steps[index]().catch((error: unknown) => {
        if (!(error instanceof Error) || error instanceof TypeError) throw error;
      });
      expect(await settleSaves(), `step ${step}`).toBe("");
      if (model.restored) {
        // The page starts again from the restored text: its next save is whole.
        expect(host.saves.length, "a restore sends nothing back").toBe(seen);
        expected = 0;
        model.restored = false;
      }
      const saved = host.saves.length > seen;
      expected = checkBases(host.saves, seen, expected);
      seen = host.saves.length;
      // A list read changes the state's text (as the read rules give it): it is stored with the next save.
      if (saved) expect(host.row === JSON.stringify(snapshotState()), `after step ${step} (operation ${index})`).toBe(true);
    }
    // Most saves carried pieces only.
    const pieces = host.saves.filter((call) => call.base !== 0 && call.outcome === "stored");
    expect(pieces.length).toBeGreaterThan(host.saves.length / 3);
  });
});

describe("what a save carries", () => {
  it("after a change, the chunks it changed; a list read whose records read as stored is not sent again", async () => {
    const stored = JSON.stringify(practice(seededRandom(11)));
    const host = await start(stored, true, () => stored);
    await ClinicApi.saveSettings({ cabinetNom: "Cabinet Analakely" });
    await settleSaves();
    expect(host.saves.map((call) => [call.base, call.sent])).toEqual([[0, host.row.length]]);

    // Every list read: of the consultations' three chunks, only the one whose statuses the read filled in
    // goes to the host, ahead of the next save, which then carries little more than its change.
    await readCollections(LONG_LISTS);
    const consultationsText = JSON.stringify(snapshotState().db.consultations).length;
    await waitFor(() => host.heldAhead.length > 0);
    expect(host.heldAhead).toHaveLength(1);
    expect(host.heldAhead[0]).toBeGreaterThan(consultationsText / 4);
    expect(host.heldAhead[0]).toBeLessThan(consultationsText / 2);
    await ClinicApi.addAppointment({ patientNom: "Rabe Soa 12", date: "2026-03-01", heure: "09:00", type: "premier" });
    await settleSaves();
    const [, afterRead] = host.saves;
    expect(afterRead.base).toBeGreaterThan(0);
    expect(afterRead.sent).toBeLessThan(consultationsText / 20);

    // The visit, its payment record and the chunk of the patient it refreshes.
    await ClinicApi.addConsultation({ patientNom: "Rabe Soa 12", date: "2026-03-01", montant: 5000 });
    await settleSaves();
    expect(host.saves.at(-1)!.sent).toBeLessThan(host.row.length / 5);
    expect(host.row === JSON.stringify(snapshotState())).toBe(true);
  });

  it("when the host refuses the plan, the whole text in the same save, and no failure", async () => {
    const stored = JSON.stringify(practice(seededRandom(12)));
    const host = await start(stored, false, () => stored);
    const failures: string[] = [];
    await ClinicApi.saveSettings({ cabinetNom: "Cabinet Analakely" });
    await settleSaves();
    host.forget();
    watchSaveFailure((failure) => failures.push(failure));
    await ClinicApi.saveSettings({ cabinetNom: "Cabinet Ivandry" });
    await settleSaves();
    expect(host.saves.map((call) => [call.base === 0, call.outcome])).toEqual([
      [true, "stored"],
      [false, "refused"],
      [true, "stored"],
    ]);
    expect(host.saves[2].sent).toBe(host.row.length);
    expect(failures.every((failure) => failure === "")).toBe(true);
    expect(host.row === JSON.stringify(snapshotState())).toBe(true);
  });
});
