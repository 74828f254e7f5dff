// Domain rules shared by the clinic operations. Each works on the draft of
// `mutate` and stores nothing; a changed record takes the place of the one read.
import type { ClinicDatabase, Consultation, GivenMedication, Patient } from "../document/model";
import { ageFromBirthDate, newId, normalizeIdentity, todayIso, type NewStockMovement } from "../document/rules";
import { sexeOf } from "../document/normalizers";
import { DEFAULT_MEDICATION_NAME, DEFAULT_UNIT } from "../document/texts";
import { asText, firstPresent, hasValue, isMissing, numberOr, setOptional, textOr } from "../document/values";
import { putFirst } from "../store/database";
import { replaced } from "./mutate";

/** A line of `medicamentsDonnes` as a caller sends it; values may be of any kind. */
export type GivenMedicationInput = Partial<Record<keyof GivenMedication, unknown>>;

/**
 * What the consultation form sends: a consultation without `id` and `statut`.
 * Every key is kept in the written record, the older `nouveauRendezVousSuivi` included.
 */
export type ConsultationInput = Omit<Partial<Consultation>, "id" | "statut" | "medicamentsDonnes"> & {
  medicamentsDonnes?: GivenMedicationInput[];
  nouveauRendezVousSuivi?: string;
  [key: string]: unknown;
};

/** The first word is the `nom`, the others, joined by one blank, the `prenom`. */
export function splitPatientName(text: string): { nom: string; prenom: string } {
  const words = text.trim().split(/\s+/).filter((word) => word !== "");
  return { nom: words[0] ?? "", prenom: words.slice(1).join(" ") };
}

function ageOf(input: ConsultationInput, fallback: number): number {
  if (hasValue(input.dateNaissance)) return ageFromBirthDate(asText(input.dateNaissance).trim());
  return numberOr(input.age, fallback);
}

/** The patient's own value unless the consultation brings a new one. */
function refreshed<T>(given: unknown, own: T): T {
  return hasValue(given) ? (given as T) : own;
}

function refreshPatient(patient: Patient, input: ConsultationInput): Patient {
  const next = { id: patient.id, nom: patient.nom, prenom: patient.prenom, age: ageOf(input, patient.age || 0) } as Patient;
  const dateNaissance = refreshed(input.dateNaissance, patient.dateNaissance);
  if (dateNaissance !== undefined) next.dateNaissance = dateNaissance;
  const priseEnChargePar = refreshed(input.priseEnChargePar, patient.priseEnChargePar);
  if (priseEnChargePar !== undefined) next.priseEnChargePar = priseEnChargePar;
  next.sexe = hasValue(input.sexe) ? sexeOf(input.sexe) : patient.sexe;
  next.telephone = refreshed(input.telephone, patient.telephone);
  next.adresse = refreshed(input.adresse, patient.adresse);
  next.antecedents = refreshed(input.observations, patient.antecedents);
  if (patient.accompagnant !== undefined) next.accompagnant = patient.accompagnant;
  const maladie = refreshed(input.traitements, patient.maladie);
  if (maladie !== undefined) next.maladie = maladie;
  next.preuves = patient.preuves;
  next.dateInscription = patient.dateInscription;
  return next;
}

function newPatient(input: ConsultationInput): Patient {
  const { nom, prenom } = splitPatientName(asText(input.patientNom));
  const patient: Patient = { id: newId(), nom, prenom, age: ageOf(input, 0) } as Patient;
  if (hasValue(input.dateNaissance)) patient.dateNaissance = asText(input.dateNaissance).trim();
  if (hasValue(input.priseEnChargePar)) patient.priseEnChargePar = asText(input.priseEnChargePar).trim();
  patient.sexe = sexeOf(input.sexe);
  patient.telephone = hasValue(input.telephone) ? asText(input.telephone) : "";
  patient.adresse = hasValue(input.adresse) ? asText(input.adresse) : "";
  patient.antecedents = hasValue(input.observations) ? asText(input.observations) : "";
  patient.maladie = hasValue(input.traitements) ? asText(input.traitements) : "";
  patient.preuves = [];
  patient.dateInscription = todayIso();
  return patient;
}

// The normalised "nom prenom" and `nom` of each read patient, worked out once: a read record never changes.
const IDENTITIES = new WeakMap<Patient, readonly [string, string]>();

function identitiesOf(patient: Patient): readonly [string, string] {
  let known = IDENTITIES.get(patient);
  if (!known) {
    known = [normalizeIdentity(`${patient.nom} ${patient.prenom}`), normalizeIdentity(patient.nom)];
    if (Object.isFrozen(patient)) IDENTITIES.set(patient, known);
  }
  return known;
}

/**
 * The patient of a consultation: matched by id, else by normalised "nom prenom"
 * or `nom` alone, and refreshed; otherwise registered (appended). A blank name
 * touches no patient and gives the input's own `patientId`.
 */
export function findOrCreatePatient(db: ClinicDatabase, input: ConsultationInput): string | undefined {
  const wanted = normalizeIdentity(asText(input.patientNom));
  const givenId = isMissing(input.patientId) ? undefined : asText(input.patientId);
  if (wanted === "") return givenId;

  const found =
    (givenId === undefined ? undefined : db.patients.find((patient) => patient.id === givenId)) ??
    db.patients.find((patient) => identitiesOf(patient).includes(wanted));
  if (found) {
    db.patients = replaced(db.patients, found, refreshPatient(found, input));
    return found.id;
  }
  const patient = newPatient(input);
  db.patients = [...db.patients, patient];
  return patient.id;
}

/** A handed-out line completed from the medication it names. */
export function resolveGivenMedication(db: ClinicDatabase, line: GivenMedicationInput): GivenMedication {
  const medicationId = textOr(line.medicationId, "");
  const medication = db.medications.find((candidate) => candidate.id === medicationId);
  const resolved: GivenMedication = {
    id: isMissing(line.id) ? newId() : asText(line.id),
    medicationId,
    nom: asText(firstPresent(line.nom, medication?.nom) ?? DEFAULT_MEDICATION_NAME),
    quantite: Math.max(numberOr(line.quantite, 0), 0),
    uniteVente: asText(firstPresent(line.uniteVente, medication?.uniteVente) ?? DEFAULT_UNIT),
  };
  setOptional(resolved, "posologie", asText(line.posologie).trim());
  setOptional(resolved, "observation", asText(line.observation).trim());
  return resolved;
}

/** Puts the movement first in the log, under a new id unless it brings its own. */
export function pushStockMovement(db: ClinicDatabase, movement: NewStockMovement): void {
  putFirst(db, "stockMovements", [{ id: newId(), ...movement }]);
}
