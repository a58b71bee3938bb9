// PlaceParagraphs.h — filling a box with the paragraphs of a range as far as they fit, with the
// rules that decide what goes onto a page: spacing, breaks, keep-with-next chains, keeping
// lines together, widows and orphans, and footnotes next to their references.
#pragma once
#include <cstdint>

#include "document/model/DocPos.h"

namespace tessarin {

class TBox;
class TDoc;

namespace LayoutResult {
enum : uint32_t {
  NothingPlaced = 1,
  AllPlaced = 2,
  Remains = 4,  // the box is full
  NewPage = 8,
  ColumnBreak = 16,
  SectionBreak = 32,
  Breaks = NewPage | ColumnBreak | SectionBreak,
};
}  // namespace LayoutResult

namespace LayoutMark {
enum : uint8_t { NewTextBox = 0, TableStarted = 1, RowTried = 2, KeepChain = 3 };
}  // namespace LayoutMark

// Places paragraphs and tables of the range into the box; the range's start moves behind what
// was placed.
uint32_t LayoutBox(TBox& box, TDocRange& range);
// Places the lines of one paragraph, from the range's start offset, into a text box.
uint32_t LayoutBoxLines(TBox& textBox, TDocRange& range);
bool KeepsWithNext(TDoc& doc, int32_t par);
// While table layout fills the part where a table starts, in the draft views every paragraph
// of that table keeps with the next: a table moves whole to the next strip when it can.
class TStartedTableScope {
public:
  TStartedTableScope(TDoc& doc, const TDocRange& table);
  TStartedTableScope(const TStartedTableScope&) = delete;
  TStartedTableScope& operator=(const TStartedTableScope&) = delete;
  ~TStartedTableScope();

private:
  const TDoc* FSavedDoc;
  TDocRange FSavedTable;
};

// A keep-with-next chain: the paragraphs from Start to End stay in one box with the first line
// of the paragraph after End, unless the chain began at the top of its box.
struct TKeepChain {
  TDocPos Start;
  int32_t End = -1;  // last paragraph of the chain; a table row counts whole
  bool AtTop = false;
};
// Takes the keep-with-next mark when the range starts a paragraph (or table row) that keeps
// with the next one, outside header and footer areas and while no chain is held; flags are the
// result flags to give back when the layout rolls back to the chain. True when it was taken.
bool StartKeepChain(TBox& box, const TDocRange& range, uint32_t flags);
// The chain the current LayoutBox call holds; nullptr when none.
const TKeepChain* HeldKeepChain();

// Trial-layout marks: a snapshot of the box's page tagged with a mark number and the result
// flags of the moment. Table layout uses marks 1 and 2 the same way.
void TakeLayoutMark(TBox& box, uint8_t mark, uint32_t flags);
bool HasLayoutMark(uint8_t mark);
// Restores and drops snapshots down to the topmost record with that mark; its flags.
uint32_t RollBackToLayoutMark(uint8_t mark);
// Frees the topmost record with that mark and its snapshot, keeping the layout.
void DropLayoutMark(uint8_t mark);

// While columns are balanced no line is forced into a box.
bool BalancingColumns(const TDoc& doc);
// Pagination switches balancing on and off around its trial layouts.
void SetBalancingColumns(bool on);

}  // namespace tessarin
