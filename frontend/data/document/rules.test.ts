import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  ageFromBirthDate,
  buildPaymentRecord,
  checkMobileMoneyReference,
  computeBmi,
  newId,
  normalizeIdentity,
  normalizePlannedDates,
  parseJsonOr,
  patientNameById,
  paymentStatus,
  todayIso,
} from "./rules";
import { normalizePatient } from "./normalizers";

const MOBILE_MONEY = "Veuillez saisir la référence du paiement Mobile Money.";

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("todayIso and ageFromBirthDate", () => {
  it("gives the UTC date", () => {
    vi.setSystemTime(new Date("2024-12-31T23:59:59Z"));
    expect(todayIso()).toBe("2024-12-31");
  });

  // A birth on 29 February counts its new year on 1 March in other years.
  it.each([
    ["2023-02-28T12:00:00", 22],
    ["2023-03-01T12:00:00", 23],
    ["2024-02-28T12:00:00", 23],
    ["2024-02-29T12:00:00", 24],
  ])("29 February 2000 on %s is %i", (now, age) => {
    vi.setSystemTime(new Date(now));
    expect(ageFromBirthDate("2000-02-29")).toBe(age);
  });

  it.each([
    [undefined, 0],
    ["", 0],
    ["n'importe quoi", 0],
    ["2025-01-01", 0],
    ["1990-06-15", 34],
    ["1990-06-16", 33],
  ])("age of %j on 15 June 2024 is %i", (birth, age) => {
    vi.setSystemTime(new Date("2024-06-15T12:00:00"));
    expect(ageFromBirthDate(birth)).toBe(age);
  });
});

describe("computeBmi", () => {
  it.each([
    [70, 175, 22.86],
    [80, 180, 24.69],
    // 50 / 1.6² = 19.53125: rounds half up to the cent.
    [50, 160, 19.53],
    [0, 175, 0],
    [70, 0, 0],
    [70, undefined, 0],
    [70, -10, 0],
  ])("%s kg and %s cm give %s", (weight, height, bmi) => {
    expect(computeBmi(weight, height)).toBe(bmi);
  });
});

describe("normalizePlannedDates", () => {
  it.each([
    ["2024-05-10; 2024-04-01,\n", ["2024-04-01", "2024-05-10"]],
    [[" 2024-05-10 ", "", "2024-04-01"], ["2024-04-01", "2024-05-10"]],
    [["2024-04-01", "2024-04-01"], ["2024-04-01", "2024-04-01"]],
    ["2024-03-01\r\n2024-02-01", ["2024-02-01", "2024-03-01"]],
    [[20240101, null], ["20240101"]],
    [undefined, []],
    [{ a: "2024-01-01" }, []],
    [42, []],
  ])("%j gives %j", (value, dates) => {
    expect(normalizePlannedDates(value)).toEqual(dates);
  });
});

describe("paymentStatus", () => {
  it.each([
    [0, 0, "Payé"],
    [100, 100, "Payé"],
    [100, 150, "Payé"],
    [100, 40, "Échelonné"],
    [100, 0, "Dette"],
  ])("due %i, paid %i: %s", (due, paid, status) => {
    expect(paymentStatus(due, paid)).toBe(status);
  });
});

describe("small helpers", () => {
  it("parseJsonOr falls back on missing, empty or broken text", () => {
    expect(parseJsonOr(undefined, "f")).toBe("f");
    expect(parseJsonOr("", "f")).toBe("f");
    expect(parseJsonOr("{broken", "f")).toBe("f");
    expect(parseJsonOr("null", "f")).toBeNull();
    expect(parseJsonOr('{"a":1}', "f")).toEqual({ a: 1 });
  });

  it.each([
    ["  ÉLODIE Ràkotò  ", "elodie rakoto"],
    ["İ", "i"],
    // Plain ASCII, and blanks of either kind around it.
    ["\tRAKOTO  Jean\n", "rakoto  jean"],
    ["\u00a0Soa\u00a0", "soa"],
    ["", ""],
  ])("normalizeIdentity lowers, strips accents and trims: %j", (text, identity) => {
    expect(normalizeIdentity(text)).toBe(identity);
  });

  it("newId is up to eight base-36 characters", () => {
    for (let i = 0; i < 50; i++) expect(newId()).toMatch(/^[0-9a-z]{1,8}$/);
    vi.spyOn(Math, "random").mockReturnValue(0.5);
    expect(newId()).toBe("i");
  });

  it("patientNameById joins nom and prenom", () => {
    const patients = [normalizePatient({ id: "a", nom: "Rabe", prenom: "" }), normalizePatient({ id: "b", nom: "X", prenom: "Y" })];
    expect(patientNameById("a", patients)).toBe("Rabe");
    expect(patientNameById("b", patients)).toBe("X Y");
    expect(patientNameById("c", patients)).toBe("");
    expect(patientNameById(undefined, patients)).toBe("");
  });
});

