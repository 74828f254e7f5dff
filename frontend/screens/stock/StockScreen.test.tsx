import { describe, expect, test, vi } from "vitest";
import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { ClinicApi } from "../../data/clinicApi";
import type { Medication, StockMovement } from "../../data/document/model";
import { GROWTH_STEP } from "../../ui/useGrowingList";
import { dialogText, holdBack, renderAt, seed, stored } from "../screen.testkit";
import { StockScreen } from "./StockScreen";

const medication = (id: string, nom: string, more: Partial<Medication> = {}): Medication => ({
  id,
  nom,
  categorie: "Antalgique",
  stock: 100,
  uniteStock: "boîte",
  uniteVente: "comprimé",
  unitesParConditionnement: 10,
  prixAchat: 250,
  prixVente: 0,
  dateExpiration: "",
  ...more,
});

const MEDICATIONS: Medication[] = [
  medication("para", "Paracétamol 500mg", { stock: 150, uniteStock: "plaquette", dateExpiration: "2027-12-31", typeMedicament: "Antalgique" }),
  medication("amox", "Amoxicilline 1g", {
    categorie: "Antibiotique",
    stock: 5,
    uniteVente: "gélule",
    unitesParConditionnement: 15,
    traitementDe: "Infection urinaire",
    dateExpiration: "2027-08-30",
    prixAchat: 1000,
  }),
  medication("zinc", "Zinc", { categorie: "Vitamine", stock: 6, dateExpiration: "2028-12-01" }),
];

const movement = (i: number, more: Partial<StockMovement> = {}): StockMovement => ({
  id: `mv${i}`,
  medicationId: "para",
  medicationNom: "Paracétamol 500mg",
  date: `2026-01-${String(28 - (i % 28)).padStart(2, "0")}`,
  type: "ENTREE",
  quantite: i,
  stockApres: 100 + i,
  source: "Ajustement manuel",
  ...more,
});

const open = (db: { medications?: Medication[]; stockMovements?: StockMovement[] } = {}) => {
  seed({ medications: MEDICATIONS, stockMovements: [], ...db });
  return renderAt("/stock", [{ path: "/stock", element: <StockScreen /> }]);
};

const cards = () => screen.queryAllByRole("article");
const cardNames = () => cards().map((card) => card.firstElementChild!.querySelector(".font-bold")!.textContent);
const cardOf = (name: string) => screen.getByText(name, { selector: "article *" }).closest("article") as HTMLElement;
const tile = (title: string) => screen.getByText(title, { selector: "div" }).nextElementSibling as HTMLElement;
const historyRows = () => within(screen.getByRole("table")).getAllByRole("row").slice(1);
const search = () => screen.getByPlaceholderText("Recherche médicament, type, traitement...");
const modal = () => screen.getByRole("dialog");
const field = (name: string) => modal().querySelector<HTMLInputElement>(`[name="${name}"]`)!;
const pressDialog = (label: "CONFIRMER" | "ANNULER" | "OK") =>
  fireEvent.click(within(document.getElementById("important-dialog-root")!).getByText(label));

