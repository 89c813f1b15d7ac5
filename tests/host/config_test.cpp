/*
 * Builds the application config from the embedded assets and pins the values the rest of the
 * program relies on. Each test calls make() for a config of its own, so no state is shared and the
 * tests run in any order. The checks go from plain values to behaviour: the grant and the opener
 * scope are asked questions, and the updater key is decoded to look at its text.
 */
#include <gtest/gtest.h>

#include <map>

#include <openssl/evp.h>

#include "config/app_config.h"
#include "shell/assets.h"

using namespace tavrune;

namespace {
shell::AppConfig make() { return config::build_app_config(shell::embedded_assets()); }
}  // namespace

TEST(AppConfig, IdentityAndWindow) {
  auto c = make();
  EXPECT_EQ(c.package.product_name, "Tavrune Manager");
  EXPECT_EQ(c.package.version, "1.0.16");
  EXPECT_EQ(c.package.identifier, "com.tavrunemanager.stock");
  EXPECT_EQ(c.package.short_name, "tavrune-manager");
  ASSERT_EQ(c.windows.size(), 1u);
  const auto& w = c.windows[0];
  EXPECT_EQ(w.label, "main");
  EXPECT_EQ(w.title, "Tavrune Manager");
  EXPECT_EQ(w.width, 1280);
  EXPECT_EQ(w.height, 800);
  EXPECT_EQ(w.min_width, 1000);
  EXPECT_EQ(w.min_height, 700);
  EXPECT_FALSE(w.max_width.has_value());
  EXPECT_TRUE(w.center && w.resizable && w.decorations && w.visible);
  EXPECT_FALSE(w.theme.has_value());
  EXPECT_EQ(c.icon.rgba.size(), 4096u);
  EXPECT_FALSE(c.csp.has_value());
}

TEST(AppConfig, GrantResolvesToTheTableOfOperations) {
  auto c = make();
  const auto& ops = c.grant.operations();
  EXPECT_EQ(ops.size(), 106u);
  std::map<std::string, int> per;
  // An operation is written facility|operation, so the part before the bar is the facility:
  // "sql|load" adds one to per["sql"]. The wanted counts add up to the 106 checked above.
  for (const auto& op : ops) per[op.substr(0, op.find('|'))]++;
  const std::map<std::string, int> want = {
      {"app", 8},     {"event", 4},   {"image", 5},  {"menu", 22},  {"path", 8}, {"resources", 1}, {"tray", 12},
      {"webview", 4}, {"window", 29}, {"dialog", 3}, {"opener", 2}, {"sql", 4},  {"updater", 4}};
  EXPECT_EQ(per, want);

  EXPECT_TRUE(c.grant.allows("main", "window", "destroy"));
  EXPECT_TRUE(c.grant.allows("main", "sql", "execute"));
  EXPECT_TRUE(c.grant.allows("main", "sql", "load"));
  EXPECT_FALSE(c.grant.allows("main", "window", "set_size"));
  EXPECT_FALSE(c.grant.allows("main", "window", "maximize"));
  EXPECT_FALSE(c.grant.allows("main", "opener", "open_path"));
  // sql execute is granted to main, so this refusal comes from the window label alone.
  EXPECT_FALSE(c.grant.allows("other", "sql", "execute"));
}

TEST(AppConfig, OpenerScope) {
  auto c = make();
  for (const char* ok : {"mailto:shop@example.com", "tel:+212600000000", "http://example.com/", "https://x.ma/a?b"}) {
    EXPECT_TRUE(c.opener_scope.admits(ok)) << ok;
  }
  for (const char* no : {"file:///etc/passwd", "javascript:alert(1)", "ftp://x", "/home/u/file", "HTTPS://x",
                         "data:text/html,x", "app://localhost/"}) {
    EXPECT_FALSE(c.opener_scope.admits(no)) << no;
  }
}

TEST(AppConfig, UpdaterSettings) {
  auto c = make();
  ASSERT_EQ(c.updater.endpoints.size(), 1u);
  EXPECT_EQ(c.updater.endpoints[0].rfind("https://", 0), 0u);
  EXPECT_NE(c.updater.endpoints[0].find("/updates/latest.json"), std::string::npos);
  ASSERT_EQ(c.updater.pubkey.size(), 152u);
  unsigned char out[200];
  // 152 base64 characters are 38 groups of four, which decode to 38 * 3 = 114 bytes and fit in
  // out. EVP_DecodeBlock returns -1 on malformed input, hence the check on n before the text is
  // built.
  int n = EVP_DecodeBlock(out, reinterpret_cast<const unsigned char*>(c.updater.pubkey.data()), 152);
  ASSERT_GT(n, 0);
  std::string text(reinterpret_cast<char*>(out), 114);
  EXPECT_EQ(text.rfind("untrusted comment: ", 0), 0u);
  auto nl = text.find('\n');
  ASSERT_NE(nl, std::string::npos);
  EXPECT_EQ(text.substr(nl + 1, 2), "RW");  // the key line: "Ed" + key id + key, in base64
  EXPECT_EQ(text.back(), '\n');
}
