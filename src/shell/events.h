#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tavrune::shell {

// Which page listeners exist, by window and event name. The page keeps the
// callbacks; the host keeps only their ids so that it knows whom to tell.
class ListenerRegistry {
 public:
  void add(const std::string& window, const std::string& event, std::int64_t id);
  void remove(const std::string& window, const std::string& event, std::int64_t id);
  // Forgets every listener of a window (the page was reloaded or closed).
  void clear_window(const std::string& window);
  bool has_listener(const std::string& window, const std::string& event) const;
  // The windows with at least one listener for the event.
  std::vector<std::string> windows_listening(const std::string& event) const;

 private:
  mutable std::mutex mu_;
  std::map<std::pair<std::string, std::string>, std::set<std::int64_t>> by_key_;
};

// Event names the shell itself emits.
inline constexpr const char* kCloseRequestedEvent = "shell://close-requested";

}  // namespace tavrune::shell
