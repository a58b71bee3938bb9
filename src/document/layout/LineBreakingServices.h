// LineBreakingServices.h — what line breaking and the line queries ask of the parts of the program
// around them: the measuring context and locale, the box tree that holds lines, the word and text
// queries, list labels, and a few document queries. Each is a narrow interface installed by its
// owner; tests install fakes.
#pragma once
#include <cstdint>
#include <string>

#include "document/model/DocPos.h"

namespace tessarin {

class ILocale;
class ITextMeasurer;
class TBox;
class TDoc;
class TLine;
class TPar;

// The box tree: boxes keep a list of the lines they hold, each line knowing its slot.
class ILineBoxes {
public:
  virtual ~ILineBoxes() = default;
  // The line leaves the box: its slot in the box's line list becomes empty.
  virtual void ClearLineSlot(TBox& box, int32_t indexInBox) = 0;
  // The column box that holds the box belongs to a multi-column layout.
  virtual bool InIndexedColumn(TBox& box) = 0;
  // The line in the slot after indexInBox, nullptr when none.
  virtual TLine* NextLineInBox(TBox& box, int32_t indexInBox) = 0;
};

// Words and text of paragraphs as the character queries find them.
class IWordQueries {
public:
  virtual ~IWordQueries() = default;
  // The word containing or touching the position; apostrophes count as word characters when
  // asked (French and Italian).
  virtual TDocRange GetWordAt(TDoc& doc, const TDocPos& pos, bool apostrophesInWord) = 0;
  // An Internet address or a file name lies at the position.
  virtual bool IsUrlOrFileNameAt(TDoc& doc, const TDocPos& pos) = 0;
  // The 8-bit text of a piece of a paragraph, optional hyphens left out.
  virtual std::string GetParText(TDoc& doc, int32_t par, int32_t offset, int32_t length) = 0;
};

// What list numbering stores in the label paragraphs it builds.
class IListLabels {
public:
  virtual ~IListLabels() = default;
  // 0 for a left-aligned label, half its width centred, its whole width right-aligned.
  virtual int32_t LabelAlignOffset(const TPar& label) = 0;
  // The scale of a picture bullet, percent.
  virtual void LabelPictureScale(const TPar& label, int32_t& horizontal, int32_t& vertical) = 0;
};

// The document window's part in column selections.
class IDocWindowQueries {
public:
  virtual ~IDocWindowQueries() = default;
  // The two x positions (zoomed pixels) between which a column selection was dragged; equal
  // when there is none.
  virtual void BlockSelectionX(TDoc& doc, int32_t& x1, int32_t& x2) = 0;
};

// Borrowed pointers. A null one is a service that does not exist: asking it raises TNotAvailable.
struct TLineBreakingServices {
  ITextMeasurer* Measurer = nullptr;  // the measuring context; every line is measured on it
  const ILocale* Locale = nullptr;    // capitals and the decimal separator of decimal tabs
  ILineBoxes* Boxes = nullptr;
  IWordQueries* Words = nullptr;
  IListLabels* Labels = nullptr;
  IDocWindowQueries* Window = nullptr;
};

TLineBreakingServices& LineBreakingServices();

// Each throws TNotAvailable when its service is not installed.
ITextMeasurer& LayoutMeasurer();
const ILocale& LayoutLocale();
ILineBoxes& LayoutBoxes();
IWordQueries& LayoutWords();
IListLabels& LayoutLabels();
IDocWindowQueries& LayoutWindow();

}  // namespace tessarin
