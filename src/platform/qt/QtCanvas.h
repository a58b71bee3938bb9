// QtCanvas.h — the canvas over QPainter, on an image in memory or a system printer.
#pragma once
#include <QPainter>
#include <QRegion>

#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/ICanvas.h"
#include "platform/qt/QtFontSystem.h"
#include "platform/qt/QtTextMeasurer.h"

class QPaintDevice;

namespace tessarin {

// Painting is aliased, as the painters place every pixel themselves; only glyphs are smoothed,
// and pictures when they are resampled. Glyphs are placed from the face measurement resolved,
// at the advances given, so nothing the rasteriser decides moves a character.
class TQtCanvas : public virtual ICanvas {
public:
  // Paints on a device that outlives the canvas, from now until the canvas is destroyed.
  // Throws TCanvasError when painting cannot begin.
  TQtCanvas(QPaintDevice& device, TQtFontSystem& fonts);
  // The same on a device the canvas owns.
  TQtCanvas(std::unique_ptr<QPaintDevice> device, TQtFontSystem& fonts);
  TQtCanvas(const TQtCanvas&) = delete;
  TQtCanvas& operator=(const TQtCanvas&) = delete;
  ~TQtCanvas() override;

  int32_t Width() const override;
  int32_t Height() const override;
  int32_t PixelsPerInch() const override;

  void SetFont(const TFontRequest& font) override { FState.Font = font; }
  void SetTextColor(uint32_t color) override { FState.TextColor = color; }
  void SetTextAlign(TTextAlign align) override { FState.Align = align; }
  void TextOut(int32_t x, int32_t y, std::string_view text, int32_t codePage,
               std::span<const int32_t> advances = {}) override;
  void TextOutW(int32_t x, int32_t y, std::u16string_view text, std::span<const int32_t> advances) override;

  void FillRect(const TRect& rect, uint32_t color) override;
  void FrameRect(const TRect& rect, uint32_t color) override;
  void InvertRect(const TRect& rect) override;
  void DrawFocusRect(const TRect& rect) override;
  void Polyline(std::span<const TPoint> points, uint32_t color, int32_t penWidth) override;

  void SetClipRect(const TRect& rect) override;
  void IntersectClipRect(const TRect& rect) override;
  void ExcludeClipRect(const TRect& rect) override;
  void RemoveClip() override;
  void SaveState() override;
  void RestoreState() override;

  void DrawBitmap(const TBitmap32& bitmap, const TRect& source, const TRect& dest) override;

  void DrawPath(const TCanvasPath& path, const TShapeBrush& brush, const TShapePen& pen, TFillRule rule) override;
  void ClipPath(const TCanvasPath& path, TFillRule rule, TClipCombine combine) override;
  void SetRasterOp(TRasterOp op) override { FState.RasterOp = op; }
  void SetTextEscapement(int32_t tenthsOfDegree) override { FState.Escapement = tenthsOfDegree; }
  void SetSmoothScaling(bool smooth) override { FState.SmoothScaling = smooth; }

protected:
  QPaintDevice& Device() { return FDevice; }
  QPainter& Painter() { return FPainter; }
  // A fresh page starts with the whole surface visible and the painter's settings gone.
  void ResetAfterNewPage();
  // False when the device could not complete its output.
  bool EndPainting();

private:
  struct TState {
    TFontRequest Font;
    uint32_t TextColor = 0;
    TTextAlign Align = TTextAlign::Top;
    std::optional<QRegion> Clip;  // none: the whole surface
    TRasterOp RasterOp = TRasterOp::Copy;
    int32_t Escapement = 0;
    bool SmoothScaling = true;
  };

  void Begin();
  void ApplyClip();
  QRegion CurrentClip() const;
  // Draws the run in FGlyphs at FOffsets.
  void DrawGlyphs(int32_t x, int32_t y, TQtFace& face);
  const std::array<int32_t, 256>& ByteWidths(int32_t codePage);
  bool Inverts() const;
  // Sets the painter's composition for the state's raster operation; false when nothing is to
  // be drawn on this surface.
  bool ApplyRasterOp();

  std::unique_ptr<QPaintDevice> FOwnedDevice;  // destroyed after the painter has ended
  QPaintDevice& FDevice;
  QPainter FPainter;
  TQtFontSystem& FFonts;
  TQtTextMeasurer FMeasurer;
  bool FRgb32Target = false;
  TState FState;
  std::vector<TState> FSaved;
  // The widths of the last font and code page a run was drawn in, as runs of one font follow
  // each other.
  std::optional<std::pair<TFontRequest, int32_t>> FWidthsKey;
  std::array<int32_t, 256> FWidths{};
  // The run being drawn, kept between runs so that a page's runs reuse the memory.
  std::vector<quint32> FGlyphs;
  std::vector<int32_t> FOffsets;
  std::vector<QPointF> FPositions;
};

}  // namespace tessarin
