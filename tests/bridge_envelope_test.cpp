// The bridge's reply envelopes: whatever a text holds, the page gets the same
// string back, and the envelope stays inert even pasted into a script.
#include <gtest/gtest.h>

#include <jsc/jsc.h>

#include "shell/gtk/gobject_ptr.h"
#include "shell/json.h"

namespace {

using shell::gtk::GBytesPtr;
using shell::gtk::GObjectPtr;

// Evaluates `source` in a fresh JavaScriptCore context; returns the string it
// yields (as UTF-8 bytes), or "<exception: ...>".
std::string eval_string(const std::string& source) {
  GObjectPtr<JSCContext> context(jsc_context_new());
  GObjectPtr<JSCValue> value(jsc_context_evaluate(context.get(), source.c_str(), static_cast<gssize>(source.size())));
  if (JSCException* exception = jsc_context_get_exception(context.get()))
    return std::string("<exception: ") + jsc_exception_get_message(exception) + ">";
  if (!jsc_value_is_string(value.get())) return "<not a string>";
  GBytesPtr bytes(jsc_value_to_string_as_bytes(value.get()));
  gsize size = 0;
  const char* data = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
  return std::string(data ? data : "", size);
}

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
    "Sauvegarde SQLite impossible: disk I/O error",
};

TEST(BridgeEnvelope, ErrorTextsReachThePageAsTheSameString) {
  for (const auto& text : kNasty) {
    std::string envelope = shell::error_envelope(text);
    EXPECT_EQ(eval_string("const e = JSON.parse(" + shell::json_quote(envelope) + ");"
                          "e.ok === false && typeof e.error === 'string' ? e.error : 'bad shape'"),
              text);
    // Pasted into code as a literal, it is data, never code.
    EXPECT_EQ(eval_string("(" + envelope + ").error"), text);
    EXPECT_EQ(envelope.find("</"), std::string::npos);
    EXPECT_EQ(envelope.find('\n'), std::string::npos);
  }
}

TEST(BridgeEnvelope, TextResultsReachThePageAsTheSameString) {
  for (const auto& text : kNasty) {
    std::string envelope = shell::success_envelope(shell::json_quote(text));
    EXPECT_EQ(eval_string("const e = JSON.parse(" + shell::json_quote(envelope) + ");"
                          "e.ok === true ? e.value : 'bad shape'"),
              text);
    EXPECT_EQ(eval_string("(" + envelope + ").value"), text);
  }
}

TEST(BridgeEnvelope, JsonResultsAndInvalidUtf8) {
  EXPECT_EQ(shell::success_envelope("null"), "{\"ok\":true,\"value\":null}");
  EXPECT_EQ(eval_string("JSON.stringify(JSON.parse('" + shell::success_envelope("[1,{\"a\":\"b\"}]") + "').value)"),
            "[1,{\"a\":\"b\"}]");
  // Bytes that are no UTF-8 become U+FFFD instead of breaking the JSON.
  struct Case {
    std::string in, out;
  } cases[] = {
      {"a\xff" "b", "a\uFFFD" "b"},
      {"\xc3", "\uFFFD"},                 // truncated sequence
      {"\xed\xa0\x80", "\uFFFD\uFFFD\uFFFD"},  // encoded surrogate
      {"\xc0\xaf", "\uFFFD\uFFFD"},        // overlong
  };
  for (const auto& c : cases)
    EXPECT_EQ(eval_string("JSON.parse(" + shell::json_quote(shell::json_quote(c.in)) + ")"), c.out);
}

}  // namespace
