// Weights, heights and body-mass indexes as the consultation shows them, and
// the masks of the form's measure fields.

/**
 * A measure for display: a text is read with its first comma as a point;
 * nothing, 0, a negative or unreadable value gives "". A whole number shows
 * without decimals (70); any other with two, less one final zero (70.5, 22.86).
 */
export function formatMeasure(value: unknown): string {
  const number = typeof value === "string" ? Number(value.replace(",", ".")) : Number(value ?? 0);
  if (!Number.isFinite(number) || number <= 0) return "";
  if (Number.isInteger(number)) return String(number);
  return number.toFixed(2).replace(/0$/, "");
}

/**
 * A decimal field at every change: the first comma becomes a point, other
 * characters than digits and the first point go, and the two sides are cut to
 * their lengths. With 3 and 2: 70,5 → 70.5, 1234 → 123, 70.555 → 70.55.
 */
export function maskDecimal(text: string, integerDigits: number, decimals: number): string {
  const kept = text.replace(",", ".").replace(/[^0-9.]/g, "");
  const point = kept.indexOf(".");
  if (point < 0) return kept.slice(0, integerDigits);
  const whole = kept.slice(0, point).slice(0, integerDigits);
  const fraction = kept.slice(point + 1).replace(/\./g, "").slice(0, decimals);
  return `${whole}.${fraction}`;
}

/** A blood pressure at every change: five digits at most, a "/" after the third (12080 → 120/80). */
export function maskBloodPressure(text: string): string {
  const digits = text.replace(/[^0-9]/g, "").slice(0, 5);
  return digits.length <= 3 ? digits : `${digits.slice(0, 3)}/${digits.slice(3)}`;
}
