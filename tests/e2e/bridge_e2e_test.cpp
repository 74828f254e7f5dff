// The page bridge as the page sees it: answers, errors, and who can reach it.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "e2e/harness.h"
#include "host_contract.h"
#include "shell/bridge_core.h"
#include "shell/gtk/webkit_names.h"

namespace {

using e2e::js_string;
using namespace std::chrono_literals;

// Starts the app with a handler that records every command it sees (but the
// host commands that the UI sends by itself) and answers a few test commands.
struct RecordingApp {
  std::vector<std::string> seen;
  std::vector<std::size_t> echoed;  // the sizes of the texts echo_text took, in order
  e2e::Harness app;

  explicit RecordingApp(const std::string& nasty = "", const std::function<void(shell::Context&)>& adjust = {}) {
    app.builder().command_handler([this, nasty](shell::CommandRequest& request) {
      if (request.name().find("_app_state") == std::string::npos) seen.push_back(request.name());
      if (request.name() == "echo_text") {
        auto text = request.args().text("value");
        if (!text) request.reject_argument("value", text.error());
        else echoed.push_back(text->size()), request.responder().resolve_text(*text);
        return true;
      }
      if (request.name() == "answer_nasty") return request.responder().resolve_text(nasty), true;
      if (request.name() == "fail_nasty") return request.responder().reject(nasty), true;
      if (request.name() == "answer_json") return request.responder().resolve_json("{\"n\":[1,2.5,null]}"), true;
      if (request.name() == "answer_nothing") return true;
      return false;
    });
    app.start(adjust);
  }