describe("StockScreen lists", () => {
  test("counts every medication, the low ones and the movements; each card reads its medication", async () => {
    open({ stockMovements: [movement(1), movement(2)] });
    await waitFor(() => expect(cards()).toHaveLength(3));
    expect(screen.getByRole("heading", { name: "Gestion de stock des médicaments" })).toBeInTheDocument();
    expect(tile("Médicaments")).toHaveTextContent("3");
    expect(tile("Stock faible")).toHaveTextContent("1");
    expect(tile("Stock faible")).toHaveClass("text-red-400");
    expect(tile("Mouvements")).toHaveTextContent("2");
    // By category, then by name.
    expect(cardNames()).toEqual(["Paracétamol 500mg", "Amoxicilline 1g", "Zinc"]);

    const amox = cardOf("Amoxicilline 1g");
    expect(amox).toHaveTextContent("Antibiotique");
    expect(amox).toHaveTextContent("Traitement de :Infection urinaire");
    expect(within(amox).getByText("5 gélule(s) · 0 boîte(s) + 5")).toHaveClass("text-green-400");
    expect(amox).toHaveTextContent("Expiration :2027-08-30");
    expect(amox).toHaveTextContent("Prix achat :1.000 Ar");
    expect(cardOf("Paracétamol 500mg")).toHaveTextContent("Traitement de :-");
    expect(cardOf("Paracétamol 500mg")).toHaveTextContent("150 comprimé(s) · 15 plaquette(s)");
    // A stock of 5 is low; 6 is not.
    expect(within(amox).getByLabelText("Stock faible")).toBeInTheDocument();
    expect(within(cardOf("Zinc")).queryByLabelText("Stock faible")).toBeNull();
  });

  test("without a low stock the counter is not red", async () => {
    open({ medications: [MEDICATIONS[0]] });
    await waitFor(() => expect(cards()).toHaveLength(1));
    expect(tile("Stock faible")).toHaveTextContent("0");
    expect(tile("Stock faible")).not.toHaveClass("text-red-400");
  });

  test.each([
    ["2027 12", ["Paracétamol 500mg"]],
    ["2027-12", ["Paracétamol 500mg"]],
    ["20271231", []],
    ["paracetamol", ["Paracétamol 500mg"]],
    ["PARACÉTAMOL 500", ["Paracétamol 500mg"]],
    ["antibio", ["Amoxicilline 1g"]],
    ["urinaire", ["Amoxicilline 1g"]],
    ["vitamine", ["Zinc"]],
    ["  ", ["Paracétamol 500mg", "Amoxicilline 1g", "Zinc"]],
    ["ibuprofene", []],
  ])("the search %j shows %j; the counters keep counting everything", async (text, names) => {
    const { user } = open({ stockMovements: [movement(1)] });
    await waitFor(() => expect(cards()).toHaveLength(3));
    await user.type(search(), text);
    expect(cardNames()).toEqual(names);
    expect(screen.queryByText("Aucun médicament trouvé.") !== null).toBe(names.length === 0);
    expect(tile("Médicaments")).toHaveTextContent("3");
    expect(tile("Mouvements")).toHaveTextContent("1");
  });

  test("the history shows the 80 newest movements; the counter all of them", async () => {
    const movements = Array.from({ length: 85 }, (_, i) => movement(i, { date: "2026-01-10" }));
    movements.splice(40, 0, movement(500, { date: "2026-02-01" }));
    open({ stockMovements: movements });
    await waitFor(() => expect(historyRows()).toHaveLength(80));
    expect(tile("Mouvements")).toHaveTextContent("86");
    const first = within(historyRows()[0]).getAllByRole("cell").map((cell) => cell.textContent);
    expect(first).toEqual(["2026-02-01", "Paracétamol 500mg", "ENTREE", "500", "600", "Ajustement manuel"]);
    // Equal dates keep their stored order: the last row shown is the 79th stored of that day.
    expect(within(historyRows()[79]).getAllByRole("cell")[3]).toHaveTextContent("78");
  });

  test("an exit shows in red with its patient; an entry in green", async () => {
    open({
      stockMovements: [
        movement(3, { type: "SORTIE", source: "Consultation", patientNom: "Rakoto Jean", date: "2026-03-02" }),
        movement(4, { source: "Bon de commande", date: "2026-03-01" }),
      ],
    });
    await waitFor(() => expect(historyRows()).toHaveLength(2));
    const [exit, entry] = historyRows().map((row) => within(row).getAllByRole("cell"));
    expect(exit[2]).toHaveTextContent("SORTIE");
    expect(exit[2]).toHaveClass("text-red-400");
    expect(exit[5]).toHaveTextContent(/^Consultation · Rakoto Jean$/);
    expect(entry[2]).toHaveClass("text-green-400");
    expect(entry[5]).toHaveTextContent(/^Bon de commande$/);
  });

  test("with no movement the table holds one row across its columns", async () => {
    open();
    const empty = await screen.findByText("Aucun mouvement enregistré.");
    expect(empty).toHaveAttribute("colspan", "6");
    expect(tile("Mouvements")).toHaveTextContent("0");
  });

  test("a long stock draws its first cards; the counters and the search go through every medication", async () => {
    const many = Array.from({ length: GROWTH_STEP * 3 }, (_, i) => medication(`m${i}`, `Médicament ${String(i).padStart(3, "0")}`, { stock: i }));
    open({ medications: many });
    await waitFor(() => expect(cards()).toHaveLength(GROWTH_STEP));
    expect(tile("Médicaments")).toHaveTextContent(String(GROWTH_STEP * 3));
    expect(tile("Stock faible")).toHaveTextContent("6");
    fireEvent.change(search(), { target: { value: `médicament ${GROWTH_STEP * 3 - 1}` } });
    await waitFor(() => expect(cardNames()).toEqual([`Médicament ${GROWTH_STEP * 3 - 1}`]));
  });

  test("the cards, their counters and the newest movements show before every movement is read; the count follows", async () => {
    const { release } = holdBack("getStockMovements");
    open({ stockMovements: [movement(1), movement(2, { date: "2026-02-01" })] });
    await waitFor(() => expect(cards()).toHaveLength(3));
    expect(tile("Stock faible")).toHaveTextContent("1");
    await waitFor(() => expect(historyRows()).toHaveLength(2));
    expect(within(historyRows()[0]).getAllByRole("cell")[0]).toHaveTextContent("2026-02-01");
    expect(tile("Mouvements")).toHaveTextContent("…");

    act(release);
    await waitFor(() => expect(tile("Mouvements")).toHaveTextContent("2"));
    expect(historyRows()).toHaveLength(2);
  });

  test("nothing says the lists are empty before they are read", async () => {
    open();
    expect(screen.queryByText("Aucun médicament trouvé.")).toBeNull();
    expect(screen.queryByText("Aucun mouvement enregistré.")).toBeNull();
    expect(tile("Médicaments")).toHaveTextContent("…");
    await waitFor(() => expect(cards()).toHaveLength(3));
  });
});

