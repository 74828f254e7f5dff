import { readFile } from "node:fs/promises";
import { expect, test } from "vitest";
import type { Page } from "playwright-core";
import { sharedBrowser, openSignedIn, storedSettings, dialogText } from "./browser";

const browser = sharedBrowser();

/** A page signed in as a local account, on empty clinic data in browser storage. */
async function signedInAt(path: string) {
  const opened = await openSignedIn(browser(), path);
  await opened.page.getByRole("heading", { name: "Paramètres" }).waitFor();
  return opened;
}

const banner = (page: Page) => page.getByRole("status");
const nameField = (page: Page) => page.getByLabel("Nom du cabinet / clinique");

test("a saved practice name shows in the banner, and in the sidebar once the window regains focus", async () => {
  const { context, page } = await signedInAt("/settings");
  await expect.poll(() => nameField(page).inputValue()).toBe("CLINIQUE BRENOVA+");
  await nameField(page).fill("Cabinet Fanantenana");
  await page.getByRole("button", { name: "ENREGISTRER" }).click();
  await expect.poll(() => banner(page).textContent()).toBe("Paramètres enregistrés avec succès.");
  expect((await storedSettings(page)).cabinetNom).toBe("Cabinet Fanantenana");
  // The sidebar reads the settings again only when the window gains the focus.
  expect(await page.getByText("CLINIQUE BRENOVA+", { exact: true }).count()).toBe(1);

  await page.evaluate(() => window.dispatchEvent(new Event("focus")));
  await expect.poll(() => page.getByText("Cabinet Fanantenana", { exact: true }).count()).toBe(1);
  expect(await page.getByText("CLINIQUE BRENOVA+").count()).toBe(0);
  await context.close();
});

test("the banner of a save made at the foot of the form comes into view", async () => {
  const { context, page } = await signedInAt("/settings");
  await page.setViewportSize({ width: 1280, height: 700 });
  await expect.poll(() => nameField(page).inputValue()).toBe("CLINIQUE BRENOVA+");
  const save = page.getByRole("button", { name: "ENREGISTRER" });
  await save.scrollIntoViewIfNeeded();
  expect(await page.locator("main").evaluate((main) => main.scrollTop)).toBeGreaterThan(0);
  await save.click();
  await expect.poll(() => banner(page).textContent()).toBe("Paramètres enregistrés avec succès.");
  // Wholly within the window, once the smooth scroll has ended.
  await expect
    .poll(() => banner(page).evaluate((box) => {
      const { top, bottom } = box.getBoundingClientRect();
      return top >= 0 && bottom <= innerHeight;
    }))
    .toBe(true);
  await context.close();
});

test("a practice name of blanks passes the required check and is saved unchanged", async () => {
  const { context, page } = await signedInAt("/settings");
  await expect.poll(() => nameField(page).inputValue()).toBe("CLINIQUE BRENOVA+");
  await nameField(page).fill("   ");
  await page.getByRole("button", { name: "ENREGISTRER" }).click();
  await expect.poll(() => banner(page).textContent()).toBe("Paramètres enregistrés avec succès.");
  expect((await storedSettings(page)).cabinetNom).toBe("   ");

  // An emptied required field is stopped by the browser's own check.
  await page.getByLabel("Téléphone").fill("");
  await page.getByRole("button", { name: "ENREGISTRER" }).click();
  expect(await page.getByLabel("Téléphone").evaluate((el: HTMLInputElement) => el.validity.valueMissing)).toBe(true);
  expect((await storedSettings(page)).telephone).toBe("034 00 000 00");
  await context.close();
});

test("an address and specialities saved empty show empty when the screen is shown again, not the sample practice's", async () => {
  const { context, page } = await signedInAt("/settings");
  await expect.poll(() => page.getByLabel("Adresse complète").inputValue()).toBe("Antananarivo, Madagascar");
  await page.getByLabel("Adresse complète").fill("");
  await page.getByLabel("Spécialités / services").fill("");
  await page.getByRole("button", { name: "ENREGISTRER" }).click();
  await expect.poll(() => banner(page).textContent()).toBe("Paramètres enregistrés avec succès.");
  await page.reload();
  await expect.poll(() => nameField(page).inputValue()).toBe("CLINIQUE BRENOVA+");
  expect(await page.getByLabel("Adresse complète").inputValue()).toBe("");
  expect(await page.getByLabel("Spécialités / services").inputValue()).toBe("");
  await context.close();
});

test("the browser backup downloads the document as tessaroune_sauvegarde_<UTC date>.json", async () => {
  const { context, page } = await signedInAt("/settings");
  const fileNameNow = () => `tessaroune_sauvegarde_${new Date().toISOString().slice(0, 10)}.json`;
  // Named on both sides of the click, so that a run across midnight (UTC) still passes.
  const before = fileNameNow();
  const [download] = await Promise.all([page.waitForEvent("download"), page.getByRole("button", { name: "SAUVEGARDE" }).click()]);
  const fileName = download.suggestedFilename();
  expect([before, fileNameNow()]).toContain(fileName);
  await expect.poll(() => banner(page).textContent()).toBe(`Sauvegarde créée : ${fileName}`);
  const text = await readFile(await download.path(), "utf8");
  const document = JSON.parse(text) as Record<string, unknown>;
  expect(Object.keys(document)).toEqual(["db", "users", "session"]);
  expect(document.session).toBe("u1");
  expect(text).toContain('\n  "db": {');
  await context.close();
});

test("the browser restore, once confirmed, shows its refusal and changes nothing", async () => {
  const { context, page } = await signedInAt("/settings");
  await page.getByRole("button", { name: "RESTAURATION" }).click();
  await expect
    .poll(() => dialogText(page))
    .toBe("Restaurer une sauvegarde va remplacer les données actuelles. Continuer ?");
  await page.getByRole("button", { name: "CONFIRMER" }).click();
  await expect
    .poll(() => dialogText(page))
    .toMatch(/^La restauration avec choix de fichier est disponible dans la version installée .+\.$/);
  expect(await banner(page).count()).toBe(0);
  expect(await nameField(page).inputValue()).toBe("CLINIQUE BRENOVA+");
  await context.close();
});
