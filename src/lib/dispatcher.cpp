#include "lib/dispatcher.h"

#include <functional>
#include <string_view>

#include "backup/backup_files.h"
#include "shell/app.h"
#include "shell/args.h"
#include "store/schema_repair.h"

namespace tavrune {

namespace {

using shell::Call;
using shell::Json;

template <typename T>
void answer(Call& call, const Result<T>& out) {
  if (!out.ok()) {
    call.reply.reject(out.error());
    return;
  }
  if constexpr (std::is_same_v<T, Nothing>) call.reply.resolve(Json());
  else call.reply.resolve(out.value());
}

// Takes one argument or rejects the call with its text; false stops the command.
template <typename T>
bool take(Call& call, const Result<T>& arg, T& into) {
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
  answer(call, backup::read_backup_file(path));
}

void write_backup_file_cmd(shell::App&, Call& call) {
  std::string path, content;
  if (!take(call, shell::take_text(call.payload, "write_backup_file", "path"), path)) return;
  if (!take(call, shell::take_text(call.payload, "write_backup_file", "content"), content)) return;
  answer(call, backup::write_backup_file(path, content));
}

void write_autosave_backup_cmd(shell::App&, Call& call) {
  std::string content;
  std::optional<std::string> folder;
  if (!take(call, shell::take_text(call.payload, "write_autosave_backup", "content"), content)) return;
  if (!take(call, shell::take_optional_text(call.payload, "write_autosave_backup", "folder"), folder)) return;
  answer(call, backup::write_autosave_backup(content, folder));
}

void default_autosave_folder_cmd(shell::App&, Call& call) { answer(call, backup::default_autosave_folder()); }

void ensure_schema_cmd(shell::App&, Call& call) {
  if (auto err = store::ensure_schema_cmd()) call.reply.reject(*err);
  else call.reply.resolve(Json());
}

struct Command {
  std::string_view name;
  void (*body)(shell::App&, Call&);
};

// The program's commands. Names are compared byte for byte.
const Command kCommands[] = {
    {"ensure_schema_cmd", ensure_schema_cmd},
    {"read_backup_file", read_backup_file_cmd},
    {"write_backup_file", write_backup_file_cmd},
    {"write_autosave_backup", write_autosave_backup_cmd},
    {"default_autosave_folder", default_autosave_folder_cmd},
};

}  // namespace

bool invoke_handler(shell::App& app, shell::Call& call) {
  for (const auto& c : kCommands) {
    if (call.name == c.name) {
      c.body(app, call);
      return true;
    }
  }
  return false;
}

}  // namespace tavrune