describe("new medication", () => {
  async function openForm(db?: Parameters<typeof open>[0]) {
    const opened = open(db);
    await waitFor(() => expect(cards()).toHaveLength(3));
    await opened.user.click(screen.getByRole("button", { name: "NOUVEAU MÉDICAMENT" }));
    return opened;
  }

  test("opens on its defaults with the name focused", async () => {
    await openForm();
    expect(within(modal()).getByText("Nouveau médicament / stock initial")).toBeInTheDocument();
    expect(field("nom")).toHaveFocus();
    expect(
      ["nom", "typeMedicament", "traitementDe", "dateExpiration", "uniteStock", "nombreConditionnements", "unitesParConditionnement", "uniteVente", "prixAchat"].map(
        (name) => field(name).value,
      ),
    ).toEqual(["", "", "", "", "boîte", "0", "1", "unité", "0"]);
    expect(within(modal()).getByText(/^Le stock est saisi en gros/)).toHaveTextContent(
      "Le stock est saisi en gros, mais la délivrance au patient se fait à l’unité. Exemple : 1 plaquette contenant 10 comprimés devient 10 unités disponibles.",
    );
  });

  test("3 packages of 15 give a stock of 45 and one movement of 45", async () => {
    const { user } = await openForm();
    await user.type(field("nom"), "Ibuprofène 400mg");
    await user.type(field("typeMedicament"), "Anti-inflammatoire");
    await user.type(field("traitementDe"), "douleur");
    await user.type(within(modal()).getByLabelText("Date d'expiration"), "31122027");
    await user.clear(field("uniteStock"));
    await user.type(field("uniteStock"), "boîte");
    await user.clear(field("nombreConditionnements"));
    await user.type(field("nombreConditionnements"), "3");
    await user.clear(field("unitesParConditionnement"));
    await user.type(field("unitesParConditionnement"), "15");
    await user.clear(field("uniteVente"));
    await user.type(field("uniteVente"), "comprimé");
    await user.click(screen.getByRole("button", { name: "ENREGISTRER STOCK" }));

    await waitFor(() => expect(cards()).toHaveLength(4));
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(cardOf("Ibuprofène 400mg")).toHaveTextContent("45 comprimé(s) · 3 boîte(s)");
    expect(tile("Mouvements")).toHaveTextContent("1");
    expect(within(historyRows()[0]).getAllByRole("cell").map((cell) => cell.textContent).slice(1)).toEqual([
      "Ibuprofène 400mg",
      "ENTREE",
      "45",
      "45",
      "Création stock",
    ]);
    expect(stored().medications[0]).toMatchObject({
      nom: "Ibuprofène 400mg",
      categorie: "Anti-inflammatoire",
      typeMedicament: "Anti-inflammatoire",
      traitementDe: "douleur",
      dateExpiration: "2027-12-31",
      stock: 45,
      unitesParConditionnement: 15,
      prixVente: 0,
    });
  });

  test("0 packages give a stock of 0 and no movement", async () => {
    const { user } = await openForm();
    await user.type(field("nom"), "Sérum");
    await user.type(field("typeMedicament"), "Soluté");
    await user.click(screen.getByRole("button", { name: "ENREGISTRER STOCK" }));
    await waitFor(() => expect(cards()).toHaveLength(4));
    expect(cardOf("Sérum")).toHaveTextContent("0 unité(s)");
    expect(stored().stockMovements).toEqual([]);
  });

  test.each([
    ["a type of blanks is refused", "   ", null, "Veuillez saisir le type du médicament."],
    ["a failed creation shows the fallback text", "Soluté", "SQLITE_FULL", "Création impossible."],
  ])("%s; the form stays open with what was typed and nothing is stored", async (_, type, failure, text) => {
    if (failure) vi.spyOn(ClinicApi, "addMedication").mockRejectedValue(failure);
    const { user } = await openForm();
    await user.type(field("nom"), "Sérum");
    await user.type(field("typeMedicament"), type);
    await user.click(screen.getByRole("button", { name: "ENREGISTRER STOCK" }));
    await waitFor(() => expect(dialogText()).toBe(text));
    expect(field("nom")).toHaveValue("Sérum");
    expect(stored().medications).toHaveLength(3);
  });

  test("closing discards what was typed; the next opening starts afresh", async () => {
    const { user } = await openForm();
    await user.type(field("nom"), "Sérum");
    await user.type(within(modal()).getByLabelText("Date d'expiration"), "01012030");
    await user.click(within(modal()).getByRole("button", { name: "Fermer" }));
    expect(screen.queryByRole("dialog")).toBeNull();
    await user.click(screen.getByRole("button", { name: "NOUVEAU MÉDICAMENT" }));
    expect(field("nom")).toHaveValue("");
    expect(field("dateExpiration")).toHaveValue("");
    await user.click(within(modal()).getByRole("button", { name: "ANNULER" }));
    expect(screen.queryByRole("dialog")).toBeNull();
  });
});

