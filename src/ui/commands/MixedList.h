// MixedList.h — where a list is expected, the marker stands for several lists (a selection over
// lists and unlisted text); it is never dereferenced.
#pragma once
#include <cstdint>

namespace tessarin {

class TAutoList;

inline TAutoList* MixedListMarker() { return reinterpret_cast<TAutoList*>(uintptr_t(0x80000000u)); }
inline bool IsRealList(const TAutoList* list) { return list != nullptr && list != MixedListMarker(); }

}  // namespace tessarin
