import { expect, test } from "vitest";
import type { Page } from "playwright-core";
import type { UserAccount } from "../frontend/data/document/model";
import { baseUrl, sharedBrowser, openPage } from "./browser";
import { OLDER_ACCOUNT } from "./accounts";

const browser = sharedBrowser();

const ACCOUNT = {
  nomComplet: "Rivo Andrianina",
  username: "Rivo",
  password: "Secret Code",
  question1: "sekoly_kely",
  answer1: "Ambohimanarina",
  question2: "reninao_feno",
  answer2: "Rasoa Be",
};

const sidebarShows = (page: Page) => page.getByText("CLINIQUE BRENOVA+").waitFor();
const tabs = (page: Page) => page.getByRole("tab").allTextContents();

async function register(page: Page) {
  await page.getByRole("heading", { name: "Création de compte" }).waitFor();
  for (const name of ["nomComplet", "username", "password", "answer1", "answer2"] as const) {
    await page.fill(`[name="${name}"]`, ACCOUNT[name]);
  }
  await page.selectOption('[name="question1"]', ACCOUNT.question1);
  await page.selectOption('[name="question2"]', ACCOUNT.question2);
  await page.getByRole("button", { name: "CRÉER ET OUVRIR L’APP" }).click();
  await sidebarShows(page);
}

async function signIn(page: Page, username: string, password: string) {
  await page.getByRole("heading", { name: "Connexion" }).waitFor();
  await page.fill('[name="username"]', username);
  await page.fill('[name="password"]', password);
  await page.getByRole("button", { name: "ENTRER" }).click();
}

async function signOut(page: Page) {
  await page.getByRole("button", { name: /Déconnexion/ }).click();
  await page.getByRole("heading", { name: "Connexion" }).waitFor();
}

test("an account's whole life: create, reload, sign out, sign in, recover", async () => {
  const { context, page } = await openPage(browser(), "/");
  await page.getByRole("heading", { name: "Création de compte" }).waitFor();
  expect(await tabs(page)).toEqual(["Créer compte"]);

  await register(page);
  await expect.poll(() => new URL(page.url()).pathname).toBe("/appointments");
  expect(await page.locator("aside").getByText("RI", { exact: true }).isVisible()).toBe(true);
  expect(await page.locator("aside").getByText("Rivo Andrianina").isVisible()).toBe(true);

  await page.reload();
  await sidebarShows(page);
  expect(await page.getByRole("heading", { name: "Connexion" }).count()).toBe(0);

  await signOut(page);
  expect(await tabs(page)).toEqual(["Connexion", "Créer compte", "Récupérer"]);
  await signIn(page, " rivo ", "SECRET CODE");
  await sidebarShows(page);

  await signOut(page);
  await page.getByRole("tab", { name: "Récupérer" }).click();
  await page.fill('[name="username"]', "RIVO");
  await page.fill('[name="newPassword"]', "Nouveau Code");
  await page.selectOption('[name="question1"]', ACCOUNT.question1);
  await page.fill('[name="answer1"]', "ambohimanarina");
  await page.selectOption('[name="question2"]', ACCOUNT.question2);
  await page.fill('[name="answer2"]', " RASOA BE ");
  await page.getByRole("button", { name: "RÉINITIALISER" }).click();
  await sidebarShows(page);

  await signOut(page);
  await signIn(page, "rivo", "Secret Code");
  const dialog = page.getByRole("alertdialog");
  await dialog.waitFor();
  expect(await dialog.textContent()).toContain("Nom d’utilisateur ou mot de passe incorrect.");
  await dialog.getByRole("button", { name: "OK" }).click();
  expect(await page.getByRole("alertdialog").count()).toBe(0);
  await page.fill('[name="password"]', "nouveau code");
  await page.getByRole("button", { name: "ENTRER" }).click();
  await sidebarShows(page);
  await context.close();
});

test("an older account signs in, and is stored anew", async () => {
  const { context, page } = await openPage(browser(), "/");
  const legacy = OLDER_ACCOUNT;
  await page.evaluate((users) => localStorage.setItem("tessaroune_users_v1", users), JSON.stringify([legacy]));
  await page.reload();
  await signIn(page, "vola", "vieux mot");
  await page.getByText("CLINIQUE BRENOVA+").waitFor();
  const storedUser = async () => (JSON.parse((await page.evaluate(() => localStorage.getItem("tessaroune_users_v1")))!) as UserAccount[])[0];
  await expect.poll(async () => (await storedUser()).passwordHash).toMatch(/^pbkdf2-sha256\$600000\$[A-Za-z0-9+/]{22}==\$[A-Za-z0-9+/]{43}=$/);
  const stored = await storedUser();
  expect(stored.answer1Hash).toBe(legacy.answer1Hash);
  await context.close();
});

test("the bare root is replaced by the appointments; a deep address survives the sign-in form", async () => {
  const { context, page } = await openPage(browser(), "/patients");
  await register(page);
  await expect.poll(() => new URL(page.url()).pathname).toBe("/patients");
  expect(await page.getByRole("link", { name: "Patients" }).getAttribute("aria-current")).toBe("page");

  await page.goto(baseUrl() + "/");
  await page.waitForURL("**/appointments");
  await page.goBack();
  await expect.poll(() => new URL(page.url()).pathname).toBe("/patients");
  await context.close();
});
