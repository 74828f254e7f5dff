import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import type { Appointment, Consultation } from "../../data/document/model";
import { defaultSettings } from "../../data/document/defaults";
import { arrivalPrefill, blankPrescriptionAsk, openingAgeText, readSubmission, REFUSALS } from "./formEntry";

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(new Date("2026-03-10T09:00:00Z"));
});
afterEach(() => vi.useRealTimers());

/** A submitted form as the browser gives it: every field as text, empty ones included. */
function form(values: Record<string, string>): FormData {
  const fields = new FormData();
  const all = {
    appointmentId: "", patientNom: "", priseEnChargePar: "", dateNaissance: "", age: "", sexe: "M", telephone: "",
    adresse: "", poids: "", tailleCm: "", imcManuel: "", spo2: "", fc: "", tensionArterielleDroite: "",
    tensionArterielleGauche: "", parametreLibre: "", tdr: "", traitements: "", ordonnance: "", montant: "",
    observations: "", prochainRendezVousDate: "", prochainRendezVousHeure: "08:00",
    ...values,
  };
  for (const [key, value] of Object.entries(all)) fields.set(key, value);
  return fields;
}

const FILLED = { patientNom: " Rakoto Jean ", age: "34", adresse: " Lot II A ", traitements: " Repos ", ordonnance: "Paracétamol 1g ", montant: "0" };
const LINE = { id: "l1", medicationId: "amox", nom: "Amoxicilline", quantite: 2, uniteVente: "gélule" };

describe("the record sent", () => {
  test("a first visit with the required fields only: the optional keys are absent", () => {
    expect(readSubmission(form(FILLED), [])).toEqual({
      record: {
        patientNom: "Rakoto Jean",
        date: "2026-03-10",
        age: 34,
        sexe: "M",
        adresse: "Lot II A",
        traitements: "Repos",
        ordonnance: "Paracétamol 1g",
        montant: 0,
        medicamentsDonnes: [],
      },
    });
  });

  test("every field typed, a next date with the time emptied: 08:00, the automatic BMI, keys in order", () => {
    const submission = readSubmission(
      form({
        ...FILLED,
        appointmentId: "rdv1",
        priseEnChargePar: "Père",
        sexe: "F",
        telephone: "0341234567",
        poids: "70",
        tailleCm: "175",
        spo2: "98",
        fc: "72",
        tensionArterielleDroite: "120/80",
        tensionArterielleGauche: "118/79",
        parametreLibre: "T° 37,2",
        tdr: "TDR PALU négatif",
        montant: "15000",
        observations: " À revoir ",
        prochainRendezVousDate: "2026-04-02",
        prochainRendezVousHeure: "",
      }),
      [LINE],
    );
    expect(submission).toEqual({
      record: {
        patientNom: "Rakoto Jean", appointmentId: "rdv1", date: "2026-03-10", age: 34, priseEnChargePar: "Père",
        sexe: "F", telephone: "0341234567", adresse: "Lot II A", traitements: "Repos", ordonnance: "Paracétamol 1g",
        montant: 15000, observations: "À revoir", prochainRendezVousDate: "2026-04-02", prochainRendezVousHeure: "08:00",
        poids: 70, tailleCm: 175, imcAuto: 22.86, spo2: 98, fc: 72, tensionArterielleDroite: "120/80",
        tensionArterielleGauche: "118/79", parametreLibre: "T° 37,2", tdr: "TDR PALU négatif", medicamentsDonnes: [LINE],
      },
    });
    expect(Object.keys("record" in submission ? submission.record : {})).toEqual([
      "patientNom", "appointmentId", "date", "age", "priseEnChargePar", "sexe", "telephone", "adresse", "traitements",
      "ordonnance", "montant", "observations", "prochainRendezVousDate", "prochainRendezVousHeure", "poids", "tailleCm",
      "imcAuto", "spo2", "fc", "tensionArterielleDroite", "tensionArterielleGauche", "parametreLibre", "tdr",
      "medicamentsDonnes",
    ]);
  });

  test.each([
    ["a manual BMI: imcManuel without imcAuto", { poids: "70,5", tailleCm: "175", imcManuel: "24,5" }, { poids: 70.5, tailleCm: 175, imcManuel: 24.5 }, ["imcAuto"]],
    ["a weight without height: no imcAuto", { poids: "70" }, { poids: 70 }, ["imcAuto", "tailleCm"]],
    ["a time without a date: neither", { prochainRendezVousHeure: "14:30" }, {}, ["prochainRendezVousDate", "prochainRendezVousHeure"]],
    ["a date and a time", { prochainRendezVousDate: "2026-04-02", prochainRendezVousHeure: "14:30" }, { prochainRendezVousDate: "2026-04-02", prochainRendezVousHeure: "14:30" }, []],
    ["a birth date: the age comes from it", { dateNaissance: "1990-05-20", age: "12" }, { dateNaissance: "1990-05-20", age: 35 }, []],
    ["a birth date with its day today", { dateNaissance: "2000-03-10", age: "" }, { age: 26 }, []],
    ["blanks only in the optional texts", { observations: "  ", tdr: " ", priseEnChargePar: "  " }, {}, ["observations", "tdr", "priseEnChargePar"]],
    ["zeros in the optional numbers", { spo2: "0", fc: "0", poids: "0" }, {}, ["spo2", "fc", "poids"]],
  ])("%s", (_case, typed, expected, absent) => {
    const submission = readSubmission(form({ ...FILLED, ...typed }), []);
    expect("record" in submission).toBe(true);
    const record = "record" in submission ? submission.record : {};
    expect(record).toMatchObject(expected);
    for (const key of absent) expect(record).not.toHaveProperty(key);
  });
});

