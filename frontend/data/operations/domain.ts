// Domain rules shared by the clinic operations. Each works on the draft of
// `mutate` and stores nothing; a changed record takes the place of the one read.
import type { ClinicDatabase, Consultation, GivenMedication, Patient } from "../document/model";
import { ageFromBirthDate, newId, normalizeIdentity, todayIso, type NewStockMovement } from "../document/rules";
import { sexeOf } from "../document/normalizers";
import { DEFAULT_MEDICATION_NAME, DEFAULT_UNIT } from "../document/texts";
import { recordOf } from "../document/records";
import { asText, firstPresent, hasValue, isMissing, numberOr, textOr, trimmedText } from "../document/values";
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
function refreshed<T>(given: T | undefined, own: T): T {
  return given !== undefined && hasValue(given) ? given : own;
}

/** A text of the consultation, when it brings one; else left out. */
const givenText = (value: unknown): string | undefined => (hasValue(value) ? asText(value) : undefined);

function refreshPatient(patient: Patient, input: ConsultationInput): Patient {
  return recordOf<Patient>({
    id: patient.id,
    nom: patient.nom,
    prenom: patient.prenom,
    age: ageOf(input, patient.age || 0),
    dateNaissance: refreshed(input.dateNaissance, patient.dateNaissance),
    priseEnChargePar: refreshed(input.priseEnChargePar, patient.priseEnChargePar),
    sexe: hasValue(input.sexe) ? sexeOf(input.sexe) : patient.sexe,
    telephone: refreshed(input.telephone, patient.telephone),
    adresse: refreshed(input.adresse, patient.adresse),
    antecedents: refreshed(input.observations, patient.antecedents),
    accompagnant: patient.accompagnant,
    maladie: refreshed(input.traitements, patient.maladie),
    preuves: patient.preuves,
    dateInscription: patient.dateInscription,
  });
}

function newPatient(input: ConsultationInput): Patient {
  const { nom, prenom } = splitPatientName(asText(input.patientNom));
  return recordOf<Patient>({
    id: newId(),
    nom,
    prenom,
    age: ageOf(input, 0),
    dateNaissance: givenText(input.dateNaissance)?.trim(),
    priseEnChargePar: givenText(input.priseEnChargePar)?.trim(),
    sexe: sexeOf(input.sexe),
    telephone: givenText(input.telephone) ?? "",
    adresse: givenText(input.adresse) ?? "",
    antecedents: givenText(input.observations) ?? "",
    accompagnant: undefined,
    // Written even when empty: the read leaves it out.
    maladie: givenText(input.traitements) ?? "",
    preuves: [],
    dateInscription: todayIso(),
  });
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
  return recordOf<GivenMedication>({
    id: isMissing(line.id) ? newId() : asText(line.id),
    medicationId,
    nom: asText(firstPresent(line.nom, medication?.nom) ?? DEFAULT_MEDICATION_NAME),
    quantite: Math.max(numberOr(line.quantite, 0), 0),
    uniteVente: asText(firstPresent(line.uniteVente, medication?.uniteVente) ?? DEFAULT_UNIT),
    posologie: trimmedText(line.posologie),
    observation: trimmedText(line.observation),
  });
}

/** Puts the movement first in the log, under a new id unless it brings its own. */
export function pushStockMovement(db: ClinicDatabase, movement: NewStockMovement): void {
  putFirst(db, "stockMovements", [{ id: newId(), ...movement }]);
}
