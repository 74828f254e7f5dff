import { describe, expect, test, vi } from "vitest";
import { screen, waitFor, within } from "@testing-library/react";
import { ClinicApi } from "../data/clinicApi";
import type { PurchaseOrder, Supplier } from "../data/document/model";
import { SuppliersScreen } from "./SuppliersScreen";
import { dialogText, renderAt, seed, stored } from "./screen.testkit";

const SUPPLIERS: Supplier[] = [
  {
    id: "f-zeta",
    nom: "Zéta Pharma",
    telephone: "034.12-345 67",
    email: "contact@zeta.mg",
    adresse: "Toamasina",
    nif: "NIF-77",
    stat: "ST-9",
    notes: "livraison lundi",
    dateCreation: "2025-04-02",
  },
  { id: "f-alpha", nom: "Alpha Médical", adresse: "Lot II A 12, Antananarivo", dateCreation: "2025-09-15" },
  { id: "f-epi", nom: "Épicentre Santé", telephone: "020 22 111 22", nif: "NIF-11", dateCreation: "2026-01-05" },
];

const ORDER: PurchaseOrder = {
  id: "bc1",
  fournisseurId: "f-epi",
  fournisseurNom: "Épicentre Santé",
  date: "2026-01-10",
  statut: "Commandé",
  items: [],
  total: 0,
};

const open = (suppliers: Supplier[] = SUPPLIERS, purchaseOrders: PurchaseOrder[] = []) => {
  seed({ suppliers, purchaseOrders });
  return renderAt("/suppliers", [{ path: "/suppliers", element: <SuppliersScreen /> }]);
};

const cards = () => screen.queryAllByRole("article");
const names = () => cards().map((card) => within(card).getByRole("heading").textContent);
const cardOf = (name: string) => screen.getByRole("heading", { name }).closest("article") as HTMLElement;
const search = () => screen.getByPlaceholderText("Recherche fournisseur...");
const field = (name: string) => document.querySelector(`form [name="${name}"]`) as HTMLInputElement;
const storedSupplier = (id: string) => stored().suppliers.find((s) => s.id === id);

describe("SuppliersScreen cards", () => {
  test("lists the suppliers by name, missing values as dashes", async () => {
    open();
    await waitFor(() => expect(names()).toEqual(["Alpha Médical", "Épicentre Santé", "Zéta Pharma"]));
    const details = (name: string) => within(cardOf(name)).getAllByRole("definition").map((d) => d.textContent);
    expect(details("Zéta Pharma")).toEqual(["034.12-345 67", "contact@zeta.mg", "Toamasina", "NIF-77 / ST-9"]);
    expect(details("Alpha Médical")).toEqual(["-", "-", "Lot II A 12, Antananarivo", "- / -"]);
    expect(details("Épicentre Santé")).toEqual(["020 22 111 22", "-", "-", "NIF-11 / -"]);
    expect(within(cardOf("Alpha Médical")).getByText("Créé le 2025-09-15")).toBeInTheDocument();
    expect(screen.queryByText("Aucun fournisseur trouvé.")).toBeNull();
  });

  test("with no supplier, only the empty text shows", async () => {
    open([]);
    expect(await screen.findByText("Aucun fournisseur trouvé.")).toBeInTheDocument();
    expect(cards()).toHaveLength(0);
  });

  test.each([
    ["a name without its accents, in other capitals", "EPICENTRE sante", ["Épicentre Santé"]],
    ["telephone digits typed with blanks", "034 12 345", ["Zéta Pharma"]],
    ["an e-mail", "zeta.mg", ["Zéta Pharma"]],
    ["the address", "antananarivo", ["Alpha Médical"]],
    ["NIF and STAT together", "nif 77 st 9", ["Zéta Pharma"]],
    ["only punctuation", " -/. ", ["Alpha Médical", "Épicentre Santé", "Zéta Pharma"]],
    ["a card label", "Adresse", []],
    ["words of the notes", "lundi", []],
    ["the creation date", "2025-09-15", []],
  ])("the search for %s (%j) shows %j", async (_, text, expected) => {
    const { user } = open();
    await waitFor(() => expect(cards()).toHaveLength(3));
    await user.type(search(), text);
    expect(names()).toEqual(expected);
    expect(screen.queryByText("Aucun fournisseur trouvé.") !== null).toBe(expected.length === 0);
  });
});

