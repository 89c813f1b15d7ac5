/*
 * Checks how the backup code lists, watches and prepares USB drives, mostly against a system faked
 * in a temporary folder. FakeSystem writes the mountinfo, sysfs, udev and /dev/disk inputs and
 * passes their locations as ProbeRoots, while its mount points are real folders, so the write
 * probe and folder creation act on real files. A typical test declares devices, mounts them, calls
 * a backup function and compares JSON or error text exactly. One test drives the same functions
 * through the app's dispatcher and a fake backend. The LoopStick tests need a FAT image on a loop
 * device and skip themselves where that can't be set up.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "backup/usb_drives.h"
#include "config/app_config.h"
#include "fake_backend.h"
#include "lib/dispatcher.h"
#include "lib/setup.h"
#include "shell/app.h"

using namespace tavrune;
using backup::UsbDrive;
using test_support::CallProbe;
using test_support::FakeBackend;
using test_support::ScopedEnv;
using test_support::TempDir;
namespace fs = std::filesystem;

namespace {

// Parent folders come first because ofstream doesn't create them. Existing content is replaced,
// and the temporary stream closes at the end of its statement, so the text can be read back as
// soon as this returns.
void write_file(const std::string& path, const std::string& content) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

// A file that can't be opened reads as an empty string, just like an empty file.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A system in a temporary folder: mountinfo, sysfs block devices with their
// "removable" flag, udev records, /dev/disk links and real mount-point folders.
struct FakeSystem {
  // Must stay ahead of `roots`, whose initializer builds its paths from it; members are
  // initialized in declaration order.
  TempDir dir;
  backup::ProbeRoots roots{dir / "mountinfo", dir / "sys", dir / "udev", dir / "disk"};
  // Text of all mounts so far. mount() appends to it and rewrites the whole file, so simulating an
  // unplugged drive takes both clearing this and writing the file again.
  std::string mountinfo;
  // Mount ID for the first field of the next line, raised on each mount so that no two lines share
  // one.
  int next_id = 100;

  FakeSystem() { write_file(roots.mountinfo, ""); }

  // A disk with one partition: <disk>/removable, <disk>/<part>/partition and
  // sys/dev/block/<dev> leading to the partition.
  void partition(const std::string& dev, const std::string& disk, const std::string& part, bool removable) {
    // The removable flag belongs to the disk, not the partition, so the code under test has to
    // step up a level. For "8:17", "sdz", "sdz1", the link sys/dev/block/8:17 leads to
    // sys/devices/fake/sdz/sdz1, and the flag is in sdz.
    std::string disk_dir = dir / ("sys/devices/fake/" + disk);
    write_file(disk_dir + "/removable", removable ? "1\n" : "0\n");
    write_file(disk_dir + "/" + part + "/partition", "1\n");
    fs::create_directories(roots.sys + "/dev/block");
    // Throws if the link already exists, so a device number can be declared only once per
    // FakeSystem.
    fs::create_directory_symlink(disk_dir + "/" + part, roots.sys + "/dev/block/" + dev);
  }
  // Writes the record under udev's name for a block device, "b" plus its number, such as
  // udev/b8:17. The label, UUID and type are the E: properties; the S: and G: lines are other
  // record types that a reader has to pass over.
  void udev(const std::string& dev, const std::string& label, const std::string& uuid, const std::string& type) {
    write_file(roots.udev + "/b" + dev, "S:disk/by-uuid/" + uuid + "\nE:ID_FS_LABEL=" + label +
                                            "\nE:ID_FS_UUID=" + uuid + "\nE:ID_FS_TYPE=" + type + "\nG:systemd\n");
  }
  // A mount point folder under mnt/ and its mountinfo line (`escaped` is how
  // mountinfo spells the folder's name).
  std::string mount(const std::string& dev, const std::string& source, const std::string& name,
                    const std::string& options = "rw,nosuid,nodev", const std::string& root = "/",
                    const std::string& type = "vfat", std::string escaped = "") {
    // The folder gets the plain name, and this path is returned without a trailing slash; listed
    // drives carry one, so expectations add "/".
    std::string point = dir / ("mnt/" + name);
    fs::create_directories(point);
    if (escaped.empty()) escaped = name;
    // Gives, for example, `100 25 8:17 / <dir>/mnt/BACKUP rw,nosuid,nodev shared:1 - vfat
    // /dev/sdz1 rw,fmask=0022`. `options` fills only the per-mount field before the dash. The
    // superblock options at the end stay rw, so a read-only mount shows only in the earlier field.
    mountinfo += std::to_string(next_id++) + " 25 " + dev + " " + root + " " + dir.path() + "/mnt/" + escaped + " " +
                 options + " shared:1 - " + type + " " + source + " rw,fmask=0022\n";
    write_file(roots.mountinfo, mountinfo);
    return point;
  }
};

// One JSON object per line in list order, so a single string comparison covers the number of
// drives, their order and all the fields that are serialized.
std::string dump(const std::vector<UsbDrive>& drives) {
  std::string out;
  for (const auto& d : drives) out += backup::to_json(d).dump() + "\n";
  return out;
}

}  // namespace

TEST(UsbDrives, FatStickIsListedWithItsLabelSerialAndNoTestFileLeft) {
  FakeSystem sys;
  sys.partition("8:17", "sdz", "sdz1", true);
  sys.udev("8:17", "BACKUP", "1A2B-3C4D", "vfat");
  std::string mnt = sys.mount("8:17", "/dev/sdz1", "BACKUP");
  auto drives = backup::usb_list_drives(sys.roots);
  // The "\n" is a separate ordinary literal because a raw string would keep the backslash and the
  // n as two characters.
  EXPECT_EQ(dump(drives), R"({"path":")" + mnt +
                              R"(/","label":"BACKUP","volume_id":"1A2B3C4D","writable":true})"
                              "\n");
  EXPECT_FALSE(fs::exists(mnt + "/" + backup::kWriteTestName));
  // Also catches a leftover under some other name than kWriteTestName.
  EXPECT_TRUE(fs::is_empty(mnt));
}

TEST(UsbDrives, OnlyWholeRemovableDeviceMountsAreListedSortedAndFirstMountWins) {
  FakeSystem sys;
  sys.partition("8:1", "sda", "sda1", false);  // a fixed disk
  sys.mount("8:1", "/dev/sda1", "fixed");
  sys.partition("8:33", "sdy", "sdy1", true);
  sys.udev("8:33", "TWICE", "AAAA-0001", "vfat");
  std::string first = sys.mount("8:33", "/dev/sdy1", "z-first");
  // "a-second" sorts before "z-first", so finding only z-first in the result shows that mountinfo
  // order picks the mount, not the sorted path.
  sys.mount("8:33", "/dev/sdy1", "a-second");             // same device again
  sys.mount("8:33", "/dev/sdy1", "bind", "rw", "/sub");   // a folder of it, bound elsewhere
  // Its root is "/", so the bind-mount rule can't be what excludes it; device 0:50 simply has no
  // sysfs entry here.
  sys.mount("0:50", "tmpfs", "tmp", "rw", "/", "tmpfs");  // not a block device
  sys.partition("8:49", "sdx", "sdx1", true);
  sys.udev("8:49", "MY STICK", "BBBB-0002", "vfat");
  // mountinfo writes a space as octal \040. The folder on disk has the real space, and the listed
  // path must be decoded to match it.
  std::string spaced = sys.mount("8:49", "/dev/sdx1", "my stick", "rw", "/", "vfat", "my\\040stick");
  // A whole disk without partitions, known only through /dev/disk links.
  std::string disk_dir = sys.dir / "sys/devices/fake/sdw";
  // With no partition level, the flag sits directly in the folder that the 8:64 link leads to.
  write_file(disk_dir + "/removable", "1\n");
  fs::create_directory_symlink(disk_dir, sys.roots.sys + "/dev/block/8:64");
  fs::create_directories(sys.roots.dev_disk + "/by-uuid");
  fs::create_directories(sys.roots.dev_disk + "/by-label");
  fs::create_symlink("../../sdw", sys.roots.dev_disk + "/by-uuid/0123456789abcdef");
  // A decoy for another device: its UUID must not end up on sdw.
  fs::create_symlink("../../sdv", sys.roots.dev_disk + "/by-uuid/FFFF-FFFF");
  // The link name holds the literal text \x20, the udev escape for a space, which has to come back
  // as "DATA DISK".
  fs::create_symlink("../../sdw", sys.roots.dev_disk + "/by-label/DATA\\x20DISK");
  std::string linked = sys.mount("8:64", "/dev/sdw", "linked", "rw", "/", "ntfs3");

  auto drives = backup::usb_list_drives(sys.roots);
  // Sorted by path: linked, "my stick", z-first. The NTFS UUID 0123456789abcdef is cut to its last
  // eight digits in upper case, 89ABCDEF.
  EXPECT_EQ(dump(drives), R"({"path":")" + linked +
                              R"(/","label":"DATA DISK","volume_id":"89ABCDEF","writable":true})"
                              "\n"
                              R"({"path":")" +
                              spaced +
                              R"(/","label":"MY STICK","volume_id":"BBBB0002","writable":true})"
                              "\n"
                              R"({"path":")" +
                              first +
                              R"(/","label":"TWICE","volume_id":"AAAA0001","writable":true})"
                              "\n");
}

TEST(UsbDrives, ReadOnlyMountsAndBlockedTestNamesAreNotWritableAndKeepTheirContent) {
  FakeSystem sys;
  sys.partition("8:17", "sdz", "sdz1", true);
  std::string ro = sys.mount("8:17", "/dev/sdz1", "ro", "ro,nosuid");
  sys.partition("8:33", "sdy", "sdy1", true);
  std::string dir_in_way = sys.mount("8:33", "/dev/sdy1", "dir");
  // A folder already holds the test file's name, so the probe can't create its file there and must
  // not remove the folder either.
  fs::create_directory(dir_in_way + "/" + backup::kWriteTestName);
  sys.partition("8:49", "sdx", "sdx1", true);
  std::string planted = sys.mount("8:49", "/dev/sdx1", "link");
  std::string victim = sys.dir / "victim.txt";
  write_file(victim, "precious");
  // A probe that followed this link would write to or truncate a file outside the drive; the
  // checks below make sure that both the target and the link survive.
  fs::create_symlink(victim, planted + "/" + backup::kWriteTestName);

  auto drives = backup::usb_list_drives(sys.roots);
  // ASSERT rather than EXPECT, since drives[0] is indexed below. Sorted by path, that entry is the
  // "dir" mount.
  ASSERT_EQ(drives.size(), 3u);
  for (const auto& d : drives) EXPECT_FALSE(d.writable) << d.path;
  EXPECT_EQ(drives[0].label, "");  // nothing says what the volume is called
  EXPECT_EQ(drives[0].volume_id, "");
  EXPECT_TRUE(fs::is_empty(ro));
  EXPECT_TRUE(fs::is_directory(dir_in_way + "/" + backup::kWriteTestName));
  EXPECT_EQ(read_file(victim), "precious");
  EXPECT_TRUE(fs::is_symlink(planted + "/" + backup::kWriteTestName));
}

TEST(UsbDrives, NothingReadableGivesAnEmptyList) {
  backup::ProbeRoots nowhere = test_support::no_drive_roots();
  EXPECT_TRUE(backup::usb_list_drives(nowhere).empty());
  FakeSystem sys;
  // The mount line is well formed, but without a sysfs entry for 8:17 nothing shows the device to
  // be removable, so it is left out.
  sys.mount("8:17", "/dev/sdz1", "no-sysfs-entry");
  EXPECT_TRUE(backup::usb_list_drives(sys.roots).empty());
}

// The FAT types need all eight digits and lose the hyphen, NTFS keeps the last eight digits, and
// the ext4 row keeps the first eight. Results are upper case. A UUID that is too short or has
// non-hex digits gives an empty ID instead of a partial one: "1A2B-3C4" is one digit short.
TEST(UsbDrives, VolumeIdFromTheFilesystemUuid) {
  struct Case {
    const char* type;
    const char* uuid;
    const char* id;
  } cases[] = {
      {"vfat", "1A2B-3C4D", "1A2B3C4D"},
      {"vfat", "0000-0ABC", "00000ABC"},
      {"exfat", "1a2b-3c4d", "1A2B3C4D"},
      {"ntfs", "0123456789ABCDEF", "89ABCDEF"},
      {"ext4", "3e6be9de-8139-11d1-9106-a43f08d823a6", "3E6BE9DE"},
      {"vfat", "1A2B-3C4", ""},
      {"vfat", "", ""},
      {"ext4", "zz6be9de-8139", ""},
      {"btrfs", "short", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(backup::volume_id_from_uuid(c.type, c.uuid), c.id) << c.type << " " << c.uuid;
}

TEST(UsbDrives, AnnounceGivesOnlyDrivesAbsentAtThePreviousLook) {
  UsbDrive a{"/media/A/", "A", "", true}, b{"/media/B/", "B", "", true};
  // announce() updates this set on each call, so the four calls below form one sequence and their
  // order matters.
  std::set<std::string> seen;
  auto paths = [](const std::vector<UsbDrive>& ds) {
    std::string s;
    for (const auto& d : ds) s += d.path + ";";
    return s;
  };
  EXPECT_EQ(paths(backup::announce(seen, {a})), "/media/A/;");
  EXPECT_EQ(paths(backup::announce(seen, {a, b})), "/media/B/;");
  // Nothing new arrives, but this look also drops A from `seen`. That is why A is announced again
  // when it returns in the next call.
  EXPECT_EQ(paths(backup::announce(seen, {b})), "");
  EXPECT_EQ(paths(backup::announce(seen, {a, b})), "/media/A/;");
}

TEST(UsbDrives, WatcherAnnouncesDrivesAsTheyArrive) {
  FakeSystem sys;
  sys.partition("8:17", "sdz", "sdz1", true);
  std::string a = sys.mount("8:17", "/dev/sdz1", "A");
  std::vector<std::string> emitted;
  int looks = 0;
  backup::usb_watch(
      sys.roots, [&](const UsbDrive& d) { emitted.push_back(d.path); },
      [&] {
        // This callback decides whether the watch goes on. The second call plugs in B and returns
        // true, so another look follows that can find it; the third returns false and ends the
        // watch.
        ++looks;
        if (looks == 2) {
          sys.partition("8:33", "sdy", "sdy1", true);
          sys.mount("8:33", "/dev/sdy1", "B");
        }
        return looks < 3;
      });
  // A stays mounted through the later looks yet appears once, because only arrivals are emitted.
  EXPECT_EQ(emitted, (std::vector<std::string>{a + "/", sys.dir / "mnt/B/"}));
}

TEST(UsbDrives, PrepareFolderMakesOnlyTheBackupFolderOnTheDrive) {
  TempDir dir;
  std::string drive = dir / "stick/";
  // The backup folder exists beforehand, which must count as success so that preparing the same
  // drive again works. This function takes any folder as a drive root; the check against the drive
  // list is made by usb_prepare_listed_folder.
  fs::create_directories(drive + "Tavrune Manager Backup");
  auto made = backup::usb_prepare_folder(drive);
  ASSERT_TRUE(made.ok()) << made.error();
  EXPECT_EQ(*made, drive + "Tavrune Manager Backup");

  std::string fresh = dir / "fresh";  // a root given without its slash
  fs::create_directories(fresh);
  made = backup::usb_prepare_folder(fresh);
  ASSERT_TRUE(made.ok()) << made.error();
  EXPECT_TRUE(fs::is_directory(fresh + "/Tavrune Manager Backup"));

  write_file(dir / "file", "x");
  // The "drive" is a plain file, so the error is ENOTDIR (20). Error text has the form "<folder>:
  // <message> (os error <number>)".
  EXPECT_EQ(backup::usb_prepare_folder(dir / "file/").error(),
            dir / "file/Tavrune Manager Backup: Not a directory (os error 20)");

  // Only the last folder may be created. A missing drive root is an error (ENOENT, 2), and the
  // check after this makes sure the root wasn't made along the way.
  EXPECT_EQ(backup::usb_prepare_folder(dir / "gone/").error(),
            dir / "gone/Tavrune Manager Backup: No such file or directory (os error 2)");
  EXPECT_FALSE(fs::exists(dir / "gone"));

  std::string blocked = dir / "blocked/";  // a plain file where the folder goes
  write_file(blocked + "Tavrune Manager Backup", "x");
  EXPECT_EQ(backup::usb_prepare_folder(blocked).error(),
            blocked + "Tavrune Manager Backup: Too many levels of symbolic links (os error 40)");

  std::string planted = dir / "planted/";
  fs::create_directories(planted);
  fs::create_directories(dir / "elsewhere");
  // The link leads to a perfectly usable folder, but accepting it would put the backup somewhere
  // other than the drive, so it is refused with ELOOP (40).
  fs::create_directory_symlink(dir / "elsewhere", planted + "Tavrune Manager Backup");
  EXPECT_EQ(backup::usb_prepare_folder(planted).error(),
            planted + "Tavrune Manager Backup: Too many levels of symbolic links (os error 40)");
}

// The folder is made only at the root of a drive listed now, named as the
// list names it; any other folder is refused and nothing is created.
TEST(UsbDrives, PrepareFolderAcceptsOnlyTheRootOfADriveListedNow) {
  FakeSystem sys;
  sys.partition("8:17", "sdz", "sdz1", true);
  sys.udev("8:17", "BACKUP", "1A2B-3C4D", "vfat");
  const std::string stick = sys.mount("8:17", "/dev/sdz1", "BACKUP");
  sys.partition("8:1", "sda", "sda1", false);
  // Mounted just like the stick, so only its removable flag of 0 keeps it off the list.
  const std::string fixed = sys.mount("8:1", "/dev/sda1", "fixed");
  fs::create_directories(stick + "/sub");
  const std::string elsewhere = sys.dir / "home";
  fs::create_directories(elsewhere);
  const std::string kNoDevice = ": No such device (os error 19)";

  struct Case {
    const char* what;
    std::string drive;
    bool ok;
  };
  // The drive is matched by its spelling: a missing final slash is tolerated, but a path through
  // ".." is refused although it resolves to the same root.
  const Case cases[] = {
      {"the listed root", stick + "/", true},
      {"the listed root without its slash", stick, true},
      {"the root reached through ..", stick + "/../BACKUP/", false},
      {"a folder of the drive", stick + "/sub/", false},
      {"a fixed disk", fixed + "/", false},
      {"a folder that is no drive", elsewhere + "/", false},
      {"the parent of the drives", sys.dir / "mnt/", false},
      {"nothing", "", false},
  };
  for (const auto& c : cases) {
    auto made = backup::usb_prepare_listed_folder(c.drive, sys.roots);
    // Rebuilds the path expected in the result or the error, adding a slash only where one is
    // missing. The empty drive becomes "/", so its error starts with "/Tavrune Manager Backup".
    std::string folder = c.drive.empty() || c.drive.back() != '/' ? c.drive + "/" : c.drive;
    folder += "Tavrune Manager Backup";
    if (c.ok) {
      ASSERT_TRUE(made.ok()) << c.what << ": " << made.error();
      EXPECT_EQ(*made, folder) << c.what;
    } else {
      ASSERT_FALSE(made.ok()) << c.what;
      EXPECT_EQ(made.error(), folder + kNoDevice) << c.what;
    }
  }
  EXPECT_TRUE(fs::is_directory(stick + "/Tavrune Manager Backup"));
  // An error alone doesn't prove that nothing was made first, so the refused locations are checked
  // on disk too.
  EXPECT_FALSE(fs::exists(stick + "/sub/Tavrune Manager Backup"));
  EXPECT_FALSE(fs::exists(fixed + "/Tavrune Manager Backup"));
  EXPECT_FALSE(fs::exists(elsewhere + "/Tavrune Manager Backup"));
  EXPECT_FALSE(fs::exists(sys.dir / "mnt/Tavrune Manager Backup"));

  // Pulled out: the drive is no longer listed, even though its folder stays.
  sys.mountinfo.clear();
  // Clearing the string has no effect on the probe until the file is rewritten.
  write_file(sys.roots.mountinfo, "");
  EXPECT_EQ(backup::usb_prepare_listed_folder(stick + "/", sys.roots).error(),
            stick + "/Tavrune Manager Backup" + kNoDevice);
}

TEST(UsbDrives, CommandsAnswerThroughTheDispatcherAndTheWatcherEmitsToThePage) {
  FakeSystem sys;
  sys.partition("8:17", "sdz", "sdz1", true);
  sys.udev("8:17", "BACKUP", "1A2B-3C4D", "vfat");
  std::string mnt = sys.mount("8:17", "/dev/sdz1", "BACKUP");
  TempDir home;
  // These redirect the app's home, data and config folders into the temporary one. They must be
  // set before the app is built and stay in scope until the test ends.
  ScopedEnv env_home("HOME", home.path());
  ScopedEnv env_data("XDG_DATA_HOME", home / "data");
  ScopedEnv env_config("XDG_CONFIG_HOME", home / "config");
  FakeBackend backend;
  auto roots = sys.roots;
  shell::Builder b;
  // Setup receives the fake roots, so the watcher and the commands probe the fake system instead
  // of the host's drives.
  b.setup([roots](shell::App& a) { return setup(a, roots); });
  b.invoke_handler([](shell::App& a, shell::Call& c) { return invoke_handler(a, c); });
  auto app = b.build(config::build_app_config(shell::embedded_assets()), backend);
  // Registered before on_ready() so that the page is already listening when the first drive is
  // announced.
  app->listeners().add("main", "usb-detected", 1);
  app->on_ready();

  std::string expected = R"({"path":")" + mnt + R"(/","label":"BACKUP","volume_id":"1A2B3C4D","writable":true})";
  // The event arrives asynchronously, so the loop polls and drains the backend. The deadline turns
  // a missing event into a failed assertion instead of a hang.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (backend.events.empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    backend.drain();
  }
  ASSERT_EQ(backend.events.size(), 1u);
  EXPECT_EQ(backend.events[0].second["event"], "usb-detected");
  EXPECT_EQ(backend.events[0].second["payload"].dump(), expected);

  // Sends one command as the page would. The backend is drained before the envelope is read, so an
  // answer queued there has been delivered by then.
  auto call = [&](const std::string& name, shell::Json payload) {
    CallProbe p;
    app->handle_call(p.make(name, std::move(payload)));
    backend.drain();
    return *p.envelope;
  };
  // The unknown key "extra" must be ignored, not rejected.
  EXPECT_EQ(call("usb_list_drives", {{"extra", 1}}).dump(), R"({"ok":true,"value":[)" + expected + "]}");
  EXPECT_EQ(call("usb_prepare_folder", {{"drive", mnt + "/"}}).dump(),
            R"({"ok":true,"value":")" + mnt + R"(/Tavrune Manager Backup"})");
  // The home folder exists but isn't a listed drive, so the command goes through the listed-root
  // check. The raw string needs the delimiter x because its text contains `)"`, which would
  // otherwise end it early.
  EXPECT_EQ(call("usb_prepare_folder", {{"drive", home.path() + "/"}}).dump(),
            R"({"ok":false,"error":")" + home.path() + R"x(/Tavrune Manager Backup: No such device (os error 19)"})x");
  EXPECT_EQ(
      call("usb_prepare_folder", shell::Json::object())["error"],
      "invalid args `drive` for command `usb_prepare_folder`: command usb_prepare_folder missing required key drive");
}

// A real FAT filesystem on a loop device, when this machine lets the test
// mount one (root, loop devices, vfat). The system's own mountinfo is read;
// the fake sysfs marks the loop device removable (loop devices report 0) and
// with no udev record or /dev/disk link the label comes from libblkid.
class LoopStick : public ::testing::Test {
 protected:
  TempDir dir;
  std::string image = dir / "stick.img";
  std::string mnt = dir / "mnt";
  // Stays empty until an image is attached; TearDown() uses this and `mounted` to undo only what
  // was done.
  std::string loop;
  bool mounted = false;

  // Returns the raw status from system(), so callers compare it only with 0. Output is dropped to
  // keep the test log readable.
  static int sh(const std::string& cmd) { return std::system((cmd + " >/dev/null 2>&1").c_str()); }
  // Captures standard output only; a command that needs its error text has to redirect it with
  // 2>&1.
  static std::string sh_out(const std::string& cmd) {
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
      char buf[256];
      while (std::fgets(buf, sizeof buf, p)) out += buf;
      ::pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    // Trailing newlines are already trimmed; the inner ones become spaces so that a message fits
    // on one line of the skip reason.
    for (char& c : out) c = c == '\n' ? ' ' : c;
    return out;
  }

  // Empty when the stick is mounted, else why not.
  // Empty when the image is formatted and on a loop device, else why not.
  std::string attach_image() {
    if (::geteuid() != 0) return "loop devices need root";
    if (sh("command -v mkfs.vfat") != 0) return "mkfs.vfat (dosfstools) is not installed";
    if (sh("truncate -s 8M '" + image + "'") != 0) return "cannot make the image file";
    // Sets the label and the serial number that the tests expect back from the listing.
    if (sh("mkfs.vfat -n BACKUP -i 1A2B3C4D '" + image + "'") != 0) return "mkfs.vfat failed";
    loop = sh_out("losetup --find --show '" + image + "' 2>/dev/null");
    // rfind with position 0 is a prefix test. It also catches the empty output of a failed
    // losetup.
    if (loop.rfind("/dev/loop", 0) != 0) return "no loop device could be attached";
    return "";
  }

  // Returns the "major:minor" form that mountinfo and sysfs use, for example "7:0" for /dev/loop0.
  // It takes st_rdev, the device the node stands for; st_dev would be the filesystem that holds
  // the node.
  std::string loop_dev() {
    struct stat st {};
    if (::stat(loop.c_str(), &st) != 0) return "";
    return std::to_string(major(st.st_rdev)) + ":" + std::to_string(minor(st.st_rdev));
  }

  std::string attach() {
    if (std::string why = attach_image(); !why.empty()) return why;
    fs::create_directories(mnt);
    // A successful mount is expected to print nothing. The echo guarantees some text on failure
    // even if mount itself is silent, so an empty result means it worked.
    std::string refused = sh_out("mount -t vfat -o rw '" + loop + "' '" + mnt + "' 2>&1 || echo '(refused)'");
    if (!refused.empty()) return "mounting " + loop + " was refused: " + refused;
    mounted = true;
    return "";
  }

  // Runs after skips and failed assertions as well. The unmount comes before the detach because a
  // mounted loop device is still in use, and both come before `dir` removes the image.
  void TearDown() override {
    if (mounted) sh("umount '" + mnt + "'");
    if (!loop.empty()) sh("losetup -d '" + loop + "'");
  }
};

// Without mounting: a fake mountinfo line names the loop device, so the
// label and serial can only come from libblkid reading the FAT image.
TEST_F(LoopStick, LabelAndSerialComeFromTheFilesystemWithoutUdev) {
  std::string why = attach_image();
  if (!why.empty()) GTEST_SKIP() << "loop-device test skipped: " << why;
  std::string dev = loop_dev();
  ASSERT_FALSE(dev.empty());
  backup::ProbeRoots roots{dir / "mountinfo", dir / "sys", dir / "udev", dir / "disk"};
  write_file(roots.sys + "/dev/block/" + dev + "/removable", "1\n");
  fs::create_directories(mnt);
  // Has no optional "shared:" field, so the dash directly follows the options, which mountinfo
  // allows. Nothing is mounted on `mnt`; the write probe acts on the plain folder, while the label
  // and serial come from the loop device.
  write_file(roots.mountinfo, "90 25 " + dev + " / " + mnt + " rw - vfat " + loop + " rw\n");
  EXPECT_EQ(dump(backup::usb_list_drives(roots)), R"({"path":")" + mnt +
                                                      R"(/","label":"BACKUP","volume_id":"1A2B3C4D","writable":true})"
                                                      "\n");
}

TEST_F(LoopStick, FatImageIsListedWritableThenReadOnly) {
  std::string why = attach();
  if (!why.empty()) GTEST_SKIP() << "loop-device test skipped: " << why;
  std::string dev = loop_dev();
  ASSERT_FALSE(dev.empty());
  // The host's own mounts are in this mountinfo too, but the fake sysfs knows only the loop
  // device, so the others drop out and the exact comparison below holds.
  backup::ProbeRoots roots{"/proc/self/mountinfo", dir / "sys", dir / "udev", dir / "disk"};
  write_file(roots.sys + "/dev/block/" + dev + "/removable", "1\n");

  auto drives = backup::usb_list_drives(roots);
  EXPECT_EQ(dump(drives), R"({"path":")" + mnt +
                              R"(/","label":"BACKUP","volume_id":"1A2B3C4D","writable":true})"
                              "\n");
  EXPECT_TRUE(fs::is_empty(mnt));

  // Changes the state in the kernel, so the second listing must notice it from a fresh read of
  // mountinfo. The volume ID must still be found, as reading it doesn't need a writable mount.
  ASSERT_EQ(sh("mount -o remount,ro '" + mnt + "'"), 0);
  drives = backup::usb_list_drives(roots);
  ASSERT_EQ(drives.size(), 1u);
  EXPECT_FALSE(drives[0].writable);
  EXPECT_EQ(drives[0].volume_id, "1A2B3C4D");
}
