// MemoryTuning.h — how the C library's allocator is set up for this program.
#pragma once

namespace tessarin {

// Keeps large blocks on the heap and the heap's free top for reuse. Printing, PDF output and
// opening packages make and free blocks of a few hundred kilobytes for every page or part; left
// to its defaults the allocator maps each one afresh and hands the heap's top back after it, so
// that every page paid for zeroed pages from the system. Call once, early; a second call is
// harmless. Does nothing where the C library has no such settings.
void TuneMemoryAllocator();

}  // namespace tessarin
