// The patient registry. Patients are registered by consultations; these
// operations list them, import their documents and remove them.
import { readDatabase, writeDatabase } from "../store/database";
import type { Patient, PatientFile } from "../document/model";
import { ageFromBirthDate, newId, todayIso } from "../document/rules";
import { asText, isMissing, numberOr } from "../document/values";

export const PATIENT_NOT_FOUND = "Patient introuvable";

export type PatientInput = Partial<Omit<Patient, "id">> & Record<string, unknown>;

export const patientOperations = {
  /** Every patient by "nom prenom", locale-aware; equal names keep their stored order. */
  async getPatients(): Promise<Patient[]> {
    const { patients } = readDatabase();
    const label = (patient: Patient) => `${patient.nom} ${patient.prenom}`;
    return patients.sort((a, b) => label(a).localeCompare(label(b)));
  },

  async addPatient(input: PatientInput): Promise<Patient> {
    const db = readDatabase();
    const { id: _ignored, ...fields } = input;
    const record = { id: newId(), ...fields } as Patient;
    const dateNaissance = asText(input.dateNaissance).trim();
    if (dateNaissance) record.dateNaissance = dateNaissance;
    else delete record.dateNaissance;
    record.age = dateNaissance ? ageFromBirthDate(dateNaissance) : numberOr(input.age, 0);
    record.dateInscription = todayIso();
    record.preuves = Array.isArray(input.preuves) ? input.preuves : [];
    db.patients.push(record);
    writeDatabase(db);
    return record;
  },

  async updatePatient(id: string, changes: Partial<Patient>): Promise<Patient> {
    const db = readDatabase();
    const patient = db.patients.find((candidate) => candidate.id === id);
    if (!patient) throw new Error(PATIENT_NOT_FOUND);
    Object.assign(patient, changes);
    if (!isMissing(patient.dateNaissance)) patient.age = ageFromBirthDate(patient.dateNaissance);
    writeDatabase(db);
    return patient;
  },

  /** Their consultations, appointments and payment records stay, under the patient's name. */
  async deletePatients(ids: readonly string[]): Promise<true> {
    const db = readDatabase();
    const removed = new Set(ids);
    db.patients = db.patients.filter((patient) => !removed.has(patient.id));
    writeDatabase(db);
    return true;
  },

  /** Stores the file record exactly as the caller built it. */
  async addPatientFile(patientId: string, file: PatientFile): Promise<PatientFile> {
    const db = readDatabase();
    const patient = db.patients.find((candidate) => candidate.id === patientId);
    if (!patient) throw new Error(PATIENT_NOT_FOUND);
    patient.preuves = [...(Array.isArray(patient.preuves) ? patient.preuves : []), file];
    writeDatabase(db);
    return file;
  },
};
