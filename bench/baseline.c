/* The start-up benchmarks' baseline: the least a WebKitGTK window can do, a
 * trivial page served from its own scheme. Prints, like the application's
 * start-up probe, "probe first-script NS" and "probe drawn NS" (realtime
 * nanoseconds) on standard error, then quits. */
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
#include <stdio.h>
#include <time.h>

/* The page posts "first-script" as soon as its script runs, and "drawn" from a
   requestAnimationFrame nested in another, so it waits one frame beyond the first scheduled after
   the script. */
static const char page[] =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>baseline</title></head>"
    "<body><p>baseline</p><script>"
    "const say = (event) => window.webkit.messageHandlers.probe.postMessage(event);"
    "say('first-script');"
    "requestAnimationFrame(() => requestAnimationFrame(() => say('drawn')));"
    "</script></body></html>";

static void serve(WebKitURISchemeRequest *request, gpointer data) {
  (void)data;
  /* Using sizeof page - 1 leaves out the closing NUL, so the stream and the declared length cover
     only the HTML text. */
  GInputStream *stream = g_memory_input_stream_new_from_data(page, sizeof page - 1, NULL);
  webkit_uri_scheme_request_finish(request, stream, sizeof page - 1, "text/html");
  g_object_unref(stream);
}

static void probe(WebKitUserContentManager *manager, WebKitJavascriptResult *result, gpointer data) {
  (void)manager;
  (void)data;
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  char *event = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
  /* One integer of nanoseconds: 2 s and 5 ns prints 2000000005. */
  fprintf(stderr, "probe %s %lld\n", event, (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
  /* Unless BASELINE_STAY is set, "drawn" ends the main loop, so gtk_main returns and main exits
     with 0. */
  if (g_str_equal(event, "drawn") && !g_getenv("BASELINE_STAY")) gtk_main_quit();
  g_free(event);
}

int main(int argc, char **argv) {
  gtk_init(&argc, &argv);
  WebKitWebContext *context = webkit_web_context_new();
  webkit_web_context_register_uri_scheme(context, "bench", serve, NULL, NULL);
  WebKitUserContentManager *manager = webkit_user_content_manager_new();
  /* The name "probe" makes window.webkit.messageHandlers.probe exist in the page, and the detailed
     signal below must match it. */
  webkit_user_content_manager_register_script_message_handler(manager, "probe");
  g_signal_connect(manager, "script-message-received::probe", G_CALLBACK(probe), NULL);
  GtkWidget *view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "user-content-manager", manager, NULL));
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "bench://localhost/");
  gtk_widget_show_all(window);
  /* Runs until probe or the window's destroy calls gtk_main_quit. */
  gtk_main();
  return 0;
}
