// A record read, written and read again is the same record: every read rule
// answers on its own what it answered the first time, and every number it
// answers is finite. Checked over arbitrary stored records (older field
// names, junk of every kind where the fields belong), then on the cases that
// the rules once read differently the second time.
import fc from "fast-check";
import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";
import * as rules from "./normalizers";
import { asRecord, jsonCopy } from "./values";

// Ages and today's date fill-ins are of one day for the whole run.
beforeAll(() => {
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(new Date("2024-06-15T12:00:00Z"));
});
afterAll(() => vi.useRealTimers());

const patients = [rules.normalizePatient({ id: "12", nom: "Rabe", prenom: "Soa" })];
const suppliers = [rules.normalizeSupplier({ id: "12", nom: "Pharma Sud" })];

const RULES: [string, (value: unknown) => unknown][] = [
  ["patient", rules.normalizePatient],
  ["appointment", (value) => rules.normalizeAppointment(value, patients)],
  ["consultation", (value) => rules.normalizeConsultation(value, patients)],
  ["given medication", rules.normalizeGivenMedication],
  ["medication", rules.normalizeMedication],
  ["supplier", rules.normalizeSupplier],
  ["order line", rules.normalizePurchaseOrderLine],
  ["order", (value) => rules.normalizePurchaseOrder(value, suppliers)],
  ["movement", rules.normalizeStockMovement],
  ["invoice", rules.normalizeInvoice],
  ["payment entry", rules.normalizePaymentEntry],
  ["payment record", rules.normalizePaymentRecord],
  ["settings", rules.normalizeSettings],
];

const rule = (name: string) => RULES.find(([ruleName]) => ruleName === name)![1];

// Field names of every kind, older ones included, so that junk lands where a rule reads.
const KEYS = (
  "id patientId patientNom patient nom prenom name age dateNaissance priseEnChargePar sexe telephone adresse antecedents " +
  "accompagnant maladie preuves dateInscription date heure type nature motif appointmentId traitements diagnostic " +
  "ordonnance montant montants observations prochainRendezVousDate nouveauRendezVousSuivi prochainRendezVousHeure " +
  "heureSuivi poids tailleCm imcAuto imcManuel spo2 fc tension tensionArterielleDroite tensionArterielleGauche " +
  "parametreLibre tdr medicamentsDonnes statut status medicationId quantite unite uniteVente uniteStock conditionnement " +
  "unitesParConditionnement unitesParStock prixAchat prixVente prixUnitaire categorie typeMedicament traitementDe " +
  "traitement stock dateExpiration lastStockUpdate items total fournisseurId fournisseurNom dateLivraisonPrevue " +
  "nombreConditionnements conditionnements quantiteUnites medicationNom stockApres source prix montantDu montantPaye " +
  "paye paiements datePaiement reference referencePaiement methodePaiement note datesPrevues datesPaiement " +
  "prochainPaiement dateCreation montantConsultation montantMedicaments cabinetSnapshot paymentRecordId invoiceId " +
  "consultationId origine cabinetNom responsable email nif stat autorisationNumero autorisationDate specialites logo " +
  "__proto__ toString valueOf"
).split(" ");

const TEXTS = ["", " ", "  Grippe  ", "F", "suivi", "Annuler", "Reçu", "SORTIE", "Mobile Money", "Non Payé", "15 000", "0", "-3", "1e999", "2024-02-29", "08:00", "toString"];
const NUMBERS = [0, -0, 1, -1, 0.5, -7.25, 20, 1e308, -1e308, 2 ** 53, 1e-320, Number.MAX_SAFE_INTEGER];

const { value: storedValue } = fc.letrec<{ value: unknown }>((tie) => ({
  value: fc.oneof(
    { maxDepth: 3 },
    fc.constantFrom<unknown>(null, true, false, ...TEXTS, ...NUMBERS),
    fc.string({ maxLength: 6 }),
    fc.double({ noNaN: true, noDefaultInfinity: true }),
    fc.array(tie("value"), { maxLength: 3 }),
    fc.dictionary(fc.constantFrom(...KEYS), tie("value"), { maxKeys: 6 }),
  ),
}));

