import { describe, expect, test } from "vitest";
import { ClinicApi } from "../clinicApi";
import { sampleMedications } from "../document/defaults";
import type { Medication } from "../document/model";
import { todayIso } from "../document/rules";
import { expectRefusedWithoutWrite, seed, stored } from "./operations.testkit";

const medication = (id: string, nom: string, categorie: string, more: Partial<Medication> = {}): Medication => ({
  id,
  nom,
  categorie,
  stock: 10,
  uniteStock: "boîte",
  uniteVente: "comprimé",
  unitesParConditionnement: 10,
  prixAchat: 100,
  prixVente: 200,
  dateExpiration: "",
  ...more,
});

describe("getMedications", () => {
  test("orders by category, then by name, and makes sure of the unit defaults", async () => {
    seed({
      medications: [
        medication("m1", "Zinc", "Vitamine"),
        { ...medication("m2", "Ibuprofène", "Antalgique"), uniteStock: "  ", unitesParConditionnement: 0 },
        medication("m3", "éfferalgan", "Antalgique"),
        medication("m4", "Amoxicilline", "Antibiotique"),
      ],
    });
    const list = await ClinicApi.getMedications();
    expect(list.map((found) => found.id)).toEqual(["m3", "m2", "m4", "m1"]);
    expect(list[1]).toMatchObject({ uniteStock: "unité", unitesParConditionnement: 1 });
  });

  test("shows the two samples while none is stored", async () => {
    seed({ medications: [] });
    expect((await ClinicApi.getMedications()).map((found) => found.id)).toEqual(["med1", "med2"]);
  });
});

describe("addMedication", () => {
  test("puts the new medication first and logs its initial stock as one entry", async () => {
    seed({ medications: [medication("m1", "Zinc", "Vitamine")], stockMovements: [] });
    const added = await ClinicApi.addMedication({
      nom: "  Doliprane ",
      typeMedicament: " ",
      categorie: " Antalgique ",
      traitementDe: " Douleur ",
      stock: 40,
      uniteStock: " plaquette ",
      unitesParConditionnement: 0,
      prixAchat: 300,
      prixVente: -5,
      dateExpiration: "2027-01-31",
    });
    const today = todayIso();
    expect(added).toEqual({
      id: added.id,
      nom: "Doliprane",
      categorie: "Antalgique",
      typeMedicament: "Antalgique",
      traitementDe: "Douleur",
      stock: 40,
      uniteStock: "plaquette",
      uniteVente: "unité",
      unitesParConditionnement: 1,
      prixAchat: 300,
      prixVente: 0,
      dateExpiration: "2027-01-31",
      lastStockUpdate: today,
    });
    expect(Object.keys(added)).toEqual([
      "id", "nom", "categorie", "typeMedicament", "traitementDe", "stock", "uniteStock", "uniteVente",
      "unitesParConditionnement", "prixAchat", "prixVente", "dateExpiration", "lastStockUpdate",
    ]);
    const db = stored();
    expect(db.medications.map((found) => found.id)).toEqual([added.id, "m1"]);
    expect(db.stockMovements).toEqual([
      {
        id: db.stockMovements[0].id,
        medicationId: added.id,
        medicationNom: "Doliprane",
        date: today,
        type: "ENTREE",
        quantite: 40,
        stockApres: 40,
        source: "Création stock",
        observation: "Création du stock initial",
      },
    ]);
  });

  test("with no initial stock logs nothing and has the default category", async () => {
    seed({ stockMovements: [] });
    const added = await ClinicApi.addMedication({ nom: "Sérum", stock: 0 });
    expect(added).toMatchObject({ categorie: "Général", stock: 0, uniteStock: "unité", uniteVente: "unité" });
    expect("typeMedicament" in added).toBe(false);
    expect(stored().stockMovements).toEqual([]);
  });

  test("while none is stored, stores the new medication followed by the two samples", async () => {
    seed({ medications: [] });
    const added = await ClinicApi.addMedication({ nom: "Sérum" });
    expect(stored().medications).toEqual([added, ...sampleMedications]);
  });

  test("two medications may bear one name", async () => {
    seed({ medications: [medication("m1", "Zinc", "Vitamine")] });
    await ClinicApi.addMedication({ nom: "Zinc" });
    expect(stored().medications.filter((found) => found.nom === "Zinc")).toHaveLength(2);
  });

  test.each([["an empty name", ""], ["a blank name", "   "], ["no name", undefined]])("refuses %s and writes nothing", async (_case, nom) => {
    seed({});
    await expectRefusedWithoutWrite(() => ClinicApi.addMedication({ nom } as never), "Veuillez saisir le nom du médicament.");
  });
});

