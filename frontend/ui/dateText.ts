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

/**
 * What an edit reports: "" for an empty field, the ISO date for a complete real
 * date within the years, and null (report nothing) for anything else.
 */
export function reportOfMasked(masked: string, minYear?: number, maxYear?: number): string | null {
  if (masked === "") return "";
  const match = COMPLETE.exec(masked);
  if (!match) return null;
  const [, dd, mm, yyyy] = match;
  const day = Number(dd);
  const month = Number(mm);
  const year = Number(yyyy);
  if (minYear !== undefined && year < minYear) return null;
  if (maxYear !== undefined && year > maxYear) return null;
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return null;
  return `${yyyy}-${mm}-${dd}`;
}
