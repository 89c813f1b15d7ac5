/*
 * Runs the application's setup step against temporary folders and looks at what it leaves on disk,
 * in the shared MonitorState and among the process's threads. Each test points HOME and
 * XDG_DATA_HOME at its own values before calling setup, since the data folder is derived from
 * them. Most tests then call setup directly to see its returned error text, where nullopt means
 * success; the death test also goes through on_ready, where the same error ends the process.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "config/app_config.h"
#include "fake_backend.h"
#include "lib/setup.h"
#include "monitor/monitor_service.h"
#include "monitor/monitor_state.h"
#include "shell/app.h"
#include "thread_ids.h"

using namespace tavrune;
using test_support::FakeBackend;
using test_support::ScopedEnv;
using test_support::TempDir;

namespace {
// Registers setup as the app's hook without calling it here. The app is built on a reference to
// the backend, so callers declare the backend first and it is destroyed last.
std::unique_ptr<shell::App> make_app(FakeBackend& backend) {
  shell::Builder b;
  b.setup([](shell::App& a) { return setup(a, test_support::no_drive_roots()); });
  return b.build(config::build_app_config(shell::embedded_assets()), backend);
}
}  // namespace

TEST(SetupStep, FirstStartCreatesTheFolderAndTheState) {
  TempDir root;
  ScopedEnv home("HOME", root.path());
  // Neither share nor share/deep exists yet, so setup has to create the parents as well as the
  // folder itself.
  ScopedEnv data("XDG_DATA_HOME", root / "share/deep");
  FakeBackend backend;
  auto app = make_app(backend);
  EXPECT_EQ(setup(*app, test_support::no_drive_roots()), std::nullopt);
  std::string dir = root / "share/deep/com.tavrunemanager.stock";
  struct stat st {};
  ASSERT_EQ(::stat(dir.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(std::filesystem::is_empty(dir));  // the setup step writes no file

  auto state = app->state().get<monitor::MonitorState>();
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->db_path, dir + "/ormatis.db");
  // The new folder holds no settings file, so these are the values the state starts with: service
  // off, port 8787 configured, and 0 as the current port while nothing runs.
  EXPECT_FALSE(state->config->value.enabled);
  EXPECT_EQ(state->config->value.port, 8787);
  EXPECT_EQ(state->config->value.pin, "");
  EXPECT_FALSE(state->runtime->value.running);
  EXPECT_EQ(state->current_port->value, 0);
}

TEST(SetupStep, ExistingFolderIsLeftAsItIs) {
  TempDir root;
  ScopedEnv home("HOME", root.path());
  ScopedEnv data("XDG_DATA_HOME", root.path());
  std::string dir = root / "com.tavrunemanager.stock";
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/ormatis.db") << "keep";
  FakeBackend backend;
  auto app = make_app(backend);
  EXPECT_EQ(setup(*app, test_support::no_drive_roots()), std::nullopt);
  std::ifstream in(dir + "/ormatis.db");
  std::string s;
  in >> s;
  EXPECT_EQ(s, "keep");
}

TEST(SetupStep, ExistingLooseFolderIsTightenedToOwnerOnly) {
  TempDir root;
  ScopedEnv home("HOME", root.path());
  ScopedEnv data("XDG_DATA_HOME", root.path());
  std::string dir = root / "com.tavrunemanager.stock";
  std::filesystem::create_directories(dir);
  // Set explicitly, because the mode that create_directories gives depends on the umask of whoever
  // runs the test.
  ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
  std::ofstream(dir + "/ormatis.db") << "keep";
  FakeBackend backend;
  auto app = make_app(backend);
  EXPECT_EQ(setup(*app, test_support::no_drive_roots()), std::nullopt);
  struct stat st {};
  ASSERT_EQ(::stat(dir.c_str(), &st), 0);
  // The wider mask also covers the setuid, setgid and sticky bits, so the mode has to be exactly
  // 0700.
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  EXPECT_EQ(std::filesystem::file_size(dir + "/ormatis.db"), 4u);
}

// With neither variable naming a folder, setup reports an error text instead of success.
TEST(SetupStep, WithoutAnyHomeThePathIsUnknown) {
  ScopedEnv home("HOME", "");
  ScopedEnv data("XDG_DATA_HOME", "");
  FakeBackend backend;
  auto app = make_app(backend);
  EXPECT_EQ(setup(*app, test_support::no_drive_roots()), std::string("unknown path"));
}

TEST(SetupStep, APlainFileOnThePathGivesTheSystemsOwnError) {
  // Wherever the file stands among the data folder's parents, creating the
  // folder fails with what mkdir says there, and the file is left as it was.
  for (const char* data_home : {"file", "file/sub", "file/sub/deeper"}) {
    SCOPED_TRACE(data_home);
    TempDir root;
    ScopedEnv home("HOME", root.path());
    ScopedEnv data("XDG_DATA_HOME", root / data_home);
    std::ofstream(root / "file") << "a plain file";
    FakeBackend backend;
    auto app = make_app(backend);
    EXPECT_EQ(setup(*app, test_support::no_drive_roots()), std::string("Not a directory (os error 20)"));
    std::ifstream in(root / "file");
    // Reads through stream buffer iterators because >> would stop at the first space of "a plain
    // file".
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "a plain file");
  }
}

// The file stands where the folder itself belongs, so the error is that the name exists, not that
// a parent is no directory. GoogleTest runs suites named DeathTest before the others, which
// matters because forking is unreliable once threads are running.
TEST(SetupStepDeathTest, APlainFileInPlaceOfTheFolderEndsTheProcess) {
  TempDir root;
  ScopedEnv home("HOME", root.path());
  ScopedEnv data("XDG_DATA_HOME", root.path());
  std::ofstream(root / "com.tavrunemanager.stock") << "not a folder";
  FakeBackend backend;
  auto app = make_app(backend);
  EXPECT_EQ(setup(*app, test_support::no_drive_roots()), std::string("File exists (os error 17)"));
  // The statement runs in a child process, so the exit with 101 does not end the test run. The
  // last argument is a pattern matched against stderr, hence the escaped parentheses.
  EXPECT_EXIT(app->on_ready(), ::testing::ExitedWithCode(101),
              "Failed to setup app: error encountered during setup hook: File exists \\(os error 17\\)");
}

TEST(SetupStep, StartsTheConsultationServerWhenTheSettingsSaySo) {
  TempDir root;
  ScopedEnv home("HOME", root.path());
  ScopedEnv data("XDG_DATA_HOME", root.path());
  std::string dir = root / "com.tavrunemanager.stock";
  std::filesystem::create_directories(dir);
  // A free port, found by binding port 0 and letting it go.
  int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  ::bind(probe, reinterpret_cast<sockaddr*>(&a), sizeof a);
  // getsockname reads this as the size of the buffer and writes back the size of the address, so
  // it must be set before the call.
  socklen_t len = sizeof a;
  ::getsockname(probe, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(probe);
  const int port = ntohs(a.sin_port);
  const std::string text = R"({"enabled":true,"port":)" + std::to_string(port) + R"(,"pin":"7"})";
  std::ofstream(dir + "/monitor-config.json") << text;
  FakeBackend backend;
  auto app = make_app(backend);
  // Taken right before setup, so that the difference afterwards holds the threads setup started
  // and not those that were already there.
  const auto before = test_support::thread_ids();
  EXPECT_EQ(setup(*app, test_support::no_drive_roots()), std::nullopt);
  const auto started = test_support::threads_added(before);
  auto state = app->state().get<monitor::MonitorState>();
  ASSERT_NE(state, nullptr);
  EXPECT_TRUE(monitor::monitor_is_running(*state));
  EXPECT_EQ(state->current_port->value, port);
  EXPECT_EQ(monitor::monitor_config_snapshot(*state).pin, "7");
  // At the end of the event loop the service's threads are ended; only the
  // USB watcher, which lives as long as the process, is left.
  teardown(*app);
  EXPECT_FALSE(monitor::monitor_is_running(*state));
  // With 4 workers, for example, 6 threads would have been started: the workers, the USB watcher
  // and one more that belongs to the service. After teardown only 1 of the 6 may remain.
  EXPECT_EQ(started.size(), state->server_settings.workers + 2);
  EXPECT_EQ(test_support::still_running(started).size(), 1u);
  std::ifstream in(dir + "/monitor-config.json");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);  // read, never rewritten
}

TEST(SetupStep, ASettingsFileThatIsNoObjectLeavesTheServiceOff) {
  TempDir root;
  ScopedEnv home("HOME", root.path());
  ScopedEnv data("XDG_DATA_HOME", root.path());
  std::string dir = root / "com.tavrunemanager.stock";
  std::filesystem::create_directories(dir);
  // The text names "pin" twice, and that is enough to turn the file down as a whole: enabled is
  // not followed and port 9 is not taken, so the configured port below is still 8787. Setup itself
  // succeeds all the same.
  std::ofstream(dir + "/monitor-config.json") << R"({"enabled":true,"port":9,"pin":"","pin":"x"})";
  FakeBackend backend;
  auto app = make_app(backend);
  EXPECT_EQ(setup(*app, test_support::no_drive_roots()), std::nullopt);
  auto state = app->state().get<monitor::MonitorState>();
  EXPECT_FALSE(monitor::monitor_is_running(*state));
  EXPECT_EQ(monitor::monitor_config_snapshot(*state).port, 8787);
}
