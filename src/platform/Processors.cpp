/*
 * Counts the processors in the calling thread's affinity mask, or takes the hardware count when
 * the mask cannot be read.
 */
#include "platform/Processors.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace tessarin {

int32_t ProcessorsAvailable() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0) return std::max(CPU_COUNT(&set), 1);
  return int32_t(std::max(std::thread::hardware_concurrency(), 1u));
}

}  // namespace tessarin
