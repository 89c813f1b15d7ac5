// The migration texts are stored format: each database keeps the SHA-384 of
// every text applied to it. These pins catch any change to a text, even in
// its white space.
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "shell/sql/migration.h"
#include "store/migrations.h"
#include "store/schema.h"

namespace {

using tavrune::store::Migration;
using tavrune::store::MigrationKind;

// Gives two lowercase digits a byte, so a 48-byte digest becomes the 96 characters pinned below.
// Reading through unsigned char matters: where char is signed, 0x80 would widen to ffffff80 and
// the three-byte buffer would keep only "ff".
std::string hex(const std::string& bytes) {
  std::string out;
  char buf[3];
  for (unsigned char c : bytes) {
    std::snprintf(buf, sizeof buf, "%02x", c);
    out += buf;
  }
  return out;
}

// One expected row. Row i is compared with migration i, so the order of the table below is part of
// the check. sha384 is the digest in hex.
struct Pinned {
  std::int64_t version;
  const char* description;
  std::size_t length;
  const char* sha384;
};

// Text 1 is 4943 bytes: the length its layout rules produce.
const Pinned kPinned[] = {
    {1, "create_ormatis_schema", 4943,
     "48f998abb4323ff27c513b67768aafa268982533871a9ba7c3ad624f516fb12db62a4db815f21a35243f556589680dca"},
    {2, "create_app_meta", 71,
     "9946285423b6b031111c1eb2aa2a9a871711b240ab5cf38a9ab38420e8c4cfe5a2a46a5d472fb7d108e8e26d4ebf6c19"},
    {3, "add_inventory_purchase_price", 69,
     "5b00c167cd5f5fc803b670b73d0058cc23e2f9e45f4dd63b9bfeb5232007068c9d221daf7c1eeb3fcbafcb38f972ba9e"},
    {4, "add_cheque_encaissement_date", 54,
     "31656b6b585f09d1d724dfef45baf77b0a36ca405045a6e5bb2abe9111c267bee0117a90fce714b7048fc915be32e0dc"},
    {5, "create_client_payments", 201,
     "c45f7d579afe4875cbdf07518c933a305d7f8eae7b3e2e12ab047879259f6447ab3873eb1d656463154ebf9eb404f8e7"},
    {6, "create_delivery_notes", 1026,
     "b481fe0d2a8d664f00e4a2b98da34541f69bd489bad072cc3167d47afde35f5dc64370cf842e6e01423552fd8d7f6770"},
    {7, "add_invoice_delivery_note", 87,
     "f9a96ff018c591f7574e237c73e90ad348d0e7e651f1f352fe03dbb7802de9dfab823cddbf6046a4f4b9967e7be3a4e4"},
    {8, "create_cheque_payments", 307,
     "c92f8a5162f2e62cd6fe99575c528d737fa3c3e3ca9c5054c2f64ba961a102f4ecee4f0ac081aa3d7e0bd11a5d83f02d"},
    {9, "add_payment_created_at", 113,
     "8b6665db83fdc6c2bb56ed9476781255dde4ca867e0cd72a03f920b0f4594eb64077de6e0a40e6912e9b6f158ca0e936"},
};

TEST(StoreMigrations, TextsArePinnedByLengthAndDigest) {
  const auto& list = tavrune::store::schema_migrations();
  // The loop uses one index for both lists, so unequal sizes must end the test here, before it
  // reads past the shorter one.
  ASSERT_EQ(list.size(), std::size(kPinned));
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Migration& m = list[i];
    const Pinned& p = kPinned[i];
    SCOPED_TRACE("migration " + std::to_string(p.version));
    EXPECT_EQ(m.version, p.version);
    EXPECT_EQ(m.description, p.description);
    EXPECT_EQ(m.kind, MigrationKind::Up);
    EXPECT_EQ(m.sql.size(), p.length);
    EXPECT_EQ(hex(tavrune::shell::sql::sha384(m.sql)), p.sha384);
    // Only newline and 0x20 to 0x7e may occur, so a tab, a carriage return or an accented letter
    // ends the test and shows its byte value.
    for (unsigned char c : m.sql) {
      ASSERT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7f)) << "byte " << int(c);
    }
  }
}

TEST(StoreMigrations, SingleStatementTextsReadExactly) {
  const auto& list = tavrune::store::schema_migrations();
  // The list starts at 0 and the versions at 1: list[1] is migration 2, and list[8] is migration
  // 9, whose text keeps its leading newline.
  EXPECT_EQ(list[1].sql, "CREATE TABLE IF NOT EXISTS app_meta (key TEXT PRIMARY KEY, value TEXT);");
  EXPECT_EQ(list[2].sql, "ALTER TABLE inventory_items ADD COLUMN purchase_price REAL DEFAULT 0;");
  EXPECT_EQ(list[3].sql, "ALTER TABLE cheques ADD COLUMN encaissement_date TEXT;");
  EXPECT_EQ(list[6].sql, "ALTER TABLE invoices ADD COLUMN delivery_note_id INTEGER REFERENCES delivery_notes(id);");
  EXPECT_EQ(list[8].sql,
            "\nALTER TABLE client_payments ADD COLUMN created_at TEXT;\n"
            "ALTER TABLE cheque_payments ADD COLUMN created_at TEXT;\n");
}

TEST(StoreMigrations, RepairTablesAreTheMigrationsStatements) {
  const auto& list = tavrune::store::schema_migrations();
  const std::size_t lengths[] = {267, 235, 237, 218};
  // Both arrays run in step with kRepairTables: entry i gives the statement's length and the
  // version it is taken from. A table added there needs an entry in each.
  const std::int64_t from[] = {6, 6, 6, 8};
  for (std::size_t i = 0; i < tavrune::store::kRepairTables.size(); ++i) {
    const auto& t = tavrune::store::kRepairTables[i];
    SCOPED_TRACE(std::string(t.table));
    EXPECT_EQ(t.create_sql.size(), lengths[i]);
    // The opening words take 27 characters and the blank, bracket and newline three more, so a
    // table name of 15 letters is checked over the first 45 characters.
    EXPECT_EQ(t.create_sql.substr(0, 27 + t.table.size() + 3),
              "CREATE TABLE IF NOT EXISTS " + std::string(t.table) + " (\n");
    EXPECT_EQ(t.create_sql.back(), ')');
    // Inside the migration the same statement is followed by ";\n".
    const std::string& text = list[static_cast<std::size_t>(from[i] - 1)].sql;
    EXPECT_NE(text.find(std::string(t.create_sql) + ";\n"), std::string::npos);
  }
}

}  // namespace
