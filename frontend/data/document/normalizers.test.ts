import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Patient, Supplier } from "./model";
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
  normalizeSettings,
  normalizeStockMovement,
  normalizeSupplier,
} from "./normalizers";

const TODAY = "2024-06-15";

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date(`${TODAY}T12:00:00Z`));
});
afterEach(() => vi.useRealTimers());

const patients: Patient[] = [
  normalizePatient({ id: "p1", nom: "Rabe", prenom: "Soa", dateInscription: "2020-01-01" }),
];
const suppliers: Supplier[] = [normalizeSupplier({ id: "s1", nom: "Pharma Sud", dateCreation: "2020-01-01" })];

const ID = { id: "x1" };

describe("the missing-value rule", () => {
  // Every missing form (absent, null, false, 0, "") takes the default...
  const missing = [undefined, null, false, 0, ""];
  it.each(missing)("fills a missing %j with the default", (value) => {
    expect(normalizePatient({ ...ID, nom: value, telephone: value, dateInscription: value })).toMatchObject({
      nom: "",
      telephone: "",
      dateInscription: TODAY,
    });
    expect(normalizeMedication({ ...ID, nom: value, categorie: value, unitesParConditionnement: value })).toMatchObject({
      nom: "Médicament",
      categorie: "Général",
      unitesParConditionnement: 1,
    });
  });

  // ...but fields that test only absent-or-null keep a stored 0 (or "").
  it.each([
    ["prixAchat 0 stays", { prixAchat: 0 }, { prixAchat: 0 }],
    ["prixAchat null is 0", { prixAchat: null }, { prixAchat: 0 }],
    ["prixVente 0 stays, legacy ignored", { prixVente: 0, prixUnitaire: 700 }, { prixVente: 0 }],
    ["prixVente absent takes legacy", { prixUnitaire: 700 }, { prixVente: 700 }],
    ["prixVente null takes legacy 0", { prixVente: null, prixUnitaire: 0 }, { prixVente: 0 }],
  ])("medication: %s", (_name, stored, expected) => {
    expect(normalizeMedication({ ...ID, ...stored })).toMatchObject(expected);
  });

  it("keeps a stored order-line or order total of 0", () => {
    const line = normalizePurchaseOrderLine({ quantiteUnites: 0, nombreConditionnements: 2, unitesParConditionnement: 10, prixUnitaire: 50, total: 0 });
    expect(line).toMatchObject({ quantiteUnites: 20, total: 0 });
    expect(normalizePurchaseOrder({ items: [{ total: 300 }], total: 0 }, suppliers).total).toBe(0);
    expect(normalizePurchaseOrder({ items: [{ total: 300 }, { prixUnitaire: 5, quantiteUnites: 4 }] }, suppliers).total).toBe(320);
  });
});

describe("stored objects that have no text", () => {
  // A key "toString" or "valueOf" is what a conversion calls: stored, it makes the conversion throw.
  it.each([['{"toString":1}'], ['{"valueOf":{},"toString":"x"}'], ['["a",{"toString":null}]']])("%s reads as no text and no number", (json) => {
    const junk = JSON.parse(json) as unknown;
    expect(normalizePatient({ ...ID, nom: junk, telephone: junk, age: junk })).toMatchObject({ nom: "", telephone: "", age: 0 });
    // A name of no text is missing: the default, as a read of the saved "" would give.
    expect(normalizeMedication({ ...ID, nom: junk, stock: junk, unitesParConditionnement: junk })).toMatchObject({
      nom: "Médicament",
      stock: 0,
      unitesParConditionnement: 1,
    });
    expect(normalizeSettings({ cabinetNom: junk }).cabinetNom).toBe("");
  });

  it("other objects keep the text and number they convert to", () => {
    expect(normalizePatient({ ...ID, nom: ["Rabe", "Soa"], age: [42] })).toMatchObject({ nom: "Rabe,Soa", age: 42 });
    expect(normalizePatient({ ...ID, nom: { a: 1 } }).nom).toBe("[object Object]");
  });
});

