#include "monitor/consultation_data.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/utf8.h"
#include "shell/sql/statements.h"

namespace tavrune::monitor {

namespace sql = shell::sql;

namespace {

// The statements of each readable table, written once from the list's own
// names, so that nothing from a request ever reaches a statement's text.
// Never destroyed: a thread still answering while the process exits reads
// them after the program's other objects are gone.
struct TableStatements {
  std::string_view name;
  std::string newest;  // the 1,000 highest ids
  std::string by_id;   // ?1: the id, bound as an integer
};

const std::array<TableStatements, kReadableTables.size()>& table_statements() {
  static const auto* const statements = [] {
    auto* out = new std::array<TableStatements, kReadableTables.size()>;
    for (std::size_t i = 0; i < kReadableTables.size(); ++i) {
      const std::string quoted = "\"" + std::string(kReadableTables[i]) + "\"";
      (*out)[i] = {kReadableTables[i], "SELECT * FROM " + quoted + " ORDER BY id DESC LIMIT 1000",
                   "SELECT * FROM " + quoted + " WHERE id = ?1 LIMIT 1"};
    }
    return out;
  }();
  return *statements;
}

std::string text_of(sqlite3_stmt* st, int col) {
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
  const int n = sqlite3_column_bytes(st, col);
  return platform::decode_utf8_lossy(std::string_view(p == nullptr ? "" : p, static_cast<std::size_t>(n)));
}

// Appends one stored value as the answers show it.
void append_stored_value(std::string& out, sqlite3_stmt* st, int col) {
  switch (sqlite3_column_type(st, col)) {
    case SQLITE_INTEGER: sql::append_column_json(out, st, col); return;
    case SQLITE_FLOAT: append_json_real(out, sqlite3_column_double(st, col)); return;
    case SQLITE_TEXT: {
      const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
      const int n = sqlite3_column_bytes(st, col);
      append_json_text(out, std::string_view(p == nullptr ? "" : p, static_cast<std::size_t>(n)));
      return;
    }
    default: out += "null";  // NULL, and blobs, which are not shown
  }
}

// The columns of a row object in the order its keys are written: sorted by
// name, one column per name (the last of those that share it), each with its
// key already written as `"name":`.
struct KeyedColumn {
  int column;
  std::string key;
};

std::vector<KeyedColumn> keyed_columns(sqlite3_stmt* st) {
  std::vector<std::pair<std::string, int>> names;
  const int ncols = sqlite3_column_count(st);
  for (int c = 0; c < ncols; ++c) {
    const char* col = sqlite3_column_name(st, c);
    names.emplace_back(platform::decode_utf8_lossy(col != nullptr ? col : ""), c);
  }
  // By name, then by position: the last of a run of equal names wins.
  std::sort(names.begin(), names.end());
  std::vector<KeyedColumn> out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i + 1 < names.size() && names[i + 1].first == names[i].first) continue;
    std::string key;
    append_json_text(key, names[i].first);
    key += ':';
    out.push_back({names[i].second, std::move(key)});
  }
  return out;
}

// Steps `st` to its end, handing each row to `row`; the engine's message on
// failure.
template <typename F>
std::optional<std::string> each_row(const sql::Database& db, sqlite3_stmt* st, F&& row) {
  for (;;) {
    int rc = sqlite3_step(st);
    if (rc == SQLITE_DONE) return std::nullopt;
    if (rc != SQLITE_ROW) return db.message();
    if (auto err = row()) return err;
  }
}

Result<sql::Statement> prepare(const sql::Database& db, std::string_view text) {
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db.get(), text.data(), static_cast<int>(text.size()), &raw, nullptr);
  sql::Statement st(raw);
  if (rc != SQLITE_OK || !st) return Error{db.message()};
  return st;
}

// One-number queries of the overview: any failure gives 0.
template <typename T, typename Read>
T single_number(const sql::Database& db, const std::string& text, Read read) {
  auto st = prepare(db, text);
  if (!st || sqlite3_step(st->get()) != SQLITE_ROW) return T{};
  return read(st->get());
}

// The overview lists take each column by the class it must hold.
enum class Want { Integer, Real, Text };

std::optional<std::string> read_typed(sqlite3_stmt* st, int col, Want want, Value* out) {
  const int type = sqlite3_column_type(st, col);
  if (type == SQLITE_NULL) {
    *out = Value();
    return std::nullopt;
  }
  const char* column = sqlite3_column_name(st, col);
  const std::string name = column != nullptr ? column : "?";
  switch (want) {
    case Want::Integer:
      if (type == SQLITE_INTEGER) {
        *out = Value(static_cast<std::int64_t>(sqlite3_column_int64(st, col)));
        return std::nullopt;
      }
      break;
    case Want::Real:
      if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        double d = sqlite3_column_double(st, col);
        *out = std::isfinite(d) ? Value(d) : Value();
        return std::nullopt;
      }
      break;
    case Want::Text:
      if (type == SQLITE_TEXT) {
        *out = Value(text_of(st, col));
        return std::nullopt;
      }
      break;
  }
  static const char* kClass[] = {"", "integer", "real", "text", "blob", "null"};
  static const char* kWant[] = {"integer", "real", "text"};
  return "column " + platform::decode_utf8_lossy(name) + " holds a " + kClass[type] + " value where a " +
         kWant[static_cast<int>(want)] + " was expected";
}

