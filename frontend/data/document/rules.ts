// Small rules shared by the read rules and the clinic operations.
import type {
  Medication,
  Patient,
  PaymentEntry,
  PaymentRecord,
  PaymentStatus,
  StockMovement,
} from "./model";
import { completedOnRead, recordOf, type PartlyWritten } from "./records";
import { NO_PATIENT_NAME, PAYMENT_ORIGIN } from "./texts";
import { asText, boundedOr, firstPresent, isMissing, numberOr, textOr, trimmedText } from "./values";

export const MOBILE_MONEY_REFERENCE_MESSAGE = "Veuillez saisir la référence du paiement Mobile Money.";

/** Today's calendar date in UTC: the current day of the whole document. */
export function todayIso(): string {
  return new Date().toISOString().slice(0, 10);
}

/** Up to eight random base-36 characters; nothing ensures uniqueness. */
export function newId(): string {
  return Math.random().toString(36).slice(2, 10);
}

/**
 * The record under an id that `taken` does not hold yet, which it then
 * holds: the record itself, or a copy whose id is its own followed by "-2"
 * (or "-3", and so on) when its id is taken. The new id follows from the
 * order of the records, so every read of the same list gives the same one.
 */
export function withOwnId<T extends { id: string }>(record: T, taken: Set<string>): T {
  let own = record;
  for (let repeat = 2; taken.has(own.id); repeat++) own = { ...record, id: `${record.id}-${repeat}` };
  taken.add(own.id);
  return own;
}

/**
 * The records, each under an id of its own: the first keeps its id, a repeat
 * (a foreign or hand-made document) takes a new one, so that whatever is
 * chosen by id is the one record the user chose.
 */
export function withOwnIds<T extends { id: string }>(records: T[]): T[] {
  // Most records hold one line or none: no set to build.
  if (records.length < 2) return records;
  const taken = new Set<string>();
  return records.map((record) => withOwnId(record, taken));
}

/** The parsed JSON text, or the fallback when it is not a non-empty text or does not parse. */
export function parseJsonOr(text: unknown, fallback: unknown): unknown {
  if (typeof text !== "string" || text === "") return fallback;
  try {
    return JSON.parse(text);
  } catch {
    return fallback;
  }
}

// eslint-disable-next-line no-control-regex -- ASCII starts at U+0000
const ASCII = /^[\x00-\x7f]*$/;

/** Lower case, accents removed, outer blanks trimmed: how names are compared. */
export function normalizeIdentity(text: string): string {
  const lower = text.toLowerCase();
  // ASCII has nothing to decompose: most names skip the costly normalisation.
  return (ASCII.test(lower) ? lower : lower.normalize("NFD").replace(/[\u0300-\u036f]/g, "")).trim();
}

/** Whole years by the local calendar; 0 for a missing, invalid or future date. */
export function ageFromBirthDate(date: string | undefined): number {
  if (!date) return 0;
  const birth = new Date(`${date}T00:00:00`);
  if (Number.isNaN(birth.getTime())) return 0;
  const now = new Date();
  let years = now.getFullYear() - birth.getFullYear();
  const beforeBirthday =
    now.getMonth() < birth.getMonth() || (now.getMonth() === birth.getMonth() && now.getDate() < birth.getDate());
  if (beforeBirthday) years -= 1;
  return Math.max(years, 0);
}

/** Body-mass index to two decimals; 0 when either value is missing, or when absurd ones give no finite index. */
export function computeBmi(weightKg: number | undefined, heightCm: number | undefined): number {
  if (!weightKg || !heightCm) return 0;
  const metres = heightCm / 100;
  if (metres <= 0) return 0;
  return boundedOr(Math.round((weightKg / (metres * metres)) * 100) / 100, 0);
}

/** "nom prenom" of the patient with that id, or the empty text. */
export function patientNameById(id: string | undefined, patients: readonly Patient[]): string {
  if (!id) return "";
  const patient = patients.find((candidate) => candidate.id === id);
  return patient ? `${patient.nom} ${patient.prenom}`.trim() : "";
}

