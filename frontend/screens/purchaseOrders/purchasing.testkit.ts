// A stored medication with every detail the order form's line editor takes
// from it, for the purchasing tests (component and browser alike).
import type { Medication } from "../../data/document/model";

export const AMOXICILLIN: Medication = {
  id: "m-amoxi",
  nom: "Amoxicilline 500 mg",
  categorie: "Antibiotique",
  typeMedicament: "Gélule",
  traitementDe: "Infections",
  stock: 40,
  uniteStock: "boîte",
  uniteVente: "gélule",
  unitesParConditionnement: 12,
  prixAchat: 180,
  prixVente: 300,
  dateExpiration: "2027-06-30",
};
