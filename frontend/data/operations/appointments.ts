// Planned visits: first appointments booked by hand, follow-ups planned by
// consultations. A cancelled appointment leaves a cancellation record.
import type { Appointment, AppointmentType, Consultation } from "../document/model";
import { recordOf } from "../document/records";
import { newId } from "../document/rules";
import { asText, compareLocale, isMissing } from "../document/values";
import { putFirst, readDatabase, readDatabaseWith } from "../store/database";
import { findOrRefuse, mutate } from "./mutate";

export const APPOINTMENT_NOT_FOUND = "Rendez-vous introuvable.";

export interface AppointmentInput {
  patientNom: string;
  date: string;
  heure: string;
  type?: AppointmentType;
  patientId?: string;
}

/** What stays of a cancelled appointment in the consultation list, written as a read gives it back. */
export function cancellationRecord(appointment: Appointment): Consultation {
  const kind = appointment.type === "suivi" ? "de suivi" : "premier";
  return recordOf<Consultation>({
    id: newId(),
    patientId: appointment.patientId,
    patientNom: appointment.patientNom,
    appointmentId: appointment.id,
    date: appointment.date,
    age: 0,
    sexe: "M",
    telephone: "",
    adresse: "",
    traitements: "Rendez-vous annulé",
    ordonnance: "",
    montant: 0,
    observations: `Rendez-vous ${kind} annulé à ${appointment.heure}.`,
    // A cancelled visit has none of the details of a visit.
    dateNaissance: undefined,
    priseEnChargePar: undefined,
    prochainRendezVousDate: undefined,
    prochainRendezVousHeure: undefined,
    poids: undefined,
    tailleCm: undefined,
    imcManuel: undefined,
    spo2: undefined,
    fc: undefined,
    tensionArterielleDroite: undefined,
    tensionArterielleGauche: undefined,
    parametreLibre: undefined,
    tdr: undefined,
    statut: "Annuler",
    imcAuto: 0,
    medicamentsDonnes: [],
  });
}

export const appointmentOperations = {
  /** By date and time ascending, as the read sorts them. */
  async getAppointments(): Promise<Appointment[]> {
    return (await readDatabaseWith("appointments")).appointments;
  },

  async getAppointmentsByDate(date: string): Promise<Appointment[]> {
    return readDatabase()
      .appointments.filter((appointment) => appointment.date === date)
      .sort((a, b) => compareLocale(a.heure, b.heure));
  },

  async getAppointmentById(id: string): Promise<Appointment | null> {
    return readDatabase().appointments.find((appointment) => appointment.id === id) ?? null;
  },

  /** Checks nothing: the appointments screen validates the name, date and time. */
  async addAppointment(input: AppointmentInput): Promise<Appointment> {
    const appointment = recordOf<Appointment>({
      id: newId(),
      patientId: isMissing(input.patientId) ? undefined : input.patientId,
      patientNom: asText(input.patientNom).trim(),
      date: input.date,
      heure: input.heure,
      type: input.type || "premier",
    });
    return mutate((db) => {
      db.appointments = [...db.appointments, appointment];
      return appointment;
    });
  },

  async deleteAppointment(id: string): Promise<true> {
    return mutate((db) => {
      db.appointments = db.appointments.filter((appointment) => appointment.id !== id);
      return true;
    });
  },

  /** Removes the appointment and puts its cancellation record first in the history. */
  async cancelAppointment(id: string): Promise<true> {
    return mutate((db) => {
      const appointment = findOrRefuse(db.appointments, id, APPOINTMENT_NOT_FOUND);
      db.appointments = db.appointments.filter((candidate) => candidate.id !== id);
      putFirst(db, "consultations", [cancellationRecord(appointment)]);
      return true;
    });
  },
};
