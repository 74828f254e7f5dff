import { afterAll, beforeAll, expect, test } from "vitest";
import type { Browser } from "playwright-core";
import { launchChromium, openPage } from "./browser";

let browser: Browser;
beforeAll(async () => {
  browser = await launchChromium();
});
afterAll(async () => {
  await browser?.close();
});

test("the built page mounts into its root element", async () => {
  const { context, page } = await openPage(browser);
  await expect.poll(() => page.locator("#root").innerHTML()).not.toBe("");
  await context.close();
});
