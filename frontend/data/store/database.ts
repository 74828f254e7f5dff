// The two doors through which every clinic operation touches the data: a read
// that normalises and sorts the whole database, and a write that stores it.
import { copySampleMedications, defaultSettings } from "../document/defaults";
import type { ClinicDatabase, ClinicSettings } from "../document/model";
import {
  normalizeAppointment,
  normalizeConsultation,
  normalizeInvoice,
  normalizeMedication,
  normalizePatient,
  normalizePaymentRecord,
  normalizePurchaseOrder,
  normalizeStockMovement,
  normalizeSettings,
  normalizeSupplier,
} from "../document/normalizers";
import { readRawDatabase, storeDatabase } from "./store";
import { asRecord, compareText, isJsonObject, listOf, setOwn } from "../document/values";

const COLLECTION_KEYS = [
  "patients",
  "appointments",
  "consultations",
  "medications",
  "suppliers",
  "purchaseOrders",
  "stockMovements",
  "invoices",
  "payments",
] as const;
const KNOWN_KEYS: ReadonlySet<string> = new Set(["settings", ...COLLECTION_KEYS]);

/** Stable sort (Array.prototype.sort is stable) by a text key. */
function sortedBy<T>(records: T[], key: (record: T) => string, descending: boolean): T[] {
  const sign = descending ? -1 : 1;
  return records.sort((a, b) => sign * compareText(key(a), key(b)));
}

/** The whole database, normalised and sorted; a new value that belongs to the caller. */
export function readDatabase(): ClinicDatabase {
  const { database, settings } = readRawDatabase();
  const raw = asRecord(database);

  const patients = listOf(raw.patients).map(normalizePatient);
  const suppliers = listOf(raw.suppliers).map(normalizeSupplier);
  const medications = listOf(raw.medications).map(normalizeMedication);

  const result: ClinicDatabase = {
    settings: normalizeSettings(isJsonObject(settings) ? settings : defaultSettings),
    patients,
    appointments: sortedBy(
      listOf(raw.appointments).map((record) => normalizeAppointment(record, patients)),
      (appointment) => `${appointment.date} ${appointment.heure}`,
      false,
    ),
    consultations: sortedBy(
      listOf(raw.consultations).map((record) => normalizeConsultation(record, patients)),
      (consultation) => consultation.date,
      true,
    ),
    // While no medication is stored, the samples come back at every read.
    medications: medications.length > 0 ? medications : copySampleMedications(),
    suppliers,
    purchaseOrders: sortedBy(
      listOf(raw.purchaseOrders).map((record) => normalizePurchaseOrder(record, suppliers)),
      (order) => order.date,
      true,
    ),
    stockMovements: sortedBy(listOf(raw.stockMovements).map(normalizeStockMovement), (movement) => movement.date, true),
    invoices: sortedBy(listOf(raw.invoices).map(normalizeInvoice), (invoice) => invoice.date, true),
    payments: sortedBy(listOf(raw.payments).map(normalizePaymentRecord), (record) => record.dateCreation, true),
  };
  // Keys this version does not know ride along untouched (copied, so the caller owns them).
  const extras = result as unknown as Record<string, unknown>;
  for (const key of Object.keys(raw)) if (!KNOWN_KEYS.has(key)) setOwn(extras, key, structuredClone(raw[key]));
  return result;
}

/** The settings of `readDatabase`, without reading the collections. */
export function readSettings(): ClinicSettings {
  const { settings } = readRawDatabase();
  return normalizeSettings(isJsonObject(settings) ? settings : defaultSettings);
}

/** Stores the whole database as given; the next read normalises it again. */
export function writeDatabase(db: ClinicDatabase): void {
  storeDatabase(db);
}
