import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { findHostInvoke, hasHostBridge } from "./bridge";
import { ClinicApi } from "../clinicApi";
import { readDatabase, writeDatabase } from "./database";
import type { AppState, UserAccount } from "../document/model";
import { todayIso } from "../document/rules";
import { collectionNotList, MAX_NESTING, UNREADABLE_REASON } from "../document/storedText";
import { backupUnsavedMessage } from "../operations/settings";
import { browserUnreadableMessage } from "./browserStorage";
import {
  currentDatabase,
  ensureInitialized,
  isHostMode,
  isSaving,
  NOT_LOADED_MESSAGE,
  readSession,
  readUsers,
  resetStoreForTests,
  RESTORE_UNREADABLE_MESSAGE,
  settleSaves,
  snapshotState,
  startNotices,
  takeStartNotice,
  watchSaveFailure,
  watchSavesAwaited,
  writeSession,
  writeUsers,
} from "./store";
import { heldStateText } from "./store.testkit";
import { until } from "./until.testkit";

// The settings' read rule fails the next `failing.settings` times, as a rule
// that meets a value it cannot read would.
const failing = vi.hoisted(() => ({ settings: 0 }));
vi.mock("../document/normalizers", async (importOriginal) => {
  const rules = await importOriginal<typeof import("../document/normalizers")>();
  return {
    ...rules,
    normalizeSettings: (value: unknown) => {
      if (failing.settings > 0 && failing.settings--) throw new TypeError("Cannot convert object to primitive value");
      return rules.normalizeSettings(value);
    },
  };
});

/** A value, or a promise of one. */
type Answer = unknown;
type Handler = (command: string, args: Record<string, unknown>) => Answer;
interface Call {
  command: string;
  args: Record<string, unknown>;
}

/** Installs a fake shell whose answers come from the handler (a thrown text is a refusal); records every call. */
function installHost(
  handler: Handler,
  where: "__TESSAROUNE__" | "__TESSAROUNE_INTERNALS__" = "__TESSAROUNE__",
  textPieces?: boolean,
) {
  const calls: Call[] = [];
  window[where] = {
    invoke: async (command: string, args: Record<string, unknown>) => {
      calls.push({ command, args });
      return handler(command, args);
    },
    textPieces,
  };
  const commands = () => calls.map((call) => call.command);
  const saves = () => calls.filter((call) => call.command === "save_app_state").map((call) => JSON.parse(call.args.payload as string) as AppState);
  return { calls, commands, saves };
}

/**
 * A host that keeps the last saved text, as the state database does. With
 * `slow`, every save waits until the test answers it (`answerSave`), and
 * stores its text only then; `failSaves` makes the saves answered from then
 * on fail.
 */
function statefulHost(stored: string, options: { slow?: boolean; textPieces?: boolean } = {}) {
  let text = stored;
  let failure: string | undefined;
  const waiting: (() => void)[] = [];
  const host = installHost((command, args) => {
    if (command === "load_app_state") return text;
    if (command !== "save_app_state") return null;
    const store = () => {
      if (failure) throw failure;
      text = options.textPieces ? (args.payload as string[]).join("") : (args.payload as string);
      return null;
    };
    if (!options.slow) return store();
    return new Promise((resolve, reject) =>
      waiting.push(() => {
        try {
          resolve(store());
        } catch (error) {
          reject(error);
        }
      }),
    );
  }, "__TESSAROUNE__", options.textPieces);
  return {
    ...host,
    stored: () => text,
    storedState: () => JSON.parse(text) as AppState,
    failSaves: (text: string | undefined) => void (failure = text),
    /** Saves sent and not answered yet. */
    waiting: () => waiting.length,
    /** Waits for a save to reach the host (its text is built over several tasks), then answers the oldest one. */
    answerSave: async () => {
      await until(() => expect(waiting.length).toBeGreaterThan(0));
      waiting.shift()!();
    },
    /** Waits until `count` saves have reached the host and wait for their answer. */
    saveWaits: (count: number) => until(() => expect(waiting.length).toBe(count)),
  };
}

const emptyDocument = JSON.stringify({ db: { patients: [] }, users: [], session: null });

const account: UserAccount = {
  id: "u1", nomComplet: "Soa", username: "soa", passwordHash: "h1", question1: "q1", answer1Hash: "h2", question2: "q2", answer2Hash: "h3", createdAt: "2024-01-01",
};

/** One write of the practice's name. */
function rename(name: string): void {
  const db = readDatabase();
  db.settings = { ...db.settings, cabinetNom: name };
  writeDatabase(db);
}

/** A list nested `levels` deep, as text. */
const nested = (levels: number) => "[".repeat(levels) + "]".repeat(levels);

beforeEach(() => resetStoreForTests());
afterEach(async () => {
  failing.settings = 0;
  // A save still on its way goes to this test's host, not to the next test's.
  await settleSaves();
  delete window.__TESSAROUNE__;
  delete window.__TESSAROUNE_INTERNALS__;
  vi.restoreAllMocks();
});

