import { describe, expect, test } from "vitest";
import { ClinicApi } from "../clinicApi";
import { defaultSettings } from "../document/defaults";
import type { InvoiceItem } from "../document/model";
import { todayIso } from "../document/rules";
import { dayFromToday, expectRefusedWithoutWrite, medication, seed, stored } from "./operations.testkit";

const item = (medicationId: string, quantite: number, total: number, nom = `Article ${medicationId}`): InvoiceItem => ({
  medicationId,
  nom,
  quantite,
  prixVente: 500,
  total,
});

const seedShop = (more: Record<string, unknown> = {}) =>
  seed({ medications: [medication("para", "Paracétamol", 10), medication("amox", "Amoxicilline", 4)], stockMovements: [], invoices: [], payments: [], ...more });

const record = (id: string, montantDu: number, montantPaye: number, more: Record<string, unknown> = {}) => ({
  id,
  patientNom: `Client ${id}`,
  dateCreation: "2026-01-01",
  montantDu,
  paiements: montantPaye > 0 ? [{ id: `${id}-e`, datePaiement: "2026-01-01", montant: montantPaye }] : [],
  ...more,
});

describe("createFlashSale", () => {
  test.each([
    ["paid in full", 3000, "Payé", "Payé", 1, 0],
    ["partly paid", 1000, "Non Payé", "Échelonné", 1, 2000],
    ["paid nothing", 0, "Non Payé", "Dette", 0, 3000],
  ])("a basket %s", async (_case, montantPaye, invoiceStatus, recordStatus, entries, remaining) => {
    seedShop();
    const { invoice, paymentRecord } = await ClinicApi.createFlashSale({
      items: [item("para", 4, 2000), item("amox", 2, 1000)],
      montantPaye,
    });
    expect(invoice.statut).toBe(invoiceStatus);
    expect(paymentRecord).toMatchObject({ statut: recordStatus, montantDu: 3000, montantPaye, montantRestant: remaining, origine: "Vente flash" });
    expect(paymentRecord.paiements).toHaveLength(entries);
    if (entries) expect(paymentRecord.paiements[0]).toMatchObject({ montant: montantPaye, note: "Paiement initial", datePaiement: todayIso() });
  });

  test("a basket that adds up to 0, paid nothing, is paid", async () => {
    seedShop();
    const { invoice, paymentRecord } = await ClinicApi.createFlashSale({ items: [item("para", 1, 0)] });
    expect([invoice.statut, paymentRecord.statut]).toEqual(["Payé", "Payé"]);
  });

  test("writes the invoice and its record first, linked, and lowers the stocks without a movement", async () => {
    seedShop({ invoices: [{ id: "old", date: todayIso() }], payments: [record("old", 10, 0, { dateCreation: todayIso() })] });
    const items = [item("para", 4, 2000), { ...item("amox", 4, 1000), uniteVente: "gélule" }];
    const { invoice, paymentRecord } = await ClinicApi.createFlashSale({ items, patientId: "p1", patientNom: "   ", montantPaye: 3000 });
    expect(invoice).toEqual({
      id: invoice.id,
      patientId: "p1",
      patientNom: "Client comptoir",
      date: todayIso(),
      montantConsultation: 0,
      montantMedicaments: 3000,
      total: 3000,
      statut: "Payé",
      items,
      cabinetSnapshot: { ...defaultSettings },
      paymentRecordId: paymentRecord.id,
    });
    expect(Object.keys(invoice)).toEqual([
      "id", "patientId", "patientNom", "date", "montantConsultation", "montantMedicaments", "total", "statut", "items", "cabinetSnapshot", "paymentRecordId",
    ]);
    expect(paymentRecord).toMatchObject({ invoiceId: invoice.id, patientNom: "Client comptoir", observations: "Vente flash médicaments" });

    const db = stored();
    expect(db.invoices.map((found) => found.id)).toEqual([invoice.id, "old"]);
    expect(db.payments.map((found) => found.id)).toEqual([paymentRecord.id, "old"]);
    expect(db.medications.map((found) => [found.stock, found.lastStockUpdate])).toEqual([
      [6, "2025-05-05"],
      [0, "2025-05-05"],
    ]);
    expect(db.stockMovements).toEqual([]);
  });

  test("keeps the caller's date, payment date, planned dates and note", async () => {
    seedShop();
    const { invoice, paymentRecord } = await ClinicApi.createFlashSale({
      items: [item("para", 1, 1000)],
      patientNom: " Rabe ",
      date: "2026-02-02",
      montantPaye: 400,
      methodePaiement: "Mobile Money",
      referencePaiement: " MVOLA-77 ",
      datePaiement: "2026-02-03",
      datesPrevues: "2026-03-01;2026-02-15",
      observations: "Reste à la fin du mois",
    });
    expect(invoice).toMatchObject({ patientNom: "Rabe", date: "2026-02-02" });
    expect(paymentRecord).toMatchObject({
      dateCreation: "2026-02-02",
      datesPrevues: ["2026-02-15", "2026-03-01"],
      observations: "Reste à la fin du mois",
      paiements: [{ id: paymentRecord.paiements[0].id, datePaiement: "2026-02-03", montant: 400, methodePaiement: "Mobile Money", referencePaiement: "MVOLA-77", note: "Paiement initial" }],
    });
  });

  test("two items of one medication pass when each fits the stock alone; the stock stops at 0", async () => {
    seedShop();
    await ClinicApi.createFlashSale({ items: [item("para", 6, 3000), item("para", 6, 3000)] });
    expect(stored().medications[0].stock).toBe(0);
  });

  test("a Mobile Money sale with nothing paid needs no reference", async () => {
    seedShop();
    const { paymentRecord } = await ClinicApi.createFlashSale({ items: [item("para", 1, 500)], methodePaiement: "Mobile Money" });
    expect(paymentRecord.statut).toBe("Dette");
  });

  test.each([
    ["an empty basket", { items: [] }, "Le panier est vide."],
    ["a missing basket", {}, "Le panier est vide."],
    ["an unknown medication", { items: [item("para", 1, 500), item("gone", 1, 500, "Sirop")] }, "Médicament introuvable : Sirop"],
    ["more than the stock", { items: [item("amox", 5, 500)], montantPaye: 9999 }, "Stock insuffisant pour Amoxicilline."],
    ["more paid than the total", { items: [item("para", 1, 500)], montantPaye: 501 }, "Le montant payé ne peut pas dépasser le total."],
    [
      "Mobile Money without a reference",
      { items: [item("para", 1, 500)], montantPaye: 500, methodePaiement: "Mobile Money", referencePaiement: "  " },
      "Veuillez saisir la référence du paiement Mobile Money.",
    ],
  ])("refuses %s and writes nothing", async (_case, input, message) => {
    seedShop();
    await expectRefusedWithoutWrite(() => ClinicApi.createFlashSale(input), message);
  });
});

