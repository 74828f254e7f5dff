import { beforeEach, describe, expect, test, vi } from "vitest";
import { ClinicApi } from "../clinicApi";
import type { ClinicDatabase } from "../document/model";
import { readDatabase } from "../store/database";
import { findOrRefuse, mutate, replaced, unchanged } from "./mutate";
import { expectRefusedWithoutWrite, medication, seed, stored } from "./operations.testkit";

// Reads and writes are counted. Every read hands out frozen records, as the
// store's read does: an operation that changes a read record in place fails
// with a TypeError instead of passing unnoticed.
const doors = vi.hoisted(() => ({ reads: 0, writes: 0 }));

vi.mock("../store/database", async (importOriginal) => {
  const actual = await importOriginal<typeof import("../store/database")>();
  return {
    ...actual,
    readDatabase: () => {
      doors.reads += 1;
      return actual.readDatabase();
    },
    readDatabaseWith: (...keys: Parameters<typeof actual.readDatabaseWith>) => {
      doors.reads += 1;
      return actual.readDatabaseWith(...keys);
    },
    readFirstRecords: (...args: Parameters<typeof actual.readFirstRecords>) => {
      doors.reads += 1;
      return actual.readFirstRecords(...args);
    },
    readSettings: () => {
      doors.reads += 1;
      return actual.readSettings();
    },
    writeDatabase: (db: ClinicDatabase) => {
      doors.writes += 1;
      actual.writeDatabase(db);
    },
  };
});

const orderLine = (id: string, fields: Record<string, unknown>) => ({
  id,
  nom: "Paracétamol",
  uniteStock: "boîte",
  nombreConditionnements: 1,
  unitesParConditionnement: 10,
  uniteVente: "comprimé",
  quantiteUnites: 10,
  prixUnitaire: 90,
  total: 900,
  ...fields,
});

// A little of everything, so that every operation has records to work on.
const practice = () => ({
  patients: [
    { id: "p1", nom: "Rakoto", prenom: "Jean", age: 40, sexe: "M", telephone: "", adresse: "", antecedents: "", preuves: [], dateInscription: "2024-01-01" },
    { id: "p2", nom: "Rasoa", prenom: "Marie", age: 30, sexe: "F", telephone: "", adresse: "", antecedents: "", preuves: [], dateInscription: "2024-01-01" },
  ],
  appointments: [
    { id: "a1", patientId: "p1", patientNom: "Rakoto Jean", date: "2026-03-02", heure: "09:00", type: "premier" },
    { id: "a2", patientNom: "Rasoa Marie", date: "2026-03-02", heure: "10:00", type: "suivi" },
  ],
  consultations: [{ id: "c1", patientId: "p1", patientNom: "Rakoto Jean", date: "2026-01-05", statut: "Consulté", medicamentsDonnes: [] }],
  medications: [medication("m1", "Paracétamol", 50), medication("m2", "Amoxicilline", 20)],
  suppliers: [
    { id: "s1", nom: "Pharma Sud", dateCreation: "2025-01-01" },
    { id: "s2", nom: "Medika", dateCreation: "2025-01-01" },
  ],
  purchaseOrders: [
    {
      id: "o1", fournisseurId: "s1", fournisseurNom: "Pharma Sud", date: "2026-02-01", statut: "Commandé",
      // The same medication twice, then one the stock does not know yet.
      items: [orderLine("l1", { medicationId: "m1" }), orderLine("l2", { nom: "PARACÉTAMOL" }), orderLine("l3", { nom: "Zinc" })],
    },
    { id: "o2", fournisseurId: "s1", fournisseurNom: "Pharma Sud", date: "2026-01-01", statut: "Reçu", items: [orderLine("l4", {})] },
    { id: "o3", fournisseurId: "s2", fournisseurNom: "Medika", date: "2026-01-01", statut: "Annulé", items: [] },
  ],
  stockMovements: [{ id: "mv1", medicationId: "m1", medicationNom: "Paracétamol", date: "2026-01-01", type: "ENTREE", quantite: 50, stockApres: 50, source: "Création stock" }],
  invoices: [{ id: "i1", date: "2026-01-10", total: 1000, statut: "Non Payé", items: [], paymentRecordId: "r1" }],
  payments: [
    { id: "r1", invoiceId: "i1", patientNom: "Client comptoir", dateCreation: "2026-01-10", montantDu: 1000, paiements: [], datesPrevues: ["2026-01-20"] },
    { id: "r2", consultationId: "c1", patientNom: "Rakoto Jean", dateCreation: "2026-01-05", montantDu: 5000, paiements: [{ id: "e1", datePaiement: "2026-01-05", montant: 1000 }] },
  ],
});

