// The consultation history with its detail panel, and the form in which a
// visit is recorded, opened on arrival from an appointment card or blank.
import { useCallback, useMemo, useState } from "react";
import { useSearchParams } from "react-router";
import { Eye, EyeOff, Trash2 } from "lucide-react";
import { ClinicApi } from "../../data/clinicApi";
import { defaultSettings } from "../../data/document/defaults";
import type { ClinicSettings, Consultation, Medication } from "../../data/document/model";
import type { PaperName } from "../../print/paper";
import { Button } from "../../ui/Button";
import { failureMessage } from "../../ui/failure";
import { showAlert, showConfirm } from "../../ui/ImportantDialog";
import { noRowsText } from "../../ui/ListNotice";
import { ScreenHeading } from "../../ui/ScreenHeading";
import { useSearchedRows } from "../../ui/searchIndex";
import { useTicks } from "../../ui/ticks";
import { useLoaded } from "../../ui/useLoaded";
import { useArrival } from "./arrival";
import { ConsultationDetail } from "./ConsultationDetail";
import { ConsultationForm } from "./ConsultationForm";
import { ConsultationHistory } from "./ConsultationHistory";
import { blankPrefill, type ConsultationQuery, type PatientPrefill } from "./formEntry";
import { consultationSearchFields } from "./historyText";

type Loaded = [Consultation[], ClinicSettings, Medication[]];

const loadScreen = (): Promise<Loaded> =>
  Promise.all([ClinicApi.getConsultations(), ClinicApi.getSettings(), ClinicApi.getMedications()]);

// Ten years hold a hundred thousand consultations: the newest show as soon as
// they are read, the whole history once it is.
const FIRST_SHOWN = 200;
const loadNewest = () => ClinicApi.getLatestConsultations(FIRST_SHOWN);

const NO_CONSULTATION: Consultation[] = [];
const NO_MEDICATION: Medication[] = [];

/** An opening of the form; a new serial draws it anew even over an open one. */
type Opening = { prefill: PatientPrefill; serial: number };

export function ConsultationScreen() {
  const [params] = useSearchParams();
  const query: ConsultationQuery = {
    patientNom: params.get("patientNom") ?? "",
    appointmentId: params.get("appointmentId") ?? "",
    suivi: params.get("suivi") ?? "",
  };
  const [loaded, reload, , historyRead] = useLoaded<Loaded | null>(loadScreen, null);
  const [newest] = useLoaded<Consultation[] | null>(loadNewest, null);
  const consultations = loaded?.[0] ?? newest ?? NO_CONSULTATION;
  const settings = loaded?.[1] ?? defaultSettings;
  const medications = loaded?.[2] ?? NO_MEDICATION;
  const [search, setSearch] = useState("");
  const [selectedId, setSelectedId] = useState("");
  const [detailShown, setDetailShown] = useState(true);
  const [opening, setOpening] = useState<Opening | null>(null);
  const [paper, setPaper] = useState<PaperName>("A5");

  // Each load selects the newest consultation when none is selected.
  const [lastLoad, setLastLoad] = useState(consultations);
  if (lastLoad !== consultations) {
    setLastLoad(consultations);
    if (!selectedId && consultations[0]) setSelectedId(consultations[0].id);
  }

  const [rows, searchDone] = useSearchedRows(consultations, consultationSearchFields, search);
  const shownIds = useMemo(() => rows.map((c) => c.id), [rows]);
  const ticks = useTicks(shownIds);
  const displayed = rows.find((c) => c.id === selectedId) ?? rows[0];

  const open = useCallback(
    (prefill: PatientPrefill) => setOpening((current) => ({ prefill, serial: (current?.serial ?? 0) + 1 })),
    [],
  );
  useArrival(query, open);

  const saved = async (consultationId: string) => {
    // The visit is stored: a failed read leaves the history as it was shown.
    await reload().catch(() => {});
    setSelectedId(consultationId);
    setOpening(null);
  };

  const remove = async () => {
    if (ticks.count === 0) return;
    const ids = ticks.ids;
    if (!(await showConfirm(`Supprimer ${ids.length} historique(s) de consultation sélectionné(s) ?`))) return;
    try {
      await ClinicApi.deleteConsultations(ids);
      ticks.clear();
      setSelectedId("");
      await reload();
    } catch (error) {
      showAlert(failureMessage(error, "Suppression impossible."));
    }
  };

  return (
    <div className="space-y-6">
      <ScreenHeading
        title="Consultation"
        line="Fiche patient, paramètres vitaux, TDR, ordonnance, montant et prochain rendez-vous de suivi."
      >
        {ticks.count > 0 && (
          <Button type="button" variant="danger" onClick={() => void remove()}>
            <Trash2 size={16} />
            {` SUPPRIMER (${ticks.count})`}
          </Button>
        )}
        <Button type="button" variant="secondary" onClick={() => setDetailShown((shown) => !shown)}>
          {detailShown ? <EyeOff size={16} /> : <Eye size={16} />}
          {detailShown ? "CACHER PATIENT" : "AFFICHER PATIENT"}
        </Button>
        <Button type="button" onClick={() => open(blankPrefill(query))}>
          NOUVELLE CONSULTATION SANS RENDEZ-VOUS
        </Button>
      </ScreenHeading>

      <ConsultationHistory
        rows={rows}
        displayedId={displayed?.id}
        onSelect={setSelectedId}
        ticks={ticks}
        search={search}
        onSearch={setSearch}
        // The newest consultations shown first are not the history: nothing found in them is not yet nothing found.
        empty={noRowsText(historyRead, "Aucune consultation enregistrée.", searchDone)}
      />

      {detailShown && displayed && <ConsultationDetail consultation={displayed} />}

      {opening && (
        <ConsultationForm
          key={opening.serial}
          prefill={opening.prefill}
          appointmentId={query.appointmentId}
          settings={settings}
          medications={medications}
          paper={paper}
          onPaperChange={setPaper}
          onClose={() => setOpening(null)}
          onSaved={saved}
        />
      )}
    </div>
  );
}
