// Header/footer editing: entering and leaving the mode, creating the areas it needs, keeping
// the edited area in view and in step with layout.
#include "document/model/HeaderFooterMode.h"

#include <algorithm>
#include <array>
#include <memory>

#include "document/editing/HeaderFooterAreas.h"
#include "document/model/ContentTags.h"
#include "document/model/IEditingServices.h"
#include "document/model/ILayoutUpdate.h"
#include "document/model/PageOpSteps.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TOperation.h"
#include "document/model/TOperationType.h"
#include "document/model/TSectionSubOperations.h"
#include "document/model/TSubOperation.h"
#include "document/model/TTextSubOperations.h"
#include "foundation/Errors.h"

namespace tessarin {

namespace {

IHeaderFooterHost* InstalledHost = nullptr;

constexpr int32_t MaxScrollMargin = 50;

// Gives the installed host to callers that cannot go on without its answer; the text passed in
// need goes into the exception when there is none.
IHeaderFooterHost& Host(const char* need) {
  if (InstalledHost) return *InstalledHost;
  throw TNotAvailable(need);
}

ILayoutUpdate& Layout() {
  if (ILayoutUpdate* layout = LayoutUpdate()) return *layout;
  throw TNotAvailable("layout");
}

void RefreshMainWindow() {
  if (IEditingServices* services = EditingServices()) services->RefreshUI();
}

// A place in the text or the notes, for a caret that was saved before the document changed.
TDocPos ValidBodyPos(const TDoc& doc, TDocPos pos) {
  // The header and footer story begins behind the body and the notes, so the last valid paragraph
  // is the one before it: with that story starting at 12, a saved paragraph 15 becomes 11. The
  // inner std::max calls matter because std::clamp needs an upper bound that is not below the
  // lower one, as with an empty paragraph.
  pos.Par = std::clamp(pos.Par, 0, std::max(doc.StoryFirstPar(Story::HeadersFooters) - 1, 0));
  pos.Offset = std::clamp(pos.Offset, 0, std::max(doc.Par(pos.Par).Length() - 1, 0));
  return pos;
}

// The area's fields show the section and the number of the page it is edited on.
void UpdateAreaFields(TDoc& doc, TField& area, int32_t page) {
  IEditingServices* services = EditingServices();
  TDocRange range;
  if (!services || !doc.FieldIndex().GetFieldRange(area, range)) return;
  // Pages are counted from 0 here and from 1 in field results, so page 0 is shown as 1. The
  // setting belongs to the document and must be taken back on both ways out, or later updates of
  // other fields would still show this page.
  doc.SetFieldResultPage(&doc.SectionOfPage(page), page + 1);
  try {
    services->UpdateFields(doc, range);
  } catch (...) {
    doc.SetFieldResultPage(nullptr, 0);
    throw;
  }
  doc.SetFieldResultPage(nullptr, 0);
}

// Undoes what entering set up. The selection is cleared while the area still counts as edited, and
// the caret goes back to the body only after the mode is off; the one full repaint comes last.
void LeaveHeaderFooterMode(TDoc& doc, const TDocPos* caret) {
  ILayoutUpdate& layout = Layout();
  {
    TPushedState noRepaint(doc.State(), SelectionState::NoRepaint);
    ClearSelection(doc, 0);
  }
  // Edits may have shortened the document since the area was entered, so its page is touched only
  // if it still exists.
  if (doc.EditedHeaderFooterPage() < doc.PageCount()) layout.ClearEditedHeaderFooter(doc, doc.EditedHeaderFooterPage());
  doc.SetEditedHeaderFooter(nullptr, 0);
  RestartSpellcheck(doc);
  // A caret given by the caller wins over the one saved on entering; either may be out of date and
  // is clamped first.
  doc.Caret() = ValidBodyPos(doc, caret ? *caret : doc.CaretBeforeHeaderFooter());
  layout.SetCaretPos(doc, doc.Caret(), 0);
  layout.RepaintAll(doc);
  RefreshMainWindow();
}

}  // namespace

IHeaderFooterHost* HeaderFooterHost() { return InstalledHost; }
void SetHeaderFooterHost(IHeaderFooterHost* host) { InstalledHost = host; }

// An eighth of the window height, at most 50 pixels: a height of 240 gives 30, and from 400 on it
// stays at 50.
int32_t HeaderFooterScrollMargin(int32_t clientHeight) { return std::min(MaxScrollMargin, clientHeight / 8); }

// Leaves the mode when an area is being edited, ignoring area and page then; otherwise fills the
// first section's missing areas and enters. Host and layout are both fetched first, so that a
// missing one throws before anything has changed.
void TDoc::ToggleHeaderFooterMode(TField* area, int32_t page, const TDocPos* caret) {
  IHeaderFooterHost& host = Host("main window commands");
  ILayoutUpdate& layout = Layout();
  host.EndFragmentMarking(*this);
  if (FEditedArea) {
    LeaveHeaderFooterMode(*this, caret);
    return;
  }

  // Saved before the code below may move the caret to another page, so that leaving returns to
  // where the user was typing.
  FCaretBeforeHeaderFooter = FCaret;
  if (area && page >= 0 && page < PageCount()) {
    TDocPos located = FCaret;
    layout.LocatePosition(*this, located);
    if (located.Page != page) {
      // Held while the caret moves to the first text line of the requested page, so that this step
      // does not scroll the view; the scrolling to the area follows in EnterHeaderFooter.
      TPushedState noScroll(FState, DocState::NoCaretScroll);
      const TDocPos start = layout.FirstTextLineStart(*this, page);
      MakeDocPos(start.Par, start.Offset, FCaret);
      FCaret.Page = page;
      layout.SetCaretPos(*this, FCaret, 0);
    }
  }
  if (FView.PrintPreview()) host.ExecuteCommand(*this, PageCommand::ClosePrintPreview);
  if (FView.ViewMode() != ViewModes::PrintLayout) FView.SetViewMode(ViewHost(), ViewModes::PrintLayout);
  if (host.WhiteSpaceHidden(*this)) host.ExecuteCommand(*this, PageCommand::ToggleWhiteSpace);

  auto operation = std::make_unique<TOperation>(*this, okHeaderFooter);
  // The document gets only a raw pointer here; the unique_ptr keeps ownership until
  // CommitRecordedOperation takes it.
  BeginOperation(operation.get());
  TFragmentPtr selection = NewCompoundFragment();
  selection->Assign(*FSelection);
  // Creating areas can move the caret and the selection, so both are kept here and put back once
  // the areas exist.
  const TDocPos caretKept = FCaret;
  bool created = false;
  try {
    TSensitiveOperation sensitive(*this);
    TSection& first = *FSections.front();
    std::array<TField*, HeaderFooterSlot::Count> areas = first.HeaderFooter;
    // New areas take the Header and Footer styles; entering areas that exist changes nothing.
    if (std::find(areas.begin(), areas.end(), nullptr) != areas.end()) host.EnsureBuiltInStyles(*this);
    // From the last slot to the first, each in front of the story: the story then holds the new
    // areas in slot order, ahead of the areas it had.
    for (int32_t slot = HeaderFooterSlot::Count - 1; slot >= 0; --slot) {
      if (areas[size_t(slot)]) continue;
      areas[size_t(slot)] = CreateHeaderFooterArea(*this, slot, nullptr, true);
      created = true;
    }
    if (created) {
      // All the slots change in one sub-operation, which is executed first and then handed to the
      // recording operation. With no area created, nothing is added.
      auto headers = std::make_unique<TChangeSectHeadersOperation>(*this, first, areas);
      headers->Execute();
      AddSubOperation(std::move(headers));
    }
  } catch (...) {
    // Recording must end before unwinding destroys the operation that the document points to.
    EndOperation();
    throw;
  }
  // The kept places go both into the document and into the pending post actions, and that before
  // EndOperation.
  if (created) {
    FCaret = caretKept;
    FSelection->Assign(*selection);
    TPostActions& actions = CurrentPostActions();
    actions.Caret = caretKept;
    actions.Selection->Assign(*selection);
  }
  EndOperation();
  CommitRecordedOperation(*this, std::move(operation), false);
  // Runs after the commit, so that entering the area is not part of the operation that created the
  // areas.
  EnterHeaderFooter(area, page);
}

// Makes an area the edited one, also when coming straight from another. Without an area, the page
// passed in is ignored: the caret's page is used, and its header is preferred to its footer.
void TDoc::EnterHeaderFooter(TField* area, int32_t page) {
  ILayoutUpdate& layout = Layout();
  if (IHeaderFooterHost* host = HeaderFooterHost()) {
    host->CloseTextNavigationWindows();
    host->EndFragmentMarking(*this);
  }
  {
    TPushedState noRepaint(FState, SelectionState::NoRepaint);
    TPushedState hold(FState, DocState::HoldRepaints);
    ClearSelection(*this, 0);
  }
  if (FEditedArea && FEditedAreaPage < PageCount()) layout.ClearEditedHeaderFooter(*this, FEditedAreaPage);
  if (!area) {
    TDocPos located = FCaret;
    layout.LocatePosition(*this, located);
    page = located.Page;
  }
  // Lays out only what is lacking: with 5 pages and page 7 asked for, the first 5 are kept and
  // layout goes on up to 7.
  if (page >= PageCount()) layout.Paginate(*this, PageCount(), page);
  if (!area) {
    area = layout.PageHeaderFooter(*this, page, false);
    if (!area) area = layout.PageHeaderFooter(*this, page, true);
  }
  if (!area) {
    // The page shows no area: there is nothing to edit on it.
    SetEditedHeaderFooter(nullptr, 0);
    return;
  }
  SetEditedHeaderFooter(area, page);
  // Updating the fields can move the caret. The old one is put back so that it stays valid if the
  // area has no range below.
  const TDocPos caret = FCaret;
  UpdateAreaFields(*this, *area, page);
  FCaret = caret;

  RestartSpellcheck(*this);
  layout.RelayoutHeaderFooter(*this, page, *area);
  layout.InvalidateSpotlight(*this);
  TDocRange range;
  if (FFieldIndex.GetFieldRange(*area, range)) {
    MakeDocPos(range.Start.Par, range.Start.Offset, FCaret);
    // One area can show on many pages, so its text position does not tell the page; it is set by
    // hand to the one being edited.
    FCaret.Page = page;
    FCaret.Line = 0;
  }
  layout.SetCaretPos(*this, FCaret, 0);
  ScrollHeaderFooterIntoView();
  layout.RepaintAll(*this);
  RefreshMainWindow();
}

void TDoc::ScrollHeaderFooterIntoView() {
  if (!FEditedArea) return;
  IHeaderFooterHost& host = Host("document window");
  int32_t top = 0;
  int32_t bottom = 0;
  if (!host.AreaBoxExtent(*this, FEditedAreaPage, *FEditedArea, top, bottom)) return;
  const int32_t height = host.ClientHeight(*this);
  const int32_t margin = HeaderFooterScrollMargin(height);
  // With a height of 400 the margin is 50: a top at 20 gives -30 and scrolls up, a bottom at 380
  // gives 30 and scrolls down. A box from 60 to 500 would need 150 for its bottom, but std::min
  // picks 10, which brings its top to the margin.
  int32_t dy = 0;
  if (top < margin) {
    dy = top - margin;
  } else if (bottom > height - margin) {
    // A box taller than the window shows from its top.
    dy = std::min(bottom - (height - margin), top - margin);
  }
  if (dy != 0) host.ScrollVertically(*this, dy);
}

// Brings the edited area back in step after layout or text has changed. If its page is gone, or
// shows the area neither as header nor as footer, the edited state is dropped.
void TDoc::RefreshHeaderFooterEditing() {
  if (!FEditedArea) return;
  ILayoutUpdate& layout = Layout();
  const int32_t page = FEditedAreaPage;
  // The page bounds are tested first, so that layout is asked only about pages that exist.
  if (page < 0 || page >= PageCount() ||
      (layout.PageHeaderFooter(*this, page, false) != FEditedArea &&
       layout.PageHeaderFooter(*this, page, true) != FEditedArea)) {
    SetEditedHeaderFooter(nullptr, 0);
    return;
  }
  TField& area = *FEditedArea;
  TDocRange before;
  const bool placed = FFieldIndex.GetFieldRange(area, before);
  {
    TPushedState noSpell(FState, DocState::NoSpellRestart);
    UpdateAreaFields(*this, area, page);
  }
  TDocRange after;
  // A changed range means that the area's text has moved or changed length. A caret still inside
  // stays, one outside goes to the area's start, and the selection is cleared because its ends
  // were taken from the old text. With an equal range both are left alone.
  if (placed && FFieldIndex.GetFieldRange(area, after) && !SameRange(before, after)) {
    if (!PosInRangeIncl(FCaret, after)) MakeDocPos(after.Start.Par, after.Start.Offset, FCaret);
    ClearSelection(*this, 0);
  }
  layout.RelayoutHeaderFooter(*this, page, area);
}

}  // namespace tessarin
