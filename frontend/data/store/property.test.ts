// Random stored junk must never make a read throw, and every record read must
// have every field that is always present, with the right kind of value.
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { readDatabase } from "./database";
import {
  normalizeAppointment,
  normalizeConsultation,
  normalizeGivenMedication,
  normalizeInvoice,
  normalizeMedication,
  normalizePatient,
  normalizePaymentEntry,
  normalizePaymentRecord,
  normalizePurchaseOrder,
  normalizePurchaseOrderLine,
  normalizeStockMovement,
  normalizeSupplier,
} from "../document/normalizers";
import { collectionFault } from "../document/storedText";
import { isJsonObject } from "../document/values";
import { browserUnreadableMessage } from "./browserStorage";
import { ensureInitialized, resetStoreForTests } from "./store";
import { seededRandom } from "./random.testkit";

// Field names of every kind, older ones included, so that junk lands where it
// hurts; and the keys a conversion to text or number calls on an object.
const KEYS = (
  "id patientId patientNom patient nom prenom name age dateNaissance sexe telephone adresse antecedents preuves " +
  "dateInscription date heure type nature motif appointmentId traitements diagnostic ordonnance montant montants " +
  "observations prochainRendezVousDate nouveauRendezVousSuivi prochainRendezVousHeure heureSuivi poids tailleCm imcAuto " +
  "imcManuel spo2 fc tension tensionArterielleDroite tdr medicamentsDonnes statut status medicationId quantite unite " +
  "uniteVente uniteStock conditionnement unitesParConditionnement unitesParStock prixAchat prixVente prixUnitaire " +
  "categorie typeMedicament traitementDe traitement stock dateExpiration lastStockUpdate items total fournisseurId " +
  "fournisseurNom nombreConditionnements conditionnements quantiteUnites medicationNom stockApres source prix " +
  "montantDu montantPaye paye paiements datePaiement reference referencePaiement methodePaiement datesPrevues " +
  "datesPaiement prochainPaiement dateCreation cabinetSnapshot settings patients appointments consultations " +
  "medications suppliers purchaseOrders stockMovements invoices payments cabinetNom logo email __proto__ constructor toString valueOf"
).split(" ");
const TEXTS = ["", " ", "F", "M", "suivi", "Annuler", "Reçu", "SORTIE", "Mobile Money", "Non Payé", "2024-02-29", "1e999", "12", "-3", "abc\n;,", "toString"];
const NUMBERS = [0, -0, 1, -1, 0.5, -7.25, 1e308, -1e308, 2 ** 53, 150];

function randomJson(random: () => number, depth: number): unknown {
  const pick = <T,>(list: readonly T[]): T => list[Math.floor(random() * list.length)]!;
  const roll = random();
  if (depth <= 0 || roll < 0.45) {
    const kind = Math.floor(random() * 5);
    if (kind === 0) return null;
    if (kind === 1) return random() < 0.5;
    if (kind === 2) return pick(NUMBERS);
    if (kind === 3) return pick(TEXTS);
    return random().toString(36).slice(2, 2 + Math.floor(random() * 6));
  }
  if (roll < 0.65) return Array.from({ length: Math.floor(random() * 4) }, () => randomJson(random, depth - 1));
  const record: Record<string, unknown> = {};
  const size = Math.floor(random() * 10);
  for (let i = 0; i < size; i++) record[pick(KEYS)] = randomJson(random, depth - 1);
  // JSON text is what the store reads; it also turns "__proto__" into a plain key.
  return JSON.parse(JSON.stringify(record));
}

type Rule = "text" | "number" | "list" | readonly string[];
type Shape = Record<string, Rule>;

