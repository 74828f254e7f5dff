// The pure rules behind TimeInput: what the field shows and what it reports.
// A time is typed as digits, with or without a separator: 1030, 10:30 and
// 10h30 all give 10:30.

const SEPARATOR = /[:hH.]/;
const MASKED = /^(\d{1,2}):(\d{2})$/;
const STORED = /^\d{2}:\d{2}$/;

/** What the field says when its text is no time; the form's own validation shows it. */
export const INVALID_TIME_MESSAGE = "Veuillez saisir une heure valide au format HH:MM (ex : 10:30).";

const digitsOf = (text: string) => text.replace(/[^0-9]/g, "");

/** The stored "HH:MM" as shown; any other value shows an empty field. */
export function displayOfTime(value: string | undefined): string {
  return STORED.test(value ?? "") ? value! : "";
}

/**
 * The typed text, masked. A typed separator (":", "h", ".") splits the hours
 * from the minutes; without one the colon comes after two digits. At most two
 * digits on either side. Digits are never moved across the colon to make an
 * hour (930 stays 93:0, refused): keys typed one by one would then turn 2500
 * into 02:50 without a word.
 */
export function maskTimeText(text: string): string {
  const separator = text.search(SEPARATOR);
  if (separator >= 0) {
    return `${digitsOf(text.slice(0, separator)).slice(0, 2)}:${digitsOf(text.slice(separator + 1)).slice(0, 2)}`;
  }
  const digits = digitsOf(text).slice(0, 4);
  return digits.length <= 2 ? digits : `${digits.slice(0, 2)}:${digits.slice(2)}`;
}

/** What a masked text reports: "" when empty, "HH:MM" for a real time, null (nothing) otherwise. */
export function reportOfTime(masked: string): string | null {
  if (masked === "") return "";
  const match = MASKED.exec(masked);
  if (!match) return null;
  const [, hours, minutes] = match;
  if (Number(hours) > 23 || Number(minutes) > 59) return null;
  return `${hours.padStart(2, "0")}:${minutes}`;
}
