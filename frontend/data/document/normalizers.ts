// Read rules: each turns whatever is stored (older field names included)
// into a complete record, building its keys in stored order. They are pure
// and total: any JSON value goes in, a well-formed record comes out.
// Older field names are read here and nowhere else.
//
// What a rule answers, written and read again, reads as the same record: a
// value a rule replaces (missing, blank where the rule trims, of no text or no
// number) is replaced the same way whatever form it was stored in, and where
// a rule takes the first of a field and its older name, it passes over what
// it would replace. Every number answered is within MAX_NUMBER.
import { defaultSettings } from "./defaults";
import type {
  Appointment,
  ClinicSettings,
  Consultation,
  GivenMedication,
  Invoice,
  InvoiceItem,
  Medication,
  Patient,
  PatientFile,
  PaymentEntry,
  PaymentRecord,
  PurchaseOrder,
  PurchaseOrderLine,
  PurchaseOrderStatus,
  StockMovement,
  Supplier,
} from "./model";
import {
  ageFromBirthDate,
  computeBmi,
  newId,
  normalizePlannedDates,
  patientNameById,
  paymentStatus,
  todayIso,
  withOwnIds,
} from "./rules";
import { DEFAULT_CATEGORY, DEFAULT_MEDICATION_NAME, DEFAULT_ORDER_PACKAGE, DEFAULT_TIME, DEFAULT_UNIT, MOVEMENT_SOURCE, NO_PATIENT_NAME } from "./texts";
import {
  asRecord,
  asText,
  boundedOr,
  firstFilled,
  firstNumber,
  firstPresent,
  firstText,
  isJsonObject,
  listOf,
  numberOr,
  numberUnlessNull,
  setOptional,
  setOwn,
  textOr,
  textUnlessNull,
  trimmedOr,
  type JsonObject,
} from "./values";

// Fill-ins are drawn only when needed: a read of a large document must not pay
// for ids, dates or name look-ups (a search of the patients) that the stored
// records already hold.
const idOf = (raw: JsonObject): string => firstText(raw.id) || newId();

/** The first stored date, as text; none: today. */
const dateOr = (...values: unknown[]): string => firstText(...values) || todayIso();

/** Optional text: the first value that is not blank, trimmed. */
const optionalTrimmed = firstFilled;

/** Optional text: the value as text when it has one. */
const optionalText = (value: unknown): string => firstText(value);

/** A sum of read numbers, within MAX_NUMBER (0 beyond it). */
const sumOf = <T,>(records: readonly T[], amount: (record: T) => number): number =>
  boundedOr(records.reduce((sum, record) => sum + amount(record), 0), 0);

/** The sex as the read gives it: "F" only when stored exactly so. */
export const sexeOf = (value: unknown): "F" | "M" => (value === "F" ? "F" : "M");

/** Age recomputed from the birth date when there is one, else the stored age. */
function ageOf(birthDate: string, storedAge: unknown): number {
  return birthDate ? ageFromBirthDate(birthDate) : numberOr(storedAge, 0);
}

export function normalizePatient(value: unknown): Patient {
  const raw = asRecord(value);
  const dateNaissance = optionalTrimmed(raw.dateNaissance);
  const patient = {
    id: idOf(raw),
    nom: trimmedOr(raw.nom, ""),
    prenom: trimmedOr(raw.prenom, ""),
    age: ageOf(dateNaissance, raw.age),
  } as Patient;
  setOptional(patient, "dateNaissance", dateNaissance);
  setOptional(patient, "priseEnChargePar", optionalTrimmed(raw.priseEnChargePar));
  patient.sexe = sexeOf(raw.sexe);
  patient.telephone = textOr(raw.telephone, "");
  patient.adresse = textOr(raw.adresse, "");
  patient.antecedents = textOr(raw.antecedents, "");
  setOptional(patient, "accompagnant", optionalTrimmed(raw.accompagnant));
  setOptional(patient, "maladie", optionalTrimmed(raw.maladie));
  // Imported files are kept as stored; copied so that the caller owns them.
  patient.preuves = listOf(raw.preuves).map((file) => (isJsonObject(file) ? { ...file } : file)) as PatientFile[];
  patient.dateInscription = dateOr(raw.dateInscription);
  return patient;
}

