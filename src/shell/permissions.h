#pragma once
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tavrune::shell {

// The operations a window may call, as "<facility>|<op>" keys, where the
// facility is the name the page calls it by ("window", "sql", ...).
class Grant {
 public:
  Grant() = default;
  Grant(std::vector<std::string> windows, std::set<std::string> operations)
      : windows_(std::move(windows)), operations_(std::move(operations)) {}

  bool allows(std::string_view window, std::string_view facility, std::string_view op) const;
  const std::set<std::string>& operations() const { return operations_; }
  const std::vector<std::string>& windows() const { return windows_; }

 private:
  std::vector<std::string> windows_;
  std::set<std::string> operations_;
};

// URL patterns with '*' matching any run of characters, e.g. "https://*".
class UrlScope {
 public:
  UrlScope() = default;
  explicit UrlScope(std::vector<std::string> patterns) : patterns_(std::move(patterns)) {}
  bool admits(std::string_view url) const;
  const std::vector<std::string>& patterns() const { return patterns_; }

 private:
  std::vector<std::string> patterns_;
};

bool glob_match(std::string_view pattern, std::string_view text);

}  // namespace tavrune::shell
