import { describe, expect, test } from "vitest";
import { copyDefaultDatabase } from "../document/defaults";
import {
  findMedication,
  findOrCreatePatient,
  pushStockMovement,
  resolveGivenMedication,
  splitPatientName,
  updateOrCreateMedication,
  type ConsultationInput,
} from "./domain";
import type { ClinicDatabase, Medication, Patient, PurchaseOrderLine, StockMovement } from "../document/model";
import { normalizePurchaseOrderLine } from "../document/normalizers";
import { ageFromBirthDate, todayIso } from "../document/rules";

const patient = (id: string, nom: string, prenom: string, more: Partial<Patient> = {}): Patient => ({
  id,
  nom,
  prenom,
  age: 40,
  sexe: "F",
  telephone: "034 11 222 33",
  adresse: "Ampefiloha",
  antecedents: "Asthme",
  accompagnant: "Sa fille",
  maladie: "Hypertension",
  preuves: [{ id: "f1", nomFichier: "radio.png", type: "image/png", taille: 3, dateImport: "2024-01-02", dataUrl: "data:," }],
  dateInscription: "2024-01-02",
  ...more,
});

function database(patients: Patient[] = [], medications: Medication[] = []): ClinicDatabase {
  const db = copyDefaultDatabase();
  db.patients = patients;
  if (medications.length > 0) db.medications = medications;
  return db;
}

describe("splitPatientName", () => {
  test.each([
    ["Rakoto", { nom: "Rakoto", prenom: "" }],
    ["Rakoto Jean", { nom: "Rakoto", prenom: "Jean" }],
    ["  rakoto   Jean \t Marc ", { nom: "rakoto", prenom: "Jean Marc" }],
    ["", { nom: "", prenom: "" }],
  ])("%j", (text, expected) => {
    expect(splitPatientName(text)).toEqual(expected);
  });
});

describe("findOrCreatePatient", () => {
  const registered = () => [patient("p0", "Rabe", "Paul"), patient("p1", "Rakotoarisoa", "Jean Marc"), patient("p2", "Éléonore", "Ravà")];

  test.each([
    ["the same name", "Rakotoarisoa Jean Marc", "p1"],
    ["another case and outer blanks", "  RAKOTOARISOA jean marc ", "p1"],
    ["accents", "eleonore rava", "p2"],
    ["the nom alone", "rakotoarisoa", "p1"],
  ])("matches %s and registers nobody", (_case, patientNom, expected) => {
    const db = database(registered());
    expect(findOrCreatePatient(db, { patientNom })).toBe(expected);
    expect(db.patients.map((candidate) => candidate.id)).toEqual(["p0", "p1", "p2"]);
  });

  test.each([
    ["a doubled inner blank", "Rakotoarisoa  Jean Marc"],
    ["the prenom alone", "Jean Marc"],
  ])("does not match across %s: a new patient is appended", (_case, patientNom) => {
    const db = database(registered());
    const id = findOrCreatePatient(db, { patientNom });
    expect(db.patients).toHaveLength(4);
    expect(db.patients[3].id).toBe(id);
  });

  test("takes the patient of a given id before any name", () => {
    const db = database(registered());
    expect(findOrCreatePatient(db, { patientNom: "Rabe Paul", patientId: "p2" })).toBe("p2");
    // An id that names nobody falls back to the name.
    expect(findOrCreatePatient(db, { patientNom: "Rabe Paul", patientId: "zz" })).toBe("p0");
  });

  test("registers a new name in the stored key order", () => {
    const db = database();
    const id = findOrCreatePatient(db, {
      patientNom: "  Rasoa   Marie Claire ",
      age: 33,
      sexe: "F",
      telephone: "032",
      observations: "Allergie",
      traitements: "Grippe",
      priseEnChargePar: "Mutuelle",
    });
    expect(db.patients).toEqual([
      {
        id,
        nom: "Rasoa",
        prenom: "Marie Claire",
        age: 33,
        priseEnChargePar: "Mutuelle",
        sexe: "F",
        telephone: "032",
        adresse: "",
        antecedents: "Allergie",
        maladie: "Grippe",
        preuves: [],
        dateInscription: todayIso(),
      },
    ]);
    expect(Object.keys(db.patients[0])).toEqual([
      "id", "nom", "prenom", "age", "priseEnChargePar", "sexe", "telephone", "adresse", "antecedents", "maladie", "preuves", "dateInscription",
    ]);
  });

  test("a one-word new name has an empty prenom; the birth date gives the age; sexe defaults to M", () => {
    const db = database();
    findOrCreatePatient(db, { patientNom: "Bema", dateNaissance: "2000-06-15", age: 99 });
    expect(db.patients[0]).toMatchObject({ nom: "Bema", prenom: "", dateNaissance: "2000-06-15", age: ageFromBirthDate("2000-06-15"), sexe: "M", maladie: "" });
  });

  test("a matched patient keeps its own details where the consultation leaves them empty", () => {
    const db = database([patient("p1", "Rakoto", "Jean", { dateNaissance: "1980-02-01" })]);
    findOrCreatePatient(db, { patientNom: "rakoto jean", telephone: "", adresse: "  ", observations: "", traitements: "", age: 0 });
    // Its own age too: the read recomputes it from the birth date it keeps.
    expect(db.patients[0]).toEqual(patient("p1", "Rakoto", "Jean", { dateNaissance: "1980-02-01" }));
  });

  test.each<[string, ConsultationInput, number]>([
    ["a birth date", { dateNaissance: "2010-03-04", age: 70 }, ageFromBirthDate("2010-03-04")],
    ["an age", { age: 52 }, 52],
    ["neither: its own", { age: 0 }, 40],
  ])("a matched patient's age comes from %s", (_case, input, age) => {
    const db = database([patient("p1", "Rakoto", "Jean")]);
    findOrCreatePatient(db, { patientNom: "Rakoto Jean", ...input });
    expect(db.patients[0].age).toBe(age);
  });

  test("refreshes the consultation's details but never the identity, companion, files or registration day", () => {
    const db = database([patient("p1", "Rakoto", "Jean")]);
    findOrCreatePatient(db, {
      patientNom: "RAKOTO JEAN",
      dateNaissance: "1990-01-01",
      priseEnChargePar: "Employeur",
      sexe: "M",
      telephone: "033",
      adresse: "Ivandry",
      observations: "Diabète",
      traitements: "Paludisme",
    });
    const refreshed = db.patients[0];
    expect(refreshed).toEqual({
      ...patient("p1", "Rakoto", "Jean"),
      age: ageFromBirthDate("1990-01-01"),
      dateNaissance: "1990-01-01",
      priseEnChargePar: "Employeur",
      sexe: "M",
      telephone: "033",
      adresse: "Ivandry",
      antecedents: "Diabète",
      maladie: "Paludisme",
    });
    expect(Object.keys(refreshed)).toEqual([
      "id", "nom", "prenom", "age", "dateNaissance", "priseEnChargePar", "sexe", "telephone", "adresse", "antecedents", "accompagnant", "maladie", "preuves", "dateInscription",
    ]);
  });

  test("a blank name touches no patient and gives the input's own id", () => {
    const db = database(registered());
    const before = structuredClone(db.patients);
    expect(findOrCreatePatient(db, { patientNom: "  ", patientId: "p1", telephone: "000" })).toBe("p1");
    expect(findOrCreatePatient(db, { patientNom: "" })).toBeUndefined();
    expect(db.patients).toEqual(before);
  });
});