/** Planned payment days from a list or a text split at newlines, commas and semicolons. */
export function normalizePlannedDates(value: unknown): string[] {
  const parts = Array.isArray(value) ? value : typeof value === "string" ? value.split(/[\r\n,;]+/) : [];
  // Plain code-unit order on purpose: ISO dates sort by their characters.
  return parts.map((part) => asText(part).trim()).filter((part) => part !== "").sort();
}

export function paymentStatus(due: number, paid: number): PaymentStatus {
  const remaining = Math.max(due - paid, 0);
  if (remaining === 0) return "Payé";
  return paid > 0 ? "Échelonné" : "Dette";
}

/** A Mobile Money payment of an amount needs its reference. */
export function checkMobileMoneyReference(method: unknown, amount: number, reference: unknown): void {
  if (amount > 0 && method === "Mobile Money" && asText(reference).trim() === "") {
    throw new Error(MOBILE_MONEY_REFERENCE_MESSAGE);
  }
}

export type NewStockMovement = Omit<StockMovement, "id"> & { id?: string };

/** What a movement says beyond its medication: the kind of change, how many units, why. */
export type MovementOf = Pick<StockMovement, "type" | "quantite" | "source"> &
  Partial<Pick<StockMovement, "patientNom" | "purchaseOrderId" | "observation">>;

/** The movement of a change of the medication's stock, dated today; the medication as it is after the change. */
export function stockMovement(medication: Medication, { type, quantite, source, ...details }: MovementOf): NewStockMovement {
  return {
    medicationId: medication.id,
    medicationNom: medication.nom,
    date: todayIso(),
    type,
    quantite,
    stockApres: medication.stock,
    source,
    ...details,
  };
}

/** Planned payment days: a list, or one text of days separated by new lines, commas or semicolons. */
export type PlannedDatesInput = readonly string[] | string;

/** A payment made now, as a caller gives it. */
export interface PaymentNow {
  montantPaye?: number;
  /** "Cash" or "Mobile Money"; kept as given, the next read reduces it. */
  methodePaiement?: string;
  referencePaiement?: string;
  datePaiement?: string;
}

/** What `buildPaymentRecord` builds a record from. */
export interface PaymentRecordInput extends PaymentNow {
  patientNom: string;
  consultationId?: string;
  invoiceId?: string;
  dateCreation?: string;
  montantDu?: number;
  datesPrevues?: PlannedDatesInput;
  observations?: string;
  origine?: string;
}

/** A payment as an operation writes it: its method as the caller gave it (or none), which the read makes "Cash" or "Mobile Money". */
export type WrittenPaymentEntry = PartlyWritten<PaymentEntry, "methodePaiement">;

/** A new payment record with its first payment; stores nothing. */
export function buildPaymentRecord(input: PaymentRecordInput): PaymentRecord {
  const due = Math.max(numberOr(input.montantDu, 0), 0);
  const paid = Math.max(numberOr(input.montantPaye, 0), 0);
  const remaining = Math.max(due - paid, 0);
  const method = textOr(input.methodePaiement, "Cash");
  checkMobileMoneyReference(method, paid, input.referencePaiement);

  const today = todayIso();
  const paiements: PaymentEntry[] = [];
  if (paid > 0) {
    const entry = recordOf<WrittenPaymentEntry>({
      id: newId(),
      datePaiement: textOr(firstPresent(input.datePaiement, input.dateCreation), today),
      montant: paid,
      // Kept as passed; the next read reduces it to "Cash" or "Mobile Money".
      methodePaiement: method,
      referencePaiement: trimmedText(input.referencePaiement),
      note: "Paiement initial",
    });
    paiements.push(completedOnRead<PaymentEntry, "methodePaiement">(entry));
  }

  return recordOf<PaymentRecord>({
    id: newId(),
    // As passed, even empty; left out only when not passed.
    consultationId: input.consultationId,
    invoiceId: input.invoiceId,
    patientNom: asText(input.patientNom).trim() || NO_PATIENT_NAME,
    dateCreation: textOr(input.dateCreation, today),
    montantDu: due,
    montantPaye: paid,
    montantRestant: remaining,
    statut: paymentStatus(due, paid),
    datesPrevues: normalizePlannedDates(input.datesPrevues),
    paiements,
    observations: trimmedText(input.observations),
    origine: isMissing(input.origine) ? PAYMENT_ORIGIN.manual : asText(input.origine),
  });
}
