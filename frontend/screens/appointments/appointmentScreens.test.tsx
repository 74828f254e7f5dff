import { describe, expect, test, vi } from "vitest";
import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { ClinicApi } from "../../data/clinicApi";
import type { Appointment } from "../../data/document/model";
import { AppointmentsScreen } from "./AppointmentsScreen";
import { FollowUpScreen } from "./FollowUpScreen";
import { dialogText, renderAt, seed as seedDatabase, stored, waitForAddress, where } from "../screen.testkit";

const APPOINTMENTS: Appointment[] = [
  { id: "a-late", patientNom: "Rakoto Jean", date: "2026-03-05", heure: "14:00", type: "premier" },
  { id: "s-1", patientNom: "Rakoto Jean", date: "2026-03-05", heure: "09:00", type: "suivi" },
  { id: "a-early", patientNom: "Rasoa & Fils #2", date: "2026-03-05", heure: "08:30", type: "premier" },
  { id: "a-past", patientNom: "Éléonore Ravà", date: "2025-11-20", heure: "10:15", type: "premier" },
  { id: "s-2", patientNom: "Hery Zo", date: "2026-04-01", heure: "11:45", type: "suivi" },
];

const seed = (appointments: Appointment[] = APPOINTMENTS) => seedDatabase({ appointments, consultations: [] });
const storedText = () => JSON.stringify(stored());

const open = (path: string) =>
  renderAt(path, [
    { path: "/appointments", element: <AppointmentsScreen /> },
    { path: "/follow-up", element: <FollowUpScreen /> },
    { path: "/consultations", element: null },
  ]);

const cards = () => screen.queryAllByRole("article");
const cardOf = (name: string) => screen.getByText(name, { selector: "article *" }).closest("article") as HTMLElement;
/** The filter shows no label: it is named by its format. */
const dateField = () => screen.getByLabelText<HTMLInputElement>("Date au format JJ/MM/AAAA");
const formDateField = () => within(screen.getByRole("dialog")).getByLabelText<HTMLInputElement>("Date");
const search = () => screen.getByPlaceholderText("Recherche instantanée par nom...");

