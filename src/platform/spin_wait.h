#pragma once

#include <chrono>
#include <thread>

namespace tavrune::platform {

// Tells the processor the thread is waiting in a loop: the other hardware
// thread of the same core gets its resources meanwhile.
inline void cpu_relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield" ::: "memory");
#endif
}

// How often a waiting thread gives its processor to any other thread that is
// ready to run on it.
inline constexpr auto kSpinYieldEvery = std::chrono::microseconds(20);

// Waits without sleeping until `ready()` holds or `deadline` passes, and
// gives `ready()`'s last word. For waits of well under a millisecond where a
// sleeping thread would take longer to wake than the wait itself: the thread
// sees the change within a fraction of a microsecond and makes no system
// call in between, save a yield every kSpinYieldEvery.
template <typename Ready>
bool spin_until(Ready&& ready, std::chrono::steady_clock::time_point deadline) {
  using clock = std::chrono::steady_clock;
  auto next_yield = clock::now() + kSpinYieldEvery;
  for (;;) {
    if (ready()) return true;
    for (int i = 0; i < 16; ++i) cpu_relax();
    const auto now = clock::now();
    if (now >= deadline) return ready();
    if (now >= next_yield) {
      std::this_thread::yield();
      next_yield = now + kSpinYieldEvery;
    }
  }
}

}  // namespace tavrune::platform
