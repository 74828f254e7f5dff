// A patient's dossier: details, illness and history, and the imported
// documents, where a new one is chosen. It lists no consultations, only the
// two dates of the table.
import type { ChangeEvent, ReactNode } from "react";
import { FileText, Upload } from "lucide-react";
import type { Patient } from "../../data/document/model";
import { DocumentLink } from "../../ui/DocumentLink";
import { takeChosenFile } from "../../ui/FilePickerButton";
import { Modal, ModalBody } from "../../ui/Modal";
import { fullName, shownFiles, type PatientDates } from "./patientRegistry";

const heading = "text-[11px] font-bold tracking-wider text-gold uppercase";

function Card({ children }: { children: ReactNode }) {
  return <section className="rounded-xl border border-line bg-field p-4">{children}</section>;
}

function Tile({ label, value }: { label: string; value: ReactNode }) {
  return (
    <div className="rounded-lg border border-line/70 bg-panel px-3 py-2">
      <div className="text-[10px] font-bold tracking-wider text-muted uppercase">{label}</div>
      <div className="mt-0.5 text-sm font-semibold break-words text-white">{value}</div>
    </div>
  );
}

function InfoCard({ patient, dates }: { patient: Patient; dates: PatientDates }) {
  return (
    <Card>
      <h3 className={`${heading} mb-3`}>Informations patient</h3>
      <div className="grid grid-cols-1 gap-2 md:grid-cols-2">
        <Tile label="Nom complet" value={fullName(patient)} />
        <Tile label="Date de naissance" value={patient.dateNaissance || "-"} />
        <Tile label="Âge / Sexe" value={`${patient.age} ans / ${patient.sexe}`} />
        <Tile label="Prise en charge par" value={patient.priseEnChargePar || "-"} />
        <Tile label="Téléphone" value={patient.telephone || "-"} />
        <Tile label="Adresse" value={patient.adresse} />
        <Tile label="Accompagnant" value={patient.accompagnant || "-"} />
        <Tile label="Date inscription" value={patient.dateInscription} />
        <Tile label="Date consultation" value={<span className="font-mono">{dates.lastConsultationDate}</span>} />
        <Tile label="Date de suivi" value={<span className="font-mono">{dates.followUpDate}</span>} />
      </div>
    </Card>
  );
}

function MedicalCard({ patient }: { patient: Patient }) {
  return (
    <Card>
      <h3 className={heading}>Maladie / dossier médical</h3>
      <p className="mt-1 mb-4 text-sm whitespace-pre-wrap text-ink">{patient.maladie || "Non renseigné"}</p>
      <h3 className={heading}>Antécédents médicaux</h3>
      <p className="mt-1 text-sm whitespace-pre-wrap text-ink">{patient.antecedents || "Aucun"}</p>
    </Card>
  );
}

function Documents({ patient, importNotice, onFile }: { patient: Patient; importNotice: string; onFile: (file: File) => void }) {
  const files = shownFiles(patient.preuves);
  const chosen = (event: ChangeEvent<HTMLInputElement>) => {
    const file = takeChosenFile(event);
    if (file) onFile(file);
  };
  return (
    <Card>
      <h3 className={`${heading} mb-3 flex items-center gap-2`}>
        <Upload size={14} />
        {" Preuves / fichiers"}
      </h3>
      <input
        type="file"
        name="preuves"
        aria-label="Fichier à importer"
        onChange={chosen}
        className="w-full text-xs text-muted file:mr-3 file:rounded-md file:border-0 file:bg-accent file:px-3 file:py-1.5 file:text-[11px] file:font-bold file:text-white file:uppercase"
      />
      <p className="mt-2 text-[11px] text-muted">Le nom du fichier doit contenir le nom ET le prénom du patient.</p>
      {importNotice && (
        <p role="alert" className="mt-3 rounded-lg border border-red-500/30 bg-red-500/15 px-3 py-2 text-xs font-bold text-red-300">
          {importNotice}
        </p>
      )}
      <ul className="mt-4 space-y-2">
        {files.map((file, i) => (
          <li key={i}>
            <DocumentLink
              href={file.href}
              fileName={file.nomFichier}
              className="flex items-center gap-2 rounded-lg border border-line bg-panel px-3 py-2 text-sm hover:border-gold"
            >
              <FileText size={16} className="shrink-0 text-gold" />
              <span className="min-w-0 flex-1 truncate text-white" title={file.nomFichier}>
                {file.nomFichier}
              </span>
              <span className="shrink-0 font-mono text-[11px] text-muted">{file.dateImport}</span>
            </DocumentLink>
          </li>
        ))}
        {files.length === 0 && <li className="text-sm text-muted">Aucun fichier importé.</li>}
      </ul>
    </Card>
  );
}

export interface PatientDossierProps {
  patient: Patient;
  dates: PatientDates;
  importNotice: string;
  onFile: (file: File) => void;
  onClose: () => void;
}

export function PatientDossier({ patient, dates, importNotice, onFile, onClose }: PatientDossierProps) {
  return (
    <Modal title={`Dossier complet : ${fullName(patient)}`} width="lg" onClose={onClose}>
      <ModalBody>
        <div className="grid grid-cols-1 gap-4 lg:grid-cols-3">
          <div className="space-y-4 lg:col-span-2">
            <InfoCard patient={patient} dates={dates} />
            <MedicalCard patient={patient} />
          </div>
          <Documents patient={patient} importNotice={importNotice} onFile={onFile} />
        </div>
      </ModalBody>
    </Modal>
  );
}
