// UndefValue.h — the one int32 that means "not set", "mixed" or "none" throughout the model.
#pragma once
#include <cstdint>

namespace tessarin {

// In a change record a value left alone, in the format of a selection a mixed value, and
// in indexes, save points and lookups "none".
constexpr int32_t UndefValue = INT32_MIN;

}  // namespace tessarin
