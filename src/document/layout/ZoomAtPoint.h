// ZoomAtPoint.h — zooming in or out around a point of the window: the step the keys ask for and
// the request the zoom command carries, with the point made relative to the page under it.
#pragma once
#include <cstdint>
#include <functional>

#include "foundation/UndefValue.h"
#include "platform/Geometry.h"

namespace tessarin {

// The key flags of a mouse message.
namespace ZoomKey {
enum : uint32_t { Shift = 4, Control = 8 };
}  // namespace ZoomKey

// The command that zooms by a value, and the sounds of zooming in and out.
constexpr int32_t ZoomByValueCommand = 206200;
constexpr int32_t ZoomInSound = 10120;
constexpr int32_t ZoomOutSound = 10100;

// 10 % with Ctrl, 100 % with Shift, else 25 %.
int32_t ZoomStepForKeys(uint32_t keyFlags);

// What the "zoom by a value" command receives.
struct TZoomAtPointRequest {
  bool ZoomIn = true;
  TPoint DocPoint;       // document pixels, relative to the page when Page is set
  int32_t Page = UndefValue;
  TPoint WindowPoint;    // the point in the window, kept in place by the zoom
  int32_t Step = 25;
};

// The page under a document point: its index and top-left corner, or UndefValue.
using TPageAtPoint = std::function<int32_t(TPoint docPoint, TPoint& pageOrigin)>;

// windowPoint.X == UndefValue stands for the centre of the text area.
TZoomAtPointRequest MakeZoomAtPoint(TPoint windowPoint, const TRect& textArea, TPoint scroll, bool zoomIn,
                                    uint32_t keyFlags, const TPageAtPoint& pageAt);

}  // namespace tessarin