struct ListColumn {
  const char* key;
  Want want;
};

// Runs one of the overview's list queries into an array of objects.
std::optional<std::string> list_query(const sql::Database& db, const char* text, std::initializer_list<ListColumn> cols,
                                      Value* out) {
  auto st = prepare(db, text);
  if (!st) return st.error();
  *out = Value::array();
  return each_row(db, st->get(), [&]() -> std::optional<std::string> {
    Value row = Value::object();
    int col = 0;
    for (const auto& c : cols) {
      Value v;
      if (auto err = read_typed(st->get(), col++, c.want, &v)) return err;
      row[c.key] = std::move(v);
    }
    out->push_back(std::move(row));
    return std::nullopt;
  });
}

}  // namespace

Value tables_response() {
  Value tables = Value::array();
  for (auto name : kReadableTables) tables.push_back(std::string(name));
  return Value{{"readOnly", true}, {"tables", std::move(tables)}};
}

Result<sql::Database> open_readonly_db(const std::string& path) {
  std::string plain;
  // Each connection is used by one thread only, so the engine's own
  // serialisation is not needed.
  auto db = sql::Database::open(path, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, &plain);
  if (!db) {
    if (plain == "unable to open database file") plain += ": " + path;
    return Error{"open db: " + platform::decode_utf8_lossy(plain)};
  }
  if (sql::set_up_connection(*db)) return Error{"open db: " + platform::decode_utf8_lossy(db->message())};
  return std::move(db).value();
}

bool is_readable_table(const std::string& name) {
  for (auto t : kReadableTables) {
    if (name == t) return true;
  }
  return false;
}

Error unknown_table(const std::string& name) { return Error{"unknown entity: " + platform::decode_utf8_lossy(name)}; }

Result<platform::MappedText> table_rows_text(const sql::Database& db, const std::string& name,
                                             std::optional<std::int64_t> id) {
  const TableStatements* table = nullptr;
  for (const auto& t : table_statements()) {
    if (name == t.name) table = &t;  // byte for byte: a NUL in the name matches nothing
  }
  if (table == nullptr) return unknown_table(name);
  auto st = prepare(db, id ? table->by_id : table->newest);
  if (!st) return Error{st.error()};
  if (id) sqlite3_bind_int64(st->get(), 1, *id);
  const std::vector<KeyedColumn> columns = keyed_columns(st->get());
  platform::MappedText out;
  out.append('[');
  // Each row is written into one small buffer used again for the next, so
  // the allocator only ever sees a row's size.
  std::string row;
  auto err = each_row(db, st->get(), [&]() -> std::optional<std::string> {
    row.clear();
    if (out.size() > 1) row += ',';
    row += '{';
    bool first = true;
    for (const auto& c : columns) {
      if (!first) row += ',';
      first = false;
      row += c.key;
      append_stored_value(row, st->get(), c.column);
    }
    row += '}';
    out.append(row);
    return std::nullopt;
  });
  if (err) return Error{*err};
  out.append(']');
  return out;
}

Result<Value> build_overview(const sql::Database& db) {
  static const std::pair<const char*, const char*> kCounts[] = {
      {"inventory_items", "produits"},
      {"clients", "clients"},
      {"suppliers", "fournisseurs"},
      {"cheques", "cheques"},
      {"invoices", "factures"},
      {"quotes", "devis"},
      {"delivery_notes", "bons_livraison"},
      {"client_payments", "versements"},
      {"stock_alerts", "alertes"},
  };
  Value out = Value::object();
  for (const auto& [table, key] : kCounts) {
    out[key] = single_number<std::int64_t>(db, std::string("SELECT COUNT(*) FROM \"") + table + "\"",
                                           [](sqlite3_stmt* st) { return sqlite3_column_int64(st, 0); });
  }
  double stock = single_number<double>(db, "SELECT COALESCE(SUM(quantity*unit_price),0) FROM inventory_items",
                                       [](sqlite3_stmt* st) { return sqlite3_column_double(st, 0); });
  out["stock_value"] = std::isfinite(stock) ? Value(stock) : Value();
  Value low, recent;
  if (auto err = list_query(
          db,
          "SELECT id,name,quantity,reorder_level FROM inventory_items WHERE quantity <= "
          "reorder_level ORDER BY quantity ASC LIMIT 100",
          {{"id", Want::Integer}, {"name", Want::Text}, {"quantity", Want::Real}, {"reorder_level", Want::Real}},
          &low)) {
    return Error{*err};
  }
  if (auto err = list_query(db,
                            "SELECT id,invoice_number,issue_date,total_amount,status FROM invoices ORDER BY id DESC "
                            "LIMIT 20",
                            {{"id", Want::Integer},
                             {"invoice_number", Want::Text},
                             {"issue_date", Want::Text},
                             {"total_amount", Want::Real},
                             {"status", Want::Text}},
                            &recent)) {
    return Error{*err};
  }
  out["low_stock"] = std::move(low);
  out["recent_invoices"] = std::move(recent);
  return out;
}

}  // namespace tavrune::monitor
