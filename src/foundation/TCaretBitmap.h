// TCaretBitmap.h — the picture of a shaped caret, which the caret code paints in black and white
// and then shows blinking at the insertion point.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/ICanvas.h"
#include "platform/TBitmap32.h"

namespace tessarin {

// The caret is painted with these two colours only; black leaves the text alone and white turns
// it over when the caret is shown.
constexpr uint32_t CaretBlack = 0x000000;
constexpr uint32_t CaretWhite = 0xFFFFFF;

class TCaretBitmap {
public:
  TCaretBitmap() = default;
  TCaretBitmap(const TCaretBitmap&) = delete;
  TCaretBitmap& operator=(const TCaretBitmap&) = delete;
  ~TCaretBitmap();

  int32_t Width() const { return FBitmap.Width; }
  int32_t Height() const { return FBitmap.Height; }
  // Nothing when the size is the current one; otherwise a new picture of that size, black until
  // painted, or none for a size of 0. Throws std::invalid_argument for a negative size or one
  // beyond the picture limits.
  void SetSize(int32_t width, int32_t height);

  // Throws std::logic_error while there is no picture.
  ICanvas& Canvas();
  const TBitmap32& Bitmap() const { return FBitmap; }

private:
  TBitmap32 FBitmap;
  std::unique_ptr<ICanvas> FCanvas;  // draws into FBitmap's pixels; made and freed with them
};

// The program's caret picture, made at start-up and freed at shutdown.
TCaretBitmap& CaretBitmap();
bool CaretBitmapExists();
TCaretBitmap& CreateCaretBitmap();
void FreeCaretBitmap();

}  // namespace tessarin