describe("bridge lookup", () => {
  it("finds the public interface first, then the internal one", async () => {
    expect(hasHostBridge()).toBe(false);
    installHost(() => "internal", "__TESSAROUNE_INTERNALS__");
    expect(hasHostBridge()).toBe(true);
    await expect(findHostInvoke()!("x", {})).resolves.toBe("internal");
    installHost(() => "public");
    await expect(findHostInvoke()!("x", {})).resolves.toBe("public");
    window.__TESSAROUNE__ = { invoke: "not a function" };
    await expect(findHostInvoke()!("x", {})).resolves.toBe("internal");
  });
});

describe("first load", () => {
  it("adopts the default document on an empty host and saves it at once", async () => {
    const host = statefulHost("{}");
    await ensureInitialized();
    expect(isHostMode()).toBe(true);
    await settleSaves();
    expect(host.commands()).toEqual(["load_app_state", "save_app_state"]);
    expect(host.calls[0].args).toEqual({});
    const payload = host.calls[1].args.payload as string;
    expect(payload).not.toContain("\n");
    const saved = JSON.parse(payload) as AppState;
    expect(Object.keys(saved)).toEqual(["db", "users", "session"]);
    expect(saved.users).toEqual([]);
    expect(saved.session).toBeNull();
    expect(saved.db.appointments).toEqual([{ id: "1", patientNom: "Nomeny Luc", date: todayIso(), heure: "09:00", type: "premier" }]);
    expect(saved.db.medications.map((medication) => medication.id)).toEqual(["med1", "med2"]);
    expect(takeStartNotice()).toBe("");
  });

  it.each([[""], ["{}"], [null], ["\uFEFF{}"]])("reads the answer %j as nothing stored yet", async (answer) => {
    const host = installHost((command) => (command === "load_app_state" ? answer : null));
    await ensureInitialized();
    await settleSaves();
    expect(host.commands()).toEqual(["load_app_state", "save_app_state"]);
  });

  it("carries browser-only data, accounts and the signed-in id into the host", async () => {
    localStorage.setItem("tessaroune_db_v3_offline", JSON.stringify({ patients: [{ id: "p1", nom: "Rabe" }] }));
    localStorage.setItem("tessaroune_users_v1", JSON.stringify([account]));
    localStorage.setItem("tessaroune_current_user_v1", "u1");
    const host = statefulHost("{}");
    await ensureInitialized();
    await settleSaves();
    const [saved] = host.saves();
    expect(saved.db.patients.map((patient) => [patient.id, patient.nom])).toEqual([["p1", "Rabe"]]);
    expect(saved.users).toEqual([account]);
    expect(saved.session).toBe("u1");
    expect(readSession()).toBe("u1");
  });

  it.each([
    ["as it is", ""],
    ["after a byte-order mark", "\uFEFF"],
  ])("keeps a stored document %s, without saving, and a stored sign-out wins over browser storage", async (_name, prefix) => {
    localStorage.setItem("tessaroune_current_user_v1", "u1");
    localStorage.setItem("tessaroune_users_v1", JSON.stringify([{ id: "other" }]));
    const host = statefulHost(prefix + JSON.stringify({ db: { patients: [{ id: "p1", nom: "Gardé" }] }, users: [account], session: null }));
    await ensureInitialized();
    await settleSaves();
    expect(host.saves()).toHaveLength(0);
    expect(readSession()).toBe("");
    expect(readUsers()).toEqual([account]);
    expect(readDatabase().patients.map((patient) => patient.nom)).toEqual(["Gardé"]);
    expect(takeStartNotice()).toBe("");
  });

  it("sends one load for every waiting caller", async () => {
    const host = statefulHost(JSON.stringify({ db: {}, users: [], session: null }));
    await Promise.all([ensureInitialized(), ensureInitialized(), ClinicApi.getSettings()]);
    await ensureInitialized();
    expect(host.calls.filter((call) => call.command === "load_app_state")).toHaveLength(1);
  });
});

