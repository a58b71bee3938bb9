/*
 * Places a range of paragraphs line by line into a box and reports, as result bits, whether the
 * range was finished, cut short or not begun. LayoutBox walks the paragraphs, hands tables to the
 * table layout and the rest to LayoutBoxLines, which fits lines into a text box and calls back
 * into LayoutBox for footnotes. Undo rests on page snapshots: layout marks can span several
 * paragraphs, TSnapshotSet the lines of one. Marks, balancing count and started table are globals,
 * so nested calls must close their frames and scopes in reverse order.
 */
#include "document/layout/PlaceParagraphs.h"

#include <algorithm>
#include <vector>

#include "document/editing/TableQueries.h"
#include "document/layout/LineBreaking.h"
#include "document/layout/TBox.h"
#include "document/layout/TLine.h"
#include "document/layout/TableLayout.h"
#include "document/model/TDoc.h"
#include "document/model/TField.h"
#include "document/model/TTableRow.h"

namespace tessarin {
namespace {

// A point that layout can return to. Flags holds the result bits gathered before the mark, so that
// a rollback can also take back what later paragraphs reported.
struct TMarkRecord {
  TPage* Page = nullptr;
  TPageSnapshot* Snapshot = nullptr;
  uint8_t Mark = 0;
  uint32_t Flags = 0;
  TKeepChain Chain;  // of a keep-with-next mark
};

// Main thread only. Each LayoutBox call sees only the marks it took itself: those at or above
// its frame base.
std::vector<TMarkRecord>& Marks() {
  // Allocated once and not deleted, so no destructor runs on it at program exit.
  static auto& marks = *new std::vector<TMarkRecord>();
  return marks;
}
size_t GFrameBase = 0;
// A count, not a switch, so that balancing passes can nest; above zero means balancing.
int32_t GBalancing = 0;

// Marker value in the space settings: ComputeSpacing replaces it with AutoSpaceTwips or with 0.
constexpr int32_t PlaceAutoSpace = -20;
constexpr int32_t AutoSpaceTwips = 280;
constexpr int32_t PlaceNoteSeparatorSpace = 270;

// Gives one LayoutBox call its own part of the mark stack, so that laying out a footnote inside a
// paragraph cannot end or roll back the outer keep chain.
class TMarkFrame {
public:
  TMarkFrame() : FSaved(GFrameBase) { GFrameBase = Marks().size(); }
  TMarkFrame(const TMarkFrame&) = delete;
  TMarkFrame& operator=(const TMarkFrame&) = delete;
  // Marks left by an exception are given up with their snapshots.
  ~TMarkFrame() {
    // Snapshots are freed without being restored, newest first, so the page keeps its present
    // layout.
    auto& marks = Marks();
    while (marks.size() > GFrameBase) {
      marks.back().Page->FreeSnapshot(marks.back().Snapshot);
      marks.pop_back();
    }
    GFrameBase = FSaved;
  }

private:
  size_t FSaved;
};

bool IsTable(const TDoc& doc, int32_t par) { return doc.Par(par).Format()[ParValue::Table] != 0; }

// The paragraph ends a table cell or a row (the row-end paragraph stands alone).
bool PlaceEndsCell(const TDoc& doc, int32_t par) {
  const uint8_t code = ParEndCode(doc, par);
  return code == PlainCode::CellEnd || code == PlainCode::RowEnd;
}

bool HoldsBreakCodes(const TPar& par) {
  const uint8_t* plain = par.Plain().Data();
  for (int32_t k = 0; k < par.Length(); ++k) {
    const uint8_t c = plain[k];
    if (c == PlainCode::PageBreak || c == PlainCode::ColumnBreak || c == PlainCode::SectionBreak) return true;
  }
  return false;
}

// List value 0 means no list, so two paragraphs outside lists do not match.
bool SameList(const TPar& a, const TPar& b) {
  const int32_t list = a.Format()[ParValue::AutoList];
  return list != 0 && list == b.Format()[ParValue::AutoList];
}

// The previous paragraph ends with a column break, a page break or a section break that starts
// a new page.
bool EndsWithPageBreak(TDoc& doc, int32_t par) {
  const TPar& p = doc.Par(par);
  const int32_t n = p.Length();
  if (n == 0) return false;
  // A section break is looked for in the last place, a page or column break one place before it.
  // With n = 5 those are indexes 4 and 3.
  const uint8_t* plain = p.Plain().Data();
  if (plain[n - 1] == PlainCode::SectionBreak) return doc.SectionOfPar(par).Format.SectionBreakKind != 0;
  if (n >= 2 && (plain[n - 2] == PlainCode::PageBreak || plain[n - 2] == PlainCode::ColumnBreak)) return true;
  return false;
}

uint8_t PlaceLastCode(const TLine& line) {
  if (line.CharCount <= 0) return 0;
  return line.CharCode(line.CharCount - 1);
}

// Effective space before and after for the paragraph's placement at its start.
void ComputeSpacing(TBox& textBox, TPar& par, int32_t p, bool atTop, int32_t& before, int32_t& after) {
  TDoc& doc = *textBox.Doc;
  const TParFormat& fmt = par.Format();
  const int32_t story = doc.StoryOfPar(p);
  const int32_t first = doc.StoryFirstPar(story);
  const int32_t last = doc.StoryLastPar(story);
  const bool inTable = fmt[ParValue::Table] != 0;
  const bool print = doc.View().ViewMode() == ViewModes::PrintLayout;
  // The neighbours the rules compare with: in a table those of the same cell only, so the
  // first paragraph of a cell has no previous one and the last no next one.
  const TPar* prev = p > first ? &doc.Par(p - 1) : nullptr;
  const TPar* next = p < last ? &doc.Par(p + 1) : nullptr;
  if (inTable) {
    // A previous paragraph that ends a cell belongs to another cell or row, so it must not reduce
    // or cancel this one's space.
    if (prev && (!IsTable(doc, p - 1) || PlaceEndsCell(doc, p - 1))) prev = nullptr;
    if (PlaceEndsCell(doc, p) || (next && !IsTable(doc, p + 1))) next = nullptr;
  }
  const bool sameStyleRule = fmt[ParValue::NoSpaceSameStyle] != 0;

  const int32_t valueBefore = fmt[ParValue::SpaceBefore];
  before = 0;
  if (valueBefore != 0) {
    // The table above is recognised by the last line placed in the parent box. It is tested first,
    // so the same-style rule cannot remove the space below a table.
    bool afterTable = false;
    if (!inTable && textBox.Parent)
      if (const TLine* lastLine = textBox.Parent->FindLastLine(0xFF); lastLine && lastLine->Par)
        afterTable = lastLine->Par->Format()[ParValue::Table] != 0;
    if (afterTable) {
      before = valueBefore == PlaceAutoSpace ? AutoSpaceTwips : valueBefore;
    } else if (sameStyleRule && prev && prev->Format()[ParValue::Style] == fmt[ParValue::Style]) {
      before = 0;
    } else if (valueBefore == PlaceAutoSpace) {
      before = textBox.Lines.empty() || (prev && SameList(*prev, par)) ? 0 : AutoSpaceTwips;
    } else {
      before = valueBefore;
    }
    if (print) {
      if (!textBox.Lines.empty())
        for (auto it = textBox.Lines.rbegin(); it != textBox.Lines.rend(); ++it)
          if (*it) {
            // The gap between two paragraphs becomes the larger of the two spaces, not their sum:
            // 240 before, following 160 after, adds only 80; following 300 it adds 0.
            before = std::max(0, before - (*it)->Par->SpaceAfter());
            break;
          }
      // At the top of a page's text the space before is dropped, unless the paragraph opens the
      // document or was put there by a break or by its own page-break-before setting.
      if (atTop && p > 0 && !inTable && story == Story::Main && fmt[ParValue::PageBreakBefore] == 0 &&
          !(prev && EndsWithPageBreak(doc, p - 1)))
        before = 0;
    } else if (prev) {
      // Outside print layout the document neighbour decides, whether or not it stands in the same
      // box.
      before = std::max(0, before - prev->SpaceAfter());
    }
  }

  const int32_t valueAfter = fmt[ParValue::SpaceAfter];
  after = 0;
  if (valueAfter != 0) {
    // The space after is not reduced here; the next paragraph subtracts it from its own space
    // before.
    if (!inTable && next && IsTable(doc, p + 1)) {
      after = valueAfter == PlaceAutoSpace ? AutoSpaceTwips : valueAfter;
    } else if (sameStyleRule && next && next->Format()[ParValue::Style] == fmt[ParValue::Style]) {
      after = 0;
    } else if (valueAfter == PlaceAutoSpace) {
      // Without a next paragraph, which includes the end of a cell, automatic space comes to
      // nothing.
      after = !next || (next && SameList(par, *next)) ? 0 : AutoSpaceTwips;
    } else {
      after = valueAfter;
    }
  }
}

// The line that holds the plain offset: the last one starting at or before it.
int32_t LineAtOffset(const TPar& par, int32_t offset) {
  const auto& lines = par.Lines();
  const auto after = std::upper_bound(lines.begin(), lines.end(), offset,
                                      [](int32_t value, const TLine* line) { return value < line->PlainOffset; });
  return after == lines.begin() ? 0 : int32_t(after - lines.begin()) - 1;
}

void RemoveFirstPending(TCompoundFragment& pending) {
  if (pending.Count() > 1) {
    pending.Delete(0);
  } else {
    pending.SetCount(0);
  }
}

// A list holding a single empty range counts as nothing pending; otherwise the caller would try to
// place a note without text.
bool PlaceHasPending(const TCompoundFragment& pending) { return pending.Count() > 0 && !pending.IsSingleEmpty(); }

// Places the first pending footnote into the column's note area; false when not even the
// separator or the first note line fits.
bool PlaceLineFootnote(TBox& textBox, TPage& page) {
  // True can also mean that only part of the note was placed: the rest then stays first in the
  // pending list. After false the area may already have changed, so the caller has to restore a
  // snapshot.
  TBox* area = textBox.GetNoteArea(Story::Footnotes);
  // A zero top inset in an empty area shows that the separator's space is not reserved yet; it is
  // taken once, before the first note.
  if (area->IsEmpty() && area->InsetTop == 0) {
    int32_t granted = 0;
    if (!TBox::GrowBy(area->Parent, *area, PlaceNoteSeparatorSpace, false, granted)) {
      // GrowBy may grant part of the height even when it fails; that part is given back.
      area->Bottom -= granted;
      return false;
    }
    area->InsetTop = PlaceNoteSeparatorSpace;
  }
  // Works on a copy, so a note that finds no room leaves the pending range as it was.
  TDocRange range = page.FootnoteRanges->GetRange(0);
  const uint32_t result = LayoutBox(*area, range);
  if (result & LayoutResult::NothingPlaced) return false;
  if (IsEmptyRange(range) || CompareDocPos(range.Start, range.Finish) >= 0) {
    RemoveFirstPending(*page.FootnoteRanges);
  } else {
    page.FootnoteRanges->GetRange(0) = range;
  }
  return true;
}

// Only the page's edge, or a header or footer area, follows the text box: the last of its
// column's last area (no note area below it), in the page's last section box.
bool EndsPageText(const TBox& textBox) {
  // Climbs from text box to area, column, section and page, and gives up at the first level where
  // something else follows or the nesting differs.
  const TBox* area = textBox.Parent;
  if (!area || area->Children.empty() || area->Children.back() != &textBox) return false;
  const TBox* column = area->Parent;
  if (!column || !column->HasFlag(BoxFlag::Column) || column->Children.back() != area) return false;
  const TBox* section = column->Parent;
  const TBox* page = section ? section->Parent : nullptr;
  if (!page || !section->HasFlag(BoxFlag::Section)) return false;
  const auto at = std::find(page->Children.begin(), page->Children.end(), section);
  if (at == page->Children.end()) return false;
  return std::all_of(at + 1, page->Children.end(),
                     [](const TBox* after) { return after->Story == Story::HeadersFooters; });
}

// The snapshots one placement pushed; freed or restored in stack order.
class TSnapshotSet {
public:
  explicit TSnapshotSet(TPage* page) : FPage(page) {}
  TSnapshotSet(const TSnapshotSet&) = delete;
  TSnapshotSet& operator=(const TSnapshotSet&) = delete;
  ~TSnapshotSet() {
    for (auto it = FTaken.rbegin(); it != FTaken.rend(); ++it) FPage->FreeSnapshot(*it);
  }

