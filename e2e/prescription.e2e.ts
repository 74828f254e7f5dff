import { mkdirSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { build, type Rollup } from "vite";
import { afterAll, beforeAll, expect, test } from "vitest";
import type { Browser } from "playwright-core";
import type { BlankPrescriptionRequest } from "../frontend/print/blankPrescription";
import { near, poppler, renderedAt72 } from "../frontend/print/poppler.testkit";
import { launchChromium, openPage, policyViolations } from "./browser";

// The shipped page has no button for the blank prescription yet, so the print
// module is bundled on its own and run in the served UI's page, with Chromium's
// canvas, fonts and JPEG encoder.
const ROOT = resolve(import.meta.dirname, "..");
const RENDERS = join(ROOT, "build/renders");

async function printBundle(): Promise<string> {
  const built = await build({
    configFile: false,
    logLevel: "silent",
    root: ROOT,
    build: {
      write: false,
      minify: false,
      lib: { entry: join(ROOT, "frontend/print/blankPrescription.ts"), formats: ["iife"], name: "TessarounePrint" },
    },
  });
  return ((Array.isArray(built) ? built[0] : built) as Rollup.RollupOutput).output[0].code;
}

let browser: Browser;
let bundle: string;
const folder = mkdtempSync(join(tmpdir(), "tessaroune-prescription-"));
beforeAll(async () => {
  [browser, bundle] = await Promise.all([launchChromium(), printBundle()]);
  mkdirSync(RENDERS, { recursive: true });
});
afterAll(async () => {
  await browser?.close();
  rmSync(folder, { recursive: true, force: true });
});

const WHITE = [255, 255, 255];
const FRAME_BLUE = [0x1f, 0x6f, 0x8b];
const LOGO_RED = [220, 20, 30];

/** The size in the frame header of the first baseline JPEG in the bytes. */
function jpegSize(bytes: Buffer): [number, number] {
  const frame = bytes.indexOf(Buffer.from([0xff, 0xc0]));
  return [bytes.readUInt16BE(frame + 7), bytes.readUInt16BE(frame + 5)];
}

const clinic: BlankPrescriptionRequest["clinic"] = {
  cabinetNom: "Cabinet médical Fanantenana",
  responsable: "Dr. Quenvaro",
  telephone: "034 00 000 00",
  adresse: "Antananarivo, Madagascar",
  email: "cabinet.fanantenana@example.mg",
  nif: "",
  stat: "",
  autorisationNumero: "245/MSANP/SG",
  autorisationDate: "",
  specialites: "",
  logo: "",
};

const cases = [
  { paper: "A4" as const, logo: "red" as const, width: 595, height: 842, inset: 54, box: 58, title: 220, signature: 752 },
  { paper: "A4" as const, logo: "none" as const, width: 595, height: 842, inset: 54, box: 58, title: 220, signature: 752 },
  { paper: "A5" as const, logo: "red" as const, width: 420, height: 595, inset: 34, box: 42, title: 164, signature: 533 },
  { paper: "A5" as const, logo: "none" as const, width: 420, height: 595, inset: 34, box: 42, title: 164, signature: 533 },
  { paper: "A4" as const, logo: "broken" as const, width: 595, height: 842, inset: 54, box: 58, title: 220, signature: 752 },
];

test.each(cases)("the $paper sheet with logo $logo downloads as a PDF that a reader renders", async (sheet) => {
  const { context, page } = await openPage(browser, "/");
  // From the page's own origin, as the page's script comes: the policy
  // refuses inline scripts.
  await page.route("**/print-bundle.js", (route) => route.fulfill({ contentType: "text/javascript", body: bundle }));
  await page.addScriptTag({ url: "/print-bundle.js" });
  const request: BlankPrescriptionRequest = {
    filename: "ordonnance_vide_Nomeny Luc_2026-03-01.pdf",
    paper: sheet.paper,
    clinic,
    patient: { nom: "Nomeny Luc", age: 34, sexe: "M", adresse: "Lot II A 12 Ambohijatovo, Antananarivo 101" },
  };
  const [download, saved] = await Promise.all([
    page.waitForEvent("download"),
    page.evaluate(
      async ({ request, logo }) => {
        // As in the desktop window: no save-file picker, so the file is a download.
        Object.defineProperty(window, "showSaveFilePicker", { value: undefined });
        if (logo === "red") {
          const canvas = document.createElement("canvas");
          [canvas.width, canvas.height] = [200, 100];
          const context = canvas.getContext("2d")!;
          context.fillStyle = "rgb(220, 20, 30)";
          context.fillRect(0, 0, 200, 100);
          request.clinic.logo = canvas.toDataURL("image/png");
        }
        if (logo === "broken") request.clinic.logo = "data:image/png;base64,cGFzIHVuZSBpbWFnZQ==";
        const print = (window as unknown as { TessarounePrint: typeof import("../frontend/print/blankPrescription") }).TessarounePrint;
        return print.BlankPrescriptionPdf(request);
      },
      { request, logo: sheet.logo },
    ),
  ]);
  expect(saved).toBe(true);
  expect(await policyViolations(page)).toEqual([]);
  expect(download.suggestedFilename()).toBe("ordonnance_vide_Nomeny_Luc_2026-03-01.pdf");
  const file = join(folder, `${sheet.paper}-${sheet.logo}.pdf`);
  await download.saveAs(file);
  await context.close();

  const bytes = readFileSync(file);
  expect(bytes.subarray(0, 9).toString("latin1")).toBe("%PDF-1.4\n");
  expect(jpegSize(bytes)).toEqual([2 * sheet.width, 2 * sheet.height]);
  const info = poppler("pdfinfo", [file]).toString();
  expect(info).toMatch(/^Pages:\s+1$/m);
  expect(info).toMatch(new RegExp(`^Page size:\\s+${sheet.width} x ${sheet.height} pts`, "m"));
  // For people to look at: the page at the resolution of its image.
  poppler("pdftoppm", ["-r", "144", "-png", "-singlefile", file, join(RENDERS, `prescription-${sheet.paper}-${sheet.logo}`)]);

  const page72 = renderedAt72(file);
  expect([page72.width, page72.height]).toEqual([sheet.width, sheet.height]);
  expect(page72.at(16, sheet.height >> 1), "frame").toSatisfy(near(FRAME_BLUE, 45));
  expect(page72.at(sheet.width >> 1, sheet.height >> 1), "empty body").toSatisfy(near(WHITE, 10));
  // The logo's box: the top-left quarter holds the logo, the LOGO box's edge or nothing.
  const inLogo = page72.at(sheet.inset + (sheet.box >> 2), 26 + (sheet.box >> 3));
  const logoEdge = page72.at(sheet.inset, 26 + (sheet.box >> 1));
  if (sheet.logo === "red") expect(inLogo, "logo").toSatisfy(near(LOGO_RED, 45));
  else expect(inLogo, "no logo drawn").toSatisfy(near(WHITE, 10));
  if (sheet.logo === "broken") expect(logoEdge, "LOGO box").toSatisfy(near(FRAME_BLUE, 45));
  else if (sheet.logo === "none") expect(logoEdge).toSatisfy(near(WHITE, 10));
  // Text where the title and the signature caption stand.
  const centre = sheet.width >> 1;
  expect(page72.ink(centre - 80, sheet.title - 10, centre + 80, sheet.title)).toBeGreaterThan(100);
  expect(page72.ink(sheet.width - sheet.inset - 150, sheet.signature - 8, sheet.width - sheet.inset, sheet.signature)).toBeGreaterThan(60);
});
