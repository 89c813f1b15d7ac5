// The WebKit backend's display-free rules: origins, navigation, page
// addresses, the message format and the texts written into the page.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "shell/ipc.h"
#include "shell/webkit/webview_rules.h"

namespace tavrune::shell::webview {
namespace {

// The origin ends where the authority ends: user names are dropped, a port is kept. An address
// without a usable scheme and host gives the text null, and so does a file address.
TEST(WebviewOrigin, IsSchemeAndAuthorityInLowerCase) {
  struct Case {
    const char* uri;
    const char* origin;
  };
  const Case cases[] = {
      {"app://localhost/index.html", "app://localhost"},
      {"app://localhost", "app://localhost"},
      {"APP://LocalHost/assets/x.js?v=1#top", "app://localhost"},
      {"app://localhost:8080/", "app://localhost:8080"},
      {"app://user@localhost/", "app://localhost"},
      {"https://example.com/app://localhost/", "https://example.com"},
      {"app://localhost.evil.com/", "app://localhost.evil.com"},
      {"file:///home/u/ormatis.db", "null"},
      {"about:blank", "null"},
      {"data:text/html,<p>x</p>", "null"},
      {"mailto:a@b.c", "null"},
      {"", "null"},
      {"://localhost/", "null"},
      {"ap p://localhost/", "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(origin_of(c.uri), c.origin) << c.uri;
}

TEST(WebviewNavigation, OnlyTheApplicationsOwnPagesAreShown) {
  struct Case {
    const char* uri;
    bool allowed;
  };
  const Case cases[] = {
      {"app://localhost/index.html", true},
      {"app://localhost/#/inventory", true},
      {"app://localhost/", true},
      {"about:blank", true},
      {"about:srcdoc", true},
      // a dropped file, a stray link, other schemes and look-alike hosts
      {"file:///tmp/backup.json", false},
      {"https://example.com/", false},
      {"http://localhost/", false},
      {"app://localhost.evil.com/", false},
      {"app://other/index.html", false},
      {"javascript:alert(1)", false},
      {"data:text/html,hi", false},
      {"blob:app://localhost/123", false},
      {"about:config", false},
  };
  for (const auto& c : cases) EXPECT_EQ(navigation_allowed(c.uri), c.allowed) << c.uri;
}

// A leading slash makes no difference, an empty setting gives the root, and an address already in
// the own origin is returned unchanged, not prefixed twice.
TEST(WebviewPageAddress, PutsTheConfiguredPageInsideTheOwnOrigin) {
  EXPECT_EQ(page_address("index.html"), "app://localhost/index.html");
  EXPECT_EQ(page_address("/index.html"), "app://localhost/index.html");
  EXPECT_EQ(page_address(""), "app://localhost/");
  EXPECT_EQ(page_address("app://localhost/other.html"), "app://localhost/other.html");
}

TEST(WebviewMessage, DecodesNameAndPayload) {
  auto m = decode_message(R"({"name":"plugin:sql|select","payload":{"db":"sqlite:ormatis.db","values":[1]}})");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->name, "plugin:sql|select");
  EXPECT_EQ(m->payload.dump(), R"({"db":"sqlite:ormatis.db","values":[1]})");

  auto bare = decode_message(R"({"name":"ensure_schema_cmd"})");
  ASSERT_TRUE(bare);
  // A missing payload and a null one both become an empty object, so a command without arguments
  // looks the same either way.
  EXPECT_EQ(bare->payload, Json::object());
  auto null_payload = decode_message(R"({"name":"x","payload":null})");
  ASSERT_TRUE(null_payload);
  EXPECT_EQ(null_payload->payload, Json::object());
}

TEST(WebviewMessage, KeepsTheMemberOrderOfThePayload) {
  auto m = decode_message(R"({"name":"monitor_save","payload":{"pin":"1","port":8787,"enabled":true}})");
  ASSERT_TRUE(m);
  // The members are deliberately not in alphabetical order: a container that sorts its keys would
  // give enabled, pin, port.
  EXPECT_EQ(m->payload.dump(), R"({"pin":"1","port":8787,"enabled":true})");
}

TEST(WebviewMessage, RefusesAnythingElse) {
  // A message must be an object whose name is a non-empty string. The last text lacks its closing
  // brace, so a cut-off message is refused even though its name could be read.
  for (const char* text : {"", "not json", "[]", "\"name\"", R"({"payload":{}})", R"({"name":""})", R"({"name":5})",
                           R"({"name":null})", R"({"name":"x")"}) {
    EXPECT_FALSE(decode_message(text)) << text;
  }
}

TEST(WebviewMessage, RefusesAPayloadNestedTooDeep) {
  // 100,000 levels are far beyond the limit of 512, deep enough to exhaust the stack of code that
  // recurses once per level. Several names are tried because the limit must not depend on which
  // command is called.
  const std::string deep = std::string(100'000, '[') + std::string(100'000, ']');
  for (const char* name : {"plugin:sql|select", "plugin:event|emit", "plugin:dialog|message"}) {
    auto m = decode_message(std::string(R"({"name":")") + name + R"(","payload":{"values":)" + deep + "}}");
    ASSERT_FALSE(m) << name;
    EXPECT_EQ(m.error(), "the call is nested deeper than 512 levels");
  }
  // Anything else that is not a message keeps its own answer.
  EXPECT_EQ(decode_message("not json").error(), kUnreadableCall);
  EXPECT_EQ(decode_message("[]").error(), kUnreadableCall);
}

TEST(WebviewCompositing, OffUnderSoftwareGlUnlessWebKitsOwnVariableDecides) {
  struct Case {
    bool webkit_variable, render_node, software_forced, off;
  } cases[] = {
      {false, false, false, true},  // no GPU: software GL
      {false, true, false, false},  // a GPU: WebKitGTK's default
      {false, true, true, true},    // Mesa told to render in software
      {true, false, false, false},  // WEBKIT_*_COMPOSITING_MODE set: left to WebKitGTK
      {true, true, true, false},
  };
  // The WebKit variable is decisive: when it is set, the answer is false whatever the other two
  // say. Otherwise compositing is off if there is no render node or if software rendering is
  // forced, so false, true, true gives off.
  for (const auto& c : cases) {
    EXPECT_EQ(webview::draw_without_compositing(c.webkit_variable, c.render_node, c.software_forced), c.off)
        << c.webkit_variable << c.render_node << c.software_forced;
  }
}

TEST(WebviewDesktopFont, NamesEachPlainFamilyQuotedAndDropsTheRest) {
  struct Case {
    const char* families;
    const char* sheet;
  } cases[] = {
      {"Sans", R"(:root { --desktop-font: "Sans"; })"},
      {"Adwaita Sans, Sans", R"(:root { --desktop-font: "Adwaita Sans", "Sans"; })"},
      {" Noto Sans UI ,, DejaVu_Sans.2 ", R"(:root { --desktop-font: "Noto Sans UI", "DejaVu_Sans.2"; })"},
      // Anything that could end the quoted name or the rule is left out.
      {R"(Evil"; } body { display: none, Sans)", R"(:root { --desktop-font: "Sans"; })"},
      {"Font\\\", Sans;", ""},
      {"Caf\xC3\xA9", ""},
      {"", ""},
      {" , ", ""},
  };
  // The list is split at commas, each piece is trimmed, and a piece is kept only if its characters
  // are plain. In the Evil case the first piece holds a quote and braces and is dropped, while
  // Sans after the comma stays. If no piece is left, the sheet is empty and no rule is written.
  for (const auto& c : cases) EXPECT_EQ(desktop_font_sheet(c.families), c.sheet) << c.families;
}

TEST(WebviewScripts, EventScriptIsPlainAsciiAndCallsDeliver) {
  Json message = {{"event", "usb-detected"},
                  {"payload", {{"label", "CLÉ \u2028 </script> \"x\""}, {"volume_id", "0A1B2C3D"}}}};
  std::string script = event_script(message);
  // The bytes are read as unsigned char because a plain char may be signed; a byte of 0x80 or more
  // would then be negative and pass the comparison.
  for (unsigned char c : script) ASSERT_LT(c, 0x80) << script;  // U+2028 and accents escaped
  EXPECT_NE(script.find("deliver"), std::string::npos);
  // The script is a function called on the spot with the message as its argument. The argument
  // lies between the first })( and the last ); and the 3 skips the opening marker. Parsing it back
  // shows that the escaping loses nothing.
  auto open = script.find("})(");
  auto close = script.rfind(");");
  ASSERT_NE(open, std::string::npos);
  ASSERT_NE(close, std::string::npos);
  EXPECT_EQ(Json::parse(script.substr(open + 3, close - open - 3)), message);
}

TEST(WebviewScripts, InvalidUtf8IsReplacedNotThrown) {
  // 0xE9 is é in Latin-1 but an incomplete sequence in UTF-8. It comes back as U+FFFD, the bytes
  // EF BF BD, so one bad byte costs one character and not the whole reply.
  Json envelope = shell::envelope_ok(Json(std::string("caf\xE9")));
  std::string text;
  ASSERT_NO_THROW(text = reply_json(envelope));
  EXPECT_EQ(Json::parse(text)["value"], "caf\xEF\xBF\xBD");
  ASSERT_NO_THROW(event_script(Json{{"event", "e"}, {"payload", std::string("\xFF")}}));
}

TEST(WebviewScripts, TransportNamesTheWindowAndTheChannel) {
  std::string script = transport_script("main");
  EXPECT_NE(script.find("\"main\""), std::string::npos);
  EXPECT_NE(script.find(kIpcChannel), std::string::npos);
  // A label is data, never code.
  std::string odd = transport_script("a\"b</script>");
  // The quote is escaped, so the label stays inside its string literal and cannot end it early.
  EXPECT_NE(odd.find(R"("a\"b</script>")"), std::string::npos);
}

TEST(WebviewParcel, OnlyItsPathWithAWholeTokenNamesAParcel) {
  const std::string token(64, 'a');
  const std::string hex = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
  EXPECT_EQ(parcel_token("/__parcel/" + token), token);
  EXPECT_EQ(parcel_token("/__parcel/" + hex), hex);
  // A token is exactly 64 lower-case hex digits. Several of these paths have the right total
  // length, such as the double slash followed by 63 digits, or the missing first slash with 65, so
  // a length check alone would let them through. A capital A and a g each spoil one digit.
  for (const std::string& path :
       std::vector<std::string>{"/__parcel/" + token.substr(1), "/__parcel/" + token + "a", "/__parcel/" + token + "/",
                                "/__parcel/" + std::string(63, 'a') + "A", "/__parcel/" + std::string(63, 'a') + "g",
                                "/__parcel//" + token.substr(1), "/__PARCEL/" + token, "__parcel/" + token + "a",
                                "/index.html", "/__parcel/", ""}) {
    EXPECT_EQ(parcel_token(path), std::nullopt) << path;
  }
}

TEST(WebviewPageReloads, AFewWithinAMinuteThenNoneUntilTheOldestIsAMinuteOld) {
  struct Crash {
    // Microseconds, so a minute is 60'000'000.
    std::int64_t at_us;
    bool reloaded;
    const char* why;
  };
  // One window's crashes, in order.
  const Crash crashes[] = {
      {0, true, "the first"},
      {1'000'000, true, "a second at once"},
      {2'000'000, true, "a third at once"},
      {3'000'000, false, "a fourth within the minute"},
      {59'999'999, false, "the first is not yet a minute old"},
      {60'000'000, true, "the first is a minute old: its place is free"},
      {60'500'000, false, "the refused ones took no place, the second and third still do"},
      {62'000'000, true, "the second and third are a minute old"},
      {200'000'000, true, "long after: a fresh start"},
      {200'000'001, true, "a second at once"},
  };
  // One object sees all the crashes, so each result depends on the ones before it. At most three
  // reloads count within a minute, and a refusal is not counted. At 60'500'000 the reloads at 1, 2
  // and 60 seconds fill all three places; at 62'000'000 the one at 2 seconds is exactly a minute
  // old and no longer counts.
  PageReloads reloads;
  for (const auto& c : crashes) EXPECT_EQ(reloads.allow(c.at_us), c.reloaded) << c.at_us << " us: " << c.why;
}

TEST(WebviewPrint, FileNameIsTheTitleMadeSafeForAFolder) {
  struct Case {
    const char* title;
    const char* file;
  };
  // Separators, reserved characters and line breaks each become a dash, and leading dots, dashes
  // and spaces are removed: ../../etc/passwd turns into ..-..-etc-passwd and then etc-passwd.
  // Accented letters stay, and an empty title falls back to document.
  const Case cases[] = {
      {"FA-2026-001", "FA-2026-001.pdf"},
      {"../../etc/passwd", "etc-passwd.pdf"},
      {"a/b\\c:d*e?f\"g<h>i|j", "a-b-c-d-e-f-g-h-i-j.pdf"},
      {"  .hidden ", "hidden.pdf"},
      {"", "document.pdf"},
      {"line\nbreak", "line-break.pdf"},
      {"Facture é", "Facture é.pdf"},
  };
  for (const auto& c : cases) EXPECT_EQ(print_file_name(c.title), c.file) << c.title;
  // The 118 letters and the first é make 120 bytes. The second would make 122, so it is dropped
  // whole; cutting it in half would leave a name that is not valid UTF-8.
  std::string long_title(118, 'x');
  long_title += "\xc3\xa9\xc3\xa9";  // two two-byte characters across the limit
  EXPECT_EQ(print_file_name(long_title), std::string(118, 'x') + "\xc3\xa9.pdf");
}

}  // namespace
}  // namespace tavrune::shell::webview
