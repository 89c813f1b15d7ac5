#include "backup/backup_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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
