// The pure rules behind DateInput: what the field shows and what it reports.

const ISO_SHAPE = /^(\d{4})-(\d{2})-(\d{2})$/;
const COMPLETE = /^(\d{2})\/(\d{2})\/(\d{4})$/;

/** DD/MM/YYYY of an ISO-shaped value (digits as they stand); anything else shows empty. */
export function displayOfIso(value: string | undefined): string {
  const match = ISO_SHAPE.exec(value ?? "");
  return match ? `${match[3]}/${match[2]}/${match[1]}` : "";
}

/** Keeps the first eight digits and puts the slashes back: 1 / 12 / 12/0 / 12/03 / 12/03/2 … */
export function maskDateText(text: string): string {
  const digits = text.replace(/[^0-9]/g, "").slice(0, 8);
  if (digits.length <= 2) return digits;
  if (digits.length <= 4) return `${digits.slice(0, 2)}/${digits.slice(2)}`;
  return `${digits.slice(0, 2)}/${digits.slice(2, 4)}/${digits.slice(4)}`;
}

function isLeapYear(year: number): boolean {
  return (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0;
}

function daysInMonth(year: number, month: number): number {
  return [31, isLeapYear(year) ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31][month - 1];
}

/** What a shown text holds, by the rules of the field. */
export type DateReading =
  | { kind: "empty" }
  | { kind: "incomplete" }
  | { kind: "outOfYears" }
  | { kind: "impossible" }
  | { kind: "date"; iso: string };

/** Reads a shown text (DD/MM/YYYY, or less while it is being typed) within the years. */
export function readDateText(shown: string, minYear?: number, maxYear?: number): DateReading {
  if (shown === "") return { kind: "empty" };
  const match = COMPLETE.exec(shown);
  if (!match) return { kind: "incomplete" };
  const [, dd, mm, yyyy] = match;
  const day = Number(dd);
  const month = Number(mm);
  const year = Number(yyyy);
  if ((minYear !== undefined && year < minYear) || (maxYear !== undefined && year > maxYear))
    return { kind: "outOfYears" };
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return { kind: "impossible" };
  return { kind: "date", iso: `${yyyy}-${mm}-${dd}` };
}

/**
 * What an edit reports: "" for an empty field, the ISO date for a complete real
 * date within the years, and null (report nothing) for anything else.
 */
export function reportOfMasked(masked: string, minYear?: number, maxYear?: number): string | null {
  const reading = readDateText(masked, minYear, maxYear);
  if (reading.kind === "empty") return "";
  return reading.kind === "date" ? reading.iso : null;
}

export type DateRules = { label: string; minYear?: number; maxYear?: number; required?: boolean };

function yearRange(minYear?: number, maxYear?: number): string {
  if (minYear !== undefined && maxYear !== undefined) return `de ${minYear} à ${maxYear}`;
  return minYear !== undefined ? `à partir de ${minYear}` : `jusqu’à ${maxYear}`;
}

/** Why a form may not take the shown text, naming the field; "" when it may. */
export function dateRefusal(shown: string, { label, minYear, maxYear, required }: DateRules): string {
  const field = `Le champ « ${label} »`;
  switch (readDateText(shown, minYear, maxYear).kind) {
    case "empty":
      return required ? `${field} est obligatoire : saisissez une date (JJ/MM/AAAA).` : "";
    case "incomplete":
      return `${field} est incomplet : saisissez le jour, le mois et l’année (JJ/MM/AAAA).`;
    case "outOfYears":
      return `${field} doit indiquer une année ${yearRange(minYear, maxYear)} : ${shown}.`;
    case "impossible":
      return `${field} indique une date qui n’existe pas : ${shown}.`;
    case "date":
      return "";
  }
}
