import { expect, test } from "vitest";
import type { Page } from "playwright-core";
import { AMOXICILLIN } from "../frontend/screens/purchaseOrders/purchasing.testkit";
import { expectDrawnAsTheViewNears, sharedBrowser, openSignedIn, storedDatabase, dialogText } from "./browser";

const browser = sharedBrowser();

const SUPPLIER = { id: "f-pl", nom: "Pharmalux", dateCreation: "2025-01-02" };

const field = (page: Page, name: string) => page.locator(`form [name="${name}"]`);
const orderCards = (page: Page) => page.locator("article");
const formLines = (page: Page) => page.locator("section", { hasText: "Lignes du bon" }).locator("tbody tr");

async function fill(page: Page, values: Record<string, string>) {
  for (const [name, value] of Object.entries(values)) await field(page, name).fill(value);
}

test("a supplier created, an order of two lines written and received: the stock screen shows the units and the new medication", async () => {
  const { context, page } = await openSignedIn(browser(), "/suppliers", { medications: [AMOXICILLIN], suppliers: [], purchaseOrders: [] });
  await page.getByText("Aucun fournisseur trouvé.").waitFor();
  await page.getByRole("button", { name: "NOUVEAU FOURNISSEUR" }).click();
  await fill(page, { nom: "  Bema Distribution ", telephone: "032 11 222 33", adresse: "Antsirabe" });
  await page.getByRole("button", { name: "ENREGISTRER" }).click();
  await expect.poll(() => orderCards(page).allTextContents()).toEqual([expect.stringContaining("Bema Distribution")]);

  await page.getByRole("link", { name: "Bon de commande" }).click();
  await page.getByText("Aucun bon de commande trouvé.").waitFor();
  await page.getByRole("button", { name: "NOUVEAU BON DE COMMANDE" }).click();
  await field(page, "fournisseurId").selectOption({ label: "Bema Distribution" });

  // An existing medication: its details fill the editor, the packages stay as typed.
  await fill(page, { nombreConditionnements: "2" });
  await field(page, "medicationId").selectOption({ label: "Amoxicilline 500 mg" });
  await expect.poll(() => field(page, "unitesParConditionnement").inputValue()).toBe("12");
  await expect.poll(() => page.getByText("Quantité calculée :").textContent()).toBe("Quantité calculée : 24 gélule(s)");
  await page.getByRole("button", { name: "AJOUTER AU BON" }).click();

  // A new one, typed by hand.
  await fill(page, {
    nom: "Sérum glucosé 5%",
    typeMedicament: "Perfusion",
    uniteStock: "carton",
    nombreConditionnements: "3",
    unitesParConditionnement: "10",
    uniteVente: "poche",
    prixUnitaire: "250",
  });
  await expect.poll(() => page.getByText("Quantité calculée :").textContent()).toBe("Quantité calculée : 30 poche(s)");
  await page.getByRole("button", { name: "AJOUTER AU BON" }).click();
  await expect.poll(() => formLines(page).allInnerTexts()).toEqual([
    expect.stringMatching(/^Amoxicilline 500 mg\s+2 boîte\s+24 gélule\s+4\.320 Ar/),
    expect.stringMatching(/^Sérum glucosé 5%\s+3 carton\s+30 poche\s+7\.500 Ar/),
  ]);
  await field(page, "observations").fill("Livraison au cabinet");
  await page.getByRole("button", { name: "ENREGISTRER LE BON" }).click();

  await expect.poll(() => orderCards(page).count()).toBe(1);
  const card = orderCards(page).first();
  await expect.poll(() => card.textContent()).toContain("Total bon : 11.820 Ar");
  expect(await card.getByRole("button").allTextContents()).toEqual(["Réceptionner", "Supprimer"]);
  const [order] = (await storedDatabase(page)).purchaseOrders;
  expect(order).toMatchObject({ statut: "Commandé", total: 11820, observations: "Livraison au cabinet" });

  await card.getByRole("button", { name: "Réceptionner" }).click();
  await expect
    .poll(() => dialogText(page))
    .toBe(`Marquer le bon ${order.id.toUpperCase()} comme reçu et ajouter automatiquement les médicaments au stock ?`);
  await page.getByRole("button", { name: "CONFIRMER" }).click();
  await expect.poll(() => card.getByText("Reçu", { exact: true }).count()).toBe(1);
  expect(await card.getByRole("button").count()).toBe(0);

  const after = await storedDatabase(page);
  expect(after.purchaseOrders[0].statut).toBe("Reçu");
  expect(after.medications.find((m) => m.nom === "Amoxicilline 500 mg")).toMatchObject({ stock: 64 });
  expect(after.medications.find((m) => m.nom === "Sérum glucosé 5%")).toMatchObject({
    stock: 30,
    categorie: "Perfusion",
    prixAchat: 250,
    uniteVente: "poche",
  });
  const observation = `Réception du bon de commande ${order.id.toUpperCase()}`;
  expect(after.stockMovements.slice(0, 2)).toEqual([
    expect.objectContaining({ medicationNom: "Sérum glucosé 5%", quantite: 30, stockApres: 30, source: "Bon de commande", observation }),
    expect.objectContaining({ medicationNom: "Amoxicilline 500 mg", quantite: 24, stockApres: 64, source: "Bon de commande", observation }),
  ]);

  // The stock screen shows the units received and the medication the receipt created.
  await page.getByRole("link", { name: "Stock médicaments" }).click();
  const stockCard = (name: string) => page.locator("article", { hasText: name });
  await expect.poll(() => stockCard("Sérum glucosé 5%").textContent()).toContain("30 poche(s) · 3 carton(s)");
  expect(await stockCard("Sérum glucosé 5%").textContent()).toContain("Perfusion");
  expect(await stockCard("Amoxicilline 500 mg").textContent()).toContain("64 gélule(s) · 5 boîte(s) + 4");
  const history = page.locator("tbody tr", { hasText: "Bon de commande" });
  expect(await history.allInnerTexts()).toEqual([
    expect.stringMatching(/Sérum glucosé 5%\s+ENTREE\s+30\s+30\s+Bon de commande/),
    expect.stringMatching(/Amoxicilline 500 mg\s+ENTREE\s+24\s+64\s+Bon de commande/),
  ]);

  // The new medication is offered at once in the next order.
  await page.getByRole("link", { name: "Bon de commande" }).click();
  await page.getByRole("button", { name: "NOUVEAU BON DE COMMANDE" }).click();
  expect(await field(page, "medicationId").locator("option").allTextContents()).toContain("Sérum glucosé 5%");
  await page.getByRole("button", { name: "ANNULER" }).click();

  // The supplier of a received order can no longer be deleted.
  await page.getByRole("link", { name: "Fournisseurs" }).click();
  await orderCards(page).first().getByRole("button", { name: "Supprimer" }).click();
  await expect.poll(() => dialogText(page)).toBe("Supprimer le fournisseur « Bema Distribution » ?");
  await page.getByRole("button", { name: "CONFIRMER" }).click();
  await expect
    .poll(() => dialogText(page))
    .toBe("Ce fournisseur est utilisé dans un bon de commande. Supprimez ou annulez d’abord les bons concernés.");
  expect((await storedDatabase(page)).suppliers.map((s) => s.nom)).toEqual(["Bema Distribution"]);
  await context.close();
});

