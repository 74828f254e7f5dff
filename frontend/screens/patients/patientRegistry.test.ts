import { describe, expect, test } from "vitest";
import type { Appointment, Consultation, Patient } from "../../data/document/model";
import { baseNameOf, importRefusal, newFileId, PatientDateTally, patientFileOf, shownFiles } from "./patientRegistry";

const patient = (id: string, nom: string, prenom: string): Patient => ({
  id,
  nom,
  prenom,
  age: 0,
  sexe: "M",
  telephone: "",
  adresse: "",
  antecedents: "",
  preuves: [],
  dateInscription: "2025-01-01",
});

const consultation = (fields: Partial<Consultation> & Pick<Consultation, "patientNom" | "date">): Consultation => ({
  id: `c-${fields.date}-${fields.patientNom}`,
  age: 0,
  sexe: "M",
  telephone: "",
  adresse: "",
  traitements: "",
  ordonnance: "",
  montant: 0,
  observations: "",
  imcAuto: 0,
  medicamentsDonnes: [],
  statut: "Consulté",
  ...fields,
});

const followUp = (fields: Partial<Appointment> & Pick<Appointment, "patientNom" | "date" | "heure">): Appointment => ({
  id: `a-${fields.date}`,
  type: "suivi",
  ...fields,
});

const REFUSAL = "Import refusé : le fichier doit être renommé avec le nom ET le prénom du patient, par exemple : ";

describe("the name rule of an imported file", () => {
  const luc = { nom: "Nomeny", prenom: "Luc" };
  test.each([
    ["Nomeny_Luc_analyse.pdf", luc, ""],
    ["luc-nomeny-radio.jpg", luc, ""],
    ["NOMÉNY.luc.scan.png", luc, ""],
    ["Nomeny.pdf", luc, `${REFUSAL}Nomeny_Luc_analyse.pdf`],
    // Only "Luc" remains once the extension is gone.
    ["Luc.Nomeny", luc, `${REFUSAL}Nomeny_Luc_analyse.pdf`],
    // A final dot with nothing after it is no extension.
    ["Luc Nomeny.", luc, ""],
    ["Lucas-Nomenyana.txt", luc, ""],
    ["Rabe-radio.pdf", { nom: "Rabe", prenom: "" }, ""],
    ["radio.pdf", { nom: "Rabe", prenom: "" }, `${REFUSAL}Rabe__analyse.pdf`],
    ["Rabe_Jean_Marie.pdf", { nom: "Rabe", prenom: "Jean Marie" }, ""],
    ["Rabe_Marie_Jean.pdf", { nom: "Rabe", prenom: "Jean Marie" }, `${REFUSAL}Rabe_Jean Marie_analyse.pdf`],
  ])("%j for %j", (fileName, who, refusal) => {
    expect(importRefusal(fileName, who)).toBe(refusal);
  });

  test.each([
    ["a.b.c", "a.b"],
    ["archive.tar.gz", "archive.tar"],
    ["sans-extension", "sans-extension"],
    ["fin.", "fin."],
    [".cache", ""],
    ["", ""],
  ])("the base name of %j is %j", (name, base) => {
    expect(baseNameOf(name)).toBe(base);
  });
});

describe("the record of an imported file", () => {
  test("carries the name, the media type or 'fichier', the size, today and the data URL", () => {
    const today = new Date().toISOString().slice(0, 10);
    const built = patientFileOf({ name: "Nomeny_Luc.bin", type: "", size: 3 }, "data:;base64,AAAA");
    expect(built).toEqual({
      id: expect.stringMatching(/^[0-9a-z]{1,7}$/),
      nomFichier: "Nomeny_Luc.bin",
      type: "fichier",
      taille: 3,
      dateImport: today,
      dataUrl: "data:;base64,AAAA",
    });
    expect(patientFileOf({ name: "x.pdf", type: "application/pdf", size: 9 }, "").type).toBe("application/pdf");
    for (let i = 0; i < 200; i++) expect(newFileId()).toMatch(/^[0-9a-z]{1,7}$/);
  });

  test("the dossier lists only records, and links only data: addresses", () => {
    expect(
      shownFiles([
        { nomFichier: "a.pdf", dateImport: "2026-01-02", dataUrl: "data:application/pdf;base64,JVBE" },
        null,
        "texte",
        { nomFichier: "piege.html", dateImport: "2026-01-03", dataUrl: "javascript:alert(1)" },
        { nomFichier: 12 },
      ]),
    ).toEqual([
      { nomFichier: "a.pdf", dateImport: "2026-01-02", href: "data:application/pdf;base64,JVBE" },
      { nomFichier: "piege.html", dateImport: "2026-01-03" },
      { nomFichier: "12", dateImport: "" },
    ]);
    expect(shownFiles(undefined)).toEqual([]);
  });
});

