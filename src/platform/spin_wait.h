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

// How many processors this process may run on (at least 1).
unsigned usable_processors();

// How often a waiting thread gives its processor to any other thread ready to
// run on it, in a process that may run on `processors` processors. A call
// from the page keeps four threads busy in turn (the window's, the database
// worker's, the page's and the engine's message thread): with fewer
// processors than that, a waiting thread gives its processor away at every
// turn, so none of the others waits for it; with more, every 20 µs, sparing
// a system call per turn.
constexpr std::chrono::microseconds spin_yield_interval(unsigned processors) {
  return processors < 4 ? std::chrono::microseconds(0) : std::chrono::microseconds(20);
}

// Waits without sleeping until `ready()` holds or `deadline` passes, and
// gives `ready()`'s last word; yields the processor every `yield_every`. For
// waits of well under a few milliseconds where a sleeping thread would take
// longer to wake than the wait itself.
template <typename Ready>
bool spin_until(Ready&& ready, std::chrono::steady_clock::time_point deadline, std::chrono::microseconds yield_every) {
  using clock = std::chrono::steady_clock;
  auto next_yield = clock::now() + yield_every;
  for (;;) {
    if (ready()) return true;
    for (int i = 0; i < 16; ++i) cpu_relax();
    const auto now = clock::now();
    if (now >= deadline) return ready();
    if (now >= next_yield) {
      std::this_thread::yield();
      next_yield = now + yield_every;
    }
  }
}

// The same, yielding as often as this machine's processors call for.
template <typename Ready>
bool spin_until(Ready&& ready, std::chrono::steady_clock::time_point deadline) {
  static const std::chrono::microseconds every = spin_yield_interval(usable_processors());
  return spin_until(ready, deadline, every);
}

}  // namespace tavrune::platform
