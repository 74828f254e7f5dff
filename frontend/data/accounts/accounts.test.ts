import { beforeAll, beforeEach, describe, expect, test } from "vitest";
import { ACCOUNT_MESSAGES as M, accountOperations, type RegisterInput } from "./accounts";
import { ClinicApi } from "../clinicApi";
import type { AppState, UserAccount } from "../document/model";
import { todayIso } from "../document/rules";
import { legacyHashSecret } from "./secrets";
import { STORAGE_KEYS } from "../store/browserStorage";
import { readSession, readUsers, resetStoreForTests } from "../store/store";

// The operations run as the screens call them: through ClinicApi, after the first load.
const api = ClinicApi;

const RIVO: RegisterInput = {
  nomComplet: "  Rivo Andrianina ",
  username: " Rivo.Admin ",
  password: "Secret Code",
  question1: "sekoly_kely",
  answer1: "Ambohimanarina",
  question2: "reninao_feno",
  answer2: "Rasoa Be",
};
const RIGHT_ANSWERS = {
  username: "rivo.admin",
  question1: "sekoly_kely",
  answer1: "AMBOHIMANARINA",
  question2: "reninao_feno",
  answer2: " rasoa be ",
};

// Deriving keys is slow on purpose: register the fixture once and lay its
// stored list back before every test.
let storedUsers = "";
beforeAll(async () => {
  resetStoreForTests();
  await api.registerUser(RIVO);
  storedUsers = localStorage.getItem(STORAGE_KEYS.users)!;
});
beforeEach(() => {
  resetStoreForTests();
  localStorage.setItem(STORAGE_KEYS.users, storedUsers);
});

const rivo = () => readUsers()[0];
const publicRivo = () => ({ id: rivo().id, nomComplet: "Rivo Andrianina", username: "rivo.admin" });

test("the account operations are on ClinicApi", () => {
  for (const name of Object.keys(accountOperations)) expect(ClinicApi).toHaveProperty(name, expect.any(Function));
});

describe("registerUser", () => {
  test("stores the account in field order, hashed, and signs it in", () => {
    const [account] = JSON.parse(storedUsers) as UserAccount[];
    expect(Object.keys(account)).toEqual([
      "id",
      "nomComplet",
      "username",
      "passwordHash",
      "question1",
      "answer1Hash",
      "question2",
      "answer2Hash",
      "createdAt",
    ]);
    expect(account).toMatchObject({
      nomComplet: "Rivo Andrianina",
      username: "rivo.admin",
      question1: "sekoly_kely",
      question2: "reninao_feno",
      createdAt: todayIso(),
    });
    expect(account.id).toMatch(/^[0-9a-z]{1,8}$/);
    for (const hash of [account.passwordHash, account.answer1Hash, account.answer2Hash]) {
      expect(hash).toMatch(/^pbkdf2-sha256\$600000\$/);
    }
    expect(storedUsers.toLowerCase()).not.toMatch(/secret|ambohimanarina|rasoa/);
  });

  test("answers only the public user and keeps it signed in", async () => {
    localStorage.setItem(STORAGE_KEYS.session, rivo().id);
    await expect(api.getCurrentUser()).resolves.toEqual(publicRivo());
  });

  const valid: RegisterInput = { ...RIVO, username: "hanta", password: "abcd", question2: "zanakao_roa" };
  test.each([
    ["a blank name, before the other faults", { nomComplet: "   ", username: " ", password: "a" }, M.nameMissing],
    ["a blank user name, before a short password", { username: "  ", password: "a" }, M.usernameMissing],
    ["another case of an existing name", { username: "RIVO.ADMIN", password: "a" }, M.usernameTaken],
    ["accents and outer blanks on an existing name", { username: " Rívo.Admin\t" }, M.usernameTaken],
    ["three characters", { password: "abc", question2: "sekoly_kely" }, M.passwordTooShort],
    ["three blanks", { password: "   " }, M.passwordTooShort],
    ["no first question", { question1: "", answer1: " " }, M.questionsNotDistinct],
    ["no second question", { question2: "" }, M.questionsNotDistinct],
    ["the same question twice", { question2: "sekoly_kely" }, M.questionsNotDistinct],
    ["a blank first answer", { answer1: "  " }, M.answersMissing],
    ["an empty second answer", { answer2: "" }, M.answersMissing],
  ])("refuses %s and writes nothing", async (_, change, message) => {
    await expect(api.registerUser({ ...valid, ...change })).rejects.toThrow(message);
    expect(localStorage.getItem(STORAGE_KEYS.users)).toBe(storedUsers);
    expect(readSession()).toBe("");
  });

  test("three blanks and a letter pass the length rule; the letter alone then signs in", async () => {
    const user = await api.registerUser({ ...valid, password: "   Z" });
    expect(readUsers().map((account) => account.username)).toEqual(["rivo.admin", "hanta"]);
    expect(readSession()).toBe(user.id);
    await api.logout();
    await expect(api.login("Hanta", "z")).resolves.toEqual(user);
  });

  test("two registrations of one name at once store one account", async () => {
    const results = await Promise.allSettled([api.registerUser(valid), api.registerUser({ ...valid, username: "HANTA" })]);
    expect(results.map((result) => result.status).sort()).toEqual(["fulfilled", "rejected"]);
    expect(results.find((result) => result.status === "rejected")).toMatchObject({ reason: new Error(M.usernameTaken) });
    expect(readUsers().filter((account) => account.username === "hanta")).toHaveLength(1);
  });
});

