// The link opener without a window system: the scope check and what reaches
// the system's link handler.
#include <gtest/gtest.h>

#include "fake_backend.h"
#include "shell/app.h"
#include "shell/facilities/opener.h"

namespace tavrune::shell {
namespace {

// Tests the opener at two levels. The scope tests call check_open_url on its own, which gives
// nothing for an admitted address and the refusal text otherwise. The facility tests send whole
// commands through a harness with this same scope and compare the reply with what the fake backend
// recorded as opened.
const UrlScope kScope({"mailto:*", "tel:*", "http://*", "https://*"});

TEST(OpenerScope, AdmitsOnlyTheConfiguredSchemes) {
  struct Case {
    const char* url;
    bool ok;
  };
  const Case cases[] = {
      {"https://example.com/help?q=1", true},
      {"http://192.168.1.20:8787/", true},
      {"mailto:contact@example.com", true},
      {"tel:+212600000000", true},
      {"file:///etc/passwd", false},
      {"/home/u/ormatis.db", false},
      {"javascript:alert(1)", false},
      {"app://localhost/index.html", false},
      {"ftp://example.com/", false},
      {"HTTPS://EXAMPLE.COM/", false},  // the scope's patterns are exact
      {" https://example.com/", false},
      {"https://example.com/\nfile:///etc", false},
      {"", false},
  };
  // A returned value is the refusal, hence the negation before the comparison with ok.
  for (const auto& c : cases) EXPECT_EQ(!check_open_url(kScope, c.url).has_value(), c.ok) << c.url;
  EXPECT_EQ(*check_open_url(kScope, "file:///etc/passwd"), "Not allowed to open url file:///etc/passwd");
}

// Passes both commands to the harness, including reveal_item_in_dir, whose expected answer is that
// this shell does not support it.
struct OpenerHarness : test_support::FacilityHarness {
  OpenerHarness()
      : FacilityHarness(std::make_unique<OpenerFacility>(), {"opener|open_url", "opener|reveal_item_in_dir"}, kScope) {}
};

TEST(OpenerFacility, OpensAddressesInScopeOnly) {
  OpenerHarness h;
  EXPECT_EQ(h.call("plugin:opener|open_url", {{"url", "https://example.com/"}}), envelope_ok(Json()));
  Json refused = h.call("plugin:opener|open_url", {{"url", "file:///home/u/.bashrc"}});
  EXPECT_EQ(refused, envelope_error("Not allowed to open url file:///home/u/.bashrc"));
  // Compares the full list, so the refused file address must not have reached the backend.
  EXPECT_EQ(h.backend.opened, std::vector<std::string>{"https://example.com/"});
}

TEST(OpenerFacility, ReportsBadArgumentsAndHandlerFailures) {
  OpenerHarness h;
  EXPECT_EQ(h.call("plugin:opener|open_url", Json::object())["error"],
            "invalid args `url` for command `open_url`: command open_url missing required key url");
  EXPECT_EQ(h.call("plugin:opener|open_url", {{"url", 5}})["error"],
            "invalid args `url` for command `open_url`: invalid type: integer `5`, expected a string");
  // The address used next is in scope, so the call passes the check and fails only in the backend,
  // whose text is added after the address.
  h.backend.open_failure = "No application is registered as handling this file";
  EXPECT_EQ(h.call("plugin:opener|open_url", {{"url", "mailto:a@b.c"}})["error"],
            "Failed to open url mailto:a@b.c: No application is registered as handling this file");
  EXPECT_EQ(h.call("plugin:opener|reveal_item_in_dir", {{"path", "/tmp"}})["error"],
            "opener.reveal_item_in_dir is not supported by this shell");
}

}  // namespace
}  // namespace tavrune::shell