function appointmentTypeOf(raw: JsonObject): "premier" | "suivi" {
  const type = asText(firstPresent(raw.type, raw.nature)).toLowerCase();
  if (type === "suivi" || type === "followup") return "suivi";
  return asText(raw.motif).toLowerCase().includes("suivi") ? "suivi" : "premier";
}

export function normalizeAppointment(value: unknown, patients: readonly Patient[]): Appointment {
  const raw = asRecord(value);
  const appointment = { id: idOf(raw) } as Appointment;
  const patientId = optionalText(raw.patientId);
  setOptional(appointment, "patientId", patientId);
  appointment.patientNom =
    firstFilled(raw.patientNom) || patientNameById(patientId, patients) || firstFilled(raw.patient) || NO_PATIENT_NAME;
  appointment.date = dateOr(raw.date);
  appointment.heure = textOr(raw.heure, DEFAULT_TIME);
  appointment.type = appointmentTypeOf(raw);
  return appointment;
}

// Fields of a consultation that are left out when empty; a stored key of
// that name is dropped when its rule yields nothing.
const OPTIONAL_CONSULTATION_TEXTS = [
  "patientId",
  "appointmentId",
  "dateNaissance",
  "priseEnChargePar",
  "prochainRendezVousDate",
  "prochainRendezVousHeure",
  "tensionArterielleDroite",
  "tensionArterielleGauche",
  "parametreLibre",
  "tdr",
] as const;

/** A measure kept only when the stored record has the key. */
function measureOf(raw: JsonObject, key: string): number | undefined {
  return Object.hasOwn(raw, key) ? numberOr(raw[key], 0) : undefined;
}

/** A carried value the caller may change without touching the stored one. */
const ownedCopy = (item: unknown): unknown => (typeof item === "object" && item !== null ? structuredClone(item) : item);

export function normalizeConsultation(value: unknown, patients: readonly Patient[]): Consultation {
  const raw = asRecord(value);
  const patientId = optionalText(raw.patientId);
  const dateNaissance = optionalTrimmed(raw.dateNaissance);
  const prochainRendezVousDate = optionalTrimmed(raw.prochainRendezVousDate, raw.nouveauRendezVousSuivi);
  const poids = measureOf(raw, "poids");
  const tailleCm = measureOf(raw, "tailleCm");

  const fields: JsonObject = {
    id: idOf(raw),
    patientId,
    patientNom: firstFilled(raw.patientNom) || patientNameById(patientId, patients) || NO_PATIENT_NAME,
    appointmentId: optionalText(raw.appointmentId),
    date: dateOr(raw.date),
    age: ageOf(dateNaissance, raw.age),
    dateNaissance,
    priseEnChargePar: optionalTrimmed(raw.priseEnChargePar),
    sexe: sexeOf(raw.sexe),
    telephone: textOr(raw.telephone, ""),
    adresse: textOr(raw.adresse, ""),
    traitements: firstFilled(raw.traitements, raw.diagnostic),
    ordonnance: textOr(raw.ordonnance, ""),
    montant: firstNumber(raw.montant, raw.montants) ?? 0,
    observations: textOr(raw.observations, ""),
    prochainRendezVousDate,
    prochainRendezVousHeure: firstText(raw.prochainRendezVousHeure, raw.heureSuivi) || (prochainRendezVousDate ? DEFAULT_TIME : ""),
    poids,
    tailleCm,
    imcAuto: Object.hasOwn(raw, "imcAuto") ? numberOr(raw.imcAuto, 0) : computeBmi(poids, tailleCm),
    imcManuel: measureOf(raw, "imcManuel"),
    spo2: measureOf(raw, "spo2"),
    fc: measureOf(raw, "fc"),
    tensionArterielleDroite: optionalTrimmed(raw.tensionArterielleDroite, raw.tension),
    tensionArterielleGauche: optionalTrimmed(raw.tensionArterielleGauche),
    parametreLibre: optionalTrimmed(raw.parametreLibre),
    tdr: optionalTrimmed(raw.tdr),
    medicamentsDonnes: withOwnIds(listOf(raw.medicamentsDonnes).map(normalizeGivenMedication)),
    statut: raw.statut === "Annuler" ? "Annuler" : "Consulté",
  };
  for (const key of OPTIONAL_CONSULTATION_TEXTS) if (fields[key] === "") fields[key] = undefined;

  // Stored keys keep their place; the fields are set over them and new ones follow.
  const consultation: JsonObject = {};
  for (const key of Object.keys(raw)) {
    if (!Object.hasOwn(fields, key)) setOwn(consultation, key, ownedCopy(raw[key]));
    else if (fields[key] !== undefined) consultation[key] = fields[key];
  }
  for (const key of Object.keys(fields)) {
    if (fields[key] !== undefined && !Object.hasOwn(consultation, key)) consultation[key] = fields[key];
  }
  return consultation as unknown as Consultation;
}

