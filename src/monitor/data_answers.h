#pragma once
#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "monitor/consultation_http.h"
#include "net/poll_server.h"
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
//
// Answers are written in the order asked by one thread of the service's
// own: the memory a writing takes (the engine's page cache, statements, row
// buffers) is then reused from one thread's heap instead of spreading over
// the heap of every thread that ever wrote an answer, where each would keep
// what it freed. The text itself is held in pages of its own. Each answer
// has its own deadline: a read that meets a writer's lock waits until then
// and no longer, however long the answers before it waited.
class DataAnswers {
 public:
  using Clock = std::chrono::steady_clock;
  // The text and what keeps it alive: sent as it is, without a copy.
  using Text = net::SharedBytes;
  // Runs on the answers' thread with the answer, or with nothing when the
  // answer was dropped (this object is going away).
  using Done = std::function<void(std::optional<Result<Text>>)>;

  // How long a data request may wait for a writer's lock, from its arrival.
  static constexpr std::chrono::seconds kBusyWait{5};

  explicit DataAnswers(std::string path) : path_(std::move(path)) {}
  ~DataAnswers();
  DataAnswers(const DataAnswers&) = delete;
  DataAnswers& operator=(const DataAnswers&) = delete;

  // Queues an answer and returns at once. A read that meets a writer's lock
  // gives up at `deadline` with the engine's busy message. A name outside
  // the readable list is refused at once, on this thread, before the
  // database is opened.
  void ask(DataRequest request, Clock::time_point deadline, Done done);

  // Drops every kept answer and closes the connection once the answers
  // already asked are written (the service stopped); the next answer opens
  // it again. Waits for nothing.
  void release();

 private:
  struct Job {
    DataRequest request;
    Clock::time_point deadline;
    Done done;
  };

  void loop();
  Result<Text> write(const DataRequest& request);
  // Makes sure the connection is open on the current file and the kept
  // answers are still current; the error text otherwise.
  std::optional<std::string> refresh();
  void close_connection();
  static int on_busy(void* self, int count);

  // Shared with the callers.
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<Job> jobs_;
  bool release_ = false;
  bool stopping_ = false;
  std::thread thread_;

  // The answers' thread's own.
  const std::string path_;
  shell::sql::Database db_;
  shell::sql::Statement version_;  // PRAGMA data_version
  dev_t device_ = 0;
  ino_t inode_ = 0;
  std::int64_t data_version_ = -1;
  std::map<std::string, Text> answers_;
  Clock::time_point busy_until_;  // of the answer being written
};

}  // namespace tavrune::monitor
