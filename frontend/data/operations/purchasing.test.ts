import { describe, expect, test } from "vitest";
import { ClinicApi } from "../clinicApi";
import type { Medication, PurchaseOrderStatus, Supplier } from "../document/model";
import { STORAGE_KEYS } from "../store/browserStorage";
import { todayIso } from "../document/rules";
import { expectRefusedWithoutWrite, seed, stored } from "./operations.testkit";

const supplier = (id: string, nom: string, more: Partial<Supplier> = {}): Supplier => ({ id, nom, dateCreation: "2025-01-01", ...more });

const AMOX: Medication = {
  id: "amox",
  nom: "Amoxicilline 1g",
  categorie: "Antibiotique",
  stock: 45,
  uniteStock: "plaquette",
  uniteVente: "gélule",
  unitesParConditionnement: 15,
  prixAchat: 1000,
  prixVente: 1500,
  dateExpiration: "2027-08-30",
};

const order = (id: string, statut: PurchaseOrderStatus, items: Record<string, unknown>[] = [], more: Record<string, unknown> = {}) => ({
  id,
  fournisseurId: "s1",
  fournisseurNom: "Pharma Sud",
  date: "2026-01-10",
  statut,
  items,
  ...more,
});

const medicationsNamed = (nom: string) => stored().medications.filter((medication) => medication.nom.toLowerCase().includes(nom));

describe("suppliers", () => {
  test("getSuppliers orders by name, locale-aware", async () => {
    seed({ suppliers: [supplier("s1", "Pharma Sud"), supplier("s2", "azur médical"), supplier("s3", "École Santé")] });
    expect((await ClinicApi.getSuppliers()).map((found) => found.id)).toEqual(["s2", "s3", "s1"]);
  });

  test("addSupplier trims, leaves out empty texts and puts the supplier first", async () => {
    seed({ suppliers: [supplier("s1", "Pharma Sud")] });
    const added = await ClinicApi.addSupplier({ nom: "  Medika ", telephone: " 020 22 ", email: "", adresse: "  ", nif: "123", stat: "", notes: " Livre le lundi " });
    expect(added).toEqual({ id: added.id, nom: "Medika", telephone: "020 22", nif: "123", notes: "Livre le lundi", dateCreation: todayIso() });
    expect(Object.keys(added)).toEqual(["id", "nom", "telephone", "nif", "notes", "dateCreation"]);
    expect(stored().suppliers.map((found) => found.id)).toEqual([added.id, "s1"]);
  });

  test.each([["an empty name", ""], ["a blank name", "  "], ["no name", undefined]])("addSupplier refuses %s", async (_case, nom) => {
    seed({ suppliers: [] });
    await expectRefusedWithoutWrite(() => ClinicApi.addSupplier({ nom }), "Veuillez saisir le nom du fournisseur.");
  });

  test("updateSupplier replaces the fields, removes the ones left out and keeps the orders' supplier name", async () => {
    seed({
      suppliers: [supplier("s1", "Pharma Sud", { telephone: "020", email: "a@b.mg", notes: "x" })],
      purchaseOrders: [order("o1", "Commandé")],
    });
    const updated = await ClinicApi.updateSupplier("s1", { nom: " Pharma Nord ", email: " c@d.mg ", notes: "" });
    expect(updated).toEqual({ id: "s1", nom: "Pharma Nord", email: "c@d.mg", dateCreation: "2025-01-01" });
    expect(stored().suppliers).toEqual([updated]);
    expect(stored().purchaseOrders[0].fournisseurNom).toBe("Pharma Sud");
  });

  test("updateSupplier keeps the current name when the changes carry none", async () => {
    seed({ suppliers: [supplier("s1", "Pharma Sud", { telephone: "020" })] });
    expect(await ClinicApi.updateSupplier("s1", { telephone: "021" })).toEqual(supplier("s1", "Pharma Sud", { telephone: "021" }));
  });

  test.each([
    ["an unknown supplier", "zz", { nom: "X" }, "Fournisseur introuvable."],
    ["an emptied name", "s1", { nom: "  " }, "Veuillez saisir le nom du fournisseur."],
  ])("updateSupplier refuses %s", async (_case, id, changes, message) => {
    seed({ suppliers: [supplier("s1", "Pharma Sud")] });
    await expectRefusedWithoutWrite(() => ClinicApi.updateSupplier(id, changes), message);
  });

  test.each<[string, PurchaseOrderStatus[]]>([
    ["no order", []],
    ["only cancelled orders", ["Annulé", "Annulé"]],
  ])("deleteSupplier with %s removes it; the cancelled orders stay", async (_case, statuses) => {
    seed({ suppliers: [supplier("s1", "Pharma Sud"), supplier("s2", "Medika")], purchaseOrders: statuses.map((statut, index) => order(`o${index}`, statut)) });
    await expect(ClinicApi.deleteSupplier("s1")).resolves.toBe(true);
    expect(stored().suppliers.map((found) => found.id)).toEqual(["s2"]);
    expect(stored().purchaseOrders).toHaveLength(statuses.length);
  });

  test.each<PurchaseOrderStatus>(["Commandé", "Brouillon", "Reçu"])("deleteSupplier refuses while an order is %s", async (statut) => {
    seed({ suppliers: [supplier("s1", "Pharma Sud")], purchaseOrders: [order("o0", "Annulé"), order("o1", statut)] });
    await expectRefusedWithoutWrite(
      () => ClinicApi.deleteSupplier("s1"),
      "Ce fournisseur est utilisé dans un bon de commande. Supprimez ou annulez d’abord les bons concernés.",
    );
  });

  test("deleteSupplier of an unknown id answers true, changes no record and still writes", async () => {
    seed({ suppliers: [supplier("s1", "Pharma Sud")] });
    await expect(ClinicApi.deleteSupplier("zz")).resolves.toBe(true);
    expect(stored().suppliers).toEqual([supplier("s1", "Pharma Sud")]);
    expect(localStorage.getItem(STORAGE_KEYS.settings)).not.toBeNull();
  });
});

