#include "shell/gtk/page_query.h"

#include <algorithm>

#include "shell/gtk/gobject_ptr.h"

namespace shell::gtk {

struct PageQueries::Query {
  PageQueries* owner;
  Answer done;
  GObjectPtr<GCancellable> cancellable{g_cancellable_new()};
  guint timeout = 0;
};

namespace {

// `name` comes as an argument, never spliced into the script.
constexpr const char* ask_script =
    "const page = window.__TESSAROUNE_PAGE__;\n"
    "if (!page || typeof page[name] !== 'function') return '';\n"
    "return String(await page[name]());";

// What a callback holds: the query while it is open.
using Handle = std::weak_ptr<PageQueries::Query>;

}  // namespace

void PageQueries::ask(WebKitWebView* view, const std::string& function, std::chrono::milliseconds limit, Answer done) {
  auto query = std::make_shared<Query>();
  query->owner = this;
  query->done = std::move(done);
  open_.push_back(query);

  query->timeout = g_timeout_add_full(
      G_PRIORITY_DEFAULT, static_cast<guint>(limit.count()),
      [](gpointer data) -> gboolean {
        if (auto query = static_cast<Handle*>(data)->lock()) {
          query->timeout = 0;  // this source ends now
          query->owner->finish(query, err("la page n'a pas répondu à temps"));
        }
        return G_SOURCE_REMOVE;
      },
      new Handle(query), [](gpointer data) { delete static_cast<Handle*>(data); });

  GVariantDict arguments;
  g_variant_dict_init(&arguments, nullptr);
  g_variant_dict_insert(&arguments, "name", "s", function.c_str());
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
  if (it == open_.end()) return;  // answered already
  open_.erase(it);
  if (query->timeout) g_source_remove(query->timeout);
  g_cancellable_cancel(query->cancellable.get());
  deliver_([done = std::move(query->done), answer = std::move(answer)]() mutable { done(std::move(answer)); });
}

void PageQueries::drop_all() {
  auto open = std::move(open_);
  open_.clear();
  for (const auto& query : open) {
    if (query->timeout) g_source_remove(query->timeout);
    g_cancellable_cancel(query->cancellable.get());
  }
}

}  // namespace shell::gtk
