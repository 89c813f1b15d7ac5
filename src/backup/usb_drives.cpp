/*
 * Finds mounted removable drives on Linux from the mount table, sysfs, udev's records and the
 * device links, whose places come from ProbeRoots. usb_list_drives reads the mounts, keeps the
 * removable ones, asks volume_info for label and UUID, and tests each drive by creating a file on
 * it. usb_watch repeats that listing and lets announce pick the drives that the round before did
 * not have. usb_prepare_listed_folder uses the same listing to decide whether the backup folder
 * may be made on a drive. No listing is kept between calls; the one state carried on is the set of
 * paths that usb_watch owns.
 */
#include "backup/usb_drives.h"

#include <blkid/blkid.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <type_traits>

#include "backup/backup_files.h"
#include "platform/os_error.h"
#include "platform/utf8.h"

namespace tavrune::backup {

namespace {

// Closes the descriptor it holds when it goes out of scope.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would close the same descriptor a second time, by then perhaps reused for another file.
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }

 private:
  int fd_;
};

struct Mount {
  std::string dev;          // "<major>:<minor>"
  std::string mount_point;  // unescaped
  std::string fs_type;
  std::string source;  // unescaped, "/dev/..."
  bool read_only = false;
};

int octal_digit(char c) { return c >= '0' && c <= '7' ? c - '0' : -1; }

// mountinfo writes space, tab, newline and backslash as \040 \011 \012 \134.
std::string unescape_mount_field(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 3 < s.size()) {
      int a = octal_digit(s[i + 1]), b = octal_digit(s[i + 2]), c = octal_digit(s[i + 3]);
      // A first digit above 3 would not fit in a byte (\400 is 256), so such a sequence is copied
      // as it stands. For \040 the sum is 0 * 64 + 4 * 8 + 0 = 32, a space.
      if (a >= 0 && a <= 3 && b >= 0 && c >= 0) {
        out.push_back(static_cast<char>(a * 64 + b * 8 + c));
        i += 3;
        continue;
      }
    }
    out.push_back(s[i]);
  }
  return out;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// udev writes unsafe bytes of labels (and of by-label link names) as \xNN.
std::string unescape_udev(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x') {
      int a = hex_digit(s[i + 2]), b = hex_digit(s[i + 3]);
      // \x20 gives 2 * 16 + 0 = 32, a space. When either digit is not hexadecimal, the backslash
      // is copied and the rest follows as plain characters.
      if (a >= 0 && b >= 0) {
        out.push_back(static_cast<char>(a * 16 + b));
        i += 3;
        continue;
      }
    }
    out.push_back(s[i]);
  }
  return out;
}

// Compares whole items between commas, so "ro" is not found in "errors=remount-ro".
bool has_option(const std::string& options, const std::string& name) {
  std::stringstream in(options);
  std::string item;
  while (std::getline(in, item, ',')) {
    if (item == name) return true;
  }
  return false;
}

// The mounts of whole filesystems from a block device, first mount of each
// device only.
std::vector<Mount> read_mounts(const std::string& mountinfo) {
  std::vector<Mount> out;
  std::ifstream in(mountinfo);
  if (!in) return out;
  std::set<std::string> devices;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::vector<std::string> f;
    std::string w;
    while (fields >> w) f.push_back(w);
    // id parent major:minor root mount-point options [optional...] - type source super-options
    auto sep = std::find(f.begin(), f.end(), "-");
    // The number of optional fields varies, so what follows them is counted from the lone "-". Six
    // fields must stand before it and two after it; the 3 includes the dash itself.
    if (f.size() < 6 || sep == f.end() || sep - f.begin() < 6 || f.end() - sep < 3) continue;
    std::string root = unescape_mount_field(f[3]);
    std::string source = unescape_mount_field(*(sep + 2));
    // A root other than "/" is a bind mount or a subvolume, which shows only part of the
    // filesystem. A source outside /dev/ has no block device path, such as proc or a network
    // share.
    if (root != "/" || source.rfind("/dev/", 0) != 0) continue;
    // Done after the test above, so a bind mount listed first does not take the device's one
    // place.
    if (!devices.insert(f[2]).second) continue;
    Mount m;
    m.dev = f[2];
    m.mount_point = unescape_mount_field(f[4]);
    m.fs_type = *(sep + 1);
    m.source = source;
    // Either list can make the drive read-only: f[5] has the options of this mount, the
    // super-options those of the filesystem. The latter may be absent, since the check above asks
    // only for type and source.
    m.read_only = has_option(f[5], "ro") || (f.end() - sep > 3 && has_option(*(sep + 3), "ro"));
    out.push_back(std::move(m));
  }
  return out;
}