test("Enter in the line editor submits the whole order; the page's own checks stop what they cover", async () => {
  const { context, page } = await openSignedIn(browser(), "/purchase-orders", {
    medications: [AMOXICILLIN],
    suppliers: [SUPPLIER],
    purchaseOrders: [],
  });
  await page.getByText("Aucun bon de commande trouvé.").waitFor();
  await page.getByRole("button", { name: "NOUVEAU BON DE COMMANDE" }).click();
  const before = JSON.stringify(await storedDatabase(page));

  // No supplier: the web view's required check stops the order before the screen sees it.
  await field(page, "nom").fill("Gants");
  await field(page, "nom").press("Enter");
  await expect.poll(() => field(page, "fournisseurId").evaluate((s: HTMLSelectElement) => s.validity.valueMissing)).toBe(true);
  expect(await page.locator(".important-dialog-message").count()).toBe(0);

  // With a supplier, Enter submits the order (which has no line yet) rather than adding the line.
  await field(page, "fournisseurId").selectOption("f-pl");
  await field(page, "nom").press("Enter");
  await expect.poll(() => dialogText(page)).toBe("Veuillez ajouter au moins un médicament au bon de commande.");
  await page.getByRole("button", { name: "OK" }).click();
  expect(await formLines(page).allInnerTexts()).toEqual(["Aucune ligne ajoutée."]);

  // A decimal price is taken by AJOUTER AU BON, but left in the editor it stops the save.
  await fill(page, { prixUnitaire: "12.5" });
  await page.getByRole("button", { name: "AJOUTER AU BON" }).click();
  await expect.poll(() => formLines(page).allInnerTexts()).toEqual([expect.stringMatching(/^Gants\s+1 boîte\s+1 unité\s+13 Ar/)]);
  await fill(page, { prixUnitaire: "7.5" });
  await page.getByRole("button", { name: "ENREGISTRER LE BON" }).click();
  await expect.poll(() => field(page, "prixUnitaire").evaluate((i: HTMLInputElement) => i.validity.stepMismatch)).toBe(true);
  expect(JSON.stringify(await storedDatabase(page))).toBe(before);

  await fill(page, { prixUnitaire: "0" });
  await page.getByRole("button", { name: "ENREGISTRER LE BON" }).click();
  await expect.poll(() => orderCards(page).count()).toBe(1);
  expect((await storedDatabase(page)).purchaseOrders[0].items).toEqual([expect.objectContaining({ nom: "Gants", prixUnitaire: 12.5, total: 12.5 })]);
  await context.close();
});

