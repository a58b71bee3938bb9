// LinePaintState.h — the state of one TLine::Paint call, shared by its steps: the working
// format and font, the pending run of the content walk, the recorded underline runs and the
// line's geometry. Only the line painter's own files include it.
#pragma once
#include <array>
#include <initializer_list>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/FormatRecords.h"
#include "platform/Geometry.h"

namespace tessarin {

class ICanvas;
class IObjectCharacter;
class TBox;
class TDoc;
class TDocView;
class TField;
class TLine;
class TPar;
class TServiceBitmap;
class TSharedFont;

constexpr uint32_t NoBackground = 0xFF000000u;
constexpr uint32_t Silver = 0xC0C0C0;
constexpr uint32_t Gray = 0x808080;

// One flushed run whose underline kind is not 0.
struct TUnderlineRun {
  int32_t Start = 0;   // index of the run's first character in the line
  int32_t Finish = 0;  // index after its last underlined character
  int32_t Top = 0;     // pixel y of the run's text top
  int32_t Ascent = 0;
  int32_t Descent = 0;
  TCharFormat Format;
};

// Joins runs that touch and look alike into the runs that are drawn: same kind, font and
// underline colour, subscript or not, sign of the position (and the position itself when both
// are raised). A joined run keeps the placement of its part with the larger ascent and is bold
// only when every part is.
std::vector<TUnderlineRun> MergeUnderlineRuns(const std::vector<TUnderlineRun>& runs);

// Where the underline of a kind goes and how it looks, for an ascent and boldness; pixels.
struct TUnderlineShape {
  int32_t Offset = 0;     // below the run's underline y
  int32_t Thickness = 0;  // bar height, or the pen of a wave
  int32_t Pattern = 0;    // 0 solid, 1 dotted, 2 dash, 3 dot-dash, 4 dot-dot-dash, 5 wave
  int32_t Dot = 0;        // t
  int32_t Dash = 0;       // d
  int32_t Gap = 0;        // g
  bool Double = false;    // a second bar or wave
  int32_t SecondOffset = 0;  // of the second one, below the first
  int32_t WaveHeight = 0;
  int32_t WavePeriod = 0;
};
TUnderlineShape UnderlineShape(int32_t kind, int32_t ascent, bool bold);
// The dash-and-gap lengths of one period of a dotted or dashed pattern, starting with ink.
std::vector<int32_t> UnderlinePatternSteps(const TUnderlineShape& shape);

class TLinePainter {
public:
  TLinePainter(TLine& line, ICanvas& dc, int32_t x, int32_t y);
  TLinePainter(const TLinePainter&) = delete;
  TLinePainter& operator=(const TLinePainter&) = delete;

  void Paint();

private:
  // LinePaint.cpp: the sequence, backgrounds, selection, list label, keep marker, bar tabs.
  bool ComputeDimmed() const;
  void PaintListLabel();
  void PaintHighlights();
  void PaintFieldShading();
  void FillBackground(int32_t a, int32_t b, uint32_t color);
  TRect CharRect(int32_t a, int32_t b);
  void AddSelectionRects();
  void AddPassRects(int32_t pass);
  void PaintKeepMarker();
  void SubstituteMarks();
  void PaintBarTabs();

  // LinePaintText.cpp: the content walk and the runs it flushes.
  void WalkContent();
  void AddTextBytes(const uint8_t* bytes, int32_t count);
  void OnFormatTag(uint8_t kind, int32_t value);
  void OnSpecialChar(uint8_t code, int32_t value, uint8_t extra, int32_t contentPos);
  void OnFieldTag(bool start, TField* field);
  void OnObject(IObjectCharacter* object);
  // glyph 0 draws the plain character as it stands.
  void DrawAlone(uint8_t glyph, bool specialColor);
  void SkipChar();
  void Flush(bool skipText = false);
  void RecordUnderline(int32_t start, int32_t length);
  void DrawRunText(int32_t length);
  void DrawRunAt(int32_t length, int32_t dx, int32_t dy, uint32_t color);
  void DrawStrike(int32_t start, int32_t length);
  void DrawTab(uint8_t extra);
  void DrawNoteReference(int32_t contentPos);
  void DrawAutoHyphen();
  void SelectWorkingFont();
  void ApplyTextColor();
  // True when it had to switch the working font.
  bool MarkFontCheck(uint8_t code);
  void RestoreFont(int32_t font);
  void EndSymbolOverride();

