// The relay: it runs in a script world of its own, where alone the host's
// message handler can be reached, and forwards the page library's calls to
// it and its answers back; it asks for the parts of a long answer and passes
// each on as it comes. The back end gives it the function that posts a
// message to its handler (src/shell/gtk/webkitRelay.ts).
//
// A part's text crosses between the relay and the host as base64 of its
// bytes, which the host decodes and encodes many times faster than it
// converts a long string. From the page: Latin-1 when every character fits
// (btoa is many times faster than TextEncoder), else UTF-8 (TextEncoder
// writes U+FFFD for a lone half). From the host: UTF-8, which the page
// library decodes, one part in each of its tasks.
import { PartGate } from "./partGate";
import { messageOf, PORT_TAG, type HostAnswer, type HostCall, type HostMessage, type RelayCall, type RelayReply } from "./protocol";

/** Posts a message to the host's handler; resolves with the host's answer. */
export type PostToHost = (message: HostMessage) => Promise<HostAnswer>;

// Two parts asked for at a time keep the host busy; more would let their
// answers pile up into one long task of the page.
const FETCHES = 2;

// Parts on their way to the host at a time (partGate.ts). One: with two or
// three, the ten-year document's first save after a start still left the
// web process above a gigabyte in some runs; with one, never, for about a
// second more on that save (a round trip for each of its 55 parts).
const PARTS_ON_THEIR_WAY = 1;

export function startRelay(post: PostToHost): void {
  const encoder = new TextEncoder();
  const encode = (text: string): { latin1: boolean; data: string } => {
    try {
      return { latin1: true, data: btoa(text) };
    } catch {
      return { latin1: false, data: encoder.encode(text).toBase64() };
    }
  };
  const gate = new PartGate(PARTS_ON_THEIR_WAY);
  const channel = new MessageChannel();
  const port = channel.port1;
  const reply = (message: RelayReply): void => port.postMessage(message);
  // Only the page library holds the other end of this port.
  port.onmessage = (event: MessageEvent<RelayCall>) => {
    const message = event.data;
    const id = message.id;
    const answer = (envelope: HostAnswer): void => reply({ id, envelope });
    const failed = (error: unknown): void => answer({ ok: false, error: String(messageOf(error)) });
    const call: HostCall = { command: message.command, args: message.args };
    if (message.lengths !== undefined) call.lengths = message.lengths;
    if (message.part !== undefined) Object.assign(call, { part: message.part }, encode(String(message.text)));
    let answered: Promise<HostAnswer>;
    try {
      answered = post(call);
    } catch (error) {
      answered = Promise.reject(error);
    }
    if (message.part !== undefined)
      gate.posted(message.part.index === message.part.count - 1, answered, () => reply({ sent: true }));
    answered.then((envelope) => {
      if (!envelope || typeof envelope === "string" || envelope.ok !== true || envelope.transfer === undefined)
        return answer(envelope);
      const { transfer, count, length } = envelope;
      answer({ ok: true, transfer, count, length });
      const ask = (index: number): void => {
        if (index >= count) return;
        post({ fetch: { transfer, index } }).then((part) => {
          if (typeof part !== "string") return answer(part);
          reply({ id, part: index, data: part });
          ask(index + FETCHES);
        }, failed);
      };
      for (let index = 0; index < FETCHES; index++) ask(index);
    }, failed);
  };
  window.postMessage(PORT_TAG, "*", [channel.port2]);
}