describe("login", () => {
  test.each([
    ["rivo.admin", "Secret Code", true],
    ["  RIVO.ADMIN ", "SECRET CODE", true],
    ["Rívo.admin", "  secret códe  ", true],
    ["rivo.admin", "SecretCode", false],
    ["rivo.admin", "Secret  Code", false],
    ["rivo.admin", "Secret Cod", false],
    ["rivo", "Secret Code", false],
    ["", "", false],
  ])("%j / %j signs in: %s", async (username, password, ok) => {
    if (ok) {
      await expect(api.login(username, password)).resolves.toEqual(publicRivo());
      expect(readSession()).toBe(rivo().id);
    } else {
      await expect(api.login(username, password)).rejects.toThrow(M.badCredentials);
      expect(readSession()).toBe("");
    }
  });

  test("failed attempts never block a later correct one", async () => {
    for (const attempt of ["a", "b", "c"]) await expect(api.login("rivo.admin", attempt)).rejects.toThrow(M.badCredentials);
    await expect(api.login("rivo.admin", "secret code")).resolves.toEqual(publicRivo());
  });

  test("a current-form hash is left as stored", async () => {
    await api.login("rivo.admin", "Secret Code");
    expect(localStorage.getItem(STORAGE_KEYS.users)).toBe(storedUsers);
  });
});

describe("an account stored in the older hash form", () => {
  const legacy: UserAccount = {
    id: "old1",
    nomComplet: "Vola",
    username: "vola",
    passwordHash: legacyHashSecret("Vieux Mot"),
    question1: "toerana_nahaterahanao",
    answer1Hash: legacyHashSecret("Fianarantsoa"),
    question2: "anarambositra",
    answer2Hash: legacyHashSecret("Bozy"),
    createdAt: "2023-05-01",
  };
  beforeEach(() => localStorage.setItem(STORAGE_KEYS.users, JSON.stringify([legacy])));

  test("signs in and has its password hash replaced by the current form", async () => {
    await expect(api.login("VOLA", " vieux mot ")).resolves.toEqual({ id: "old1", nomComplet: "Vola", username: "vola" });
    const [stored] = readUsers();
    expect(stored.passwordHash).toMatch(/^pbkdf2-sha256\$600000\$/);
    expect(stored).toEqual({ ...legacy, passwordHash: stored.passwordHash });
    await api.logout();
    await expect(api.login("vola", "VIEUX MOT")).resolves.toMatchObject({ id: "old1" });
    await expect(api.login("vola", "vieuxmot")).rejects.toThrow(M.badCredentials);
  });

  test("a wrong password changes nothing", async () => {
    await expect(api.login("vola", "autre")).rejects.toThrow(M.badCredentials);
    expect(readUsers()).toEqual([legacy]);
  });

  test("recovers, and then holds every secret in the current form", async () => {
    const answers = { username: "vola", question1: legacy.question1, answer1: "fianarantsoa", question2: legacy.question2, answer2: "BOZY" };
    await expect(api.recoverAccount({ ...answers, newPassword: "Nouveau" })).resolves.toMatchObject({ id: "old1" });
    const [stored] = readUsers();
    for (const hash of [stored.passwordHash, stored.answer1Hash, stored.answer2Hash]) expect(hash).toMatch(/^pbkdf2-sha256\$/);
    await api.logout();
    await expect(api.recoverAccount({ ...answers, newPassword: "Encore" })).resolves.toMatchObject({ id: "old1" });
    await expect(api.login("vola", "encore")).resolves.toMatchObject({ id: "old1" });
  });
});

