// Invoices of counter sales, payment records and what is still owed. A counter
// sale takes medications from the stock without logging a movement.
import type { ClinicSettings, Invoice, InvoiceItem, PaymentEntry, PaymentRecord } from "../document/model";
import { completedOnRead, recordOf } from "../document/records";
import {
  buildPaymentRecord,
  checkMobileMoneyReference,
  newId,
  normalizePlannedDates,
  paymentStatus,
  todayIso,
  type PaymentNow,
  type PaymentRecordInput,
  type PlannedDatesInput,
  type WrittenPaymentEntry,
} from "../document/rules";
import { PAYMENT_ORIGIN } from "../document/texts";
import { asText, compareText, isMissing, listOf, numberOr, trimmedText } from "../document/values";
import { putFirst, readDatabase } from "../store/database";
import { findOrRefuse, mutate, replaced } from "./mutate";

export interface FlashSaleInput extends PaymentNow {
  items?: InvoiceItem[];
  patientId?: string;
  patientNom?: string;
  date?: string;
  datesPrevues?: PlannedDatesInput;
  observations?: string;
}

/** A payment record opened by hand: what the builder takes, but the links, the day and the origin. */
export type PaymentRecordRequest = Omit<PaymentRecordInput, "consultationId" | "invoiceId" | "dateCreation" | "origine">;

/** A payment added to a record. */
export interface PaymentInput extends Omit<PaymentNow, "montantPaye"> {
  montant: number;
  note?: string;
  /** When given (a list, even empty, or a non-empty text), replaces the record's planned days. */
  datesPrevues?: PlannedDatesInput;
}

export interface DuePaymentAlert {
  id: string;
  patientNom: string;
  montantRestant: number;
  datePrevue: string;
}

export interface ClinicStats {
  totalPatients: number;
  todayAppts: number;
  duePayments: number;
  revenueToday: number;
  settings: ClinicSettings;
}

const quantityOf = (item: InvoiceItem): number => Math.max(numberOr(item.quantite, 0), 0);

