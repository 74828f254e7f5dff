// The medication stock and its movement log. These operations only ever add
// to a stock; consultations and counter sales take from it.
import type { Medication, StockMovement } from "../document/model";
import { recordOf } from "../document/records";
import { newId, stockMovement, todayIso } from "../document/rules";
import { DEFAULT_CATEGORY, DEFAULT_UNIT, MOVEMENT_SOURCE } from "../document/texts";
import { asText, compareLocale, firstFilled, numberOr } from "../document/values";
import { putFirst, readDatabaseWith, readFirstRecords } from "../store/database";
import { pushStockMovement } from "./domain";
import { changeStock } from "./stockChanges";
import { findOrRefuse, mutate } from "./mutate";

export const MEDICATION_NOT_FOUND = "Médicament introuvable.";

export interface MedicationInput {
  nom: string;
  typeMedicament?: string;
  categorie?: string;
  traitementDe?: string;
  uniteStock?: string;
  uniteVente?: string;
  dateExpiration?: string;
  /** Delivered units. */
  stock?: number;
  unitesParConditionnement?: number;
  prixAchat?: number;
  prixVente?: number;
}

function newMedication(input: MedicationInput): Medication {
  return recordOf<Medication>({
    id: newId(),
    nom: asText(input.nom).trim(),
    categorie: firstFilled(input.typeMedicament, input.categorie, DEFAULT_CATEGORY),
    typeMedicament: firstFilled(input.typeMedicament, input.categorie) || undefined,
    traitementDe: firstFilled(input.traitementDe) || undefined,
    stock: Math.max(numberOr(input.stock, 0), 0),
    uniteStock: firstFilled(input.uniteStock, DEFAULT_UNIT),
    uniteVente: firstFilled(input.uniteVente, DEFAULT_UNIT),
    unitesParConditionnement: Math.max(numberOr(input.unitesParConditionnement, 1), 1),
    prixAchat: numberOr(input.prixAchat, 0),
    prixVente: Math.max(numberOr(input.prixVente, 0), 0),
    dateExpiration: asText(input.dateExpiration),
    lastStockUpdate: todayIso(),
  });
}

export const stockOperations = {
  /** By category, then by name; the unit and price defaults made sure of. */
  async getMedications(): Promise<Medication[]> {
    return (await readDatabaseWith("medications"))
      .medications.map((medication) => ({
        ...medication,
        prixAchat: medication.prixAchat ?? 0,
        prixVente: medication.prixVente ?? 0,
        uniteStock: medication.uniteStock || DEFAULT_UNIT,
        uniteVente: medication.uniteVente || DEFAULT_UNIT,
        unitesParConditionnement: Math.max(medication.unitesParConditionnement || 1, 1),
      }))
      .sort((a, b) => compareLocale(a.categorie, b.categorie) || compareLocale(a.nom, b.nom));
  },

  async getStockMovements(): Promise<StockMovement[]> {
    return (await readDatabaseWith("stockMovements")).stockMovements;
  },

  /** The newest movements, as soon as they are read: what the history shows until the whole list is. */
  async getLatestStockMovements(count: number): Promise<StockMovement[]> {
    return readFirstRecords("stockMovements", count);
  },

  /** Two medications may bear one name; an initial stock is logged as one entry. */
  async addMedication(input: MedicationInput): Promise<Medication> {
    const medication = newMedication(input);
    if (medication.nom === "") throw new Error("Veuillez saisir le nom du médicament.");
    return mutate((db) => {
      putFirst(db, "medications", [medication]);
      if (medication.stock > 0) {
        pushStockMovement(
          db,
          stockMovement(medication, {
            type: "ENTREE",
            quantite: medication.stock,
            source: MOVEMENT_SOURCE.stockCreation,
            observation: "Création du stock initial",
          }),
        );
      }
      return medication;
    });
  },

  /** Adds delivered units (the stock screen sends packages × units per package). */
  async updateMedicationStock(id: string, units: unknown): Promise<Medication> {
    return mutate((db) => {
      const medication = findOrRefuse(db.medications, id, MEDICATION_NOT_FOUND);
      const added = Math.max(numberOr(units, 0), 0);
      if (!(added > 0)) throw new Error("Veuillez saisir le nombre à ajouter.");
      return changeStock(db, (stock) =>
        stock.move(medication, medication.stock + added, {
          type: "ENTREE",
          quantite: added,
          source: MOVEMENT_SOURCE.manualAdjustment,
          observation: "Ajout manuel de stock",
        }),
      );
    });
  },

  /** Its movements, and the consultation and order lines that name it, stay. */
  async deleteMedication(id: string): Promise<true> {
    return mutate((db) => {
      findOrRefuse(db.medications, id, MEDICATION_NOT_FOUND);
      db.medications = db.medications.filter((medication) => medication.id !== id);
      return true;
    });
  },
};