describe("adding stock", () => {
  async function openAdding(name: string) {
    const opened = open();
    await waitFor(() => expect(cards()).toHaveLength(3));
    await opened.user.click(within(cardOf(name)).getByRole("button", { name: "Ajouter stock" }));
    return opened;
  }

  test("the figures follow the typed packages before saving; saving adds them", async () => {
    const { user } = await openAdding("Zinc");
    expect(within(modal()).getByText("Ajout de stock · Zinc")).toBeInTheDocument();
    expect(screen.getByLabelText("Ancien stock (comprimé)")).toHaveValue("6");
    expect(screen.getByLabelText("Unité de stock/gros")).toHaveValue("boîte");
    expect(screen.getByLabelText("Unités par conditionnement")).toHaveValue("10");
    const packages = screen.getByLabelText("Nombre de boîte à ajouter");
    expect(packages).toHaveFocus();
    expect(packages).toHaveValue(null);
    expect(screen.getByLabelText("Unités ajoutées")).toHaveValue("0");
    expect(screen.getByLabelText("Nouveau stock")).toHaveValue("6");

    await user.type(packages, "2");
    expect(screen.getByLabelText("Unités ajoutées")).toHaveValue("20");
    expect(screen.getByLabelText("Nouveau stock")).toHaveValue("26");
    await user.click(screen.getByRole("button", { name: "VALIDER AJOUT STOCK" }));

    await waitFor(() => expect(cardOf("Zinc")).toHaveTextContent("26 comprimé(s) · 2 boîte(s) + 6"));
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(stored().stockMovements[0]).toMatchObject({ medicationId: "zinc", quantite: 20, stockApres: 26, source: "Ajustement manuel" });
    // The low-stock counter follows the new stock.
    expect(tile("Stock faible")).toHaveTextContent("1");
  });

  test.each(["", "0"])("%j packages is refused with its message and nothing is stored", async (typed) => {
    const { user } = await openAdding("Zinc");
    if (typed) await user.type(screen.getByLabelText("Nombre de boîte à ajouter"), typed);
    // Past the field's own checks, as a form submitted without them would be.
    fireEvent.submit(modal().querySelector("form")!);
    await waitFor(() => expect(dialogText()).toBe("Veuillez saisir le nombre de conditionnements à ajouter."));
    expect(screen.getByRole("dialog")).toBeInTheDocument();
    expect(stored().stockMovements).toEqual([]);
  });

  test("a medication deleted meanwhile shows the operation's message; the form stays", async () => {
    const { user } = await openAdding("Zinc");
    seed({ medications: MEDICATIONS.filter((m) => m.id !== "zinc"), stockMovements: [] });
    await user.type(screen.getByLabelText("Nombre de boîte à ajouter"), "1");
    await user.click(screen.getByRole("button", { name: "VALIDER AJOUT STOCK" }));
    await waitFor(() => expect(dialogText()).toBe("Médicament introuvable."));
    expect(screen.getByRole("dialog")).toBeInTheDocument();
    // The lists are not read again: the card is still there.
    expect(cardOf("Zinc")).toBeInTheDocument();
  });

  test("a failure without a message shows the fallback text", async () => {
    vi.spyOn(ClinicApi, "updateMedicationStock").mockRejectedValue(new Error(""));
    const { user } = await openAdding("Zinc");
    await user.type(screen.getByLabelText("Nombre de boîte à ajouter"), "1");
    await user.click(screen.getByRole("button", { name: "VALIDER AJOUT STOCK" }));
    await waitFor(() => expect(dialogText()).toBe("Ajout de stock impossible."));
  });

  test("a medication without package unit names its packages in the field", async () => {
    const { user } = open({ medications: [medication("x", "Sirop", { uniteStock: "", uniteVente: "", unitesParConditionnement: 0, stock: 3 })] });
    await waitFor(() => expect(cards()).toHaveLength(1));
    await user.click(screen.getByRole("button", { name: "Ajouter stock" }));
    // The read fills an empty unit with "unité".
    expect(screen.getByLabelText("Ancien stock (unité)")).toHaveValue("3");
    expect(screen.getByLabelText("Nombre de unité à ajouter")).toBeInTheDocument();
    expect(screen.getByLabelText("Unités par conditionnement")).toHaveValue("1");
  });
});

