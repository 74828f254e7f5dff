import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ClinicDatabase } from "../document/model";
import { defaultSettings, sampleMedications } from "../document/defaults";
import { readDatabase, readSettings, writeDatabase } from "./database";
import { resetStoreForTests } from "./store";

const TODAY = "2024-06-15";
const DB_KEY = "tessaroune_db_v3_offline";
const SETTINGS_KEY = "tessaroune_settings_v2";

const store = (db: unknown) => localStorage.setItem(DB_KEY, JSON.stringify(db));
const stored = () => JSON.parse(localStorage.getItem(DB_KEY)!) as ClinicDatabase;

beforeEach(() => {
  resetStoreForTests();
  vi.useFakeTimers();
  vi.setSystemTime(new Date(`${TODAY}T12:00:00Z`));
});
afterEach(() => vi.useRealTimers());

describe("readDatabase", () => {
  it("reads {} as default settings, empty collections and the two sample medications", () => {
    store({});
    const db = readDatabase();
    expect(db).toEqual({
      settings: defaultSettings,
      patients: [],
      appointments: [],
      consultations: [],
      medications: sampleMedications,
      suppliers: [],
      purchaseOrders: [],
      stockMovements: [],
      invoices: [],
      payments: [],
    });
    expect(Object.keys(db)).toEqual([
      "settings", "patients", "appointments", "consultations", "medications", "suppliers", "purchaseOrders", "stockMovements", "invoices", "payments",
    ]);
  });

  it("starts from the default document when browser storage holds nothing usable", () => {
    localStorage.setItem(DB_KEY, "{cassé");
    expect(readDatabase().appointments.map((appointment) => appointment.patientNom)).toEqual(["Nomeny Luc"]);
    localStorage.setItem("tessaroune_db_v2", JSON.stringify({ patients: [{ id: "v2" }] }));
    expect(readDatabase().patients.map((patient) => patient.id)).toEqual(["v2"]);
  });

  it.each([[5], ["texte"], [[1, 2]], [null]])("reads a stored database %j that is no object as missing", (value) => {
    localStorage.setItem(DB_KEY, JSON.stringify(value));
    const db = readDatabase();
    expect(db.settings).toEqual(defaultSettings);
    expect(db.medications).toHaveLength(2);
  });

  it("brings the samples back while no medication is stored, and stores them at the next write", () => {
    store({ medications: [] });
    const db = readDatabase();
    expect(db.medications).toEqual(sampleMedications);
    db.medications.unshift({ ...db.medications[0], id: "new", nom: "Ibuprofène" });
    writeDatabase(db);
    expect(stored().medications.map((medication) => medication.id)).toEqual(["new", "med1", "med2"]);

    const next = readDatabase();
    next.medications = next.medications.filter((medication) => medication.id === "new");
    writeDatabase(next);
    expect(readDatabase().medications.map((medication) => medication.id)).toEqual(["new"]);
  });

  it("sorts with stable sorts, keeping the stored order among equals", () => {
    store({
      appointments: [
        { id: "a", date: "2024-06-02", heure: "10:00" },
        { id: "b", date: "2024-06-01", heure: "09:00" },
        { id: "c", date: "2024-06-02", heure: "10:00" },
        { id: "d", date: "2024-06-02", heure: "08:30" },
      ],
      consultations: [{ id: "1", date: "2024-01-01" }, { id: "2", date: "2024-03-01" }, { id: "3", date: "2024-01-01" }, { id: "4", date: "2024-03-01" }],
      payments: [{ id: "x", dateCreation: "2023-01-01" }, { id: "y", date: "2024-01-01" }],
      stockMovements: [{ id: "m1", date: "2024-01-01" }, { id: "m2", date: "2024-01-02" }, { id: "m3", date: "2024-01-02" }],
      patients: [{ id: "z", nom: "Zo" }, { id: "a", nom: "Ando" }],
    });
    const db = readDatabase();
    expect(db.appointments.map((appointment) => appointment.id)).toEqual(["b", "d", "a", "c"]);
    expect(db.consultations.map((consultation) => consultation.id)).toEqual(["2", "4", "1", "3"]);
    expect(db.payments.map((payment) => payment.id)).toEqual(["y", "x"]);
    expect(db.stockMovements.map((movement) => movement.id)).toEqual(["m2", "m3", "m1"]);
    expect(db.patients.map((patient) => patient.id)).toEqual(["z", "a"]);
  });

  it("resolves names against the patients and suppliers of the same read", () => {
    store({
      patients: [{ id: "p1", nom: " Rabe ", prenom: "Soa" }],
      suppliers: [{ id: "s1", name: "Pharma" }],
      appointments: [{ patientId: "p1" }],
      consultations: [{ patientId: "p1" }],
      purchaseOrders: [{ fournisseurId: "s1" }],
    });
    const db = readDatabase();
    expect(db.appointments[0].patientNom).toBe("Rabe Soa");
    expect(db.consultations[0].patientNom).toBe("Rabe Soa");
    expect(db.purchaseOrders[0].fournisseurNom).toBe("Pharma");
  });

  it("carries unknown keys after the ten, untouched, and leaves out a missing sample appointment", () => {
    store({ zFuture: { a: [1] }, settings: { cabinetNom: "A" }, version: 3 });
    const db = readDatabase() as unknown as Record<string, unknown>;
    expect(Object.keys(db).slice(10)).toEqual(["zFuture", "version"]);
    expect(db.zFuture).toEqual({ a: [1] });
    expect(db.appointments).toEqual([]);
  });

  it("gives the caller lists of its own and records that cannot be changed in place", () => {
    store({ patients: [{ id: "p1", preuves: [{ id: "f1", nomFichier: "a.pdf" }] }], zExtra: { n: 1 } });
    const db = readDatabase();
    const changes: [string, () => void][] = [
      ["a record's field", () => void (db.patients[0].nom = "changé")],
      ["a nested record's field", () => void (db.patients[0].preuves[0].nomFichier = "changé")],
      ["a nested list", () => void db.patients[0].preuves.push(db.patients[0].preuves[0])],
      ["the settings", () => void (db.settings.cabinetNom = "changé")],
      ["an unknown key's value", () => void ((db as unknown as { zExtra: { n: number } }).zExtra.n = 2)],
    ];
    for (const [what, change] of changes) expect(change, what).toThrow(TypeError);
    db.patients.push({ ...db.patients[0], id: "p2" });
    db.appointments = [];
    expect(readDatabase().patients.map((patient) => patient.id)).toEqual(["p1"]);
    expect(readDatabase().patients[0].preuves[0].nomFichier).toBe("a.pdf");
    expect((stored() as unknown as { zExtra: { n: number } }).zExtra.n).toBe(1);
  });
});

