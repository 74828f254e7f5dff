import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { findHostInvoke, hasHostBridge } from "./bridge";
import { ClinicApi } from "../clinicApi";
import { readDatabase, writeDatabase } from "./database";
import type { AppState, UserAccount } from "../document/model";
import { todayIso } from "../document/rules";
import {
  ensureInitialized,
  isHostMode,
  readSession,
  readUsers,
  resetStoreForTests,
  snapshotState,
  writeSession,
  writeUsers,
} from "./store";

type Handler = (command: string, args: Record<string, unknown>) => unknown;
interface Call {
  command: string;
  args: Record<string, unknown>;
}

/** Installs a fake shell whose answers come from the handler; records every call. */
function installHost(handler: Handler, where: "__TESSAROUNE__" | "__TESSAROUNE_INTERNALS__" = "__TESSAROUNE__") {
  const calls: Call[] = [];
  window[where] = {
    invoke: async (command: string, args: Record<string, unknown>) => {
      calls.push({ command, args });
      return handler(command, args);
    },
  };
  const saves = () => calls.filter((call) => call.command === "save_app_state").map((call) => JSON.parse(call.args.payload as string) as AppState);
  return { calls, saves };
}

/** A host that keeps the last saved text, as the state database does. */
function statefulHost(stored: string) {
  let text = stored;
  const host = installHost((command, args) => {
    if (command === "load_app_state") return text;
    if (command === "save_app_state") text = args.payload as string;
    return null;
  });
  return { ...host, stored: () => text };
}

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

const account: UserAccount = {
  id: "u1", nomComplet: "Soa", username: "soa", passwordHash: "h1", question1: "q1", answer1Hash: "h2", question2: "q2", answer2Hash: "h3", createdAt: "2024-01-01",
};

beforeEach(() => resetStoreForTests());
afterEach(() => {
  delete window.__TESSAROUNE__;
  delete window.__TESSAROUNE_INTERNALS__;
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
    expect(host.calls.map((call) => call.command)).toEqual(["load_app_state", "save_app_state"]);
    expect(host.calls[0]!.args).toEqual({});
    const payload = host.calls[1]!.args.payload as string;
    expect(payload).not.toContain("\n");
    const saved = JSON.parse(payload) as AppState;
    expect(Object.keys(saved)).toEqual(["db", "users", "session"]);
    expect(saved.users).toEqual([]);
    expect(saved.session).toBeNull();
    expect(saved.db.appointments).toEqual([{ id: "1", patientNom: "Nomeny Luc", date: todayIso(), heure: "09:00", type: "premier" }]);
    expect(saved.db.medications.map((medication) => medication.id)).toEqual(["med1", "med2"]);
  });

  it.each([[""], ["not json"], [null]])("reads the answer %j as an empty document", async (answer) => {
    const host = installHost((command) => (command === "load_app_state" ? answer : null));
    await ensureInitialized();
    expect(host.saves()).toHaveLength(1);
  });

  it("carries browser-only data, accounts and the signed-in id into the host", async () => {
    localStorage.setItem("tessaroune_db_v3_offline", JSON.stringify({ patients: [{ id: "p1", nom: "Rabe" }] }));
    localStorage.setItem("tessaroune_users_v1", JSON.stringify([account]));
    localStorage.setItem("tessaroune_current_user_v1", "u1");
    const host = statefulHost("{}");
    await ensureInitialized();
    const [saved] = host.saves();
    expect(saved!.db).toEqual({ patients: [{ id: "p1", nom: "Rabe" }] });
    expect(saved!.users).toEqual([account]);
    expect(saved!.session).toBe("u1");
    expect(readSession()).toBe("u1");
  });

  it("keeps a stored document as it is, without saving, and a stored sign-out wins over browser storage", async () => {
    localStorage.setItem("tessaroune_current_user_v1", "u1");
    localStorage.setItem("tessaroune_users_v1", JSON.stringify([{ id: "other" }]));
    const host = statefulHost(JSON.stringify({ db: { patients: [] }, users: [account], session: null }));
    await ensureInitialized();
    expect(host.saves()).toHaveLength(0);
    expect(readSession()).toBe("");
    expect(readUsers()).toEqual([account]);
  });

  it("sends one load for every waiting caller", async () => {
    const host = statefulHost(JSON.stringify({ db: {}, users: [], session: null }));
    await Promise.all([ensureInitialized(), ensureInitialized(), ClinicApi.getSettings()]);
    await ensureInitialized();
    expect(host.calls.filter((call) => call.command === "load_app_state")).toHaveLength(1);
  });

  it("on failure logs its line, stays in browser mode and sends nothing ever after", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const host = installHost((command) => {
      if (command === "load_app_state") throw "Lecture impossible : disque";
      return "C:/copie.sqlite3";
    });
    await ensureInitialized();
    expect(error).toHaveBeenCalledWith("Initialisation SQLite impossible, bascule de secours locale.", "Lecture impossible : disque");
    expect(isHostMode()).toBe(false);

    const db = readDatabase();
    db.patients.push({ ...db.patients[0]!, id: "p9", nom: "Nouvelle" } as never);
    writeDatabase(db);
    writeUsers([account]);
    writeSession("u1");
    await ensureInitialized();
    await expect(ClinicApi.saveManualBackup()).resolves.toBe("C:/copie.sqlite3");
    await flush();

    expect(host.calls.map((call) => call.command)).toEqual(["load_app_state", "manual_backup"]);
    expect(JSON.parse(localStorage.getItem("tessaroune_db_v3_offline")!).patients[0].id).toBe("p9");
    expect(localStorage.getItem("tessaroune_users_v1")).toBe(JSON.stringify([account]));
    expect(localStorage.getItem("tessaroune_current_user_v1")).toBe("u1");
  });
});