describe("deletion", () => {
  test("asks first; ANNULER keeps the medication, CONFIRMER removes it", async () => {
    const { user } = open();
    await waitFor(() => expect(cards()).toHaveLength(3));
    await user.click(within(cardOf("Zinc")).getByRole("button", { name: "Supprimer" }));
    expect(dialogText()).toBe("Supprimer définitivement le médicament « Zinc » du stock ?");
    pressDialog("ANNULER");
    await waitFor(() => expect(dialogText()).toBeNull());
    expect(cards()).toHaveLength(3);
    expect(stored().medications).toHaveLength(3);

    await user.click(within(cardOf("Zinc")).getByRole("button", { name: "Supprimer" }));
    pressDialog("CONFIRMER");
    await waitFor(() => expect(cards()).toHaveLength(2));
    expect(stored().medications.map((m) => m.id)).toEqual(["para", "amox"]);
  });

  test("deleting the last medications brings the two samples back", async () => {
    const { user } = open({ medications: [] });
    await waitFor(() => expect(cardNames()).toEqual(["Paracétamol 500mg", "Amoxicilline 1g"]));
    for (const name of ["Paracétamol 500mg", "Amoxicilline 1g"]) {
      await user.click(within(cardOf(name)).getByRole("button", { name: "Supprimer" }));
      pressDialog("CONFIRMER");
      await waitFor(() => expect(screen.queryByText(name, { selector: "article *" }) === null).toBe(name === "Paracétamol 500mg"));
    }
    await waitFor(() => expect(cardNames()).toEqual(["Paracétamol 500mg", "Amoxicilline 1g"]));
    expect(stored().medications).toEqual([]);
  });

  test.each([
    [new Error("Médicament introuvable."), "Médicament introuvable."],
    ["refus", "Suppression du médicament impossible."],
  ])("a failure %j shows %j", async (failure, text) => {
    vi.spyOn(ClinicApi, "deleteMedication").mockRejectedValue(failure);
    const { user } = open();
    await waitFor(() => expect(cards()).toHaveLength(3));
    await user.click(within(cardOf("Zinc")).getByRole("button", { name: "Supprimer" }));
    pressDialog("CONFIRMER");
    await waitFor(() => expect(dialogText()).toBe(text));
    expect(cards()).toHaveLength(3);
  });
});