describe("checkMobileMoneyReference", () => {
  it.each([
    ["Mobile Money", 100, "  ", true],
    ["Mobile Money", 100, undefined, true],
    ["Mobile Money", 100, "REF", false],
    ["Mobile Money", 0, "", false],
    ["Cash", 100, "", false],
    ["mobile money", 100, "", false],
    ["Mobile Money", 100, 12345, false],
    ["Mobile Money", 100, null, true],
  ])("%s of %i with reference %j fails: %s", (method, amount, reference, fails) => {
    const check = () => checkMobileMoneyReference(method, amount, reference);
    if (fails) expect(check).toThrow(MOBILE_MONEY);
    else expect(check).not.toThrow();
  });
});

describe("buildPaymentRecord", () => {
  beforeEach(() => vi.setSystemTime(new Date("2024-06-15T12:00:00Z")));

  it("builds the record and its first payment in stored order", () => {
    const record = buildPaymentRecord({
      patientNom: "  Luc ", consultationId: "c1", montantDu: 5000, montantPaye: 2000, methodePaiement: "Mobile Money",
      referencePaiement: " MM-1 ", datesPrevues: "2024-08-01;2024-07-01", observations: "  ", origine: "Consultation",
    });
    expect(record).toEqual({
      id: record.id, consultationId: "c1", patientNom: "Luc", dateCreation: "2024-06-15", montantDu: 5000, montantPaye: 2000,
      montantRestant: 3000, statut: "Échelonné", datesPrevues: ["2024-07-01", "2024-08-01"],
      paiements: [{ id: record.paiements[0].id, datePaiement: "2024-06-15", montant: 2000, methodePaiement: "Mobile Money", referencePaiement: "MM-1", note: "Paiement initial" }],
      origine: "Consultation",
    });
    expect(Object.keys(record)).toEqual([
      "id", "consultationId", "patientNom", "dateCreation", "montantDu", "montantPaye", "montantRestant", "statut", "datesPrevues", "paiements", "origine",
    ]);
  });

  it.each([
    ["nothing paid", { patientNom: "", montantDu: 100 }, { patientNom: "Patient non renseigné", statut: "Dette", paiements: [], origine: "Caisse manuelle" }],
    ["negative amounts", { patientNom: "A", montantDu: -5, montantPaye: -2 }, { montantDu: 0, montantPaye: 0, statut: "Payé" }],
    ["overpaid", { patientNom: "A", montantDu: 100, montantPaye: 150 }, { montantRestant: 0, statut: "Payé" }],
    ["payment date", { patientNom: "A", montantPaye: 10, dateCreation: "2024-01-01", datePaiement: "2024-01-05" }, { dateCreation: "2024-01-01" }],
  ])("%s", (_name, input, expected) => {
    expect(buildPaymentRecord(input)).toMatchObject(expected);
  });

  it("dates the first payment by the payment date, else the creation date", () => {
    expect(buildPaymentRecord({ patientNom: "A", montantPaye: 10, dateCreation: "2024-01-01" }).paiements[0].datePaiement).toBe("2024-01-01");
    expect(buildPaymentRecord({ patientNom: "A", montantPaye: 10, datePaiement: "2024-01-05" }).paiements[0]).toMatchObject({ datePaiement: "2024-01-05", methodePaiement: "Cash" });
  });

  it("refuses a Mobile Money payment without its reference", () => {
    expect(() => buildPaymentRecord({ patientNom: "A", montantPaye: 10, methodePaiement: "Mobile Money", referencePaiement: " " })).toThrow(MOBILE_MONEY);
  });
});
