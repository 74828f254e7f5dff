import { expect, test } from "vitest";
import type { Page } from "playwright-core";
import { openPage, openSignedIn, sharedBrowser, storedDatabase, dialogText } from "./browser";
import { OLDER_ACCOUNT } from "./accounts";

// The message dialog as a person at the keyboard meets it, in Chromium: it
// takes the focus, Enter and Escape answer it, and no key reaches the page
// behind it.

const browser = sharedBrowser();

const card = (page: Page) => page.getByRole("alertdialog");
/** The text, else the name, of the element that has the focus. */
const focused = (page: Page) =>
  page.evaluate(() => {
    const el = document.activeElement as HTMLInputElement | null;
    return (el?.name || el?.textContent || el?.tagName || "").trim();
  });

declare global {
  interface Window {
    __counted?: Record<string, number>;
  }
}

/** Counts, in the page, the events of `type` (capture phase) whose target matches `selector`. */
async function countEvents(page: Page, type: string, selector: string): Promise<() => Promise<number>> {
  await page.evaluate(
    ([type, selector]) => {
      const counted = (window.__counted ??= {});
      counted[type] = 0;
      document.addEventListener(
        type,
        (event) => {
          if (event.target instanceof Element && event.target.matches(selector)) counted[type]++;
        },
        true,
      );
    },
    [type, selector] as const,
  );
  return () => page.evaluate((type) => window.__counted?.[type] ?? -1, type);
}

test("a refused sign-in: Enter dismisses the message once, letters typed meanwhile go nowhere, the form has the keyboard again", async () => {
  const { context, page } = await openPage(browser(), "/");
  await page.evaluate((users) => localStorage.setItem("tessaroune_users_v1", users), JSON.stringify([OLDER_ACCOUNT]));
  await page.reload();
  await page.getByRole("heading", { name: "Connexion" }).waitFor();
  const submits = await countEvents(page, "submit", "form");
  await page.fill('[name="username"]', "vola");
  await page.fill('[name="password"]', "Antsirabe");
  await page.focus('[name="password"]');

  await page.keyboard.press("Enter");
  await card(page).waitFor();
  expect(await dialogText(page)).toBe("Nom d’utilisateur ou mot de passe incorrect.");
  expect(await focused(page)).toBe("OK");
  await page.keyboard.type("x");
  expect(await page.inputValue('[name="password"]')).toBe("Antsirabe");

  await page.keyboard.press("Enter");
  expect(await card(page).count()).toBe(0);
  expect(await submits()).toBe(1);
  expect(await focused(page)).toBe("password");

  // The password typed now goes into its field, and Enter signs in.
  await page.keyboard.press("Control+A");
  await page.keyboard.type("vieux mot");
  await page.keyboard.press("Enter");
  await page.getByText("CLINIQUE BRENOVA+").waitFor();
  expect(await card(page).count()).toBe(0);
  expect(await submits()).toBe(2);
  await context.close();
});

test("ORDONNANCE VIDE pressed with Enter prints one sheet: the Enter that dismisses its message prints no second", async () => {
  const { context, page } = await openSignedIn(browser(), "/consultations", { consultations: [] });
  // As in the desktop window: no save-file picker, so the sheet is a download.
  await page.evaluate(() => Object.defineProperty(window, "showSaveFilePicker", { value: undefined }));
  const downloads: string[] = [];
  page.on("download", (download) => downloads.push(download.suggestedFilename()));
  await page.getByRole("button", { name: "NOUVELLE CONSULTATION SANS RENDEZ-VOUS" }).click();
  const form = page.getByRole("dialog", { name: "Nouvelle consultation · Fiche de renseignement patient" });
  await form.locator('[name="patientNom"]').fill("Rabe Koto");
  const blank = form.getByRole("button", { name: "ORDONNANCE VIDE" });
  const presses = await countEvents(page, "click", "button");
  await blank.focus();

  await page.keyboard.press("Enter");
  await expect
    .poll(() => dialogText(page))
    .toBe("Ordonnance vide générée. Choisissez ou vérifiez l’emplacement d’enregistrement sur votre PC.");
  expect(await focused(page)).toBe("OK");
  await expect.poll(() => downloads).toEqual([expect.stringMatching(/^ordonnance_vide_Rabe_Koto_\d{4}-\d{2}-\d{2}\.pdf$/)]);
  expect(await presses()).toBe(1);

  await page.keyboard.press("Enter");
  expect(await card(page).count()).toBe(0);
  // The keypress of that Enter pressed OK alone: ORDONNANCE VIDE, which has the focus again, was not pressed.
  expect(await presses()).toBe(2);
  expect(await focused(page)).toBe("ORDONNANCE VIDE");
  expect(await form.isVisible()).toBe(true);
  await context.close();
});

test("messages raised in a row over a form: the last keeps the focus, Tab stays in it, and the focus goes back to the field", async () => {
  const { context, page } = await openSignedIn(browser(), "/consultations", { consultations: [] });
  await page.getByRole("button", { name: "NOUVELLE CONSULTATION SANS RENDEZ-VOUS" }).click();
  await expect.poll(() => focused(page)).toBe("patientNom");
  await page.keyboard.type("Rabe");

  await page.evaluate(() => {
    window.alert("Stock insuffisant.");
    window.alert("Sauvegarde impossible.");
  });
  expect(await page.locator(".important-dialog-card").count()).toBe(1);
  expect(await dialogText(page)).toBe("Sauvegarde impossible.");
  for (let i = 0; i < 3; i++) {
    await page.keyboard.press("Tab");
    expect(await focused(page)).toBe("OK");
  }
  await page.keyboard.type("Koto");
  // The page behind is inert: a click on its field does not take the focus.
  const field = (await page.locator('[name="patientNom"]').boundingBox())!;
  await page.mouse.click(field.x + field.width / 2, field.y + field.height / 2);
  expect(await focused(page)).not.toBe("patientNom");
  await page.keyboard.press("Escape");
  expect(await card(page).count()).toBe(0);
  expect(await focused(page)).toBe("patientNom");
  expect(await page.inputValue('[name="patientNom"]')).toBe("Rabe");
  await context.close();
});

test("a question raised by a held Enter: its repeats confirm nothing, Escape answers no, a new Enter confirms", async () => {
  const today = new Date().toISOString().slice(0, 10);
  const appointment = { id: "p1", patientNom: "Rakoto Jean", date: today, heure: "09:00", type: "premier" };
  const { context, page } = await openSignedIn(browser(), "/appointments", { appointments: [appointment], consultations: [] });
  const stored = async () => (await storedDatabase(page)).appointments?.length;
  await page.locator("article").getByRole("button", { name: "Annuler" }).focus();

  await page.keyboard.down("Enter");
  await card(page).waitFor();
  expect(await focused(page)).toBe("CONFIRMER");
  // The key held down repeats into the dialog, whose CONFIRMER has the focus.
  await page.keyboard.down("Enter");
  await page.keyboard.down("Enter");
  await page.keyboard.up("Enter");
  expect(await card(page).count()).toBe(1);

  await page.keyboard.press("Escape");
  expect(await card(page).count()).toBe(0);
  expect(await focused(page)).toBe("Annuler");
  expect(await stored()).toBe(1);

  // The card's button has the keyboard again: asked anew, Enter confirms.
  await page.keyboard.press("Enter");
  await card(page).waitFor();
  await page.keyboard.press("Enter");
  await expect.poll(() => page.getByText("Aucun premier rendez-vous pour cette recherche.").isVisible()).toBe(true);
  await expect.poll(stored).toBe(0);
  await context.close();
});
