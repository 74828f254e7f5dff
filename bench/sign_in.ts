// Sign-in, from the click on "ENTRER" to the sidebar, in Chromium against the
// built dist/, beside the same run's baseline: one PBKDF2-HMAC-SHA-256
// derivation of the stored strength, timed inside the same page. A sign-in
// checks one derivation; an older account's adds the new one's.
import { resolve } from "node:path";
import type { Page } from "playwright-core";
import { PBKDF2_ITERATIONS } from "../frontend/data/accounts/secrets";
import { OLDER_ACCOUNT } from "../e2e/accounts";
import { launchChromium } from "../e2e/chromium";
import { serveDist } from "../e2e/static-server";

const RUNS = Number(process.env.BENCH_RUNS ?? 5);
const USERS_KEY = "tessaroune_users_v1";

const median = (values: number[]) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

const { server, url } = await serveDist(resolve(import.meta.dirname, "../dist"));
const browser = await launchChromium();
const page = await (await browser.newContext({ viewport: { width: 1280, height: 800 } })).newPage();
await page.goto(url + "/");

async function timedSignIn(page: Page, username: string, password: string): Promise<number> {
  await page.getByRole("heading", { name: "Connexion" }).waitFor();
  await page.fill('[name="username"]', username);
  await page.fill('[name="password"]', password);
  const started = await page.evaluate(() => performance.now());
  await page.getByRole("button", { name: "ENTRER" }).click();
  await page.getByRole("button", { name: /Déconnexion/ }).waitFor();
  const ended = await page.evaluate(() => performance.now());
  await page.getByRole("button", { name: /Déconnexion/ }).click();
  return ended - started;
}

const derivation = () =>
  page.evaluate(async (iterations) => {
    const subtle = crypto.subtle;
    const key = await subtle.importKey("raw", new TextEncoder().encode("secret code"), "PBKDF2", false, ["deriveBits"]);
    const started = performance.now();
    await subtle.deriveBits({ name: "PBKDF2", hash: "SHA-256", salt: crypto.getRandomValues(new Uint8Array(16)), iterations }, key, 256);
    return performance.now() - started;
  }, PBKDF2_ITERATIONS);

// One account of the current form, made through the form like a user would.
await page.getByRole("heading", { name: "Création de compte" }).waitFor();
for (const [name, value] of Object.entries({ nomComplet: "Rivo Andrianina", username: "rivo", password: "Secret Code", answer1: "a", answer2: "b" })) {
  await page.fill(`[name="${name}"]`, value);
}
await page.selectOption('[name="question1"]', { index: 1 });
await page.selectOption('[name="question2"]', { index: 2 });
await page.getByRole("button", { name: "CRÉER ET OUVRIR L’APP" }).click();
await page.getByRole("button", { name: /Déconnexion/ }).click();
const current = await page.evaluate((key) => localStorage.getItem(key)!, USERS_KEY);

const older = JSON.stringify([OLDER_ACCOUNT]);

const baseline: number[] = [];
const signIn: number[] = [];
const olderSignIn: number[] = [];
for (let i = 0; i < RUNS; i++) {
  baseline.push(await derivation());
  signIn.push(await timedSignIn(page, "rivo", "Secret Code"));
  // Each run starts from the older form again, which the sign-in replaces.
  await page.evaluate(([key, users]) => localStorage.setItem(key, users), [USERS_KEY, older]);
  olderSignIn.push(await timedSignIn(page, "vola", "Vieux Mot"));
  await page.evaluate(([key, users]) => localStorage.setItem(key, users), [USERS_KEY, current]);
}
await browser.close();
server.close();

const base = median(baseline);
console.log(`medians of ${RUNS} runs, in Chromium`);
console.log(`${`baseline: one PBKDF2 derivation (${PBKDF2_ITERATIONS} rounds)`.padEnd(60)}  ${base.toFixed(0).padStart(6)} ms`);
for (const [name, times] of [
  ["sign-in, click to sidebar", signIn],
  ["sign-in of an older account (check, new derivation)", olderSignIn],
] as const) {
  const time = median(times);
  console.log(`${name.padEnd(60)}  ${time.toFixed(0).padStart(6)} ms  ${(time / base).toFixed(2)} × baseline`);
}
