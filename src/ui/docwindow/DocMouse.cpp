/*
 * Turns button presses, double clicks and middle-button panning in a document window into caret
 * moves, selections, drags, commands and context menus. A press goes from Press to the handler of
 * its button, which deals with the special mouse modes, hit-tests the point and takes the first
 * branch that fits. What has to outlast the press is left in mouse flags on the form and in
 * members such as the drag unit, the anchor and the story range, and CancelMode and EndOperation
 * undo it. Doc() may be used only after Ready() has answered true. The rest of the program is
 * reached through the hooks of DocMouseEnvironment, which are tested before use because they may
 * be empty.
 */
#include "ui/docwindow/DocMouse.h"

#include <QApplication>
#include <QCursor>
#include <QDateTime>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "controls/HyperlinkLaunching.h"
#include "controls/MessageBoxes.h"
#include "controls/TScrollBarEx.h"
#include "document/editing/Fields.h"
#include "document/editing/NavigationMarks.h"
#include "document/editing/TFieldIndex.h"
#include "document/editing/TableQueries.h"
#include "document/layout/Caret.h"
#include "document/layout/DragFeedback.h"
#include "document/layout/EngineServices.h"
#include "document/layout/HandPanning.h"
#include "document/layout/LineBreakingServices.h"
#include "document/layout/SelectionQueries.h"
#include "document/layout/TBox.h"
#include "document/layout/WindowPaint.h"
#include "document/layout/TextOfRanges.h"
#include "document/layout/WordBoundaries.h"
#include "document/model/FieldInstructions.h"
#include "document/model/FieldResults.h"
#include "document/model/ILayoutUpdate.h"
#include "document/model/TAutoList.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TDocState.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TField.h"
#include "document/model/THighlighting.h"
#include "document/model/TOperationType.h"
#include "document/model/TPar.h"
#include "foundation/TOptions.h"
#include "platform/IFontSystem.h"
#include "platform/ISoundEvents.h"
#include "ui/commands/HotKeyManager.h"
#include "ui/docwindow/DocMouseInternal.h"
#include "ui/docwindow/DocWindowServices.h"
#include "ui/docwindow/TDocForm.h"
#include "ui/docwindow/ZavuzAvevPopup.h"

