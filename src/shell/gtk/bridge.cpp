/*
 * Receives the bridge's script messages in WebKitGTK and answers them with JavaScriptCore values.
 * install_bridge injects the relay into its own world and the page library into the main world,
 * then registers the reply-capable handler in the relay's world. Each message reaches
 * answer_command, which either serves a part of a held answer or checks the call and hands it to
 * dispatch, or, for a part, to deliver_part. ReplyResponder gives each call one answer and rejects
 * it on destruction if none was sent.
 */
#include "shell/gtk/bridge.h"

#include <cstring>
#include <optional>

#include "shell/gtk/scheme.h"
#include "text/utf8.h"

namespace shell::gtk {
namespace {

using ValuePtr = GObjectPtr<JSCValue>;

// A built-in of the context the relay's messages arrive in (no page script
// runs there).
ValuePtr builtin(JSCContext* context, const char* name) {
  ValuePtr global(jsc_context_get_global_object(context));
  return ValuePtr(jsc_value_object_get_property(global.get(), name));
}

// An own property of `object`, never one that its prototype chain lends it.
ValuePtr own_property(JSCValue* object, const char* key) {
  if (!object || !jsc_value_is_object(object)) return nullptr;
  // Asks the context's Object.hasOwn before reading. A false answer, no answer, or a value of
  // undefined all give null, so callers test one case.
  ValuePtr object_constructor = builtin(jsc_value_get_context(object), "Object");
  ValuePtr own(jsc_value_object_invoke_method(object_constructor.get(), "hasOwn", JSC_TYPE_VALUE, object,
                                              G_TYPE_STRING, key, G_TYPE_NONE));
  if (!own || !jsc_value_to_boolean(own.get())) return nullptr;
  ValuePtr value(jsc_value_object_get_property(object, key));
  if (!value || jsc_value_is_undefined(value.get())) return nullptr;
  return value;
}

// A string's UTF-8 bytes, NUL characters included.
std::string string_bytes(JSCValue* value) {
  // Takes the size together with the data instead of reading up to a terminator, so a NUL inside
  // the string does not cut it.
  GBytesPtr bytes(jsc_value_to_string_as_bytes(value));
  gsize size = 0;
  const char* data = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
  return std::string(data ? data : "", size);
}

// A whole number that JavaScript holds exactly, from 0 on.
std::optional<std::uint64_t> count_property(JSCValue* object, const char* key) {
  ValuePtr value = own_property(object, key);
  if (!value || !jsc_value_is_number(value.get())) return std::nullopt;
  const double number = jsc_value_to_double(value.get());
  // Accepts 0 to 2^53 with no fraction, and NaN fails the first test. Example: 3.5 casts to 3, and
  // 3.0 differs from 3.5, so it is refused; -1 fails the range test.
  if (!(number >= 0 && number <= 9007199254740992.0) || number != static_cast<double>(static_cast<std::uint64_t>(number)))
    return std::nullopt;
  return static_cast<std::uint64_t>(number);
}

// Makes the JS string from a byte buffer over `valid_utf8`, so the input must be well-formed
// UTF-8; the callers pass output of utf8::well_formed.
ValuePtr js_text(JSCContext* context, std::string_view valid_utf8) {
  GBytesPtr bytes(g_bytes_new_static(valid_utf8.data(), valid_utf8.size()));
  return ValuePtr(jsc_value_new_string_from_bytes(context, bytes.get()));
}

void set(JSCValue* object, const char* key, JSCValue* value) { jsc_value_object_set_property(object, key, value); }

// The reply objects the relay reads: {ok: true, value}, {ok: false, error},
// or {ok: true, transfer, count, length} for a long text that the page then
// asks for part by part. Built as values: no JSON text to write and re-parse.
class Replies {
 public:
  explicit Replies(JSCContext* context) : context_(context) {}

