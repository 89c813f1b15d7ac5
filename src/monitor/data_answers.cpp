#include "monitor/data_answers.h"

#include <sys/stat.h>

#include <system_error>
#include <utility>

#include "monitor/consultation_data.h"

namespace tavrune::monitor {

namespace sql = shell::sql;

DataAnswers::~DataAnswers() {
  {
    std::lock_guard lock(mu_);
    stopping_ = true;
  }
  cv_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void DataAnswers::ask(DataRequest request, Clock::time_point deadline, Done done) {
  if (request.kind == DataRequest::Kind::Table && !is_readable_table(request.name)) {
    done(Result<Text>(unknown_table(request.name)));
    return;
  }
  {
    std::unique_lock lock(mu_);
    if (!thread_.joinable()) {
      try {
        thread_ = std::thread([this] { loop(); });
      } catch (const std::system_error& e) {
        lock.unlock();
        done(Result<Text>(Error{std::string("failed to spawn thread: ") + e.what()}));
        return;
      }
    }
    jobs_.push_back(Job{std::move(request), deadline, std::move(done)});
  }
  cv_.notify_all();
}

void DataAnswers::release() {
  {
    std::lock_guard lock(mu_);
    release_ = true;
  }
  cv_.notify_all();
}

void DataAnswers::loop() {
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
    }
    try {
      job.done(std::move(answer));
    } catch (...) {
      // The caller's own failure; the next answer is written all the same.
    }
    lock.lock();
  }
  lock.unlock();
  close_connection();
}

void DataAnswers::close_connection() {
  answers_.clear();
  version_ = sql::Statement();
  db_.close();
  data_version_ = -1;
}

// The engine asks whether to try a locked database again: yes, after a short
// pause, until the answer's deadline.
int DataAnswers::on_busy(void* self, int) {
  auto* me = static_cast<DataAnswers*>(self);
  const auto now = Clock::now();
  if (now >= me->busy_until_) return 0;
  std::this_thread::sleep_for(std::min<Clock::duration>(me->busy_until_ - now, std::chrono::milliseconds(5)));
  return 1;
}

std::optional<std::string> DataAnswers::refresh() {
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
    sqlite3_busy_handler(db->get(), &DataAnswers::on_busy, this);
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

Result<DataAnswers::Text> DataAnswers::write(const DataRequest& request) {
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
