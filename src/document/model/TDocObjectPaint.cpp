// Drawing an embedded object: horizontal lines as bars, pictures scaled into their rectangle
// (through a cached bitmap when the same scaled size comes again and again), placeholders, and
// the selection marks of a selected object.
#include <algorithm>
#include <string_view>
#include <vector>

#include "document/layout/LineBreakingServices.h"
#include "document/layout/LinePaint.h"
#include "document/model/ModelHelpers.h"
#include "document/model/PictureBudget.h"
#include "document/model/TDoc.h"
#include "document/model/TDocObject.h"
#include "document/layout/BoxPaint.h"
#include "foundation/PictureRoutines.h"
#include "foundation/TColorManager.h"
#include "foundation/TOptions.h"
#include "platform/ICanvas.h"
#include "platform/IPictureDecoder.h"
#include "platform/MetafilePlayer.h"

namespace tessarin {

namespace {

constexpr uint32_t AutomaticColor = 0xFF000000;
// Areas in pixels of the scaled picture, both ends included: 128 by 128 gives 16384, the smallest
// area kept, and 2048 by 1536 gives 3145728, the largest.
constexpr int32_t MinCachedArea = 0x4000;
constexpr int32_t MaxCachedArea = 0x300000;
constexpr int32_t HandleSide = 6;  // at 96 pixels per inch

// Without a document an object draws at the screen's resolution at 100 %.
const TDocView& PaintViewOf(const TDoc* doc) {
  static const TDocView screen;
  return doc != nullptr ? doc->View() : screen;
}

void AddMark(TDoc* doc, const TRect& rect) {
  // Empty and inverted rectangles are dropped here, so AddFrame need not check whether a flat
  // rectangle leaves room for its side strips.
  if (doc && rect.Right > rect.Left && rect.Bottom > rect.Top) LinePaintHost().AddToSelectionRegion(*doc, 0, rect);
}

void AddFrame(TDoc* doc, const TRect& r, int32_t width) {
  // The top and bottom strips take the corners and the side strips fill what is between: at width
  // 2 a rectangle 50 high gets sides 46 high.
  AddMark(doc, {r.Left, r.Top, r.Right, r.Top + width});
  AddMark(doc, {r.Left, r.Bottom - width, r.Right, r.Bottom});
  AddMark(doc, {r.Left, r.Top + width, r.Left + width, r.Bottom - width});
  AddMark(doc, {r.Right - width, r.Top + width, r.Right, r.Bottom - width});
}

TBitmap32 StretchedCopy(const TBitmap32& picture, int32_t width, int32_t height) {
  TBitmap32 copy = TBitmap32::Make(width, height);
  copy.Opaque = true;
  auto canvas = MakeBitmapCanvas(copy);
  // White goes on first, so that whatever the picture leaves transparent comes out white in the
  // opaque copy.
  canvas->FillRect({0, 0, width, height}, 0xFFFFFF);
  canvas->DrawBitmap(picture, {0, 0, picture.Width, picture.Height}, {0, 0, width, height});
  return copy;
}

// A metafile played on white into a bitmap of that size; a damaged one leaves it white.
TBitmap32 PlayedCopy(const std::vector<uint8_t>& metafile, int32_t width, int32_t height) {
  try {
    return MetafileToBitmap(metafile.data(), metafile.size(), width, height, LineBreakingServices().Measurer);
  } catch (const TPictureError&) {
    TBitmap32 white = TBitmap32::Make(width, height);
    white.Opaque = true;
    std::fill(white.Pixels.begin(), white.Pixels.end(), uint8_t(0xFF));
    return white;
  }
}

}  // namespace

// Dimming goes through the cache at any size, because lightening changes pixels and must not reach
// the image's own. Otherwise only scaled PNG and JPEG pictures qualify. The first paint at a new
// size sets the count to 0 and each repeat adds 1, so the tenth paint in a row is the first with a
// count above 8.
bool ScaledCacheApplies(uint8_t kind, int32_t sameSizeCount, int32_t width, int32_t height, bool scaled, bool dimmed) {
  if (dimmed) return true;
  const int64_t area = int64_t(width) * height;
  return (kind == ImageKind::Png || kind == ImageKind::Jpeg) && sameSizeCount > 8 && area >= MinCachedArea &&
         area <= MaxCachedArea && scaled;
}

void TDocObject::Paint(const TObjectPaintRequest& request) {
  ICanvas& dc = *request.DC;
  TDoc* doc = FOwner;
  const TDocView& view = PaintViewOf(doc);
  const bool selected = (request.Flags & ObjectPaintFlag::Selected) != 0;
  const bool dimmed = (request.Flags & ObjectPaintFlag::Dimmed) != 0;
  const bool preview = doc && doc->HasState(DocState::Printing);
  TRect target = request.Target;

  if (IsHorizontalLine()) {
    // 50 twips stay free above the bar and 50 below: a height of 160 leaves 60 twips, which is 4
    // pixels at 96 per inch and 100 %. A height of 100 or less still shows one pixel.
    target.Top += view.TwipsToPixelsY(50);
    target.Bottom = target.Top + std::max(1, view.TwipsToPixelsY(FFormatParams.Height - 100));
    // An unset fill is the stored default, as the writers and the fill picture read it.
    int32_t color = FFormatParams.GetProp(ShapeProp::FillColor);
    if (request.Color == AutomaticColor) color = ResolveTextColor(color, AutoColor);
    dc.FillRect(target, uint32_t(color));
    if (selected) AddFrame(doc, target, 1);
    return;
  }

  const bool placeholders = (Options().View.Flags & ViewFlag::PicturePlaceholders) != 0;
  // Printing and print preview show the real picture even when placeholders are switched on.
  if (!placeholders || preview || view.PrintPreview()) {
    TDocObjectImage& image = *FImage;
    image.SetUnloaded(false);
    // A scaled copy or a size count that came from another image must not serve this one.
    if (FCache.Source != &image) {
      FCache = {};
      FCache.Source = &image;
    }
    if (image.Unloaded()) FCache.Bitmap = {};
    if (!image.Unloaded()) {
      const int32_t width = target.Width();
      const int32_t height = target.Height();
      const TBitmap32& picture = image.Bitmap();
      const std::vector<uint8_t>& metafile = image.MetafileData();
      const bool isMetafile = image.Kind() == ImageKind::Metafile;
      bool viaCache = false;
      // Printing neither uses the cache nor touches the size count, so it does not interrupt a run
      // of equal sizes on the screen.
      if (!preview) {
        if (FCache.LastWidth == width && FCache.LastHeight == height) {
          ++FCache.SameSizeCount;
        } else {
          FCache.LastWidth = width;
          FCache.LastHeight = height;
          FCache.SameSizeCount = 0;
        }
        const TObjectScale scale = GetScale();
        const bool scaled = scale.Horz != 100 || scale.Vert != 100 || view.Zoom() != 100 ||
                            picture.Width != width || picture.Height != height;
        // Dimming passes ScaledCacheApplies whatever the area, so empty rectangles are ruled out
        // here, before a bitmap without width or height would be asked for.
        viaCache = (isMetafile ? !metafile.empty() : !picture.Empty()) && width > 0 && height > 0 &&
                   ScaledCacheApplies(image.Kind(), FCache.SameSizeCount, width, height, scaled, dimmed);
      }
      if (viaCache) {
        // The copy is made anew when the size or the dimming changes. Lightening therefore meets a
        // fresh copy, and repeated dimmed paints do not grow paler.
        if (FCache.Bitmap.Width != width || FCache.Bitmap.Height != height || FCache.Dimmed != dimmed) {
          FCache.Bitmap = isMetafile ? PlayedCopy(metafile, width, height) : StretchedCopy(picture, width, height);
          FCache.Dimmed = dimmed;
          if (dimmed) LightenBitmap(FCache.Bitmap, LightenAmount());
        }
        dc.DrawBitmap(FCache.Bitmap, {0, 0, width, height}, target);
      } else if (isMetafile) {
        try {
          PlayMetafile(dc, metafile.data(), metafile.size(), target, LineBreakingServices().Measurer);
        } catch (const TPictureError&) {
          // Decoding checked the header; nothing else throws, and nothing is drawn for it.
        }
      } else if (!picture.Empty()) {
        dc.DrawBitmap(picture, {0, 0, picture.Width, picture.Height}, target);
      }
      image.SetUseCount(image.UseCount() + 1);
      // Comes after the drawing, because picture and metafile refer to the image's own data, which
      // unloading empties. Without room both the decoded and the scaled picture go, and the next
      // paint decodes again.
      if (!PictureBudget().MakeRoom(*this)) {
        image.SetUnloaded(true);
        FCache.Bitmap = {};
      }
      PictureBudget().SetLastDrawn(this);
    }
  } else {
    // A selected object gets its outline from the selection marks below instead.
    if (!selected)
      dc.FrameRect(target, uint32_t(ColorManager().ActivePalette().Color(TColorItem::PageMarginBorder)));
    const std::string_view text = dynamic_cast<const TDocOLEObject*>(this) ? "OLE Object" : "Picture";
    TFontRequest font;
    font.FaceName = "Arial";
    font.Height = view.HalfPointsToZoomedFontHeight(16);
    int32_t width = 0;
    // Without a measurer the text counts as having no width, so it starts at the middle of the
    // rectangle, and the font height stands in for the line height.
    int32_t height = -font.Height;
    if (ITextMeasurer* measurer = LineBreakingServices().Measurer) {
      std::u16string wide(text.begin(), text.end());
      width = measurer->TextExtent(font, wide);
      height = measurer->Metrics(font).Height();
    }
    TCanvasStateGuard state(dc);
    dc.IntersectClipRect(target);
    dc.SetFont(font);
    dc.SetTextColor(uint32_t(ColorManager().ActivePalette().Color(TColorItem::AutoText)));
    dc.SetTextAlign(TTextAlign::Top);
    dc.TextOut(target.Left + (target.Width() - width) / 2, target.Top + (target.Height() - height) / 2, text, 1252);
  }

  if (!selected) return;
  if (FFormatParams.ZoomToFitPage != 0) {
    AddFrame(doc, target, 2);
    return;
  }
  // Handles grow with the resolution: 6 pixels at 96 per inch, 12 at 192. Between left 10 and
  // right 110 with side 6 they start at 10, 57 and 104, so the middle one is centred on 60. The
  // loop leaves out the centre of the three by three grid, which gives eight.
  const int32_t side = HandleSide * view.ScreenPixelsPerInch() / 96;
  AddFrame(doc, target, 1);
  const int32_t xs[] = {target.Left, (target.Left + target.Right - side) / 2, target.Right - side};
  const int32_t ys[] = {target.Top, (target.Top + target.Bottom - side) / 2, target.Bottom - side};
  for (int32_t i = 0; i < 3; ++i)
    for (int32_t j = 0; j < 3; ++j)
      if (i != 1 || j != 1) AddMark(doc, {xs[i], ys[j], xs[i] + side, ys[j] + side});
}

}  // namespace tessarin
