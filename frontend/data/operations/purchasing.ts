// Suppliers and purchase orders. Receiving an order is the only way these
// operations change the stock: it adds each line's units and updates or
// creates the medication the line names.
import type { PurchaseOrder, PurchaseOrderLine, Supplier } from "../document/model";
import { normalizePurchaseOrderLine } from "../document/normalizers";
import { completedOnRead, recordOf, type PartlyWritten } from "../document/records";
import { newId, todayIso } from "../document/rules";
import { MOVEMENT_SOURCE } from "../document/texts";
import { asRecord, asText, compareLocale, isMissing, listOf, trimmedText } from "../document/values";
import { putFirst, readDatabaseWith } from "../store/database";
import { changeStock } from "./stockChanges";
import { findOrRefuse, mutate, replaced, unchanged } from "./mutate";

export const SUPPLIER_NAME_REQUIRED = "Veuillez saisir le nom du fournisseur.";
export const ORDER_NOT_FOUND = "Bon de commande introuvable.";

export type SupplierInput = Partial<Omit<Supplier, "id" | "dateCreation">>;

export interface PurchaseOrderInput {
  fournisseurId?: string;
  date?: string;
  dateLivraisonPrevue?: string;
  /** A `PurchaseOrderStatus`; any other text reads as "Commandé". */
  statut?: string;
  observations?: string;
  /** Lines as the order form builds them; each is read like a stored line. */
  items?: Partial<PurchaseOrderLine>[];
}

/** A given text, trimmed; empty, left out. */

/** The supplier with its optional texts trimmed, empty ones left out, in stored key order. */
function supplierRecord(id: string, nom: string, fields: SupplierInput, dateCreation: string): Supplier {
  return recordOf<Supplier>({
    id,
    nom,
    telephone: trimmedText(fields.telephone),
    email: trimmedText(fields.email),
    adresse: trimmedText(fields.adresse),
    nif: trimmedText(fields.nif),
    stat: trimmedText(fields.stat),
    notes: trimmedText(fields.notes),
    dateCreation,
  });
}

/** An order as an operation writes it: its status as given, which the read makes one of the four. */
type WrittenOrder = PartlyWritten<PurchaseOrder, "statut">;

