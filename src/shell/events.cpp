/*
 * Keeps the sets of listener ids under (window, event) keys, with one mutex taken by every method.
 * A key exists only while its set holds an id, which is what lets has_listener just count keys.
 */
#include "shell/events.h"

namespace tavrune::shell {

void ListenerRegistry::add(const std::string& window, const std::string& event, std::int64_t id) {
  std::lock_guard lock(mu_);
  // The set ignores an id that is added twice, so one remove is enough to drop it.
  by_key_[{window, event}].insert(id);
}

void ListenerRegistry::remove(const std::string& window, const std::string& event, std::int64_t id) {
  std::lock_guard lock(mu_);
  auto it = by_key_.find({window, event});
  if (it == by_key_.end()) return;
  it->second.erase(id);
  // Dropping the emptied set keeps has_listener from reporting a listener that is gone.
  if (it->second.empty()) by_key_.erase(it);
}

void ListenerRegistry::clear_window(const std::string& window) {
  std::lock_guard lock(mu_);
  for (auto it = by_key_.begin(); it != by_key_.end();) {
    // erase returns the following element; incrementing the erased iterator would be undefined.
    if (it->first.first == window) it = by_key_.erase(it);
    else ++it;
  }
}

bool ListenerRegistry::has_listener(const std::string& window, const std::string& event) const {
  std::lock_guard lock(mu_);
  return by_key_.count({window, event}) > 0;
}

std::vector<std::string> ListenerRegistry::windows_listening(const std::string& event) const {
  std::lock_guard lock(mu_);
  std::vector<std::string> out;
  for (const auto& [key, ids] : by_key_) {
    if (key.second == event && !ids.empty()) out.push_back(key.first);
  }
  return out;
}

}  // namespace tavrune::shell
