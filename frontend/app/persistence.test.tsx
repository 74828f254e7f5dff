// What the user sees of the store itself, with a fake host that fails: the
// message about the first load, and the warning while the last save failed.
import { StrictMode } from "react";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { UNREADABLE_REASON } from "../data/document/storedText";
import { browserUnreadableMessage } from "../data/store/browserStorage";
import { resetStoreForTests, settleSaves, startNotices } from "../data/store/store";
import { dialogText } from "../screens/screen.testkit";
import { installAlertOverride } from "../ui/ImportantDialog";
import { AppRoot } from "./AppRoot";
import { installPageInterface } from "./pageInterface";
import { saveWarningText } from "./SaveWarning";
import { SAVING_NOTICE } from "./SavingNotice";

const ACCOUNT = {
  id: "u1", nomComplet: "Rivo Andrianina", username: "rivo", passwordHash: "x", question1: "q1", answer1Hash: "x", question2: "q2", answer2Hash: "x", createdAt: "2024-01-01",
};
const SIGNED_IN = JSON.stringify({ db: { patients: [] }, users: [ACCOUNT], session: "u1" });
const READ_ONLY = "Sauvegarde SQLite impossible: attempt to write a readonly database";

/** A fake shell: `answer` gives each command's answer, a thrown text is the host's refusal. */
function host(answer: (command: string) => unknown) {
  const commands: string[] = [];
  window.__TESSAROUNE__ = {
    invoke: async (command: string) => {
      commands.push(command);
      return answer(command);
    },
  };
  return commands;
}

const renderRoot = () =>
  render(
    <StrictMode>
      <AppRoot />
    </StrictMode>,
  );

beforeEach(() => {
  resetStoreForTests();
  installAlertOverride();
  window.history.replaceState(null, "", "/appointments");
  vi.spyOn(console, "error").mockImplementation(() => undefined);
});
afterEach(async () => {
  await settleSaves();
  delete window.__TESSAROUNE__;
  document.body.replaceChildren();
  vi.restoreAllMocks();
});

describe("the first load, told in the message dialog", () => {
  test("a load that fails: the host's text, and the sign-in screen that cannot store an account", async () => {
    const commands = host((command) => {
      if (command === "load_app_state") throw "Lecture SQLite impossible: disk I/O error";
      return null;
    });
    renderRoot();
    await waitFor(() => expect(dialogText()).toBe(startNotices.loadFailed("Lecture SQLite impossible: disk I/O error")));
    expect(await screen.findByRole("heading", { name: "Création de compte" })).toBeInTheDocument();
    expect(commands).toEqual(["load_app_state"]);
  });

  test("a stored text it cannot read: where its copy is", async () => {
    const commands = host((command) => {
      if (command === "load_app_state") return "\u0000 pas du JSON";
      if (command === "keep_unreadable_state") return "/données/tessaroune-illisible.sqlite3";
      return null;
    });
    renderRoot();
    await waitFor(() =>
      expect(dialogText()).toBe(startNotices.unreadableKept(UNREADABLE_REASON.notJson, "/données/tessaroune-illisible.sqlite3")),
    );
    await screen.findByRole("heading", { name: "Création de compte" });
    await settleSaves();
    expect(commands).toEqual(["load_app_state", "keep_unreadable_state"]);
  });

  test("without a host, a database in browser storage nested too deep: why, and that it is kept", async () => {
    const database = `{"ancien":${"[".repeat(100_000)}${"]".repeat(100_000)}}`;
    localStorage.setItem("tessaroune_db_v3_offline", database);
    renderRoot();
    await waitFor(() => expect(dialogText()).toBe(browserUnreadableMessage(UNREADABLE_REASON.tooDeep)));
    expect(localStorage.getItem("tessaroune_db_v3_offline")).toBe(database);
  });

  test("a good load says nothing", async () => {
    host((command) => (command === "load_app_state" ? SIGNED_IN : null));
    renderRoot();
    await screen.findByRole("button", { name: /Déconnexion/ });
    expect(dialogText()).toBeNull();
  });
});

