#include "shell/page_scripts.h"

#include "shell/json.h"

namespace shell {

// The relay hands the page library one end of a MessageChannel with a
// window message that only a script of this very window can receive before
// the page runs; no other frame ever holds a port to the relay.
std::string_view page_library() {
  return R"JS((() => {
  "use strict";
  const TAG = "__tessaroune_bridge_port__";
  const pending = new Map();
  const waiting = [];
  let port = null;
  let nextId = 1;

  function onReply(event) {
    const reply = event.data;
    const call = reply && pending.get(reply.id);
    if (!call) return;
    pending.delete(reply.id);
    const envelope = reply.envelope;
    if (envelope && envelope.ok === true) call.resolve(envelope.value);
    else call.reject(envelope && typeof envelope.error === "string" ? envelope.error : "Réponse invalide de l'hôte");
  }

  window.addEventListener("message", function capture(event) {
    if (port || event.source !== window || event.data !== TAG || event.ports.length !== 1) return;
    event.stopImmediatePropagation();
    window.removeEventListener("message", capture, true);
    port = event.ports[0];
    port.onmessage = onReply;
    for (const message of waiting.splice(0)) port.postMessage(message);
  }, true);

  function invoke(command, args) {
    return new Promise((resolve, reject) => {
      const id = nextId++;
      const message = { id, command: String(command), args: args === undefined ? {} : args };
      try {
        // Cloning here reports arguments that cannot travel (functions, ...).
        if (port) port.postMessage(message);
        else waiting.push(structuredClone(message));
      } catch (error) {
        reject("Arguments invalides pour " + message.command + ": " + (error && error.message || error));
        return;
      }
      pending.set(id, { resolve, reject });
    });
  }

  const freeze = (object) => Object.freeze(object);
  for (const name of ["__TESSAROUNE__", "__TESSAROUNE_INTERNALS__"]) {
    Object.defineProperty(window, name, {
      value: freeze({ invoke }),
      writable: false,
      configurable: false,
      enumerable: false,
    });
  }
})();
)JS";
}

const std::string& bridge_relay() {
  static const std::string relay = R"JS((() => {
  "use strict";
  const TAG = "__tessaroune_bridge_port__";
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers[)JS" +
                                   json_quote(kBridgeHandlerName) + R"JS(];
  if (!handler) return;
  const channel = new MessageChannel();
  const port = channel.port1;
  port.onmessage = (event) => {
    const message = event.data || {};
    const answer = (envelope) => port.postMessage({ id: message.id, envelope });
    handler.postMessage({ command: message.command, args: message.args }).then(answer, (error) =>
      answer({ ok: false, error: String(error && error.message || error) }));
  };
  window.postMessage(TAG, "*", [channel.port2]);
})();
)JS";
  return relay;
}

}  // namespace shell
