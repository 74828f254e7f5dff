// The held document is what a read of the saved text gives: after any
// sequence of operations (refused ones included), the database the store
// holds and answers equals, byte for byte, the database read from the text
// that its saves left in the host, and the database read from what the last
// operation wrote (as a store without a held document would keep it).
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ClinicApi } from "../clinicApi";
import { type AppState, type ClinicDatabase, COLLECTION_KEYS } from "../document/model";
import { readDatabase, writeDatabase } from "./database";

// The last database written, whose text is what a store that keeps what it is given would keep. Its
// text is taken when it is compared: taken at the write, it would look at every list before the store does.
const written = vi.hoisted((): { db: unknown } => ({ db: undefined }));
vi.mock("./database", async (importOriginal) => {
  const actual = await importOriginal<typeof import("./database")>();
  return {
    ...actual,
    writeDatabase: (db: ClinicDatabase) => {
      written.db = db;
      actual.writeDatabase(db);
    },
  };
});
import { answerOf, holdStored } from "./held";
import { seededRandom } from "./random.testkit";
import { ensureInitialized, resetStoreForTests, settleSaves, snapshotState, writeSession, writeUsers } from "./store";

/** A stored practice with older field names, records without ids, unsorted lists and keys of a later version. */
const STORED = {
  zAvant: { gardé: [1, "deux"] },
  settings: { cabinetNom: "Cabinet Ivandry", extra: true },
  patients: [
    { id: "p1", nom: " Rakoto ", prenom: "Jean", dateNaissance: "1980-02-29", sexe: "F", telephone: 34, preuves: [{ id: "f1", nomFichier: "a.png", dataUrl: "data:," }] },
    { nom: "Rasoa", prenom: "Marie", age: "41" },
  ],
  appointments: [
    { id: "a2", patient: "Ancien Nom", date: "2026-03-02", heure: "10:00", motif: "Suivi tension" },
    { id: "a1", patientId: "p1", date: "2026-03-01" },
  ],
  consultations: [
    { id: "c1", patientId: "p1", date: "2025-01-05", diagnostic: "Grippe", montants: 500, poids: 70, tailleCm: 175, libre: { x: 1 } },
    { id: "c2", patientNom: "Rasoa Marie", date: "2025-06-01", imcAuto: null, medicamentsDonnes: [{ medicationId: "m1", quantite: -2, unite: " cp " }] },
  ],
  medications: [
    { id: "m1", nom: "Paracétamol", categorie: "Antalgique", stock: 40, conditionnement: "boîte", unitesParStock: 10, prixUnitaire: 200 },
    { id: "m2", nom: "Amoxicilline", type: "Gélule", stock: "15" },
  ],
  suppliers: [{ id: "s1", name: "Pharma Sud", date: "2024-01-01" }],
  purchaseOrders: [
    { id: "o1", fournisseurId: "s1", date: "2026-01-01", status: "Commandé", items: [{ nom: "Zinc", conditionnements: 2, unitesParStock: 10, prixAchat: 50 }] },
  ],
  stockMovements: [{ id: "mv1", medicationId: "m1", nom: "Paracétamol", date: "2025-01-01", type: "entree", quantite: 40, stockApres: 40 }],
  invoices: [{ id: "i1", dateCreation: "2025-02-01", montantDu: 800, items: [{ id: "m1", prix: 200, quantite: 4, total: 800 }], cabinetSnapshot: { cabinetNom: "Ancien" } }],
  payments: [{ id: "r1", invoiceId: "i1", patientNom: "Client", date: "2025-02-01", total: 800, paye: 300, prochainPaiement: "2026-01-10; 2025-12-01" }],
  zApres: "fin",
};

type Random = () => number;

