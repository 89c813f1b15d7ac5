#include "backup/backup_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using tavrune::backup::kMaxBackupFileBytes;
using tavrune::backup::read_backup_file;
using tavrune::backup::write_backup_file;

namespace {

class BackupFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/tavrune-backup-files-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    dir = name;
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string at(const std::string& name) const { return (dir / name).string(); }
  fs::path dir;
};

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string error_of(const tavrune::Result<std::string>& r) { return r.ok() ? "(no error)" : r.error(); }

}  // namespace

TEST_F(BackupFiles, ReadsRegularUtf8FilesOnly) {
  std::ofstream(at("ok.json")) << "{\"app\":\"tavrune-manager\",\"name\":\"Saïd\"}";
  auto ok = read_backup_file(at("ok.json"));
  ASSERT_TRUE(ok.ok());
  EXPECT_EQ(ok.value(), "{\"app\":\"tavrune-manager\",\"name\":\"Saïd\"}");

  EXPECT_EQ(error_of(read_backup_file(at("missing.json"))), "No such file or directory (os error 2)");
  EXPECT_EQ(error_of(read_backup_file(dir.string())), "Is a directory (os error 21)");
  std::ofstream(at("latin1.json"), std::ios::binary) << "caf\xe9";
  EXPECT_EQ(error_of(read_backup_file(at("latin1.json"))), "stream did not contain valid UTF-8");

  // A pipe with no writer would block a plain open and read for ever.
  ASSERT_EQ(::mkfifo(at("pipe.json").c_str(), 0600), 0);
  EXPECT_EQ(error_of(read_backup_file(at("pipe.json"))), "not a regular file");
  EXPECT_EQ(error_of(read_backup_file("/dev/zero")), "not a regular file");
}

TEST_F(BackupFiles, RefusesAFileOverTheCapBeforeReadingIt) {
  // Sparse: its size is over the cap without using the disk.
  {
    std::ofstream(at("big.json"));
    fs::resize_file(at("big.json"), kMaxBackupFileBytes + 1);
  }
  EXPECT_EQ(error_of(read_backup_file(at("big.json"))), "File too large (os error 27)");
  fs::resize_file(at("big.json"), 0);
  EXPECT_EQ(error_of(read_backup_file(at("big.json"))), "(no error)");
}

TEST_F(BackupFiles, WritesReplaceTheFileOwnerOnlyAndNeverMakeFolders) {
  std::ofstream(at("b.json")) << "old content, longer than the new one";
  ASSERT_TRUE(write_backup_file(at("b.json"), "new").ok());
  EXPECT_EQ(slurp(at("b.json")), "new");
  EXPECT_EQ(fs::status(at("b.json")).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

  auto missing = write_backup_file(at("no/such/folder/x.json"), "x");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "No such file or directory (os error 2)");
  EXPECT_FALSE(fs::exists(at("no")));
}