test("the order form's three dates are told apart: Chromium names each by its label and describes it by the format", async () => {
  const { context, page } = await openSignedIn(browser(), "/purchase-orders", { suppliers: [SUPPLIER], purchaseOrders: [] });
  await page.getByRole("button", { name: "NOUVEAU BON DE COMMANDE" }).click();
  await page.getByRole("dialog").waitFor();
  // The browser's own accessibility tree, as a screen reader reads it.
  const cdp = await context.newCDPSession(page);
  const { root } = await cdp.send("DOM.getDocument");
  const { nodes } = await cdp.send("Accessibility.queryAXTree", { nodeId: root.nodeId, role: "textbox" });
  const dates = nodes
    .filter((node) => node.description?.value === "Date au format JJ/MM/AAAA")
    .map((node): unknown => node.name?.value);
  // Chromium names a field by its label's text as shown: in capitals, as every label of the forms.
  expect(dates).toEqual(["DATE DU BON", "LIVRAISON PRÉVUE", "DATE EXPIRATION"]);
  // Voice control's "click Livraison prévue": the label's click puts the caret in its field.
  await page.getByText("Livraison prévue", { exact: true }).click();
  // The focused field is the visible one, just after the hidden field that carries the ISO date.
  expect(await page.evaluate(() => document.activeElement?.previousElementSibling?.getAttribute("name"))).toBe("dateLivraisonPrevue");
  await context.close();
});

test("an order of 20,000 lines shows its first lines at once and the next ones as the view nears them", async () => {
  const items = Array.from({ length: 20_000 }, (_, i) => ({ id: `l${i}`, nom: `Ligne ${i + 1}`, quantiteUnites: 2, prixUnitaire: 5 }));
  const { context, page } = await openSignedIn(browser(), "/purchase-orders", {
    suppliers: [SUPPLIER],
    purchaseOrders: [{ id: "long", fournisseurId: SUPPLIER.id, date: "2025-03-01", items }],
  });
  const rows = orderCards(page).locator("tbody tr");
  await page.getByText("Ligne 1", { exact: true }).waitFor();
  await expectDrawnAsTheViewNears(rows);
  await page.screenshot({ path: "build/renders/long-order.png" });
  expect(await page.getByText("Total bon : 200.000 Ar").count()).toBe(1);
  await context.close();
});
