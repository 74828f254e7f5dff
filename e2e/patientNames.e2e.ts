// A patient's name is never cut away in the tables that list patients: at the
// window's smallest size and at its default one, a name of 29 characters and
// one of 11 are shown whole on one line, and a name of 70 wraps, its row
// growing to hold it.
import { describe, expect, test } from "vitest";
import type { Locator, Page } from "playwright-core";
import { openSignedIn, sharedBrowser } from "./browser";

const browser = sharedBrowser();

const PATIENTS = [
  { id: "p-long", nom: "RANDRIANARIVELO", prenom: "Jean-Baptiste" },
  { id: "p-short", nom: "RAZAFY", prenom: "Hery" },
  { id: "p-longer", nom: "RAKOTOMANANA ANDRIANAMPOINIMERINA RANDRIANASOLO", prenom: "Jean-Christophe Marie" },
].map((p) => ({
  ...p,
  dateNaissance: "1985-03-12",
  sexe: "M",
  telephone: "034 12 345 67",
  adresse: "Lot IVG 204 Antananarivo",
  priseEnChargePar: "Mutuelle OSTIE",
  preuves: [],
  dateInscription: "2025-01-06",
}));

const nameOf = (p: { nom: string; prenom: string }) => `${p.nom} ${p.prenom}`;
const [LONG, SHORT, LONGER] = PATIENTS.map(nameOf) as [string, string, string];

const DB = {
  patients: PATIENTS,
  consultations: PATIENTS.map((p, i) => ({
    id: `c${i}`,
    patientId: p.id,
    patientNom: nameOf(p),
    date: `2026-03-0${i + 1}`,
    age: 41,
    sexe: "M",
    montant: 125000,
    imcAuto: 23.45,
    prochainRendezVousDate: "2026-04-15",
    prochainRendezVousHeure: "10:30",
    statut: "Consulté",
  })),
};

const TABLES = [
  { table: "the registry", path: "/patients" },
  { table: "the consultation history", path: "/consultations" },
];
const WINDOWS = [
  { width: 1100, height: 700 },
  { width: 1280, height: 800 },
];

/** The body cell that holds exactly this name. */
const nameCell = (page: Page, name: string): Locator =>
  page.locator("tbody td").filter({ hasText: new RegExp(`^${name}$`) });

/** How the cell shows its text: on how many lines, inside the cell and inside the table's view, and its row's box. */
const shown = (cell: Locator) =>
  cell.evaluate((td) => {
    const text = document.createRange();
    text.selectNodeContents(td);
    const lines = new Set([...text.getClientRects()].map((line) => Math.round(line.top))).size;
    const within = (inner: DOMRect, outer: DOMRect) =>
      inner.left >= outer.left - 0.5 && inner.right <= outer.right + 0.5 && inner.top >= outer.top - 0.5 && inner.bottom <= outer.bottom + 0.5;
    const box = text.getBoundingClientRect();
    const row = td.parentElement!;
    const next = row.nextElementSibling?.getBoundingClientRect();
    return {
      lines,
      inCell: within(box, td.getBoundingClientRect()) && td.scrollWidth <= td.clientWidth,
      inView: within(box, td.closest("table")!.parentElement!.getBoundingClientRect()),
      rowHeight: row.getBoundingClientRect().height,
      overlapsNext: next !== undefined && next.top < row.getBoundingClientRect().bottom - 0.5,
    };
  });

describe.each(WINDOWS)("a window of $width × $height", (size) => {
  test.each(TABLES)("$table shows every name whole", async ({ path }) => {
    const { context, page } = await openSignedIn(browser(), path, DB);
    await page.setViewportSize(size);
    await expect.poll(() => page.locator("tbody tr:not([data-spacer])").count()).toBe(3);

    for (const name of [LONG, SHORT]) {
      expect(await shown(nameCell(page, name)), name).toMatchObject({ lines: 1, inCell: true, inView: true });
    }
    const longer = await shown(nameCell(page, LONGER));
    expect(longer).toMatchObject({ inCell: true, inView: true, overlapsNext: false });
    // Three lines and more: the row is taller than one of a single line (44 px).
    expect(longer.lines).toBeGreaterThanOrEqual(3);
    expect(longer.rowHeight).toBeGreaterThan(44);
    await context.close();
  });
});