describe("settings", () => {
  it("reads the 11 keys in order, the sample practice's values for keys absent or null, extras dropped", () => {
    const settings = normalizeSettings({ extra: 1, logo: "data:x", email: "", telephone: null, cabinetNom: "Cabinet Ivandry", nif: 42 });
    expect(Object.keys(settings)).toEqual([
      "cabinetNom", "responsable", "telephone", "adresse", "email", "nif", "stat",
      "autorisationNumero", "autorisationDate", "specialites", "logo",
    ]);
    expect(settings).toMatchObject({
      cabinetNom: "Cabinet Ivandry", responsable: "Dr. Quenvaro", telephone: "034 00 000 00", email: "", nif: "42", logo: "data:x",
    });
  });

  it("keeps a text the user cleared empty: the sample's address is never printed as the practice's", () => {
    const cleared = { cabinetNom: "", responsable: "", telephone: "", adresse: "", specialites: "", email: "" };
    expect(normalizeSettings(cleared)).toMatchObject(cleared);
  });
});

describe("patient", () => {
  it("builds the record in stored order and drops other keys", () => {
    const read = normalizePatient({
      legacy: true, dateInscription: "2021-02-03", preuves: [{ id: "f1" }], maladie: "  paludisme ",
      sexe: "F", nom: " Rakoto ", prenom: "Jean", id: 7, dateNaissance: " 2000-06-15 ", age: 3,
      telephone: " 034 ", accompagnant: "   ",
    });
    expect(Object.keys(read)).toEqual([
      "id", "nom", "prenom", "age", "dateNaissance", "sexe", "telephone", "adresse", "antecedents",
      "maladie", "preuves", "dateInscription",
    ]);
    expect(read).toMatchObject({
      id: "7", nom: "Rakoto", age: 24, dateNaissance: "2000-06-15", sexe: "F", telephone: " 034 ", maladie: "paludisme",
    });
  });

  it.each([
    ["stored age without birth date", { age: "41" }, 41],
    ["birth date wins over stored age", { age: 99, dateNaissance: "2010-06-16" }, 13],
    ["future birth date", { dateNaissance: "2030-01-01" }, 0],
    ["unreadable birth date", { dateNaissance: "hier", age: 5 }, 0],
  ])("age: %s", (_name, stored, age) => {
    expect(normalizePatient(stored).age).toBe(age);
  });

  it.each([["f"], ["female"], [null], ["M"]])("reads sexe %j as M", (sexe) => {
    expect(normalizePatient({ sexe }).sexe).toBe("M");
  });

  it("keeps a stored list of files, replaces anything else by an empty list", () => {
    expect(normalizePatient({ preuves: [{ id: "a", taille: 3 }] }).preuves).toEqual([{ id: "a", taille: 3 }]);
    expect(normalizePatient({ preuves: "abc" }).preuves).toEqual([]);
  });
});

describe("appointment", () => {
  it.each([
    ["stored name, trimmed", { patientNom: "  Luc ", patientId: "p1" }, "Luc"],
    ["name of the patient id", { patientId: "p1", patient: "Ancien" }, "Rabe Soa"],
    ["legacy patient", { patientId: "zz", patient: " Ancien " }, "Ancien"],
    ["nothing", {}, "Patient non renseigné"],
    ["blanks only", { patientNom: "   " }, "Patient non renseigné"],
  ])("patientNom: %s", (_name, stored, name) => {
    expect(normalizeAppointment(stored, patients).patientNom).toBe(name);
  });

  it.each([
    [{ type: "Suivi" }, "suivi"],
    [{ type: "FOLLOWUP" }, "suivi"],
    [{ nature: "suivi" }, "suivi"],
    [{ type: "premier", nature: "suivi" }, "premier"],
    [{ motif: "Visite de SUIVI diabète" }, "suivi"],
    [{ type: "premier", motif: "suivi" }, "suivi"],
    [{ type: 3 }, "premier"],
  ])("type of %j is %s", (stored, type) => {
    expect(normalizeAppointment(stored, patients).type).toBe(type);
  });

  it("fills date and hour, keeps order of keys, drops a missing patient id", () => {
    const read = normalizeAppointment({ motif: "x", heure: "", patientId: 0, id: "a" }, patients);
    expect(read).toEqual({ id: "a", patientNom: "Patient non renseigné", date: TODAY, heure: "08:00", type: "premier" });
    expect(Object.keys(normalizeAppointment({ patientId: 12 }, patients))).toEqual([
      "id", "patientId", "patientNom", "date", "heure", "type",
    ]);
  });
});

