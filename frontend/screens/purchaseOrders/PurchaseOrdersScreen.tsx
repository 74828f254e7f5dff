// Purchase orders: cards with their lines under a search, the order form,
// and receipt into the stock or deletion after a question. The order's rules
// (supplier, kept lines, status, stock on receipt) are the operations'.
import { memo, useCallback, useState } from "react";
import { CircleCheckBig, FilePlus2, PackageCheck, Trash2 } from "lucide-react";
import { ClinicApi } from "../../data/clinicApi";
import type { Medication, PurchaseOrder, PurchaseOrderStatus, Supplier } from "../../data/document/model";
import { DEFAULT_ORDER_PACKAGE, DEFAULT_UNIT } from "../../data/document/texts";
import { Button } from "../../ui/Button";
import { failureMessage } from "../../ui/failure";
import { formatAriary } from "../../ui/format";
import { showAlert, showConfirm } from "../../ui/ImportantDialog";
import { ListNotice } from "../../ui/ListNotice";
import { Panel } from "../../ui/Panel";
import { ScreenHeading } from "../../ui/ScreenHeading";
import { SearchField } from "../../ui/SearchField";
import { useSearchedRows } from "../../ui/searchIndex";
import { Badge, TintButton, type Tone } from "../../ui/tints";
import { useGrowingList } from "../../ui/useGrowingList";
import { useLoaded } from "../../ui/useLoaded";
import { PurchaseOrderForm } from "./PurchaseOrderForm";

export type OrderLists = [orders: PurchaseOrder[], suppliers: Supplier[], medications: Medication[]];

const loadLists = (): Promise<OrderLists> =>
  Promise.all([ClinicApi.getPurchaseOrders(), ClinicApi.getSuppliers(), ClinicApi.getMedications()]);

/** What the search looks in: not the number, the delivery date, the observations or the lines' other fields. */
const searchedFields = (o: PurchaseOrder) => [o.fournisseurNom, o.date, o.statut, ...o.items.map((line) => line.nom)];

export const receiveQuestion = (o: PurchaseOrder) =>
  `Marquer le bon ${o.id.toUpperCase()} comme reçu et ajouter automatiquement les médicaments au stock ?`;
export const deleteQuestion = (o: PurchaseOrder) => `Supprimer le bon de commande ${o.id.toUpperCase()} ?`;

type CardAction = "receive" | "delete";

/** Each card button's question, operation and text for a failure without a message. */
const ACTIONS: Record<CardAction, { question: (o: PurchaseOrder) => string; run: (id: string) => Promise<unknown>; fallback: string }> = {
  receive: { question: receiveQuestion, run: (id) => ClinicApi.receivePurchaseOrder(id), fallback: "Réception impossible." },
  delete: { question: deleteQuestion, run: (id) => ClinicApi.deletePurchaseOrder(id), fallback: "Suppression impossible." },
};

const STATUS_TONES: Partial<Record<PurchaseOrderStatus, Tone>> = { Reçu: "green", Annulé: "red" };

export function PurchaseOrdersScreen() {
  const [[orders, suppliers, medications], reload, , listsRead] = useLoaded(loadLists, [[], [], []] as OrderLists);
  const [search, setSearch] = useState("");
  const [formOpen, setFormOpen] = useState(false);
  const [found, searchDone] = useSearchedRows(orders, searchedFields, search);
  const [cards, cardsEnd] = useGrowingList(found, search);

  // One function for every card, so that a re-read redraws only the cards that changed.
  const act = useCallback(
    async (action: CardAction, order: PurchaseOrder) => {
      const { question, run, fallback } = ACTIONS[action];
      if (!(await showConfirm(question(order)))) return;
      try {
        await run(order.id);
      } catch (error) {
        showAlert(failureMessage(error, fallback));
        return;
      }
      await reload().catch(() => {});
    },
    [reload],
  );

  const saved = async () => {
    setFormOpen(false);
    await reload().catch(() => {});
  };

  return (
    <div className="space-y-6">
      <ScreenHeading
        title="Bons de commande médicaments"
        line="Établissement des commandes fournisseurs. À la réception, le stock augmente automatiquement."
      >
        <Button type="button" onClick={() => setFormOpen(true)} className="whitespace-nowrap">
          <FilePlus2 size={16} />
          {" NOUVEAU BON DE COMMANDE"}
        </Button>
      </ScreenHeading>

      <Panel
        icon={PackageCheck}
        title=" Bons enregistrés"
        actions={
          <SearchField
            value={search}
            onChange={setSearch}
            placeholder="Recherche fournisseur, date, médicament..."
            className="w-full md:max-w-md"
          />
        }
      >
        <div className="space-y-4">
          {cards.map((order) => (
            <OrderCard key={order.id} order={order} onAction={act} />
          ))}
          <div ref={cardsEnd} aria-hidden="true" />
          {cards.length === 0 && <ListNotice read={listsRead} empty="Aucun bon de commande trouvé." searchDone={searchDone} />}
        </div>
      </Panel>

      {formOpen && (
        <PurchaseOrderForm
          suppliers={suppliers}
          medications={medications}
          onClose={() => setFormOpen(false)}
          onSaved={() => void saved()}
        />
      )}
    </div>
  );
}

