// ScreenMeasure.h — the pixel widths of a line's characters at the current zoom, measured when
// the line is first painted or queried and kept until the zoom changes.
#pragma once
#include <cstdint>

namespace tessarin {

class TLine;

// Fills the line's screen widths and screen left for its document's zoom; nothing when they are
// measured for that zoom already.
void MeasureLineForScreen(TLine& line);

// The line's widths at its document's zoom written to `widths` (CharCount entries), leaving the
// line's own measurement alone; answers the line's left edge in pixels at 100 %.
int32_t MeasureLineWidths(TLine& line, int32_t* widths);

// The x of the boundary before character n (clamped to 0..count) in pixels at 100 %, from the
// line's left edge and its widths at the zoom.
int32_t LineBoundaryX(int32_t left, const int32_t* widths, int32_t count, int32_t n, int32_t zoom);

// The widths a line's characters get at a zoom: positions are the line's count + 1 layout
// positions, codes its plain codes (tabs end exactly at their stops), direct the widths the
// characters measure at the zoom. Rounding remainders are handed out as whole pixels to the
// characters that lost most, so that the line never drifts a pixel from its exact positions.
void ComputeScreenWidths(const int32_t* positions, const uint8_t* codes, const int32_t* direct, int32_t count,
                         int32_t horzZoom, int32_t zoom, int32_t* widths);

}  // namespace tessarin
