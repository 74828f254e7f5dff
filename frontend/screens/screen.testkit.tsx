// What the screen tests share: the clinic data in browser storage, the
// message dialog's text, and a screen rendered inside the router at an address.
import { expect, vi } from "vitest";
import { render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { createMemoryRouter, Outlet, RouterProvider, useLocation, type RouteObject } from "react-router";
import { ClinicApi } from "../data/clinicApi";
import type { ClinicDatabase, ClinicSettings } from "../data/document/model";
import { STORAGE_KEYS } from "../data/store/browserStorage";

/** Browser storage holding these collections; the read rules fill in the rest. */
export function seed(db: Partial<ClinicDatabase>): void {
  localStorage.setItem(STORAGE_KEYS.database, JSON.stringify(db));
}

/** The clinic data as the last write left it in browser storage. */
export function stored(): ClinicDatabase {
  return JSON.parse(localStorage.getItem(STORAGE_KEYS.database) ?? "{}") as ClinicDatabase;
}

/** Browser storage holding these practice settings under their own key. */
export function storeSettings(settings: ClinicSettings): void {
  localStorage.setItem(STORAGE_KEYS.settings, JSON.stringify(settings));
}

export function storedSettings(): ClinicSettings {
  return JSON.parse(localStorage.getItem(STORAGE_KEYS.settings) ?? "{}") as ClinicSettings;
}

/** The text of the message dialog, or null while none shows. */
export const dialogText = (): string | null => document.querySelector(".important-dialog-message")?.textContent ?? null;

function Where() {
  const location = useLocation();
  return <output data-testid="where">{location.pathname + location.search}</output>;
}

/**
 * Renders the routes inside a memory router at `path`, with the address shown
 * beside them for `where`. Navigation lands a tick after the action that
 * caused it: read the address with `waitForAddress`, never right away.
 */
export function renderAt(path: string, routes: RouteObject[]) {
  const router = createMemoryRouter(
    [
      {
        element: (
          <>
            <Outlet />
            <Where />
          </>
        ),
        children: routes,
      },
    ],
    { initialEntries: [path] },
  );
  return { ...render(<RouterProvider router={router} />), router, user: userEvent.setup() };
}

/** The current address: path and query. */
export const where = (): string | null => screen.getByTestId("where").textContent;

export async function waitForAddress(expected: string): Promise<void> {
  await waitFor(() => expect(where()).toBe(expected));
}

type AsyncOperation = {
  [K in keyof typeof ClinicApi]: (typeof ClinicApi)[K] extends (...args: never[]) => Promise<unknown> ? K : never;
}[keyof typeof ClinicApi];

/**
 * Holds back the operations' answers, as a large document still being read
 * would: each answers what the operation answers, once `release` is called.
 */
export function holdBack(...operations: AsyncOperation[]): { release: () => void } {
  let release!: () => void;
  const released = new Promise<void>((done) => (release = done));
  const api = ClinicApi as unknown as Record<AsyncOperation, (...args: unknown[]) => Promise<unknown>>;
  for (const operation of operations) {
    const real = api[operation];
    vi.spyOn(api, operation).mockImplementation(async (...args) => {
      await released;
      return real(...args);
    });
  }
  return { release };
}
