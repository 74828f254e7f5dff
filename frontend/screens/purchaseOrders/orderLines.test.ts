import { describe, expect, test } from "vitest";
import type { Medication } from "../../data/document/model";
import { calculatedQuantity, chooseMedication, EMPTY_EDITOR, lineFromEditor, type LineEditor } from "./orderLines";
import { AMOXICILLIN } from "./purchasing.testkit";

const BARE: Medication = {
  id: "m-bare",
  nom: "Sérum",
  categorie: "Perfusion",
  stock: 0,
  uniteStock: "",
  uniteVente: "",
  unitesParConditionnement: 0,
  prixAchat: 0,
  prixVente: 0,
  dateExpiration: "",
};
const MEDICATIONS = [AMOXICILLIN, BARE];

const editor = (texts: Partial<LineEditor>): LineEditor => ({ ...EMPTY_EDITOR, ...texts });
const lineOf = (texts: Partial<LineEditor>) => {
  const result = lineFromEditor(editor(texts), MEDICATIONS);
  if (!("line" in result)) throw new Error(`refused: ${result.refusal}`);
  return result.line;
};

describe("the line the editor adds", () => {
  test("3 packages of 10 at 250 make 30 units and 7500, with the editor's texts trimmed", () => {
    const texts = {
      nom: "  Paracétamol 500 mg ",
      typeMedicament: " Comprimé ",
      traitementDe: "Fièvre",
      uniteStock: " plaquette ",
      nombreConditionnements: "3",
      unitesParConditionnement: "10",
      uniteVente: "comprimé",
      prixUnitaire: "250",
      dateExpiration: "2027-01-31",
    };
    expect(calculatedQuantity(editor(texts))).toBe(30);
    const line = lineOf(texts);
    expect(line.id).toMatch(/^[0-9a-z]{1,8}$/);
    expect(line).toEqual({
      id: line.id,
      nom: "Paracétamol 500 mg",
      typeMedicament: "Comprimé",
      traitementDe: "Fièvre",
      uniteStock: "plaquette",
      nombreConditionnements: 3,
      unitesParConditionnement: 10,
      uniteVente: "comprimé",
      quantiteUnites: 30,
      prixUnitaire: 250,
      total: 7500,
      dateExpiration: "2027-01-31",
    });
  });

  test("empty optional texts are left out and empty units fall back to boîte and unité", () => {
    const line = lineOf({ nom: "Gaze", typeMedicament: "  ", uniteStock: " ", uniteVente: "" });
    expect(Object.keys(line).sort()).toEqual(
      ["id", "nom", "uniteStock", "nombreConditionnements", "unitesParConditionnement", "uniteVente", "quantiteUnites", "prixUnitaire", "total"].sort(),
    );
    expect([line.uniteStock, line.uniteVente]).toEqual(["boîte", "unité"]);
  });

  test.each([
    ["empty units per package count 1", { nombreConditionnements: "4", unitesParConditionnement: "" }, 4, 4],
    ["units per package of 0 count 1", { nombreConditionnements: "4", unitesParConditionnement: "0" }, 4, 4],
    ["a negative units per package counts 1", { nombreConditionnements: "4", unitesParConditionnement: "-6" }, 4, 4],
    ["fractional packages give fractional units", { nombreConditionnements: "2.5", unitesParConditionnement: "10" }, 25, 25],
    ["an empty packages text shows 0", { nombreConditionnements: "" }, 0, null],
  ])("%s", (_, texts, shown, units) => {
    expect(calculatedQuantity(editor(texts))).toBe(shown);
    const result = lineFromEditor(editor({ nom: "Gaze", prixUnitaire: "2", ...texts }), MEDICATIONS);
    if (units === null) expect(result).toEqual({ refusal: "Veuillez saisir le nombre de conditionnements." });
    else expect("line" in result && [result.line.quantiteUnites, result.line.total]).toEqual([units, units * 2]);
  });

  test.each([
    ["a decimal price is kept, the total is the exact product", { prixUnitaire: "12.5", nombreConditionnements: "3" }, 12.5, 37.5],
    ["a price of 0 makes a total of 0", { prixUnitaire: "0" }, 0, 0],
    ["an empty price counts 0", { prixUnitaire: "" }, 0, 0],
    ["a negative price counts 0", { prixUnitaire: "-40" }, 0, 0],
  ])("%s", (_, texts, price, total) => {
    const line = lineOf({ nom: "Gaze", ...texts });
    expect([line.prixUnitaire, line.total]).toEqual([price, total]);
  });

  test.each([
    ["no name and no medication", {}, "Veuillez saisir ou sélectionner un médicament."],
    ["a name of blanks, even with a medication", { nom: "   ", medicationId: "m-amoxi" }, "Veuillez saisir ou sélectionner un médicament."],
    ["0 packages", { nom: "Gaze", nombreConditionnements: "0" }, "Veuillez saisir le nombre de conditionnements."],
    ["negative packages", { nom: "Gaze", nombreConditionnements: "-2" }, "Veuillez saisir le nombre de conditionnements."],
  ])("refuses %s", (_, texts, refusal) => {
    expect(lineFromEditor(editor(texts), MEDICATIONS)).toEqual({ refusal });
  });

  test("with a medication chosen and the name emptied, the line takes the medication's name and id", () => {
    const line = lineOf({ medicationId: "m-amoxi", nom: "" });
    expect([line.nom, line.medicationId]).toEqual(["Amoxicilline 500 mg", "m-amoxi"]);
  });
});

describe("choosing in Médicament existant", () => {
  test("a medication fills every text but the packages count", () => {
    const before = editor({ nombreConditionnements: "5", nom: "typed" });
    expect(chooseMedication(before, "m-amoxi", MEDICATIONS)).toEqual({
      medicationId: "m-amoxi",
      nom: "Amoxicilline 500 mg",
      typeMedicament: "Gélule",
      traitementDe: "Infections",
      uniteStock: "boîte",
      nombreConditionnements: "5",
      unitesParConditionnement: "12",
      uniteVente: "gélule",
      prixUnitaire: "180",
      dateExpiration: "2027-06-30",
    });
  });

  test("missing details take the category and the editor's defaults", () => {
    const chosen = chooseMedication(editor({ traitementDe: "old", dateExpiration: "2026-01-01" }), "m-bare", MEDICATIONS);
    expect(chosen).toEqual({
      ...EMPTY_EDITOR,
      medicationId: "m-bare",
      nom: "Sérum",
      typeMedicament: "Perfusion",
      traitementDe: "",
      unitesParConditionnement: "1",
      prixUnitaire: "0",
      dateExpiration: "",
    });
  });

  test("the manual entry drops only the link: the line is then sent without medicationId", () => {
    const chosen = chooseMedication(editor({ nombreConditionnements: "2" }), "m-amoxi", MEDICATIONS);
    const manual = chooseMedication(chosen, "", MEDICATIONS);
    expect(manual).toEqual({ ...chosen, medicationId: "" });
    const line = lineOf(manual);
    expect(line).not.toHaveProperty("medicationId");
    expect([line.nom, line.quantiteUnites, line.total]).toEqual(["Amoxicilline 500 mg", 24, 24 * 180]);
  });
});
