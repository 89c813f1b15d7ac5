#include "monitor/pin_lockout.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

#include "net/http.h"
#include "net/poll_server.h"

namespace tavrune::monitor {

namespace {

// Addresses remembered at most; past it, those not locked out are forgotten
// first, so the table stays small even when many addresses guess.
constexpr std::size_t kMaxRecords = 65536;

// Addresses that gave the right PIN, remembered at most; past it, the one
// that gave it longest ago is forgotten (it then draws on the shared budget
// until it gives the PIN again).
constexpr std::size_t kMaxProven = 1024;

constexpr std::chrono::hours kDay{24};

std::string minutes_text(std::chrono::milliseconds length) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(length).count();
  return seconds % 60 == 0 ? std::to_string(seconds / 60) + " min" : std::to_string(seconds) + " s";
}

}  // namespace

PinLockout::PinLockout(LockoutPolicy policy) : policy_(policy) {
  keyed_ = RAND_bytes(key_.data(), static_cast<int>(key_.size())) == 1;
}

std::chrono::milliseconds PinLockout::lockout_length(std::size_t lockouts_before) const {
  std::chrono::milliseconds length = policy_.first;
  for (std::size_t i = 0; i < lockouts_before && length < policy_.longest; ++i) length *= 2;
  return std::min(length, policy_.longest);
}

std::chrono::milliseconds PinLockout::pause_length(std::size_t grants_before) const {
  std::chrono::milliseconds length = policy_.grant_pause;
  for (std::size_t i = 0; i < grants_before && length < policy_.longest_pause; ++i) length *= 2;
  return std::min(length, policy_.longest_pause);
}