describe("the two dates of a patient", () => {
  const rakoto = patient("p1", "Rakoto", "Héry");

  test.each<[string, Consultation[], Appointment[], string, string]>([
    ["nothing on record", [], [], "-", "-"],
    [
      "a cancellation record newer than the consultation is ignored",
      [
        consultation({ patientNom: "Rakoto Héry", date: "2026-03-05", statut: "Annuler" }),
        consultation({ patientNom: "Rakoto Héry", date: "2026-03-01" }),
      ],
      [],
      "2026-03-01",
      "-",
    ],
    ["only cancellation records", [consultation({ patientNom: "Rakoto Héry", date: "2026-03-05", statut: "Annuler" })], [], "-", "-"],
    [
      "a past next visit without an hour comes before a later follow-up appointment, at 08:00",
      [consultation({ patientNom: "Rakoto Héry", date: "2026-01-10", prochainRendezVousDate: "2026-02-01" })],
      [followUp({ patientNom: "Rakoto Héry", date: "2026-04-10", heure: "09:00" })],
      "2026-01-10",
      "2026-02-01 08:00",
    ],
    [
      "a cancellation record's next visit counts, and the hour orders one day",
      [
        consultation({
          patientNom: "Rakoto Héry",
          date: "2026-01-10",
          statut: "Annuler",
          prochainRendezVousDate: "2026-04-10",
          prochainRendezVousHeure: "14:30",
        }),
      ],
      [followUp({ patientNom: "rakoto hery", date: "2026-04-10", heure: "15:00" })],
      "-",
      "2026-04-10 14:30",
    ],
    [
      "first appointments are no follow-up",
      [],
      [followUp({ patientNom: "Rakoto Héry", date: "2026-01-01", heure: "08:00", type: "premier" })],
      "-",
      "-",
    ],
    [
      "matched by id under another name, and by name under another id",
      [
        consultation({ patientNom: "Autre Nom", patientId: "p1", date: "2026-05-01" }),
        consultation({ patientNom: "  RAKOTO   hery ", patientId: "p9", date: "2026-04-01", prochainRendezVousDate: "2026-06-01", prochainRendezVousHeure: "10:00" }),
      ],
      [followUp({ patientNom: "Personne", patientId: "p1", date: "2026-05-20", heure: "11:00" })],
      "2026-05-01",
      "2026-05-20 11:00",
    ],
    [
      "another patient's records do not count",
      [consultation({ patientNom: "Rakoto Soa", patientId: "p2", date: "2026-05-01", prochainRendezVousDate: "2026-05-02" })],
      [followUp({ patientNom: "Rakoto", date: "2026-01-01", heure: "08:00" })],
      "-",
      "-",
    ],
  ])("%s, tallied at once or a record at a time", (_, consultations, appointments, last, next) => {
    for (const step of [Number.POSITIVE_INFINITY, 1]) {
      const tally = new PatientDateTally(consultations, appointments);
      while (!tally.advance(step));
      expect(tally.datesOf(rakoto)).toEqual({ lastConsultationDate: last, followUpDate: next });
    }
  });

  test("one consultation counts for every patient of that name, and for the one of its id", () => {
    const twin = patient("p2", "rakoto", "hery");
    const other = patient("p3", "Rasoa", "Vola");
    const tally = new PatientDateTally(
      [consultation({ patientNom: "Rakoto Hery", patientId: "p3", date: "2026-02-02", prochainRendezVousDate: "2026-03-03" })],
      [],
    );
    expect(tally.advance(Number.POSITIVE_INFINITY)).toBe(true);
    for (const p of [rakoto, twin, other]) {
      expect(tally.datesOf(p)).toEqual({ lastConsultationDate: "2026-02-02", followUpDate: "2026-03-03 08:00" });
    }
  });
});
