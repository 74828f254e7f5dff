// The patient registry: every registered patient with a search, the dates of
// the last consultation and of the first follow-up, ticks for deleting
// several at once, and the dossier with its imported documents. Patients are
// registered by consultations, never here.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { Trash2 } from "lucide-react";
import { ClinicApi } from "../../data/clinicApi";
import type { Appointment, Consultation, Patient } from "../../data/document/model";
import { Button } from "../../ui/Button";
import { failureMessage } from "../../ui/failure";
import { readFileAsDataUrl } from "../../ui/files";
import { showAlert, showConfirm } from "../../ui/ImportantDialog";
import { Panel } from "../../ui/Panel";
import { ScreenHeading } from "../../ui/ScreenHeading";
import { SearchField } from "../../ui/SearchField";
import { SmallButton } from "../../ui/SmallButton";
import { useSearchedRows } from "../../ui/searchIndex";
import { useTicks } from "../../ui/ticks";
import { runInSlices } from "../../ui/idleSlices";
import { noRowsText } from "../../ui/ListNotice";
import { nameCell, nameColumn } from "../../ui/styles";
import { useLoaded } from "../../ui/useLoaded";
import { VirtualTable } from "../../ui/VirtualTable";
import { PatientDossier } from "./PatientDossier";
import {
  DATES_PENDING,
  fullName,
  importRefusal,
  PatientDateTally,
  patientFileOf,
  patientSearchFields,
  type PatientDates,
} from "./patientRegistry";

export const EMPTY_REGISTRY =
  "Aucun patient trouvé. Les patients sont ajoutés automatiquement après l’enregistrement d’une consultation.";

type Records = [Consultation[], Appointment[]];

// The patients are shown as soon as they are read; the two date columns, from
// the consultations and appointments (ten years hold a hundred thousand
// consultations), once those are read too. Each load replaces its lists only
// once all of them have answered.
const loadPatients = () => ClinicApi.getPatients();
const loadRecords = (): Promise<Records> => Promise.all([ClinicApi.getConsultations(), ClinicApi.getAppointments()]);

const NO_PATIENTS: Patient[] = [];
const datesPending = (): PatientDates => DATES_PENDING;
const ROW_HEIGHT = 44;
const patientKey = (patient: Patient) => patient.id;
/** Records tallied per slice of the dates' pass: a few milliseconds of work between two of the page's tasks. */
const TALLY_SLICE = 10_000;

/**
 * The two dates of each patient, tallied a slice at a time (the first at
 * once, which is all of a small practice's); until the first tally is over,
 * "…". The dates shown stay until a new tally is over.
 */
function usePatientDates(records: Records | null): (patient: Patient) => PatientDates {
  const [tallied, setTallied] = useState<PatientDateTally | null>(null);
  useEffect(() => {
    if (!records) return;
    const tally = new PatientDateTally(...records);
    return runInSlices(() => {
      const complete = tally.advance(TALLY_SLICE);
      if (complete) setTallied(tally);
      return complete;
    }, true);
  }, [records]);
  return useMemo(() => (tallied ? (patient: Patient) => tallied.datesOf(patient) : datesPending), [tallied]);
}

const headCell = "px-1.5 py-3 text-left text-[10px] font-bold uppercase tracking-wider text-muted";
// Beside the name, dates, ages and numbers wrap at their blanks when their
// column is narrow, and free texts are cut after two lines (the whole text in
// their tooltip), which a row one line high holds.
const cell = "px-1.5 text-sm";
const mono = "px-1.5 font-mono text-[11px] break-words";
const freeText = "line-clamp-2 break-words";

