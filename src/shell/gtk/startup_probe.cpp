// BENCHMARK HOOK: see startup_probe.h.
#include "shell/gtk/startup_probe.h"

#include <cstdlib>
#include <string>

#include "shell/gtk/bridge.h"
#include "shell/json.h"

namespace shell::gtk {
namespace {

// Used both by the script, as the messageHandlers key, and when the handler is registered, so the
// two always match.
constexpr std::string_view kProbeHandlerName = "tessaroune_probe";

void probe_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
  GCharPtr event(jsc_value_to_string(webkit_javascript_result_get_js_value(result)));
  // Real-time microseconds times 1000 give the nanoseconds the report promises.
  g_printerr("probe %s %lld\n", event.get(), static_cast<long long>(g_get_real_time()) * 1000);
}

// The text is inserted through json_quote, so any text stays a plain string literal. The observer
// disconnects at its first match, so "text" and "drawn" are each reported once. "drawn" waits for
// the frame after the one that showed the text.
std::string probe_script(const char* text) {
  return R"JS((() => {
    const say = (event) => window.webkit.messageHandlers[)JS" +
         json_quote(kProbeHandlerName) + R"JS(].postMessage(event);
    const text = )JS" + json_quote(text) + R"JS(;
    document.addEventListener("DOMContentLoaded", () => say("first-script"));
    const observer = new MutationObserver(() => {
      if (!document.body || !document.body.textContent.includes(text)) return;
      observer.disconnect();
      say("text");
      requestAnimationFrame(() => requestAnimationFrame(() => say("drawn")));
    });
    observer.observe(document, { subtree: true, childList: true, characterData: true });
  })();)JS";
}

}  // namespace

void add_startup_probe_if_asked(WebKitUserContentManager* manager) {
  // Without the variable, nothing is added to the page.
  const char* text = std::getenv("TESSAROUNE_STARTUP_PROBE");
  if (!text) return;
  add_app_script(manager, probe_script(text), kBridgeWorldName);
  const std::string handler(kProbeHandlerName);
  const std::string world(kBridgeWorldName);
  // The handler is registered in the same world as the script, the only world whose
  // window.webkit.messageHandlers reaches it.
  webkit_user_content_manager_register_script_message_handler_in_world(manager, handler.c_str(), world.c_str());
  g_signal_connect(manager, ("script-message-received::" + handler).c_str(), G_CALLBACK(probe_message), nullptr);
}

}  // namespace shell::gtk
