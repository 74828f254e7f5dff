// Recorded visits. `addConsultation` is the main road of the system: in one
// change it settles the patient, consumes the appointment, takes the handed-out
// medications from the stock, opens the payment record and plans the follow-up.
import type { Appointment, ClinicDatabase, Consultation, GivenMedication } from "../document/model";
import { ageFromBirthDate, buildPaymentRecord, computeBmi, newId, normalizeIdentity, patientNameById, todayIso } from "../document/rules";
import { DEFAULT_TIME, insufficientStockMessage, MOVEMENT_SOURCE, NO_PATIENT_NAME, PAYMENT_ORIGIN } from "../document/texts";
import { sexeOf } from "../document/normalizers";
import { completedOnRead, overStoredKeys, recordOf, type PartlyWritten } from "../document/records";
import { asRecord, asText, hasValue, isMissing, listOf, numberOr, trimmedText } from "../document/values";
import { putFirst, readDatabaseWith, readFirstRecords } from "../store/database";
import { findOrCreatePatient, resolveGivenMedication, type ConsultationInput } from "./domain";
import { changeStock } from "./stockChanges";
import { findOrRefuse, mutate } from "./mutate";

export type { ConsultationInput } from "./domain";

/** The handed-out lines that take something from the stock, each checked against the stock as read. */
function checkedLines(db: ClinicDatabase, input: ConsultationInput): GivenMedication[] {
  const kept = listOf(input.medicamentsDonnes)
    .map((line) => resolveGivenMedication(db, asRecord(line)))
    .filter((line) => line.medicationId !== "" && line.quantite > 0);
  // Each line on its own: earlier lines of the same medication are not subtracted.
  for (const line of kept) {
    const medication = findOrRefuse(db.medications, line.medicationId, `Médicament introuvable : ${line.nom}`);
    if (line.quantite > medication.stock) {
      throw new Error(insufficientStockMessage(medication));
    }
  }
  return kept;
}

/** A measure kept only when it is a non-zero number. */
function measure(value: unknown): number | undefined {
  const number = numberOr(value, 0);
  return number === 0 ? undefined : number;
}

/**
 * The fields of a visit that the consultation form sends and the operation
 * writes as sent (or not at all): the read rule completes them. `imcAuto` is
 * the operation's, but left out beside an index typed by hand.
 */
type FormField =
  | "appointmentId"
  | "date"
  | "priseEnChargePar"
  | "telephone"
  | "adresse"
  | "traitements"
  | "ordonnance"
  | "montant"
  | "observations"
  | "spo2"
  | "fc"
  | "tensionArterielleDroite"
  | "tensionArterielleGauche"
  | "parametreLibre"
  | "tdr"
  | "imcAuto";

/** A consultation as `addConsultation` writes it. */
type WrittenConsultation = PartlyWritten<Consultation, FormField>;

/** The operation's own fields, written over the input's keys of the same names. */
type OwnFields = Omit<Consultation, FormField> & Partial<Pick<Consultation, "imcAuto">>;

function consultationRecord(
  db: ClinicDatabase,
  input: ConsultationInput,
  patientId: string | undefined,
  lines: GivenMedication[],
  nextVisit: { date: string; heure: string } | undefined,
): WrittenConsultation {
  const givenId = isMissing(input.patientId) ? undefined : asText(input.patientId);
  const dateNaissance = trimmedText(input.dateNaissance);
  const poids = measure(input.poids);
  const tailleCm = measure(input.tailleCm);
  const imcManuel = measure(input.imcManuel);

  // Every key of the input as given, in its place, the operation's own fields set over them.
  return overStoredKeys<OwnFields>(input, {
    id: newId(),
    patientId,
    patientNom: asText(input.patientNom).trim() || patientNameById(givenId, db.patients) || NO_PATIENT_NAME,
    dateNaissance,
    age: dateNaissance ? ageFromBirthDate(dateNaissance) : numberOr(input.age, 0),
    sexe: sexeOf(input.sexe),
    poids,
    tailleCm,
    imcAuto: imcManuel === undefined ? computeBmi(poids, tailleCm) : undefined,
    imcManuel,
    medicamentsDonnes: lines,
    prochainRendezVousDate: nextVisit?.date,
    prochainRendezVousHeure: nextVisit?.heure,
    statut: "Consulté",
  });
}