function operations(random: Random) {
  const pick = <T,>(list: readonly T[]): T => list[Math.floor(random() * list.length)]!;
  const db = () => readDatabase();
  const idOf = (records: readonly { id: string }[]) => (records.length > 0 && random() < 0.85 ? pick(records).id : "absent");
  const day = () => `2026-0${1 + Math.floor(random() * 9)}-1${Math.floor(random() * 9)}`;
  const name = () => pick(["Rakoto Jean", "rasoa marie", "Nouveau Patient", "  Bema  ", ""]);
  const line = () => ({ medicationId: idOf(db().medications), quantite: pick([1, 3, 500, -1, "2"]), posologie: pick(["", "1 le soir"]) });

  return [
    () => ClinicApi.addPatient({ nom: name(), prenom: "P", sexe: pick(["F", "M", "X", ""]) as never, dateNaissance: pick(["", " 1990-02-03 "]), autre: undefined }),
    () => ClinicApi.updatePatient(idOf(db().patients), { telephone: "034", dateNaissance: pick(["2000-01-01", ""]) }),
    () => ClinicApi.deletePatients([idOf(db().patients)]),
    () => ClinicApi.addPatientFile(idOf(db().patients), { id: "f9", nomFichier: "b.pdf", type: "application/pdf", taille: 3, dateImport: day(), dataUrl: "data:," }),
    () => ClinicApi.addAppointment({ patientNom: name(), date: day(), heure: pick(["08:00", "09:30", ""]), type: pick(["premier", "suivi"]) }),
    () => ClinicApi.cancelAppointment(idOf(db().appointments)),
    () => ClinicApi.deleteAppointment(idOf(db().appointments)),
    () =>
      ClinicApi.addConsultation({
        patientNom: name(),
        appointmentId: idOf(db().appointments),
        sexe: pick(["F", "M", "", "x"]) as never,
        date: day(),
        montant: pick([0, 5000]),
        poids: pick([0, 62]),
        tailleCm: pick([0, 170]),
        imcManuel: pick([0, 24]),
        prochainRendezVousDate: pick(["", day()]),
        medicamentsDonnes: [line(), line()],
        noteLibre: pick([undefined, "gardée", null]),
      }),
    () => ClinicApi.deleteConsultations([idOf(db().consultations)]),
    () => ClinicApi.addMedication({ nom: pick(["Vitamine C", ""]), stock: pick([0, 12]), categorie: "Vitamine" }),
    () => ClinicApi.updateMedicationStock(idOf(db().medications), pick([5, 0])),
    () => ClinicApi.deleteMedication(idOf(db().medications)),
    () => ClinicApi.addSupplier({ nom: pick(["Azur", " "]), telephone: " 032 " }),
    () => ClinicApi.updateSupplier(idOf(db().suppliers), { nom: "Medika" }),
    () => ClinicApi.deleteSupplier(idOf(db().suppliers)),
    () =>
      ClinicApi.addPurchaseOrder({
        fournisseurId: idOf(db().suppliers),
        date: day(),
        items: [{ nom: pick(["Paracétamol", "Fer"]), nombreConditionnements: 2, unitesParConditionnement: 5, prixUnitaire: 30 }],
      }),
    () => ClinicApi.receivePurchaseOrder(idOf(db().purchaseOrders)),
    () => ClinicApi.updatePurchaseOrderStatus(idOf(db().purchaseOrders), pick(["Brouillon", "Annulé", "Reçu"])),
    () => ClinicApi.deletePurchaseOrder(idOf(db().purchaseOrders)),
    () => {
      const medication = pick(db().medications);
      return ClinicApi.createFlashSale({
        items: [{ medicationId: medication.id, nom: medication.nom, quantite: 1, prixVente: 100, total: 100 }],
        montantPaye: pick([0, 100]),
      });
    },
    () => ClinicApi.createPaymentRecord({ patientNom: name(), montantDu: 3000, montantPaye: pick([0, 1000]), datesPrevues: "2026-05-01, 2026-04-01" }),
    () => ClinicApi.addPaymentToRecord(idOf(db().payments), { montant: pick([100, 0]), datesPrevues: [day()] }),
    () => ClinicApi.deletePaymentRecord(idOf(db().payments)),
    () => ClinicApi.saveSettings({ cabinetNom: pick(["", "Cabinet Analakely"]), email: "a@b.mg" }),
    async () => writeUsers([{ id: "u1", nomComplet: "Soa", username: "soa" } as never]),
    async () => writeSession(pick(["u1", null])),
    async () => {
      // A caller's own write: unknown keys added, changed and dropped.
      const draft = db() as unknown as Record<string, unknown>;
      draft.zApres = pick(["autre", undefined, { n: 2 }]);
      if (random() < 0.3) delete draft.zAvant;
      writeDatabase(draft as unknown as ClinicDatabase);
    },
  ];
}

