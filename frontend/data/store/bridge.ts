/**
 * The page's only way to the desktop host.
 *
 * Contract with the desktop shell ("Tessaroune Offline"): before the page's
 * script runs, the shell injects an invoke function in one (or both) of these
 * globals; the page looks in this order, at every call:
 *
 *   1. window.__TESSAROUNE__.invoke            (the shell's public page interface)
 *   2. window.__TESSAROUNE_INTERNALS__.invoke  (the shell's internal page interface)
 *
 *   invoke(command: string, args: object) => Promise<unknown>
 *
 * `command` is a host command name ("load_app_state", "save_app_state",
 * "manual_backup", "manual_restore"); `args` is a JSON object of named
 * arguments ({} when there are none; save_app_state gets { payload: text }).
 * The promise resolves with the command's JSON result (a text, or null for
 * save_app_state) and rejects with the host's error text itself: a string,
 * not an Error object. When neither global holds a function, the page runs
 * without a host (an ordinary browser) and keeps its data in local storage.
 */

export type HostArgs = Record<string, unknown>;
export type HostInvoke = (command: string, args: HostArgs) => Promise<unknown>;

interface ShellPageInterface {
  invoke?: unknown;
}

declare global {
  interface Window {
    __TESSAROUNE__?: ShellPageInterface;
    __TESSAROUNE_INTERNALS__?: ShellPageInterface;
  }
}

/** The shell's invoke function, or undefined without a host. */
export function findHostInvoke(): HostInvoke | undefined {
  if (typeof window === "undefined") return undefined;
  for (const pageInterface of [window.__TESSAROUNE__, window.__TESSAROUNE_INTERNALS__]) {
    const invoke = pageInterface?.invoke;
    if (typeof invoke === "function") return invoke.bind(pageInterface) as HostInvoke;
  }
  return undefined;
}

export function hasHostBridge(): boolean {
  return findHostInvoke() !== undefined;
}

/** Sends a command to the host; its answer and its failure pass through unchanged. */
export function invokeHost(command: string, args: HostArgs = {}): Promise<unknown> {
  const invoke = findHostInvoke();
  if (!invoke) return Promise.reject(new Error(`Pas d’hôte pour la commande ${command}.`));
  // A shell that throws at the call, or answers a plain value, still gives a promise.
  return new Promise((resolve) => resolve(invoke(command, args)));
}
