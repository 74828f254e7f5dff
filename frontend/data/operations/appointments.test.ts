import { describe, expect, test } from "vitest";
import { ClinicApi } from "../clinicApi";
import type { Appointment, Patient } from "../document/model";
import { readDatabase } from "../store/database";
import { expectRefusedWithoutWrite, seed, stored } from "./operations.testkit";

const appointment = (id: string, date: string, heure: string, type: Appointment["type"] = "premier", more: Partial<Appointment> = {}): Appointment => ({
  id,
  patientNom: `Patient ${id}`,
  date,
  heure,
  type,
  ...more,
});

const PATIENT: Patient = {
  id: "p1",
  nom: "Rakoto",
  prenom: "Jean",
  age: 30,
  sexe: "M",
  telephone: "034",
  adresse: "",
  antecedents: "",
  preuves: [],
  dateInscription: "2024-01-02",
};

describe("addAppointment", () => {
  test("appends the appointment after an older one of the same date and time, in the stored key order", async () => {
    seed({ appointments: [appointment("a1", "2026-03-05", "09:00")] });
    const added = await ClinicApi.addAppointment({ patientNom: "  Rasoa Marie ", date: "2026-03-05", heure: "09:00", patientId: "p7" });
    expect(added).toEqual({ id: added.id, patientId: "p7", patientNom: "Rasoa Marie", date: "2026-03-05", heure: "09:00", type: "premier" });
    expect(Object.keys(added)).toEqual(["id", "patientId", "patientNom", "date", "heure", "type"]);
    expect((await ClinicApi.getAppointments()).map((found) => found.id)).toEqual(["a1", added.id]);
  });

  test("keeps a given type and leaves out a missing patient id", async () => {
    seed({ appointments: [] });
    const added = await ClinicApi.addAppointment({ patientNom: "X", date: "2026-03-05", heure: "10:00", type: "suivi" });
    expect(added.type).toBe("suivi");
    expect("patientId" in stored().appointments[0]).toBe(false);
  });
});

describe("reading appointments", () => {
  const planned = [
    appointment("late", "2026-03-05", "14:00"),
    appointment("other", "2026-03-06", "08:00"),
    appointment("early", "2026-03-05", "08:30", "suivi"),
  ];

  test("getAppointments orders by date and time; getAppointmentsByDate keeps one day by time", async () => {
    seed({ appointments: planned });
    expect((await ClinicApi.getAppointments()).map((found) => found.id)).toEqual(["early", "late", "other"]);
    expect((await ClinicApi.getAppointmentsByDate("2026-03-05")).map((found) => found.id)).toEqual(["early", "late"]);
    expect(await ClinicApi.getAppointmentsByDate("2026-03-07")).toEqual([]);
  });

  test("getAppointmentById answers the appointment or null", async () => {
    seed({ appointments: planned });
    expect((await ClinicApi.getAppointmentById("other"))?.date).toBe("2026-03-06");
    expect(await ClinicApi.getAppointmentById("none")).toBeNull();
  });
});

describe("deleteAppointment", () => {
  test("removes the appointment and leaves nothing in its place; an unknown id removes nothing", async () => {
    seed({ appointments: [appointment("a1", "2026-03-05", "09:00"), appointment("a2", "2026-03-05", "10:00")], consultations: [] });
    await expect(ClinicApi.deleteAppointment("a1")).resolves.toBe(true);
    await expect(ClinicApi.deleteAppointment("zz")).resolves.toBe(true);
    expect(stored().appointments.map((found) => found.id)).toEqual(["a2"]);
    expect(stored().consultations).toEqual([]);
  });
});

describe("cancelAppointment", () => {
  test.each([
    ["a follow-up", "suivi", "14:30", "Rendez-vous de suivi annulé à 14:30."],
    ["a first appointment", "premier", "09:15", "Rendez-vous premier annulé à 09:15."],
  ] as const)("leaves a cancellation record of %s on the appointment's day", async (_case, type, heure, observations) => {
    seed({
      patients: [PATIENT],
      appointments: [appointment("a1", "2026-02-10", heure, type, { patientId: "p1", patientNom: "Rakoto Jean" })],
      consultations: [{ id: "old", patientNom: "Rakoto Jean", date: "2026-02-10", statut: "Consulté", prochainRendezVousDate: "2026-02-10" }],
    });
    await expect(ClinicApi.cancelAppointment("a1")).resolves.toBe(true);
    const db = stored();
    expect(db.appointments).toEqual([]);
    const [record, earlier] = db.consultations;
    expect(record).toEqual({
      id: record.id,
      patientId: "p1",
      patientNom: "Rakoto Jean",
      appointmentId: "a1",
      date: "2026-02-10",
      age: 0,
      sexe: "M",
      telephone: "",
      adresse: "",
      traitements: "Rendez-vous annulé",
      ordonnance: "",
      montant: 0,
      observations,
      statut: "Annuler",
      imcAuto: 0,
      medicamentsDonnes: [],
    });
    // As a read gives it back, so the held document and a read of the saved text agree.
    expect(Object.keys(record)).toEqual([
      "id", "patientId", "patientNom", "appointmentId", "date", "age", "sexe", "telephone", "adresse", "traitements", "ordonnance", "montant", "observations", "statut", "imcAuto", "medicamentsDonnes",
    ]);
    expect(JSON.stringify(readDatabase().consultations.find((consultation) => consultation.id === record.id))).toBe(JSON.stringify(record));
    // The earlier visit that planned it keeps its next-visit date; the patient is untouched.
    expect(earlier.prochainRendezVousDate).toBe("2026-02-10");
    expect(db.patients).toEqual([PATIENT]);
    // Read back, it carries an empty list of medications.
    expect((await ClinicApi.getConsultations())[0].medicamentsDonnes).toEqual([]);
  });

  test("an appointment without a patient id leaves none on its record", async () => {
    seed({ appointments: [appointment("a1", "2026-02-10", "09:00")], consultations: [] });
    await ClinicApi.cancelAppointment("a1");
    expect("patientId" in stored().consultations[0]).toBe(false);
  });

  test("refuses an unknown appointment and writes nothing", async () => {
    seed({ appointments: [appointment("a1", "2026-02-10", "09:00")] });
    await expectRefusedWithoutWrite(() => ClinicApi.cancelAppointment("zz"), "Rendez-vous introuvable.");
  });
});