std::optional<std::string> read_small_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // Reads to the end instead of asking for the size, because the size sysfs reports is not the
  // length of the content.
  std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return s;
}

std::string trim(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ' || s.back() == '\r' || s.back() == '\t')) s.pop_back();
  return s;
}

bool exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// A partition's "removable" flag is its disk's: the parent folder in sysfs.
bool is_removable(const ProbeRoots& roots, const std::string& dev) {
  std::string dir = roots.sys + "/dev/block/" + dev;
  // The entry under /dev/block is a link, which the kernel follows before it applies "..", so
  // "../removable" lies in the disk's folder. Shortening the path as text would break this.
  std::string flag = exists(dir + "/partition") ? dir + "/../removable" : dir + "/removable";
  auto text = read_small_file(flag);
  // sysfs ends the value with a newline, which has to go before the comparison. A flag that cannot
  // be read counts as not removable.
  return text && trim(*text) == "1";
}

// What one source knows about a volume. `found` means that the source answered, even if the label
// is empty; volume_info stops at the first source that sets it.
struct VolumeInfo {
  std::string label, uuid, type;
  bool found = false;
};

VolumeInfo from_udev(const ProbeRoots& roots, const std::string& dev) {
  VolumeInfo v;
  // udev names the record of a block device by its numbers: 8:17 is read from "b8:17".
  auto text = read_small_file(roots.udev + "/b" + dev);
  if (!text) return v;
  std::string label_enc, label_plain;
  std::istringstream in(*text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("E:", 0) != 0) continue;
    auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = line.substr(2, eq - 2), value = line.substr(eq + 1);
    if (key == "ID_FS_LABEL_ENC") label_enc = unescape_udev(value);
    else if (key == "ID_FS_LABEL") label_plain = value;
    else if (key == "ID_FS_UUID") v.uuid = value;
    else if (key == "ID_FS_TYPE") v.type = value;
  }
  // The encoded label can be turned back into the exact one, while in the plain one udev has
  // replaced unsafe characters.
  v.label = !label_enc.empty() ? label_enc : label_plain;
  // udev probed the filesystem when it recorded its type or UUID; a missing
  // label then means the volume has none.
  v.found = !v.type.empty() || !v.uuid.empty();
  return v;
}

std::string base_name(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The name of the link in <dev_disk>/<folder> that points at the device.
std::optional<std::string> link_to(const std::string& folder, const std::string& device) {
  std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(folder.c_str()), ::closedir);
  if (!d) return std::nullopt;
  std::string want = base_name(device);
  while (dirent* e = ::readdir(d.get())) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    char target[4096];
    // readlink writes no terminator, so one byte of the buffer is kept for it. An entry that is
    // not a link gives -1 and is skipped.
    ssize_t n = ::readlink((folder + "/" + name).c_str(), target, sizeof target - 1);
    if (n <= 0) continue;
    target[n] = '\0';
    // The targets are relative, such as "../../sdb1", so only the last part is compared.
    if (base_name(target) == want) return name;
  }
  return std::nullopt;
}

VolumeInfo from_links(const ProbeRoots& roots, const std::string& device) {
  VolumeInfo v;
  if (auto uuid = link_to(roots.dev_disk + "/by-uuid", device)) v.uuid = unescape_udev(*uuid);
  if (auto label = link_to(roots.dev_disk + "/by-label", device)) v.label = unescape_udev(*label);
  // A label alone does not count as an answer: volume_info then goes on to from_blkid, whose
  // result replaces this one whole.
  v.found = !v.uuid.empty();
  return v;
}

