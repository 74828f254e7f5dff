import { describe, expect, test, vi } from "vitest";
import { fireEvent, screen, waitFor, within } from "@testing-library/react";
import { ClinicApi } from "../../data/clinicApi";
import type { PurchaseOrder, PurchaseOrderLine, Supplier } from "../../data/document/model";
import { GROWTH_STEP } from "../../ui/useGrowingList";
import { PurchaseOrdersScreen } from "./PurchaseOrdersScreen";
import { AMOXICILLIN } from "./purchasing.testkit";
import { dialogText, renderAt, seed, stored } from "../screen.testkit";

const SUPPLIERS: Supplier[] = [
  { id: "f-pl", nom: "Pharmalux", dateCreation: "2025-01-02" },
  { id: "f-epi", nom: "Épicentre Santé", dateCreation: "2025-01-03" },
];


const line = (nom: string, fields: Partial<PurchaseOrderLine> = {}): PurchaseOrderLine => ({
  id: `l-${nom}`,
  nom,
  uniteStock: "boîte",
  nombreConditionnements: 1,
  unitesParConditionnement: 1,
  uniteVente: "unité",
  quantiteUnites: 1,
  prixUnitaire: 0,
  total: 0,
  ...fields,
});

const ORDERS: PurchaseOrder[] = [
  {
    id: "cmd7x",
    fournisseurId: "f-epi",
    fournisseurNom: "Épicentre Santé",
    date: "2026-03-10",
    dateLivraisonPrevue: "2026-03-20",
    statut: "Commandé",
    items: [
      line("Paracétamol 500 mg", {
        traitementDe: "Fièvre",
        uniteStock: "plaquette",
        nombreConditionnements: 3,
        unitesParConditionnement: 10,
        uniteVente: "comprimé",
        quantiteUnites: 30,
        prixUnitaire: 250,
        total: 7500,
      }),
      line("Gaze stérile", { uniteStock: "paquet", nombreConditionnements: 2, quantiteUnites: 2, prixUnitaire: 1200, total: 2400 }),
    ],
    total: 9900,
  },
  {
    id: "old9",
    fournisseurId: "f-pl",
    fournisseurNom: "Pharmalux",
    date: "2026-03-10",
    statut: "Brouillon",
    items: [line("Sérum physiologique")],
    total: 0,
  },
  {
    id: "rec2",
    fournisseurId: "f-pl",
    fournisseurNom: "Pharmalux",
    date: "2026-02-01",
    dateLivraisonPrevue: "2026-03-10",
    statut: "Reçu",
    items: [line("Amoxicilline 500 mg", { medicationId: "m-amoxi", quantiteUnites: 24, nombreConditionnements: 2 })],
    total: 4320,
  },
  {
    id: "ann5",
    fournisseurId: "f-pl",
    fournisseurNom: "Pharmalux",
    date: "2025-12-24",
    statut: "Annulé",
    items: [line("Bétadine")],
    total: 0,
    observations: "urgent Paracétamol",
  },
];

function open(orders: PurchaseOrder[] = ORDERS) {
  seed({ suppliers: SUPPLIERS, purchaseOrders: orders, medications: [AMOXICILLIN] });
  return renderAt("/purchase-orders", [{ path: "/purchase-orders", element: <PurchaseOrdersScreen /> }]);
}

const cards = () => screen.queryAllByRole("article");
const titles = () => cards().map((card) => within(card).getByRole("heading").textContent);
const cardOf = (id: string) => screen.getByRole("heading", { name: new RegExp(`^BC-${id}`) }).closest("article") as HTMLElement;
const buttonsOf = (id: string) => within(cardOf(id)).queryAllByRole("button").map((b) => b.textContent);
const search = () => screen.getByPlaceholderText("Recherche fournisseur, date, médicament...");
const field = (name: string) => document.querySelector(`form [name="${name}"]`) as HTMLInputElement;
const formDates = () =>
  ["Date du bon", "Livraison prévue", "Date expiration"].map((label) => within(screen.getByRole("dialog")).getByLabelText<HTMLInputElement>(label));
const formLines = () =>
  within(within(screen.getByRole("dialog")).getByText("Lignes du bon").closest("section")!)
    .getAllByRole("row")
    .slice(1)
    .map((row) => within(row).queryAllByRole("cell").map((c) => c.textContent));
