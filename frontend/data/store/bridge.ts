/**
 * The page's only way to the desktop host.
 *
 * Contract with the desktop shell ("Tessaroune Offline"): before the page's
 * script runs, the shell injects its page interface in one (or both) of these
 * globals; the page looks in this order, at every call:
 *
 *   1. window.__TESSAROUNE__            (the shell's public page interface)
 *   2. window.__TESSAROUNE_INTERNALS__  (the shell's internal page interface)
 *
 *   invoke(command: string, args: object) => Promise<unknown>
 *
 * The commands, their named arguments and their answers are the table of
 * `config/host_contract.json` (`hostContract.ts`), which the host's build
 * reads too: save_app_state takes the whole text as `payload`, or a `plan` of
 * the text built from chunks of the text the host holds and the new texts of
 * the payload, and answers the number of the text stored for a plan;
 * hold_text_pieces takes the same for chunks the host holds ahead of the next
 * save (`hostCopy.ts`). `args` is a JSON object ({} when there are none). The
 * promise resolves with the command's JSON result and rejects with the host's
 * error text itself: a string, not an Error object. The host answers the
 * commands one at a time, in the order sent. When neither global holds a
 * function, the page runs without a host (an ordinary browser) and keeps its
 * data in local storage.
 *
 * Beside `invoke`, the interface states the capabilities of the table it has,
 * each as `true`: `textPieces` (a text argument may be the list of its
 * pieces, in order: the host gets their concatenation, which the page need
 * never make), `opensDataLinks` (the window follows a data: link itself).
 */
import type { HostAnswer, HostArguments, HostCapability, HostCommand } from "./hostContract";

type HostInvoke = (command: string, args: Record<string, unknown>) => Promise<unknown>;

type ShellPageInterface = { invoke?: unknown } & { [C in HostCapability]?: unknown };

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
  return pageInterface && (pageInterface.invoke as HostInvoke).bind(pageInterface);
}

/** True when the shell's page interface states the capability. */
export function shellCan(capability: HostCapability): boolean {
  return hostInterface()?.[capability] === true;
}

/** A text argument as the shell takes it: its pieces when it takes them, else the whole text. */
export function hostText(pieces: readonly string[]): string | readonly string[] {
  return shellCan("textPieces") ? pieces : pieces.join("");
}

export function hasHostBridge(): boolean {
  return findHostInvoke() !== undefined;
}

/** The arguments a command takes: none for a command of no argument. */
type ArgumentsOf<C extends HostCommand> = keyof HostArguments<C> extends never ? [] : [HostArguments<C>];

/** Sends a command to the host; its answer and its failure pass through unchanged. */
export function invokeHost<C extends HostCommand>(command: C, ...args: ArgumentsOf<C>): Promise<HostAnswer<C>> {
  const invoke = findHostInvoke();
  if (!invoke) return Promise.reject(new Error(`Pas d’hôte pour la commande ${command}.`));
  // A shell that throws at the call, or answers a plain value, still gives a promise.
  return new Promise((resolve) => resolve(invoke(command, args[0] ?? {}) as Promise<HostAnswer<C>>));
}