const headCell = "px-3 py-2 text-left text-[10px] font-bold tracking-wider text-muted uppercase";
const cell = "px-3 py-2 align-top break-words";

type CardProps = { order: PurchaseOrder; onAction: (action: CardAction, order: PurchaseOrder) => Promise<void> };

// Memoised: a keystroke that keeps a card keeps its drawing.
const OrderCard = memo(function OrderCard({ order, onAction }: CardProps) {
  const open = order.statut !== "Reçu" && order.statut !== "Annulé";
  const [lines, linesEnd] = useGrowingList(order.items, order);
  return (
    <article className="rounded-xl border border-line bg-field p-4 shadow-lg">
      <div className="flex flex-wrap items-start justify-between gap-3">
        <div className="min-w-0">
          <h3 className="font-bold break-words text-white">
            BC-{order.id.toUpperCase()} · {order.fournisseurNom}
          </h3>
          <div className="mt-1 text-xs tracking-wider text-muted uppercase">
            Date : {order.date} {order.dateLivraisonPrevue && `· Livraison prévue : ${order.dateLivraisonPrevue}`}
          </div>
          <div className="mt-2">
            <Badge tone={STATUS_TONES[order.statut] ?? "blue"} size="sm">
              {order.statut}
            </Badge>
          </div>
        </div>
        <div className="flex gap-2">
          {open && (
            <TintButton tone="green" icon={CircleCheckBig} onClick={() => void onAction("receive", order)}>
              Réceptionner
            </TintButton>
          )}
          {order.statut !== "Reçu" && (
            <TintButton tone="red" icon={Trash2} onClick={() => void onAction("delete", order)}>
              Supprimer
            </TintButton>
          )}
        </div>
      </div>
      <div className="mt-4 overflow-x-auto rounded-lg border border-line">
        {/* Fixed columns: the cards one under the other keep their columns in line. */}
        <table className="w-full min-w-[40rem] table-fixed text-sm">
          <colgroup>
            <col className="w-[34%]" />
            <col className="w-[17%]" />
            <col className="w-[17%]" />
            <col className="w-[16%]" />
            <col className="w-[16%]" />
          </colgroup>
          <thead className="bg-panel-head">
            <tr>
              <th className={headCell}>Désignation</th>
              <th className={headCell}>Gros</th>
              <th className={headCell}>Unités</th>
              <th className={headCell}>PU achat</th>
              <th className={`${headCell} text-right`}>Total</th>
            </tr>
          </thead>
          <tbody className="divide-y divide-line">
            {lines.map((line) => (
              <tr key={line.id}>
                <td className={cell}>
                  <div className="font-bold text-white">{line.nom}</div>
                  <div className="text-xs text-muted">{line.traitementDe || "-"}</div>
                </td>
                <td className={cell}>
                  {line.nombreConditionnements} {line.uniteStock || DEFAULT_ORDER_PACKAGE}(s)
                </td>
                <td className={cell}>
                  {line.quantiteUnites} {line.uniteVente || DEFAULT_UNIT}(s)
                </td>
                <td className={cell}>{formatAriary(line.prixUnitaire ?? 0)}</td>
                <td className={`${cell} text-right font-bold text-green-300`}>{formatAriary(line.total ?? 0)}</td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
      {/* Outside the table's box, which scrolls sideways: the next lines come as the page's view nears it. */}
      <div ref={linesEnd} aria-hidden="true" />
      <div className="mt-3 text-right font-bold text-white">Total bon : {formatAriary(order.total)}</div>
    </article>
  );
});
