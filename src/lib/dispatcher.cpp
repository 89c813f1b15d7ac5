/*
 * Answers the commands the page can call. invoke_handler finds the call's name in a table and runs
 * that entry's function, which takes its arguments from the payload, does the work through the
 * backup, store or monitor code, and settles the call's reply. Arguments are taken one at a time,
 * and the first bad one rejects the call and stops the command before any work is done. The USB
 * and monitor commands also depend on state that the setup step places in the app.
 */
#include "lib/dispatcher.h"

#include <functional>
#include <string_view>

#include "backup/backup_export.h"
#include "backup/backup_files.h"
#include "backup/usb_drives.h"
#include "monitor/monitor_config.h"
#include "monitor/monitor_service.h"
#include "platform/paths.h"
#include "shell/app.h"
#include "shell/args.h"
#include "store/migrations.h"
#include "store/schema_repair.h"

namespace tavrune {

namespace {

using shell::Call;
using shell::Json;

template <typename T>
void answer(Call& call, const Result<T>& out) {
  // A failed result becomes a rejection carrying its error text, so a caller hands over its result
  // and must not reply again.
  if (!out.ok()) {
    call.reply.reject(out.error());
    return;
  }
  // Nothing has no value to send, so such a command resolves with JSON null. The test is made at
  // compile time, which keeps the other branch from being built for that type.
  if constexpr (std::is_same_v<T, Nothing>) call.reply.resolve(Json());
  else call.reply.resolve(out.value());
}

// Takes one argument or rejects the call with its text; false stops the command.
template <typename T>
bool take(Call& call, const Result<T>& arg, T& into) {
  // On failure `into` keeps its earlier value and the reply is already used, so the caller has to
  // return at once.
  if (!arg.ok()) {
    call.reply.reject(arg.error());
    return false;
  }
  into = arg.value();
  return true;
}

void read_backup_file_cmd(shell::App&, Call& call) {
  std::string path;
  if (!take(call, shell::take_text(call.payload, "read_backup_file", "path"), path)) return;
  // The file's text goes to the page as it is, never escaped into JSON
  // where the backend can carry it so.
  auto text = backup::read_backup_file(path);
  if (!text.ok()) return call.reply.reject(text.error());
  // The result is moved from, so a large file's text need not be copied on its way to the reply.
  call.reply.resolve_text(std::move(text).value());
}

void write_backup_file_cmd(shell::App&, Call& call) {
  std::string path, content;
  // Both arguments are read before the write starts, so a call with a missing or mistyped content
  // leaves the file at `path` untouched.
  if (!take(call, shell::take_text(call.payload, "write_backup_file", "path"), path)) return;
  if (!take(call, shell::take_text(call.payload, "write_backup_file", "content"), content)) return;
  answer(call, backup::write_backup_file(path, content));
}

// `format`: a number; `tables`: a list of table names.
Result<double> take_format(const shell::Payload& p) {
  const Json& obj = p.json;
  // A byte payload or a JSON value that is not an object has no keys to search, so it is treated
  // like an object without `format` and gets the same missing-key error.
  auto it = p.is_bytes || !obj.is_object() ? obj.end() : obj.find("format");
  if (p.is_bytes || !obj.is_object() || it == obj.end()) {
    return Error{
        shell::arg_error("export_backup_file", "format", "command export_backup_file missing required key format")};
  }
  // Whole numbers pass too, and 3 is returned as 3.0. A present null is a type error, not a
  // missing key.
  if (!it->is_number()) return Error{shell::arg_type_error("export_backup_file", "format", *it, "a number")};
  return it->get<double>();
}

Result<std::vector<std::string>> take_tables(const shell::Payload& p) {
  const Json& obj = p.json;
  auto it = p.is_bytes || !obj.is_object() ? obj.end() : obj.find("tables");
  if (p.is_bytes || !obj.is_object() || it == obj.end()) {
    return Error{
        shell::arg_error("export_backup_file", "tables", "command export_backup_file missing required key tables")};
  }
  if (!it->is_array()) return Error{shell::arg_type_error("export_backup_file", "tables", *it, "a sequence")};
  std::vector<std::string> tables;
  for (const Json& name : *it) {
    // One entry that is not a string refuses the whole list, and the error describes that entry.
    // For ["clients", 5] nothing is returned but the error about 5. An empty list is accepted, and
    // order and duplicates are kept.
    if (!name.is_string()) return Error{shell::arg_type_error("export_backup_file", "tables", name, "a string")};
    tables.push_back(name.get<std::string>());
  }
  return tables;
}

// Reads the shop's tables and writes the export file itself, so that the
// rows never travel to the page and back. The page holds its data lock
// meanwhile, so no unit of its own is half done in the file.
void export_backup_file_cmd(shell::App&, Call& call) {
  // The head is filled in piece by piece from the app, format and exportedAt arguments. When
  // several arguments are wrong, the page sees the error of the first one in the order read here.
  backup::SnapshotHead head;
  std::string path;
  std::vector<std::string> tables;
  if (!take(call, shell::take_text(call.payload, "export_backup_file", "path"), path)) return;
  if (!take(call, shell::take_text(call.payload, "export_backup_file", "app"), head.app)) return;
  if (!take(call, take_format(call.payload), head.format)) return;
  if (!take(call, shell::take_text(call.payload, "export_backup_file", "exportedAt"), head.exported_at)) return;
  if (!take(call, take_tables(call.payload), tables)) return;
  auto dir = platform::app_data_dir();
  if (!dir) {
    call.reply.reject("unknown path");
    return;
  }
  // The source is the shop database file in the data folder, the same path the setup step builds;
  // `path` is where the export goes.
  answer(call, backup::export_backup_file(platform::join_path(*dir, store::kShopDatabaseFile), path, head, tables));
}

void write_autosave_backup_cmd(shell::App&, Call& call) {
  std::string content;
  std::optional<std::string> folder;
  if (!take(call, shell::take_text(call.payload, "write_autosave_backup", "content"), content)) return;
  if (!take(call, shell::take_optional_text(call.payload, "write_autosave_backup", "folder"), folder)) return;
  // An unset folder is passed on as it is; this command does not fill in default_autosave_folder
  // itself.
  answer(call, backup::write_autosave_backup(content, folder));
}

void default_autosave_folder_cmd(shell::App&, Call& call) { answer(call, backup::default_autosave_folder()); }

// The drive probe's roots, as the setup step handed them over; the running
// system's own before that.
backup::ProbeRoots probe_roots(shell::App& app) {
  auto roots = app.state().get<backup::ProbeRoots>();
  return roots ? *roots : backup::ProbeRoots{};
}

void usb_list_drives_cmd(shell::App& app, Call& call) {
  // Starts as an explicit array so that finding no drives answers [] and not null, which a default
  // Json would give.
  Json list = Json::array();
  for (const auto& d : backup::usb_list_drives(probe_roots(app))) list.push_back(backup::to_json(d));
  call.reply.resolve(list);
}

void usb_prepare_folder_cmd(shell::App& app, Call& call) {
  std::string drive;
  if (!take(call, shell::take_text(call.payload, "usb_prepare_folder", "drive"), drive)) return;
  // Uses the same roots as usb_list_drives, so a drive the page was shown is looked for in the
  // same place.
  answer(call, backup::usb_prepare_listed_folder(drive, probe_roots(app)));
}

void ensure_schema_cmd(shell::App&, Call& call) {
  // A value here is an error text, the reverse of a Result, which is why answer is not used.
  if (auto err = store::ensure_schema_cmd()) call.reply.reject(*err);
  else call.reply.resolve(Json());
}

// Shared by monitor_save and monitor_get_status, so the page reads the same keys after a save as
// after a status query.
shell::Json status_json(const monitor::MonitorStatus& s) {
  Json j;
  j["running"] = s.running;
  j["enabled"] = s.enabled;
  j["port"] = s.port;
  j["pin_set"] = s.pin_set;
  j["url"] = s.url;
  return j;
}

// The shared state is in place before the first call (the setup step has
// returned); a host without it answers plainly rather than crash.
std::shared_ptr<monitor::MonitorState> monitor_state(shell::App& app, Call& call, const std::string& command) {
  auto state = app.state().get<monitor::MonitorState>();
  // A null return means the call has already been rejected, so callers leave without replying.
  if (!state) {
    call.reply.reject("state not managed for field `mon` on command `" + command +
                      "`. You must call `.manage()` before using this command");
  }
  return state;
}

// keep_pin: absent or null is false; anything but a boolean is refused.
Result<bool> take_keep_pin(const shell::Payload& p) {
  // A payload that is not a JSON object also counts as false. A value such as 0 or "true" is an
  // error, so it cannot be mistaken for a choice.
  if (!p.is_bytes && p.json.is_object()) {
    const Json& obj = p.json;
    auto it = obj.find("keep_pin");
    if (it == obj.end() || it->is_null()) return false;
    if (!it->is_boolean()) return Error{shell::arg_type_error("monitor_save", "keep_pin", *it, "a boolean")};
    return it->get<bool>();
  }
  return false;
}

void monitor_save_cmd(shell::App& app, Call& call) {
  auto state = monitor_state(app, call, "monitor_save");
  if (!state) return;
  bool enabled = false, keep_pin = false;
  std::uint16_t port = 0;
  std::string pin;
  if (!take(call, shell::take_bool(call.payload, "monitor_save", "enabled"), enabled)) return;
  if (!take(call, shell::take_u16(call.payload, "monitor_save", "port"), port)) return;
  if (!take(call, shell::take_text(call.payload, "monitor_save", "pin"), pin)) return;
  if (!take(call, take_keep_pin(call.payload), keep_pin)) return;
  // Reached only when all the arguments were accepted, so a bad port or keep_pin changes no
  // settings. The status needs status_json to become JSON, so the reply is made here and not
  // through answer.
  auto status = monitor::monitor_save(*state, monitor::monitor_config_path(), enabled, port, pin, keep_pin);
  if (!status.ok()) call.reply.reject(status.error());
  else call.reply.resolve(status_json(status.value()));
}

void monitor_get_status_cmd(shell::App& app, Call& call) {
  auto state = monitor_state(app, call, "monitor_get_status");
  if (!state) return;
  call.reply.resolve(status_json(monitor::monitor_get_status(*state)));
}

void monitor_lan_ip_cmd(shell::App&, Call& call) { call.reply.resolve(Json(monitor::lan_ip_or_loopback())); }

// Plain function pointers are enough because the commands keep nothing between calls; what they
// share lives in the app.
struct Command {
  std::string_view name;
  void (*body)(shell::App&, Call&);
};

// The program's commands. Names are compared byte for byte.
const Command kCommands[] = {
    {"ensure_schema_cmd", ensure_schema_cmd},
    {"read_backup_file", read_backup_file_cmd},
    {"write_backup_file", write_backup_file_cmd},
    {"export_backup_file", export_backup_file_cmd},
    {"write_autosave_backup", write_autosave_backup_cmd},
    {"default_autosave_folder", default_autosave_folder_cmd},
    {"usb_list_drives", usb_list_drives_cmd},
    {"usb_prepare_folder", usb_prepare_folder_cmd},
    {"monitor_save", monitor_save_cmd},
    {"monitor_get_status", monitor_get_status_cmd},
    {"monitor_lan_ip", monitor_lan_ip_cmd},
};

}  // namespace

bool invoke_handler(shell::App& app, shell::Call& call) {
  for (const auto& c : kCommands) {
    // The result says whether the name was found, not whether the command succeeded: a known
    // command that rejects its call still gives true. An unknown name leaves the reply untouched
    // for the caller to settle.
    if (call.name == c.name) {
      c.body(app, call);
      return true;
    }
  }
  return false;
}

}  // namespace tavrune
