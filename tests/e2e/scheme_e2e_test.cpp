// Serving the embedded UI under the app origin, and keeping the main frame there.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "e2e/harness.h"

namespace {

using e2e::js_string;

// Each path is fetched from inside the page. The root, index.html, routes with or without a
// trailing slash or a query, a missing asset and a deep unknown path all answer 200 with the page,
// which holds id="root". The script and stylesheet the page itself links come as themselves.
TEST(SchemeE2e, EveryPathIsAnsweredWithAFileOrThePage) {
  e2e::Harness app;
  app.start();
  // Path → "<content type>|<is the page>".
  auto answers = app.js(R"JS(
    const script = document.querySelector('script[type=module]').getAttribute('src');
    const style = document.querySelector('link[rel=stylesheet]').getAttribute('href');
    const out = [];
    for (const path of ['/', '/index.html', '/patients', '/patients/', '/consultations?patientNom=x',
                        '/assets/index-typo1234.js', '/nowhere/deep/path', script, style]) {
      const response = await fetch(path);
      const body = await response.text();
      out.push(response.status + ' ' + response.headers.get('content-type') + ' ' + body.includes('id="root"'));
    }
    return out.join('\n');)JS");
  ASSERT_TRUE(answers.ok()) << answers.error();
  // The expected lines follow the order of the paths: seven page answers, then the script, then
  // the style.
  EXPECT_EQ(*answers,
            "200 text/html true\n200 text/html true\n200 text/html true\n200 text/html true\n"
            "200 text/html true\n200 text/html true\n200 text/html true\n"
            "200 text/javascript false\n200 text/css false");
}

TEST(SchemeE2e, AReloadOnARouteServesThePageAgain) {
  e2e::Harness app;
  app.start();
  // pushState changes the address without a request, so the reload is the first time /patients is
  // asked of the host. The page must be served there and mount into #root again.
  ASSERT_TRUE(app.js("history.pushState({}, '', '/patients'); return 'pushed';").ok());
  webkit_web_view_reload(app.view());
  ASSERT_TRUE(app.wait_loaded());
  auto href = app.js("return location.href;");
  EXPECT_EQ(href.ok() ? *href : href.error(), "app://localhost/patients");
  EXPECT_TRUE(app.wait_for("document.querySelector('#root')?.childElementCount > 0"));
}

TEST(SchemeE2e, TheMainFrameNeverLeavesTheAppOrigin) {
  e2e::Harness app;
  app.start();
  for (const char* target : {"file:///etc/hostname", "https://example.org/", "data:text/html,<p>away</p>",
                             "about:blank"}) {
    ASSERT_TRUE(app.js(std::string("location.href = ") + js_string(target) + "; return 'ok';").ok());
    app.pump(std::chrono::milliseconds(300));
    EXPECT_EQ(*app.js("return location.origin + location.pathname;"), "app://localhost/") << target;
    EXPECT_EQ(*app.js("return typeof window.__TESSAROUNE_INTERNALS__.invoke;"), "function") << target;
  }
}

TEST(SchemeE2e, TheSignInScreenShows) {
  e2e::Harness app;
  app.start();
  EXPECT_TRUE(app.wait_for("document.body.innerText.includes('Création de compte')"))
      << *app.js("return document.body.innerText;");
}

TEST(SchemeE2e, LocalStorageLivesInTheAppDataFolderAcrossRuns) {
  e2e::Harness owner;  // owns the folder both runs share
  {
    // The first run lives in its own scope, so it has ended before the second starts on the same
    // root.
    e2e::Harness first(owner.root());
    first.start();
    ASSERT_TRUE(first.js("localStorage.setItem('probe_key', 'kept'); return 'ok';").ok());
  }
  // The web view's storage sits under the app's data folder, in "webview".
  EXPECT_TRUE(std::filesystem::exists(owner.data_dir() / "webview"));
  e2e::Harness second(owner.root());
  second.start();
  EXPECT_EQ(*second.js("return String(localStorage.getItem('probe_key'));"), "kept");
}

}  // namespace
