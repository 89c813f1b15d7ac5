/*
 * Counts the processors in the calling thread's affinity mask, falling back to the hardware count
 * and then to 1.
 */
#include "platform/spin_wait.h"

#include <sched.h>

namespace tavrune::platform {

unsigned usable_processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return static_cast<unsigned>(count);
  }
  const unsigned known = std::thread::hardware_concurrency();
  return known > 0 ? known : 1;
}

}  // namespace tavrune::platform
