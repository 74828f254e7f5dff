// "Historique des Consultations": every consultation, newest first, with the
// instant search and the ticks. Only the rows in view are drawn.
import type { Consultation } from "../../data/document/model";
import { formatAriary } from "../../ui/format";
import { Panel } from "../../ui/Panel";
import { SearchField } from "../../ui/SearchField";
import type { Ticks } from "../../ui/ticks";
import { nameCell, nameColumn } from "../../ui/styles";
import { Badge } from "../../ui/tints";
import { VirtualTable } from "../../ui/VirtualTable";
import { nextVisitText, shownBmi } from "./historyText";

export type ConsultationHistoryProps = {
  /** The consultations the search keeps, in the read order. */
  rows: readonly Consultation[];
  /** The consultation the detail panel shows. */
  displayedId: string | undefined;
  onSelect: (id: string) => void;
  ticks: Ticks;
  search: string;
  onSearch: (text: string) => void;
  /** What the table says while it has no row: "Chargement…" until the history is read, then that it is empty. */
  empty: string;
};

const ROW_HEIGHT = 44;
const COLUMNS = 8;
// Below the widest windows, the columns beside the patient's name are
// narrower and their texts wrap at their blanks.
const head = "px-2 py-3 text-left text-[10px] font-bold uppercase tracking-wider text-muted xl:px-3";
const cell = "px-2 break-words xl:px-3";
const consultationKey = (c: Consultation) => c.id;

export function ConsultationHistory({ rows, displayedId, onSelect, ticks, search, onSearch, empty }: ConsultationHistoryProps) {
  return (
    <Panel
      title="Historique des Consultations"
      bodyClassName=""
      actions={<SearchField value={search} onChange={onSearch} placeholder="Recherche instantanée..." className="w-full sm:w-80" />}
    >
      <VirtualTable
        rows={rows}
        rowKey={consultationKey}
        rowHeight={ROW_HEIGHT}
        columns={COLUMNS}
        maxHeight="50vh"
        className="min-w-[48rem] table-fixed text-sm"
        empty={empty}
        head={
          <>
            <th className={`${head} w-8 xl:w-10`}>
              <input
                type="checkbox"
                aria-label="Cocher toutes les consultations affichées"
                checked={ticks.allShown}
                onChange={ticks.toggleShown}
                className="accent-accent"
              />
            </th>
            <th className={`${head} w-25 xl:w-28`}>Date</th>
            <th className={`${head} ${nameColumn}`}>Patient</th>
            <th className={`${head} w-18 xl:w-24`}>Age / Sexe</th>
            <th className={`${head} w-14 xl:w-16`}>IMC</th>
            <th className={`${head} w-18 xl:w-28`}>Montants</th>
            <th className={head}>Prochain RDV</th>
            <th className={`${head} w-21 text-right xl:w-24`}>Statut</th>
          </>
        }
        rowProps={(c) => ({
          "data-id": c.id,
          "aria-selected": c.id === displayedId,
          onClick: () => onSelect(c.id),
          className: `cursor-pointer border-b border-line-dark/60 ${
            c.id === displayedId ? "bg-nav-active text-white" : "text-gray-400 hover:bg-white/5 hover:text-gray-200"
          }`,
        })}
        renderCells={(c) => (
          <>
            <td className="px-2 xl:px-3">
              <input
                type="checkbox"
                aria-label={`Cocher la consultation de ${c.patientNom} du ${c.date}`}
                checked={ticks.isTicked(c.id)}
                onChange={() => ticks.toggle(c.id)}
                onClick={(event) => event.stopPropagation()}
                className="accent-accent"
              />
            </td>
            <td className={`${cell} font-mono font-bold whitespace-nowrap`}>{c.date}</td>
            <td className={`${cell} font-bold ${nameCell}`}>{c.patientNom}</td>
            <td className={cell}>{`${c.age || "-"} ans / ${c.sexe || "-"}`}</td>
            <td className={cell}>{shownBmi(c)}</td>
            <td className={cell}>{formatAriary(c.montant ?? 0)}</td>
            <td className={cell}>{nextVisitText(c) || "-"}</td>
            <td className={`${cell} text-right`}>
              {c.statut === "Annuler" ? <Badge tone="red">Annuler</Badge> : <Badge tone="green">Consulté</Badge>}
            </td>
          </>
        )}
      />
    </Panel>
  );
}
