import { afterEach, describe, expect, test, vi } from "vitest";
import { ClinicApi } from "../clinicApi";
import type { Appointment, AppState, Medication, Patient } from "../document/model";
import { todayIso } from "../document/rules";
import { readDatabase } from "../store/database";
import { ensureInitialized, resetStoreForTests, snapshotState } from "../store/store";
import { expectRefusedWithoutWrite, seed, stored } from "./operations.testkit";

const PARA: Medication = {
  id: "para",
  nom: "Paracétamol 500mg",
  categorie: "Antalgique",
  stock: 10,
  uniteStock: "plaquette",
  uniteVente: "comprimé",
  unitesParConditionnement: 10,
  prixAchat: 300,
  prixVente: 500,
  dateExpiration: "2027-12-31",
};
const AMOX: Medication = { ...PARA, id: "amox", nom: "Amoxicilline 1g", categorie: "Antibiotique", stock: 5, uniteVente: "gélule" };
const PLANNED: Appointment = { id: "rdv1", patientNom: "Rakoto Jean", date: "2026-03-05", heure: "09:00", type: "premier" };
const RAKOTO: Patient = {
  id: "p1",
  nom: "Rakoto",
  prenom: "Jean",
  age: 40,
  sexe: "M",
  telephone: "034 11 222 33",
  adresse: "Ampefiloha",
  antecedents: "Asthme",
  preuves: [],
  dateInscription: "2024-01-02",
};

function seedClinic(extra: { patients?: Patient[]; medications?: Medication[] } = {}) {
  seed({
    patients: extra.patients ?? [],
    appointments: [PLANNED],
    consultations: [],
    medications: extra.medications ?? [PARA, AMOX],
    stockMovements: [],
    payments: [],
  });
}

const line = (medicationId: string, quantite: unknown, more: Record<string, unknown> = {}) => ({
  id: `l-${medicationId}-${String(quantite)}`,
  medicationId,
  nom: medicationId === "para" ? PARA.nom : medicationId === "amox" ? AMOX.nom : "Ancien sirop",
  quantite,
  ...more,
});

const stockOf = (id: string) => stored().medications.find((medication) => medication.id === id)?.stock;

afterEach(() => {
  delete window.__TESSAROUNE__;
  resetStoreForTests();
});

