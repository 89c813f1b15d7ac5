/*
 * Turns dialog kinds and parsed dialog options back into the words and JSON member names the page
 * uses.
 */
#include "shell/dialog_options.h"

namespace tavrune::shell {

const char* kind_name(FileDialogKind kind) { return kind == FileDialogKind::Save ? "save" : "open"; }

Json to_json(const FileDialogOptions& o) {
  Json j = Json::object();
  // An unset title or path is written as null, which the dialog parser reads the same way as a
  // missing member.
  j["title"] = o.title ? Json(*o.title) : Json();
  j["defaultPath"] = o.default_path ? Json(*o.default_path) : Json();
  j["directory"] = o.directory;
  j["multiple"] = o.multiple;
  Json filters = Json::array();
  for (const auto& f : o.filters) filters.push_back(Json{{"name", f.name}, {"extensions", f.extensions}});
  j["filters"] = std::move(filters);
  return j;
}

Json to_json(const MessageDialogOptions& o) {
  return Json{{"message", o.message}, {"title", o.title}, {"kind", o.kind}, {"buttons", o.buttons}};
}

}  // namespace tavrune::shell