  ValuePtr success(JSCValue* value) const {
    ValuePtr reply = object(true);
    set(reply.get(), "value", value);
    return reply;
  }
  // The error text is made well-formed first, because js_text needs valid UTF-8.
  ValuePtr failure(std::string_view error_text) const {
    ValuePtr reply = object(false);
    set(reply.get(), "error", js_text(context_, utf8::well_formed(std::string(error_text))).get());
    return reply;
  }
  ValuePtr parts(const OutgoingTexts::Description& held) const {
    ValuePtr reply = object(true);
    set(reply.get(), "transfer", number(static_cast<double>(held.transfer)).get());
    set(reply.get(), "count", number(static_cast<double>(held.count)).get());
    set(reply.get(), "length", number(static_cast<double>(held.length)).get());
    return reply;
  }

 private:
  ValuePtr object(bool ok) const {
    ValuePtr reply(jsc_value_new_object(context_, nullptr, nullptr));
    set(reply.get(), "ok", ValuePtr(jsc_value_new_boolean(context_, ok)).get());
    return reply;
  }
  ValuePtr number(double value) const { return ValuePtr(jsc_value_new_number(context_, value)); }

  JSCContext* context_;
};

// Sends the reply once; a call left unanswered is rejected when the
// responder goes, so that no page promise waits for ever.
class ReplyResponder : public Responder {
 public:
  ReplyResponder(ScriptReplyPtr reply, JSCContext* context, OutgoingTexts& outgoing)
      : reply_(std::move(reply)), context_(JSC_CONTEXT(g_object_ref(context))), replies_(context), outgoing_(outgoing) {}
  ~ReplyResponder() override {
    if (!answered_) send(replies_.failure("Aucune réponse de l'hôte"));
  }
  ReplyResponder(const ReplyResponder&) = delete;
  ReplyResponder& operator=(const ReplyResponder&) = delete;

  // Each answering method returns at once if an answer was already sent, so only the first reaches
  // the page. JSON that fails to parse leaves an exception on the context; it is cleared so it
  // does not stay pending for later calls.
  void resolve_json(std::string json) override {
    if (answered_) return;
    ValuePtr value(jsc_value_new_from_json(context_.get(), json.c_str()));
    if (!value || jsc_context_get_exception(context_.get())) {
      jsc_context_clear_exception(context_.get());
      return send(replies_.failure("Réponse de l'hôte illisible"));
    }
    send(replies_.success(value.get()));
  }
  void resolve_text(std::string text) override {
    if (answered_) return;
    std::string valid = utf8::well_formed(std::move(text));
    // Size here is measured in UTF-8 bytes. A text over kPartLength bytes is held in `outgoing`,
    // and the reply only describes its parts, which the page then fetches.
    if (valid.size() > kPartLength) return send(replies_.parts(outgoing_.hold(std::move(valid))));
    send(replies_.success(js_text(context_.get(), valid).get()));
  }
  void reject(std::string error_text) override {
    if (!answered_) send(replies_.failure(error_text));
  }
  bool answered() const override { return answered_; }

 private:
  // Marks the call answered before replying, so neither a second answer nor the destructor sends
  // anything more.
  void send(ValuePtr value) {
    answered_ = true;
    webkit_script_message_reply_return_value(reply_.get(), value.get());
  }