// The PIN in force is part of the digest: a PIN found wrong against one PIN
// never counts as a repeat against the next, even for a request that was
// compared with the old one after the change.
PinLockout::Digest PinLockout::digest(std::string_view pin, std::string_view given) const {
  std::string message = std::to_string(pin.size()) + ':';
  message += pin;
  message += given;
  unsigned char full[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  HMAC(EVP_sha256(), key_.data(), static_cast<int>(key_.size()), reinterpret_cast<const unsigned char*>(message.data()),
       message.size(), full, &length);
  OPENSSL_cleanse(message.data(), message.size());
  Digest out{};
  std::memcpy(out.data(), full, std::min<std::size_t>(out.size(), length));
  return out;
}

// Whether a PIN from an address that has not given the right one may be
// compared now; takes one comparison of the current grant when the budget
// is spent.
bool PinLockout::take_shared(Clock::time_point now, std::vector<std::string>& lines) {
  Shared& s = shared_;
  while (!s.failures.empty() && now - s.failures.front() >= kDay) s.failures.pop_front();
  const bool under_ceiling = s.failures.size() < policy_.daily_failures;
  if (!s.held) return under_ceiling;
  const auto quiet = std::max(policy_.shared_window, pause_length(s.grants));
  if (under_ceiling && now - s.last_refused >= quiet) {
    s = Shared{std::move(s.failures)};
    lines.push_back("[monitor] no PIN refused for " + minutes_text(quiet) +
                    ": PINs from every address are compared again");
    return true;
  }
  if (!under_ceiling) return false;
  if (s.left == 0) {
    if (now < s.next_grant) return false;
    s.left = policy_.per_grant;
  }
  if (--s.left == 0) s.next_grant = now + pause_length(++s.grants);
  return true;
}

// Counts a wrong PIN compared for an address that has not given the right
// one; the budget runs out at the shared limit or the daily one.
void PinLockout::spend_shared(Clock::time_point now, std::vector<std::string>& lines) {
  Shared& s = shared_;
  s.failures.push_back(now);
  if (s.held) return;
  const auto in_window = static_cast<std::size_t>(std::count_if(
      s.failures.begin(), s.failures.end(), [&](Clock::time_point t) { return now - t < policy_.shared_window; }));
  if (in_window < policy_.shared_failures && s.failures.size() < policy_.daily_failures) return;
  s.held = true;
  s.grants = 0;
  s.left = 0;
  s.next_grant = now + pause_length(0);
  s.last_refused = now;
  const std::string spent = in_window >= policy_.shared_failures
                                ? std::to_string(in_window) + " wrong PINs in " + minutes_text(policy_.shared_window)
                                : std::to_string(s.failures.size()) + " wrong PINs in 24 h";
  lines.push_back("[monitor] " + spent + ": PINs from addresses without the PIN are now compared " +
                  std::to_string(policy_.per_grant) + " at a time");
}

void PinLockout::remember_proven(std::uint32_t address, Clock::time_point now) {
  if (proven_.size() >= kMaxProven && proven_.count(address) == 0) {
    proven_.erase(std::min_element(proven_.begin(), proven_.end(),
                                   [](const auto& a, const auto& b) { return a.second < b.second; }));
  }
  proven_[address] = now;
}

PinLockout::Outcome PinLockout::check(std::uint32_t address, const std::string* given, std::string_view pin,
                                      Clock::time_point now) {
  if (given == nullptr || given->empty()) return Outcome::Missing;
  std::vector<std::string> lines;
  Outcome outcome = Outcome::Refused;
  {
    std::lock_guard lock(mu_);
    const bool proven = proven_.count(address) != 0;
    auto found = records_.find(address);
    std::optional<Digest> mark;  // the keyed digest of `given`, once taken
    const bool locked = found != records_.end() && now < found->second.until;
    bool repeated = false;  // this wrong PIN was compared before
    if (!locked && keyed_ && found != records_.end() && found->second.wrong_count > 0) {
      const Record& r = found->second;
      const auto stored = r.wrong.begin() + static_cast<std::ptrdiff_t>(std::min(r.wrong_count, kRememberedWrong));
      mark = digest(pin, *given);
      repeated = std::find(r.wrong.begin(), stored, *mark) != stored;
    }
    bool compare = false;
    if (locked) {
      outcome = Outcome::LockedOut;
    } else if (repeated) {
      outcome = Outcome::Refused;
    } else if (!proven && !take_shared(now, lines)) {
      outcome = Outcome::Held;
    } else {
      compare = true;
    }
    if (compare) {
      ++comparisons_;
      if (net::constant_time_equal(*given, pin)) {
        outcome = Outcome::Accepted;
        if (found != records_.end()) records_.erase(found);
        remember_proven(address, now);
      } else {
        if (found == records_.end()) {
          if (records_.size() >= kMaxRecords) {
            std::erase_if(records_, [&](const auto& r) { return r.second.until <= now; });
            if (records_.size() >= kMaxRecords) records_.erase(records_.begin());
          }
          found = records_.emplace(address, Record{}).first;
        }
        Record& r = found->second;
        if (keyed_) r.wrong[r.wrong_count++ % kRememberedWrong] = mark ? *mark : digest(pin, *given);
        if (!proven) spend_shared(now, lines);
        if (++r.failures >= policy_.failures_per_burst) {
          const auto length = lockout_length(r.lockouts);
          r.until = now + length;
          ++r.lockouts;
          const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(length).count();
          lines.push_back("[monitor] " + net::address_text(address) + " locked out for " + std::to_string(seconds) +
                          " s after " + std::to_string(r.failures) + " wrong PINs");
          r.failures = 0;
        }
      }
    }
    if (outcome != Outcome::Accepted && !proven) shared_.last_refused = now;
  }
  write(lines);
  return outcome;
}

void PinLockout::write(const std::vector<std::string>& lines) {
  if (lines.empty()) return;
  std::function<void(const std::string&)> log;
  {
    std::lock_guard lock(mu_);
    log = log_;
  }
  for (const auto& line : lines) {
    if (log) {
      log(line);
    } else {
      std::fprintf(stderr, "%s\n", line.c_str());
      std::fflush(stderr);
    }
  }
}

void PinLockout::clear() {
  std::lock_guard lock(mu_);
  records_.clear();
  proven_.clear();
  shared_ = Shared{};
}

std::size_t PinLockout::comparisons() const {
  std::lock_guard lock(mu_);
  return comparisons_;
}

std::size_t PinLockout::remembered() const {
  std::lock_guard lock(mu_);
  return records_.size() + proven_.size();
}

void PinLockout::set_log(std::function<void(const std::string&)> log) {
  std::lock_guard lock(mu_);
  log_ = std::move(log);
}

}  // namespace tavrune::monitor
