/** An amount in whole Ariary: halves rounded upward, "." between thousands, " Ar" after. */
export function formatAriary(value: number | null | undefined): string {
  if (typeof value !== "number" || !Number.isFinite(value)) return "0 Ar";
  // Math.round takes halves toward +∞ (-2.5 → -2); adding 0 turns -0 into 0.
  const rounded = Math.round(value) + 0;
  const digits = BigInt(Math.abs(rounded)).toString().replace(/\B(?=(\d{3})+$)/g, ".");
  return `${rounded < 0 ? "-" : ""}${digits} Ar`;
}

/** The form list searches compare: a–z, 0–9 and single blanks only. */
export function normalizeSearch(text: string): string {
  return String(text ?? "")
    .toLowerCase()
    .normalize("NFD")
    .replace(/[\u0300-\u036f]/g, "")
    .replace(/[^a-z0-9]+/g, " ")
    .trim();
}
