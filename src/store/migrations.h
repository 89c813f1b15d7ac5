#pragma once
#include <string>
#include <vector>

#include "shell/sql/migration.h"

namespace tavrune::store {

using Migration = shell::SqlMigration;
using MigrationKind = shell::MigrationKind;

// The shop database: its file in the application data folder and the
// address under which the page loads it and the migrations are registered.
inline constexpr const char* kShopDatabaseFile = "ormatis.db";
inline const std::string kShopDatabaseAddress = std::string("sqlite:") + kShopDatabaseFile;

// The nine migrations that create and upgrade the shop database, in version
// order, every one of kind Up.
const std::vector<Migration>& schema_migrations();

}  // namespace tavrune::store
