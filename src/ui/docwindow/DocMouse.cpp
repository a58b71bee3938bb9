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
#include "ui/docwindow/DocWindowServices.h"
#include "ui/docwindow/TDocForm.h"

namespace tessarin {

namespace {

// Edit option bits the mouse reads.
constexpr uint32_t DragDropOption = 0x1;
constexpr uint32_t SelectWholeWords = 0x10;
constexpr uint32_t SmartCutPaste = 0x20;
constexpr uint32_t CtrlClickFollowsLinks = 0x8000;

// Commands and sounds.
constexpr int32_t NormalModeCommand = 700;
constexpr int32_t OpenAddressCommand = 202500;
constexpr int32_t HideShowWhiteSpaceCommand = 8110;
constexpr int32_t PageSettingsCommand = 260;
constexpr int32_t PictureFormatCommand = 15000;
constexpr int32_t LineFormatCommand = 15110;
constexpr int32_t FormatBrushApplyCommand = 15550;
constexpr int32_t HighlightCommand = 12500;
constexpr int32_t FontColorCommand = 12520;
constexpr int32_t ZoomInCommand = 6196;
constexpr int32_t ZoomOutCommand = 6195;
constexpr int32_t ClickSound = 13000;
constexpr int32_t DoubleClickSound = 13100;
constexpr int32_t LinkClickSound = 10140;
constexpr int32_t DropSound = 10020;
// The kinds the next operation is named after in the two colouring modes.
constexpr uint8_t HighlightKind = 11;
constexpr uint8_t FontColorKind = 12;
// The document states pushed around a press and a focus change.
constexpr uint8_t MousePressState = 9;

// Every mouse flag the window keeps for a press.
constexpr uint32_t AllMouseFlags = 0x0000FFFF;

bool EditOption(uint32_t bit) { return OptionsExist() && (Options().Edit.Flags & bit) != 0; }

uint32_t KeysOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  uint32_t keys = 0;
  if (buttons & Qt::LeftButton) keys |= MouseKey::LButton;
  if (buttons & Qt::RightButton) keys |= MouseKey::RButton;
  if (buttons & Qt::MiddleButton) keys |= MouseKey::MButton;
  if (modifiers & Qt::ShiftModifier) keys |= MouseKey::Shift;
  if (modifiers & Qt::ControlModifier) keys |= MouseKey::Control;
  return keys;
}

TPoint PointOf(const QPointF& point) { return {int32_t(point.x()), int32_t(point.y())}; }

bool Found(const THitTestInfo& info) { return info.Pos.Par != NoHitPar; }

TDocRange ParRange(TDoc& doc, int32_t par) {
  TDocRange range;
  MakeDocRange(par, 0, par, doc.Par(par).Length(), range);
  return range;
}

bool IsModeColouring(int32_t mode) {
  return mode == MouseModeKind::FormatBrush || mode == MouseModeKind::Highlight || mode == MouseModeKind::FontColor;
}

// The x positions of a column block come from the window whose mouse drags it.
class TBlockSelectionQueries final : public IDocWindowQueries {
public:
  void BlockSelectionX(TDoc& doc, int32_t& x1, int32_t& x2) override {
    x1 = x2 = 0;
    if (TDocForm* form = DocFormOf(doc)) form->Mouse().BlockSelectionX(x1, x2);
  }
};

TBlockSelectionQueries& BlockSelectionQueries() {
  static TBlockSelectionQueries queries;
  return queries;
}

}  // namespace

TDocMouseEnvironment& DocMouseEnvironment() {
  static TDocMouseEnvironment environment;
  return environment;
}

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
      if (cursor >= MouseCursor::WhlScl00 && cursor <= MouseCursor::WhlScl11Stat) return Qt::SizeAllCursor;
      return Qt::ArrowCursor;
  }
}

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
    if (!FForm.AutoScrolling() || !Has(AllMouseFlags)) {
      FReplay.stop();
      return;
    }
    const QPoint screen = FForm.mapToGlobal(QPoint(FReplayPoint.X, FReplayPoint.Y));
    MouseMove(FReplayPoint, FReplayKeys, {screen.x(), screen.y()});
  });
  connect(&FPanTimer, &QTimer::timeout, this, [this] { PanTick(PointOf(QCursor::pos())); });
  form.installEventFilter(this);
}

TDocMouse::~TDocMouse() {
  FPanTimer.stop();
  FReplay.stop();
}

TDoc& TDocMouse::Doc() const { return *FForm.Doc(); }
bool TDocMouse::Ready() const { return FForm.IsReady(); }

int32_t TDocMouse::Mode() const {
  const TDocMouseEnvironment& env = DocMouseEnvironment();
  return env.MouseMode ? env.MouseMode() : MouseModeKind::Normal;
}

void TDocMouse::BlockSelectionX(int32_t& x1, int32_t& x2) const {
  x1 = FBlock.StartX;
  x2 = FBlock.EndX;
}

uint32_t TDocMouse::Flags() const { return FForm.Flags() & AllMouseFlags; }
void TDocMouse::SetFlag(uint32_t flag, bool on) { FForm.SetFlag(flag, on); }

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
  FCursor = cursor;
  FForm.setCursor(QCursor(Qt::CursorShape(CursorShapeOf(cursor))));
}

void TDocMouse::ClearCtrlTap() {
  // A click breaks a run of Ctrl taps.
  if (HotKeyManagerExists()) HotKeyManager().LastCtrlRelease = 0;
}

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

