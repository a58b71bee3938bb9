/*
 * Runs the temporary highlight as a step counter: a request stores the wanted ranges and the
 * user's state, later idle updates show them through the real selection, and the end either
 * restores that state or keeps the view. The document's state flags are shared with the other
 * calls here, and one of them makes these calls return while the symbols command runs. The rest
 * works out the range lit by Spotlight and exchanges the selection with the locked one for
 * painting. Window and layout work goes through installed services, which may be absent.
 */
#include "document/model/THighlighting.h"

#include <algorithm>
#include <utility>

#include "document/editing/TableQueries.h"
#include "document/layout/SelectionQueries.h"
#include "document/model/IEditingServices.h"
#include "document/model/ILayoutUpdate.h"
#include "document/model/ModelHooks.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "foundation/Errors.h"
#include "foundation/TOptions.h"

namespace tessarin {

namespace {

IHighlightServices* InstalledHighlightServices = nullptr;

constexpr uint8_t HighlightHoldRepaints = 13;
constexpr uint8_t HighlightNoCaretScroll = 38;
constexpr uint8_t KeepWordCompletion = 140;
constexpr int32_t HighlightScrollCaretIntoView = 1;
// Larger than any line count, so GetSpotlightRange rejects it as a line hint and lets FindLine
// choose the line from the offset.
constexpr int32_t LineHintAtLineStart = 0x7FFFFFFF;
constexpr uint16_t SpotlightParagraph = 0x20;

// Raises an error when nothing is installed, so callers fetch the services before they change
// state that a failure would leave half done.
IHighlightServices& HighlightingServices() {
  if (IHighlightServices* services = HighlightServices()) return *services;
  throw TNotAvailable("highlight services of the main window");
}

ILayoutUpdate& HighlightLayout() {
  if (ILayoutUpdate* layout = LayoutUpdate()) return *layout;
  throw TNotAvailable("layout");
}

// Unlike HighlightLayout, this does nothing without a layout, so a plain repaint step cannot fail
// for lack of one.
void RepaintAllHighlights(TDoc& doc) {
  if (ILayoutUpdate* layout = LayoutUpdate()) layout->RepaintAll(doc);
}

void RequestHighlightRefresh() {
  if (IDocManagement* management = DocServices().Management) management->RequestRefresh();
}

// Turns Spotlight off for a scroll, so that the view is not re-centred on the Spotlight band.
class TSpotlightOff {
public:
  // FWas is read in the initializer list, before the body switches Spotlight off. The destructor
  // puts that value back even when the scroll throws.
  explicit TSpotlightOff(TDoc& doc) : FDoc(doc), FWas(doc.View().Spotlight()) { doc.View().SetSpotlight(false); }
  TSpotlightOff(const TSpotlightOff&) = delete;
  TSpotlightOff& operator=(const TSpotlightOff&) = delete;
  ~TSpotlightOff() { FDoc.View().SetSpotlight(FWas); }

private:
  TDoc& FDoc;
  bool FWas;
};

}  // namespace

IHighlightServices* HighlightServices() { return InstalledHighlightServices; }
void SetHighlightServices(IHighlightServices* services) { InstalledHighlightServices = services; }

THighlighting::THighlighting(TDoc& doc)
    : FDoc(doc),
      FHighlighted(NewCompoundFragment()),
      FSavedSelection(NewCompoundFragment()),
      FInstances(NewCompoundFragment()),
      FLockSwap(NewCompoundFragment()) {
  FInstances->SetCount(0);
}

void THighlighting::BeginTemporaryHighlight(const TCompoundFragment* ranges, const TDocRange& range,
                                            bool showSymbols) {
  if (FDoc.HasState(HighlightState::SymbolsCommand)) return;
  TFragmentPtr wanted = NewCompoundFragment();
  if (ranges) {
    wanted->Assign(*ranges);
  } else {
    // Range 0 is written without setting a count first, so this relies on a new fragment already
    // holding one range.
    wanted->GetRange(0) = range;
  }
  const bool active = FStep != 0;
  // Returns before the tick is touched, so repeated requests for the same ranges do not postpone
  // the next step. A different showSymbols is ignored here too.
  if (active && wanted->SameRanges(*FHighlighted)) return;
  IHighlightServices& services = HighlightingServices();
  FHighlighted = std::move(wanted);
  // Saved only when no highlight is active. Moving from one highlight to another must keep the
  // user's own state, or the end would restore the previous highlight's selection.
  if (!active) {
    FSavedCaret = FDoc.Caret();
    FSavedSelection->Assign(FDoc.Selection());
    FSavedScroll = FDoc.View().ScrollOrigin();
    FSavedSymbols = services.SpecialSymbolsShown();
  }
  FShowSymbols = showSymbols;
  // A highlight that is moved while shown also goes back to 1, but its Shown flag stays set, which
  // is how the ending calls still know there is something to undo.
  FStep = 1;
  FLastStepTick = services.TickCount();
}

bool THighlighting::IsTemporaryHighlightDue() {
  if (FStep == 0) return false;
  // The mask keeps the difference right when the count wraps. With a last tick of 0x7FFFFF00 and a
  // current one of 0x100 the result is 0x200, or 512, which is over 500 and therefore due. Exactly
  // 500 is not yet due.
  return ((HighlightingServices().TickCount() - FLastStepTick) & 0x7FFFFFFF) > HighlightTiming::TemporaryStep;
}

void THighlighting::UpdateTemporaryHighlight() {
  if (FDoc.HasState(HighlightState::SymbolsCommand) || FStep == 0) return;
  IHighlightServices& services = HighlightingServices();
  if (FStep == 1) {
    ILayoutUpdate& layout = HighlightLayout();
    TPushedState changing(FDoc.State(), HighlightState::Changing);
    // Set before the selection changes, so that EndTemporaryHighlight restores the saved state
    // even if a later call in this branch throws before Shown is set.
    FStep = 2;
    FDoc.Selection().Assign(*FHighlighted);
    UpdateCurrentFormat(FDoc);
    {
      TPushedState noScroll(FDoc.State(), HighlightNoCaretScroll);
      TPushedState keepCompletion(FDoc.State(), KeepWordCompletion);
      layout.SetCaretAt(FDoc, FHighlighted->GetRange(0).Start);
    }
    TDocRange lastChar{FHighlighted->LastRange().Finish, FHighlighted->LastRange().Finish};
    // Moves the start back over the last character, so a finish at offset 12 tests 11 to 12. At
    // offset 0 the range stays empty, because there is no character before it in the paragraph.
    if (lastChar.Start.Offset > 0) --lastChar.Start.Offset;
    if (!layout.IsRangeVisible(FDoc, lastChar)) {
      TSpotlightOff spotlightOff(FDoc);
      TPushedState hold(FDoc.State(), HighlightHoldRepaints);
      layout.ScrollToCaret(FDoc, HighlightScrollCaretIntoView);
    }
    TDocRange outer;
    FDoc.Selection().GetOuterRange(outer);
    if (layout.IsRangeVisible(FDoc, outer)) layout.InvalidateSpotlight(FDoc);
    layout.RepaintAll(FDoc);
    RequestHighlightRefresh();
    const bool shown = services.SpecialSymbolsShown();
    // The command toggles, so it runs only when the state has to change: symbols are wanted but
    // hidden, or unwanted, shown, and were hidden before the highlight began. Symbols the user
    // already had on stay on.
    if ((FShowSymbols && !shown) || (!FShowSymbols && shown && !FSavedSymbols)) {
      TPushedState command(FDoc.State(), HighlightState::SymbolsCommand);
      services.RunSpecialSymbolsCommand(FDoc);
    }
    FDoc.SetState(HighlightState::Shown, true);
  } else if (FStep >= 6) {
    // A long multi-range highlight moves on to further ranges every two seconds.
    FStep = 2;
    services.ShowMoreSelections(FDoc);
  } else {
    // The counter climbs to 6 with a repaint at each step, and the update that finds 6 returns to
    // 2 and asks for further ranges.
    ++FStep;
    RepaintAllHighlights(FDoc);
  }
  FLastStepTick = services.TickCount();
}

void THighlighting::RestoreSpecialSymbols(IHighlightServices& services) {
  // Compared first because the command toggles: running it when the states already agree would
  // switch the symbols the wrong way.
  if (services.SpecialSymbolsShown() == FSavedSymbols) return;
  TPushedState command(FDoc.State(), HighlightState::SymbolsCommand);
  services.RunSpecialSymbolsCommand(FDoc);
}

void THighlighting::EndTemporaryHighlight() {
  if (FDoc.HasState(HighlightState::SymbolsCommand)) return;
  // A request still at step 1 with Shown unset has changed nothing on screen, so it is just
  // dropped below. Shown covers a highlight that was moved and is waiting at step 1 again.
  if (FStep > 1 || FDoc.HasState(HighlightState::Shown)) {
    IHighlightServices& services = HighlightingServices();
    ILayoutUpdate& layout = HighlightLayout();
    TPushedState changing(FDoc.State(), HighlightState::Changing);
    RestoreSpecialSymbols(services);
    {
      TPushedState hold(FDoc.State(), HighlightHoldRepaints);
      TPushedState noScroll(FDoc.State(), HighlightNoCaretScroll);
      TPushedState keepCompletion(FDoc.State(), KeepWordCompletion);
      services.ScrollTo(FDoc, FSavedScroll);
      layout.SetCaretAt(FDoc, FSavedCaret);
    }
    FDoc.Selection().Assign(*FSavedSelection);
    UpdateCurrentFormat(FDoc);
    if (IEditingServices* editing = EditingServices()) editing->RefreshUI();
    layout.RepaintAll(FDoc);
  }
  FStep = 0;
  FHighlighted->Clear();
  FDoc.SetState(HighlightState::Shown, false);
}

void THighlighting::AcceptTemporaryHighlight(bool caretToStart) {
  if (FDoc.HasState(HighlightState::SymbolsCommand)) return;
  if (FStep > 1 || FDoc.HasState(HighlightState::Shown)) {
    // The saved caret, selection and scroll origin are simply not used here; the symbols are the
    // one thing still put back.
    RestoreSpecialSymbols(HighlightingServices());
    if (caretToStart && HasSelection(FDoc)) {
      // Taken as a copy, since the selection it comes from is cleared a few lines further down.
      TDocPos start = FDoc.Selection().GetRange(0).Start;
      start.Line = LineHintAtLineStart;
      HighlightLayout().SetCaretAt(FDoc, start);
      FDoc.Selection().Clear();
      UpdateCurrentFormat(FDoc);
      RequestHighlightRefresh();
    }
    RepaintAllHighlights(FDoc);
  }
  FStep = 0;
  FHighlighted->Clear();
  FDoc.SetState(HighlightState::Shown, false);
}

TDocRange THighlighting::GetSpotlightRange() const {
  TDoc& doc = FDoc;
  const bool wholeParagraphs = (Options().View.Spotlight & SpotlightParagraph) != 0;
  TDocRange range;
  if (HasSelection(doc)) {
    doc.Selection().GetOuterRange(range);
    if (wholeParagraphs) {
      range.Start.Offset = 0;
      range.Finish.Offset = doc.Par(range.Finish.Par).Length();
    }
    const bool startInTable = IsTablePar(doc, range.Start.Par);
    const bool endInTable = IsTablePar(doc, range.Finish.Par);
    if (startInTable || endInTable) {
      bool sameCell = false;
      // A selection inside one cell keeps its exact range. Otherwise each end that lies in a table
      // is widened to its own row: from plain paragraph 3 into a row covering paragraphs 5 to 8,
      // the finish moves to the end of that row.
      if (startInTable && endInTable) {
        TDocRange cell;
        GetCellRange(doc, range.Start.Par, cell);
        sameCell = PosInRangeIncl(range.Finish, cell);
      }
      if (!sameCell) {
        TDocRange row;
        if (startInTable) {
          GetRowRange(doc, range.Start.Par, row);
          range.Start = row.Start;
        }
        if (endInTable) {
          GetRowRange(doc, range.Finish.Par, row);
          range.Finish = row.Finish;
        }
      }
    }
    return range;
  }
  const TDocPos& caret = doc.Caret();
  // Brings a caret paragraph outside the document back to the nearest one: 12 in a document of 10
  // paragraphs becomes 9. The document must have at least one paragraph.
  const int32_t par = std::clamp(caret.Par, 0, doc.ParCount() - 1);
  const TPar& p = doc.Par(par);
  MakeDocRange(par, 0, par, p.Length(), range);
  // Without laid-out lines there is no single line to light, so the whole paragraph serves. The
  // same fallback applies below when the caret lies outside the span of the lines.
  if (wholeParagraphs || p.LineCount() == 0) return range;
  ILineLayout& lines = LineLayout();
  const int32_t first = lines.LinePlainOffset(*p.Lines().front());
  const TLine& lastLine = *p.Lines().back();
  if (caret.Offset < first || caret.Offset > lines.LinePlainOffset(lastLine) + lines.LineCharCount(lastLine))
    return range;
  // The caret's line hint tells on which of two lines a soft line end shows the caret.
  int32_t line = caret.Line;
  // Both ends count as inside the line. With lines covering 0 to 10 and 10 to 20, a caret at 10
  // fits either, so hint 0 lights the first and hint 1 the second; a hint that does not fit is
  // replaced by FindLine.
  const bool hintHolds = line >= 0 && line < p.LineCount() &&
                         caret.Offset >= lines.LinePlainOffset(*p.Lines()[size_t(line)]) &&
                         caret.Offset <= lines.LinePlainOffset(*p.Lines()[size_t(line)]) +
                                             lines.LineCharCount(*p.Lines()[size_t(line)]);
  if (!hintHolds) line = p.FindLine(caret.Offset, 0, false);
  const TLine& found = *p.Lines()[size_t(line)];
  const int32_t start = lines.LinePlainOffset(found);
  MakeDocRange(par, start, par, start + lines.LineCharCount(found), range);
  return range;
}

bool THighlighting::HasLockedSelectionToShow() const {
  return !FDoc.FieldIndex().LockFields().empty() && !FDoc.HasState(DocState::Printing) &&
         !FDoc.View().PrintPreview();
}

// Calls must come in pairs. The document's flag picks the direction, the first call saving the
// selection and the second putting it back, while swapping the colours twice undoes itself. After
// an odd number of calls the locked ranges are still the document's selection.
void THighlighting::SwapLockedSelection() {
  TCompoundFragment& selection = FDoc.Selection();
  const bool swapped = FDoc.HasState(HighlightState::LockedSelectionSwapped);
  if (!swapped) {
    FLockSwap->Assign(selection);
    selection.Assign(FDoc.FieldIndex().LockFragment());
  } else {
    selection.Assign(*FLockSwap);
  }
  std::swap(FColors.Selection, FColors.LockedSelection);
  FDoc.SetState(HighlightState::LockedSelectionSwapped, !swapped);
}

}  // namespace tessarin