  ScriptReplyPtr reply_;
  GObjectPtr<JSCContext> context_;
  Replies replies_;
  OutgoingTexts& outgoing_;
  bool answered_ = false;
};

// Bytes sent as base64 (Uint8Array.fromBase64 of the context is many times
// faster than the conversion of a long string to UTF-8).
class Base64Bytes {
 public:
  explicit Base64Bytes(JSCValue* text) {
    // A non-string, or a text that fromBase64 rejects, leaves array_ empty, so view() reports
    // nothing. The exception is cleared so it does not stay pending on the context.
    if (!text || !jsc_value_is_string(text)) return;
    JSCContext* context = jsc_value_get_context(text);
    ValuePtr uint8_array = builtin(context, "Uint8Array");
    array_.reset(jsc_value_object_invoke_method(uint8_array.get(), "fromBase64", JSC_TYPE_VALUE, text, G_TYPE_NONE));
    if (jsc_context_get_exception(context) || !array_ || !jsc_value_is_typed_array(array_.get())) {
      jsc_context_clear_exception(context);
      array_.reset();
    }
  }
  // Valid while this lives and no script runs.
  std::optional<std::string_view> view() const {
    if (!array_) return std::nullopt;
    gsize size = 0;
    const char* data = static_cast<const char*>(jsc_value_typed_array_get_data(array_.get(), &size));
    return std::string_view(data ? data : "", data ? size : 0);
  }

 private:
  ValuePtr array_;
};

// `bytes` as base64 text in `context`.
ValuePtr base64_text(JSCContext* context, std::string_view bytes) {
  // Allocates a Uint8Array of the byte count, copies the bytes into its storage, and lets the
  // context's toBase64 make the string.
  ValuePtr array(jsc_value_new_typed_array(context, JSC_TYPED_ARRAY_UINT8, bytes.size()));
  gsize size = 0;
  if (void* data = jsc_value_typed_array_get_data(array.get(), &size)) std::memcpy(data, bytes.data(), size);
  return ValuePtr(jsc_value_object_invoke_method(array.get(), "toBase64", G_TYPE_NONE));
}

// A string key and all four counts are required. Any missing or non-integer field gives no header,
// and answer_command then refuses the part.
std::optional<PartHeader> part_header(JSCValue* part) {
  ValuePtr key = own_property(part, "key");
  auto transfer = count_property(part, "transfer");
  auto index = count_property(part, "index");
  auto count = count_property(part, "count");
  auto length = count_property(part, "length");
  if (!key || !jsc_value_is_string(key.get()) || !transfer || !index || !count || !length) return std::nullopt;
  return PartHeader{*transfer, *index, *count, string_bytes(key.get()), *length};
}

// A request of the relay for one part of a long answer: base64 of its UTF-8
// bytes, or a failure reply.
void answer_fetch(JSCValue* fetch, ScriptReplyPtr reply, OutgoingTexts& outgoing) {
  // Replies directly rather than through ReplyResponder, with base64 text or a failure object. A
  // missing or invalid transfer or index is refused before OutgoingTexts is asked.
  JSCContext* context = jsc_value_get_context(fetch);
  auto transfer = count_property(fetch, "transfer");
  auto index = count_property(fetch, "index");
  auto part = transfer && index ? outgoing.part(*transfer, *index)
                                : Result<std::string>(err("Demande de partie invalide"));
  ValuePtr value = part ? base64_text(context, *part) : Replies(context).failure(part.error());
  webkit_script_message_reply_return_value(reply.get(), value.get());
}

// The text of a part: base64 of its Latin-1 or UTF-8 bytes; nothing when it
// is no such thing.
class PartText {
 public:
  // bytes_ is declared first, so it is decoded before this body reads it; text_ then views either
  // its typed array or converted_. Without a boolean latin1 flag or decodable data, text_ stays
  // empty.
  explicit PartText(JSCValue* message) : bytes_(own_property(message, "data").get()) {
    ValuePtr latin1 = own_property(message, "latin1");
    auto raw = bytes_.view();
    if (!raw || !latin1 || !jsc_value_is_boolean(latin1.get())) return;
    if (!jsc_value_to_boolean(latin1.get())) {
      text_ = *raw;
      return;
    }
    converted_ = utf8::from_latin1(*raw);
    text_ = converted_;
  }
  // Copying is disabled because text_ may view converted_ or bytes_, and a copy would leave it
  // pointing into the original.
  PartText(const PartText&) = delete;
  PartText& operator=(const PartText&) = delete;
  const std::optional<std::string_view>& text() const { return text_; }

