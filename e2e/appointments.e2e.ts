import { expect, test } from "vitest";
import type { Page } from "playwright-core";
import { sharedBrowser, openSignedIn, storedDatabase, dialogText } from "./browser";

const browser = sharedBrowser();

interface SeedAppointment {
  id: string;
  patientNom: string;
  date: string;
  heure: string;
  type: "premier" | "suivi";
}

const signedInAt = (path: string, appointments: SeedAppointment[]) => openSignedIn(browser(), path, { appointments, consultations: [] });

async function storedAppointments(page: Page): Promise<SeedAppointment[]> {
  return (await storedDatabase(page)).appointments ?? [];
}

const cards = (page: Page) => page.locator("article");
const path = (page: Page) => {
  const url = new URL(page.url());
  return url.pathname + url.search;
};

const todayUtc = () => new Date().toISOString().slice(0, 10);
const FIRST: SeedAppointment = { id: "p1", patientNom: "Rakoto Jean", date: todayUtc(), heure: "09:00", type: "premier" };
const FOLLOW_UP: SeedAppointment = { id: "s1", patientNom: "Hery Zo", date: todayUtc(), heure: "10:30", type: "suivi" };

test("planning a first appointment for another day moves the filter there; TOUTES LES DATES clears it", async () => {
  const { context, page } = await signedInAt("/appointments", [FIRST]);
  await expect.poll(() => cards(page).count()).toBe(1);
  await page.getByRole("button", { name: "PLANIFIER" }).click();
  await page.getByPlaceholder("Ex : NOMENY Luc").fill("Nomeny Luc & Fils");
  const modal = page.locator("form");
  await modal.getByLabel("Date", { exact: true }).fill("");
  await modal.getByLabel("Date", { exact: true }).pressSequentially("14072031");
  await modal.getByLabel("Heure").fill("16:15");
  await page.getByRole("button", { name: "ENREGISTRER" }).click();

  await expect.poll(() => path(page)).toBe("/appointments?date=2031-07-14");
  // The address changes a moment before the cards follow it.
  await expect.poll(() => cards(page).allTextContents()).toEqual([expect.stringContaining("14 juil. 2031 · 16:15")]);
  await expect.poll(() => page.getByLabel("Date au format JJ/MM/AAAA").inputValue()).toBe("14/07/2031");
  expect(await storedAppointments(page)).toContainEqual(
    expect.objectContaining({ patientNom: "Nomeny Luc & Fils", date: "2031-07-14", heure: "16:15", type: "premier" }),
  );

  await page.getByRole("button", { name: "TOUTES LES DATES" }).click();
  await expect.poll(() => path(page)).toBe("/appointments");
  await expect.poll(() => cards(page).count()).toBe(2);
  await expect.poll(() => page.getByLabel("Date au format JJ/MM/AAAA").inputValue()).toBe("");
  await expect.poll(() => page.getByRole("button", { name: "TOUTES LES DATES" }).count()).toBe(0);

  // " Consulter" carries the whole name to the consultation form.
  await cards(page).filter({ hasText: "Nomeny Luc & Fils" }).getByRole("button", { name: "Consulter" }).click();
  await expect.poll(() => new URL(page.url()).pathname).toBe("/consultations");
  expect(new URL(page.url()).searchParams.get("patientNom")).toBe("Nomeny Luc & Fils");
  await context.close();
});

