/*
 * Turns a page's dialog calls into native dialogs. DialogFacility::handle picks the operation, a
 * parser checks the page's JSON and fills an options struct, and the backend gets that struct
 * together with the reply. A parser stops at the first bad member and its error text becomes the
 * rejection, so a malformed request shows no dialog. On the page side, ask and confirm are the
 * message operation with other buttons.
 */
#include "shell/facilities/dialog.h"

#include <cctype>

#include "shell/app.h"
#include "shell/args.h"

namespace tavrune::shell {

namespace {

// A member that is missing or null reads as absent.
const Json* present(const Json& obj, const char* key) {
  // The result points into obj, so it must not outlive it.
  auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return nullptr;
  return &*it;
}

// "json", ".json" and "*.json" all name the extension "json".
std::optional<std::string> plain_extension(std::string ext) {
  // The wildcards are settled first because the character check below refuses any "*".
  if (ext == "*" || ext == "*.*") return std::string("*");
  // One prefix at most is removed: "*.tar.gz" becomes "tar.gz", while "..json" becomes ".json".
  if (ext.rfind("*.", 0) == 0) ext.erase(0, 2);
  else if (ext.rfind('.', 0) == 0) ext.erase(0, 1);
  // A bare "." or "*." has nothing left here and is refused.
  if (ext.empty()) return std::nullopt;
  for (unsigned char c : ext) {
    // extension_pattern copies characters other than letters straight into a file-name pattern, so
    // those with a meaning in a pattern or path have to be stopped here.
    if (c == '/' || c == '*' || c == '?' || c == '[' || c == ']' || c < 0x20) return std::nullopt;
  }
  return ext;
}

// Returns an error text, so nullopt means success. When the member is absent, out is left alone
// and keeps the default its struct was built with. The match is exact, including letter case.
std::optional<std::string> one_of(const Json& args, const char* key, const std::string& op,
                                  const std::vector<std::string>& allowed, std::string* out) {
  const Json* v = present(args, key);
  if (v == nullptr) return std::nullopt;
  if (!v->is_string()) return arg_type_error(op, key, *v, "a string");
  const auto& s = v->get_ref<const std::string&>();
  for (const auto& a : allowed) {
    if (s == a) {
      *out = s;
      return std::nullopt;
    }
  }
  std::string expected;
  for (std::size_t i = 0; i < allowed.size(); ++i) {
    // The separator depends on the position: first none, then a comma, and "or" before the last.
    // For info, warning and error the list reads info, warning or error, each in backquotes.
    expected += (i == 0 ? "`" : i + 1 == allowed.size() ? " or `" : ", `") + allowed[i] + "`";
  }
  return arg_error(op, key, "unknown variant `" + s + "`, expected " + expected);
}

}  // namespace

Result<FileDialogOptions> parse_file_dialog_options(const Json& options, const std::string& op) {
  FileDialogOptions out;
  if (options.is_null()) return out;
  if (!options.is_object()) return Error{arg_type_error(op, "options", options, "an object of dialog options")};

  // Like one_of, these helpers return an error text or nullopt. An empty string is accepted but
  // leaves the target unset, so a backend sees an empty title or path as no title or path.
  auto text = [&](const char* key, std::optional<std::string>* dst) -> std::optional<std::string> {
    const Json* v = present(options, key);
    if (v == nullptr) return std::nullopt;
    // The error names "options" as the argument at fault, and the member appears in the
    // description of what was expected.
    if (!v->is_string()) return arg_type_error(op, "options", *v, std::string("a string for ") + key);
    if (!v->get_ref<const std::string&>().empty()) *dst = v->get<std::string>();
    return std::nullopt;
  };
  // An absent flag keeps the struct's default of false. There is no conversion: 1 or "true" is an
  // error.
  auto flag = [&](const char* key, bool* dst) -> std::optional<std::string> {
    const Json* v = present(options, key);
    if (v == nullptr) return std::nullopt;
    if (!v->is_boolean()) return arg_type_error(op, "options", *v, std::string("a boolean for ") + key);
    *dst = v->get<bool>();
    return std::nullopt;
  };
  if (auto e = text("title", &out.title)) return Error{*e};
  if (auto e = text("defaultPath", &out.default_path)) return Error{*e};
  if (auto e = flag("directory", &out.directory)) return Error{*e};
  if (auto e = flag("multiple", &out.multiple)) return Error{*e};

  // Filters are checked one by one, and a single bad entry rejects the whole call rather than
  // being left out.
  if (const Json* filters = present(options, "filters")) {
    if (!filters->is_array()) return Error{arg_type_error(op, "options", *filters, "a list of filters")};
    for (const auto& f : *filters) {
      if (!f.is_object()) return Error{arg_type_error(op, "options", f, "a filter {name, extensions}")};
      FileFilter filter;
      const Json* name = present(f, "name");
      if (name != nullptr) {
        if (!name->is_string()) return Error{arg_type_error(op, "options", *name, "a string for a filter name")};
        filter.name = name->get<std::string>();
      }
      const Json* exts = present(f, "extensions");
      // Unlike the name, the extensions are required; missing, null and non-list values get the
      // same error.
      if (exts == nullptr || !exts->is_array()) {
        return Error{arg_error(op, "options", "the filter \"" + filter.name + "\" needs a list of extensions")};
      }
      for (const auto& e : *exts) {
        if (!e.is_string()) return Error{arg_type_error(op, "options", e, "a string for an extension")};
        auto ext = plain_extension(e.get<std::string>());
        if (!ext) {
          return Error{arg_error(
              op, "options", "the filter extension \"" + e.get<std::string>() + "\" is not a plain file extension")};
        }
        filter.extensions.push_back(*ext);
      }
      // An empty list is refused as well, since the front() call below needs at least one element.
      if (filter.extensions.empty()) {
        return Error{arg_error(op, "options", "the filter \"" + filter.name + "\" needs a list of extensions")};
      }
      // A nameless filter is labelled with its first extension after normalising, so [".json",
      // "txt"] gets the name "json".
      if (filter.name.empty()) filter.name = filter.extensions.front();
      out.filters.push_back(std::move(filter));
    }
  }
  // These two have no meaning for saving. They are cleared after parsing, so a value of the wrong
  // type is still rejected for "save".
  if (op == "save") out.directory = out.multiple = false;
  return out;
}

// Serves message, ask and confirm alike, which is why the operation name in its errors is fixed.
Result<MessageDialogOptions> parse_message_dialog_options(const Json& args, const std::string& default_title) {
  const std::string op = "message";
  MessageDialogOptions out;
  auto msg = take_text(Payload::of(args), op, "message");
  if (!msg.ok()) return Error{msg.error()};
  out.message = msg.value();
  auto title = take_optional_text(Payload::of(args), op, "title");
  if (!title.ok()) return Error{title.error()};
  // An empty title counts as missing and gives way to the default.
  out.title = title.value() && !title.value()->empty() ? *title.value() : default_title;
  // one_of looks members up by name, so it is called for objects only. A missing kind stays "info"
  // and missing buttons stay "Ok".
  if (args.is_object()) {
    if (auto e = one_of(args, "kind", op, {"info", "warning", "error"}, &out.kind)) return Error{*e};
    if (auto e = one_of(args, "buttons", op, {"Ok", "OkCancel", "YesNo"}, &out.buttons)) return Error{*e};
  }
  return out;
}

// Each letter becomes a class of its two cases and other characters are copied, so "mp3" gives
// "*.[mM][pP]3". Expects an extension already reduced by plain_extension, without dot or prefix.
std::string extension_pattern(std::string_view extension) {
  if (extension == "*") return "*";
  std::string p = "*.";
  // The unsigned type matters: isalpha, tolower and toupper are undefined for negative values,
  // which bytes above 0x7f could otherwise give.
  for (unsigned char c : extension) {
    if (std::isalpha(c)) {
      p += '[';
      p += static_cast<char>(std::tolower(c));
      p += static_cast<char>(std::toupper(c));
      p += ']';
    } else {
      p += static_cast<char>(c);
    }
  }
  return p;
}

std::string DialogFacility::page_script() const { return dialog_page_script(); }

// Returns true once the call has been answered or handed to the backend, and false with the reply
// untouched when the operation is unknown.
bool DialogFacility::handle(App& app, const std::string& op, Call& call) {
  // This comes before the operation is looked at, so a bytes payload is rejected whatever op says.
  if (call.payload.is_bytes) {
    call.reply.reject("invalid args for command `" + op + "`: the IPC call used a bytes payload");
    return true;
  }
  const Json& args = call.payload.json;
  if (op == "open" || op == "save") {
    // The page wraps its settings in an "options" member. Without one, a null value goes to the
    // parser, which then returns the defaults.
    Json options = args.is_object() && args.contains("options") ? args["options"] : Json();
    auto parsed = parse_file_dialog_options(options, op);
    if (!parsed.ok()) {
      call.reply.reject(parsed.error());
      return true;
    }
    // No answer is given here. The backend receives its own copy of the reply and answers when the
    // dialog closes, so returning true does not mean the page has its result.
    app.backend().show_file_dialog(op == "save" ? FileDialogKind::Save : FileDialogKind::Open, parsed.value(),
                                   call.reply);
    return true;
  }
  if (op == "message") {
    // The product name becomes the title of dialogs for which the page gave none.
    auto parsed = parse_message_dialog_options(args, app.config().package.product_name);
    if (!parsed.ok()) {
      call.reply.reject(parsed.error());
      return true;
    }
    app.backend().show_message_dialog(parsed.value(), call.reply);
    return true;
  }
  return false;
}

// dialog.open/save/message/ask/confirm over "plugin:dialog|…", and the
// page's alert and confirm shown through the message dialog. alert returns
// at once; confirm answers with a promise of true or false.
const std::string& dialog_page_script() {
  // Needs window.__SHELL__ and does nothing if the dialog member already exists. A plain string as
  // options is taken as the title. Title and kind are sent as null when not given, which the host
  // reads as absent. ask and confirm compare with true, so any other answer counts as a refusal.
  // If the call itself fails, window.confirm logs the error and yields false, whereas
  // dialog.confirm passes the rejection on.
  static const std::string script = R"JS((function () {
  'use strict';
  var shell = window.__SHELL__;
  if (!shell || shell.dialog) return;
  var invoke = shell.core.invoke;
  function messageOptions(options) {
    if (typeof options === 'string') return { title: options };
    return options && typeof options === 'object' ? options : {};
  }
  function show(text, options, buttons) {
    var o = messageOptions(options);
    return invoke('plugin:dialog|message', {
      message: String(text === undefined ? '' : text),
      title: o.title === undefined ? null : o.title,
      kind: o.kind === undefined ? null : o.kind,
      buttons: buttons
    });
  }
  var dialog = {
    open: function (options) { return invoke('plugin:dialog|open', { options: options || {} }); },
    save: function (options) { return invoke('plugin:dialog|save', { options: options || {} }); },
    message: function (text, options) { return show(text, options, 'Ok').then(function () {}); },
    ask: function (text, options) { return show(text, options, 'YesNo').then(function (v) { return v === true; }); },
    confirm: function (text, options) { return show(text, options, 'OkCancel').then(function (v) { return v === true; }); }
  };
  Object.defineProperty(shell, 'dialog', { value: dialog, enumerable: true });
  window.alert = function (text) {
    dialog.message(arguments.length ? text : '').catch(function (e) { console.error(e); });
  };
  window.confirm = function (text) {
    return dialog.confirm(arguments.length ? text : '').catch(function (e) {
      console.error(e);
      return false;
    });
  };
})();
)JS";
  return script;
}

}  // namespace tavrune::shell
