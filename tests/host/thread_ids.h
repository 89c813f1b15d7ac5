#pragma once
#include <sys/types.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <set>
#include <string>

namespace tavrune::test_support {

// The ids of this process's threads at the moment.
inline std::set<pid_t> thread_ids() {
  std::set<pid_t> ids;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/task")) {
    ids.insert(static_cast<pid_t>(std::stol(e.path().filename().string())));
  }
  return ids;
}

// The threads of `now` that `before` did not have.
inline std::set<pid_t> threads_added(const std::set<pid_t>& before, const std::set<pid_t>& now = thread_ids()) {
  std::set<pid_t> out;
  std::set_difference(now.begin(), now.end(), before.begin(), before.end(), std::inserter(out, out.end()));
  return out;
}

// The threads of `started` still running.
inline std::set<pid_t> still_running(const std::set<pid_t>& started) {
  const auto now = thread_ids();
  std::set<pid_t> out;
  std::set_intersection(started.begin(), started.end(), now.begin(), now.end(), std::inserter(out, out.end()));
  return out;
}

}  // namespace tavrune::test_support