describe("the warning while the last save has failed", () => {
  test("shows the host's text in the layout until a save succeeds", async () => {
    let failure: string | undefined = READ_ONLY;
    host((command) => {
      if (command === "load_app_state") return SIGNED_IN;
      if (command === "save_app_state" && failure) throw failure;
      return null;
    });
    renderRoot();
    const user = userEvent.setup();
    await screen.findByRole("button", { name: /Déconnexion/ });
    expect(screen.queryByRole("alert")).toBeNull();

    const plan = async (name: string) => {
      await user.click(await screen.findByRole("button", { name: "PLANIFIER" }));
      await user.type(screen.getByPlaceholderText("Ex : NOMENY Luc"), name);
      await user.click(screen.getByRole("button", { name: "ENREGISTRER" }));
    };
    await plan("Rabe Soa");
    expect(await screen.findByRole("alert")).toHaveTextContent(saveWarningText(READ_ONLY));
    // The card is there: the change is held, only not stored yet.
    expect(await screen.findByText("Rabe Soa")).toBeInTheDocument();

    failure = undefined;
    await plan("Koto Be");
    await waitFor(() => expect(screen.queryByRole("alert")).toBeNull());
  });

  test("shows over the sign-in screen too", async () => {
    host((command) => {
      if (command === "load_app_state") return "{}";
      if (command === "save_app_state") throw READ_ONLY;
      return null;
    });
    renderRoot();
    await screen.findByRole("heading", { name: "Création de compte" });
    expect(await screen.findByRole("alert")).toHaveTextContent(saveWarningText(READ_ONLY));
  });
});

describe("the page's answer before the window closes", () => {
  test("says that it is saving while the host waits for a save on its way, and stops once it is stored", async () => {
    const held: (() => void)[] = [];
    host((command) => {
      if (command === "load_app_state") return SIGNED_IN;
      if (command === "save_app_state") return new Promise((resolve) => held.push(() => resolve(null)));
      return null;
    });
    installPageInterface();
    renderRoot();
    const user = userEvent.setup();
    await user.click(await screen.findByRole("button", { name: "PLANIFIER" }));
    await user.type(screen.getByPlaceholderText("Ex : NOMENY Luc"), "Rabe Soa");
    await user.click(screen.getByRole("button", { name: "ENREGISTRER" }));
    await waitFor(() => expect(held).toHaveLength(1));
    expect(screen.queryByRole("status")).toBeNull();

    let answer: string | undefined;
    void window.__TESSAROUNE_PAGE__!.settleSaves().then((text) => (answer = text));
    expect(await screen.findByRole("status")).toHaveTextContent(SAVING_NOTICE);
    held.shift()!();
    await waitFor(() => expect(answer).toBe(""));
    await waitFor(() => expect(screen.queryByRole("status")).toBeNull());
  });

  test("settles the saves: the host's text while they fail, empty once stored", async () => {
    let failure: string | undefined = READ_ONLY;
    const commands = host((command) => {
      if (command === "load_app_state") return "{}";
      if (command === "save_app_state" && failure) throw failure;
      return null;
    });
    installPageInterface();
    renderRoot();
    await screen.findByRole("heading", { name: "Création de compte" });
    await expect(window.__TESSAROUNE_PAGE__!.settleSaves()).resolves.toBe(READ_ONLY);
    failure = undefined;
    await expect(window.__TESSAROUNE_PAGE__!.settleSaves()).resolves.toBe("");
    await expect(window.__TESSAROUNE_PAGE__!.settleSaves()).resolves.toBe("");
    // The first save, its retry when asked, and the one that went through: nothing more.
    expect(commands.filter((command) => command === "save_app_state")).toHaveLength(3);
  });
});
