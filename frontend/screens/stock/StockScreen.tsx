// The medication stock: three counters, the searchable medication cards and
// the newest movements. Stock only enters here (creation, added packages);
// consultations take it out.
import { memo, useCallback, useMemo, useState, type ReactNode } from "react";
import { Boxes, CirclePlus, History, TriangleAlert } from "lucide-react";
import { ClinicApi } from "../../data/clinicApi";
import type { Medication, StockMovement } from "../../data/document/model";
import { Button } from "../../ui/Button";
import { failureMessage } from "../../ui/failure";
import { formatAriary } from "../../ui/format";
import { showAlert, showConfirm } from "../../ui/ImportantDialog";
import { ListNotice, noRowsText } from "../../ui/ListNotice";
import { Panel } from "../../ui/Panel";
import { ScreenHeading } from "../../ui/ScreenHeading";
import { SearchField } from "../../ui/SearchField";
import { useSearchedRows } from "../../ui/searchIndex";
import { TintButton } from "../../ui/tints";
import { useGrowingList } from "../../ui/useGrowingList";
import { useLoaded } from "../../ui/useLoaded";
import { AddStockModal, NewMedicationModal } from "./stockForms";
import { formatStockText, isLowStock, medicationSearchFields, movementSource, SHOWN_MOVEMENTS } from "./stockFigures";

export const STOCK_TEXTS = {
  title: "Gestion de stock des médicaments",
  line: "Stock de médicaments délivrés par la clinique. Les sorties sont faites automatiquement depuis Consultation.",
  search: "Recherche médicament, type, traitement...",
  noMedication: "Aucun médicament trouvé.",
  noMovement: "Aucun mouvement enregistré.",
  deleteFailed: "Suppression du médicament impossible.",
} as const;

export const deleteQuestion = (medication: Medication) =>
  `Supprimer définitivement le médicament « ${medication.nom} » du stock ?`;

// The cards show as soon as the medications are read; of the movements (ten
// years hold two hundred thousand), the newest as soon as they are read, and
// their count once all are.
const loadMedications = () => ClinicApi.getMedications();
const loadMovements = () => ClinicApi.getStockMovements();
const loadNewestMovements = () => ClinicApi.getLatestStockMovements(SHOWN_MOVEMENTS);

const MOVEMENT_COLUMNS = ["Date", "Médicament", "Type", "Quantité", "Stock après", "Source"];

export function StockScreen() {
  // Null until its first read answers: an empty list is never shown for one not yet read.
  const [loadedMedications, reloadMedications, , medicationsRead] = useLoaded<Medication[] | null>(loadMedications, null);
  const [loadedMovements, reloadMovements, , movementsRead] = useLoaded<StockMovement[] | null>(loadMovements, null);
  const [newestMovements, , , newestRead] = useLoaded<StockMovement[] | null>(loadNewestMovements, null);
  const [search, setSearch] = useState("");
  const [creating, setCreating] = useState(false);
  const [adding, setAdding] = useState<Medication | null>(null);

  const medications = loadedMedications ?? NONE;
  const movements = loadedMovements ?? newestMovements ?? NONE;
  const [cards, searchDone] = useSearchedRows(medications, medicationSearchFields, search);
  // Hundreds of medications: only the cards near the view are drawn.
  const [drawn, cardsEnd] = useGrowingList(cards, search);
  const lowCount = useMemo(() => medications.filter(isLowStock).length, [medications]);
  // The read gives the newest first: the history is the head of the list, whatever its length.
  const latest = useMemo(() => movements.slice(0, SHOWN_MOVEMENTS), [movements]);
  // No newest movement is no movement at all.
  const historyRead = newestRead.kind === "answered" ? newestRead : movementsRead;

  // Both lists are read again after a change; a failed read leaves the lists shown before (the change itself is stored).
  const refresh = useCallback(
    () => Promise.all([reloadMedications(), reloadMovements()]).catch(() => {}),
    [reloadMedications, reloadMovements],
  );

  const openAdding = useCallback((medication: Medication) => setAdding(medication), []);
  const remove = useCallback(
    async (medication: Medication) => {
      if (!(await showConfirm(deleteQuestion(medication)))) return;
      try {
        await ClinicApi.deleteMedication(medication.id);
      } catch (error) {
        showAlert(failureMessage(error, STOCK_TEXTS.deleteFailed));
        return;
      }
      await refresh();
    },
    [refresh],
  );

  return (
    <div className="space-y-6">
      <ScreenHeading title={STOCK_TEXTS.title} line={STOCK_TEXTS.line}>
        <Button type="button" onClick={() => setCreating(true)} className="whitespace-nowrap">
          <CirclePlus size={16} />
          NOUVEAU MÉDICAMENT
        </Button>
      </ScreenHeading>

      <div className="grid grid-cols-3 gap-4">
        <Tile title="Médicaments" value={loadedMedications && medications.length} />
        <Tile title="Stock faible" value={loadedMedications && lowCount} alert={lowCount > 0} />
        <Tile title="Mouvements" value={loadedMovements && loadedMovements.length} />
      </div>

      <Panel
        icon={Boxes}
        title="Médicaments en stock"
        actions={<SearchField value={search} onChange={setSearch} placeholder={STOCK_TEXTS.search} className="w-full sm:w-md" />}
      >
        <div className="grid grid-cols-1 gap-4 md:grid-cols-2 xl:grid-cols-3">
          {drawn.map((medication) => (
            <MedicationCard key={medication.id} medication={medication} onAdd={openAdding} onDelete={remove} />
          ))}
          <div ref={cardsEnd} aria-hidden="true" className="col-span-full" />
          {cards.length === 0 && <ListNotice read={medicationsRead} empty={STOCK_TEXTS.noMedication} searchDone={searchDone} />}
        </div>
      </Panel>

      <Panel icon={History} title="Historique des mouvements de stock" bodyClassName="overflow-x-auto">
        <table className="w-full text-left text-sm">
          <thead className="bg-panel-head text-[11px] tracking-wider text-muted uppercase">
            <tr>
              {MOVEMENT_COLUMNS.map((column) => (
                <th key={column} className="px-4 py-3 font-bold">
                  {column}
                </th>
              ))}
            </tr>
          </thead>
          <tbody className="divide-y divide-line">
            {latest.map((movement) => (
              <MovementRow key={movement.id} movement={movement} />
            ))}
            {latest.length === 0 && (
              <tr>
                <td colSpan={MOVEMENT_COLUMNS.length} className="px-4 py-8 text-center text-muted">
                  {noRowsText(historyRead, STOCK_TEXTS.noMovement)}
                </td>
              </tr>
            )}
          </tbody>
        </table>
      </Panel>

      {creating && (
        <NewMedicationModal
          onClose={() => setCreating(false)}
          onDone={() => {
            setCreating(false);
            void refresh();
          }}
        />
      )}
      {adding && (
        <AddStockModal
          medication={adding}
          onClose={() => setAdding(null)}
          onDone={() => {
            setAdding(null);
            void refresh();
          }}
        />
      )}
    </div>
  );
}

