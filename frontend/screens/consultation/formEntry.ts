// The consultation form's rules, apart from its controls: what an opening
// fills in, and what a submission checks and sends.
import type { Appointment, ClinicSettings, Consultation, GivenMedication, Sexe } from "../../data/document/model";
import type { BlankPrescriptionRequest } from "../../print/blankPrescription";
import type { ConsultationInput } from "../../data/operations/consultations";
import { ageFromBirthDate, computeBmi, todayIso } from "../../data/document/rules";
import { DEFAULT_TIME } from "../../data/document/texts";
import { formText } from "../../ui/formText";

/** The patient block an opening fills in. */
export interface PatientPrefill {
  patientNom: string;
  priseEnChargePar: string;
  dateNaissance: string;
  age: number;
  sexe: Sexe;
  telephone: string;
  adresse: string;
}

/** What the screen's address asks for. */
export interface ConsultationQuery {
  patientNom: string;
  appointmentId: string;
  /** "1" for a follow-up visit. */
  suivi: string;
}

/** A blank opening: the name of the address, if any, and nothing else. */
export function blankPrefill(query: Pick<ConsultationQuery, "patientNom">): PatientPrefill {
  return { patientNom: query.patientNom, priseEnChargePar: "", dateNaissance: "", age: 0, sexe: "M", telephone: "", adresse: "" };
}

export const isFollowUp = (query: ConsultationQuery, appointment: Appointment | null) =>
  query.suivi === "1" || appointment?.type === "suivi";

/**
 * An arrival's patient block: the name of the patient's latest consultation,
 * else of the appointment, else of the address; the other details only from
 * that consultation (a follow-up's).
 */
export function arrivalPrefill(query: ConsultationQuery, appointment: Appointment | null, latest: Consultation | null): PatientPrefill {
  return {
    patientNom: latest?.patientNom || appointment?.patientNom || query.patientNom,
    priseEnChargePar: latest?.priseEnChargePar ?? "",
    dateNaissance: latest?.dateNaissance ?? "",
    age: latest?.age || 0,
    sexe: latest?.sexe || "M",
    telephone: latest?.telephone ?? "",
    adresse: latest?.adresse ?? "",
  };
}

/** The age field's first text: from the birth date when there is one, else the age when not 0. */
export function openingAgeText(prefill: PatientPrefill): string {
  if (prefill.dateNaissance) return String(ageFromBirthDate(prefill.dateNaissance));
  return prefill.age ? String(prefill.age) : "";
}

/** A number field's value; an empty or unreadable text counts as 0. */
function numberOf(text: string): number {
  const number = Number(text);
  return Number.isFinite(number) ? number : 0;
}

/** A measure typed with a decimal comma or point. */
const measureOf = (text: string) => numberOf(text.replace(",", "."));

/** The age a submission and the blank prescription use: from the birth date when set. */
export function ageOf(dateNaissance: string, ageText: string): number {
  return dateNaissance ? ageFromBirthDate(dateNaissance) : numberOf(ageText.trim());
}

export const REFUSALS = {
  name: "Veuillez saisir le nom et prénoms du patient.",
  age: "Veuillez saisir la date de naissance ou un âge valide.",
  telephone: "Le numéro téléphone doit contenir exactement 10 chiffres.",
  address: "Veuillez saisir l’adresse du patient.",
  treatments: "Veuillez saisir les traitements.",
  prescription: "Veuillez saisir l’ordonnance.",
  amount: "Veuillez saisir un montant valide.",
} as const;

export type Submission = { refusal: string } | { record: ConsultationInput };

/**
 * The record of a submitted form, read by field names, or the first refusal
 * of the checks. A key whose condition does not hold is left out altogether.
 */
export function readSubmission(fields: FormData, lines: readonly GivenMedication[]): Submission {
  const text = (key: string) => formText(fields, key).trim();
  const patientNom = text("patientNom");
  const dateNaissance = text("dateNaissance");
  const age = ageOf(dateNaissance, text("age"));
  const telephone = text("telephone");
  const adresse = text("adresse");
  const traitements = text("traitements");
  const ordonnance = text("ordonnance");
  const montant = numberOf(text("montant"));

  const checks: [refused: boolean, message: string][] = [
    [patientNom === "", REFUSALS.name],
    [!(age > 0), REFUSALS.age],
    [telephone !== "" && !/^[0-9]{10}$/.test(telephone), REFUSALS.telephone],
    [adresse === "", REFUSALS.address],
    [traitements === "", REFUSALS.treatments],
    [ordonnance === "", REFUSALS.prescription],
    [montant < 0, REFUSALS.amount],
  ];
  const refusal = checks.find(([refused]) => refused)?.[1];
  if (refusal) return { refusal };

  const poids = measureOf(text("poids"));
  const tailleCm = measureOf(text("tailleCm"));
  const manualBmi = text("imcManuel");
  const bmi = computeBmi(poids, tailleCm);
  const spo2 = numberOf(text("spo2"));
  const fc = numberOf(text("fc"));
  const nextDate = text("prochainRendezVousDate");

  const record: ConsultationInput = { patientNom };
  const put = (key: string, value: unknown, present = true) => {
    if (present) record[key] = value;
  };
  put("appointmentId", text("appointmentId"), text("appointmentId") !== "");
  put("date", todayIso());
  put("age", age);
  put("dateNaissance", dateNaissance, dateNaissance !== "");
  put("priseEnChargePar", text("priseEnChargePar"), text("priseEnChargePar") !== "");
  put("sexe", text("sexe") === "F" ? "F" : "M");
  put("telephone", telephone, telephone !== "");
  put("adresse", adresse);
  put("traitements", traitements);
  put("ordonnance", ordonnance);
  put("montant", montant);
  put("observations", text("observations"), text("observations") !== "");
  put("prochainRendezVousDate", nextDate, nextDate !== "");
  put("prochainRendezVousHeure", text("prochainRendezVousHeure") || DEFAULT_TIME, nextDate !== "");
  put("poids", poids, poids > 0);
  put("tailleCm", tailleCm, tailleCm > 0);
  put("imcAuto", bmi, manualBmi === "" && bmi > 0);
  put("imcManuel", measureOf(manualBmi), manualBmi !== "");
  put("spo2", spo2, spo2 > 0);
  put("fc", fc, fc > 0);
  for (const key of ["tensionArterielleDroite", "tensionArterielleGauche", "parametreLibre", "tdr"]) {
    put(key, text(key), text(key) !== "");
  }
  put("medicamentsDonnes", [...lines]);
  return { record };
}

export const NO_NAME_FOR_PRESCRIPTION = "Veuillez saisir le nom et prénom du patient avant de générer l’ordonnance vide.";

export type PrescriptionAsk = { refusal: string } | { request: BlankPrescriptionRequest };

/** The blank prescription of the patient being typed; only the name is checked. */
export function blankPrescriptionAsk(fields: FormData, paper: string, clinic: ClinicSettings): PrescriptionAsk {
  const text = (key: string) => formText(fields, key);
  const nom = text("patientNom").trim();
  if (!nom) return { refusal: NO_NAME_FOR_PRESCRIPTION };
  const dateNaissance = text("dateNaissance").trim();
  return {
    request: {
      filename: `ordonnance_vide_${nom}_${todayIso()}.pdf`,
      paper: paper === "A4" ? "A4" : "A5",
      clinic,
      patient: {
        nom,
        age: dateNaissance ? ageFromBirthDate(dateNaissance) : text("age"),
        sexe: text("sexe") === "F" ? "F" : "M",
        adresse: text("adresse").trim(),
      },
    },
  };
}
