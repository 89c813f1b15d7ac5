#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "monitor/consultation_http.h"
#include "net/poll_server.h"
#include "platform/result.h"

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
  // answer was dropped (closed, or this object going away; asked once
  // closed, it runs on the asking thread).
  using Done = std::function<void(std::optional<Result<Text>>)>;

  // How long a data request may wait for a writer's lock, from its arrival.
  static constexpr std::chrono::seconds kBusyWait{5};

  explicit DataAnswers(std::string path);
  // close(): the answers still queued are dropped.
  ~DataAnswers();
  DataAnswers(const DataAnswers&) = delete;
  DataAnswers& operator=(const DataAnswers&) = delete;

  // Queues an answer and returns at once. A read that meets a writer's lock
  // gives up at `deadline` with the engine's busy message. A name outside
  // the readable list is refused at once, on this thread, before the
  // database is opened; once closed, every answer is dropped at once, on
  // this thread too.
  void ask(DataRequest request, Clock::time_point deadline, Done done);

  // Drops every kept answer and closes the connection once the answers
  // already asked are written (the service stopped); the next answer opens
  // it again. Waits for nothing.
  void release();

  // For a process about to exit: the answers not yet written are dropped
  // (a read waiting for a writer's lock gives up at once), the connection
  // is closed and the answers' thread has ended when this returns. Called
  // on that thread itself (its last owner let go there, as a done callback
  // ended), it waits for nothing: the thread ends on its own right after.
  void close();

 private:
  // Everything the answers' thread uses. The thread holds it too, so that it
  // outlives this object when the object goes away on that very thread.
  struct Core;
  std::shared_ptr<Core> core_;
};

}  // namespace tavrune::monitor