const NONE: never[] = [];

/** A counter; its value is null while the lists are being read. */
function Tile({ title, value, alert = false }: { title: string; value: number | null; alert?: boolean }) {
  return (
    <div className="rounded-xl border border-line-dark border-l-4 border-l-accent bg-panel p-4 shadow-xl">
      <div className="text-[10px] font-bold tracking-wider text-muted uppercase">{title}</div>
      <div className={`mt-1 text-3xl font-bold ${alert ? "text-red-400" : "text-white"}`}>{value ?? "…"}</div>
    </div>
  );
}

const MedicationCard = memo(function MedicationCard({
  medication,
  onAdd,
  onDelete,
}: {
  medication: Medication;
  onAdd: (medication: Medication) => void;
  onDelete: (medication: Medication) => Promise<void>;
}) {
  // A card out of view is neither laid out nor painted until it is scrolled to:
  // with hundreds of medications, that layout was most of the screen's first display.
  return (
    <article className="flex flex-col gap-3 rounded-xl border border-line bg-field p-4 shadow-lg [contain-intrinsic-size:auto_230px] [content-visibility:auto]">
      <div className="flex items-start justify-between gap-2">
        <div className="min-w-0">
          <div className="font-bold break-words text-white">{medication.nom}</div>
          <div className="mt-0.5 text-[10px] tracking-wider text-muted uppercase">{medication.categorie}</div>
        </div>
        {isLowStock(medication) && <TriangleAlert size={20} aria-label="Stock faible" className="shrink-0 text-red-400" />}
      </div>
      <dl className="space-y-1 text-sm">
        <CardLine label="Traitement de :">{medication.traitementDe || "-"}</CardLine>
        <CardLine label="Stock :">
          <span className="font-bold text-green-400">{formatStockText(medication)}</span>
        </CardLine>
        <CardLine label="Expiration :">{medication.dateExpiration || "-"}</CardLine>
        <CardLine label="Prix achat :">{formatAriary(medication.prixAchat ?? 0)}</CardLine>
      </dl>
      <div className="mt-auto flex flex-wrap gap-2">
        <TintButton tone="blue" onClick={() => onAdd(medication)}>
          Ajouter stock
        </TintButton>
        <TintButton tone="red" onClick={() => void onDelete(medication)}>
          Supprimer
        </TintButton>
      </div>
    </article>
  );
});

function CardLine({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="flex flex-wrap gap-x-1">
      <dt className="font-bold text-muted">{label}</dt>
      <dd className="text-ink">{children}</dd>
    </div>
  );
}

function MovementRow({ movement }: { movement: StockMovement }) {
  return (
    <tr className="hover:bg-white/5">
      <td className="px-4 py-2 font-mono whitespace-nowrap">{movement.date}</td>
      <td className="px-4 py-2">{movement.medicationNom}</td>
      <td className={`px-4 py-2 font-bold ${movement.type === "SORTIE" ? "text-red-400" : "text-green-400"}`}>{movement.type}</td>
      <td className="px-4 py-2">{movement.quantite}</td>
      <td className="px-4 py-2">{movement.stockApres}</td>
      <td className="px-4 py-2">{movementSource(movement)}</td>
    </tr>
  );
}
