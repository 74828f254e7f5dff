import { expect, test } from "vitest";
import type { Page } from "playwright-core";
import { DB_KEY, expectDrawnAsTheViewNears, sharedBrowser, openSignedIn, storedDatabase, dialogText } from "./browser";

const browser = sharedBrowser();

const todayUtc = () => new Date().toISOString().slice(0, 10);

const medication = (id: string, nom: string, stock: number, uniteVente: string) => ({
  id, nom, categorie: "Général", stock, uniteStock: "boîte", uniteVente, unitesParConditionnement: 1, prixAchat: 0, prixVente: 0, dateExpiration: "",
});

const DB = {
  appointments: [{ id: "rdv1", patientNom: "Rakoto Jean", date: todayUtc(), heure: "09:00", type: "premier" }],
  consultations: [],
  medications: [medication("amox", "Amoxicilline 500 mg", 40, "gélule"), medication("para", "Paracétamol 500 mg", 20, "comprimé")],
};

const form = (page: Page) => page.getByRole("dialog", { name: "Nouvelle consultation · Fiche de renseignement patient" });
const named = (page: Page, name: string) => form(page).locator(`[name="${name}"]`);

/** From the appointments screen, " Consulter" on the card of that patient. */
async function consultFromCard(page: Page, sidebar: string, patient: string) {
  await page.getByRole("link", { name: sidebar, exact: true }).click();
  await page.locator("article", { hasText: patient }).getByRole("button", { name: "Consulter" }).click();
  await form(page).waitFor();
}

async function giveMedication(page: Page, id: string, quantity: string, dosage: string) {
  await form(page).getByLabel("Médicament stock").selectOption(id);
  await form(page).getByLabel("Quantité donnée").fill(quantity);
  await form(page).getByLabel("Posologie").fill(dosage);
  await form(page).getByRole("button", { name: "AJOUTER MÉDICAMENT" }).click();
}

test("the main road from a first-appointment card, then the follow-up visit pre-filled", async () => {
  const { context, page } = await openSignedIn(browser(), "/appointments", DB);
  await consultFromCard(page, "Rendez-vous", "Rakoto Jean");
  expect(await named(page, "patientNom").inputValue()).toBe("Rakoto Jean");
  expect(await named(page, "patientNom").evaluate((el) => el === document.activeElement)).toBe(true);

  const birthDate = form(page).getByLabel("Date de naissance", { exact: true });
  await birthDate.pressSequentially("14071990");
  await expect.poll(() => named(page, "age").getAttribute("readonly")).toBe("");
  await named(page, "telephone").fill("0341234567");
  await named(page, "adresse").fill("Lot II A 12 Ambohijatovo");
  await named(page, "poids").pressSequentially("70,5");
  await named(page, "tailleCm").fill("175");
  await named(page, "tensionArterielleDroite").pressSequentially("12080");
  expect(await named(page, "tensionArterielleDroite").inputValue()).toBe("120/80");
  await named(page, "traitements").fill("Paludisme simple");
  await giveMedication(page, "amox", "6", "1 gélule matin et soir");
  await giveMedication(page, "para", "4", "");
  await named(page, "ordonnance").fill("Artesunate 100 mg\n1 cp matin et soir");
  await named(page, "montant").fill("15000");
  await form(page).getByLabel("Date", { exact: true }).pressSequentially("02042031");
  const time = named(page, "prochainRendezVousHeure");
  await time.fill("");
  // A time that is no time stops the form at its field with its message.
  await time.pressSequentially("2500");
  await form(page).getByRole("button", { name: "ENREGISTRER" }).click();
  expect(await time.evaluate((el: HTMLInputElement) => el.validationMessage)).toBe(
    "Veuillez saisir une heure valide au format HH:MM (ex : 10:30).",
  );
  await expect
    .poll(() => dialogText(page))
    .toBe("Veuillez saisir une heure valide au format HH:MM (ex : 10:30).");
  await page.locator(".important-dialog-ok").click();
  expect((await storedDatabase(page)).consultations).toEqual([]);
  await time.fill("");
  await time.pressSequentially("1030");
  expect(await time.inputValue()).toBe("10:30");
  await form(page).getByRole("button", { name: "ENREGISTRER" }).click();
  await form(page).waitFor({ state: "detached" });

  const db = await storedDatabase(page);
  const [visit] = db.consultations;
  expect(visit).toMatchObject({
    patientNom: "Rakoto Jean", appointmentId: "rdv1", date: todayUtc(), dateNaissance: "1990-07-14", sexe: "M",
    telephone: "0341234567", adresse: "Lot II A 12 Ambohijatovo", poids: 70.5, tailleCm: 175, imcAuto: 23.02,
    tensionArterielleDroite: "120/80", montant: 15000, prochainRendezVousDate: "2031-04-02", prochainRendezVousHeure: "10:30",
    statut: "Consulté",
  });
  expect(visit.medicamentsDonnes.map((l) => [l.nom, l.quantite, l.uniteVente])).toEqual([
    ["Amoxicilline 500 mg", 6, "gélule"],
    ["Paracétamol 500 mg", 4, "comprimé"],
  ]);
  expect(db.appointments.map((a) => [a.patientNom, a.date, a.heure, a.type])).toEqual([["Rakoto Jean", "2031-04-02", "10:30", "suivi"]]);
  expect(db.medications.map((m) => [m.id, m.stock])).toEqual([["amox", 34], ["para", 16]]);
  expect(db.stockMovements.map((m) => [m.medicationId, m.type, m.quantite, m.stockApres, m.source, m.patientNom])).toEqual([
    ["para", "SORTIE", 4, 16, "Consultation", "Rakoto Jean"],
    ["amox", "SORTIE", 6, 34, "Consultation", "Rakoto Jean"],
  ]);
  expect(db.payments).toMatchObject([{ consultationId: visit.id, patientNom: "Rakoto Jean", montantDu: 15000, montantPaye: 0, montantRestant: 15000, statut: "Dette" }]);

  // The history shows the new visit, selected, with its detail.
  const newest = page.locator("tbody tr[data-id]").first();
  expect(await newest.getAttribute("aria-selected")).toBe("true");
  expect(await newest.textContent()).toContain("2031-04-02 à 10:30");
  expect(await page.getByRole("region", { name: "Fiche de renseignement patient" }).textContent()).toContain(
    "Amoxicilline 500 mg · 6 gélule(s) · 1 gélule matin et soir",
  );

  // The first card is gone; the follow-up card opens the form with the patient's details.
  await page.getByRole("link", { name: "Rendez-vous", exact: true }).click();
  await expect.poll(() => page.getByText("Aucun premier rendez-vous pour cette recherche.").isVisible()).toBe(true);
  await consultFromCard(page, "Suivi", "Rakoto Jean");
  expect(new URL(page.url()).searchParams.get("suivi")).toBe("1");
  await expect.poll(() => named(page, "adresse").inputValue()).toBe("Lot II A 12 Ambohijatovo");
  expect(await named(page, "telephone").inputValue()).toBe("0341234567");
  expect(await form(page).getByLabel("Date de naissance", { exact: true }).inputValue()).toBe("14/07/1990");
  expect(await named(page, "age").getAttribute("readonly")).toBe("");
  expect(await named(page, "poids").inputValue()).toBe("");
  expect(await named(page, "traitements").inputValue()).toBe("");
  await context.close();
});

