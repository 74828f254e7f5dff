// Texts over the bridge, in the host: the JSON literals of the shell's
// scripts stay inert and exact, and an argument is taken only from the page's
// own keys and only when it arrived whole.
#include <gtest/gtest.h>

#include <jsc/jsc.h>

#include "shell/gtk/bridge.h"
#include "shell/gtk/gobject_ptr.h"
#include "shell/json.h"

namespace {

using shell::ArgProblem;
using shell::gtk::GBytesPtr;
using shell::gtk::GObjectPtr;

// A fresh JavaScriptCore context, as the one the relay's messages arrive in.
struct Js {
  GObjectPtr<JSCContext> context{jsc_context_new()};

  GObjectPtr<JSCValue> eval(const std::string& source) {
    return GObjectPtr<JSCValue>(jsc_context_evaluate(context.get(), source.c_str(), static_cast<gssize>(source.size())));
  }

  // The string that `source` yields (as UTF-8 bytes), or "<exception: ...>".
  std::string string(const std::string& source) {
    auto value = eval(source);
    if (JSCException* exception = jsc_context_get_exception(context.get()))
      return std::string("<exception: ") + jsc_exception_get_message(exception) + ">";
    if (!jsc_value_is_string(value.get())) return "<not a string>";
    GBytesPtr bytes(jsc_value_to_string_as_bytes(value.get()));
    gsize size = 0;
    const char* data = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
    return std::string(data ? data : "", size);
  }
};

const std::string kNasty[] = {
    "",
    "plain",
    "quote \" and 'single'",
    "back\\slash \\\" \\\\n",
    "</script><script>alert('x')</script>",
    "<!-- comment --> & &amp;",
    "line\nbreak\r\nand\ttab\f\b",
    std::string("nul \0 inside", 12),
    "\x01\x1f control",
    "separators \u2028 \u2029",
    "accents é à ç, emoji 🩺, CJK 漢字",
    "${template} `backtick`",
};

TEST(BridgeTexts, JsonLiteralsAreExactAndInert) {
  Js js;
  for (const auto& text : kNasty) {
    const std::string literal = shell::json_quote(text);
    EXPECT_EQ(js.string(literal), text);
    EXPECT_EQ(js.string("JSON.parse(" + shell::json_quote(literal) + ")"), text);
    EXPECT_EQ(literal.find("</"), std::string::npos);
    EXPECT_EQ(literal.find('\n'), std::string::npos);
  }
  // Bytes that are no UTF-8 become U+FFFD instead of breaking the literal.
  struct Case {
    std::string in, out;
  } cases[] = {
      {"a\xff" "b", "a\uFFFD" "b"},
      {"\xc3", "\uFFFD"},                      // truncated sequence
      {"\xed\xa0\x80", "\uFFFD\uFFFD\uFFFD"},  // encoded surrogate
      {"\xc0\xaf", "\uFFFD\uFFFD"},            // overlong
  };
  for (const auto& c : cases) EXPECT_EQ(js.string(shell::json_quote(c.in)), c.out);
}

TEST(BridgeTexts, ArgumentsArriveWholeOrAreRefused) {
  struct Case {
    const char* args;     // the message's args, as JavaScript
    const char* lengths;  // its lengths
    std::string expected;  // the text, or "!" and the problem
  } cases[] = {
      {"({ payload: 'abc' })", "({ payload: 3 })", "abc"},
      {"({ payload: 'a\\u0000b' })", "({ payload: 3 })", std::string("a\0b", 3)},
      {"({ payload: '\\u2028\\u2029' })", "({ payload: 2 })", "\u2028\u2029"},
      {"({ payload: '\\uD83E\\uDE7A é' })", "({ payload: 4 })", "🩺 é"},
      {"({ payload: 'abc\\uFFFDdef' })", "({ payload: 7 })", "abc\uFFFDdef"},
      // The conversion to UTF-8 stops at a lone half: the length tells.
      {"({ payload: 'abc\\uD800def' })", "({ payload: 7 })", "!altered"},
      {"({ payload: 'abc\\uDC00def' })", "({ payload: 7 })", "!altered"},
      {"({ payload: '\\uDC00\\uD800' })", "({ payload: 2 })", "!altered"},
      {"({ payload: 'abc' })", "({ payload: 4 })", "!altered"},
      {"({ payload: 'abc' })", "({})", "!altered"},
      {"({ payload: 'abc' })", "undefined", "!altered"},
      {"({ payload: 'abc' })", "({ payload: '3' })", "!altered"},
      // Only the page's own keys count.
      {"Object.create({ payload: 'lent' })", "({ payload: 4 })", "!missing"},
      {"JSON.parse('{\"__proto__\": {\"payload\": \"x\"}}')", "({ payload: 1 })", "!missing"},
      {"({ payload: undefined })", "({})", "!missing"},
      {"({})", "({})", "!missing"},
      {"({ payload: 42 })", "({})", "!not text"},
      {"({ payload: null })", "({})", "!not text"},
  };
  for (const auto& c : cases) {
    Js js;
    auto args = js.eval(c.args);
    auto lengths = js.eval(c.lengths);
    shell::gtk::JscArgs arguments(args.get(), jsc_value_is_undefined(lengths.get()) ? nullptr : lengths.get());
    auto text = arguments.text("payload");
    std::string got = text ? *text
                           : text.error() == ArgProblem::Missing ? "!missing"
                           : text.error() == ArgProblem::NotText ? "!not text"
                                                                 : "!altered";
    EXPECT_EQ(got, c.expected) << c.args << " with " << c.lengths;
  }
}

}  // namespace
