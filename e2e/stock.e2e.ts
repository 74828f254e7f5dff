import { expect, test } from "vitest";
import type { Page } from "playwright-core";
import { sharedBrowser, openSignedIn, storedDatabase } from "./browser";

const browser = sharedBrowser();


const cards = (page: Page) => page.locator("article");
const cardOf = (page: Page, name: string) => cards(page).filter({ hasText: name });
const tile = (page: Page, title: string) => page.getByText(title, { exact: true }).locator("xpath=following-sibling::div");
const historyRows = (page: Page) => page.locator("table tbody tr");
const dialog = (page: Page) => page.getByRole("dialog");
const message = (page: Page) => page.locator(".important-dialog-message");

/** The stock screen on an empty medication list (the read shows the two samples) and no movement. */
async function stockScreen() {
  const opened = await openSignedIn(browser(), "/appointments", { medications: [], stockMovements: [] });
  await opened.page.getByRole("link", { name: "Stock médicaments" }).click();
  await expect.poll(() => cards(opened.page).count()).toBe(2);
  return opened;
}

test("a new medication of 3 packages of 15 starts with 45 units and one movement", async () => {
  const { context, page } = await stockScreen();
  await page.getByRole("button", { name: "NOUVEAU MÉDICAMENT" }).click();
  const form = dialog(page);
  expect(await form.getByRole("heading").textContent()).toBe("Nouveau médicament / stock initial");
  await expect.poll(() => page.evaluate(() => document.activeElement?.getAttribute("name"))).toBe("nom");
  await page.keyboard.type("Ibuprofène 400mg");
  await form.locator('[name="typeMedicament"]').fill("Anti-inflammatoire");
  await form.getByLabel("Date d'expiration").pressSequentially("31122027");
  await form.locator('[name="nombreConditionnements"]').fill("3");
  await form.locator('[name="unitesParConditionnement"]').fill("15");
  await form.locator('[name="uniteVente"]').fill("comprimé");
  await page.getByRole("button", { name: "ENREGISTRER STOCK" }).click();

  await expect.poll(() => cards(page).count()).toBe(3);
  expect(await dialog(page).count()).toBe(0);
  expect(await cardOf(page, "Ibuprofène 400mg").textContent()).toContain("45 comprimé(s) · 3 boîte(s)");
  expect(await cardOf(page, "Ibuprofène 400mg").textContent()).toContain("Expiration :2027-12-31");
  expect(await tile(page, "Mouvements").textContent()).toBe("1");
  expect(await historyRows(page).first().locator("td").allTextContents()).toEqual([
    expect.stringMatching(/^\d{4}-\d{2}-\d{2}$/),
    "Ibuprofène 400mg",
    "ENTREE",
    "45",
    "45",
    "Création stock",
  ]);
  const db = await storedDatabase(page);
  expect(db.medications.find((m) => m.nom === "Ibuprofène 400mg")?.stock).toBe(45);
  expect(db.stockMovements).toEqual([expect.objectContaining({ quantite: 45, stockApres: 45, source: "Création stock" })]);
  await context.close();
});

test("the browser's own checks hold back a form with a missing type or a partial date", async () => {
  const { context, page } = await stockScreen();
  await page.getByRole("button", { name: "NOUVEAU MÉDICAMENT" }).click();
  const form = dialog(page);
  await form.locator('[name="nom"]').fill("Sérum");
  await page.getByRole("button", { name: "ENREGISTRER STOCK" }).click();
  expect(await form.locator('[name="typeMedicament"]').evaluate((el: HTMLInputElement) => el.validity.valueMissing)).toBe(true);

  await form.locator('[name="typeMedicament"]').fill("   ");
  await form.getByLabel("Date d'expiration").pressSequentially("3112");
  await page.getByRole("button", { name: "ENREGISTRER STOCK" }).click();
  expect(await form.getByLabel("Date d'expiration").evaluate((el: HTMLInputElement) => el.validity.patternMismatch)).toBe(true);
  // The half-typed date says so by its field's name.
  await expect
    .poll(() => message(page).textContent())
    .toBe("Le champ « Date d'expiration » est incomplet : saisissez le jour, le mois et l’année (JJ/MM/AAAA).");
  await page.locator(".important-dialog-ok").click();

  // A type of blanks passes the browser and is refused by the screen.
  await form.getByLabel("Date d'expiration").fill("");
  await page.getByRole("button", { name: "ENREGISTRER STOCK" }).click();
  await expect.poll(() => message(page).textContent()).toBe("Veuillez saisir le type du médicament.");
  expect(await dialog(page).count()).toBe(1);
  expect((await storedDatabase(page)).medications).toEqual([]);
  await context.close();
});