const quantityShown = () => screen.getByText(/^Quantité calculée :/).textContent;
const todayShown = () => new Date().toISOString().slice(0, 10).split("-").reverse().join("/");

async function openForm(orders: PurchaseOrder[] = ORDERS) {
  const opened = open(orders);
  await waitFor(() => expect(cards()).toHaveLength(orders.length));
  await opened.user.click(screen.getByRole("button", { name: "NOUVEAU BON DE COMMANDE" }));
  return opened;
}

describe("PurchaseOrdersScreen cards", () => {
  test("show the number, supplier, dates, status, lines and total; the buttons follow the status", async () => {
    open();
    await waitFor(() =>
      expect(titles()).toEqual([
        "BC-CMD7X · Épicentre Santé",
        "BC-OLD9 · Pharmalux",
        "BC-REC2 · Pharmalux",
        "BC-ANN5 · Pharmalux",
      ]),
    );
    const card = cardOf("CMD7X");
    expect(within(card).getByText(/^Date :/).textContent).toBe("Date : 2026-03-10 · Livraison prévue : 2026-03-20");
    expect(within(cardOf("OLD9")).getByText(/^Date :/).textContent).toBe("Date : 2026-03-10 ");
    const rows = within(card)
      .getAllByRole("row")
      .map((row) => [...row.querySelectorAll("th, td")].map((c) => c.textContent));
    expect(rows).toEqual([
      ["Désignation", "Gros", "Unités", "PU achat", "Total"],
      ["Paracétamol 500 mgFièvre", "3 plaquette(s)", "30 comprimé(s)", "250 Ar", "7.500 Ar"],
      ["Gaze stérile-", "2 paquet(s)", "2 unité(s)", "1.200 Ar", "2.400 Ar"],
    ]);
    expect(within(card).getByText(/^Total bon :/).textContent).toBe("Total bon : 9.900 Ar");

    expect(buttonsOf("CMD7X")).toEqual(["Réceptionner", "Supprimer"]);
    expect(buttonsOf("OLD9")).toEqual(["Réceptionner", "Supprimer"]);
    expect(buttonsOf("REC2")).toEqual([]);
    expect(buttonsOf("ANN5")).toEqual(["Supprimer"]);
    const badge = (id: string, status: string) => within(cardOf(id)).getByText(status).className;
    expect(badge("CMD7X", "Commandé")).toContain("blue");
    expect(badge("OLD9", "Brouillon")).toContain("blue");
    expect(badge("REC2", "Reçu")).toContain("green");
    expect(badge("ANN5", "Annulé")).toContain("red");
    expect(screen.queryByText("urgent Paracétamol")).toBeNull();
  });

  test("with no order, only the empty text shows", async () => {
    open([]);
    expect(await screen.findByText("Aucun bon de commande trouvé.")).toBeInTheDocument();
    expect(cards()).toHaveLength(0);
  });

  test.each([
    ["the supplier without its accents", "epicentre", ["CMD7X"]],
    ["a date typed with hyphens", "2026-03-10", ["CMD7X", "OLD9"]],
    ["a date typed with blanks", "2026 03 10", ["CMD7X", "OLD9"]],
    ["the status without its accent", "recu", ["REC2"]],
    ["a line's name", "gaze", ["CMD7X"]],
    ["the BC number", "BC-CMD7X", []],
    ["the bare id", "cmd7x", []],
    ["the expected delivery", "2026-03-20", []],
    ["words of the observations", "urgent", []],
    ["a line's treatment", "fievre", []],
  ])("the search for %s (%j) finds %j", async (_, text, ids) => {
    const { user } = open();
    await waitFor(() => expect(cards()).toHaveLength(4));
    await user.type(search(), text);
    expect(titles().map((t) => t.slice(3, t.indexOf(" ")))).toEqual(ids);
    expect(screen.queryByText("Aucun bon de commande trouvé.") !== null).toBe(ids.length === 0);
  });
});