const SEXE = ["F", "M"] as const;
const shapes = {
  patient: { id: "text", nom: "text", prenom: "text", age: "number", sexe: SEXE, telephone: "text", adresse: "text", antecedents: "text", preuves: "list", dateInscription: "text" },
  appointment: { id: "text", patientNom: "text", date: "text", heure: "text", type: ["premier", "suivi"] },
  consultation: {
    id: "text", patientNom: "text", date: "text", age: "number", sexe: SEXE, telephone: "text", adresse: "text", traitements: "text",
    ordonnance: "text", montant: "number", observations: "text", imcAuto: "number", medicamentsDonnes: "list", statut: ["Consulté", "Annuler"],
  },
  givenMedication: { id: "text", medicationId: "text", nom: "text", quantite: "number" },
  medication: {
    id: "text", nom: "text", categorie: "text", stock: "number", uniteStock: "text", uniteVente: "text", unitesParConditionnement: "number",
    prixAchat: "number", prixVente: "number", dateExpiration: "text",
  },
  supplier: { id: "text", nom: "text", dateCreation: "text" },
  orderLine: {
    id: "text", nom: "text", uniteStock: "text", nombreConditionnements: "number", unitesParConditionnement: "number", uniteVente: "text",
    quantiteUnites: "number", prixUnitaire: "number", total: "number",
  },
  order: { id: "text", fournisseurId: "text", fournisseurNom: "text", date: "text", statut: ["Commandé", "Reçu", "Annulé", "Brouillon"], items: "list", total: "number" },
  movement: {
    id: "text", medicationId: "text", medicationNom: "text", date: "text", type: ["ENTREE", "SORTIE", "AJUSTEMENT"], quantite: "number",
    stockApres: "number", source: "text",
  },
  invoice: { id: "text", date: "text", montantConsultation: "number", montantMedicaments: "number", total: "number", statut: ["Payé", "Non Payé"], items: "list" },
  invoiceItem: { medicationId: "text", nom: "text", quantite: "number", prixVente: "number", total: "number" },
  entry: { id: "text", datePaiement: "text", montant: "number", methodePaiement: ["Cash", "Mobile Money"] },
  record: {
    id: "text", patientNom: "text", dateCreation: "text", montantDu: "number", montantPaye: "number", montantRestant: "number",
    statut: "text", datesPrevues: "list", paiements: "list",
  },
  settings: Object.fromEntries(
    ["cabinetNom", "responsable", "telephone", "adresse", "email", "nif", "stat", "autorisationNumero", "autorisationDate", "specialites", "logo"].map((key) => [key, "text"]),
  ),
} satisfies Record<string, Shape>;

/** The first way the value breaks its shape, or undefined. */
function shapeFault(value: unknown, shape: Shape): string | undefined {
  if (typeof value !== "object" || value === null || Array.isArray(value)) return "not a record";
  const record = value as Record<string, unknown>;
  for (const [key, rule] of Object.entries(shape)) {
    const field = record[key];
    const ok =
      rule === "text" ? typeof field === "string"
      : rule === "number" ? typeof field === "number" && Number.isFinite(field)
      : rule === "list" ? Array.isArray(field)
      : rule.includes(field as string);
    if (!Object.hasOwn(record, key) || !ok) return `${key}: ${JSON.stringify(field)}`;
  }
  return undefined;
}

const every = (list: unknown, shape: Shape): string | undefined => {
  for (const item of list as unknown[]) {
    const fault = shapeFault(item, shape);
    if (fault) return fault;
  }
  return undefined;
};

/** Checks a record and the lists nested in it. */
const checks: Record<string, (value: unknown) => string | undefined> = {
  patient: (value) => shapeFault(value, shapes.patient),
  appointment: (value) => shapeFault(value, shapes.appointment),
  consultation: (value) => shapeFault(value, shapes.consultation) ?? every((value as { medicamentsDonnes: unknown }).medicamentsDonnes, shapes.givenMedication),
  givenMedication: (value) => shapeFault(value, shapes.givenMedication),
  medication: (value) => shapeFault(value, shapes.medication),
  supplier: (value) => shapeFault(value, shapes.supplier),
  orderLine: (value) => shapeFault(value, shapes.orderLine),
  order: (value) => shapeFault(value, shapes.order) ?? every((value as { items: unknown }).items, shapes.orderLine),
  movement: (value) => shapeFault(value, shapes.movement),
  invoice: (value) => shapeFault(value, shapes.invoice) ?? every((value as { items: unknown }).items, shapes.invoiceItem),
  entry: (value) => shapeFault(value, shapes.entry),
  record: (value) => {
    const record = value as { paiements: unknown; datesPrevues: unknown };
    return (
      shapeFault(value, shapes.record) ??
      every(record.paiements, shapes.entry) ??
      ((record.datesPrevues as unknown[]).every((date) => typeof date === "string") ? undefined : "datesPrevues")
    );
  },
};