describe("AppointmentsScreen cards", () => {
  test("shows every first appointment by date and time, with its date in French", async () => {
    seed();
    open("/appointments");
    await waitFor(() => expect(cards()).toHaveLength(3));
    expect(cards().map((c) => within(c).getByText(/·/).textContent)).toEqual([
      "20 nov. 2025 · 10:15",
      "05 mars 2026 · 08:30",
      "05 mars 2026 · 14:00",
    ]);
    for (const card of cards()) expect(within(card).getByText("Premier RDV")).toBeInTheDocument();
    expect(screen.queryByText("Hery Zo")).toBeNull();
    expect(screen.queryByRole("button", { name: "TOUTES LES DATES" })).toBeNull();
  });

  test("the address's date filters the cards and fills the date field", async () => {
    seed();
    open("/appointments?date=2025-11-20");
    await waitFor(() => expect(cards()).toHaveLength(1));
    expect(cardOf("Éléonore Ravà")).toBeInTheDocument();
    expect(dateField()).toHaveValue("20/11/2025");
  });

  test("a day without first appointments shows only the empty text", async () => {
    seed();
    open("/appointments?date=2026-04-01");
    expect(await screen.findByText("Aucun premier rendez-vous pour cette recherche.")).toBeInTheDocument();
    expect(cards()).toHaveLength(0);
  });

  test("typing a date sets the address, TOUTES LES DATES clears it and the field", async () => {
    seed();
    const { user } = open("/appointments");
    await waitFor(() => expect(cards()).toHaveLength(3));
    await user.type(dateField(), "05032026");
    await waitForAddress("/appointments?date=2026-03-05");
    await waitFor(() => expect(cards()).toHaveLength(2));
    await user.click(screen.getByRole("button", { name: "TOUTES LES DATES" }));
    await waitForAddress("/appointments");
    await waitFor(() => expect(dateField()).toHaveValue(""));
    expect(cards()).toHaveLength(3);
    await user.type(dateField(), "05032026");
    await waitForAddress("/appointments?date=2026-03-05");
    await user.clear(dateField());
    await waitForAddress("/appointments");
  });

  test("the back move restores the filter day but not the search", async () => {
    seed();
    const { router, user } = open("/appointments");
    await waitFor(() => expect(cards()).toHaveLength(3));
    await user.type(dateField(), "05032026");
    await waitForAddress("/appointments?date=2026-03-05");
    await user.type(search(), "rasoa");
    await waitFor(() => expect(cards()).toHaveLength(1));
    await act(() => router.navigate("/follow-up"));
    await screen.findByRole("heading", { name: "Suivi" });
    await act(() => router.navigate(-1));
    await waitFor(() => expect(cards()).toHaveLength(2));
    await waitForAddress("/appointments?date=2026-03-05");
    expect(dateField()).toHaveValue("05/03/2026");
    expect(search()).toHaveValue("");
  });

  test.each([
    ["eleonore", ["Éléonore Ravà"]],
    ["RASOA fils", ["Rasoa & Fils #2"]],
    ["2026 03", ["Rasoa & Fils #2", "Rakoto Jean"]],
    ["14:00", ["Rakoto Jean"]],
    ["premier", ["Éléonore Ravà", "Rasoa & Fils #2", "Rakoto Jean"]],
    ["hery", []],
  ])("the search %j shows %j", async (text, names) => {
    seed();
    const { user } = open("/appointments");
    await waitFor(() => expect(cards()).toHaveLength(3));
    await user.type(search(), text);
    expect(cards().map((c) => within(c).getByText(/^(Éléonore|Rasoa|Rakoto|Hery)/).textContent)).toEqual(names);
    if (names.length === 0) expect(screen.getByText("Aucun premier rendez-vous pour cette recherche.")).toBeInTheDocument();
  });

  test("of a hundred appointments only the first cards are drawn, and a search reaches one beyond them", async () => {
    const many: Appointment[] = Array.from({ length: 100 }, (_, i) => ({
      id: `m-${i}`,
      patientNom: `Patient ${String(i).padStart(3, "0")}`,
      date: "2026-05-02",
      heure: `${String(8 + Math.floor(i / 60)).padStart(2, "0")}:${String(i % 60).padStart(2, "0")}`,
      type: "premier",
    }));
    seed(many);
    open("/appointments");
    await waitFor(() => expect(cards()).toHaveLength(40));
    expect(screen.queryByText("Patient 099")).toBeNull();
    act(() => {
      fireEvent.change(search(), { target: { value: "099" } });
    });
    await waitFor(() => expect(cards()).toHaveLength(1));
    expect(cardOf("Patient 099")).toBeInTheDocument();
  });

  test(" Consulter opens the consultation form with the whole name and the id", async () => {
    seed();
    const { user } = open("/appointments");
    await user.click(within(await waitFor(() => cardOf("Rasoa & Fils #2"))).getByRole("button", { name: "Consulter" }));
    await waitForAddress("/consultations?patientNom=Rasoa%20%26%20Fils%20%232&appointmentId=a-early");
  });
});