  // LinePaintUnderlines.cpp.
  void PaintUnderlines();
  void DrawUnderline(const TUnderlineRun& run, int32_t shift, uint32_t color);
  void DrawUnderlineSpan(const TUnderlineRun& run, int32_t left, int32_t right, int32_t shift, uint32_t color);

  // LinePaintMarks.cpp: the pixel shapes of the formatting marks, and the spelling marks.
  void DrawBreakLabel(int32_t index);
  void DrawLineBreakArrow();
  void DrawTabArrow(const TRect& box);
  void DrawOptionalHyphenMark();
  void DrawBookmarkBracket(bool opening, bool marker);
  void DrawIndexMarker();
  void PaintSpellingMarks();
  // Bars as x, y, width, height from the top-left corner given.
  void FillBars(int32_t left, int32_t top, std::initializer_list<std::array<int32_t, 4>> bars, uint32_t color);

  // Geometry shared by the steps.
  int32_t LineX(int32_t index) const;  // x of the character boundary in pixels at 100 %, from the line's left
  int32_t CharX(int32_t index);      // surface x of the character boundary
  int32_t CharWidth(int32_t index) const;  // its screen width
  int32_t Baseline(int32_t position) const;  // relative to Y, for a position in points
  int32_t BaselineWithoutPosition() const;
  int32_t TextTop() const;           // of the current run, relative to Y
  int32_t TextHeightTop() const;     // top of the line's text height, relative to Y
  int32_t SpaceBeforePx() const;
  uint32_t Adapt(uint32_t color) const;  // ResolveTextColor against the line's background
  uint32_t SymbolColor() const;      // of the character marks
  uint32_t ShapeColor() const;       // of break labels, arrows and the optional-hyphen mark
  uint32_t MarkerColor() const;      // of bookmark brackets and index-entry markers
  bool SchemeSymbolColorSet() const;
  bool Showing(uint8_t choice) const;
  bool ToBitmap() const;             // fills go straight into the service bitmap
  void Fill(const TRect& rect, uint32_t color);
  bool IsLabelPar() const;

  TLine& FLine;
  TPar& FPar;
  TDoc& FDoc;
  const TDocView& FView;
  ICanvas& FDC;
  TBox* FBox;
  int32_t FX;
  int32_t FY;
  int32_t FAreaOffset = 0;
  bool FPrinting = false;
  // The line's widths at the zoom and its left edge: the line's own measurement on screen, a
  // painter's buffer while printing.
  const int32_t* FWidths = nullptr;
  int32_t FScreenLeft = 0;
  bool FSymbols = false;  // the special-symbols view for this call
  uint8_t FChoices = 0;
  bool FDimmed = false;
  uint32_t FBackground = NoBackground;
  uint32_t FTextColor = 0;
  std::array<uint8_t, 256> FGlyphs{};

  TCharFormat FFormat;
  bool FFontChanged = true;
  TSharedFont* FFont = nullptr;
  int32_t FRunStart = 0;
  int32_t FRunLength = 0;
  std::u16string FUnicode;
  int32_t FCurrent = 0;
  int32_t FExtraX = 0;
  int32_t FAdvance = -1;  // the advance of a one-character run drawn in another's place; -1 none
  bool FSkipText = false;
  bool FOverride = false;
  int32_t FOverriddenFont = 0;
  int32_t FRunTop = 0;
  std::vector<TUnderlineRun> FUnderlines;
  std::vector<uint8_t> FPlainCopy;
};

}  // namespace tessarin
