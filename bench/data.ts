// Data-layer figures on the ten-year document, in host mode, each beside the
// same run's baseline: JSON.parse(JSON.stringify(document)).
// Add a figure by adding one entry to `cases`.
import { performance } from "node:perf_hooks";
import { ClinicApi } from "../frontend/data/clinicApi";
import { readDatabase, writeDatabase } from "../frontend/data/store/database";
import type { ClinicDatabase } from "../frontend/data/document/model";
import { ensureInitialized, isHostMode, readRawDatabase } from "../frontend/data/store/store";
import { generateDocument, SIZES } from "./generate";

export interface BenchCase {
  name: string;
  /** Runs before each timed run, outside the timing. */
  before?: () => void;
  run: () => unknown;
}

const RUNS = Number(process.env.BENCH_RUNS ?? 5);
const collectGarbage = (globalThis as { gc?: () => void }).gc ?? (() => {});

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle]! : (sorted[middle - 1]! + sorted[middle]!) / 2;
}

function measure(benchCase: BenchCase): number {
  const times: number[] = [];
  for (let i = 0; i < RUNS; i++) {
    benchCase.before?.();
    collectGarbage();
    const start = performance.now();
    benchCase.run();
    times.push(performance.now() - start);
  }
  return median(times);
}

// The host as the page sees it: it answers the stored text and takes saves.
const document = generateDocument();
const storedText = JSON.stringify(document);
let lastPayload = "";
(globalThis as Record<string, unknown>).window = globalThis;
(globalThis as Record<string, unknown>).__TESSAROUNE__ = {
  invoke: async (command: string, args: Record<string, unknown>) => {
    if (command === "load_app_state") return storedText;
    if (command === "save_app_state") lastPayload = args.payload as string;
    return null;
  },
};
await ensureInitialized();
if (!isHostMode()) throw new Error("the store did not come into host mode");

let written: ClinicDatabase = readDatabase();

// The clinic operations start from the same held document at every run.
const clinic = readDatabase();
const [firstGiven, secondGiven] = clinic.medications.filter((medication) => medication.stock >= 10);
const visitor = clinic.patients[clinic.patients.length >> 1]!;
const visit = {
  patientNom: `${visitor.nom} ${visitor.prenom}`,
  appointmentId: clinic.appointments[0]!.id,
  date: "2025-01-02",
  traitements: "Paludisme simple",
  montant: 15000,
  poids: 70,
  tailleCm: 175,
  prochainRendezVousDate: "2025-01-16",
  medicamentsDonnes: [firstGiven!, secondGiven!].map((medication, i) => ({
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
  fournisseurId: withOrder.suppliers[0]!.id,
  fournisseurNom: withOrder.suppliers[0]!.nom,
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

const cases: BenchCase[] = [
  // As right after the first load: the held document is parsed already.
  { name: "readDatabase (host mode)", before: () => void readRawDatabase(), run: () => readDatabase() },
  // As inside every operation but the first: the previous write left only its text.
  { name: "readDatabase after a write", before: () => writeDatabase(written), run: () => readDatabase() },
  {
    name: "writeDatabase (host mode, with the save's serialisation)",
    before: () => void (written = readDatabase()),
    run: () => {
      writeDatabase(written);
      return lastPayload.length;
    },
  },
  {
    name: "addConsultation (2 medications, payment, follow-up)",
    before: () => writeDatabase(clinic),
    run: () => ClinicApi.addConsultation(visit),
  },
  {
    name: "receivePurchaseOrder (5 lines)",
    before: () => writeDatabase(withOrder),
    run: () => ClinicApi.receivePurchaseOrder("benchorder"),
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

const baseline = measure({ name: "baseline", run: () => JSON.parse(JSON.stringify(document)) });
const width = Math.max(...cases.map((benchCase) => benchCase.name.length), 45);
console.log(`${"baseline JSON.parse(JSON.stringify(document))".padEnd(width)}  ${baseline.toFixed(0).padStart(6)} ms`);
for (const benchCase of cases) {
  const time = measure(benchCase);
  console.log(`${benchCase.name.padEnd(width)}  ${time.toFixed(0).padStart(6)} ms  ${(time / baseline).toFixed(2)} × baseline`);
}
