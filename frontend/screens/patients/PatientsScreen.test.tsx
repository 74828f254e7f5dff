import { afterEach, describe, expect, test, vi } from "vitest";
import { act, screen, waitFor, within } from "@testing-library/react";
import { ClinicApi } from "../../data/clinicApi";
import type { Appointment, Consultation, Patient, PatientFile } from "../../data/document/model";
import { STORAGE_KEYS } from "../../data/store/browserStorage";
import { EMPTY_REGISTRY, PatientsScreen } from "./PatientsScreen";
import { dialogText, holdBack, renderAt, seed, stored } from "../screen.testkit";

// The file reading, made to fail on demand.
const reading = vi.hoisted(() => ({ failure: null as Error | null }));
vi.mock("../../ui/files", async (importOriginal) => {
  const real = await importOriginal<typeof import("../../ui/files")>();
  return {
    ...real,
    readFileAsDataUrl: (file: Blob) => (reading.failure ? Promise.reject(reading.failure) : real.readFileAsDataUrl(file)),
  };
});
afterEach(() => {
  reading.failure = null;
});

// The read recomputes the age from the birth date, 1 June 1984, at every read.
const now = new Date();
const HERY_AGE = now.getFullYear() - 1984 - (now.getMonth() < 5 ? 1 : 0);

const base = { sexe: "M" as const, telephone: "", adresse: "", antecedents: "", preuves: [] as PatientFile[], dateInscription: "2024-02-03" };
const HERY: Patient = {
  ...base,
  id: "p-hery",
  nom: "Rakoto",
  prenom: "Héry",
  age: 41,
  dateNaissance: "1984-06-01",
  sexe: "F",
  telephone: "034 00 000 00",
  adresse: "Lot II A 12 Analakely",
  priseEnChargePar: "Mutuelle Fanantenana",
  maladie: "Paludisme simple",
  antecedents: "Asthme\nAllergie à la pénicilline",
};
const LUC: Patient = { ...base, id: "p-luc", nom: "Nomeny", prenom: "Luc", age: 0, accompagnant: "Bodo sa mère" };
const ZO: Patient = { ...base, id: "p-zo", nom: "Zo", prenom: "", age: 7, adresse: "Ambohijatovo" };

const CONSULTATIONS: Partial<Consultation>[] = [
  { id: "c3", patientNom: "Rakoto Héry", date: "2026-03-05", statut: "Annuler" },
  { id: "c2", patientNom: "rakoto hery", date: "2026-03-01", prochainRendezVousDate: "2026-02-01" },
];
const APPOINTMENTS: Partial<Appointment>[] = [
  { id: "a1", patientNom: "Rakoto Héry", patientId: "p-hery", date: "2026-04-10", heure: "09:00", type: "suivi" },
];

function open(patients: Patient[] = [HERY, LUC, ZO]) {
  seed({ patients, consultations: CONSULTATIONS as Consultation[], appointments: APPOINTMENTS as Appointment[] });
  return renderAt("/patients", [{ path: "/patients", element: <PatientsScreen /> }]);
}

