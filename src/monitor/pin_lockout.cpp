#include "monitor/pin_lockout.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "net/http.h"
#include "net/poll_server.h"

namespace tavrune::monitor {

namespace {

// Addresses remembered at most; past it, those not locked out are forgotten
// first, so the table stays small even when many addresses guess.
constexpr std::size_t kMaxRecords = 65536;

}  // namespace

std::chrono::milliseconds PinLockout::lockout_length(std::size_t lockouts_before) const {
  std::chrono::milliseconds length = policy_.first;
  for (std::size_t i = 0; i < lockouts_before && length < policy_.longest; ++i) length *= 2;
  return std::min(length, policy_.longest);
}

PinLockout::Outcome PinLockout::check(std::uint32_t address, const std::string* given, std::string_view pin,
                                      Clock::time_point now) {
  std::optional<std::string> line;
  Outcome outcome;
  if (given == nullptr || given->empty()) return Outcome::Missing;
  {
    std::lock_guard lock(mu_);
    auto found = records_.find(address);
    if (found != records_.end() && now < found->second.until) return Outcome::LockedOut;
    ++comparisons_;
    if (net::constant_time_equal(*given, pin)) {
      if (found != records_.end()) records_.erase(found);
      return Outcome::Accepted;
    }
    if (found == records_.end()) {
      if (records_.size() >= kMaxRecords) {
        std::erase_if(records_, [&](const auto& r) { return r.second.until <= now; });
      }
      found = records_.emplace(address, Record{}).first;
    }
    Record& r = found->second;
    outcome = Outcome::Refused;
    if (++r.failures >= policy_.failures_per_burst) {
      const auto length = lockout_length(r.lockouts);
      r.until = now + length;
      ++r.lockouts;
      const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(length).count();
      line = "[monitor] " + net::address_text(address) + " locked out for " + std::to_string(seconds) + " s after " +
             std::to_string(r.failures) + " wrong PINs";
      r.failures = 0;
    }
  }
  if (line) {
    std::function<void(const std::string&)> log;
    {
      std::lock_guard lock(mu_);
      log = log_;
    }
    if (log) {
      log(*line);
    } else {
      std::fprintf(stderr, "%s\n", line->c_str());
      std::fflush(stderr);
    }
  }
  return outcome;
}

void PinLockout::clear() {
  std::lock_guard lock(mu_);
  records_.clear();
}

std::size_t PinLockout::comparisons() const {
  std::lock_guard lock(mu_);
  return comparisons_;
}

void PinLockout::set_log(std::function<void(const std::string&)> log) {
  std::lock_guard lock(mu_);
  log_ = std::move(log);
}

}  // namespace tavrune::monitor
