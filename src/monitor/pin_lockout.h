#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tavrune::monitor {

// How many wrong PINs an address may send before it is locked out, and for
// how long. Each new lock-out of one address lasts twice the one before, from
// `first` up to `longest`.
struct LockoutPolicy {
  std::size_t failures_per_burst = 5;
  std::chrono::milliseconds first{std::chrono::seconds(15)};
  std::chrono::milliseconds longest{std::chrono::hours(1)};
};

// Wrong PINs counted per client address, whatever the number of its
// connections or requests in flight. Each PIN is compared under the table's
// lock, after the address's count has been read, so a flood of parallel
// guesses gets no more comparisons than guesses sent one after another.
// Once an address has sent a burst of wrong PINs it is locked out: its PINs
// are refused without being compared, the right one included, until the
// lock-out ends. A right PIN forgets the address's past failures. A request
// without a PIN, or with an empty one (the phone page asks so at each start,
// to learn whether it must show its gate), is no guess: refused, never
// compared and never counted.
class PinLockout {
 public:
  using Clock = std::chrono::steady_clock;
  enum class Outcome { Accepted, Refused, LockedOut, Missing };

  explicit PinLockout(LockoutPolicy policy = {}) : policy_(policy) {}

  // Whether `given` is `pin` for a client at `address` (IPv4, network byte
  // order). No PIN (null) or an empty one is Missing, whatever the address's
  // record. A new lock-out is written once to standard error: the address, the
  // failures and the length, never a PIN.
  Outcome check(std::uint32_t address, const std::string* given, std::string_view pin, Clock::time_point now);
  Outcome check(std::uint32_t address, const std::string* given, std::string_view pin) {
    return check(address, given, pin, Clock::now());
  }

  // Forgets every address (the PIN was changed).
  void clear();

  // How many PINs were compared so far.
  std::size_t comparisons() const;

  // Where lock-out lines go; standard error unless replaced.
  void set_log(std::function<void(const std::string&)> log);

 private:
  struct Record {
    std::size_t failures = 0;   // in the current burst
    std::size_t lockouts = 0;   // so far, for the next one's length
    Clock::time_point until{};  // locked out before this
  };

  std::chrono::milliseconds lockout_length(std::size_t lockouts_before) const;

  const LockoutPolicy policy_;
  mutable std::mutex mu_;
  std::unordered_map<std::uint32_t, Record> records_;
  std::size_t comparisons_ = 0;
  std::function<void(const std::string&)> log_;
};

}  // namespace tavrune::monitor
