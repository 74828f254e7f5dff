import { describe, expect, test } from "vitest";
import { copyDefaultDatabase } from "../document/defaults";
import {
  findOrCreatePatient,
  pushStockMovement,
  resolveGivenMedication,
  splitPatientName,
  type ConsultationInput,
} from "./domain";
import type { ClinicDatabase, Medication, Patient, StockMovement } from "../document/model";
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

describe("pushStockMovement", () => {
  test("puts the movement first under a new id, keeping the caller's fields", () => {
    const db = { stockMovements: [{ id: "old" }] } as unknown as ClinicDatabase;
    const movement: Omit<StockMovement, "id"> = {
      medicationId: "m1", medicationNom: "Para", date: "2024-01-01", type: "SORTIE", quantite: 2, stockApres: 8, source: "Consultation", patientNom: "Luc",
    };
    pushStockMovement(db, movement);
    expect(db.stockMovements).toHaveLength(2);
    expect(db.stockMovements[0]).toEqual({ id: expect.stringMatching(/^[0-9a-z]{1,8}$/), ...movement });
    expect(Object.keys(db.stockMovements[0])[0]).toBe("id");
    pushStockMovement(db, { ...movement, id: "mine" });
    expect(db.stockMovements[0].id).toBe("mine");
  });
});
