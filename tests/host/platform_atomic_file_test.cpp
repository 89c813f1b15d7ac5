// The atomic write: content and mode, and the temporaries a killed write
// leaves behind.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fake_backend.h"
#include "platform/atomic_file.h"

namespace {

using tavrune::platform::read_file;
using tavrune::platform::write_file_atomic;
using tavrune::test_support::TempDir;

std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

TEST(AtomicFile, WritesTheContentWithTheModeAndNothingElse) {
  TempDir dir;
  const std::string path = dir / "backup.json";
  ASSERT_EQ(write_file_atomic(path, "first", 0600), std::nullopt);
  ASSERT_EQ(write_file_atomic(path, "second", 0600), std::nullopt);
  EXPECT_EQ(read_file(path), "second");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"backup.json"});
}

TEST(AtomicFile, TheNextWriteRemovesOnlyItsTargetsStaleTemporaries) {
  TempDir dir;
  const std::string path = dir / "backup.json";
  const std::vector<std::string> stale = {"backup.json.tmp-a1B2c3", "backup.json.tmp-XXXXXX"};
  // Names that merely look alike, the temporaries of other targets, and
  // what is not a plain file stay.
  const std::vector<std::string> kept_files = {
      "backup.json.tmp-a1B2c",     // one character short
      "backup.json.tmp-a1B2c3d",   // one too many
      "backup.json.tmp-a1B2-3",    // not mkstemp's letters
      "backup.json.tmp-a1B2c3.x",  // something after it
      "xbackup.json.tmp-a1B2c3",   // another target
      "backup.jso.tmp-a1B2c3",     // another target
      "backup.json.tmp-a1B2c3.tmp-d4E5f6",
      "backup.json.old",
  };
  for (const auto& name : stale) std::ofstream(dir / name) << "half a backup";
  for (const auto& name : kept_files) std::ofstream(dir / name) << "keep";
  std::filesystem::create_directory(dir / "backup.json.tmp-dir123");
  std::filesystem::create_symlink(dir / "backup.json.old", dir / "backup.json.tmp-link12");
  // A temporary that a write in progress holds.
  std::ofstream(dir / "backup.json.tmp-busy12") << "being written";
  int busy = ::open((dir / "backup.json.tmp-busy12").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(busy, 0);
  ASSERT_EQ(::flock(busy, LOCK_EX), 0);

  ASSERT_EQ(write_file_atomic(path, "whole", 0600), std::nullopt);
  ::close(busy);

  std::vector<std::string> expected = kept_files;
  expected.insert(expected.end(),
                  {"backup.json", "backup.json.tmp-dir123", "backup.json.tmp-link12", "backup.json.tmp-busy12"});
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names_in(dir.path()), expected);
  EXPECT_EQ(read_file(path), "whole");
  EXPECT_EQ(read_file(dir / "backup.json.old"), "keep");
}

}  // namespace
