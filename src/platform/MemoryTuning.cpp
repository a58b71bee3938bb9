#include "platform/MemoryTuning.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tessarin {

void TuneMemoryAllocator() {
#if defined(__GLIBC__)
  // Blocks below 32 MB come from the heap; a fixed threshold also stops the allocator from
  // moving it on its own. Up to 64 MB of free heap top stays for the next page instead of
  // going back to the system and being faulted in again.
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
}

}  // namespace tessarin
