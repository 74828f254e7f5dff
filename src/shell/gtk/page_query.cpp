/*
 * Runs each question from ask as a Query held in open_, with a one-second GLib timer that feeds
 * its PageSilence and sends a trivial script whenever none is pending, so that any answer shows
 * the page is still alive. The first to come, the page's answer or a tick that finds the silence
 * too long, calls finish. finish takes the query out of open_, stops its timer, cancels its
 * pending calls and hands the answer to deliver_. Callbacks hold only weak handles, so one that
 * completes after finish or drop_all finds nothing and returns.
 */
#include "shell/gtk/page_query.h"

#include <algorithm>

#include "shell/gtk/gobject_ptr.h"
#include "shell/page_silence.h"

namespace shell::gtk {

namespace {

// How often the page is checked while a question waits.
constexpr std::chrono::seconds check_interval{1};

}  // namespace

struct PageQueries::Query {
  Query(PageQueries* owner, WebKitWebView* view, Answer done, std::chrono::milliseconds silence)
      : owner(owner), view(view), done(std::move(done)), silence(silence, check_interval) {}

  PageQueries* owner;
  WebKitWebView* view;
  Answer done;
  PageSilence silence;
  // One cancellable serves the question and all of its checks, so finish cancels them together.
  GObjectPtr<GCancellable> cancellable{g_cancellable_new()};
  guint ticker = 0;
  // Set at creation, so the first tick measures the time since ask.
  gint64 last_tick = g_get_monotonic_time();
  bool checking = false;  // a check is on its way to the page
};

namespace {

// `name` comes as an argument, never spliced into the script.
constexpr const char* ask_script =
    "const page = window.__TESSAROUNE_PAGE__;\n"
    "if (!page || typeof page[name] !== 'function') return '';\n"
    "return String(await page[name]());";

// Answered as soon as the page's script thread is free.
constexpr const char* check_script = "return true;";

// What a callback holds: the query while it is open.
using Handle = std::weak_ptr<PageQueries::Query>;

// At most one check is in flight: on_tick sends another only once this callback has cleared
// checking.
void send_check(const std::shared_ptr<PageQueries::Query>& query) {
  query->checking = true;
  webkit_web_view_call_async_javascript_function(
      query->view, check_script, -1, nullptr, nullptr, nullptr, query->cancellable.get(),
      [](GObject* source, GAsyncResult* result, gpointer data) {
        // Owned here, so the handle is freed on every return of the callback, a cancelled call
        // included.
        std::unique_ptr<Handle> handle(static_cast<Handle*>(data));
        GObjectPtr<JSCValue> value(
            webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, nullptr));
        auto query = handle->lock();
        if (!query) return;
        query->checking = false;
        // A failed check (the web process gone) is no sign of life.
        if (value) query->silence.heard();
      },
      new Handle(query));
}

}  // namespace

gboolean PageQueries::on_tick(gpointer data) {
  auto query = static_cast<Handle*>(data)->lock();
  if (!query) return G_SOURCE_REMOVE;
  const gint64 now = g_get_monotonic_time();
  // Monotonic microseconds become milliseconds: ticks 1 000 000 µs apart give 1000 ms, and a tick
  // that comes late reports the whole gap.
  const auto since_last = std::chrono::milliseconds((now - query->last_tick) / 1000);
  query->last_tick = now;
  if (!query->silence.tick(since_last)) {
    // Cleared before finish, so finish does not remove the source that is ending itself by
    // returning G_SOURCE_REMOVE.
    query->ticker = 0;  // this source ends now
    query->owner->finish(query, err("la page ne répond plus"));
    return G_SOURCE_REMOVE;
  }
  if (!query->checking) send_check(query);
  return G_SOURCE_CONTINUE;
}

void PageQueries::ask(WebKitWebView* view, const std::string& function, std::chrono::milliseconds silence,
                      Answer done) {
  auto query = std::make_shared<Query>(this, view, std::move(done), silence);
  open_.push_back(query);

  query->ticker = g_timeout_add_full(
      G_PRIORITY_DEFAULT, static_cast<guint>(std::chrono::milliseconds(check_interval).count()), on_tick,
      new Handle(query), [](gpointer data) { delete static_cast<Handle*>(data); });

  GVariantDict arguments;
  g_variant_dict_init(&arguments, nullptr);
  g_variant_dict_insert(&arguments, "name", "s", function.c_str());
  // The function name travels as the script's `name` argument. The floating dict is sunk so that
  // the unref after the call balances it.
  GVariant* packed = g_variant_ref_sink(g_variant_dict_end(&arguments));
  webkit_web_view_call_async_javascript_function(
      view, ask_script, -1, packed, nullptr, nullptr, query->cancellable.get(),
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Handle> handle(static_cast<Handle*>(data));
        GErrorPtr error;
        GObjectPtr<JSCValue> value(
            webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, out(error)));
        auto query = handle->lock();
        if (!query) return;
        // A page without that function answers '' (see ask_script), so only a failed call or a
        // value that is not a string counts as an error.
        if (!value || !jsc_value_is_string(value.get())) {
          query->owner->finish(query, err(error ? error->message : "réponse de la page illisible"));
          return;
        }
        GCharPtr text(jsc_value_to_string(value.get()));
        query->owner->finish(query, std::string(text ? text.get() : ""));
      },
      new Handle(query));
  g_variant_unref(packed);
}

void PageQueries::finish(const std::shared_ptr<Query>& query, Result<std::string> answer) {
  auto it = std::find(open_.begin(), open_.end(), query);
  // The first of the answer and the timeout wins; the later one stops here.
  if (it == open_.end()) return;  // answered already
  open_.erase(it);
  if (query->ticker) g_source_remove(query->ticker);
  g_cancellable_cancel(query->cancellable.get());
  deliver_([done = std::move(query->done), answer = std::move(answer)]() mutable { done(std::move(answer)); });
}

void PageQueries::drop_all() {
  // Emptied before anything is cancelled. The queries die with the local vector, so callbacks that
  // come later find their handles expired and nobody is answered.
  auto open = std::move(open_);
  open_.clear();
  for (const auto& query : open) {
    if (query->ticker) g_source_remove(query->ticker);
    g_cancellable_cancel(query->cancellable.get());
  }
}

}  // namespace shell::gtk
