// "Historique des Consultations": every consultation, newest first, with the
// instant search and the ticks. Only the rows in view are drawn.
import type { Consultation } from "../../data/document/model";
import { formatAriary } from "../../ui/format";
import { Panel } from "../../ui/Panel";
import { SearchField } from "../../ui/SearchField";
import type { Ticks } from "../../ui/ticks";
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
};

const ROW_HEIGHT = 44;
const COLUMNS = 8;
const head = "px-4 py-3 text-left text-[10px] font-bold uppercase tracking-wider text-muted";
const cell = "truncate px-4";

export function ConsultationHistory({ rows, displayedId, onSelect, ticks, search, onSearch }: ConsultationHistoryProps) {
  return (
    <Panel
      title="Historique des Consultations"
      bodyClassName=""
      actions={<SearchField value={search} onChange={onSearch} placeholder="Recherche instantanée..." className="w-full sm:w-80" />}
    >
      <VirtualTable
        rows={rows}
        rowKey={(c) => c.id}
        rowHeight={ROW_HEIGHT}
        columns={COLUMNS}
        maxHeight="50vh"
        className="table-fixed text-sm"
        empty="Aucune consultation enregistrée."
        head={
          <>
            <th className={`${head} w-12`}>
              <input
                type="checkbox"
                aria-label="Cocher toutes les consultations affichées"
                checked={ticks.allShown}
                onChange={ticks.toggleShown}
                className="accent-accent"
              />
            </th>
            <th className={`${head} w-32`}>Date</th>
            <th className={head}>Patient</th>
            <th className={`${head} w-32`}>Age / Sexe</th>
            <th className={`${head} w-20`}>IMC</th>
            <th className={`${head} w-32`}>Montants</th>
            <th className={`${head} w-44`}>Prochain RDV</th>
            <th className={`${head} w-28 text-right`}>Statut</th>
          </>
        }
        renderRow={(c) => (
          <tr
            data-id={c.id}
            aria-selected={c.id === displayedId}
            onClick={() => onSelect(c.id)}
            className={`cursor-pointer border-b border-line-dark/60 ${
              c.id === displayedId ? "bg-nav-active text-white" : "text-gray-400 hover:bg-white/5 hover:text-gray-200"
            }`}
          >
            <td className="px-4">
              <input
                type="checkbox"
                aria-label={`Cocher la consultation de ${c.patientNom} du ${c.date}`}
                checked={ticks.isTicked(c.id)}
                onChange={() => ticks.toggle(c.id)}
                onClick={(event) => event.stopPropagation()}
                className="accent-accent"
              />
            </td>
            <td className={`${cell} font-mono font-bold`}>{c.date}</td>
            <td className={`${cell} font-bold`}>{c.patientNom}</td>
            <td className={cell}>{`${c.age || "-"} ans / ${c.sexe || "-"}`}</td>
            <td className={cell}>{shownBmi(c)}</td>
            <td className={cell}>{formatAriary(c.montant ?? 0)}</td>
            <td className={cell}>{nextVisitText(c) || "-"}</td>
            <td className={`${cell} text-right`}>
              {c.statut === "Annuler" ? <Badge tone="red">Annuler</Badge> : <Badge tone="green">Consulté</Badge>}
            </td>
          </tr>
        )}
      />
    </Panel>
  );
}