export const purchasingOperations = {
  async getSuppliers(): Promise<Supplier[]> {
    return (await readDatabaseWith("suppliers")).suppliers.toSorted((a, b) => compareLocale(a.nom, b.nom));
  },

  async addSupplier(input: SupplierInput): Promise<Supplier> {
    const nom = asText(input.nom).trim();
    if (nom === "") throw new Error(SUPPLIER_NAME_REQUIRED);
    const supplier = supplierRecord(newId(), nom, input, todayIso());
    return mutate((db) => {
      putFirst(db, "suppliers", [supplier]);
      return supplier;
    });
  },

  /**
   * Replaces the supplier's fields: an optional text that the changes leave
   * out is removed. Orders keep the supplier name they were made with.
   */
  async updateSupplier(id: string, changes: SupplierInput & Partial<Pick<Supplier, "id" | "dateCreation">>): Promise<Supplier> {
    return mutate((db) => {
      const current = findOrRefuse(db.suppliers, id, "Fournisseur introuvable.");
      const nom = asText(changes.nom === undefined ? current.nom : changes.nom).trim();
      if (nom === "") throw new Error(SUPPLIER_NAME_REQUIRED);
      const updated = supplierRecord(changes.id ?? current.id, nom, changes, changes.dateCreation ?? current.dateCreation);
      db.suppliers = replaced(db.suppliers, current, updated);
      return updated;
    });
  },

  /** Refused while an order that is not cancelled names the supplier. */
  async deleteSupplier(id: string): Promise<true> {
    return mutate((db) => {
      if (db.purchaseOrders.some((order) => order.fournisseurId === id && order.statut !== "Annulé")) {
        throw new Error(
          "Ce fournisseur est utilisé dans un bon de commande. Supprimez ou annulez d’abord les bons concernés.",
        );
      }
      db.suppliers = db.suppliers.filter((supplier) => supplier.id !== id);
      return true;
    });
  },

  async getPurchaseOrders(): Promise<PurchaseOrder[]> {
    return (await readDatabaseWith("purchaseOrders")).purchaseOrders;
  },

  /** Lines without a name or without units are dropped; the total is that of the kept lines. */
  async addPurchaseOrder(input: PurchaseOrderInput): Promise<PurchaseOrder> {
    return mutate((db) => {
      const supplier = findOrRefuse(db.suppliers, asText(input.fournisseurId), "Veuillez sélectionner un fournisseur.");
      // The name is tested on the line as sent: the read rule would call a nameless line "Médicament".
      const items = listOf(input.items)
        .filter((line) => asText(asRecord(line).nom).trim() !== "")
        .map(normalizePurchaseOrderLine)
        .filter((line) => line.quantiteUnites > 0);
      if (items.length === 0) throw new Error("Veuillez ajouter au moins un médicament dans le bon de commande.");

      const order = completedOnRead<PurchaseOrder, "statut">(
        recordOf<WrittenOrder>({
          id: newId(),
          fournisseurId: supplier.id,
          fournisseurNom: supplier.nom,
          date: isMissing(input.date) ? todayIso() : asText(input.date),
          dateLivraisonPrevue: trimmedText(input.dateLivraisonPrevue),
          statut: isMissing(input.statut) ? "Commandé" : asText(input.statut),
          items,
          total: items.reduce((sum, line) => sum + line.total, 0),
          observations: trimmedText(input.observations),
        }),
      );
      putFirst(db, "purchaseOrders", [order]);
      return order;
    });
  },

  /** Never touches the stock; a received order cannot leave "Reçu". */
  async updatePurchaseOrderStatus(id: string, statut: string): Promise<PurchaseOrder> {
    return mutate((db) => {
      const order = findOrRefuse(db.purchaseOrders, id, ORDER_NOT_FOUND);
      if (order.statut === "Reçu" && statut !== "Reçu") {
        throw new Error("Un bon déjà reçu ne peut plus être remis en attente, car le stock a déjà été mis à jour.");
      }
      const updated = completedOnRead<PurchaseOrder, "statut">({ ...order, statut });
      db.purchaseOrders = replaced(db.purchaseOrders, order, updated);
      return updated;
    });
  },

  /** Adds every line's units to the stock, in line order; a second receipt changes nothing. */
  async receivePurchaseOrder(id: string): Promise<PurchaseOrder> {
    return mutate((db) => {
      const order = findOrRefuse(db.purchaseOrders, id, ORDER_NOT_FOUND);
      if (order.statut === "Reçu") return unchanged(order);
      if (order.statut === "Annulé") throw new Error("Impossible de réceptionner un bon de commande annulé.");

      changeStock(db, (stock) => {
        for (const line of order.items) {
          // A medication created by one line is found by name by the lines after it.
          const medication = stock.receive(line);
          const units = Math.max(line.quantiteUnites, 0);
          if (units > 0) {
            stock.move(medication, Math.max(medication.stock + units, 0), {
              type: "ENTREE",
              quantite: units,
              source: MOVEMENT_SOURCE.purchaseOrder,
              purchaseOrderId: order.id,
              observation: `Réception du bon de commande ${order.id.toUpperCase()}`,
            });
          }
        }
      });
      const received: PurchaseOrder = { ...order, statut: "Reçu" };
      db.purchaseOrders = replaced(db.purchaseOrders, order, received);
      return received;
    });
  },

  /** Refused for a received order, whose units are already in the stock. */
  async deletePurchaseOrder(id: string): Promise<true> {
    return mutate((db) => {
      if (db.purchaseOrders.some((order) => order.id === id && order.statut === "Reçu")) {
        throw new Error("Impossible de supprimer un bon déjà reçu, car il a déjà modifié le stock.");
      }
      db.purchaseOrders = db.purchaseOrders.filter((order) => order.id !== id);
      return true;
    });
  },
};
