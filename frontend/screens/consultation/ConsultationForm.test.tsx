import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { screen, waitFor, within } from "@testing-library/react";
import type { UserEvent } from "@testing-library/user-event";
import { ClinicApi } from "../../data/clinicApi";
import type { Appointment, ClinicDatabase, Consultation, Medication } from "../../data/document/model";
import { STORAGE_KEYS } from "../../data/store/browserStorage";
import { BlankPrescriptionPdf } from "../../print/blankPrescription";
import { ConsultationScreen } from "./ConsultationScreen";
import { dialogText, renderAt, seed, stored, where } from "../screen.testkit";

vi.mock("../../print/blankPrescription", () => ({ BlankPrescriptionPdf: vi.fn() }));

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(new Date("2026-03-10T09:00:00Z"));
});
afterEach(() => vi.useRealTimers());

const APPOINTMENTS: Appointment[] = [
  { id: "rdv1", patientNom: "RAKOTO Jean", date: "2026-03-10", heure: "09:00", type: "premier" },
  { id: "rdv2", patientNom: "Rasoa Hanta", date: "2026-03-10", heure: "10:00", type: "suivi" },
  { id: "rdv3", patientNom: "Nomeny Luc", date: "2026-03-10", heure: "11:00", type: "premier" },
];

const MEDICATIONS = [
  { id: "amox", nom: "Amoxicilline", categorie: "A", stock: 10, uniteStock: "boîte", uniteVente: "gélule", unitesParConditionnement: 1, prixAchat: 0, prixVente: 0, dateExpiration: "" },
  { id: "para", nom: "Paracétamol", categorie: "B", stock: 5, uniteStock: "boîte", uniteVente: "comprimé", unitesParConditionnement: 1, prixAchat: 0, prixVente: 0, dateExpiration: "" },
] as Medication[];

const previous = (values: Partial<Consultation>) =>
  ({ id: "p", date: "2026-01-05", age: 0, sexe: "M", telephone: "", adresse: "", traitements: "t", ordonnance: "o", montant: 0, observations: "", statut: "Consulté", ...values }) as Consultation;

const CONSULTATIONS = [
  // The newest record of Rasoa Hanta is a cancellation, which carries no details.
  previous({ id: "p-cancel", patientNom: "Rasoa Hanta", date: "2026-02-01", statut: "Annuler", traitements: "Rendez-vous annulé" }),
  previous({
    id: "p-rasoa", patientNom: "rasoa hanta", priseEnChargePar: "Mère", dateNaissance: "1990-05-20", age: 12, sexe: "F",
    telephone: "0341234567", adresse: "Lot II A", traitements: "jamais copié", poids: 60, spo2: 97,
  }),
  previous({ id: "p-nomeny", patientNom: "Nomeny Luc", age: 52, adresse: "Ivandry" }),
];

function open(path: string, db: Partial<ClinicDatabase> = {}) {
  seed({ appointments: APPOINTMENTS, consultations: CONSULTATIONS, medications: MEDICATIONS, ...db });
  return renderAt(path, [{ path: "/consultations", element: <ConsultationScreen /> }]);
}

const FORM_TITLE = "Nouvelle consultation · Fiche de renseignement patient";
const form = () => screen.queryByRole("dialog", { name: FORM_TITLE });
const inForm = () => within(form()!);
const field = (label: string) => inForm().getByLabelText<HTMLInputElement>(label);
const byName = (name: string) => form()!.querySelector<HTMLInputElement>(`[name="${name}"]`)!;
/** The birth date and the next visit's date. */
const dates = () => [field("Date de naissance"), field("Date")];
const patientValues = () =>
  ["patientNom", "priseEnChargePar", "dateNaissance", "age", "sexe", "telephone", "adresse"].map((name) => byName(name).value);

async function opened(path: string, db?: Partial<ClinicDatabase>) {
  const rendered = open(path, db);
  await waitFor(() => expect(form()).not.toBeNull());
  return rendered;
}

/** Types the required fields that an arrival leaves empty. */
async function fillRequired(user: UserEvent, values: { age?: string; montant?: string } = {}) {
  if (values.age !== "") await user.type(field("Age"), values.age ?? "34");
  await user.type(field("Adresse"), "Lot 12 Ambohijatovo");
  await user.type(field("Traitements"), "Paludisme simple");
  await user.type(field("Ordonnance"), "Artesunate 100 mg");
  await user.type(field("Montants"), values.montant ?? "15000");
}