describe("consultation", () => {
  it("carries every stored key in its place, legacy ones included, and appends the rest", () => {
    const read = normalizeConsultation(
      { zExtra: { nested: [1] }, diagnostic: " Grippe ", montant: 0, montants: 500, id: "c1", date: "2024-01-02", tension: "12/8" },
      patients,
    ) as unknown as Record<string, unknown>;
    expect(read).toMatchObject({
      zExtra: { nested: [1] }, diagnostic: " Grippe ", traitements: "Grippe", montant: 500, montants: 500,
      tension: "12/8", tensionArterielleDroite: "12/8",
    });
    expect(Object.keys(read).slice(0, 7)).toEqual(["zExtra", "diagnostic", "montant", "montants", "id", "date", "tension"]);
    expect(Object.keys(read).slice(7, 10)).toEqual(["patientNom", "age", "sexe"]);
  });

  it("drops a carried optional key whose value reads empty", () => {
    const read = normalizeConsultation({ tdr: "  ", patientId: "", prochainRendezVousHeure: "", appointmentId: null }, patients);
    for (const key of ["tdr", "patientId", "prochainRendezVousHeure", "appointmentId"]) expect(read).not.toHaveProperty(key);
  });

  it("carries a stored \"__proto__\" key as a plain key, never as the prototype", () => {
    const read = normalizeConsultation(JSON.parse('{"__proto__":{"statut":"Annuler","polluted":true}}'), patients);
    expect(Object.getPrototypeOf(read)).toBe(Object.prototype);
    expect((read as unknown as { polluted?: boolean }).polluted).toBeUndefined();
    expect((JSON.parse(JSON.stringify(read)) as Record<string, unknown>).__proto__).toEqual({ statut: "Annuler", polluted: true });
  });

  it("copies carried nested values so the caller owns them", () => {
    const stored = { extra: { a: 1 } };
    const read = normalizeConsultation(stored, patients) as unknown as { extra: { a: number } };
    read.extra.a = 2;
    expect(stored.extra.a).toBe(1);
  });

  it.each([
    ["weight and height", { poids: 70, tailleCm: 175 }, { poids: 70, tailleCm: 175, imcAuto: 22.86 }],
    ["imcAuto null", { poids: 70, tailleCm: 175, imcAuto: null }, { imcAuto: 0 }],
    ["stored imcAuto wins", { poids: 70, tailleCm: 175, imcAuto: "21.5" }, { imcAuto: 21.5 }],
    ["weight null", { poids: null, tailleCm: 175 }, { poids: 0, imcAuto: 0 }],
    ["no weight", { tailleCm: 175 }, { imcAuto: 0 }],
  ])("measures: %s", (_name, stored, expected) => {
    expect(normalizeConsultation(stored, patients)).toMatchObject(expected);
  });

  it("leaves out measures whose key is not stored", () => {
    const read = normalizeConsultation({ tailleCm: 175 }, patients);
    for (const key of ["poids", "imcManuel", "spo2", "fc"]) expect(read).not.toHaveProperty(key);
    expect(normalizeConsultation({ spo2: "97", fc: false }, patients)).toMatchObject({ spo2: 97, fc: 0 });
  });

  it.each([
    ["stored", { prochainRendezVousDate: " 2024-07-01 ", prochainRendezVousHeure: "10:30" }, "2024-07-01", "10:30"],
    ["legacy", { nouveauRendezVousSuivi: "2024-07-02", heureSuivi: "11:00" }, "2024-07-02", "11:00"],
    ["date without hour", { prochainRendezVousDate: "2024-07-03" }, "2024-07-03", "08:00"],
  ])("next visit: %s", (_name, stored, date, hour) => {
    expect(normalizeConsultation(stored, patients)).toMatchObject({ prochainRendezVousDate: date, prochainRendezVousHeure: hour });
  });

  it("reads names, status, age and given medications", () => {
    const read = normalizeConsultation(
      { patientId: "p1", statut: "annuler", dateNaissance: "2000-06-16", age: 80, medicamentsDonnes: [{ quantite: -2, unite: " cp " }, null] },
      patients,
    );
    expect(read).toMatchObject({ patientNom: "Rabe Soa", statut: "Consulté", age: 23 });
    expect(read.medicamentsDonnes).toHaveLength(2);
    expect(read.medicamentsDonnes[0]).toMatchObject({ medicationId: "", nom: "Médicament", quantite: 0, uniteVente: "cp" });
    expect(normalizeConsultation({ statut: "Annuler", medicamentsDonnes: {} }, patients)).toMatchObject({ statut: "Annuler", medicamentsDonnes: [] });
  });
});

