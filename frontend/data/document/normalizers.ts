// Read rules: each turns whatever is stored (older field names included)
// into a complete record. They are pure and total: any JSON value goes in, a
// well-formed record comes out. Each builds its record as one literal that
// names every field of its type, in stored order (`recordOf`,
// `overStoredKeys`), so a field added to a record type fails to compile in
// its rule until the rule reads it. Older field names are read here and
// nowhere else: in one marked block at the top of the rule of their record.
//
// What a rule answers, written and read again, reads as the same record: a
// value a rule replaces (missing, blank where the rule trims, of no text or no
// number) is replaced the same way whatever form it was stored in, and where
// a rule takes the first of a field and its older name, it passes over what
// it would replace. Every number answered is within MAX_NUMBER.
import { defaultSettings } from "./defaults";
import type {
  Appointment,
  AppointmentType,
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
import { overStoredKeys, recordOf, type AllFields } from "./records";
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
  linesOf,
  numberOr,
  numberUnlessNull,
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

/** Optional text: the first value that is not blank, trimmed; none: left out. */
const optionalTrimmed = (...values: unknown[]): string | undefined => firstFilled(...values) || undefined;

/** Optional text: the value as text when it has one; none: left out. */
const optionalText = (value: unknown): string | undefined => firstText(value) || undefined;

/** A sum of read numbers, within MAX_NUMBER (0 beyond it). */
const sumOf = <T,>(records: readonly T[], amount: (record: T) => number): number =>
  boundedOr(records.reduce((sum, record) => sum + amount(record), 0), 0);

/** The sex as the read gives it: "F" only when stored exactly so. */
export const sexeOf = (value: unknown): "F" | "M" => (value === "F" ? "F" : "M");

/** Age recomputed from the birth date when there is one, else the stored age. */
function ageOf(birthDate: string | undefined, storedAge: unknown): number {
  return birthDate ? ageFromBirthDate(birthDate) : numberOr(storedAge, 0);
}

/**
 * Imported files, kept as stored and copied so that the caller owns them. No
 * rule reads them: they are what the patients screen built, which is what
 * their type says, and what the dossier shows of them it checks itself.
 */
const storedFiles = (value: unknown): PatientFile[] =>
  linesOf(value).map((file) => (isJsonObject(file) ? { ...file } : file)) as PatientFile[];

/** The details of a patient that a patient and a consultation both hold, in this order. */
type PatientDetails = Pick<Patient, "age" | "dateNaissance" | "priseEnChargePar" | "sexe" | "telephone" | "adresse">;

function patientDetailsOf(raw: JsonObject): AllFields<PatientDetails> {
  const dateNaissance = optionalTrimmed(raw.dateNaissance);
  return {
    age: ageOf(dateNaissance, raw.age),
    dateNaissance,
    priseEnChargePar: optionalTrimmed(raw.priseEnChargePar),
    sexe: sexeOf(raw.sexe),
    telephone: textOr(raw.telephone, ""),
    adresse: textOr(raw.adresse, ""),
  };
}

export function normalizePatient(value: unknown): Patient {
  const raw = asRecord(value);
  return recordOf<Patient>({
    id: idOf(raw),
    nom: trimmedOr(raw.nom, ""),
    prenom: trimmedOr(raw.prenom, ""),
    ...patientDetailsOf(raw),
    antecedents: textOr(raw.antecedents, ""),
    accompagnant: optionalTrimmed(raw.accompagnant),
    maladie: optionalTrimmed(raw.maladie),
    preuves: storedFiles(raw.preuves),
    dateInscription: dateOr(raw.dateInscription),
  });
}

function appointmentTypeOf(storedType: unknown, motif: unknown): AppointmentType {
  const type = asText(storedType).toLowerCase();
  if (type === "suivi" || type === "followup") return "suivi";
  return asText(motif).toLowerCase().includes("suivi") ? "suivi" : "premier";
}

export function normalizeAppointment(value: unknown, patients: readonly Patient[]): Appointment {
  const raw = asRecord(value);
  // Older field names, read here only: the patient's name, the kind of visit and its reason.
  const olderName = firstFilled(raw.patient);
  const type = appointmentTypeOf(firstPresent(raw.type, raw.nature), raw.motif);

  const patientId = optionalText(raw.patientId);
  return recordOf<Appointment>({
    id: idOf(raw),
    patientId,
    patientNom: firstFilled(raw.patientNom) || patientNameById(patientId, patients) || olderName || NO_PATIENT_NAME,
    date: dateOr(raw.date),
    heure: textOr(raw.heure, DEFAULT_TIME),
    type,
  });
}

/** A measure kept only when the stored record has the key. */
function measureOf(raw: JsonObject, key: string): number | undefined {
  return Object.hasOwn(raw, key) ? numberOr(raw[key], 0) : undefined;
}

/** A carried value the caller may change without touching the stored one. */
const ownedCopy = (item: unknown): unknown => (typeof item === "object" && item !== null ? structuredClone(item) : item);

export function normalizeConsultation(value: unknown, patients: readonly Patient[]): Consultation {
  const raw = asRecord(value);
  // Older field names, read here only, each where its field is missing (they are carried along as stored).
  const traitements = firstFilled(raw.traitements, raw.diagnostic);
  const montant = firstNumber(raw.montant, raw.montants) ?? 0;
  const prochainRendezVousDate = optionalTrimmed(raw.prochainRendezVousDate, raw.nouveauRendezVousSuivi);
  const prochainRendezVousHeure =
    firstText(raw.prochainRendezVousHeure, raw.heureSuivi) || (prochainRendezVousDate ? DEFAULT_TIME : undefined);
  const tensionArterielleDroite = optionalTrimmed(raw.tensionArterielleDroite, raw.tension);

  const patientId = optionalText(raw.patientId);
  const poids = measureOf(raw, "poids");
  const tailleCm = measureOf(raw, "tailleCm");
  // Stored keys keep their place, the fields set over them; the fields not stored follow.
  return overStoredKeys<Consultation>(
    raw,
    {
      id: idOf(raw),
      patientId,
      patientNom: firstFilled(raw.patientNom) || patientNameById(patientId, patients) || NO_PATIENT_NAME,
      appointmentId: optionalText(raw.appointmentId),
      date: dateOr(raw.date),
      ...patientDetailsOf(raw),
      traitements,
      ordonnance: textOr(raw.ordonnance, ""),
      montant,
      observations: textOr(raw.observations, ""),
      prochainRendezVousDate,
      prochainRendezVousHeure,
      poids,
      tailleCm,
      imcAuto: Object.hasOwn(raw, "imcAuto") ? numberOr(raw.imcAuto, 0) : computeBmi(poids, tailleCm),
      imcManuel: measureOf(raw, "imcManuel"),
      spo2: measureOf(raw, "spo2"),
      fc: measureOf(raw, "fc"),
      tensionArterielleDroite,
      tensionArterielleGauche: optionalTrimmed(raw.tensionArterielleGauche),
      parametreLibre: optionalTrimmed(raw.parametreLibre),
      tdr: optionalTrimmed(raw.tdr),
      medicamentsDonnes: withOwnIds(linesOf(raw.medicamentsDonnes).map(normalizeGivenMedication)),
      statut: raw.statut === "Annuler" ? "Annuler" : "Consulté",
    },
    ownedCopy,
  );
}

export function normalizeGivenMedication(value: unknown): GivenMedication {
  const raw = asRecord(value);
  // Older field name, read here only.
  const uniteVente = optionalTrimmed(raw.uniteVente, raw.unite);

  return recordOf<GivenMedication>({
    id: idOf(raw),
    medicationId: textOr(raw.medicationId, ""),
    nom: textOr(raw.nom, DEFAULT_MEDICATION_NAME),
    quantite: Math.max(numberOr(raw.quantite, 0), 0),
    uniteVente,
    posologie: optionalTrimmed(raw.posologie),
    observation: optionalTrimmed(raw.observation),
  });
}

export function normalizeMedication(value: unknown): Medication {
  const raw = asRecord(value);
  const categorie = firstText(raw.categorie, raw.typeMedicament) || DEFAULT_CATEGORY;
  // Older field names, read here only, each where its field is missing. The
  // category as read: a medication stored without any takes the default as its type too.
  const typeMedicament = optionalTrimmed(raw.typeMedicament, raw.type, categorie);
  const traitementDe = optionalTrimmed(raw.traitementDe, raw.traitement);
  const uniteStock = firstFilled(raw.uniteStock, raw.conditionnement) || DEFAULT_UNIT;
  const uniteVente = firstFilled(raw.uniteVente, raw.unite) || DEFAULT_UNIT;
  const unitesParConditionnement = Math.max(firstNumber(raw.unitesParConditionnement, raw.unitesParStock) ?? 1, 1);
  const prixVente = numberUnlessNull(raw.prixVente, numberUnlessNull(raw.prixUnitaire, 0));

  return recordOf<Medication>({
    id: idOf(raw),
    nom: textOr(raw.nom, DEFAULT_MEDICATION_NAME),
    categorie,
    typeMedicament,
    traitementDe,
    stock: numberOr(raw.stock, 0),
    uniteStock,
    uniteVente,
    unitesParConditionnement,
    prixAchat: numberUnlessNull(raw.prixAchat, 0),
    prixVente,
    dateExpiration: textOr(raw.dateExpiration, ""),
    lastStockUpdate: optionalText(raw.lastStockUpdate),
  });
}

export function normalizeSupplier(value: unknown): Supplier {
  const raw = asRecord(value);
  // Older field names, read here only, each where its field is missing.
  const nom = firstFilled(raw.nom, raw.name) || "Fournisseur";
  const dateCreation = dateOr(raw.dateCreation, raw.date);

  return recordOf<Supplier>({
    id: idOf(raw),
    nom,
    telephone: optionalTrimmed(raw.telephone),
    email: optionalTrimmed(raw.email),
    adresse: optionalTrimmed(raw.adresse),
    nif: optionalTrimmed(raw.nif),
    stat: optionalTrimmed(raw.stat),
    notes: optionalTrimmed(raw.notes),
    dateCreation,
  });
}

export function normalizePurchaseOrderLine(value: unknown): PurchaseOrderLine {
  const raw = asRecord(value);
  // Older field names, read here only, each where its field is missing: the
  // four numbers in this order, then the type.
  const packages = Math.max(firstNumber(raw.nombreConditionnements, raw.conditionnements) ?? 0, 0);
  const perPackage = Math.max(firstNumber(raw.unitesParConditionnement, raw.unitesParStock) ?? 1, 1);
  const storedUnits = firstNumber(raw.quantiteUnites, raw.quantite) ?? 0;
  const unitPrice = Math.max(firstNumber(raw.prixUnitaire, raw.prixAchat) ?? 0, 0);
  const typeMedicament = optionalTrimmed(raw.typeMedicament, raw.categorie);

  // A count below 0 would read as 0, which is missing: both are worked out from the packages.
  const units = storedUnits > 0 ? storedUnits : boundedOr(packages * perPackage, 0);
  return recordOf<PurchaseOrderLine>({
    id: idOf(raw),
    medicationId: optionalText(raw.medicationId),
    nom: trimmedOr(raw.nom, DEFAULT_MEDICATION_NAME),
    typeMedicament,
    traitementDe: optionalTrimmed(raw.traitementDe),
    uniteStock: trimmedOr(raw.uniteStock, DEFAULT_ORDER_PACKAGE),
    nombreConditionnements: packages,
    unitesParConditionnement: perPackage,
    uniteVente: trimmedOr(raw.uniteVente, DEFAULT_UNIT),
    quantiteUnites: units,
    prixUnitaire: unitPrice,
    total: numberUnlessNull(raw.total, boundedOr(unitPrice * units, 0)),
    dateExpiration: optionalTrimmed(raw.dateExpiration),
  });
}

const KNOWN_ORDER_STATUSES: readonly string[] = ["Reçu", "Annulé", "Brouillon"] satisfies PurchaseOrderStatus[];
const isKnownOrderStatus = (status: string): status is PurchaseOrderStatus => KNOWN_ORDER_STATUSES.includes(status);

export function normalizePurchaseOrder(value: unknown, suppliers: readonly Supplier[]): PurchaseOrder {
  const raw = asRecord(value);
  // Older field name, read here only.
  const status = asText(firstPresent(raw.statut, raw.status));

  const fournisseurId = textOr(raw.fournisseurId, "");
  const supplierName = fournisseurId ? suppliers.find((supplier) => supplier.id === fournisseurId)?.nom : undefined;
  const items = withOwnIds(linesOf(raw.items).map(normalizePurchaseOrderLine));
  return recordOf<PurchaseOrder>({
    id: idOf(raw),
    fournisseurId,
    fournisseurNom: firstText(raw.fournisseurNom, supplierName) || "Fournisseur non renseigné",
    date: dateOr(raw.date),
    dateLivraisonPrevue: optionalTrimmed(raw.dateLivraisonPrevue),
    statut: isKnownOrderStatus(status) ? status : "Commandé",
    items,
    total: numberUnlessNull(raw.total, sumOf(items, (line) => line.total)),
    observations: optionalTrimmed(raw.observations),
  });
}

export function normalizeStockMovement(value: unknown): StockMovement {
  const raw = asRecord(value);
  // Older field name, read here only.
  const medicationNom = firstText(raw.medicationNom, raw.nom) || DEFAULT_MEDICATION_NAME;

  const type = asText(raw.type).toUpperCase();
  return recordOf<StockMovement>({
    id: idOf(raw),
    medicationId: textOr(raw.medicationId, ""),
    medicationNom,
    date: dateOr(raw.date),
    type: type === "SORTIE" || type === "AJUSTEMENT" ? type : "ENTREE",
    quantite: Math.max(numberOr(raw.quantite, 0), 0),
    stockApres: Math.max(numberOr(raw.stockApres, 0), 0),
    source: textOr(raw.source, MOVEMENT_SOURCE.manualAdjustment),
    patientNom: optionalTrimmed(raw.patientNom),
    purchaseOrderId: optionalText(raw.purchaseOrderId),
    observation: optionalTrimmed(raw.observation),
  });
}

function normalizeInvoiceItem(value: unknown): InvoiceItem {
  const raw = asRecord(value);
  // Older field names, read here only, each where its field is missing.
  const medicationId = firstText(raw.medicationId, raw.id);
  const prixVente = firstNumber(raw.prixVente, raw.prix) ?? 0;
  const uniteVente = optionalTrimmed(raw.uniteVente, raw.unite);

  return recordOf<InvoiceItem>({
    medicationId,
    nom: textOr(raw.nom, "Article"),
    quantite: numberOr(raw.quantite, 0),
    prixVente,
    total: numberOr(raw.total, 0),
    uniteVente,
  });
}

/**
 * The settings as they were at the sale, as stored (no rule reads them),
 * copied so that the caller owns them: what the sale copied is what their
 * type says.
 */
const storedSnapshot = (value: JsonObject): ClinicSettings => structuredClone(value) as unknown as ClinicSettings;

export function normalizeInvoice(value: unknown): Invoice {
  const raw = asRecord(value);
  // Older field names, read here only, each where its field is missing.
  const date = dateOr(raw.date, raw.dateCreation);
  const total = firstNumber(raw.total, raw.montantDu) ?? 0;

  const items = linesOf(raw.items).map(normalizeInvoiceItem);
  return recordOf<Invoice>({
    id: idOf(raw),
    patientId: optionalText(raw.patientId),
    patientNom: optionalText(raw.patientNom),
    consultationId: optionalText(raw.consultationId),
    date,
    montantConsultation: numberOr(raw.montantConsultation, 0),
    montantMedicaments: numberOr(raw.montantMedicaments, sumOf(items, (item) => item.total)),
    total,
    statut: raw.statut === "Non Payé" ? "Non Payé" : "Payé",
    items,
    cabinetSnapshot: isJsonObject(raw.cabinetSnapshot) ? storedSnapshot(raw.cabinetSnapshot) : undefined,
    paymentRecordId: optionalText(raw.paymentRecordId),
  });
}

export function normalizePaymentEntry(value: unknown): PaymentEntry {
  const raw = asRecord(value);
  // Older field names, read here only, each where its field is missing.
  const datePaiement = dateOr(raw.datePaiement, raw.date);
  const referencePaiement = optionalTrimmed(raw.referencePaiement, raw.reference);

  return recordOf<PaymentEntry>({
    id: idOf(raw),
    datePaiement,
    montant: numberOr(raw.montant, 0),
    methodePaiement: raw.methodePaiement === "Mobile Money" ? "Mobile Money" : "Cash",
    referencePaiement,
    note: optionalTrimmed(raw.note),
  });
}

export function normalizePaymentRecord(value: unknown): PaymentRecord {
  const raw = asRecord(value);
  // Older field names, read here only, each where its field is missing: the
  // amount due, the amount paid of a record kept without its payments (and
  // the day it was paid), the creation day and the planned days.
  const due = firstNumber(raw.montantDu, raw.total, raw.montant) ?? 0;
  const olderPaid = firstNumber(raw.montantPaye, raw.paye) ?? 0;
  const olderPaymentDay = firstText(raw.datePaiement, raw.dateCreation);
  const dateCreation = dateOr(raw.dateCreation, raw.date);
  const datesPrevues = normalizePlannedDates(firstPresent(raw.datesPrevues, raw.datesPaiement, raw.prochainPaiement));

  const entries = withOwnIds(linesOf(raw.paiements).map(normalizePaymentEntry));
  const paid = entries.length > 0 ? sumOf(entries, (entry) => entry.montant) : olderPaid;
  return recordOf<PaymentRecord>({
    id: idOf(raw),
    consultationId: optionalText(raw.consultationId),
    invoiceId: optionalText(raw.invoiceId),
    patientNom: textOr(raw.patientNom, NO_PATIENT_NAME),
    dateCreation,
    montantDu: due,
    montantPaye: paid,
    montantRestant: Math.max(due - paid, 0),
    statut: textOr(raw.statut, paymentStatus(due, paid)),
    datesPrevues,
    paiements: entries.length > 0 || olderPaid <= 0 ? entries : [olderPayment(olderPaid, olderPaymentDay)],
    observations: optionalTrimmed(raw.observations),
    origine: optionalText(raw.origine),
  });
}

/** The one payment of an older record that kept only the amount paid. */
const olderPayment = (montant: number, day: string): PaymentEntry => ({
  id: newId(),
  datePaiement: day || todayIso(),
  montant,
  methodePaiement: "Cash",
});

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