export function normalizeGivenMedication(value: unknown): GivenMedication {
  const raw = asRecord(value);
  const line: GivenMedication = {
    id: idOf(raw),
    medicationId: textOr(raw.medicationId, ""),
    nom: textOr(raw.nom, DEFAULT_MEDICATION_NAME),
    quantite: Math.max(numberOr(raw.quantite, 0), 0),
  };
  setOptional(line, "uniteVente", optionalTrimmed(raw.uniteVente, raw.unite));
  setOptional(line, "posologie", optionalTrimmed(raw.posologie));
  setOptional(line, "observation", optionalTrimmed(raw.observation));
  return line;
}

export function normalizeMedication(value: unknown): Medication {
  const raw = asRecord(value);
  const medication = {
    id: idOf(raw),
    nom: textOr(raw.nom, DEFAULT_MEDICATION_NAME),
    categorie: firstText(raw.categorie, raw.typeMedicament) || DEFAULT_CATEGORY,
  } as Medication;
  // The category as read: a medication stored without any takes the default as its type too.
  setOptional(medication, "typeMedicament", optionalTrimmed(raw.typeMedicament, raw.type, medication.categorie));
  setOptional(medication, "traitementDe", optionalTrimmed(raw.traitementDe, raw.traitement));
  medication.stock = numberOr(raw.stock, 0);
  medication.uniteStock = firstFilled(raw.uniteStock, raw.conditionnement) || DEFAULT_UNIT;
  medication.uniteVente = firstFilled(raw.uniteVente, raw.unite) || DEFAULT_UNIT;
  medication.unitesParConditionnement = Math.max(firstNumber(raw.unitesParConditionnement, raw.unitesParStock) ?? 1, 1);
  medication.prixAchat = numberUnlessNull(raw.prixAchat, 0);
  medication.prixVente = numberUnlessNull(raw.prixVente, numberUnlessNull(raw.prixUnitaire, 0));
  medication.dateExpiration = textOr(raw.dateExpiration, "");
  setOptional(medication, "lastStockUpdate", optionalText(raw.lastStockUpdate));
  return medication;
}

/** The optional texts of a supplier, in stored order. */
export const SUPPLIER_OPTIONAL_TEXTS = ["telephone", "email", "adresse", "nif", "stat", "notes"] as const;

export function normalizeSupplier(value: unknown): Supplier {
  const raw = asRecord(value);
  const supplier = {
    id: idOf(raw),
    nom: firstFilled(raw.nom, raw.name) || "Fournisseur",
  } as Supplier;
  for (const key of SUPPLIER_OPTIONAL_TEXTS) setOptional(supplier, key, optionalTrimmed(raw[key]));
  supplier.dateCreation = dateOr(raw.dateCreation, raw.date);
  return supplier;
}

