// The consultation settings, the commands and the server's life, with real
// loopback sockets and short deadlines. Everything is sent to 127.0.0.1 only.
#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "loopback_client.h"
#include "monitor/consultation_page.h"
#include "monitor/monitor_config.h"
#include "monitor/monitor_service.h"
#include "shell/sql/sqlite.h"
#include "store/migrations.h"
#include "thread_ids.h"

namespace tavrune::monitor {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(MonitorConfigFile, StrictReading) {
  struct Case {
    std::string text;
    std::optional<MonitorConfig> config;  // nullopt: refused, the defaults apply
  };
  const Case cases[] = {
      {R"({"enabled":true,"port":9000,"pin":"12"})", MonitorConfig{true, 9000, "12"}},
      {" \t\r\n{ \"pin\" : \"\" , \"port\" : 0 , \"enabled\" : false } \n", MonitorConfig{false, 0, ""}},
      {R"({"enabled":true,"port":65535,"pin":"x","extra":{"a":[1,{"b":null}]},"more":1.5})",
       MonitorConfig{true, 65535, "x"}},
      {R"({"enabled":true,"port":1,"pin":"caf\u00e9 \" \\"})", MonitorConfig{true, 1, "caf\xC3\xA9 \" \\"}},
      {"{}", std::nullopt},
      {R"({"enabled":true,"port":9000})", std::nullopt},
      {R"({"enabled":true,"port":70000,"pin":""})", std::nullopt},
      {R"({"enabled":true,"port":-1,"pin":""})", std::nullopt},
      {R"({"enabled":true,"port":8787.0,"pin":""})", std::nullopt},
      {R"({"enabled":true,"port":8.787e3,"pin":""})", std::nullopt},
      {R"({"enabled":"true","port":1,"pin":""})", std::nullopt},
      {R"({"enabled":1,"port":1,"pin":""})", std::nullopt},
      {R"({"enabled":true,"port":"1","pin":""})", std::nullopt},
      {R"({"enabled":true,"port":1,"pin":12})", std::nullopt},
      {R"({"enabled":true,"port":1,"pin":null})", std::nullopt},
      {R"({"enabled":true,"port":1,"pin":"","pin":"x"})", std::nullopt},
      {R"({"enabled":true,"port":1,"pin":"","x":{"a":1,"a":2}})", std::nullopt},
      {R"({"enabled":true,"port":1,"pin":""} x)", std::nullopt},
      {R"({"enabled":true,"port":1,"pin":""}{})", std::nullopt},
      {"\xEF\xBB\xBF{\"enabled\":true,\"port\":1,\"pin\":\"\"}", std::nullopt},
      {"{\"enabled\":true,\"port\":1,\"pin\":\"\xFF\"}", std::nullopt},
      {R"([{"enabled":true,"port":1,"pin":""}])", std::nullopt},
      {R"({"enabled":true,"port":1,"pin":""} // note)", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    auto r = parse_monitor_config(c.text);
    ASSERT_EQ(r.ok(), c.config.has_value()) << c.text;
    if (!c.config) continue;
    EXPECT_EQ(r->enabled, c.config->enabled) << c.text;
    EXPECT_EQ(r->port, c.config->port) << c.text;
    EXPECT_EQ(r->pin, c.config->pin) << c.text;
  }
}

struct TempFolder {
  std::string path;
  TempFolder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tavrune-mon-XXXXXX").string();
    path = ::mkdtemp(tmpl.data());
  }
  ~TempFolder() { std::filesystem::remove_all(path); }
};

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(MonitorConfigFile, WrittenCompactOwnerOnlyAndReadBack) {
  TempFolder dir;
  const std::string path = dir.path + "/deeper/monitor-config.json";
  EXPECT_EQ(serialize_monitor_config(MonitorConfig{}), R"({"enabled":false,"port":8787,"pin":""})");
  EXPECT_EQ(serialize_monitor_config(MonitorConfig{}).size(), 38u);
  ASSERT_EQ(save_monitor_config(path, MonitorConfig{true, 1234, "a\"b"}), std::nullopt);
  EXPECT_EQ(slurp(path), R"({"enabled":true,"port":1234,"pin":"a\"b"})");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  auto back = load_monitor_config(path);
  EXPECT_TRUE(back.enabled);
  EXPECT_EQ(back.port, 1234);
  EXPECT_EQ(back.pin, "a\"b");
  // A file that is not a settings object gives the defaults and stays.
  std::ofstream(path, std::ios::trunc) << "{}";
  back = load_monitor_config(path);
  EXPECT_FALSE(back.enabled);
  EXPECT_EQ(back.port, 8787);
  EXPECT_EQ(slurp(path), "{}");
  EXPECT_EQ(load_monitor_config(dir.path + "/none.json").port, 8787);
}

// ---------------------------------------------------------------- loopback

// A port free on every address, as the service binds it: one free on
// 127.0.0.1 alone may be held on 127.0.0.2 or another loopback address by a
// client's connection.
std::uint16_t free_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_ANY);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

int connect_to(std::uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void send_all(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n <= 0) return;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Reads until the server closes (or `limit` passes).
std::string read_all(int fd, std::chrono::milliseconds limit = 5s) {
  std::string out;
  auto end = Clock::now() + limit;
  char buf[8192];
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0) break;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left)) <= 0) break;
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  return out;
}