describe("AppointmentsScreen planning", () => {
  async function openForm() {
    seed();
    const opened = open("/appointments");
    await waitFor(() => expect(cards()).toHaveLength(3));
    await opened.user.click(screen.getByRole("button", { name: "PLANIFIER" }));
    return opened;
  }

  test("the form opens on the current day at 08:00 with the name focused", async () => {
    const shownDay = () => new Date().toISOString().slice(0, 10).split("-").reverse().join("/");
    // Read on both sides of the opening, so that a run across midnight (UTC) still passes.
    const before = shownDay();
    await openForm();
    const after = shownDay();
    expect(screen.getByText("Planifier un premier rendez-vous")).toBeInTheDocument();
    const name = screen.getByPlaceholderText("Ex : NOMENY Luc");
    expect(name).toHaveFocus();
    expect(name).toBeRequired();
    expect([before, after]).toContain(formDateField().value);
    expect(screen.getByLabelText("Heure")).toHaveValue("08:00");
  });

  test("the form starts on the filter day when one is set", async () => {
    seed();
    const { user } = open("/appointments?date=2026-03-05");
    await user.click(await screen.findByRole("button", { name: "PLANIFIER" }));
    expect(formDateField()).toHaveValue("05/03/2026");
  });

  test("plans a first appointment and moves the filter to its day", async () => {
    const { user } = await openForm();
    await user.type(screen.getByPlaceholderText("Ex : NOMENY Luc"), "  Nomeny Luc  ");
    const formDate = formDateField();
    await user.clear(formDate);
    await user.type(formDate, "12062027");
    const time = screen.getByLabelText("Heure");
    await user.clear(time);
    await user.type(time, "1545");
    await user.click(screen.getByRole("button", { name: "ENREGISTRER" }));

    await waitFor(() => expect(screen.queryByText("Planifier un premier rendez-vous")).toBeNull());
    await waitForAddress("/appointments?date=2027-06-12");
    await waitFor(() => expect(cards()).toHaveLength(1));
    expect(dateField()).toHaveValue("12/06/2027");
    expect(within(cards()[0]).getByText("12 juin 2027 · 15:45")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "TOUTES LES DATES" })).toBeInTheDocument();
    const saved = stored().appointments.filter((a) => a.date === "2027-06-12");
    expect(saved).toMatchObject([{ patientNom: "Nomeny Luc", heure: "15:45", type: "premier" }]);

    // The next opening starts a fresh form on the new filter day.
    await user.click(screen.getByRole("button", { name: "PLANIFIER" }));
    expect(screen.getByPlaceholderText("Ex : NOMENY Luc")).toHaveValue("");
    expect(formDateField()).toHaveValue("12/06/2027");
  });

  test("a name of blanks is refused with the alert and nothing is saved", async () => {
    const { user } = await openForm();
    const before = storedText();
    await user.type(screen.getByPlaceholderText("Ex : NOMENY Luc"), "   ");
    await user.click(screen.getByRole("button", { name: "ENREGISTRER" }));
    expect(dialogText()).toBe("Veuillez saisir le nom et prénoms du patient.");
    expect(screen.getByText("Planifier un premier rendez-vous")).toBeInTheDocument();
    expect(storedText()).toBe(before);
  });

  test("a failed planning shows its message and keeps what was typed", async () => {
    vi.spyOn(ClinicApi, "addAppointment").mockRejectedValue(new Error("Stockage du navigateur plein."));
    const { user } = await openForm();
    await user.type(screen.getByPlaceholderText("Ex : NOMENY Luc"), "Bako");
    await user.click(screen.getByRole("button", { name: "ENREGISTRER" }));
    await waitFor(() => expect(dialogText()).toBe("Stockage du navigateur plein."));
    expect(screen.getByPlaceholderText("Ex : NOMENY Luc")).toHaveValue("Bako");
    expect(where()).toBe("/appointments");
  });

  test.each(["ANNULER", "Fermer"])("%s closes the form without saving", async (button) => {
    const { user } = await openForm();
    const before = storedText();
    await user.type(screen.getByPlaceholderText("Ex : NOMENY Luc"), "Bako");
    await user.click(screen.getByRole("button", { name: button }));
    expect(screen.queryByText("Planifier un premier rendez-vous")).toBeNull();
    expect(storedText()).toBe(before);
  });
});