describe("an operation called before any other", () => {
  const document = {
    db: {
      settings: { cabinetNom: "Cabinet Gardé" },
      patients: [{ id: "p1", nom: "Rabe", prenom: "Soa" }],
      appointments: [{ id: "a1", patientId: "p1", date: "2026-01-02", heure: "09:00" }],
      medications: [{ id: "m1", nom: "Amoxicilline", stock: 30 }],
      suppliers: [{ id: "s1", nom: "Pharma Sud" }],
    },
    users: [account],
    session: "u1",
  };

  /** A host whose load waits until the test answers it. */
  function slowLoadHost() {
    let answerLoad = () => {};
    let text = JSON.stringify(document);
    const host = installHost((command, args) => {
      if (command === "load_app_state") return new Promise((resolve) => (answerLoad = () => resolve(text)));
      if (command === "save_app_state") text = args.payload as string;
      return null;
    });
    return { ...host, answerLoad: () => answerLoad(), stored: () => JSON.parse(text) as AppState };
  }

  const READS: [string, () => Promise<unknown>, unknown][] = [
    ["getAppointments", async () => (await ClinicApi.getAppointments()).map((a) => [a.id, a.patientNom]), [["a1", "Rabe Soa"]]],
    ["getAppointmentsByDate", async () => (await ClinicApi.getAppointmentsByDate("2026-01-02")).map((a) => a.id), ["a1"]],
    ["getPatients", async () => (await ClinicApi.getPatients()).map((p) => p.id), ["p1"]],
    ["getMedications", async () => (await ClinicApi.getMedications()).map((m) => m.id), ["m1"]],
    ["getSuppliers", async () => (await ClinicApi.getSuppliers()).map((supplier) => supplier.id), ["s1"]],
    ["getSettings", async () => (await ClinicApi.getSettings()).cabinetNom, "Cabinet Gardé"],
    ["hasUsers", () => ClinicApi.hasUsers(), true],
    ["getCurrentUser", async () => (await ClinicApi.getCurrentUser())?.id, "u1"],
  ];

  it.each(READS)("%s waits for the load and answers the stored records", async (_name, read, expected) => {
    const host = slowLoadHost();
    const answer = read();
    await until(() => expect(host.commands()).toEqual(["load_app_state"]));
    host.answerLoad();
    await expect(answer).resolves.toEqual(expected);
    expect(host.commands()).toEqual(["load_app_state"]);
  });

  it("a change waits for the load and is made on the stored records, then saved with them", async () => {
    const host = slowLoadHost();
    const planned = ClinicApi.addAppointment({ patientNom: "Rabe Soa", patientId: "p1", date: "2026-01-03", heure: "10:00" });
    await until(() => expect(host.commands()).toEqual(["load_app_state"]));
    host.answerLoad();
    const appointment = await planned;
    await settleSaves();
    expect(host.stored().db.appointments.map((a) => a.id)).toEqual(["a1", appointment.id]);
    expect(host.stored().db.patients.map((p) => p.id)).toEqual(["p1"]);
  });

  it("the fixed questions and the saves' watchers answer at once, without a load", async () => {
    const host = slowLoadHost();
    expect((await ClinicApi.getSecurityQuestions()).length).toBe(7);
    const failures: string[] = [];
    const stop = ClinicApi.watchSaveFailure((failure) => failures.push(failure));
    expect(failures).toEqual([""]);
    stop();
    await expect(ClinicApi.settleSaves()).resolves.toBe("");
    expect(host.commands()).toEqual([]);
  });
});

describe("a stored text that cannot be read", () => {
  const signedIn = (db: string, users = JSON.stringify([account]), session = '"u1"') => `{"db":${db},"users":${users},"session":${session}}`;
  const deep = nested(100_000);
  const UNREADABLE: [string, string, string][] = [
    ["a truncated document", '{"db":{"patients":[{"id":"p1","nom":"Ra', UNREADABLE_REASON.notJson],
    ["a text that is not JSON", "bonjour, pas du JSON", UNREADABLE_REASON.notJson],
    ["null", "null", UNREADABLE_REASON.notObject],
    ["a number", "42", UNREADABLE_REASON.notObject],
    ["an array", '[{"db":{}}]', UNREADABLE_REASON.notObject],
    ["a JSON text", '"texte"', UNREADABLE_REASON.notObject],
    ["a db that is a list", '{"db":[],"users":[]}', UNREADABLE_REASON.dbNotObject],
    ["a db that is null", '{"db":null}', UNREADABLE_REASON.dbNotObject],
    ["a db that is a number", '{"db":7,"users":[]}', UNREADABLE_REASON.dbNotObject],
    // Read as empty, these collections would be saved over at the first change.
    ["patients stored as an object of records", signedIn('{"patients":{"p1":{"id":"p1","nom":"Rakoto"}}}'), collectionNotList("patients")],
    ["consultations stored as a text", signedIn('{"patients":[],"consultations":"[{\\"id\\":\\"c1\\"}]"}'), collectionNotList("consultations")],
    ["payments stored as a number", signedIn('{"payments":12}'), collectionNotList("payments")],
    // Values nested 100,000 levels deep, beside a signed-in account: the parsers read them, nothing after them can.
    ["an unknown key of db nested deep", signedIn(`{"ancien":${deep}}`), UNREADABLE_REASON.tooDeep],
    ["a patient's field nested deep", signedIn(`{"patients":[{"id":"p1","nom":${deep}}]}`), UNREADABLE_REASON.tooDeep],
    ["a consultation's own key nested deep", signedIn(`{"consultations":[{"id":"c1","vieux":${deep}}]}`), UNREADABLE_REASON.tooDeep],
    ["the settings nested deep", signedIn(`{"settings":{"logo":${deep}}}`), UNREADABLE_REASON.tooDeep],
    ["an account nested deep", signedIn("{}", `[{"id":"u1","username":"soa","extra":${deep}}]`), UNREADABLE_REASON.tooDeep],
    ["the session nested deep", signedIn("{}", undefined, deep), UNREADABLE_REASON.tooDeep],
    ["an unknown key of the document nested deep", `{"db":{},"users":[],"autre":${deep}}`, UNREADABLE_REASON.tooDeep],
    // The document is the first level, db the second.
    ["one level past the bound", signedIn(`{"ancien":${nested(MAX_NESTING - 1)}}`), UNREADABLE_REASON.tooDeep],
  ];

  /** A host that keeps `text` and answers the copy's path. */
  function hostKeeping(text: string, copy: () => unknown = () => "/données/tessaroune-illisible-2026-01-02-101500.sqlite3") {
    return statefulHostWith(text, (command) => (command === "keep_unreadable_state" ? copy() : undefined));
  }

  function statefulHostWith(text: string, extra: (command: string) => unknown) {
    let stored = text;
    const host = installHost((command, args) => {
      if (command === "load_app_state") return stored;
      if (command === "save_app_state") stored = args.payload as string;
      return extra(command) ?? null;
    });
    return { ...host, stored: () => stored };
  }

  async function expectKeptThenFresh(text: string, reason: string) {
    const host = hostKeeping(text);
    await ensureInitialized();
    await settleSaves();
    expect(host.commands()).toEqual(["load_app_state", "keep_unreadable_state"]);
    expect(host.stored()).toBe(text);
    expect(takeStartNotice()).toBe(startNotices.unreadableKept(reason, "/données/tessaroune-illisible-2026-01-02-101500.sqlite3"));
    expect(takeStartNotice()).toBe("");
    // A fresh document, stored with the first change.
    expect(isHostMode()).toBe(true);
    expect(readUsers()).toEqual([]);
    expect(readDatabase().appointments.map((appointment) => appointment.patientNom)).toEqual(["Nomeny Luc"]);
    writeUsers([account]);
    await settleSaves();
    expect((JSON.parse(host.stored()) as AppState).users).toEqual([account]);
  }

  it.each(UNREADABLE)("%s is copied, never overwritten at start, and the user is told where the copy is", async (_name, text, reason) => {
    await expectKeptThenFresh(text, reason);
  });

  it("a document a read rule fails on takes the same road", async () => {
    failing.settings = 1;
    await expectKeptThenFresh(signedIn('{"settings":{"cabinetNom":"Gardé"}}'), UNREADABLE_REASON.notRead);
  });

  it("a document nested to the bound is held, read whole and saved with its values as they were", async () => {
    // The document is the first level: a consultation's own key holds the fifth, an account's the fourth.
    const kept = nested(MAX_NESTING - 4);
    const extra = nested(MAX_NESTING - 3);
    const text = signedIn(`{"consultations":[{"id":"c1","date":"2024-01-01","vieux":${kept}}]}`, `[{"id":"u1","username":"soa","extra":${extra}}]`);
    const host = hostKeeping(text);
    await ensureInitialized();
    expect(takeStartNotice()).toBe("");
    expect(readSession()).toBe("u1");
    const db = readDatabase();
    expect(JSON.stringify((db.consultations[0] as unknown as { vieux: unknown }).vieux)).toBe(kept);
    writeUsers([...readUsers(), account]);
    writeDatabase(db);
    await settleSaves();
    expect(host.commands()).not.toContain("keep_unreadable_state");
    const saved = host.stored();
    expect(saved).toContain(`"vieux":${kept}`);
    expect(saved).toContain(`"extra":${extra}`);
  });

  it("when the copy fails, keeps the stored text, says so and refuses every write", async () => {
    const host = hostKeeping("bonjour", () => {
      throw "Copie des données illisibles impossible: plus d'espace libre sur le disque";
    });
    await ensureInitialized();
    expect(takeStartNotice()).toBe(
      startNotices.unreadableNotCopied(UNREADABLE_REASON.notJson, "Copie des données illisibles impossible: plus d'espace libre sur le disque"),
    );
    expect(() => writeUsers([account])).toThrow(NOT_LOADED_MESSAGE);
    await expect(settleSaves()).resolves.toBe("");
    expect(host.commands()).toEqual(["load_app_state", "keep_unreadable_state"]);
    expect(host.stored()).toBe("bonjour");
  });
});

