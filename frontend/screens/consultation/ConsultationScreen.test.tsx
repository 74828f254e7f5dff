import { describe, expect, test, vi } from "vitest";
import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { ClinicApi } from "../../data/clinicApi";
import type { Consultation } from "../../data/document/model";
import { ConsultationScreen } from "./ConsultationScreen";
import { dialogText, holdBack, renderAt, seed, stored } from "../screen.testkit";

type Stored = Partial<Consultation> & Record<string, unknown>;

const CONSULTATIONS: Stored[] = [
  {
    id: "c-new", patientNom: "Rasoa Hanta", date: "2026-03-02", age: 34, sexe: "F", priseEnChargePar: "Père",
    telephone: "0341234567", adresse: "Lot II A 12\nAmbohijatovo", traitements: "Paludisme simple", ordonnance: "Artesunate\n1 cp x 2",
    montant: 15000, observations: "À revoir", poids: 62.5, tailleCm: 165, imcManuel: 23.1, spo2: 98, fc: 80,
    tensionArterielleDroite: "120/80", tensionArterielleGauche: "118/79", tdr: "TDR PALU positif", parametreLibre: "T° 38,5",
    prochainRendezVousDate: "2026-03-09", prochainRendezVousHeure: "10:30",
    medicamentsDonnes: [
      { id: "l1", medicationId: "amox", nom: "Amoxicilline", quantite: 6, uniteVente: "gélule", posologie: "1 matin et soir", observation: "après repas" },
      { id: "l2", medicationId: "sirop", nom: "Sirop", quantite: 1 },
    ],
    statut: "Consulté",
  },
  {
    id: "c-cancel", patientNom: "Hery Zo", appointmentId: "x", date: "2026-02-20", age: 0, sexe: "M", telephone: "", adresse: "",
    traitements: "Rendez-vous annulé", ordonnance: "", montant: 0, observations: "Rendez-vous premier annulé à 09:00.", statut: "Annuler",
  },
  {
    id: "c-old", patientNom: "Nomeny Luc", date: "2025-03-15", age: 52, sexe: "M", adresse: "Ivandry", diagnostic: "HTA ancienne",
    ordonnance: "Amlodipine", montant: 20000, poids: 80, tailleCm: 180, prochainRendezVousDate: "2025-04-01",
  },
];

const open = () => renderAt("/consultations", [{ path: "/consultations", element: <ConsultationScreen /> }]);
const seeded = (consultations: Stored[] = CONSULTATIONS) => {
  seed({ consultations: consultations as Consultation[] });
  return open();
};

