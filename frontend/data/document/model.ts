// The clinic data document as the UI stores it. Field names are the stored
// JSON keys and must stay exactly as written; the order of the fields in each
// interface is the order in which records are written.

/** The practice's identity: 11 keys in this order, no others. */
export interface ClinicSettings {
  cabinetNom: string;
  responsable: string;
  telephone: string;
  adresse: string;
  email: string;
  nif: string;
  stat: string;
  autorisationNumero: string;
  autorisationDate: string;
  specialites: string;
  /** An image as a data URL, or the empty text. */
  logo: string;
}

export type Sexe = "F" | "M";

/** A document imported for a patient; stored as built, never passed through a read rule. */
export interface PatientFile {
  id: string;
  nomFichier: string;
  /** The file's media type; "fichier" when it has none. */
  type: string;
  /** Size in bytes. */
  taille: number;
  dateImport: string;
  dataUrl: string;
}

export interface Patient {
  id: string;
  nom: string;
  prenom: string;
  age: number;
  dateNaissance?: string;
  priseEnChargePar?: string;
  sexe: Sexe;
  telephone: string;
  adresse: string;
  antecedents: string;
  accompagnant?: string;
  maladie?: string;
  preuves: PatientFile[];
  dateInscription: string;
}

export type AppointmentType = "premier" | "suivi";

export interface Appointment {
  id: string;
  patientId?: string;
  patientNom: string;
  date: string;
  /** hours:minutes, 24-hour. */
  heure: string;
  type: AppointmentType;
}

export type ConsultationStatus = "Consulté" | "Annuler";

/** A medication handed out from the stock during a visit. */
export interface GivenMedication {
  id: string;
  medicationId: string;
  nom: string;
  /** Delivered units, at least 0. */
  quantite: number;
  uniteVente?: string;
  posologie?: string;
  observation?: string;
}

/**
 * A recorded visit, or the record left by a cancelled appointment. Unlike the
 * other kinds, a read carries every stored key along (older field names
 * included), so at run time a consultation may hold more keys than these.
 */
export interface Consultation {
  id: string;
  patientId?: string;
  patientNom: string;
  appointmentId?: string;
  date: string;
  age: number;
  dateNaissance?: string;
  priseEnChargePar?: string;
  sexe: Sexe;
  telephone: string;
  adresse: string;
  traitements: string;
  ordonnance: string;
  montant: number;
  observations: string;
  prochainRendezVousDate?: string;
  prochainRendezVousHeure?: string;
  /** Kilograms. */
  poids?: number;
  tailleCm?: number;
  imcAuto: number;
  imcManuel?: number;
  spo2?: number;
  fc?: number;
  tensionArterielleDroite?: string;
  tensionArterielleGauche?: string;
  parametreLibre?: string;
  tdr?: string;
  medicamentsDonnes: GivenMedication[];
  statut: ConsultationStatus;
}

/** A stock item; stock and prices count delivered units (`uniteVente`). */
export interface Medication {
  id: string;
  nom: string;
  categorie: string;
  typeMedicament?: string;
  traitementDe?: string;
  stock: number;
  /** The package unit. */
  uniteStock: string;
  /** The delivered unit. */
  uniteVente: string;
  /** At least 1. */
  unitesParConditionnement: number;
  prixAchat: number;
  prixVente: number;
  dateExpiration: string;
  lastStockUpdate?: string;
}

export interface Supplier {
  id: string;
  nom: string;
  telephone?: string;
  email?: string;
  adresse?: string;
  nif?: string;
  stat?: string;
  notes?: string;
  dateCreation: string;
}

export interface PurchaseOrderLine {
  id: string;
  medicationId?: string;
  nom: string;
  typeMedicament?: string;
  traitementDe?: string;
  uniteStock: string;
  nombreConditionnements: number;
  unitesParConditionnement: number;
  uniteVente: string;
  /** Delivered units ordered. */
  quantiteUnites: number;
  /** Ariary per delivered unit. */
  prixUnitaire: number;
  total: number;
  dateExpiration?: string;
}

export type PurchaseOrderStatus = "Commandé" | "Reçu" | "Annulé" | "Brouillon";

export interface PurchaseOrder {
  id: string;
  fournisseurId: string;
  fournisseurNom: string;
  date: string;
  dateLivraisonPrevue?: string;
  statut: PurchaseOrderStatus;
  items: PurchaseOrderLine[];
  total: number;
  observations?: string;
}

/** "AJUSTEMENT" is only ever read from older data; no operation writes it. */
export type StockMovementType = "ENTREE" | "SORTIE" | "AJUSTEMENT";

export interface StockMovement {
  id: string;
  medicationId: string;
  medicationNom: string;
  date: string;
  type: StockMovementType;
  quantite: number;
  stockApres: number;
  /** "Consultation", "Bon de commande", "Création stock", "Ajustement manuel", … */
  source: string;
  patientNom?: string;
  purchaseOrderId?: string;
  observation?: string;
}

export interface InvoiceItem {
  medicationId: string;
  nom: string;
  quantite: number;
  prixVente: number;
  total: number;
  uniteVente?: string;
}

export type InvoiceStatus = "Payé" | "Non Payé";

export interface Invoice {
  id: string;
  patientId?: string;
  patientNom?: string;
  consultationId?: string;
  date: string;
  montantConsultation: number;
  montantMedicaments: number;
  total: number;
  statut: InvoiceStatus;
  items: InvoiceItem[];
  /** A copy of the settings at the time of the sale. */
  cabinetSnapshot?: ClinicSettings;
  paymentRecordId?: string;
}

export type PaymentMethod = "Cash" | "Mobile Money";

export interface PaymentEntry {
  id: string;
  datePaiement: string;
  montant: number;
  methodePaiement: PaymentMethod;
  referencePaiement?: string;
  note?: string;
}

/** The status that `paymentStatus` computes; a stored status may be any text. */
export type PaymentStatus = "Payé" | "Échelonné" | "Dette";

export interface PaymentRecord {
  id: string;
  consultationId?: string;
  invoiceId?: string;
  patientNom: string;
  dateCreation: string;
  montantDu: number;
  montantPaye: number;
  montantRestant: number;
  statut: string;
  datesPrevues: string[];
  paiements: PaymentEntry[];
  observations?: string;
  /** "Consultation", "Vente flash", "Caisse manuelle". */
  origine?: string;
}

/** A local account, used as stored (no read rule). */
export interface UserAccount {
  id: string;
  nomComplet: string;
  /** `normalizeIdentity` of the typed user name. */
  username: string;
  passwordHash: string;
  question1: string;
  answer1Hash: string;
  question2: string;
  answer2Hash: string;
  /** ISO date of creation (UTC day). */
  createdAt: string;
}

/** The keys of the nine collections, in stored order. */
export const COLLECTION_KEYS = [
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
export type CollectionKey = (typeof COLLECTION_KEYS)[number];

/** The settings and the nine collections, in stored order. */
export interface ClinicDatabase {
  settings: ClinicSettings;
  patients: Patient[];
  appointments: Appointment[];
  consultations: Consultation[];
  medications: Medication[];
  suppliers: Supplier[];
  purchaseOrders: PurchaseOrder[];
  stockMovements: StockMovement[];
  invoices: Invoice[];
  payments: PaymentRecord[];
}

/** The whole persisted document. */
export interface AppState {
  db: ClinicDatabase;
  users: UserAccount[];
  /** Id of the signed-in account; null when nobody is signed in. */
  session: string | null;
}