void TDocMouse::CaretTo(TDocPos pos, bool collapse) {
  TDoc& doc = Doc();
  TPushedState noScroll(doc.State(), CaretState::NoCaretScroll);
  doc.LocatePosition(pos, false);
  doc.SetCaretPos(pos, collapse ? CaretFlag::CollapseSelection : 0);
}

void TDocMouse::Select(const TDocRange& range, int32_t flags) {
  SetSelection(Doc(), range.Start.Par, range.Start.Offset, flags, range.Finish.Offset, range.Finish.Par);
}

void TDocMouse::StartSelecting(uint8_t unit) {
  FDragUnit = unit;
  FSelectState = {};
  FSelectState.WordUnit = unit == DragUnit::Words;
  SetFlag(MouseFlag::Selecting, true);
}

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
  const bool panning = Has(MouseFlag::Panning);
  if (Has(MouseFlag::Resizing | MouseFlag::TableDrag)) {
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
  if (panning) FForm.update();
}

// --- Presses ---

void TDocMouse::Press(QMouseEvent* event) {
  const TPoint point = PointOf(event->position());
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

void TDocMouse::PressPrologue() {
  TDoc& doc = Doc();
  EndFragmentMarking(doc);
  if (doc.Highlighting().Step() != 0) doc.Highlighting().EndTemporaryHighlight();
  TPushedState noScroll(doc.State(), CaretState::NoCaretScroll);
  FForm.setFocus(Qt::MouseFocusReason);
}

void TDocMouse::LeftPress(TPoint point, uint32_t keys, bool alt, TPoint screen) {
  ClearCtrlTap();
  if (!Ready()) return;
  TDoc& doc = Doc();
  TPushedState pressing(doc.State(), MousePressState);
  PressPrologue();
  const bool triple = IsTripleClick(FTripleClickTick, Now(), uint32_t(QApplication::doubleClickInterval()));
  FTripleClickTick = 0;

  const int32_t mode = Mode();
  if (mode == MouseModeKind::HandGrab) {
    FHandStart = screen;
    FHandScroll = doc.View().ScrollOrigin();
    SetFlag(MouseFlag::HandGrab, true);
    SetCursor(MouseCursor::Fist);
    SoundEvents().PlayEvent(HandPanCaptureSound);
    return;
  }
  if (mode == MouseModeKind::Magnifier) {
    const TDocMouseEnvironment& env = DocMouseEnvironment();
    if (env.ZoomAtPoint)
      env.ZoomAtPoint(MakeZoomAtPoint(point, FForm.GetTextAreaRect(), doc.View().ScrollOrigin(), true, keys, {}));
    return;
  }
  THitTestInfo info;
  FForm.HitTest(point.X, point.Y, info, 0);
  if (mode == MouseModeKind::PickFormat) {
    if (Found(info)) {
      const TDocMouseEnvironment& env = DocMouseEnvironment();
      if (env.PickFormat) env.PickFormat(GetCharFormatAt(doc, info.Pos));
      Command(NormalModeCommand);
    }
    return;
  }

  if (info.OnTableMoveHandle || info.OnTableSizeHandle ||
      (info.CellBorder != CellBorderKind::None && info.TableEdgeTarget.Kind == TableEdgeKind::None)) {
    IDocMouseDrags* drags = DocMouseEnvironment().Drags;
    if (drags && drags->BeginTableDrag(FForm, info, point, keys)) SetFlag(MouseFlag::TableDrag, true);
    return;
  }
  if (info.TableEdgeTarget.Kind != TableEdgeKind::None) {
    ApplyTableEdge(info);
    return;
  }
  if (keys == MouseKey::LButton && !alt && TableZonePress(info, keys, triple)) return;

  if (Found(info)) {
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
    if (keys == (MouseKey::LButton | MouseKey::Control) && (!info.InSelection || zone) && !info.OnListLabel &&
        !OnLink(info)) {
      if (zone)
        CtrlZonePress(info, triple);
      else
        CtrlClick(info, point);
    } else if (keys == (MouseKey::LButton | MouseKey::Control) && triple && info.InSelection) {
      Select(ParRange(doc, info.Pos.Par), SelectFlag::AddToMulti);
      StartSelecting(DragUnit::Paragraphs);
    } else if (keys == (MouseKey::LButton | MouseKey::Shift)) {
      const TDocRange story = GetCurrentStoryRange(doc);
      if (info.Pos.Par >= story.Start.Par && info.Pos.Par <= story.Finish.Par) {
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
  if (info.Box && IsHeaderFooterBox(info.Box) && doc.EditedHeaderFooter()) {
    TPage* page = info.Box->Page;
    if (page) {
      const bool header = info.Box == page->HeaderArea || (page->HeaderArea && info.Box->HasAncestor(page->HeaderArea));
      TField* area = header ? page->HeaderObject : page->FooterObject;
      if (area && area != doc.EditedHeaderFooter()) {
        doc.EnterHeaderFooter(area, page->PageIndex);
        LeftPress(point, keys, alt, screen);
      }
    }
  }
}

void TDocMouse::ApplyTableEdge(const THitTestInfo& info) {
  TDoc& doc = Doc();
  const TTableEdgeTarget& target = info.TableEdgeTarget;
  const TTableBox* table =
      info.TableBox && info.TableBox->Kind == BoxKind::Table ? static_cast<const TTableBox*>(info.TableBox) : nullptr;
  const int32_t tablePar = table ? table->TableStartPar : info.Pos.Par;
  if (tablePar < 0 || tablePar >= doc.ParCount()) return;
  TPendingTableEdit& edit = doc.PendingTableEdit();
  edit = {};
  edit.Kind = target.Kind;
  edit.TablePar = tablePar;
  if (target.Kind == TableEdgeKind::InsertRow) {
    edit.ReferenceRow = target.ReferenceRow;
    edit.FollowingRow = target.Row;
  } else {
    if (!CheckTableColumnLimit(doc, tablePar)) {
      edit = {};
      return;
    }
    edit.X = target.ColumnEdge;
  }
  doc.PerformOperation(otApplyTableBorderEdit, TOperationParams{});
}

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
    TFragmentPtr cells = GetColumnCells(doc, table, UndefValue, UndefValue, left, right);
    if (!cells || cells->Count() == 0) return false;
    doc.Selection().Assign(*cells);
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
  const uint8_t unit = FDragUnit;
  StartSelecting(unit);
  return true;
}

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
  const bool covered = added.Count() == 1 ? selection.IndexOfContaining(added.GetRange(0)) >= 0
                                          : selection.ContainsFragment(added);
  if (covered) {
    TCompoundFragment& base = doc.Fragment(0);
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
  if (!covered) {
    doc.Anchor() = added.GetRange(0).Start;
    StartSelecting(unit);
  }
}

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
    const TDocMouseEnvironment& env = DocMouseEnvironment();
    if (env.ExecuteWithParam) env.ExecuteWithParam(OpenAddressCommand, std::u16string(address.begin(), address.end()));
    return;
  }
  const TDocRange sentence = GetSentenceAt(doc, info.Pos);
  Select(sentence, 0);
  doc.Anchor() = sentence.Start;
  CaretTo(sentence.Finish, false);
  FStoryRange = GetCurrentStoryRange(doc);
  StartSelecting(DragUnit::Sentences);
}

void TDocMouse::MarginPress(const THitTestInfo& info, uint32_t keys, bool triple) {
  TDoc& doc = Doc();
  if (info.OnListLabel && Mode() == MouseModeKind::Normal) {
    const bool ctrl = (keys & MouseKey::Control) != 0;
    const bool active = doc.HasState(SelectionState::SelectionMark);
    if (ctrl && !triple && active) {
      SelectListItems(doc, info.Pos, ListSelectMode::Clicked, info.Pos.Par, true);
    } else {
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
      if (drags && drags->BeginResize(FForm, info, point)) SetFlag(MouseFlag::Resizing, true);
      return;
    }
    if (EditOption(DragDropOption) || doc.Selection().Count() > 1) {
      SetFlag(MouseFlag::DragPending, true);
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
    if (Ready() && Mode() == MouseModeKind::Magnifier) {
      const TDocMouseEnvironment& env = DocMouseEnvironment();
      if (env.ZoomAtPoint)
        env.ZoomAtPoint(
            MakeZoomAtPoint(point, FForm.GetTextAreaRect(), Doc().View().ScrollOrigin(), false, keys, {}));
    }
  } else {
    Press(event);
  }
}

void TDocMouse::LeftDoubleClick(TPoint point, uint32_t keys) {
  if (!Ready()) return;
  const int32_t mode = Mode();
  if (mode == MouseModeKind::Magnifier) {
    const TDocMouseEnvironment& env = DocMouseEnvironment();
    if (env.ZoomAtPoint)
      env.ZoomAtPoint(MakeZoomAtPoint(point, FForm.GetTextAreaRect(), Doc().View().ScrollOrigin(), true, keys, {}));
  } else if (mode != MouseModeKind::HandGrab && mode != MouseModeKind::PickFormat) {
    THitTestInfo info;
    FForm.HitTest(point.X, point.Y, info, 0);
    if (!IsModeColouring(mode)) SoundEvents().PlayEvent(DoubleClickSound);
    DoubleClickAt(info, point, keys);
  }
  FTripleClickTick = Now();
  if (FTripleClickTick == 0) FTripleClickTick = 1;
  FTripleClickMoves = 3;
}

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
    if (selection.Count() != 1 || !SameRange(selection.GetRange(0), range)) {
      CaretTo(info.Pos, true);
      Select(range, 0);
    }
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

void TDocMouse::EditSymbolField(TField& field) {
  TDoc& doc = Doc();
  TDocRange range;
  if (!doc.FieldIndex().GetFieldRange(field, range)) return;
  const TSymbolInstruction symbol = ParseSymbolInstruction(field.Instruction);
  bool installed = false;
  bool symbolSet = false;
  const auto sameName = [](const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
  };
  for (const TFontFaceInfo& face : SystemFonts().EnumerateFaces()) {
    if (!sameName(face.Name, symbol.Font)) continue;
    installed = true;
    if (face.Charset == CharsetSymbol) symbolSet = true;
  }
  const int32_t code = symbol.Code < 256 && symbolSet ? symbol.Code + 0xF000 : symbol.Code;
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
  FSelectState.KeptWord = range;
}

void TDocMouse::RightPress(TPoint point, uint32_t keys, QPoint global) {
  if (!Ready()) return;
  TDoc& doc = Doc();
  const int32_t mode = Mode();
  const TDocMouseEnvironment& env = DocMouseEnvironment();
  ClearCtrlTap();
  if (ICaretFollowers* followers = CaretFollowers()) followers->CheckPendingMisspelling(doc, HasSelection(doc));
  if (mode == MouseModeKind::Magnifier) {
    if (env.ZoomAtPoint)
      env.ZoomAtPoint(MakeZoomAtPoint(point, FForm.GetTextAreaRect(), doc.View().ScrollOrigin(), false, keys, {}));
    return;
  }
  if (mode == MouseModeKind::PickFormat) {
    Command(NormalModeCommand);
    return;
  }
  TPushedState pressing(doc.State(), MousePressState);
  PressPrologue();
  CancelMode();
  if (mode == MouseModeKind::HandGrab) Command(NormalModeCommand);

  for (int32_t again = 0; again < 3; ++again) {
    THitTestInfo info;
    FForm.HitTest(point.X, point.Y, info, 0);
    if (!Found(info) || doc.IsParInactive(info.Pos.Par)) return;
    TDocPos context = info.Pos;
    if (info.Field && info.Field->Type != FieldType::Symbol) {
      if (HasSelection(doc) && !IsInSelection(doc, info.CharPos)) {
        CaretTo(info.CharPos, true);
        continue;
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
        if (again == 0) continue;
      }
      parts |= GetSelectedObjects(doc, nullptr, nullptr, SelectedObjects::HorizontalLines) > 0
                   ? ContextPart::HorizontalLine
                   : ContextPart::Object;
    } else {
      if (HasSelection(doc) || !SamePos(doc.Caret(), context)) {
        CaretTo(context, true);
        if (SamePos(doc.Caret(), context) && again == 0) continue;
      }
      if (!doc.View().PrintPreview() && env.ShowSpellingMenu && env.ShowSpellingMenu(doc, global)) return;
      parts |= ContextPart::TextFormat;
    }
    const int32_t first = GetSelectionStartPar(doc);
    if (first >= 0 && first < doc.ParCount()) {
      const TPar& par = doc.Par(first);
      if (const TAutoList* list = doc.ListOfPar(par)) {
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

void TDocMouse::MiddlePress(TPoint point) {
  ClearCtrlTap();
  if (!Ready()) return;
  CancelMode();
  FForm.setFocus(Qt::MouseFocusReason);
  SetFlag(MouseFlag::Panning, true);
  FPanOrigin = PointOf(QPointF(FForm.mapToGlobal(QPoint(point.X, point.Y))));
  SetCursor(MouseCursor::WhlScl11Stat);
  FPanTimer.start();
}

void TDocMouse::PanTick(TPoint screen) {
  if (!Has(MouseFlag::Panning) || !Ready()) return;
  TDoc& doc = Doc();
  const TPoint origin = doc.View().ScrollOrigin();
  TPoint target{origin.X + PanningStep(screen.X - FPanOrigin.X), origin.Y + PanningStep(screen.Y - FPanOrigin.Y)};
  doc.View().ClampScrollPos(doc.ViewHost(), target);
  if (target != origin) doc.View().ScrollTo(doc.ViewHost(), target);
}

// --- Moves ---

void TDocMouse::Move(QMouseEvent* event) {
  MouseMove(PointOf(event->position()), KeysOf(event->buttons(), event->modifiers()),
            PointOf(event->globalPosition()));
}

void TDocMouse::MouseMove(TPoint point, uint32_t keys, TPoint screen) {
  if (!Ready() || Has(MouseFlag::OleSource)) return;
  TDoc& doc = Doc();
  FReplayKeys = keys;
  if (Has(MouseFlag::Panning)) {
    const bool sideways = FForm.HorzBar() && FForm.HorzBar()->isVisible() &&
                          doc.View().ZoomMode() == ZoomModes::Percent;
    SetCursor(PanningCursor(screen, FPanOrigin, sideways));
    return;
  }
  const int32_t mode = Mode();
  if (mode == MouseModeKind::HandGrab) {
    if (Has(MouseFlag::HandGrab)) {
      TPoint target = HandPanScrollTarget(FHandScroll, FHandStart, screen);
      doc.View().ClampScrollPos(doc.ViewHost(), target);
      if (target != doc.View().ScrollOrigin()) doc.View().ScrollTo(doc.ViewHost(), target);
    }
    SetCursor(Has(MouseFlag::HandGrab) ? MouseCursor::Fist : MouseCursor::Hand);
    return;
  }
  if (mode == MouseModeKind::Magnifier) {
    SetCursor(MouseCursor::MagnGlass);
    return;
  }
  THitTestInfo info;
  FForm.HitTest(point.X, point.Y, info, 0);
  const uint32_t operations =
      MouseFlag::TableDrag | MouseFlag::Resizing | MouseFlag::BlockSelect | MouseFlag::Selecting | MouseFlag::DragPending;
  if (!Has(operations)) {
    TTableCursorInput table;
    table.MouseMode = mode;
    table.OnMoveHandle = info.OnTableMoveHandle;
    table.OnSizeHandle = info.OnTableSizeHandle;
    table.OnEdgeMarker = info.TableEdgeTarget.Kind != TableEdgeKind::None;
    table.CellBorder = info.CellBorder;
    table.InColumnSelZone = info.InColumnSelZone;
    table.InCellSelZone = info.InCellSelZone;
    table.InRowSelZone = info.InRowSelZone;
    if (const int32_t cursor = TableCursor(table)) {
      SetCursor(cursor);
      return;
    }
  }
  const bool found = Found(info) && !doc.IsParInactive(info.Pos.Par);
  if (found || Has(MouseFlag::TableDrag | MouseFlag::Resizing | MouseFlag::DragPending)) {
    const bool away = std::abs(screen.X - FDragStartPoint.X) > 1 || std::abs(screen.Y - FDragStartPoint.Y) > 1;
    if (away) SetFlag(MouseFlag::CollapseOnUp, false);
    if (FTripleClickMoves > 0 && --FTripleClickMoves == 0) FTripleClickTick = 0;
    if (Has(MouseFlag::Selecting)) {
      if (found) GrowSelection(info, keys, point);
      return;
    }
    if (Has(MouseFlag::DragPending)) {
      if (EditOption(DragDropOption) && HasSelection(doc) && !SelectionHasOnlyRowEnds(doc) && away)
        MoveDropCaret(info, found, point, screen);
      return;
    }
    if (Has(MouseFlag::Resizing | MouseFlag::TableDrag)) {
      AutoScrollCheck(point, false);
      if (IDocMouseDrags* drags = DocMouseEnvironment().Drags) drags->DragTo(FForm, point, keys);
      return;
    }
    if (Has(MouseFlag::BlockSelect)) {
      TDocBlockLines lines(doc);
      if (found && lines.SameCell(FBlock.Start.Par, info.Pos.Par)) {
        TBlockSelInfo given = FBlock;
        given.Finish = {info.Pos.Par, info.Pos.Offset, info.Pos.Line};
        given.EndX = info.XInLine;
        std::vector<int32_t> empty;
        ExtendLineSelection(doc, FBlock, given, lines, empty);
      }
      SetCursor(CursorsOfMode(mode).Arrow);
      return;
    }
  } else if (Has(operations)) {
    AutoScrollCheck(point, Has(MouseFlag::DragPending));
    return;
  }
  SetCursor(CursorForPoint(info, found, keys));
}

int32_t TDocMouse::CursorForPoint(const THitTestInfo& info, bool found, uint32_t keys) {
  TDoc& doc = Doc();
  TMoveCursorInput in;
  in.MouseMode = Mode();
  in.TextFound = found;
  in.InLeftMargin = info.InLeftMargin;
  in.OnListLabel = info.OnListLabel;
  in.OnHyperlink = OnLink(info);
  in.OnNoteMark = info.NoteRefField || info.NoteTextField;
  in.InSelection = info.InSelection;
  in.HasSelection = HasSelection(doc);
  in.ObjHandle = info.ObjHandle;
  in.OnUrl = info.OnUrl;
  in.Ctrl = (keys & MouseKey::Control) != 0;
  in.CtrlClickFollowsLinks = EditOption(CtrlClickFollowsLinks);
  in.OutsideSpotlight = info.OutsideSpotlight;
  if (found) in.ItalicAtPoint = GetCharFormatAt(doc, info.Pos)[CharValue::Italic] > 0;
  in.OverEditedHeaderFooter = info.Box && IsHeaderFooterBox(info.Box) && doc.EditedHeaderFooter();
  in.InPageGap = info.InPageGap;
  in.WhiteSpaceHidden = FForm.WhiteSpaceHidden();
  return MoveCursor(in);
}

void TDocMouse::GrowSelection(const THitTestInfo& info, uint32_t keys, TPoint point) {
  TDoc& doc = Doc();
  const TDocPos& pos = info.Pos;
  const bool inStory = FStoryRange.Start.Par <= pos.Par && pos.Par <= FStoryRange.Finish.Par;
  if (!inStory) return;
  const bool ctrl = keys == (MouseKey::LButton | MouseKey::Control);
  const int32_t flags = ctrl ? SelectFlag::AddToMulti : 0;
  AutoScrollCheck(point, false);
  switch (FDragUnit) {
    case DragUnit::Chars:
    case DragUnit::Words: {
      TDocPos to = pos;
      if (FDragUnit == DragUnit::Chars && SamePos(pos, FAnchorPos) && CompareDocPos(doc.Anchor(), pos) < 0)
        to = doc.Anchor();
      TDocWordExtendQueries words(doc);
      const TDocPos caret = ExtendSelectionTo(doc, to, ctrl, FSelectState, words);
      CaretTo(caret, false);
      SetCursor(CursorForPoint(info, true, keys));
      break;
    }
    case DragUnit::Sentences: {
      const TDocRange at = GetSentenceAt(doc, pos);
      const TDocRange from = GetSentenceAt(doc, doc.Anchor());
      const TGrownRange grown = GrowByRanges(from, at);
      const TDocRange range{grown.Start, grown.Finish};
      const TCompoundFragment& selection = doc.Selection();
      if (selection.Count() != 1 || !SameRange(selection.GetRange(0), range)) {
        const TDocPos anchor = doc.Anchor();
        Select(range, flags);
        doc.Anchor() = anchor;
      }
      CaretTo(grown.Caret, false);
      break;
    }
    case DragUnit::Lines: {
      TDocBlockLines lines(doc);
      const TDocPos anchor = doc.Anchor();
      TDocPos anchorLine = anchor;
      doc.LocatePosition(anchorLine, false);
      const TLineSpan from{anchor.Par, lines.LineStart(anchor.Par, anchorLine.Line),
                           lines.LineLength(anchor.Par, anchorLine.Line)};
      const TLineSpan to{pos.Par, lines.LineStart(pos.Par, pos.Line), lines.LineLength(pos.Par, pos.Line)};
      const TGrownRange grown = GrowByLines(from, to);
      Select({grown.Start, grown.Finish}, flags);
      doc.Anchor() = anchor;
      CaretTo(grown.Caret, false);
      break;
    }
    case DragUnit::Paragraphs: {
      const TDocPos anchor = doc.Anchor();
      const TGrownRange grown = GrowByRanges(ParRange(doc, anchor.Par), ParRange(doc, pos.Par));
      Select({grown.Start, grown.Finish}, flags);
      doc.Anchor() = anchor;
      CaretTo(grown.Caret, false);
      break;
    }
    case DragUnit::Cells: {
      TDocPos to = pos;
      if (FAnchorCellBox && info.CellBox == FAnchorCellBox)
        to = static_cast<TCellBox*>(FAnchorCellBox)->CellRange.Finish;
      TMouseSelectState chars;
      TDocWordExtendQueries words(doc);
      const TDocPos caret = ExtendSelectionTo(doc, to, ctrl, chars, words);
      CaretTo(caret, false);
      break;
    }
    case DragUnit::Rows: {
      const TDocPos anchor = doc.Anchor();
      TDocRange table;
      GetTableRange(doc, anchor.Par, table);
      if (PosInRange(pos, table)) {
        TDocRange first, last;
        GetRowRange(doc, anchor.Par, first);
        GetRowRange(doc, pos.Par, last);
        const TGrownRange grown = GrowByRanges(first, last);
        TPushedState cellBlocks(doc.State(), SelectionState::NoCellBlocks);
        Select({grown.Start, grown.Finish}, flags);
        doc.Anchor() = anchor;
      } else {
        TMouseSelectState chars;
        TDocWordExtendQueries words(doc);
        CaretTo(ExtendSelectionTo(doc, pos, ctrl, chars, words), false);
      }
      break;
    }
    case DragUnit::Columns: {
      if (!FAnchorCellBox || !info.CellBox) break;
      TCellBox* anchorCell = static_cast<TCellBox*>(FAnchorCellBox);
      TCellBox* cell = static_cast<TCellBox*>(info.CellBox);
      TDocRange table;
      GetTableRange(doc, anchorCell->CellRange.Start.Par, table);
      if (!PosInRange(pos, table)) break;
      int32_t l0 = 0, r0 = 0, l1 = 0, r1 = 0;
      anchorCell->GetCellEdges(l0, r0);
      cell->GetCellEdges(l1, r1);
      TFragmentPtr cells = GetColumnCells(doc, table, UndefValue, UndefValue, std::min(l0, l1), std::max(r0, r1));
      if (!cells || cells->Count() == 0) break;
      TCompoundFragment& selection = doc.Selection();
      const TCompoundFragment& base = doc.Fragment(0);
      selection.Assign(base);
      if (selection.IsSingleEmpty()) selection.SetCount(0);
      selection.AddRanges(*cells);
      NormalizeSelectionAtCells(doc);
      UpdateCurrentFormat(doc);
      FForm.Repaint();
      break;
    }
    default:
      break;
  }
  ForgetColumn();
}

void TDocMouse::MoveDropCaret(const THitTestInfo& info, bool found, TPoint point, TPoint screen) {
  TDoc& doc = Doc();
  AutoScrollCheck(point, true);
  const QRect client(FForm.mapToGlobal(QPoint(0, 0)), FForm.size());
  const int32_t margin = 2;
  const bool inside = screen.X >= client.left() - margin && screen.X <= client.right() + margin &&
                      screen.Y >= client.top() - margin && screen.Y <= client.bottom() + margin;
  const TDocMouseEnvironment& env = DocMouseEnvironment();
  if (!inside) {
    if (!Has(MouseFlag::OleTarget) && env.StartOutsideDrag) {
      SetFlag(MouseFlag::OleSource, true);
      env.StartOutsideDrag(doc);
      SetFlag(MouseFlag::OleSource, false);
    }
    return;
  }
  const bool copy = Has(MouseFlag::DragCopy);
  if (!Has(MouseFlag::DragStarted)) {
    SoundEvents().PlayEvent(DragStartSound);
    SetFlag(MouseFlag::DragStarted, true);
    TDragStatusInput status;
    status.CopyFlag = copy;
    if (env.ShowStatusText) env.ShowStatusText(DragStatusText(status));
  }
  TDocPos drop = found ? info.Pos : doc.Caret();
  if (!SamePos(drop, doc.Caret()) || drop.Line != doc.Caret().Line || !Has(MouseFlag::DropCaret)) {
    if (EditOption(SelectWholeWords) && AreWholeWordRanges(doc, doc.Selection()) && !IsObjectSelected(doc)) {
      const TSpellRange word = GetWordAt(doc, drop);
      if (word.Length > 0 && word.Pos.Par == drop.Par) drop.Offset = NearerWordEnd(word.Pos.Offset, word.Length, drop.Offset);
    }
    CaretTo(drop, false);
    SetFlag(MouseFlag::DropCaret, true);
    FForm.ShowCaret();
    ForgetColumn();
  }
  SetCursor(copy ? MouseCursor::DupText : MouseCursor::DragText);
}

// --- Release ---

void TDocMouse::Release(QMouseEvent* event) {
  const TPoint point = PointOf(event->position());
  const uint32_t keys = KeysOf(event->buttons(), event->modifiers()) |
                        (event->button() == Qt::LeftButton ? uint32_t(MouseKey::LButton) : 0u);
  switch (event->button()) {
    case Qt::LeftButton:
      LeftRelease(point, keys);
      break;
    case Qt::RightButton:
      if (Ready() && Doc().IsMouseOperationActive()) CancelMode();
      break;
    case Qt::MiddleButton:
      CancelMode();
      break;
    default:
      break;
  }
}

void TDocMouse::LeftRelease(TPoint point, uint32_t keys) {
  if (!Ready()) {
    FForm.SetFlag(AllMouseFlags, false);
    return;
  }
  TDoc& doc = Doc();
  THitTestInfo info;
  FForm.HitTest(point.X, point.Y, info, 0);
  const uint32_t flags = Flags();
  const bool ctrl = (keys & MouseKey::Control) != 0;

  if (Mode() == MouseModeKind::HandGrab && (flags & MouseFlag::HandGrab)) {
    SoundEvents().PlayEvent(HandPanReleaseSound);
    CancelMode();
    SetCursor(MouseCursor::Hand);
    return;
  }
  if ((flags & MouseFlag::LinkClick) && OnLink(info) && (!EditOption(CtrlClickFollowsLinks) || ctrl) &&
      point == FLinkClickPoint) {
    CancelMode();
    if (info.HyperlinkField) {
      FollowHyperlink(doc, *info.HyperlinkField);
    } else if (info.Field) {
      FollowHyperlink(doc, *info.Field);
    }
    return;
  }
  if ((flags & (MouseFlag::Resizing | MouseFlag::TableDrag)) && !(flags & MouseFlag::DragPending)) {
    SetFlag(MouseFlag::Resizing | MouseFlag::TableDrag, false);
    if (IDocMouseDrags* drags = DocMouseEnvironment().Drags) drags->EndDrag(FForm, true, keys);
  }
  if (flags & MouseFlag::CollapseOnUp) {
    ClearSelection(doc, 0);
    SetFlag(MouseFlag::CollapseOnUp, false);
  }
  // The operation flags go before any change so that the document sees no mouse operation.
  CancelMode();

  if ((flags & MouseFlag::DragPending) && HasSelection(doc)) {
    const TCompoundFragment& selection = doc.Selection();
    const bool copy = (flags & MouseFlag::DragCopy) != 0;
    if (selection.Count() == 1 && DropsOntoItself(selection.GetRange(0), doc.Caret(), copy)) {
      ClearSelection(doc, 0);
    } else if (flags & MouseFlag::DropCaret) {
      Drop((flags & MouseFlag::DragCopy) != 0);
      if (flags & MouseFlag::DragStarted) SoundEvents().PlayEvent(DropSound);
    } else if (info.InSelection && selection.Count() > 1) {
      TDocRange outer;
      selection.GetOuterRange(outer);
      TCompoundFragment& sel = doc.Selection();
      for (int32_t r = 0; r < sel.Count(); ++r) {
        if (PosInRange(info.CharPos, sel.GetRange(r))) {
          TCompoundFragment one;
          one.GetRange(0) = sel.GetRange(r);
          sel.Subtract(one);
          break;
        }
      }
      if (sel.Count() == 0) sel.Clear();
      UpdateCurrentFormat(doc);
      RepaintFragment(doc, &outer, nullptr);
    }
  }
  if (flags & (MouseFlag::Selecting | MouseFlag::BlockSelect)) ApplyModeAtRelease();
  if (HasSelection(doc)) SnapAnchorToSelection(doc);
  if ((flags & MouseFlag::Selecting) && HasSelection(doc)) doc.Highlighting().StartInstanceHighlight();
}

void TDocMouse::Drop(bool copy) {
  TDoc& doc = Doc();
  const TDocPos drop = doc.Caret();
  if (SelectionHasNoteEnd(doc)) {
    ShowInformation(u"This operation is not possible when the selection includes the last paragraph mark of a "
                    u"footnote/endnote.");
    return;
  }
  const int32_t story = doc.StoryOfPar(drop.Par);
  if (story == Story::Footnotes || story == Story::Endnotes) {
    bool refused = false;
    const TCompoundFragment& selection = doc.Selection();
    for (int32_t r = 0; r < selection.Count() && !refused; ++r) {
      const TDocRange& range = selection.GetRange(r);
      for (int32_t p = range.Start.Par; p <= range.Finish.Par && !refused; ++p) {
        const TPar& par = doc.Par(p);
        const int32_t from = p == range.Start.Par ? range.Start.Offset : 0;
        const int32_t to = p == range.Finish.Par ? range.Finish.Offset : par.Length();
        for (int32_t o = from; o < to && o < par.Length(); ++o) {
          const uint8_t code = par.Plain().Data()[o];
          if (code == 3 || code == 6 || code == 8) refused = true;
        }
      }
    }
    if (!refused) {
      std::vector<TField*> notes;
      doc.FieldIndex().GetFieldsInFragment(selection, FieldClass::NoteReference, notes);
      refused = !notes.empty();
    }
    if (refused) {
      ShowInformation(u"This operation is not possible on footnotes/endnotes.");
      return;
    }
  }
  TCompoundFragment fragment;
  fragment.Assign(doc.Selection());
  TDocPos start = fragment.GetRange(0).Start;
  TDocPos finish = fragment.GetRange(fragment.Count() - 1).Finish;
  TDocPos to = drop;
  int32_t dropFlags = DropFlags(copy, EditOption(SmartCutPaste),
                                fragment.Count() == 1 && IsWholeWordRange(doc, fragment.GetRange(0)), fragment.Count());
  doc.PerformOperation(otMoveOrCopyFragment, TOperationParams{&fragment, &start, &dropFlags, &to, &finish});
}

void TDocMouse::ApplyModeAtRelease() {
  TDoc& doc = Doc();
  switch (Mode()) {
    case MouseModeKind::FormatBrush:
      Command(FormatBrushApplyCommand);
      break;
    case MouseModeKind::Highlight:
    case MouseModeKind::FontColor: {
      const bool highlight = Mode() == MouseModeKind::Highlight;
      doc.SetKindOverride(highlight ? HighlightKind : FontColorKind);
      Command(highlight ? HighlightCommand : FontColorCommand);
      doc.SetKindOverride(255);
      CaretTo(doc.Caret(), true);
      break;
    }
    default:
      break;
  }
}

void TDocMouse::Leave() {
  if (!Ready() || Has(AllMouseFlags)) return;
  FCursor = MouseCursor::Arrow;
}

// --- Wheel ---

bool TDocMouse::Wheel(QWheelEvent* event) {
  uint32_t keys = 0;
  if (event->modifiers() & Qt::ShiftModifier) keys |= MouseKey::Shift;
  if (event->modifiers() & Qt::ControlModifier) keys |= MouseKey::Control;
  if (event->modifiers() & Qt::AltModifier) return false;
  int32_t delta = event->angleDelta().y();
  // Shift turns some systems' wheels sideways.
  if (delta == 0 && (keys & MouseKey::Shift)) delta = event->angleDelta().x();
  if (delta == 0) return false;
  WheelTurn(delta, keys);
  return true;
}

void TDocMouse::WheelTurn(int32_t delta, uint32_t keys) {
  if (!Ready()) return;
  TDoc& doc = Doc();
  if (keys == MouseKey::Control) {
    Command(delta > 0 ? ZoomInCommand : ZoomOutCommand);
  } else if (keys == 0 || keys == MouseKey::Shift) {
    TScrollBarEx* bar = FForm.VertBar();
    TWheelScroll wheel;
    wheel.Delta = delta;
    wheel.Lines = QApplication::wheelScrollLines();
    wheel.SmallChange = bar ? bar->Bar().SmallChange : 1;
    wheel.LargeChange = bar ? std::max(1, bar->Bar().LargeChange) : 1;
    wheel.Shift = keys == MouseKey::Shift;
    for (const int32_t step : WheelSteps(wheel)) {
      TPoint target = doc.View().ScrollOrigin();
      target.Y += step;
      doc.View().ClampScrollPos(doc.ViewHost(), target);
      if (target.Y == doc.View().ScrollOrigin().Y) break;
      doc.View().ScrollVertTo(doc.ViewHost(), target.Y);
    }
  }
}

// --- Hints ---

bool TDocMouse::HintAt(TPoint point, std::u16string& text, int32_t& rightEdge) {
  text.clear();
  rightEdge = 0;
  if (!Ready() || Has(AllMouseFlags) || Mode() != MouseModeKind::Normal) return false;
  TDoc& doc = Doc();
  THitTestInfo info;
  FForm.HitTest(point.X, point.Y, info, 0);
  if (Found(info) && !doc.IsParInactive(info.Pos.Par)) {
    TField* link = info.HyperlinkField;
    if (!link && info.Field && HasHyperlinkSwitch(*info.Field) && !info.NoteRefField) link = info.Field;
    if (link) {
      rightEdge = 50;
      if (HasSelection(doc)) return true;
      TLinkHintInput in;
      if (link == info.HyperlinkField) {
        const THyperlinkInstruction code = ParseHyperlinkInstruction(link->Instruction);
        in.Address = code.URL;
        in.Bookmark = code.Bookmark;
        in.Tooltip = code.Tooltip;
      } else {
        const TRefInstruction code = ParseRefInstruction(link->Instruction);
        in.Bookmark = std::string(code.Bookmark.begin(), code.Bookmark.end());
      }
      if (in.Tooltip.empty() && in.Address.empty() && !in.Bookmark.empty()) {
        for (const TBookmarkName& name : doc.FieldIndex().BookmarkNames()) {
          if (name.Name != in.Bookmark || !name.Field) continue;
          TDocRange range;
          if (!doc.FieldIndex().GetFieldRange(*name.Field, range)) break;
          in.BookmarkExists = true;
          const TDocRange sentence = GetSentenceAt(doc, range.Start);
          const int32_t length = std::max(0, sentence.Finish.Offset - sentence.Start.Offset - 1);
          if (sentence.Start.Par == sentence.Finish.Par)
            in.BookmarkText = GetParTextW(doc, sentence.Start.Par, sentence.Start.Offset, length, 0);
          break;
        }
      }
      in.CtrlClickFollowsLinks = EditOption(CtrlClickFollowsLinks);
      text = LinkHintText(in);
      return true;
    }
    TField* note = info.NoteRefField ? info.NoteRefField->NoteRef : nullptr;
    if (note) {
      TDocRange range;
      std::vector<std::u16string> pars;
      if (doc.FieldIndex().GetFieldRange(*note, range)) {
        for (int32_t p = range.Start.Par; p <= range.Finish.Par && pars.size() <= 16; ++p) {
          const int32_t from = p == range.Start.Par ? range.Start.Offset : 0;
          const int32_t to = p == range.Finish.Par ? range.Finish.Offset : doc.Par(p).Length();
          pars.push_back(GetParTextW(doc, p, from, std::max(0, to - from), 0));
        }
      }
      text = NoteHintText(pars);
      if (text.empty()) return false;
      rightEdge = 50;
      return true;
    }
    return false;
  }
  if (!info.Box && info.InPageGap) {
    text = FForm.WhiteSpaceHidden() ? u"Double-click to show white space" : u"Double-click to hide white space";
    rightEdge = 200;
    return true;
  }
  return false;
}

bool TDocMouse::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &FForm && event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    std::u16string text;
    int32_t right = 0;
    if (HintAt({help->pos().x(), help->pos().y()}, text, right) && !text.empty()) {
      QString shown = QString::fromStdU16String(text);
      shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
      QToolTip::showText(help->globalPos(), shown, &FForm, QRect(help->pos().x() - 4, help->pos().y() - 4, right, 8));
      return true;
    }
    // The page hint and other windows' hints are left to the window.
    return false;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace tessarin
