#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "monitor/json_text.h"
#include "platform/mapped_text.h"
#include "platform/result.h"
#include "shell/sql/sqlite.h"

namespace tavrune::monitor {

// The only tables whose rows the consultation service gives out, in the
// order the table list shows them. The login credentials (auth_settings) and
// the program's own bookkeeping (app_meta) are never served.
inline constexpr std::array<std::string_view, 25> kReadableTables = {
    "inventory_items",
    "suppliers",
    "stock_movements",
    "stock_alerts",
    "clients",
    "client_extra",
    "client_payments",
    "client_payment_methods",
    "cheques",
    "cheque_payments",
    "invoices",
    "invoice_note",
    "invoice_remise",
    "invoice_meta",
    "quotes",
    "quote_meta",
    "quote_remise",
    "delivery_notes",
    "delivery_note_meta",
    "delivery_note_remise",
    "business_info",
    "business_extra",
    "business_tva",
    "business_logo",
    "company_info",
};

// {"readOnly": true, "tables": the 25 names}; opens no database.
Value tables_response();

// A read-only connection to the shop database, for one request: never
// creates the file, waits up to 5 s for a writer's lock. "open db: " and the
// engine's message (with the path when the file cannot be opened).
Result<shell::sql::Database> open_readonly_db(const std::string& path);

// Whether `name` is one of kReadableTables, byte for byte: a NUL or any
// other byte in a name makes it another name.
bool is_readable_table(const std::string& name);

// The refusal of a name outside the list: "unknown entity: <name>".
Error unknown_table(const std::string& name);

// The rows of one readable table as JSON text, written straight from the
// statement: an array of objects keyed by column, the keys sorted byte by
// byte (of two columns with one name, the later one's value), values by
// their stored class (blobs and reals that are not finite as null): the
// 1,000 highest ids first, or the one row with `id`. The engine's message on
// failure. The text is held in pages of its own: it may be kept a while.
Result<platform::MappedText> table_rows_text(const shell::sql::Database& db, const std::string& name,
                                             std::optional<std::int64_t> id);

// The overview figures: nine counts (a failing count is 0), the stock value
// at sale price, the low-stock products and the newest invoices. A failure
// of either list, or a stored value of a class its member does not take,
// fails the whole overview.
Result<Value> build_overview(const shell::sql::Database& db);

}  // namespace tavrune::monitor
