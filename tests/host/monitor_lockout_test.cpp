// Wrong PINs counted per address: a burst locks the address out, however
// many requests it has in flight, and each lock-out is longer than the last.
#include <arpa/inet.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "monitor/pin_lockout.h"

namespace tavrune::monitor {
namespace {

using namespace std::chrono_literals;
using Outcome = PinLockout::Outcome;
using Clock = PinLockout::Clock;

const std::uint32_t kPhone = ::inet_addr("192.168.1.20");
const std::uint32_t kOther = ::inet_addr("192.168.1.21");
const std::string kPin = "4821";

// The per-address rules alone: a budget shared by all that is never reached.
LockoutPolicy per_address_only() {
  LockoutPolicy p;
  p.shared_failures = 1'000'000;
  p.daily_failures = 1'000'000;
  return p;
}

struct Table {
  PinLockout lockout;
  std::vector<std::string> lines;
  Clock::time_point t0 = Clock::now();

  explicit Table(LockoutPolicy policy = {}) : lockout(policy) {
    lockout.set_log([this](const std::string& line) { lines.push_back(line); });
  }
  Outcome guess(std::uint32_t address, const std::string& pin, std::chrono::milliseconds at) {
    return lockout.check(address, &pin, kPin, t0 + at);
  }
};

TEST(PinLockout, AWrongPinOnceThenTheRightOneGetsIn) {
  Table t;
  EXPECT_EQ(t.guess(kPhone, "4812", 0ms), Outcome::Refused);
  EXPECT_EQ(t.guess(kPhone, kPin, 1s), Outcome::Accepted);
  EXPECT_EQ(t.lockout.comparisons(), 2u);
  EXPECT_TRUE(t.lines.empty());
}

// The phone page asks with an empty PIN each time it starts, to learn whether
// it must show its gate: neither that nor a request without any PIN is a
// guess. Each is refused, compared with nothing, and never brings a lock-out
// nearer, even between wrong PINs; any PIN with a character in it counts.
TEST(PinLockout, OnlyAGivenWrongPinCountsTowardALockOut) {
  struct Case {
    const char* what;
    std::optional<std::string> given;  // nullopt: no pin parameter at all
    bool counts;
  };
  const Case cases[] = {
      {"no PIN", std::nullopt, false},
      {"an empty PIN", std::string(), false},
      {"a wrong PIN", std::string("0000"), true},
      {"a blank", std::string(" "), true},
      {"the right PIN and more", kPin + "0", true},
  };
  for (const auto& c : cases) {
    Table t;
    // The n-th of a kind: a PIN that counts is made new each time (leading
    // blanks), as the same wrong PIN sent again is no new guess.
    auto send = [&](std::chrono::milliseconds at, int n = 0) {
      std::optional<std::string> given = c.given;
      if (c.counts) given = std::string(n, ' ') + *given;
      return t.lockout.check(kPhone, given ? &*given : nullptr, kPin, t.t0 + at);
    };
    // Twenty times in a row, as a phone opening the page again and again.
    for (int i = 0; i < 20; ++i) EXPECT_NE(send(std::chrono::milliseconds(i), i), Outcome::Accepted) << c.what;
    EXPECT_EQ(t.guess(kPhone, kPin, 1s), c.counts ? Outcome::LockedOut : Outcome::Accepted) << c.what;
    EXPECT_EQ(t.lockout.comparisons(), c.counts ? 5u : 1u) << c.what;
    EXPECT_EQ(t.lines.size(), c.counts ? 1u : 0u) << c.what;
    if (c.counts) continue;
    // Between wrong PINs they change nothing either: the fifth wrong one
    // still locks the address out, not an earlier one.
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(t.guess(kPhone, "9" + std::to_string(i), 2s), Outcome::Refused) << c.what;
      send(2s);
      send(2s);
    }
    EXPECT_TRUE(t.lines.empty()) << c.what;
    EXPECT_EQ(t.guess(kPhone, "9", 2s), Outcome::Refused) << c.what;
    EXPECT_EQ(t.lines.size(), 1u) << c.what;
    EXPECT_EQ(t.guess(kPhone, kPin, 3s), Outcome::LockedOut) << c.what;
  }
}

TEST(PinLockout, ABurstLocksTheAddressOutRightPinIncludedOthersUnaffected) {
  Table t;
  for (int i = 0; i < 4; ++i) EXPECT_EQ(t.guess(kPhone, std::to_string(i), 0ms), Outcome::Refused) << i;
  EXPECT_TRUE(t.lines.empty());
  EXPECT_EQ(t.guess(kPhone, "5", 0ms), Outcome::Refused);
  ASSERT_EQ(t.lines.size(), 1u);
  EXPECT_EQ(t.lines[0], "[monitor] 192.168.1.20 locked out for 15 s after 5 wrong PINs");
  EXPECT_EQ(t.lines[0].find(kPin), std::string::npos);

  const std::size_t compared = t.lockout.comparisons();
  EXPECT_EQ(t.guess(kPhone, kPin, 1s), Outcome::LockedOut);
  EXPECT_EQ(t.guess(kPhone, "9", 14'999ms), Outcome::LockedOut);
  EXPECT_EQ(t.lockout.comparisons(), compared);  // nothing compared while locked out
  EXPECT_EQ(t.lines.size(), 1u);                 // written once
  EXPECT_EQ(t.guess(kOther, kPin, 1s), Outcome::Accepted);
  // Over, the right PIN gets in and the address starts afresh.
  EXPECT_EQ(t.guess(kPhone, kPin, 15s), Outcome::Accepted);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(t.guess(kPhone, "0", 16s), Outcome::Refused);
  EXPECT_EQ(t.lines.size(), 1u);
}

TEST(PinLockout, EachNewBurstLocksLongerUpToAnHour) {
  Table t(per_address_only());
  const std::chrono::seconds expected[] = {15s, 30s, 60s, 120s, 240s, 480s, 960s, 1920s, 3600s, 3600s};
  std::chrono::milliseconds at{0};
  int n = 0;
  for (auto length : expected) {
    for (int i = 0; i < 5; ++i) ASSERT_EQ(t.guess(kPhone, std::to_string(n++), at), Outcome::Refused);
    EXPECT_EQ(t.guess(kPhone, kPin, at + length - 1ms), Outcome::LockedOut) << length.count();
    at += length;
  }
  ASSERT_EQ(t.lines.size(), std::size(expected));
  EXPECT_EQ(t.lines.back(), "[monitor] 192.168.1.20 locked out for 3600 s after 5 wrong PINs");
  // A new PIN ends every lock-out.
  t.lockout.clear();
  EXPECT_EQ(t.guess(kPhone, kPin, at - 1s), Outcome::Accepted);
}

// Thousands of guesses in flight from one address, from many threads at
// once, as a phone with 2,000 requests open would send them: the count is
// taken before each comparison, so concurrency buys nothing.
TEST(PinLockout, ParallelGuessingGetsNoMoreComparisonsThanSerial) {
  Table t;
  std::atomic<long> clock_ms{0};
  std::atomic<bool> go{false};
  std::vector<std::thread> guessers;
  for (int g = 0; g < 8; ++g) {
    guessers.emplace_back([&, g] {
      while (!go.load()) std::this_thread::yield();
      // Every 4-digit PIN four times over, in a simulated hour.
      for (int n = g; n < 10'000 * 4; n += 8) {
        char pin[8];
        std::snprintf(pin, sizeof pin, "%04d", n % 10'000);
        const std::string given = pin;
        const auto at = std::chrono::milliseconds(clock_ms.fetch_add(90));  // 40,000 guesses in an hour
        t.lockout.check(kPhone, &given, kPin, t.t0 + at);
      }
    });
  }
  go = true;
  for (auto& g : guessers) g.join();
  EXPECT_LE(t.lockout.comparisons(), 100u);
  // The first minute on its own.
  Table first;
  std::vector<std::thread> burst;
  for (int g = 0; g < 8; ++g) {
    burst.emplace_back([&, g] {
      for (int n = 0; n < 2'000; ++n) {
        const std::string given = std::to_string(g * 10'000 + n);
        first.lockout.check(kPhone, &given, kPin, first.t0 + std::chrono::milliseconds(n * 30));
      }
    });
  }
  for (auto& b : burst) b.join();
  EXPECT_LE(first.lockout.comparisons(), 20u);
}

// ------------------------------------------------------------ shared budget

// The n-th attacking address, 10.0.0.0 onward.
std::uint32_t attacker(std::size_t n) { return htonl(0x0A000000u + static_cast<std::uint32_t>(n)); }

std::size_t budget_lines(const std::vector<std::string>& lines, const char* part) {
  return static_cast<std::size_t>(std::count_if(
      lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; }));
}
constexpr const char* kRunOut = "now compared 3 at a time";
constexpr const char* kBack = "compared again";

// However the guessing is shared out over addresses and time, at most about a
// hundred PINs are compared in a day: the per-address lock-outs alone would
// let each address compare hundreds.
TEST(PinBudget, AtMostAHundredComparedInADayWhateverTheAttack) {
  struct Case {
    const char* what;
    std::size_t addresses;
    std::chrono::milliseconds every;  // each address sends `each` new PINs this often
    int each;
    bool continuous;
  };
  const Case cases[] = {
      {"one address, ten a second", 1, 100ms, 1, true},
      {"20 addresses, one a second each", 20, 1s, 1, true},
      {"250 addresses, one every 5 s each", 250, 5s, 1, true},
      {"200 addresses, five at once every 16 s each", 200, 16s, 5, true},
      {"5,000 addresses, one every 2 minutes each", 5000, 2min, 1, true},
      {"30 addresses, one each then 6 minutes of silence", 30, 6min, 1, false},
      {"25 addresses, five each then 3 hours of silence", 25, 3h, 5, false},
  };
  for (const auto& c : cases) {
    Table t;
    std::size_t sent = 0;
    for (std::chrono::milliseconds at{0}; at < 24h; at += c.every) {
      for (std::size_t a = 0; a < c.addresses; ++a) {
        for (int i = 0; i < c.each; ++i) {
          const std::string given = "guess-" + std::to_string(sent++);
          ASSERT_NE(t.guess(attacker(a), given, at), Outcome::Accepted) << c.what;
        }
      }
    }
    EXPECT_LE(t.lockout.comparisons(), 100u) << c.what << ", of " << sent;
    EXPECT_GE(t.lockout.comparisons(), 20u) << c.what;
    if (c.continuous) {
      EXPECT_EQ(budget_lines(t.lines, kRunOut), 1u) << c.what;
      EXPECT_EQ(budget_lines(t.lines, kBack), 0u) << c.what;
    }
    for (const auto& line : t.lines) EXPECT_EQ(line.find("guess-"), std::string::npos) << line;
  }
}

// A crowd guessing for a minute, with the right PIN 150th in its queue, never
// has it compared, however the queue is shared out among the addresses and
// however many they are; the phone that gave the PIN reads on meanwhile.
TEST(PinBudget, ACrowdForAMinuteNeverReachesThePinFiledHundredFiftieth) {
  std::vector<std::string> queue;
  for (int n = 0; n < 10'000; ++n) {
    char pin[8];
    std::snprintf(pin, sizeof pin, "%04d", n);
    if (pin != kPin) queue.emplace_back(pin);
  }
  queue.insert(queue.begin() + 149, kPin);
  enum class Share { OneQueueInTurn, OwnSlices, EachTheWholeQueue };
  for (Share share : {Share::OneQueueInTurn, Share::OwnSlices, Share::EachTheWholeQueue}) {
    for (std::size_t addresses : {8u, 16u, 20u, 60u, 200u}) {
      const char* names[] = {"one queue taken in turn", "a slice each", "the whole queue each"};
      const std::string what = std::string(names[static_cast<int>(share)]) + ", " + std::to_string(addresses);
      Table t;
      ASSERT_EQ(t.guess(kPhone, kPin, 0ms), Outcome::Accepted);
      std::size_t next = 0;
      std::vector<std::size_t> turn(addresses, 0);
      int phone_reads = 0;
      // Each address sends a PIN every 250 ms, as fast as held refusals let
      // it; the phone reads every 6 s.
      for (std::chrono::milliseconds at{1}; at < 60s; at += 250ms) {
        for (std::size_t a = 0; a < addresses; ++a) {
          std::size_t index = 0;
          switch (share) {
            case Share::OneQueueInTurn: index = next++; break;
            case Share::OwnSlices: index = a + addresses * turn[a]++; break;
            case Share::EachTheWholeQueue: index = turn[a]++; break;
          }
          EXPECT_NE(t.guess(attacker(a), queue[index % queue.size()], at), Outcome::Accepted) << what;
        }
        if (at.count() % 6000 == 1) phone_reads += t.guess(kPhone, kPin, at) == Outcome::Accepted;
      }
      EXPECT_EQ(phone_reads, 10) << what;
      EXPECT_LE(t.lockout.comparisons(), 1u + 10u + 20u + 3u) << what;
    }
  }
}

// The budget runs out once, with one line; PINs then wait for grants of
// three, each pause twice the one before, the right PIN as much as a wrong
// one; once no PIN has been refused for five minutes it comes back, with one
// line. The lines never hold a PIN.
TEST(PinBudget, RunsOutThenGrantsAFewAtDoublingPausesThenComesBack) {
  Table t;
  std::size_t n = 0;
  auto guess = [&](std::chrono::milliseconds at) {
    ++n;
    return t.guess(attacker(n), "guess-" + std::to_string(n), at);
  };
  for (int i = 0; i < 19; ++i) ASSERT_EQ(guess(0ms), Outcome::Refused) << i;
  EXPECT_TRUE(t.lines.empty());
  ASSERT_EQ(guess(0ms), Outcome::Refused);
  ASSERT_EQ(t.lines.size(), 1u);
  EXPECT_EQ(t.lines[0],
            "[monitor] 20 wrong PINs in 5 min: PINs from addresses without the PIN are now compared 3 "
            "at a time");
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(guess(std::chrono::milliseconds(1 + i * 29)), Outcome::Held) << i;
  EXPECT_EQ(t.lockout.comparisons(), 20u);
  EXPECT_EQ(t.lines.size(), 1u);  // never one per request

  // Grants at 30 s, then 60 s and 120 s after each.
  std::chrono::milliseconds grant = 30s;
  for (std::chrono::milliseconds pause : {60s, 120s}) {
    ASSERT_EQ(guess(grant - 1ms), Outcome::Held);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(guess(grant), Outcome::Refused) << grant.count();
    EXPECT_EQ(guess(grant), Outcome::Held);
    grant += pause;
  }
  EXPECT_EQ(t.lockout.comparisons(), 26u);
  EXPECT_EQ(t.guess(kOther, kPin, grant - 1ms), Outcome::Held);
  EXPECT_EQ(t.guess(kOther, kPin, grant), Outcome::Accepted);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(guess(grant), Outcome::Refused) << i;

  // Five minutes without a refusal: compared again, at once and as before.
  const auto last = grant + 1s;
  EXPECT_EQ(guess(last), Outcome::Held);
  EXPECT_EQ(t.lines.size(), 1u);
  const auto back = last + 5min;
  EXPECT_EQ(t.lines.size(), 1u);
  for (int i = 0; i < 19; ++i) EXPECT_EQ(guess(back), Outcome::Refused) << i;
  ASSERT_EQ(t.lines.size(), 2u);
  EXPECT_EQ(t.lines[1], "[monitor] no PIN refused for 5 min: PINs from every address are compared again");
  for (const auto& line : t.lines) EXPECT_EQ(line.find("guess-"), std::string::npos) << line;
}

// An address that gave the right PIN reads on whatever the others do, until
// the PIN changes: the new PIN starts afresh for everyone.
TEST(PinBudget, TheUnlockedPhoneIsNeverHeldUntilThePinChanges) {
  Table t;
  auto exhaust = [&](std::chrono::milliseconds at, std::size_t from) {
    for (std::size_t a = from; a < from + 25; ++a) t.guess(attacker(a), "guess-" + std::to_string(a), at);
  };
  ASSERT_EQ(t.guess(kPhone, kPin, 0ms), Outcome::Accepted);
  exhaust(1s, 0);
  ASSERT_EQ(t.guess(kOther, kPin, 2s), Outcome::Held);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(t.guess(kPhone, kPin, 2s + i * 1s), Outcome::Accepted) << i;
  // Its own wrong PINs still lock it out as any address's would.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(t.guess(kPhone, "typo" + std::to_string(i), 20s), Outcome::Refused);
  EXPECT_EQ(t.guess(kPhone, kPin, 21s), Outcome::LockedOut);
  EXPECT_EQ(t.guess(kPhone, kPin, 35s), Outcome::Accepted);

  // A new PIN: the budget is whole again and the phone must give the PIN
  // anew before it is spared.
  t.lockout.clear();
  const std::string changed = "9753";
  EXPECT_EQ(t.lockout.check(kOther, &changed, changed, t.t0 + 40s), Outcome::Accepted);
  exhaust(41s, 100);
  EXPECT_EQ(t.lockout.check(kPhone, &changed, changed, t.t0 + 42s), Outcome::Held);
}

// The same wrong PIN sent again by an address tells nothing new: it is
// refused without being compared or counted, as a page that keeps sending a
// PIN changed on the desktop does; only the address's last few are
// remembered, and a new PIN forgets them all.
TEST(PinBudget, TheSameWrongPinAgainIsNoNewGuess) {
  struct Case {
    const char* what;
    std::vector<std::string> sent;
    std::vector<Outcome> outcomes;
    std::size_t compared;
  };
  const Case cases[] = {
      {"a stale PIN six times, then the right one",
       {"2468", "2468", "2468", "2468", "2468", "2468", kPin},
       {Outcome::Refused, Outcome::Refused, Outcome::Refused, Outcome::Refused, Outcome::Refused, Outcome::Refused,
        Outcome::Accepted},
       2},
      {"earlier wrong ones mixed in",
       {"1", "2", "1", "3", "2", "1", "4", kPin},
       {Outcome::Refused, Outcome::Refused, Outcome::Refused, Outcome::Refused, Outcome::Refused, Outcome::Refused,
        Outcome::Refused, Outcome::Accepted},
       5},
      {"five new ones still lock the address out",
       {"1", "2", "1", "3", "4", "5", kPin},
       {Outcome::Refused, Outcome::Refused, Outcome::Refused, Outcome::Refused, Outcome::Refused, Outcome::Refused,
        Outcome::LockedOut},
       5},
  };
  for (const auto& c : cases) {
    Table t(per_address_only());
    for (std::size_t i = 0; i < c.sent.size(); ++i) {
      EXPECT_EQ(t.guess(kPhone, c.sent[i], std::chrono::milliseconds(i)), c.outcomes[i]) << c.what << " #" << i;
    }
    EXPECT_EQ(t.lockout.comparisons(), c.compared) << c.what;
  }
  // Per address: the same wrong PIN from another address is its own guess.
  Table t;
  EXPECT_EQ(t.guess(kPhone, "2468", 0ms), Outcome::Refused);
  EXPECT_EQ(t.guess(kOther, "2468", 0ms), Outcome::Refused);
  EXPECT_EQ(t.lockout.comparisons(), 2u);
  // A PIN wrong before a change may be the new one, also for a request
  // compared with the old PIN after the change was made.
  const std::string changed = "2468";
  EXPECT_EQ(t.lockout.check(kPhone, &changed, changed, t.t0 + 1s), Outcome::Accepted);
  t.lockout.clear();
  EXPECT_EQ(t.guess(kOther, "1357", 2s), Outcome::Refused);
  const std::string next = "1357";
  EXPECT_EQ(t.lockout.check(kOther, &next, next, t.t0 + 2s), Outcome::Accepted);
}

// Memory stays bounded whatever the number of addresses: a million guessing
// once each, thousands giving the right PIN.
TEST(PinBudget, MemoryStaysBoundedWhateverTheNumberOfAddresses) {
  Table t;
  for (std::size_t a = 0; a < 1'000'000; ++a) t.guess(attacker(a), "guess", std::chrono::milliseconds(a));
  EXPECT_LE(t.lockout.remembered(), 100u);
  Table proving;
  for (std::size_t a = 0; a < 5000; ++a) {
    ASSERT_EQ(proving.guess(attacker(a), kPin, std::chrono::milliseconds(a)), Outcome::Accepted);
  }
  EXPECT_LE(proving.lockout.remembered(), 1024u);
  // Others spend the budget: the address that gave the PIN last is still
  // spared, the one that gave it first was let go.
  for (std::size_t a = 0; a < 30; ++a) proving.guess(htonl(0x0B000000u + a), "x" + std::to_string(a), 6s);
  EXPECT_EQ(proving.guess(attacker(4999), kPin, 7s), Outcome::Accepted);
  EXPECT_EQ(proving.guess(attacker(0), kPin, 7s), Outcome::Held);
}

}  // namespace
}  // namespace tavrune::monitor