describe("addConsultation", () => {
  test("stores the patient, the visit, the stock taken, the payment record and the follow-up in one write", async () => {
    seedClinic();
    const today = todayIso();
    const written = await ClinicApi.addConsultation({
      patientNom: "  Rakoto   Jean  Marc ",
      appointmentId: "rdv1",
      date: "2020-01-01",
      sexe: "M",
      telephone: "034 00 111 22",
      traitements: "Paludisme",
      observations: "Fièvre depuis 3 jours",
      montant: 15000,
      poids: 70,
      tailleCm: 175,
      prochainRendezVousDate: "2026-04-01",
      medicamentsDonnes: [
        line("para", 3, { posologie: " 1 cp matin et soir " }),
        line("amox", 5, { nom: "", uniteVente: "" }),
      ],
    });

    const db = stored();
    expect(db.patients).toHaveLength(1);
    const patient = db.patients[0];
    expect(patient).toMatchObject({ nom: "Rakoto", prenom: "Jean Marc", maladie: "Paludisme", antecedents: "Fièvre depuis 3 jours" });
    expect(written).toMatchObject({ patientId: patient.id, patientNom: "Rakoto   Jean  Marc", statut: "Consulté", imcAuto: 22.86 });

    expect(db.consultations.map((consultation) => consultation.id)).toEqual([written.id]);
    expect(db.consultations[0]).toEqual(written);
    // Missing name and unit are taken from the medication.
    expect(written.medicamentsDonnes).toEqual([
      { id: "l-para-3", medicationId: "para", nom: PARA.nom, quantite: 3, uniteVente: "comprimé", posologie: "1 cp matin et soir" },
      { id: "l-amox-5", medicationId: "amox", nom: AMOX.nom, quantite: 5, uniteVente: "gélule" },
    ]);

    expect(stockOf("para")).toBe(7);
    expect(stockOf("amox")).toBe(0);
    for (const medication of db.medications) expect(medication.lastStockUpdate).toBe(today);
    // Lines A then B: B's movement stands first, both dated today whatever the visit's date.
    expect(db.stockMovements.map(({ id: _id, ...movement }) => movement)).toEqual([
      {
        medicationId: "amox",
        medicationNom: AMOX.nom,
        date: today,
        type: "SORTIE",
        quantite: 5,
        stockApres: 0,
        source: "Consultation",
        patientNom: written.patientNom,
        observation: "Médicament délivré au patient",
      },
      {
        medicationId: "para",
        medicationNom: PARA.nom,
        date: today,
        type: "SORTIE",
        quantite: 3,
        stockApres: 7,
        source: "Consultation",
        patientNom: written.patientNom,
        observation: "1 cp matin et soir",
      },
    ]);

    expect(db.payments).toHaveLength(1);
    expect(db.payments[0]).toEqual({
      id: db.payments[0].id,
      consultationId: written.id,
      patientNom: written.patientNom,
      dateCreation: today,
      montantDu: 15000,
      montantPaye: 0,
      montantRestant: 15000,
      statut: "Dette",
      datesPrevues: [],
      paiements: [],
      observations: "Montant issu de la consultation",
      origine: "Consultation",
    });

    // The planned appointment is consumed; the follow-up is appended at 08:00.
    expect(db.appointments).toEqual([
      { id: db.appointments[0].id, patientId: patient.id, patientNom: written.patientNom, date: "2026-04-01", heure: "08:00", type: "suivi" },
    ]);
    expect(Object.keys(db.appointments[0])).toEqual(["id", "patientId", "patientNom", "date", "heure", "type"]);
    expect(written.prochainRendezVousHeure).toBe("08:00");
  });

  test("keeps the input's keys in order and sets the operation's own after them", async () => {
    seedClinic();
    const written = await ClinicApi.addConsultation({
      date: "2026-03-05",
      patientNom: "Rasoa",
      extraNote: "gardée",
      montant: 0,
      imcAuto: 99,
      statut: "Annuler",
    });
    expect(Object.keys(written)).toEqual([
      "date",
      "patientNom",
      "extraNote",
      "montant",
      "imcAuto",
      "statut",
      "id",
      "patientId",
      "age",
      "sexe",
      "medicamentsDonnes",
    ]);
    expect(written).toMatchObject({ extraNote: "gardée", imcAuto: 0, statut: "Consulté", age: 0, sexe: "M", medicamentsDonnes: [] });
  });

  test.each([
    ["a medication that no longer exists", [line("para", 2), line("gone", 1)], "Médicament introuvable : Ancien sirop"],
    [
      "one unit more than the stock",
      [line("para", 11)],
      "Stock insuffisant pour Paracétamol 500mg. Stock disponible : 10 comprimé.",
    ],
    [
      "the first refused line, later ones unexamined",
      [line("amox", 6), line("gone", 1)],
      "Stock insuffisant pour Amoxicilline 1g. Stock disponible : 5 gélule.",
    ],
  ])("refuses %s and stores nothing at all", async (_case, medicamentsDonnes, message) => {
    seedClinic();
    await expectRefusedWithoutWrite(
      () =>
        ClinicApi.addConsultation({
          patientNom: "Nouveau Patient",
          appointmentId: "rdv1",
          montant: 5000,
          prochainRendezVousDate: "2026-04-01",
          medicamentsDonnes,
        }),
      message,
    );
    const db = stored();
    expect(db.patients).toEqual([]);
    expect(db.appointments).toEqual([PLANNED]);
  });

  test("the stock message names the default unit when the medication has none", async () => {
    seedClinic({ medications: [{ ...PARA, uniteVente: "" }] });
    await expectRefusedWithoutWrite(
      () => ClinicApi.addConsultation({ patientNom: "X", medicamentsDonnes: [line("para", 11)] }),
      "Stock insuffisant pour Paracétamol 500mg. Stock disponible : 10 unité.",
    );
  });

  test("a refusal with the host sends no save and leaves the held document as it was", async () => {
    const document = {
      db: { patients: [], appointments: [PLANNED], medications: [PARA], consultations: [], stockMovements: [], payments: [] },
      users: [],
      session: null,
    };
    const invoke = vi.fn(async (command: string) => (command === "load_app_state" ? JSON.stringify(document) : null));
    window.__TESSAROUNE__ = { invoke };
    resetStoreForTests();
    await ensureInitialized();
    invoke.mockClear();
    // Every list read, so that the snapshot shows each as read, as a refused operation leaves it.
    void Object.values(readDatabase());
    const before = JSON.stringify(snapshotState());

    await expectRefusedWithoutWrite(
      () =>
        ClinicApi.addConsultation({
          patientNom: "Nouveau Patient",
          appointmentId: "rdv1",
          montant: 5000,
          medicamentsDonnes: [line("para", 11)],
        }),
      "Stock insuffisant pour Paracétamol 500mg. Stock disponible : 10 comprimé.",
    );
    expect(invoke).not.toHaveBeenCalled();
    expect(JSON.stringify(snapshotState())).toBe(before);

    // The same visit within the stock is sent to the host once.
    await ClinicApi.addConsultation({ patientNom: "Nouveau Patient", appointmentId: "rdv1", medicamentsDonnes: [line("para", 10)] });
    await expect(ClinicApi.settleSaves()).resolves.toBe("");
    expect(invoke).toHaveBeenCalledTimes(1);
    const payload = JSON.parse((invoke.mock.calls[0] as unknown as [string, { payload: string }])[1].payload) as AppState;
    expect(payload.db.medications[0].stock).toBe(0);
    expect(payload.db.appointments).toEqual([]);
  });

  test("a quantity equal to the stock is accepted and leaves 0", async () => {
    seedClinic();
    await ClinicApi.addConsultation({ patientNom: "X", medicamentsDonnes: [line("para", 10)] });
    expect(stockOf("para")).toBe(0);
    expect(stored().stockMovements[0]).toMatchObject({ quantite: 10, stockApres: 0 });
  });

  test("two lines of one medication, each within the stock, are both taken and the stock stops at 0", async () => {
    seedClinic();
    await ClinicApi.addConsultation({ patientNom: "X", medicamentsDonnes: [line("para", 6), line("para", 7)] });
    expect(stockOf("para")).toBe(0);
    expect(stored().stockMovements.map((movement) => [movement.quantite, movement.stockApres])).toEqual([
      [7, 0],
      [6, 4],
    ]);
  });

  test.each([
    ["quantity 0", line("para", 0)],
    ["a negative quantity", line("para", -2)],
    ["an unreadable quantity", line("para", "beaucoup")],
    ["no medication id", line("", 2)],
    ["a medication id of 0", line("para", 2, { medicationId: 0 })],
    ["a medication id of false", line("para", 2, { medicationId: false })],
  ])("drops a line with %s and touches no stock", async (_case, dropped) => {
    seedClinic();
    const written = await ClinicApi.addConsultation({ patientNom: "X", medicamentsDonnes: [dropped, line("amox", 1)] });
    expect(written.medicamentsDonnes.map((given) => given.medicationId)).toEqual(["amox"]);
    expect(stockOf("para")).toBe(10);
    expect(stored().stockMovements).toHaveLength(1);
  });

  test.each([
    ["no amount", 0, 0],
    ["an amount", 2500, 1],
  ])("with %s opens the payment records it should", async (_case, montant, records) => {
    seedClinic();
    await ClinicApi.addConsultation({ patientNom: "X", montant });
    expect(stored().payments).toHaveLength(records);
  });

  test.each([
    ["no next visit", {}, undefined, undefined],
    ["a date without a time", { prochainRendezVousDate: "2026-05-02" }, "2026-05-02", "08:00"],
    ["a date and a time", { prochainRendezVousDate: "2026-05-02", prochainRendezVousHeure: "14:30" }, "2026-05-02", "14:30"],
    ["the older next-visit key", { nouveauRendezVousSuivi: "2026-06-10" }, "2026-06-10", "08:00"],
  ])("plans the follow-up from %s", async (_case, next, date, heure) => {
    seedClinic();
    const written = await ClinicApi.addConsultation({ patientNom: "Rakoto Jean", ...next });
    expect(written.prochainRendezVousDate).toBe(date);
    expect(written.prochainRendezVousHeure).toBe(heure);
    expect("prochainRendezVousHeure" in written).toBe(heure !== undefined);
    const followUps = stored().appointments.filter((appointment) => appointment.type === "suivi");
    expect(followUps.map((appointment) => [appointment.date, appointment.heure])).toEqual(date ? [[date, heure]] : []);
  });

  test.each([
    ["weight and height", { poids: 70, tailleCm: 175 }, { poids: 70, tailleCm: 175, imcAuto: 22.86 }, ["imcManuel"]],
    ["a manual index", { poids: 70, tailleCm: 175, imcManuel: 24 }, { imcManuel: 24 }, ["imcAuto"]],
    ["nothing measured", { poids: 0, tailleCm: "" }, { imcAuto: 0 }, ["poids", "tailleCm", "imcManuel"]],
  ])("records the body-mass index from %s", async (_case, measures, expected, absent) => {
    seedClinic();
    const written = await ClinicApi.addConsultation({ patientNom: "X", ...(measures as object) });
    expect(written).toMatchObject(expected);
    for (const key of absent) expect(key in written).toBe(false);
  });

  test.each([
    ["the registered patient's name when its id comes with it", { patientId: "p1" }, "Rakoto Jean", "p1"],
    ["the default name without an id", {}, "Patient non renseigné", undefined],
  ])("a blank name takes %s and touches no patient", async (_case, extra, patientNom, patientId) => {
    seedClinic({ patients: [RAKOTO] });
    const written = await ClinicApi.addConsultation({ patientNom: "   ", telephone: "000", ...extra });
    expect(written.patientNom).toBe(patientNom);
    expect(written.patientId).toBe(patientId);
    expect(stored().patients).toEqual([RAKOTO]);
  });

  test("an appointment id that matches nothing is no error", async () => {
    seedClinic();
    await ClinicApi.addConsultation({ patientNom: "X", appointmentId: "ailleurs" });
    expect(stored().appointments).toEqual([PLANNED]);
  });
});