namespace tessarin {

using namespace docmouse;

namespace {

// Whether list items were selected when the last press began: the press's prologue places the
// caret again as the window takes the focus, which ends the marking of list items.
bool GListItemsSelected = false;

// The mark of middle-button panning: a square centred on the press point.
constexpr int32_t PanMarkSize = 32;

// The x positions of a column block come from the window whose mouse drags it.
class TBlockSelectionQueries final : public IDocWindowQueries {
public:
  // Both values are zeroed first, so a document that has no window gets an empty block at 0
  // instead of whatever the caller's variables held.
  void BlockSelectionX(TDoc& doc, int32_t& x1, int32_t& x2) override {
    x1 = x2 = 0;
    if (TDocForm* form = DocFormOf(doc)) form->Mouse().BlockSelectionX(x1, x2);
  }
};

// Built on first use and kept until the program ends, so the pointer a TDocMouse constructor hands
// to the line-breaking services stays valid after that window has closed.
TBlockSelectionQueries& BlockSelectionQueries() {
  static TBlockSelectionQueries queries;
  return queries;
}

}  // namespace

// One set of hooks shared by all document windows. A hook that must know its window or document
// therefore gets it as an argument.
TDocMouseEnvironment& DocMouseEnvironment() {
  static TDocMouseEnvironment environment;
  return environment;
}

// Several cursors share one Qt shape, so the mapping cannot be turned round. A number that is not
// listed falls back to the arrow.
int32_t CursorShapeOf(int32_t cursor) {
  switch (cursor) {
    case MouseCursor::SizeNESW: return Qt::SizeBDiagCursor;
    case MouseCursor::SizeNS:
    case MouseCursor::HSplit: return Qt::SizeVerCursor;
    case MouseCursor::SizeNWSE: return Qt::SizeFDiagCursor;
    case MouseCursor::SizeWE:
    case MouseCursor::VSplit:
    case MouseCursor::ShiftHor: return Qt::SizeHorCursor;
    case MouseCursor::Wait: return Qt::WaitCursor;
    case MouseCursor::No:
    case MouseCursor::DragRmv: return Qt::ForbiddenCursor;
    case MouseCursor::DragText: return Qt::DragMoveCursor;
    case MouseCursor::DupText: return Qt::DragCopyCursor;
    case MouseCursor::IBeam:
    case MouseCursor::ItCar:
    case MouseCursor::FBrNormCar:
    case MouseCursor::FBrItCar:
    case MouseCursor::HltNormCar:
    case MouseCursor::HltItCar:
    case MouseCursor::FntClrNormCar:
    case MouseCursor::FntClrItCar:
    case MouseCursor::SpotlightCaret: return Qt::IBeamCursor;
    case MouseCursor::Hand: return Qt::OpenHandCursor;
    case MouseCursor::Fist: return Qt::ClosedHandCursor;
    case MouseCursor::LinkHand: return Qt::PointingHandCursor;
    case MouseCursor::MoveTable: return Qt::SizeAllCursor;
    case MouseCursor::MagnGlass:
    case MouseCursor::FmtPick: return Qt::CrossCursor;
    default:
      // The wheel-scrolling cursors are tested as one run of values from WhlScl00 to WhlScl11Stat,
      // so their constants have to stay contiguous. MiddlePress uses the last of them.
      if (cursor >= MouseCursor::WhlScl00 && cursor <= MouseCursor::WhlScl11Stat) return Qt::SizeAllCursor;
      return Qt::ArrowCursor;
  }
}

// The form becomes the QObject parent, so Qt deletes the object together with the form and the
// caller must not keep the pointer beyond that.
TDocMouse* CreateDocMouse(TDocForm& form) { return new TDocMouse(form); }

TDocMouse::TDocMouse(TDocForm& form) : QObject(&form), FForm(form) {
  form.setMouseTracking(true);
  // The engine's stand-in knows no window; the windows' own answer takes its place.
  IDocWindowQueries*& queries = LineBreakingServices().Window;
  if (!queries || dynamic_cast<TNoColumnSelection*>(queries)) queries = &BlockSelectionQueries();
  FPanTimer.setInterval(20);
  // While the text scrolls under a still mouse, the move is replayed so that the selection or
  // the drop caret follows the text.
  FReplay.setInterval(50);
  connect(&FReplay, &QTimer::timeout, this, [this] {
    // The timer stops itself once scrolling has ended or no mouse flag is left, so a drag that
    // ended by another route does not go on receiving replayed moves.
    if (!FForm.AutoScrolling() || !Has(AllMouseFlags)) {
      FReplay.stop();
      return;
    }
    const QPoint screen = FForm.mapToGlobal(QPoint(FReplayPoint.X, FReplayPoint.Y));
    MouseMove(FReplayPoint, FReplayKeys, {screen.x(), screen.y()});
  });
  // The global cursor position is polled instead of waiting for move events: panning has to go on
  // while the mouse rests away from the origin. FPanOrigin is in screen coordinates too, so the
  // two can be subtracted.
  connect(&FPanTimer, &QTimer::timeout, this, [this] { PanTick(PointOf(QCursor::pos())); });
  FSpotlightRefresh.setSingleShot(true);
  FSpotlightRefresh.setInterval(SpotlightRefreshDelay);
  connect(&FSpotlightRefresh, &QTimer::timeout, this, [this] {
    // The timer fires later than the change that started it, when the document may be gone or the
    // spotlight hidden. Ready() has to come first because Doc() dereferences the form's pointer.
    if (!Ready() || !Doc().View().IsSpotlightShown()) return;
    Doc().View().InvalidateSpotlight(Doc().ViewHost());
    Doc().Repaint();
  });
  // From here on the form's events reach this object before the form handles them.
  form.installEventFilter(this);
}

TDocMouse::~TDocMouse() {
  FPanTimer.stop();
  FReplay.stop();
  FSpotlightRefresh.stop();
}

// Starting a single-shot timer that already runs restarts it, so a quick run of calls leads to one
// refresh, SpotlightRefreshDelay after the last call. OptionsExist() guards the Options() call
// after it.
void TDocMouse::MarkSpotlightRefresh() {
  if (Doc().View().IsSpotlightShown() && OptionsExist() && (Options().View.Spotlight & SpotlightSetting::CentreVertically) != 0)
    FSpotlightRefresh.start();
}

// Finds the header or footer field a box belongs to and the index of its page. Null means the box
// is in neither area or the area has no field; in the second case page has been written already,
// so callers test the result before they use page.
TField* TDocMouse::AreaOfBox(const TBox* box, int32_t& page) const {
  if (!box || !IsHeaderFooterBox(box) || !box->Page) return nullptr;
  TPage& at = *box->Page;
  page = at.PageIndex;
  // Whatever is not in the header area counts as footer, which holds because IsHeaderFooterBox has
  // already ruled out the body text.
  const bool header = box == at.HeaderArea || (at.HeaderArea && box->HasAncestor(at.HeaderArea));
  return header ? at.HeaderObject : at.FooterObject;
}

// Dereferences the form's pointer without a test. Handlers such as LeftPress, RightPress and
// PanTick ask Ready() before they call it.
TDoc& TDocMouse::Doc() const { return *FForm.Doc(); }
bool TDocMouse::Ready() const { return FForm.IsReady(); }

// Without a hook the window behaves as in normal mode, so the branches for grabbing, zooming and
// picking a format are not taken.
int32_t TDocMouse::Mode() const {
  const TDocMouseEnvironment& env = DocMouseEnvironment();
  return env.MouseMode ? env.MouseMode() : MouseModeKind::Normal;
}

void TDocMouse::BlockSelectionX(int32_t& x1, int32_t& x2) const {
  x1 = FBlock.StartX;
  x2 = FBlock.EndX;
}

// The mouse state lives in the form's flag word beside flags of other kinds; the mask keeps those
// out of the result.
uint32_t TDocMouse::Flags() const { return FForm.Flags() & AllMouseFlags; }
void TDocMouse::SetFlag(uint32_t flag, bool on) { FForm.SetFlag(flag, on); }

// Milliseconds cut to 31 bits, so the value wraps to 0 about every 24.9 days. LeftDoubleClick has
// to allow for a tick that is exactly 0.
uint32_t TDocMouse::Now() const { return uint32_t(QDateTime::currentMSecsSinceEpoch()) & 0x7FFFFFFF; }

void TDocMouse::ForgetColumn() {
  const TDocMouseEnvironment& env = DocMouseEnvironment();
  if (env.ForgetCaretColumn) env.ForgetCaretColumn(Doc());
}

void TDocMouse::Command(int32_t command) {
  const TDocMouseEnvironment& env = DocMouseEnvironment();
  if (env.ExecuteCommand) env.ExecuteCommand(command);
}

void TDocMouse::SetCursor(int32_t cursor) {
  // The program's own cursor number is kept because it cannot be recovered from the Qt shape:
  // IBeam and ItCar, for instance, both show as Qt::IBeamCursor.
  FCursor = cursor;
  FForm.setCursor(QCursor(Qt::CursorShape(CursorShapeOf(cursor))));
}

void TDocMouse::ClearCtrlTap() {
  // A click breaks a run of Ctrl taps.
  if (HotKeyManagerExists()) HotKeyManager().LastCtrlRelease = 0;
}

// Acts when the pointer crosses the border of the scroll-free zone. Moving about outside it while
// scrolling already runs updates just the replay point, so neither the scrolling nor the 50 ms
// timer is started afresh by each move.
void TDocMouse::AutoScrollCheck(TPoint point, bool draggingText) {
  const bool outside = OutsideScrollFreeZone(point, TDragSource::Document, {}, FForm.GetTextAreaRect());
  FReplayPoint = point;
  if (outside && !FForm.AutoScrolling()) {
    FForm.BeginAutoScroll(point, draggingText);
    FReplay.start();
  } else if (!outside && FForm.AutoScrolling()) {
    FForm.EndAutoScroll();
    FReplay.stop();
  }
}

// Places the caret with caret scrolling held off, so that the text does not shift under the
// pointer in the middle of a click. Callers that have just made a selection pass false for
// collapse, or the selection would close onto the caret.
void TDocMouse::CaretTo(TDocPos pos, bool collapse) {
  TDoc& doc = Doc();
  TPushedState noScroll(doc.State(), CaretState::NoCaretScroll);
  doc.LocatePosition(pos, false);
  doc.SetCaretPos(pos, collapse ? CaretFlag::CollapseSelection : 0);
}

void TDocMouse::Select(const TDocRange& range, int32_t flags) {
  // SetSelection takes the start as paragraph then offset, but the finish as offset then
  // paragraph; swapping the last two arguments would still compile.
  SetSelection(Doc(), range.Start.Par, range.Start.Offset, flags, range.Finish.Offset, range.Finish.Par);
}

// Starts a drag selection in the given unit. It resets FSelectState, so anything a caller wants to
// keep there, like the word in SelectWordAt, must be stored after this call. The anchor remains
// the caller's task.
void TDocMouse::StartSelecting(uint8_t unit) {
  FDragUnit = unit;
  FSelectState = {};
  FSelectState.WordUnit = unit == DragUnit::Words;
  SetFlag(MouseFlag::Selecting, true);
}

// Climbs from the box to its ancestors, since a hit usually lands on something nested inside the
// area. A box counts by its story or by being the header or footer area of its page; null gives
// false.
bool TDocMouse::IsHeaderFooterBox(const TBox* box) const {
  for (; box; box = box->Parent) {
    if (box->Story == Story::HeadersFooters) return true;
    if (box->Page && (box == box->Page->HeaderArea || box == box->Page->FooterArea)) return true;
  }
  return false;
}

bool TDocMouse::OnLink(const THitTestInfo& info) const {
  return info.HyperlinkField || (info.Field && HasHyperlinkSwitch(*info.Field));
}

void TDocMouse::CancelMode() {
  // These three are read before EndOperation, which clears the mouse flags and would make the
  // later decisions about the status text and the anchor come out wrong.
  const bool selecting = Has(MouseFlag::Selecting);
  const bool running = FForm.MouseStates() != 0 || FForm.RulerDragging();
  const bool dragged = Has(MouseFlag::DragStarted);
  FForm.CancelRulerDrags();
  EndOperation();
  // Whatever the operation told the status bar is over with it (a drag's text went already).
  if (const auto& show = DocMouseEnvironment().ShowStatusText; show && running && !dragged) show(u"");
  if (Ready()) {
    TDoc& doc = Doc();
    // A selection cut short keeps its anchor at the end of a range, where Shift goes on from.
    if (selecting) SnapAnchorToSelection(doc);
    // The next Ctrl drag starts a multi-selection of its own.
    doc.Fragment(0).Clear();
  }
  // The hook, when set, is expected to take care of the typing popups by itself; the list is
  // hidden directly just when there is no hook.
  const TDocMouseEnvironment& env = DocMouseEnvironment();
  if (env.HideTypingPopups) {
    env.HideTypingPopups();
  } else {
    HideZavuzAvevList();
  }
}

// Ends the running mouse operation without completing it. The order matters: what depends on a
// flag, such as the release sound, the end of a drag and the status text, comes before the call
// that clears all mouse flags.
void TDocMouse::EndOperation() {
  if (FButtonHeldAfterOutsideDrag) {
    FButtonHeldAfterOutsideDrag = false;
    FForm.releaseMouse();
  }
  const bool panning = Has(MouseFlag::Panning);
  // A hand grab lets go here, whether its release reached the window or not.
  if (Has(MouseFlag::HandGrab)) SoundEvents().PlayEvent(HandPanReleaseSound);
  if (Has(MouseFlag::Resizing | MouseFlag::TableDrag)) {
    // The flags go before EndDrag is called, so if that call leads back here the drag is not ended
    // a second time.
    SetFlag(MouseFlag::Resizing | MouseFlag::TableDrag, false);
    if (IDocMouseDrags* drags = DocMouseEnvironment().Drags) drags->EndDrag(FForm, false, 0);
  }
  FPanTimer.stop();
  FReplay.stop();
  if (Has(MouseFlag::DragStarted)) {
    const TDocMouseEnvironment& env = DocMouseEnvironment();
    if (env.ShowStatusText) env.ShowStatusText(u"");
  }
  FForm.CancelMouseModes();
  FForm.SetFlag(AllMouseFlags, false);
  // The pan mark is tied to the Panning flag, which is clear by now, so this repaint wipes the
  // mark off the window.
  if (panning) FForm.update();
}

// --- Presses ---

void TDocMouse::Press(QMouseEvent* event) {
  const TPoint point = PointOf(event->position());
  // buttons() holds each button that is down, while button() names the one that caused the event.
  // The keys come from the first and the switch runs on the second.
  const uint32_t keys = KeysOf(event->buttons(), event->modifiers());
  switch (event->button()) {
    case Qt::LeftButton:
      LeftPress(point, keys, (event->modifiers() & Qt::AltModifier) != 0, PointOf(event->globalPosition()));
      break;
    case Qt::RightButton:
      RightPress(point, keys, event->globalPosition().toPoint());
      break;
    case Qt::MiddleButton:
      MiddlePress(point);
      break;
    default:
      break;
  }
}

// Common start of left and right presses: it ends temporary states and takes the focus. It runs
// before the hit test, and caret scrolling is held off while the focus arrives, because a scroll
// here would put other text under the point that is tested next.
void TDocMouse::PressPrologue() {
  TDoc& doc = Doc();
  FSpotlightRefresh.stop();
  EndFragmentMarking(doc);
  if (const auto& close = DocMouseEnvironment().CloseBarPopups) close();
  if (const auto& forget = DocMouseEnvironment().ForgetFindPosition) forget(doc);
  if (doc.Highlighting().Step() != 0) doc.Highlighting().EndTemporaryHighlight();
  TPushedState noScroll(doc.State(), CaretState::NoCaretScroll);
  FForm.setFocus(Qt::MouseFocusReason);
}

// Records the grab point and the scroll position together, so the movement can be measured from a
// fixed start instead of adding up small steps. The matching release sound comes from
// EndOperation.
void TDocMouse::BeginHandGrab(TPoint screen) {
  FHandStart = screen;
  FHandScroll = Doc().View().ScrollOrigin();
  SetFlag(MouseFlag::HandGrab, true);
  SetCursor(MouseCursor::Fist);
  SoundEvents().PlayEvent(HandPanCaptureSound);
}

// The order of the branches decides what a click means: mouse modes first, then table handles,
// borders and selection zones, then text. The later branches compare keys for equality, so an
// extra modifier or held button sends the press to a different branch.
void TDocMouse::LeftPress(TPoint point, uint32_t keys, bool alt, TPoint screen) {
  ClearCtrlTap();
  if (!Ready()) return;
  TDoc& doc = Doc();
  GListItemsSelected = doc.HasState(SelectionState::SelectionMark);
  TPushedState pressing(doc.State(), MousePressState);
  PressPrologue();
  // LeftDoubleClick leaves the tick. It is consumed by this press whatever happens next, so a
  // fourth quick press does not count as a triple click again.
  const bool triple = IsTripleClick(FTripleClickTick, Now(), uint32_t(QApplication::doubleClickInterval()));
  FTripleClickTick = 0;

  const int32_t mode = Mode();
  if (mode == MouseModeKind::HandGrab) {
    BeginHandGrab(screen);
    return;
  }
  if (mode == MouseModeKind::Magnifier) {
    ZoomAt(point, true, keys);
    return;
  }
  THitTestInfo info;
  FForm.HitTest(point.X, point.Y, info, 0);
  if (mode == MouseModeKind::PickFormat) {
    // A hit takes the format and returns to normal mode. A press that misses the text leaves the
    // mode on, so the user can try again.
    if (Found(info)) {
      const TDocMouseEnvironment& env = DocMouseEnvironment();
      if (env.PickFormat) env.PickFormat(GetCharFormatAt(doc, info.Pos));
      Command(NormalModeCommand);
    }
    return;
  }

  if (info.OnTableMoveHandle || info.OnTableSizeHandle ||
      (info.CellBorder != CellBorderKind::None && info.TableEdgeTarget.Kind == TableEdgeKind::None)) {
    // The press ends here even when no drag begins, so a click on a handle or border does not move
    // the caret or lose the selection.
    IDocMouseDrags* drags = DocMouseEnvironment().Drags;
    if (drags && drags->BeginTableDrag(FForm, info, point, keys)) SetFlag(MouseFlag::TableDrag, true);
    return;
  }
  if (info.TableEdgeTarget.Kind != TableEdgeKind::None) {
    ApplyTableEdge(info);
    return;
  }
  // Limited to the bare left button; with Ctrl the same zones go to CtrlZonePress below. A false
  // result means that nothing was selected, and the press goes on as an ordinary one.
  if (keys == MouseKey::LButton && !alt && TableZonePress(info, keys, triple)) return;

  if (Found(info)) {
    // Alt starts a column block, but not while a header or footer is edited. Start and finish are
    // the same place and both x values are XInLine, so the block has no width until the mouse
    // moves.
    if (alt && keys == MouseKey::LButton && !doc.EditedHeaderFooter()) {
      CaretTo(info.Pos, true);
      FBlock = {};
      FBlock.Start = FBlock.Finish = {info.Pos.Par, info.Pos.Offset, info.Pos.Line};
      FBlock.StartX = FBlock.EndX = info.XInLine;
      SetFlag(MouseFlag::BlockSelect, true);
      ForgetColumn();
      return;
    }
    if (!IsModeColouring(mode)) SoundEvents().PlayEvent(ClickSound);
    const bool zone = info.InCellSelZone || info.InColumnSelZone || info.InRowSelZone;
    // A zone counts even inside the selection, because Ctrl there may take cells out again. List
    // labels and links are left out of this branch so that MarginPress and TextPress can treat
    // them.
    if (keys == (MouseKey::LButton | MouseKey::Control) && (!info.InSelection || zone) && !info.OnListLabel &&
        !OnLink(info)) {
      if (zone)
        CtrlZonePress(info, triple);
      else
        CtrlClick(info, point);
    } else if (keys == (MouseKey::LButton | MouseKey::Control) && triple && info.InSelection) {
      // By the third click the word chosen by the double click lies under the mouse, which is why
      // this branch requires InSelection. The whole paragraph is added to the kept ranges.
      Select(ParRange(doc, info.Pos.Par), SelectFlag::AddToMulti);
      StartSelecting(DragUnit::Paragraphs);
    } else if (keys == (MouseKey::LButton | MouseKey::Shift)) {
      // Extending is limited to the story the caret is in. A Shift click in another story changes
      // neither the selection nor the caret.
      const TDocRange story = GetCurrentStoryRange(doc);
      if (info.Pos.Par >= story.Start.Par && info.Pos.Par <= story.Finish.Par) {
        // Without a selection the anchor may be left over from earlier, so the extension has to
        // start at the caret.
        if (!HasSelection(doc)) doc.Anchor() = doc.Caret();
        TDocWordExtendQueries words(doc);
        const TDocPos caret = ExtendSelectionTo(doc, info.Pos, false, FSelectState, words);
        CaretTo(caret, false);
        FStoryRange = story;
        FAnchorPos = doc.Anchor();
        SetFlag(MouseFlag::Selecting, true);
      }
    } else if (keys == (MouseKey::LButton | MouseKey::Control) && info.InSelection && info.Box &&
               info.Box->IsCellSelected() && info.CellBox) {
      // Ctrl on a selected cell takes that cell out. With cells A, B and C selected, a click on B
      // leaves A and C, and the anchor moves to the start of the first remaining range. If nothing
      // remains, the anchor and caret go to the clicked place.
      TCompoundFragment cell;
      cell.GetRange(0) = static_cast<TCellBox*>(info.CellBox)->CellRange;
      doc.Selection().Subtract(cell);
      NormalizeSelectionAtCells(doc);
      UpdateCurrentFormat(doc);
      const TDocPos anchor = HasSelection(doc) ? doc.Selection().GetRange(0).Start : info.Pos;
      doc.Anchor() = anchor;
      CaretTo(anchor, false);
      FForm.Repaint();
    } else if (info.InLeftMargin) {
      MarginPress(info, keys, triple);
    } else {
      TextPress(info, keys, triple, point, screen);
    }
    ForgetColumn();
    return;
  }
  if (doc.EditedHeaderFooter()) {
    int32_t page = 0;
    TField* area = AreaOfBox(info.Box, page);
    // Another header or footer was clicked while one is edited: it is entered and the press is run
    // again to place the caret there. The comparison with the current area and page ends the
    // recursion, as the second run finds the clicked area already current.
    if (area && (area != doc.EditedHeaderFooter() || page != doc.EditedHeaderFooterPage())) {
      doc.EnterHeaderFooter(area, page);
      LeftPress(point, keys, alt, screen);
    }
  }
}

// Describes the new row or column in the document's pending edit and then performs the operation,
// whose own parameters are empty. The pending edit must therefore be complete before
// PerformOperation is called.
void TDocMouse::ApplyTableEdge(const THitTestInfo& info) {
  TDoc& doc = Doc();
  const TTableEdgeTarget& target = info.TableEdgeTarget;
  const TTableBox* table =
      info.TableBox && info.TableBox->Kind == BoxKind::Table ? static_cast<const TTableBox*>(info.TableBox) : nullptr;
  // The hit paragraph stands in when the hit has no table box. The range test below covers a hit
  // that carries no valid paragraph.
  const int32_t tablePar = table ? table->TableStartPar : info.Pos.Par;
  if (tablePar < 0 || tablePar >= doc.ParCount()) return;
  TPendingTableEdit& edit = doc.PendingTableEdit();
  edit = {};
  edit.Kind = target.Kind;
  edit.TablePar = tablePar;
  if (target.Kind == TableEdgeKind::InsertRow) {
    // The new row copies the row the marker belongs to: the one below the border, or the last.
    edit.ReferenceRow = target.Row ? target.Row : (table ? LastTableRowOf(*table) : nullptr);
    // Null means that no row follows. At the lower edge of a three-row table the third row is
    // copied and FollowingRow stays null.
    edit.FollowingRow = target.Row;
  } else {
    if (!CheckTableColumnLimit(doc, tablePar)) {
      // A refused column leaves an empty edit behind, so no half-filled one waits in the document.
      edit = {};
      return;
    }
    edit.X = target.ColumnEdge;
  }
  doc.PerformOperation(otApplyTableBorderEdit, TOperationParams{});
}

// Selects the cell, column or row whose zone was clicked and starts a drag in that unit. A triple
// click widens this: in a cell zone to the table, in a column or row zone to the whole text. True
// tells LeftPress that the press is used up.
bool TDocMouse::TableZonePress(const THitTestInfo& info, uint32_t, bool triple) {
  if (!info.CellBox || !(info.InCellSelZone || info.InColumnSelZone || info.InRowSelZone)) return false;
  TDoc& doc = Doc();
  TCellBox* cell = static_cast<TCellBox*>(info.CellBox);
  const int32_t par = cell->CellRange.Start.Par;
  if (triple && (info.InColumnSelZone || info.InRowSelZone)) {
    SelectAll(doc);
    doc.Anchor() = doc.Selection().GetRange(0).Start;
    CaretTo(doc.Anchor(), false);
    return true;
  }
  if (info.InColumnSelZone) {
    int32_t left = 0, right = 0;
    cell->GetCellEdges(left, right);
    TDocRange table;
    GetTableRange(doc, par, table);
    // The column is found by the left and right edges of the clicked cell, not by its number in
    // the row. If no cells are found, false lets the press continue as a normal click.
    TFragmentPtr cells = GetColumnCells(doc, table, UndefValue, UndefValue, left, right);
    if (!cells || cells->Count() == 0) return false;
    doc.Selection().Assign(*cells);
    // Fragment(0) holds the ranges kept for multi-selection. It is emptied because this press
    // replaces the selection, and a later Ctrl press must not bring old ranges back.
    doc.Fragment(0).Clear();
    NormalizeSelectionAtCells(doc);
    UpdateCurrentFormat(doc);
    FForm.Repaint();
    FDragUnit = DragUnit::Columns;
  } else if (info.InRowSelZone) {
    TDocRange row;
    GetRowRange(doc, par, row);
    Select(row, 0);
    FDragUnit = DragUnit::Rows;
  } else if (triple) {
    // No unit is set here, so the drag continues with the one already in FDragUnit; the double
    // click in a cell zone set it to Rows.
    TDocRange table;
    GetTableRange(doc, par, table);
    TPushedState cellBlocks(doc.State(), SelectionState::NoCellBlocks);
    Select(table, 0);
  } else {
    Select(cell->CellRange, 0);
    FDragUnit = DragUnit::Cells;
  }
  doc.Anchor() = doc.Selection().GetRange(0).Start;
  FAnchorCellBox = cell;
  CaretTo(doc.Anchor(), false);
  // Dragged on past the table, the selection goes on through the text of the same story.
  FStoryRange = GetCurrentStoryRange(doc);
  const uint8_t unit = FDragUnit;
  StartSelecting(unit);
  return true;
}

// Toggles a cell, row, column or table in the multi-selection. What was clicked is collected in
// added first and then compared with the selection: with rows 1 and 2 selected, Ctrl on row 2
// leaves row 1, while Ctrl on row 3 adds it.
void TDocMouse::CtrlZonePress(const THitTestInfo& info, bool triple) {
  if (!info.CellBox) return;
  TDoc& doc = Doc();
  TCellBox* cell = static_cast<TCellBox*>(info.CellBox);
  const int32_t par = cell->CellRange.Start.Par;
  KeepSelectionForMultiSelect(doc);
  TCompoundFragment added;
  uint8_t unit = FDragUnit;
  if (info.InColumnSelZone) {
    int32_t left = 0, right = 0;
    cell->GetCellEdges(left, right);
    TDocRange table;
    GetTableRange(doc, par, table);
    if (TFragmentPtr cells = GetColumnCells(doc, table, UndefValue, UndefValue, left, right)) added.Assign(*cells);
    unit = DragUnit::Columns;
  } else if (info.InRowSelZone) {
    GetRowRange(doc, par, added.GetRange(0));
    unit = DragUnit::Rows;
  } else if (triple) {
    GetTableRange(doc, par, added.GetRange(0));
  } else {
    added.GetRange(0) = cell->CellRange;
    unit = DragUnit::Cells;
  }
  TCompoundFragment& selection = doc.Selection();
  // A single range is looked up inside the existing ranges; a column can consist of several, which
  // must all be contained. Partly selected cells thus count as not covered and are added in full.
  const bool covered = added.Count() == 1 ? selection.IndexOfContaining(added.GetRange(0)) >= 0
                                          : selection.ContainsFragment(added);
  if (covered) {
    TCompoundFragment& base = doc.Fragment(0);
    // The cells are taken out of the kept ranges as well as the selection, or a following drag
    // that builds on the kept ranges would select them again.
    base.Subtract(added);
    selection.Assign(base);
    if (selection.Count() == 0) selection.Clear();
  } else {
    selection.AddRanges(added);
  }
  NormalizeSelectionAtCells(doc);
  UpdateCurrentFormat(doc);
  FForm.Repaint();
  FAnchorCellBox = cell;
  FDragUnit = unit;
  // Only an addition turns into a drag. After a removal the anchor stays where it was and moving
  // the mouse extends nothing.
  if (!covered) {
    doc.Anchor() = added.GetRange(0).Start;
    StartSelecting(unit);
  }
}

// With a selection present, Ctrl adds to it: a line from the margin, an object, or characters as
// the mouse drags. Without one it selects the whole text from the margin, opens an address in the
// text, or selects the sentence.
void TDocMouse::CtrlClick(const THitTestInfo& info, TPoint) {
  TDoc& doc = Doc();
  if (info.InLeftMargin) {
    if (HasSelection(doc)) {
      KeepSelectionForMultiSelect(doc);
      TDocBlockLines lines(doc);
      const int32_t start = lines.LineStart(info.Pos.Par, info.Pos.Line);
      TDocRange line;
      MakeDocRange(info.Pos.Par, start, info.Pos.Par, start + lines.LineLength(info.Pos.Par, info.Pos.Line), line);
      Select(line, SelectFlag::AddToMulti);
      doc.Anchor() = line.Start;
      FAnchorPos = line.Start;
      StartSelecting(DragUnit::Lines);
    } else {
      SelectAll(doc);
      // No drag follows here. CancelMode also empties the kept ranges, so the next Ctrl selection
      // starts from nothing.
      CancelMode();
    }
    return;
  }
  if (HasSelection(doc)) {
    if (info.OnObject) {
      KeepSelectionForMultiSelect(doc);
      TDocRange object;
      RangeFromPosLen(info.CharPos, 1, object);
      Select(object, SelectFlag::AddToMulti);
      return;
    }
    KeepSelectionForMultiSelect(doc);
    // The caret moves without collapsing, which keeps the existing ranges. The anchor is then read
    // back from the caret, so the new range starts out empty.
    CaretTo(info.Pos, false);
    doc.Anchor() = doc.Caret();
    FAnchorPos = info.Pos;
    FStoryRange = GetCurrentStoryRange(doc);
    StartSelecting(DragUnit::Chars);
    return;
  }
  if (info.OnUrl && info.UrlRange.Length > 0) {
    CaretTo(info.Pos, true);
    const std::string address = GetParText(doc, info.UrlRange.Pos.Par, info.UrlRange.Pos.Offset, info.UrlRange.Length);
    SoundEvents().PlayEvent(LinkClickSound);
    // The opener asks, reports and refuses by itself; relative names are the document's own.
    OpenHyperlink(address, doc.FileName().parent_path());
    return;
  }
  const TDocRange sentence = GetSentenceAt(doc, info.Pos);
  Select(sentence, 0);
  // The anchor goes to the start and the caret to the end of the sentence, so a drag onward
  // extends from its beginning.
  doc.Anchor() = sentence.Start;
  CaretTo(sentence.Finish, false);
  FStoryRange = GetCurrentStoryRange(doc);
  StartSelecting(DragUnit::Sentences);
}

// An ordinary text selection is left alone. The remembered flag is asked too because the mark
// itself may already have gone when the window took the focus.
void TDocMouse::LeaveListItemSelection() {
  TDoc& doc = Doc();
  if (!GListItemsSelected && !doc.HasState(SelectionState::SelectionMark)) return;
  ClearSelection(doc, 0);
  doc.SetState(SelectionState::SelectionMark, false);
}

void TDocMouse::MarginPress(const THitTestInfo& info, uint32_t keys, bool triple) {
  TDoc& doc = Doc();
  // On a list label the number of clicks widens the choice: one selects through Clicked, two
  // through SameLevel in DoubleClickAt, three through WholeList. Ctrl adds to list items that are
  // already selected, and no drag is started in these cases.
  if (info.OnListLabel && Mode() == MouseModeKind::Normal) {
    const bool ctrl = (keys & MouseKey::Control) != 0;
    const bool active = GListItemsSelected && HasSelection(doc);
    if (ctrl && !triple && active) {
      SelectListItems(doc, info.Pos, ListSelectMode::Clicked, info.Pos.Par, true);
    } else {
      LeaveListItemSelection();
      SelectListItems(doc, info.Pos, triple ? ListSelectMode::WholeList : ListSelectMode::Clicked, -1, false);
    }
    return;
  }
  if (triple) {
    SelectAll(doc);
    CaretTo(doc.Selection().GetRange(0).Start, false);
    return;
  }
  TDocBlockLines lines(doc);
  // A line is given by its start offset and length: with a start of 40 and a length of 25 the
  // range runs from 40 to 65. The caret goes to its end and the anchor to its start, ready for
  // dragging by lines.
  const int32_t start = lines.LineStart(info.Pos.Par, info.Pos.Line);
  TDocRange line;
  MakeDocRange(info.Pos.Par, start, info.Pos.Par, start + lines.LineLength(info.Pos.Par, info.Pos.Line), line);
  Select(line, 0);
  doc.Anchor() = line.Start;
  FAnchorPos = line.Start;
  CaretTo(line.Finish, false);
  FStoryRange = GetCurrentStoryRange(doc);
  StartSelecting(DragUnit::Lines);
}

void TDocMouse::TextPress(const THitTestInfo& info, uint32_t keys, bool triple, TPoint point, TPoint screen) {
  TDoc& doc = Doc();
  if (!HasSelection(doc) && OnLink(info)) {
    // The link is not opened yet. The press is remembered with its window point and then goes on
    // placing the caret as usual.
    SetFlag(MouseFlag::LinkClick, true);
    FLinkClickPoint = point;
  }
  FStoryRange = GetCurrentStoryRange(doc);
  if (info.InSelection) {
    if (triple) {
      const TDocRange par = ParRange(doc, info.Pos.Par);
      Select(par, 0);
      doc.Anchor() = par.Start;
      FAnchorPos = par.Start;
      CaretTo(par.Finish, false);
      StartSelecting(DragUnit::Paragraphs);
      return;
    }
    if (info.OnObject && info.ObjHandle != ObjHandle::None) {
      IDocMouseDrags* drags = DocMouseEnvironment().Drags;
      // The press is used up even when no resizing begins, so clicking a handle does not deselect
      // the object.
      if (drags && drags->BeginResize(FForm, info, point)) SetFlag(MouseFlag::Resizing, true);
      return;
    }
    // A press inside the selection may be the start of a text drag, so the selection must survive
    // it. Several ranges can be dragged even with the option off. Without Ctrl the collapse is put
    // off through CollapseOnUp; with Ctrl the drag is marked as a copy.
    if (EditOption(DragDropOption) || doc.Selection().Count() > 1) {
      SetFlag(MouseFlag::DragPending, true);
      // Kept in screen coordinates, unlike FLinkClickPoint, which is in window coordinates; a
      // distance has to be measured against the matching kind.
      FDragStartPoint = screen;
      SetFlag(MouseFlag::DragStarted, false);
      if (keys & MouseKey::Control)
        SetFlag(MouseFlag::DragCopy, true);
      else
        SetFlag(MouseFlag::CollapseOnUp, true);
      CaretTo(info.Pos, false);
    } else {
      CaretTo(info.Pos, true);
    }
    return;
  }
  // An object is one character at CharPos. It is selected and scrolled into view, but no drag
  // starts with this press: a second press, now inside the selection, can do that.
  if (info.OnObject) {
    TDocRange object;
    RangeFromPosLen(info.CharPos, 1, object);
    Select(object, 0);
    int32_t x = 0, y = 0;
    doc.CalcScrollToRect(info.ObjRect, ScrollMode::Plain, x, y, false);
    doc.View().ScrollTo(doc.ViewHost(), {x, y});
    CaretTo(doc.Anchor(), false);
    return;
  }
  CaretTo(info.Pos, true);
  doc.Anchor() = doc.Caret();
  FAnchorPos = info.Pos;
  StartSelecting(DragUnit::Chars);
}

void TDocMouse::DoubleClick(QMouseEvent* event) {
  const TPoint point = PointOf(event->position());
  const uint32_t keys = KeysOf(event->buttons(), event->modifiers());
  if (event->button() == Qt::LeftButton) {
    LeftDoubleClick(point, keys);
  } else if (event->button() == Qt::RightButton) {
    if (Ready() && Mode() == MouseModeKind::Magnifier) ZoomAt(point, false, keys);
  } else {
    // Qt sends a double-click event in place of the second press, so for the other buttons it is
    // handled as a press; otherwise a quick second middle click would be lost.
    Press(event);
  }
}

void TDocMouse::LeftDoubleClick(TPoint point, uint32_t keys) {
  if (!Ready()) return;
  const int32_t mode = Mode();
  if (mode == MouseModeKind::Magnifier) {
    ZoomAt(point, true, keys);
  } else if (mode != MouseModeKind::HandGrab && mode != MouseModeKind::PickFormat) {
    THitTestInfo info;
    FForm.HitTest(point.X, point.Y, info, 0);
    if (!IsModeColouring(mode)) SoundEvents().PlayEvent(DoubleClickSound);
    DoubleClickAt(info, point, keys);
  }
  FTripleClickTick = Now();
  // Zero is what LeftPress writes when no triple click is due, so a clock value of 0 is moved to
  // 1.
  if (FTripleClickTick == 0) FTripleClickTick = 1;
  FTripleClickMoves = 3;
}

// Borders come first, then changes between text and header or footer, then the page background,
// and selecting comes last. Ctrl adds the row, table, paragraph or word to the ranges already
// selected.
void TDocMouse::DoubleClickAt(const THitTestInfo& info, TPoint point, uint32_t keys) {
  TDoc& doc = Doc();
  const bool ctrl = (keys & MouseKey::Control) != 0;
  if (info.CellBorder != CellBorderKind::None) return;
  if (info.TableEdgeTarget.Kind != TableEdgeKind::None) {
    ApplyTableEdge(info);
    return;
  }
  if (info.Box && IsHeaderFooterBox(info.Box) && !doc.EditedHeaderFooter()) {
    TPage* page = info.Box->Page;
    if (page) {
      const bool header = info.Box == page->HeaderArea || (page->HeaderArea && info.Box->HasAncestor(page->HeaderArea));
      TField* area = header ? page->HeaderObject : page->FooterObject;
      if (area) doc.ToggleHeaderFooterMode(area, page->PageIndex, nullptr);
    }
    return;
  }
  if (info.Box && !IsHeaderFooterBox(info.Box) && doc.EditedHeaderFooter()) {
    THitTestInfo text;
    // The place is tested again in the text and notes, because the caret has to land there once
    // header editing ends. If no text is found, editing goes on.
    FForm.HitTest(point.X, point.Y, text, StorySet::TextAndNotes);
    if (Found(text)) doc.ToggleHeaderFooterMode(nullptr, 0, &text.Pos);
    return;
  }
  if (!info.Box) {
    if (doc.View().ViewMode() == ViewModes::PrintLayout)
      Command(info.InPageGap ? HideShowWhiteSpaceCommand : PageSettingsCommand);
    ForgetColumn();
    return;
  }
  if (!Found(info)) return;
  FStoryRange = GetCurrentStoryRange(doc);
  if (info.InCellSelZone && info.CellBox) {
    // The current ranges must be kept before Select adds the new one to them.
    if (ctrl) KeepSelectionForMultiSelect(doc);
    TDocRange row;
    GetRowRange(doc, info.CellBox ? static_cast<TCellBox*>(info.CellBox)->CellRange.Start.Par : info.Pos.Par, row);
    Select(row, ctrl ? SelectFlag::AddToMulti : 0);
    doc.Anchor() = row.Start;
    FAnchorCellBox = info.CellBox;
    StartSelecting(DragUnit::Rows);
  } else if ((info.InColumnSelZone || info.InRowSelZone) && info.CellBox) {
    if (ctrl) KeepSelectionForMultiSelect(doc);
    TDocRange table;
    GetTableRange(doc, static_cast<TCellBox*>(info.CellBox)->CellRange.Start.Par, table);
    TPushedState cellBlocks(doc.State(), SelectionState::NoCellBlocks);
    Select(table, ctrl ? SelectFlag::AddToMulti : 0);
    doc.Anchor() = table.Start;
  } else if (info.InLeftMargin) {
    if (info.OnListLabel && Mode() == MouseModeKind::Normal) {
      LeaveListItemSelection();
      SelectListItems(doc, info.Pos, ListSelectMode::SameLevel, -1, false);
    } else {
      if (ctrl) KeepSelectionForMultiSelect(doc);
      const TDocRange par = ParRange(doc, info.Pos.Par);
      Select(par, ctrl ? SelectFlag::AddToMulti : 0);
      doc.Anchor() = par.Start;
      FAnchorPos = par.Start;
      CaretTo(par.Finish, false);
      StartSelecting(DragUnit::Paragraphs);
    }
  } else if (info.OnObject) {
    TDocRange range;
    RangeFromPosLen(info.CharPos, 1, range);
    const TCompoundFragment& selection = doc.Selection();
    // The first click of the pair has normally selected the object already; it is selected again
    // just when the selection is something else.
    if (selection.Count() != 1 || !SameRange(selection.GetRange(0), range)) {
      CaretTo(info.Pos, true);
      Select(range, 0);
    }
    // The question is put to the selection, not to the hit, so the object has to be selected
    // before this line.
    const bool line = GetSelectedObjects(doc, nullptr, nullptr, SelectedObjects::HorizontalLines) > 0;
    Command(line ? LineFormatCommand : PictureFormatCommand);
  } else if (info.Field && info.Field->Type == FieldType::Symbol && !info.NoteRefField && !info.NoteTextField &&
             !ctrl) {
    EditSymbolField(*info.Field);
  } else {
    SelectWordAt(info, ctrl);
  }
  ForgetColumn();
}

// Works out the font and character code of a symbol field, selects the field and hands both to the
// EditSymbol hook. A field whose range cannot be found is left alone.
void TDocMouse::EditSymbolField(TField& field) {
  TDoc& doc = Doc();
  TDocRange range;
  if (!doc.FieldIndex().GetFieldRange(field, range)) return;
  const TSymbolInstruction symbol = ParseSymbolInstruction(field.Instruction);
  bool installed = false;
  bool symbolSet = false;
  const auto sameName = [](const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             // tolower is undefined for negative values other than EOF, and char may be signed,
             // hence the casts.
             return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
  };
  for (const TFontFaceInfo& face : SystemFonts().EnumerateFaces()) {
    if (!sameName(face.Name, symbol.Font)) continue;
    installed = true;
    if (face.Charset == CharsetSymbol) symbolSet = true;
  }
  // Codes below 256 are moved to the range starting at 0xF000 when the font has a symbol charset:
  // 183 becomes 61623, which is 0xF0B7. Larger codes and those of other fonts stay as they are.
  const int32_t code = symbol.Code < 256 && symbolSet ? symbol.Code + 0xF000 : symbol.Code;
  // A font that is not installed is replaced by Symbol. No symbol charset was found in that case,
  // so the code has not been shifted.
  const std::string font = installed ? symbol.Font : "Symbol";
  Select(range, 0);
  const TDocMouseEnvironment& env = DocMouseEnvironment();
  if (env.EditSymbol) env.EditSymbol(std::u16string(font.begin(), font.end()), code);
}

void TDocMouse::SelectWordAt(const THitTestInfo& info, bool ctrl) {
  TDoc& doc = Doc();
  if (!ctrl && (info.NoteRefField || info.NoteTextField)) {
    // A note's mark leads to its other end instead of selecting.
    TField* target = nullptr;
    if (info.NoteRefField) {
      target = info.NoteRefField->NoteRef;
    } else if (info.NoteTextField) {
      target = info.NoteTextField->NoteRef;
    }
    TDocRange range;
    if (target && doc.FieldIndex().GetFieldRange(*target, range)) {
      CaretTo(range.Start, true);
      doc.ScrollToCaret(ScrollMode::HalfWindow);
    }
    FTripleClickTick = 0;
    return;
  }
  const TSpellRange word = GetWordAt(doc, info.Pos);
  TDocRange range;
  // The word found may not hold the character under the mouse. If it starts at 10 with length 5 it
  // covers 10 to 14; a character at 15 is outside and is selected alone. Where there is no such
  // character, the word is taken.
  const int32_t left = info.CharLeftPos.Offset;
  const bool inWord = info.CharLeftPos.Par == NoCharLeftPos ||
                      (info.CharLeftPos.Par == word.Pos.Par && left >= word.Pos.Offset &&
                       left < word.Pos.Offset + word.Length);
  if (inWord || word.Length == 0) {
    MakeDocRange(word.Pos.Par, word.Pos.Offset, word.Pos.Par, word.Pos.Offset + word.Length, range);
    if (word.Length == 0 && info.CharLeftPos.Par != NoCharLeftPos)
      RangeFromPosLen(info.CharLeftPos, 1, range);
  } else {
    RangeFromPosLen(info.CharLeftPos, 1, range);
  }
  if (ctrl) KeepSelectionForMultiSelect(doc);
  Select(range, ctrl ? SelectFlag::AddToMulti : 0);
  doc.Anchor() = range.Start;
  CaretTo(range.Finish, false);
  StartSelecting(DragUnit::Words);
  // Stored after StartSelecting, which has just cleared FSelectState.
  FSelectState.KeptWord = range;
}

void TDocMouse::RightPress(TPoint point, uint32_t keys, QPoint global) {
  if (!Ready()) return;
  TDoc& doc = Doc();
  const int32_t mode = Mode();
  const TDocMouseEnvironment& env = DocMouseEnvironment();
  ClearCtrlTap();
  // Every right press, the zooming and mode-ending ones too, ends what the keyboard was doing.
  TPushedState pressing(doc.State(), MousePressState);
  PressPrologue();
  if (ICaretFollowers* followers = CaretFollowers()) followers->CheckPendingMisspelling(doc, HasSelection(doc));
  if (mode == MouseModeKind::Magnifier) {
    ZoomAt(point, false, keys);
    return;
  }
  if (mode == MouseModeKind::PickFormat) {
    Command(NormalModeCommand);
    return;
  }
  // The preview has no text to act on: either button grabs the pages.
  if (mode == MouseModeKind::HandGrab && doc.View().PrintPreview()) {
    BeginHandGrab({global.x(), global.y()});
    return;
  }
  // Running operations end before the hit test, so the menu is built from a settled state.
  CancelMode();
  if (mode == MouseModeKind::HandGrab) Command(NormalModeCommand);

  // Moving the caret, selecting or entering another area can change what lies under the point, so
  // those steps test it again. Three passes are the limit: if the state has still not settled, no
  // menu appears.
  for (int32_t again = 0; again < 3; ++again) {
    THitTestInfo info;
    FForm.HitTest(point.X, point.Y, info, 0);
    if (!Found(info) || doc.IsParInactive(info.Pos.Par)) {
      // A right click on another header or footer area while one is edited switches to it first.
      int32_t page = 0;
      TField* area = doc.EditedHeaderFooter() ? AreaOfBox(info.Box, page) : nullptr;
      if (!area || (area == doc.EditedHeaderFooter() && page == doc.EditedHeaderFooterPage())) return;
      doc.EnterHeaderFooter(area, page);
      continue;
    }
    TDocPos context = info.Pos;
    if (info.Field && info.Field->Type != FieldType::Symbol) {
      // A field outside the selection gets the caret and the selection collapses; with the click
      // inside the selection, the selection is kept.
      if (HasSelection(doc) && !IsInSelection(doc, info.CharPos)) {
        CaretTo(info.CharPos, true);
        continue;
      }
      // The field's menu acts on the fields at the caret: it has to stand in the clicked one.
      if (!SamePos(doc.Caret(), info.CharPos)) {
        CaretTo(info.CharPos, false);
        // Another pass is worthwhile only if the caret really arrived. Otherwise the next one
        // would fail in the same way, so the menu is built from what there is.
        if (SamePos(doc.Caret(), info.CharPos)) continue;
      }
      context = info.CharPos;
    }
    uint16_t parts = ContextPart::Clipboard;
    const TFieldsAtSelection& fields =
        doc.FieldIndex().CollectFieldsAtSelection(info.Field ? info.Field->Type : AnyFieldType);
    if (info.Field && !fields.OfRequestedType.empty()) parts |= ContextPart::Field;
    if (!fields.Hyperlinks.empty()) parts |= ContextPart::Hyperlink;
    if (!fields.Tocs.empty()) parts |= ContextPart::Toc;
    if (!fields.Indexes.empty()) parts |= ContextPart::Index;
    parts |= NotePartBits(!fields.Footnotes.empty(), !fields.Endnotes.empty());

    if (info.InSelection) {
      if (info.OnObject && GetSelectedObjects(doc, nullptr, nullptr, SelectedObjects::Objects) > 0) {
        parts |= ContextPart::Object;
      } else if (info.OnObject && GetSelectedObjects(doc, nullptr, nullptr, SelectedObjects::HorizontalLines) > 0) {
        parts |= ContextPart::HorizontalLine;
      } else if (env.ShowSpellingMenu && env.ShowSpellingMenu(doc, global)) {
        return;
      } else {
        parts |= ContextPart::TextFormat;
      }
    } else if (info.OnObject) {
      TDocRange object;
      RangeFromPosLen(info.CharPos, 1, object);
      const TCompoundFragment& selection = doc.Selection();
      if (selection.Count() != 1 || !SameRange(selection.GetRange(0), object) || !SamePos(doc.Anchor(), doc.Caret())) {
        Select(object, 0);
        // Retried on the first pass alone. The anchor and caret may still differ afterwards, and
        // without this limit the loop could run out before a menu is shown.
        if (again == 0) continue;
      }
      parts |= GetSelectedObjects(doc, nullptr, nullptr, SelectedObjects::HorizontalLines) > 0
                   ? ContextPart::HorizontalLine
                   : ContextPart::Object;
    } else {
      if (HasSelection(doc) || !SamePos(doc.Caret(), context)) {
        CaretTo(context, true);
        // As with objects, one repeat is allowed, and just when the caret reached the clicked
        // place.
        if (SamePos(doc.Caret(), context) && again == 0) continue;
      }
      if (!doc.View().PrintPreview() && env.ShowSpellingMenu && env.ShowSpellingMenu(doc, global)) return;
      parts |= ContextPart::TextFormat;
    }
    const int32_t first = GetSelectionStartPar(doc);
    if (first >= 0 && first < doc.ParCount()) {
      const TPar& par = doc.Par(first);
      if (const TAutoList* list = doc.ListOfPar(par)) {
        // A list with one level in use counts as level 0 whatever the paragraph stores. Otherwise
        // the stored level is held within 0 to 8, so 12 would be read as 8.
        const int32_t level = list->LevelsInUse() == 1 ? 0 : std::clamp(par.Format()[ParValue::ListLevel], 0, 8);
        parts |= list->IsBulletLevel(level) ? ContextPart::BulletList : ContextPart::NumberedList;
      }
    }
    if (IsCurrentParInTable(doc) && IsSelectionInOneTable(doc)) parts |= ContextPart::Table;
    if (!HasSelection(doc)) FForm.ShowCaretIfMarked();
    if (env.ShowContextMenu) env.ShowContextMenu(ContextMenuParts(parts), global);
    return;
  }
}

// Does nothing, and plays no sound, without the zoom hook. The calculation is left to
// MakeZoomAtPoint, which gets a way to ask for the page at a document point.
void TDocMouse::ZoomAt(TPoint point, bool zoomIn, uint32_t keys) {
  const TDocMouseEnvironment& env = DocMouseEnvironment();
  if (!env.ZoomAtPoint) return;
  TDoc& doc = Doc();
  const auto pageAt = [&](TPoint docPoint, TPoint& origin) {
    THitTestInfo info;
    FForm.HitTestDocPoint(docPoint, info);
    // Outside the pages the answer is UndefValue and origin stays untouched, so origin counts only
    // with a valid page number.
    if (info.Pos.Page < 0 || info.Pos.Page >= doc.PageCount()) return int32_t(UndefValue);
    const TRect page = doc.ViewHost().PageRect(info.Pos.Page);
    origin = {page.Left, page.Top};
    return info.Pos.Page;
  };
  env.ZoomAtPoint(FForm, MakeZoomAtPoint(point, FForm.GetTextAreaRect(), doc.View().ScrollOrigin(), zoomIn, keys, pageAt));
  SoundEvents().PlayEvent(zoomIn ? ZoomInSound : ZoomOutSound);
}

void TDocMouse::MiddlePress(TPoint point) {
  ClearCtrlTap();
  if (!Ready()) return;
  // Has to come before Panning is set, because it clears all mouse flags.
  CancelMode();
  FForm.setFocus(Qt::MouseFocusReason);
  SetFlag(MouseFlag::Panning, true);
  // Kept in screen coordinates to match the cursor position the pan timer passes on; PanMark turns
  // it back into window coordinates for painting.
  FPanOrigin = PointOf(QPointF(FForm.mapToGlobal(QPoint(point.X, point.Y))));
  SetCursor(MouseCursor::WhlScl11Stat);
  FPanTimer.start();
  QRect mark;
  if (PanMark(mark)) FForm.update(mark);
}

bool TDocMouse::PanMark(QRect& square) const {
  if (!Has(MouseFlag::Panning)) return false;
  const QPoint at = FForm.mapFromGlobal(QPoint(FPanOrigin.X, FPanOrigin.Y));
  // With the press at 100 the square starts at 85 and, being 32 wide, covers the pixels 85 to 116.
  square = QRect(at.x() - PanMarkSize / 2 + 1, at.y() - PanMarkSize / 2 + 1, PanMarkSize, PanMarkSize);
  return true;
}

void TDocMouse::PanTick(TPoint screen) {
  if (!Has(MouseFlag::Panning) || !Ready()) return;
  TDoc& doc = Doc();
  const TPoint origin = doc.View().ScrollOrigin();
  // The step grows out of the distance between pointer and origin, so the text keeps scrolling
  // while the mouse is held still away from the mark. Each axis is worked out by itself.
  TPoint target{origin.X + PanningStep(screen.X - FPanOrigin.X), origin.Y + PanningStep(screen.Y - FPanOrigin.Y)};
  doc.View().ClampScrollPos(doc.ViewHost(), target);
  // The comparison follows the clamping, so at the edge of the document, where the target falls
  // back to the present position, no scroll is issued.
  if (target != origin) doc.View().ScrollTo(doc.ViewHost(), target);
}

}  // namespace tessarin
