import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ClinicApi } from "../clinicApi";

// Every slice ends at once: each reads as few records as it may, so that a
// small document takes many slices, whatever the machine's speed.
vi.mock("./slices", async (importOriginal) => ({ ...(await importOriginal<typeof import("./slices")>()), sliceDeadline: () => 0 }));
import { readAhead, readCollections, SAVE_LOOK_MS } from "./reading";
import { currentDatabase, ensureInitialized, resetStoreForTests, settleSaves } from "./store";
import { until } from "./until.testkit";

const patients = Array.from({ length: 100 }, (_, i) => ({ id: `p${i}`, nom: `Nom${i}`, prenom: "Soa" }));
const consultations = Array.from({ length: 200 }, (_, i) => ({ id: `c${i}`, patientId: `p${i % 100}`, date: "2025-01-01" }));
const stockMovements = Array.from({ length: 300 }, (_, i) => ({ id: `m${i}`, date: "2025-01-01", quantite: i }));

const isRead = (key: "patients" | "consultations" | "stockMovements") => currentDatabase().lists[key].complete;

beforeEach(async () => {
  resetStoreForTests();
  const stored = JSON.stringify({ db: { patients, consultations, stockMovements }, users: [], session: null });
  window.__TESSAROUNE__ = { invoke: async (command: string) => (command === "load_app_state" ? stored : null) };
  await ensureInitialized();
});

afterEach(async () => {
  await settleSaves();
  delete window.__TESSAROUNE__;
});

describe("the first read of a held collection", () => {
  it("is read a slice at a time, the page taking its turns between slices, the collection it is read with first", async () => {
    let turns = 0;
    const ticker = setInterval(() => turns++, 0);
    const loaded = readCollections(["consultations"]);
    expect(isRead("patients")).toBe(false);
    await loaded;
    clearInterval(ticker);
    expect([isRead("patients"), isRead("consultations"), isRead("stockMovements")]).toEqual([true, true, false]);
    expect(turns).toBeGreaterThan(0);
    // The records a whole read gives: each consultation named after its patient.
    const read = (await ClinicApi.getConsultations()).map((c) => [c.id, c.patientNom]);
    expect(read).toEqual(consultations.map((c, i) => [c.id, `Nom${i % 100} Soa`]));
  });

  it("of the load with least left to read comes first: short lists and a long one's first records before the rest", async () => {
    const served: string[] = [];
    const note = (name: string) => () => void served.push(name);
    const loads = [
      readCollections(["stockMovements"]).then(note("every movement")),
      ClinicApi.getLatestStockMovements(40).then(note("the first movements")),
      readCollections(["patients"]).then(note("the patients")),
    ];
    await Promise.all(loads);
    expect(served).toEqual(["the first movements", "the patients", "every movement"]);
  });

  it("of a screen's load comes before what is read ahead, which goes on afterwards", async () => {
    readAhead(["stockMovements"]);
    await readCollections(["consultations"]);
    expect(isRead("consultations")).toBe(true);
    expect(isRead("stockMovements")).toBe(false);
    await until(() => expect(isRead("stockMovements")).toBe(true));
  });

  it("ahead of need makes way for a save on its way", async () => {
    let answerSave: (() => void) | undefined;
    window.__TESSAROUNE__ = {
      invoke: (command: string) => (command === "save_app_state" ? new Promise((done) => (answerSave = () => done(null))) : Promise.resolve(null)),
    };
    await ClinicApi.addSupplier({ nom: "Pharma Sud" });
    await until(() => expect(answerSave).toBeDefined());
    const timers = vi.spyOn(globalThis, "setTimeout");
    readAhead(["consultations"]);
    // The reader has looked twice, and found the save still on its way each time.
    await until(() => expect(timers.mock.calls.filter(([, ms]) => ms === SAVE_LOOK_MS).length).toBeGreaterThanOrEqual(2));
    expect([currentDatabase().lists.patients.readCount, currentDatabase().lists.consultations.readCount]).toEqual([0, 0]);
    answerSave!();
    await until(() => expect(isRead("consultations")).toBe(true));
  });

  it("answers a long collection's first records once they are read, before the rest", async () => {
    const first = await ClinicApi.getLatestStockMovements(40);
    expect(first.map((movement) => movement.id)).toEqual(stockMovements.slice(0, 40).map((movement) => movement.id));
    expect(isRead("stockMovements")).toBe(false);
    // Read whole, the list keeps them first.
    expect((await ClinicApi.getStockMovements()).slice(0, 40)).toEqual(first);
  });

  it("answers the document as it is once read: a change made meanwhile is in it", async () => {
    const answer = ClinicApi.getConsultations();
    expect(isRead("consultations")).toBe(false);
    // The change reads the rest of the collection at once.
    await ClinicApi.deleteConsultations(["c5"]);
    const ids = (await answer).map((c) => c.id);
    expect(ids).toHaveLength(199);
    expect(ids).not.toContain("c5");
  });
});
