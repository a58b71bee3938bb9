// TLine.h — one line of a broken paragraph: where it starts in the paragraph's streams, the x
// position after each of its characters, its metrics, and the screen widths measured for the
// current zoom; the program-wide pool lines come from; and the snapshot pagination compares.
#pragma once
#include <cstdint>
#include <memory>

#include "foundation/UndefValue.h"

namespace tessarin {

class ICanvas;
class TBox;
class TCompoundFragment;
class TField;
class TPar;

namespace LineFlag {
enum : uint8_t {
  AutoHyphen = 1,      // ends at an automatic hyphenation point
  Painting = 2,        // being painted
  PageFitPicture = 4,  // holds a picture scaled to fit the text area
  HorizontalRule = 8,
  FieldShading = 16,   // showed field shading when last painted; set on new lines
  Highlight = 32,      // holds highlighted text
};
}  // namespace LineFlag

// A measurement key no zoom gives: the line is not measured for the screen.
constexpr int32_t NotMeasured = UndefValue;

// Horizontal values are layout units (eighths of a screen pixel at 100 %) after breaking; the
// ascent, descent and height are whole pixels at 100 % once the height is computed. The arrays
// belong to the line and keep their capacity when it is refilled.
class TLine {
public:
  TLine() = default;
  TLine(const TLine&) = delete;
  TLine& operator=(const TLine&) = delete;
  // Frees the arrays and leaves the box.
  ~TLine();

  int32_t ScreenLeft = 0;  // pixels at 100 %, from the screen measurement
  int32_t BaseAscent = 0;  // without raised or lowered offsets
  int32_t LabelAscent = 0;  // copies kept for lines of list-label paragraphs
  int32_t LabelBaseAscent = 0;
  int32_t LabelRawAscent = 0;
  int32_t MeasureKey = NotMeasured;  // horizontal zoom shl 16 or zoom of the screen widths
  int32_t FieldShadingStamp = 0;
  TPar* Par = nullptr;
  int32_t StartFormat = 0;  // byte offset into the document's line-format table
  int32_t AvailableWidth = 0;  // right limit of the text from the box's inner left edge
  int32_t Ascent = 0;
  int32_t Descent = 0;
  int32_t RawAscent = 0;  // the ascent in layout units, before the height was computed
  int32_t ContentOffset = 0;
  int32_t ContentLength = 0;  // tags included
  int32_t Height = 0;  // with line and paragraph spacing
  int32_t Y = 0;       // top in the box, twips
  int32_t PlainOffset = 0;
  int32_t CharCount = 0;
  TBox* Box = nullptr;
  int32_t IndexInPar = 0;
  int32_t IndexInBox = 0;
  TField* FootnoteRef = nullptr;  // the last note reference field ending on the line
  TField* EndnoteRef = nullptr;
  uint8_t Flags = 0;

  bool HasFlag(uint8_t flag) const { return (Flags & flag) != 0; }

  // CharCount + 1 entries: entry 0 the line start, entry k the position after k characters.
  int32_t* Positions() { return FPositions.get(); }
  const int32_t* Positions() const { return FPositions.get(); }
  int32_t Position(int32_t index) const { return FPositions[size_t(index)]; }
  int32_t PositionsCapacity() const { return FPositionsCapacity; }  // bytes
  // Room for that many entries, growing to the smallest 256 + 32k bytes that holds them.
  void ReservePositions(int32_t entries);
  // Pixel widths at the zoom of MeasureKey, CharCount of them.
  const int32_t* ScreenWidths() const { return FScreenWidths.get(); }
  int32_t* ScreenWidths() { return FScreenWidths.get(); }
  int32_t ScreenWidthsCapacity() const { return FScreenWidthsCapacity; }  // bytes
  void ReserveScreenWidths(int32_t entries);
  void FreeArrays();
  // Lends the positions array to another line (and takes its array in exchange); the screen
  // measurement fills a copy of a line without touching the line's own results.
  void SwapPositions(TLine& other);
  // Every value of the other line except the two arrays.
  void AssignRecord(const TLine& other);

  // The paragraph's effective space before, pixels at 100 %, when the line opens the paragraph.
  int32_t GetSpaceBefore() const;
  // The line carries the paragraph's list label in front of its text.
  bool HasListLabel() const;
  // Only column and page breaks stand in the paragraph before the line.
  bool OpensParagraphText() const;
  bool EndsWithBreak() const;
  bool EndsWithNewPageBreak() const;
  bool IsLoneNewPageBreak() const;
  // Adds the paragraph ranges of the notes of that kind (0 footnote, 1 endnote) whose references
  // end on the line.
  void CollectNoteRanges(int32_t noteKind, TCompoundFragment& fragment) const;
  bool HoldsPageFitPicture(TBox& box) const;
  bool IsLastInPar() const;
  // The plain code of the line's character at index, 0 outside it.
  uint8_t CharCode(int32_t index) const;

  // Screen measurement and position queries; they measure the line first when needed.
  int32_t CharIndexToX(int32_t n);
  int32_t XToCharIndex(int32_t x);
  void GetBlockSelectionRange(int32_t& first, int32_t& last);
  int32_t GetPixelHeight() const;
  bool HoldsSelectedObject() const;

  // Draws the line with its top-left corner at (x, y) of the surface (LinePaint*.cpp). The
  // selection is not drawn: its rectangles go to the window's selection regions.
  void Paint(ICanvas& dc, int32_t x, int32_t y);
  // The indexes of the first and last range of the document's selection that share characters
  // with the line, -1 when none.
  bool GetSelectionRanges(int32_t& first, int32_t& last) const;

private:
  std::unique_ptr<int32_t[]> FPositions;
  int32_t FPositionsCapacity = 0;
  std::unique_ptr<int32_t[]> FScreenWidths;
  int32_t FScreenWidthsCapacity = 0;
};

// Lines come from one program-wide pool. NewLine gives the line most recently freed, with its
// note references cleared, or a new one; FreeLine takes the line out of its box, frees its
// arrays and pools it.
TLine* NewLine(TPar& par);
void FreeLine(TLine* line) noexcept;
// The line leaves the box that holds it: its slot there becomes empty. A line stands in one box
// at most; a box that kept a line placed elsewhere would keep it after the line is freed.
void LeaveBox(TLine& line);

// What pagination remembers of a line before its paragraph is broken again.
class TPaginatedLineInfo {
public:
  explicit TPaginatedLineInfo(const TLine& line);
  // The new line takes the box, slot and place of the old one.
  void Restore(TLine& line) const;

  TBox* Box = nullptr;
  int32_t IndexInBox = 0;
  int32_t Y = 0;
  uint8_t Flags = 0;
  int32_t Height = 0;
  int32_t CharCount = 0;
};

}  // namespace tessarin
