/*
 * Sends host commands through a complete App, wired with the real setup step and invoke handler
 * but with a fake backend, and checks both the reply envelopes and the files left on disk. A test
 * creates a Host, which points the home, data and config folders at a fresh temporary folder
 * before the app is built, and then passes a command name and JSON text to Host::call. The call
 * goes through App::handle_call to the dispatcher, posted tasks are drained, and the envelope
 * comes back. As the environment belongs to the whole process, these tests cannot run side by side
 * in one process.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "config/app_config.h"
#include "fake_backend.h"
#include "lib/dispatcher.h"
#include "lib/setup.h"
#include "shell/app.h"
#include "shell/sql/sqlite.h"

using namespace tavrune;
using shell::Json;
using test_support::CallProbe;
using test_support::FakeBackend;
using test_support::ScopedEnv;
using test_support::TempDir;

namespace {

// Gives the bytes of a file without any conversion. A file that cannot be opened gives an empty
// string, so a comparison with expected content also fails when the file is missing.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The order of the members matters. home has to exist before the environment variables that take
// its path, and backend before the app that uses it. Destruction runs the other way: the app goes
// first, then the backend, then the old environment returns, and the folder is deleted last.
struct Host {
  TempDir home;
  ScopedEnv env_home{"HOME", home.path()};
  ScopedEnv env_data{"XDG_DATA_HOME", home / "data"};
  ScopedEnv env_config{"XDG_CONFIG_HOME", home / "config"};
  FakeBackend backend;
  std::unique_ptr<shell::App> app;

  Host() {
    shell::Builder b;
    b.setup([](shell::App& a) { return setup(a, test_support::no_drive_roots()); });
    b.invoke_handler([](shell::App& a, shell::Call& c) { return invoke_handler(a, c); });
    app = b.build(config::build_app_config(shell::embedded_assets()), backend);
    // Called by hand because FakeBackend::run, which would do it, is not used here.
    app->on_ready();
  }

  // The payload is JSON text, so a test can send precisely what a page would. Tasks that the
  // command posts run in drain(), on this thread, before the envelope is read. A command that has
  // still not replied by then gives a null envelope, which matches none of the expected replies.
  Json call(const std::string& name, const std::string& payload) {
    CallProbe p;
    app->handle_call(p.make(name, Json::parse(payload)));
    backend.drain();
    return *p.envelope;
  }
};

}  // namespace

TEST(Dispatcher, ArgumentRejectionsRunNoBody) {
  Host h;
  std::string target = h.home / "out.json";
  // The cases cover a missing key, a wrong type and a name that does not match exactly. Command
  // names are compared with letter case and without trimming: the name with a trailing space is
  // not found, and its error shows two spaces because the name is repeated unchanged.
  struct Case {
    const char* name;
    std::string payload;
    std::string error;
  } cases[] = {
      {"write_backup_file", R"({"path":")" + target + R"("})",
       "invalid args `content` for command `write_backup_file`: command write_backup_file missing required key "
       "content"},
      {"write_backup_file", R"({"content":"x","path":7})",
       "invalid args `path` for command `write_backup_file`: invalid type: integer `7`, expected a string"},
      {"read_backup_file", R"({})",
       "invalid args `path` for command `read_backup_file`: command read_backup_file missing required key path"},
      {"write_autosave_backup", R"({"folder":5,"content":"x"})",
       "invalid args `folder` for command `write_autosave_backup`: invalid type: integer `5`, expected a string"},
      {"write_autosave_backup", R"({"folder":"/tmp"})",
       "invalid args `content` for command `write_autosave_backup`: command write_autosave_backup missing required "
       "key content"},
      {"Write_backup_file", R"({})", "Command Write_backup_file not found"},
      {"write_backup_file ", R"({})", "Command write_backup_file  not found"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(h.call(c.name, c.payload), (Json{{"ok", false}, {"error", c.error}})) << c.name << " " << c.payload;
  }
  // The first case named this path and lacked only the content, so a body that ran too early would
  // have left the file here. The next check does the same for the default autosave folder.
  EXPECT_FALSE(std::filesystem::exists(target));
  EXPECT_FALSE(std::filesystem::exists(h.home / "Documents"));
}

TEST(Dispatcher, BackupFilesRoundTripAndKeepTheOldFileOnFailure) {
  Host h;
  std::string path = h.home / "ormatis-backup-20261217-101500.json";
  std::string content = R"({"app":"tavrune-manager","format":1,"data":{"clients":[{"name":"Saïd"}]}})";
  // Extra members, and members named like the host's own arguments, change nothing.
  Json w =
      h.call("write_backup_file", Json{{"path", path}, {"content", content}, {"app", 1}, {"mon", 2}, {"x", 3}}.dump());
  EXPECT_EQ(w, Json::parse(R"({"ok":true,"value":null})"));
  // The name with a non-ASCII letter comes back unchanged, so the text is stored and returned
  // without being re-encoded.
  EXPECT_EQ(h.call("read_backup_file", Json{{"path", path}}.dump()), (Json{{"ok", true}, {"value", content}}));

  // A write that cannot finish (the file size limit is hit half-way) leaves
  // the old file whole and no temporary file behind.
  {
    struct rlimit old_limit {};
    ::getrlimit(RLIMIT_FSIZE, &old_limit);
    // Going over the file size limit raises SIGXFSZ, whose default action ends the process. With
    // the signal ignored, the write fails with EFBIG instead, which is error 27 in the expected
    // text.
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old_limit;
    // Only the soft limit is lowered, so it can be raised again without privileges. With 16 bytes
    // allowed, the write of 4096 has to fail part-way.
    small.rlim_cur = 16;
    ::setrlimit(RLIMIT_FSIZE, &small);
    Json failed = h.call("write_backup_file", Json{{"path", path}, {"content", std::string(4096, 'z')}}.dump());
    ::setrlimit(RLIMIT_FSIZE, &old_limit);
    // The limit and the handler are both put back before the checks, because the limit covers the
    // whole process and would also cut short test output that goes to a file.
    std::signal(SIGXFSZ, old_handler);
    EXPECT_EQ(failed, (Json{{"ok", false}, {"error", "File too large (os error 27)"}}));
    EXPECT_EQ(slurp(path), content);
  }

  // The parent folder is not created for a path the user chose, unlike the autosave command, which
  // creates the folders it needs.
  EXPECT_EQ(h.call("write_backup_file", Json{{"path", h.home / "missing/x.json"}, {"content", "x"}}.dump()),
            (Json{{"ok", false}, {"error", "No such file or directory (os error 2)"}}));
  EXPECT_EQ(h.call("read_backup_file", Json{{"path", h.home / "nope.json"}}.dump()),
            (Json{{"ok", false}, {"error", "No such file or directory (os error 2)"}}));
  // The byte 0xE9 opens a three-byte sequence in UTF-8 and nothing follows it, so the text is
  // invalid. The read fails as a whole and does not replace the bad byte.
  std::ofstream(h.home / "latin1.json", std::ios::binary) << "caf\xe9";
  EXPECT_EQ(h.call("read_backup_file", Json{{"path", h.home / "latin1.json"}}.dump()),
            (Json{{"ok", false}, {"error", "stream did not contain valid UTF-8"}}));
  // A path that is a symbolic link writes the file it names; the link stays.
  std::filesystem::create_directories(h.home / "real");
  std::ofstream(h.home / "real/target.json") << "old";
  std::filesystem::create_symlink(h.home / "real/target.json", h.home / "link.json");
  EXPECT_EQ(h.call("write_backup_file", Json{{"path", h.home / "link.json"}, {"content", "new"}}.dump())["ok"], true);
  EXPECT_TRUE(std::filesystem::is_symlink(h.home / "link.json"));
  EXPECT_EQ(slurp(h.home / "real/target.json"), "new");
  // No temporary file is left behind by any of these.
  for (const auto& e : std::filesystem::directory_iterator(h.home.path())) {
    EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
  }
}

TEST(Dispatcher, AutosaveFolders) {
  Host h;
  // There is no user-dirs file in this config folder, so the documents folder falls back to
  // Documents under HOME.
  std::string def = h.home / "Documents/Tavrune Manager Backup";
  EXPECT_EQ(h.call("default_autosave_folder", "{}"), (Json{{"ok", true}, {"value", def}}));
  EXPECT_FALSE(std::filesystem::exists(def));  // only named, not created

  // A missing folder, a null one and a blank one all mean the default. The blank one holds a
  // space, a tab, a no-break space (U+00A0) and an ideographic space (U+3000), so trimming has to
  // know Unicode white space and not just ASCII.
  for (const char* folder_json :
       {R"({"content":"A"})", R"({"content":"A","folder":null})", R"({"content":"A","folder":" \t\u00a0\u3000"})"}) {
    Json r = h.call("write_autosave_backup", folder_json);
    ASSERT_EQ(r["ok"], true) << folder_json << r.dump();
    std::string p = r["value"];
    // Just the start and the end of the name are checked, as the part between them differs from
    // run to run.
    EXPECT_EQ(p.rfind(def + "/autosave-", 0), 0u) << p;
    EXPECT_EQ(p.substr(p.size() - 5), ".json");
    EXPECT_EQ(slurp(p), "A");
  }

  std::string custom = h.home / "usb/Tavrune Manager Backup/nested";
  Json r = h.call("write_autosave_backup", Json{{"content", "B"}, {"folder", custom}}.dump());
  ASSERT_EQ(r["ok"], true);
  // None of the three levels below home existed, so the command creates the whole chain of folders
  // and puts the file directly in the last one.
  EXPECT_EQ(std::filesystem::path(r["value"].get<std::string>()).parent_path(), custom);

  // A folder that cannot be created reports the system's text.
  std::ofstream(h.home / "plain") << "x";
  // "plain" is a regular file, so no folder can be made below it and the system answers ENOTDIR,
  // number 20.
  r = h.call("write_autosave_backup", Json{{"content", "B"}, {"folder", h.home / "plain/sub"}}.dump());
  EXPECT_EQ(r, (Json{{"ok", false}, {"error", "Not a directory (os error 20)"}}));
}

TEST(Dispatcher, EnsureSchemaIsACommandOfItsOwn) {
  Host h;
  // No database yet: success, and nothing is created.
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(h.call("ensure_schema_cmd", R"({"app":1,"mon":2})"), Json::parse(R"({"ok":true,"value":null})"));
  // Capturing starts after Host has run setup, so this covers the command alone: a missing
  // database is a normal state and is not logged.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(std::filesystem::exists(h.home / "data/com.tavrunemanager.stock/ormatis.db"));
  // Near misses of the name: another letter case, the name without its suffix, and a trailing
  // newline.
  for (const char* name : {"Ensure_schema_cmd", "ensure_schema", "ensure_schema_cmd\n"}) {
    EXPECT_EQ(h.call(name, "{}"), (Json{{"ok", false}, {"error", std::string("Command ") + name + " not found"}}));
  }
  ::unsetenv("XDG_DATA_HOME");
  ::unsetenv("HOME");
  // With neither variable set there is no data folder to look in, and the command reports that
  // instead of success. The ScopedEnv members put the old values back when the Host goes away.
  EXPECT_EQ(h.call("ensure_schema_cmd", "{}"), (Json{{"ok", false}, {"error", "unknown path"}}));
}

TEST(Dispatcher, DocumentsFollowsTheUserDirsFile) {
  Host h;
  std::filesystem::create_directories(h.home / "config");
  std::ofstream(h.home / "config/user-dirs.dirs") << "# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Mes documents\"\n";
  // $HOME inside the quoted value is expanded and the space is kept. The folder itself does not
  // exist, so the name is taken from the file without a look at the disk.
  EXPECT_EQ(h.call("default_autosave_folder", "{}")["value"], h.home / "Mes documents/Tavrune Manager Backup");
  ::unsetenv("HOME");
  // XDG_CONFIG_HOME still leads to the file, but its value starts with $HOME, which now has
  // nothing to stand for.
  EXPECT_EQ(h.call("default_autosave_folder", "{}"), (Json{{"ok", false}, {"error", "unknown path"}}));
}

TEST(Dispatcher, ConsultationCommands) {
  Host h;
  // The arguments are checked in the order enabled, port, pin, keep_pin, and the first bad one is
  // reported. The first case also has a port out of range and no pin, yet its error names enabled.
  // A u16 ends at 65535, so 70000 is an invalid value and not an invalid type.
  struct Case {
    const char* name;
    std::string payload;
    std::string error;
  } refused[] = {
      {"monitor_save", R"({"enabled":"true","port":70000})",
       "invalid args `enabled` for command `monitor_save`: invalid type: string \"true\", expected a boolean"},
      {"monitor_save", R"({"enabled":true,"port":70000,"pin":""})",
       "invalid args `port` for command `monitor_save`: invalid value: integer `70000`, expected u16"},
      {"monitor_save", R"({"enabled":false,"port":1})",
       "invalid args `pin` for command `monitor_save`: command monitor_save missing required key pin"},
      {"monitor_save", R"({"enabled":false,"port":1,"pin":"","keep_pin":"yes"})",
       "invalid args `keep_pin` for command `monitor_save`: invalid type: string \"yes\", expected a boolean"},
      {"Monitor_get_status", "{}", "Command Monitor_get_status not found"},
  };
  for (const auto& c : refused) {
    EXPECT_EQ(h.call(c.name, c.payload), Json({{"ok", false}, {"error", c.error}})) << c.payload;
  }
  const std::string file = h.home / "data/com.tavrunemanager.stock/monitor-config.json";
  EXPECT_FALSE(std::filesystem::exists(file));

  // Port 0 is replaced by 8787 in both the reply and the saved file, and a null keep_pin counts as
  // absent. As enabled is false, the reply shows running as false.
  Json saved = h.call("monitor_save", R"({"enabled":false,"port":0,"pin":"4321","keep_pin":null,"mon":1})");
  ASSERT_EQ(saved["ok"], true) << saved.dump();
  const std::string prefix = R"({"running":false,"enabled":false,"port":8787,"pin_set":true,"url":"http://)";
  EXPECT_EQ(saved["value"].dump().substr(0, prefix.size()), prefix);
  EXPECT_EQ(slurp(file), R"({"enabled":false,"port":8787,"pin":"4321"})");
  // An empty pin with keep_pin true keeps the stored one, so the page can save other settings
  // without knowing the PIN.
  EXPECT_EQ(h.call("monitor_save", R"({"enabled":false,"port":8787,"pin":"","keep_pin":true})")["value"]["pin_set"],
            true);
  Json status = h.call("monitor_get_status", "{}");
  EXPECT_EQ(status["value"]["pin_set"], true);
  EXPECT_EQ(status["value"]["port"], 8787);
  EXPECT_FALSE(status["value"].dump().find("4321") != std::string::npos);  // no command returns the PIN
  // The payload is an array here: a command without arguments does not insist on an object.
  Json ip = h.call("monitor_lan_ip", "[]");
  ASSERT_TRUE(ip["value"].is_string());
  EXPECT_EQ(status["value"]["url"], "http://" + ip["value"].get<std::string>() + ":8787");
}

TEST(Dispatcher, ExportBackupFileReadsTheShopDatabase) {
  Host h;
  std::string out = h.home / "export.json";
  Json args = {{"path", out},
               {"app", "tavrune-manager"},
               {"format", 1},
               {"exportedAt", "2026-12-17T10:15:00.000Z"},
               {"tables", {"clients"}}};
  // No shop database yet: an error, no file.
  Json missing = h.call("export_backup_file", args.dump());
  EXPECT_EQ(missing["ok"], false);
  EXPECT_FALSE(std::filesystem::exists(out));

  std::filesystem::create_directories(h.home / "data/com.tavrunemanager.stock");
  {
    // SQLite creates the file but not its folder, so the folder is made first. The inner block
    // ends the life of this handle before the export opens the same database.
    auto db = shell::sql::Database::open(h.home / "data/com.tavrunemanager.stock/ormatis.db",
                                         SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    ASSERT_TRUE(db.ok());
    ASSERT_EQ(
        db->exec("CREATE TABLE clients (id INTEGER PRIMARY KEY, name TEXT); INSERT INTO clients VALUES (7, 'Saïd')"),
        std::nullopt);
  }
  EXPECT_EQ(h.call("export_backup_file", args.dump()), Json::parse(R"({"ok":true,"value":null})"));
  // The listed tables turn into members of "data", each an array of rows with the column names as
  // keys. The integer stays a number, and the layout is compared byte for byte, with two spaces
  // per level.
  EXPECT_EQ(
      slurp(out),
      "{\n  \"app\": \"tavrune-manager\",\n  \"format\": 1,\n  \"exportedAt\": \"2026-12-17T10:15:00.000Z\",\n"
      "  \"data\": {\n    \"clients\": [\n      {\n        \"id\": 7,\n        \"name\": \"Saïd\"\n      }\n    ]\n"
      "  }\n}");

  // "clients" is a plain string and fails as the list itself, while {1} becomes the JSON array
  // [1], which passes as a list and fails on its element.
  struct Case {
    const char* key;
    Json value;
    std::string error;
  } cases[] = {
      {"tables", "clients",
       "invalid args `tables` for command `export_backup_file`: invalid type: string \"clients\", "
       "expected a sequence"},
      {"tables",
       {1},
       "invalid args `tables` for command `export_backup_file`: invalid type: integer `1`, expected a "
       "string"},
      {"format", "1",
       "invalid args `format` for command `export_backup_file`: invalid type: string \"1\", expected "
       "a number"},
      {"path", nullptr, "invalid args `path` for command `export_backup_file`: invalid type: null, expected a string"},
  };
  for (const auto& c : cases) {
    Json bad = args;
    // Set before the key under test, so that the case for path can overwrite it with null. In the
    // other cases it names a file that must not appear.
    bad["path"] = h.home / "bad.json";
    bad[c.key] = c.value;
    EXPECT_EQ(h.call("export_backup_file", bad.dump()), (Json{{"ok", false}, {"error", c.error}})) << c.key;
  }
  EXPECT_FALSE(std::filesystem::exists(h.home / "bad.json"));
}
