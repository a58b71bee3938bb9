// BandPosition.h — where the command band docks, shared by the bars and the window's refresh.
#pragma once
#include <cstdint>

namespace tessarin {

// Where the command band docks (`GetToolbarPosition`).
namespace BandPosition {
enum : int32_t { Top = 0, Left = 1, Right = 2 };
}  // namespace BandPosition

}  // namespace tessarin