describe("given medication", () => {
  it("builds its keys in order and leaves empty optional texts out", () => {
    const read = normalizeGivenMedication({ observation: " ", posologie: " 2x/j ", nom: " Para ", quantite: "3", medicationId: 5, id: "g" });
    expect(read).toEqual({ id: "g", medicationId: "5", nom: " Para ", quantite: 3, posologie: "2x/j" });
    expect(Object.keys(read)).toEqual(["id", "medicationId", "nom", "quantite", "posologie"]);
  });
});

describe("medication", () => {
  it.each([
    ["legacy units", { conditionnement: " boîte ", unite: "cp", unitesParStock: "20" }, { uniteStock: "boîte", uniteVente: "cp", unitesParConditionnement: 20 }],
    ["blank units", { uniteStock: "  ", uniteVente: " " }, { uniteStock: "unité", uniteVente: "unité" }],
    ["clamped package size", { unitesParConditionnement: 0.5 }, { unitesParConditionnement: 1 }],
    ["category from type", { typeMedicament: "Sirop" }, { categorie: "Sirop", typeMedicament: "Sirop" }],
    ["type from legacy then category", { type: " Gélule ", categorie: "Antibio" }, { categorie: "Antibio", typeMedicament: "Gélule" }],
    ["traitement legacy", { traitement: " toux " }, { traitementDe: "toux" }],
    ["non-numeric stock", { stock: "beaucoup" }, { stock: 0 }],
  ])("%s", (_name, stored, expected) => {
    expect(normalizeMedication(stored)).toMatchObject(expected);
  });

  it("writes keys in order, optional ones only when present", () => {
    expect(Object.keys(normalizeMedication({ lastStockUpdate: "2024-01-01", extra: 1 }))).toEqual([
      "id", "nom", "categorie", "typeMedicament", "stock", "uniteStock", "uniteVente", "unitesParConditionnement",
      "prixAchat", "prixVente", "dateExpiration", "lastStockUpdate",
    ]);
  });
});

describe("supplier", () => {
  it("reads legacy name and date, trims optional texts, drops others", () => {
    const read = normalizeSupplier({ name: " Sud ", date: "2022-02-02", email: " a@b ", notes: "  ", other: 1 });
    expect(read).toEqual({ id: read.id, nom: "Sud", email: "a@b", dateCreation: "2022-02-02" });
    expect(normalizeSupplier({}).nom).toBe("Fournisseur");
  });
});

describe("purchase order line", () => {
  it.each([
    ["legacy counts", { conditionnements: 3, unitesParStock: 4, prixAchat: 10 }, { nombreConditionnements: 3, unitesParConditionnement: 4, quantiteUnites: 12, prixUnitaire: 10, total: 120 }],
    ["legacy units", { quantite: 7, prixUnitaire: 2 }, { quantiteUnites: 7, total: 14 }],
    ["negatives clamped", { nombreConditionnements: -2, unitesParConditionnement: -1, quantiteUnites: -5, prixUnitaire: -3 }, { nombreConditionnements: 0, unitesParConditionnement: 1, quantiteUnites: 0, prixUnitaire: 0, total: 0 }],
    ["units default to packages", { nombreConditionnements: 2 }, { quantiteUnites: 2, uniteStock: "boîte", uniteVente: "unité", nom: "Médicament" }],
    ["category as type", { categorie: " Antalgique " }, { typeMedicament: "Antalgique" }],
  ])("%s", (_name, stored, expected) => {
    expect(normalizePurchaseOrderLine(stored)).toMatchObject(expected);
  });
});

