#pragma once
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/result.h"

namespace tavrune::backup {

// Where the drive probe looks. Each member defaults to the running system's
// own; tests (and the loopback bridge) point them at a fake tree.
struct ProbeRoots {
  std::string mountinfo = "/proc/self/mountinfo";
  std::string sys = "/sys";             // <sys>/dev/block/<major>:<minor>
  std::string udev = "/run/udev/data";  // <udev>/b<major>:<minor>
  std::string dev_disk = "/dev/disk";   // <dev_disk>/by-uuid, <dev_disk>/by-label
};

// One removable drive, as the interface receives it.
struct UsbDrive {
  std::string path;       // the mount point followed by "/"
  std::string label;      // empty when unknown
  std::string volume_id;  // eight upper-case hexadecimal digits, or empty
  bool writable = false;
};

// {"path","label","volume_id","writable"}, in that order.
nlohmann::ordered_json to_json(const UsbDrive& drive);

// The short-lived file that tells whether a drive takes writes.
inline constexpr const char* kWriteTestName = ".tavrune-manager-write-test";

// The eight-digit serial derived from a filesystem's UUID: FAT and exFAT
// "1A2B-3C4D" give "1A2B3C4D", NTFS its last eight digits, any other type its
// first eight. Empty when the result is not eight hexadecimal digits.
std::string volume_id_from_uuid(const std::string& fs_type, const std::string& uuid);

// Creates and removes the write-test file in the folder. False at once for a
// mount with the "ro" option. Never follows a link planted under the name.
bool write_test(const std::string& mount_point, bool read_only_mount);

// The removable drives mounted now, sorted by path. Never fails: nothing
// readable gives an empty list.
std::vector<UsbDrive> usb_list_drives(const ProbeRoots& roots = {});

// Makes "Tavrune Manager Backup" at the drive's root and gives its path. The
// root itself must exist; the folder must be a real folder on the root's
// device. Errors read "<folder>: <system text>".
Result<std::string> usb_prepare_folder(const std::string& drive);

// usb_prepare_folder for a drive named from outside: `drive` must be, as it
// is written, the root of a drive that usb_list_drives lists now (its `path`,
// with or without the closing "/"). Anything else (another folder, a path
// with "..", a drive since pulled out) is refused as "<folder>: No such
// device (os error 19)" and nothing is created.
Result<std::string> usb_prepare_listed_folder(const std::string& drive, const ProbeRoots& roots = {});

// The drives of `listed` that were not in `seen`, in list order; `seen`
// becomes the paths of `listed`.
std::vector<UsbDrive> announce(std::set<std::string>& seen, const std::vector<UsbDrive>& listed);

inline constexpr int kWatchIntervalSeconds = 4;

// Looks at the drives, announces the new ones through `emit`, then calls
// `sleep`, until `sleep` returns false (the real one never does).
void usb_watch(const ProbeRoots& roots, const std::function<void(const UsbDrive&)>& emit,
               const std::function<bool()>& sleep);

}  // namespace tavrune::backup
