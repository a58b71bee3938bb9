// QtPdfCanvas.h — pages drawn straight into a PDF file of our own, with the faces measurement
// resolves: text runs placed at the advances layout gave, shapes, clip regions and pictures, in
// the surface's pixels.
#pragma once
#include <QRegion>

#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/ICanvas.h"
#include "platform/pdf/PdfFile.h"
#include "platform/pdf/PdfFont.h"
#include "platform/pdf/PdfImages.h"
#include "platform/qt/QtFontSystem.h"
#include "platform/qt/QtTextMeasurer.h"

namespace tessarin {

// Each page's drawing is kept in memory only until the page ends; fonts are written, subset to
// the glyphs drawn, when the file is finished. The operators of a page are written as they come,
// except that the colour, the font and the clip are written only when they change.
class TQtPdfCanvas final : public IPagedCanvas {
public:
  // Throws TCanvasError when the file cannot be created.
  TQtPdfCanvas(const std::filesystem::path& file, int32_t pageWidthTwips, int32_t pageHeightTwips,
               int32_t dotsPerInch, TQtFontSystem& fonts);
  TQtPdfCanvas(const TQtPdfCanvas&) = delete;
  TQtPdfCanvas& operator=(const TQtPdfCanvas&) = delete;
  // Without Finish the file is not written and an old file of its name stays as it was.
  ~TQtPdfCanvas() override;

  // The title the file's information gives; the file's name unless set.
  void SetTitle(std::string title) { FTitle = std::move(title); }
  // Ends the current page and starts a blank one of the given size.
  void NewPage(int32_t pageWidthTwips, int32_t pageHeightTwips);

  void NewPage() override { NewPage(FPageWidthTwips, FPageHeightTwips); }
  void Finish() override;

  int32_t Width() const override { return FWidth; }
  int32_t Height() const override { return FHeight; }
  int32_t PixelsPerInch() const override { return FDotsPerInch; }

  void SetFont(const TFontRequest& font) override { FState.Font = font; }
  void SetTextColor(uint32_t color) override { FState.TextColor = color; }
  void SetTextAlign(TTextAlign align) override { FState.Align = align; }
  void TextOut(int32_t x, int32_t y, std::string_view text, int32_t codePage,
               std::span<const int32_t> advances = {}) override;
  void TextOutW(int32_t x, int32_t y, std::u16string_view text, std::span<const int32_t> advances) override;

  void FillRect(const TRect& rect, uint32_t color) override;
  void FrameRect(const TRect& rect, uint32_t color) override;
  void InvertRect(const TRect&) override {}
  void DrawFocusRect(const TRect&) override {}
  void Polyline(std::span<const TPoint> points, uint32_t color, int32_t penWidth) override;

  void SetClipRect(const TRect& rect) override;
  void IntersectClipRect(const TRect& rect) override;
  void ExcludeClipRect(const TRect& rect) override;
  void RemoveClip() override;
  void SaveState() override { FSaved.push_back(FState); }
  void RestoreState() override;

  void DrawBitmap(const TBitmap32& bitmap, const TRect& source, const TRect& dest) override;
  void DrawPath(const TCanvasPath& path, const TShapeBrush& brush, const TShapePen& pen, TFillRule rule) override;
  void ClipPath(const TCanvasPath& path, TFillRule rule, TClipCombine combine) override;
  void SetRasterOp(TRasterOp op) override { FState.RasterOp = op; }
  void SetTextEscapement(int32_t tenthsOfDegree) override { FState.Escapement = tenthsOfDegree; }
  void SetSmoothScaling(bool smooth) override { FState.SmoothScaling = smooth; }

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
  struct TPage {
    int32_t Contents = 0;
    double WidthPoints = 0, HeightPoints = 0;
  };
  // What the page's operators have set, so that a run of the same colour or font sets nothing.
  // Unknown after the clip's q/Q pair ends.
  struct TEmitted {
    std::optional<uint32_t> Fill, Stroke;
    int32_t Font = -1;
    double LineWidth = -1;
    int32_t Cap = -1, Join = -1;
    double MiterLimit = -1;
    int32_t Dash = -1;
    double DashWidth = -1;  // the pen width the dashes were measured in
  };
  struct TFontEntry {
    std::unique_ptr<TPdfFont> Font;
    int32_t Object = 0;
  };

  void StartPage(int32_t pageWidthTwips, int32_t pageHeightTwips);
  void EndPage();
  // False when nothing is to be drawn any more; else the page's clip is the state's.
  bool Drawing();
  void ClipChanged() { FClipDirty = true; }
  QRegion CurrentClip() const;
  void SetFill(uint32_t color);
  void SetStroke(uint32_t color, double width, int32_t cap, int32_t join, double miterLimit, int32_t dash);
  void AppendRect(double x, double y, double width, double height);
  int32_t FontIndex(TQtFace& face);
  const std::array<int32_t, 256>& ByteWidths(int32_t codePage);
  void ShowGlyphs(int32_t x, int32_t y, TQtFace& face);
  // The resource index of a tiling pattern of this page's size: a hatch kind, or a picture's
  // image index offset past the hatch kinds.
  size_t Pattern(int32_t kind, const TBitmap32* picture);
  [[noreturn]] void Fail(const std::string& what);
  void Broken();

  std::filesystem::path FFile;
  std::unique_ptr<TPdfFile> FPdf;
  TQtFontSystem& FFonts;
  TQtTextMeasurer FMeasurer;
  std::string FTitle;
  int32_t FDotsPerInch = 0;
  int32_t FPageWidthTwips = 0, FPageHeightTwips = 0;
  int32_t FWidth = 0, FHeight = 0;
  double FPageHeightPoints = 0;
  bool FDone = false;  // finished, or failed, so that nothing more is written
  bool FWritten = false;
  int32_t FPagesObject = 0, FResourcesObject = 0;
  std::vector<TPage> FPages;
  std::string FContent;

  TState FState;
  std::vector<TState> FSaved;
  TEmitted FEmitted;
  bool FClipDirty = true;
  bool FClipOpen = false;
  std::optional<QRegion> FEmittedClip;

  std::vector<TFontEntry> FFontList;
  std::map<std::string, size_t> FFontByName;
  TQtFace* FLastFace = nullptr;
  size_t FLastFont = 0;
  TPdfImages FImages;
  std::vector<int32_t> FPatterns;
  std::map<std::tuple<int32_t, size_t, double>, size_t> FPatternIndex;

  std::optional<std::pair<TFontRequest, int32_t>> FWidthsKey;
  std::array<int32_t, 256> FWidths{};
  std::vector<uint32_t> FGlyphs;
  std::vector<char32_t> FChars;
  std::vector<int32_t> FOffsets;
};

}  // namespace tessarin