describe("a failed first load", () => {
  it("tells the user with the host's text, writes nothing anywhere and refuses every change", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => undefined);
    localStorage.setItem("tessaroune_db_v3_offline", JSON.stringify({ patients: [{ id: "old", nom: "Du navigateur" }] }));
    localStorage.setItem("tessaroune_users_v1", JSON.stringify([account]));
    const before = { ...localStorage };
    const host = installHost((command) => {
      if (command === "load_app_state") throw "Lecture SQLite impossible: disk I/O error";
      return "C:/copie.sqlite3";
    });
    await ensureInitialized();
    expect(error).toHaveBeenCalledWith("Initialisation SQLite impossible, aucune donnée ne sera enregistrée.", "Lecture SQLite impossible: disk I/O error");
    await expect(ClinicApi.getStartNotice()).resolves.toBe(startNotices.loadFailed("Lecture SQLite impossible: disk I/O error"));
    expect(isHostMode()).toBe(false);

    // Browser storage is not taken for the practice's data.
    expect(readDatabase().patients).toEqual([]);
    expect(readUsers()).toEqual([]);
    await expect(ClinicApi.getCurrentUser()).resolves.toBeNull();
    for (const change of [
      () => writeDatabase(readDatabase()),
      () => writeUsers([account]),
      () => writeSession("u1"),
    ]) {
      expect(change).toThrow(NOT_LOADED_MESSAGE);
    }
    await expect(ClinicApi.addAppointment({ patientNom: "Rabe", date: "2026-01-02", heure: "08:00" })).rejects.toThrow(NOT_LOADED_MESSAGE);
    await expect(settleSaves()).resolves.toBe("");
    expect(host.commands()).toEqual(["load_app_state"]);
    expect({ ...localStorage }).toEqual(before);
  });
});

