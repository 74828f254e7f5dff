// A deterministic ten-year practice document, for the benchmarks.
// As a command: `npx tsx bench/generate.ts OUT.json` writes the whole AppState;
// with `--default`, the default document with the same accounts, signed in.
import { writeFileSync } from "node:fs";
import { pathToFileURL } from "node:url";
import { copyDefaultDatabase, defaultSettings } from "../frontend/data/document/defaults";
import type {
  AppState,
  Appointment,
  Consultation,
  GivenMedication,
  Medication,
  Patient,
  PaymentRecord,
  PurchaseOrder,
  StockMovement,
  Supplier,
  UserAccount,
} from "../frontend/data/document/model";
import { seededRandom } from "../frontend/data/store/random.testkit";

export type Sizes = Record<
  "patients" | "consultations" | "appointments" | "medications" | "stockMovements" | "payments" | "suppliers" | "purchaseOrders",
  number
>;

export const SIZES: Sizes = {
  patients: 20_000,
  consultations: 100_000,
  appointments: 5_000,
  medications: 300,
  stockMovements: 200_000,
  payments: 20_000,
  suppliers: 40,
  purchaseOrders: 1_200,
};

/** A practice of a few weeks: the benchmarks' small side, about 100 records of each main kind. */
export const SMALL_SIZES: Sizes = {
  patients: 100,
  consultations: 100,
  appointments: 25,
  medications: 20,
  stockMovements: 100,
  payments: 20,
  suppliers: 5,
  purchaseOrders: 10,
};

const FIRST_DAY = Date.UTC(2015, 0, 1);
const DAYS = 3652;
const NOMS = ["Rakoto", "Rabe", "Randria", "Rasoa", "Andria", "Razafy", "Ravelo", "Rajaona", "Ranaivo", "Rasolo"];
const PRENOMS = ["Soa", "Hery", "Lova", "Fara", "Tiana", "Mamy", "Noro", "Haja", "Vola", "Jean", "Marie", "Luc"];
const TREATMENTS = ["Paludisme simple", "Grippe", "Hypertension artérielle", "Gastro-entérite", "Infection urinaire", "Bronchite"];