describe("resolveGivenMedication", () => {
  const db = database([], [
    { id: "m1", nom: "Paracétamol", categorie: "Antalgique", stock: 5, uniteStock: "boîte", uniteVente: "comprimé", unitesParConditionnement: 10, prixAchat: 1, prixVente: 2, dateExpiration: "" },
  ]);

  test.each([
    [
      "a complete line",
      { id: 7, medicationId: "m1", nom: "Doliprane", quantite: "2", uniteVente: "sachet", posologie: " matin ", observation: " " },
      { id: "7", medicationId: "m1", nom: "Doliprane", quantite: 2, uniteVente: "sachet", posologie: "matin" },
    ],
    [
      "a line completed from its medication",
      { id: "x", medicationId: "m1", quantite: 1 },
      { id: "x", medicationId: "m1", nom: "Paracétamol", quantite: 1, uniteVente: "comprimé" },
    ],
    [
      "a line of no known medication",
      { id: "x", medicationId: "nope", quantite: -3 },
      { id: "x", medicationId: "nope", nom: "Médicament", quantite: 0, uniteVente: "unité" },
    ],
    [
      "an empty line",
      { id: "x" },
      { id: "x", medicationId: "", nom: "Médicament", quantite: 0, uniteVente: "unité" },
    ],
  ])("%s", (_case, given, expected) => {
    expect(resolveGivenMedication(db, given)).toEqual(expected);
  });

  test("a line without id gets a new one", () => {
    expect(resolveGivenMedication(db, { medicationId: "m1" }).id).toMatch(/^[0-9a-z]{1,8}$/);
  });
});