describe("saves in host mode", () => {
  async function loaded(options: { slow?: boolean } = {}) {
    const host = statefulHost(emptyDocument, options);
    await ensureInitialized();
    return host;
  }
  const names = (saves: AppState[]) => saves.map((save) => save.db.settings.cabinetNom);

  it("while a save is on its way, writes wait; then one save of the latest state goes", async () => {
    const host = await loaded({ slow: true });
    rename("Un");
    await host.saveWaits(1);
    rename("Deux");
    writeUsers([account]);
    rename("Trois");
    writeSession("u1");
    expect(host.waiting()).toBe(1);

    await host.answerSave();
    await host.saveWaits(1);
    await host.answerSave();
    await settleSaves();
    expect(host.waiting()).toBe(0);
    const saves = host.saves();
    expect(saves.map((save) => [save.db.settings.cabinetNom, save.users.length, save.session])).toEqual([
      ["Un", 0, null],
      ["Trois", 1, "u1"],
    ]);
    expect(host.storedState()).toEqual(saves[1]);
    // Nothing of host mode reaches browser storage.
    expect(localStorage.length).toBe(0);
  });

  it("sends nothing twice: a settled state, a read or an unchanged settle sends no save", async () => {
    const host = await loaded();
    rename("Un");
    await settleSaves();
    await ClinicApi.getAppointments();
    await ClinicApi.getSettings();
    await expect(settleSaves()).resolves.toBe("");
    expect(names(host.saves())).toEqual(["Un"]);
  });

  it("a failed save is shown, stays unsaved, and goes again with the next write", async () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    const host = await loaded();
    const failures: string[] = [];
    const stop = watchSaveFailure((failure) => failures.push(failure));
    host.failSaves("Sauvegarde SQLite impossible: attempt to write a readonly database");
    rename("Un");
    await until(() => expect(failures).toEqual(["", "Sauvegarde SQLite impossible: attempt to write a readonly database"]));
    // Not retried on its own.
    await until(() => expect(isSaving()).toBe(false));
    expect(host.saves()).toHaveLength(1);

    host.failSaves(undefined);
    rename("Deux");
    await until(() => expect(failures.at(-1)).toBe(""));
    expect(names(host.saves())).toEqual(["Un", "Deux"]);
    expect(host.storedState().db.settings.cabinetNom).toBe("Deux");
    expect(failures.at(-1)).toBe("");
    stop();
  });

  it("settling retries a failed save once and answers the host's text while it keeps failing", async () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    const host = await loaded();
    host.failSaves("Sauvegarde SQLite impossible: disk I/O error");
    rename("Un");
    await expect(settleSaves()).resolves.toBe("Sauvegarde SQLite impossible: disk I/O error");
    expect(host.saves()).toHaveLength(2);
    host.failSaves(undefined);
    await expect(settleSaves()).resolves.toBe("");
    expect(names(host.saves())).toEqual(["Un", "Un", "Un"]);
    expect(host.storedState().db.settings.cabinetNom).toBe("Un");
  });

  it("tells while a settle waits for a save, and nothing for a settle with nothing to wait for", async () => {
    const host = await loaded({ slow: true });
    const awaited: boolean[] = [];
    const stop = watchSavesAwaited((value) => awaited.push(value));
    await expect(settleSaves()).resolves.toBe("");
    expect(awaited).toEqual([false]);

    rename("Un");
    await host.saveWaits(1);
    const first = settleSaves();
    const second = settleSaves();
    await until(() => expect(awaited).toEqual([false, true]));
    await host.answerSave();
    await expect(Promise.all([first, second])).resolves.toEqual(["", ""]);
    expect(awaited).toEqual([false, true, false]);

    // A change made while a settle waits is waited for too.
    rename("Deux");
    await host.saveWaits(1);
    const third = settleSaves();
    rename("Trois");
    await host.answerSave();
    expect(awaited.at(-1)).toBe(true);
    await host.answerSave();
    await expect(third).resolves.toBe("");
    expect(awaited).toEqual([false, true, false, true, false]);
    expect(host.storedState().db.settings.cabinetNom).toBe("Trois");
    stop();
  });

  it("a write during a failing save is sent as soon as that save has failed", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const host = await loaded({ slow: true });
    host.failSaves("Sauvegarde SQLite impossible: le fichier est utilisé par un autre programme");
    rename("Un");
    await host.saveWaits(1);
    rename("Deux");
    await host.answerSave(); // "Un" fails
    await until(() => expect(error).toHaveBeenCalledTimes(1));
    host.failSaves(undefined);
    await host.answerSave(); // "Deux" goes
    expect(names(host.saves())).toEqual(["Un", "Deux"]);
    expect(host.storedState().db.settings.cabinetNom).toBe("Deux");
  });

  // A shell that says it takes a text as its pieces gets the pieces; the host, their concatenation.
  it.each([
    ["a shell that takes texts", false],
    ["a shell that takes their pieces", true],
  ])("sends %s the very text JSON.stringify gives of the state", async (_, textPieces) => {
    const host = statefulHost(
      JSON.stringify({
        db: {
          zAvant: 1,
          patients: [{ id: "p1", nom: "Ränö \u2028 🌿", preuves: [{ id: "f", dataUrl: "data:," }] }],
          consultations: [{ id: "c1", date: "2024-01-01", "clé libre": { liste: [1, "deux", null] } }],
          medications: [],
          zApres: { "\u00e9": [true] },
        },
        users: [account],
        session: "u1",
      }),
      { textPieces },
    );
    await ensureInitialized();
    rename("Cabinet « Été »");
    await settleSaves();
    const sent = host.calls.at(-1)!.args.payload;
    expect(Array.isArray(sent)).toBe(textPieces);
    const payload = textPieces ? (sent as string[]).join("") : (sent as string);
    expect(payload).toBe(JSON.stringify(snapshotState()));
    expect(host.stored()).toBe(payload);
    await expect(heldStateText()).resolves.toBe(payload);
  });
});

