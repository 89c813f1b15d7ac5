/*
 * Builds small SQLite databases in a temporary folder and checks the backup JSON made from them.
 * append_js_number() is tested alone, snapshot_text() over the fixture's open Database, and
 * export_backup_file() by path, while the fixture's own connection stays open. The expected text
 * is what JavaScript would write, so numbers, column order and blobs follow its rules and not
 * SQLite's.
 */
#include "backup/backup_export.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using tavrune::backup::append_js_number;
using tavrune::backup::export_backup_file;
using tavrune::backup::snapshot_text;
using tavrune::backup::SnapshotHead;
using tavrune::shell::sql::Database;

namespace {

std::string js(double d) {
  std::string out;
  append_js_number(out, d);
  return out;
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class BackupExport : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp() puts the name it picks in place of the X's.
    char name[] = "/tmp/tavrune-backup-export-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    dir = name;
    auto opened = Database::open(at("shop.db"), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    ASSERT_TRUE(opened.ok()) << opened.error();
    db = std::move(opened).value();
  }
  void TearDown() override {
    // Closed before the folder goes, so that SQLite holds no file open in it.
    db.close();
    fs::remove_all(dir);
  }
  std::string at(const std::string& name) const { return (dir / name).string(); }
  // A failed ASSERT here leaves this helper, not the test that called it.
  void exec(const std::string& sql) { ASSERT_EQ(db.exec(sql), std::nullopt) << sql; }
  fs::path dir;
  Database db;
  SnapshotHead head{"tavrune-manager", 1, "2026-03-04T05:06:07.089Z"};
};

}  // namespace