describe("SuppliersScreen form", () => {
  test("creates a supplier from trimmed fields; it is listed at its name's place", async () => {
    const { user } = open();
    await waitFor(() => expect(cards()).toHaveLength(3));
    await user.click(screen.getByRole("button", { name: "NOUVEAU FOURNISSEUR" }));
    expect(screen.getByRole("dialog", { name: "Nouveau fournisseur" })).toBeInTheDocument();
    expect(field("nom")).toHaveFocus();
    expect(field("nom")).toBeRequired();
    expect(field("email")).toHaveAttribute("type", "email");

    await user.type(field("nom"), "  Bema Distribution ");
    await user.type(field("telephone"), " 032 11 222 33 ");
    await user.type(field("stat"), "   ");
    await user.type(field("notes"), " appeler avant ");
    await user.click(screen.getByRole("button", { name: "ENREGISTRER" }));

    await waitFor(() => expect(names()).toEqual(["Alpha Médical", "Bema Distribution", "Épicentre Santé", "Zéta Pharma"]));
    expect(screen.queryByRole("dialog")).toBeNull();
    const created = stored().suppliers[0];
    expect(created).toEqual({
      id: created.id,
      nom: "Bema Distribution",
      telephone: "032 11 222 33",
      notes: "appeler avant",
      dateCreation: created.dateCreation,
    });
    expect(created.dateCreation).toMatch(/^\d{4}-\d{2}-\d{2}$/);
  });

  test("sends the seven keys, every one trimmed, on creation and on editing", async () => {
    const add = vi.spyOn(ClinicApi, "addSupplier");
    const update = vi.spyOn(ClinicApi, "updateSupplier");
    const { user } = open();
    await waitFor(() => expect(cards()).toHaveLength(3));
    await user.click(screen.getByRole("button", { name: "NOUVEAU FOURNISSEUR" }));
    await user.type(field("nom"), " Bema ");
    await user.click(screen.getByRole("button", { name: "ENREGISTRER" }));
    await waitFor(() => expect(add).toHaveBeenCalledOnce());
    expect(add.mock.calls[0][0]).toEqual({ nom: "Bema", telephone: "", email: "", adresse: "", nif: "", stat: "", notes: "" });

    await waitFor(() => expect(cards()).toHaveLength(4));
    await user.click(within(cardOf("Zéta Pharma")).getByRole("button", { name: "Modifier" }));
    await user.click(screen.getByRole("button", { name: "ENREGISTRER" }));
    await waitFor(() => expect(update).toHaveBeenCalledOnce());
    const { id, dateCreation, ...fields } = SUPPLIERS[0];
    expect(Object.keys(fields)).toHaveLength(7);
    expect(update.mock.calls[0]).toEqual([id, fields]);
  });

  test("editing starts from the supplier; an emptied telephone is removed and shows as a dash", async () => {
    const { user } = open();
    await waitFor(() => expect(cards()).toHaveLength(3));
    await user.click(within(cardOf("Zéta Pharma")).getByRole("button", { name: "Modifier" }));
    expect(screen.getByRole("dialog", { name: "Modifier fournisseur" })).toBeInTheDocument();
    expect(field("telephone")).toHaveValue("034.12-345 67");
    expect(field("notes")).toHaveValue("livraison lundi");
    await user.clear(field("telephone"));
    await user.click(screen.getByRole("button", { name: "ENREGISTRER" }));

    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    await waitFor(() => expect(within(cardOf("Zéta Pharma")).getAllByRole("definition")[0]).toHaveTextContent(/^-$/));
    const { telephone, ...kept } = SUPPLIERS[0];
    expect(telephone).toBeDefined();
    expect(storedSupplier("f-zeta")).toEqual(kept);

    // The next "NOUVEAU FOURNISSEUR" starts from empty fields.
    await user.click(screen.getByRole("button", { name: "NOUVEAU FOURNISSEUR" }));
    expect(screen.getByRole("dialog", { name: "Nouveau fournisseur" })).toBeInTheDocument();
    expect(field("nom")).toHaveValue("");
  });

  test("a name of blanks is refused with the operation's message; the form keeps what was typed", async () => {
    const { user } = open();
    await waitFor(() => expect(cards()).toHaveLength(3));
    const before = JSON.stringify(stored());
    await user.click(screen.getByRole("button", { name: "NOUVEAU FOURNISSEUR" }));
    await user.type(field("nom"), "   ");
    await user.type(field("adresse"), "Fianarantsoa");
    await user.click(screen.getByRole("button", { name: "ENREGISTRER" }));
    await waitFor(() => expect(dialogText()).toBe("Veuillez saisir le nom du fournisseur."));
    expect(screen.getByRole("dialog", { name: "Nouveau fournisseur" })).toBeInTheDocument();
    expect(field("adresse")).toHaveValue("Fianarantsoa");
    expect(JSON.stringify(stored())).toBe(before);
  });

  test.each([
    [new Error("Fournisseur introuvable."), "Fournisseur introuvable."],
    ["a bare text", "Enregistrement impossible."],
  ])("a failed save (rejected with %s) shows %j and keeps the form open", async (failure, shown) => {
    vi.spyOn(ClinicApi, "updateSupplier").mockRejectedValue(failure);
    const { user } = open();
    await waitFor(() => expect(cards()).toHaveLength(3));
    await user.click(within(cardOf("Alpha Médical")).getByRole("button", { name: "Modifier" }));
    await user.click(screen.getByRole("button", { name: "ENREGISTRER" }));
    await waitFor(() => expect(dialogText()).toBe(shown));
    expect(screen.getByRole("dialog", { name: "Modifier fournisseur" })).toBeInTheDocument();
  });

  test.each(["ANNULER", "Fermer"])("%s closes the form and sends nothing", async (button) => {
    const add = vi.spyOn(ClinicApi, "addSupplier");
    const { user } = open();
    await waitFor(() => expect(cards()).toHaveLength(3));
    await user.click(screen.getByRole("button", { name: "NOUVEAU FOURNISSEUR" }));
    await user.type(field("nom"), "Bema");
    await user.click(screen.getByRole("button", { name: button }));
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(add).not.toHaveBeenCalled();
  });
});

