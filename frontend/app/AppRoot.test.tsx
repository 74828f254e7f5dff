import { StrictMode } from "react";
import { beforeEach, expect, test, vi } from "vitest";
import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { ClinicApi } from "../data/clinicApi";
import type { PublicUser } from "../data/accounts/accounts";
import { resetStoreForTests } from "../data/store/store";
import { AppRoot } from "./AppRoot";

const USER: PublicUser = { id: "u1", nomComplet: "Rivo Andrianina", username: "rivo" };

function signedIn(user: PublicUser | null) {
  return vi.spyOn(ClinicApi, "getCurrentUser").mockResolvedValue(user);
}

const renderRoot = () =>
  render(
    <StrictMode>
      <AppRoot />
    </StrictMode>,
  );

beforeEach(() => {
  resetStoreForTests();
  window.history.replaceState(null, "", "/");
});

test("shows only the loading text until the signed-in user is known, asking once", async () => {
  let answer!: (user: PublicUser | null) => void;
  const ask = vi.spyOn(ClinicApi, "getCurrentUser").mockReturnValue(new Promise((resolve) => (answer = resolve)));
  const { container } = renderRoot();
  expect(container.textContent).toBe("Chargement...");
  expect(ask).toHaveBeenCalledTimes(1);
  await act(async () => answer(null));
  expect(await screen.findByRole("heading", { name: "Création de compte" })).toBeInTheDocument();
  expect(ask).toHaveBeenCalledTimes(1);
});

test("a signed-in user at the bare root lands on the appointments, in place of the root", async () => {
  signedIn(USER);
  const entries = window.history.length;
  renderRoot();
  await waitFor(() => expect(window.location.pathname).toBe("/appointments"));
  expect(window.history.length).toBe(entries);
  await waitFor(() => expect(screen.getByRole("link", { name: "Rendez-vous" })).toHaveAttribute("aria-current", "page"));
});

test("signing out shows the sign-in screen and keeps the address for the next sign-in", async () => {
  window.history.replaceState(null, "", "/patients");
  signedIn(USER);
  vi.spyOn(ClinicApi, "hasUsers").mockResolvedValue(true);
  const logout = vi.spyOn(ClinicApi, "logout").mockResolvedValue(true);
  const login = vi.spyOn(ClinicApi, "login").mockResolvedValue(USER);
  renderRoot();
  fireEvent.click(await screen.findByRole("button", { name: /Déconnexion/ }));
  expect(await screen.findByRole("heading", { name: "Connexion" })).toBeInTheDocument();
  expect(logout).toHaveBeenCalledTimes(1);
  expect(window.location.pathname).toBe("/patients");

  fireEvent.change(screen.getByLabelText("Nom d’utilisateur"), { target: { value: "rivo" } });
  fireEvent.change(screen.getByLabelText("Mot de passe"), { target: { value: "code" } });
  fireEvent.click(screen.getByRole("button", { name: "ENTRER" }));
  await waitFor(() => expect(screen.getByRole("link", { name: "Patients" })).toHaveAttribute("aria-current", "page"));
  expect(login).toHaveBeenCalledWith("rivo", "code");
  expect(window.location.pathname).toBe("/patients");
});

test("an address outside the table shows neither layout nor screen", async () => {
  window.history.replaceState(null, "", "/inconnu");
  vi.spyOn(console, "warn").mockImplementation(() => {});
  const ask = signedIn(USER);
  const { container } = renderRoot();
  await waitFor(() => expect(ask).toHaveBeenCalled());
  await act(async () => {});
  expect(container).toBeEmptyDOMElement();
});
