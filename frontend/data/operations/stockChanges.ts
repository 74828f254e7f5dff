// The medications of a draft as an operation changes them line after line (an
// order's receipt, a consultation's handed-out medications, a manual entry):
// each found by id or by name and changed in its place at a constant cost,
// the medications it creates and the movements it logs put first in their
// lists once, at the end. An order of twenty thousand lines then costs twenty
// thousand times one line, not one line times the whole stock for each.
import type { ClinicDatabase, Medication, PurchaseOrderLine } from "../document/model";
import { newId, normalizeIdentity, stockMovement, todayIso, type MovementOf, type NewStockMovement } from "../document/rules";
import { DEFAULT_CATEGORY, DEFAULT_MEDICATION_NAME, DEFAULT_ORDER_PACKAGE, DEFAULT_UNIT } from "../document/texts";
import { recordOf } from "../document/records";
import { asText } from "../document/values";
import { putFirst } from "../store/database";

type Slot = { list: Medication[]; index: number };

export class StockChanges {
  /** The draft's own list, changed in place; the medications created go before it. */
  private readonly list: Medication[];
  private readonly created: Medication[] = [];
  private readonly movements: NewStockMovement[] = [];
  private readonly slots = new Map<Medication, Slot>();
  // The first medication of each id and of each normalised name, in the list's order.
  private readonly byId = new Map<string, Medication>();
  private readonly byName = new Map<string, Medication>();

  constructor(private readonly db: ClinicDatabase) {
    this.list = db.medications;
    this.list.forEach((medication, index) => {
      this.slots.set(medication, { list: this.list, index });
      if (!this.byId.has(medication.id)) this.byId.set(medication.id, medication);
      const name = normalizeIdentity(medication.nom);
      if (!this.byName.has(name)) this.byName.set(name, medication);
    });
  }

  /** The medication with that id, as the changes so far left it. */
  withId(id: string): Medication | undefined {
    return this.byId.get(id);
  }

  /** The medication that an order line names: by id, else by normalised name. */
  find(line: Pick<PurchaseOrderLine, "nom"> & { medicationId?: string }): Medication | undefined {
    return (line.medicationId ? this.byId.get(line.medicationId) : undefined) ?? this.byName.get(normalizeIdentity(asText(line.nom)));
  }

  /**
   * The medication that receives an order line, with the line's details taken
   * in; one created here goes first in `medications`. The stock is the caller's.
   */
  receive(line: PurchaseOrderLine): Medication {
    const found = this.find(line);
    if (found) {
      // Rebuilt rather than patched, so the keys keep their stored order.
      return this.replace(
        found,
        recordOf<Medication>({
          id: found.id,
          nom: found.nom,
          categorie: line.typeMedicament || found.categorie || DEFAULT_CATEGORY,
          typeMedicament: line.typeMedicament || found.typeMedicament || undefined,
          traitementDe: line.traitementDe || found.traitementDe || undefined,
          stock: found.stock,
          uniteStock: line.uniteStock || found.uniteStock || DEFAULT_ORDER_PACKAGE,
          uniteVente: line.uniteVente || found.uniteVente || DEFAULT_UNIT,
          unitesParConditionnement: Math.max(line.unitesParConditionnement || found.unitesParConditionnement || 1, 1),
          prixAchat: line.prixUnitaire || found.prixAchat || 0,
          prixVente: found.prixVente,
          dateExpiration: line.dateExpiration || found.dateExpiration || "",
          lastStockUpdate: found.lastStockUpdate,
        }),
      );
    }
    return this.create(
      recordOf<Medication>({
        id: newId(),
        nom: line.nom.trim() || DEFAULT_MEDICATION_NAME,
        categorie: line.typeMedicament || DEFAULT_CATEGORY,
        typeMedicament: line.typeMedicament || undefined,
        traitementDe: line.traitementDe || undefined,
        stock: 0,
        uniteStock: line.uniteStock || DEFAULT_ORDER_PACKAGE,
        uniteVente: line.uniteVente || DEFAULT_UNIT,
        unitesParConditionnement: Math.max(line.unitesParConditionnement || 1, 1),
        prixAchat: line.prixUnitaire,
        prixVente: 0,
        dateExpiration: line.dateExpiration || "",
        lastStockUpdate: todayIso(),
      }),
    );
  }

  /**
   * Gives the medication (as the changes so far left it) a new stock, dated
   * today, and logs the movement, first. Answers the changed medication.
   */
  move(medication: Medication, stock: number, movement: MovementOf): Medication {
    const changed = this.replace(medication, { ...medication, stock, lastStockUpdate: todayIso() });
    this.movements.push(stockMovement(changed, movement));
    return changed;
  }

  /** Puts what was created and logged first in the draft's lists, newest first. */
  done(): void {
    if (this.created.length > 0) this.db.medications = [...this.created.reverse(), ...this.list];
    if (this.movements.length > 0) putFirst(this.db, "stockMovements", this.movements.reverse().map((movement) => ({ id: newId(), ...movement })));
  }

  private create(medication: Medication): Medication {
    this.slots.set(medication, { list: this.created, index: this.created.push(medication) - 1 });
    this.byId.set(medication.id, medication);
    // Found first from now on: created medications go before the others.
    this.byName.set(normalizeIdentity(medication.nom), medication);
    return medication;
  }

  private replace(medication: Medication, changed: Medication): Medication {
    const slot = this.slots.get(medication)!;
    slot.list[slot.index] = changed;
    this.slots.delete(medication);
    this.slots.set(changed, slot);
    if (this.byId.get(medication.id) === medication) this.byId.set(changed.id, changed);
    const name = normalizeIdentity(medication.nom);
    if (this.byName.get(name) === medication) this.byName.set(name, changed);
    return changed;
  }
}

/** Runs the changes of the stock on the draft, then puts what they created and logged first. */
export function changeStock<T>(db: ClinicDatabase, change: (stock: StockChanges) => T): T {
  const stock = new StockChanges(db);
  const answer = change(stock);
  stock.done();
  return answer;
}
