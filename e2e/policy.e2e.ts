import { expect, test } from "vitest";
import { CONTENT_SECURITY_POLICY } from "./static-server";
import { sharedBrowser, openSignedIn, policyViolations } from "./browser";

const browser = sharedBrowser();

// One red pixel.
const LOGO = "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==";

test("every screen works under the page's policy: nothing refused, the logo drawn", async () => {
  const today = new Date().toISOString().slice(0, 10);
  const { context, page } = await openSignedIn(browser(), "/appointments", {
    settings: { cabinetNom: "Cabinet Fanantenana", logo: LOGO },
    appointments: [{ id: "a1", patientNom: "Rakoto Jean", date: today, heure: "09:00", type: "premier" }],
  });
  const response = await page.reload();
  expect(response?.headers()["content-security-policy"]).toBe(CONTENT_SECURITY_POLICY);
  await page.getByText("Rakoto Jean").waitFor();

  const addresses = await page.locator("nav a").evaluateAll((links) => links.map((a) => a.getAttribute("href")));
  expect(addresses.length).toBeGreaterThanOrEqual(8);
  for (const address of addresses) {
    await page.locator(`nav a[href="${address}"]`).click();
    await expect.poll(() => new URL(page.url()).pathname).toBe(address);
  }
  await page.getByRole("heading", { name: "Paramètres" }).waitFor();
  const drawn = (alt: string) => page.getByAltText(alt, { exact: true }).evaluate((img: HTMLImageElement) => img.naturalWidth);
  await expect.poll(() => drawn("Logo cabinet")).toBe(1);
  await expect.poll(() => drawn("Logo")).toBe(1);

  // The dialog, a modal and the virtual lists' sizes set from the script.
  await page.locator('nav a[href="/appointments"]').click();
  await page.getByRole("button", { name: "PLANIFIER" }).click();
  await page.locator("form").getByRole("button", { name: "ANNULER" }).click();
  await page.getByRole("button", { name: /Annuler/ }).first().click();
  await page.locator(".important-dialog-message").waitFor();

  expect(await policyViolations(page)).toEqual([]);

  // What the policy is for: no frame (a same-origin one could reach the
  // host's invoke through its parent), no object, no inline script.
  await page.evaluate(() => {
    const frame = document.createElement("iframe");
    frame.src = "/";
    const object = document.createElement("object");
    object.data = "/";
    const script = document.createElement("script");
    script.textContent = "window.inlineRan = true";
    document.body.append(frame, object, script);
  });
  await expect
    .poll(async () => (await policyViolations(page)).map((v) => v.split(" ")[0]).sort())
    .toEqual(["frame-src", "object-src", "script-src-elem"]);
  expect(await page.evaluate(() => "inlineRan" in window)).toBe(false);
  await context.close();
});
