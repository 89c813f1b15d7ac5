/*
 * Decides which operations a window may call and which URLs a scope admits. Grants compare window
 * and key exactly, while URLs go through the wildcard matcher. An empty window list, operation set
 * or pattern list admits nothing.
 */
#include "shell/permissions.h"

#include <algorithm>

namespace tavrune::shell {

bool Grant::allows(std::string_view window, std::string_view facility, std::string_view op) const {
  if (std::find(windows_.begin(), windows_.end(), window) == windows_.end()) return false;
  std::string key;
  key.reserve(facility.size() + op.size() + 1);
  key.append(facility).append("|").append(op);
  return operations_.count(key) > 0;
}

bool glob_match(std::string_view pattern, std::string_view text) {
  // Iterative wildcard match with backtracking to the last '*'.
  std::size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      // The last star takes one more character and the rest is retried: "a*c" on "abc" fails at b,
      // then mark becomes 2 and c matches.
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool UrlScope::admits(std::string_view url) const {
  return std::any_of(patterns_.begin(), patterns_.end(), [&](const std::string& pat) { return glob_match(pat, url); });
}

}  // namespace tavrune::shell