export function generateDocument(seed = 20250101, sizes: Sizes = SIZES): AppState {
  const random = seededRandom(seed);
  const int = (below: number) => Math.floor(random() * below);
  const pick = <T>(list: readonly T[]): T => list[int(list.length)]!;
  const day = (index: number) => new Date(FIRST_DAY + index * 86_400_000).toISOString().slice(0, 10);
  const randomDay = () => day(int(DAYS));
  const hour = () => `${String(8 + int(10)).padStart(2, "0")}:${pick(["00", "15", "30", "45"])}`;
  let counter = 0;
  const id = () => (counter++).toString(36).padStart(8, "0");

  const medications: Medication[] = Array.from({ length: sizes.medications }, (_, i) => ({
    id: id(),
    nom: `Médicament ${i} ${pick(["500mg", "1g", "250mg", "sirop"])}`,
    categorie: pick(["Antalgique", "Antibiotique", "Antipaludéen", "Vitamine"]),
    typeMedicament: pick(["Comprimé", "Gélule", "Sirop"]),
    stock: int(2000),
    uniteStock: pick(["boîte", "plaquette", "flacon"]),
    uniteVente: pick(["comprimé", "gélule", "flacon"]),
    unitesParConditionnement: 1 + int(30),
    prixAchat: 100 * (1 + int(50)),
    prixVente: 100 * (2 + int(80)),
    dateExpiration: day(DAYS + int(900)),
    lastStockUpdate: randomDay(),
  }));

  const patients: Patient[] = Array.from({ length: sizes.patients }, () => {
    const patient: Patient = {
      id: id(),
      nom: pick(NOMS),
      prenom: pick(PRENOMS),
      age: 0,
      dateNaissance: day(-int(30_000)),
      sexe: random() < 0.55 ? "F" : "M",
      telephone: `034 ${String(int(100)).padStart(2, "0")} ${String(int(1000)).padStart(3, "0")} ${String(int(100)).padStart(2, "0")}`,
      adresse: `Lot ${int(900)} ${pick(["Analakely", "Isotry", "Ambohipo", "Itaosy"])}`,
      antecedents: random() < 0.3 ? "Asthme" : "",
      preuves: [],
      dateInscription: randomDay(),
    };
    if (random() < 0.2) patient.maladie = pick(TREATMENTS);
    return patient;
  });

  const consultations: Consultation[] = [];
  const payments: PaymentRecord[] = [];
  for (let i = 0; i < sizes.consultations; i++) {
    const patient = pick(patients);
    const date = day(DAYS - 1 - Math.floor((i * DAYS) / sizes.consultations));
    const given: GivenMedication[] =
      i % 3 === 0
        ? Array.from({ length: 1 + int(3) }, () => {
            const medication = pick(medications);
            return { id: id(), medicationId: medication.id, nom: medication.nom, quantite: 1 + int(20), uniteVente: medication.uniteVente, posologie: "1 matin, 1 soir" };
          })
        : [];
    const consultation: Consultation = {
      id: id(),
      patientId: patient.id,
      patientNom: `${patient.nom} ${patient.prenom}`,
      date,
      age: 0,
      dateNaissance: patient.dateNaissance,
      sexe: patient.sexe,
      telephone: patient.telephone,
      adresse: patient.adresse,
      traitements: pick(TREATMENTS),
      ordonnance: "Paracétamol 500mg : 1 cp x 3/j pendant 3 jours\nRepos",
      montant: 1000 * (5 + int(20)),
      observations: random() < 0.5 ? "RAS" : "",
      poids: 40 + int(60),
      tailleCm: 140 + int(50),
      imcAuto: 20 + int(1500) / 100,
      tensionArterielleDroite: `${10 + int(8)}/${6 + int(4)}`,
      medicamentsDonnes: given,
      statut: random() < 0.03 ? "Annuler" : "Consulté",
    };
    if (random() < 0.4) {
      consultation.prochainRendezVousDate = day(Math.min(DAYS + 30, DAYS - 1 - Math.floor((i * DAYS) / sizes.consultations) + 14));
      consultation.prochainRendezVousHeure = hour();
    }
    consultations.push(consultation);
    if (payments.length < sizes.payments && i % 5 === 0) {
      const paid = random() < 0.7 ? consultation.montant : Math.floor(consultation.montant / 2);
      payments.push({
        id: id(),
        consultationId: consultation.id,
        patientNom: consultation.patientNom,
        dateCreation: date,
        montantDu: consultation.montant,
        montantPaye: paid,
        montantRestant: consultation.montant - paid,
        statut: paid === consultation.montant ? "Payé" : "Échelonné",
        datesPrevues: paid === consultation.montant ? [] : [day(DAYS + int(60))],
        paiements: [{ id: id(), datePaiement: date, montant: paid, methodePaiement: random() < 0.8 ? "Cash" : "Mobile Money", referencePaiement: "MM123456", note: "Paiement initial" }],
        origine: "Consultation",
      });
    }
  }

  const appointments: Appointment[] = Array.from({ length: sizes.appointments }, (): Appointment => {
    const patient = pick(patients);
    return { id: id(), patientId: patient.id, patientNom: `${patient.nom} ${patient.prenom}`, date: day(DAYS - 200 + int(260)), heure: hour(), type: random() < 0.6 ? "suivi" : "premier" };
  }).sort((a, b) => (`${a.date} ${a.heure}` < `${b.date} ${b.heure}` ? -1 : 1));

  const suppliers: Supplier[] = Array.from({ length: sizes.suppliers }, (_, i) => ({
    id: id(),
    nom: `Fournisseur ${i}`,
    telephone: "020 22 000 00",
    adresse: "Antananarivo",
    dateCreation: randomDay(),
  }));

  const purchaseOrders: PurchaseOrder[] = Array.from({ length: sizes.purchaseOrders }, (_, i) => {
    const supplier = pick(suppliers);
    const items = Array.from({ length: 1 + int(4) }, () => {
      const medication = pick(medications);
      const packages = 1 + int(20);
      const units = packages * medication.unitesParConditionnement;
      return {
        id: id(),
        medicationId: medication.id,
        nom: medication.nom,
        uniteStock: medication.uniteStock,
        nombreConditionnements: packages,
        unitesParConditionnement: medication.unitesParConditionnement,
        uniteVente: medication.uniteVente,
        quantiteUnites: units,
        prixUnitaire: medication.prixAchat,
        total: units * medication.prixAchat,
      };
    });
    return {
      id: id(),
      fournisseurId: supplier.id,
      fournisseurNom: supplier.nom,
      date: day(DAYS - 1 - Math.floor((i * DAYS) / sizes.purchaseOrders)),
      statut: random() < 0.9 ? "Reçu" : "Commandé",
      items,
      total: items.reduce((sum, line) => sum + line.total, 0),
    };
  });

  const stockMovements: StockMovement[] = Array.from({ length: sizes.stockMovements }, (_, i) => {
    const medication = pick(medications);
    const out = random() < 0.8;
    const movement: StockMovement = {
      id: id(),
      medicationId: medication.id,
      medicationNom: medication.nom,
      date: day(DAYS - 1 - Math.floor((i * DAYS) / sizes.stockMovements)),
      type: out ? "SORTIE" : "ENTREE",
      quantite: 1 + int(50),
      stockApres: int(2000),
      source: out ? "Consultation" : "Bon de commande",
    };
    if (out) movement.patientNom = `${pick(NOMS)} ${pick(PRENOMS)}`;
    else movement.purchaseOrderId = pick(purchaseOrders).id;
    return movement;
  });

  const users: UserAccount[] = ["soa", "hery", "lova"].map((username, i) => ({
    id: `u${i}`,
    nomComplet: username.toUpperCase(),
    username,
    passwordHash: "h1x2y3",
    question1: "sekoly_kely",
    answer1Hash: "h4a5b6",
    question2: "anarambositra",
    answer2Hash: "h7c8d9",
    createdAt: day(0),
  }));

  return {
    db: {
      settings: { ...defaultSettings },
      patients,
      appointments,
      consultations,
      medications,
      suppliers,
      purchaseOrders,
      stockMovements,
      invoices: [],
      payments,
    },
    users,
    session: "u0",
  };
}

/** The default document of a new installation, with the ten-year document's accounts, signed in. */
export function defaultDocumentSignedIn(): AppState {
  const { users, session } = generateDocument(20250101, SMALL_SIZES);
  return { db: copyDefaultDatabase(), users, session };
}

if (process.argv[1] && import.meta.url === pathToFileURL(process.argv[1]).href) {
  const [out, kind] = process.argv.slice(2);
  if (!out || (kind !== undefined && kind !== "--default")) {
    console.error("usage: npx tsx bench/generate.ts OUT.json [--default]");
    process.exit(2);
  }
  writeFileSync(out, JSON.stringify(kind === "--default" ? defaultDocumentSignedIn() : generateDocument()));
}
