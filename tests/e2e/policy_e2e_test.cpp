// The page's content security policy in the real window: every built screen
// works under it, and what it is there to refuse is refused.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "config/app_config.h"
#include "e2e/ui_steps.h"

namespace {

using namespace e2e::steps;
using e2e::js_string;

// Records, from before the page's first script, what the policy refused.
void record_violations(e2e::Harness& app) {
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(app.view());
  // Injected at document start into the top frame, the listener exists before any page script, so
  // violations raised while the page boots are also recorded, each as "directive blockedURI".
  WebKitUserScript* script = webkit_user_script_new(
      "window.__policyViolations = [];"
      "document.addEventListener('securitypolicyviolation',"
      "  (e) => window.__policyViolations.push(e.effectiveDirective + ' ' + e.blockedURI));",
      WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  // The page already shown loaded before the script was added, so only a reload runs it; the
  // assertion inside means callers must check HasFatalFailure.
  webkit_web_view_reload(app.view());
  ASSERT_TRUE(app.wait_loaded());
}

std::string violations(e2e::Harness& app) {
  // "no recorder" stands in when the array was never created, so an empty result means no
  // violation rather than no recorder.
  return page_value(app, "(window.__policyViolations || ['no recorder']).join('|')");
}

TEST(PolicyE2e, EveryBuiltScreenWorksUnderThePolicyAndFramesAreRefused) {
  e2e::Harness app;
  app.start();
  record_violations(app);
  if (HasFatalFailure()) return;
  auto header = app.js("return String((await fetch('/')).headers.get('content-security-policy'));");
  EXPECT_EQ(header.ok() ? *header : header.error(), *config::content_security_policy());

  create_account(app);
  if (HasFatalFailure()) return;
  auto links = app.js("return [...document.querySelectorAll('nav a')].map((a) => a.getAttribute('href')).join(' ');");
  ASSERT_TRUE(links.ok());
  // Reading the joined hrefs word by word assumes no address contains a space.
  std::istringstream addresses(*links);
  int visited = 0;
  for (std::string address; addresses >> address; ++visited) {
    ASSERT_TRUE(app.js("document.querySelector('nav a[href=\"" + address + "\"]').click(); return 'ok';").ok());
    EXPECT_TRUE(app.wait_for("location.pathname === " + js_string(address))) << address;
  }
  // At least eight links must be visited, so an empty or shrunken nav fails rather than passing
  // vacuously.
  EXPECT_GE(visited, 8);

  // A logo chosen in the settings is a data: image, shown in the form and in the sidebar.
  ASSERT_TRUE(app.wait_for("document.querySelector('input[type=file]')"));
  // A 4 × 2 canvas becomes a PNG file set on the input through a DataTransfer, with a bubbling
  // change event as a real pick fires; a naturalWidth of 4 then shows the data: logo loaded under
  // the policy.
  ASSERT_TRUE(app.js(R"(
    const canvas = document.createElement('canvas');
    [canvas.width, canvas.height] = [4, 2];
    const blob = await new Promise((done) => canvas.toBlob(done, 'image/png'));
    const files = new DataTransfer();
    files.items.add(new File([blob], 'logo.png', { type: 'image/png' }));
    const input = document.querySelector('input[type=file]');
    input.files = files.files;
    input.dispatchEvent(new Event('change', { bubbles: true }));
    return 'ok';)").ok());
  EXPECT_TRUE(app.wait_for("document.querySelector('img[alt=\"Logo cabinet\"]')?.naturalWidth === 4"))
      << page_text(app);
  click_button(app, "ENREGISTRER");
  EXPECT_TRUE(shows(app, "Paramètres enregistrés avec succès."));

  // The planning form and the message dialog.
  ASSERT_TRUE(app.js("document.querySelector('nav a[href=\"/appointments\"]').click(); return 'ok';").ok());
  click_button(app, "PLANIFIER");
  EXPECT_TRUE(app.wait_for("document.querySelector('input[name=patientNom]')"));
  // Empty covers every screen visited above, the logo upload and the planning form.
  EXPECT_EQ(violations(app), "");

  // The 300 ms wait lets the three elements' violations be reported; their directives are sorted,
  // then joined with whether the inline script set its flag.
  auto refused = app.js(R"(
    const frame = document.createElement('iframe');
    frame.src = '/';
    const object = document.createElement('object');
    object.data = '/';
    const script = document.createElement('script');
    script.textContent = 'window.inlineRan = true';
    document.body.append(frame, object, script);
    await new Promise((done) => setTimeout(done, 300));
    return window.__policyViolations.map((v) => v.split(' ')[0]).sort().join(' ') + ' ' + ('inlineRan' in window);)");
  ASSERT_TRUE(refused.ok()) << refused.error();
  // One violation per refused element, and false shows the inline script never ran.
  EXPECT_EQ(*refused, "frame-src object-src script-src-elem false");
}

}  // namespace