test("adding 2 packages of 10 shows 20 units and the new stock before saving", async () => {
  const { context, page } = await openSignedIn(browser(), "/stock", {
    medications: [
      { id: "m10", nom: "Métronidazole 250mg", categorie: "Antibiotique", stock: 7, uniteStock: "plaquette", uniteVente: "comprimé", unitesParConditionnement: 10 },
    ],
    stockMovements: [],
  });
  await expect.poll(() => cards(page).count()).toBe(1);
  expect(await tile(page, "Stock faible").textContent()).toBe("0");
  await cardOf(page, "Métronidazole 250mg").getByRole("button", { name: "Ajouter stock" }).click();
  const form = dialog(page);
  expect(await form.getByRole("heading").textContent()).toBe("Ajout de stock · Métronidazole 250mg");
  expect(await form.getByLabel("Ancien stock (comprimé)").inputValue()).toBe("7");
  await page.keyboard.type("2");
  await expect.poll(() => form.getByLabel("Unités ajoutées").inputValue()).toBe("20");
  expect(await form.getByLabel("Nouveau stock").inputValue()).toBe("27");
  await page.getByRole("button", { name: "VALIDER AJOUT STOCK" }).click();

  await expect.poll(() => cardOf(page, "Métronidazole 250mg").textContent()).toContain("27 comprimé(s) · 2 plaquette(s) + 7");
  expect(await dialog(page).count()).toBe(0);
  expect(await historyRows(page).first().locator("td").allTextContents()).toEqual([
    expect.any(String),
    "Métronidazole 250mg",
    "ENTREE",
    "20",
    "27",
    "Ajustement manuel",
  ]);
  expect((await storedDatabase(page)).medications[0]?.stock).toBe(27);
  await context.close();
});

test("deleting the last medications brings the two samples back", async () => {
  const { context, page } = await stockScreen();
  for (const name of ["Paracétamol 500mg", "Amoxicilline 1g"]) {
    await cardOf(page, name).getByRole("button", { name: "Supprimer" }).click();
    await expect.poll(() => message(page).textContent()).toBe(`Supprimer définitivement le médicament « ${name} » du stock ?`);
    await page.getByRole("button", { name: "CONFIRMER" }).click();
    await expect.poll(() => message(page).count()).toBe(0);
    if (name === "Paracétamol 500mg") await expect.poll(() => cardOf(page, name).count()).toBe(0);
  }
  await expect.poll(() => cards(page).count()).toBe(2);
  expect(await cardOf(page, "Paracétamol 500mg").textContent()).toContain("150 comprimé(s) · 15 plaquette(s)");
  expect(await cardOf(page, "Amoxicilline 1g").textContent()).toContain("45 gélule(s) · 3 boîte(s)");
  expect((await storedDatabase(page)).medications).toEqual([]);
  // The search over the samples, as typed without accents or hyphens.
  const search = page.getByPlaceholder("Recherche médicament, type, traitement...");
  await search.fill("paracetamol");
  await expect.poll(() => cards(page).count()).toBe(1);
  await search.fill("2027 08");
  await expect.poll(() => cards(page).allTextContents()).toEqual([expect.stringContaining("Amoxicilline 1g")]);
  await search.fill("introuvable");
  await expect.poll(() => page.getByText("Aucun médicament trouvé.").isVisible()).toBe(true);
  expect(await tile(page, "Médicaments").textContent()).toBe("2");
  await context.close();
});
