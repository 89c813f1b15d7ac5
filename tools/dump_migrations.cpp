// Prints the shop database's migrations as a JSON array, so that the
// interface's tests can build a SQLite database from the very texts the host
// registers. The build writes its output to build/generated/migrations.json;
// ui/testing/migrations.ts can also compile it on demand.
#include <iostream>

#include <nlohmann/json.hpp>

#include "store/migrations.h"

int main() {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const auto& m : tavrune::store::schema_migrations()) {
    out.push_back({{"version", m.version}, {"description", m.description}, {"sql", m.sql}});
  }
  std::cout << out.dump() << "\n";
  return std::cout.good() ? 0 : 1;
}