  // The page owns the snapshot; the set keeps a plain pointer to know what it still has to free.
  TPageSnapshot* Push() {
    FPage->PushSnapshot();
    FTaken.push_back(FPage->Snapshots.back().get());
    return FTaken.back();
  }
  // Clears the caller's pointer and forgets the snapshot, so that a second call does nothing and
  // the destructor does not free it again.
  void Free(TPageSnapshot*& snapshot) {
    if (!snapshot) return;
    FPage->FreeSnapshot(snapshot);
    FTaken.erase(std::remove(FTaken.begin(), FTaken.end(), snapshot), FTaken.end());
    snapshot = nullptr;
  }
  // Frees every later snapshot, then puts the page back as the snapshot recorded it.
  void RestoreTo(TPageSnapshot* snapshot) {
    // RestoreSnapshot takes no argument, so the wanted snapshot has to be the newest one first. It
    // stays in the set afterwards and can be freed separately.
    while (!FTaken.empty() && FTaken.back() != snapshot) {
      FPage->FreeSnapshot(FTaken.back());
      FTaken.pop_back();
    }
    FPage->RestoreSnapshot();
  }

private:
  TPage* FPage;
  std::vector<TPageSnapshot*> FTaken;
};

}  // namespace

bool BalancingColumns(const TDoc&) { return GBalancing > 0; }

// Each call with true needs a matching call with false, or balancing stays on for later layouts.
void SetBalancingColumns(bool on) { GBalancing += on ? 1 : -1; }

void TakeLayoutMark(TBox& box, uint8_t mark, uint32_t flags) {
  // A page box is its own page; other boxes point to theirs.
  TPage* page = box.Kind == BoxKind::Page ? static_cast<TPage*>(&box) : box.Page;
  page->PushSnapshot();
  Marks().push_back({page, page->Snapshots.back().get(), mark, flags, {}});
}

// The pointer leads into the mark vector, so it must not be used after a mark is taken or dropped.
const TKeepChain* HeldKeepChain() {
  const auto& marks = Marks();
  for (size_t i = marks.size(); i-- > GFrameBase;)
    if (marks[i].Mark == LayoutMark::KeepChain) return &marks[i].Chain;
  return nullptr;
}

bool HasLayoutMark(uint8_t mark) {
  const auto& marks = Marks();
  for (size_t i = marks.size(); i-- > GFrameBase;)
    if (marks[i].Mark == mark) return true;
  return false;
}

// Undoes the newer marks on the way as well: with a keep chain below a new text box, rolling back
// to the chain undoes both. If the frame has no such mark, all its marks are undone and the result
// is 0.
uint32_t RollBackToLayoutMark(uint8_t mark) {
  auto& marks = Marks();
  while (marks.size() > GFrameBase) {
    // Copied, because pop_back destroys the entry before its flags are returned.
    const TMarkRecord record = marks.back();
    record.Page->RestoreSnapshot();
    record.Page->FreeSnapshot(record.Snapshot);
    marks.pop_back();
    if (record.Mark == mark) return record.Flags;
  }
  return 0;
}

// Accepts the layout done since the newest mark of this kind. The mark may lie below others, which
// stay in force.
void DropLayoutMark(uint8_t mark) {
  auto& marks = Marks();
  for (size_t i = marks.size(); i-- > GFrameBase;) {
    if (marks[i].Mark != mark) continue;
    marks[i].Page->FreeSnapshot(marks[i].Snapshot);
    marks.erase(marks.begin() + std::ptrdiff_t(i));
    return;
  }
}

namespace {
// The table whose first part is being filled, in the draft views; no document when none.
const TDoc* GStartedTableDoc = nullptr;
TDocRange GStartedTable = NullRange;
}  // namespace

TStartedTableScope::TStartedTableScope(TDoc& doc, const TDocRange& table)
    : FSavedDoc(GStartedTableDoc), FSavedTable(GStartedTable) {
  // In print layout the globals stay as they are; the destructor then merely writes the same
  // values back.
  if (doc.View().ViewMode() == ViewModes::PrintLayout) return;
  GStartedTableDoc = &doc;
  GStartedTable = table;
}

TStartedTableScope::~TStartedTableScope() {
  GStartedTableDoc = FSavedDoc;
  GStartedTable = FSavedTable;
}

bool KeepsWithNext(TDoc& doc, int32_t par) {
  const TPar& p = doc.Par(par);
  if (p.Format()[ParValue::Table] != 0) {
    // While the first part of a table is being filled, all its paragraphs count as kept together,
    // whatever their own settings.
    if (GStartedTableDoc == &doc && GStartedTable.Start.Par <= par && par <= GStartedTable.Finish.Par) return true;
    if (const TTableRow* row = GetTableRow(doc, par); row && row->Format.HeaderRow) return true;
    // One keep-with-next paragraph in any cell binds the whole row.
    TDocRange rowRange;
    GetRowRange(doc, par, rowRange);
    for (int32_t k = rowRange.Start.Par; k <= rowRange.Finish.Par && k < doc.ParCount(); ++k)
      if (doc.Par(k).Format()[ParValue::KeepWithNext] != 0) return true;
    return false;
  }
  // A break code inside the paragraph would separate it from the next one anyway, so it cannot
  // bind.
  return p.Format()[ParValue::KeepWithNext] != 0 && !HoldsBreakCodes(p);
}

bool StartKeepChain(TBox& box, const TDocRange& range, uint32_t flags) {
  TDoc& doc = *box.Doc;
  const int32_t par = range.Start.Par;
  // A chain starts only at the beginning of a paragraph and while no other is held in this frame;
  // paragraphs inside a running chain are already covered by it.
  if (range.Start.Offset != 0 || box.Story == Story::HeadersFooters || HasLayoutMark(LayoutMark::KeepChain)) return false;
  if (!KeepsWithNext(doc, par)) return false;
  // A table row counts as a whole: the chain reaches its last paragraph.
  const auto rowEnd = [&doc](int32_t p) {
    if (!IsTable(doc, p)) return p;
    TDocRange row;
    GetRowRange(doc, p, row);
    return std::max(row.Finish.Par, p);
  };
  // If paragraphs 4 and 5 keep with the next and 6 does not, the chain ends at 5, and 6 is the
  // follower that must get a line on the same page.
  int32_t end = rowEnd(par);
  while (end + 1 <= range.Finish.Par && end + 1 < doc.ParCount() && KeepsWithNext(doc, end + 1)) end = rowEnd(end + 1);
  TakeLayoutMark(box, LayoutMark::KeepChain, flags);
  TKeepChain& chain = Marks().back().Chain;
  chain.Start = range.Start;
  chain.End = end;
  // Recorded before anything is placed: moving a chain that already stands at the top would gain
  // no room, so LayoutBox lets it break instead.
  chain.AtTop = box.IsAtTop();
  return true;
}

namespace {

bool RangeDone(const TDocRange& range) { return CompareDocPos(range.Start, range.Finish) >= 0; }

// A chain that began inside a table and ends behind it takes the table's last rows back with
// it.
uint32_t PlaceGiveBackKeepChain(TBox& box) {
  const uint32_t flags = RollBackToLayoutMark(LayoutMark::KeepChain);
  for (TBox* child : box.Children)
    if (child->Kind == BoxKind::Table) TrimTablePart(*static_cast<TTableBox*>(child));
  return flags;
}

}  // namespace

// Moves range.Start forward as paragraphs are placed. Besides AllPlaced, Remains or NothingPlaced,
// the result can carry break bits that tell the caller why the box was left.
uint32_t LayoutBox(TBox& box, TDocRange& range) {
  TDoc& doc = *box.Doc;
  TMarkFrame frame;
  uint32_t flags = 0;
  const bool cellBox = box.HasFlag(BoxFlag::Cell);
  while (!RangeDone(range)) {
    const int32_t par = range.Start.Par;
    if (par >= doc.ParCount()) break;
    // Inside a cell the paragraphs are table paragraphs too; they are placed as lines here,
    // otherwise the cell would start its own table again.
    if (!cellBox && IsTable(doc, par)) {
      if (ITableLayout* tables = TableLayout()) {
        const uint32_t result = tables->LayoutTable(box, range, flags);
        if (result & (LayoutResult::NothingPlaced | LayoutResult::Remains)) {
          flags = result;
          break;
        }
        flags |= result & LayoutResult::Breaks;
        flags = RangeDone(range) ? ((flags | LayoutResult::AllPlaced) & ~uint32_t(LayoutResult::Remains))
                                 : (flags | LayoutResult::Remains);
        if (flags & LayoutResult::Breaks) break;
        continue;
      }
      // Without the table layout a table's paragraphs are placed as plain paragraphs.
    }
    // Has to come before the text box is made, so that giving the chain back also removes that
    // box.
    StartKeepChain(box, range, flags);

    TBox* textBox = box.Children.empty() ? nullptr : box.Children.back();
    bool madeBox = false;
    if (!textBox || !textBox->HasFlag(BoxFlag::Text)) {
      TakeLayoutMark(box, LayoutMark::NewTextBox, flags);
      madeBox = true;
      textBox = CreateBox(&box, BoxKind::Box);
      textBox->Flags = BoxFlag::Text;
      textBox->Story = box.Story;
      textBox->Right = box.Width();
      textBox->InsetLeft = box.InsetLeft;
      textBox->InsetRight = box.InsetRight;
      int32_t y = box.InsetTop;
      for (const TBox* child : box.Children) y = std::max(y, child->Bottom);
      // The new box starts below the lowest child with no height; LayoutBoxLines grows it as lines
      // arrive.
      textBox->Top = textBox->Bottom = y;
      box.Children.push_back(textBox);
    }

    TDocRange parRange = range;
    const TPar& p = doc.Par(par);
    // LayoutBoxLines handles one paragraph at a time, so a range reaching further is cut at this
    // paragraph's end.
    if (range.Finish.Par > par) MakeDocPos(par, p.Length(), parRange.Finish);
    const TDocPos before = parRange.Start;
    const uint32_t result = LayoutBoxLines(*textBox, parRange);
    flags |= result & LayoutResult::Breaks;

    if (result & LayoutResult::NothingPlaced) {
      // An empty text box must not stay behind when its first line found no room.
      if (madeBox) RollBackToLayoutMark(LayoutMark::NewTextBox);
      if (const TKeepChain* chain = HeldKeepChain()) {
        // A chain at the top, or one stopped by a demand for a new page, is broken at this point;
        // any other is taken back as a whole.
        if (chain->AtTop || (flags & LayoutResult::NewPage)) {
          DropLayoutMark(LayoutMark::KeepChain);
        } else {
          flags = PlaceGiveBackKeepChain(box) & ~uint32_t(LayoutResult::AllPlaced);
        }
      }
      // Remains is set once an earlier paragraph in this call was placed. Without it the box
      // gained nothing, and the caller has to be told so.
      if (!(flags & LayoutResult::Remains)) flags |= LayoutResult::NothingPlaced;
      return flags;
    }
    if (madeBox) DropLayoutMark(LayoutMark::NewTextBox);
    (void)before;
    range.Start = parRange.Start;
    const bool complete = range.Start.Par > par || range.Start.Offset >= p.Length();
    if (complete && range.Start.Par == par) MakeDocPos(par + 1, 0, range.Start);
    if (const TKeepChain* chain = HeldKeepChain()) {
      // The chain is fulfilled when its follower has a line here. With End 5, a start at paragraph
      // 6, offset 0 keeps it held; offset 30 releases it.
      const int32_t follower = chain->End + 1;
      if (RangeDone(range) || range.Start.Par > follower || (range.Start.Par == follower && range.Start.Offset > 0))
        DropLayoutMark(LayoutMark::KeepChain);
    }
    if (!complete) {
      flags |= LayoutResult::Remains;
      if (const TKeepChain* chain = HeldKeepChain()) {
        // The page ran out inside the chain, so its earlier paragraphs go back too, unless it
        // began at the top or a break code caused the stop.
        if (chain->AtTop || (flags & LayoutResult::Breaks)) {
          DropLayoutMark(LayoutMark::KeepChain);
        } else {
          flags = PlaceGiveBackKeepChain(box) & ~uint32_t(LayoutResult::AllPlaced);
          if (!(flags & LayoutResult::Remains)) flags |= LayoutResult::NothingPlaced;
        }
      }
      return flags;
    }
    if (RangeDone(range)) {
      flags = (flags | LayoutResult::AllPlaced) & ~uint32_t(LayoutResult::Remains);
    } else {
      flags |= LayoutResult::Remains;
    }
    if (flags & LayoutResult::Breaks) break;
  }
  while (HasLayoutMark(LayoutMark::KeepChain)) DropLayoutMark(LayoutMark::KeepChain);
  // A range that is empty on entry skips the loop and is reported as AllPlaced here.
  if (RangeDone(range)) flags = (flags | LayoutResult::AllPlaced) & ~uint32_t(LayoutResult::Remains);
  return flags;
}

// Places lines of the paragraph at range.Start until the range ends, room runs out or a break is
// met, then undoes lines that would split it badly. The result holds one of NothingPlaced,
// AllPlaced and Remains, plus any break bits.
uint32_t LayoutBoxLines(TBox& textBox, TDocRange& range) {
  TDoc& doc = *textBox.Doc;
  const int32_t p = range.Start.Par;
  TPar& par = doc.Par(p);
  par.SetIndex(p);
  TPage* page = textBox.Page;
  // Kept from before the first line is placed, since later steps ask where the box stood at the
  // start.
  const bool atTop = textBox.IsAtTop();
  const int32_t textWidth = textBox.GetTextWidth(p);
  const bool print = doc.View().ViewMode() == ViewModes::PrintLayout;
  const uint8_t story = textBox.Story == AnyStory ? uint8_t(doc.StoryOfPar(p)) : textBox.Story;
  const bool mainText = story == Story::Main;
  const bool inTable = par.Format()[ParValue::Table] != 0;
  const TParFormat& fmt = par.Format();
  const bool balancing = GBalancing > 0;

  // A new page is asked for only if this one already has main text; otherwise the paragraph would
  // be sent on from page to page without end.
  if (print && mainText && fmt[ParValue::PageBreakBefore] != 0 && range.Start.Offset == 0 && page &&
      page->FindFirstLine(StorySet::Main)) {
    if (!inTable || !textBox.Lines.empty()) return LayoutResult::NewPage | LayoutResult::NothingPlaced;
    TDocRange row;
    GetRowRange(doc, p, row);
    // If other cells of the row already have lines on this page, the row has begun here and the
    // paragraph stays with it.
    if (!page->LinesWithin(StorySet::Main, row)) return LayoutResult::NewPage | LayoutResult::NothingPlaced;
  }

  const int32_t lineWidth = ParagraphLineWidth(par, textWidth);
  if (range.Start.Offset == 0) {
    int32_t before = 0;
    int32_t after = 0;
    ComputeSpacing(textBox, par, p, atTop, before, after);
    // Spacing depends on where the paragraph lands, so it is worked out at its start; the lines
    // are rebuilt only if it changed or they were invalid.
    if (before != par.SpaceBefore() || after != par.SpaceAfter() || !par.HasFlag(ParFlag::LinesValid)) {
      par.SetAppliedSpace(before, after);
      par.RebuildLines(true, textWidth);
    }
  } else if (!par.HasFlag(ParFlag::LinesValid)) {
    par.RebuildLines(true, textWidth);
  }

  const int32_t first = range.Start.Offset == 0 ? 0 : LineAtOffset(par, range.Start.Offset);

  // Note numbers, or a width that changed since the lines were broken.
  const bool noteStory = story == Story::Footnotes || story == Story::Endnotes;
  if (noteStory && par.HasNoteMarkChar() && par.UpdateNoteMarks()) {
    FormatParagraphLines(par, first, lineWidth);
  } else if (page && (doc.StoryCount(Story::Footnotes) > 0 || doc.StoryCount(Story::Endnotes) > 0) &&
             par.HasNoteMarkChar() && !noteStory) {
    // Numbers continue from the page's counters. A changed number can have another width, so the
    // lines are broken again from the first one to be placed.
    if (par.RenumberNotes(first, page->FootnoteNumber, page->EndnoteNumber))
      FormatParagraphLines(par, first, lineWidth);
  } else {
    for (int32_t k = first; k < par.LineCount(); ++k) {
      const TLine& line = *par.Lines()[size_t(k)];
      // Reformatting begins at the first line that no longer suits; lines before it stay as they
      // are.
      if (line.AvailableWidth != lineWidth || line.HasFlag(LineFlag::PageFitPicture)) {
        FormatParagraphLines(par, k, lineWidth);
        break;
      }
    }
  }

  int32_t last = par.LineCount() - 1;
  if (range.Finish.Par == p) {
    const int32_t reach = LineAtOffset(par, std::max(0, range.Finish.Offset - 1));
    if (reach >= first && reach < last) last = reach;
  }

  const int32_t lineCount = par.LineCount();
  const bool noteOrMain = story <= Story::Endnotes;
  const bool widowControl = fmt[ParValue::WidowControl] != 0;
  const bool keepTogether = fmt[ParValue::KeepTogether] != 0;
  const TDocPos startPos = range.Start;
  // The page can be null; the set then stays empty, because each Push below is guarded by a page
  // test.
  TSnapshotSet snapshots(page);
  TPageSnapshot* orphanSnapshot = nullptr;
  TPageSnapshot* widowSnapshot = nullptr;
  int32_t widowLine = -1;
  uint32_t breaks = 0;
  bool stoppedEarly = false;
  int32_t placed = 0;

  for (int32_t i = first; i <= last; ++i) {
    TLine& line = *par.Lines()[size_t(i)];
    TPageSnapshot* noteSnapshot = nullptr;
    if (print && page) {
      if (!textBox.Lines.empty() && line.HoldsPageFitPicture(textBox)) {
        breaks |= LayoutResult::NewPage;
        stoppedEarly = true;
        break;
      }
      if (noteOrMain && lineCount > 1) {
        // Taken before the first line, to withdraw the whole paragraph if just one line fits or it
        // must stay in one piece.
        if (i == 0 && !atTop && (widowControl || keepTogether)) orphanSnapshot = snapshots.Push();
        if (i == lineCount - 2 && i >= 2 && widowControl && !keepTogether && first < i && last == lineCount - 1) {
          widowSnapshot = snapshots.Push();
          widowLine = i;
        }
      }
      if (line.FootnoteRef) noteSnapshot = snapshots.Push();
    }

    const int32_t height = doc.View().PixelsToTwipsUnzoomed(line.Height);
    const int32_t newUsed = textBox.UsedHeight + height;
    if (newUsed > textBox.InnerHeight()) {
      const bool loneBreak = line.IsLoneNewPageBreak();
      // A line too tall even for an empty box at the top is forced in, as no later page would
      // offer more room. While columns are balanced, nothing is forced.
      const bool force = !balancing && ((atTop && textBox.Lines.empty() && placed == 0) || loneBreak);
      int32_t granted = 0;
      bool ok = TBox::GrowBy(textBox.Parent, textBox, newUsed - textBox.InnerHeight(), force, granted);
      if (!ok) {
        const bool exempt = story == Story::HeadersFooters ||
                            textBox.Parent->HasFlag(BoxFlag::RowEnd | BoxFlag::MergedContinuation) ||
                            (loneBreak && !balancing);
        bool withoutSpaceAfter = false;
        // The last line's height includes the space after, which may run past the page's edge.
        // With 900 used, 1000 inside and a line of 300 that includes 120 after, 200 is refused but
        // 80 may still be granted.
        if (!exempt && print && mainText && !inTable && i == lineCount - 1 && par.SpaceAfter() > 0 &&
            EndsPageText(textBox)) {
          const int32_t without = newUsed - par.SpaceAfter() - textBox.InnerHeight();
          withoutSpaceAfter = without <= 0 || TBox::GrowBy(textBox.Parent, textBox, without, false, granted);
        }
        if (!exempt && !withoutSpaceAfter) {
          snapshots.Free(noteSnapshot);
          stoppedEarly = true;
          break;
        }
      }
    }

    // A line laid out again (pagination resumed before it) moves: its old slot must not keep it.
    LeaveBox(line);
    line.Box = &textBox;
    // Index and Y are read before the line is added, so they describe its own slot and top edge.
    line.IndexInBox = int32_t(textBox.Lines.size());
    line.Y = textBox.UsedHeight;
    textBox.Lines.push_back(&line);
    textBox.UsedHeight = newUsed;
    ++placed;

    if (line.FootnoteRef && page) {
      if (print) {
        line.CollectNoteRanges(0, *page->FootnoteRanges);
        // Taken with the line already in place. If the first line at the top has a note that does
        // not fit, the line stays and the note waits; taking it back would repeat the same failure
        // on the next page.
        TPageSnapshot* topSnapshot = placed == 1 && atTop ? snapshots.Push() : nullptr;
        if (PlaceHasPending(*page->FootnoteRanges) && !PlaceLineFootnote(textBox, *page)) {
          if (topSnapshot) {
            snapshots.RestoreTo(topSnapshot);
            snapshots.Free(topSnapshot);
            snapshots.Free(noteSnapshot);
            range.Start.Offset = line.PlainOffset + line.CharCount;
          } else {
            // Elsewhere the line is withdrawn, so that it and its note start together later;
            // range.Start has not moved past it yet.
            snapshots.RestoreTo(noteSnapshot);
            snapshots.Free(noteSnapshot);
            --placed;
          }
          stoppedEarly = true;
          break;
        }
        snapshots.Free(topSnapshot);
      }
      page->FootnoteNumber = line.FootnoteRef->Number + 1;
    }
    if (line.EndnoteRef && page) page->EndnoteNumber = line.EndnoteRef->Number + 1;
    snapshots.Free(noteSnapshot);

    range.Start.Offset = line.PlainOffset + line.CharCount;
    const uint8_t code = PlaceLastCode(line);
    // A section break ends the box in every view, page and column breaks only in print layout.
    if (code == PlainCode::SectionBreak) breaks |= LayoutResult::SectionBreak;
    if (print && code == PlainCode::ColumnBreak) breaks |= LayoutResult::ColumnBreak;
    if (print && code == PlainCode::PageBreak) breaks |= LayoutResult::NewPage;
    if (print && line.HasFlag(LineFlag::PageFitPicture)) breaks |= LayoutResult::NewPage;
    if (breaks) {
      if (i < last) stoppedEarly = true;
      break;
    }
    // Part of a note is still waiting, so the note area is full and no further lines may follow on
    // this page.
    if (print && line.FootnoteRef && page && PlaceHasPending(*page->FootnoteRanges)) {
      stoppedEarly = i < last;
      break;
    }
  }

  // A stop caused by a break is left alone; the corrections are for paragraphs cut by lack of
  // room.
  if (stoppedEarly && !(breaks & LayoutResult::Breaks)) {
    const int32_t lastPlaced = placed > 0 ? first + placed - 1 : first - 1;
    if (widowSnapshot && lastPlaced < lineCount - 1) {
      snapshots.RestoreTo(widowSnapshot);
      range.Start.Offset = par.Lines()[size_t(widowLine)]->PlainOffset;
    } else if (orphanSnapshot && ((lastPlaced == 0) || (keepTogether && lastPlaced < lineCount - 1))) {
      snapshots.RestoreTo(orphanSnapshot);
      range.Start = startPos;
    }
  }

  uint32_t result = breaks;
  // Judged by position, not by the count of placed lines, which is not corrected after a restore.
  if (SamePos(range.Start, startPos)) {
    result |= LayoutResult::NothingPlaced;
  } else if (range.Start.Offset >= par.Length() || RangeDone(range)) {
    result |= LayoutResult::AllPlaced;
  } else {
    result |= LayoutResult::Remains;
  }
  return result;
}

}  // namespace tessarin