describe("opening on arrival", () => {
  test("without a name or an appointment in the address the form stays closed", async () => {
    open("/consultations");
    await screen.findByText("Rasoa Hanta", { selector: "td" });
    expect(form()).toBeNull();
  });

  test("from a first appointment: the appointment's name only, sex M, next visit at 08:00, the name focused", async () => {
    await opened("/consultations?patientNom=Rakoto%20Jean&appointmentId=rdv1");
    expect(patientValues()).toEqual(["RAKOTO Jean", "", "", "", "M", "", ""]);
    expect(field("Nom et prénom du patient")).toHaveFocus();
    expect(byName("appointmentId").value).toBe("rdv1");
    expect(dates().map((d) => d.value)).toEqual(["", ""]);
    expect(byName("prochainRendezVousHeure").value).toBe("08:00");
    expect(field("Age")).not.toHaveAttribute("readonly");
  });

  test("an appointment that no longer exists leaves the address's name", async () => {
    await opened("/consultations?patientNom=Bako%20%26%20Fils&appointmentId=gone");
    expect(patientValues()).toEqual(["Bako & Fils", "", "", "", "M", "", ""]);
  });

  test.each([
    ["suivi=1 on a first appointment", "/consultations?patientNom=Rasoa%20Hanta&appointmentId=rdv3&suivi=1", "Nomeny Luc"],
    ["a follow-up appointment", "/consultations?patientNom=Rasoa%20Hanta&appointmentId=rdv2", "Rasoa Hanta"],
  ])("a follow-up (%s) copies the latest consultation's details, never its care", async (_case, path, looked) => {
    const latest = vi.spyOn(ClinicApi, "getLatestConsultationForPatient");
    await opened(path);
    expect(latest).toHaveBeenCalledWith(looked, undefined);
    if (looked === "Rasoa Hanta") {
      // 20 May 1990 is 35 years ago on 10 March 2026, whatever age the consultation stored.
      expect(patientValues()).toEqual(["rasoa hanta", "Mère", "1990-05-20", "35", "F", "0341234567", "Lot II A"]);
      expect(field("Age")).toHaveAttribute("readonly");
      expect(dates()[0].value).toBe("20/05/1990");
      expect([byName("poids").value, byName("spo2").value, byName("traitements").value]).toEqual(["", "", ""]);
    } else {
      expect(patientValues()).toEqual(["Nomeny Luc", "", "", "52", "M", "", "Ivandry"]);
      expect(field("Age")).not.toHaveAttribute("readonly");
    }
  });

  test("a follow-up without a previous consultation fills the name only", async () => {
    await opened("/consultations?patientNom=Hery%20Zo&suivi=1");
    expect(patientValues()).toEqual(["Hery Zo", "", "", "", "M", "", ""]);
  });
});

describe("the fields", () => {
  test("a birth date makes the age; emptied, the age stays and can be typed again", async () => {
    const { user } = await opened("/consultations?patientNom=Bako");
    await user.type(dates()[0], "01021990");
    expect(field("Age")).toHaveValue(36);
    expect(field("Age")).toHaveAttribute("readonly");
    await user.clear(dates()[0]);
    expect(field("Age")).toHaveValue(36);
    expect(field("Age")).not.toHaveAttribute("readonly");
    await user.clear(field("Age"));
    await user.type(field("Age"), "40");
    expect(field("Age")).toHaveValue(40);
  });

  test("the masks rewrite weight, manual BMI and blood pressures; the measures read once left", async () => {
    const { user } = await opened("/consultations?patientNom=Bako");
    const cases: [string, string, string, string][] = [
      // field, typed, shown while typing, shown once left
      ["Poids (kg)", "70,5", "70.5", "70.5"],
      ["Poids (kg)", "1234", "123", "123"],
      ["Poids (kg)", "70.50", "70.50", "70.5"],
      ["Poids (kg)", "070", "070", "70"],
      ["Poids (kg)", "0", "0", ""],
      ["IMC manuel (prioritaire)", "225,456", "22.45", "22.45"],
      ["Tension arterielle droite (mmHg)", "12080", "120/80", "120/80"],
      ["Tension arterielle gauche (mmHg)", "9060", "906/0", "906/0"],
    ];
    for (const [label, typed, whileTyping, left] of cases) {
      await user.clear(field(label));
      await user.type(field(label), typed);
      expect(field(label).value, `${label} ${typed}`).toBe(whileTyping);
      await user.tab();
      expect(field(label).value, `${label} ${typed} left`).toBe(left);
    }
  });

  test("the automatic BMI follows weight and height; a manual one takes over the summary", async () => {
    const { user } = await opened("/consultations?patientNom=Bako");
    const auto = () => inForm().getByText("IMC automatique").nextElementSibling!.textContent;
    const summary = () => inForm().getByText(/^IMC affiché dans l’historique/).textContent;
    expect([auto(), summary()]).toEqual(["-", "IMC affiché dans l’historique : -"]);
    expect(field("IMC manuel (prioritaire)")).not.toHaveAttribute("placeholder");
    await user.type(field("Poids (kg)"), "70");
    await user.type(field("Taille (cm)"), "175");
    expect([auto(), summary()]).toEqual(["22.86", "IMC affiché dans l’historique : 22.86 (calcul automatique)"]);
    expect(field("IMC manuel (prioritaire)")).toHaveAttribute("placeholder", "Auto : 22.86");
    await user.type(field("IMC manuel (prioritaire)"), "24,5");
    expect([auto(), summary()]).toEqual(["-", "IMC affiché dans l’historique : 24.5 (saisie manuelle)"]);
  });
});

