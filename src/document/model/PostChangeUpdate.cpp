// The two routines that the sub-operations and the dispatcher share: recording from which page
// layout must be redone, and the update after a change that brings layout, caret, selection,
// view and painting up to date.
#include <algorithm>
#include <climits>

#include "document/editing/ListNumbering.h"
#include "document/editing/SimilarFormatting.h"
#include "document/editing/TFieldIndex.h"
#include "document/editing/TableQueries.h"
#include "document/model/IEditingServices.h"
#include "document/model/ILayoutUpdate.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TSubOperation.h"
#include "foundation/Errors.h"

namespace tessarin {

namespace {

// Throws where MarkLayoutDirty just returns, because the update after a change cannot do its work
// without layout. ApplyPostActions calls this before it changes any state, so the throw leaves the
// document's flags as they were.
ILayoutUpdate& Layout() {
  if (ILayoutUpdate* layout = LayoutUpdate()) return *layout;
  throw TNotAvailable("layout");
}

// The range check lets callers pass a neighbour such as par - 1 without testing it first.
bool IsTableParagraph(const TDoc& doc, int32_t par) {
  return par >= 0 && par < doc.ParCount() && doc.Par(par).Format()[ParValue::Table] != 0;
}

// A change or its undo sets the selection and the caret but knows nothing of the anchor, which
// may still name a place the change moved or removed. Extending goes on from the anchor, so it
// must be the end of the selection the caret is not at (the caret itself with no selection).
void KeepAnchorOnSelection(TDoc& doc) {
  TDocPos& anchor = doc.Anchor();
  const TDocPos& caret = doc.Caret();
  const TCompoundFragment& selection = doc.Selection();
  if (selection.IsSingleEmpty()) {
    anchor = caret;
    return;
  }
  // An anchor already on an end of some range is kept, provided the caret is not there too;
  // otherwise extending would start from the caret itself.
  for (int32_t r = 0; r < selection.Count(); ++r) {
    const TDocRange& range = selection.GetRange(r);
    if ((SamePos(anchor, range.Start) || SamePos(anchor, range.Finish)) && !SamePos(anchor, caret)) return;
  }
  // With a selection from offset 3 to 9 of one paragraph and the caret at 9, the anchor becomes 3;
  // with the caret at 3 it becomes 9.
  TDocRange outer;
  selection.GetOuterRange(outer);
  anchor = CompareDocPos(caret, outer.Start) <= 0 ? outer.Finish : outer.Start;
}

// The header/footer story holds no caret while its areas are not edited: it goes to the first
// line of text on its page. Elsewhere the offset stays before the paragraph's end.
void ClampCaret(TDoc& doc, ILayoutUpdate& layout) {
  TDocPos& caret = doc.Caret();
  if (doc.StoryOfPar(caret.Par) == Story::HeadersFooters) {
    // The inner max keeps the upper bound at 0 when there are no pages, since std::clamp needs
    // bounds in order.
    const int32_t page = std::clamp(caret.Page, 0, std::max(doc.PageCount() - 1, 0));
    const TDocPos line = layout.FirstTextLineStart(doc, page);
    caret.Par = line.Par;
    caret.Offset = line.Offset;
    caret.Line = line.Line;
    caret.Page = page;
    return;
  }
  // In a paragraph of length 6 the greatest offset is 5; a length of 0 gives offset 0 rather than
  // -1.
  caret.Offset = std::min(caret.Offset, std::max(doc.Par(caret.Par).Length() - 1, 0));
}

}  // namespace

// Turns a changed paragraph into a page number and keeps the lowest one in ReLayoutStart, so
// several changes in one operation lead to a single pagination from the earliest page. Returning
// early leaves the recorded start as it was.
void TDoc::MarkLayoutDirty(int32_t par) {
  if (HasState(EditState::LayoutMarkingSuspended)) return;
  ILayoutUpdate* layout = LayoutUpdate();
  // Without layout nothing is placed on a page, so there is nothing to lay out again.
  if (!layout || par < 0 || par >= ParCount()) return;
  const int32_t story = StoryOfPar(par);
  int32_t page = UndefValue;
  if (story == Story::HeadersFooters) {
    if (TField* area =
            FFieldIndex.FindFieldAt({par, 0, 0, 0}, nullptr, TFieldTypeSet(), AnyFieldType, FieldClass::HeaderFooter))
      page = layout->FirstPageShowingArea(*this, *area);
  } else {
    // Paragraphs kept with the next one move along with it, so the search goes back to the first
    // of the chain: for a change in paragraph 12, with 10 and 11 kept with next, it goes on from
    // 10. It stops at the start of the story.
    const int32_t first = StoryFirstPar(story);
    while (par > first && Par(par - 1).Format()[ParValue::KeepWithNext] != 0) --par;
    // Inside a table the page is taken from the last paragraph of the row before. The first row
    // has none, so its own last paragraph counts, or its first one when the last is not placed on
    // a page yet.
    if (IsTableParagraph(*this, par)) {
      TDocRange row;
      GetRowRange(*this, par, row);
      par = row.Finish.Par;
      if (row.Start.Par > first && IsTableParagraph(*this, row.Start.Par - 1)) {
        TDocRange previous;
        GetRowRange(*this, row.Start.Par - 1, previous);
        par = previous.Finish.Par;
      } else if (layout->PageOfParagraph(*this, par) == UndefValue) {
        par = row.Start.Par;
      }
    }
    page = layout->PageOfParagraph(*this, par);
  }
  // UndefValue means that no page shows the paragraph or area, so neither a start page nor the
  // flags below are set.
  if (page == UndefValue) return;
  // Laying out starts one page early, since a change can let text move back to the page before.
  // For a paragraph on page 7 that is page 6, and if page 5 carries notes over but page 4 does
  // not, the loop below ends at 5.
  if (page > 0) --page;
  TPostActions& actions = CurrentPostActions();
  if (actions.ReLayoutStart == UndefValue || page < actions.ReLayoutStart) {
    // Notes carried over from the page before continue here: lay out from where they began.
    while (page > 0 && layout->PageCarriesNotesOver(*this, page - 1)) --page;
    actions.ReLayoutStart = page;
  }
  // An empty repaint range makes ApplyPostActions repaint the whole view, as text after the change
  // may have moved.
  actions.RepaintRange = NullRange;
  if (CurrentOperation()) {
    SetState(EditState::FieldUpdateDue, true);
    if (story == Story::HeadersFooters) SetState(EditState::HeaderFooterChanged, true);
  }
}

// Runs in a fixed order: lists and layout first, then caret and selection, then scrolling, and
// painting last, because each stage reads what the one before has settled. The recorded post
// actions are the input and are reset once painting has used them.
void TDoc::ApplyPostActions() {
  ILayoutUpdate& layout = Layout();
  IEditingServices* services = EditingServices();
  TPostActions& actions = FPostActions;

  SetState(EditState::UpdatingAfterChange, true);
  FHighlighting.ClearInstanceHighlight();
  // Numbers are renewed before pagination, so that the pages are laid out with the new labels.
  if (HasState(EditState::ListsDirty)) {
    tessarin::RenumberLists(*this);
    SetState(EditState::ListsDirty, false);
  }
  layout.ClearHitTestCaches(*this);
  SetState(EditState::UpdatedAfterChange, true);
  SetState(EditState::DraftAreaValid, false);
  bool scroll = false;
  TPoint originBefore;
  {
    TPushedState follow(FState, EditState::FollowChanges, false);
    TPushedState hold(FState, EditState::HoldRepaints);
    TPushedState caretUpdating(FState, EditState::CaretUpdating);
    TPushedState measures(FState, EditState::KeepWindowMeasures);

    const bool relaid = actions.ReLayoutStart != UndefValue;
    if (relaid) {
      const int32_t start = actions.ReLayoutStart;
      // Pagination runs with the caret of the post actions in place; the old caret comes back
      // afterwards, and the branches below decide where it really goes.
      const TDocPos caret = FCaret;
      FCaret.Par = actions.Caret.Par;
      FCaret.Offset = actions.Caret.Offset;
      // The range reaches five pages past the last one needed now: with start 3 and last visible
      // page 10 it ends at 15, and with an area being edited on page 12 it ends at 17.
      int32_t limit = std::max(start, layout.LastVisiblePage(*this));
      if (FEditedArea) limit = std::max(limit, FEditedAreaPage);
      {
        TPushedState keep(FState, EditState::KeepPages);
        layout.Paginate(*this, start, limit + 5);
      }
      FCaret = caret;
    }

    const bool caretInAreas = StoryOfPar(actions.Caret.Par) == Story::HeadersFooters;
    // With no area being edited, a caret in the header/footer story is sent to body text, and the
    // selection is dropped because it would not fit that caret.
    if (!FEditedArea) {
      if (caretInAreas) {
        ClampCaret(*this, layout);
        actions.Selection->Clear();
      } else {
        FCaret = actions.Caret;
      }
    } else {
      // While an area is being edited, a caret inside it, ends included, changes nothing. A caret
      // elsewhere ends the editing of the area, clears the selection and forces a full repaint.
      TDocRange area;
      if (FFieldIndex.GetFieldRange(*FEditedArea, area) && PosInRangeIncl(actions.Caret, area)) {
        FCaret = actions.Caret;
      } else {
        if (caretInAreas) {
          ClampCaret(*this, layout);
        } else {
          FCaret.Par = actions.Caret.Par;
          FCaret.Offset = actions.Caret.Offset;
        }
        actions.Selection->Clear();
        // Pagination may have left fewer pages than before, so the edited page is tested before it
        // is used.
        if (FEditedAreaPage < PageCount()) layout.ClearEditedHeaderFooter(*this, FEditedAreaPage);
        SetEditedHeaderFooter(nullptr, 0);
        RestartSpellcheck(*this);
        actions.RepaintRange = NullRange;
      }
    }

    // A different selection changes the highlighting outside the recorded repaint range too, so
    // everything is painted again.
    if (!FSelection->SameRanges(*actions.Selection)) actions.RepaintRange = NullRange;

    // A selection that is already visible does not scroll. An invisible one moves the caret to the
    // start of its first range, unless KeepCaretAtInvisibleSelection is set.
    scroll = !HasState(EditState::NoCaretScroll);
    if (!actions.Selection->IsSingleEmpty()) {
      TDocRange outer;
      actions.Selection->GetOuterRange(outer);
      scroll = scroll && !layout.IsRangeVisible(*this, outer);
      if (scroll && !HasState(EditState::KeepCaretAtInvisibleSelection)) {
        const TDocRange& firstRange = actions.Selection->GetRange(0);
        FCaret.Par = firstRange.Start.Par;
        FCaret.Offset = firstRange.Start.Offset;
        FCaret.Line = INT32_MAX;
      }
    }

    // New pagination can remove the edited page or give it another header or footer. The page
    // number is held within the pages there are, and the caret's paragraph decides between footer
    // and header; if the area differs, the caret goes to its start.
    if (FEditedArea) {
      if (relaid && PageCount() > 0) {
        FEditedAreaPage = std::min(FEditedAreaPage, PageCount() - 1);
        TField* footer = layout.PageHeaderFooter(*this, FEditedAreaPage, true);
        TDocRange footerRange;
        const bool inFooter = footer && FFieldIndex.GetFieldRange(*footer, footerRange) &&
                              footerRange.Start.Par <= FCaret.Par && FCaret.Par <= footerRange.Finish.Par;
        TField* area = inFooter ? footer : layout.PageHeaderFooter(*this, FEditedAreaPage, false);
        if (area && area != FEditedArea) {
          FEditedArea = area;
          TDocRange range;
          if (FFieldIndex.GetFieldRange(*area, range)) {
            FCaret.Par = range.Start.Par;
            FCaret.Offset = range.Start.Offset;
          }
        }
      }
      layout.RelayoutHeaderFooter(*this, FEditedAreaPage, *FEditedArea);
      RestartSpellcheck(*this);
    }

    // The caret does not stay in a vertically merged cell; it goes to the paragraph where the
    // merge starts.
    if (IsTableParagraph(*this, FCaret.Par) && IsVMergedCell(*this, FCaret.Par)) {
      FCaret.Par = GetVMergeStartPar(*this, FCaret.Par);
      FCaret.Offset = 0;
    }
    // From here the order matters: the position is located after the caret's last move, and the
    // anchor is chosen only when both caret and selection are final.
    layout.LocatePosition(*this, FCaret);
    FSelection->Assign(*actions.Selection);
    if (!FSelection->IsSingleEmpty()) NormalizeSelectionAtCells(*this);
    KeepAnchorOnSelection(*this);
    UpdateCurrentFormat(*this);
    layout.RecalcCaret(*this);

    originBefore = FView.ScrollOrigin();
    if (HasState(EditState::ScrollWithMargin)) {
      SetState(EditState::ScrollWithMargin, false);
      layout.ScrollToCaret(*this, 4);
    } else if (scroll) {
      // A recorded scroll target takes the place of scrolling to the caret. Clearing scroll makes
      // SetCaretPos below run with NoCaretScroll, so that it does not leave the target again.
      if (actions.ScrollX == UndefValue) {
        layout.ScrollToCaret(*this, HasState(EditState::ScrollWide) ? 3 : 0);
      } else {
        layout.ScrollToTarget(*this, actions.ScrollPos, actions.ScrollX, actions.ScrollY);
        scroll = false;
      }
    }

    if (!HasState(EditState::PaintingSuspended)) {
      // Once the view has scrolled, the recorded range no longer covers all that changed on
      // screen, hence the comparison with the origin taken before scrolling.
      const TPoint origin = FView.ScrollOrigin();
      const bool moved = origin.X != originBefore.X || origin.Y != originBefore.Y;
      const bool whole = IsEmptyRange(actions.RepaintRange) || moved ||
                         (FView.IsSpotlightShown() && layout.SpotlightRangeChanged(*this));
      layout.InvalidateSpotlight(*this);
      if (whole) {
        layout.RepaintAll(*this);
      } else {
        layout.RepaintRange(*this, actions.RepaintRange);
      }
    }
    // This clears the caret, selection and ranges used above, so nothing below may read the
    // actions.
    actions.Reset();
  }

  layout.InvalidateSpotlight(*this);
  {
    TPushedState view(FState, EditState::NoCaretScroll, !scroll || HasState(EditState::NoCaretScroll));
    layout.SetCaretPos(*this, FCaret, 0);
  }
  SetState(EditState::CenterSpotlight, false);
  SetState(EditState::KeepCurrentFormat, false);
  if (!HasState(EditState::KeepTransientCaretValue)) layout.ClearCaretTransient(*this);
  if (IDocManagement* management = DocServices().Management) management->RequestRefresh();
  if (services) {
    services->MarkStatusPanels();
    services->AfterCaretUpdate(*this, HasState(EditState::KeepWordCompletion), HasState(EditState::KeepRevealedStep));
  }
  // The formatting analysis points into the text as it was: its ranges go, and the next look
  // at the formatting analyses again.
  for (TRevealedFormatting& set : FRevealed) set.Clear();
  ForgetSimilarFormatting(*this);
  SetState(EditState::KeepCaretAtInvisibleSelection, false);
  SetState(EditState::UpdatingAfterChange, false);
}

}  // namespace tessarin
