// Moving the caret: locating positions in the layout, the go-to-position entry points, moves
// by the keyboard, and laying everything out again around the caret.
#include <algorithm>

#include "document/editing/TableQueries.h"
#include "document/layout/Caret.h"
#include "document/layout/Pagination.h"
#include "document/layout/SelectionQueries.h"
#include "document/layout/TBox.h"
#include "document/layout/TLine.h"
#include "document/model/ContentTags.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "foundation/TOptions.h"

namespace tessarin {

namespace {

constexpr uint32_t AnticipatoryScrollOption = 0x40;
// Key codes 35 to 40 are End, Home and the four arrows; Page Up and Page Down, 33 and 34, fall
// outside the range.
constexpr int32_t KeyEnd = 35;
constexpr int32_t KeyDown = 40;

// Paragraph end, section break, cell and row ends, column, line and page breaks: the caret is
// shown in front of them.
bool IsMarkCode(uint8_t code) { return code >= PlainCode::ParEnd && code <= PlainCode::PageBreak; }

void RequestMainWindowRefresh() {
  if (IDocManagement* management = DocServices().Management) management->RequestRefresh();
}

// The mouse tracks a selection in the document's window, or in the active document's window
// when that is another document.
bool MouseTracking(const TDoc& doc) {
  if (ICaretWindow* window = CaretWindowOf(doc); window && window->MouseTracking()) return true;
  IDocManagement* management = DocServices().Management;
  TDoc* active = management ? management->ActiveDoc() : nullptr;
  if (!active || active == &doc) return false;
  ICaretWindow* window = CaretWindowOf(*active);
  return window && window->MouseTracking();
}

// Cells that continue a vertical merge hold no caret: the position moves on past them.
void SkipMergedContinuations(TDoc& doc, int32_t& par, int32_t& offset) {
  // The bound keeps the position inside the document: the last paragraph is never left, even if it
  // is merged. The offset restarts at 0 because the old one belonged to another paragraph.
  while (par + 1 < doc.ParCount() && IsVMergedCell(doc, par)) {
    ++par;
    offset = 0;
  }
}

// The anticipatory scroll holds for one move only, however the move ends.
class TOneMoveScroll {
public:
  // The destructor clears the state instead of restoring an earlier value, so these objects must
  // not be nested.
  TOneMoveScroll(TDoc& doc, bool on) : FDoc(doc) { FDoc.SetState(CaretState::AnticipatoryScroll, on); }
  TOneMoveScroll(const TOneMoveScroll&) = delete;
  TOneMoveScroll& operator=(const TOneMoveScroll&) = delete;
  ~TOneMoveScroll() { FDoc.SetState(CaretState::AnticipatoryScroll, false); }

private:
  TDoc& FDoc;
};

// A page box answers for itself, while other boxes name their page, which may be nullptr.
TPage* PageOfBox(TBox* box) {
  if (!box) return nullptr;
  return box->Kind == BoxKind::Page ? static_cast<TPage*>(box) : box->Page;
}

}  // namespace

// Fills in Line and Page for a given paragraph and offset, laying out the document as far as that
// paragraph first. Par and Offset are not changed. A paragraph out of range, or one still without
// lines, leaves the position as it was, so callers cannot count on a valid Line.
void TDoc::LocatePosition(TDocPos& pos, bool lineEnd) {
  if (pos.Par < 0 || pos.Par >= ParCount()) return;
  {
    TPushedState locating(FState, CaretState::LocatingPositions, false);
    // Header and footer paragraphs are laid out by the pages that show them.
    if (StoryOfPar(pos.Par) != Story::HeadersFooters) PaginateToParagraph(*this, pos.Par);
  }
  const TPar& par = Par(pos.Par);
  if (par.Lines().empty()) return;
  // A hint left from another place would make the search skip the line that holds the offset.
  int32_t hint = pos.Line;
  // With lines starting at 0, 40 and 80 and an offset of 50, hint 1 is kept, while hint 2 is reset
  // to 0 because 80 lies behind the offset.
  if (hint < 0 || hint >= par.LineCount() || par.Lines()[size_t(hint)]->PlainOffset > pos.Offset) hint = 0;
  const int32_t line = std::clamp(par.FindLine(pos.Offset, hint, lineEnd), 0, par.LineCount() - 1);
  pos.Line = line;
  if (const TPage* page = PageOfBox(par.Lines()[size_t(line)]->Box)) pos.Page = page->PageIndex;
}

// Steps back one character, across paragraphs if needed: from offset 0 it goes to the last
// character of the paragraph before, offset 11 for a length of 12. At the document start it
// returns false and changes nothing. Line and Page are left alone, so the caller has to locate the
// position again.
bool TDoc::PrevCharPos(TDocPos& pos) const {
  if (pos.Offset > 0) {
    --pos.Offset;
    return true;
  }
  if (pos.Par <= 0) return false;
  --pos.Par;
  pos.Offset = std::max(0, Par(pos.Par).Length() - 1);
  return true;
}

// The central step of every caret move here: it stores the position, moves it in front of marks,
// refreshes the shown caret unless it can rest, then informs the followers. The paragraph must
// exist, since it is not clamped; Line should come from LocatePosition.
void TDoc::SetCaretPos(const TDocPos& pos, int32_t flags) {
  if (!HasState(CaretState::KeepSelectionMark)) SetState(CaretState::SelectionMark, false);
  ICaretFollowers* followers = CaretFollowers();
  if (!HasState(CaretState::KeepCompletion) && followers) followers->ClearCompletion(*this);
  // The old caret and spotlight are taken before FCaret changes, because the comparisons further
  // down need the state before the move.
  const TDocPos old = FCaret;
  const TDocRange oldSpotlight = FHighlighting.GetSpotlightRange();
  FCaret = pos;
  if (!HasSelection(*this)) {
    // With nothing selected the flag is dropped, as it would otherwise prevent the caret from
    // resting below.
    flags &= ~CaretFlag::CollapseSelection;
  } else if (flags & CaretFlag::CollapseSelection) {
    ClearSelection(*this, 0);
  }

  // With a selection the offset is kept as given, except while the mouse is tracking one.
  if (!(flags & CaretFlag::KeepOffset) && (!HasSelection(*this) || MouseTracking(*this))) {
    const TPar& par = Par(FCaret.Par);
    const int32_t lineStart = FCaret.Line >= 0 && FCaret.Line < par.LineCount()
                                  ? par.Lines()[size_t(FCaret.Line)]->PlainOffset
                                  : 0;
    FCaret.Offset = std::clamp(FCaret.Offset, 0, par.Length());
    bool moved = false;
    // With three letters and a paragraph end, offset 4 becomes 3. The line start is the limit, so
    // a caret on an empty line after a break is not drawn back to the line before.
    while (FCaret.Offset > lineStart && IsMarkCode(par.Plain().Data()[FCaret.Offset - 1])) {
      --FCaret.Offset;
      moved = true;
    }
    if (moved) LocatePosition(FCaret, false);
  }

  // The pixel position is calculated last, inside the condition, because the visibility test
  // depends on it and the cheaper tests may already have failed.
  const bool rests = (flags & CaretFlag::RestsWhereShown) && FCaret.Line == old.Line &&
                     !(flags & CaretFlag::CollapseSelection) && !HasState(CaretState::ForceRefresh) &&
                     SamePos(FCaret, old) && (CalcCaretPos(), IsCaretVisible());
  if (!rests) {
    if (!HasSelection(*this)) {
      FCurParFormat = Par(FCaret.Par).Format();
      if (!HasState(CaretState::KeepCurrentFormat)) FCurCharFormat = GetCharFormatAt(*this, FCaret);
    }
    // The request holds for one refresh, so it is cleared once the test above has read it.
    SetState(CaretState::ForceRefresh, false);
    ICaretWindow* window = CaretWindowOf(*this);
    const bool focused = window && window->HasFocus();
    // The order matters: the size is needed to create the window's caret, the position to scroll
    // to it, and the final scroll origin to place and show it.
    if (focused) window->DestroyCaret();
    if (!HasState(CaretState::KeepCaretSize)) CalcCaretSize();
    if (focused) CreateCaret();
    CalcCaretPos();
    ScrollToCaret(HasState(CaretState::CaretScrollMode3) ? ScrollMode::FifthBeside : ScrollMode::Plain);
    if (window) {
      const TPoint origin = FView.ScrollOrigin();
      const TPoint clamped = window->ClampedOrigin(origin);
      // Only a horizontal difference causes this second scroll, though the whole clamped origin is
      // then applied.
      if (clamped.X != origin.X) window->ScrollTo(clamped);
    }
    if (focused) {
      PlaceCaret();
      window->ShowCaret();
    }
    RequestMainWindowRefresh();
  }

  if (!HasState(CaretState::NoCaretScroll) && FView.IsSpotlightShown() &&
      (!SameRange(oldSpotlight, FHighlighting.GetSpotlightRange()) || HasState(CaretState::SpotlightRepaint)))
    if (ICaretWindow* window = CaretWindowOf(*this)) window->Repaint();

  // Runs even when the caret rested, and after the position is final, since the check depends on
  // whether the caret has left the word.
  if (followers) followers->CheckPendingMisspelling(*this, HasSelection(*this));
  SetState(CaretState::UnchangedSinceLoad, false);
  int32_t& table = FCaretRecord.PendingListTable;
  if (table != UndefValue) {
    // The pending table is forgotten once its paragraph no longer exists or is no longer in a
    // table, or once the caret is outside the table's range.
    bool inTable = table >= 0 && table < ParCount() && Par(table).Format()[ParValue::Table] != 0;
    if (inTable) {
      TDocRange range;
      GetTableRange(*this, table, range);
      inTable = PosInRangeIncl(FCaret, range);
    }
    if (!inTable) table = UndefValue;
  }
}

// Accepts any paragraph and offset and brings them into range, but needs a document with at least
// one paragraph. The offset is clamped after merged cells are skipped, because its limit is the
// length of the final paragraph.
void TDoc::SetCaretAt(int32_t par, int32_t offset, int32_t flags, int32_t lineHint) {
  par = std::clamp(par, 0, ParCount() - 1);
  SkipMergedContinuations(*this, par, offset);
  offset = std::clamp(offset, 0, Par(par).Length());
  TDocPos pos{par, offset, 0, lineHint};
  LocatePosition(pos, false);
  SetCaretPos(pos, flags);
}

// Moves the caret for navigation. Mode 1 collapses the selection, mode 0 extends it from its
// anchor, and other modes leave it as it is.
void TDoc::NavigateTo(TDocPos pos, int32_t mode, int32_t key) {
  const TDocRange oldSpotlight = FHighlighting.GetSpotlightRange();
  // Called before the move, while the spotlight still belongs to the old caret position.
  FView.InvalidateSpotlight(ViewHost());
  {
    TPushedState navigation(FState, CaretState::KeyNavigation);
    pos.Par = std::clamp(pos.Par, 0, ParCount() - 1);
    SkipMergedContinuations(*this, pos.Par, pos.Offset);
    pos.Offset = std::clamp(pos.Offset, 0, Par(pos.Par).Length());
    const TOneMoveScroll anticipation(
        *this, OptionsExist() && (Options().Edit.Flags & AnticipatoryScrollOption) != 0 && key >= KeyEnd && key <= KeyDown);
    ICaretWindow* window = CaretWindowOf(*this);
    LocatePosition(pos, window && window->AtLineEnd());
    if (mode == 1) {
      SetCaretPos(pos, CaretFlag::RestsWhereShown | CaretFlag::CollapseSelection);
    } else if (mode != 0) {
      SetCaretPos(pos, CaretFlag::RestsWhereShown);
    } else {
      const bool had = HasSelection(*this);
      // Without a selection the caret's place before the move becomes the fixed end.
      const TDocPos anchor = had ? FAnchor : FCaret;
      TDocPos to = pos;
      // A target at the start of a later paragraph selects only up to the end of the one before:
      // from paragraph 2 to the start of 5, the selection ends at the end of 4. The caret itself
      // still goes to the start of 5.
      if (to.Offset == 0 && to.Par > anchor.Par) {
        --to.Par;
        to.Offset = Par(to.Par).Length();
      }
      SetSelection(*this, anchor.Par, anchor.Offset, 0, to.Offset, to.Par);
      const bool has = HasSelection(*this);
      if (has) {
        SetCaretPos(pos, CaretFlag::RestsWhereShown);
      } else {
        // If the range turns out empty, the caret goes to the anchor, located afresh and without
        // the flag that lets it rest.
        TDocPos at = anchor;
        LocatePosition(at, false);
        SetCaretPos(at, 0);
      }
      if (had != has) RequestMainWindowRefresh();
    }
  }
  // The centring request ends when the spotlight has stayed the same and no repaint is due;
  // otherwise it stays set and the window is repainted.
  if (HasState(CaretState::CenterSpotlight)) {
    if (SameRange(oldSpotlight, FHighlighting.GetSpotlightRange()) && !HasState(CaretState::SpotlightRepaint)) {
      SetState(CaretState::CenterSpotlight, false);
    } else if (ICaretWindow* window = CaretWindowOf(*this)) {
      window->Repaint();
    }
  }
  FHighlighting.StartInstanceHighlight();
}

// Lays out the whole document again and puts the caret back. Mouse modes and header editing end
// first, then lines are rebuilt before pages, as pages are made from lines.
void TDoc::ReformatAll() {
  ICaretWindow* window = CaretWindowOf(*this);
  if (window) window->CancelMouseModes();
  if (EditedHeaderFooter()) ToggleHeaderFooterMode(nullptr, 0, nullptr);
  for (int32_t p = 0; p < ParCount(); ++p) Par(p).RebuildLines(false, 0);
  SetState(CaretState::FullRelayout, true);
  ClearPages();
  // The caret's Line and Page come from the old layout; this builds pages again up to the caret's
  // paragraph and renews both.
  LocatePosition(FCaret, false);
  // The caret's pixel place needs the pages where the window shows them.
  ArrangePages();
  {
    TPushedState hold(FState, CaretState::HoldRepaints);
    // The flags are 0 so that the caret is sized and placed again although its text position is
    // the same. The window is repainted once afterwards.
    SetCaretPos(FCaret, 0);
  }
  FView.InvalidateSpotlight(ViewHost());
  if (window) window->Repaint();
}

}  // namespace tessarin