const readRules: [keyof typeof checks, (value: unknown) => unknown][] = [
  ["patient", normalizePatient],
  ["appointment", (value) => normalizeAppointment(value, [normalizePatient({ id: "12", nom: "A" })])],
  ["consultation", (value) => normalizeConsultation(value, [normalizePatient({ id: "12", nom: "A" })])],
  ["givenMedication", normalizeGivenMedication],
  ["medication", normalizeMedication],
  ["supplier", normalizeSupplier],
  ["orderLine", normalizePurchaseOrderLine],
  ["order", (value) => normalizePurchaseOrder(value, [normalizeSupplier({ id: "12" })])],
  ["movement", normalizeStockMovement],
  ["invoice", normalizeInvoice],
  ["entry", normalizePaymentEntry],
  ["record", normalizePaymentRecord],
];

const COLLECTIONS: [string, keyof typeof checks][] = [
  ["patients", "patient"],
  ["appointments", "appointment"],
  ["consultations", "consultation"],
  ["medications", "medication"],
  ["suppliers", "supplier"],
  ["purchaseOrders", "order"],
  ["stockMovements", "movement"],
  ["invoices", "invoice"],
  ["payments", "record"],
];

/** A stored database: mostly records where records belong, with junk mixed in at every level. */
function randomDatabase(random: () => number): unknown {
  if (random() < 0.1) return randomJson(random, 3);
  const db: Record<string, unknown> = {};
  for (const [key] of COLLECTIONS) {
    const roll = random();
    if (roll < 0.15) continue;
    db[key] = roll < 0.3 ? randomJson(random, 2) : Array.from({ length: Math.floor(random() * 5) }, () => randomJson(random, 3));
  }
  if (random() < 0.7) db.settings = randomJson(random, 2);
  return JSON.parse(JSON.stringify(db));
}

function databaseFault(db: Record<string, unknown>): string | undefined {
  const settingsFault = shapeFault(db.settings, shapes.settings);
  if (settingsFault) return `settings ${settingsFault}`;
  for (const [key, kind] of COLLECTIONS) {
    if (!Array.isArray(db[key])) return `${key} is no list`;
    for (const record of db[key] as unknown[]) {
      const fault = checks[kind](record);
      if (fault) return `${key} ${fault}`;
    }
  }
  if ((db.medications as unknown[]).length === 0) return "no medication";
  return undefined;
}

beforeEach(() => resetStoreForTests());
afterEach(() => void delete window.__TESSAROUNE__);

describe("random stored values", () => {
  it.each(readRules)("%s: every read record is whole", (kind, read) => {
    const random = seededRandom(kind.length * 7919);
    for (let i = 0; i < 3000; i++) {
      const stored = randomJson(random, 4);
      const fault = checks[kind](read(stored));
      if (fault) expect.fail(`${fault} from ${JSON.stringify(stored)}`);
    }
  });

  it("readDatabase never throws on stored documents, in browser storage or held from the host", async () => {
    const random = seededRandom(20240615);
    for (let i = 0; i < 3000; i++) {
      const stored = randomDatabase(random);
      const text = JSON.stringify(stored);
      resetStoreForTests();
      if (i % 2 === 0) {
        // Browser mode: a page without a host.
        delete window.__TESSAROUNE__;
        localStorage.setItem("tessaroune_db_v3_offline", text);
        localStorage.setItem("tessaroune_settings_v2", JSON.stringify(randomJson(random, 2)));
        // A collection that is no list is refused, never read as empty (and written over).
        const fault = isJsonObject(stored) ? collectionFault(stored) : undefined;
        if (fault) {
          expect(() => readDatabase(), text).toThrow(browserUnreadableMessage(fault));
          continue;
        }
      } else {
        // Host mode, loaded as at start: a text the page cannot read is kept in a copy, and the page starts afresh.
        const answer = JSON.stringify({ db: stored, users: randomJson(random, 1), session: randomJson(random, 1) });
        window.__TESSAROUNE__ = { invoke: async (command: string) => (command === "load_app_state" ? answer : "/copie.sqlite3") };
        await ensureInitialized();
      }
      const fault = databaseFault(readDatabase() as unknown as Record<string, unknown>);
      if (fault) expect.fail(`${fault} from ${text}`);
    }
  });
});