describe("SuppliersScreen deletion", () => {
  test("asks with the name; declined leaves everything, confirmed removes the card", async () => {
    const remove = vi.spyOn(ClinicApi, "deleteSupplier");
    const { user } = open();
    await waitFor(() => expect(cards()).toHaveLength(3));
    await user.click(within(cardOf("Zéta Pharma")).getByRole("button", { name: "Supprimer" }));
    expect(dialogText()).toBe("Supprimer le fournisseur « Zéta Pharma » ?");
    await user.click(screen.getByRole("button", { name: "ANNULER" }));
    expect(remove).not.toHaveBeenCalled();
    expect(cards()).toHaveLength(3);

    await user.click(within(cardOf("Zéta Pharma")).getByRole("button", { name: "Supprimer" }));
    await user.click(screen.getByRole("button", { name: "CONFIRMER" }));
    await waitFor(() => expect(names()).toEqual(["Alpha Médical", "Épicentre Santé"]));
    expect(storedSupplier("f-zeta")).toBeUndefined();
  });

  test("a supplier that an order still uses is refused with the operation's message and stays", async () => {
    const { user } = open(SUPPLIERS, [ORDER]);
    await waitFor(() => expect(cards()).toHaveLength(3));
    await user.click(within(cardOf("Épicentre Santé")).getByRole("button", { name: "Supprimer" }));
    await user.click(screen.getByRole("button", { name: "CONFIRMER" }));
    await waitFor(() =>
      expect(dialogText()).toBe(
        "Ce fournisseur est utilisé dans un bon de commande. Supprimez ou annulez d’abord les bons concernés.",
      ),
    );
    expect(names()).toContain("Épicentre Santé");
    expect(storedSupplier("f-epi")).toBeDefined();
  });

  test("a failure without a message shows the screen's text", async () => {
    vi.spyOn(ClinicApi, "deleteSupplier").mockRejectedValue(undefined);
    const { user } = open();
    await waitFor(() => expect(cards()).toHaveLength(3));
    await user.click(within(cardOf("Alpha Médical")).getByRole("button", { name: "Supprimer" }));
    await user.click(screen.getByRole("button", { name: "CONFIRMER" }));
    await waitFor(() => expect(dialogText()).toBe("Suppression impossible."));
    expect(cards()).toHaveLength(3);
  });
});