/** The database as a read of its text gives it, every collection looked at. */
const readOfDatabase = (db: unknown): unknown =>
  JSON.parse(JSON.stringify(answerOf(holdStored(db, (db as { settings?: unknown }).settings))));
const readOfText = (text: string): unknown => readOfDatabase((JSON.parse(text) as AppState).db);

beforeEach(() => resetStoreForTests());
afterEach(() => {
  delete window.__TESSAROUNE__;
});

/**
 * Runs 60 random operations on a stored practice, comparing the held
 * document with the saved text every `every` steps. The stored practice has
 * its records settled when nothing is drawn at its reads: then the first
 * write leaves every list as it was stored.
 */
async function agreeAlong(seed: number, every: number, stored: unknown = STORED, settled = false): Promise<void> {
  const random = seededRandom(seed * 104729);
  let text = JSON.stringify({ db: stored, users: [], session: null });
  window.__TESSAROUNE__ = {
    invoke: async (command: string, args: Record<string, unknown>) => {
      if (command === "load_app_state") return text;
      if (command === "save_app_state") text = args.payload as string;
      return null;
    },
  };
  await ensureInitialized();
  // Ids and dates that the stored text lacks are drawn at each read of it until a write stores them:
  // a write of every list, each looked at (a list nobody looked at is saved as it was stored).
  const first = readDatabase();
  if (!settled) for (const key of COLLECTION_KEYS) void first[key];
  writeDatabase(first);
  const steps = operations(random);
  for (let step = 0; step < 60; step++) {
    const index = Math.floor(random() * steps.length);
    await steps[index]().catch((error: unknown) => {
      // Refusals are part of the sequence; anything else is a fault.
      if (!(error instanceof Error) || error instanceof TypeError) throw error;
    });
    await settleSaves();
    if (step % every !== every - 1) continue;
    const held: unknown = JSON.parse(JSON.stringify(readDatabase()));
    expect(held, `after step ${step} (operation ${index})`).toEqual(readOfText(text));
    expect(JSON.stringify(held)).toBe(JSON.stringify(readOfText(text)));
    expect(held, `what step ${step} wrote`).toEqual(readOfDatabase(JSON.parse(JSON.stringify(written.db))));
  }
  expect(text).toBe(JSON.stringify(snapshotState()));
}

describe("the held document and the saved text", () => {
  it.each([1, 2, 3, 4])("agree after every operation of a random sequence (seed %i)", (seed) => agreeAlong(seed, 1));

  // A check looks at every collection: between sparse ones, writes put records first in lists that nobody
  // has read, and change the patients and suppliers that those are read with.
  it.each([5, 6, 7, 8])("agree when the collections are looked at only now and then (seed %i)", (seed) => {
    // The practice as a read gave it (nothing left to draw), but for the names that a read takes from a patient or a supplier.
    const settled = readOfDatabase(STORED) as Record<string, Record<string, unknown>[]>;
    for (const key of ["appointments", "consultations"]) for (const record of settled[key]) if (record.patientId) delete record.patientNom;
    for (const order of settled.purchaseOrders) delete order.fournisseurNom;
    return agreeAlong(seed, 6, settled, true);
  });
});
