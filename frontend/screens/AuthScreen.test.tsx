import { beforeEach, describe, expect, test, vi } from "vitest";
import { render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { ClinicApi } from "../data/clinicApi";
import type { UserAccount } from "../data/document/model";
import { legacyHashSecret } from "../data/accounts/secrets";
import { STORAGE_KEYS } from "../data/store/browserStorage";
import { readSession, readUsers, resetStoreForTests } from "../data/store/store";
import { AuthScreen } from "./AuthScreen";

// Stored in the older form so that the screen's tests derive few slow keys.
const VOLA: UserAccount = {
  id: "vola1",
  nomComplet: "Vola Rakoto",
  username: "vola",
  passwordHash: legacyHashSecret("Code Vola"),
  question1: "sekoly_kely",
  answer1Hash: legacyHashSecret("Ampefiloha"),
  question2: "zanakao_roa",
  answer2Hash: legacyHashSecret("Koto"),
  createdAt: "2024-01-01",
};

const storeAccounts = (users: UserAccount[]) => localStorage.setItem(STORAGE_KEYS.users, JSON.stringify(users));
const dialog = () => screen.findByRole("alertdialog");
const tabs = () => screen.getAllByRole("tab").map((tab) => [tab.textContent, tab.getAttribute("aria-selected")]);
const namesOf = (form: HTMLElement) =>
  [...form.querySelectorAll<HTMLInputElement | HTMLSelectElement>("input, select")].map((field) => [
    field.name,
    field.tagName === "SELECT" ? "select" : field.type,
  ]);

function renderScreen() {
  const onAuthenticated = vi.fn();
  render(<AuthScreen onAuthenticated={onAuthenticated} />);
  return onAuthenticated;
}

beforeEach(() => resetStoreForTests());

describe("without any account", () => {
  test("settles on account creation, offering only its tab", async () => {
    renderScreen();
    expect(await screen.findByRole("heading", { name: "Création de compte" })).toBeInTheDocument();
    expect(tabs()).toEqual([["Créer compte", "true"]]);
    const form = screen.getByRole("heading", { name: "Création de compte" }).closest("form")!;
    expect(namesOf(form)).toEqual([
      ["nomComplet", "text"],
      ["username", "text"],
      ["password", "password"],
      ["question1", "select"],
      ["answer1", "text"],
      ["question2", "select"],
      ["answer2", "text"],
    ]);
    expect(form.querySelector('[name="nomComplet"]')).toHaveFocus();
    expect(within(form).getByRole("button", { name: "CRÉER ET OUVRIR L’APP" })).toBeInTheDocument();
  });

  test("the question lists start on the disabled empty entry, then the seven questions", async () => {
    renderScreen();
    const select = await screen.findByLabelText<HTMLSelectElement>("Question secrète 1");
    await waitFor(() => expect(select.options).toHaveLength(8));
    expect(select).toBeRequired();
    expect(select.value).toBe("");
    expect([select.options[0].text, select.options[0].disabled]).toEqual(["Choisir une question", true]);
    expect([select.options[3].value, select.options[3].text]).toEqual(["sekoly_kely", "Sekoly nianaranao tamin'ny mbola kely"]);
  });

  async function fillRegistration(values: Record<string, string>) {
    const user = userEvent.setup();
    for (const [label, value] of Object.entries(values)) {
      const field = await screen.findByLabelText(label);
      if (field.tagName === "SELECT") await user.selectOptions(field, value);
      else await user.type(field, value);
    }
    await user.click(screen.getByRole("button", { name: "CRÉER ET OUVRIR L’APP" }));
  }
  const REGISTRATION = {
    "Nom complet": "Hanta Ravelo",
    "Nom d’utilisateur": "Hanta",
    "Mot de passe": "Code Hanta",
    "Question secrète 1": "reninao_feno",
    "Réponse secrète 1": "Soa",
    "Question secrète 2": "iray_tampo",
    "Réponse secrète 2": "Naina",
  };

  test.each([
    ["a name of blanks", { "Nom complet": "   " }, "Veuillez saisir le nom complet."],
    ["the same question twice", { "Question secrète 2": "reninao_feno" }, "Veuillez choisir deux questions secrètes différentes."],
  ])("refuses %s in the message dialog and keeps what was typed", async (_, change, message) => {
    const onAuthenticated = renderScreen();
    await screen.findByRole("heading", { name: "Création de compte" });
    await fillRegistration({ ...REGISTRATION, ...change });
    expect(within(await dialog()).getByText(message)).toBeInTheDocument();
    expect(onAuthenticated).not.toHaveBeenCalled();
    expect(screen.getByLabelText("Nom d’utilisateur")).toHaveValue("Hanta");
    expect(readUsers()).toEqual([]);
  });

  test("creates the account and hands its public user over", async () => {
    const onAuthenticated = renderScreen();
    await screen.findByRole("heading", { name: "Création de compte" });
    await fillRegistration(REGISTRATION);
    await waitFor(() => expect(onAuthenticated).toHaveBeenCalledTimes(1));
    const [account] = readUsers();
    expect(onAuthenticated).toHaveBeenCalledWith({ id: account.id, nomComplet: "Hanta Ravelo", username: "hanta" });
    expect(readSession()).toBe(account.id);
  });
});

describe("with accounts", () => {
  beforeEach(() => storeAccounts([VOLA]));

  test("offers the three tabs and opens on sign-in", async () => {
    renderScreen();
    await waitFor(() => expect(screen.getAllByRole("tab")).toHaveLength(3));
    expect(tabs()).toEqual([
      ["Connexion", "true"],
      ["Créer compte", "false"],
      ["Récupérer", "false"],
    ]);
    expect(screen.getByText("Saisissez votre compte local pour ouvrir l’application.")).toBeInTheDocument();
    expect(screen.getByLabelText("Nom d’utilisateur")).toHaveFocus();
    expect(screen.getByLabelText("Mot de passe")).toHaveAttribute("type", "password");
  });

  test("a refused sign-in shows its message; the next attempt signs in", async () => {
    const user = userEvent.setup();
    const onAuthenticated = renderScreen();
    await waitFor(() => expect(screen.getAllByRole("tab")).toHaveLength(3));
    await user.type(screen.getByLabelText("Nom d’utilisateur"), " VOLA");
    await user.type(screen.getByLabelText("Mot de passe"), "faux");
    await user.click(screen.getByRole("button", { name: "ENTRER" }));
    const shown = await dialog();
    expect(shown).toHaveTextContent("Nom d’utilisateur ou mot de passe incorrect.");
    await user.click(within(shown).getByText("OK"));
    expect(screen.getByLabelText("Nom d’utilisateur")).toHaveValue(" VOLA");
    await user.clear(screen.getByLabelText("Mot de passe"));
    await user.type(screen.getByLabelText("Mot de passe"), "code vola");
    await user.click(screen.getByRole("button", { name: "ENTRER" }));
    await waitFor(() => expect(onAuthenticated).toHaveBeenCalledWith({ id: "vola1", nomComplet: "Vola Rakoto", username: "vola" }));
  });

  test("recovery with the right answers signs in with the new password", async () => {
    const user = userEvent.setup();
    const onAuthenticated = renderScreen();
    await user.click(await screen.findByRole("tab", { name: "Récupérer" }));
    expect(screen.getByRole("heading", { name: "Récupération de compte" })).toBeInTheDocument();
    expect(namesOf(screen.getByRole("heading", { name: "Récupération de compte" }).closest("form")!)).toEqual([
      ["username", "text"],
      ["newPassword", "password"],
      ["question1", "select"],
      ["answer1", "text"],
      ["question2", "select"],
      ["answer2", "text"],
    ]);
    await waitFor(() => expect(screen.getByLabelText<HTMLSelectElement>("Question secrète 1").options).toHaveLength(8));
    await user.type(screen.getByLabelText("Nom d’utilisateur"), "vola");
    await user.type(screen.getByLabelText("Nouveau mot de passe"), "Neuf");
    await user.selectOptions(screen.getByLabelText("Question secrète 1"), "sekoly_kely");
    await user.type(screen.getByLabelText("Réponse secrète 1"), "ampefiloha");
    await user.selectOptions(screen.getByLabelText("Question secrète 2"), "zanakao_roa");
    await user.type(screen.getByLabelText("Réponse secrète 2"), "KOTO");
    await user.click(screen.getByRole("button", { name: "RÉINITIALISER" }));
    await waitFor(() => expect(onAuthenticated).toHaveBeenCalledWith({ id: "vola1", nomComplet: "Vola Rakoto", username: "vola" }));
    await ClinicApi.logout();
    await expect(ClinicApi.login("vola", "neuf")).resolves.toMatchObject({ id: "vola1" });
  });

  test("switching tabs discards what was typed", async () => {
    const user = userEvent.setup();
    renderScreen();
    await waitFor(() => expect(screen.getAllByRole("tab")).toHaveLength(3));
    await user.type(screen.getByLabelText("Nom d’utilisateur"), "vola");
    await user.click(screen.getByRole("tab", { name: "Créer compte" }));
    await user.click(screen.getByRole("tab", { name: "Connexion" }));
    expect(screen.getByLabelText("Nom d’utilisateur")).toHaveValue("");
  });

  test("empty required fields hold the submission back", async () => {
    const user = userEvent.setup();
    const login = vi.spyOn(ClinicApi, "login");
    renderScreen();
    await waitFor(() => expect(screen.getAllByRole("tab")).toHaveLength(3));
    await user.click(screen.getByRole("button", { name: "ENTRER" }));
    expect(login).not.toHaveBeenCalled();
  });

  test.each([
    ["Connexion", "ENTRER", "login", "Connexion impossible."],
    ["Créer compte", "CRÉER ET OUVRIR L’APP", "registerUser", "Création du compte impossible."],
    ["Récupérer", "RÉINITIALISER", "recoverAccount", "Récupération impossible."],
  ] as const)("on %s, a failure without a message shows %4$j", async (tabName, submit, operation, fallback) => {
    const user = userEvent.setup();
    vi.spyOn(ClinicApi, operation).mockRejectedValue("texte de l’hôte");
    renderScreen();
    await user.click(await screen.findByRole("tab", { name: tabName }));
    const form = screen.getByRole("button", { name: submit }).closest("form")!;
    form.noValidate = true;
    await user.click(within(form).getByRole("button", { name: submit }));
    expect(await dialog()).toHaveTextContent(fallback);
  });
});
