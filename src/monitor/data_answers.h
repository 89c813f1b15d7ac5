#pragma once
#include <sys/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/result.h"
#include "shell/sql/sqlite.h"

namespace tavrune::monitor {

// The data routes' answers as JSON text, read through one read-only
// connection to the shop database and kept until the database changes: a
// phone asking again for a table nobody has written to gets the text already
// written. Before each answer the connection's data version is read (it moves
// whenever another connection, in this process or another, commits a
// change) and the file is checked to be the one the connection has open; any
// difference drops every kept answer. This service writes nothing itself.
// Failures are never kept. Safe to use from any thread.
class DataAnswers {
 public:
  using Text = std::shared_ptr<const std::string>;

  explicit DataAnswers(std::string path) : path_(std::move(path)) {}

  // The rows of a readable table (see table_rows_text): the newest are kept,
  // one row by id is read each time. A name outside the list is refused
  // before the database is opened.
  Result<Text> table(const std::string& name, std::optional<std::int64_t> id);

  // The overview's text (see build_overview).
  Result<Text> overview();

  // Closes the connection and drops every kept answer (the service stopped).
  void release();

 private:
  // Makes sure the connection is open on the current file and the kept
  // answers are still current; the error text otherwise.
  std::optional<std::string> refresh();
  template <typename Write>
  Result<Text> kept(const std::string& key, Write write);

  std::mutex mu_;
  const std::string path_;
  shell::sql::Database db_;
  shell::sql::Statement version_;  // PRAGMA data_version
  dev_t device_ = 0;
  ino_t inode_ = 0;
  std::int64_t data_version_ = -1;
  std::map<std::string, Text> answers_;
};

}  // namespace tavrune::monitor
