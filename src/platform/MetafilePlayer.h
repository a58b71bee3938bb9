// MetafilePlayer.h — Windows metafiles (WMF, with or without the placeable header) and
// enhanced metafiles (EMF) played record by record onto a canvas, and the conversions between
// metafiles and bitmaps that pictures need.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Geometry.h"
#include "platform/ICanvas.h"
#include "platform/ITextMeasurer.h"
#include "platform/TBitmap32.h"

namespace tessarin {

enum class TMetafileKind : uint8_t { Enhanced, Windows };

struct TMetafileInfo {
  TMetafileKind Kind = TMetafileKind::Enhanced;
  // The picture's own size in pixels at 96 per inch, each side from 1 to MaxMetafileSide.
  int32_t Width = 1;
  int32_t Height = 1;
};

// A metafile's natural size is cut to this many pixels a side.
constexpr int32_t MaxMetafileSide = 4000;

// What a play met. A damaged record ends the play; what was drawn before it stays.
struct TMetafilePlayResult {
  int32_t Records = 0;  // records read, the header included
  int32_t Skipped = 0;  // records of kinds the player does not draw
  bool Damaged = false;
};

// The header of a metafile. Throws TPictureError when the data is no metafile or its header
// is damaged.
TMetafileInfo ReadMetafileInfo(const uint8_t* data, size_t size);

// Plays the metafile into dest, a rectangle of the canvas: an enhanced metafile's frame, or a
// Windows metafile's placeable bounds (else its window), fills dest. Nothing is drawn outside
// dest, and the canvas state is as it was afterwards. Text is aligned with the measurer's
// widths where the metafile gives none; without a measurer it is placed by estimate. Throws
// TPictureError as ReadMetafileInfo; damage further on only ends the play.
TMetafilePlayResult PlayMetafile(ICanvas& canvas, const uint8_t* data, size_t size, const TRect& dest,
                                 ITextMeasurer* measurer = nullptr);

// The metafile drawn on white into an opaque bitmap of width × height pixels, or of its natural
// size when width is 0. Throws TPictureError as ReadMetafileInfo and for sizes beyond the
// picture limits.
TBitmap32 MetafileToBitmap(const uint8_t* data, size_t size, int32_t width, int32_t height,
                           ITextMeasurer* measurer = nullptr);

// An enhanced metafile that draws the bitmap at its own size (96 pixels per inch). A picture
// that is not Opaque is drawn on white, so its transparent parts come out white.
std::vector<uint8_t> BitmapToEnhMetafile(const TBitmap32& bitmap);

}  // namespace tessarin