VolumeInfo from_blkid(const std::string& device) {
  VolumeInfo v;
  std::unique_ptr<std::remove_pointer_t<blkid_probe>, void (*)(blkid_probe)> pr(
      blkid_new_probe_from_filename(device.c_str()), blkid_free_probe);
  if (!pr) return v;
  blkid_probe_enable_superblocks(pr.get(), 1);
  blkid_probe_set_superblocks_flags(pr.get(), BLKID_SUBLKS_LABEL | BLKID_SUBLKS_UUID | BLKID_SUBLKS_TYPE);
  // Anything but 0 means that nothing was recognised, that the signatures were ambiguous or that
  // the probe failed; v then stays not found.
  if (blkid_do_safeprobe(pr.get()) != 0) return v;
  const char* value = nullptr;
  // The value belongs to the probe, so it is copied into the string before pr frees it.
  if (blkid_probe_lookup_value(pr.get(), "LABEL", &value, nullptr) == 0 && value) v.label = value;
  if (blkid_probe_lookup_value(pr.get(), "UUID", &value, nullptr) == 0 && value) v.uuid = value;
  if (blkid_probe_lookup_value(pr.get(), "TYPE", &value, nullptr) == 0 && value) v.type = value;
  v.found = true;
  return v;
}

VolumeInfo volume_info(const ProbeRoots& roots, const Mount& m) {
  VolumeInfo v = from_udev(roots, m.dev);
  if (!v.found) v = from_links(roots, m.source);
  if (!v.found) v = from_blkid(m.source);
  // from_links gives no type, and volume_id_from_uuid needs one to choose how to cut the UUID, so
  // the type of the mount fills the gap.
  if (v.type.empty()) v.type = m.fs_type;
  return v;
}

}  // namespace

// ordered_json keeps the members in the order they are added here. The library refuses by default
// to write out strings that are not valid UTF-8, which is why usb_list_drives decodes path and
// label first.
nlohmann::ordered_json to_json(const UsbDrive& drive) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["path"] = drive.path;
  j["label"] = drive.label;
  j["volume_id"] = drive.volume_id;
  j["writable"] = drive.writable;
  return j;
}

// Cuts a UUID down to eight upper-case hexadecimal digits, or gives "" when that is not possible.
// FAT drops the dash, so "1a2b-3c4d" becomes "1A2B3C4D"; NTFS keeps the last eight, so
// "01D2E3F4A5B6C7D8" becomes "A5B6C7D8"; other types keep the first eight.
std::string volume_id_from_uuid(const std::string& fs_type, const std::string& uuid) {
  std::string id;
  if (fs_type == "vfat" || fs_type == "exfat" || fs_type == "msdos") {
    for (char c : uuid) {
      if (c != '-') id.push_back(c);
    }
  } else if (fs_type == "ntfs" || fs_type == "ntfs3") {
    id = uuid.size() >= 8 ? uuid.substr(uuid.size() - 8) : uuid;
  } else {
    id = uuid.substr(0, 8);
  }
  if (id.size() != 8) return "";
  for (char& c : id) {
    if (hex_digit(c) < 0) return "";
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
  }
  return id;
}