  // Calls invoke in the page and describes the outcome: "ok:<json>" or
  // "rejected:<typeof>:<value>".
  std::string call(const std::string& command, const std::string& args_js = "{}") {
    auto outcome = app.js(
        "try { const v = await window.__TESSAROUNE_INTERNALS__.invoke(" + js_string(command) + ", " + args_js +
        "); return 'ok:' + JSON.stringify(v); } catch (e) { return 'rejected:' + typeof e + ':' + e; }");
    return outcome ? *outcome : "harness error: " + outcome.error();
  }
};

// Each answer goes through the real bridge and is compared in the page. A JSON answer must come
// back as the same structure, and a handled command that never answers must reach the page as
// null.
TEST(BridgeE2e, AnswersReachThePageAsTheSameValues) {
  // This text holds a quote, a backslash, a closing script tag, CR/LF, U+2028, a tab, an accented
  // letter and a character outside the BMP. Each one breaks text that is pasted into a script or a
  // JSON literal without escaping.
  const std::string nasty = "quote \" backslash \\ </script><script>alert(1)</script>\nline\r\n\u2028 tab\t é 🩺";
  RecordingApp r(nasty);
  EXPECT_EQ(r.call("answer_json"), "ok:{\"n\":[1,2.5,null]}");
  EXPECT_EQ(r.call("answer_nothing"), "ok:null");
  // The comparison runs in the page with === against a literal built by js_string, so the result
  // does not depend on how JSON.stringify writes the text.
  auto same = r.app.js("const v = await window.__TESSAROUNE__.invoke('answer_nasty', {}); return v === " +
                       js_string(nasty) + " ? 'same' : 'different: ' + v;");
  EXPECT_EQ(*same, "same");
  // A rejection must reach the page as the bare string, with typeof 'string', not wrapped in an
  // Error.
  auto rejected = r.app.js("try { await window.__TESSAROUNE__.invoke('fail_nasty', {}); return 'resolved'; } "
                           "catch (e) { return typeof e === 'string' && e === " + js_string(nasty) +
                           " ? 'same string' : 'different: ' + e; }");
  EXPECT_EQ(*rejected, "same string");
  EXPECT_EQ(r.call("echo_text", "{ value: 'a\\u0000b' }"), "ok:\"a\\u0000b\"");
}

TEST(BridgeE2e, ShellErrorsForUnknownNamesMalformedArgumentsAndShellCommands) {
  RecordingApp r;
  // The expected outcomes are built with the shell's own error-text functions, so a change of
  // wording in the shell does not break these cases.
  struct Case {
    std::string command, args, expected;
  } cases[] = {
      {"no_such_command", "{}", "rejected:string:" + shell::not_found_error("no_such_command")},
      {"echo_text", "{}", "rejected:string:" + shell::argument_error("echo_text", "value", shell::ArgProblem::Missing)},
      {"echo_text", "{ value: 42 }", "rejected:string:" + shell::argument_error("echo_text", "value", shell::ArgProblem::NotText)},
      {"echo_text", "{ value: null }", "rejected:string:" + shell::argument_error("echo_text", "value", shell::ArgProblem::NotText)},
      {"echo_text", "null", "rejected:string:" + shell::arguments_not_object_error("echo_text")},
      {"echo_text", "[1, 2]", "rejected:string:" + shell::arguments_not_object_error("echo_text")},
      {"echo_text", "'text'", "rejected:string:" + shell::arguments_not_object_error("echo_text")},
      {"shell:window|close", "{}", "rejected:string:" + shell::shell_command_denied_error("shell:window|close")},
      {"echo_text", "{ value: 'x' }", "ok:\"x\""},
  };
  // Of these nine calls, five reach the handler: the unknown name and the echo_text calls with a
  // missing value, 42, null and 'x'. The null, array and string argument lists and the shell:
  // command are stopped before it.
  for (const auto& c : cases) EXPECT_EQ(r.call(c.command, c.args), c.expected) << c.command << " " << c.args;
  // Malformed calls and the shell's own commands never reach the handler.
  EXPECT_EQ(r.seen, (std::vector<std::string>{"no_such_command", "echo_text", "echo_text", "echo_text", "echo_text"}));
  // A method property cannot be structured-cloned, so the rejection carries the clone message
  // after the shell's prefix. This call comes after the check on seen, so seen is not asserted for
  // it.
  EXPECT_EQ(r.call("echo_text", "{ f() {} }"), "rejected:string:Arguments invalides pour echo_text: The object can not be cloned.");
}

TEST(BridgeE2e, CallsAreAnsweredInTheOrderSent) {
  RecordingApp r;
  // All 50 invokes start before any await. Promise.all places each answer at its call's position,
  // so the joined text checks that every call got its own answer.
  auto order = r.app.js(
      "const invoke = window.__TESSAROUNE__.invoke;"
      "const calls = []; for (let i = 0; i < 50; i++) calls.push(invoke('echo_text', { value: String(i) }));"
      "return (await Promise.all(calls)).join(',');");
  std::string expected;
  // The expected text is "0,1,2,…,49": a comma before every number except the first.
  for (int i = 0; i < 50; ++i) expected += (i ? "," : "") + std::to_string(i);
  EXPECT_EQ(*order, expected);
  // Each of the 50 calls reached the handler exactly once.
  EXPECT_EQ(r.seen.size(), 50u);
}

// Beneath the page's policy, which lets no frame load at all.
TEST(BridgeE2e, FramesAndForeignOriginsCannotReachTheHandler) {
  // The adjust callback drops the content security policy before start, so frames can load at all.
  // What stops them is then the bridge's own barrier.
  RecordingApp r("", [](shell::Context& context) { context.config.content_security_policy.reset(); });
  // Each frame reports what it can see of the bridge and tries the message
  // handler directly.
  const std::string probe =
      "<script>const h = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers[" +
      js_string(std::string(shell::gtk::kBridgeHandlerName)) + "];"
      "let tried = 'no handler'; if (h) { try { h.postMessage({ command: 'from_frame', args: {} }); tried = 'posted'; } catch (e) { tried = 'threw'; } }"
      "parent.postMessage('frame:' + typeof window.__TESSAROUNE__ + ',' + typeof window.__TESSAROUNE_INTERNALS__ + ',' + tried, '*');</script>";
  // Three frames load the probe: a srcdoc frame (same origin as the page), a sandboxed srcdoc
  // frame with scripts but an opaque origin, and a data: URL frame. The promise resolves at the
  // third report. If a frame never reports, the wait ends at the harness's bound. Sorting the
  // reports removes the dependence on load order.
  auto report = r.app.js(
      "const probe = " + js_string(probe) + ";"
      "const reports = [];"
      "const got = new Promise((resolve) => addEventListener('message', (e) => {"
      "  if (typeof e.data === 'string' && e.data.startsWith('frame:')) { reports.push(e.data); if (reports.length === 3) resolve(); } }));"
      "const srcdoc = document.createElement('iframe'); srcdoc.srcdoc = probe; document.body.append(srcdoc);"
      "const sandboxed = document.createElement('iframe'); sandboxed.sandbox = 'allow-scripts'; sandboxed.srcdoc = probe; document.body.append(sandboxed);"
      "const data = document.createElement('iframe'); data.src = 'data:text/html,' + encodeURIComponent(probe); document.body.append(data);"
      "await got; return reports.sort().join('|');");
  ASSERT_TRUE(report.ok()) << report.error();
  // In every frame both globals are undefined and no message handler is visible, so none of them
  // even managed to post.
  EXPECT_EQ(*report, "frame:undefined,undefined,no handler|frame:undefined,undefined,no handler|frame:undefined,undefined,no handler");
  // Pumping the loop first lets any message a frame had posted reach the handler before seen is
  // checked.
  r.app.pump(std::chrono::milliseconds(200));
  EXPECT_TRUE(r.seen.empty());
}

// The page's texts as the page library must deliver them: every lone
// surrogate half turned into U+FFFD (an independent rule, not the library's
// code), everything else exactly.
const std::string kWellFormedRule = R"(
  const wellFormed = (t) => {
    const high = (c) => c >= 0xd800 && c <= 0xdbff, low = (c) => c >= 0xdc00 && c <= 0xdfff;
    const out = [];
    let from = 0;
    for (let i = 0; i < t.length; i++) {
      const c = t.charCodeAt(i);
      if (high(c) && i + 1 < t.length && low(t.charCodeAt(i + 1))) { i++; continue; }
      if (high(c) || low(c)) { out.push(t.slice(from, i), '\uFFFD'); from = i + 1; }
    }
    out.push(t.slice(from));
    return out.join('');
  };)";

