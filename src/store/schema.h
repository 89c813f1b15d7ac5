#pragma once
#include <array>
#include <string_view>

#include "store/schema_sql.h"

namespace tavrune::store {

// The shop database's 27 tables, in the order in which they are created.
inline constexpr std::array<std::string_view, 27> kSchemaTables = {
    "suppliers",
    "inventory_items",
    "stock_movements",
    "stock_alerts",
    "clients",
    "client_extra",
    "client_payment_methods",
    "cheques",
    "invoices",
    "invoice_note",
    "invoice_remise",
    "invoice_meta",
    "quotes",
    "quote_meta",
    "quote_remise",
    "business_info",
    "business_extra",
    "business_tva",
    "business_logo",
    "company_info",
    "auth_settings",
    "app_meta",
    "client_payments",
    "delivery_notes",
    "delivery_note_meta",
    "delivery_note_remise",
    "cheque_payments",
};

// Its 11 indexes, each on one column.
inline constexpr std::array<std::string_view, 11> kSchemaIndexes = {
    "idx_inventory_items_supplier",
    "idx_stock_movements_item",
    "idx_stock_alerts_item",
    "idx_cheques_client",
    "idx_cheques_supplier",
    "idx_invoices_client",
    "idx_quotes_client",
    "idx_delivery_notes_client",
    "idx_delivery_note_meta_doc",
    "idx_delivery_note_remise_doc",
    "idx_cheque_payments_cheque",
};

// A table the repair creates when it is missing: the same CREATE TABLE
// statement as in the migrations, without the semicolon.
struct RepairTable {
  std::string_view table;
  std::string_view create_sql;
};

// A column the repair adds when its table lacks it.
struct RepairColumn {
  std::string_view table;
  std::string_view column;
  std::string_view declaration;
};

inline constexpr std::array<RepairTable, 4> kRepairTables = {{
    {SCHEMA_T_DELIVERY_NOTES, SCHEMA_CREATE_DELIVERY_NOTES},
    {SCHEMA_T_DELIVERY_NOTE_META, SCHEMA_CREATE_DELIVERY_NOTE_META},
    {SCHEMA_T_DELIVERY_NOTE_REMISE, SCHEMA_CREATE_DELIVERY_NOTE_REMISE},
    {SCHEMA_T_CHEQUE_PAYMENTS, SCHEMA_CREATE_CHEQUE_PAYMENTS},
}};

inline constexpr std::array<RepairColumn, 6> kRepairColumns = {{
    {SCHEMA_T_CHEQUES, SCHEMA_C_ENCAISSEMENT_DATE, SCHEMA_D_ENCAISSEMENT_DATE},
    {SCHEMA_T_CHEQUES, SCHEMA_C_PAYMENT_DELAY_DAYS, SCHEMA_D_PAYMENT_DELAY_DAYS},
    {SCHEMA_T_INVENTORY_ITEMS, SCHEMA_C_PURCHASE_PRICE, SCHEMA_D_PURCHASE_PRICE},
    {SCHEMA_T_INVOICES, SCHEMA_C_DELIVERY_NOTE_ID, SCHEMA_D_DELIVERY_NOTE_ID},
    {SCHEMA_T_CLIENT_PAYMENTS, SCHEMA_C_CREATED_AT, SCHEMA_D_CREATED_AT},
    {SCHEMA_T_CHEQUE_PAYMENTS, SCHEMA_C_CREATED_AT, SCHEMA_D_CREATED_AT},
}};

}  // namespace tavrune::store
