// What a new installation starts from.
import type { ClinicDatabase, ClinicSettings, Medication } from "./model";
import { todayIso } from "./rules";

export const defaultSettings: Readonly<ClinicSettings> = Object.freeze({
  cabinetNom: "CLINIQUE BRENOVA+",
  responsable: "Dr. Quenvaro",
  telephone: "034 00 000 00",
  adresse: "Antananarivo, Madagascar",
  email: "",
  nif: "",
  stat: "",
  autorisationNumero: "",
  autorisationDate: "",
  specialites: "Médecine générale, consultation, rendez-vous, fournisseurs, bons de commande et stock médical",
  logo: "",
});

/** Shown in the stock while no medication is stored; copy before use. */
export const sampleMedications: readonly Readonly<Medication>[] = Object.freeze([
  Object.freeze({
    id: "med1",
    nom: "Paracétamol 500mg",
    categorie: "Antalgique",
    stock: 150,
    uniteStock: "plaquette",
    uniteVente: "comprimé",
    unitesParConditionnement: 10,
    prixAchat: 300,
    prixVente: 500,
    dateExpiration: "2027-12-31",
  }),
  Object.freeze({
    id: "med2",
    nom: "Amoxicilline 1g",
    categorie: "Antibiotique",
    stock: 45,
    uniteStock: "boîte",
    uniteVente: "gélule",
    unitesParConditionnement: 15,
    prixAchat: 1000,
    prixVente: 1500,
    dateExpiration: "2027-08-30",
  }),
]);

/** A fresh, caller-owned copy of the two sample medications. */
export function copySampleMedications(): Medication[] {
  return sampleMedications.map((medication) => ({ ...medication }));
}

/** The document of a store that holds nothing; its appointment is dated the day the UI started. */
export const defaultDatabase: Readonly<ClinicDatabase> = Object.freeze<ClinicDatabase>({
  settings: defaultSettings,
  patients: [],
  appointments: [{ id: "1", patientNom: "Nomeny Luc", date: todayIso(), heure: "09:00", type: "premier" }],
  consultations: [],
  medications: copySampleMedications(),
  suppliers: [],
  purchaseOrders: [],
  stockMovements: [],
  invoices: [],
  payments: [],
});

/** A fresh, caller-owned copy of the default database. */
export function copyDefaultDatabase(): ClinicDatabase {
  return structuredClone(defaultDatabase);
}