describe("settings source in browser mode", () => {
  it("reads the settings key before the database's own settings", () => {
    store({ settings: { cabinetNom: "Du document" } });
    expect(readSettings().cabinetNom).toBe("Du document");
    localStorage.setItem(SETTINGS_KEY, JSON.stringify({ cabinetNom: "De la clé", extra: 1 }));
    expect(readSettings().cabinetNom).toBe("De la clé");
    expect(readDatabase().settings).not.toHaveProperty("extra");
  });

  it.each([['"texte"'], ["[1]"], ["{cassé"]])("falls back to the database's settings when the key holds %s", (text) => {
    store({ settings: { cabinetNom: "Du document" } });
    localStorage.setItem(SETTINGS_KEY, text);
    expect(readSettings().cabinetNom).toBe("Du document");
  });

  it("reads settings that are no object as defaults", () => {
    store({ settings: "n'importe quoi" });
    expect(readSettings()).toEqual(defaultSettings);
  });
});

describe("writeDatabase in browser mode", () => {
  it("stores the database and its settings as compact JSON, not read by the read rules again", () => {
    store({});
    const db = readDatabase();
    db.settings = { ...db.settings, cabinetNom: "" };
    writeDatabase(db);
    expect(localStorage.getItem(DB_KEY)).toBe(JSON.stringify(db));
    expect(localStorage.getItem(SETTINGS_KEY)).toBe(JSON.stringify(db.settings));
    expect(stored().settings.cabinetNom).toBe("");
    expect(readSettings().cabinetNom).toBe("");
  });

  it("keeps an id drawn at a read once a write has stored it", () => {
    store({ suppliers: [{ nom: "Sans id" }] });
    expect(readDatabase().suppliers[0].id).not.toBe(readDatabase().suppliers[0].id);
    const db = readDatabase();
    writeDatabase(db);
    expect(readDatabase().suppliers[0].id).toBe(db.suppliers[0].id);
  });

  it("lets a refusal of the storage reach the caller", () => {
    store({});
    const db = readDatabase();
    vi.spyOn(localStorage, "setItem").mockImplementation(() => {
      throw new DOMException("plein", "QuotaExceededError");
    });
    expect(() => writeDatabase(db)).toThrow("plein");
  });
});