TEST_F(BackupFiles, AutosaveNamesEachFileByTheMillisecondAndCreatesMissingFolders) {
  auto written = tavrune::backup::write_autosave_backup("{}", at("a/b/c"), {});
  ASSERT_TRUE(written.ok()) << written.error();
  EXPECT_EQ(fs::path(written.value()).parent_path(), at("a/b/c"));
  EXPECT_TRUE(std::regex_match(fs::path(written.value()).filename().string(), std::regex(R"(autosave-\d{13}\.json)")));
  EXPECT_EQ(slurp(written.value()), "{}");
  EXPECT_EQ(fs::status(written.value()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(BackupFiles, AutosaveRefusesToCreateTheFolderOfAnUnmountedDrive) {
  // Two mount areas: the drive's folders under them are gone, as after the
  // drive was pulled out; creating them would fill the internal disk.
  fs::create_directories(at("media/user"));
  fs::create_directories(at("mnt"));
  fs::create_directories(at("home/user"));
  std::vector<std::string> areas{at("media"), at("mnt")};

  for (const std::string& gone :
       {at("media/user/KEY/Tavrune Manager Backup"), at("mnt/KEY"), at("mnt/KEY/"), at("media/user/../user/KEY/x")}) {
    auto r = tavrune::backup::write_autosave_backup("{}", gone, areas);
    EXPECT_EQ(error_of(r), "No such device (os error 19)") << gone;
  }
  EXPECT_FALSE(fs::exists(at("media/user/KEY")));
  EXPECT_FALSE(fs::exists(at("mnt/KEY")));

  // A link elsewhere that leads into an area is judged where it leads.
  fs::create_directory_symlink(at("media/user"), at("home/user/usb"));
  EXPECT_EQ(error_of(tavrune::backup::write_autosave_backup("{}", at("home/user/usb/KEY"), areas)),
            "No such device (os error 19)");

  // An existing folder in an area is written; missing folders elsewhere are created.
  EXPECT_TRUE(tavrune::backup::write_autosave_backup("{}", at("media/user"), areas).ok());
  EXPECT_TRUE(tavrune::backup::write_autosave_backup("{}", at("home/user/Backup"), areas).ok());
  // Without the areas the same folder is created like any other.
  EXPECT_TRUE(tavrune::backup::write_autosave_backup("{}", at("mnt/KEY"), {}).ok());
}

TEST_F(BackupFiles, AutosaveCreatesFoldersOnADriveMountedInsideAnArea) {
  // /dev/shm is a filesystem of its own inside /dev: a drive mounted in the area.
  struct stat area {
  }, shm{};
  if (::stat("/dev", &area) != 0 || ::stat("/dev/shm", &shm) != 0 || area.st_dev == shm.st_dev ||
      ::access("/dev/shm", W_OK) != 0)
    GTEST_SKIP() << "no separate writable /dev/shm";
  char name[] = "/dev/shm/tavrune-autosave-XXXXXX";
  ASSERT_NE(::mkdtemp(name), nullptr);
  std::string drive = name;
  auto r = tavrune::backup::write_autosave_backup("{}", drive + "/Tavrune Manager Backup", {"/dev"});
  EXPECT_TRUE(r.ok()) << error_of(r);
  fs::remove_all(drive);
}

// A folder that is not an absolute path counts as no folder chosen: the
// backup goes to the default folder, nothing is made beside the program's
// working folder, and the log says why.
TEST_F(BackupFiles, AutosaveTakesARelativeFolderAsNoFolderChosen) {
  const std::string home = at("home");
  fs::create_directories(home);
  struct Env {
    const char* name;
    bool had;
    std::string old;
    Env(const char* n, const std::string& value) : name(n), had(std::getenv(n) != nullptr) {
      if (had) old = std::getenv(n);
      ::setenv(n, value.c_str(), 1);
    }
    ~Env() {
      if (had) ::setenv(name, old.c_str(), 1);
      else ::unsetenv(name);
    }
  } env_home("HOME", home), env_config("XDG_CONFIG_HOME", at("config"));
  const fs::path old_cwd = fs::current_path();
  fs::create_directories(at("cwd"));
  fs::current_path(at("cwd"));
  const std::string default_folder = home + "/Documents/Tavrune Manager Backup";

  struct Case {
    const char* folder;
    bool logged;
  };
  const Case cases[] = {
      {"backups", true},   {"./backups", true}, {"../backups", true},
      {"~/backups", true}, {" /backups", true}, {"   ", false},  // blank: no folder chosen, nothing to say
  };
  for (const auto& c : cases) {
    ::testing::internal::CaptureStderr();
    auto written = tavrune::backup::write_autosave_backup("{}", std::string(c.folder), {});
    const std::string log = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(written.ok()) << c.folder << ": " << written.error();
    EXPECT_EQ(fs::path(written.value()).parent_path(), default_folder) << c.folder;
    if (c.logged) {
      EXPECT_EQ(log, std::string("[autosave] the folder \"") + c.folder +
                         "\" is not an absolute path: the default folder is used\n");
    } else {
      EXPECT_EQ(log, "") << c.folder;
    }
  }
  EXPECT_TRUE(fs::is_empty(at("cwd")));
  EXPECT_FALSE(fs::exists(at("backups")));

  fs::current_path(old_cwd);
}

// The temporaries that killed automatic backups left in the folder go with
// the next backup there; nothing else does.
TEST_F(BackupFiles, AutosaveClearsTheStaleTemporariesOfEarlierBackups) {
  const std::string folder = at("backups");
  fs::create_directories(folder);
  auto put = [&](const std::string& name) { std::ofstream(folder + "/" + name) << "partial"; };
  put("autosave-1765972800000.json.tmp-a1B2c3");  // killed mid-write
  put("autosave-1765972800001.json.tmp-zzzzzz");  // killed mid-write
  put("autosave-1765972800002.json");             // a finished backup
  put("notes.json.tmp-a1B2c3");                   // another program's temporary
  put("autosave-draft.json.tmp-a1B2c3");          // not a backup's name
  put("autosave-1765972800003.json.tmp-a1B2");    // not a temporary's name
  put("autosave-1765972800004.json.tmp-inuse1");  // a write still in progress
  const std::string victim = at("victim.json");
  std::ofstream(victim) << "precious";
  fs::create_symlink(victim, folder + "/autosave-1765972800005.json.tmp-link01");
  fs::create_directory(folder + "/autosave-1765972800006.json.tmp-dir001");

  const int in_progress = ::open((folder + "/autosave-1765972800004.json.tmp-inuse1").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(in_progress, 0);
  ASSERT_EQ(::flock(in_progress, LOCK_EX), 0);
  auto written = tavrune::backup::write_autosave_backup("{}", folder, {});
  ::close(in_progress);
  ASSERT_TRUE(written.ok()) << written.error();

  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(folder)) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  const std::vector<std::string> expected = {
      "autosave-1765972800002.json",
      "autosave-1765972800003.json.tmp-a1B2",
      "autosave-1765972800004.json.tmp-inuse1",
      "autosave-1765972800005.json.tmp-link01",
      "autosave-1765972800006.json.tmp-dir001",
      fs::path(written.value()).filename().string(),
      "autosave-draft.json.tmp-a1B2c3",
      "notes.json.tmp-a1B2c3",
  };
  std::vector<std::string> sorted_expected = expected;
  std::sort(sorted_expected.begin(), sorted_expected.end());
  EXPECT_EQ(left, sorted_expected);
  EXPECT_EQ(slurp(victim), "precious");
}