describe("saving", () => {
  test("the main road: the record sent, the appointment consumed, the stock lowered, the new visit displayed", async () => {
    const add = vi.spyOn(ClinicApi, "addConsultation");
    const { user } = await opened("/consultations?patientNom=Rakoto%20Jean&appointmentId=rdv1");
    await fillRequired(user);
    // No height here: happy-dom takes 175 for a step mismatch of 0.1 (Chromium does not; the browser test types one).
    await user.type(field("Poids (kg)"), "70,5");
    await user.type(field("Tension arterielle droite (mmHg)"), "12080");
    await user.selectOptions(field("Médicament stock"), "amox");
    await user.clear(field("Quantité donnée"));
    await user.type(field("Quantité donnée"), "4");
    await user.type(field("Posologie"), "1 matin et soir");
    await user.click(inForm().getByRole("button", { name: "AJOUTER MÉDICAMENT" }));
    await user.type(dates()[1], "02042026");
    await user.clear(byName("prochainRendezVousHeure"));
    await user.type(byName("prochainRendezVousHeure"), "1030");
    await user.click(inForm().getByRole("button", { name: "ENREGISTRER" }));

    await waitFor(() => expect(form()).toBeNull());
    expect(add).toHaveBeenCalledTimes(1);
    expect(add.mock.calls[0][0]).toEqual({
      patientNom: "RAKOTO Jean", appointmentId: "rdv1", date: "2026-03-10", age: 34, sexe: "M", adresse: "Lot 12 Ambohijatovo",
      traitements: "Paludisme simple", ordonnance: "Artesunate 100 mg", montant: 15000,
      prochainRendezVousDate: "2026-04-02", prochainRendezVousHeure: "10:30", poids: 70.5, tensionArterielleDroite: "120/80",
      medicamentsDonnes: [{ id: expect.any(String), medicationId: "amox", nom: "Amoxicilline", quantite: 4, uniteVente: "gélule", posologie: "1 matin et soir" }],
    });
    const db = stored();
    expect(db.appointments.map((a) => [a.patientNom, a.date, a.heure, a.type])).toEqual([
      ["Rasoa Hanta", "2026-03-10", "10:00", "suivi"],
      ["Nomeny Luc", "2026-03-10", "11:00", "premier"],
      ["RAKOTO Jean", "2026-04-02", "10:30", "suivi"],
    ]);
    expect(db.medications.find((m) => m.id === "amox")!.stock).toBe(6);
    // The new visit is first, selected and displayed; the address keeps its query.
    const newest = screen.getByRole("table").querySelector<HTMLElement>("tbody tr")!;
    expect(newest).toHaveAttribute("aria-selected", "true");
    expect(within(newest).getByText("RAKOTO Jean")).toBeInTheDocument();
    expect(screen.getByRole("region", { name: "Fiche de renseignement patient" })).toHaveTextContent("Paludisme simple");
    expect(where()).toBe("/consultations?patientNom=Rakoto%20Jean&appointmentId=rdv1");
    expect(dialogText()).toBeNull();
  });

  test("an emptied next-visit time sends 08:00 with a date; a refused stock line keeps everything typed", async () => {
    const { user } = await opened("/consultations?patientNom=Bako");
    await fillRequired(user, { montant: "0" });
    await user.selectOptions(field("Médicament stock"), "para");
    await user.clear(field("Quantité donnée"));
    await user.type(field("Quantité donnée"), "5");
    await user.click(inForm().getByRole("button", { name: "AJOUTER MÉDICAMENT" }));
    await user.type(dates()[1], "02042026");
    await user.clear(byName("prochainRendezVousHeure"));
    // Meanwhile the stock went down elsewhere: the stored stock refuses the line.
    const db = stored();
    db.medications[1].stock = 2;
    localStorage.setItem(STORAGE_KEYS.database, JSON.stringify(db));
    await user.click(inForm().getByRole("button", { name: "ENREGISTRER" }));
    await waitFor(() => expect(dialogText()).toBe("Stock insuffisant pour Paracétamol. Stock disponible : 2 comprimé."));
    expect(form()).not.toBeNull();
    expect(field("Adresse")).toHaveValue("Lot 12 Ambohijatovo");
    expect(inForm().getByRole("cell", { name: "Paracétamol" })).toBeInTheDocument();
    expect(stored().consultations).toHaveLength(3);

    db.medications[1].stock = 5;
    localStorage.setItem(STORAGE_KEYS.database, JSON.stringify(db));
    await user.click(inForm().getByRole("button", { name: "ENREGISTRER" }));
    await waitFor(() => expect(form()).toBeNull());
    expect(stored().consultations[0]).toMatchObject({ patientNom: "Bako", montant: 0, prochainRendezVousDate: "2026-04-02", prochainRendezVousHeure: "08:00" });
    expect(stored().payments).toEqual([]);
  });

  test.each([
    ["a name of blanks", async (user: UserEvent) => {
      await user.clear(field("Nom et prénom du patient"));
      await user.type(field("Nom et prénom du patient"), "   ");
      await fillRequired(user);
    }, "Veuillez saisir le nom et prénoms du patient."],
    ["a birth date less than a year ago", async (user: UserEvent) => {
      await fillRequired(user, { age: "" });
      await user.type(dates()[0], "01062025");
    }, "Veuillez saisir la date de naissance ou un âge valide."],
    ["an impossible next-visit date", async (user: UserEvent) => {
      await fillRequired(user);
      await user.type(dates()[1], "31022027");
    }, "Le champ « Prochain rendez-vous : date » indique une date qui n’existe pas : 31/02/2027."],
    ["a half-typed birth date", async (user: UserEvent) => {
      await fillRequired(user);
      await user.type(dates()[0], "1203");
    }, "Le champ « Date de naissance » est incomplet : saisissez le jour, le mois et l’année (JJ/MM/AAAA)."],
  ])("%s is refused and the form keeps what was typed", async (_case, fill, message) => {
    const add = vi.spyOn(ClinicApi, "addConsultation");
    const { user } = await opened("/consultations?patientNom=Bako");
    await fill(user);
    await user.click(inForm().getByRole("button", { name: "ENREGISTRER" }));
    expect(dialogText()).toBe(message);
    expect(add).not.toHaveBeenCalled();
    expect(field("Traitements")).toHaveValue("Paludisme simple");
  });

  test("a blank opening after an arrival keeps the address's name and appointment; so does a second visit", async () => {
    const add = vi.spyOn(ClinicApi, "addConsultation");
    const { user } = await opened("/consultations?patientNom=Nomeny%20Luc&appointmentId=rdv3");
    await user.click(inForm().getByRole("button", { name: "ANNULER" }));
    await user.click(screen.getByRole("button", { name: "NOUVELLE CONSULTATION SANS RENDEZ-VOUS" }));
    expect(patientValues()).toEqual(["Nomeny Luc", "", "", "", "M", "", ""]);
    await fillRequired(user);
    await user.click(inForm().getByRole("button", { name: "ENREGISTRER" }));
    await waitFor(() => expect(form()).toBeNull());
    expect(stored().appointments.map((a) => a.id)).toEqual(["rdv1", "rdv2"]);

    await user.click(screen.getByRole("button", { name: "NOUVELLE CONSULTATION SANS RENDEZ-VOUS" }));
    await fillRequired(user);
    await user.click(inForm().getByRole("button", { name: "ENREGISTRER" }));
    await waitFor(() => expect(form()).toBeNull());
    expect(add.mock.calls.map(([record]) => record.appointmentId)).toEqual(["rdv3", "rdv3"]);
    expect(stored().consultations.slice(0, 2).map((c) => c.patientNom)).toEqual(["Nomeny Luc", "Nomeny Luc"]);
  });

  test("closing and reopening starts afresh, without lines, and keeps the paper", async () => {
    const { user } = await opened("/consultations?patientNom=Rakoto%20Jean&appointmentId=rdv1");
    await user.type(field("Traitements"), "Repos");
    await user.selectOptions(field("Médicament stock"), "amox");
    await user.click(inForm().getByRole("button", { name: "AJOUTER MÉDICAMENT" }));
    await user.selectOptions(field("Format ordonnance vide"), "A4");
    await user.click(inForm().getByRole("button", { name: "Fermer" }));
    expect(form()).toBeNull();
    await user.click(screen.getByRole("button", { name: "NOUVELLE CONSULTATION SANS RENDEZ-VOUS" }));
    expect(field("Traitements")).toHaveValue("");
    expect(inForm().queryByRole("button", { name: "Supprimer" })).toBeNull();
    expect(field("Format ordonnance vide")).toHaveValue("A4");
    expect(byName("prochainRendezVousHeure").value).toBe("08:00");
  });
});

