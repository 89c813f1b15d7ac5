/*
 * Pins down the exact error texts of the functions that take a command's arguments out of a
 * payload. A table pairs JSON payloads with the expected rejection, and run_case sends each to the
 * function its kind names; a bytes payload and the values of accepted arguments are tested
 * separately. The comparisons are on whole strings, so a change of wording fails here.
 */
#include <gtest/gtest.h>

#include "shell/args.h"

using tavrune::shell::Json;
using tavrune::shell::Payload;
namespace sh = tavrune::shell;

namespace {

struct Case {
  const char* kind;  // text, bool, u16, opt
  const char* payload;
  const char* expected;  // "" = accepted
};

// Returns the error text even when the argument is accepted; the table relies on that text then
// being empty. A kind other than the first three falls through to the optional text.
std::string run_case(const Case& c, const Payload& p) {
  const std::string cmd = "monitor_save", key = "k";
  std::string k = c.kind;
  if (k == "text") return sh::take_text(p, cmd, key).error();
  if (k == "bool") return sh::take_bool(p, cmd, key).error();
  if (k == "u16") return sh::take_u16(p, cmd, key).error();
  return sh::take_optional_text(p, cmd, key).error();
}

}  // namespace

TEST(ArgumentTexts, EveryRejectionReadsExactly) {
  const std::string pre = "invalid args `k` for command `monitor_save`: ";
  // Keys are matched by exact case, so "K" counts as missing. For u16 a whole number out of range
  // is an invalid value, as 65536 is, one past the maximum, while 8080.0 is an invalid type
  // although its value would fit. Only the optional kind accepts a missing key or null.
  const Case cases[] = {
      {"text", R"({"k":"abc"})", ""},
      {"text", R"({})", "command monitor_save missing required key k"},
      {"text", R"({"K":"abc"})", "command monitor_save missing required key k"},
      {"text", R"({"k":null})", "invalid type: null, expected a string"},
      {"text", R"({"k":5})", "invalid type: integer `5`, expected a string"},
      {"text", R"({"k":-7})", "invalid type: integer `-7`, expected a string"},
      {"text", R"({"k":1.5})", "invalid type: floating point `1.5`, expected a string"},
      {"text", R"({"k":true})", "invalid type: boolean `true`, expected a string"},
      {"text", R"({"k":[1]})", "invalid type: sequence, expected a string"},
      {"text", R"({"k":{"a":1}})", "invalid type: map, expected a string"},
      {"bool", R"({"k":false})", ""},
      {"bool", R"({"k":"true"})", "invalid type: string \"true\", expected a boolean"},
      {"bool", R"({"k":"say \"hi\""})", "invalid type: string \"say \\\"hi\\\"\", expected a boolean"},
      {"bool", R"({"k":0})", "invalid type: integer `0`, expected a boolean"},
      {"u16", R"({"k":0})", ""},
      {"u16", R"({"k":65535})", ""},
      {"u16", R"({"k":65536})", "invalid value: integer `65536`, expected u16"},
      {"u16", R"({"k":70000})", "invalid value: integer `70000`, expected u16"},
      {"u16", R"({"k":-1})", "invalid value: integer `-1`, expected u16"},
      {"u16", R"({"k":80.5})", "invalid type: floating point `80.5`, expected u16"},
      {"u16", R"({"k":8080.0})", "invalid type: floating point `8080.0`, expected u16"},
      {"u16", R"({"k":"8080"})", "invalid type: string \"8080\", expected u16"},
      {"u16", R"({})", "command monitor_save missing required key k"},
      {"opt", R"({})", ""},
      {"opt", R"({"k":null})", ""},
      {"opt", R"({"k":"x"})", ""},
      {"opt", R"({"k":5})", "invalid type: integer `5`, expected a string"},
      {"text", R"([1,2])", "command monitor_save missing required key k"},
  };
  for (const auto& c : cases) {
    Payload p = Payload::of(Json::parse(c.payload));
    // The table leaves out the common prefix, which is put in front only where a rejection is
    // expected.
    std::string want = *c.expected ? pre + c.expected : "";
    EXPECT_EQ(run_case(c, p), want) << c.kind << " " << c.payload;
  }
}

// The optional kind is refused too: a bytes payload is not treated like a missing key.
TEST(ArgumentTexts, BytesPayloadIsNamedForEveryKind) {
  Payload p = Payload::of_bytes({1, 2, 3});
  const std::string want =
      "invalid args `k` for command `monitor_save`: command monitor_save expected a value for key k but the "
      "IPC call used a bytes payload";
  for (const char* kind : {"text", "bool", "u16", "opt"}) {
    // run_case uses only the kind of the Case, since the payload is handed over separately.
    EXPECT_EQ(run_case(Case{kind, "", ""}, p), want) << kind;
  }
}

TEST(ArgumentTexts, ValuesComeBackTyped) {
  Payload p = Payload::of(Json::parse(R"({"s":"é","b":true,"n":8787,"o":null})"));
  EXPECT_EQ(sh::take_text(p, "c", "s").value(), "é");
  EXPECT_EQ(sh::take_bool(p, "c", "b").value(), true);
  EXPECT_EQ(sh::take_u16(p, "c", "n").value(), 8787);
  // Two layers are checked: taking the argument succeeded, and the value it gave is an empty
  // optional because the payload holds null.
  auto o = sh::take_optional_text(p, "c", "o");
  EXPECT_TRUE(o.ok());
  EXPECT_FALSE(o.value().has_value());
}