export function normalizePurchaseOrderLine(value: unknown): PurchaseOrderLine {
  const raw = asRecord(value);
  const packages = Math.max(firstNumber(raw.nombreConditionnements, raw.conditionnements) ?? 0, 0);
  const perPackage = Math.max(firstNumber(raw.unitesParConditionnement, raw.unitesParStock) ?? 1, 1);
  // A count below 0 would read as 0, which is missing: both are worked out from the packages.
  const storedUnits = firstNumber(raw.quantiteUnites, raw.quantite) ?? 0;
  const units = storedUnits > 0 ? storedUnits : boundedOr(packages * perPackage, 0);
  const unitPrice = Math.max(firstNumber(raw.prixUnitaire, raw.prixAchat) ?? 0, 0);

  const line = { id: idOf(raw) } as PurchaseOrderLine;
  setOptional(line, "medicationId", optionalText(raw.medicationId));
  line.nom = trimmedOr(raw.nom, DEFAULT_MEDICATION_NAME);
  setOptional(line, "typeMedicament", optionalTrimmed(raw.typeMedicament, raw.categorie));
  setOptional(line, "traitementDe", optionalTrimmed(raw.traitementDe));
  line.uniteStock = trimmedOr(raw.uniteStock, DEFAULT_ORDER_PACKAGE);
  line.nombreConditionnements = packages;
  line.unitesParConditionnement = perPackage;
  line.uniteVente = trimmedOr(raw.uniteVente, DEFAULT_UNIT);
  line.quantiteUnites = units;
  line.prixUnitaire = unitPrice;
  line.total = numberUnlessNull(raw.total, boundedOr(unitPrice * units, 0));
  setOptional(line, "dateExpiration", optionalTrimmed(raw.dateExpiration));
  return line;
}

const KNOWN_ORDER_STATUSES: readonly string[] = ["Reçu", "Annulé", "Brouillon"];

export function normalizePurchaseOrder(value: unknown, suppliers: readonly Supplier[]): PurchaseOrder {
  const raw = asRecord(value);
  const fournisseurId = textOr(raw.fournisseurId, "");
  const supplierName = fournisseurId ? suppliers.find((supplier) => supplier.id === fournisseurId)?.nom : undefined;
  const status = asText(firstPresent(raw.statut, raw.status));
  const items = withOwnIds(listOf(raw.items).map(normalizePurchaseOrderLine));

  const order = {
    id: idOf(raw),
    fournisseurId,
    fournisseurNom: firstText(raw.fournisseurNom, supplierName) || "Fournisseur non renseigné",
    date: dateOr(raw.date),
  } as PurchaseOrder;
  setOptional(order, "dateLivraisonPrevue", optionalTrimmed(raw.dateLivraisonPrevue));
  order.statut = (KNOWN_ORDER_STATUSES.includes(status) ? status : "Commandé") as PurchaseOrderStatus;
  order.items = items;
  order.total = numberUnlessNull(raw.total, sumOf(items, (line) => line.total));
  setOptional(order, "observations", optionalTrimmed(raw.observations));
  return order;
}

export function normalizeStockMovement(value: unknown): StockMovement {
  const raw = asRecord(value);
  const type = asText(raw.type).toUpperCase();
  const movement: StockMovement = {
    id: idOf(raw),
    medicationId: textOr(raw.medicationId, ""),
    medicationNom: firstText(raw.medicationNom, raw.nom) || DEFAULT_MEDICATION_NAME,
    date: dateOr(raw.date),
    type: type === "SORTIE" || type === "AJUSTEMENT" ? type : "ENTREE",
    quantite: Math.max(numberOr(raw.quantite, 0), 0),
    stockApres: Math.max(numberOr(raw.stockApres, 0), 0),
    source: textOr(raw.source, MOVEMENT_SOURCE.manualAdjustment),
  };
  setOptional(movement, "patientNom", optionalTrimmed(raw.patientNom));
  setOptional(movement, "purchaseOrderId", optionalText(raw.purchaseOrderId));
  setOptional(movement, "observation", optionalTrimmed(raw.observation));
  return movement;
}

function normalizeInvoiceItem(value: unknown): InvoiceItem {
  const raw = asRecord(value);
  const item: InvoiceItem = {
    medicationId: firstText(raw.medicationId, raw.id),
    nom: textOr(raw.nom, "Article"),
    quantite: numberOr(raw.quantite, 0),
    prixVente: firstNumber(raw.prixVente, raw.prix) ?? 0,
    total: numberOr(raw.total, 0),
  };
  setOptional(item, "uniteVente", optionalTrimmed(raw.uniteVente, raw.unite));
  return item;
}