describe("the checks, in order", () => {
  test.each([
    ["a name of blanks", { patientNom: "   " }, REFUSALS.name],
    ["no age and no birth date", { age: "" }, REFUSALS.age],
    ["a birth date less than a year ago", { dateNaissance: "2025-06-01", age: "3" }, REFUSALS.age],
    ["a birth date in the future", { dateNaissance: "2027-01-01" }, REFUSALS.age],
    ["a telephone of nine digits", { telephone: "034123456" }, REFUSALS.telephone],
    ["a telephone with a letter", { telephone: "034123456a" }, REFUSALS.telephone],
    ["an address of blanks", { adresse: "  " }, REFUSALS.address],
    ["no treatments", { traitements: " " }, REFUSALS.treatments],
    ["no prescription", { ordonnance: "\n" }, REFUSALS.prescription],
    ["a negative amount", { montant: "-1" }, REFUSALS.amount],
    ["the first failing check wins", { adresse: "", age: "0", traitements: "" }, REFUSALS.age],
  ])("%s is refused", (_case, typed, refusal) => {
    expect(readSubmission(form({ ...FILLED, ...typed }), [])).toEqual({ refusal });
  });

  test("an amount of 0 and an empty telephone pass", () => {
    expect(readSubmission(form({ ...FILLED, montant: "0", telephone: "" }), [])).toHaveProperty("record");
  });
});

describe("openings", () => {
  const query = { patientNom: "Rakoto Jean", appointmentId: "rdv1", suivi: "" };
  const appointment: Appointment = { id: "rdv1", patientNom: "RAKOTO Jean", date: "2026-03-10", heure: "09:00", type: "suivi" };
  const latest = {
    patientNom: "Rakoto Jean Paul", priseEnChargePar: "Mère", dateNaissance: "1990-05-20", age: 35, sexe: "F",
    telephone: "0341234567", adresse: "Lot II A", traitements: "jamais copié",
  } as Consultation;

  test("a follow-up takes the latest consultation's details; a first visit only the name", () => {
    expect(arrivalPrefill(query, appointment, latest)).toEqual({
      patientNom: "Rakoto Jean Paul", priseEnChargePar: "Mère", dateNaissance: "1990-05-20", age: 35, sexe: "F",
      telephone: "0341234567", adresse: "Lot II A",
    });
    const first = { patientNom: "RAKOTO Jean", priseEnChargePar: "", dateNaissance: "", age: 0, sexe: "M", telephone: "", adresse: "" };
    expect(arrivalPrefill(query, appointment, null)).toEqual(first);
    expect(arrivalPrefill(query, null, null)).toEqual({ ...first, patientNom: "Rakoto Jean" });
  });

  test.each([
    [{ dateNaissance: "1990-05-20", age: 12 }, "35"],
    [{ dateNaissance: "", age: 41 }, "41"],
    [{ dateNaissance: "", age: 0 }, ""],
  ])("the age field of %j starts with %j", (values, text) => {
    expect(openingAgeText({ ...arrivalPrefill(query, null, null), ...values })).toBe(text);
  });
});

describe("the blank prescription asked", () => {
  test("carries the name, the age from the birth date (a number), the sex code and the trimmed address", () => {
    expect(
      blankPrescriptionAsk(form({ patientNom: "  Nomeny Luc ", dateNaissance: "1990-05-20", age: "7", sexe: "F", adresse: " Lot 12 " }), "A4", defaultSettings),
    ).toEqual({
      request: {
        filename: "ordonnance_vide_Nomeny Luc_2026-03-10.pdf",
        paper: "A4",
        clinic: defaultSettings,
        patient: { nom: "Nomeny Luc", age: 35, sexe: "F", adresse: "Lot 12" },
      },
    });
  });

  test("without a birth date the age is the field's text; any paper but A4 is A5", () => {
    const ask = blankPrescriptionAsk(form({ patientNom: "Bako", age: "41" }), "A5", defaultSettings);
    expect(ask).toMatchObject({ request: { paper: "A5", patient: { nom: "Bako", age: "41", sexe: "M", adresse: "" } } });
  });

  test("an empty name is refused, whatever else is missing", () => {
    expect(blankPrescriptionAsk(form({ patientNom: "   ", age: "30" }), "A4", defaultSettings)).toEqual({
      refusal: "Veuillez saisir le nom et prénom du patient avant de générer l’ordonnance vide.",
    });
  });
});
