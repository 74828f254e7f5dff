#include "shell/gtk/bridge.h"

#include "shell/gtk/scheme.h"
#include "shell/json.h"
#include "shell/page_scripts.h"

namespace shell::gtk {
namespace {

// The named arguments of one call, read from the page's object.
class JscArgs : public CommandArgs {
 public:
  explicit JscArgs(JSCValue* object) : object_(object) {}

  Result<std::string, ArgProblem> text(std::string_view key) const override {
    std::string name(key);
    if (!jsc_value_object_has_property(object_, name.c_str())) return err(ArgProblem::Missing);
    GObjectPtr<JSCValue> value(jsc_value_object_get_property(object_, name.c_str()));
    if (!value || jsc_value_is_undefined(value.get())) return err(ArgProblem::Missing);
    if (!jsc_value_is_string(value.get())) return err(ArgProblem::NotText);
    GBytesPtr bytes(jsc_value_to_string_as_bytes(value.get()));
    gsize size = 0;
    const char* data = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
    return std::string(data ? data : "", size);
  }

  std::string json() const override {
    GCharPtr text(jsc_value_to_json(object_, 0));
    return text ? text.get() : "{}";
  }

 private:
  JSCValue* object_;
};

// Sends the reply envelope once; a call left unanswered is rejected when the
// responder goes, so that no page promise waits for ever.
class ReplyResponder : public Responder {
 public:
  ReplyResponder(ScriptReplyPtr reply, JSCContext* context)
      : reply_(std::move(reply)), context_(JSC_CONTEXT(g_object_ref(context))) {}
  ~ReplyResponder() override {
    if (!answered_) send(error_envelope("Aucune réponse de l'hôte"));
  }
  ReplyResponder(const ReplyResponder&) = delete;
  ReplyResponder& operator=(const ReplyResponder&) = delete;

  void resolve_json(std::string json) override { send(success_envelope(json)); }
  void resolve_text(std::string text) override { send(success_envelope(json_quote(text))); }
  void reject(std::string error_text) override { send(error_envelope(error_text)); }
  bool answered() const override { return answered_; }

 private:
  void send(const std::string& envelope) {
    if (answered_) return;
    answered_ = true;
    GObjectPtr<JSCValue> value(jsc_value_new_from_json(context_.get(), envelope.c_str()));
    if (!value || jsc_context_get_exception(context_.get())) {
      jsc_context_clear_exception(context_.get());
      value.reset(jsc_value_new_from_json(context_.get(), error_envelope("Réponse de l'hôte illisible").c_str()));
    }
    webkit_script_message_reply_return_value(reply_.get(), value.get());
  }

  ScriptReplyPtr reply_;
  GObjectPtr<JSCContext> context_;
  bool answered_ = false;
};

std::string js_string_property(JSCValue* object, const char* name) {
  GObjectPtr<JSCValue> value(jsc_value_object_get_property(object, name));
  if (!value || !jsc_value_is_string(value.get())) return {};
  GCharPtr text(jsc_value_to_string(value.get()));
  return text ? text.get() : "";
}

}  // namespace

void add_app_script(WebKitUserContentManager* manager, std::string_view source, std::string_view world) {
  static const std::string app_pattern = std::string(kOrigin) + "/*";
  const char* allow[] = {app_pattern.c_str(), nullptr};
  const std::string text(source);
  const std::string world_name(world);
  UserScriptPtr script(
      world.empty()
          ? webkit_user_script_new(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr)
          : webkit_user_script_new_for_world(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world_name.c_str(),
                                             allow, nullptr));
  webkit_user_content_manager_add_script(manager, script.get());
}

const std::string& bridge_message_signal() {
  static const std::string signal = "script-message-with-reply-received::" + std::string(kBridgeHandlerName);
  return signal;
}

void install_bridge(WebKitUserContentManager* manager, std::string_view page_library) {
  add_app_script(manager, bridge_relay(), kBridgeWorldName);
  add_app_script(manager, page_library, {});
  const std::string handler(kBridgeHandlerName);
  const std::string world(kBridgeWorldName);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, handler.c_str(), world.c_str());
}

void answer_command(JSCValue* message, ScriptReplyPtr reply, const CommandHandler& handler, AppHandle& app) {
  ReplyResponder responder(std::move(reply), jsc_value_get_context(message));
  std::string command = js_string_property(message, "command");
  GObjectPtr<JSCValue> args(jsc_value_object_get_property(message, "args"));
  if (!args || !jsc_value_is_object(args.get()) || jsc_value_is_array(args.get()) || jsc_value_is_null(args.get())) {
    responder.reject(arguments_not_object_error(command));
    return;
  }
  if (command.rfind("shell:", 0) == 0) {
    // The shell's own page commands need a grant; this shell defines none.
    responder.reject(shell_command_denied_error(command));
    return;
  }
  JscArgs arguments(args.get());
  CommandRequest request(command, arguments, responder, app);
  bool handled = handler && handler(request);
  if (!handled)
    responder.reject(not_found_error(command));
  else if (!responder.answered())
    responder.resolve_null();
}

}  // namespace shell::gtk