describe("the held document", () => {
  it("answers a write at once, hands out lists of the caller's own and records no caller can change", async () => {
    statefulHost(JSON.stringify({ db: { patients: [{ id: "p1", nom: "Rabe" }] }, users: [account], session: null }));
    await ensureInitialized();
    rename("Écrit");
    expect(readDatabase().settings.cabinetNom).toBe("Écrit");

    const read = readDatabase();
    expect(() => void (read.medications[0].stock = -1)).toThrow(TypeError);
    expect(() => void (read.patients[0].nom = "Autre")).toThrow(TypeError);
    read.patients.push({ ...read.patients[0], id: "p2" });
    const users = readUsers();
    users.push(account);
    users[0].username = "changé";
    expect(readDatabase().medications[0].stock).toBe(150);
    expect(readDatabase().patients.map((patient) => patient.id)).toEqual(["p1"]);
    expect(readUsers()).toEqual([account]);
  });
});

describe("a loaded document's lists", () => {
  const consultations = [{ id: "c1", date: "2025-01-05", patientNom: "Rabe", traitements: "Grippe", libre: { n: 1 } }];
  const document = {
    db: { patients: [{ id: "p1", nom: "Rabe" }], appointments: [{ id: "a1", patientNom: "Rabe", date: "2025-02-01", heure: "08:00" }], consultations },
    users: [account],
    session: "u1",
  };

  it("are read when first needed; one nobody read is saved as it was stored", async () => {
    const stored = JSON.stringify(document);
    const host = statefulHost(stored);
    await ensureInitialized();
    rename("Un");
    await settleSaves();
    expect(currentDatabase().lists.consultations.complete).toBe(false);
    const payload = host.calls.at(-1)!.args.payload as string;
    expect(payload).toContain(`"consultations":${JSON.stringify(consultations)}`);
    expect(payload).toBe(JSON.stringify(snapshotState()));
    // Read when first asked for, as the read rules give it.
    expect(readDatabase().consultations[0]).toMatchObject({ id: "c1", traitements: "Grippe", statut: "Consulté", imcAuto: 0 });
  });

  it("once read are saved as read (a record stored without its id keeps the one it was read with)", async () => {
    const host = statefulHost(JSON.stringify({ ...document, db: { ...document.db, appointments: [{ patientNom: "Sans id", date: "2025-02-01" }] } }));
    await ensureInitialized();
    const [appointment] = await ClinicApi.getAppointments();
    rename("Un");
    await settleSaves();
    expect(host.saves().at(-1)!.db.appointments).toEqual([appointment]);
  });

  it("of a document another program indented are saved compact, a list nobody read as it was stored", async () => {
    const host = statefulHost(`\uFEFF${JSON.stringify(document, null, 2)}`);
    await ensureInitialized();
    rename("Un");
    await settleSaves();
    const payload = host.calls.at(-1)!.args.payload as string;
    expect(payload).toBe(JSON.stringify(snapshotState()));
    expect(payload).toContain(`"consultations":${JSON.stringify(consultations)}`);
  });
});