const body = () => screen.getByRole("table").querySelector("tbody")!;
const rows = () => [...body().querySelectorAll<HTMLTableRowElement>("tr[data-id]")];
const rowIds = () => rows().map((row) => row.dataset.id);
const rowOf = (id: string) => body().querySelector<HTMLTableRowElement>(`tr[data-id="${id}"]`)!;
const cells = (id: string) => within(rowOf(id)).getAllByRole("cell").map((cell) => cell.textContent);
const highlighted = () => rows().filter((row) => row.getAttribute("aria-selected") === "true").map((row) => row.dataset.id);
const detail = () => screen.queryByRole("region", { name: "Fiche de renseignement patient" });
const detailName = () => detail() && within(detail()!).getByRole("heading", { level: 2 }).textContent;
const search = () => screen.getByPlaceholderText("Recherche instantanée...");
const headerTick = () => screen.getByLabelText<HTMLInputElement>("Cocher toutes les consultations affichées");
const tick = (id: string) => within(rowOf(id)).getByRole<HTMLInputElement>("checkbox");
const deleteButton = () => screen.queryByRole("button", { name: /SUPPRIMER \(/ });

async function loaded() {
  const opened = seeded();
  await waitFor(() => expect(rows()).toHaveLength(3));
  return opened;
}

describe("a history still being read", () => {
  test("shows and searches the newest consultations at once, then every one", async () => {
    const { release } = holdBack("getConsultations");
    const many: Stored[] = Array.from({ length: 250 }, (_, i) => ({
      id: `c${i}`,
      patientNom: i === 249 ? "Dernier Patient" : "Rabe Soa",
      date: `2025-01-${String(28 - Math.floor(i / 10)).padStart(2, "0")}`,
    }));
    seeded(many);
    await waitFor(() => expect(rowIds()[0]).toBe("c0"));
    expect(detailName()).toBe("Rabe Soa");
    // Not among the newest: nothing found yet, which is not yet nothing found.
    fireEvent.change(search(), { target: { value: "dernier" } });
    await waitFor(() => expect(screen.getByText("Chargement…")).toBeInTheDocument());
    expect(screen.queryByText("Aucune consultation enregistrée.")).toBeNull();

    act(release);
    await waitFor(() => expect(rowIds()).toEqual(["c249"]));
    expect(detailName()).toBe("Dernier Patient");
  });
});

describe("the history", () => {
  test("lists every consultation newest first with its columns; the newest shows in the detail panel", async () => {
    await loaded();
    expect(rowIds()).toEqual(["c-new", "c-cancel", "c-old"]);
    expect(cells("c-new")).toEqual(["", "2026-03-02", "Rasoa Hanta", "34 ans / F", "23.1", "15.000 Ar", "2026-03-09 à 10:30", "Consulté"]);
    // A cancellation record: no age, sex M, nothing charged, the red badge.
    expect(cells("c-cancel")).toEqual(["", "2026-02-20", "Hery Zo", "- ans / M", "-", "0 Ar", "-", "Annuler"]);
    // The automatic BMI of the read when none was typed; a next visit stored without a time is at 08:00.
    expect(cells("c-old")).toEqual(["", "2025-03-15", "Nomeny Luc", "52 ans / M", "24.69", "20.000 Ar", "2025-04-01 à 08:00", "Consulté"]);
    expect(highlighted()).toEqual(["c-new"]);
    expect(detailName()).toBe("Rasoa Hanta");
  });

  test("the detail panel shows every item of the displayed consultation", async () => {
    const { user } = await loaded();
    const panel = () => within(detail()!);
    const item = (label: string) => panel().getByText(label).parentElement!.textContent;
    expect(item("Naissance:")).toBe("Naissance: -");
    expect(item("Age:")).toBe("Age: 34 ans");
    expect(item("Téléphone:")).toBe("Téléphone: 0341234567");
    expect(item("Montants:")).toBe("Montants: 15.000 Ar");
    expect(item("Poids:")).toBe("Poids: 62.5 kg");
    expect(item("IMC:")).toBe("IMC: 23.1");
    expect(item("SpO2:")).toBe("SpO2: 98 %");
    expect(item("FC:")).toBe("FC: 80 bpm");
    expect(item("TDR:")).toBe("TDR: TDR PALU positif");
    const block = (title: string) => panel().getByRole("heading", { name: title }).nextElementSibling!.textContent;
    expect(block("Adresse")).toBe("Lot II A 12\nAmbohijatovo");
    expect(block("Ordonnance")).toBe("Artesunate\n1 cp x 2");
    expect(block("Médicaments donnés au patient")).toBe(
      "Amoxicilline · 6 gélule(s) · 1 matin et soir · après repas" + "Sirop · 1 unité(s)",
    );
    expect(block("Prochain rendez-vous")).toBe("2026-03-09 à 10:30");

    await user.click(rowOf("c-cancel"));
    expect(highlighted()).toEqual(["c-cancel"]);
    expect(item("Age:")).toBe("Age: - ans");
    expect(item("Poids:")).toBe("Poids: - kg");
    expect(item("Statut:")).toBe("Statut: Annuler");
    expect(block("Traitements")).toBe("Rendez-vous annulé");
    expect(panel().queryByRole("heading", { name: "Médicaments donnés au patient" })).toBeNull();
    expect(panel().queryByRole("heading", { name: "Prochain rendez-vous" })).toBeNull();

    // An older record's treatments were stored as its diagnosis.
    await user.click(rowOf("c-old"));
    expect(block("Traitements")).toBe("HTA ancienne");
  });

  test("with no consultation, only the empty row; no detail panel; the header box unticked", async () => {
    seeded([]);
    expect(await screen.findByText("Aucune consultation enregistrée.")).toBeInTheDocument();
    expect(rows()).toHaveLength(0);
    expect(detail()).toBeNull();
    expect(headerTick().checked).toBe(false);
  });

  test.each([
    ["PERE", ["c-new"]],
    ["2025-03", ["c-old"]],
    ["hery", ["c-cancel"]],
    ["rendez vous", ["c-cancel"]],
    ["artesunate", ["c-new"]],
    ["palu", ["c-new"]],
    ["34", ["c-new"]],
    ["amlodipine", ["c-old"]],
    ["aucun", []],
  ])("the search %j keeps %j", async (text, ids) => {
    const { user } = await loaded();
    await user.type(search(), text);
    expect(rowIds()).toEqual(ids);
    if (ids.length === 0) {
      expect(screen.getByText("Aucune consultation enregistrée.")).toBeInTheDocument();
      expect(detail()).toBeNull();
    }
  });

  test("a search hiding the selected consultation displays the first match; emptying it shows the selected again", async () => {
    const { user } = await loaded();
    await user.click(rowOf("c-old"));
    await user.type(search(), "2026");
    expect(rowIds()).toEqual(["c-new", "c-cancel"]);
    expect(highlighted()).toEqual(["c-new"]);
    expect(detailName()).toBe("Rasoa Hanta");
    await user.clear(search());
    expect(highlighted()).toEqual(["c-old"]);
    expect(detailName()).toBe("Nomeny Luc");
  });

  test("CACHER PATIENT hides the panel until AFFICHER PATIENT; searches do not show it again", async () => {
    const { user } = await loaded();
    await user.click(screen.getByRole("button", { name: "CACHER PATIENT" }));
    expect(detail()).toBeNull();
    await user.type(search(), "nomeny");
    await user.clear(search());
    expect(detail()).toBeNull();
    await user.click(screen.getByRole("button", { name: "AFFICHER PATIENT" }));
    expect(detailName()).toBe("Rasoa Hanta");
  });
});

describe("ticks and deletion", () => {
  test("a row's box ticks without selecting; ticks survive a search; the header box works on the shown rows only", async () => {
    const { user } = await loaded();
    await user.click(tick("c-old"));
    expect(tick("c-old").checked).toBe(true);
    expect(highlighted()).toEqual(["c-new"]);
    expect(deleteButton()).toHaveTextContent("SUPPRIMER (1)");

    await user.type(search(), "2026");
    expect(rowIds()).toEqual(["c-new", "c-cancel"]);
    expect(headerTick().checked).toBe(false);
    await user.click(headerTick());
    expect([tick("c-new").checked, tick("c-cancel").checked]).toEqual([true, true]);
    expect(headerTick().checked).toBe(true);
    expect(deleteButton()).toHaveTextContent("SUPPRIMER (3)");
    await user.click(headerTick());
    expect(deleteButton()).toHaveTextContent("SUPPRIMER (1)");

    await user.clear(search());
    expect(tick("c-old").checked).toBe(true);
    expect(tick("c-new").checked).toBe(false);
    await user.click(tick("c-old"));
    expect(deleteButton()).toBeNull();
  });

  test("the deletion counts the hidden ticks, asks, removes them and displays the newest left", async () => {
    const { user } = await loaded();
    await user.click(tick("c-new"));
    await user.click(tick("c-cancel"));
    await user.click(rowOf("c-old"));
    await user.type(search(), "nomeny");
    expect(rowIds()).toEqual(["c-old"]);

    await user.click(deleteButton()!);
    expect(dialogText()).toBe("Supprimer 2 historique(s) de consultation sélectionné(s) ?");
    await user.click(screen.getByRole("button", { name: "ANNULER" }));
    expect(stored().consultations).toHaveLength(3);
    expect(deleteButton()).toHaveTextContent("SUPPRIMER (2)");

    await user.click(deleteButton()!);
    await user.click(screen.getByRole("button", { name: "CONFIRMER" }));
    await waitFor(() => expect(stored().consultations.map((c) => c.id)).toEqual(["c-old"]));
    await waitFor(() => expect(deleteButton()).toBeNull());
    expect(tick("c-old").checked).toBe(false);
    await user.clear(search());
    expect(rowIds()).toEqual(["c-old"]);
    expect(highlighted()).toEqual(["c-old"]);
  });

  test("after a deletion the selection falls to the newest consultation left", async () => {
    const { user } = await loaded();
    await user.click(rowOf("c-old"));
    await user.click(tick("c-new"));
    await user.click(deleteButton()!);
    await user.click(screen.getByRole("button", { name: "CONFIRMER" }));
    await waitFor(() => expect(rowIds()).toEqual(["c-cancel", "c-old"]));
    expect(highlighted()).toEqual(["c-cancel"]);
    expect(detailName()).toBe("Hery Zo");
  });

  test.each([
    [new Error("Stockage du navigateur plein."), "Stockage du navigateur plein."],
    ["échec sans message", "Suppression impossible."],
  ])("a failed deletion (%j) shows %j and keeps ticks and selection", async (failure, message) => {
    vi.spyOn(ClinicApi, "deleteConsultations").mockRejectedValue(failure);
    const { user } = await loaded();
    await user.click(rowOf("c-old"));
    await user.click(tick("c-cancel"));
    await user.click(deleteButton()!);
    await user.click(screen.getByRole("button", { name: "CONFIRMER" }));
    await waitFor(() => expect(dialogText()).toBe(message));
    expect(tick("c-cancel").checked).toBe(true);
    expect(highlighted()).toEqual(["c-old"]);
  });
});

describe("a long history", () => {
  const many = Array.from({ length: 5000 }, (_, i) => ({
    id: `c${i}`,
    patientNom: i === 4321 ? "Zafy Unique" : `Patient ${i}`,
    date: `2025-${String((i % 12) + 1).padStart(2, "0")}-01`,
    age: 30, sexe: "M", adresse: "Tana", traitements: "Soins", ordonnance: "-", montant: 0,
  })) as Stored[];

  test("draws only the rows in view, and the search reaches a row far down", async () => {
    seeded(many);
    await waitFor(() => expect(rows().length).toBeGreaterThan(0));
    expect(rows().length).toBeLessThan(100);
    await waitFor(() => expect(screen.getByLabelText("Cocher toutes les consultations affichées")).toBeInTheDocument());
    fireEvent.change(search(), { target: { value: "zafy" } });
    await waitFor(() => expect(rows().map((row) => cells(row.dataset.id!)[2])).toEqual(["Zafy Unique"]));
    expect(detailName()).toBe("Zafy Unique");
  });
});