describe("addPurchaseOrder", () => {
  test("keeps the lines with a name and units, totals them and puts the order first", async () => {
    seed({ suppliers: [supplier("s1", "Pharma Sud")], purchaseOrders: [order("old", "Commandé")] });
    const added = await ClinicApi.addPurchaseOrder({
      fournisseurId: "s1",
      dateLivraisonPrevue: " ",
      observations: "  Urgent ",
      items: [
        { id: "l1", medicationId: "amox", nom: "Amoxicilline 1g", nombreConditionnements: 2, unitesParConditionnement: 15, prixUnitaire: 900 },
        { id: "l2", nom: "   ", quantiteUnites: 10, total: 500 },
        { id: "l3", nom: "Zinc", quantiteUnites: 0, total: 700 },
        { id: "l4", nom: "Sérum", quantiteUnites: 5, prixUnitaire: 200, total: 1000 },
      ],
    });
    expect(added).toMatchObject({ fournisseurId: "s1", fournisseurNom: "Pharma Sud", date: todayIso(), statut: "Commandé", total: 28000, observations: "Urgent" });
    expect(Object.keys(added)).toEqual(["id", "fournisseurId", "fournisseurNom", "date", "statut", "items", "total", "observations"]);
    expect(added.items.map((line) => [line.id, line.quantiteUnites, line.total])).toEqual([
      ["l1", 30, 27000],
      ["l4", 5, 1000],
    ]);
    expect(stored().purchaseOrders.map((found) => found.id)).toEqual([added.id, "old"]);
  });

  test("keeps a given date, expected delivery and status", async () => {
    seed({ suppliers: [supplier("s1", "Pharma Sud")] });
    const added = await ClinicApi.addPurchaseOrder({ fournisseurId: "s1", date: "2026-02-01", dateLivraisonPrevue: "2026-02-10", statut: "Brouillon", items: [{ nom: "Zinc", quantiteUnites: 1 }] });
    expect(added).toMatchObject({ date: "2026-02-01", dateLivraisonPrevue: "2026-02-10", statut: "Brouillon" });
  });

  test.each([
    ["no supplier", { items: [{ nom: "Zinc", quantiteUnites: 1 }] }, "Veuillez sélectionner un fournisseur."],
    ["an unknown supplier", { fournisseurId: "zz", items: [{ nom: "Zinc", quantiteUnites: 1 }] }, "Veuillez sélectionner un fournisseur."],
    ["no line left", { fournisseurId: "s1", items: [{ nom: "", quantiteUnites: 3 }, { nom: "Zinc", quantiteUnites: 0 }] }, "Veuillez ajouter au moins un médicament dans le bon de commande."],
    ["no lines at all", { fournisseurId: "s1" }, "Veuillez ajouter au moins un médicament dans le bon de commande."],
  ])("refuses %s and writes nothing", async (_case, input, message) => {
    seed({ suppliers: [supplier("s1", "Pharma Sud")] });
    await expectRefusedWithoutWrite(() => ClinicApi.addPurchaseOrder(input), message);
  });
});

