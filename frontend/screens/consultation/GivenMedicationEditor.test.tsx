import { useEffect, useState } from "react";
import { describe, expect, test } from "vitest";
import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { GivenMedication, Medication } from "../../data/document/model";
import { dialogText } from "../screen.testkit";
import { GivenMedicationEditor } from "./GivenMedicationEditor";

const medication = (id: string, nom: string, stock: number, uniteVente: string): Medication => ({
  id,
  nom,
  categorie: "Général",
  stock,
  uniteStock: "boîte",
  uniteVente,
  unitesParConditionnement: 1,
  prixAchat: 0,
  prixVente: 0,
  dateExpiration: "",
});

const MEDICATIONS = [
  medication("amox", "Amoxicilline 500 mg", 10, "gélule"),
  medication("para", "Paracétamol", 0, "comprimé"),
  medication("sirop", "Sirop toux", 3, ""),
];

// The lines the owner holds, as of its last render.
let current: GivenMedication[] = [];
function Owner() {
  const [lines, setLines] = useState<GivenMedication[]>([]);
  useEffect(() => {
    current = lines;
  }, [lines]);
  return <GivenMedicationEditor medications={MEDICATIONS} lines={lines} onLinesChange={setLines} />;
}

const choice = () => screen.getByLabelText<HTMLSelectElement>("Médicament stock");
const quantity = () => screen.getByLabelText<HTMLInputElement>("Quantité donnée");
const rows = () => screen.queryAllByRole("row").slice(1).map((row) => within(row).getAllByRole("cell").map((c) => c.textContent));

async function add(user: ReturnType<typeof userEvent.setup>, id: string, qty: string, posologie = "", observation = "") {
  await user.selectOptions(choice(), id);
  await user.clear(quantity());
  if (qty) await user.type(quantity(), qty);
  if (posologie) await user.type(screen.getByPlaceholderText("Ex : 1 cp matin et soir"), posologie);
  if (observation) await user.type(screen.getByPlaceholderText("Facultatif"), observation);
  await user.click(screen.getByRole("button", { name: "AJOUTER MÉDICAMENT" }));
}

describe("GivenMedicationEditor", () => {
  test("offers every medication with its stock, zero stock and missing unit included", () => {
    render(<Owner />);
    expect([...choice().options].map((o) => o.textContent)).toEqual([
      "Choisir...",
      "Amoxicilline 500 mg · Stock 10 gélule",
      "Paracétamol · Stock 0 comprimé",
      "Sirop toux · Stock 3 unité",
    ]);
    expect(quantity().value).toBe("1");
    expect(screen.queryByRole("table")).toBeNull();
  });

  test("adds trimmed lines, shows them, and puts the fields back", async () => {
    const user = userEvent.setup();
    render(<Owner />);
    await add(user, "amox", "2", "  1 cp matin et soir ", "  après repas ");
    await add(user, "sirop", "1", "   ", "   ");
    expect(current).toEqual([
      { id: expect.any(String), medicationId: "amox", nom: "Amoxicilline 500 mg", quantite: 2, uniteVente: "gélule", posologie: "1 cp matin et soir", observation: "après repas" },
      { id: expect.any(String), medicationId: "sirop", nom: "Sirop toux", quantite: 1, uniteVente: "unité" },
    ]);
    expect(rows()).toEqual([
      ["Amoxicilline 500 mg", "2 gélule", "1 cp matin et soir", "Supprimer"],
      ["Sirop toux", "1 unité", "-", "Supprimer"],
    ]);
    expect(choice().value).toBe("");
    expect(quantity().value).toBe("1");
    expect(screen.getByPlaceholderText("Ex : 1 cp matin et soir")).toHaveValue("");
    expect(screen.getByPlaceholderText("Facultatif")).toHaveValue("");
  });

  test.each([
    ["nothing chosen", "", "1", "Veuillez sélectionner un médicament en stock."],
    ["an emptied quantity", "amox", "", "Veuillez saisir la quantité donnée au patient."],
    ["a quantity of 0", "amox", "0", "Veuillez saisir la quantité donnée au patient."],
    ["a negative quantity", "amox", "-2", "Veuillez saisir la quantité donnée au patient."],
    ["a stock of 0", "para", "1", "Stock insuffisant pour Paracétamol. Stock disponible : 0 comprimé."],
    ["more than the stock", "sirop", "4", "Stock insuffisant pour Sirop toux. Stock disponible : 3 unité."],
  ])("refuses %s and keeps the fields as typed", async (_case, id, qty, message) => {
    const user = userEvent.setup();
    render(<Owner />);
    if (id) await user.selectOptions(choice(), id);
    await user.clear(quantity());
    if (qty) await user.type(quantity(), qty);
    await user.click(screen.getByRole("button", { name: "AJOUTER MÉDICAMENT" }));
    expect(dialogText()).toBe(message);
    expect(current).toEqual([]);
    expect(choice().value).toBe(id);
    expect(quantity().value).toBe(qty);
  });

  test("checks the loaded stock against every line of the medication; removing one frees its quantity", async () => {
    const user = userEvent.setup();
    render(<Owner />);
    await add(user, "amox", "6");
    await add(user, "amox", "4");
    expect(rows().map((r) => r[1])).toEqual(["6 gélule", "4 gélule"]);
    await add(user, "amox", "1");
    expect(dialogText()).toBe("Stock insuffisant pour Amoxicilline 500 mg. Stock disponible : 10 gélule.");
    expect(current).toHaveLength(2);
    await user.keyboard("{Enter}");

    await user.click(within(screen.getAllByRole("row")[2]).getByRole("button", { name: "Supprimer" }));
    expect(rows().map((r) => r[1])).toEqual(["6 gélule"]);
    await add(user, "amox", "4");
    expect(current.map((line) => line.quantite)).toEqual([6, 4]);
    await user.click(within(screen.getAllByRole("row")[1]).getByRole("button", { name: "Supprimer" }));
    await user.click(within(screen.getAllByRole("row")[1]).getByRole("button", { name: "Supprimer" }));
    expect(current).toEqual([]);
    expect(screen.queryByRole("table")).toBeNull();
  });
});
