/*
 * Owns the one caret picture and keeps its canvas tied to its pixels: SetSize replaces the two
 * together.
 */
#include "foundation/TCaretBitmap.h"

#include <stdexcept>

#include "platform/IPictureDecoder.h"

namespace tessarin {

namespace {

std::unique_ptr<TCaretBitmap> caretBitmap;

}  // namespace

TCaretBitmap::~TCaretBitmap() {
  // The canvas points into the pixels; it goes first.
  FCanvas.reset();
}

void TCaretBitmap::SetSize(int32_t width, int32_t height) {
  if (width == FBitmap.Width && height == FBitmap.Height) return;
  // One zero side already means no picture: 0 by 16 skips the limits check, and Canvas() throws
  // afterwards.
  const bool none = width == 0 || height == 0;
  if (width < 0 || height < 0 || (!none && !PictureSizeAllowed(width, height)))
    throw std::invalid_argument("caret size out of range");
  // Freed first, because it draws into the pixels replaced below.
  FCanvas.reset();
  FBitmap = TBitmap32::Make(width, height);
  FBitmap.Opaque = true;
  if (!none) FCanvas = MakeBitmapCanvas(FBitmap);
}

ICanvas& TCaretBitmap::Canvas() {
  if (!FCanvas) throw std::logic_error("the caret has no picture");
  return *FCanvas;
}

TCaretBitmap& CaretBitmap() {
  if (!caretBitmap) throw std::logic_error("the caret bitmap does not exist");
  return *caretBitmap;
}

bool CaretBitmapExists() { return caretBitmap != nullptr; }

TCaretBitmap& CreateCaretBitmap() {
  // A second call frees the earlier picture, ending references to it.
  caretBitmap = std::make_unique<TCaretBitmap>();
  return *caretBitmap;
}

void FreeCaretBitmap() { caretBitmap.reset(); }

}  // namespace tessarin