test("a stock line the stored stock refuses keeps the form open with everything typed", async () => {
  const { context, page } = await openSignedIn(browser(), "/appointments", DB);
  await consultFromCard(page, "Rendez-vous", "Rakoto Jean");
  await named(page, "age").fill("34");
  await named(page, "adresse").fill("Ivandry");
  await named(page, "traitements").fill("Repos");
  await giveMedication(page, "para", "20", "2 cp par jour");
  await named(page, "ordonnance").fill("Paracétamol");
  await named(page, "montant").fill("5000");
  // The stock goes down elsewhere after the screen loaded it.
  await page.evaluate((key) => {
    const db = JSON.parse(localStorage.getItem(key)!) as { medications: { id: string; stock: number }[] };
    db.medications.find((m) => m.id === "para")!.stock = 3;
    localStorage.setItem(key, JSON.stringify(db));
  }, DB_KEY);
  await form(page).getByRole("button", { name: "ENREGISTRER" }).click();
  await expect.poll(() => dialogText(page)).toBe("Stock insuffisant pour Paracétamol 500 mg. Stock disponible : 3 comprimé.");
  expect(await form(page).isVisible()).toBe(true);
  expect(await named(page, "adresse").inputValue()).toBe("Ivandry");
  expect(await form(page).getByRole("cell", { name: "Paracétamol 500 mg" }).isVisible()).toBe(true);
  const db = await storedDatabase(page);
  expect(db.consultations).toEqual([]);
  expect(db.appointments.map((a) => a.id)).toEqual(["rdv1"]);
  expect(db.payments ?? []).toEqual([]);
  await context.close();
});

test("a consultation of 50,000 given lines shows its detail at once, the next lines as the view nears them", async () => {
  const lines = Array.from({ length: 50_000 }, (_, i) => ({ id: `g${i}`, medicationId: "amox", nom: `Ligne ${i + 1}`, quantite: 1, uniteVente: "gélule" }));
  const { context, page } = await openSignedIn(browser(), "/consultations", {
    ...DB,
    consultations: [{ id: "c1", patientNom: "Rabe Soa", date: "2025-03-01", medicamentsDonnes: lines }],
  });
  const given = page.locator("section", { hasText: "Médicaments donnés au patient" }).locator("li");
  await page.getByText("Ligne 1", { exact: true }).waitFor();
  await expectDrawnAsTheViewNears(given);
  await page.screenshot({ path: "build/renders/long-consultation.png" });
  await context.close();
});
