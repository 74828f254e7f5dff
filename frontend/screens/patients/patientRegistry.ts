// The patient registry's own rules: how a patient is named, found, dated and
// given a document. Pure, so the screen only wires them to its state.
import type { Appointment, Consultation, Patient, PatientFile } from "../../data/document/model";
import { todayIso } from "../../data/document/rules";
import { asText, isJsonObject, listOf } from "../../data/document/values";
import { normalizeSearch } from "../../ui/format";
import type { SearchField } from "../../ui/searchIndex";

/** `nom`, one blank and `prenom`, outer blanks trimmed. */
export const fullName = (patient: Pick<Patient, "nom" | "prenom">): string => `${patient.nom} ${patient.prenom}`.trim();

/** What the search field finds a patient by; `maladie` and `accompagnant` too, though the placeholder names neither. */
export const patientSearchFields = (p: Patient): readonly SearchField[] => [
  p.nom,
  p.prenom,
  p.telephone,
  p.adresse,
  p.priseEnChargePar,
  p.accompagnant,
  p.maladie,
];

export const NO_DATE = "-";

/** What the two dates read while the consultations and appointments are still being read. */
export const DATES_PENDING: PatientDates = Object.freeze({ lastConsultationDate: "…", followUpDate: "…" });

export interface PatientDates {
  /** The newest consultation that is not a cancellation record, or "-". */
  lastConsultationDate: string;
  /** The first follow-up still on record ("YYYY-MM-DD HH:MM"), past ones included, or "-". */
  followUpDate: string;
}

/** What the records of one key (a patient id, or a normalised name) say. */
interface Tally {
  /** The index in the consultations of the first one that is not a cancellation record. */
  firstCounted?: number;
  /** The earliest follow-up, "YYYY-MM-DD HH:MM". */
  followUp?: string;
}

// Follow-up times compare as plain texts: "YYYY-MM-DD HH:MM" sorts by time.
const earlier = (a: string | undefined, b: string | undefined) => (a === undefined || (b !== undefined && b < a) ? b : a);
const lower = (a: number | undefined, b: number | undefined) => (a === undefined || (b !== undefined && b < a) ? b : a);

/**
 * The two dates of every patient, from one pass over the consultations and
 * the appointments. A record counts for the patient whose id it carries and
 * for every patient whose normalised full name equals its normalised
 * `patientNom`, so one record may count for several patients: the records are
 * tallied by id and by name, and a patient's dates join its two tallies.
 * `consultations` come newest first, as `getConsultations` gives them. The
 * pass may be made some records at a time (`advance`); `datesOf` answers once
 * it is over.
 */
export class PatientDateTally {
  private readonly byId = new Map<string, Tally>();
  private readonly byName = new Map<string, Tally>();
  // Ten years hold a few thousand distinct names among 100,000 records.
  private readonly normalisedNames = new Map<string, string>();
  private next = 0;

  constructor(
    private readonly consultations: readonly Consultation[],
    private readonly appointments: readonly Appointment[],
  ) {}

  /** Tallies up to `count` more records, the consultations first; true once every record is. */
  advance(count: number): boolean {
    const total = this.consultations.length + this.appointments.length;
    const end = Math.min(total, this.next + count);
    for (; this.next < end; this.next++) {
      if (this.next < this.consultations.length) this.noteConsultation(this.next);
      else this.noteAppointment(this.appointments[this.next - this.consultations.length]);
    }
    return this.complete;
  }

  get complete(): boolean {
    return this.next === this.consultations.length + this.appointments.length;
  }

  datesOf(patient: Patient): PatientDates {
    const named = this.byName.get(normalizeSearch(fullName(patient)));
    const own = this.byId.get(patient.id);
    const first = lower(named?.firstCounted, own?.firstCounted);
    return {
      lastConsultationDate: first === undefined ? NO_DATE : this.consultations[first].date,
      followUpDate: earlier(named?.followUp, own?.followUp) ?? NO_DATE,
    };
  }

  private noteConsultation(i: number): void {
    const consultation = this.consultations[i];
    const counted = consultation.statut !== "Annuler" ? i : undefined;
    const next = consultation.prochainRendezVousDate
      ? `${consultation.prochainRendezVousDate} ${consultation.prochainRendezVousHeure || "08:00"}`
      : undefined;
    if (counted !== undefined || next !== undefined) this.noteRecord(consultation, counted, next);
  }

  private noteAppointment(appointment: Appointment): void {
    if (appointment.type === "suivi") this.noteRecord(appointment, undefined, `${appointment.date} ${appointment.heure}`);
  }

  private noteRecord(record: { patientId?: string; patientNom: string }, counted: number | undefined, next: string | undefined) {
    note(tally(this.byName, this.nameKey(record.patientNom)), counted, next);
    if (record.patientId) note(tally(this.byId, record.patientId), counted, next);
  }

  private nameKey(name: string): string {
    let key = this.normalisedNames.get(name);
    if (key === undefined) this.normalisedNames.set(name, (key = normalizeSearch(name)));
    return key;
  }
}

function tally(index: Map<string, Tally>, key: string): Tally {
  let found = index.get(key);
  if (!found) index.set(key, (found = {}));
  return found;
}

function note(t: Tally, counted: number | undefined, next: string | undefined): void {
  t.firstCounted ??= counted;
  t.followUp = earlier(t.followUp, next);
}

/** The file name without its extension: a final "." followed by one or more characters, none a ".". */
export function baseNameOf(fileName: string): string {
  return fileName.replace(/\.[^.]+$/, "");
}

/**
 * Why a file may not be imported for the patient, or "" when it may: its base
 * name must contain the normalised `nom` and the normalised `prenom`.
 */
export function importRefusal(fileName: string, patient: Pick<Patient, "nom" | "prenom">): string {
  const base = normalizeSearch(baseNameOf(fileName));
  if (base.includes(normalizeSearch(patient.nom)) && base.includes(normalizeSearch(patient.prenom))) return "";
  return (
    "Import refusé : le fichier doit être renommé avec le nom ET le prénom du patient, par exemple : " +
    `${patient.nom}_${patient.prenom}_analyse.pdf`
  );
}

/** Up to seven random base-36 characters, one fewer than a record id. */
export const newFileId = (): string => Math.random().toString(36).slice(2, 9);

/** The record of a chosen file, its content already read as a data URL. */
export function patientFileOf(file: Pick<File, "name" | "type" | "size">, dataUrl: string): PatientFile {
  return {
    id: newFileId(),
    nomFichier: file.name,
    type: file.type || "fichier",
    taille: file.size,
    dateImport: todayIso(),
    dataUrl,
  };
}

export interface ShownFile {
  nomFichier: string;
  dateImport: string;
  /** The document's data URL; none when what is stored is no data URL, so it is never followed. */
  href?: string;
}

/**
 * The imported documents as the dossier lists them, in stored order. The list
 * is stored as written, never normalised, so it is read here with care: an
 * element that is no record is left out, and only a data: address becomes a
 * link (a restored backup could hold any address, a script one included).
 */
export function shownFiles(preuves: unknown): ShownFile[] {
  return listOf(preuves)
    .filter(isJsonObject)
    .map((file) => {
      const dataUrl = asText(file.dataUrl);
      const shown: ShownFile = { nomFichier: asText(file.nomFichier), dateImport: asText(file.dateImport) };
      if (/^data:/i.test(dataUrl)) shown.href = dataUrl;
      return shown;
    });
}
