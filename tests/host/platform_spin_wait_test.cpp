// Waiting without sleeping: a change made by another thread ends the wait,
// a wait nobody ends stops at its deadline with the condition's last word,
// and how often the waiting thread yields follows the processors it may use.
#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/spin_wait.h"

using tavrune::platform::spin_until;
using tavrune::platform::spin_yield_interval;
using tavrune::platform::usable_processors;
using Clock = std::chrono::steady_clock;

TEST(SpinWait, EndsWhenAnotherThreadSetsTheConditionAndAtTheDeadlineOtherwise) {
  std::atomic<bool> flag{false};
  std::thread setter([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    flag.store(true, std::memory_order_release);
  });
  EXPECT_TRUE(
      spin_until([&] { return flag.load(std::memory_order_acquire); }, Clock::now() + std::chrono::seconds(10)));
  setter.join();

  // Nobody sets it: false once the deadline has passed, and not before.
  const auto start = Clock::now();
  int asked = 0;
  EXPECT_FALSE(spin_until([&] { return ++asked < 0; }, start + std::chrono::milliseconds(3)));
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(3));
  EXPECT_GT(asked, 1);

  // A deadline already past still asks once more and gives that answer.
  EXPECT_TRUE(spin_until([] { return true; }, start));
  int late = 0;
  EXPECT_TRUE(spin_until([&] { return ++late == 2; }, start));
}

TEST(SpinWait, YieldsAtEveryTurnWhenProcessorsAreFewerThanTheBusyThreads) {
  using std::chrono::microseconds;
  EXPECT_EQ(spin_yield_interval(1), microseconds(0));
  EXPECT_EQ(spin_yield_interval(2), microseconds(0));
  EXPECT_EQ(spin_yield_interval(3), microseconds(0));
  EXPECT_EQ(spin_yield_interval(4), microseconds(20));
  EXPECT_EQ(spin_yield_interval(64), microseconds(20));

  // A wait that yields at every turn ends the same ways.
  const auto start = Clock::now();
  EXPECT_FALSE(spin_until([] { return false; }, start + std::chrono::milliseconds(1), microseconds(0)));
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(1));
  EXPECT_TRUE(spin_until([] { return true; }, start, microseconds(0)));
}

TEST(SpinWait, CountsTheProcessorsTheThreadMayRunOn) {
  EXPECT_GE(usable_processors(), 1u);
  // A thread held to one processor sees one.
  unsigned seen = 0;
  std::thread held([&] {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu() >= 0 ? sched_getcpu() : 0, &one);
    if (sched_setaffinity(0, sizeof one, &one) == 0) seen = usable_processors();
    else seen = 1;  // not allowed here: nothing to check
  });
  held.join();
  EXPECT_EQ(seen, 1u);
}
