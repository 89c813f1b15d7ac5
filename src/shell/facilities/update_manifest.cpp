/*
 * Reads an update manifest and compares release versions. parse_update_manifest checks the JSON
 * member by member, returns the first problem as an error, and otherwise fills one record with the
 * version and the package details for kUpdatePlatform. Both it and is_newer_release rely on
 * parse_release_version, so they agree on what a version is.
 */
#include "shell/facilities/update_manifest.h"

#include <cerrno>
#include <cstdlib>

namespace tavrune::shell {

// Accepts exactly three dot-separated numbers after an optional "v": "v1.20.3" gives {1, 20, 3},
// while "1.2" and "1.2.3-beta" give nullopt.
std::optional<std::array<unsigned long, 3>> parse_release_version(std::string_view text) {
  if (!text.empty() && text.front() == 'v') text.remove_prefix(1);
  std::array<unsigned long, 3> out{};
  for (int i = 0; i < 3; ++i) {
    std::size_t n = 0;
    while (n < text.size() && text[n] >= '0' && text[n] <= '9') ++n;
    // Nine digits reach at most 999999999, which fits even a 32-bit unsigned long, so strtoul
    // cannot overflow.
    if (n == 0 || n > 9) return std::nullopt;
    // strtoul needs a terminated string, which a string_view does not promise, hence the copy.
    out[i] = std::strtoul(std::string(text.substr(0, n)).c_str(), nullptr, 10);
    text.remove_prefix(n);
    if (i < 2) {
      if (text.empty() || text.front() != '.') return std::nullopt;
      text.remove_prefix(1);
    }
  }
  if (!text.empty()) return std::nullopt;
  return out;
}

bool is_newer_release(std::string_view offered, std::string_view running) {
  auto a = parse_release_version(offered);
  auto b = parse_release_version(running);
  // Arrays compare element by element as numbers, so 1.10.0 is newer than 1.9.9. Equal versions,
  // or one that does not parse, give false.
  return a && b && *a > *b;
}

namespace {

Result<std::string> text_member(const Json& obj, const char* key, const std::string& where) {
  auto it = obj.find(key);
  if (it == obj.end()) return Error{where + " has no \"" + key + "\""};
  if (!it->is_string()) return Error{where + "'s \"" + key + "\" is not a text"};
  return it->get<std::string>();
}

}  // namespace

Result<UpdateManifest> parse_update_manifest(std::string_view body) {
  auto parsed = parse_json(body, "the update manifest");
  if (!parsed) return Error{parsed.error()};
  const Json& j = *parsed;
  if (!j.is_object()) return Error{"the update manifest is not a JSON object"};
  UpdateManifest m;
  auto version = text_member(j, "version", "the update manifest");
  if (!version) return Error{version.error()};
  // The version is stored as sent, including a leading "v", but it is known to parse.
  if (!parse_release_version(*version)) return Error{"the update manifest's version \"" + *version + "\" is not valid"};
  m.version = *version;
  // The optional members may be missing or null; any other type than text fails the whole
  // manifest.
  if (auto it = j.find("notes"); it != j.end() && !it->is_null()) {
    if (!it->is_string()) return Error{"the update manifest's \"notes\" is not a text"};
    m.notes = it->get<std::string>();
  }
  if (auto it = j.find("pub_date"); it != j.end() && !it->is_null()) {
    if (!it->is_string()) return Error{"the update manifest's \"pub_date\" is not a text"};
    m.pub_date = it->get<std::string>();
  }
  auto platforms = j.find("platforms");
  if (platforms == j.end() || !platforms->is_object()) return Error{"the update manifest has no \"platforms\" object"};
  // Entries for other platforms are not looked at, so errors in them do not matter here.
  auto entry = platforms->find(kUpdatePlatform);
  if (entry == platforms->end()) return Error{std::string("the update manifest offers nothing for ") + kUpdatePlatform};
  if (!entry->is_object())
    return Error{std::string("the update manifest's ") + kUpdatePlatform + " entry is not an object"};
  const std::string where = std::string("the ") + kUpdatePlatform + " entry";
  auto url = text_member(*entry, "url", where);
  if (!url) return Error{url.error()};
  if (url->rfind("https://", 0) != 0) return Error{"the update package's address is not an HTTPS address"};
  auto signature = text_member(*entry, "signature", where);
  if (!signature) return Error{signature.error()};
  m.url = *url;
  m.signature = *signature;
  return m;
}

}  // namespace tavrune::shell
