// The shell's page library: window.__TESSAROUNE__ and
// window.__TESSAROUNE_INTERNALS__, each with invoke(command, args) → Promise
// (resolves with the JSON result, rejects with the host's error text, a
// string). It runs in the page's own world and reaches the host only through
// the relay, which hands it one end of a MessageChannel with a window message
// that only a script of this very window can receive before the page runs;
// no other frame ever holds a port to the relay.
//
// Every call goes through invoke, the one place that readies texts for the
// host: each text argument is made well formed (a lone surrogate half would
// cut the text in the host's UTF-8) and travels with its length, which the
// host checks. A text longer than one part travels in parts, one per task so
// that the page never stalls on it; later calls wait behind them, so the host
// still gets every call in the order made. A long text may be given as the
// list of its pieces, in order: its parts are cut from the pieces, and the
// whole text is never made in the page (joining a hundred megabytes is one
// long task, and as much memory again). A long answer comes back in parts
// and is joined here.
import type contract from "../../../config/host_contract.json";
import { createNextTask } from "./nextTask";
import { messageOf, PORT_TAG, type HostEnvelope, type Lengths, type RelayCall, type RelayReply } from "./protocol";
import { isPieces, partStarts, piecesOf, wellFormed, type PiecedText } from "./texts";
// A text longer than this travels in parts (the host reads the same value).
import { partLength as PART_LENGTH } from "./transfer.json";

type HostCapability = keyof (typeof contract)["capabilities"];

/** A call on its way to the relay, without its number. */
type Call = Omit<RelayCall, "id">;

/** The parts of a long answer received so far. */
interface LongAnswer {
  parts: string[];
  received: number;
  count: number;
  length: number;
}

/** A call waiting to go, or gone and waiting for its answer. */
interface Entry {
  /** The call, ready to go. */
  message?: Call;
  /** A part of a long text: cut when it goes. */
  build?: () => Call;
  /** Its own task has been asked for. */
  due?: boolean;
  answer?: LongAnswer;
  resolve: (value: unknown) => void;
  reject: (reason: unknown) => void;
}

interface LibraryState {
  /** The relay's port, once it has come. */
  port: MessagePort | null;
  /** Calls gone, by number, until answered. */
  replies: Map<number, Entry>;
  /** Calls waiting to go, in order. */
  outbox: Entry[];
  /** A task has been asked for, for the part at the head of the outbox. */
  ticking: boolean;
  /** A part has gone and the relay has not yet said that it has sent it. */
  relaying: boolean;
  nextId: number;
  nextTransfer: number;
}

const state: LibraryState = {
  port: null,
  replies: new Map(),
  outbox: [],
  ticking: false,
  relaying: false,
  nextId: 1,
  nextTransfer: 1,
};
const nextTask = createNextTask("tessaroune:bridge-next-task");
const decoder = new TextDecoder();

const define = (object: Record<string, unknown>, key: string, value: unknown): void => {
  Object.defineProperty(object, key, { value, enumerable: true, writable: true, configurable: true });
};
const cloneError = (command: string, error: unknown): string => "Arguments invalides pour " + command + ": " + String(messageOf(error));

/** The page's own keys only (but `skip`); every text well formed, with its length. */
function prepare(args: Record<string, unknown>, skip?: string): { args: Record<string, unknown>; lengths: Lengths } {
  const copy: Record<string, unknown> = {};
  const lengths: Lengths = {};
  for (const key of Object.keys(args)) {
    if (key === skip) continue;
    const value = args[key];
    if (typeof value !== "string") {
      define(copy, key, value);
      continue;
    }
    const text = wellFormed(value);
    define(lengths, key, text.length);
    define(copy, key, text);
  }
  return { args: copy, lengths };
}

function deliver(port: MessagePort, entry: Entry): void {
  const message = entry.build ? entry.build() : entry.message;
  const id = state.nextId++;
  port.postMessage({ id, ...message });
  state.replies.set(id, entry);
}

// Posts what waits, in order; a part only in a task of its own, once the
// relay has sent the one before (so that other tasks of the page get their
// turn between the two). The relay's word that it has sent a part comes in
// a task of its own: the next part goes in it.
function pump(inOwnTask = false): void {
  while (state.port && !state.ticking && !state.relaying && state.outbox.length) {
    const entry = state.outbox[0];
    if (entry.build && !entry.due && !inOwnTask) {
      entry.due = state.ticking = true;
      void nextTask().then(() => {
        state.ticking = false;
        pump();
      });
      return;
    }
    inOwnTask = false;
    state.outbox.shift();
    deliver(state.port, entry);
    state.relaying = Boolean(entry.build);
  }
}

function send(message: Call): Promise<unknown> {
  return new Promise((resolve, reject) => {
    const entry: Entry = { message, resolve, reject };
    try {
      // Cloning here reports arguments that cannot travel (functions, ...).
      if (state.port && !state.ticking && !state.relaying && !state.outbox.length) deliver(state.port, entry);
      else state.outbox.push({ ...entry, message: structuredClone(message) });
    } catch (error) {
      reject(cloneError(message.command, error));
    }
  });
}