describe("createPaymentRecord", () => {
  test("opens a record by hand, first in the list, dated today", async () => {
    seed({ payments: [record("old", 100, 0, { dateCreation: todayIso() })] });
    const created = await ClinicApi.createPaymentRecord({ patientNom: "Rabe", montantDu: 5000, montantPaye: 2000, datesPrevues: ["2026-05-01"] });
    expect(created).toMatchObject({ dateCreation: todayIso(), origine: "Caisse manuelle", statut: "Échelonné", montantRestant: 3000, datesPrevues: ["2026-05-01"] });
    expect("consultationId" in created || "invoiceId" in created).toBe(false);
    expect(stored().payments.map((found) => found.id)).toEqual([created.id, "old"]);
  });

  test("more paid than due is paid with nothing remaining", async () => {
    seed({});
    const created = await ClinicApi.createPaymentRecord({ patientNom: "Rabe", montantDu: 1000, montantPaye: 1500 });
    expect(created).toMatchObject({ statut: "Payé", montantPaye: 1500, montantRestant: 0 });
  });

  test("refuses Mobile Money without a reference and writes nothing", async () => {
    seed({});
    await expectRefusedWithoutWrite(
      () => ClinicApi.createPaymentRecord({ patientNom: "Rabe", montantDu: 1000, montantPaye: 500, methodePaiement: "Mobile Money" }),
      "Veuillez saisir la référence du paiement Mobile Money.",
    );
  });
});

