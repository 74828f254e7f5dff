// Data-layer figures on the ten-year document, in host mode, each beside the
// same run's baseline: JSON.parse(JSON.stringify(document)).
// An operation's figure is its read, change and write (the store keeps the
// document as the read rules give it); the save's text is built afterwards,
// in slices, and has figures of its own. Add a figure by adding one entry to
// `cases`.
import { performance } from "node:perf_hooks";
import { ClinicApi } from "../frontend/data/clinicApi";
import { readDatabase, writeDatabase } from "../frontend/data/store/database";
import { COLLECTION_KEYS } from "../frontend/data/document/model";
import { currentDatabase, ensureInitialized, isHostMode, resetStoreForTests, settleSaves } from "../frontend/data/store/store";
import { heldStateText } from "../frontend/data/store/store.testkit";
import { generateDocument, SIZES } from "./generate";

export interface BenchCase {
  name: string;
  /** Runs before each timed run, outside the timing. */
  before?: () => unknown;
  run: () => unknown;
}

const RUNS = Number(process.env.BENCH_RUNS ?? 5);
const collectGarbage = (globalThis as { gc?: () => void }).gc ?? (() => {});

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

async function measure(benchCase: BenchCase): Promise<number> {
  const times: number[] = [];
  for (let i = 0; i < RUNS; i++) {
    await benchCase.before?.();
    collectGarbage();
    const start = performance.now();
    await benchCase.run();
    times.push(performance.now() - start);
  }
  return median(times);
}

// The host as the page sees it: it answers the stored text and takes saves.
const document = generateDocument();
const storedText = JSON.stringify(document);
(globalThis as Record<string, unknown>).window = globalThis;
(globalThis as Record<string, unknown>).__TESSAROUNE__ = {
  invoke: async (command: string) => (command === "load_app_state" ? storedText : null),
};
await ensureInitialized();
if (!isHostMode()) throw new Error("the store did not come into host mode");

/** Every collection read, as once the background reading after the load is over. */
const readEverything = () => {
  const held = currentDatabase();
  for (const key of COLLECTION_KEYS) held.lists[key].records();
};
readEverything();

// The clinic operations start from the same held document at every run:
// writing this untouched read answer puts that document back.
const clinic = readDatabase();
const [firstGiven, secondGiven] = clinic.medications.filter((medication) => medication.stock >= 10);
const visitor = clinic.patients[clinic.patients.length >> 1];
const visit = {
  patientNom: `${visitor.nom} ${visitor.prenom}`,
  appointmentId: clinic.appointments[0].id,
  date: "2025-01-02",
  traitements: "Paludisme simple",
  montant: 15000,
  poids: 70,
  tailleCm: 175,
  prochainRendezVousDate: "2025-01-16",
  medicamentsDonnes: [firstGiven, secondGiven].map((medication, i) => ({
    id: `given${i}`,
    medicationId: medication.id,
    nom: medication.nom,
    quantite: 5,
    posologie: "1 matin, 1 soir",
  })),
};
const withOrder = readDatabase();
withOrder.purchaseOrders.unshift({
  id: "benchorder",
  fournisseurId: withOrder.suppliers[0].id,
  fournisseurNom: withOrder.suppliers[0].nom,
  date: "2025-01-02",
  statut: "Commandé",
  // Four lines of known medications (by id, by name) and one new medication.
  items: [...withOrder.medications.slice(0, 4), undefined].map((medication, i) => ({
    id: `line${i}`,
    ...(medication && i % 2 === 0 ? { medicationId: medication.id } : {}),
    nom: medication ? medication.nom.toUpperCase() : "Nouveau médicament 10mg",
    uniteStock: "boîte",
    nombreConditionnements: 10,
    unitesParConditionnement: 10,
    uniteVente: "comprimé",
    quantiteUnites: 100,
    prixUnitaire: 250,
    total: 25_000,
  })),
  total: 125_000,
});

/** The first load as the page runs it, to the first screen's reads. */
const loadToAppointments = async () => {
  resetStoreForTests();
  await ensureInitialized();
  await ClinicApi.getAppointments();
};

/** Puts the document back, its saved text written, so that a run starts as the one before. */
const restart = async (database = clinic) => {
  writeDatabase(database);
  await settleSaves();
};

/** The held document after one operation, the text of the document before it written. */
const afterAppointment = async () => {
  await restart();
  void ClinicApi.addAppointment({ patientNom: "Rabe Soa", date: "2025-01-02", heure: "08:30" });
};
const afterConsultation = async () => {
  await restart();
  void ClinicApi.addConsultation(visit);
};

/** The saved text, read to its end: the engine then holds it as one string. */
const wholeText = async () => {
  const text = await heldStateText();
  return text.charCodeAt(text.length - 1);
};

const cases: BenchCase[] = [
  // What the start needs: the stored text laid out, the lists of the first screen read.
  { name: "first load, to the appointments read", before: () => settleSaves(), run: () => loadToAppointments() },
  {
    name: "first load, then every other collection read",
    before: () => settleSaves(),
    run: async () => {
      await loadToAppointments();
      readEverything();
    },
  },
  { name: "readDatabase (host mode)", before: () => restart(), run: () => readDatabase() },
  {
    name: "addAppointment",
    before: () => restart(),
    run: () => ClinicApi.addAppointment({ patientNom: "Rabe Soa", date: "2025-01-02", heure: "08:30" }),
  },
  {
    name: "addConsultation (2 medications, payment, follow-up)",
    before: () => restart(),
    run: () => ClinicApi.addConsultation(visit),
  },
  {
    name: "receivePurchaseOrder (5 lines)",
    before: () => restart(withOrder),
    run: () => ClinicApi.receivePurchaseOrder("benchorder"),
  },
  // What a save builds (in slices) after a change, read once whole as the bridge reads it.
  { name: "saved text after addAppointment", before: afterAppointment, run: () => wholeText() },
  { name: "saved text after addConsultation", before: afterConsultation, run: () => wholeText() },
  {
    name: "saved text of a document just loaded, every collection read",
    before: async () => {
      await settleSaves();
      await loadToAppointments();
      readEverything();
    },
    run: () => wholeText(),
  },
  {
    name: "saved text after addAppointment on a document just loaded",
    before: async () => {
      await settleSaves();
      await loadToAppointments();
      void ClinicApi.addAppointment({ patientNom: "Rabe Soa", date: "2025-01-02", heure: "08:30" });
    },
    run: () => wholeText(),
  },
  {
    name: "saved text after addConsultation on a document just loaded",
    before: async () => {
      await settleSaves();
      await loadToAppointments();
      void ClinicApi.addConsultation(visit);
    },
    run: () => wholeText(),
  },
];

const megabytes = (bytes: number) => (bytes / 1_048_576).toFixed(1);
console.log(
  `document: ${megabytes(Buffer.byteLength(storedText))} MiB of JSON; ` +
    Object.entries(SIZES)
      .map(([key, count]) => `${count} ${key}`)
      .join(", "),
);
console.log(`medians of ${RUNS} runs`);

const baseline = await measure({ name: "baseline", run: (): unknown => JSON.parse(JSON.stringify(document)) });
const width = Math.max(...cases.map((benchCase) => benchCase.name.length), 45);
console.log(`${"baseline JSON.parse(JSON.stringify(document))".padEnd(width)}  ${baseline.toFixed(0).padStart(6)} ms`);
for (const benchCase of cases) {
  const time = await measure(benchCase);
  console.log(`${benchCase.name.padEnd(width)}  ${time.toFixed(0).padStart(6)} ms  ${(time / baseline).toFixed(2)} × baseline`);
}
