// The medication stock and its movement log. These operations only ever add
// to a stock; consultations and counter sales take from it.
import { readDatabase, writeDatabase } from "../store/database";
import type { Medication, StockMovement } from "../document/model";
import { newId, pushStockMovement, todayIso } from "../document/rules";
import { asText, numberOr } from "../document/values";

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

const firstFilled = (...texts: unknown[]): string =>
  texts.map((text) => asText(text).trim()).find((text) => text !== "") ?? "";

function newMedication(input: MedicationInput): Medication {
  const typeMedicament = firstFilled(input.typeMedicament, input.categorie);
  const traitementDe = firstFilled(input.traitementDe);
  return {
    id: newId(),
    nom: asText(input.nom).trim(),
    categorie: firstFilled(input.typeMedicament, input.categorie, "Général"),
    ...(typeMedicament ? { typeMedicament } : {}),
    ...(traitementDe ? { traitementDe } : {}),
    stock: Math.max(numberOr(input.stock, 0), 0),
    uniteStock: firstFilled(input.uniteStock, "unité"),
    uniteVente: firstFilled(input.uniteVente, "unité"),
    unitesParConditionnement: Math.max(numberOr(input.unitesParConditionnement, 1), 1),
    prixAchat: numberOr(input.prixAchat, 0),
    prixVente: Math.max(numberOr(input.prixVente, 0), 0),
    dateExpiration: asText(input.dateExpiration),
    lastStockUpdate: todayIso(),
  };
}

const byText = (a: string, b: string) => a.localeCompare(b);

export const stockOperations = {
  /** By category, then by name; the unit and price defaults made sure of. */
  async getMedications(): Promise<Medication[]> {
    return readDatabase()
      .medications.map((medication) => ({
        ...medication,
        prixAchat: medication.prixAchat ?? 0,
        prixVente: medication.prixVente ?? 0,
        uniteStock: medication.uniteStock || "unité",
        uniteVente: medication.uniteVente || "unité",
        unitesParConditionnement: Math.max(medication.unitesParConditionnement || 1, 1),
      }))
      .sort((a, b) => byText(a.categorie, b.categorie) || byText(a.nom, b.nom));
  },

  async getStockMovements(): Promise<StockMovement[]> {
    return readDatabase().stockMovements;
  },

  /** Two medications may bear one name; an initial stock is logged as one entry. */
  async addMedication(input: MedicationInput): Promise<Medication> {
    const medication = newMedication(input);
    if (medication.nom === "") throw new Error("Veuillez saisir le nom du médicament.");
    const db = readDatabase();
    db.medications.unshift(medication);
    if (medication.stock > 0) {
      pushStockMovement(db, {
        medicationId: medication.id,
        medicationNom: medication.nom,
        date: todayIso(),
        type: "ENTREE",
        quantite: medication.stock,
        stockApres: medication.stock,
        source: "Création stock",
        observation: "Création du stock initial",
      });
    }
    writeDatabase(db);
    return medication;
  },

  /** Adds delivered units (the stock screen sends packages × units per package). */
  async updateMedicationStock(id: string, units: unknown): Promise<Medication> {
    const db = readDatabase();
    const medication = db.medications.find((candidate) => candidate.id === id);
    if (!medication) throw new Error(MEDICATION_NOT_FOUND);
    const added = Math.max(numberOr(units, 0), 0);
    if (!(added > 0)) throw new Error("Veuillez saisir le nombre à ajouter.");
    const today = todayIso();
    medication.stock += added;
    medication.lastStockUpdate = today;
    pushStockMovement(db, {
      medicationId: medication.id,
      medicationNom: medication.nom,
      date: today,
      type: "ENTREE",
      quantite: added,
      stockApres: medication.stock,
      source: "Ajustement manuel",
      observation: "Ajout manuel de stock",
    });
    writeDatabase(db);
    return medication;
  },

  /** Its movements, and the consultation and order lines that name it, stay. */
  async deleteMedication(id: string): Promise<true> {
    const db = readDatabase();
    if (!db.medications.some((medication) => medication.id === id)) throw new Error(MEDICATION_NOT_FOUND);
    db.medications = db.medications.filter((medication) => medication.id !== id);
    writeDatabase(db);
    return true;
  },
};
