import type { Browser, BrowserContext, Locator, Page } from "playwright-core";
import { afterAll, beforeAll, expect, inject } from "vitest";
import type { ClinicDatabase, ClinicSettings } from "../frontend/data/document/model";
import { launchChromium } from "./chromium";

export { launchChromium };

/** Where the page keeps the clinic data in browser storage. */
export const DB_KEY = "tessaroune_db_v3_offline";
const SETTINGS_KEY = "tessaroune_settings_v2";

export const baseUrl = (): string => inject("baseUrl");

declare global {
  interface Window {
    __policyViolations?: string[];
  }
}

/**
 * A fresh context (empty storage) with one page at the given path of the
 * served UI. Every page records what the content security policy refused.
 */
export async function openPage(
  browser: Browser,
  path = "/",
): Promise<{ context: BrowserContext; page: Page }> {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, acceptDownloads: true });
  await context.addInitScript(() => {
    window.__policyViolations = [];
    document.addEventListener("securitypolicyviolation", (event) =>
      window.__policyViolations?.push(`${event.effectiveDirective} ${event.blockedURI}`),
    );
  });
  const page = await context.newPage();
  await page.goto(baseUrl() + path);
  return { context, page };
}

/**
 * A page signed in as a local account at the given path, on browser storage
 * holding `db` as the clinic data when given (the read rules fill in the rest).
 */
export async function openSignedIn(browser: Browser, path: string, db?: object) {
  const opened = await openPage(browser, "/");
  await opened.page.evaluate(([database, key]) => {
    localStorage.setItem("tessaroune_users_v1", JSON.stringify([{ id: "u1", nomComplet: "Hanta Rabe", username: "hanta" }]));
    localStorage.setItem("tessaroune_current_user_v1", "u1");
    if (database) localStorage.setItem(key, database);
  }, [db && JSON.stringify(db), DB_KEY] as const);
  await opened.page.goto(baseUrl() + path);
  return opened;
}

/** One Chromium for a test file: launched before its tests, closed after them. */
export function sharedBrowser(): () => Browser {
  let browser: Browser | undefined;
  beforeAll(async () => {
    browser = await launchChromium();
  });
  afterAll(async () => {
    await browser?.close();
  });
  return () => browser!;
}

/** A long list draws a few of its items first, and more once the last one drawn is scrolled into view. */
export async function expectDrawnAsTheViewNears(items: Locator): Promise<void> {
  const first = await items.count();
  expect(first).toBeGreaterThan(0);
  expect(first).toBeLessThan(200);
  await items.last().scrollIntoViewIfNeeded();
  await expect.poll(() => items.count()).toBeGreaterThan(first);
}

/** The clinic data as the page last wrote it to browser storage; an empty object before its first write. */
export const storedDatabase = (page: Page): Promise<ClinicDatabase> =>
  page.evaluate((key) => JSON.parse(localStorage.getItem(key) ?? "{}") as ClinicDatabase, DB_KEY);

/** The practice's settings as the page last wrote them to browser storage, beside the clinic data. */
export const storedSettings = (page: Page): Promise<ClinicSettings> =>
  page.evaluate((key) => JSON.parse(localStorage.getItem(key) ?? "{}") as ClinicSettings, SETTINGS_KEY);

/** The text of the message dialog shown; null while none is. */
export const dialogText = (page: Page): Promise<string | null> => page.locator(".important-dialog-message").textContent();

/** What the content security policy has refused in the page so far. */
export const policyViolations = (page: Page): Promise<string[]> => page.evaluate(() => window.__policyViolations ?? []);