describe("findMedication", () => {
  const meds: Medication[] = [
    { id: "m1", nom: "Sirop Toux", categorie: "G", stock: 0, uniteStock: "u", uniteVente: "u", unitesParConditionnement: 1, prixAchat: 0, prixVente: 0, dateExpiration: "" },
    { id: "m2", nom: "Éfferalgan", categorie: "G", stock: 0, uniteStock: "u", uniteVente: "u", unitesParConditionnement: 1, prixAchat: 0, prixVente: 0, dateExpiration: "" },
  ];
  test.each([
    ["by id, whatever the name", { medicationId: "m2", nom: "Autre" }, "m2"],
    ["by normalised name", { nom: "  EFFERALGAN " }, "m2"],
    ["by name when the id names nothing", { medicationId: "zz", nom: "sirop toux" }, "m1"],
    ["not across inner spacing", { nom: "Sirop  Toux" }, undefined],
  ])("%s", (_case, line, expected) => {
    expect(findMedication(database([], meds), line)?.id).toBe(expected);
  });
});

describe("updateOrCreateMedication", () => {
  const existing: Medication = {
    id: "m1",
    nom: "Amoxicilline",
    categorie: "Antibiotique",
    typeMedicament: "Antibiotique",
    stock: 12,
    uniteStock: "plaquette",
    uniteVente: "gélule",
    unitesParConditionnement: 8,
    prixAchat: 700,
    prixVente: 1000,
    dateExpiration: "2027-01-01",
    lastStockUpdate: "2025-01-01",
  };
  const orderLine = (fields: Record<string, unknown>): PurchaseOrderLine => normalizePurchaseOrderLine({ id: "l", ...fields });

  test("a bare line keeps the details it does not give, but sets the packaging from the line", () => {
    const db = database([], [{ ...existing }]);
    const medication = updateOrCreateMedication(db, orderLine({ nom: "amoxicilline", quantiteUnites: 5 }));
    expect(medication).toEqual({ ...existing, uniteStock: "boîte", uniteVente: "unité", unitesParConditionnement: 1 });
    expect(db.medications).toEqual([medication]);
  });

  test("a detailed line takes its details into the medication, name and stock unchanged", () => {
    const { typeMedicament: _untyped, ...withoutType } = existing;
    const db = database([], [withoutType]);
    const medication = updateOrCreateMedication(
      db,
      orderLine({ medicationId: "m1", nom: "Autre nom", typeMedicament: "Pénicilline", traitementDe: "Angine", uniteStock: "boîte", uniteVente: "comprimé", unitesParConditionnement: 20, prixUnitaire: 650, dateExpiration: "2028-05-05", quantiteUnites: 1 }),
    );
    expect(medication).toEqual({
      ...existing,
      categorie: "Pénicilline",
      typeMedicament: "Pénicilline",
      traitementDe: "Angine",
      uniteStock: "boîte",
      uniteVente: "comprimé",
      unitesParConditionnement: 20,
      prixAchat: 650,
      dateExpiration: "2028-05-05",
    });
    expect(Object.keys(medication)).toEqual([
      "id", "nom", "categorie", "typeMedicament", "traitementDe", "stock", "uniteStock", "uniteVente",
      "unitesParConditionnement", "prixAchat", "prixVente", "dateExpiration", "lastStockUpdate",
    ]);
  });

  test("a line priced 0 keeps the purchase price", () => {
    const db = database([], [{ ...existing }]);
    expect(updateOrCreateMedication(db, orderLine({ nom: "Amoxicilline", prixUnitaire: 0 })).prixAchat).toBe(700);
  });

  test("an unknown name creates a medication first in the list", () => {
    const db = database([], [{ ...existing }]);
    const created = updateOrCreateMedication(db, orderLine({ nom: "  Vitamine C ", quantiteUnites: 30, prixUnitaire: 40 }));
    expect(created).toEqual({
      id: created.id,
      nom: "Vitamine C",
      categorie: "Général",
      stock: 0,
      uniteStock: "boîte",
      uniteVente: "unité",
      unitesParConditionnement: 1,
      prixAchat: 40,
      prixVente: 0,
      dateExpiration: "",
      lastStockUpdate: todayIso(),
    });
    expect(db.medications.map((medication) => medication.id)).toEqual([created.id, "m1"]);
  });
});

describe("pushStockMovement", () => {
  test("puts the movement first under a new id, keeping the caller's fields", () => {
    const db = { stockMovements: [{ id: "old" }] } as unknown as ClinicDatabase;
    const movement: Omit<StockMovement, "id"> = {
      medicationId: "m1", medicationNom: "Para", date: "2024-01-01", type: "SORTIE", quantite: 2, stockApres: 8, source: "Consultation", patientNom: "Luc",
    };
    pushStockMovement(db, movement);
    expect(db.stockMovements).toHaveLength(2);
    expect(db.stockMovements[0]).toEqual({ id: expect.stringMatching(/^[0-9a-z]{1,8}$/), ...movement });
    expect(Object.keys(db.stockMovements[0]!)[0]).toBe("id");
    pushStockMovement(db, { ...movement, id: "mine" });
    expect(db.stockMovements[0]!.id).toBe("mine");
  });
});
