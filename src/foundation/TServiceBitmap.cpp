/*
 * Owns the program's single off-screen bitmap and writes solid fills, frames and dotted lines
 * straight into its pixels. A new object has only a size; AllocBitmap must run before Canvas or
 * Bits, and CreateServiceBitmap does both steps. Fills and dotted lines are first cut to
 * WritableRect, while SetPixel checks only the bitmap's own bounds. A later AllocBitmap replaces
 * pixels and canvas, so pointers and references to the old ones must not be kept.
 */
#include "foundation/TServiceBitmap.h"

#include <algorithm>
#include <stdexcept>

#include "platform/IPictureDecoder.h"

namespace tessarin {

namespace {

std::unique_ptr<TServiceBitmap> serviceBitmap;

// The remainder that is never negative, so that a dot lies at or before the start of every
// piece of a line, whatever the sign of the origin.
int32_t FloorMod(int64_t value, int32_t period) {
  // The remainder takes the sign of the dividend: -1 % 5 is -1, which becomes 4.
  const int64_t r = value % period;
  return int32_t(r < 0 ? r + period : r);
}

}  // namespace

int32_t DottedPatternPeriod(int32_t pattern) {
  switch (pattern) {
    case 1: return 3;
    case 2: return 5;
    case 3: return 8;
    // Zero, negative and unknown patterns end here too, so the period is never 0, by which
    // FloorMod could not divide and the line loops could not advance.
    default: return 2;
  }
}

TServiceBitmap::TServiceBitmap(int32_t screenWidth, int32_t screenHeight)
    : FWidth(screenWidth + Margin), FHeight(screenHeight + Margin) {}

TServiceBitmap::~TServiceBitmap() {
  // The canvas points into the pixels; it goes first.
  FCanvas.reset();
}

void TServiceBitmap::SetSize(int32_t width, int32_t height) {
  // The existing pixels stay as they are, so until the next AllocBitmap this size can differ from
  // that of FBitmap. For that reason the drawing methods take their limits from FBitmap.
  FWidth = width;
  FHeight = height;
}

void TServiceBitmap::AllocBitmap() {
  // A refused size throws before anything is released, so the old bitmap and canvas remain usable.
  if (!PictureSizeAllowed(FWidth, FHeight)) throw std::invalid_argument("service bitmap size out of range");
  FCanvas.reset();
  FBitmap = TBitmap32::Make(FWidth, FHeight);
  // One run fills all the rows, which counts on each row following the last without a gap.
  std::fill_n(Row(0), size_t(FWidth) * size_t(FHeight), OpaquePixelTop);
  FCanvas = MakeBitmapCanvas(FBitmap);
  FClipRect = {0, 0, FWidth, FHeight};
}

ICanvas& TServiceBitmap::Canvas() {
  if (!FCanvas) throw std::logic_error("the service bitmap has no pixels yet");
  return *FCanvas;
}

uint32_t* TServiceBitmap::Bits() {
  if (!FCanvas) throw std::logic_error("the service bitmap has no pixels yet");
  return Row(0);
}

TRect TServiceBitmap::WritableRect() const {
  return {std::max(FClipRect.Left, 0), std::max(FClipRect.Top, 0), std::min(FClipRect.Right, FBitmap.Width),
          std::min(FClipRect.Bottom, FBitmap.Height)};
}

void TServiceBitmap::FillRect(const TRect& rect, uint32_t color) {
  const TRect clip = WritableRect();
  const TRect r{std::max(rect.Left, clip.Left), std::max(rect.Top, clip.Top), std::min(rect.Right, clip.Right),
                std::min(rect.Bottom, clip.Bottom)};
  // Cutting can leave the edges crossed when the rectangles do not meet, and then nothing is
  // drawn. A clip of 0 to 100 and a rectangle from 90 to 120 fill columns 90 to 99.
  if (r.Right <= r.Left || r.Bottom <= r.Top) return;
  const uint32_t pixel = OpaquePixelTop | PixelOfColor(color);
  for (int32_t y = r.Top; y < r.Bottom; ++y) std::fill_n(Row(y) + r.Left, r.Right - r.Left, pixel);
}

void TServiceBitmap::FrameRect(const TRect& rect, uint32_t color) {
  // Right and bottom edges are exclusive. For {0, 0, 10, 5} the top and bottom rows cover columns
  // 0 to 8, and the right-hand fill supplies column 9 with both its corners.
  FillRect({rect.Left, rect.Top, rect.Right - 1, rect.Top + 1}, color);
  FillRect({rect.Left, rect.Top, rect.Left + 1, rect.Bottom}, color);
  FillRect({rect.Right - 1, rect.Top, rect.Right, rect.Bottom}, color);
  FillRect({rect.Left, rect.Bottom - 1, rect.Right - 1, rect.Bottom}, color);
}

void TServiceBitmap::SetPixel(int32_t x, int32_t y, uint32_t color) {
  if (x < 0 || y < 0 || x >= FBitmap.Width || y >= FBitmap.Height) return;
  uint32_t& pixel = Row(y)[x];
  pixel = (pixel & 0xFF000000) | PixelOfColor(color);
}

void TServiceBitmap::DrawDottedHorzLine(int32_t x1, int32_t x2, int32_t pattern, uint32_t color, int32_t y) {
  const TRect clip = WritableRect();
  const int32_t start = std::max(x1, clip.Left);
  if (y < clip.Top || y >= clip.Bottom || start >= clip.Right || x2 < clip.Left) return;
  const uint32_t pixel = OpaquePixelTop | PixelOfColor(color);
  const int32_t period = DottedPatternPeriod(pattern);
  const int32_t last = std::min(x2, clip.Right - 1);
  uint32_t* row = Row(y);
  // Dots lie where x plus the origin is a multiple of the period, wherever the clip starts, so
  // pieces painted separately join up. With start 10, origin 0 and pattern 3, x begins at 8: pixel
  // 8 is skipped, but its second dot at 11 is drawn, then 16 and 19.
  for (int64_t x = start - FloorMod(int64_t(start) + FPatternOriginX, period); x <= last; x += period) {
    if (x >= start) row[x] = pixel;
    if (pattern == 3 && x + 3 >= start && x + 3 <= last) row[x + 3] = pixel;
  }
}

void TServiceBitmap::DrawDottedVertLine(int32_t x, int32_t y1, int32_t pattern, uint32_t color, int32_t y2) {
  const TRect clip = WritableRect();
  const int32_t start = std::max(y1, clip.Top);
  if (x < clip.Left || x >= clip.Right || start >= clip.Bottom || y2 < clip.Top) return;
  const uint32_t pixel = OpaquePixelTop | PixelOfColor(color);
  const int32_t period = DottedPatternPeriod(pattern);
  const int32_t last = std::min(y2, clip.Bottom - 1);
  // The same walk goes down the column. With start 0, origin -1 and period 5, y begins at -4 and
  // the first dot falls on 1; the test against start keeps Row from being asked for a negative
  // row.
  for (int64_t y = start - FloorMod(int64_t(start) + FPatternOriginY, period); y <= last; y += period) {
    if (y >= start) Row(int32_t(y))[x] = pixel;
    if (pattern == 3 && y + 3 >= start && y + 3 <= last) Row(int32_t(y + 3))[x] = pixel;
  }
}

TServiceBitmap& ServiceBitmap() {
  if (!serviceBitmap) throw std::logic_error("the service bitmap does not exist");
  return *serviceBitmap;
}

bool ServiceBitmapExists() { return serviceBitmap != nullptr; }

TServiceBitmap& CreateServiceBitmap(int32_t screenWidth, int32_t screenHeight) {
  auto made = std::make_unique<TServiceBitmap>(screenWidth, screenHeight);
  // The pixels are made before the old bitmap is given up, so if this throws, the old one stays in
  // service.
  made->AllocBitmap();
  serviceBitmap = std::move(made);
  return *serviceBitmap;
}

void FreeServiceBitmap() { serviceBitmap.reset(); }

}  // namespace tessarin