TEST(BridgeE2e, TextsRoundTripWellFormedAndNeverCut) {
  RecordingApp r;
  // Short texts travel whole; long ones in parts, and come back in parts, with
  // the awkward characters right where the parts are cut.
  auto report = r.app.js(kWellFormedRule + "const P = " + std::to_string(shell::kPartLength) + R"(;
    const invoke = window.__TESSAROUNE__.invoke;
    const awkward = ['abc\uD800def', 'abc\uDC00def', '\uDC00\uD800', '\uD800', 'x\uDBFF', 'a\u0000b\u0000',
      '\u2028\u2029', '\uD83E\uDE7A\uD83D\uDE00', 'é漢字\uFFFD', ''];
    // A pair across the first cut and just before it, a lone half on either
    // side of it, and characters that need escaping in JSON right after it.
    const cases = [...awkward];
    for (const [before, tail] of [[P - 1, '\uD83E\uDE7A'], [P - 2, '\uD83E\uDE7A'], [P - 1, '\uD800x'],
                                  [P - 1, 'y\uDC00'], [P, '\u0000\u2028']])
      cases.push('é'.repeat(before) + tail + 'z');
    const out = [];
    for (const text of cases) {
      const got = await invoke('echo_text', { value: text });
      const want = wellFormed(text);
      out.push(got === want ? 'same' : 'differs at length ' + text.length + ': got ' + (typeof got === 'string' ? got.length : typeof got));
    }
    return out.filter((o) => o !== 'same').join('; ') || 'all ' + out.length + ' same';)",
                         120s);
  // A harness failure, for example the 120 s bound running out on the long texts, shows through
  // report.error().
  ASSERT_TRUE(report.ok()) << report.error();
  // That is 15 cases: 10 awkward texts plus 5 built around the first cut. For example, 'é'
  // repeated P-1 times followed by a pair puts the high half at index P-1, the last of the first
  // part, and the low half at index P.
  EXPECT_EQ(*report, "all 15 same");
}

TEST(BridgeE2e, ATextGivenAsItsPiecesReachesTheHostAsOneText) {
  RecordingApp r;
  // Pieces cut anywhere: inside a pair, right at a part's cut, empty ones; a
  // short text's pieces, and a list that holds something else than texts.
  auto report = r.app.js(kWellFormedRule + "const P = " + std::to_string(shell::kPartLength) + R"(;
    const invoke = window.__TESSAROUNE__.invoke;
    const cases = [
      ['a', '', 'b\uD83E', '\uDE7Ac'],
      ['é'.repeat(P - 1) + '\uD83E', '\uDE7A' + 'x'.repeat(P), '', 'y\uD800'],
      ['é'.repeat(P - 3), 'abc', '\uDC00', 'é'.repeat(2 * P + 7)],
      [...Array(300)].map((_, i) => String(i).repeat(9000)),
    ];
    const out = [window.__TESSAROUNE__.textPieces === true && window.__TESSAROUNE_INTERNALS__.textPieces === true
      ? 'said' : 'not said'];
    for (const pieces of cases) {
      const got = await invoke('echo_text', { value: pieces });
      const want = wellFormed(pieces.join(''));
      out.push(got === want ? 'same' : 'differs at length ' + want.length + ': got ' + (typeof got === 'string' ? got.length : typeof got));
    }
    try { out.push('resolved: ' + await invoke('echo_text', { value: ['a', 1] })); } catch (e) { out.push(String(e)); }
    return out.join('; ');)",
                         120s);
  // The fourth case joins 300 pieces, where piece i is String(i) repeated 9000 times. That gives
  // 10×9000 + 90×18000 + 200×27000 = 7,110,000 characters.
  ASSERT_TRUE(report.ok()) << report.error();
  // The list ['a', 1] is not accepted as pieces; it is refused as NotText for value.
  EXPECT_EQ(*report, "said; same; same; same; same; " +
                         shell::argument_error("echo_text", "value", shell::ArgProblem::NotText));
}