describe("ORDONNANCE VIDE", () => {
  const pdf = vi.mocked(BlankPrescriptionPdf);
  beforeEach(() => {
    pdf.mockReset();
  });

  test("an empty name is refused; with a name it asks for the sheet though other fields are empty", async () => {
    pdf.mockResolvedValue(true);
    const { user } = await opened("/consultations?patientNom=Bako");
    await user.clear(field("Nom et prénom du patient"));
    await user.click(inForm().getByRole("button", { name: "ORDONNANCE VIDE" }));
    expect(dialogText()).toBe("Veuillez saisir le nom et prénom du patient avant de générer l’ordonnance vide.");
    expect(pdf).not.toHaveBeenCalled();
    // Enter dismisses the message and presses nothing behind it.
    await user.keyboard("{Enter}");
    expect(dialogText()).toBeNull();
    expect(inForm().getByRole("button", { name: "ORDONNANCE VIDE" })).toHaveFocus();

    await user.type(field("Nom et prénom du patient"), " Nomeny Luc ");
    await user.type(field("Age"), "34");
    await user.selectOptions(field("Sexe"), "F");
    await user.type(field("Adresse"), " Lot 12 ");
    await user.click(inForm().getByRole("button", { name: "ORDONNANCE VIDE" }));
    await waitFor(() =>
      expect(dialogText()).toBe("Ordonnance vide générée. Choisissez ou vérifiez l’emplacement d’enregistrement sur votre PC."),
    );
    expect(pdf).toHaveBeenCalledWith(
      expect.objectContaining({
        filename: "ordonnance_vide_Nomeny Luc_2026-03-10.pdf",
        paper: "A5",
        patient: { nom: "Nomeny Luc", age: "34", sexe: "F", adresse: "Lot 12" },
      }),
    );
    expect(form()).not.toBeNull();
    // The Enter that dismisses the message asks for no second sheet.
    await user.keyboard("{Enter}");
    expect(dialogText()).toBeNull();
    expect(pdf).toHaveBeenCalledTimes(1);
  });

  test.each([
    ["a dismissed picker", false, null],
    ["a drawing failure", "Impossible de préparer le PDF ordonnance.", "Impossible de préparer le PDF ordonnance."],
  ])("%s (%j) shows %j and keeps the form open", async (_case, outcome, message) => {
    if (typeof outcome === "string") pdf.mockRejectedValue(new Error(outcome));
    else pdf.mockResolvedValue(outcome);
    const { user } = await opened("/consultations?patientNom=Bako");
    await user.click(inForm().getByRole("button", { name: "ORDONNANCE VIDE" }));
    await waitFor(() => expect(pdf).toHaveBeenCalledTimes(1));
    await waitFor(() => expect(dialogText()).toBe(message));
    expect(form()).not.toBeNull();
  });
});
