#include "monitor/data_answers.h"

#include <sys/stat.h>

#include <system_error>
#include <utility>

#include "monitor/consultation_data.h"

namespace tavrune::monitor {

namespace sql = shell::sql;

void DataAnswers::WritingThread::run(const std::function<void()>& job) {
  std::lock_guard call(call_mu_);
  std::unique_lock lock(mu_);
  if (!thread_.joinable()) {
    stopping_ = false;
    try {
      thread_ = std::thread([this] { loop(); });
    } catch (const std::system_error&) {
      lock.unlock();
      job();
      return;
    }
  }
  job_ = &job;
  done_ = false;
  error_ = nullptr;
  cv_.notify_all();
  cv_.wait(lock, [this] { return done_; });
  job_ = nullptr;
  if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
}

void DataAnswers::WritingThread::stop() {
  std::lock_guard call(call_mu_);
  {
    std::lock_guard lock(mu_);
    if (!thread_.joinable()) return;
    stopping_ = true;
  }
  cv_.notify_all();
  thread_.join();
}

void DataAnswers::WritingThread::loop() {
  std::unique_lock lock(mu_);
  for (;;) {
    cv_.wait(lock, [this] { return stopping_ || (job_ != nullptr && !done_); });
    if (stopping_) return;
    lock.unlock();
    std::exception_ptr error;
    try {
      (*job_)();
    } catch (...) {
      error = std::current_exception();
    }
    lock.lock();
    error_ = error;
    done_ = true;
    cv_.notify_all();
  }
}

void DataAnswers::release() {
  {
    std::lock_guard lock(mu_);
    answers_.clear();
    version_ = sql::Statement();
    db_.close();
    data_version_ = -1;
  }
  writer_.stop();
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

template <typename Write>
Result<DataAnswers::Text> DataAnswers::kept(const std::string& key, Write write) {
  std::lock_guard lock(mu_);
  if (auto err = refresh()) return Error{*err};
  if (!key.empty()) {
    auto found = answers_.find(key);
    if (found != answers_.end()) return found->second;
  }
  std::optional<Result<Text>> written;
  writer_.run([&] { written.emplace(write(db_)); });
  if (!written->ok()) return Error{written->error()};
  if (!key.empty()) answers_[key] = **written;
  return std::move(*written);
}

Result<DataAnswers::Text> DataAnswers::table(const std::string& name, std::optional<std::int64_t> id) {
  if (!is_readable_table(name)) return unknown_table(name);
  return kept(id ? std::string() : "table/" + name, [&](const sql::Database& db) -> Result<Text> {
    auto text = table_rows_text(db, name, id);
    if (!text) return Error{text.error()};
    auto held = std::make_shared<const platform::MappedText>(std::move(text).value());
    return Text{held->view(), held};
  });
}

Result<DataAnswers::Text> DataAnswers::overview() {
  return kept("overview", [](const sql::Database& db) -> Result<Text> {
    auto v = build_overview(db);
    if (!v) return Error{v.error()};
    auto held = std::make_shared<const std::string>(to_json_text(*v));
    return Text{*held, held};
  });
}

}  // namespace tavrune::monitor
