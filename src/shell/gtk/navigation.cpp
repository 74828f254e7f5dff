#include "shell/gtk/navigation.h"

#include <string_view>

#include "shell/gtk/scheme.h"

namespace shell::gtk {
namespace {

bool is_app_uri(std::string_view uri) {
  return uri == kOrigin || uri.substr(0, kOrigin.size() + 1) == std::string(kOrigin) + "/";
}

// Documents the page may show in its own frames without leaving the app.
// Navigation decisions do not tell the main frame from a subframe: the main
// frame's data: loads are refused at their response, and about:srcdoc only
// ever names a subframe (about:blank is refused: an iframe starts blank anyway).
bool is_inert_frame_uri(std::string_view uri) {
  return uri.rfind("data:", 0) == 0 || uri == "about:srcdoc" ||
         uri.rfind("blob:" + std::string(kOrigin) + "/", 0) == 0;
}

gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (!uri || !(is_app_uri(uri) || is_inert_frame_uri(uri))) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
  } else if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    auto* response_decision = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    const char* uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response_decision));
    // The main frame shows the app origin only (a dropped file, for one,
    // would replace the page otherwise).
    if (webkit_response_policy_decision_is_main_frame_main_resource(response_decision) && (!uri || !is_app_uri(uri))) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
  }
  return FALSE;
}

}  // namespace

std::string page_uri(const std::string& url) {
  if (url.empty() || url == "index.html" || url == "/index.html") return std::string(kOrigin) + "/";
  return std::string(kOrigin) + (url.front() == '/' ? "" : "/") + url;
}

void keep_on_app_origin(WebKitWebView* view) {
  g_signal_connect(view, "decide-policy", G_CALLBACK(decide_policy), nullptr);
}

}  // namespace shell::gtk