export const paymentOperations = {
  async getInvoices(): Promise<Invoice[]> {
    return readDatabase().invoices;
  },

  /** Writes the invoice and its payment record and lowers the stocks, all at once. */
  async createFlashSale(input: FlashSaleInput): Promise<{ invoice: Invoice; paymentRecord: PaymentRecord }> {
    const items = listOf(input.items);
    if (items.length === 0) throw new Error("Le panier est vide.");
    return mutate((db) => {
      // Each item on its own against the stock as read.
      for (const item of items) {
        const medication = findOrRefuse(db.medications, item.medicationId, `Médicament introuvable : ${asText(item.nom)}`);
        if (quantityOf(item) > medication.stock) throw new Error(`Stock insuffisant pour ${medication.nom}.`);
      }
      const total = items.reduce((sum, item) => sum + numberOr(item.total, 0), 0);
      const paid = Math.max(numberOr(input.montantPaye, 0), 0);
      if (paid > total) throw new Error("Le montant payé ne peut pas dépasser le total.");
      checkMobileMoneyReference(input.methodePaiement, paid, input.referencePaiement);

      const invoiceId = newId();
      const patientNom = asText(input.patientNom).trim() || "Client comptoir";
      const date = isMissing(input.date) ? todayIso() : asText(input.date);
      const paymentRecord = buildPaymentRecord({
        invoiceId,
        patientNom,
        dateCreation: date,
        montantDu: total,
        montantPaye: paid,
        methodePaiement: input.methodePaiement,
        referencePaiement: input.referencePaiement,
        datePaiement: isMissing(input.datePaiement) ? date : input.datePaiement,
        datesPrevues: input.datesPrevues,
        observations: asText(input.observations).trim() || "Vente flash médicaments",
        origine: PAYMENT_ORIGIN.flashSale,
      });
      const invoice = recordOf<Invoice>({
        id: invoiceId,
        patientId: isMissing(input.patientId) ? undefined : input.patientId,
        patientNom,
        consultationId: undefined,
        date,
        montantConsultation: 0,
        montantMedicaments: total,
        total,
        statut: paid >= total ? "Payé" : "Non Payé",
        items,
        cabinetSnapshot: { ...db.settings },
        paymentRecordId: paymentRecord.id,
      });

      // Item after item, each from the stock as the items before it left it; no movement is logged.
      for (const item of items) {
        const medication = db.medications.find((candidate) => candidate.id === item.medicationId)!;
        const stock = Math.max(medication.stock - quantityOf(item), 0);
        db.medications = replaced(db.medications, medication, { ...medication, stock });
      }
      putFirst(db, "invoices", [invoice]);
      putFirst(db, "payments", [paymentRecord]);
      return { invoice, paymentRecord };
    });
  },

  async getPaymentRecords(): Promise<PaymentRecord[]> {
    return readDatabase().payments;
  },

  /** A payment record opened by hand; paying more than is due is accepted. */
  async createPaymentRecord(input: PaymentRecordRequest): Promise<PaymentRecord> {
    const record = buildPaymentRecord({
      patientNom: input.patientNom,
      montantDu: input.montantDu,
      montantPaye: input.montantPaye,
      datesPrevues: input.datesPrevues,
      observations: input.observations,
      methodePaiement: input.methodePaiement,
      referencePaiement: input.referencePaiement,
      datePaiement: input.datePaiement,
      dateCreation: todayIso(),
      origine: PAYMENT_ORIGIN.manual,
    });
    return mutate((db) => {
      putFirst(db, "payments", [record]);
      return record;
    });
  },

  /** Adds a payment up to what remains; a counter sale's invoice follows its record. */
  async addPaymentToRecord(id: string, payment: PaymentInput): Promise<PaymentRecord> {
    return mutate((db) => {
      const record = findOrRefuse(db.payments, id, "Dossier de paiement introuvable.");
      const amount = Math.max(numberOr(payment.montant, 0), 0);
      if (!(amount > 0)) throw new Error("Veuillez saisir un montant payé valide.");
      if (amount > record.montantRestant) throw new Error("Le montant payé dépasse le montant restant.");
      checkMobileMoneyReference(payment.methodePaiement, amount, payment.referencePaiement);

      // Written in this key order; the next read puts the date before the amount.
      const entry = recordOf<WrittenPaymentEntry>({
        id: newId(),
        montant: amount,
        datePaiement: isMissing(payment.datePaiement) ? todayIso() : asText(payment.datePaiement),
        // Left out when not given: the read takes an entry without a method as "Cash".
        methodePaiement: isMissing(payment.methodePaiement) ? undefined : payment.methodePaiement,
        referencePaiement: trimmedText(payment.referencePaiement),
        note: trimmedText(payment.note),
      });

      const paiements = [...record.paiements, completedOnRead<PaymentEntry, "methodePaiement">(entry)];
      const montantPaye = paiements.reduce((sum, paid) => sum + paid.montant, 0);
      const updated: PaymentRecord = {
        ...record,
        montantPaye,
        montantRestant: Math.max(record.montantDu - montantPaye, 0),
        statut: paymentStatus(record.montantDu, montantPaye),
        paiements,
      };
      const { datesPrevues } = payment;
      if (Array.isArray(datesPrevues) || (typeof datesPrevues === "string" && datesPrevues !== "")) {
        updated.datesPrevues = normalizePlannedDates(datesPrevues);
      }
      db.payments = replaced(db.payments, record, updated);

      const invoice = updated.invoiceId ? db.invoices.find((candidate) => candidate.id === updated.invoiceId) : undefined;
      if (invoice) {
        const statut = updated.montantRestant === 0 ? "Payé" : "Non Payé";
        db.invoices = replaced(db.invoices, invoice, { ...invoice, statut });
      }
      return updated;
    });
  },

  /** The invoice that names the record, and the consultation it came from, stay. */
  async deletePaymentRecord(id: string): Promise<true> {
    return mutate((db) => {
      db.payments = db.payments.filter((record) => record.id !== id);
      return true;
    });
  },

  /** One alert per planned day that has come (today included) of a record with something remaining. */
  async getDuePaymentAlerts(): Promise<DuePaymentAlert[]> {
    const today = todayIso();
    const alerts: DuePaymentAlert[] = [];
    for (const record of readDatabase().payments) {
      if (!(record.montantRestant > 0)) continue;
      for (const datePrevue of record.datesPrevues) {
        if (datePrevue === "" || datePrevue > today) continue;
        alerts.push({
          id: `${record.id}-${datePrevue}`,
          patientNom: record.patientNom,
          montantRestant: record.montantRestant,
          datePrevue,
        });
      }
    }
    // Stable: equal days keep the order of the records and of their dates.
    return alerts.sort((a, b) => compareText(a.datePrevue, b.datePrevue));
  },

  async getStats(): Promise<ClinicStats> {
    const db = readDatabase();
    const today = todayIso();
    return {
      totalPatients: db.patients.length,
      todayAppts: db.appointments.filter((appointment) => appointment.date === today).length,
      duePayments: db.payments.filter((record) => record.montantRestant > 0).length,
      revenueToday: db.payments
        .filter((record) => record.dateCreation === today)
        .reduce((sum, record) => sum + record.montantPaye, 0),
      settings: db.settings,
    };
  },
};