describe("updateMedicationStock", () => {
  test("adds the units, stamps the day and logs a manual entry first", async () => {
    seed({
      medications: [medication("m1", "Zinc", "Vitamine", { stock: 7 })],
      stockMovements: [{ id: "old", medicationId: "m1", date: todayIso(), quantite: 7, stockApres: 7 }],
    });
    const updated = await ClinicApi.updateMedicationStock("m1", 30);
    expect(updated).toMatchObject({ stock: 37, lastStockUpdate: todayIso() });
    const [movement, older] = stored().stockMovements;
    expect(movement).toMatchObject({ medicationId: "m1", medicationNom: "Zinc", type: "ENTREE", quantite: 30, stockApres: 37, source: "Ajustement manuel", observation: "Ajout manuel de stock" });
    expect("patientNom" in movement).toBe(false);
    expect(older.id).toBe("old");
  });

  test("of two medications stored under one id, adds to the one chosen only", async () => {
    seed({ medications: [medication("m1", "Zinc", "Vitamine", { stock: 7 }), medication("m1", "Fer", "Vitamine", { stock: 3 })] });
    const iron = (await ClinicApi.getMedications()).find((found) => found.nom === "Fer")!;
    expect(iron.id).toBe("m1-2");
    await ClinicApi.updateMedicationStock(iron.id, 5);
    expect(stored().medications.map((found) => [found.id, found.nom, found.stock])).toEqual([
      ["m1", "Zinc", 7],
      ["m1-2", "Fer", 8],
    ]);
  });

  test.each([
    ["an unknown medication", "zz", 5, "Médicament introuvable."],
    ["0 units", "m1", 0, "Veuillez saisir le nombre à ajouter."],
    ["a negative number", "m1", -4, "Veuillez saisir le nombre à ajouter."],
    ["a text that is no number", "m1", "dix", "Veuillez saisir le nombre à ajouter."],
  ])("refuses %s and writes nothing", async (_case, id, units, message) => {
    seed({ medications: [medication("m1", "Zinc", "Vitamine")] });
    await expectRefusedWithoutWrite(() => ClinicApi.updateMedicationStock(id, units), message);
  });
});

describe("deleteMedication", () => {
  test("removes the medication and keeps its movements", async () => {
    seed({
      medications: [medication("m1", "Zinc", "Vitamine"), medication("m2", "Fer", "Vitamine")],
      stockMovements: [{ id: "mv", medicationId: "m1", date: "2026-01-01" }],
    });
    await expect(ClinicApi.deleteMedication("m1")).resolves.toBe(true);
    expect(stored().medications.map((found) => found.id)).toEqual(["m2"]);
    expect(stored().stockMovements.map((movement) => movement.id)).toEqual(["mv"]);
  });

  test("after the last deletion the samples come back at the next read", async () => {
    seed({ medications: [medication("m1", "Zinc", "Vitamine")] });
    await ClinicApi.deleteMedication("m1");
    expect(stored().medications).toEqual([]);
    expect((await ClinicApi.getMedications()).map((found) => found.id)).toEqual(["med1", "med2"]);
  });

  test("adding one, then deleting it and both samples shows only the samples", async () => {
    seed({ medications: [] });
    const added = await ClinicApi.addMedication({ nom: "Sérum" });
    for (const id of [added.id, "med1", "med2"]) await ClinicApi.deleteMedication(id);
    expect((await ClinicApi.getMedications()).map((found) => found.id).sort()).toEqual(["med1", "med2"]);
  });

  test("refuses an unknown medication and writes nothing", async () => {
    seed({ medications: [medication("m1", "Zinc", "Vitamine")] });
    await expectRefusedWithoutWrite(() => ClinicApi.deleteMedication("zz"), "Médicament introuvable.");
  });
});

describe("getStockMovements", () => {
  test("lists the newest date first, stored order within a day", async () => {
    seed({
      stockMovements: [
        { id: "a", date: "2026-01-01" },
        { id: "b", date: "2026-02-01" },
        { id: "c", date: "2026-01-01" },
      ],
    });
    expect((await ClinicApi.getStockMovements()).map((movement) => movement.id)).toEqual(["b", "a", "c"]);
  });
});
