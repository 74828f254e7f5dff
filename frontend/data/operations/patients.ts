// The patient registry. Patients are registered by consultations; these
// operations list them, import their documents and remove them.
import type { Patient, PatientFile } from "../document/model";
import { completedOnRead, overStoredKeys, type PartlyWritten } from "../document/records";
import { ageFromBirthDate, newId, todayIso } from "../document/rules";
import { compareLocale, isMissing, listOf, numberOr, trimmedText } from "../document/values";
import { readDatabaseWith } from "../store/database";
import { findOrRefuse, mutate, replaced } from "./mutate";

export const PATIENT_NOT_FOUND = "Patient introuvable";

export type PatientInput = Partial<Omit<Patient, "id">> & Record<string, unknown>;

/** The fields `addPatient` stores as given (or not at all): the read rule completes them. */
type GivenField = "nom" | "prenom" | "priseEnChargePar" | "sexe" | "telephone" | "adresse" | "antecedents" | "accompagnant" | "maladie";

const label = (patient: Patient) => `${patient.nom} ${patient.prenom}`;

export const patientOperations = {
  /** Every patient by "nom prenom", locale-aware; equal names keep their stored order. */
  async getPatients(): Promise<Patient[]> {
    const { patients } = await readDatabaseWith("patients");
    // Each label made once: a comparison then costs the collation alone.
    const labelled = patients.map((patient) => ({ patient, label: label(patient) }));
    labelled.sort((a, b) => compareLocale(a.label, b.label));
    return labelled.map(({ patient }) => patient);
  },

  async addPatient(input: PatientInput): Promise<Patient> {
    return mutate((db) => {
      const { id: _replaced, ...given } = input;
      const id = newId();
      const dateNaissance = trimmedText(input.dateNaissance);
      // The new id first, then every given key in its place, the operation's own fields set over them.
      const written: PartlyWritten<Patient, GivenField> = overStoredKeys<Omit<Patient, GivenField>>(
        { id, ...given },
        {
          id,
          dateNaissance,
          age: dateNaissance ? ageFromBirthDate(dateNaissance) : numberOr(input.age, 0),
          dateInscription: todayIso(),
          preuves: listOf(input.preuves),
        },
      );
      const record = completedOnRead<Patient, GivenField>(written);
      db.patients = [...db.patients, record];
      return record;
    });
  },

  async updatePatient(id: string, changes: Partial<Patient>): Promise<Patient> {
    return mutate((db) => {
      const patient = findOrRefuse(db.patients, id, PATIENT_NOT_FOUND);
      const updated = { ...patient, ...changes };
      if (!isMissing(updated.dateNaissance)) updated.age = ageFromBirthDate(updated.dateNaissance);
      db.patients = replaced(db.patients, patient, updated);
      return updated;
    });
  },

  /** Their consultations, appointments and payment records stay, under the patient's name. */
  async deletePatients(ids: readonly string[]): Promise<true> {
    return mutate((db) => {
      const removed = new Set(ids);
      db.patients = db.patients.filter((patient) => !removed.has(patient.id));
      return true;
    });
  },

  /** Stores the file record exactly as the caller built it. */
  async addPatientFile(patientId: string, file: PatientFile): Promise<PatientFile> {
    return mutate((db) => {
      const patient = findOrRefuse(db.patients, patientId, PATIENT_NOT_FOUND);
      db.patients = replaced(db.patients, patient, { ...patient, preuves: [...listOf(patient.preuves), file] });
      return file;
    });
  },
};