describe("backup and restore with the host", () => {
  it("asks for the copy only once every change is saved", async () => {
    const host = statefulHost(emptyDocument, { slow: true });
    await ensureInitialized();
    rename("Un");
    await host.saveWaits(1);
    const backup = ClinicApi.saveManualBackup();
    rename("Deux");
    expect(host.commands()).toEqual(["load_app_state", "save_app_state"]);
    await host.answerSave();
    await host.saveWaits(1);
    expect(host.commands()).toEqual(["load_app_state", "save_app_state", "save_app_state"]);
    await host.answerSave();
    await expect(backup).resolves.toBeNull();
    expect(host.commands()).toEqual(["load_app_state", "save_app_state", "save_app_state", "manual_backup"]);
    expect(host.storedState().db.settings.cabinetNom).toBe("Deux");
  });

  it("makes no copy while the last changes cannot be saved, and says why", async () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    const host = statefulHost(emptyDocument);
    await ensureInitialized();
    host.failSaves("Sauvegarde SQLite impossible: attempt to write a readonly database");
    rename("Un");
    await expect(ClinicApi.saveManualBackup()).rejects.toThrow(
      backupUnsavedMessage("Sauvegarde SQLite impossible: attempt to write a readonly database"),
    );
    expect(host.commands()).not.toContain("manual_backup");
  });

  it.each(["manual_backup", "manual_restore"])("passes the host's error text of %s through unchanged", async (command) => {
    const host = installHost((name) => {
      if (name === "load_app_state") return JSON.stringify({ db: { patients: [{ id: "p1" }] }, users: [], session: null });
      if (name === command) throw "Opération annulée.";
      return null;
    });
    await ensureInitialized();
    const operation = command === "manual_backup" ? ClinicApi.saveManualBackup() : ClinicApi.restoreManualBackup();
    await expect(operation).rejects.toBe("Opération annulée.");
    expect(readDatabase().patients.map((patient) => patient.id)).toEqual(["p1"]);
    expect(host.saves()).toHaveLength(0);
  });

  it.each(["", "\uFEFF"])("adopts a restored document (%j before it) without saving it, and the next write stores it", async (mark) => {
    const restored = { db: { patients: [{ id: "r1", nom: "Restauré" }] }, users: [account], session: "u1" };
    const host = installHost((command) => {
      if (command === "load_app_state") return "{}";
      if (command === "manual_restore") return mark + JSON.stringify(restored);
      return null;
    });
    await ensureInitialized();
    await settleSaves();
    const before = host.saves().length;
    const db = await ClinicApi.restoreManualBackup();
    expect(db.patients.map((patient) => patient.nom)).toEqual(["Restauré"]);
    expect(readSession()).toBe("u1");
    await settleSaves();
    expect(host.saves()).toHaveLength(before);
    writeDatabase(readDatabase());
    await settleSaves();
    expect(host.saves().at(-1)!.db.patients[0].id).toBe("r1");
  });

  it("a save on its way lands before the restore, and no save made meanwhile undoes it", async () => {
    let stored = emptyDocument;
    let answerRestore = () => {};
    let answerSave = () => {};
    const restored = JSON.stringify({ db: { patients: [{ id: "r1", nom: "Restauré" }] }, users: [], session: null });
    const host = installHost((command, args) => {
      if (command === "load_app_state") return stored;
      if (command === "save_app_state") {
        return new Promise<null>((resolve) => {
          answerSave = () => {
            stored = args.payload as string;
            resolve(null);
          };
        });
      }
      if (command === "manual_restore") {
        // The dialog is open until the test answers it.
        return new Promise((resolve) => {
          answerRestore = () => {
            stored = restored;
            resolve(restored);
          };
        });
      }
      return null;
    });
    await ensureInitialized();
    rename("Avant");
    await until(() => expect(host.commands()).toEqual(["load_app_state", "save_app_state"]));
    const restore = ClinicApi.restoreManualBackup();
    answerSave();
    await until(() => expect(host.commands()).toEqual(["load_app_state", "save_app_state", "manual_restore"]));
    // Changes made while the dialog is open are not sent.
    rename("Pendant");
    writeSession("u9");
    answerRestore();
    await expect(restore).resolves.toMatchObject({ patients: [{ id: "r1" }] });
    await expect(settleSaves()).resolves.toBe("");
    expect(host.commands()).toEqual(["load_app_state", "save_app_state", "manual_restore"]);
    expect(stored).toBe(restored);
    expect(readDatabase().settings.cabinetNom).toBe("CLINIQUE BRENOVA+");
  });

  it("a cancelled restore lets the changes made meanwhile go", async () => {
    let cancel = () => {};
    const host = statefulHostWithRestore(() => new Promise((_resolve, reject) => (cancel = () => reject("Restauration annulée."))));
    await ensureInitialized();
    const restore = ClinicApi.restoreManualBackup();
    await until(() => expect(host.commands()).toContain("manual_restore"));
    rename("Pendant");
    expect(host.saves()).toHaveLength(0);
    cancel();
    await expect(restore).rejects.toBe("Restauration annulée.");
    await settleSaves();
    expect(host.saves().map((save) => save.db.settings.cabinetNom)).toEqual(["Pendant"]);
  });

  it.each([
    ["that is not JSON", "pas un document", 0, UNREADABLE_REASON.notJson],
    // The host's check takes texts nested up to its own bound, higher than the page's.
    ["nested past the bound", `{"db":{"x":${nested(MAX_NESTING)}},"users":[]}`, 0, UNREADABLE_REASON.tooDeep],
    ["that a read rule fails on", '{"db":{"settings":{}},"users":[]}', 1, UNREADABLE_REASON.notRead],
    ["whose medications are an object of records", '{"db":{"medications":{"m1":{"id":"m1"}}},"users":[]}', 0, collectionNotList("medications")],
  ])("a restore that answers a text %s is refused, and the held document goes back to the host", async (_name, text, failures, reason) => {
    const host = statefulHostWithRestore(() => {
      failing.settings = failures;
      return text;
    });
    await ensureInitialized();
    rename("Gardé");
    await settleSaves();
    await expect(ClinicApi.restoreManualBackup()).rejects.toThrow(`${RESTORE_UNREADABLE_MESSAGE}${reason}.`);
    expect(readDatabase().settings.cabinetNom).toBe("Gardé");
    await settleSaves();
    expect(host.saves().map((save) => save.db.settings.cabinetNom)).toEqual(["Gardé", "Gardé"]);
  });

  it("a restore of an empty file takes browser storage, and brings a failed first load into host mode", async () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    localStorage.setItem("tessaroune_db_v2", JSON.stringify({ patients: [{ id: "old", nom: "Ancien" }] }));
    const host = installHost((command) => {
      if (command === "load_app_state") throw "Lecture impossible";
      if (command === "manual_restore") return "{}";
      return null;
    });
    await ensureInitialized();
    expect(isHostMode()).toBe(false);
    const db = await ClinicApi.restoreManualBackup();
    expect(isHostMode()).toBe(true);
    expect(db.patients.map((patient) => patient.id)).toEqual(["old"]);
    await settleSaves();
    expect(host.saves()).toHaveLength(0);
  });
});