describe("getConsultations and deleteConsultations", () => {
  test("deleting a consultation gives no stock back and leaves its movements, payment and follow-up", async () => {
    seedClinic();
    const written = await ClinicApi.addConsultation({
      patientNom: "X",
      montant: 1000,
      prochainRendezVousDate: "2026-04-01",
      medicamentsDonnes: [line("para", 4)],
    });
    await expect(ClinicApi.deleteConsultations([written.id, "inconnu"])).resolves.toBe(true);
    const db = stored();
    expect(db.consultations).toEqual([]);
    expect(stockOf("para")).toBe(6);
    expect(db.stockMovements).toHaveLength(1);
    expect(db.payments).toHaveLength(1);
    expect(db.appointments.some((appointment) => appointment.type === "suivi")).toBe(true);
  });

  test("lists the newest date first, the latest recorded first within a day", async () => {
    seedClinic();
    const first = await ClinicApi.addConsultation({ patientNom: "A", date: "2026-01-01" });
    const second = await ClinicApi.addConsultation({ patientNom: "B", date: "2026-01-01" });
    const newer = await ClinicApi.addConsultation({ patientNom: "C", date: "2026-02-01" });
    expect((await ClinicApi.getConsultations()).map((consultation) => consultation.id)).toEqual([newer.id, second.id, first.id]);
  });
});