// Plain digits run from 1e-6 up to just below 1e21 and exponents take over outside that range; -0
// loses its sign, and infinities and NaN become null, as JSON has no form for them.
// 9223372036854775807.0 is really 2^63: the shortest digits that read back as it are
// 9223372036854776, padded with zeros to 9223372036854776000.
TEST(BackupExportNumbers, AreWrittenAsJavaScriptWritesThem) {
  const std::pair<double, const char*> cases[] = {
      {0.0, "0"},
      {-0.0, "0"},
      {1.0, "1"},
      {3.0, "3"},
      {-2.5, "-2.5"},
      {12.5, "12.5"},
      {0.1, "0.1"},
      {0.1 + 0.2, "0.30000000000000004"},
      {100.0, "100"},
      {120.5, "120.5"},
      {1e20, "100000000000000000000"},
      {123456789012345680000.0, "123456789012345680000"},
      {1e21, "1e+21"},
      {1.5e300, "1.5e+300"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {9007199254740992.0, "9007199254740992"},
      {9223372036854775807.0, "9223372036854776000"},
      {0.000001, "0.000001"},
      {0.0000015, "0.0000015"},
      {1e-7, "1e-7"},
      {-1.5e-7, "-1.5e-7"},
      {1.23e-18, "1.23e-18"},
      {5e-324, "5e-324"},
      {std::numeric_limits<double>::infinity(), "null"},
      {-std::numeric_limits<double>::infinity(), "null"},
      {std::nan(""), "null"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(js(value), text) << value;
}

TEST_F(BackupExport, WritesTheRowsAsThePageWouldWriteThemBack) {
  exec(
      "CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT, price REAL, big INTEGER, logo BLOB, \"a\"\"b\" TEXT, "
      "\"10\" INTEGER, \"2\" INTEGER, \"07\" INTEGER)");
  exec("CREATE TABLE empty (id INTEGER PRIMARY KEY, name TEXT)");
  // Stored out of order: the file lists them by id.
  exec(
      "INSERT INTO items VALUES (2, 'Vis « 6 mm »\t\"x\"\\' || char(1) || '', 3.0, 9223372036854775807, x'0aff', "
      "NULL, 1, 2, 3)");
  // -9007199254740993 is -(2^53 + 1), which no double holds; it rounds to the even neighbour,
  // -9007199254740992. The empty blob must come out as [], not null.
  exec("INSERT INTO items VALUES (1, '[{\"q\":1}]', 0.1, -9007199254740993, x'', 'é', NULL, NULL, NULL)");
  // JavaScript puts keys that are whole numbers first, in numeric order, so "2" comes before "10";
  // "07" has a leading zero, counts as an ordinary name and keeps its place.
  auto text = snapshot_text(db, head, {"items", "empty"});
  ASSERT_TRUE(text.ok()) << text.error();
  // JSON.stringify(snapshot, null, 2) of the rows the page reads: integers
  // beyond 2^53 as the double they parse to, whole reals without ".0", the
  // columns named "2" and "10" first.
  EXPECT_EQ(text.value(), R"({
  "app": "tavrune-manager",
  "format": 1,
  "exportedAt": "2026-03-04T05:06:07.089Z",
  "data": {
    "items": [
      {
        "2": null,
        "10": null,
        "id": 1,
        "name": "[{\"q\":1}]",
        "price": 0.1,
        "big": -9007199254740992,
        "logo": [],
        "a\"b": "é",
        "07": null
      },
      {
        "2": 2,
        "10": 1,
        "id": 2,
        "name": "Vis « 6 mm »\t\"x\"\\\u0001",
        "price": 3,
        "big": 9223372036854776000,
        "logo": [
          10,
          255
        ],
        "a\"b": null,
        "07": 3
      }
    ],
    "empty": []
  }
})");

  // An empty list of tables gives {} on one line, as a table without rows gives [].
  auto none = snapshot_text(db, head, {});
  ASSERT_TRUE(none.ok());
  EXPECT_EQ(none.value(),
            "{\n  \"app\": \"tavrune-manager\",\n  \"format\": 1,\n  \"exportedAt\": \"2026-03-04T05:06:07.089Z\",\n"
            "  \"data\": {}\n}");
}

TEST_F(BackupExport, WritesTheFileOwnerOnlyOrNothingAtAll) {
  exec("CREATE TABLE clients (id INTEGER PRIMARY KEY, name TEXT)");
  exec("INSERT INTO clients VALUES (7, 'Sara')");
  std::ofstream(at("out.json")) << "the previous backup";
  ASSERT_TRUE(export_backup_file(at("shop.db"), at("out.json"), head, {"clients"}).ok());
  EXPECT_NE(slurp(at("out.json")).find("\"clients\": [\n      {\n        \"id\": 7,\n        \"name\": \"Sara\"\n"),
            std::string::npos);
  EXPECT_EQ(fs::status(at("out.json")).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

  // A table that cannot be read fails the export and keeps the old file.
  std::ofstream(at("out.json")) << "the previous backup";
  // The first table is readable, so the failure comes from the second, and the old file must still
  // be left whole. The quote in the name has to be escaped in the query for SQLite to report the
  // name unchanged.
  auto missing_table = export_backup_file(at("shop.db"), at("out.json"), head, {"clients", "no_such\"table"});
  ASSERT_FALSE(missing_table.ok());
  EXPECT_NE(missing_table.error().find("no such table: no_such\"table"), std::string::npos) << missing_table.error();
  EXPECT_EQ(slurp(at("out.json")), "the previous backup");

  auto no_database = export_backup_file(at("none.db"), at("other.json"), head, {"clients"});
  ASSERT_FALSE(no_database.ok());
  // Opening the source must not create it, unlike the fixture's own open with SQLITE_OPEN_CREATE.
  EXPECT_FALSE(fs::exists(at("none.db")));
  EXPECT_FALSE(fs::exists(at("other.json")));

  auto no_folder = export_backup_file(at("shop.db"), at("no/such/folder/x.json"), head, {"clients"});
  ASSERT_FALSE(no_folder.ok());
  EXPECT_EQ(no_folder.error(), "No such file or directory (os error 2)");
}