describe("recoverAccount", () => {
  test.each([
    ["an unknown user name", { username: "personne", answer1: "x", newPassword: "a" }, M.accountNotFound],
    ["the right questions swapped", { question1: "reninao_feno", question2: "sekoly_kely", answer1: "Rasoa Be", answer2: "Ambohimanarina" }, M.badAnswers],
    ["a wrong answer, before a short new password", { answer2: "Rasoa", newPassword: "ab" }, M.badAnswers],
    ["an inner blank missing in an answer", { answer2: "rasoabe" }, M.badAnswers],
    ["right answers and a short new password", { newPassword: "abc" }, M.newPasswordTooShort],
  ])("refuses %s and writes nothing", async (_, change, message) => {
    await expect(api.recoverAccount({ ...RIGHT_ANSWERS, newPassword: "Nouveau Code", ...change })).rejects.toThrow(message);
    expect(localStorage.getItem(STORAGE_KEYS.users)).toBe(storedUsers);
    expect(readSession()).toBe("");
  });

  test("replaces the password only and signs the account in", async () => {
    const before = rivo();
    await expect(api.recoverAccount({ ...RIGHT_ANSWERS, newPassword: "Nouveau Code" })).resolves.toEqual(publicRivo());
    expect(readSession()).toBe(before.id);
    const after = rivo();
    expect(after.passwordHash).not.toBe(before.passwordHash);
    expect(after).toEqual({ ...before, passwordHash: after.passwordHash });
    await api.logout();
    await expect(api.login("rivo.admin", "Secret Code")).rejects.toThrow(M.badCredentials);
    await expect(api.login("rivo.admin", "nouveau code")).resolves.toEqual(publicRivo());
  });
});

describe("session", () => {
  test("logout clears the signed-in account and leaves the accounts", async () => {
    localStorage.setItem(STORAGE_KEYS.session, rivo().id);
    await expect(api.logout()).resolves.toBe(true);
    expect(localStorage.getItem(STORAGE_KEYS.session)).toBeNull();
    expect(localStorage.getItem(STORAGE_KEYS.users)).toBe(storedUsers);
    await expect(api.getCurrentUser()).resolves.toBeNull();
    await expect(api.hasUsers()).resolves.toBe(true);
  });

  test("a stored id that matches no account counts as signed out", async () => {
    localStorage.setItem(STORAGE_KEYS.session, "gone");
    await expect(api.getCurrentUser()).resolves.toBeNull();
  });

  test("with no accounts stored there are none", async () => {
    localStorage.clear();
    await expect(api.hasUsers()).resolves.toBe(false);
    await expect(api.getCurrentUser()).resolves.toBeNull();
  });
});

test("the seven secret questions, in order, as copies", async () => {
  const questions = await api.getSecurityQuestions();
  expect(questions.map((question) => question.id)).toEqual([
    "toerana_nahaterahanao",
    "daty_mariazinao",
    "sekoly_kely",
    "reninao_feno",
    "zanakao_roa",
    "iray_tampo",
    "anarambositra",
  ]);
  expect(questions[2].label).toBe("Sekoly nianaranao tamin'ny mbola kely");
  questions[0].label = "changé";
  expect((await api.getSecurityQuestions())[0].label).toBe("Toerana nahaterahanao");
});

describe("with the desktop host", () => {
  test("creating an account saves the account, then the account and its sign-in, each with the whole state", async () => {
    const sent: { command: string; args: Record<string, unknown> }[] = [];
    window.__TESSAROUNE__ = {
      invoke: async (command: string, args: Record<string, unknown>) => {
        sent.push({ command, args });
        return command === "load_app_state" ? JSON.stringify({ db: {}, users: [], session: null }) : null;
      },
    };
    try {
      const user = await api.registerUser({ ...RIVO, username: "hanta" });
      await ClinicApi.settleSaves();
      const saves = sent.filter((call) => call.command === "save_app_state").map((call) => JSON.parse(call.args.payload as string) as AppState);
      expect(saves).toHaveLength(2);
      expect(saves[0].users.map((account) => account.username)).toEqual(["hanta"]);
      expect(saves[0].session).toBeNull();
      expect(saves[1].users).toEqual(saves[0].users);
      expect(saves[1].session).toBe(user.id);
      // The host holds the accounts now; browser storage is left as it was.
      expect(localStorage.getItem(STORAGE_KEYS.users)).toBe(storedUsers);
    } finally {
      delete window.__TESSAROUNE__;
    }
  });
});
