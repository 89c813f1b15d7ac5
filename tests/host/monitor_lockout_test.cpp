// Wrong PINs counted per address: a burst locks the address out, however
// many requests it has in flight, and each lock-out is longer than the last.
#include <arpa/inet.h>

#include <gtest/gtest.h>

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

struct Table {
  PinLockout lockout;
  std::vector<std::string> lines;
  Clock::time_point t0 = Clock::now();

  Table() {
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
    auto send = [&](std::chrono::milliseconds at) {
      return t.lockout.check(kPhone, c.given ? &*c.given : nullptr, kPin, t.t0 + at);
    };
    // Twenty times in a row, as a phone opening the page again and again.
    for (int i = 0; i < 20; ++i) EXPECT_NE(send(std::chrono::milliseconds(i)), Outcome::Accepted) << c.what;
    EXPECT_EQ(t.guess(kPhone, kPin, 1s), c.counts ? Outcome::LockedOut : Outcome::Accepted) << c.what;
    EXPECT_EQ(t.lockout.comparisons(), c.counts ? 5u : 1u) << c.what;
    EXPECT_EQ(t.lines.size(), c.counts ? 1u : 0u) << c.what;
    if (c.counts) continue;
    // Between wrong PINs they change nothing either: the fifth wrong one
    // still locks the address out, not an earlier one.
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(t.guess(kPhone, "9", 2s), Outcome::Refused) << c.what;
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
  Table t;
  const std::chrono::seconds expected[] = {15s, 30s, 60s, 120s, 240s, 480s, 960s, 1920s, 3600s, 3600s};
  std::chrono::milliseconds at{0};
  for (auto length : expected) {
    for (int i = 0; i < 5; ++i) ASSERT_EQ(t.guess(kPhone, "0000", at), Outcome::Refused);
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

}  // namespace
}  // namespace tavrune::monitor
