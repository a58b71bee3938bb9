// TServiceBitmap.h — the one off-screen buffer that documents, rulers and the program's own
// controls are painted into before they reach the screen.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/Geometry.h"
#include "platform/ICanvas.h"
#include "platform/TBitmap32.h"

namespace tessarin {

// A 32-bit bitmap of Width x Height pixels, rows top first, drawn on through Canvas() and, for
// solid fills and dotted lines, written directly. Each pixel is 0xFFRRGGBB: blue in the lowest
// byte, and the top byte full, since the drawing library reads it as alpha on some surfaces. The direct writes
// touch only ClipRect, which AllocBitmap sets to the whole bitmap and painters narrow for a piece
// of painting; they never reach outside the pixels that exist, whatever ClipRect says. The
// canvas draws synchronously into the same memory, so the two kinds of writes need no flushing
// between them.
class TServiceBitmap {
public:
  static constexpr int32_t Margin = 32;

  // Sized to the screen plus the margin each way; no pixels until AllocBitmap.
  TServiceBitmap(int32_t screenWidth, int32_t screenHeight);
  TServiceBitmap(const TServiceBitmap&) = delete;
  TServiceBitmap& operator=(const TServiceBitmap&) = delete;
  ~TServiceBitmap();

  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  // The size the next AllocBitmap makes; the main window grows it to its own size plus the margin.
  void SetSize(int32_t width, int32_t height);
  // New pixels of the current size (black until painted), a canvas on them, and ClipRect the
  // whole bitmap. Throws std::invalid_argument for a size beyond the picture limits.
  void AllocBitmap();
  bool Allocated() const { return FCanvas != nullptr; }

  // Throw std::logic_error before AllocBitmap.
  ICanvas& Canvas();
  uint32_t* Bits();
  const TBitmap32& Bitmap() const { return FBitmap; }

  const TRect& ClipRect() const { return FClipRect; }
  void SetClipRect(const TRect& rect) { FClipRect = rect; }
  // The phase of the dotted lines, set from the scroll position so that dots stay in place while
  // the view scrolls.
  int32_t PatternOriginX() const { return FPatternOriginX; }
  int32_t PatternOriginY() const { return FPatternOriginY; }
  void SetPatternOrigin(int32_t x, int32_t y) {
    FPatternOriginX = x;
    FPatternOriginY = y;
  }

  // Colours are COLORREF values (red in the low byte).
  void FillRect(const TRect& rect, uint32_t color);
  // A one-pixel frame inside the rectangle, as four fills.
  void FrameRect(const TRect& rect, uint32_t color);
  // Inside the bitmap, whatever ClipRect says; keeps the pixel's top byte.
  void SetPixel(int32_t x, int32_t y, uint32_t color);
  // Pattern 1 sets every third pixel, 2 every fifth, 3 two in eight (offsets 0 and 3), any other
  // value every second; X2 and Y2 are the last pixels of the lines.
  void DrawDottedHorzLine(int32_t x1, int32_t x2, int32_t pattern, uint32_t color, int32_t y);
  void DrawDottedVertLine(int32_t x, int32_t y1, int32_t pattern, uint32_t color, int32_t y2);

private:
  // ClipRect cut to the pixels that exist.
  TRect WritableRect() const;
  uint32_t* Row(int32_t y) { return reinterpret_cast<uint32_t*>(FBitmap.Pixels.data() + size_t(y) * size_t(FBitmap.Stride)); }

  int32_t FWidth;
  int32_t FHeight;
  TBitmap32 FBitmap;
  std::unique_ptr<ICanvas> FCanvas;  // draws into FBitmap's pixels; made and freed with them
  TRect FClipRect;
  int32_t FPatternOriginX = 0;
  int32_t FPatternOriginY = 0;
};

constexpr uint32_t OpaquePixelTop = 0xFF000000;

// The colour bits of a pixel for a COLORREF: the red and blue bytes exchanged, the top byte 0.
constexpr uint32_t PixelOfColor(uint32_t color) {
  return (color & 0xFF) << 16 | (color & 0xFF00) | (color >> 16 & 0xFF);
}

// The period of a dotted-line pattern.
int32_t DottedPatternPeriod(int32_t pattern);

// The program's service bitmap, made at start-up with the screen's size and freed at shutdown.
TServiceBitmap& ServiceBitmap();
bool ServiceBitmapExists();
// Replaces any existing one; the new bitmap has its pixels.
TServiceBitmap& CreateServiceBitmap(int32_t screenWidth, int32_t screenHeight);
void FreeServiceBitmap();

}  // namespace tessarin