export const consultationOperations = {
  /** Cancellation records included, newest `date` first. */
  async getConsultations(): Promise<Consultation[]> {
    return (await readDatabaseWith("consultations")).consultations;
  },

  /** The newest consultations, as soon as they are read: what the history shows until the whole list is. */
  async getLatestConsultations(count: number): Promise<Consultation[]> {
    return readFirstRecords("consultations", count);
  },

  /**
   * The newest "Consulté" consultation of the patient, by id when one is given
   * or by normalised name; cancellation records carry no details, so never.
   */
  async getLatestConsultationForPatient(patientNom: string, patientId?: string): Promise<Consultation | null> {
    const wanted = normalizeIdentity(asText(patientNom));
    const byId = isMissing(patientId) ? undefined : patientId;
    const { consultations } = await readDatabaseWith("consultations");
    const found = consultations.find(
      (consultation) =>
        consultation.statut === "Consulté" &&
        ((byId !== undefined && consultation.patientId === byId) ||
          normalizeIdentity(consultation.patientNom) === wanted),
    );
    return found ?? null;
  },

  /** Gives no stock back and leaves movements, payment records and follow-ups. */
  async deleteConsultations(ids: readonly string[]): Promise<true> {
    return mutate((db) => {
      const removed = new Set(ids);
      db.consultations = db.consultations.filter((consultation) => !removed.has(consultation.id));
      return true;
    });
  },

  /** Stores every change of the visit at once, or, when a line is refused, nothing. */
  async addConsultation(input: ConsultationInput): Promise<Consultation> {
    return mutate((db) => {
      const lines = checkedLines(db, input);
      const today = todayIso();

      const patientId = findOrCreatePatient(db, input);
      const appointmentId = asText(input.appointmentId);
      if (appointmentId !== "") {
        db.appointments = db.appointments.filter((appointment) => appointment.id !== appointmentId);
      }

      const nextDate = [input.prochainRendezVousDate, input.nouveauRendezVousSuivi].find(hasValue);
      const nextVisit =
        nextDate === undefined
          ? undefined
          : {
              date: asText(nextDate).trim(),
              heure: hasValue(input.prochainRendezVousHeure) ? asText(input.prochainRendezVousHeure).trim() : DEFAULT_TIME,
            };
      const record = consultationRecord(db, input, patientId, lines, nextVisit);

      // Line after line, each from the medication as the lines before it left it.
      changeStock(db, (stock) => {
        for (const line of lines) {
          const medication = stock.withId(line.medicationId)!;
          stock.move(medication, Math.max(medication.stock - line.quantite, 0), {
            type: "SORTIE",
            quantite: line.quantite,
            source: MOVEMENT_SOURCE.consultation,
            patientNom: record.patientNom,
            observation: line.posologie || line.observation || "Médicament délivré au patient",
          });
        }
      });

      const consultation = completedOnRead<Consultation, FormField>(record);
      putFirst(db, "consultations", [consultation]);

      const montant = numberOr(record.montant, 0);
      if (montant > 0) {
        const paymentRecord = buildPaymentRecord({
          consultationId: record.id,
          patientNom: record.patientNom,
          dateCreation: today,
          montantDu: montant,
          montantPaye: 0,
          datesPrevues: [],
          observations: "Montant issu de la consultation",
          origine: PAYMENT_ORIGIN.consultation,
        });
        putFirst(db, "payments", [paymentRecord]);
      }

      if (nextVisit) {
        const followUp = recordOf<Appointment>({
          id: newId(),
          patientId: record.patientId,
          patientNom: record.patientNom,
          date: nextVisit.date,
          heure: nextVisit.heure,
          type: "suivi",
        });
        db.appointments = [...db.appointments, followUp];
      }
      return consultation;
    });
  },
};