export function PatientsScreen() {
  const [patients, reloadPatients, , patientsRead] = useLoaded(loadPatients, NO_PATIENTS);
  const [records, reloadRecords] = useLoaded<Records | null>(loadRecords, null);
  const reload = useCallback(async () => {
    await Promise.all([reloadPatients(), reloadRecords()]);
  }, [reloadPatients, reloadRecords]);
  const [registrySearch, setRegistrySearch] = useState("");
  const [shown, searchDone] = useSearchedRows(patients, patientSearchFields, registrySearch);
  const shownIds = useMemo(() => shown.map((p) => p.id), [shown]);
  const ticks = useTicks(shownIds);
  const datesOf = usePatientDates(records);

  // The dossier shows the record of that id in the lists as last loaded, so
  // an import's reload shows the new file, and a patient gone closes it.
  const [dossierId, setDossierId] = useState<string | null>(null);
  const dossierPatient = useMemo(() => patients.find((p) => p.id === dossierId), [patients, dossierId]);
  const [importNotice, setImportNotice] = useState("");
  // Which dossier is open now, for an import that ends after it was closed.
  const openDossier = useRef<string | null>(null);

  const openDossierOf = (id: string | null) => {
    openDossier.current = id;
    setImportNotice("");
    setDossierId(id);
  };

  const deleteTicked = async () => {
    if (!(await showConfirm(`Supprimer ${ticks.count} patient(s) sélectionné(s) ?`))) return;
    try {
      await ClinicApi.deletePatients(ticks.ids);
      ticks.clear();
      openDossierOf(null);
      await reload();
    } catch (error) {
      showAlert(failureMessage(error, "Suppression impossible."));
    }
  };

  const importFile = async (patient: Patient, file: File) => {
    const stillOpen = () => openDossier.current === patient.id;
    const refusal = importRefusal(file.name, patient);
    if (refusal) {
      setImportNotice(refusal);
      return;
    }
    let dataUrl: string;
    try {
      dataUrl = await readFileAsDataUrl(file);
    } catch {
      return; // an unreadable file stores nothing and says nothing
    }
    try {
      await ClinicApi.addPatientFile(patient.id, patientFileOf(file, dataUrl));
    } catch (error) {
      if (stillOpen()) setImportNotice(failureMessage(error, "Import impossible."));
      return;
    }
    if (stillOpen()) setImportNotice("");
    await reload().catch(() => {});
  };

  return (
    <div className="space-y-6">
      <ScreenHeading title="Patients" line="Registre patient réintégré : dossier complet, date de consultation et premier suivi.">
        {ticks.count > 0 && (
          <Button type="button" variant="danger" onClick={() => void deleteTicked()}>
            <Trash2 size={16} />
            {` SUPPRIMER (${ticks.count})`}
          </Button>
        )}
      </ScreenHeading>

      <Panel
        bodyClassName=""
        actions={
          <SearchField
            value={registrySearch}
            onChange={setRegistrySearch}
            placeholder="Rechercher par nom, téléphone, adresse, prise en charge..."
            className="w-full lg:w-[32rem]"
          />
        }
      >
        <VirtualTable
          rows={shown}
          rowKey={patientKey}
          rowHeight={ROW_HEIGHT}
          columns={10}
          maxHeight="calc(100vh - 16rem)"
          className="min-w-[59rem] table-fixed"
          empty={noRowsText(patientsRead, EMPTY_REGISTRY, searchDone)}
          head={
            <>
              <th className={`${headCell} w-7`}>
                <input
                  type="checkbox"
                  aria-label="Cocher les patients affichés"
                  checked={ticks.allShown}
                  onChange={ticks.toggleShown}
                  className="h-4 w-4 cursor-pointer accent-accent"
                />
              </th>
              <th className={`${headCell} ${nameColumn}`}>Nom complet</th>
              <th className={`${headCell} w-23 2xl:w-36`}>Naissance / Âge</th>
              <th className={`${headCell} w-10`}>Sexe</th>
              <th className={`${headCell} w-27`}>Téléphone</th>
              <th className={headCell}>Prise en charge</th>
              <th className={`${headCell} w-23`}>Date consultation</th>
              <th className={`${headCell} w-22 2xl:w-32`}>Date de suivi</th>
              <th className={headCell}>Adresse</th>
              <th className={`${headCell} w-21 text-right`}>Actions</th>
            </>
          }
          rowProps={patientRowProps}
          renderCells={(patient) => (
            <PatientCells
              patient={patient}
              dates={datesOf(patient)}
              ticked={ticks.isTicked(patient.id)}
              onTick={() => ticks.toggle(patient.id)}
              onOpen={() => openDossierOf(patient.id)}
            />
          )}
        />
      </Panel>

      {dossierPatient && (
        <PatientDossier
          patient={dossierPatient}
          dates={datesOf(dossierPatient)}
          importNotice={importNotice}
          onFile={(file) => void importFile(dossierPatient, file)}
          onClose={() => openDossierOf(null)}
        />
      )}
    </div>
  );
}

const patientRowProps = () => ({ className: "border-b border-line/60 hover:bg-white/5" });

interface PatientCellsProps {
  patient: Patient;
  dates: PatientDates;
  ticked: boolean;
  onTick: () => void;
  onOpen: () => void;
}

function PatientCells({ patient, dates, ticked, onTick, onOpen }: PatientCellsProps) {
  const name = fullName(patient);
  return (
    <>
      <td className="px-1.5">
        <input type="checkbox" aria-label={`Cocher ${name}`} checked={ticked} onChange={onTick} className="h-4 w-4 cursor-pointer accent-accent" />
      </td>
      <td className={`${cell} font-bold text-white ${nameCell}`}>{name}</td>
      <td className={mono}>
        {patient.dateNaissance || "-"} · {patient.age} ans
      </td>
      <td className={cell}>{patient.sexe}</td>
      <td className={mono} title={patient.telephone}>
        {patient.telephone || "-"}
      </td>
      <td className={cell} title={patient.priseEnChargePar}>
        <div className={freeText}>{patient.priseEnChargePar || "-"}</div>
      </td>
      <td className={mono}>{dates.lastConsultationDate}</td>
      <td className={mono}>{dates.followUpDate}</td>
      <td className={`${cell} text-muted`} title={patient.adresse}>
        <div className={freeText}>{patient.adresse}</div>
      </td>
      <td className="px-1.5 text-right">
        <SmallButton onClick={onOpen}>DOSSIER</SmallButton>
      </td>
    </>
  );
}
