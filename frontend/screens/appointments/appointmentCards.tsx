// What the appointments and follow-up screens share: which cards show, in what
// order, how a card reads, and what its two buttons do.
import { useMemo, useState } from "react";
import { useNavigate } from "react-router";
import { format } from "date-fns";
import { fr } from "date-fns/locale";
import { CalendarClock, CircleX, ClipboardList, Stethoscope } from "lucide-react";
import { ClinicApi } from "../../data/clinicApi";
import type { Appointment, AppointmentType } from "../../data/document/model";
import { DateInput } from "../../ui/DateInput";
import { failureMessage } from "../../ui/failure";
import { showAlert, showConfirm } from "../../ui/ImportantDialog";
import { normalizeSearch } from "../../ui/format";
import { Panel } from "../../ui/Panel";
import { SearchField } from "../../ui/SearchField";
import { searchTextOf } from "../../ui/searchIndex";
import { ListNotice } from "../../ui/ListNotice";
import { useGrowingList } from "../../ui/useGrowingList";
import { useLoaded, type FirstRead } from "../../ui/useLoaded";
import { Badge, TintButton } from "../../ui/tints";
import { PLANNING_YEARS } from "../../ui/years";

/** The type of appointment a screen shows. */
export type BoardKind = AppointmentType;

const BOARD = {
  premier: {
    title: " Cartes des premiers rendez-vous",
    icon: CalendarClock,
    badge: "Premier RDV",
    badgeTone: "green",
    empty: "Aucun premier rendez-vous pour cette recherche.",
    question: "Annuler le rendez-vous de ",
  },
  suivi: {
    title: " Cartes des rendez-vous de suivi",
    icon: ClipboardList,
    badge: "Suivi",
    badgeTone: "blue",
    empty: "Aucun rendez-vous de suivi pour cette recherche.",
    question: "Annuler le suivi de ",
  },
} as const;

const sortKey = (a: Appointment) => `${a.date} ${a.heure}`;

/** The text a card is found by; the first screen adds the type so "premier" finds every card. */
function searchText(a: Appointment, kind: BoardKind): string {
  const fields = [a.patientNom, a.date, a.heure];
  if (kind === "premier") fields.push(a.type);
  return searchTextOf(fields);
}

/** The cards a screen shows: its type, the filter day (when set), the search, by date and time. */
export function visibleAppointments(
  list: readonly Appointment[],
  kind: BoardKind,
  filterDate: string,
  search: string,
): Appointment[] {
  const wanted = normalizeSearch(search);
  return list
    .filter((a) => (kind === "suivi" ? a.type === "suivi" : a.type !== "suivi"))
    .filter((a) => !filterDate || a.date === filterDate)
    .filter((a) => searchText(a, kind).includes(wanted))
    .sort((a, b) => sortKey(a).localeCompare(sortKey(b)));
}

/** A card's date, e.g. "05 mars 2026"; a stored text that is no date shows as stored. */
export function cardDate(date: string): string {
  const day = new Date(`${date}T00:00:00`);
  return Number.isNaN(day.getTime()) ? date : format(day, "dd MMM yyyy", { locale: fr });
}

/** The consultation form's address for a card; follow-up cards open it in follow-up mode. */
export function consultationAddress(a: Appointment, kind: BoardKind): string {
  const address = `/consultations?patientNom=${encodeURIComponent(a.patientNom)}&appointmentId=${a.id}`;
  return kind === "suivi" ? `${address}&suivi=1` : address;
}

export function cancelQuestion(a: Appointment, kind: BoardKind): string {
  return `${BOARD[kind].question}${a.patientNom} le ${a.date} à ${a.heure} ?`;
}

/** Every appointment, read when the screen shows; `reload` reads them again. */
export const useAppointments = () => useLoaded(() => ClinicApi.getAppointments(), [] as Appointment[]);

const tinyLabel = "text-[10px] font-bold uppercase tracking-wider text-muted";

function AppointmentCard({ appointment, kind, onCancel }: { appointment: Appointment; kind: BoardKind; onCancel: () => void }) {
  const navigate = useNavigate();
  const board = BOARD[kind];
  return (
    <article className="flex flex-col gap-4 rounded-xl border border-line bg-field p-4 shadow-lg transition-colors hover:border-gold">
      <div className="flex items-start justify-between gap-2">
        <div className="min-w-0">
          <div className={tinyLabel}>Date & heure</div>
          <div className="mt-1 font-mono text-[13px] font-bold whitespace-nowrap text-white">
            {cardDate(appointment.date)} · {appointment.heure}
          </div>
        </div>
        <Badge tone={board.badgeTone}>{board.badge}</Badge>
      </div>
      <div>
        <div className={tinyLabel}>Patient</div>
        <div className="mt-1 text-lg font-bold break-words text-white">{appointment.patientNom}</div>
      </div>
      <div className="mt-auto flex justify-end gap-2">
        <TintButton tone="green" icon={Stethoscope} onClick={() => void navigate(consultationAddress(appointment, kind))}>
          {" Consulter"}
        </TintButton>
        <TintButton tone="red" icon={CircleX} onClick={onCancel}>
          {" Annuler"}
        </TintButton>
      </div>
    </article>
  );
}

interface BoardProps {
  kind: BoardKind;
  appointments: readonly Appointment[];
  /** Until the list is read, the board says so instead of showing no card. */
  read: FirstRead;
  filterDate: string;
  onFilterDateChange: (date: string) => void;
  /** Reads the list again after a cancellation. */
  reload: () => Promise<void>;
}

/** The panel of cards with its filter date and instant search. */
export function AppointmentBoard({ kind, appointments, read, filterDate, onFilterDateChange, reload }: BoardProps) {
  const [search, setSearch] = useState("");
  const board = BOARD[kind];
  const cards = useMemo(
    () => visibleAppointments(appointments, kind, filterDate, search),
    [appointments, kind, filterDate, search],
  );
  // Ten years hold thousands of cards: only those near the view are drawn.
  const [drawn, cardsEnd] = useGrowingList(cards, `${filterDate}|${search}`);

  const cancel = async (a: Appointment) => {
    if (!(await showConfirm(cancelQuestion(a, kind)))) return;
    try {
      await ClinicApi.cancelAppointment(a.id);
      await reload();
    } catch (error) {
      showAlert(failureMessage(error, "Annulation impossible."));
    }
  };

  return (
    <Panel
      icon={board.icon}
      title={board.title}
      actions={
        <div className="flex w-full flex-col gap-3 sm:w-auto sm:flex-row sm:items-center">
          <DateInput value={filterDate} onChange={onFilterDateChange} {...PLANNING_YEARS} className="min-w-[300px]" />
          <SearchField
            value={search}
            onChange={setSearch}
            placeholder="Recherche instantanée par nom..."
            className="w-full sm:w-80"
          />
        </div>
      }
    >
      <div className="grid grid-cols-1 gap-4 md:grid-cols-2 xl:grid-cols-3">
        {drawn.map((a) => (
          <AppointmentCard key={a.id} appointment={a} kind={kind} onCancel={() => void cancel(a)} />
        ))}
        <div ref={cardsEnd} aria-hidden="true" className="col-span-full" />
        {cards.length === 0 && <ListNotice read={read} empty={board.empty} />}
      </div>
    </Panel>
  );
}
