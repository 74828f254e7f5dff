import { describe, expect, test } from "vitest";
import { ClinicApi } from "../clinicApi";
import type { Patient, PatientFile } from "../document/model";
import { ageFromBirthDate, todayIso } from "../document/rules";
import { expectRefusedWithoutWrite, seed, stored } from "./operations.testkit";

const patient = (id: string, nom: string, prenom: string, more: Partial<Patient> = {}): Patient => ({
  id,
  nom,
  prenom,
  age: 30,
  sexe: "M",
  telephone: "",
  adresse: "",
  antecedents: "",
  preuves: [],
  dateInscription: "2024-01-02",
  ...more,
});

const FILE: PatientFile = { id: "f2", nomFichier: "analyse.pdf", type: "application/pdf", taille: 12, dateImport: "2026-01-01", dataUrl: "data:application/pdf;base64,AA==" };

describe("getPatients", () => {
  test("sorts by nom and prenom, locale-aware, equal names in stored order", async () => {
    seed({
      patients: [
        patient("p1", "Rakoto", "Zo"),
        patient("p2", "Éléonore", "Ravà"),
        patient("p3", "rabe", "Paul"),
        patient("p4", "Rakoto", "Zo"),
        patient("p5", "Andry", ""),
      ],
    });
    expect((await ClinicApi.getPatients()).map((found) => found.id)).toEqual(["p5", "p2", "p3", "p1", "p4"]);
  });
});

describe("addPatient", () => {
  test("appends the record under a new id, stamped today, with its age from the birth date", async () => {
    seed({ patients: [patient("p1", "Rakoto", "Zo")] });
    const added = await ClinicApi.addPatient({ id: "impose", nom: "Rasoa", prenom: "Marie", dateNaissance: "1990-05-05", age: 3 });
    expect(added.id).not.toBe("impose");
    expect(added).toMatchObject({ nom: "Rasoa", age: ageFromBirthDate("1990-05-05"), dateInscription: todayIso(), preuves: [] });
    expect(stored().patients.map((found) => found.id)).toEqual(["p1", added.id]);
  });

  test.each([
    ["an age without birth date", { age: "42" }, 42],
    ["nothing", { dateNaissance: "" }, 0],
  ])("takes the age from %s", async (_case, fields, age) => {
    seed({});
    const added = await ClinicApi.addPatient({ nom: "X", ...fields } as never);
    expect(added.age).toBe(age);
    expect("dateNaissance" in added).toBe(false);
  });
});

describe("updatePatient", () => {
  test("copies the changes and recomputes the age from a birth date", async () => {
    seed({ patients: [patient("p1", "Rakoto", "Zo")] });
    const updated = await ClinicApi.updatePatient("p1", { telephone: "034", dateNaissance: "2001-02-03" });
    expect(updated).toMatchObject({ telephone: "034", age: ageFromBirthDate("2001-02-03") });
    expect(stored().patients[0]).toEqual(updated);
  });

  test("refuses an unknown patient and writes nothing", async () => {
    seed({ patients: [patient("p1", "Rakoto", "Zo")] });
    await expectRefusedWithoutWrite(() => ClinicApi.updatePatient("zz", { telephone: "1" }), "Patient introuvable");
  });
});

describe("deletePatients", () => {
  test("removes the listed patients, ignores unknown ids and leaves their consultations", async () => {
    seed({
      patients: [patient("p1", "Rakoto", "Zo"), patient("p2", "Rabe", "Paul")],
      consultations: [{ id: "c1", patientId: "p1", patientNom: "Rakoto Zo", date: "2026-01-01" }],
    });
    await expect(ClinicApi.deletePatients(["p1", "inconnu"])).resolves.toBe(true);
    expect(stored().patients.map((found) => found.id)).toEqual(["p2"]);
    expect((await ClinicApi.getConsultations()).map((consultation) => consultation.patientNom)).toEqual(["Rakoto Zo"]);
  });

  test("of two patients stored under one id, deletes only the one chosen", async () => {
    seed({ patients: [patient("p1", "Rakoto", "Zo"), patient("p1", "Rabe", "Paul")] });
    const rabe = (await ClinicApi.getPatients()).find((found) => found.nom === "Rabe")!;
    expect(rabe.id).toBe("p1-2");
    await ClinicApi.deletePatients([rabe.id]);
    expect(stored().patients.map((found) => [found.id, found.nom])).toEqual([["p1", "Rakoto"]]);
  });
});

describe("addPatientFile", () => {
  test("appends the file record as built and answers it", async () => {
    const first = { ...FILE, id: "f1" };
    seed({ patients: [patient("p1", "Rakoto", "Zo", { preuves: [first] }), patient("p2", "Rabe", "Paul")] });
    await expect(ClinicApi.addPatientFile("p1", FILE)).resolves.toEqual(FILE);
    expect(stored().patients[0].preuves).toEqual([first, FILE]);
    expect(stored().patients[1].preuves).toEqual([]);
  });

  test("keeps the files of a patient stored by key, the new one after them", async () => {
    const first = { ...FILE, id: "f1" };
    seed({ patients: [{ ...patient("p1", "Rakoto", "Zo"), preuves: { f1: first } }] });
    await ClinicApi.addPatientFile("p1", FILE);
    expect(stored().patients[0].preuves).toEqual([first, FILE]);
  });

  test("refuses an unknown patient and writes nothing", async () => {
    seed({ patients: [patient("p1", "Rakoto", "Zo")] });
    await expectRefusedWithoutWrite(() => ClinicApi.addPatientFile("zz", FILE), "Patient introuvable");
  });
});