const bodyRows = () => screen.queryAllByRole("row").filter((row) => row.closest("tbody") && !row.hasAttribute("data-spacer"));
const names = () => bodyRows().map((row) => within(row).queryAllByRole("cell")[1]?.textContent);
const rowOf = (name: string) => screen.getByText(name, { selector: "tbody td" }).closest("tr") as HTMLElement;
const search = () => screen.getByPlaceholderText("Rechercher par nom, téléphone, adresse, prise en charge...");
const headerTick = () => screen.getByRole("checkbox", { name: "Cocher les patients affichés" });
const tick = (name: string) => screen.getByRole("checkbox", { name: `Cocher ${name}` });
const deleteButton = () => screen.queryByRole("button", { name: /SUPPRIMER \(/ });
const dossier = () => screen.getByRole("dialog");
const fileField = () => within(dossier()).getByLabelText<HTMLInputElement>("Fichier à importer");

const pendingDates = () => screen.queryAllByText("…", { selector: "tbody td" });

/** The screen with its rows and, once tallied, their dates. */
async function shown(patients?: Patient[]) {
  const opened = open(patients);
  await waitFor(() => expect(names()).toHaveLength(patients?.length ?? 3));
  await waitFor(() => expect(pendingDates()).toEqual([]));
  return opened;
}

describe("the table", () => {
  test("shows the ten columns of every patient in name order, the derived dates included", async () => {
    await shown();
    expect(names()).toEqual(["Nomeny Luc", "Rakoto Héry", "Zo"]);
    const cells = (name: string) => within(rowOf(name)).getAllByRole("cell").map((cell) => cell.textContent);
    expect(cells("Rakoto Héry").slice(1)).toEqual([
      "Rakoto Héry",
      `1984-06-01 · ${HERY_AGE} ans`,
      "F",
      "034 00 000 00",
      "Mutuelle Fanantenana",
      "2026-03-01",
      "2026-02-01 08:00",
      "Lot II A 12 Analakely",
      "DOSSIER",
    ]);
    expect(cells("Zo").slice(1)).toEqual(["Zo", "- · 7 ans", "M", "-", "-", "-", "-", "Ambohijatovo", "DOSSIER"]);
    expect(screen.getAllByRole("columnheader").map((th) => th.textContent)).toEqual([
      "",
      "Nom complet",
      "Naissance / Âge",
      "Sexe",
      "Téléphone",
      "Prise en charge",
      "Date consultation",
      "Date de suivi",
      "Adresse",
      "Actions",
    ]);
  });

  test("without patients, one row says how they are added", async () => {
    open([]);
    expect(await screen.findByText(EMPTY_REGISTRY)).toHaveAttribute("colspan", "10");
    expect(headerTick()).not.toBeChecked();
  });

  test.each([
    ["034-00", ["Rakoto Héry"]],
    ["HERY", ["Rakoto Héry"]],
    ["paludisme", ["Rakoto Héry"]],
    ["bodo", ["Nomeny Luc"]],
    ["fanantenana", ["Rakoto Héry"]],
    ["ambohi", ["Zo"]],
    ["  ¿?-- ", ["Nomeny Luc", "Rakoto Héry", "Zo"]],
    ["personne", []],
  ])("searching %j shows %j", async (text, expected) => {
    const { user } = await shown();
    await user.type(search(), text);
    await waitFor(() => expect(expected.length ? names() : [screen.queryByText(EMPTY_REGISTRY)?.textContent]).toEqual(expected.length ? expected : [EMPTY_REGISTRY]));
  });
});

describe("while the consultations and appointments are still being read", () => {
  test("the patients show and are found at once; their two dates follow", async () => {
    const { release } = holdBack("getConsultations");
    const { user } = open();
    await waitFor(() => expect(names()).toHaveLength(3));
    const dates = (name: string) => within(rowOf(name)).getAllByRole("cell").slice(6, 8).map((cell) => cell.textContent);
    expect(dates("Rakoto Héry")).toEqual(["…", "…"]);

    await user.type(search(), "hery");
    await waitFor(() => expect(names()).toEqual(["Rakoto Héry"]));
    expect(dates("Rakoto Héry")).toEqual(["…", "…"]);

    act(release);
    await waitFor(() => expect(dates("Rakoto Héry")).toEqual(["2026-03-01", "2026-02-01 08:00"]));
    expect(names()).toEqual(["Rakoto Héry"]);
  });
});

describe("ticks under a search", () => {
  test("the header ticks and unticks only the shown patients; hidden ticks stay and count", async () => {
    const { user } = await shown();
    await user.click(tick("Zo"));
    expect(deleteButton()).toHaveTextContent("SUPPRIMER (1)");
    await user.type(search(), "rakoto");
    await waitFor(() => expect(names()).toEqual(["Rakoto Héry"]));
    expect(headerTick()).not.toBeChecked();
    await user.click(headerTick());
    expect(headerTick()).toBeChecked();
    expect(deleteButton()).toHaveTextContent("SUPPRIMER (2)");

    await user.clear(search());
    await waitFor(() => expect(names()).toHaveLength(3));
    expect([tick("Nomeny Luc"), tick("Rakoto Héry"), tick("Zo")].map((box) => (box as HTMLInputElement).checked)).toEqual([false, true, true]);
    expect(headerTick()).not.toBeChecked();

    await user.type(search(), "rakoto");
    await waitFor(() => expect(names()).toEqual(["Rakoto Héry"]));
    await user.click(headerTick());
    await user.clear(search());
    await waitFor(() => expect(names()).toHaveLength(3));
    expect((tick("Rakoto Héry") as HTMLInputElement).checked).toBe(false);
    expect((tick("Zo") as HTMLInputElement).checked).toBe(true);
    expect(deleteButton()).toHaveTextContent("SUPPRIMER (1)");
  });
});

describe("deletion", () => {
  test("asks with the count; refused keeps the ticks, confirmed deletes the ticked and keeps their consultations", async () => {
    const { user } = await shown();
    expect(deleteButton()).toBeNull();
    await user.click(tick("Zo"));
    await user.click(tick("Nomeny Luc"));
    await user.click(deleteButton()!);
    expect(dialogText()).toBe("Supprimer 2 patient(s) sélectionné(s) ?");
    await user.click(screen.getByRole("button", { name: "ANNULER" }));
    expect(deleteButton()).toHaveTextContent("SUPPRIMER (2)");
    expect(stored().patients).toHaveLength(3);

    await user.click(deleteButton()!);
    await user.click(screen.getByRole("button", { name: "CONFIRMER" }));
    await waitFor(() => expect(names()).toEqual(["Rakoto Héry"]));
    expect(stored().patients.map((p) => p.id)).toEqual(["p-hery"]);
    expect(stored().consultations).toHaveLength(2);
    expect(deleteButton()).toBeNull();
  });

  test("of two patients stored under one id, ticks and deletes only the one ticked", async () => {
    const { user } = await shown([LUC, { ...ZO, id: LUC.id }]);
    await user.click(tick("Zo"));
    expect(tick("Nomeny Luc")).not.toBeChecked();
    await user.click(deleteButton()!);
    expect(dialogText()).toBe("Supprimer 1 patient(s) sélectionné(s) ?");
    await user.click(screen.getByRole("button", { name: "CONFIRMER" }));
    await waitFor(() => expect(names()).toEqual(["Nomeny Luc"]));
    expect(stored().patients.map((p) => [p.id, p.nom])).toEqual([[LUC.id, "Nomeny"]]);
  });

  test.each([
    [new Error("Le stockage du navigateur est plein."), "Le stockage du navigateur est plein."],
    ["refus de l'hôte", "Suppression impossible."],
  ])("a failed deletion (%j) shows %j; ticks and lists stay", async (failure, message) => {
    vi.spyOn(ClinicApi, "deletePatients").mockRejectedValue(failure);
    const { user } = await shown();
    await user.click(tick("Zo"));
    await user.click(deleteButton()!);
    await user.click(screen.getByRole("button", { name: "CONFIRMER" }));
    await waitFor(() => expect(dialogText()).toBe(message));
    expect(names()).toHaveLength(3);
    expect(deleteButton()).toHaveTextContent("SUPPRIMER (1)");
  });
});

describe("the dossier", () => {
  const tiles = () =>
    Object.fromEntries(
      within(dossier())
        .getAllByText(/./, { selector: "section > div > div > div:first-child" })
        .map((label) => [label.textContent, label.nextElementSibling?.textContent]),
    );

  test("shows the details, the two dates, illness and history, and the documents", async () => {
    const withFile = { ...HERY, preuves: [{ id: "f1", nomFichier: "Rakoto_Hery_radio.pdf", type: "application/pdf", taille: 4, dateImport: "2026-01-02", dataUrl: "data:application/pdf;base64,JVBERg==" }] };
    const { user } = await shown([withFile, LUC, ZO]);
    await user.click(within(rowOf("Rakoto Héry")).getByRole("button", { name: "DOSSIER" }));
    expect(within(dossier()).getByRole("heading", { level: 2 })).toHaveTextContent("Dossier complet : Rakoto Héry");
    expect(tiles()).toEqual({
      "Nom complet": "Rakoto Héry",
      "Date de naissance": "1984-06-01",
      "Âge / Sexe": `${HERY_AGE} ans / F`,
      "Prise en charge par": "Mutuelle Fanantenana",
      Téléphone: "034 00 000 00",
      Adresse: "Lot II A 12 Analakely",
      Accompagnant: "-",
      "Date inscription": "2024-02-03",
      "Date consultation": "2026-03-01",
      "Date de suivi": "2026-02-01 08:00",
    });
    expect(within(dossier()).getByText(/^Asthme/).textContent).toBe("Asthme\nAllergie à la pénicilline");
    expect(within(dossier()).getByText("Paludisme simple")).toBeInTheDocument();
    const link = within(dossier()).getByRole("link");
    expect(link).toHaveAttribute("href", "data:application/pdf;base64,JVBERg==");
    expect(link).toHaveAttribute("target", "_blank");
    expect(link).toHaveTextContent("Rakoto_Hery_radio.pdf2026-01-02");

    await user.click(within(dossier()).getByRole("button", { name: "Fermer" }));
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  test("a stored document that cannot be read is told in the message dialog; nothing is opened or changed", async () => {
    const unreadable = { id: "f1", nomFichier: "Rakoto_Hery_radio.png", type: "image/png", taille: 4, dateImport: "2026-01-02", dataUrl: "data:image/png;base64,@@@@" };
    const { user } = await shown([{ ...HERY, preuves: [unreadable] }, LUC, ZO]);
    const before = localStorage.getItem(STORAGE_KEYS.database);
    const created = vi.spyOn(URL, "createObjectURL");
    await user.click(within(rowOf("Rakoto Héry")).getByRole("button", { name: "DOSSIER" }));
    await user.click(within(dossier()).getByRole("link"));
    await waitFor(() => expect(dialogText()).toBe("Ouverture du document impossible : le fichier enregistré est illisible."));
    expect(created).not.toHaveBeenCalled();
    expect(localStorage.getItem(STORAGE_KEYS.database)).toBe(before);
    expect(within(dossier()).getByRole("link")).toHaveAttribute("href", "data:image/png;base64,@@@@");
  });

  test("a patient of age 0 without birth date, illness, history or files", async () => {
    const { user } = await shown();
    await user.click(within(rowOf("Nomeny Luc")).getByRole("button", { name: "DOSSIER" }));
    expect(tiles()).toMatchObject({ "Date de naissance": "-", "Âge / Sexe": "0 ans / M", Téléphone: "-", Accompagnant: "Bodo sa mère", "Date consultation": "-", "Date de suivi": "-" });
    for (const text of ["Non renseigné", "Aucun", "Aucun fichier importé.", "Le nom du fichier doit contenir le nom ET le prénom du patient."])
      expect(within(dossier()).getByText(text)).toBeInTheDocument();
  });
});

describe("import", () => {
  const file = (name: string, type = "application/pdf") => new File(["%PDF"], name, { type });
  const notice = () => screen.queryByRole("alert")?.textContent ?? null;
  const storedFiles = (id: string) => stored().patients.find((p) => p.id === id)?.preuves ?? [];

  async function dossierOf(name: string) {
    const opened = await shown();
    await opened.user.click(within(rowOf(name)).getByRole("button", { name: "DOSSIER" }));
    return opened;
  }

  test("a wrongly named file is refused with the example name; a correct one is stored and listed last", async () => {
    const { user } = await dossierOf("Nomeny Luc");
    await user.upload(fileField(), file("Nomeny.pdf"));
    expect(notice()).toBe("Import refusé : le fichier doit être renommé avec le nom ET le prénom du patient, par exemple : Nomeny_Luc_analyse.pdf");
    expect(storedFiles("p-luc")).toEqual([]);

    await user.upload(fileField(), file("luc-nomeny-radio.jpg", "image/jpeg"));
    await waitFor(() => expect(within(dossier()).getAllByRole("link")).toHaveLength(1));
    await user.upload(fileField(), file("Nomeny_Luc_sans_type", ""));
    await waitFor(() => expect(within(dossier()).getAllByRole("link")).toHaveLength(2));
    expect(notice()).toBeNull();
    expect(within(dossier()).getAllByRole("link").map((a) => a.textContent?.replace(/\d{4}-\d{2}-\d{2}$/, ""))).toEqual([
      "luc-nomeny-radio.jpg",
      "Nomeny_Luc_sans_type",
    ]);
    const today = new Date().toISOString().slice(0, 10);
    expect(storedFiles("p-luc")).toEqual([
      { id: expect.stringMatching(/^[0-9a-z]{1,7}$/), nomFichier: "luc-nomeny-radio.jpg", type: "image/jpeg", taille: 4, dateImport: today, dataUrl: "data:image/jpeg;base64,JVBERg==" },
      { id: expect.stringMatching(/^[0-9a-z]{1,7}$/), nomFichier: "Nomeny_Luc_sans_type", type: "fichier", taille: 4, dateImport: today, dataUrl: expect.stringMatching(/^data:.*;base64,JVBERg==$/) },
    ]);
  });

  test("a refusal's notice stays until a dossier is opened again", async () => {
    const { user } = await dossierOf("Nomeny Luc");
    await user.upload(fileField(), file("Luc.Nomeny"));
    expect(notice()).toMatch(/^Import refusé/);
    await user.click(within(dossier()).getByRole("button", { name: "Fermer" }));
    await user.click(within(rowOf("Nomeny Luc")).getByRole("button", { name: "DOSSIER" }));
    expect(notice()).toBeNull();
  });

  test("a failing store puts its message in the notice; an unreadable file stores nothing and says nothing", async () => {
    const { user } = await dossierOf("Zo");
    vi.spyOn(ClinicApi, "addPatientFile").mockRejectedValueOnce(new Error("Patient introuvable"));
    await user.upload(fileField(), file("zo-analyse.pdf"));
    await waitFor(() => expect(notice()).toBe("Patient introuvable"));

    reading.failure = new Error("lecture impossible");
    await user.upload(fileField(), file("zo-analyse.pdf"));
    await act(async () => {});
    expect(notice()).toBe("Patient introuvable");
    expect(storedFiles("p-zo")).toEqual([]);
  });
});