bool write_test(const std::string& mount_point, bool read_only_mount) {
  if (read_only_mount) return false;
  // The test file is created and removed relative to this descriptor, so both steps act on the
  // same directory even if the path comes to name another one meanwhile.
  Fd root(::open(mount_point.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!root.ok()) return false;
  // O_NOFOLLOW: a link planted under the name fails the test instead of
  // truncating what it points at; O_NONBLOCK: a planted pipe cannot hang it.
  int fd =
      ::openat(root.get(), kWriteTestName, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
  if (fd < 0) return false;
  ::close(fd);
  // The watcher and the command may test the same drive at once: a file
  // already removed by the other is fine.
  ::unlinkat(root.get(), kWriteTestName, 0);
  return true;
}

std::vector<UsbDrive> usb_list_drives(const ProbeRoots& roots) {
  std::vector<UsbDrive> out;
  for (const Mount& m : read_mounts(roots.mountinfo)) {
    // Comes before the probe and the write test, so that a disk not marked removable gets no test
    // file.
    if (!is_removable(roots, m.dev)) continue;
    VolumeInfo v = volume_info(roots, m);
    UsbDrive d;
    d.path = platform::decode_utf8_lossy(m.mount_point.back() == '/' ? m.mount_point : m.mount_point + "/");
    d.label = platform::decode_utf8_lossy(v.label);
    d.volume_id = volume_id_from_uuid(v.type, v.uuid);
    // Takes the mount point as read, not d.path: lossy decoding replaces bytes that are not UTF-8,
    // and the result would no longer name the folder.
    d.writable = write_test(m.mount_point, m.read_only);
    out.push_back(std::move(d));
  }
  std::sort(out.begin(), out.end(), [](const UsbDrive& a, const UsbDrive& b) { return a.path < b.path; });
  return out;
}

Result<std::string> usb_prepare_folder(const std::string& drive) {
  std::string folder = drive;
  if (folder.empty() || folder.back() != '/') folder += '/';
  folder += kBackupFolderName;
  // The error number is a parameter, so errno is read before the calls in here can change it.
  auto fail = [&](int err) { return Error{platform::sanitize_utf8(folder) + ": " + platform::os_error_text(err)}; };

  // Only the folder itself is created: a root that is gone (the stick was
  // pulled out) is an error, never a reason to make folders in its place.
  Fd root(::open(drive.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!root.ok()) return fail(errno);
  // EEXIST passes because the folder may be there from an earlier backup; whether the name really
  // belongs to a folder is checked below.
  if (::mkdirat(root.get(), kBackupFolderName, 0755) != 0 && errno != EEXIST) return fail(errno);
  // The folder must be a real folder on the drive: not a link leading off
  // it, nor another filesystem mounted there.
  struct stat root_st {
  }, dir_st{};
  if (::fstat(root.get(), &root_st) != 0) return fail(errno);
  // Without following links, a link is reported as itself and fails S_ISDIR, as a plain file does.
  // A filesystem mounted on the folder shows as a different st_dev.
  if (::fstatat(root.get(), kBackupFolderName, &dir_st, AT_SYMLINK_NOFOLLOW) != 0) return fail(errno);
  if (!S_ISDIR(dir_st.st_mode) || dir_st.st_dev != root_st.st_dev) return fail(ELOOP);
  return platform::sanitize_utf8(folder);
}

// Makes the folder only on a drive in a fresh listing. With "/media/a/" listed, both "/media/a/"
// and "/media/a" match; any other path gets ENODEV and no folder.
Result<std::string> usb_prepare_listed_folder(const std::string& drive, const ProbeRoots& roots) {
  for (const UsbDrive& d : usb_list_drives(roots)) {
    if (drive == d.path || drive + "/" == d.path) return usb_prepare_folder(drive);
  }
  std::string folder = drive;
  if (folder.empty() || folder.back() != '/') folder += '/';
  folder += kBackupFolderName;
  return Error{platform::sanitize_utf8(folder) + ": " + platform::os_error_text(ENODEV)};
}

std::vector<UsbDrive> announce(std::set<std::string>& seen, const std::vector<UsbDrive>& listed) {
  std::set<std::string> now;
  std::vector<UsbDrive> fresh;
  for (const UsbDrive& d : listed) {
    now.insert(d.path);
    if (seen.count(d.path) == 0) fresh.push_back(d);
  }
  // The set is replaced, not added to, so a drive missing from one round is announced again when
  // it returns.
  seen = std::move(now);
  return fresh;
}

void usb_watch(const ProbeRoots& roots, const std::function<void(const UsbDrive&)>& emit,
               const std::function<bool()>& sleep) {
  // Starts empty, so drives already mounted are emitted in the first round, before the first
  // sleep. The loop ends when sleep returns false.
  std::set<std::string> seen;
  do {
    for (const UsbDrive& d : announce(seen, usb_list_drives(roots))) emit(d);
  } while (sleep());
}

}  // namespace tavrune::backup
