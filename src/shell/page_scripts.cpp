#include "shell/page_scripts.h"

#include "host_contract.h"
#include "shell/bridge_core.h"
#include "shell/json.h"

namespace shell {

// The relay hands the page library one end of a MessageChannel with a
// window message that only a script of this very window can receive before
// the page runs; no other frame ever holds a port to the relay.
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
const std::string& page_library() {
  static const std::string library = R"JS(((capabilities) => {
  "use strict";
  const TAG = "__tessaroune_bridge_port__";
  const PART_LENGTH = )JS" + std::to_string(kPartLength) +
                                     R"JS(;
  const replies = new Map();
  const outbox = [];
  const tick = new MessageChannel();
  const decoder = new TextDecoder();
  let port = null;
  let ticking = false;
  let relaying = false;
  let nextId = 1;
  let nextTransfer = 1;

  const wellFormed = (text) => (text.isWellFormed() ? text : text.toWellFormed());
  const define = (object, key, value) =>
    Object.defineProperty(object, key, { value, enumerable: true, writable: true, configurable: true });
  const cloneError = (command, error) => "Arguments invalides pour " + command + ": " + (error && error.message || error);

  // The page's own keys only; every text well formed, with its length.
  function prepare(args, skip) {
    const copy = {};
    const lengths = {};
    for (const key of Object.keys(args)) {
      if (key === skip) continue;
      let value = args[key];
      if (typeof value === "string") {
        value = wellFormed(value);
        define(lengths, key, value.length);
      }
      define(copy, key, value);
    }
    return { args: copy, lengths };
  }

  function deliver(entry) {
    const message = entry.build ? entry.build() : entry.message;
    const id = nextId++;
    port.postMessage({ id, ...message });
    replies.set(id, entry);
  }

  // Posts what waits, in order; a part only in a task of its own, once the
  // relay has sent the one before (so that other tasks of the page get their
  // turn between the two). The relay's word that it has sent a part comes in
  // a task of its own: the next part goes in it.
  function pump(inOwnTask) {
    while (port && !ticking && !relaying && outbox.length) {
      const entry = outbox[0];
      if (entry.build && !entry.due && !inOwnTask) {
        entry.due = ticking = true;
        tick.port2.postMessage(null);
        return;
      }
      inOwnTask = false;
      outbox.shift();
      deliver(entry);
      relaying = Boolean(entry.build);
    }
  }
  tick.port1.onmessage = () => {
    ticking = false;
    pump();
  };

  function send(message) {
    return new Promise((resolve, reject) => {
      const entry = { message, resolve, reject };
      try {
        // Cloning here reports arguments that cannot travel (functions, ...).
        if (port && !ticking && !relaying && !outbox.length) deliver(entry);
        else outbox.push({ ...entry, message: structuredClone(message) });
      } catch (error) {
        reject(cloneError(message.command, error));
      }
    });
  }

  const isPieces = (value) => Array.isArray(value) && value.every((piece) => typeof piece === "string");

  // A text as the list of its pieces, read where it is asked, never joined.
  function piecesOf(value) {
    const pieces = typeof value === "string" ? [value] : value;
    const ends = [];
    let length = 0;
    for (const piece of pieces) ends.push((length += piece.length));
    // The first piece that holds the character at `offset`.
    const at = (offset) => {
      let low = 0;
      let high = pieces.length - 1;
      while (low < high) {
        const middle = (low + high) >> 1;
        if (ends[middle] > offset) high = middle;
        else low = middle + 1;
      }
      return low;
    };
    const code = (offset) => {
      const i = at(offset);
      return pieces[i].charCodeAt(offset - ends[i] + pieces[i].length);
    };
    const slice = (start, end) => {
      let text = "";
      for (let i = at(start); i < pieces.length && ends[i] - pieces[i].length < end; i++) {
        const first = ends[i] - pieces[i].length;
        text += pieces[i].slice(Math.max(start - first, 0), Math.min(end - first, pieces[i].length));
      }
      return text;
    };
    return { length, code, slice };
  }

  // A surrogate pair never straddles two parts.
  function partStarts(text) {
    const starts = [0];
    for (let start = 0; start < text.length;) {
      let end = Math.min(start + PART_LENGTH, text.length);
      const before = text.code(end - 1);
      if (end < text.length && before >= 0xd800 && before <= 0xdbff) {
        const after = text.code(end);
        if (after >= 0xdc00 && after <= 0xdfff) end -= 1;
      }
      starts.push(end);
      start = end;
    }
    return starts;
  }

  // The long text `key` in parts; the other arguments with the last part.
  function sendInParts(command, args, key) {
    const text = piecesOf(args[key]);
    const rest = prepare(args, key);
    try {
      structuredClone(rest.args);
    } catch (error) {
      return Promise.reject(cloneError(command, error));
    }
    const transfer = nextTransfer++;
    const starts = partStarts(text);
    const count = starts.length - 1;
    const parts = [];
    for (let index = 0; index < count; index++) {
      const { args, lengths } = index === count - 1 ? rest : { args: {}, lengths: {} };
      const build = () => {
        const part = text.slice(starts[index], starts[index + 1]);
        const header = { transfer, index, count, key, length: text.length, partLength: part.length };
        return { command, args, lengths, part: header, text: part };
      };
      parts.push(new Promise((resolve, reject) => outbox.push({ build, resolve, reject })));
    }
    pump();
    return Promise.all(parts).then((answers) => answers[count - 1]);
  }