std::string exchange(std::uint16_t port, std::string_view request) {
  int fd = connect_to(port);
  if (fd < 0) return "refused";
  send_all(fd, request);
  std::string out = read_all(fd);
  ::close(fd);
  return out;
}

std::string status_line(const std::string& response) { return response.substr(0, response.find("\r\n")); }

std::size_t open_fds() {
  std::size_t n = 0;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) (void)e, ++n;
  return n;
}

// Waits for the detached loop to let go of its descriptors.
bool fds_return_to(std::size_t baseline) {
  auto end = Clock::now() + 5s;
  while (Clock::now() < end) {
    if (open_fds() <= baseline) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

struct Service {
  TempFolder dir;
  MonitorState state{dir.path + "/ormatis.db", MonitorConfig{}};
  std::uint16_t port = free_port();
  Service() {
    state.server_settings.head_deadline = 300ms;
    state.server_settings.write_deadline = 2s;
    state.server_settings.drain_time = 100ms;
  }
  ~Service() { shutdown_monitor(state); }
  Result<MonitorStatus> save(bool enabled, std::uint16_t p, const std::string& pin = "", bool keep = false) {
    return monitor_save(state, dir.path + "/monitor-config.json", enabled, p, pin, keep);
  }
};

TEST(MonitorServer, SaveStartsServesAndStops) {
  Service s;
  auto st = s.save(true, s.port, "12");
  ASSERT_TRUE(st.ok()) << st.error();
  EXPECT_TRUE(st->running);
  EXPECT_TRUE(st->pin_set);
  EXPECT_TRUE(st->url.ends_with(":" + std::to_string(s.port)));
  EXPECT_EQ(status_line(exchange(s.port, "GET /api/health HTTP/1.1\r\n\r\n")), "HTTP/1.1 200 OK");
  EXPECT_EQ(status_line(exchange(s.port, "GET /api/overview HTTP/1.1\r\n\r\n")), "HTTP/1.1 401 Unauthorized");
  auto page = exchange(s.port, "GET / HTTP/1.1\r\n\r\n");
  EXPECT_TRUE(page.ends_with(consultation_page()));
  auto head = exchange(s.port, "HEAD / HTTP/1.1\r\n\r\n");
  EXPECT_NE(head.find("Content-Length: " + std::to_string(consultation_page().size()) + "\r\n"), std::string::npos);
  EXPECT_TRUE(head.ends_with("\r\n\r\n"));
  // The database is absent: data routes answer 500 "open db: ...".
  auto data = exchange(s.port, "GET /api/overview?pin=12 HTTP/1.1\r\n\r\n");
  EXPECT_EQ(status_line(data), "HTTP/1.1 500 Internal Server Error");
  EXPECT_NE(data.find(R"({"error":"open db: )"), std::string::npos);

  st = s.save(false, s.port, "12");
  ASSERT_TRUE(st.ok());
  EXPECT_FALSE(st->running);
  EXPECT_EQ(slurp(s.dir.path + "/monitor-config.json"),
            R"({"enabled":false,"port":)" + std::to_string(s.port) + R"(,"pin":"12"})");
  EXPECT_EQ(exchange(s.port, "GET / HTTP/1.1\r\n\r\n"), "refused");
}

TEST(MonitorServer, PortZeroBecomesTheDefaultAndKeepPinKeepsIt) {
  Service s;
  auto st = s.save(false, 0, "1234");
  ASSERT_TRUE(st.ok());
  EXPECT_EQ(st->port, 8787);
  EXPECT_TRUE(st->url.ends_with(":8787"));
  st = s.save(false, 0, "ignored", true);
  EXPECT_TRUE(st->pin_set);
  EXPECT_EQ(monitor_config_snapshot(s.state).pin, "1234");
  EXPECT_EQ(slurp(s.dir.path + "/monitor-config.json"), R"({"enabled":false,"port":8787,"pin":"1234"})");
  st = s.save(false, 0, "", false);
  EXPECT_FALSE(st->pin_set);
}

TEST(MonitorServer, AFailedWriteChangesNothing) {
  Service s;
  ASSERT_TRUE(s.save(true, s.port, "1").ok());
  std::ofstream(s.dir.path + "/file") << "x";  // a file where the folder must be
  auto r = monitor_save(s.state, s.dir.path + "/file/monitor-config.json", false, 1, "2", false);
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error().find("(os error "), std::string::npos);
  EXPECT_EQ(monitor_config_snapshot(s.state).pin, "1");
  EXPECT_TRUE(monitor_is_running(s.state));
}

TEST(MonitorServer, IdleClientGets405AtTheHeadDeadline) {
  Service s;
  ASSERT_TRUE(s.save(true, s.port)->running);
  int fd = connect_to(s.port);
  auto start = Clock::now();
  std::string out = read_all(fd);
  ::close(fd);
  EXPECT_GE(Clock::now() - start, 250ms);
  EXPECT_EQ(out,
            "HTTP/1.1 405 Method Not Allowed\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: 18\r\n"
            "Cache-Control: no-store\r\nConnection: close\r\nAccess-Control-Allow-Origin: *\r\n\r\n"
            "Method Not Allowed");
  // A head without its blank line is answered from what arrived.
  fd = connect_to(s.port);
  send_all(fd, "GET /api/health HTTP/1.1\r\nHost: x\r\n");
  EXPECT_EQ(status_line(read_all(fd)), "HTTP/1.1 200 OK");
  ::close(fd);
}

TEST(MonitorServer, OversizedRequestIsAnsweredAtOnce) {
  Service s;
  s.state.server_settings.head_deadline = 10s;
  ASSERT_TRUE(s.save(true, s.port)->running);
  int fd = connect_to(s.port);
  send_all(fd, "GET /api/health?x=" + std::string(70000 - 18, 'a'));
  auto start = Clock::now();
  std::string out = read_all(fd);
  ::close(fd);
  EXPECT_LT(Clock::now() - start, 5s);
  EXPECT_EQ(status_line(out), "HTTP/1.1 200 OK");
}

TEST(MonitorServer, EarlyClosesLeaveTheServerServing) {
  Service s;
  ASSERT_TRUE(s.save(true, s.port)->running);
  for (int i = 0; i < 200; ++i) {
    int fd = connect_to(s.port);
    if (i % 2 == 0) send_all(fd, "GET / HTTP/1.1\r\n\r\n");
    // Reset at once, over whatever the server is about to send.
    linger l{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    ::close(fd);
  }
  EXPECT_EQ(status_line(exchange(s.port, "GET /api/health HTTP/1.1\r\n\r\n")), "HTTP/1.1 200 OK");
}

TEST(MonitorServer, SameListenerOnSavesWithTheSamePort) {
  Service s;
  ASSERT_TRUE(s.save(true, s.port, "1")->running);
  int waiting = connect_to(s.port);  // accepted by the first listener
  auto st = s.save(true, s.port, "2");
  EXPECT_TRUE(st->running);
  send_all(waiting, "GET /api/overview?pin=2 HTTP/1.1\r\n\r\n");
  // The new PIN holds for the very next request, on the same connection.
  EXPECT_EQ(status_line(read_all(waiting)), "HTTP/1.1 500 Internal Server Error");
  ::close(waiting);
}

TEST(MonitorServer, PortChangeClosesTheOldPortAtOnce) {
  Service s;
  ASSERT_TRUE(s.save(true, s.port)->running);
  std::uint16_t other = free_port();
  ASSERT_TRUE(s.save(true, other)->running);
  // The save has freed the old port by the time it returns (it also writes
  // the settings file, whose time depends on the disk, so the clock starts
  // after it).
  auto start = Clock::now();
  EXPECT_EQ(exchange(s.port, "GET / HTTP/1.1\r\n\r\n"), "refused");
  EXPECT_LT(Clock::now() - start, 100ms);
  EXPECT_EQ(status_line(exchange(other, "GET /api/health HTTP/1.1\r\n\r\n")), "HTTP/1.1 200 OK");
}

TEST(MonitorServer, StopThenStartOnTheSamePort) {
  Service s;
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(s.save(true, s.port)->running) << i;
    ASSERT_FALSE(s.save(false, s.port)->running) << i;
  }
  ASSERT_TRUE(s.save(true, s.port)->running);
  EXPECT_EQ(status_line(exchange(s.port, "GET /api/health HTTP/1.1\r\n\r\n")), "HTTP/1.1 200 OK");
}

TEST(MonitorServer, HeldPortLeavesTheServiceStopped) {
  Service s;
  int holder = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(s.port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::listen(holder, 1), 0);
  ::testing::internal::CaptureStderr();
  auto st = s.save(true, s.port);
  std::string err = ::testing::internal::GetCapturedStderr();
  ::close(holder);
  ASSERT_TRUE(st.ok());
  EXPECT_FALSE(st->running);
  EXPECT_EQ(err,
            "[monitor] bind failed on 0.0.0.0:" + std::to_string(s.port) + ": Address already in use (os error 98)\n");
  auto status = monitor_get_status(s.state);
  EXPECT_FALSE(status.running);
  EXPECT_TRUE(status.enabled);
  EXPECT_EQ(status.port, s.port);
}

TEST(MonitorServer, RepeatedWrongPinsAreHeldBack) {
  Service s;
  s.state.server_settings.backoff_first = 200ms;
  // Far more wrong PINs before a lock-out than sent here: the hold alone.
  s.state.lockout = std::make_shared<PinLockout>(LockoutPolicy{100});
  ASSERT_TRUE(s.save(true, s.port, "12")->running);
  auto timed = [&](const char* req) {
    auto start = Clock::now();
    std::string out = exchange(s.port, req);
    return std::make_pair(status_line(out), Clock::now() - start);
  };
  for (int i = 0; i < 5; ++i) {
    auto [line, took] = timed("GET /api/overview?pin=1 HTTP/1.1\r\n\r\n");
    EXPECT_EQ(line, "HTTP/1.1 401 Unauthorized");
    EXPECT_LT(took, 150ms) << i;
  }
  auto [sixth, t6] = timed("GET /api/overview?pin=1 HTTP/1.1\r\n\r\n");
  EXPECT_EQ(sixth, "HTTP/1.1 401 Unauthorized");
  EXPECT_GE(t6, 190ms);
  auto [seventh, t7] = timed("GET /api/overview?pin=2 HTTP/1.1\r\n\r\n");
  EXPECT_GE(t7, 390ms);  // doubled
  // No PIN, or an empty one, is no attempt: refused but not held back. The
  // page and health are not held back either; a right PIN resets the count.
  for (const char* open : {"GET /api/overview HTTP/1.1\r\n\r\n", "GET /api/overview?pin= HTTP/1.1\r\n\r\n"}) {
    auto [line, took] = timed(open);
    EXPECT_EQ(line, "HTTP/1.1 401 Unauthorized") << open;
    EXPECT_LT(took, 150ms) << open;
  }
  EXPECT_LT(timed("GET /api/health HTTP/1.1\r\n\r\n").second, 150ms);
  EXPECT_EQ(timed("GET /api/tables?pin=12 HTTP/1.1\r\n\r\n").first, "HTTP/1.1 200 OK");
  EXPECT_LT(timed("GET /api/overview?pin=1 HTTP/1.1\r\n\r\n").second, 150ms);
}

TEST(MonitorServer, ManyIdleConnectionsHoldNoThreadAndFdsComeBack) {
  const std::size_t baseline = open_fds();
  {
    Service s;
    s.state.server_settings.head_deadline = 20s;
    ASSERT_TRUE(s.save(true, s.port)->running);
    std::vector<int> idle;
    for (int i = 0; i < 300; ++i) idle.push_back(connect_to(s.port));
    auto start = Clock::now();
    EXPECT_EQ(status_line(exchange(s.port, "GET /api/health HTTP/1.1\r\n\r\n")), "HTTP/1.1 200 OK");
    EXPECT_LT(Clock::now() - start, 2s);
    for (int fd : idle) ::close(fd);
  }
  EXPECT_TRUE(fds_return_to(baseline)) << open_fds() << " open, " << baseline << " before";
}

TEST(MonitorServer, AnswersFollowEveryDesktopWriteAndStopClosesTheDatabase) {
  Service s;
  const std::size_t baseline = open_fds();
  auto db = shell::sql::Database::open(s.state.db_path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  ASSERT_TRUE(db.ok()) << db.error();
  for (const auto& m : store::schema_migrations()) ASSERT_EQ(db->exec(m.sql), std::nullopt) << m.description;
  ASSERT_TRUE(s.save(true, s.port)->running);
  auto body = [&](std::string_view request) {
    std::string r = exchange(s.port, request);
    return r.substr(r.find("\r\n\r\n") + 4);
  };
  EXPECT_EQ(body("GET /api/table/clients HTTP/1.1\r\n\r\n"), "[]");
  for (const char* name : {"Ali", "Amy", "Bob"}) {
    // The desktop writes through its own connection; the next answer has it.
    ASSERT_EQ(db->exec(std::string("INSERT INTO clients (id, name) VALUES (1, '") + name +
                       "') ON CONFLICT(id) DO UPDATE SET name = excluded.name"),
              std::nullopt);
    const std::string rows = body("GET /api/table/clients HTTP/1.1\r\n\r\n");
    EXPECT_NE(rows.find(std::string("\"name\":\"") + name + "\""), std::string::npos) << rows;
    const std::string overview = body("GET /api/overview HTTP/1.1\r\n\r\n");
    EXPECT_NE(overview.find("\"clients\":1,"), std::string::npos) << overview;
  }
  EXPECT_EQ(body("HEAD /api/table/clients HTTP/1.1\r\n\r\n"), "");
  db->close();
  stop_monitor(s.state);
  EXPECT_TRUE(fds_return_to(baseline)) << open_fds() << " open, " << baseline << " before";
}

TEST(MonitorServer, PerAddressCapRefusesTheExcess) {
  Service s;
  s.state.server_settings.max_connections = 8;
  s.state.server_settings.head_deadline = 20s;
  ASSERT_TRUE(s.save(true, s.port)->running);
  std::vector<int> idle;
  for (int i = 0; i < 4; ++i) idle.push_back(connect_to(s.port));
  std::this_thread::sleep_for(50ms);
  // An address holds a sixteenth of the connections, never fewer than four:
  // four idle ones from one address are held, the fifth is closed unanswered.
  EXPECT_EQ(exchange(s.port, "GET /api/health HTTP/1.1\r\n\r\n"), "");
  ::close(idle.back());
  idle.pop_back();
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(status_line(exchange(s.port, "GET /api/health HTTP/1.1\r\n\r\n")), "HTTP/1.1 200 OK");
  for (int fd : idle) ::close(fd);
}

using testing_support::connect_from;

std::string exchange_from(const char* source, std::uint16_t port, std::string_view request,
                          std::chrono::milliseconds limit = 5s) {
  int fd = connect_from(source, port);
  if (fd < 0) return "refused";
  send_all(fd, request);
  std::string out = read_all(fd, limit);
  ::close(fd);
  return out;
}

TEST(MonitorServer, ParallelGuessesFromOneAddressAreLockedOutUntilThePinChanges) {
  Service s;
  s.state.server_settings.backoff_max = 20ms;  // the refusals' own hold, not under test here
  ASSERT_TRUE(s.save(true, s.port, "4821")->running);
  // Two hundred guesses in flight at once from one address.
  ::testing::internal::CaptureStderr();
  std::vector<int> guesses;
  for (int i = 0; i < 200; ++i) {
    int fd = connect_from("127.0.0.5", s.port);
    ASSERT_GE(fd, 0);
    send_all(fd, "GET /api/overview?pin=" + std::to_string(1000 + i) + " HTTP/1.1\r\n\r\n");
    guesses.push_back(fd);
  }
  for (int fd : guesses) {
    EXPECT_EQ(status_line(read_all(fd)), "HTTP/1.1 401 Unauthorized");
    ::close(fd);
  }
  // Locked out: the right PIN is refused too. Every answer is the one 401.
  const std::string locked = exchange_from("127.0.0.5", s.port, "GET /api/overview?pin=4821 HTTP/1.1\r\n\r\n");
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(locked,
            "HTTP/1.1 401 Unauthorized\r\nContent-Type: application/json; charset=utf-8\r\n"
            "Content-Length: 24\r\nCache-Control: no-store\r\nConnection: close\r\n"
            "Access-Control-Allow-Origin: *\r\n\r\n{\"error\":\"unauthorized\"}");
  EXPECT_EQ(err, "[monitor] 127.0.0.5 locked out for 15 s after 5 wrong PINs\n");
  EXPECT_EQ(s.state.lockout->comparisons(), 5u);
  // Health and the page are not behind the PIN; another address is let in
  // (the database is absent: its answer is the 500, past the PIN).
  EXPECT_EQ(status_line(exchange_from("127.0.0.5", s.port, "GET /api/health HTTP/1.1\r\n\r\n")), "HTTP/1.1 200 OK");
  EXPECT_EQ(status_line(exchange_from("127.0.0.5", s.port, "GET / HTTP/1.1\r\n\r\n")), "HTTP/1.1 200 OK");
  EXPECT_EQ(status_line(exchange_from("127.0.0.6", s.port, "GET /api/overview?pin=4821 HTTP/1.1\r\n\r\n")),
            "HTTP/1.1 500 Internal Server Error");
  // A new PIN saved on the desktop ends the lock-out.
  ASSERT_TRUE(s.save(true, s.port, "7390")->running);
  EXPECT_EQ(status_line(exchange_from("127.0.0.5", s.port, "GET /api/overview?pin=7390 HTTP/1.1\r\n\r\n")),
            "HTTP/1.1 500 Internal Server Error");
}

// Two hundred addresses share out one queue of guesses, the right PIN 150th
// in it: the budget all of them share runs out long before, the PIN is never
// compared, and the phone that had unlocked reads on meanwhile. A new PIN
// saved on the desktop starts the budget afresh.
TEST(MonitorServer, ACrowdSharesOneBudgetWhileTheUnlockedPhoneReadsOn) {
  Service s;
  s.state.server_settings.backoff_max = 20ms;  // the refusals' own hold, not under test here
  ASSERT_TRUE(s.save(true, s.port, "4821")->running);
  // The database is absent: a PIN accepted gets the 500, past the PIN.
  const std::string past_pin = "HTTP/1.1 500 Internal Server Error";
  auto ask = [&](const std::string& from, const std::string& pin) {
    return status_line(exchange_from(from.c_str(), s.port, "GET /api/overview?pin=" + pin + " HTTP/1.1\r\n\r\n"));
  };
  ASSERT_EQ(ask("127.0.1.1", "4821"), past_pin);

  std::vector<std::string> queue;
  for (int n = 0; n < 600; ++n) queue.push_back(std::to_string(5000 + n));
  queue.insert(queue.begin() + 149, "4821");
  std::atomic<std::size_t> next{0};
  std::atomic<int> let_in{0};
  std::atomic<int> phone_reads{0};
  ::testing::internal::CaptureStderr();
  std::vector<std::thread> crowd;
  for (int w = 0; w < 8; ++w) {
    crowd.emplace_back([&, w] {
      for (int round = 0; round < 3; ++round) {
        for (int a = w; a < 200; a += 8) {
          const std::size_t i = next++;
          if (i >= queue.size()) return;
          const std::string from = "127.0.3." + std::to_string(a + 1);
          if (ask(from, queue[i]) != "HTTP/1.1 401 Unauthorized") ++let_in;
        }
      }
    });
  }
  std::thread phone([&] {
    for (int i = 0; i < 10; ++i) {
      phone_reads += ask("127.0.1.1", "4821") == past_pin;
      std::this_thread::sleep_for(30ms);
    }
  });
  for (auto& c : crowd) c.join();
  phone.join();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(let_in.load(), 0);
  EXPECT_EQ(phone_reads.load(), 10);
  EXPECT_LE(s.state.lockout->comparisons(), 1u + 10u + 20u);
  EXPECT_NE(err.find("now compared 3 at a time\n"), std::string::npos) << err;
  EXPECT_EQ(err.find("4821"), std::string::npos) << err;

  ASSERT_TRUE(s.save(true, s.port, "7390")->running);
  EXPECT_EQ(ask("127.0.3.7", "7390"), past_pin);
}

// Another process holds the shop's database locked: health, the page and the
// desktop's Stop answer at once, and each data request gives up at its own
// deadline, counted from its arrival, even when the service was stopped
// meanwhile.
TEST(MonitorServer, ALockedDatabaseStallsNeitherHealthNorThePageNorStop) {
  Service s;
  auto db = shell::sql::Database::open(s.state.db_path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  ASSERT_TRUE(db.ok()) << db.error();
  for (const auto& m : store::schema_migrations()) ASSERT_EQ(db->exec(m.sql), std::nullopt) << m.description;
  ASSERT_TRUE(s.save(true, s.port)->running);
  ASSERT_EQ(db->exec("BEGIN EXCLUSIVE"), std::nullopt);

  struct Asked {
    std::string answer;
    Clock::duration took{};
  };
  std::vector<Asked> data(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < data.size(); ++i) {
    threads.emplace_back([&, i] {
      auto start = Clock::now();
      const char* path = i % 2 == 0 ? "GET /api/table/clients HTTP/1.1\r\n\r\n" : "GET /api/overview HTTP/1.1\r\n\r\n";
      data[i].answer = exchange_from("127.0.0.1", s.port, path, 20s);
      data[i].took = Clock::now() - start;
    });
  }
  std::this_thread::sleep_for(200ms);
  auto timed = [&](const char* request) {
    auto start = Clock::now();
    std::string line = status_line(exchange(s.port, request));
    EXPECT_EQ(line, "HTTP/1.1 200 OK") << request;
    return Clock::now() - start;
  };
  EXPECT_LT(timed("GET /api/health HTTP/1.1\r\n\r\n"), 1s);
  EXPECT_LT(timed("GET / HTTP/1.1\r\n\r\n"), 1s);

  // Stop while the data answers wait for the lock: the save returns at once
  // and the port is closed when it does, but what was taken in is answered.
  auto start = Clock::now();
  auto st = s.save(false, s.port);
  const auto stop_took = Clock::now() - start;
  ASSERT_TRUE(st.ok());
  EXPECT_FALSE(st->running);
  EXPECT_LT(stop_took, 1s);
  EXPECT_EQ(exchange(s.port, "GET /api/health HTTP/1.1\r\n\r\n"), "refused");
  for (auto& t : threads) t.join();
  for (const auto& d : data) {
    EXPECT_EQ(status_line(d.answer), "HTTP/1.1 500 Internal Server Error") << d.answer;
    EXPECT_TRUE(d.answer.ends_with("\r\n\r\n{\"error\":\"database is locked\"}")) << d.answer;
    // Each waited its own five seconds, not its turn behind the others.
    EXPECT_GE(d.took, 4500ms);
    EXPECT_LT(d.took, 8s);
  }
  ASSERT_EQ(db->exec("ROLLBACK"), std::nullopt);
  // Started again, the service reads the shop as before.
  ASSERT_TRUE(s.save(true, s.port)->running);
  auto rows = exchange(s.port, "GET /api/table/clients HTTP/1.1\r\n\r\n");
  EXPECT_TRUE(rows.ends_with("\r\n\r\n[]")) << rows;
}

// A stop, or a move to another port, while data requests wait for a writer's
// lock: the old port refuses at once, and each request already read gets
// its data as soon as the writer lets go.
TEST(MonitorServer, StopAndPortChangeAnswerTheRequestsAlreadyTakenIn) {
  struct Case {
    const char* what;
    bool enabled;
    bool other_port;
  };
  const Case cases[] = {{"a stop", false, false}, {"a port change", true, true}};
  for (const auto& c : cases) {
    Service s;
    auto db = shell::sql::Database::open(s.state.db_path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    ASSERT_TRUE(db.ok()) << db.error();
    for (const auto& m : store::schema_migrations()) ASSERT_EQ(db->exec(m.sql), std::nullopt) << m.description;
    ASSERT_EQ(db->exec("INSERT INTO clients (id, name) VALUES (1, 'Amal')"), std::nullopt);
    ASSERT_TRUE(s.save(true, s.port, "2468")->running) << c.what;
    ASSERT_EQ(db->exec("BEGIN EXCLUSIVE"), std::nullopt);
    std::vector<std::string> answers(4);
    std::vector<std::thread> threads;
    for (auto& answer : answers) {
      threads.emplace_back([&] {
        answer = exchange_from("127.0.0.1", s.port, "GET /api/table/clients?pin=2468 HTTP/1.1\r\n\r\n", 20s);
      });
    }
    std::this_thread::sleep_for(300ms);
    const std::uint16_t next = c.other_port ? free_port() : s.port;
    auto start = Clock::now();
    auto st = s.save(c.enabled, next, "2468");
    const auto took = Clock::now() - start;
    ASSERT_TRUE(st.ok()) << c.what;
    EXPECT_EQ(st->running, c.enabled) << c.what;
    EXPECT_LT(took, 1s) << c.what;
    EXPECT_EQ(exchange(s.port, "GET /api/health HTTP/1.1\r\n\r\n"), "refused") << c.what;
    if (c.other_port) {
      EXPECT_EQ(status_line(exchange(next, "GET /api/health HTTP/1.1\r\n\r\n")), "HTTP/1.1 200 OK") << c.what;
    }
    std::this_thread::sleep_for(100ms);
    ASSERT_EQ(db->exec("ROLLBACK"), std::nullopt);
    for (auto& t : threads) t.join();
    for (const auto& answer : answers) {
      EXPECT_EQ(status_line(answer), "HTTP/1.1 200 OK") << c.what << ": " << answer;
      EXPECT_NE(answer.find("\r\n\r\n[{\"added_date\":null,"), std::string::npos) << c.what << ": " << answer;
      EXPECT_NE(answer.find(",\"name\":\"Amal\","), std::string::npos) << c.what << ": " << answer;
    }
  }
}

// Quitting the program: the service stops, a data request still waiting
// for a writer's lock is closed without an answer rather than waited for,
// and every thread the service started has ended when shutdown_monitor
// returns, those of a server stopped just before included.
TEST(MonitorServer, ShutdownCutsAWaitingRequestAndEndsEveryThread) {
  struct Case {
    const char* what;
    bool stopped_first;
  };
  const Case cases[] = {{"running", false}, {"stopped with the request still waiting", true}};
  for (const auto& c : cases) {
    Service s;
    auto db = shell::sql::Database::open(s.state.db_path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    ASSERT_TRUE(db.ok()) << db.error();
    for (const auto& m : store::schema_migrations()) ASSERT_EQ(db->exec(m.sql), std::nullopt) << m.description;
    const auto before = test_support::thread_ids();
    ASSERT_TRUE(s.save(true, s.port, "2468")->running) << c.what;
    ASSERT_EQ(db->exec("BEGIN EXCLUSIVE"), std::nullopt);
    int fd = connect_to(s.port);
    ASSERT_GE(fd, 0);
    send_all(fd, "GET /api/table/clients?pin=2468 HTTP/1.1\r\n\r\n");
    // The loop, its workers, and the data answers' thread, which starts with
    // the first request it is given.
    const std::size_t threads = s.state.server_settings.workers + 2;
    const auto end = Clock::now() + 5s;
    while (test_support::threads_added(before).size() < threads && Clock::now() < end) {
      std::this_thread::sleep_for(2ms);
    }
    const auto started = test_support::threads_added(before);
    ASSERT_EQ(started.size(), threads) << c.what;
    if (c.stopped_first) {
      ASSERT_FALSE(s.save(false, s.port, "2468")->running) << c.what;
    }

    const auto quitting = Clock::now();
    shutdown_monitor(s.state);
    // The request would wait up to its deadline for the lock.
    EXPECT_LT(Clock::now() - quitting, DataAnswers::kBusyWait / 2) << c.what;
    EXPECT_TRUE(test_support::still_running(started).empty()) << c.what;
    EXPECT_FALSE(monitor_is_running(s.state)) << c.what;
    EXPECT_EQ(exchange(s.port, "GET /api/health HTTP/1.1\r\n\r\n"), "refused") << c.what;
    // Closed without a byte, at once.
    pollfd p{fd, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 1000), 1) << c.what;
    char byte;
    EXPECT_LE(::recv(fd, &byte, 1, 0), 0) << c.what;
    ::close(fd);
    ASSERT_EQ(db->exec("ROLLBACK"), std::nullopt);
  }
}

// Without a shutdown, a stopped service whose state is let go still leaves
// no thread behind: nothing keeps the stopped server, its state or the data
// answers alive once their threads have ended, and whichever thread lets go
// of the answers last does not wait for itself.
TEST(MonitorServer, AStoppedServiceLetGoOfEndsEveryThreadByItself) {
  TempFolder dir;
  const auto before = test_support::thread_ids();
  {
    MonitorState state(dir.path + "/ormatis.db", MonitorConfig{});
    state.server_settings.drain_time = 100ms;
    const std::uint16_t port = free_port();
    apply_monitor_config(state, MonitorConfig{true, port, ""});
    ASSERT_TRUE(monitor_is_running(state));
    // The database is absent: the answers' thread starts and answers 500.
    EXPECT_EQ(status_line(exchange(port, "GET /api/overview HTTP/1.1\r\n\r\n")), "HTTP/1.1 500 Internal Server Error");
    stop_monitor(state);
  }
  const auto end = Clock::now() + 5s;
  while (!test_support::threads_added(before).empty() && Clock::now() < end) std::this_thread::sleep_for(5ms);
  EXPECT_TRUE(test_support::threads_added(before).empty());
}

TEST(MonitorServer, APostWithALargeBodyGetsThe405) {
  Service s;
  s.state.server_settings.drain_time = 5s;
  ASSERT_TRUE(s.save(true, s.port, "12")->running);
  int fd = connect_to(s.port);
  const std::string body(5'000'000, 'x');
  send_all(fd, "POST /api/overview HTTP/1.1\r\nContent-Length: 5000000\r\n\r\n");
  send_all(fd, body);  // sent whole before the answer is read, as simple clients do
  EXPECT_EQ(read_all(fd),
            "HTTP/1.1 405 Method Not Allowed\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: 18\r\n"
            "Cache-Control: no-store\r\nConnection: close\r\nAccess-Control-Allow-Origin: *\r\n\r\n"
            "Method Not Allowed");
  ::close(fd);
}

// Many connections from one address, each holding an unfinished request:
// past the address's cap, the newest are closed, and another address is
// still served.
TEST(MonitorServer, UnfinishedRequestsFromOneAddressHoldBoundedMemory) {
  Service s;
  s.state.server_settings.head_deadline = 20s;
  s.state.server_settings.pending_per_address = 256 * 1024;
  ASSERT_TRUE(s.save(true, s.port)->running);
  std::vector<int> held;
  const std::string part = "GET /api/health?x=" + std::string(60'000, 'a');
  for (int i = 0; i < 8; ++i) {
    int fd = connect_from("127.0.0.7", s.port);
    ASSERT_GE(fd, 0);
    send_all(fd, part);
    held.push_back(fd);
    std::this_thread::sleep_for(20ms);
  }
  std::size_t closed = 0;
  for (int fd : held) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 100) > 0) {
      char c;
      if (::recv(fd, &c, 1, MSG_DONTWAIT) <= 0) ++closed;
    }
  }
  EXPECT_EQ(closed, 4u);  // 4 x 60 KB fit in 256 KiB
  EXPECT_EQ(status_line(exchange_from("127.0.0.8", s.port, "GET /api/health HTTP/1.1\r\n\r\n")), "HTTP/1.1 200 OK");
  for (int fd : held) ::close(fd);
}

// A full server makes room for a newcomer by closing an idle connection of
// the address holding the most, but never one of a phone that has given the
// right PIN, until the PIN is changed on the desktop.
TEST(MonitorServer, APhoneThatGaveThePinKeepsItsConnectionsUntilThePinChanges) {
  Service s;
  s.state.server_settings.max_connections = 8;  // 4 per address
  s.state.server_settings.head_deadline = 20s;
  s.state.server_settings.idle_after = 0ms;
  ASSERT_TRUE(s.save(true, s.port, "2468")->running);
  // The phone unlocks (the database is absent: the 500 comes past the PIN),
  // then holds four idle connections; two neighbours hold two each.
  ASSERT_EQ(status_line(exchange_from("127.0.0.2", s.port, "GET /api/overview?pin=2468 HTTP/1.1\r\n\r\n")),
            "HTTP/1.1 500 Internal Server Error");
  std::this_thread::sleep_for(50ms);  // the server sees that connection end
  auto open_idle = [&](const char* source, int count) {
    std::vector<int> fds;
    for (int i = 0; i < count; ++i) fds.push_back(connect_from(source, s.port));
    std::this_thread::sleep_for(50ms);
    return fds;
  };
  auto closed = [](const std::vector<int>& fds) {
    std::vector<pollfd> ps;
    for (int fd : fds) ps.push_back({fd, POLLIN, 0});
    ::poll(ps.data(), ps.size(), 200);
    return static_cast<std::size_t>(
        std::count_if(ps.begin(), ps.end(), [](const pollfd& p) { return p.revents != 0; }));
  };
  const std::vector<int> phone = open_idle("127.0.0.2", 4);
  std::vector<int> neighbours = open_idle("127.0.0.3", 2);
  for (int fd : open_idle("127.0.0.4", 2)) neighbours.push_back(fd);

  // The phone holds the most, yet a newcomer takes a neighbour's place.
  const std::vector<int> first = open_idle("127.0.0.5", 1);
  EXPECT_EQ(closed(phone), 0u);
  EXPECT_EQ(closed(neighbours), 1u);
  EXPECT_EQ(closed(first), 0u);

  // A new PIN: the phone has not given it, and its oldest idle connection
  // is the one that makes room.
  ASSERT_TRUE(s.save(true, s.port, "1357")->running);
  const std::vector<int> second = open_idle("127.0.0.6", 1);
  EXPECT_EQ(closed({phone[0]}), 1u);
  EXPECT_EQ(closed({phone[1], phone[2], phone[3]}), 0u);
  EXPECT_EQ(closed(second), 0u);
  for (const auto& fds : {phone, neighbours, first, second}) {
    for (int fd : fds) ::close(fd);
  }
}

// Without any network route the address is the loopback one. Runs the probe
// below in a new network namespace, where only a down loopback exists.
TEST(MonitorLanIp, LoopbackWithoutANetwork) {
  if (std::system("unshare -rn true >/dev/null 2>&1") != 0) GTEST_SKIP() << "unshare -rn is not permitted here";
  std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::string cmd = "TAVRUNE_LAN_PROBE=1 unshare -rn " + self + " --gtest_filter=MonitorLanIp.Probe 2>&1";
  FILE* p = ::popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p) != nullptr) out += buf;
  EXPECT_EQ(::pclose(p), 0) << out;
  EXPECT_NE(out.find("lan ip: 127.0.0.1\n"), std::string::npos) << out;
}

TEST(MonitorLanIp, Probe) {
  if (std::getenv("TAVRUNE_LAN_PROBE") == nullptr) GTEST_SKIP() << "run by LoopbackWithoutANetwork";
  EXPECT_EQ(detect_lan_ip(), std::nullopt);
  std::printf("lan ip: %s\n", lan_ip_or_loopback().c_str());
}

}  // namespace
}  // namespace tavrune::monitor

// The page the phones load is carried whole: one document with its style and
// script inline, nothing to fetch, and CRLF line ends only.
TEST(ConsultationPage, IsOneSelfContainedDocumentWithCrlfLineEnds) {
  std::string_view page = tavrune::monitor::consultation_page();
  ASSERT_TRUE(page.starts_with("<!doctype html>\r\n")) << page.substr(0, 40);
  EXPECT_NE(page.find("<title>Tavrune Manager — Consultation</title>"), std::string_view::npos);
  EXPECT_NE(page.find("<script type=\"module\""), std::string_view::npos);
  EXPECT_NE(page.find("<style"), std::string_view::npos);
  for (std::string_view outside : {"<script type=\"module\" crossorigin src=", " src=\"", "<link rel=\"stylesheet\""})
    EXPECT_EQ(page.find(outside), std::string_view::npos) << outside;
  for (std::size_t i = page.find('\n'); i != std::string_view::npos; i = page.find('\n', i + 1))
    ASSERT_TRUE(i > 0 && page[i - 1] == '\r') << "bare line feed at byte " << i;
}
