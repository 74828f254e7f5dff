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
 * "hold_text_pieces", "manual_backup", "manual_restore",
 * "keep_unreadable_state"); `args` is a JSON object of named arguments ({}
 * when there are none). save_app_state gets { payload: text } (the whole
 * text), or { plan: text, payload: text }: a plan of the text built from
 * chunks of the text the host holds and the new texts of the payload;
 * hold_text_pieces gets the same for chunks the host holds ahead of the next
 * save (`hostCopy.ts`). The promise resolves with the command's JSON result
 * (a text; null for save_app_state without a plan and for hold_text_pieces;
 * the number of the text stored for save_app_state with a plan) and rejects
 * with the host's error text itself: a string, not an Error object. The host
 * answers the commands one at a time, in the order sent. When neither global
 * holds a function, the page runs without a host (an ordinary browser) and
 * keeps its data in local storage.
 *
 * A page interface whose `textPieces` is true also takes a text argument as
 * the list of its pieces, in order: the host gets their concatenation, which
 * the page need never make (a save of a large document is its pieces).
 */

export type HostArgs = Record<string, unknown>;
export type HostInvoke = (command: string, args: HostArgs) => Promise<unknown>;

interface ShellPageInterface {
  invoke?: unknown;
  textPieces?: unknown;
}

declare global {
  interface Window {
    __TESSAROUNE__?: ShellPageInterface;
    __TESSAROUNE_INTERNALS__?: ShellPageInterface;
  }
}

/** The first page interface that holds an invoke function. */
function hostInterface(): ShellPageInterface | undefined {
  if (typeof window === "undefined") return undefined;
  return [window.__TESSAROUNE__, window.__TESSAROUNE_INTERNALS__].find((pageInterface) => typeof pageInterface?.invoke === "function");
}

/** The shell's invoke function, or undefined without a host. */
export function findHostInvoke(): HostInvoke | undefined {
  const pageInterface = hostInterface();
  return pageInterface && ((pageInterface.invoke as HostInvoke).bind(pageInterface) as HostInvoke);
}

/** A text argument as the shell takes it: its pieces when it takes them, else the whole text. */
export function hostText(pieces: readonly string[]): string | readonly string[] {
  return hostInterface()?.textPieces === true ? pieces : pieces.join("");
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