describe("saves in host mode", () => {
  async function hostWithDocument() {
    const host = statefulHost(JSON.stringify({ db: { patients: [] }, users: [], session: null }));
    await ensureInitialized();
    return host;
  }

  it("sends one save per write, in write order, each with the whole document", async () => {
    const host = await hostWithDocument();
    const db = readDatabase();
    db.settings.cabinetNom = "Premier";
    writeDatabase(db);
    writeUsers([account]);
    db.settings.cabinetNom = "Second";
    writeDatabase(db);
    writeSession("u1");
    writeSession(null);
    await flush();

    const saves = host.saves();
    expect(saves.map((save) => [save.db.settings.cabinetNom, save.users.length, save.session])).toEqual([
      ["Premier", 0, null],
      ["Premier", 1, null],
      ["Second", 1, null],
      ["Second", 1, "u1"],
      ["Second", 1, null],
    ]);
    expect(JSON.parse(host.stored())).toEqual(saves[4]);
    // Nothing of host mode reaches browser storage.
    expect(localStorage.length).toBe(0);
  });

  it("holds its own copy: a read after a write sees it at once, later changes of the caller's value do not", async () => {
    await hostWithDocument();
    const db = readDatabase();
    db.settings.cabinetNom = "Écrit";
    writeDatabase(db);
    db.settings.cabinetNom = "Changé après";
    expect(readDatabase().settings.cabinetNom).toBe("Écrit");

    const read = readDatabase();
    read.medications[0]!.stock = -1;
    const users = readUsers();
    users.push(account);
    expect(readDatabase().medications[0]!.stock).toBe(150);
    expect(readUsers()).toEqual([]);
  });

  it("logs a failed save and goes on", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => undefined);
    installHost((command) => {
      if (command === "load_app_state") return JSON.stringify({ db: {}, users: [], session: null });
      throw "Écriture impossible : base verrouillée";
    });
    await ensureInitialized();
    writeDatabase(readDatabase());
    await flush();
    expect(error).toHaveBeenCalledWith("Sauvegarde SQLite impossible", "Écriture impossible : base verrouillée");
    expect(isHostMode()).toBe(true);
  });
});

describe("backup and restore with the host", () => {
  it("asks for the copy only once its flushing save has been answered", async () => {
    const order: string[] = [];
    let answerSave = () => {};
    installHost((command) => {
      order.push(command);
      if (command === "load_app_state") return JSON.stringify({ db: {}, users: [], session: null });
      if (command === "save_app_state") return new Promise<null>((resolve) => (answerSave = () => resolve(null)));
      return "/home/soa/copie.sqlite3";
    });
    await ensureInitialized();
    const backup = ClinicApi.saveManualBackup();
    await flush();
    expect(order).toEqual(["load_app_state", "save_app_state"]);
    answerSave();
    await expect(backup).resolves.toBe("/home/soa/copie.sqlite3");
    expect(order).toEqual(["load_app_state", "save_app_state", "manual_backup"]);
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
    if (command === "manual_backup") expect(host.saves()).toHaveLength(1);
  });

  it.each(["", "\uFEFF"])("adopts a restored document (%j before it) without saving it, and the next write stores it", async (mark) => {
    const restored = { db: { patients: [{ id: "r1", nom: "Restauré" }] }, users: [account], session: "u1" };
    const host = installHost((command) => {
      if (command === "load_app_state") return "{}";
      if (command === "manual_restore") return mark + JSON.stringify(restored);
      return null;
    });
    await ensureInitialized();
    const before = host.saves().length;
    const db = await ClinicApi.restoreManualBackup();
    expect(db.patients.map((patient) => patient.nom)).toEqual(["Restauré"]);
    expect(readSession()).toBe("u1");
    expect(host.saves()).toHaveLength(before);
    writeDatabase(readDatabase());
    await flush();
    expect(host.saves().at(-1)!.db.patients[0]!.id).toBe("r1");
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
    expect(host.saves()).toHaveLength(0);
  });
});

describe("settings", () => {
  it("answers the settings as stored; the next read fills in the defaults", async () => {
    const saved = await ClinicApi.saveSettings({ cabinetNom: "", responsable: "Dr. R", email: "", logo: undefined, extra: 1 } as never);
    expect(saved).toEqual({ cabinetNom: "", responsable: "Dr. R", email: "", autorisationNumero: "", autorisationDate: "", logo: "" });
    expect(JSON.parse(localStorage.getItem("tessaroune_settings_v2")!)).toEqual(saved);
    const read = await ClinicApi.getSettings();
    expect(read).toMatchObject({ cabinetNom: "CLINIQUE BRENOVA+", responsable: "Dr. R", email: "" });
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
    expect(clicks[0]!.download).toBe(name);
    expect(create).toHaveBeenCalledTimes(1);
    expect(revoke).toHaveBeenCalledWith("blob:backup");
    expect(blobs[0]!.type).toBe("application/json");
    const text = await blobs[0]!.text();
    expect(text).toBe(JSON.stringify(snapshotState(), null, 2));
    expect(JSON.parse(text)).toMatchObject({ users: [account], session: null });
  });

  it("refuses the restore with the desktop edition's name", async () => {
    await expect(ClinicApi.restoreManualBackup()).rejects.toThrow(
      "La restauration avec choix de fichier est disponible dans la version installée Tessaroune Offline.",
    );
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