/** A stored record: mostly fields where they belong, some holding records or lists of records. */
const storedRecord = fc
  .dictionary(fc.constantFrom(...KEYS), storedValue, { maxKeys: 14 })
  // The stored text is what a rule reads: JSON also makes "__proto__" a plain key.
  .map((record) => jsonCopy(record));

/** The first number of the value that is not finite, as a path; "" when every one is. */
function nonFinite(value: unknown, path = ""): string {
  if (typeof value === "number") return Number.isFinite(value) ? "" : `${path} = ${value}`;
  if (typeof value !== "object" || value === null) return "";
  for (const [key, item] of Object.entries(value)) {
    const found = nonFinite(item, `${path}.${key}`);
    if (found) return found;
  }
  return "";
}

describe("every read rule, over arbitrary stored records", () => {
  it.each(RULES)("%s: reading the saved text of a read gives the same record, its numbers finite", (_name, read) => {
    fc.assert(
      fc.property(storedRecord, (stored) => {
        const first = read(stored);
        expect(nonFinite(first)).toBe("");
        const saved = jsonCopy(first);
        expect(jsonCopy(read(saved))).toEqual(saved);
      }),
      { numRuns: 1500 },
    );
  });

  it.each([
    ["consultation", "medicamentsDonnes"],
    ["order", "items"],
    ["payment record", "paiements"],
  ])("%s: its %s each have an id of their own", (name, key) => {
    const read = rule(name);
    fc.assert(
      fc.property(storedRecord, (stored) => {
        const ids = (read(stored) as Record<string, { id: string }[]>)[key].map((line) => line.id);
        expect(new Set(ids).size).toBe(ids.length);
      }),
      { numRuns: 500 },
    );
  });
});

/**
 * What the rule answers, its random draws (the ids it fills in) the same at
 * every call: two stored records that read alike then answer alike.
 */
function readDrawingAlike(read: (value: unknown) => unknown, stored: unknown): unknown {
  let draws = 0;
  const random = vi.spyOn(Math, "random").mockImplementation(() => (++draws % 1000) / 1000);
  try {
    return jsonCopy(read(stored));
  } finally {
    random.mockRestore();
  }
}

describe("a record's lines stored as an object of records by key", () => {
  it.each([
    ["patient", "preuves"],
    ["consultation", "medicamentsDonnes"],
    ["order", "items"],
    ["invoice", "items"],
    ["payment record", "paiements"],
  ])("%s: its %s read as the list of the object's values, in its key order, none lost", (name, key) => {
    const read = rule(name);
    const byKey = fc.dictionary(fc.string({ minLength: 1, maxLength: 4 }), storedValue, { minKeys: 1, maxKeys: 4 });
    fc.assert(
      fc.property(storedRecord, byKey, (record, lines) => {
        const asObject = jsonCopy({ ...asRecord(record), [key]: lines }) as Record<string, Record<string, unknown>>;
        const asList = { ...asObject, [key]: Object.values(asObject[key]) };
        const answer = readDrawingAlike(read, asObject) as Record<string, unknown[]>;
        expect(answer).toEqual(readDrawingAlike(read, asList));
        expect(answer[key]).toHaveLength(Object.keys(asObject[key]).length);
      }),
      { numRuns: 500 },
    );
  });
});

/** What a rule answered for the stored record, and for the saved text of that answer. */
function readTwice(read: (value: unknown) => unknown, stored: unknown): [unknown, unknown] {
  const first = jsonCopy(read(stored));
  return [first, jsonCopy(read(first))];
}