/** The long text `key` in parts; the other arguments with the last part. */
function sendInParts(command: string, args: Record<string, unknown>, key: string, text: PiecedText): Promise<unknown> {
  const rest = prepare(args, key);
  try {
    structuredClone(rest.args);
  } catch (error) {
    return Promise.reject(cloneError(command, error));
  }
  const transfer = state.nextTransfer++;
  const starts = partStarts(text, PART_LENGTH);
  const count = starts.length - 1;
  const parts: Promise<unknown>[] = [];
  for (let index = 0; index < count; index++) {
    const { args, lengths } = index === count - 1 ? rest : { args: {}, lengths: {} };
    const build = (): Call => {
      const part = text.slice(starts[index], starts[index + 1]);
      const header = { transfer, index, count, key, length: text.length, partLength: part.length };
      return { command, args, lengths, part: header, text: part };
    };
    parts.push(new Promise((resolve, reject) => state.outbox.push({ build, resolve, reject })));
  }
  pump();
  return Promise.all(parts).then((answers) => answers[count - 1]);
}

function receivePart(reply: Extract<RelayReply, { part: number }>, entry: Entry): void {
  const answer = entry.answer;
  if (!answer || typeof reply.data !== "string" || answer.parts[reply.part] !== undefined) return;
  try {
    answer.parts[reply.part] = decoder.decode(Uint8Array.fromBase64(reply.data));
  } catch {
    state.replies.delete(reply.id);
    return entry.reject("Réponse de l'hôte illisible");
  }
  if (++answer.received < answer.count) return;
  state.replies.delete(reply.id);
  const text = answer.parts.join("");
  if (text.length === answer.length) entry.resolve(text);
  else entry.reject("Réponse de l'hôte incomplète");
}

function onReply(event: MessageEvent<RelayReply | null | undefined>): void {
  const reply = event.data;
  if (reply && reply.sent === true) {
    state.relaying = false;
    return pump(true);
  }
  const entry = reply && state.replies.get(reply.id);
  if (!reply || !entry) return;
  if (reply.part !== undefined) return receivePart(reply, entry);
  const envelope: HostEnvelope | null | undefined = typeof reply.envelope === "string" ? undefined : reply.envelope;
  if (envelope && envelope.ok === true && envelope.transfer !== undefined) {
    entry.answer = { parts: [], received: 0, count: envelope.count, length: envelope.length };
    return;
  }
  state.replies.delete(reply.id);
  if (envelope && envelope.ok === true) entry.resolve(envelope.value);
  else entry.reject(envelope && typeof envelope.error === "string" ? envelope.error : "Réponse invalide de l'hôte");
}

window.addEventListener(
  "message",
  function capture(event) {
    if (state.port || event.source !== window || event.data !== PORT_TAG || event.ports.length !== 1) return;
    event.stopImmediatePropagation();
    window.removeEventListener("message", capture, true);
    state.port = event.ports[0];
    state.port.onmessage = onReply;
    pump();
  },
  true,
);

/** A text argument, given whole or as its pieces; nothing for any other value. */
function textOf(value: unknown): PiecedText | undefined {
  return isPieces(value) || typeof value === "string" ? piecesOf(value) : undefined;
}

/** Named arguments: an object, not a list. */
const isNamed = (args: unknown): args is Record<string, unknown> =>
  args !== null && typeof args === "object" && !Array.isArray(args);

function invoke(command: unknown, args: unknown = {}): Promise<unknown> {
  const name = wellFormed(String(command));
  // Anything but an object goes as it is, for the host to refuse.
  if (!isNamed(args)) return send({ command: name, args });
  for (const key of Object.keys(args)) {
    const text = textOf(args[key]);
    if (text && text.length > PART_LENGTH) return sendInParts(name, args, key, text);
  }
  // Pieces of a short text are joined: it goes as one text.
  const whole: Record<string, unknown> = {};
  for (const key of Object.keys(args)) {
    const value = args[key];
    define(whole, key, isPieces(value) ? value.join("") : value);
  }
  return send({ command: name, ...prepare(whole) });
}

/** What a back end states it does for the page beside answering its commands (config/host_contract.json). */
export type BackEndCapabilities = { readonly [C in Exclude<HostCapability, "textPieces">]?: true };

/**
 * Defines the page interfaces: `invoke`, `textPieces` (this library takes a
 * text as the list of its pieces) and what the back end that injects the
 * library states it does.
 */
export function installPageLibrary(capabilities: BackEndCapabilities): void {
  for (const name of ["__TESSAROUNE__", "__TESSAROUNE_INTERNALS__"]) {
    Object.defineProperty(window, name, {
      value: Object.freeze({ invoke, textPieces: true, ...capabilities }),
      writable: false,
      configurable: false,
      enumerable: false,
    });
  }
}
