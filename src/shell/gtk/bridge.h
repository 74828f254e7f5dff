// The page-to-host command bridge over WebKit's script messages: the relay
// and the page library injected into the app's top frame, and the answer to
// one message of the relay.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <string_view>

#include "shell/bridge_core.h"
#include "shell/gtk/gobject_ptr.h"
#include "shell/gtk/webkit_names.h"
#include "shell/shell.h"

namespace shell::gtk {

using UserScriptPtr = std::unique_ptr<WebKitUserScript, Releaser<webkit_user_script_unref>>;
using ScriptReplyPtr = std::unique_ptr<WebKitScriptMessageReply, Releaser<webkit_script_message_reply_unref>>;

// Adds a script that runs at document start in the top frame of the app
// origin only: in the named script world, or in the page's own world when
// `world` is empty.
void add_app_script(WebKitUserContentManager* manager, std::string_view source, std::string_view world);

// The relay (src/shell/gtk/webkitRelay.ts, built and embedded): it runs in
// the script world kBridgeWorldName, where alone the message handler
// kBridgeHandlerName can be reached, and talks to the page library over a
// private MessagePort.
const std::string& bridge_relay();

// The page library as this back end injects it (src/shell/gtk/webkitLibrary.ts,
// built and embedded): src/shell/page/library.ts, with what the back end does
// for the page stated on its interfaces. It runs in the page's own world.
const std::string& page_library();

// Injects the relay and the page library and registers the bridge's message
// handler in the relay's world. Each call of the page then raises
// bridge_message_signal() on `manager`, handled by a
// gboolean (WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply*, gpointer).
void install_bridge(WebKitUserContentManager* manager);
const std::string& bridge_message_signal();

// The transfers of long texts between the page and the host (one page at a time).
struct Transfers {
  IncomingTexts incoming;
  OutgoingTexts outgoing;
  void clear() {
    incoming.clear();
    outgoing.clear();
  }
};

// Answers one message of the relay: a call of the shell's own commands or
// with arguments that are not an object is refused; a part of a long text
// goes to its transfer; a request for a part of a long answer is answered
// with that part; any other call goes to `handler`, and the page gets
// not_found_error when no handler takes it.
void answer_command(JSCValue* message, ScriptReplyPtr reply, const CommandHandler& handler, AppHandle& app,
                    Transfers& transfers);

// The named arguments of one call: `args` and the page's `lengths` of its
// texts (UTF-16 code units), both objects of the relay's message.
class JscArgs : public CommandArgs {
 public:
  JscArgs(JSCValue* args, JSCValue* lengths) : args_(args), lengths_(lengths) {}
  Result<std::string, ArgProblem> text(std::string_view key) const override;

 private:
  JSCValue* args_;
  JSCValue* lengths_;  // nullptr when the message had none
};

}  // namespace shell::gtk