describe("addPaymentToRecord", () => {
  test("payments up to the remainder make a counter sale's record and invoice paid; one more is refused", async () => {
    seedShop();
    const { paymentRecord } = await ClinicApi.createFlashSale({ items: [item("para", 2, 1000)], montantPaye: 200 });

    const partial = await ClinicApi.addPaymentToRecord(paymentRecord.id, { montant: 300, note: "  " });
    expect(partial).toMatchObject({ montantPaye: 500, montantRestant: 500, statut: "Échelonné" });
    expect(stored().invoices[0].statut).toBe("Non Payé");

    const paid = await ClinicApi.addPaymentToRecord(paymentRecord.id, { montant: 500, datePaiement: "2026-06-06", methodePaiement: "Mobile Money", referencePaiement: " R1 ", note: " solde " });
    expect(paid).toMatchObject({ montantPaye: 1000, montantRestant: 0, statut: "Payé" });
    expect(paid.paiements.at(-1)).toEqual({ id: paid.paiements.at(-1)?.id, datePaiement: "2026-06-06", montant: 500, methodePaiement: "Mobile Money", referencePaiement: "R1", note: "solde" });
    expect(paid.paiements.map((entry) => entry.montant)).toEqual([200, 300, 500]);
    // The new entry is stored as built, amount before date; the read puts earlier ones in read order.
    expect(stored().payments[0].paiements.map((entry) => Object.keys(entry))).toEqual([
      ["id", "datePaiement", "montant", "methodePaiement", "note"],
      ["id", "datePaiement", "montant", "methodePaiement"],
      ["id", "montant", "datePaiement", "methodePaiement", "referencePaiement", "note"],
    ]);
    expect(stored().invoices[0].statut).toBe("Payé");

    await expectRefusedWithoutWrite(() => ClinicApi.addPaymentToRecord(paymentRecord.id, { montant: 1 }), "Le montant payé dépasse le montant restant.");
  });

  test("an entry without a method or date reads as Cash of today", async () => {
    seed({ payments: [record("r1", 1000, 0)] });
    await ClinicApi.addPaymentToRecord("r1", { montant: 100 });
    expect(Object.keys(stored().payments[0].paiements[0])).toEqual(["id", "montant", "datePaiement"]);
    expect((await ClinicApi.getPaymentRecords())[0].paiements[0]).toMatchObject({ methodePaiement: "Cash", datePaiement: todayIso() });
  });

  test("a record of a consultation changes no invoice", async () => {
    seed({ payments: [record("r1", 1000, 0, { consultationId: "c1" })], invoices: [{ id: "i1", statut: "Non Payé", paymentRecordId: "r9" }] });
    await ClinicApi.addPaymentToRecord("r1", { montant: 1000 });
    expect(stored().invoices[0].statut).toBe("Non Payé");
  });

  test.each([
    ["a list", ["2026-09-01", " 2026-08-01 "], ["2026-08-01", "2026-09-01"]],
    ["an empty list", [], []],
    ["a text", "2026-07-02,2026-07-01", ["2026-07-01", "2026-07-02"]],
    ["nothing", undefined, ["2026-05-05"]],
    ["an empty text", "", ["2026-05-05"]],
  ])("planned dates given as %s", async (_case, datesPrevues, expected) => {
    seed({ payments: [record("r1", 1000, 0, { datesPrevues: ["2026-05-05"] })] });
    const updated = await ClinicApi.addPaymentToRecord("r1", { montant: 100, datesPrevues });
    expect(updated.datesPrevues).toEqual(expected);
  });

  test.each([
    ["an unknown record", "zz", { montant: 100 }, "Dossier de paiement introuvable."],
    ["an amount of 0", "r1", { montant: 0 }, "Veuillez saisir un montant payé valide."],
    ["a negative amount", "r1", { montant: -5 }, "Veuillez saisir un montant payé valide."],
    ["an amount that is no number", "r1", { montant: "cent" }, "Veuillez saisir un montant payé valide."],
    ["more than remains", "r1", { montant: 801 }, "Le montant payé dépasse le montant restant."],
    ["Mobile Money without a reference", "r1", { montant: 100, methodePaiement: "Mobile Money" }, "Veuillez saisir la référence du paiement Mobile Money."],
  ])("refuses %s and writes nothing", async (_case, id, payment, message) => {
    seed({ payments: [record("r1", 1000, 200)] });
    await expectRefusedWithoutWrite(() => ClinicApi.addPaymentToRecord(id, payment as never), message);
  });
});

