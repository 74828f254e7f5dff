/*
 * Runs the application's GTK window inside the test process against a private temporary folder,
 * and drives the GLib main loop by hand. The constructor points the XDG data, cache and runtime
 * folders at the root and wires the scripted dialogs and the host handlers into the builder. start
 * then launches the packaged page and waits until it has loaded. pump_until is the core of every
 * wait: js pumps until an asynchronous page function reports back, and wait_for polls an
 * expression through js. Dialog answers are queued before start; the destructor drops the app
 * before removing a root it created.
 */
#include "e2e/harness.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "config/app_config.h"
#include "config/embedded_files.h"
#include "config/packaged_config.h"
#include "host/wiring.h"
#include "shell/json.h"

namespace e2e {

using shell::gtk::GCharPtr;
using shell::gtk::GErrorPtr;
using shell::gtk::GObjectPtr;
using shell::gtk::out;

// JSON quoting yields a valid JavaScript string literal.
std::string js_string(const std::string& text) { return shell::json_quote(text); }

namespace {
std::filesystem::path make_temporary_root() {
  // mkdtemp replaces the XXXXXX in place and creates the folder with owner-only access.
  char pattern[] = "/tmp/tessaroune-e2e-XXXXXX";
  return mkdtemp(pattern);
}
}  // namespace

// Only a root made here is deleted by the destructor; a root passed in is left in place.
Harness::Harness() : Harness(make_temporary_root()) { owns_root_ = true; }

Harness::Harness(const std::filesystem::path& root)
    : root_(root),
      owns_root_(false),
      dialogs_(std::make_shared<doubles::ScriptedDialogs>()),
      close_approved_(std::make_shared<std::atomic<bool>>(false)) {
  // Processes started later by the tests inherit these folders.
  setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
  setenv("XDG_CACHE_HOME", (root_ / "cache").c_str(), 1);
  // The user's runtime folder, private as the system makes it.
  std::filesystem::create_directories(root_ / "runtime");
  // Sets the mode to exactly owner read, write and execute, replacing any other bits.
  std::filesystem::permissions(root_ / "runtime", std::filesystem::perms::owner_all);
  setenv("XDG_RUNTIME_DIR", (root_ / "runtime").c_str(), 1);
  // Overwrite flag 0 keeps any value the environment already sets.
  setenv("GSETTINGS_BACKEND", "memory", 0);
  setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
  builder_.dialogs(dialogs_);
  host::register_handlers(builder_, close_approved_);
}

// Drops the host handlers by starting from an empty builder and adding back only the scripted
// dialogs; this must come before start.
void Harness::without_production_handlers() {
  builder_ = shell::Builder();
  builder_.dialogs(dialogs_);
}

Harness::~Harness() {
  // The app goes first, and the pump lets main-loop work it queued run before its folder is
  // removed.
  app_.reset();
  pump(100ms);
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing in the destructor.
  if (owns_root_) std::filesystem::remove_all(root_, ignored);
}

std::filesystem::path Harness::data_dir() const {
  return root_ / "data" / config::identity().identifier;
}

void Harness::start(const std::function<void(shell::Context&)>& adjust) {
  shell::Context context = config::build_packaged_config(config::embedded_ui_files());
  if (adjust) adjust(context);
  auto started = shell::gtk::App::start(builder_, std::move(context));
  ASSERT_TRUE(started.ok()) << started.error();
  app_ = std::move(started).value();
  ASSERT_TRUE(wait_loaded()) << "the page did not load";
}

void Harness::pump(std::chrono::milliseconds duration) {
  pump_until([] { return false; }, duration);
}

// The predicate is checked before the deadline, so a zero timeout still reports an already-true
// state. Each iteration is non-blocking and sleeps 2 ms when nothing was dispatched. pump passes a
// predicate that is never true, so it always runs the full duration.
bool Harness::pump_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(2000);
  }
  return true;
}

// The view's load must finish and the document reach readyState complete; each wait gets the full
// timeout.
bool Harness::wait_loaded(std::chrono::milliseconds timeout) {
  return pump_until([this] { return view() && !webkit_web_view_is_loading(view()); }, timeout) &&
         wait_for("document.readyState === 'complete'", timeout);
}

namespace {
struct Pending {
  bool done = false;
  GObjectPtr<JSCValue> value;
  std::string error;
};
}  // namespace

shell::Result<std::string> Harness::js(const std::string& body, std::chrono::milliseconds timeout) {
  if (!view()) return shell::err("no web view");
  auto pending = std::make_shared<Pending>();
  // The heap-held shared_ptr keeps Pending alive for a callback that arrives after a timeout
  // return; the callback frees it through unique_ptr.
  auto* keep = new std::shared_ptr<Pending>(pending);
  webkit_web_view_call_async_javascript_function(
      view(), body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::shared_ptr<Pending>> owner(static_cast<std::shared_ptr<Pending>*>(data));
        Pending& p = **owner;
        GErrorPtr error;
        p.value.reset(webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, out(error)));
        if (error) p.error = error->message;
        p.done = true;
      },
      keep);
  if (!pump_until([&] { return pending->done; }, timeout)) return shell::err("timeout");
  if (!pending->error.empty() || !pending->value) return shell::err(pending->error);
  JSCValue* value = pending->value.get();
  // Strings come back raw and undefined as "undefined"; other values come back as JSON, for
  // example true as "true" and null as "null".
  if (jsc_value_is_string(value)) {
    GCharPtr text(jsc_value_to_string(value));
    return std::string(text.get());
  }
  if (jsc_value_is_undefined(value)) return std::string("undefined");
  GCharPtr json(jsc_value_to_json(value, 0));
  return std::string(json ? json.get() : "");
}

bool Harness::wait_for(const std::string& expression, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  // Boolean() turns any truthy value into "true". A script error or timeout counts as not yet, and
  // the next try follows after 25 ms.
  std::string body = "return Boolean(" + expression + ");";
  while (std::chrono::steady_clock::now() < deadline) {
    auto result = js(body, timeout);
    if (result && *result == "true") return true;
    pump(25ms);
  }
  return false;
}

void Harness::request_close() {
  // gtk_window_close takes the same path as a person closing the window.
  if (window()) gtk_window_close(window());
}

void Harness::deliver_close_request() {
  if (!window()) return;
  GdkEvent* event = gdk_event_new(GDK_DELETE);
  // The event holds its own reference to the GDK window, which gdk_event_free releases.
  event->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(window()))));
  event->any.send_event = TRUE;
  gtk_main_do_event(event);
  gdk_event_free(event);
}

bool Harness::wait_closed(std::chrono::milliseconds timeout) {
  // A missing app counts as closed.
  return pump_until([this] { return !app_ || app_->all_windows_closed(); }, timeout);
}

}  // namespace e2e
