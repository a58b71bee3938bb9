// PageThumbnail.h — a miniature page, a pair of facing pages or an envelope drawn from page
// parameters alone, for the dialogs that set them up and a toolbar drop-down.
#pragma once
#include <cstdint>

#include "platform/Geometry.h"

namespace tessarin {

class ICanvas;
struct TColumnSettings;
struct TPageParams;

struct TThumbnailPageNumber {
  uint8_t Position = 0;   // 0 top of the page, else bottom
  uint8_t Alignment = 0;  // 0 left, 1 centre, 2 right, 3 inside, 4 outside
};

namespace ThumbnailFlag {
enum : int32_t { Frame = 1, Envelope = 2 };
}  // namespace ThumbnailFlag

// Draws into rect of the canvas on a background of brush (a COLORREF, as the canvas's brush).
// columns and pageNumber may be nullptr; applyTo 1 lets the text below a top band take the
// columns, 2 to 4 a middle band, anything else the whole text. Colours come from the print
// palette, so the thumbnail looks like paper whatever the screen's scheme.
void DrawPageThumbnail(ICanvas& canvas, const TRect& rect, const TPageParams& params, const TColumnSettings* columns,
                       const TThumbnailPageNumber* pageNumber, int32_t applyTo, int32_t flags, uint32_t brush);

}  // namespace tessarin