// The page relies on what the interface states (config/host_contract.json's capabilities): the
// GTK back end's view follows a data: link itself, and the library takes a text as its pieces.
TEST(BridgeE2e, ThePageInterfaceStatesTheCapabilitiesOfTheContract) {
  RecordingApp r;
  // For each global, every own key is listed in sorted order with "true" when its value is true,
  // else its typeof, followed by whether the object is frozen.
  auto stated = r.app.js(R"(
    const described = (shell) => Object.keys(shell).sort().map((key) => key + '=' + (shell[key] === true ? 'true' : typeof shell[key]))
      .join(',') + (Object.isFrozen(shell) ? ' frozen' : ' not frozen');
    return [window.__TESSAROUNE__, window.__TESSAROUNE_INTERNALS__].map(described).join('; ');)");
  ASSERT_TRUE(stated.ok()) << stated.error();
  // The order here matches only while both capability names sort after "invoke", with
  // opens_data_links's name before text_pieces's.
  const std::string each = "invoke=function," + std::string(contract::capabilities::opens_data_links) + "=true," +
                           std::string(contract::capabilities::text_pieces) + "=true frozen";
  EXPECT_EQ(*stated, each + "; " + each);
}

TEST(BridgeE2e, NamesAreComparedWholeAndArgumentsAreTheObjectsOwnKeys) {
  RecordingApp r;
  // The page compares the error texts: they hold a NUL.
  struct Case {
    const char* name_js;
    // The error is built from a std::string with an explicit length so the NUL stays in it.
    // "load_app_state\0" is 14 letters plus the NUL, which makes 15.
    std::string error;
  } names[] = {
      {"'load_app_state\\u0000'", shell::not_found_error(std::string("load_app_state\0", 15))},
      {"'echo_text\\u0000'", shell::not_found_error(std::string("echo_text\0", 10))},
      {"'load_app_state\\uD800'", shell::not_found_error("load_app_state\uFFFD")},
  };
  for (const auto& c : names) {
    auto got = r.app.js(std::string("try { await window.__TESSAROUNE__.invoke(") + c.name_js +
                        ", { value: 'x' }); return 'resolved'; } catch (e) { return e === " + js_string(c.error) +
                        " ? 'refused' : 'other: ' + JSON.stringify(e); }");
    // Using got.error() puts a harness failure into the failure message instead of dereferencing
    // an empty result.
    EXPECT_EQ(got.ok() ? *got : got.error(), "refused") << c.name_js;
  }
  // Handed over whole (the other two are filtered out of `seen`), and not taken.
  EXPECT_EQ(r.seen, std::vector<std::string>{std::string("echo_text\0", 10)});

  const std::string missing = "rejected:string:" + shell::argument_error("echo_text", "value", shell::ArgProblem::Missing);
  // JSON.parse gives the object an own key named "__proto__" and no own "value", so the argument
  // counts as missing.
  EXPECT_EQ(r.call("echo_text", "JSON.parse('{\"__proto__\": {\"value\": \"x\"}}')"), missing);
  // A value found only on the prototype is not taken.
  EXPECT_EQ(r.call("echo_text", "Object.create({ value: 'lent' })"), missing);
  // The own value is used, and the inherited key is ignored.
  EXPECT_EQ(r.call("echo_text", "Object.assign(Object.create({ other: 1 }), { value: 'own' })"), "ok:\"own\"");
}

TEST(BridgeE2e, ALongCallKeepsItsPlaceInTheOrderOfCalls) {
  RecordingApp r;
  // A text of 3P+5 characters, which travels in parts, is sent between two short calls.
  auto order = r.app.js("const invoke = window.__TESSAROUNE__.invoke; const P = " +
                        std::to_string(shell::kPartLength) + R"(;
    const long = 'l'.repeat(3 * P + 5);
    const answers = await Promise.all([
      invoke('echo_text', { value: 'first' }),
      invoke('echo_text', { value: long }),
      invoke('echo_text', { value: 'after' }),
    ]);
    return answers.map((a) => a.length).join(',');)",
                        120s);
  ASSERT_TRUE(order.ok()) << order.error();
  // Both 'first' and 'after' have length 5.
  EXPECT_EQ(*order, "5," + std::to_string(3 * shell::kPartLength + 5) + ",5");
  // The handler saw the long text whole and second, between the two short ones, so its parts did
  // not let 'after' overtake it.
  EXPECT_EQ(r.echoed, (std::vector<std::size_t>{5, 3 * shell::kPartLength + 5, 5}));
}

}  // namespace
