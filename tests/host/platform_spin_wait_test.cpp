// Waiting without sleeping: a change made by another thread ends the wait,
// and a wait nobody ends stops at its deadline with the condition's last word.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/spin_wait.h"

using tavrune::platform::spin_until;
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
