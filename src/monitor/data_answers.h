#pragma once
#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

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
// Answers are written by one thread of the service's own, whichever thread
// asks: the memory a writing takes (the engine's page cache, statements, row
// buffers) is then reused from one thread's heap instead of spreading over
// the heap of every thread that ever wrote an answer, where each would keep
// what it freed. The text itself is held in pages of its own.
class DataAnswers {
 public:
  // The text and what keeps it alive: sent as it is, without a copy.
  using Text = net::SharedBytes;

  explicit DataAnswers(std::string path) : path_(std::move(path)) {}

  // The rows of a readable table (see table_rows_text): the newest are kept,
  // one row by id is read each time. A name outside the list is refused
  // before the database is opened.
  Result<Text> table(const std::string& name, std::optional<std::int64_t> id);

  // The overview's text (see build_overview).
  Result<Text> overview();

  // Closes the connection, drops every kept answer and ends the writing
  // thread (the service stopped); the next answer starts them again.
  void release();

 private:
  // The thread answers are written on, started by its first job.
  class WritingThread {
   public:
    WritingThread() = default;
    ~WritingThread() { stop(); }
    WritingThread(const WritingThread&) = delete;
    WritingThread& operator=(const WritingThread&) = delete;

    // Runs `job` there and waits for it; an exception it throws is thrown
    // here. Without a thread to be had, runs it on the calling thread.
    void run(const std::function<void()>& job);
    void stop();

   private:
    void loop();

    std::mutex call_mu_;  // one job at a time
    std::mutex mu_;
    std::condition_variable cv_;
    const std::function<void()>* job_ = nullptr;
    bool done_ = false;
    bool stopping_ = false;
    std::exception_ptr error_;
    std::thread thread_;
  };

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
  WritingThread writer_;
};

}  // namespace tavrune::monitor