/** A host holding an empty document whose restore answers `restore()`. */
function statefulHostWithRestore(restore: () => unknown) {
  return installHost((command) => {
    if (command === "load_app_state") return emptyDocument;
    if (command === "manual_restore") return restore();
    return null;
  });
}

describe("settings", () => {
  it("answers the settings as stored; the next read keeps a cleared text empty and fills in only the keys left out", async () => {
    const saved = await ClinicApi.saveSettings({ cabinetNom: "", responsable: "Dr. R", email: "", logo: undefined, extra: 1 } as never);
    expect(saved).toEqual({ cabinetNom: "", responsable: "Dr. R", email: "", autorisationNumero: "", autorisationDate: "", logo: "" });
    expect(JSON.parse(localStorage.getItem("tessaroune_settings_v2")!)).toEqual(saved);
    const read = await ClinicApi.getSettings();
    expect(read).toMatchObject({ cabinetNom: "", responsable: "Dr. R", email: "", telephone: "034 00 000 00", adresse: "Antananarivo, Madagascar" });
  });
});

describe("without a host", () => {
  it("downloads the browser-storage document indented by two spaces under the UTC date", async () => {
    localStorage.setItem("tessaroune_users_v1", JSON.stringify([account]));
    const blobs: Blob[] = [];
    const create = vi.spyOn(URL, "createObjectURL").mockImplementation((blob) => {
      blobs.push(blob as Blob);
      return "blob:backup";
    });
    const revoke = vi.spyOn(URL, "revokeObjectURL").mockImplementation(() => undefined);
    const clicks: HTMLAnchorElement[] = [];
    vi.spyOn(HTMLAnchorElement.prototype, "click").mockImplementation(function (this: HTMLAnchorElement) {
      clicks.push(this);
    });

    const name = await ClinicApi.saveManualBackup();
    expect(name).toBe(`tessaroune_sauvegarde_${todayIso()}.json`);
    expect(clicks[0].download).toBe(name);
    expect(create).toHaveBeenCalledTimes(1);
    expect(revoke).toHaveBeenCalledWith("blob:backup");
    expect(blobs[0].type).toBe("application/json");
    const text = await blobs[0].text();
    expect(text).toBe(JSON.stringify(snapshotState(), null, 2));
    expect(JSON.parse(text)).toMatchObject({ users: [account], session: null });
  });

  it("refuses the restore with the desktop edition's name", async () => {
    await expect(ClinicApi.restoreManualBackup()).rejects.toThrow(
      "La restauration avec choix de fichier est disponible dans la version installée Tessaroune Offline.",
    );
  });

  it.each([
    ["the database", "tessaroune_db_v3_offline", `{"ancien":${nested(100_000)}}`],
    ["the settings", "tessaroune_settings_v2", `{"logo":${nested(MAX_NESTING)}}`],
    ["the accounts", "tessaroune_users_v1", `[{"id":"u1","extra":${nested(100_000)}}]`],
  ])("%s nested deeper than the page can walk: told at start, every operation on it refused, the text kept", async (_name, key, text) => {
    localStorage.setItem(key, text);
    const message = browserUnreadableMessage(UNREADABLE_REASON.tooDeep);
    await expect(ClinicApi.getStartNotice()).resolves.toBe(message);
    const register = () =>
      ClinicApi.registerUser({ nomComplet: "Soa", username: "soa", password: "secret", question1: "q1", answer1: "a", question2: "q2", answer2: "b" });
    const plan = () => ClinicApi.addAppointment({ patientNom: "Rabe", date: "2026-01-02", heure: "08:00" });
    // Only what reads the nested text is refused.
    const [refused, allowed] = key === "tessaroune_users_v1" ? [register, plan] : [plan, register];
    await expect(refused()).rejects.toThrow(message);
    await allowed();
    expect(localStorage.getItem(key)).toBe(text);
  });

  it("a collection that is no list: told at start, every operation on the database refused, the text kept", async () => {
    const text = JSON.stringify({ patients: { p1: { id: "p1", nom: "Rakoto" } }, appointments: [] });
    localStorage.setItem("tessaroune_db_v3_offline", text);
    const message = browserUnreadableMessage(collectionNotList("patients"));
    await expect(ClinicApi.getStartNotice()).resolves.toBe(message);
    await expect(ClinicApi.addAppointment({ patientNom: "Rabe", date: "2026-01-02", heure: "08:00" })).rejects.toThrow(message);
    expect(localStorage.getItem("tessaroune_db_v3_offline")).toBe(text);
  });

  it("keeps accounts and the signed-in id in browser storage", () => {
    writeUsers([account]);
    writeSession("u1");
    expect(readUsers()).toEqual([account]);
    expect(readSession()).toBe("u1");
    writeSession();
    expect(localStorage.getItem("tessaroune_current_user_v1")).toBeNull();
    expect(readSession()).toBe("");
    localStorage.setItem("tessaroune_users_v1", '{"not":"a list"}');
    expect(readUsers()).toEqual([]);
  });
});