beforeEach(() => {
  seed(practice());
  doors.reads = 0;
  doors.writes = 0;
});

describe("mutate", () => {
  test("answers the change's answer after one read and one write of the changed draft", () => {
    const answer = mutate((db) => {
      db.appointments = db.appointments.filter((appointment) => appointment.id !== "a2");
      return "fait";
    });
    expect(answer).toBe("fait");
    expect(doors).toEqual({ reads: 1, writes: 1 });
    expect(stored().appointments.map((appointment) => appointment.id)).toEqual(["a1"]);
  });

  test("a change that throws writes nothing", async () => {
    await expectRefusedWithoutWrite(async () => {
      mutate((db) => {
        db.patients = [];
        throw new Error("Refusé.");
      });
    }, "Refusé.");
    expect(doors.writes).toBe(0);
  });

  test("a change that answers unchanged writes nothing", () => {
    expect(mutate(() => unchanged(42))).toBe(42);
    expect(doors).toEqual({ reads: 1, writes: 0 });
  });

  test("the read it works on is frozen here, so an in-place change would fail", () => {
    expect(() =>
      mutate((db) => {
        db.medications[0].stock = 0;
      }),
    ).toThrow(TypeError);
  });
});

describe("findOrRefuse and replaced", () => {
  const records = [{ id: "x", n: 1 }, { id: "y", n: 2 }, { id: "x", n: 3 }];

  test("findOrRefuse gives the first record with that id, or refuses with the operation's message", () => {
    expect(findOrRefuse(records, "x", "Introuvable.")).toBe(records[0]);
    expect(() => findOrRefuse(records, "z", "Introuvable.")).toThrow(new Error("Introuvable."));
  });

  test("replaced gives a new list with the changed copy where that very record stood", () => {
    const changed = { id: "x", n: 9 };
    const list = replaced(records, records[0], changed);
    expect(list).toEqual([changed, records[1], records[2]]);
    expect(records[0]).toEqual({ id: "x", n: 1 });
  });
});

const FILE = { id: "f1", nomFichier: "radio.png", type: "image/png", taille: 3, dateImport: "2026-03-01", dataUrl: "data:," };

