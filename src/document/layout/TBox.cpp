/*
 * Builds, measures and recycles the tree of boxes that holds laid-out lines. CreateBox takes a box
 * from a per-kind free pool and FreeBox puts it back once its lines and children are gone, so a
 * box's address is reused by later layout. Layout makes boxes taller through GrowBy, which passes
 * the request up the parents to the page, and then the stacking functions set the children's
 * positions. Trial layout pushes a page snapshot, adds lines and boxes, and restores the snapshot
 * when the trial fails. The rest answers questions by walking the tree: first and last lines, line
 * numbers, selected cells and the box at a point.
 */
#include "document/layout/TBox.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <stdexcept>

#include "document/editing/TableQueries.h"
#include "document/layout/HeaderFooterFields.h"
#include "document/layout/LineBreakingServices.h"
#include "document/layout/PlaceParagraphs.h"
#include "document/layout/TLine.h"
#include "document/model/TDoc.h"
#include "document/model/TTableRow.h"
#include "foundation/Errors.h"

namespace tessarin {
namespace {

// Never destroyed: boxes may still be returned while other statics go away.
std::array<std::vector<TBox*>, BoxKind::Count>& Pools() {
  static auto& pools = *new std::array<std::vector<TBox*>, BoxKind::Count>();
  return pools;
}

// Indexed by BoxKind, so the order is Box, Cell, Table, Page. FreeBox reserves this many slots
// when the first box of a kind comes back.
constexpr std::array<size_t, BoxKind::Count> InitialPoolSlots{16384, 4096, 32, 512};

// Not owned. It stays null until SetTableLayout is called, so users of TableLayout must be ready
// for nullptr.
ITableLayout* GTableLayout = nullptr;

const TBox* FindTableBoxConst(const TBox* box) {
  for (; box; box = box->Parent)
    if (box->HasFlag(BoxFlag::Table)) return box;
  return nullptr;
}

// Line breaking's view of the slots lines occupy.
class TBoxTreeLineBoxes final : public ILineBoxes {
public:
  // The slot is emptied, not erased, because erasing would shift the lines behind it and make
  // their indexes wrong. This is why each walk over Lines has to expect null entries.
  void ClearLineSlot(TBox& box, int32_t indexInBox) override {
    if (indexInBox >= 0 && size_t(indexInBox) < box.Lines.size()) box.Lines[size_t(indexInBox)] = nullptr;
  }
  bool InIndexedColumn(TBox& box) override {
    const TBox* column = box.FindColumnBox();
    return column && column->ColumnIndex >= 0;
  }
  // A null answer means either that the index was the last one or that the next slot has been
  // emptied. With three slots, index 2 gives null.
  TLine* NextLineInBox(TBox& box, int32_t indexInBox) override {
    const size_t next = size_t(indexInBox) + 1;
    return indexInBox >= 0 && next < box.Lines.size() ? box.Lines[next] : nullptr;
  }
};

// A line that has already been given to another box keeps its new box; only lines that still point
// here lose the pointer.
void ReleaseLines(TBox& box) noexcept {
  for (TLine* line : box.Lines)
    if (line && line->Box == &box) line->Box = nullptr;
  box.Lines.clear();
}

TBox* NewBoxOfKind(uint8_t kind) {
  switch (kind) {
    case BoxKind::Cell: return new TCellBox();
    case BoxKind::Table: return new TTableBox();
    case BoxKind::Page: return new TPage();
    default: return new TBox();
  }
}

// Covers only fields of TBox; CreateBox resets those of tables and cells itself. Children and
// Lines need no reset, because FreeBox empties both before a box enters its pool.
void ResetBox(TBox& box) {
  box.Flags = 0;
  box.Story = AnyStory;
  box.Left = box.Top = box.Right = box.Bottom = 0;
  box.PixelLeft = box.PixelTop = box.PixelRight = box.PixelBottom = 0;
  box.HeightLimit = FreeHeight;
  box.InsetLeft = box.InsetTop = box.InsetRight = box.InsetBottom = 0;
  box.PixelInsetLeft = box.PixelInsetTop = box.PixelInsetRight = box.PixelInsetBottom = 0;
  box.ColumnLineHeight = 0;
  box.ColumnIndex = -1;
  box.LastBoxReserve = 0;
  box.UsedHeight = 0;
  box.Stamp = 0;
}

// The total height of the children, the content a column, an area or the page must hold.
int32_t ChildrenHeight(const TBox& box) {
  int32_t sum = 0;
  for (const TBox* child : box.Children) sum += child->Height();
  return sum;
}

// The story set filters only a box's own lines. The children are visited in any case, front to
// back and after the box's own lines.
void CollectLines(const TBox& box, TStorySet stories, std::vector<TLine*>& out) {
  if (!box.Lines.empty() && StoryInSet(box.Story, stories))
    for (TLine* line : box.Lines)
      if (line) out.push_back(line);
  for (const TBox* child : box.Children) CollectLines(*child, stories, out);
}

// LineCount includes emptied slots, since RestoreSnapshot uses it as a length for Lines and not as
// a number of real lines.
void RecordBoxes(TBox& box, std::vector<TBoxRecord>& records) {
  records.push_back({&box, int32_t(box.Lines.size()), box.Top, box.Bottom, box.UsedHeight});
  for (auto child = box.Children.rbegin(); child != box.Children.rend(); ++child) RecordBoxes(**child, records);
}

// Frees the children made after the snapshot: those without the restoring stamp.
void FreeUnstamped(TBox& box, uint32_t stamp) {
  auto& children = box.Children;
  // Going from the back keeps the indexes still to be visited valid after an erase. The child is
  // unlinked here because FreeBox does not touch the parent's list. An unstamped child goes with
  // its whole branch, so only stamped ones are searched further.
  for (size_t i = children.size(); i-- > 0;) {
    TBox* child = children[i];
    if (child->Stamp != stamp) {
      children.erase(children.begin() + std::ptrdiff_t(i));
      FreeBox(child);
    } else {
      FreeUnstamped(*child, stamp);
    }
  }
}

TFragmentPtr CopyFragment(const TCompoundFragment& fragment) {
  TFragmentPtr copy = NewCompoundFragment();
  copy->Assign(fragment);
  return copy;
}

// Skips 0 on wrap-around, because 0 is what ResetBox writes: a box made after a snapshot must
// never look as if it carried the restoring stamp.
uint32_t NextStamp() {
  static uint32_t stamp = 0;
  if (++stamp == 0) stamp = 1;
  return stamp;
}

}  // namespace

// Destruction bypasses the pools: children are deleted directly, and their own destructors take
// the rest of the branch.
TBox::~TBox() {
  ReleaseLines(*this);
  for (TBox* child : Children) delete child;
}

// FreeBox leaves the parent's list alone, so the list does not change during the loop and is
// emptied afterwards.
void TBox::ClearChildren() {
  for (auto child = Children.rbegin(); child != Children.rend(); ++child) FreeBox(*child);
  Children.clear();
}

// Works from the box upwards: it finds how much the parent lacks, lets the parent grow by that
// first, and only then moves Bottom. Without force it is all or nothing, since each refusal comes
// before any box has changed. With force the growth is cut to what fits and may even be 0 although
// the result is true, so a forcing caller must read granted.
bool TBox::GrowBy(TBox* parent, TBox& box, int32_t extra, bool force, int32_t& granted) {
  granted = 0;
  if (box.Doc && box.Doc->HasState(DocState::GrowBoxes)) force = true;
  int32_t grant = extra;
  // The sum is 64-bit because extra added to the height could pass the int32_t range. With height
  // 900, limit 1000 and extra 300, an unforced call is refused and a forced one goes on with 100.
  // A box already at its limit gets false even with force.
  if (int64_t(box.Height()) + extra > box.HeightLimit) {
    if (!force) return false;
    grant = box.HeightLimit - box.Height();
    if (grant <= 0) return false;
  }
  if (parent) {
    int32_t d = 0;
    if (parent->Kind == BoxKind::Page) {
      // The page never grows: the room ends at the bottom margin or the footer area, whichever
      // is higher.
      int32_t limit = parent->Bottom - parent->InsetBottom;
      // The footer area itself is measured against the bottom margin; it cannot be limited by its
      // own top.
      if (TPage* page = static_cast<TPage*>(parent); page->FooterArea && page->FooterArea != &box)
        limit = page->TextBottomLimit();
      // The part that would pass the limit. With a limit of 15000, Bottom at 14800 and a grant of
      // 500, d is 300 and a forced call keeps 200.
      d = box.Bottom + grant - limit;
      if (d > 0) {
        if (!force) return false;
        grant -= d;
        if (grant < 0) grant = 0;
      }
    } else {
      int32_t needed;
      // What the parent must already hold depends on how it arranges its children. Cells in a
      // table lie side by side, so this box's bottom edge counts; columns and areas stack their
      // children, so all heights add up; any other parent is measured by this box alone.
      if (parent->HasFlag(BoxFlag::Table)) {
        needed = box.Bottom;
        if (box.Kind == BoxKind::Cell && box.HasFlag(BoxFlag::Cell) &&
            !box.HasFlag(BoxFlag::RowEnd | BoxFlag::MergedContinuation))
          if (const TCellRecord* cell = static_cast<TCellBox&>(box).CellRecord)
            needed += cell->Borders[BorderSide::Bottom].Width / 2;
      } else if (parent->HasFlag(BoxFlag::Column | BoxFlag::Area)) {
        needed = ChildrenHeight(*parent);
      } else {
        needed = box.Height();
      }
      // The height the parent lacks; zero or less means it has room. With Top 100, Bottom 1100,
      // insets of 50 each, needed 800 and grant 200, d is 100.
      d = grant + needed + parent->Top + parent->InsetTop + parent->InsetBottom - parent->Bottom;
      if (parent->Kind == BoxKind::Cell && parent->HasFlag(BoxFlag::Cell)) {
        // The row's height rule: at least, or exactly, the row height.
        const TTableRow* row = static_cast<TCellBox*>(parent)->Row;
        const int32_t rowHeight = row ? row->Format.Height : 0;
        // The row height is applied once, while the cell still has no height. For a height of 400
        // and content of 250, the first request asks for 400, and later ones only for what passes
        // it. For -400 the first request asks for exactly 400 and later ones for nothing.
        const bool noHeightYet = parent->Height() == 0;
        if (rowHeight > 0 && noHeightYet) d = std::max(d, rowHeight);
        if (rowHeight < 0) d = noHeightYet ? -rowHeight : 0;
      }
      if (d > 0) {
        int32_t parentGranted = 0;
        const bool ok = GrowBy(parent->Parent, *parent, d, force, parentGranted);
        // A forced call can still fail when the parent stands at its height limit. That counts as
        // a grant of 0.
        if (!ok) {
          if (!force) return false;
          parentGranted = 0;
        }
        // Takes off what the parent could not supply: with grant 500, d 300 and 100 granted, 300
        // remain. The row height rule can make d larger than grant, so the result may drop below
        // zero and is raised to 0.
        grant -= d - parentGranted;
        if (grant < 0) grant = 0;
      } else if (parent->Kind == BoxKind::Cell && parent->HasFlag(BoxFlag::Cell)) {
        const TTableRow* row = static_cast<TCellBox*>(parent)->Row;
        // An exact row has no room beyond its height.
        if (row && row->Format.Height < 0) {
          // What is left between the insets below the present content. With 400 inside, 300 needed
          // and a grant of 150, room is 100, so an unforced call is refused and a forced one gets
          // 100.
          const int32_t room = parent->Bottom - parent->Top - parent->InsetTop - parent->InsetBottom - needed;
          if (room < grant) {
            if (!force) return false;
            grant = std::max(room, 0);
          }
        }
      }
    }
  }
  box.Bottom += grant;
  granted = grant;
  return force || grant == extra;
}

void TBox::StackChildren() {
  int32_t y = InsetTop;
  for (TBox* child : Children) {
    const int32_t h = child->Height();
    child->Top = y;
    child->Bottom = y + h;
    y += h;
  }
}

// The last child ends at the bottom inset and the others go above it. Children taller than the
// room run out at the top, so the first may get a negative Top.
void TBox::StackChildrenFromBottom() {
  int32_t y = Height() - InsetBottom;
  for (auto child = Children.rbegin(); child != Children.rend(); ++child) {
    const int32_t h = (*child)->Height();
    (*child)->Bottom = y;
    (*child)->Top = y - h;
    y -= h;
  }
}

void TBox::CenterChildren() {
  // Negative when the children are taller than the room; they then stick out about equally above
  // and below.
  const int32_t free = Height() - InsetTop - InsetBottom - ChildrenHeight(*this);
  int32_t y = InsetTop + free / 2;
  for (TBox* child : Children) {
    const int32_t h = child->Height();
    child->Top = y;
    child->Bottom = y + h;
    y += h;
  }
}

void TCellBox::AlignContent() {
  if (Children.empty()) return;
  // A box without a cell record, and any value other than 1 or 2, is aligned to the top. The
  // children's heights are taken as they stand, so this has to run after they are final.
  const uint8_t align = CellRecord ? CellRecord->VAlign : 0;
  if (align == 1) {
    CenterChildren();
  } else if (align == 2) {
    StackChildrenFromBottom();
  } else {
    StackChildren();
  }
}

void TCellBox::GetCellEdges(int32_t& left, int32_t& right) const {
  if (CellIndex < 0 || !Row) {
    left = right = NoCellEdge;
    return;
  }
  const TRowFormat& format = Row->Format;
  // The row stores only right edges, so a cell starts where the one before it ends and the first
  // starts at the row's left edge. With LeftEdge 0 and right edges 2000 and 5000, cell 1 spans
  // 2000 to 5000.
  left = CellIndex == 0 ? format.LeftEdge : format.Cells.at(size_t(CellIndex - 1)).RightEdge;
  right = format.Cells.at(size_t(CellIndex)).RightEdge;
}

void TTableBox::ClearHeaderData() {
  HeaderRowCount = 0;
  HeaderBandHeight = 0;
  LastHeaderPar = 0;
  TableStartPar = 0;
  TableRect = {};
  TableRectPx = {};
  HandleSquarePx = {};
  ResizeSquarePx = {};
}

// Inside a table the box's own inner width holds in every view mode. Outside one, the two draft
// modes ignore the box and take the width from the page parameters or the window.
int32_t TBox::GetTextWidth(int32_t par) const {
  const uint8_t mode = Doc->View().ViewMode();
  const bool inTable = FindTableBoxConst(this) != nullptr;
  if (!inTable && mode == ViewModes::Draft) {
    const TPageParams& params = Doc->PageSectionOfPar(par).PageParams;
    return params.PageWidth - params.LeftMargin - params.RightMargin;
  }
  if (!inTable && mode == ViewModes::DraftWrapped) {
    IDocViewHost& host = Doc->ViewHost();
    const int32_t zoom = std::max(1, Doc->View().Zoom());
    // At zoom 100 a pixel is 15 twips, the same factor the margin uses below. 800 pixels at zoom
    // 200 give 6000 twips. The product is formed in 64 bits to avoid overflow, and the lower bound
    // on zoom prevents a division by zero.
    const int32_t clientTwips = int32_t(int64_t(host.ClientSize(false).Width) * 1500 / zoom);
    return clientTwips - 2 * host.DraftLeftMargin() * 15;
  }
  return InnerWidth();
}

// The origin of stop itself is not added. If stop is null or no ancestor, the walk runs to the
// root and includes the page's origin. The result is only as current as the pixel rectangles.
TPoint TBox::GetOriginWithin(TPoint base, const TBox* stop) const {
  for (const TBox* box = this; box && box != stop; box = box->Parent) {
    base.X += box->PixelLeft;
    base.Y += box->PixelTop;
  }
  return base;
}

TPoint TBox::GetOriginInPage(TPoint base) const {
  // A page has no Page of its own, so the general walk would find no stop and add the page's own
  // position.
  if (Kind == BoxKind::Page) return base;
  return GetOriginWithin(base, Page);
}

namespace {
TBox* FindUp(TBox* box, uint16_t flag) {
  for (; box; box = box->Parent)
    if (box->HasFlag(flag)) return box;
  return nullptr;
}
}  // namespace

TBox* TBox::FindColumnBox() { return FindUp(this, BoxFlag::Column); }
TBox* TBox::FindCellBox() { return FindUp(this, BoxFlag::Cell); }
TBox* TBox::FindTableBox() { return FindUp(this, BoxFlag::Table); }

// Boxes in a header or footer have no column above them, so the nearest area takes its place.
// Areas that are also tables or cells are passed over to reach the outer one.
TBox* TBox::FindColumnOrHeaderArea() {
  if (TBox* column = FindColumnBox()) return column;
  for (TBox* box = this; box; box = box->Parent)
    if (box->HasFlag(BoxFlag::Area) && !box->HasFlag(BoxFlag::Table | BoxFlag::Cell)) return box;
  return nullptr;
}

TBox* TBox::GetNoteArea(uint8_t story) {
  TBox* column = FindColumnBox();
  if (!column) throw std::logic_error("a note area needs a column");
  for (TBox* child : column->Children)
    if (child->Story == story) return child;
  // CreateBox sets the parent pointer but does not add the box to the parent's children; that
  // happens below. The area starts with no height under the lowest child and takes its width and
  // side insets from the column.
  TBox* area = CreateBox(column, BoxKind::Box);
  area->Flags = BoxFlag::Area;
  area->Story = story;
  area->Right = column->Width();
  area->InsetLeft = column->InsetLeft;
  area->InsetRight = column->InsetRight;
  int32_t y = column->InsetTop;
  for (const TBox* child : column->Children) y = std::max(y, child->Bottom);
  area->Top = area->Bottom = y;
  column->Children.push_back(area);
  return area;
}

// Emptied line slots do not count as content.
bool TBox::IsEmpty() const {
  for (const TLine* line : Lines)
    if (line) return false;
  for (const TBox* child : Children)
    if (!child->IsEmpty()) return false;
  return true;
}

// True when nothing stands before this empty box: no earlier section on the page, and no earlier
// sibling on the way up to the column. A box outside any column counts as at the top.
bool TBox::IsAtTop() {
  if (!IsEmpty()) return false;
  TBox* column = FindColumnBox();
  if (!column) return true;
  if (TBox* section = column->Parent; section && section->Parent) {
    for (TBox* sibling : section->Parent->Children) {
      if (sibling == section) break;
      if (sibling->HasFlag(BoxFlag::Section)) return false;
    }
  }
  for (TBox* box = this; box != column; box = box->Parent) {
    TBox* parent = box->Parent;
    if (!parent) return true;
    // Cells of one row lie side by side, so a cell need not be the first child; it has to be in
    // the first row of its table part.
    if (box->Kind == BoxKind::Cell) {
      if (!box->HasFlag(BoxFlag::FirstRow)) return false;
      continue;
    }
    if (parent->Children.empty() || parent->Children.front() != box) return false;
  }
  return true;
}

bool TBox::HasAncestor(const TBox* other) const {
  for (const TBox* box = Parent; box; box = box->Parent)
    if (box == other) return true;
  return false;
}

// Compares paragraph numbers only, both ends included; positions inside a paragraph play no part.
// Lines without a paragraph are ignored, and a box with no lines passes.
bool TBox::LinesWithin(TStorySet stories, const TDocRange& range) const {
  if (StoryInSet(Story, stories))
    for (const TLine* line : Lines)
      if (line && line->Par) {
        const int32_t par = line->Par->Index();
        if (par < range.Start.Par || par > range.Finish.Par) return false;
      }
  for (const TBox* child : Children)
    if (!child->LinesWithin(stories, range)) return false;
  return true;
}

namespace {
// The search of a branch ends at a box with lines outside the set.
TLine* FirstLineOf(const TBox& box, TStorySet stories, bool& stop) {
  // The box's own lines come before those of its children. A foreign story closes this branch,
  // children included, but the caller goes on with the next sibling.
  if (!box.Lines.empty()) {
    if (!StoryInSet(box.Story, stories)) {
      stop = true;
      return nullptr;
    }
    for (TLine* line : box.Lines)
      if (line) return line;
  }
  for (const TBox* child : box.Children) {
    bool childStop = false;
    if (TLine* line = FirstLineOf(*child, stories, childStop)) return line;
  }
  return nullptr;
}

// Searches in the reverse order of FirstLineOf: children from the last to the first, then the
// box's own lines from the end.
TLine* LastLineOf(const TBox& box, TStorySet stories, bool& stop) {
  for (auto child = box.Children.rbegin(); child != box.Children.rend(); ++child) {
    bool childStop = false;
    if (TLine* line = LastLineOf(**child, stories, childStop)) return line;
  }
  if (!box.Lines.empty()) {
    if (!StoryInSet(box.Story, stories)) {
      stop = true;
      return nullptr;
    }
    for (auto line = box.Lines.rbegin(); line != box.Lines.rend(); ++line)
      if (*line) return *line;
  }
  return nullptr;
}
}  // namespace

TLine* TBox::FindFirstLine(TStorySet stories) const {
  bool stop = false;
  return FirstLineOf(*this, stories, stop);
}

TLine* TBox::FindLastLine(TStorySet stories) const {
  bool stop = false;
  return LastLineOf(*this, stories, stop);
}

std::vector<TLine*> TBox::GetLines(TStorySet stories) const {
  std::vector<TLine*> lines;
  CollectLines(*this, stories, lines);
  return lines;
}

int32_t TBox::CountLines(TStorySet stories) const { return int32_t(GetLines(stories).size()); }

// One range has to cover the whole cell; two ranges that cover it only together do not count. The
// nearest cell box decides, which is why the loop returns after the first one.
bool TBox::IsCellSelected() const {
  const TCompoundFragment& selection = Doc->Selection();
  if (selection.Count() == 0 || selection.IsSingleEmpty()) return false;
  for (const TBox* box = this; box; box = box->Parent) {
    if (box->Kind != BoxKind::Cell) continue;
    const TDocRange& cell = static_cast<const TCellBox*>(box)->CellRange;
    for (int32_t i = 0; i < selection.Count(); ++i) {
      const TDocRange& range = selection.GetRange(i);
      if (CompareDocPos(range.Start, cell.Start) <= 0 && CompareDocPos(cell.Finish, range.Finish) <= 0) return true;
    }
    return false;
  }
  return false;
}

namespace {
struct THitSearch {
  TStorySet Filter;
  bool UseFilter;
  bool AcceptEmpty;
  TBox* Answer = nullptr;
  int32_t AnswerContainingDepth = -1;
};

// Distance to the half-open range from low up to but not including high. For 0 to 10, the value 9
// gives 0, 10 gives 1 and -3 gives 3.
int32_t Outside(int32_t v, int32_t low, int32_t high) {
  if (v < low) return low - v;
  if (v >= high) return v - high + 1;
  return 0;
}

// Depth of the nearest box, from this one upwards, that contains the point; -1 when none.
int32_t ContainingDepth(const TBox* box) {
  for (; box && box->Kind != BoxKind::Page; box = box->Parent)
    if (box->HitDistanceX == 0 && box->HitDistanceY == 0) return box->HitDepth;
  return -1;
}

// The point is relative to the box's own top-left corner. A merged continuation or a box of a
// filtered-out story is skipped with its whole branch.
void VisitHit(TBox& box, int32_t x, int32_t y, int32_t depth, THitSearch& search) {
  if (box.HasFlag(BoxFlag::MergedContinuation)) return;
  if (search.UseFilter && (box.Story == AnyStory ? false : !StoryInSet(box.Story, search.Filter))) return;
  const int32_t w = box.PixelRight - box.PixelLeft;
  const int32_t h = box.PixelBottom - box.PixelTop;
  box.HitDistanceX = Outside(x, 0, w);
  box.HitDistanceY = Outside(y, 0, h);
  box.HitDepth = depth;
  if (!box.Lines.empty() || search.AcceptEmpty) {
    const bool inside = box.HitDistanceX == 0 && box.HitDistanceY == 0;
    const int32_t containing = ContainingDepth(&box);
    // A box that contains the point wins at once. Otherwise the one whose nearest containing
    // ancestor lies deeper wins, so a click beside the text of a cell stays in that cell. At equal
    // depth the smaller sum of distances wins, and a tie goes to the box visited later.
    bool take = inside || !search.Answer || containing > search.AnswerContainingDepth;
    if (!take && containing == search.AnswerContainingDepth)
      take = box.HitDistanceX + box.HitDistanceY <= search.Answer->HitDistanceX + search.Answer->HitDistanceY;
    if (take) {
      search.Answer = &box;
      search.AnswerContainingDepth = containing;
    }
  }
  // Children are visited even when the point is outside this box, so a point that hits nothing
  // still gets a near box.
  for (auto child = box.Children.rbegin(); child != box.Children.rend(); ++child)
    VisitHit(**child, x - (*child)->PixelLeft, y - (*child)->PixelTop, depth + 1, search);
}
}  // namespace

// The root is never the answer itself. The search overwrites the hit fields of the boxes it
// visits, and gives nullptr when no box qualifies.
TBox* TBox::FindBoxAtPoint(TBox& root, int32_t x, int32_t y, TStorySet filter, bool useFilter, bool acceptEmpty) {
  THitSearch search{filter, useFilter, acceptEmpty};
  for (auto child = root.Children.rbegin(); child != root.Children.rend(); ++child)
    VisitHit(**child, x - (*child)->PixelLeft, y - (*child)->PixelTop, 0, search);
  return search.Answer;
}

TPage::TPage() : FootnoteRanges(NewCompoundFragment()), EndnoteRanges(NewCompoundFragment()) {
  Kind = BoxKind::Page;
  FootnoteRanges->SetCount(0);
  EndnoteRanges->SetCount(0);
}

// With Bottom 12000 and insets of 1500, room is 9000 and the limit stays between 1500 and 4500: a
// header ending at 2000 gives 2000, one ending at 6000 gives 4500.
int32_t TPage::TextTopLimit() const {
  const int32_t room = std::max(0, Bottom - InsetBottom - InsetTop);
  return HeaderArea ? std::max(InsetTop, std::min(HeaderArea->Bottom, InsetTop + room / 3)) : InsetTop;
}

// On a page with Bottom 12000 and insets of 1500, the limit stays between 7500 and 10500: a footer
// starting at 9500 gives 9500, one starting at 6000 gives 7500.
int32_t TPage::TextBottomLimit() const {
  const int32_t bottom = Bottom - InsetBottom;
  const int32_t room = std::max(0, bottom - InsetTop);
  return FooterArea ? std::min(bottom, std::max(FooterArea->Top, InsetTop + room - room / 3)) : bottom;
}

TPage::~TPage() = default;

void TPage::ClearNoteRanges() {
  FootnoteRanges->SetCount(0);
  EndnoteRanges->SetCount(0);
}

// Only the number of lines is kept, not the lines, and boxes are kept by address. Layout may
// therefore append lines and add boxes afterwards, but must not free a recorded box while the
// snapshot may still be restored.
void TPage::PushSnapshot() {
  auto snapshot = std::make_unique<TPageSnapshot>();
  snapshot->Records.reserve(32);
  RecordBoxes(*this, snapshot->Records);
  snapshot->FootnoteNumber = FootnoteNumber;
  snapshot->EndnoteNumber = EndnoteNumber;
  snapshot->FootnoteRanges = CopyFragment(*FootnoteRanges);
  snapshot->EndnoteRanges = CopyFragment(*EndnoteRanges);
  Snapshots.push_back(std::move(snapshot));
}

void TPage::RestoreSnapshot() {
  if (Snapshots.empty()) throw std::logic_error("no page snapshot to restore");
  const TPageSnapshot& snapshot = *Snapshots.back();
  FootnoteNumber = snapshot.FootnoteNumber;
  EndnoteNumber = snapshot.EndnoteNumber;
  FootnoteRanges->Assign(*snapshot.FootnoteRanges);
  EndnoteRanges->Assign(*snapshot.EndnoteRanges);
  const uint32_t stamp = NextStamp();
  for (auto record = snapshot.Records.rbegin(); record != snapshot.Records.rend(); ++record) {
    TBox& box = *record->Box;
    const size_t count = size_t(record->LineCount);
    // Lines added since the snapshot lose their box, unless they have meanwhile moved to another
    // one.
    for (size_t i = count; i < box.Lines.size(); ++i)
      if (TLine* line = box.Lines[i]; line && line->Box == &box) line->Box = nullptr;
    if (box.Lines.size() > count) box.Lines.resize(count);
    box.Top = record->Top;
    box.Bottom = record->Bottom;
    box.UsedHeight = record->UsedHeight;
    box.Stamp = stamp;
  }
  // Must follow the loop, when every recorded box carries the stamp; run earlier, it would free
  // boxes that belong to the snapshot.
  FreeUnstamped(*this, stamp);
  // An area created after the snapshot has just been freed, so the page must not go on pointing to
  // it.
  if (HeaderArea && HeaderArea->Stamp != stamp) HeaderArea = nullptr;
  if (FooterArea && FooterArea->Stamp != stamp) FooterArea = nullptr;
}

void TPage::DropSnapshot() {
  if (!Snapshots.empty()) Snapshots.pop_back();
}

void TPage::FreeSnapshot(TPageSnapshot* snapshot) {
  for (auto it = Snapshots.end(); it != Snapshots.begin();) {
    --it;
    if (it->get() == snapshot) {
      Snapshots.erase(it);
      return;
    }
  }
}

// Counts from 0 and separately for header and footer lines and for all others: with two header
// lines, the third text line still gets 2. A line without a box gives 0.
int32_t TPage::GetLineNumber(const TLine& line) const {
  if (!line.Box) return 0;
  const bool headerSide = line.Box->Story == Story::HeadersFooters;
  int32_t number = 0;
  bool found = false;
  auto visit = [&](auto& self, const TBox& box) -> void {
    if (found) return;
    if (!box.Lines.empty() && (box.Story == Story::HeadersFooters) == headerSide) {
      for (const TLine* l : box.Lines) {
        if (!l) continue;
        if (l == &line) {
          found = true;
          return;
        }
        ++number;
      }
    }
    for (const TBox* child : box.Children) self(self, *child);
  };
  visit(visit, *this);
  return number;
}

TSection* TPage::GetSection() const {
  const TLine* line = FindFirstLine(StorySet::TextAndNotes);
  // A page without text lines is judged by paragraph 0. If the paragraph found is outside the main
  // story, as in a page that starts with a note, the stored section is used.
  const int32_t par = line && line->Par ? line->Par->Index() : 0;
  if (Doc->StoryOfPar(par) != Story::Main) return Section;
  return &Doc->SectionOfPar(par);
}

void TPage::ClearEditedHeaderFooter() {
  TField* edited = Doc->EditedHeaderFooter();
  if (!edited) return;
  if (HeaderObject == edited && HeaderArea) HeaderArea->ClearChildren();
  if (FooterObject == edited && FooterArea) FooterArea->ClearChildren();
}

TBox* TPage::AreaBoxOf(const TField& area) const {
  if (&area == HeaderObject) return HeaderArea;
  if (&area == FooterObject) return FooterArea;
  return nullptr;
}

void TPage::RelayoutHeaderFooter(TField& area) {
  TBox* box = AreaBoxOf(area);
  if (!box) return;
  // Emptied before the range is looked up, so an area whose field no longer has a range ends up
  // blank instead of showing old lines.
  box->ClearChildren();
  TDocRange range;
  if (!Doc->FieldIndex().GetFieldRange(area, range)) return;
  UpdateAreaFieldsForPage(*Doc, *this, area, range);
  // The box keeps its height whatever the new content needs, because TextTopLimit and
  // TextBottomLimit depend on its edges and the text already stands against them. The limit is
  // lifted only so that layout is not refused room.
  const int32_t height = box->Height();
  box->HeightLimit = FreeHeight;
  LayoutBox(*box, range);
  box->Bottom = box->Top + height;
  box->HeightLimit = height;
  if (box == FooterArea) {
    box->StackChildrenFromBottom();
  } else {
    box->StackChildren();
  }
}

// The caller must add the box to the parent's children, otherwise nobody owns it. The kind is
// checked first because it indexes the pools.
TBox* CreateBox(TBox* parent, uint8_t kind) {
  if (kind >= BoxKind::Count) throw std::logic_error("unknown box kind");
  auto& pool = Pools()[kind];
  TBox* box;
  if (pool.empty()) {
    box = NewBoxOfKind(kind);
  } else {
    box = pool.back();
    pool.pop_back();
  }
  ResetBox(*box);
  box->Kind = kind;
  box->Parent = parent;
  if (parent) {
    box->Doc = parent->Doc;
    box->Page = parent->Kind == BoxKind::Page ? static_cast<TPage*>(parent) : parent->Page;
  }
  if (kind == BoxKind::Table) static_cast<TTableBox*>(box)->ClearHeaderData();
  // A reused cell still holds the row and record of its last use; these pointers must go before
  // anyone reads them.
  if (kind == BoxKind::Cell) {
    auto* cell = static_cast<TCellBox*>(box);
    cell->CellIndex = 0;
    cell->CellRange = NullRange;
    cell->CellRecord = nullptr;
    cell->LastMergedRow = 0;
    cell->Row = nullptr;
    cell->RowRange = NullRange;
  }
  return box;
}

TPage* CreatePage(TDoc& doc) {
  auto* page = static_cast<TPage*>(CreateBox(nullptr, BoxKind::Page));
  page->Doc = &doc;
  page->Page = nullptr;
  page->PageIndex = 0;
  page->Section = nullptr;
  page->HeaderObject = page->FooterObject = nullptr;
  page->HeaderArea = page->FooterArea = nullptr;
  page->FootnoteNumber = page->EndnoteNumber = 0;
  page->ClearNoteRanges();
  return page;
}

// The box must already be out of its parent's child list, or the caller must clear that list, as
// ClearChildren does. Otherwise the parent would keep the address of a pooled box.
void FreeBox(TBox* box) noexcept {
  if (!box) return;
  ReleaseLines(*box);
  box->ClearChildren();
  if (box->Kind == BoxKind::Page) {
    auto* page = static_cast<TPage*>(box);
    page->Snapshots.clear();
    page->ClearNoteRanges();
    page->HeaderArea = page->FooterArea = nullptr;
    // A pooled page outlives its document's sections and header objects: it keeps no address
    // of them for whoever takes it next.
    page->Section = nullptr;
    page->HeaderObject = page->FooterObject = nullptr;
  }
  auto& pool = Pools()[box->Kind];
  // Growing the pool can run out of memory, and an exception must not leave a noexcept function.
  // The box is then deleted instead of kept.
  try {
    if (pool.capacity() == 0) pool.reserve(InitialPoolSlots[box->Kind]);
    pool.push_back(box);
  } catch (...) {
    delete box;
  }
}

void RemoveAndFreeBox(TBox* box) noexcept {
  if (!box) return;
  if (TBox* parent = box->Parent) {
    auto& children = parent->Children;
    children.erase(std::remove(children.begin(), children.end(), box), children.end());
  }
  FreeBox(box);
}

ILineBoxes& BoxTreeLineBoxes() {
  static TBoxTreeLineBoxes boxes;
  return boxes;
}

// An unknown kind throws std::out_of_range.
size_t PooledBoxCount(uint8_t kind) { return Pools().at(kind).size(); }

// Lets an owning pointer send its page back to the pool instead of deleting it.
void TPageReturn::operator()(TPage* page) const noexcept { FreeBox(page); }

ITableLayout* TableLayout() { return GTableLayout; }
void SetTableLayout(ITableLayout* layout) { GTableLayout = layout; }

}  // namespace tessarin
