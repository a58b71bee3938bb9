// SelectionHelpers.h — selections that follow a mouse drag: a column block between two x
// positions over a run of lines (Alt drag), and a selection extended to a position that widens
// to whole words. The rules work over narrow queries, so they are decided without a window; the
// TDoc forms below apply them to a document.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "document/model/DocPos.h"

namespace tessarin {

class TCompoundFragment;
class TDoc;

// A block end: a paragraph, a character offset and the index of its line in the paragraph.
struct TBlockPos {
  int32_t Par = 0;
  int32_t Offset = 0;
  int32_t Line = 0;
  friend bool operator==(const TBlockPos&, const TBlockPos&) = default;
};

// A column block as the mouse drags it, and the block's first and last positions in document
// order (the first moved to the start of its line, the last to the end of its line).
struct TBlockSelInfo {
  TBlockPos Start;
  TBlockPos Finish;
  int32_t StartX = 0;  // x within the line, window pixels
  int32_t EndX = 0;
  TBlockPos First;
  TBlockPos Last;
};

// What a column block reads of the laid-out paragraphs.
class IBlockLines {
public:
  virtual ~IBlockLines() = default;
  virtual int32_t LineCount(int32_t par) = 0;
  virtual int32_t LineStart(int32_t par, int32_t line) = 0;
  virtual int32_t LineLength(int32_t par, int32_t line) = 0;
  // The characters of the line between the block's two x positions; false when none.
  virtual bool BlockRange(int32_t par, int32_t line, int32_t& first, int32_t& last) = 0;
  // Both paragraphs lie in one table cell, or both outside tables.
  virtual bool SameCell(int32_t parA, int32_t parB) = 0;
};

struct TColumnBlock {
  std::vector<TDocRange> Ranges;  // one per line that the block covers characters of
  // For each line without characters, the index of the range that follows it, so that a copy
  // of the block can put an empty paragraph there.
  std::vector<int32_t> EmptyLines;
};

// Fills info.First and info.Last and collects the block's ranges.
TColumnBlock BuildColumnBlock(TBlockSelInfo& info, IBlockLines& lines);
// The block as a selection: its ranges with the column flag, or one empty range when it
// covers no characters.
void AssignColumnBlock(const TColumnBlock& block, TCompoundFragment& fragment);

// The document's lines: a line's characters come from the line's own block-range rule, which
// reads the two x positions from the window.
class TDocBlockLines final : public IBlockLines {
public:
  explicit TDocBlockLines(TDoc& doc) : FDoc(doc) {}
  int32_t LineCount(int32_t par) override;
  int32_t LineStart(int32_t par, int32_t line) override;
  int32_t LineLength(int32_t par, int32_t line) override;
  bool BlockRange(int32_t par, int32_t line, int32_t& first, int32_t& last) override;
  bool SameCell(int32_t parA, int32_t parB) override;

private:
  TDoc& FDoc;
};

// Replaces the stored block by the given one and selects it. Nothing happens when the end and
// its x did not move. Answers whether the selection was rebuilt; repaint, when given, receives
// the span to repaint (the old block widened to take in the new end).
bool ExtendLineSelection(TDoc& doc, TBlockSelInfo& stored, const TBlockSelInfo& given, IBlockLines& lines,
                         std::vector<int32_t>& emptyLines, TDocRange* repaint = nullptr);

// What extending by words reads of the document.
class IWordExtendQueries {
public:
  virtual ~IWordExtendQueries() = default;
  virtual int32_t ParLength(int32_t par) = 0;
  virtual bool InTable(int32_t par) = 0;
  virtual TDocRange WordAt(const TDocPos& pos) = 0;
};

class TDocWordExtendQueries final : public IWordExtendQueries {
public:
  explicit TDocWordExtendQueries(TDoc& doc) : FDoc(doc) {}
  int32_t ParLength(int32_t par) override;
  bool InTable(int32_t par) override;
  TDocRange WordAt(const TDocPos& pos) override;

private:
  TDoc& FDoc;
};

struct TWordExtendInput {
  TDocPos Anchor;
  TDocPos Position;
  bool WordUnit = false;  // the drag started with a double click: KeptWord is the anchor's word
  TDocRange KeptWord;
  std::optional<TDocPos> LastPoint;  // where the previous step ended, none after a press
  // The current selection; nullptr or a single empty range for none.
  const TCompoundFragment* Selection = nullptr;
};

struct TWordExtendResult {
  TDocRange Range;                   // the new selection, start before finish
  bool PositionBeforeAnchor = false;
  std::optional<TDocPos> LastPoint;  // what the next step compares with
};

TWordExtendResult ExtendByWords(const TWordExtendInput& input, IWordExtendQueries& words);

// Mouse selection state kept by the window between the steps of a drag.
struct TMouseSelectState {
  bool WordUnit = false;
  TDocRange KeptWord;
  std::optional<TDocPos> LastPoint;
};

// Extends the document's selection to the position, by characters or, with the option "Select
// whole words automatically" or a word drag, by whole words; with ctrl the range is added to a
// multi-selection. The document's anchor is left where it was. Answers where the caret goes.
TDocPos ExtendSelectionTo(TDoc& doc, const TDocPos& position, bool ctrl, TMouseSelectState& state,
                          IWordExtendQueries& words);

// Clicks on list labels select list paragraphs whole: mode 1 the clicked paragraph, 2 every
// paragraph of its list at its level (every level of a simple list), 3 every paragraph of its
// list; togglePar >= 0 adds or removes that one paragraph of a list-item selection. The story
// searched is the header or footer being edited, else the main text. active tells whether list
// items are selected already; the answer tells whether they are afterwards.
namespace ListSelectMode {
enum : int32_t { Clicked = 1, SameLevel = 2, WholeList = 3 };
}  // namespace ListSelectMode
bool SelectListItems(TDoc& doc, const TDocPos& pos, int32_t mode, int32_t togglePar, bool active);

}  // namespace tessarin