describe("purchase order", () => {
  it.each([
    [{ statut: "Reçu" }, "Reçu"],
    [{ status: "Annulé" }, "Annulé"],
    [{ statut: "", status: "Brouillon" }, "Brouillon"],
    [{ statut: "reçu" }, "Commandé"],
    [{}, "Commandé"],
  ])("status of %j is %s", (stored, statut) => {
    expect(normalizePurchaseOrder(stored, suppliers).statut).toBe(statut);
  });

  it.each([
    [{ fournisseurId: "s1" }, "Pharma Sud"],
    [{ fournisseurId: "s1", fournisseurNom: "Ancien nom" }, "Ancien nom"],
    [{ fournisseurId: "nope" }, "Fournisseur non renseigné"],
  ])("supplier name of %j", (stored, name) => {
    expect(normalizePurchaseOrder(stored, suppliers).fournisseurNom).toBe(name);
  });

  it("always has fournisseurId and items", () => {
    expect(normalizePurchaseOrder({ items: "x" }, suppliers)).toMatchObject({ fournisseurId: "", items: [], total: 0, date: TODAY });
  });
});

describe("stock movement", () => {
  it.each([
    [{ type: "sortie" }, "SORTIE"],
    [{ type: "Ajustement" }, "AJUSTEMENT"],
    [{ type: "out" }, "ENTREE"],
    [{}, "ENTREE"],
  ])("type of %j is %s", (stored, type) => {
    expect(normalizeStockMovement(stored).type).toBe(type);
  });

  it("reads legacy name, clamps quantities, keeps the source unchanged", () => {
    expect(normalizeStockMovement({ nom: "Para", quantite: -3, stockApres: -1, source: " Consultation " })).toMatchObject({
      medicationNom: "Para", quantite: 0, stockApres: 0, source: " Consultation ",
    });
    expect(normalizeStockMovement({}).source).toBe("Ajustement manuel");
  });
});

describe("invoice", () => {
  it("reads items first and sums them into a missing medication amount", () => {
    const read = normalizeInvoice({
      dateCreation: "2023-03-03", montantDu: 900, statut: "non payé",
      items: [{ id: "m1", prix: 100, quantite: 2, total: 200, unite: " cp " }, { total: 300 }],
      cabinetSnapshot: { cabinetNom: "X" }, patientNom: " Luc ",
    });
    expect(read).toMatchObject({ date: "2023-03-03", total: 900, montantMedicaments: 500, statut: "Payé", patientNom: " Luc " });
    expect(read.items[0]).toEqual({ medicationId: "m1", nom: "Article", quantite: 2, prixVente: 100, total: 200, uniteVente: "cp" });
    expect(read.cabinetSnapshot).toEqual({ cabinetNom: "X" });
    expect(normalizeInvoice({ statut: "Non Payé", montantMedicaments: 7 })).toMatchObject({ statut: "Non Payé", montantMedicaments: 7 });
  });
});

describe("payment entry", () => {
  it("reads legacy date and reference, reduces the method", () => {
    expect(normalizePaymentEntry({ date: "2024-01-01", reference: " R1 ", methodePaiement: "mobile money", montant: "50" })).toMatchObject({
      datePaiement: "2024-01-01", referencePaiement: "R1", methodePaiement: "Cash", montant: 50,
    });
    expect(normalizePaymentEntry({ methodePaiement: "Mobile Money" }).methodePaiement).toBe("Mobile Money");
  });
});

