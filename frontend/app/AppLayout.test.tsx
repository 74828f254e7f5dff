import { beforeEach, describe, expect, test, vi } from "vitest";
import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { ClinicApi } from "../data/clinicApi";
import { defaultSettings } from "../data/document/defaults";
import type { ClinicSettings } from "../data/document/model";
import { resetStoreForTests } from "../data/store/store";
import { renderAt, storeSettings as storeWholeSettings, waitForAddress } from "../screens/screen.testkit";
import { AppLayout, badgeOf } from "./AppLayout";

const USER = { id: "u1", nomComplet: "Rivo Andrianina", username: "rivo" };
const storeSettings = (change: Partial<ClinicSettings>) => storeWholeSettings({ ...defaultSettings, ...change });

function renderLayout(path = "/patients", onLogout = vi.fn()) {
  const view = renderAt(path, [
    { path: "/", element: <AppLayout user={USER} onLogout={onLogout} />, children: [{ path: "*", element: <p>écran</p> }] },
  ]);
  return { ...view, onLogout };
}

const sidebarName = () => screen.getByText((_, element) => element?.classList.contains("text-gold") ?? false);

beforeEach(() => resetStoreForTests());

describe("navigation", () => {
  test("lists the entries in order, and marks the one whose path holds the address", () => {
    renderLayout("/stock/inventaire");
    const links = within(screen.getByRole("navigation")).getAllByRole("link");
    expect(links.map((link) => [link.textContent, link.getAttribute("href")])).toEqual([
      ["Rendez-vous", "/appointments"],
      ["Consultation", "/consultations"],
      ["Patients", "/patients"],
      ["Suivi", "/follow-up"],
      ["Stock médicaments", "/stock"],
      ["Fournisseurs", "/suppliers"],
      ["Bon de commande", "/purchase-orders"],
      ["Paramètres", "/settings"],
    ]);
    const active = links.filter((link) => link.getAttribute("aria-current") === "page");
    expect(active.map((link) => link.textContent)).toEqual(["Stock médicaments"]);
    expect(active[0]).toHaveClass("bg-nav-active", "font-bold", "text-white");
    expect(within(active[0]).getByTestId("active-dot")).toBeInTheDocument();
    expect(active[0].querySelector("svg")).toBeNull();
    expect(links[0].querySelector("svg")).toHaveClass("opacity-70");
    expect(screen.getByText("écran")).toBeInTheDocument();
  });

  test("clicking an entry shows its address", async () => {
    renderLayout("/patients");
    fireEvent.click(screen.getByRole("link", { name: "Suivi" }));
    await waitForAddress("/follow-up");
    await waitFor(() => expect(screen.getByRole("link", { name: "Suivi" })).toHaveAttribute("aria-current", "page"));
    expect(screen.getByRole("link", { name: "Patients" })).not.toHaveAttribute("aria-current");
  });
});

describe("practice identity", () => {
  test("shows the stored name, and the logo as an image when there is one", async () => {
    storeSettings({ cabinetNom: "Cabinet Fanantenana", logo: "data:image/png;base64,AAAA" });
    renderLayout();
    expect(sidebarName()).toHaveTextContent("CLINIQUE BRENOVA+");
    await waitFor(() => expect(sidebarName()).toHaveTextContent("Cabinet Fanantenana"));
    expect(screen.getByAltText("Logo")).toHaveAttribute("src", "data:image/png;base64,AAAA");
    expect(screen.getByText("Application 100% offline")).toBeInTheDocument();
  });

  test("without a logo shows the accent tile; a cleared name stays empty", async () => {
    storeSettings({ cabinetNom: "" });
    const read = vi.spyOn(ClinicApi, "getSettings");
    renderLayout();
    await waitFor(() => expect(read).toHaveBeenCalled());
    await waitFor(() => expect(sidebarName()).toHaveTextContent(/^$/));
    expect(screen.queryByAltText("Logo")).toBeNull();
  });

  test.each(["focus", "storage"])("reads the settings again on the window's %s notice, and only then", async (notice) => {
    storeSettings({ cabinetNom: "Avant" });
    const read = vi.spyOn(ClinicApi, "getSettings");
    const { unmount } = renderLayout();
    await waitFor(() => expect(sidebarName()).toHaveTextContent("Avant"));
    storeSettings({ cabinetNom: "Après" });
    fireEvent.click(screen.getByRole("link", { name: "Stock médicaments" }));
    await waitForAddress("/stock");
    await act(async () => {});
    expect(sidebarName()).toHaveTextContent("Avant");
    act(() => void window.dispatchEvent(new Event(notice)));
    await waitFor(() => expect(sidebarName()).toHaveTextContent("Après"));
    const calls = read.mock.calls.length;
    unmount();
    window.dispatchEvent(new Event(notice));
    expect(read).toHaveBeenCalledTimes(calls);
  });

  test("a failed read leaves the settings shown before", async () => {
    storeSettings({ cabinetNom: "Stable" });
    renderLayout();
    await waitFor(() => expect(sidebarName()).toHaveTextContent("Stable"));
    vi.spyOn(ClinicApi, "getSettings").mockRejectedValue(new Error("lecture impossible"));
    act(() => void window.dispatchEvent(new Event("focus")));
    await act(async () => {});
    expect(sidebarName()).toHaveTextContent("Stable");
  });
});

describe("user box", () => {
  test.each([
    ["Rivo Andrianina", "RI"],
    ["é", "É"],
    ["x", "X"],
    ["élodie", "ÉL"],
    ["🙂ami", "🙂A"],
  ])("the badge of %j is %j", (name, badge) => {
    expect(badgeOf(name)).toBe(badge);
  });

  test("shows the name over \"Compte local\"", () => {
    renderLayout();
    expect(screen.getByText("RI")).toBeInTheDocument();
    expect(screen.getByText("Rivo Andrianina")).toHaveClass("truncate", "max-w-40");
    expect(screen.getByText("Compte local")).toBeInTheDocument();
  });

  test("sign-out waits for logout, then tells the owner", async () => {
    let finish!: (value: boolean) => void;
    const logout = vi.spyOn(ClinicApi, "logout").mockReturnValue(new Promise((resolve) => (finish = resolve)));
    const { onLogout } = renderLayout();
    const button = screen.getByRole("button", { name: /Déconnexion/ });
    expect(button.textContent).toBe(" Déconnexion");
    fireEvent.click(button);
    expect(logout).toHaveBeenCalledTimes(1);
    await act(async () => {});
    expect(onLogout).not.toHaveBeenCalled();
    await act(async () => finish(true));
    expect(onLogout).toHaveBeenCalledTimes(1);
  });
});