describe("stored values once read differently the second time", () => {
  it.each<[string, string, unknown, Record<string, unknown>]>([
    ["an id stored as a list draws an id, kept by the saved text", "supplier", { id: [], nom: "Azur" }, { nom: "Azur" }],
    ["an id of no text likewise", "patient", { id: [{ toString: 1 }] }, { nom: "" }],
    ["a supplier named with blanks", "supplier", { id: "s1", nom: "   " }, { nom: "Fournisseur" }],
    ["a supplier named with blanks beside its older name", "supplier", { id: "s1", nom: " ", name: "Sud" }, { nom: "Sud" }],
    ["blank treatments beside an older diagnostic", "consultation", { id: "c1", traitements: "  ", diagnostic: " Grippe " }, { traitements: "Grippe" }],
    ["a formatted amount beside an older one", "consultation", { id: "c1", montant: "15 000", montants: 15000 }, { montant: 15000 }],
    ["a formatted amount alone", "consultation", { id: "c1", montant: "15 000" }, { montant: 0 }],
    ["an amount typed as 0 beside an older one", "consultation", { id: "c1", montant: "0", montants: 500 }, { montant: 500 }],
    ["a blank next visit beside an older one", "consultation", { id: "c1", prochainRendezVousDate: " ", nouveauRendezVousSuivi: "2024-07-02" }, { prochainRendezVousDate: "2024-07-02" }],
    ["a next hour of no text beside an older one", "consultation", { id: "c1", prochainRendezVousHeure: [], heureSuivi: "11:00" }, { prochainRendezVousHeure: "11:00" }],
    ["a date of no text", "appointment", { id: "a1", date: [] }, { date: "2024-06-15" }],
    [
      "an order line with a negative unit count",
      "order line",
      { id: "l1", quantiteUnites: -5, nombreConditionnements: 2, unitesParConditionnement: 10, prixUnitaire: 3 },
      { quantiteUnites: 20, total: 60 },
    ],
    ["a clinic name stored as an empty list", "settings", { cabinetNom: [] }, { cabinetNom: "" }],
    ["a clinic name stored as a list", "settings", { cabinetNom: ["Cabinet", "Ivandry"] }, { cabinetNom: "Cabinet,Ivandry" }],
    ["a medication stored without any category", "medication", { id: "m1" }, { categorie: "Général", typeMedicament: "Général" }],
    ["an absurd weight", "consultation", { id: "c1", poids: 1e308, tailleCm: 175 }, { poids: 0, imcAuto: 0 }],
    ["a height that gives no finite index", "consultation", { id: "c1", poids: 70, tailleCm: 1e-300 }, { imcAuto: 0 }],
    ["absurd prices and counts", "order line", { id: "l1", prixUnitaire: 1e308, quantiteUnites: 1e308 }, { prixUnitaire: 0, quantiteUnites: 0, total: 0 }],
    [
      "totals that add up past the bound",
      "order",
      { id: "o1", items: [{ id: "a", total: Number.MAX_SAFE_INTEGER }, { id: "b", total: Number.MAX_SAFE_INTEGER }] },
      { total: 0 },
    ],
    ["payments that add up past the bound", "payment record", { id: "r1", montantDu: 10, paiements: [{ id: "a", montant: 2 ** 52 }, { id: "b", montant: 2 ** 52 }] }, { montantPaye: 0, montantRestant: 10 }],
    ["an absurd amount due beside an older one", "payment record", { id: "r1", montantDu: -1e308, total: 800 }, { montantDu: 800 }],
  ])("%s", (_name, name, stored, expected) => {
    const [first, again] = readTwice(rule(name), stored);
    expect(first).toMatchObject(expected);
    expect(again).toEqual(first);
    expect((first as { id?: string }).id ?? "x").not.toBe("");
  });

  it.each<[string, string, unknown, string]>([
    ["given medications", "consultation", { id: "c1", medicamentsDonnes: [{ id: "g", nom: "A" }, { id: "g", nom: "B" }, { id: "g", nom: "C" }] }, "medicamentsDonnes"],
    ["order lines", "order", { id: "o1", items: [{ id: "l", nom: "A" }, { id: "l", nom: "B" }] }, "items"],
    ["payment entries", "payment record", { id: "r1", paiements: [{ id: "e", montant: 1 }, { id: "e", montant: 2 }] }, "paiements"],
  ])("%s sharing an id: the first keeps it, each repeat takes one of its own, kept by the saved text", (_name, name, stored, key) => {
    const [first, again] = readTwice(rule(name), stored);
    const ids = (first as Record<string, { id: string }[]>)[key].map((line) => line.id);
    const storedId = (stored as Record<string, { id: string }[]>)[key][0].id;
    expect(ids[0]).toBe(storedId);
    expect(new Set(ids).size).toBe(ids.length);
    expect(again).toEqual(first);
  });
});
