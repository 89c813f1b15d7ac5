#pragma once
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tavrune::monitor {

// How many wrong PINs an address may send before it is locked out, and for
// how long. Each new lock-out of one address lasts twice the one before, from
// `first` up to `longest`.
//
// Besides, every address that has not given the right PIN since the last PIN
// change draws on one shared budget, however many such addresses there are:
// once `shared_failures` wrong PINs from them have been compared within
// `shared_window`, their PINs are compared only `per_grant` at a time, the
// first grant `grant_pause` later and each next pause twice as long, up to
// `longest_pause`; and never more than `daily_failures` wrong ones in any 24
// hours. The budget comes back once no PIN from such an address has been
// refused for `shared_window`, or for the pause reached when that is longer.
struct LockoutPolicy {
  std::size_t failures_per_burst = 5;
  std::chrono::milliseconds first{std::chrono::seconds(15)};
  std::chrono::milliseconds longest{std::chrono::hours(1)};

  std::size_t shared_failures = 20;
  std::chrono::milliseconds shared_window{std::chrono::minutes(5)};
  std::size_t per_grant = 3;
  std::chrono::milliseconds grant_pause{std::chrono::seconds(30)};
  std::chrono::milliseconds longest_pause{std::chrono::hours(2)};
  std::size_t daily_failures = 100;
};

// Wrong PINs counted per client address, whatever the number of its
// connections or requests in flight, and in all (see LockoutPolicy). Each PIN
// is compared under the table's lock, after the counts have been read, so a
// flood of parallel guesses gets no more comparisons than guesses sent one
// after another.
// Once an address has sent a burst of wrong PINs it is locked out: its PINs
// are refused without being compared, the right one included, until the
// lock-out ends. A PIN the shared budget holds back is refused the same way.
// A right PIN forgets the address's past failures, and the address is then
// never held by the shared budget until the PIN changes, so the owner's phone
// goes on reading while others guess.
// The same wrong PIN sent again by an address is refused without being
// compared or counted: it tells nothing new. The last wrong PINs of each
// address are remembered for that as keyed digests, never as they were sent.
// A request without a PIN, or with an empty one (the phone page asks so at
// each start, to learn whether it must show its gate), is no guess: refused,
// never compared and never counted.
class PinLockout {
 public:
  using Clock = std::chrono::steady_clock;
  enum class Outcome { Accepted, Refused, LockedOut, Held, Missing };

  explicit PinLockout(LockoutPolicy policy = {});

  // Whether `given` is `pin` for a client at `address` (IPv4, network byte
  // order). No PIN (null) or an empty one is Missing, whatever the address's
  // record. Held: the shared budget is spent and the PIN was not compared.
  // A new lock-out, the shared budget running out and its coming back are
  // each written once to standard error, never with a PIN.
  Outcome check(std::uint32_t address, const std::string* given, std::string_view pin, Clock::time_point now);
  Outcome check(std::uint32_t address, const std::string* given, std::string_view pin) {
    return check(address, given, pin, Clock::now());
  }

  // Forgets every address, those that had given the right PIN included, and
  // restores the shared budget (the PIN was changed).
  void clear();

  // How many PINs were compared so far.
  std::size_t comparisons() const;

  // How many addresses are remembered, with a record or as having given the
  // right PIN; bounded whatever the number of addresses.
  std::size_t remembered() const;

  // Where the lines go; standard error unless replaced.
  void set_log(std::function<void(const std::string&)> log);

 private:
  using Digest = std::array<unsigned char, 16>;
  static constexpr std::size_t kRememberedWrong = 5;

  struct Record {
    std::size_t failures = 0;                      // in the current burst
    std::size_t lockouts = 0;                      // so far, for the next one's length
    Clock::time_point until{};                     // locked out before this
    std::array<Digest, kRememberedWrong> wrong{};  // the last wrong PINs compared
    std::size_t wrong_count = 0;                   // how many were ever stored
  };

  // The budget of the addresses that have not given the right PIN.
  struct Shared {
    std::deque<Clock::time_point> failures;  // compared wrong PINs, the last 24 hours
    bool held = false;
    std::size_t grants = 0;  // given since it ran out, for the next pause
    std::size_t left = 0;    // comparisons left in the current grant
    Clock::time_point next_grant{};
    Clock::time_point last_refused{};
  };

  std::chrono::milliseconds lockout_length(std::size_t lockouts_before) const;
  std::chrono::milliseconds pause_length(std::size_t grants_before) const;
  Digest digest(std::string_view pin, std::string_view given) const;
  bool take_shared(Clock::time_point now, std::vector<std::string>& lines);
  void spend_shared(Clock::time_point now, std::vector<std::string>& lines);
  void remember_proven(std::uint32_t address, Clock::time_point now);
  void write(const std::vector<std::string>& lines);

  const LockoutPolicy policy_;
  std::array<unsigned char, 32> key_{};
  bool keyed_ = false;  // without a random key, no wrong PIN is remembered
  mutable std::mutex mu_;
  std::unordered_map<std::uint32_t, Record> records_;
  std::unordered_map<std::uint32_t, Clock::time_point> proven_;  // address, when it last gave the right PIN
  Shared shared_;
  std::size_t comparisons_ = 0;
  std::function<void(const std::string&)> log_;
};

}  // namespace tavrune::monitor