 private:
  Base64Bytes bytes_;
  std::string converted_;
  std::optional<std::string_view> text_;
};

}  // namespace

// A text argument needs an entry of the same name in lengths_; without one, arrived_whole fails
// and the argument reads as Altered. Example: args {title: "é"} with lengths {title: 1} passes,
// but {title: 2} does not.
Result<std::string, ArgProblem> JscArgs::text(std::string_view key) const {
  const std::string name(key);
  ValuePtr value = own_property(args_, name.c_str());
  if (!value) return err(ArgProblem::Missing);
  if (!jsc_value_is_string(value.get())) return err(ArgProblem::NotText);
  std::string bytes = string_bytes(value.get());
  if (!arrived_whole(bytes, count_property(lengths_, name.c_str()))) return err(ArgProblem::Altered);
  return bytes;
}

void add_app_script(WebKitUserContentManager* manager, std::string_view source, std::string_view world) {
  // Scripts go only into top frames at document start, and only for URLs under the app origin. An
  // empty world name means the page's main world.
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

// The relay and the message handler share kBridgeWorldName, so messages arrive from the relay's
// world, while the page library runs among the page's own scripts.
void install_bridge(WebKitUserContentManager* manager) {
  add_app_script(manager, bridge_relay(), kBridgeWorldName);
  add_app_script(manager, page_library(), {});
  const std::string handler(kBridgeHandlerName);
  const std::string world(kBridgeWorldName);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, handler.c_str(), world.c_str());
}

void answer_command(JSCValue* message, ScriptReplyPtr reply, const CommandHandler& handler, AppHandle& app,
                    Transfers& transfers) {
  // A fetch message asks for one part of a held answer and is answered without a ReplyResponder.
  if (ValuePtr fetch = own_property(message, "fetch")) return answer_fetch(fetch.get(), std::move(reply), transfers.outgoing);
  // The responder exists before any check, so every early return still answers, either explicitly
  // or through its destructor's failure.
  ReplyResponder responder(std::move(reply), jsc_value_get_context(message), transfers.outgoing);
  // Compared whole: "load_app_state\0" is no name of the host's.
  ValuePtr name = own_property(message, "command");
  // A missing or non-string name gives an empty command, which still passes through the checks
  // below and on to the handler.
  const std::string command = name && jsc_value_is_string(name.get()) ? string_bytes(name.get()) : std::string();
  ValuePtr args = own_property(message, "args");
  if (!args || !jsc_value_is_object(args.get()) || jsc_value_is_array(args.get())) {
    responder.reject(arguments_not_object_error(command));
    return;
  }
  if (command.rfind("shell:", 0) == 0) {
    // The shell's own page commands need a grant; this shell defines none.
    responder.reject(shell_command_denied_error(command));
    return;
  }
  ValuePtr lengths = own_property(message, "lengths");
  JscArgs arguments(args.get(), lengths.get());
  ValuePtr part = own_property(message, "part");
  // Without a part, the call is whole and goes straight to dispatch.
  if (!part) return dispatch(command, arguments, responder, app, handler);
  auto header = part_header(part.get());
  auto sent_length = count_property(part.get(), "partLength");
  // partLength, the page's UTF-16 count for this part, is needed to check the part's text the way
  // arrived_whole checks whole arguments.
  if (!header || !sent_length) return responder.reject(transfer_refused(command, "partie mal décrite"));
  const PartText received(message);
  const auto& text = received.text();
  // A part whose text is missing or altered goes on as an Altered error, so deliver_part drops the
  // transfer in progress and refuses the call.
  const Result<std::string_view, ArgProblem> part_text =
      text && arrived_whole(*text, sent_length) ? Result<std::string_view, ArgProblem>(*text) : err(ArgProblem::Altered);
  deliver_part(transfers.incoming, *header, command, part_text, arguments, responder, app, handler);
}

}  // namespace shell::gtk