describe("deletePaymentRecord", () => {
  test("removes the record and leaves the invoice that names it", async () => {
    seedShop();
    const { invoice, paymentRecord } = await ClinicApi.createFlashSale({ items: [item("para", 1, 500)] });
    await expect(ClinicApi.deletePaymentRecord(paymentRecord.id)).resolves.toBe(true);
    await expect(ClinicApi.deletePaymentRecord("zz")).resolves.toBe(true);
    expect(stored().payments).toEqual([]);
    expect(stored().invoices).toEqual([expect.objectContaining({ id: invoice.id, paymentRecordId: paymentRecord.id })]);
  });
});

describe("getDuePaymentAlerts", () => {
  test("alerts for planned days up to today of records with something remaining, oldest first", async () => {
    const [yesterday, today, tomorrow] = [dayFromToday(-1), dayFromToday(0), dayFromToday(1)];
    seed({
      payments: [
        record("older", 1000, 400, { dateCreation: "2026-01-01", datesPrevues: [today, "2020-02-02"] }),
        record("newer", 500, 0, { dateCreation: "2026-02-01", datesPrevues: [tomorrow, today, yesterday] }),
        record("paid", 500, 500, { dateCreation: "2026-03-01", datesPrevues: [yesterday] }),
      ],
    });
    expect(await ClinicApi.getDuePaymentAlerts()).toEqual([
      { id: "older-2020-02-02", patientNom: "Client older", montantRestant: 600, datePrevue: "2020-02-02" },
      { id: `newer-${yesterday}`, patientNom: "Client newer", montantRestant: 500, datePrevue: yesterday },
      { id: `newer-${today}`, patientNom: "Client newer", montantRestant: 500, datePrevue: today },
      { id: `older-${today}`, patientNom: "Client older", montantRestant: 600, datePrevue: today },
    ]);
  });
});

describe("getStats", () => {
  test("counts patients, today's appointments of both kinds, open records and today's takings", async () => {
    const today = todayIso();
    seed({
      patients: [{ id: "p1" }, { id: "p2" }],
      appointments: [
        { id: "a1", date: today, heure: "09:00", type: "premier" },
        { id: "a2", date: today, heure: "10:00", type: "suivi" },
        { id: "a3", date: dayFromToday(1), heure: "10:00" },
      ],
      payments: [
        record("r1", 1000, 300, { dateCreation: today }),
        record("r2", 1000, 1000, { dateCreation: today }),
        record("r3", 1000, 700, { dateCreation: dayFromToday(-1) }),
      ],
    });
    expect(await ClinicApi.getStats()).toEqual({
      totalPatients: 2,
      todayAppts: 2,
      duePayments: 2,
      revenueToday: 1300,
      settings: { ...defaultSettings },
    });
  });
});