test("a long list draws its first cards, and the search still looks through every order", async () => {
  const many = Array.from({ length: GROWTH_STEP * 3 }, (_, i): PurchaseOrder => ({
    ...ORDERS[1],
    id: `n${i}`,
    fournisseurNom: i === GROWTH_STEP * 3 - 1 ? "Dernier Grossiste" : "Pharmalux",
  }));
  const { user } = open(many);
  await waitFor(() => expect(cards()).toHaveLength(GROWTH_STEP));
  await user.type(search(), "dernier");
  expect(titles()).toEqual([`BC-N${GROWTH_STEP * 3 - 1} · Dernier Grossiste`]);
});

describe("PurchaseOrdersScreen receipt and deletion", () => {
  test("a receipt asks with the bare id, adds the units to the stock and leaves a received card without buttons", async () => {
    const { user } = open();
    await waitFor(() => expect(cards()).toHaveLength(4));
    await user.click(within(cardOf("CMD7X")).getByRole("button", { name: "Réceptionner" }));
    expect(dialogText()).toBe(
      "Marquer le bon CMD7X comme reçu et ajouter automatiquement les médicaments au stock ?",
    );
    await user.click(screen.getByRole("button", { name: "ANNULER" }));
    expect(stored().purchaseOrders.find((o) => o.id === "cmd7x")?.statut).toBe("Commandé");

    await user.click(within(cardOf("CMD7X")).getByRole("button", { name: "Réceptionner" }));
    await user.click(screen.getByRole("button", { name: "CONFIRMER" }));
    await waitFor(() => expect(buttonsOf("CMD7X")).toEqual([]));
    expect(within(cardOf("CMD7X")).getByText("Reçu").className).toContain("green");
    const medications = stored().medications;
    expect(medications.find((m) => m.nom === "Paracétamol 500 mg")).toMatchObject({ stock: 30, uniteVente: "comprimé" });
    expect(medications.find((m) => m.nom === "Gaze stérile")).toMatchObject({ stock: 2 });

    // The medications it created are offered in the editor at once.
    await user.click(screen.getByRole("button", { name: "NOUVEAU BON DE COMMANDE" }));
    const offered = [...(field("medicationId") as unknown as HTMLSelectElement).options].map((o) => o.text);
    expect(offered).toEqual(expect.arrayContaining(["Nouveau / saisie manuelle", "Amoxicilline 500 mg", "Paracétamol 500 mg", "Gaze stérile"]));
  });

  test("a deletion asks with the bare id; declined keeps the order, confirmed removes it", async () => {
    const remove = vi.spyOn(ClinicApi, "deletePurchaseOrder");
    const { user } = open();
    await waitFor(() => expect(cards()).toHaveLength(4));
    await user.click(within(cardOf("ANN5")).getByRole("button", { name: "Supprimer" }));
    expect(dialogText()).toBe("Supprimer le bon de commande ANN5 ?");
    await user.click(screen.getByRole("button", { name: "ANNULER" }));
    expect(remove).not.toHaveBeenCalled();

    await user.click(within(cardOf("ANN5")).getByRole("button", { name: "Supprimer" }));
    await user.click(screen.getByRole("button", { name: "CONFIRMER" }));
    await waitFor(() => expect(cards()).toHaveLength(3));
    expect(stored().purchaseOrders.map((o) => o.id)).toEqual(["cmd7x", "old9", "rec2"]);
  });

  const RECEIPT_REFUSED = "Impossible de réceptionner un bon de commande annulé.";
  const DELETION_REFUSED = "Impossible de supprimer un bon déjà reçu, car il a déjà modifié le stock.";
  test.each([
    ["receivePurchaseOrder", "Réceptionner", new Error(RECEIPT_REFUSED), RECEIPT_REFUSED],
    ["receivePurchaseOrder", "Réceptionner", "a bare text", "Réception impossible."],
    ["deletePurchaseOrder", "Supprimer", new Error(DELETION_REFUSED), DELETION_REFUSED],
    ["deletePurchaseOrder", "Supprimer", "a bare text", "Suppression impossible."],
  ] as const)("a failed %s (%s, rejected with %s) shows %s", async (operation, button, failure, shown) => {
    vi.spyOn(ClinicApi, operation).mockRejectedValue(failure);
    const { user } = open();
    await waitFor(() => expect(cards()).toHaveLength(4));
    await user.click(within(cardOf("CMD7X")).getByRole("button", { name: button }));
    await user.click(screen.getByRole("button", { name: "CONFIRMER" }));
    await waitFor(() => expect(dialogText()).toBe(shown));
    expect(buttonsOf("CMD7X")).toEqual(["Réceptionner", "Supprimer"]);
  });
});

