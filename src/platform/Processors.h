// Processors.h — how many processors the program may run on, for work that pays off only when
// it runs beside the work that waits for it.
#pragma once
#include <cstdint>

namespace tessarin {

// The processors this process may be scheduled on (its affinity, not the machine's count); at
// least 1.
int32_t ProcessorsAvailable();

}  // namespace tessarin