describe("updatePurchaseOrderStatus", () => {
  test.each<[PurchaseOrderStatus, string]>([
    ["Commandé", "Annulé"],
    ["Annulé", "Commandé"],
    ["Reçu", "Reçu"],
  ])("takes an order from %s to %s without touching the stock", async (from, to) => {
    seed({ purchaseOrders: [order("o1", from, [{ nom: "Amoxicilline 1g", quantiteUnites: 5 }])], medications: [AMOX] });
    expect((await ClinicApi.updatePurchaseOrderStatus("o1", to)).statut).toBe(to);
    expect(stored().purchaseOrders[0].statut).toBe(to);
    expect(stored().medications.map((medication) => medication.stock)).toEqual([AMOX.stock]);
  });

  test.each([
    ["an unknown order", "zz", "Commandé", "Bon de commande introuvable."],
    ["a received order set back", "o1", "Commandé", "Un bon déjà reçu ne peut plus être remis en attente, car le stock a déjà été mis à jour."],
  ])("refuses %s and writes nothing", async (_case, id, statut, message) => {
    seed({ purchaseOrders: [order("o1", "Reçu")] });
    await expectRefusedWithoutWrite(() => ClinicApi.updatePurchaseOrderStatus(id, statut), message);
  });
});

describe("receivePurchaseOrder", () => {
  const line = (id: string, nom: string, units: number, more: Record<string, unknown> = {}) => ({ id, nom, quantiteUnites: units, ...more });

  test("adds each line's units to the stock and logs the lines in reverse order on top", async () => {
    seed({
      medications: [AMOX],
      stockMovements: [{ id: "old", medicationId: "amox", date: todayIso() }],
      purchaseOrders: [
        order("bc7x", "Commandé", [
          line("a", "Amoxicilline 1g", 30, { medicationId: "amox", prixUnitaire: 950 }),
          line("b", "Vitamine C", 20, { typeMedicament: "Vitamine", prixUnitaire: 40 }),
          line("c", "Sérum", 6),
        ]),
      ],
    });
    const received = await ClinicApi.receivePurchaseOrder("bc7x");
    expect(received.statut).toBe("Reçu");
    const db = stored();
    expect(db.purchaseOrders[0].statut).toBe("Reçu");
    const today = todayIso();
    expect(db.stockMovements.map(({ id: _id, medicationId: _m, ...movement }) => movement)).toEqual([
      ...[["Sérum", 6, 6], ["Vitamine C", 20, 20], ["Amoxicilline 1g", 30, 75]].map(([medicationNom, quantite, stockApres]) => ({
        medicationNom,
        date: today,
        type: "ENTREE",
        quantite,
        stockApres,
        source: "Bon de commande",
        purchaseOrderId: "bc7x",
        observation: "Réception du bon de commande BC7X",
      })),
      { medicationNom: "Médicament", date: today, type: "ENTREE", quantite: 0, stockApres: 0, source: "Ajustement manuel" },
    ]);
    expect(db.medications.find((medication) => medication.id === "amox")).toMatchObject({ stock: 75, prixAchat: 950, lastStockUpdate: today });
    const vitamine = db.medications.find((medication) => medication.nom === "Vitamine C");
    expect(vitamine).toMatchObject({ stock: 20, categorie: "Vitamine", typeMedicament: "Vitamine", prixAchat: 40, prixVente: 0, lastStockUpdate: today });
    expect(db.medications.find((medication) => medication.nom === "Sérum")).toMatchObject({ stock: 6, categorie: "Général" });
    // Medications created by the receipt stand first, the last created in front.
    expect(db.medications.map((medication) => medication.nom)).toEqual(["Sérum", "Vitamine C", "Amoxicilline 1g"]);
  });

  test("a medication created by one line receives the later lines that name it, by name or by its own id", async () => {
    seed({ medications: [AMOX], purchaseOrders: [order("o1", "Commandé", [line("a", "Zinc", 5), line("b", " ZINC ", 3), line("c", "Amoxicilline 1g", 2), line("d", "zinc", 1)])] });
    await ClinicApi.receivePurchaseOrder("o1");
    const db = stored();
    expect(db.medications.map((medication) => [medication.nom, medication.stock])).toEqual([
      ["Zinc", 9],
      ["Amoxicilline 1g", 47],
    ]);
    expect(db.stockMovements.slice(0, 4).map((movement) => [movement.medicationNom, movement.stockApres])).toEqual([
      ["Zinc", 9],
      ["Amoxicilline 1g", 47],
      ["Zinc", 8],
      ["Zinc", 5],
    ]);
  });

  test("receiving twice adds nothing the second time and writes nothing", async () => {
    seed({ medications: [AMOX], purchaseOrders: [order("o1", "Commandé", [line("a", "Amoxicilline 1g", 10)])] });
    await ClinicApi.receivePurchaseOrder("o1");
    const after = localStorage.getItem(STORAGE_KEYS.database);
    const again = await ClinicApi.receivePurchaseOrder("o1");
    expect(again.statut).toBe("Reçu");
    expect(localStorage.getItem(STORAGE_KEYS.database)).toBe(after);
    expect(stored().medications[0].stock).toBe(55);
    expect(stored().stockMovements).toHaveLength(1);
  });

  test("a received order can be neither deleted nor set back", async () => {
    seed({ purchaseOrders: [order("o1", "Commandé", [line("a", "Zinc", 1)])] });
    await ClinicApi.receivePurchaseOrder("o1");
    await expectRefusedWithoutWrite(() => ClinicApi.deletePurchaseOrder("o1"), "Impossible de supprimer un bon déjà reçu, car il a déjà modifié le stock.");
    await expectRefusedWithoutWrite(
      () => ClinicApi.updatePurchaseOrderStatus("o1", "Annulé"),
      "Un bon déjà reçu ne peut plus être remis en attente, car le stock a déjà été mis à jour.",
    );
  });

  test.each([
    ["an unknown order", "zz", "Bon de commande introuvable."],
    ["a cancelled order", "o1", "Impossible de réceptionner un bon de commande annulé."],
  ])("refuses %s and writes nothing", async (_case, id, message) => {
    seed({ medications: [AMOX], purchaseOrders: [order("o1", "Annulé", [line("a", "Amoxicilline 1g", 10)])] });
    await expectRefusedWithoutWrite(() => ClinicApi.receivePurchaseOrder(id), message);
  });

  test.each([
    ["case", ["Vitamine C", "VITAMINE c"], 1],
    ["accents and outer blanks", ["Sérum glucosé", "  serum glucose "], 1],
    ["inner spacing", ["Vitamine C", "Vitamine  C"], 2],
  ])("names that differ in %s feed medications: %j", async (_case, names, count) => {
    seed({ medications: [AMOX], purchaseOrders: [order("o1", "Commandé", names.map((nom, index) => line(`l${index}`, nom, 4)))] });
    await ClinicApi.receivePurchaseOrder("o1");
    const created = stored().medications.filter((medication) => medication.id !== "amox");
    expect(created).toHaveLength(count);
    expect(created.reduce((sum, medication) => sum + medication.stock, 0)).toBe(8);
    expect(stored().stockMovements).toHaveLength(2);
  });

  test.each([
    ["an id of a medication with another name feeds it, keeping its name", { medicationId: "amox", nom: "Autre nom" }, "Amoxicilline 1g"],
    ["an id that names nothing falls back to the name", { medicationId: "zz", nom: "amoxicilline 1G" }, "Amoxicilline 1g"],
  ])("%s", async (_case, fields, nom) => {
    seed({ medications: [AMOX], purchaseOrders: [order("o1", "Commandé", [{ id: "l", quantiteUnites: 5, ...fields }])] });
    await ClinicApi.receivePurchaseOrder("o1");
    expect(stored().medications).toHaveLength(1);
    expect(stored().medications[0]).toMatchObject({ id: "amox", nom, stock: 50 });
  });

  test.each([
    ["priced 0 keeps the purchase price", { prixUnitaire: 0 }, 1000],
    ["with a price sets it", { prixUnitaire: 800 }, 800],
  ])("a line %s", async (_case, fields, prixAchat) => {
    seed({ medications: [AMOX], purchaseOrders: [order("o1", "Commandé", [line("l", "Amoxicilline 1g", 5, fields)])] });
    await ClinicApi.receivePurchaseOrder("o1");
    expect(stored().medications[0].prixAchat).toBe(prixAchat);
  });

  test("a line that leaves the packaging unsaid sets the defaults on an existing medication", async () => {
    seed({ medications: [AMOX], purchaseOrders: [order("o1", "Commandé", [line("l", "Amoxicilline 1g", 5)])] });
    await ClinicApi.receivePurchaseOrder("o1");
    expect(stored().medications[0]).toMatchObject({ uniteStock: "boîte", uniteVente: "unité", unitesParConditionnement: 1 });
  });

  test("a line of 0 units creates its medication with stock 0 and no movement", async () => {
    seed({ medications: [AMOX], purchaseOrders: [order("o1", "Commandé", [line("l", "Zinc", 0, { nombreConditionnements: 0 })])] });
    await ClinicApi.receivePurchaseOrder("o1");
    expect(medicationsNamed("zinc")).toEqual([expect.objectContaining({ stock: 0 })]);
    expect(stored().stockMovements).toEqual([]);
  });
});

describe("deletePurchaseOrder", () => {
  test.each<PurchaseOrderStatus>(["Annulé", "Commandé"])("removes an order that is %s and leaves the stock", async (statut) => {
    seed({ medications: [AMOX], purchaseOrders: [order("o1", statut, [{ nom: "Amoxicilline 1g", quantiteUnites: 5 }]), order("o2", "Reçu")] });
    await expect(ClinicApi.deletePurchaseOrder("o1")).resolves.toBe(true);
    expect(stored().purchaseOrders.map((found) => found.id)).toEqual(["o2"]);
    expect(stored().medications.map((medication) => medication.stock)).toEqual([AMOX.stock]);
  });

  test("an unknown id answers true, changes no record and still writes", async () => {
    seed({ purchaseOrders: [order("o1", "Commandé")] });
    await expect(ClinicApi.deletePurchaseOrder("zz")).resolves.toBe(true);
    expect(stored().purchaseOrders.map((found) => found.id)).toEqual(["o1"]);
  });
});
