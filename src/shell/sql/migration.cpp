/*
 * Brings a database's schema up to date from a list of numbered SQL texts. It ensures the
 * bookkeeping table exists, stops if a row is marked unsuccessful, then loads the recorded
 * checksums into a map. The list, sorted by version, is checked against that map: recorded
 * versions must still be listed with the same checksum, and unrecorded ones go to `apply_one`.
 * Errors travel back as text, with `std::nullopt` meaning success, and the first one ends the run
 * while migrations committed earlier stay in place.
 */
#include "shell/sql/migration.h"

#include <algorithm>
#include <chrono>
#include <map>

#include <openssl/evp.h>

#include "shell/sql/statements.h"

namespace tavrune::shell::sql {

std::string sha384(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &len, EVP_sha384(), nullptr) != 1) return {};
  // Built from pointer and length because the digest is raw bytes and may contain zeros.
  return std::string(reinterpret_cast<const char*>(digest), len);
}

namespace {

const std::string& table() {
  static const std::string name = kMigrationsTable;
  return name;
}

std::optional<std::string> exec(const Database& db, const std::string& sql, const Json& values = Json::array(),
                                RunOutcome* out = nullptr) {
  // Without `out`, the outcome lands here and is dropped with the call.
  RunOutcome scratch;
  return run_sql(db, sql, values, out != nullptr, out != nullptr ? out : &scratch);
}

// Applies one pending migration inside its own transaction.
std::optional<std::string> apply_one(const Database& db, const SqlMigration& m, const std::string& checksum) {
  const auto started = std::chrono::steady_clock::now();
  auto fail = [&](const std::string& err) -> std::optional<std::string> {
    return "while executing migration " + std::to_string(m.version) + ": " + err;
  };
  {
    // Every early return below leaves this block with the transaction uncommitted, so its
    // destructor rolls back both the migration's changes and its row.
    auto tx = Transaction::begin(db);
    if (!tx.ok()) return fail(tx.error());
    if (auto err = exec(db, m.sql)) return fail(*err);
    // The checksum is bound as a blob, not as text.
    auto insert = db.prepare("INSERT INTO " + table() +
                             " (version, description, success, checksum, execution_time)"
                             " VALUES (?1, ?2, TRUE, ?3, -1)");
    if (!insert.ok()) return fail(insert.error());
    sqlite3_stmt* stmt = insert->get();
    sqlite3_bind_int64(stmt, 1, m.version);
    sqlite3_bind_text64(stmt, 2, m.description.data(), m.description.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    sqlite3_bind_blob64(stmt, 3, checksum.data(), checksum.size(), SQLITE_TRANSIENT);
    // The primary key refuses a version listed twice: the first entry commits, and the second
    // fails here and is rolled back.
    if (sqlite3_step(stmt) != SQLITE_DONE) return fail(database_error(db.get()));
    if (auto err = tx->commit()) return fail(*err);
  }
  const auto elapsed =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - started).count();
  Json values = Json::array({static_cast<std::int64_t>(elapsed), m.version});
  // Runs outside the transaction: if it fails, the migration stays committed, its row keeps -1,
  // and the next run treats it as applied.
  if (auto err = exec(db, "UPDATE " + table() + " SET execution_time = ?1 WHERE version = ?2", values)) {
    return "while recording migration " + std::to_string(m.version) + ": " + *err;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> apply_migrations(const Database& db, const std::vector<SqlMigration>& migrations) {
  if (auto err = exec(db, "CREATE TABLE IF NOT EXISTS " + table() +
                              " (\n"
                              "  version BIGINT PRIMARY KEY,\n"
                              "  description TEXT NOT NULL,\n"
                              "  installed_on TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP,\n"
                              "  success BOOLEAN NOT NULL,\n"
                              "  checksum BLOB NOT NULL,\n"
                              "  execution_time BIGINT NOT NULL\n"
                              ")")) {
    return err;
  }

  RunOutcome dirty;
  // `apply_one` writes only TRUE, in the same transaction as the changes, so its own failures
  // leave no such row.
  if (auto err = exec(db, "SELECT version FROM " + table() + " WHERE success = FALSE ORDER BY version LIMIT 1",
                      Json::array(), &dirty)) {
    return err;
  }
  if (!dirty.rows.empty()) {
    return "migration " + dirty.rows[0]["version"].dump() + " is partially applied; its row in the table " + table() +
           " must be repaired by hand";
  }

  // Recorded checksums by version, read as raw bytes.
  std::map<std::int64_t, std::string> applied;
  {
    auto query = db.prepare("SELECT version, checksum FROM " + table() + " ORDER BY version");
    if (!query.ok()) return query.error();
    sqlite3_stmt* stmt = query->get();
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      // SQLite returns a null pointer for a zero-length blob, hence the empty string.
      const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt, 1));
      const int n = sqlite3_column_bytes(stmt, 1);
      applied[sqlite3_column_int64(stmt, 0)] = p != nullptr ? std::string(p, static_cast<std::size_t>(n)) : "";
    }
    // Anything but SQLITE_DONE means the map may be incomplete, and recorded migrations would then
    // look pending.
    if (rc != SQLITE_DONE) return database_error(db.get());
  }

  std::vector<const SqlMigration*> ordered;
  for (const auto& m : migrations) ordered.push_back(&m);
  // Sorts pointers, so the caller's list keeps its order and no SQL text is copied.
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const SqlMigration* a, const SqlMigration* b) { return a->version < b->version; });

  // This runs before anything is applied, so a file with an unlisted version gets no new
  // migrations.
  for (const auto& [version, checksum] : applied) {
    (void)checksum;
    bool known =
        std::any_of(ordered.begin(), ordered.end(), [v = version](const SqlMigration* m) { return m->version == v; });
    if (!known) {
      return "migration " + std::to_string(version) +
             " was previously applied but is missing in the resolved migrations";
    }
  }

  // Gaps are filled: with 1 and 3 recorded and 1, 2, 3 listed, 1 is compared, 2 is applied, and
  // only then is 3 compared.
  for (const SqlMigration* m : ordered) {
    const std::string checksum = sha384(m->sql);
    auto it = applied.find(m->version);
    if (it != applied.end()) {
      if (it->second != checksum) {
        return "migration " + std::to_string(m->version) + " was previously applied but has been modified";
      }
      continue;
    }
    if (auto err = apply_one(db, *m, checksum)) return err;
  }
  return std::nullopt;
}

}  // namespace tavrune::shell::sql