test.each([
  ["31022027", "Le champ « Date » indique une date qui n’existe pas : 31/02/2027."],
  ["1403203", "Le champ « Date » est incomplet : saisissez le jour, le mois et l’année (JJ/MM/AAAA)."],
  ["", "Le champ « Date » est obligatoire : saisissez une date (JJ/MM/AAAA)."],
])("a date typed as %j is refused by name, the form stays open and nothing is saved", async (typed, refusal) => {
  const { context, page } = await signedInAt("/appointments", [FIRST]);
  await page.getByRole("button", { name: "PLANIFIER" }).click();
  await page.getByPlaceholder("Ex : NOMENY Luc").fill("Nomeny Luc");
  const date = page.locator("form").getByLabel("Date", { exact: true });
  await date.fill("");
  await date.pressSequentially(typed);
  await page.getByRole("button", { name: "ENREGISTRER" }).click();
  await expect.poll(() => dialogText(page)).toBe(refusal);
  expect(await page.getByText("Planifier un premier rendez-vous").isVisible()).toBe(true);
  expect(await page.getByPlaceholder("Ex : NOMENY Luc").inputValue()).toBe("Nomeny Luc");
  expect(await storedAppointments(page)).toEqual([FIRST]);
  await context.close();
});

test("a name of blanks is refused with its alert and nothing is saved", async () => {
  const { context, page } = await signedInAt("/appointments", [FIRST]);
  await page.getByRole("button", { name: "PLANIFIER" }).click();
  await page.getByPlaceholder("Ex : NOMENY Luc").fill("    ");
  await page.getByRole("button", { name: "ENREGISTRER" }).click();
  await expect.poll(() => dialogText(page)).toBe("Veuillez saisir le nom et prénoms du patient.");
  expect(await page.getByText("Planifier un premier rendez-vous").isVisible()).toBe(true);
  expect(await storedAppointments(page)).toEqual([FIRST]);
  await context.close();
});

test("a confirmed cancellation removes the card from both screens", async () => {
  const { context, page } = await signedInAt("/appointments", [FIRST, FOLLOW_UP]);
  await expect.poll(() => cards(page).count()).toBe(1);
  await cards(page).getByRole("button", { name: "Annuler" }).click();
  await expect
    .poll(() => dialogText(page))
    .toBe(`Annuler le rendez-vous de Rakoto Jean le ${FIRST.date} à 09:00 ?`);
  await page.getByRole("button", { name: "CONFIRMER" }).click();
  await expect.poll(() => page.getByText("Aucun premier rendez-vous pour cette recherche.").isVisible()).toBe(true);

  await page.getByRole("link", { name: "Suivi", exact: true }).click();
  await expect.poll(() => cards(page).count()).toBe(1);
  await cards(page).getByRole("button", { name: "Annuler" }).click();
  await expect
    .poll(() => dialogText(page))
    .toBe(`Annuler le suivi de Hery Zo le ${FOLLOW_UP.date} à 10:30 ?`);
  await page.getByRole("button", { name: "CONFIRMER" }).click();
  await expect.poll(() => page.getByText("Aucun rendez-vous de suivi pour cette recherche.").isVisible()).toBe(true);

  await page.reload();
  await page.getByRole("heading", { name: "Suivi", exact: true }).waitFor();
  expect(await cards(page).count()).toBe(0);
  await page.getByRole("link", { name: "Rendez-vous", exact: true }).click();
  await page.getByRole("button", { name: "PLANIFIER" }).waitFor();
  expect(await cards(page).count()).toBe(0);
  expect(await storedAppointments(page)).toEqual([]);
  await context.close();
});

test("a follow-up appointment never shows on the first screen, even when searched", async () => {
  const { context, page } = await signedInAt("/appointments", [FIRST, FOLLOW_UP]);
  await expect.poll(() => cards(page).count()).toBe(1);
  expect(await page.getByText("Hery Zo").count()).toBe(0);
  await page.getByPlaceholder("Recherche instantanée par nom...").fill("hery");
  await expect.poll(() => page.getByText("Aucun premier rendez-vous pour cette recherche.").isVisible()).toBe(true);

  await page.getByRole("link", { name: "Suivi", exact: true }).click();
  await expect.poll(() => cards(page).count()).toBe(1);
  expect(await cards(page).textContent()).toContain("Hery Zo");
  await cards(page).getByRole("button", { name: "Consulter" }).click();
  await expect.poll(() => new URL(page.url()).searchParams.get("suivi")).toBe("1");
  await context.close();
});