  function receivePart(reply, entry) {
    const answer = entry.answer;
    if (!answer || typeof reply.data !== "string" || answer.parts[reply.part] !== undefined) return;
    try {
      answer.parts[reply.part] = decoder.decode(Uint8Array.fromBase64(reply.data));
    } catch {
      replies.delete(reply.id);
      return entry.reject("Réponse de l'hôte illisible");
    }
    if (++answer.received < answer.count) return;
    replies.delete(reply.id);
    const text = answer.parts.join("");
    if (text.length === answer.length) entry.resolve(text);
    else entry.reject("Réponse de l'hôte incomplète");
  }

  function onReply(event) {
    const reply = event.data;
    if (reply && reply.sent === true) {
      relaying = false;
      return pump(true);
    }
    const entry = reply && replies.get(reply.id);
    if (!entry) return;
    if (reply.part !== undefined) return receivePart(reply, entry);
    const envelope = reply.envelope;
    if (envelope && envelope.ok === true && envelope.transfer !== undefined) {
      entry.answer = { parts: [], received: 0, count: envelope.count, length: envelope.length };
      return;
    }
    replies.delete(reply.id);
    if (envelope && envelope.ok === true) entry.resolve(envelope.value);
    else entry.reject(envelope && typeof envelope.error === "string" ? envelope.error : "Réponse invalide de l'hôte");
  }

  window.addEventListener("message", function capture(event) {
    if (port || event.source !== window || event.data !== TAG || event.ports.length !== 1) return;
    event.stopImmediatePropagation();
    window.removeEventListener("message", capture, true);
    port = event.ports[0];
    port.onmessage = onReply;
    pump();
  }, true);

  function invoke(command, args) {
    const name = wellFormed(String(command));
    if (args === undefined) args = {};
    // Anything but an object goes as it is, for the host to refuse.
    if (args === null || typeof args !== "object" || Array.isArray(args)) return send({ command: name, args });
    const textOf = (value) => (isPieces(value) ? piecesOf(value) : typeof value === "string" ? value : undefined);
    const long = Object.keys(args).find((key) => textOf(args[key])?.length > PART_LENGTH);
    if (long !== undefined) return sendInParts(name, args, long);
    // Pieces of a short text are joined: it goes as one text.
    const whole = {};
    for (const key of Object.keys(args)) define(whole, key, isPieces(args[key]) ? args[key].join("") : args[key]);
    return send({ command: name, ...prepare(whole) });
  }

  const freeze = (object) => Object.freeze(object);
  for (const name of ["__TESSAROUNE__", "__TESSAROUNE_INTERNALS__"]) {
    Object.defineProperty(window, name, {
      value: freeze({ invoke, )JS" + std::string(contract::capabilities::text_pieces) +
                                     R"JS(: true, ...capabilities }),
      writable: false,
      configurable: false,
      enumerable: false,
    });
  }
}))JS";
  return library;
}

// The capabilities go as an object literal of the table's names, each true.
std::string page_script(std::string_view library, const PageCapabilities& capabilities) {
  std::string stated = "{";
  if (capabilities.opens_data_links) stated += json_quote(contract::capabilities::opens_data_links) + ":true";
  return std::string(library) + "(" + stated + "});\n";
}

// Forwards the page library's messages to the host's handler and its answers
// back; asks for the parts of a long answer and passes each on as it comes.
//
// A part's text crosses between the relay and the host as base64 of its
// bytes, which the host decodes and encodes many times faster than it
// converts a long string. From the page: Latin-1 when every character fits
// (btoa is many times faster than TextEncoder), else UTF-8 (TextEncoder
// writes U+FFFD for a lone half). From the host: UTF-8, which the page
// library decodes, one part in each of its tasks.
const std::string& bridge_relay() {
  static const std::string relay = R"JS((() => {
  "use strict";
  const TAG = "__tessaroune_bridge_port__";
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers[)JS" +
                                   json_quote(kBridgeHandlerName) + R"JS(];
  if (!handler) return;
  const FETCHES = 2;
  const encoder = new TextEncoder();
  const encode = (text) => {
    try {
      return { latin1: true, data: btoa(text) };
    } catch {
      return { latin1: false, data: encoder.encode(text).toBase64() };
    }
  };
  const channel = new MessageChannel();
  const port = channel.port1;
  port.onmessage = (event) => {
    const message = event.data || {};
    const id = message.id;
    const answer = (envelope) => port.postMessage({ id, envelope });
    const failed = (error) => answer({ ok: false, error: String(error && error.message || error) });
    const call = { command: message.command, args: message.args };
    if (message.lengths !== undefined) call.lengths = message.lengths;
    if (message.part !== undefined) Object.assign(call, { part: message.part }, encode(String(message.text)));
    let answered;
    try {
      answered = handler.postMessage(call);
    } catch (error) {
      answered = Promise.reject(error);
    }
    if (message.part !== undefined) port.postMessage({ sent: true });
    answered.then((reply) => {
      if (!reply || reply.ok !== true || reply.transfer === undefined) return answer(reply);
      const { transfer, count, length } = reply;
      answer({ ok: true, transfer, count, length });
      // Two parts asked for at a time keep the host busy; more would let
      // their answers pile up into one long task of the page.
      const fetch = (index) => {
        if (index >= count) return;
        handler.postMessage({ fetch: { transfer, index } }).then((part) => {
          if (typeof part !== "string") return answer(part);
          port.postMessage({ id, part: index, data: part });
          fetch(index + FETCHES);
        }, failed);
      };
      for (let index = 0; index < FETCHES; index++) fetch(index);
    }, failed);
  };
  window.postMessage(TAG, "*", [channel.port2]);
})();
)JS";
  return relay;
}

}  // namespace shell
