// The document's fixed texts that more than one module writes: the fill-ins
// of the read rules and the operations, and the movement sources and payment
// origins. They are stored as written, so they must stay exactly so.

export const NO_PATIENT_NAME = "Patient non renseigné";
export const DEFAULT_MEDICATION_NAME = "Médicament";
export const DEFAULT_CATEGORY = "Général";
/** A medication's delivered unit (and its package unit) when none is given. */
export const DEFAULT_UNIT = "unité";
/** The package unit of an order line, and of a medication that an order feeds, when none is given. */
export const DEFAULT_ORDER_PACKAGE = "boîte";
/** The time of an appointment or a follow-up visit when none is given. */
export const DEFAULT_TIME = "08:00";

/**
 * The refusal of a handed-out quantity beyond a medication's stock: the
 * consultation's own check and the form's check of its lines say the same.
 */
export function insufficientStockMessage(medication: { nom: string; stock: number; uniteVente?: string }): string {
  return `Stock insuffisant pour ${medication.nom}. Stock disponible : ${medication.stock} ${medication.uniteVente || DEFAULT_UNIT}.`;
}

/** `source` of a stock movement. */
export const MOVEMENT_SOURCE = {
  consultation: "Consultation",
  purchaseOrder: "Bon de commande",
  stockCreation: "Création stock",
  manualAdjustment: "Ajustement manuel",
} as const;

/** `origine` of a payment record. */
export const PAYMENT_ORIGIN = {
  consultation: "Consultation",
  flashSale: "Vente flash",
  manual: "Caisse manuelle",
} as const;
