// Screen figures in Chromium, against the built dist/: each screen shown and
// one search keystroke, on the ten-year document beside a small practice's,
// with the ratio. The page runs in host mode behind a fake bridge that answers
// the generated document and takes saves without keeping them.
// Add a screen by adding one entry to `SCREENS`.
import { chromium, type Page } from "playwright-core";
import { cpSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { serveDist } from "../e2e/static-server";
import { generateDocument, SIZES, SMALL_SIZES, type Sizes } from "./generate";

interface ScreenCase {
  name: string;
  /** The sidebar link's address. */
  path: string;
  /** Present once the screen shows its records. */
  ready: string;
  /** The screen's search field, and one character typed into it. */
  search?: { field: string; key: string };
}

const SCREENS: ScreenCase[] = [
  {
    name: "appointments",
    path: "/appointments",
    ready: "article",
    search: { field: 'input[placeholder="Recherche instantanée par nom..."]', key: "r" },
  },
  {
    name: "stock",
    path: "/stock",
    ready: "article",
    search: { field: 'input[placeholder="Recherche médicament, type, traitement..."]', key: "2" },
  },
  {
    name: "patients",
    path: "/patients",
    // The rows' DOSSIER buttons: drawn only once the three lists have arrived.
    ready: "tbody td:last-child button",
    search: { field: 'input[placeholder="Rechercher par nom, téléphone, adresse, prise en charge..."]', key: "r" },
  },
  {
    name: "consultations",
    path: "/consultations",
    ready: "tbody tr[data-id]",
    search: { field: 'input[placeholder="Recherche instantanée..."]', key: "r" },
  },
  {
    name: "suppliers",
    path: "/suppliers",
    ready: "article",
    search: { field: 'input[placeholder="Recherche fournisseur..."]', key: "f" },
  },
  {
    name: "purchase orders",
    path: "/purchase-orders",
    ready: "article",
    search: { field: 'input[placeholder="Recherche fournisseur, date, médicament..."]', key: "r" },
  },
];

const RUNS = Number(process.env.BENCH_RUNS ?? 5);
// Where the screens are left for the one measured: a screen that reads nothing large.
const START_PATH = "/settings";
const DOCUMENT_FILE = "bench-document.json";

const FLAGS = ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
  "--disable-component-update", "--disable-sync"];

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}


// The in-page parts are plain script texts: functions compiled by tsx carry
// helpers that do not exist in the page.
const FRAME = "() => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0)))";

/** Clicks the screen's sidebar link and waits until its records show and a frame is painted. */
async function timeShown(page: Page, screen: ScreenCase): Promise<number> {
  await page.click(`a[href="${START_PATH}"]`);
  await page.waitForURL(`**${START_PATH}`);
  return page.evaluate(`(async () => {
    const frame = ${FRAME};
    const start = performance.now();
    document.querySelector(${JSON.stringify(`a[href="${screen.path}"]`)}).click();
    while (!document.querySelector(${JSON.stringify(screen.ready)})) await frame();
    await frame();
    return performance.now() - start;
  })()`);
}

/** Types one character into the search field as the keyboard would, until the answer is painted. */
async function timeKeystroke(page: Page, search: NonNullable<ScreenCase["search"]>): Promise<number> {
  await page.fill(search.field, "");
  return page.evaluate(`(async () => {
    const frame = ${FRAME};
    await frame();
    const input = document.querySelector(${JSON.stringify(search.field)});
    const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
    const start = performance.now();
    setValue.call(input, input.value + ${JSON.stringify(search.key)});
    input.dispatchEvent(new Event("input", { bubbles: true }));
    await frame();
    return performance.now() - start;
  })()`);
}

interface Figures {
  shown: Map<string, number>;
  keystroke: Map<string, number>;
}

async function measureDocument(sizes: Sizes): Promise<Figures> {
  // The built UI and the document served side by side, as the page fetches it.
  const root = mkdtempSync(join(tmpdir(), "tessaroune-bench-"));
  cpSync(resolve(import.meta.dirname, "../dist"), root, { recursive: true });
  writeFileSync(join(root, DOCUMENT_FILE), JSON.stringify(generateDocument(undefined, sizes)));
  const { server, url: baseUrl } = await serveDist(root);
  const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", headless: true, args: FLAGS });
  try {
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    await context.addInitScript(`Object.defineProperty(window, "__TESSAROUNE__", {
      value: Object.freeze({
        invoke: async (command) => (command === "load_app_state" ? (await fetch("/${DOCUMENT_FILE}")).text() : null),
      }),
    });`);
    const page = await context.newPage();
    await page.goto(baseUrl + START_PATH);
    await page.waitForSelector(`a[href="${START_PATH}"]`, { timeout: 600_000 });

    const figures: Figures = { shown: new Map(), keystroke: new Map() };
    for (const screen of SCREENS) {
      const shown: number[] = [];
      for (let i = 0; i < RUNS; i++) shown.push(await timeShown(page, screen));
      figures.shown.set(screen.name, median(shown));
      if (!screen.search) continue;
      const typed: number[] = [];
      for (let i = 0; i < RUNS; i++) typed.push(await timeKeystroke(page, screen.search));
      figures.keystroke.set(screen.name, median(typed));
    }
    return figures;
  } finally {
    await browser.close();
    server.close();
    rmSync(root, { recursive: true, force: true });
  }
}

const small = await measureDocument(SMALL_SIZES);
const large = await measureDocument(SIZES);
const describe = (sizes: Sizes) => `${sizes.patients} patients, ${sizes.consultations} consultations`;
console.log(`screens in Chromium, medians of ${RUNS}; ten-year document (${describe(SIZES)}) beside a small one (${describe(SMALL_SIZES)})`);
const row = (label: string, ten: number, few: number) =>
  console.log(`${label.padEnd(40)} ${ten.toFixed(0).padStart(6)} ms  vs ${few.toFixed(0).padStart(5)} ms  ${(ten / few).toFixed(2)} ×`);
for (const screen of SCREENS) {
  row(`${screen.name}: screen shown`, large.shown.get(screen.name)!, small.shown.get(screen.name)!);
  if (screen.search) row(`${screen.name}: one search keystroke`, large.keystroke.get(screen.name)!, small.keystroke.get(screen.name)!);
}
