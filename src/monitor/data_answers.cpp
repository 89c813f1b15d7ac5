#include "monitor/data_answers.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "monitor/consultation_data.h"
#include "shell/sql/sqlite.h"

namespace tavrune::monitor {

namespace sql = shell::sql;

struct DataAnswers::Core {
  struct Job {
    DataRequest request;
    Clock::time_point deadline;
    Done done;
  };

  explicit Core(std::string path) : path_(std::move(path)) {}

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
  // Set once by close(); also read, without the lock, by a wait for a
  // writer's lock, which then gives up.
  std::atomic<bool> stopping_{false};
  std::thread thread_;

  // The answers' thread's own.
  const std::string path_;
  sql::Database db_;
  sql::Statement version_;  // PRAGMA data_version
  dev_t device_ = 0;
  ino_t inode_ = 0;
  std::int64_t data_version_ = -1;
  std::map<std::string, Text> answers_;
  Clock::time_point busy_until_;  // of the answer being written
};

DataAnswers::DataAnswers(std::string path) : core_(std::make_shared<Core>(std::move(path))) {}

DataAnswers::~DataAnswers() { close(); }

void DataAnswers::close() {
  std::thread thread;
  {
    std::lock_guard lock(core_->mu_);
    core_->stopping_ = true;
    thread = std::move(core_->thread_);
  }
  core_->cv_.notify_all();
  if (!thread.joinable()) return;
  if (thread.get_id() == std::this_thread::get_id()) {
    // The thread holds the core and ends once this call returns to it.
    thread.detach();
  } else {
    thread.join();
  }
}

void DataAnswers::ask(DataRequest request, Clock::time_point deadline, Done done) {
  if (request.kind == DataRequest::Kind::Table && !is_readable_table(request.name)) {
    done(Result<Text>(unknown_table(request.name)));
    return;
  }
  {
    std::unique_lock lock(core_->mu_);
    if (core_->stopping_) {
      lock.unlock();
      done(std::nullopt);
      return;
    }
    if (!core_->thread_.joinable()) {
      try {
        core_->thread_ = std::thread([core = core_] { core->loop(); });
      } catch (const std::system_error& e) {
        lock.unlock();
        done(Result<Text>(Error{std::string("failed to spawn thread: ") + e.what()}));
        return;
      }
    }
    core_->jobs_.push_back(Core::Job{std::move(request), deadline, std::move(done)});
  }
  core_->cv_.notify_all();
}

void DataAnswers::release() {
  {
    std::lock_guard lock(core_->mu_);
    core_->release_ = true;
  }
  core_->cv_.notify_all();
}

void DataAnswers::Core::loop() {
  std::unique_lock lock(mu_);
  for (;;) {
    cv_.wait(lock, [this] { return stopping_ || release_ || !jobs_.empty(); });
    if (jobs_.empty() && stopping_) break;
    if (jobs_.empty()) {
      // Released and nothing asked since: the service stopped.
      release_ = false;
      lock.unlock();
      close_connection();
      lock.lock();
      continue;
    }
    {
      Job job = std::move(jobs_.front());
      jobs_.pop_front();
      const bool stopping = stopping_;
      lock.unlock();
      std::optional<Result<Text>> answer;
      if (!stopping) {
        busy_until_ = job.deadline;
        try {
          answer = write(job.request);
        } catch (const std::exception& e) {
          answer = Result<Text>(Error{e.what()});
        }
        // Closed meanwhile: a wait for a lock was cut short, not answered.
        if (stopping_) answer.reset();
      }
      try {
        job.done(std::move(answer));
      } catch (...) {
        // The caller's own failure; the next answer is written all the same.
      }
      // The job, and what its callback holds, go here, with the lock free:
      // the last owner of these answers may be among them.
    }
    lock.lock();
  }
  lock.unlock();
  close_connection();
}

void DataAnswers::Core::close_connection() {
  answers_.clear();
  version_ = sql::Statement();
  db_.close();
  data_version_ = -1;
}

// The engine asks whether to try a locked database again: yes, after a short
// pause, until the answer's deadline.
int DataAnswers::Core::on_busy(void* self, int) {
  auto* me = static_cast<Core*>(self);
  const auto now = Clock::now();
  if (now >= me->busy_until_ || me->stopping_) return 0;
  std::this_thread::sleep_for(std::min<Clock::duration>(me->busy_until_ - now, std::chrono::milliseconds(5)));
  return 1;
}

std::optional<std::string> DataAnswers::Core::refresh() {
  struct stat now {};
  const bool exists = ::stat(path_.c_str(), &now) == 0;
  if (db_ && (!exists || now.st_dev != device_ || now.st_ino != inode_)) {
    // Removed or replaced: what the connection reads is no longer the shop.
    answers_.clear();
    version_ = sql::Statement();
    db_.close();
  }
  if (!db_) {
    data_version_ = -1;
    auto db = open_readonly_db(path_);
    if (!db) return db.error();
    // Every wait for a lock is bounded by the answer's own deadline.
    sqlite3_busy_handler(db->get(), &Core::on_busy, this);
    auto version = db->prepare("PRAGMA data_version");
    if (!version || !*version) return db->message();
    db_ = std::move(db).value();
    version_ = std::move(version).value();
    // Taken before the open: if the file was replaced in between, the next
    // answer sees another file and opens again.
    device_ = now.st_dev;
    inode_ = now.st_ino;
  }
  sqlite3_stmt* st = version_.get();
  const int rc = sqlite3_step(st);
  const std::int64_t version = rc == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
  sqlite3_reset(st);
  if (rc != SQLITE_ROW) {
    answers_.clear();
    data_version_ = -1;
    return db_.message();
  }
  if (version != data_version_) {
    // The version is read before any answer is written: a change committed
    // while one is written moves it again, so that answer goes next time.
    answers_.clear();
    data_version_ = version;
  }
  return std::nullopt;
}

Result<DataAnswers::Text> DataAnswers::Core::write(const DataRequest& request) {
  if (auto err = refresh()) return Error{*err};
  const bool overview = request.kind == DataRequest::Kind::Overview;
  const bool keep = overview || !request.id;
  const std::string key = overview ? "overview" : "table/" + request.name;
  if (keep) {
    auto found = answers_.find(key);
    if (found != answers_.end()) return found->second;
  }
  Result<Text> written = Error{std::string()};
  if (overview) {
    auto v = build_overview(db_);
    if (!v) return Error{v.error()};
    auto held = std::make_shared<const std::string>(to_json_text(*v));
    written = Text{*held, held};
  } else {
    auto text = table_rows_text(db_, request.name, request.id);
    if (!text) return Error{text.error()};
    auto held = std::make_shared<const platform::MappedText>(std::move(text).value());
    written = Text{held->view(), held};
  }
  if (keep) answers_[key] = *written;
  return written;
}

}  // namespace tavrune::monitor
