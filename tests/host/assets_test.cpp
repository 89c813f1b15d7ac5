/*
 * Compares the embedded asset table with the built files in TAVRUNE_DIST_DIR, then checks path
 * lookup, the Arabic font's format, MIME types and a corrupt Brotli stream. The tests read the
 * table that embedded_assets() returns and change nothing in it, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "shell/assets.h"

namespace fs = std::filesystem;
using tavrune::shell::embedded_assets;
using tavrune::shell::mime_for_path;

// A file on disk must be served with the same bytes under its key; the equal counts at the end
// then rule out extra entries in the table. A file assets/x.js under the folder gets the key
// /assets/x.js, with forward slashes on every platform.
TEST(EmbeddedAssets, EveryBuiltFileIsEmbeddedByteForByte) {
  const auto& table = embedded_assets();
  fs::path dist = TAVRUNE_DIST_DIR;
  std::set<std::string> on_disk;
  for (const auto& e : fs::recursive_directory_iterator(dist)) {
    if (!e.is_regular_file()) continue;
    std::string key = "/" + fs::relative(e.path(), dist).generic_string();
    on_disk.insert(key);
    std::ifstream in(e.path(), std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    auto served = table.serve(key);
    ASSERT_TRUE(served.has_value()) << key;
    EXPECT_EQ(served->body, ss.str()) << key;
  }
  EXPECT_EQ(on_disk.size(), table.size());
  EXPECT_TRUE(table.contains("/index.html"));
}

TEST(EmbeddedAssets, LookupRules) {
  const auto& table = embedded_assets();
  auto root = table.serve("/");
  auto index = table.serve("/index.html");
  ASSERT_TRUE(root && index);
  EXPECT_EQ(root->body, index->body);
  EXPECT_EQ(root->mime, "text/html");
  // The query and fragment are cut off before the lookup, but ".." is not resolved, so
  // /../index.html is a miss.
  EXPECT_TRUE(table.serve("/index.html?t=1#x").has_value());
  EXPECT_FALSE(table.serve("/missing.js").has_value());
  EXPECT_FALSE(table.serve("index.html").has_value());  // keys carry their leading slash
  EXPECT_FALSE(table.serve("/../index.html").has_value());
}

TEST(EmbeddedAssets, TheArabicFaceIsATrueTypeVariableFont) {
  auto font = embedded_assets().serve("/fonts/Cairo-Regular.ttf");
  ASSERT_TRUE(font.has_value());
  EXPECT_EQ(font->mime, "font/ttf");
  const std::string& b = font->body;
  ASSERT_GE(b.size(), 12u);
  // The length 4 is needed: the literal starts with a zero byte and would otherwise give an empty
  // string.
  EXPECT_EQ(b.substr(0, 4), std::string("\x00\x01\x00\x00", 4));  // TrueType outlines
  // The table directory: a count at offset 4, then 16-byte records led by their tag.
  std::size_t count = (static_cast<unsigned char>(b[4]) << 8) | static_cast<unsigned char>(b[5]);
  // Must hold before the loop, as substr() throws past the end. With 16 tables, 12 + 16 * 16 = 268
  // bytes are needed.
  ASSERT_GE(b.size(), 12 + 16 * count);
  std::set<std::string> tags;
  for (std::size_t i = 0; i < count; ++i) tags.insert(b.substr(12 + 16 * i, 4));
  for (const char* tag : {"glyf", "fvar", "gvar", "GSUB", "cmap"}) EXPECT_TRUE(tags.count(tag)) << tag;
}

TEST(EmbeddedAssets, MimeByExtension) {
  EXPECT_EQ(mime_for_path("/assets/index-x.js"), "text/javascript");
  EXPECT_EQ(mime_for_path("/assets/index-x.css"), "text/css");
  EXPECT_EQ(mime_for_path("/fonts/Cairo-Regular.ttf"), "font/ttf");
  EXPECT_EQ(mime_for_path("/a.svg"), "image/svg+xml");
  EXPECT_EQ(mime_for_path("/a.json"), "application/json");
  EXPECT_EQ(mime_for_path("/noext"), "application/octet-stream");
}

TEST(EmbeddedAssets, CorruptStreamIsNotServed) {
  const std::uint8_t junk[] = {0xff, 0xff, 0xff, 0x00, 0x13};
  EXPECT_FALSE(tavrune::shell::brotli_decompress(junk, sizeof junk).has_value());
}
