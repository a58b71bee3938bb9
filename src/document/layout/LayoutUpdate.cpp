/*
 * Re-breaks a paragraph after a change. When the new lines match the old ones in number and
 * heights, they go straight into the old places; otherwise a dirty mark is left for pagination.
 * RelayoutParagraph reports through the document's current post actions, where RepaintRange and
 * ReLayoutStart tell whether repainting is enough. Questions about pages, headers and footers are
 * answered from the document's pages, and pagination goes to free functions of the same names.
 * Calls about the caret, scrolling, painting and the window pass through View.
 */
#include "document/layout/LayoutUpdate.h"

#include <algorithm>
#include <vector>

#include "document/editing/TableQueries.h"
#include "document/layout/LineBreakingServices.h"
#include "document/layout/Pagination.h"
#include "document/layout/TBox.h"
#include "document/layout/TLine.h"
#include "document/model/TDoc.h"
#include "foundation/Errors.h"

namespace tessarin {
namespace {

// A paragraph with a forced break is not patched in place by RelayoutParagraph; it goes to
// pagination instead.
bool HoldsLineBreakCodes(const TPar& par) {
  const uint8_t* plain = par.Plain().Data();
  for (int32_t k = 0; k < par.Length(); ++k) {
    const uint8_t c = plain[k];
    if (c == PlainCode::ColumnBreak || c == PlainCode::LineBreak || c == PlainCode::PageBreak) return true;
  }
  return false;
}

// RelayoutParagraph breaks the paragraph again at one single width, so lines of differing widths
// could not be reproduced. front() is reached only inside the loop, so a paragraph without lines
// counts as uniform.
bool SameAvailableWidths(const TPar& par) {
  const auto& lines = par.Lines();
  for (const TLine* line : lines)
    if (line->AvailableWidth != lines.front()->AvailableWidth) return false;
  return true;
}

// The main-text paragraph lies before the end of what the pages hold.
bool WithinLaidOutText(TDoc& doc, int32_t p) {
  if (doc.StoryOfPar(p) != Story::Main) return true;
  // Goes from the last page backwards because the last pages may hold no main-text line. The first
  // such line found decides: if it belongs to paragraph 38, paragraph 38 is within and 39 is not.
  for (int32_t i = doc.PageCount() - 1; i >= 0; --i)
    if (const TLine* line = doc.Page(i).FindLastLine(StorySet::Main); line && line->Par)
      return line->Par->Index() >= p;
  return false;
}

// Callers mark the layout dirty first, since a paragraph without lines no longer names a page of
// its own.
void DropLines(TPar& par) {
  par.ExcludeFlags(ParFlag::Normalized);
  par.RebuildLines(false, 0);
}

}  // namespace

ILayoutUpdate& TLayoutUpdate::View(const char* service) {
  if (!FView) throw TNotAvailable(service);
  return *FView;
}

void TLayoutUpdate::RelayoutParagraph(TDoc& doc, int32_t p) {
  TPostActions& actions = doc.CurrentPostActions();
  TPar& par = doc.Par(p);
  // With a layout start already pending, patching would save nothing, and without placed lines
  // there are no slots to patch into.
  if (actions.ReLayoutStart != UndefValue || !par.IsPlaced()) {
    doc.MarkLayoutDirty(p);
    // A paragraph whose lines an edit dropped before asking names no page of its own; the
    // nearest placed paragraph before it does, so that its page is laid out again.
    if (!par.IsPlaced() && doc.PageCount() > 0 && WithinLaidOutText(doc, p)) {
      // The search stops at the story's first paragraph, so that no page is marked on behalf of
      // another story.
      const int32_t first = doc.StoryFirstPar(doc.StoryOfPar(p));
      for (int32_t q = p - 1; q >= first; --q)
        if (doc.Par(q).IsPlaced()) {
          doc.MarkLayoutDirty(q);
          break;
        }
    }
    DropLines(par);
    return;
  }
  // Copied before this paragraph is marked, so that the test below sees only what earlier changes
  // noted.
  const TDocRange noted = actions.RepaintRange;
  doc.MarkLayoutDirty(p);
  // A repaint range noted earlier rules out patching, because the range written at the end covers
  // this paragraph alone and would replace it.
  if (HoldsLineBreakCodes(par) || !SameAvailableWidths(par) || par.HasNoteMarkChar() || !IsEmptyRange(noted)) {
    DropLines(par);
    return;
  }
  // The placement is copied out because RebuildLines frees the old line records.
  std::vector<TPaginatedLineInfo> old;
  old.reserve(par.Lines().size());
  for (const TLine* line : par.Lines()) old.emplace_back(*line);
  // One width from the first line's box serves the whole paragraph; SameAvailableWidths has just
  // made sure of that.
  TBox* box = par.Lines().front()->Box;
  const int32_t width = box->GetTextWidth(p);
  // The old lines leave their boxes as they are freed; their slots are filled again below.
  par.ExcludeFlags(ParFlag::Normalized);
  par.RebuildLines(true, width);
  // Heights must agree line by line, not just in total: old heights 14, 14, 18 against new 14, 18,
  // 14 count as different, since the lines would not fit their old positions.
  bool same = int32_t(old.size()) == par.LineCount();
  for (size_t i = 0; same && i < old.size(); ++i) {
    const TLine& line = *par.Lines()[i];
    same = line.Height == old[i].Height && !line.HasFlag(LineFlag::PageFitPicture) &&
           !(old[i].Flags & LineFlag::PageFitPicture) && old[i].Box;
  }
  if (!same) return;  // the new lines stay unplaced and the mark stands
  for (size_t i = 0; i < old.size(); ++i) {
    // The box refers to its lines by pointer, so besides the line getting its placement back, the
    // box's slot must be set to the new record.
    TLine& line = *par.Lines()[i];
    old[i].Restore(line);
    TBox& holder = *old[i].Box;
    if (size_t(old[i].IndexInBox) < holder.Lines.size()) holder.Lines[size_t(old[i].IndexInBox)] = &line;
  }
  MakeDocRange(p, 0, p, par.Length(), actions.RepaintRange);
  // Takes back the mark set above. It can only be this call's own, because a start pending from
  // before would have led to the early return.
  actions.ReLayoutStart = UndefValue;
  // The cell box keeps the range of its cell, which an edit of this paragraph's length can change.
  if (par.Format()[ParValue::Table] != 0)
    if (TBox* cell = box->FindCellBox()) GetCellRange(doc, p, static_cast<TCellBox*>(cell)->CellRange);
}

// The qualifier here and in the pagination calls below selects the free function; the bare name
// would find the member itself and recurse.
void TLayoutUpdate::RenumberParagraphs(TDoc& doc, int32_t first) { tessarin::RenumberParagraphs(doc, first); }

int32_t TLayoutUpdate::PageOfParagraph(TDoc& doc, int32_t par) {
  // The free function signals "no page" with a negative number, the interface with UndefValue.
  const int32_t page = tessarin::PageOfParagraph(doc, par);
  return page < 0 ? UndefValue : page;
}

int32_t TLayoutUpdate::FirstPageShowingArea(TDoc& doc, const TField& area) {
  for (int32_t i = 0; i < doc.PageCount(); ++i) {
    const TPage& page = doc.Page(i);
    // Areas are compared by address, so another area with equal content does not match.
    if (page.HeaderObject == &area || page.FooterObject == &area) return i;
  }
  return UndefValue;
}

bool TLayoutUpdate::PageCarriesNotesOver(TDoc& doc, int32_t page) {
  if (page < 0 || page >= doc.PageCount()) return false;
  const TPage& p = doc.Page(page);
  // A list holding just one empty range counts as nothing carried over.
  auto pending = [](const TCompoundFragment& f) { return f.Count() > 0 && !f.IsSingleEmpty(); };
  return pending(*p.FootnoteRanges) || pending(*p.EndnoteRanges);
}

void TLayoutUpdate::Paginate(TDoc& doc, int32_t keepPages, int32_t upTo) { tessarin::Paginate(doc, keepPages, upTo); }
void TLayoutUpdate::PaginateAll(TDoc& doc) { tessarin::PaginateAll(doc); }
void TLayoutUpdate::PaginateToParagraph(TDoc& doc, int32_t par) { tessarin::PaginateToParagraph(doc, par); }
int32_t TLayoutUpdate::LastVisiblePage(TDoc& doc) { return View("visible pages").LastVisiblePage(doc); }
void TLayoutUpdate::ArrangePages(TDoc& doc) { View("page arrangement").ArrangePages(doc); }

TField* TLayoutUpdate::PageHeaderFooter(TDoc& doc, int32_t page, bool footer) {
  if (page < 0 || page >= doc.PageCount()) return nullptr;
  const TPage& p = doc.Page(page);
  return footer ? p.FooterObject : p.HeaderObject;
}

void TLayoutUpdate::ClearEditedHeaderFooter(TDoc& doc, int32_t page) {
  if (page >= 0 && page < doc.PageCount()) doc.Page(page).ClearEditedHeaderFooter();
}

void TLayoutUpdate::RelayoutHeaderFooter(TDoc& doc, int32_t page, TField& area) {
  if (page < 0 || page >= doc.PageCount()) return;
  TPage& onPage = doc.Page(page);
  onPage.RelayoutHeaderFooter(area);
  // The area is edited in place: its new lines are painted and hit without another arrangement.
  if (TBox* box = onPage.AreaBoxOf(area))
    for (TBox* child : box->Children) child->CalcPixelRects();
}

TDocPos TLayoutUpdate::FirstTextLineStart(TDoc& doc, int32_t page) {
  // This is also the result for a page that does not exist or has no text line: zeros, with the
  // page number as it was asked for.
  TDocPos pos{0, 0, 0, page};
  if (page < 0 || page >= doc.PageCount()) return pos;
  if (const TLine* line = doc.Page(page).FindFirstLine(StorySet::TextAndNotes); line && line->Par) {
    pos.Par = line->Par->Index();
    pos.Offset = line->PlainOffset;
    pos.Line = line->IndexInPar;
  }
  return pos;
}

void TLayoutUpdate::LocatePosition(TDoc& doc, TDocPos& pos) {
  if (pos.Par < 0 || pos.Par >= doc.ParCount()) return;
  // Paginates only when needed. Header and footer paragraphs are left out of this, so the ones
  // without lines leave Line and Page unchanged.
  if (doc.StoryOfPar(pos.Par) != Story::HeadersFooters && !IsParagraphLaidOut(doc, pos.Par))
    tessarin::PaginateToParagraph(doc, pos.Par);
  TPar& par = doc.Par(pos.Par);
  if (par.Lines().empty()) return;
  // FindLine's result is clamped at both ends, so that it always indexes an existing line.
  const int32_t line = std::max(0, par.FindLine(pos.Offset, 0, false));
  pos.Line = std::min(line, par.LineCount() - 1);
  const TBox* box = par.Lines()[size_t(pos.Line)]->Box;
  // A box without a Page is the page itself, hence the cast.
  if (box) pos.Page = box->Page ? box->Page->PageIndex : static_cast<const TPage*>(box)->PageIndex;
}

bool TLayoutUpdate::IsRangeVisible(TDoc& doc, const TDocRange& range) { return View("visible ranges").IsRangeVisible(doc, range); }
void TLayoutUpdate::RecalcCaret(TDoc& doc) { View("caret").RecalcCaret(doc); }
void TLayoutUpdate::ScrollToCaret(TDoc& doc, int32_t mode) { View("scrolling").ScrollToCaret(doc, mode); }
void TLayoutUpdate::ScrollToTarget(TDoc& doc, const TDocPos& pos, int32_t x, int32_t y) {
  View("scrolling").ScrollToTarget(doc, pos, x, y);
}
void TLayoutUpdate::SetCaretPos(TDoc& doc, const TDocPos& pos, int32_t flags) { View("caret").SetCaretPos(doc, pos, flags); }
void TLayoutUpdate::SetCaretAt(TDoc& doc, const TDocPos& pos) { View("caret").SetCaretAt(doc, pos); }
void TLayoutUpdate::ClearCaretTransient(TDoc& doc) { View("caret").ClearCaretTransient(doc); }
void TLayoutUpdate::RepaintAll(TDoc& doc) { View("painting").RepaintAll(doc); }
void TLayoutUpdate::RepaintRange(TDoc& doc, const TDocRange& range) { View("painting").RepaintRange(doc, range); }
bool TLayoutUpdate::SpotlightRangeChanged(TDoc& doc) { return View("painting").SpotlightRangeChanged(doc); }
void TLayoutUpdate::InvalidateSpotlight(TDoc& doc) { View("painting").InvalidateSpotlight(doc); }
void TLayoutUpdate::ClearHitTestCaches(TDoc& doc) { View("document window").ClearHitTestCaches(doc); }
void TLayoutUpdate::RefreshRulers(TDoc& doc) { View("document window").RefreshRulers(doc); }
void TLayoutUpdate::RecreateCaretIfShown(TDoc& doc) { View("caret").RecreateCaretIfShown(doc); }
uint32_t TLayoutUpdate::MouseState(TDoc& doc) { return View("document window").MouseState(doc); }
bool TLayoutUpdate::RulerDragging(TDoc& doc) { return View("document window").RulerDragging(doc); }

// Only the address is stored, so the layout must live as long as it is installed. Putting the
// returned layout back does not undo the setting of Boxes.
ILayoutUpdate* InstallLayoutUpdate(TLayoutUpdate& layout) {
  LineBreakingServices().Boxes = &BoxTreeLineBoxes();
  ILayoutUpdate* previous = LayoutUpdate();
  SetLayoutUpdate(&layout);
  return previous;
}

}  // namespace tessarin