describe("payment record", () => {
  it("makes up one cash entry from a legacy paid amount", () => {
    const read = normalizePaymentRecord({ montantDu: 5000, montantPaye: 3000, dateCreation: "2024-02-02" });
    expect(read).toMatchObject({ montantDu: 5000, montantPaye: 3000, montantRestant: 2000, statut: "Échelonné" });
    expect(read.paiements).toEqual([{ id: read.paiements[0].id, datePaiement: "2024-02-02", montant: 3000, methodePaiement: "Cash" }]);
  });

  it("ignores the legacy paid amount once any entry exists", () => {
    const read = normalizePaymentRecord({ total: 5000, paye: 4000, paiements: [{ montant: 1000 }, { montant: 500 }] });
    expect(read).toMatchObject({ montantDu: 5000, montantPaye: 1500, montantRestant: 3500 });
    expect(read.paiements).toHaveLength(2);
  });

  it.each([
    ["stored status wins", { statut: "Dette", montantDu: 100, paiements: [{ montant: 100 }] }, "Dette"],
    ["nothing due", {}, "Payé"],
    ["nothing paid", { montant: 100 }, "Dette"],
    ["overpaid", { montantDu: 100, montantPaye: 150 }, "Payé"],
  ])("status: %s", (_name, stored, statut) => {
    expect(normalizePaymentRecord(stored).statut).toBe(statut);
  });

  it("reads planned days from legacy keys and keeps key order", () => {
    const read = normalizePaymentRecord({ origine: "Vente flash", prochainPaiement: "2024-09-01;2024-08-01", patientNom: " X " });
    expect(read.datesPrevues).toEqual(["2024-08-01", "2024-09-01"]);
    expect(read.patientNom).toBe(" X ");
    expect(Object.keys(read)).toEqual([
      "id", "patientNom", "dateCreation", "montantDu", "montantPaye", "montantRestant", "statut",
      "datesPrevues", "paiements", "origine",
    ]);
  });
});

describe("a record's lines stored as an object of records by key", () => {
  const FILE = { id: "f1", nomFichier: "radio.png", type: "image/png", taille: 3, dateImport: "2024-01-02", dataUrl: "data:," };
  it.each<[string, (stored: unknown) => unknown, string, Record<string, unknown>, Record<string, unknown>]>([
    ["a patient's files", normalizePatient, "preuves", { b: FILE, a: { ...FILE, id: "f0" } }, { preuves: [FILE, { ...FILE, id: "f0" }] }],
    [
      "a consultation's handed-out medications",
      (stored) => normalizeConsultation(stored, patients),
      "medicamentsDonnes",
      { g2: { id: "g2", nom: "Para", quantite: 2 }, g1: { id: "g1", nom: "Amox", quantite: 1 } },
      { medicamentsDonnes: [{ id: "g2", nom: "Para", quantite: 2 }, { id: "g1", nom: "Amox", quantite: 1 }] },
    ],
    [
      "an order's lines",
      (stored) => normalizePurchaseOrder(stored, suppliers),
      "items",
      { l1: { id: "l1", nom: "Zinc", total: 300 }, l2: { id: "l2", nom: "Fer", total: 200 } },
      { items: [{ id: "l1", nom: "Zinc", total: 300 }, { id: "l2", nom: "Fer", total: 200 }], total: 500 },
    ],
    [
      "an invoice's lines",
      normalizeInvoice,
      "items",
      { m1: { medicationId: "m1", total: 300 }, m2: { medicationId: "m2", total: 200 } },
      { items: [{ medicationId: "m1", total: 300 }, { medicationId: "m2", total: 200 }], montantMedicaments: 500 },
    ],
    [
      "a payment record's payments",
      normalizePaymentRecord,
      "paiements",
      { e1: { id: "e1", montant: 300 }, e2: { id: "e2", montant: 200 } },
      { paiements: [{ id: "e1", montant: 300 }, { id: "e2", montant: 200 }], montantPaye: 500 },
    ],
  ])("%s read as the list of its values, in the object's key order, and kept so by the next save", (_name, read, key, byKey, expected) => {
    const first = JSON.parse(JSON.stringify(read({ id: "r1", montantDu: 1000, [key]: byKey }))) as Record<string, unknown>;
    expect(first).toMatchObject(expected);
    expect(JSON.parse(JSON.stringify(read(first)))).toEqual(first);
  });

  it.each([["a text", "f1"], ["a number", 3], ["true", true]])("lines stored as %s read as none, as before", (_name, stored) => {
    expect(normalizeConsultation({ medicamentsDonnes: stored }, patients).medicamentsDonnes).toEqual([]);
    expect(normalizePatient({ preuves: stored }).preuves).toEqual([]);
  });
});

describe("ids", () => {
  it("draws a new id at every read of a record without one", () => {
    const first = normalizeSupplier({}).id;
    expect(first).toMatch(/^[0-9a-z]{1,8}$/);
    expect(normalizeSupplier({}).id).not.toBe(first);
    expect(normalizeSupplier({ id: 12 }).id).toBe("12");
  });
});
