import { describe, expect, test } from "vitest";
import type { Medication } from "../../data/document/model";
import { formatStockText, stockAddition } from "./stockFigures";
import { newMedicationOf, NEW_MEDICATION } from "./stockForms";

const medication = (more: Partial<Medication>): Medication => ({
  id: "m1",
  nom: "Paracétamol 500mg",
  categorie: "Antalgique",
  stock: 0,
  uniteStock: "plaquette",
  uniteVente: "comprimé",
  unitesParConditionnement: 10,
  prixAchat: 0,
  prixVente: 0,
  dateExpiration: "",
  ...more,
});

describe("formatStockText", () => {
  test.each([
    ["whole packages", { stock: 150 }, "150 comprimé(s) · 15 plaquette(s)"],
    ["a remainder", { stock: 47, unitesParConditionnement: 15, uniteVente: "gélule", uniteStock: "boîte" }, "47 gélule(s) · 3 boîte(s) + 2"],
    ["less than one package", { stock: 7 }, "7 comprimé(s) · 0 plaquette(s) + 7"],
    ["an empty stock", { stock: 0 }, "0 comprimé(s) · 0 plaquette(s)"],
    ["one unit per package", { stock: 12, unitesParConditionnement: 1, uniteVente: "" }, "12 unité(s)"],
    ["no units per package", { stock: 30, unitesParConditionnement: 0 }, "30 comprimé(s)"],
    ["units per package below 1", { stock: 30, unitesParConditionnement: -4 }, "30 comprimé(s)"],
    ["no unit names", { stock: 20, unitesParConditionnement: 6, uniteVente: "", uniteStock: "" }, "20 unité(s) · 3 conditionnement(s) + 2"],
    ["a missing stock", { stock: undefined as unknown as number }, "0 comprimé(s) · 0 plaquette(s)"],
  ])("%s", (_, more, text) => {
    expect(formatStockText(medication(more))).toBe(text);
  });
});

describe("stockAddition", () => {
  test.each([
    ["2", 45, 10, { added: 20, after: 65 }],
    ["", 45, 10, { added: 0, after: 45 }],
    ["abc", 45, 10, { added: 0, after: 45 }],
    ["3", 0, 0, { added: 3, after: 3 }],
  ])("%j packages on %i units at %i per package", (typed, stock, perPackage, figures) => {
    expect(stockAddition(medication({ stock, unitesParConditionnement: perPackage }), typed)).toEqual(figures);
  });
});

describe("newMedicationOf", () => {
  const form = (fields: Record<string, string>) => {
    const data = new FormData();
    const all = {
      nom: " Doliprane ",
      typeMedicament: " Antalgique ",
      traitementDe: " fièvre ",
      dateExpiration: "2027-12-31",
      uniteStock: " boîte ",
      nombreConditionnements: "3",
      unitesParConditionnement: "15",
      uniteVente: " comprimé ",
      prixAchat: "250",
      ...fields,
    };
    for (const [key, value] of Object.entries(all)) data.set(key, value);
    return data;
  };

  test("the initial stock is the packages times the units in each, the texts trimmed", () => {
    expect(newMedicationOf(form({}))).toEqual({
      nom: "Doliprane",
      typeMedicament: "Antalgique",
      traitementDe: "fièvre",
      dateExpiration: "2027-12-31",
      stock: 45,
      uniteStock: "boîte",
      uniteVente: "comprimé",
      unitesParConditionnement: 15,
      prixAchat: 250,
      prixVente: 0,
    });
  });

  test.each([
    ["no package", { nombreConditionnements: "0" }, { stock: 0, unitesParConditionnement: 15 }],
    ["units per package below 1", { unitesParConditionnement: "0" }, { stock: 3, unitesParConditionnement: 1 }],
    ["negative packages", { nombreConditionnements: "-2" }, { stock: 0 }],
    ["blank units", { uniteStock: "  ", uniteVente: "" }, { uniteStock: "boîte", uniteVente: "unité" }],
    ["no price, no date", { prixAchat: "", dateExpiration: "" }, { prixAchat: 0, dateExpiration: "" }],
  ])("%s", (_, fields, expected) => {
    expect(newMedicationOf(form(fields))).toMatchObject(expected);
  });

  test.each([
    ["a name of blanks", { nom: "   " }, NEW_MEDICATION.noName],
    ["no name and no type: the name first", { nom: "", typeMedicament: "" }, NEW_MEDICATION.noName],
    ["a type of blanks", { typeMedicament: "   " }, NEW_MEDICATION.noType],
  ])("%s is refused", (_, fields, refusal) => {
    expect(newMedicationOf(form(fields))).toEqual({ refusal });
  });
});