describe("getLatestConsultationForPatient", () => {
  const visit = (id: string, date: string, patientNom: string, more: Record<string, unknown> = {}) => ({
    id,
    date,
    patientNom,
    statut: "Consulté",
    ...more,
  });

  test.each([
    ["the newest visit by normalised name", "  rakoto JEAN ", undefined, "v2"],
    ["past a newer cancellation record", "Rakoto Jean", undefined, "v2"],
    ["a visit under another name that carries the id", "Inconnu", "p9", "v3"],
    ["a newer visit under the same name with another id", "Rakoto Jean", "p9", "v2"],
    ["nothing", "Personne", undefined, null],
  ])("answers %s", async (_case, name, patientId, expected) => {
    seed({
      consultations: [
        visit("v1", "2026-01-01", "Rakoto Jean"),
        visit("c1", "2026-03-01", "Rakoto Jean", { statut: "Annuler" }),
        visit("v2", "2026-02-01", "Rakotò Jean", { patientId: "p1" }),
        visit("v3", "2026-01-15", "Autre Nom", { patientId: "p9" }),
      ],
    });
    const found = await ClinicApi.getLatestConsultationForPatient(name, patientId);
    expect(found?.id ?? null).toBe(expected);
  });

  test("answers null when the patient has only cancellation records", async () => {
    seed({ consultations: [visit("c1", "2026-03-01", "Rakoto Jean", { statut: "Annuler" })] });
    await expect(ClinicApi.getLatestConsultationForPatient("Rakoto Jean")).resolves.toBeNull();
  });
});