describe("cancelling from a card", () => {
  test.each([
    ["/appointments", "Rakoto Jean", "a-late", "Annuler le rendez-vous de Rakoto Jean le 2026-03-05 à 14:00 ?", "Rendez-vous premier annulé à 14:00."],
    ["/follow-up", "Rakoto Jean", "s-1", "Annuler le suivi de Rakoto Jean le 2026-03-05 à 09:00 ?", "Rendez-vous de suivi annulé à 09:00."],
  ])("on %s, asks, then removes the card and leaves a cancellation record", async (path, name, id, question, note) => {
    seed();
    const { user } = open(path);
    const card = await waitFor(() => cardOf(name));
    const count = cards().length;

    await user.click(within(card).getByRole("button", { name: "Annuler" }));
    expect(dialogText()).toBe(question);
    await user.click(screen.getByRole("button", { name: "ANNULER" }));
    expect(cards()).toHaveLength(count);
    expect(stored().appointments.some((a) => a.id === id)).toBe(true);

    await user.click(within(cardOf(name)).getByRole("button", { name: "Annuler" }));
    await user.click(screen.getByRole("button", { name: "CONFIRMER" }));
    await waitFor(() => expect(cards()).toHaveLength(count - 1));
    expect(stored().appointments.some((a) => a.id === id)).toBe(false);
    expect(stored().consultations[0]).toMatchObject({ appointmentId: id, statut: "Annuler", observations: note });
  });

  test.each([
    [new Error("Rendez-vous introuvable."), "Rendez-vous introuvable."],
    ["échec sans message", "Annulation impossible."],
  ])("a failed cancellation (%j) shows %j and keeps the cards", async (failure, shown) => {
    seed();
    vi.spyOn(ClinicApi, "cancelAppointment").mockRejectedValue(failure);
    const { user } = open("/appointments");
    await user.click(within(await waitFor(() => cardOf("Rakoto Jean"))).getByRole("button", { name: "Annuler" }));
    await user.click(screen.getByRole("button", { name: "CONFIRMER" }));
    await waitFor(() => expect(dialogText()).toBe(shown));
    expect(cards()).toHaveLength(3);
  });
});

describe("FollowUpScreen", () => {
  test("shows only follow-ups, filters by its own date and keeps the address", async () => {
    seed();
    const { user } = open("/follow-up");
    await waitFor(() => expect(cards()).toHaveLength(2));
    expect(cards().map((c) => within(c).getByText(/·/).textContent)).toEqual(["05 mars 2026 · 09:00", "01 avr. 2026 · 11:45"]);
    for (const card of cards()) expect(within(card).getByText("Suivi")).toBeInTheDocument();
    expect(screen.queryByText("Éléonore Ravà")).toBeNull();
    expect(screen.queryByRole("button", { name: "PLANIFIER" })).toBeNull();

    await user.type(dateField(), "01042026");
    await waitFor(() => expect(cards()).toHaveLength(1));
    expect(cardOf("Hery Zo")).toBeInTheDocument();
    expect(where()).toBe("/follow-up");
    await user.clear(dateField());
    await waitFor(() => expect(cards()).toHaveLength(2));

    await user.type(search(), "premier");
    expect(screen.getByText("Aucun rendez-vous de suivi pour cette recherche.")).toBeInTheDocument();
  });

  test(" Consulter opens the consultation form in follow-up mode", async () => {
    seed();
    const { user } = open("/follow-up");
    await user.click(within(await waitFor(() => cardOf("Hery Zo"))).getByRole("button", { name: "Consulter" }));
    await waitForAddress("/consultations?patientNom=Hery%20Zo&appointmentId=s-2&suivi=1");
  });

  test("starts without filter or search when shown again", async () => {
    seed();
    const { router, user } = open("/follow-up");
    await waitFor(() => expect(cards()).toHaveLength(2));
    await user.type(dateField(), "01042026");
    await user.type(search(), "hery");
    await act(() => router.navigate("/appointments"));
    await screen.findByRole("button", { name: "PLANIFIER" });
    await act(() => router.navigate("/follow-up"));
    await waitFor(() => expect(cards()).toHaveLength(2));
    expect(dateField()).toHaveValue("");
    expect(search()).toHaveValue("");
  });
});