// Every operation that touches the clinic data, each on frozen records: one
// read, and one write for those that change something.
const OPERATIONS: [string, () => Promise<unknown>, number][] = [
  ["getPatients", () => ClinicApi.getPatients(), 0],
  ["addPatient", () => ClinicApi.addPatient({ nom: "Rabe", prenom: "Paul" }), 1],
  ["updatePatient", () => ClinicApi.updatePatient("p1", { telephone: "034", dateNaissance: "1990-01-01" }), 1],
  ["deletePatients", () => ClinicApi.deletePatients(["p2"]), 1],
  ["addPatientFile", () => ClinicApi.addPatientFile("p1", FILE), 1],
  ["getAppointments", () => ClinicApi.getAppointments(), 0],
  ["getAppointmentsByDate", () => ClinicApi.getAppointmentsByDate("2026-03-02"), 0],
  ["getAppointmentById", () => ClinicApi.getAppointmentById("a1"), 0],
  ["addAppointment", () => ClinicApi.addAppointment({ patientNom: "Rabe Paul", date: "2026-03-03", heure: "08:30" }), 1],
  ["deleteAppointment", () => ClinicApi.deleteAppointment("a2"), 1],
  ["cancelAppointment", () => ClinicApi.cancelAppointment("a1"), 1],
  ["getConsultations", () => ClinicApi.getConsultations(), 0],
  ["getLatestConsultations", () => ClinicApi.getLatestConsultations(1), 0],
  ["getLatestConsultationForPatient", () => ClinicApi.getLatestConsultationForPatient("Rakoto Jean"), 0],
  ["deleteConsultations", () => ClinicApi.deleteConsultations(["c1"]), 1],
  [
    "addConsultation",
    () =>
      ClinicApi.addConsultation({
        patientNom: "rakoto jean",
        appointmentId: "a1",
        telephone: "033",
        montant: 5000,
        prochainRendezVousDate: "2026-03-16",
        medicamentsDonnes: [
          { id: "g1", medicationId: "m1", quantite: 5 },
          { id: "g2", medicationId: "m1", quantite: 5 },
        ],
      }),
    1,
  ],
  ["getMedications", () => ClinicApi.getMedications(), 0],
  ["getStockMovements", () => ClinicApi.getStockMovements(), 0],
  ["getLatestStockMovements", () => ClinicApi.getLatestStockMovements(1), 0],
  ["addMedication", () => ClinicApi.addMedication({ nom: "Vitamine C", stock: 10 }), 1],
  ["updateMedicationStock", () => ClinicApi.updateMedicationStock("m1", 5), 1],
  ["deleteMedication", () => ClinicApi.deleteMedication("m2"), 1],
  ["getSuppliers", () => ClinicApi.getSuppliers(), 0],
  ["addSupplier", () => ClinicApi.addSupplier({ nom: "Azur" }), 1],
  ["updateSupplier", () => ClinicApi.updateSupplier("s1", { nom: "Pharma Nord" }), 1],
  ["deleteSupplier", () => ClinicApi.deleteSupplier("s2"), 1],
  ["getPurchaseOrders", () => ClinicApi.getPurchaseOrders(), 0],
  ["addPurchaseOrder", () => ClinicApi.addPurchaseOrder({ fournisseurId: "s1", items: [orderLine("n1", {})] }), 1],
  ["updatePurchaseOrderStatus", () => ClinicApi.updatePurchaseOrderStatus("o1", "Brouillon"), 1],
  ["receivePurchaseOrder", () => ClinicApi.receivePurchaseOrder("o1"), 1],
  ["receivePurchaseOrder of a received order", () => ClinicApi.receivePurchaseOrder("o2"), 0],
  ["deletePurchaseOrder", () => ClinicApi.deletePurchaseOrder("o3"), 1],
  ["getInvoices", () => ClinicApi.getInvoices(), 0],
  [
    "createFlashSale",
    () =>
      ClinicApi.createFlashSale({
        items: [
          { medicationId: "m1", nom: "Paracétamol", quantite: 4, prixVente: 200, total: 800 },
          { medicationId: "m1", nom: "Paracétamol", quantite: 4, prixVente: 200, total: 800 },
        ],
        montantPaye: 1600,
      }),
    1,
  ],
  ["getPaymentRecords", () => ClinicApi.getPaymentRecords(), 0],
  ["createPaymentRecord", () => ClinicApi.createPaymentRecord({ patientNom: "Rabe Paul", montantDu: 3000 }), 1],
  ["addPaymentToRecord", () => ClinicApi.addPaymentToRecord("r1", { montant: 1000 }), 1],
  ["deletePaymentRecord", () => ClinicApi.deletePaymentRecord("r2"), 1],
  ["getDuePaymentAlerts", () => ClinicApi.getDuePaymentAlerts(), 0],
  ["getStats", () => ClinicApi.getStats(), 0],
  ["getSettings", () => ClinicApi.getSettings(), 0],
  ["saveSettings", () => ClinicApi.saveSettings({ cabinetNom: "Cabinet Ivandry" }), 1],
];

describe("every operation leaves the objects it read as they were", () => {
  test.each(OPERATIONS)("%s", async (_name, run, writes) => {
    await run();
    expect(doors).toEqual({ reads: 1, writes });
  });

  test("and the changes still reach the stored document", async () => {
    await ClinicApi.addConsultation({ patientNom: "Rakoto Jean", medicamentsDonnes: [{ medicationId: "m1", quantite: 5 }, { medicationId: "m1", quantite: 5 }] });
    await ClinicApi.receivePurchaseOrder("o1");
    await ClinicApi.addPaymentToRecord("r1", { montant: 1000 });
    const db = readDatabase();
    // 50, less two lines of 5, then two order lines of 10 for the same medication.
    expect(db.medications.find((found) => found.id === "m1")?.stock).toBe(60);
    expect(db.medications.find((found) => found.nom === "Zinc")?.stock).toBe(10);
    expect(db.purchaseOrders.find((order) => order.id === "o1")?.statut).toBe("Reçu");
    expect(db.payments.find((record) => record.id === "r1")).toMatchObject({ montantPaye: 1000, montantRestant: 0, statut: "Payé" });
    expect(db.invoices.find((invoice) => invoice.id === "i1")?.statut).toBe("Payé");
  });
});
