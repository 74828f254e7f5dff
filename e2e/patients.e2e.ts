import { mkdirSync, readFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { crc32, deflateSync } from "node:zlib";
import { afterAll, beforeAll, expect, test } from "vitest";
import type { Browser, Locator, Page } from "playwright-core";
import { ClinicApi } from "../frontend/data/clinicApi";
import { readDatabase } from "../frontend/data/store/database";
import { launchChromium, openSignedIn, policyViolations, storedDatabase, dialogText } from "./browser";

const RENDERS = resolve(import.meta.dirname, "../build/renders");

let browser: Browser;
let registered: object;
beforeAll(async () => {
  browser = await launchChromium();
  // Two visits recorded by the clinic's own operation (here without a host,
  // in its memory storage) register their patients; the page starts from that.
  await ClinicApi.addConsultation({
    patientNom: "Nomeny Luc",
    date: "2026-03-01",
    sexe: "M",
    telephone: "034 11 222 33",
    adresse: "Lot IV Ambohipo",
    traitements: "Paludisme simple",
    prochainRendezVousDate: "2026-03-15",
  });
  await ClinicApi.addConsultation({
    patientNom: "Rasoa Vola Marie",
    date: "2026-03-02",
    sexe: "F",
    telephone: "",
    adresse: "",
    traitements: "",
  });
  registered = readDatabase();
});
afterAll(async () => {
  await browser?.close();
});

async function registry() {
  const opened = await openSignedIn(browser, "/patients", registered);
  await expect.poll(() => rows(opened.page).count()).toBe(2);
  return opened;
}

const rows = (page: Page) => page.locator("tbody tr:not([data-spacer])");
const row = (page: Page, name: string) => rows(page).filter({ hasText: name });
const dossier = (page: Page) => page.getByRole("dialog");
const notice = (page: Page) => dossier(page).getByRole("alert");
const storedPatients = async (page: Page) => (await storedDatabase(page)).patients ?? [];

test("patients registered by two consultations show with their dates", async () => {
  const { context, page } = await registry();
  const cells = (name: string) => row(page, name).locator("td").allTextContents();
  expect((await cells("Nomeny Luc")).slice(1)).toEqual([
    "Nomeny Luc",
    "- · 0 ans",
    "M",
    "034 11 222 33",
    "-",
    "2026-03-01",
    "2026-03-15 08:00",
    "Lot IV Ambohipo",
    "DOSSIER",
  ]);
  expect((await cells("Rasoa Vola Marie")).slice(5, 8)).toEqual(["-", "2026-03-02", "-"]);

  await page.getByPlaceholder("Rechercher par nom, téléphone, adresse, prise en charge...").fill("palud");
  await expect.poll(() => rows(page).allTextContents()).toEqual([expect.stringContaining("Nomeny Luc")]);
  await context.close();
});

test("a wrongly named file is refused, a correctly named one is stored and listed last in the dossier", async () => {
  const { context, page } = await registry();
  await row(page, "Nomeny Luc").getByRole("button", { name: "DOSSIER" }).click();
  await expect.poll(() => dossier(page).getByRole("heading").first().textContent()).toBe("Dossier complet : Nomeny Luc");
  expect(await dossier(page).getByText("Aucun fichier importé.").isVisible()).toBe(true);
  const input = dossier(page).getByLabel("Fichier à importer");

  await input.setInputFiles({ name: "Nomeny.pdf", mimeType: "application/pdf", buffer: Buffer.from("%PDF-1.4 refus") });
  await expect
    .poll(() => notice(page).textContent())
    .toBe("Import refusé : le fichier doit être renommé avec le nom ET le prénom du patient, par exemple : Nomeny_Luc_analyse.pdf");

  await input.setInputFiles({ name: "luc-nomeny-radio.jpg", mimeType: "image/jpeg", buffer: Buffer.from("jpeg bytes") });
  await expect.poll(() => dossier(page).getByRole("link").count()).toBe(1);
  await input.setInputFiles({ name: "Nomeny_Luc_analyse.pdf", mimeType: "application/pdf", buffer: Buffer.from("%PDF-1.4 ok") });
  await expect.poll(() => dossier(page).getByRole("link").count()).toBe(2);
  expect(await notice(page).count()).toBe(0);

  const links = dossier(page).getByRole("link");
  expect(await links.last().textContent()).toBe(`Nomeny_Luc_analyse.pdf${new Date().toISOString().slice(0, 10)}`);
  expect(await links.last().getAttribute("target")).toBe("_blank");
  expect(await links.last().getAttribute("href")).toBe(`data:application/pdf;base64,${Buffer.from("%PDF-1.4 ok").toString("base64")}`);

  const luc = (await storedPatients(page)).find((p) => p.nom === "Nomeny")!;
  expect(luc.preuves.map(({ nomFichier, type, taille }) => [nomFichier, type, taille])).toEqual([
    ["luc-nomeny-radio.jpg", "image/jpeg", 10],
    ["Nomeny_Luc_analyse.pdf", "application/pdf", 11],
  ]);
  // Still there once the page is read again from storage.
  await page.reload();
  await expect.poll(() => rows(page).count()).toBe(2);
  await row(page, "Nomeny Luc").getByRole("button", { name: "DOSSIER" }).click();
  await expect.poll(() => dossier(page).getByRole("link").allTextContents()).toEqual([
    expect.stringMatching(/^luc-nomeny-radio\.jpg/),
    expect.stringMatching(/^Nomeny_Luc_analyse\.pdf/),
  ]);
  await context.close();
});

test("two ticked patients are deleted after the confirmation; their consultations stay", async () => {
  const { context, page } = await registry();
  await row(page, "Nomeny Luc").getByRole("checkbox").check();
  await row(page, "Rasoa Vola Marie").getByRole("checkbox").check();
  expect(await page.getByRole("checkbox", { name: "Cocher les patients affichés" }).isChecked()).toBe(true);
  await page.getByRole("button", { name: "SUPPRIMER (2)" }).click();
  await expect.poll(() => dialogText(page)).toBe("Supprimer 2 patient(s) sélectionné(s) ?");
  await page.getByRole("button", { name: "CONFIRMER" }).click();

  await expect
    .poll(() => rows(page).allTextContents())
    .toEqual(["Aucun patient trouvé. Les patients sont ajoutés automatiquement après l’enregistrement d’une consultation."]);
  expect(await page.getByRole("button", { name: /SUPPRIMER/ }).count()).toBe(0);
  const db = await storedDatabase(page);
  expect(db.patients).toEqual([]);
  expect(db.consultations).toHaveLength(2);
  await context.close();
});

/** A PNG of `width` × `height` RGB pixels, every one of them gold. */
function goldPng(width: number, height: number): Buffer {
  const chunk = (type: string, data: Buffer) => {
    const body = Buffer.concat([Buffer.from(type, "latin1"), data]);
    const framed = Buffer.alloc(body.length + 8);
    framed.writeUInt32BE(data.length, 0);
    body.copy(framed, 4);
    framed.writeUInt32BE(crc32(body), body.length + 4);
    return framed;
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8); // 8 bits per sample, RGB, no interlacing
  const row = Buffer.concat([Buffer.from([0]), Buffer.from(Array.from({ length: width }, () => [0xc9, 0xa2, 0x27]).flat())]);
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", header),
    chunk("IDAT", deflateSync(Buffer.concat(Array.from({ length: height }, () => row)))),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}

test("an imported image and text open in new tabs; a page that could run script is only downloaded", async () => {
  const { context, page } = await registry();
  await row(page, "Nomeny Luc").getByRole("button", { name: "DOSSIER" }).click();
  const input = dossier(page).getByLabel("Fichier à importer");
  const links = dossier(page).getByRole("link");
  const report = "Compte rendu de l’échographie\nRésultat : normal, à revoir dans 3 mois.";
  const html = "<p>page</p><script>localStorage.clear()</script>";
  const imported = [
    { name: "Nomeny_Luc_radio.png", mimeType: "image/png", buffer: goldPng(3, 2) },
    { name: "Nomeny_Luc_compte_rendu.txt", mimeType: "text/plain", buffer: Buffer.from(report) },
    { name: "Nomeny_Luc_page.html", mimeType: "text/html", buffer: Buffer.from(html) },
  ];
  for (const [index, file] of imported.entries()) {
    await input.setInputFiles(file);
    await expect.poll(() => links.count()).toBe(index + 1);
  }
  mkdirSync(RENDERS, { recursive: true });

  const opened = async (link: Locator, button: "left" | "middle" = "left") => {
    const [tab] = await Promise.all([context.waitForEvent("page", { timeout: 0 }), link.click({ button })]);
    await tab.waitForLoadState();
    return tab;
  };
  const naturalSize = (tab: Page) =>
    tab.evaluate(() => {
      const image = document.images[0];
      return image?.complete ? [document.contentType, image.naturalWidth, image.naturalHeight] : null;
    });

  const image = await opened(links.nth(0));
  expect(image.url()).toMatch(/^blob:http:\/\/127\.0\.0\.1:\d+\//);
  await expect.poll(() => naturalSize(image)).toEqual(["image/png", 3, 2]);
  await image.screenshot({ path: join(RENDERS, "document-image.png") });
  // A second click opens it again.
  const again = await opened(links.nth(0));
  await expect.poll(() => naturalSize(again)).toEqual(["image/png", 3, 2]);

  const text = await opened(links.nth(1), "middle");
  await expect.poll(() => text.evaluate(() => document.body?.innerText ?? "")).toBe(report);
  expect(await text.evaluate(() => document.contentType)).toBe("text/plain");
  await text.screenshot({ path: join(RENDERS, "document-text.png") });

  const [download] = await Promise.all([page.waitForEvent("download", { timeout: 0 }), links.nth(2).click()]);
  expect(download.suggestedFilename()).toBe("Nomeny_Luc_page.html");
  expect(readFileSync(await download.path(), "utf8")).toBe(html);
  expect(await storedPatients(page).then((patients) => patients.length)).toBe(2);

  // Only the two documents shown opened a tab each. The tabs inherit the
  // page's policy, which refuses nothing they need: only the style attributes
  // of Chromium's own image viewer (the image then shows at the top left
  // rather than centred), never the document itself.
  expect(context.pages().map((tab) => (tab === page ? "page" : new URL(tab.url()).protocol))).toEqual(["page", "blob:", "blob:", "blob:"]);
  expect(await policyViolations(page)).toEqual([]);
  for (const tab of [image, again, text])
    expect((await policyViolations(tab)).filter((refused) => refused !== "style-src-attr inline")).toEqual([]);
  const luc = (await storedPatients(page)).find((p) => p.nom === "Nomeny")!;
  expect(luc.preuves.map((file) => file.dataUrl)).toEqual(imported.map((file) => `data:${file.mimeType};base64,${file.buffer.toString("base64")}`));
  await context.close();
});
