// Metafiles come from documents and the clipboard: every byte sequence must play without a
// crash, a hang or a read outside the data, and whatever the player hands the canvas must be
// well formed (paths whose verbs match their points, pictures whose pixels are all there).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/ICanvas.h"
#include "platform/IPictureDecoder.h"
#include "platform/ITextMeasurer.h"
#include "platform/MetafilePlayer.h"

namespace {

using namespace tessarin;

class TCheckingCanvas final : public ICanvas {
public:
  int32_t Width() const override { return 800; }
  int32_t Height() const override { return 600; }
  int32_t PixelsPerInch() const override { return 96; }
  void SetFont(const TFontRequest&) override {}
  void SetTextColor(uint32_t) override {}
  void SetTextAlign(TTextAlign) override {}
  void TextOut(int32_t, int32_t, std::string_view, int32_t, std::span<const int32_t>) override {}
  void TextOutW(int32_t, int32_t, std::u16string_view, std::span<const int32_t>) override {}
  void FillRect(const TRect&, uint32_t) override {}
  void FrameRect(const TRect&, uint32_t) override {}
  void InvertRect(const TRect&) override {}
  void DrawFocusRect(const TRect&) override {}
  void Polyline(std::span<const TPoint>, uint32_t, int32_t) override {}
  void SetClipRect(const TRect&) override {}
  void IntersectClipRect(const TRect&) override {}
  void ExcludeClipRect(const TRect&) override {}
  void RemoveClip() override {}
  void SaveState() override { ++FDepth; }
  void RestoreState() override {
    if (--FDepth < 0) std::abort();
  }
  void DrawBitmap(const TBitmap32& bitmap, const TRect& source, const TRect&) override {
    if (bitmap.Empty() || bitmap.Stride < bitmap.Width * 4 ||
        bitmap.Pixels.size() < size_t(bitmap.Stride) * size_t(bitmap.Height))
      std::abort();
    if (source.Left < 0 || source.Top < 0 || source.Right > bitmap.Width || source.Bottom > bitmap.Height) std::abort();
  }
  void DrawPath(const TCanvasPath& path, const TShapeBrush& brush, const TShapePen&, TFillRule) override {
    Check(path);
    if (brush.Style == TBrushStyle::Pattern && (brush.Pattern == nullptr || brush.Pattern->Empty())) std::abort();
  }
  void ClipPath(const TCanvasPath& path, TFillRule, TClipCombine) override { Check(path); }

  int32_t Depth() const { return FDepth; }

private:
  static void Check(const TCanvasPath& path) {
    size_t points = 0;
    for (TCanvasPath::TVerb verb : path.Verbs)
      points += verb == TCanvasPath::TVerb::Cubic ? 3 : verb == TCanvasPath::TVerb::Close ? 0 : 1;
    if (points != path.Points.size()) std::abort();
  }

  int32_t FDepth = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  static TFakeTextMeasurer measurer;
  TCheckingCanvas canvas;
  try {
    const TMetafileInfo info = ReadMetafileInfo(data, size);
    if (info.Width < 1 || info.Height < 1 || info.Width > MaxMetafileSide || info.Height > MaxMetafileSide)
      std::abort();
    PlayMetafile(canvas, data, size, {10, 10, 410, 310}, &measurer);
  } catch (const TPictureError&) {
    // Not a metafile, or its header is damaged: refused before anything is drawn.
  }
  // The canvas comes back as it was, whatever the records did.
  if (canvas.Depth() != 0) std::abort();
  return 0;
}