export function normalizeInvoice(value: unknown): Invoice {
  const raw = asRecord(value);
  const items = listOf(raw.items).map(normalizeInvoiceItem);
  const invoice = { id: idOf(raw) } as Invoice;
  setOptional(invoice, "patientId", optionalText(raw.patientId));
  setOptional(invoice, "patientNom", optionalText(raw.patientNom));
  setOptional(invoice, "consultationId", optionalText(raw.consultationId));
  invoice.date = dateOr(raw.date, raw.dateCreation);
  invoice.montantConsultation = numberOr(raw.montantConsultation, 0);
  invoice.montantMedicaments = numberOr(raw.montantMedicaments, sumOf(items, (item) => item.total));
  invoice.total = firstNumber(raw.total, raw.montantDu) ?? 0;
  invoice.statut = raw.statut === "Non Payé" ? "Non Payé" : "Payé";
  invoice.items = items;
  // The settings as they were at the sale; a copy so that the caller owns it.
  if (isJsonObject(raw.cabinetSnapshot)) invoice.cabinetSnapshot = structuredClone(raw.cabinetSnapshot) as unknown as ClinicSettings;
  setOptional(invoice, "paymentRecordId", optionalText(raw.paymentRecordId));
  return invoice;
}

export function normalizePaymentEntry(value: unknown): PaymentEntry {
  const raw = asRecord(value);
  const entry: PaymentEntry = {
    id: idOf(raw),
    datePaiement: dateOr(raw.datePaiement, raw.date),
    montant: numberOr(raw.montant, 0),
    methodePaiement: raw.methodePaiement === "Mobile Money" ? "Mobile Money" : "Cash",
  };
  setOptional(entry, "referencePaiement", optionalTrimmed(raw.referencePaiement, raw.reference));
  setOptional(entry, "note", optionalTrimmed(raw.note));
  return entry;
}

export function normalizePaymentRecord(value: unknown): PaymentRecord {
  const raw = asRecord(value);
  const due = firstNumber(raw.montantDu, raw.total, raw.montant) ?? 0;
  const legacyPaid = firstNumber(raw.montantPaye, raw.paye) ?? 0;
  const entries = withOwnIds(listOf(raw.paiements).map(normalizePaymentEntry));
  const paid = entries.length > 0 ? sumOf(entries, (entry) => entry.montant) : legacyPaid;

  const record = { id: idOf(raw) } as PaymentRecord;
  setOptional(record, "consultationId", optionalText(raw.consultationId));
  setOptional(record, "invoiceId", optionalText(raw.invoiceId));
  record.patientNom = textOr(raw.patientNom, NO_PATIENT_NAME);
  record.dateCreation = dateOr(raw.dateCreation, raw.date);
  record.montantDu = due;
  record.montantPaye = paid;
  record.montantRestant = Math.max(due - paid, 0);
  record.statut = textOr(raw.statut, paymentStatus(due, paid));
  record.datesPrevues = normalizePlannedDates(firstPresent(raw.datesPrevues, raw.datesPaiement, raw.prochainPaiement));
  if (entries.length > 0) record.paiements = entries;
  else if (legacyPaid > 0) {
    // An older record kept only the amount paid: make up its one payment.
    record.paiements = [
      {
        id: newId(),
        datePaiement: dateOr(raw.datePaiement, raw.dateCreation),
        montant: legacyPaid,
        methodePaiement: "Cash",
      },
    ];
  } else record.paiements = [];
  setOptional(record, "observations", optionalTrimmed(raw.observations));
  setOptional(record, "origine", optionalText(raw.origine));
  return record;
}

/**
 * The 11 settings keys read from a stored value. Only a key the document
 * lacks (or holds null) takes the sample practice's value: a text the user
 * cleared stays empty, so the prescription never prints the sample's address
 * as the practice's.
 */
export function normalizeSettings(value: unknown): ClinicSettings {
  const raw = asRecord(value);
  const text = (key: keyof ClinicSettings) => textUnlessNull(raw[key], defaultSettings[key]);
  return {
    cabinetNom: text("cabinetNom"),
    responsable: text("responsable"),
    telephone: text("telephone"),
    adresse: text("adresse"),
    email: text("email"),
    nif: text("nif"),
    stat: text("stat"),
    autorisationNumero: text("autorisationNumero"),
    autorisationDate: text("autorisationDate"),
    specialites: text("specialites"),
    logo: text("logo"),
  };
}
