// Prints the shop database's migrations as a JSON array, so that the
// interface's tests can build a SQLite database from the very texts the host
// registers. The build writes its output to build/generated/migrations.json;
// ui/testing/migrations.ts can also compile it on demand.
#include <cstdio>
#include <string>

#include "store/migrations.h"

static std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

int main() {
  std::string json = "[";
  bool first = true;
  for (const auto& m : tavrune::store::schema_migrations()) {
    if (!first) json += ",";
    first = false;
    json += "{\"version\":" + std::to_string(m.version) + ",\"description\":" + quoted(m.description) +
            ",\"sql\":" + quoted(m.sql) + "}";
  }
  json += "]\n";
  std::fputs(json.c_str(), stdout);
  return 0;
}