describe("PurchaseOrdersScreen order form", () => {
  test("opens on today's date, with the suppliers by name, the medications and a fresh editor", async () => {
    const before = todayShown();
    await openForm();
    const after = todayShown();
    expect(screen.getByRole("dialog", { name: "Nouveau bon de commande" })).toBeInTheDocument();
    const [date, delivery, expiry] = formDates();
    expect([before, after]).toContain(date.value);
    expect([delivery.value, expiry.value]).toEqual(["", ""]);
    const options = (name: string) =>
      [...(field(name) as unknown as HTMLSelectElement).options].map((o) => [o.text, o.value]);
    expect(options("fournisseurId")).toEqual([["Choisir...", ""], ["Épicentre Santé", "f-epi"], ["Pharmalux", "f-pl"]]);
    expect(field("fournisseurId")).toBeRequired();
    expect(options("medicationId")).toEqual([["Nouveau / saisie manuelle", ""], ["Amoxicilline 500 mg", "m-amoxi"]]);
    const texts = ["nom", "typeMedicament", "traitementDe", "uniteStock", "nombreConditionnements", "unitesParConditionnement", "uniteVente", "prixUnitaire"];
    expect(texts.map((name) => field(name).value)).toEqual(["", "", "", "boîte", "1", "1", "unité", "0"]);
    expect(["nombreConditionnements", "unitesParConditionnement", "prixUnitaire"].map((n) => [field(n).min, field(n).step])).toEqual([
      ["1", "1"],
      ["1", "1"],
      ["0", "1"],
    ]);
    expect(quantityShown()).toBe("Quantité calculée : 1 unité(s)");
    expect(formLines()).toEqual([["Aucune ligne ajoutée."]]);
  });

  test("3 packages of 10 at 250: the quantity shows 30 before the line is added, the line 7.500 Ar; the editor resets", async () => {
    const add = vi.spyOn(ClinicApi, "addPurchaseOrder");
    const { user } = await openForm();
    await user.type(field("nom"), "Paracétamol 500 mg");
    await user.clear(field("nombreConditionnements"));
    await user.type(field("nombreConditionnements"), "3");
    await user.clear(field("unitesParConditionnement"));
    await user.type(field("unitesParConditionnement"), "10");
    await user.clear(field("uniteVente"));
    await user.type(field("uniteVente"), "comprimé");
    await user.clear(field("prixUnitaire"));
    await user.type(field("prixUnitaire"), "250");
    expect(quantityShown()).toBe("Quantité calculée : 30 comprimé(s)");

    await user.click(screen.getByRole("button", { name: "AJOUTER AU BON" }));
    expect(formLines()).toEqual([["Paracétamol 500 mg", "3 boîte", "30 comprimé", "7.500 Ar", ""]]);
    expect(add).not.toHaveBeenCalled();
    expect(field("nom")).toHaveValue("");
    expect(quantityShown()).toBe("Quantité calculée : 1 unité(s)");

    // An emptied units-per-package counts as 1; two lines of one medication stay two lines.
    await user.type(field("nom"), "Paracétamol 500 mg");
    await user.clear(field("unitesParConditionnement"));
    expect(quantityShown()).toBe("Quantité calculée : 1 unité(s)");
    await user.click(screen.getByRole("button", { name: "AJOUTER AU BON" }));
    expect(formLines()).toHaveLength(2);

    await user.click(screen.getAllByRole("button", { name: "Retirer Paracétamol 500 mg" })[0]);
    expect(formLines()).toEqual([["Paracétamol 500 mg", "1 boîte", "1 unité", "0 Ar", ""]]);
  });

  test("choosing a medication fills the editor but the packages; the manual entry keeps the texts and drops the link", async () => {
    const add = vi.spyOn(ClinicApi, "addPurchaseOrder");
    const { user } = await openForm();
    await user.clear(field("nombreConditionnements"));
    await user.type(field("nombreConditionnements"), "2");
    await user.selectOptions(field("medicationId"), "m-amoxi");
    const editorTexts = () =>
      ["nom", "typeMedicament", "traitementDe", "uniteStock", "nombreConditionnements", "unitesParConditionnement", "uniteVente", "prixUnitaire"].map(
        (name) => field(name).value,
      );
    const filled = ["Amoxicilline 500 mg", "Gélule", "Infections", "boîte", "2", "12", "gélule", "180"];
    expect(editorTexts()).toEqual(filled);
    expect(formDates()[2]).toHaveValue("30/06/2027");
    expect(quantityShown()).toBe("Quantité calculée : 24 gélule(s)");

    await user.selectOptions(field("medicationId"), "");
    expect(editorTexts()).toEqual(filled);
    await user.click(screen.getByRole("button", { name: "AJOUTER AU BON" }));
    await user.selectOptions(field("fournisseurId"), "f-pl");
    await user.click(screen.getByRole("button", { name: "ENREGISTRER LE BON" }));
    await waitFor(() => expect(add).toHaveBeenCalledOnce());
    const [sent] = add.mock.calls[0][0].items!;
    expect(sent).not.toHaveProperty("medicationId");
    expect(sent).toMatchObject({ nom: "Amoxicilline 500 mg", quantiteUnites: 24, total: 4320, dateExpiration: "2027-06-30" });
  });

  test.each([
    ["no name", [], "Veuillez saisir ou sélectionner un médicament."],
    ["a name of blanks with a medication chosen", ["medication", "blank name"], "Veuillez saisir ou sélectionner un médicament."],
    ["0 packages", ["name", "0 packages"], "Veuillez saisir le nombre de conditionnements."],
  ])("the editor refuses %s and keeps its texts", async (_, steps, message) => {
    const { user } = await openForm();
    if (steps.includes("medication")) await user.selectOptions(field("medicationId"), "m-amoxi");
    if (steps.includes("blank name")) {
      await user.clear(field("nom"));
      await user.type(field("nom"), "   ");
    }
    if (steps.includes("name")) await user.type(field("nom"), "Gaze");
    if (steps.includes("0 packages")) {
      await user.clear(field("nombreConditionnements"));
      await user.type(field("nombreConditionnements"), "0");
    }
    const texts = () => ["nom", "nombreConditionnements", "medicationId"].map((name) => field(name).value);
    const before = texts();
    await user.click(screen.getByRole("button", { name: "AJOUTER AU BON" }));
    expect(dialogText()).toBe(message);
    expect(texts()).toEqual(before);
    expect(formLines()).toEqual([["Aucune ligne ajoutée."]]);
  });

  test("saves the order: five keys, no status, an emptied date as today; the card stands first of its date", async () => {
    const add = vi.spyOn(ClinicApi, "addPurchaseOrder");
    const { user } = await openForm();
    await user.selectOptions(field("fournisseurId"), "f-epi");
    const [date, delivery] = formDates();
    await user.clear(date);
    await user.type(delivery, "01022026");
    await user.type(field("nom"), "Gants");
    await user.clear(field("prixUnitaire"));
    await user.type(field("prixUnitaire"), "500");
    await user.click(screen.getByRole("button", { name: "AJOUTER AU BON" }));
    await user.type(field("observations"), "  avant la fin du mois ");
    const before = new Date().toISOString().slice(0, 10);
    await user.click(screen.getByRole("button", { name: "ENREGISTRER LE BON" }));
    const after = new Date().toISOString().slice(0, 10);

    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    const sent = add.mock.calls[0][0];
    expect(Object.keys(sent).sort()).toEqual(["date", "dateLivraisonPrevue", "fournisseurId", "items", "observations"]);
    expect([before, after]).toContain(sent.date);
    expect(sent).toMatchObject({ fournisseurId: "f-epi", dateLivraisonPrevue: "2026-02-01", observations: "avant la fin du mois" });
    expect(sent.items).toEqual([expect.objectContaining({ nom: "Gants", quantiteUnites: 1, prixUnitaire: 500, total: 500 })]);

    const saved = stored().purchaseOrders[0];
    expect(saved).toMatchObject({ fournisseurNom: "Épicentre Santé", statut: "Commandé", total: 500, date: sent.date });
    await waitFor(() => expect(cards()).toHaveLength(5));
    expect(titles()[0]).toBe(`BC-${saved.id.toUpperCase()} · Épicentre Santé`);
  });

  test("an order without a delivery date is sent without one", async () => {
    const add = vi.spyOn(ClinicApi, "addPurchaseOrder");
    const { user } = await openForm();
    await user.selectOptions(field("fournisseurId"), "f-pl");
    await user.type(field("nom"), "Gants");
    await user.click(screen.getByRole("button", { name: "AJOUTER AU BON" }));
    await user.click(screen.getByRole("button", { name: "ENREGISTRER LE BON" }));
    await waitFor(() => expect(add).toHaveBeenCalledOnce());
    expect(add.mock.calls[0][0]).not.toHaveProperty("dateLivraisonPrevue");
    expect(add.mock.calls[0][0].observations).toBe("");
  });

  test.each([
    ["no supplier", false, true, "Veuillez sélectionner un fournisseur."],
    ["no line", true, false, "Veuillez ajouter au moins un médicament au bon de commande."],
  ])("the form refuses %s and sends nothing", async (_, supplier, withLine, message) => {
    const add = vi.spyOn(ClinicApi, "addPurchaseOrder");
    const { user } = await openForm();
    if (supplier) await user.selectOptions(field("fournisseurId"), "f-pl");
    if (withLine) {
      await user.type(field("nom"), "Gants");
      await user.click(screen.getByRole("button", { name: "AJOUTER AU BON" }));
    }
    // Past the web view's own required check, which stops an empty supplier before the screen sees it.
    fireEvent.submit(field("observations").form!);
    await waitFor(() => expect(dialogText()).toBe(message));
    expect(add).not.toHaveBeenCalled();
    expect(screen.getByRole("dialog", { name: "Nouveau bon de commande" })).toBeInTheDocument();
  });

  test("Enter in an editor field submits the whole order instead of adding the line", async () => {
    const add = vi.spyOn(ClinicApi, "addPurchaseOrder");
    const { user } = await openForm();
    await user.selectOptions(field("fournisseurId"), "f-pl");
    await user.type(field("nom"), "Gants{Enter}");
    await waitFor(() => expect(dialogText()).toBe("Veuillez ajouter au moins un médicament au bon de commande."));
    expect(formLines()).toEqual([["Aucune ligne ajoutée."]]);
    expect(add).not.toHaveBeenCalled();
  });

  test.each([
    [new Error("Veuillez sélectionner un fournisseur."), "Veuillez sélectionner un fournisseur."],
    ["a bare text", "Création du bon impossible."],
  ])("a failed save (rejected with %s) shows %s and keeps the form with its lines", async (failure, shown) => {
    vi.spyOn(ClinicApi, "addPurchaseOrder").mockRejectedValue(failure);
    const { user } = await openForm();
    await user.selectOptions(field("fournisseurId"), "f-pl");
    await user.type(field("nom"), "Gants");
    await user.click(screen.getByRole("button", { name: "AJOUTER AU BON" }));
    await user.click(screen.getByRole("button", { name: "ENREGISTRER LE BON" }));
    await waitFor(() => expect(dialogText()).toBe(shown));
    expect(formLines()).toEqual([["Gants", "1 boîte", "1 unité", "0 Ar", ""]]);
  });

  test.each(["ANNULER", "Fermer"])("%s closes the form and sends nothing; the next opening starts afresh", async (button) => {
    const add = vi.spyOn(ClinicApi, "addPurchaseOrder");
    const { user } = await openForm();
    await user.type(field("nom"), "Gants");
    await user.click(screen.getByRole("button", { name: "AJOUTER AU BON" }));
    await user.type(field("observations"), "note");
    await user.click(screen.getByRole("button", { name: button }));
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(add).not.toHaveBeenCalled();
    await user.click(screen.getByRole("button", { name: "NOUVEAU BON DE COMMANDE" }));
    expect(formLines()).toEqual([["Aucune ligne ajoutée."]]);
    expect(field("observations")).toHaveValue("");
  });
});
