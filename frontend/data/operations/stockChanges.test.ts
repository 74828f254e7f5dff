import { describe, expect, test } from "vitest";
import { copyDefaultDatabase } from "../document/defaults";
import type { ClinicDatabase, Medication, PurchaseOrderLine } from "../document/model";
import { normalizePurchaseOrderLine } from "../document/normalizers";
import { todayIso } from "../document/rules";
import { changeStock, StockChanges } from "./stockChanges";

function database(medications: Medication[] = []): ClinicDatabase {
  const db = copyDefaultDatabase();
  if (medications.length > 0) db.medications = medications;
  return db;
}

const receive = (db: ClinicDatabase, line: PurchaseOrderLine) => changeStock(db, (stock) => stock.receive(line));

describe("finding the medication a line names", () => {
  const meds: Medication[] = [
    { id: "m1", nom: "Sirop Toux", categorie: "G", stock: 0, uniteStock: "u", uniteVente: "u", unitesParConditionnement: 1, prixAchat: 0, prixVente: 0, dateExpiration: "" },
    { id: "m2", nom: "Éfferalgan", categorie: "G", stock: 0, uniteStock: "u", uniteVente: "u", unitesParConditionnement: 1, prixAchat: 0, prixVente: 0, dateExpiration: "" },
  ];
  test.each([
    ["by id, whatever the name", { medicationId: "m2", nom: "Autre" }, "m2"],
    ["by normalised name", { nom: "  EFFERALGAN " }, "m2"],
    ["by name when the id names nothing", { medicationId: "zz", nom: "sirop toux" }, "m1"],
    ["not across inner spacing", { nom: "Sirop  Toux" }, undefined],
  ])("%s", (_case, line, expected) => {
    expect(new StockChanges(database(meds)).find(line)?.id).toBe(expected);
  });
});

describe("receiving an order line", () => {
  const existing: Medication = {
    id: "m1",
    nom: "Amoxicilline",
    categorie: "Antibiotique",
    typeMedicament: "Antibiotique",
    stock: 12,
    uniteStock: "plaquette",
    uniteVente: "gélule",
    unitesParConditionnement: 8,
    prixAchat: 700,
    prixVente: 1000,
    dateExpiration: "2027-01-01",
    lastStockUpdate: "2025-01-01",
  };
  const orderLine = (fields: Record<string, unknown>): PurchaseOrderLine => normalizePurchaseOrderLine({ id: "l", ...fields });

  test("a bare line keeps the details it does not give, but sets the packaging from the line", () => {
    const db = database([{ ...existing }]);
    const medication = receive(db, orderLine({ nom: "amoxicilline", quantiteUnites: 5 }));
    expect(medication).toEqual({ ...existing, uniteStock: "boîte", uniteVente: "unité", unitesParConditionnement: 1 });
    expect(db.medications).toEqual([medication]);
  });

  test("a detailed line takes its details into the medication, name and stock unchanged", () => {
    const { typeMedicament: _untyped, ...withoutType } = existing;
    const db = database([withoutType]);
    const medication = receive(db, orderLine({ medicationId: "m1", nom: "Autre nom", typeMedicament: "Pénicilline", traitementDe: "Angine", uniteStock: "boîte", uniteVente: "comprimé", unitesParConditionnement: 20, prixUnitaire: 650, dateExpiration: "2028-05-05", quantiteUnites: 1 }),
    );
    expect(medication).toEqual({
      ...existing,
      categorie: "Pénicilline",
      typeMedicament: "Pénicilline",
      traitementDe: "Angine",
      uniteStock: "boîte",
      uniteVente: "comprimé",
      unitesParConditionnement: 20,
      prixAchat: 650,
      dateExpiration: "2028-05-05",
    });
    expect(Object.keys(medication)).toEqual([
      "id", "nom", "categorie", "typeMedicament", "traitementDe", "stock", "uniteStock", "uniteVente",
      "unitesParConditionnement", "prixAchat", "prixVente", "dateExpiration", "lastStockUpdate",
    ]);
  });

  test("a line priced 0 keeps the purchase price", () => {
    const db = database([{ ...existing }]);
    expect(receive(db, orderLine({ nom: "Amoxicilline", prixUnitaire: 0 })).prixAchat).toBe(700);
  });

  test("an unknown name creates a medication first in the list", () => {
    const db = database([{ ...existing }]);
    const created = receive(db, orderLine({ nom: "  Vitamine C ", quantiteUnites: 30, prixUnitaire: 40 }));
    expect(created).toEqual({
      id: created.id,
      nom: "Vitamine C",
      categorie: "Général",
      stock: 0,
      uniteStock: "boîte",
      uniteVente: "unité",
      unitesParConditionnement: 1,
      prixAchat: 40,
      prixVente: 0,
      dateExpiration: "",
      lastStockUpdate: todayIso(),
    });
    expect(db.medications.map((medication) => medication.id)).toEqual([created.id, "m1"]);
  });
});
