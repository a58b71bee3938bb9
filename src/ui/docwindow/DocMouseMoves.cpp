/*
 * Carries a mouse operation on from its press to its end and answers wheel turns and hint
 * requests. Each move is reduced to a point and key bits, and MouseMove chooses a path from the
 * mouse mode and the flags the press set: panning, growing a selection, moving the drop caret,
 * dragging a table part or just showing a cursor. LeftRelease copies those flags before
 * EndOperation clears them, then finishes the operation from the copy. The drop target travels as
 * the document's own caret, which MoveDropCaret sets and Drop reads. Table hover is remembered
 * between moves as plain values and looked up again by hit test when a table box is needed.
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

#include "controls/MessageBoxes.h"
#include "controls/TScrollBarEx.h"
#include "document/editing/Fields.h"
#include "document/editing/LinkHistory.h"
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
#include "document/model/IEditingServices.h"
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
#include "ui/commands/TCommandManager.h"
#include "ui/docwindow/DocMouseInternal.h"
#include "ui/docwindow/DocWindowServices.h"
#include "ui/docwindow/TDocForm.h"

namespace tessarin {

using namespace docmouse;

// The held-button flag is set by ResumeAfterOutsideDrag and cleared by Release. Without the added
// key bit MouseMove would find no left button down and cancel the drag that is still pending.
void TDocMouse::Move(QMouseEvent* event) {
  uint32_t keys = KeysOf(event->buttons(), event->modifiers());
  // The toolkit forgets the held button when a drag to other windows ends over this one.
  if (FButtonHeldAfterOutsideDrag) keys |= MouseKey::LButton;
  MouseMove(PointOf(event->position()), keys, PointOf(event->globalPosition()));
}

// Takes a drag back after it has been to other windows. Grabbing the mouse brings the release here
// even when it happens outside the window; Release must then let the grab go.
void TDocMouse::ResumeAfterOutsideDrag() {
  if (!Has(MouseFlag::DragPending)) return;
  FButtonHeldAfterOutsideDrag = true;
  FForm.grabMouse();
}

// The order of the tests matters: panning, the hand and the magnifier return before the hit test,
// so they neither pay for it nor touch the table hover.
void TDocMouse::MouseMove(TPoint point, uint32_t keys, TPoint screen) {
  // MoveDropCaret sets OleSource for as long as a drag runs outside the window, so moves that
  // arrive meanwhile are ignored here.
  if (!Ready() || Has(MouseFlag::OleSource)) return;
  TDoc& doc = Doc();
  FReplayKeys = keys;
  if (Has(MouseFlag::Panning)) {
    // Sideways panning is offered just when the horizontal bar is visible and the zoom is a
    // percentage.
    const bool sideways = FForm.HorzBar() && FForm.HorzBar()->isVisible() &&
                          doc.View().ZoomMode() == ZoomModes::Percent;
    SetCursor(PanningCursor(screen, FPanOrigin, sideways));
    return;
  }
  const int32_t mode = Mode();
  if (mode == MouseModeKind::HandGrab) {
    if (Has(MouseFlag::HandGrab)) {
      // The target is worked out from FHandScroll and FHandStart, which stay unchanged here, not
      // from the previous move. A position clamped at the document's edge therefore adds no error
      // to the following moves.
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
  // The operations that last only while the left button is held.
  const uint32_t operations =
      MouseFlag::TableDrag | MouseFlag::Resizing | MouseFlag::BlockSelect | MouseFlag::Selecting | MouseFlag::DragPending;
  if (Has(operations) && !(keys & MouseKey::LButton)) {
    // The button went up where this window did not see it: the press's operation is over.
    CancelMode();
  }
  THitTestInfo info;
  FForm.HitTest(point.X, point.Y, info, 0);
  // The flags are asked for again, since CancelMode may just have cleared them; this move then
  // goes on as an ordinary hover.
  if (!Has(operations) && !doc.IsMouseOperationActive()) TrackTableHover(info);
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
    // Table parts come before text: a cursor other than 0 ends the move here, and 0 lets the text
    // below decide.
    if (const int32_t cursor = TableCursor(table)) {
      SetCursor(cursor);
      return;
    }
  }
  const bool found = Found(info) && !doc.IsParInactive(info.Pos.Par);
  // Table drags, resizing and pending drops go on where no text lies under the mouse. Selecting
  // and block selecting need a text position and otherwise fall to the scrolling branch below.
  if (found || Has(MouseFlag::TableDrag | MouseFlag::Resizing | MouseFlag::DragPending)) {
    // More than one pixel on either axis counts as moved. From a start at 100,100 a move to
    // 101,101 is still a click, while 102,100 is away and keeps the release from collapsing the
    // selection.
    const bool away = std::abs(screen.X - FDragStartPoint.X) > 1 || std::abs(screen.Y - FDragStartPoint.Y) > 1;
    if (away) SetFlag(MouseFlag::CollapseOnUp, false);
    // Counts moves down to zero and then drops the triple-click tick: with FTripleClickMoves at 3,
    // the third move to get here clears it. At 0 nothing is counted.
    if (FTripleClickMoves > 0 && --FTripleClickMoves == 0) FTripleClickTick = 0;
    if (Has(MouseFlag::Selecting)) {
      if (found) GrowSelection(info, keys, point);
      return;
    }
    if (Has(MouseFlag::DragPending)) {
      // A drag from outside moves the caret at once. The window's own drag needs the edit option,
      // a selection that is more than row ends, and a mouse that has left the start point; until
      // then the move changes nothing.
      if (Has(MouseFlag::OleTarget) || (EditOption(DragDropOption) && HasSelection(doc) &&
                                         !SelectionHasOnlyRowEnds(doc) && away))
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
      // A block stays within the cell it began in: over another cell the last block is kept as it
      // was.
      if (found && lines.SameCell(FBlock.Start.Par, info.Pos.Par)) {
        // The new end goes into a copy, so ExtendLineSelection gets both the previous block and
        // the wanted one.
        TBlockSelInfo given = FBlock;
        given.Finish = {info.Pos.Par, info.Pos.Offset, info.Pos.Line};
        given.EndX = info.XInLine;
        ExtendLineSelection(doc, FBlock, given, lines, doc.EmptyBlockLines());
      }
      SetCursor(CursorsOfMode(mode).Arrow);
      return;
    }
  } else if (Has(operations)) {
    // Reached while selecting or block selecting off the text, since the other operations enter
    // the branch above in any case. The selection keeps its extent and the window may scroll.
    AutoScrollCheck(point, Has(MouseFlag::DragPending));
    return;
  }
  SetCursor(CursorForPoint(info, found, keys));
}

// Collects what the hit test, the document and the keys say about the point; the choice itself is
// left to MoveCursor. GrowSelection calls it too, so the cursor stays right during a drag.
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
  // The format is read only with a usable text position, because without a hit info.Pos names no
  // paragraph.
  if (found) in.ItalicAtPoint = GetCharFormatAt(doc, info.Pos)[CharValue::Italic] > 0;
  in.OverEditedHeaderFooter = info.Box && IsHeaderFooterBox(info.Box) && doc.EditedHeaderFooter();
  in.InPageGap = info.InPageGap;
  in.WhiteSpaceHidden = FForm.WhiteSpaceHidden();
  return MoveCursor(in);
}

// Grows the selection from the document's anchor to the mouse in the unit held in FDragUnit. Where
// Select is used, the anchor is saved first and written back after, because the next move must
// grow from the same place.
void TDocMouse::GrowSelection(const THitTestInfo& info, uint32_t keys, TPoint point) {
  TDoc& doc = Doc();
  const TDocPos& pos = info.Pos;
  // Positions outside the story range kept in FStoryRange are ignored, so a drag that strays into
  // another story leaves the selection as it is.
  const bool inStory = FStoryRange.Start.Par <= pos.Par && pos.Par <= FStoryRange.Finish.Par;
  if (!inStory) return;
  // The keys must be exactly the left button and Control; with Shift held as well, the drag
  // extends as if Control were up.
  const bool ctrl = keys == (MouseKey::LButton | MouseKey::Control);
  const int32_t flags = ctrl ? SelectFlag::AddToMulti : 0;
  AutoScrollCheck(point, false);
  switch (FDragUnit) {
    case DragUnit::Chars:
    case DragUnit::Words: {
      TDocPos to = pos;
      // Back at the press position, the target becomes the anchor if that lies earlier. With
      // FAnchorPos at offset 12 and the anchor at 10, the selection is extended to 10, not to 12.
      if (FDragUnit == DragUnit::Chars && SamePos(pos, FAnchorPos) && CompareDocPos(doc.Anchor(), pos) < 0)
        to = doc.Anchor();
      TDocWordExtendQueries words(doc);
      // FSelectState is a member, so what the extension learns on one move is there for the next
      // one of the same drag.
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
      // Moves within one sentence give the same range again; selecting is skipped then, and only
      // the caret is placed.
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
      // The anchor's line is looked up in a copy, so the anchor itself is not altered by the
      // search.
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
      // Anywhere inside the cell the drag began in, the target is that cell's end, so small moves
      // there do not cut the selection down to part of the cell.
      if (FAnchorCellBox && info.CellBox == FAnchorCellBox)
        to = static_cast<TCellBox*>(FAnchorCellBox)->CellRange.Finish;
      // A fresh state on each move: unlike dragging by characters or words, nothing is carried
      // over from earlier moves.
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
      // Inside the anchor's table whole rows are taken; outside it the selection goes on by
      // characters.
      if (PosInRange(pos, table)) {
        TDocRange first, last;
        GetRowRange(doc, anchor.Par, first);
        GetRowRange(doc, pos.Par, last);
        const TGrownRange grown = GrowByRanges(first, last);
        // The pushed state lasts to the end of this block, so it covers both the selecting and the
        // restoring of the anchor.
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
      if (!FAnchorCellBox) break;
      TCellBox* anchorCell = static_cast<TCellBox*>(FAnchorCellBox);
      TDocRange table;
      GetTableRange(doc, anchorCell->CellRange.Start.Par, table);
      if (!PosInRange(pos, table)) {
        // Beyond the table the selection grows on by characters from its first selected cell
        // (above the table) or its last (below).
        const TCompoundFragment& selection = doc.Selection();
        doc.Anchor() = CompareDocPos(pos, table.Start) < 0 ? selection.GetRange(0).Start
                                                          : selection.GetRange(selection.Count() - 1).Finish;
        TMouseSelectState chars;
        TDocWordExtendQueries words(doc);
        CaretTo(ExtendSelectionTo(doc, pos, ctrl, chars, words), false);
        break;
      }
      // A place in the table that belongs to no cell leaves the columns as they are.
      if (!info.CellBox) break;
      TCellBox* cell = static_cast<TCellBox*>(info.CellBox);
      int32_t l0 = 0, r0 = 0, l1 = 0, r1 = 0;
      anchorCell->GetCellEdges(l0, r0);
      cell->GetCellEdges(l1, r1);
      // Columns are matched by horizontal edges, not by cell number, as rows may be divided
      // differently. An anchor cell from 100 to 200 and a cell under the mouse from 300 to 400 ask
      // for 100 to 400, and the same holds when dragging leftwards.
      TFragmentPtr cells = GetColumnCells(doc, table, UndefValue, UndefValue, std::min(l0, l1), std::max(r0, r1));
      if (!cells || cells->Count() == 0) break;
      TCompoundFragment& selection = doc.Selection();
      // The selection is rebuilt from the kept fragment on each move, so columns the mouse has
      // left again drop out. A single empty range is removed first, or it would remain as a range
      // beside the cells.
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

// Shows where a drop would go by moving the document's caret there. The same path serves drags
// begun in this window and drags from outside, told apart by OleTarget.
void TDocMouse::MoveDropCaret(const THitTestInfo& info, bool found, TPoint point, TPoint screen) {
  TDoc& doc = Doc();
  AutoScrollCheck(point, true);
  const QRect client(FForm.mapToGlobal(QPoint(0, 0)), FForm.size());
  const int32_t margin = 2;
  // Two pixels of tolerance around the window keep a drag along its edge from being handed over to
  // other windows.
  const bool inside = screen.X >= client.left() - margin && screen.X <= client.right() + margin &&
                      screen.Y >= client.top() - margin && screen.Y <= client.bottom() + margin;
  const TDocMouseEnvironment& env = DocMouseEnvironment();
  if (!inside) {
    // An own drag that leaves the window is passed on to StartOutsideDrag; one that came from
    // outside is merely ignored until it returns.
    if (!Has(MouseFlag::OleTarget) && env.StartOutsideDrag) {
      SetFlag(MouseFlag::OleSource, true);
      env.StartOutsideDrag(doc);
      SetFlag(MouseFlag::OleSource, false);
    }
    return;
  }
  const bool copy = Has(MouseFlag::DragCopy);
  const bool outside = Has(MouseFlag::OleTarget);
  TDragStatusInput status;
  status.OleDrag = outside;
  status.CopyFlag = copy;
  status.OleInsertion = FOutsideDrag.Insertion;
  status.DropEffect = int32_t(FOutsideDrag.Effect);
  if (!Has(MouseFlag::DragStarted)) {
    // Data coming from elsewhere makes no sound of its own: its drag began in another place.
    if (!outside) SoundEvents().PlayEvent(DragStartSound);
    SetFlag(MouseFlag::DragStarted, true);
    FOutsideDrag.Shown = DragStatusText(status);
    if (env.ShowStatusText) env.ShowStatusText(FOutsideDrag.Shown);
  } else if (outside && env.ShowStatusText) {
    // The effect of an outside drag follows the keys held over the window.
    std::u16string text = DragStatusText(status);
    if (text != FOutsideDrag.Shown) env.ShowStatusText(FOutsideDrag.Shown = std::move(text));
  }
  // With no text under the mouse the drop stays at the last caret position.
  TDocPos drop = found ? info.Pos : doc.Caret();
  // The line is compared as well, because one offset can stand at the end of a line or at the
  // start of the next. The first pass always goes through, since DropCaret is not set yet.
  if (!SamePos(drop, doc.Caret()) || drop.Line != doc.Caret().Line || !Has(MouseFlag::DropCaret)) {
    // Whole words are dropped between words, not into them: for a word at offset 10 with length 6,
    // a drop at 12 goes to the nearer end, 10. A word found in another paragraph is ignored, as
    // its offset would mean nothing here.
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

// Only stores the values; the status text follows at the next move, when MoveDropCaret compares it
// with the one shown.
void TDocMouse::SetOutsideDragKind(bool insertion, uint32_t effect) {
  FOutsideDrag.Insertion = insertion;
  FOutsideDrag.Effect = effect;
}

// Makes a drag from outside look like a pending drag of this window, so MouseMove leads it to
// MoveDropCaret. DragStarted is cleared so that the first move shows the status text anew.
void TDocMouse::BeginDropTarget(TPoint screen) {
  if (!Ready()) return;
  FForm.EndAutoScroll();
  FReplay.stop();
  FForm.HideCaret();
  SetFlag(MouseFlag::DragPending | MouseFlag::OleTarget, true);
  SetFlag(MouseFlag::DragStarted, false);
  FDragStartPoint = screen;
  if (!Has(MouseFlag::DropCaret)) {
    SetFlag(MouseFlag::DropCaret, true);
    FForm.ShowCaret();
  }
}

bool TDocMouse::SetDragCopy(bool copy) {
  // A pending drag alone is not enough: until a drop caret is shown there is no drop to turn into
  // a copy, and false says that nothing was changed.
  if (!Ready() || !Has(MouseFlag::DragPending) || !Has(MouseFlag::DropCaret)) return false;
  SetFlag(MouseFlag::DragCopy, copy);
  SetCursor(copy ? MouseCursor::DupText : MouseCursor::DragText);
  const TDocMouseEnvironment& env = DocMouseEnvironment();
  TDragStatusInput status;
  status.CopyFlag = copy;
  if (env.ShowStatusText) env.ShowStatusText(DragStatusText(status));
  return true;
}

// --- Release ---

void TDocMouse::Release(QMouseEvent* event) {
  // Just the left button ends the grab; another button released during the drag leaves it in
  // place.
  if (FButtonHeldAfterOutsideDrag && event->button() == Qt::LeftButton) {
    FButtonHeldAfterOutsideDrag = false;
    FForm.releaseMouse();
  }
  const TPoint point = PointOf(event->position());
  // On a release Qt no longer lists the released button among those held, so the left one is added
  // back for the code that follows.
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
      EndOperation();
      break;
    default:
      break;
  }
}

// Each step relies on those before it: a link click returns early, a table drag is ended, a plain
// click collapses the selection, and only then is a pending drop looked at.
void TDocMouse::LeftRelease(TPoint point, uint32_t keys) {
  if (!Ready()) {
    // Without a ready document the flags are still cleared, so that no press outlives its release.
    FForm.SetFlag(AllMouseFlags, false);
    return;
  }
  TDoc& doc = Doc();
  THitTestInfo info;
  FForm.HitTest(point.X, point.Y, info, 0);
  // The copy is what the rest of the method goes by, because EndOperation is called before the
  // drop and the mode commands.
  const uint32_t flags = Flags();
  const bool ctrl = (keys & MouseKey::Control) != 0;

  if (Mode() == MouseModeKind::HandGrab && (flags & MouseFlag::HandGrab)) {
    EndOperation();
    SetCursor(MouseCursor::Hand);
    return;
  }
  // A link is followed only if the button comes up on the very point where it went down, still
  // over a link, and with Control held where the option asks for it. One pixel of movement is
  // enough to make it no click.
  if ((flags & MouseFlag::LinkClick) && OnLink(info) && (!EditOption(CtrlClickFollowsLinks) || ctrl) &&
      point == FLinkClickPoint) {
    EndOperation();
    if (info.HyperlinkField) {
      FollowLinkField(doc, *info.HyperlinkField);
    } else if (info.Field) {
      FollowLinkField(doc, *info.Field);
    }
    return;
  }
  if ((flags & (MouseFlag::Resizing | MouseFlag::TableDrag)) && !(flags & MouseFlag::DragPending)) {
    SetFlag(MouseFlag::Resizing | MouseFlag::TableDrag, false);
    if (IDocMouseDrags* drags = DocMouseEnvironment().Drags) drags->EndDrag(FForm, true, keys);
  }
  // The flag is still set only if the mouse stayed within a pixel of its start. Clearing the
  // selection here also makes the drop branch below fall away.
  if (flags & MouseFlag::CollapseOnUp) {
    ClearSelection(doc, 0);
    SetFlag(MouseFlag::CollapseOnUp, false);
  }
  // The operation flags go before any change so that the document sees no mouse operation.
  EndOperation();

  if ((flags & MouseFlag::DragPending) && HasSelection(doc)) {
    const TCompoundFragment& selection = doc.Selection();
    const bool copy = (flags & MouseFlag::DragCopy) != 0;
    // A single range dropped onto itself is not moved; the selection is just cleared, as after a
    // click.
    if (selection.Count() == 1 && DropsOntoItself(selection.GetRange(0), doc.Caret(), copy)) {
      ClearSelection(doc, 0);
    } else if (flags & MouseFlag::DropCaret) {
      Drop((flags & MouseFlag::DragCopy) != 0);
      if (flags & MouseFlag::DragStarted) SoundEvents().PlayEvent(DropSound);
    } else if (info.InSelection && selection.Count() > 1) {
      TDocRange outer;
      // The outer range is taken before the subtraction, so the repaint also covers the part that
      // is no longer selected.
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
  // Comes after the changes above, since a drop, a removed range or a mode command may have
  // changed the selection.
  if (HasSelection(doc)) SnapAnchorToSelection(doc);
  MarkSpotlightRefresh();
  if ((flags & MouseFlag::Selecting) && HasSelection(doc)) doc.Highlighting().StartInstanceHighlight();
}

// Moves or copies the selection to the caret. The refusals come before any change, so after a
// message the document and the selection are as they were.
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
    // The first and last paragraphs count in part, those between in full. A range from paragraph
    // 4, offset 10, to paragraph 6, offset 3, reads 4 from offset 10 on, all of 5, and offsets 0
    // to 2 of 6.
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
    // The field index is searched only when the characters themselves gave no reason to refuse.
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
  // The selection itself goes, not a copy: the move tells whole rows and columns, which leave
  // the table, from cells emptied in place only by comparing with the document's selection.
  TCompoundFragment& fragment = doc.Selection();
  // The ends are copied out because the fragment is the live selection, which the operation may
  // change while it runs.
  TDocPos start = fragment.GetRange(0).Start;
  TDocPos finish = fragment.GetRange(fragment.Count() - 1).Finish;
  TDocPos to = drop;
  // The whole-word test is made for a single range only; several ranges are passed as not being a
  // whole word.
  int32_t dropFlags = DropFlags(copy, EditOption(SmartCutPaste),
                                fragment.Count() == 1 && IsWholeWordRange(doc, fragment.GetRange(0)), fragment.Count());
  // Being a named variable, it lives until the method returns and so spans the operation; an
  // unnamed temporary would be gone before it.
  const TInternalTransfer transfer;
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
      // The override is set for this one command and 255 is put back right after, so a later
      // operation does not carry the colouring kind.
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
  // During a press the mouse may leave and come back, so cursor and hover are reset only when no
  // mouse flag is set.
  if (!Ready() || Has(AllMouseFlags)) return;
  FCursor = MouseCursor::Arrow;
  if (FHover) {
    ForgetTableHover();
    FForm.Repaint();
  }
}

// --- Table hover ---

namespace {

// Hints never run longer than this; a sentence is taken on to its paragraph's end when no more
// than this is left.
constexpr int32_t BookmarkHintLength = 128;

// The text a link to a bookmark shows as its hint: the sentence at the bookmark, or the one
// after it when that is only a typed list number ("1.", "a)").
std::u16string BookmarkHintText(TDoc& doc, const TDocPos& at) {
  TDocRange sentence = GetSentenceAt(doc, at);
  // A sentence that runs over a paragraph's end gives no hint text.
  if (sentence.Start.Par != sentence.Finish.Par) return {};
  const int32_t par = sentence.Start.Par;
  const int32_t end = doc.Par(par).Length() - 1;  // before the paragraph mark
  if (sentence.Finish.Offset - sentence.Start.Offset >= 2) {
    // For "1." at offsets 0 to 2 the word is looked up at offset 0, in front of the full stop. If
    // it is a bare letter or number, spaces are skipped from offset 2 and the sentence found there
    // is used. Shorter sentences have no room for this and are taken as they are.
    const TSpellRange last = GetWordAt(doc, TDocPos{par, sentence.Finish.Offset - 2, 0, 0});
    if (last.Length > 0 && last.Pos.Par == par &&
        IsLetterOrNumberWord(doc, last, GetParText(doc, par, last.Pos.Offset, last.Length))) {
      int32_t next = sentence.Finish.Offset;
      while (next < end && GetWideCharAt(doc, par, next) == u' ') ++next;
      if (next < end) sentence = GetSentenceAt(doc, TDocPos{par, next, 0, 0});
    }
  }
  if (sentence.Start.Par != par || sentence.Finish.Par != par) return {};
  int32_t finish = sentence.Finish.Offset;
  // With the paragraph's text ending at 300, a sentence ending at 200 leaves 100 characters and is
  // taken on to 300; one ending at 150 leaves 150 and stays as it is.
  if (end - finish <= BookmarkHintLength) finish = end;
  std::u16string text = GetParTextW(doc, par, sentence.Start.Offset, std::max(0, finish - sentence.Start.Offset - 1), 0);
  // An automatic list label is not part of the paragraph's text, so it is put in front when the
  // hint begins at the paragraph's start.
  if (sentence.Start.Offset == 0) text = doc.Par(par).GetListLabelText() + text;
  return text;
}

// The kind is checked before the cast; a box of another kind counts as no table.
const TTableBox* TableOf(const THitTestInfo& info) {
  return info.TableBox && info.TableBox->Kind == BoxKind::Table ? static_cast<const TTableBox*>(info.TableBox) : nullptr;
}

}  // namespace

// Finds the last row that really begins in this table part. Row ends and continuations of merged
// cells are passed over, and a row is noted at its cell with index 0. Null when there is no such
// cell.
TTableRow* LastTableRowOf(const TTableBox& table) {
  TTableRow* last = nullptr;
  for (const TBox* child : table.Children) {
    if (child->Kind != BoxKind::Cell || child->HasFlag(BoxFlag::RowEnd | BoxFlag::MergedContinuation)) continue;
    const auto& cell = static_cast<const TCellBox&>(*child);
    if (cell.CellIndex == 0 && cell.Row) last = cell.Row;
  }
  return last;
}

// These are the values TrackTableHover works out when no table is hit, so the next move off a
// table causes no repaint. The anchor point may stay, as it is read only while FHover is set.
void TDocMouse::ForgetTableHover() {
  FHover = false;
  FHoverTablePar = -1;
  FHoverBox = nullptr;
  FHoverEdge = {};
}

// The window repaints when the mouse comes onto another table part or another marker target,
// so that the handles and the marker show at their new place or no longer show.
void TDocMouse::TrackTableHover(const THitTestInfo& info) {
  const TTableBox* table = TableOf(info);
  const int32_t tablePar = table ? table->TableStartPar : -1;
  const TTableEdgeTarget edge = table ? info.TableEdgeTarget : TTableEdgeTarget{};
  // Without this comparison the window would repaint at every mouse move over a table.
  if (FHover == (table != nullptr) && FHoverBox == table && FHoverTablePar == tablePar && FHoverEdge == edge) return;
  if (table) {
    // The table part's top left corner, from where the hit test finds it again.
    const TPoint origin = table->GetScreenOrigin({0, 0});
    // One pixel in from the corner, so that the later hit test lands inside the table part and not
    // on its border.
    FHoverAnchor = {origin.X + table->TableRectPx.Left + 1, origin.Y + table->TableRectPx.Top + 1};
  }
  FHover = table != nullptr;
  FHoverBox = table;
  FHoverTablePar = tablePar;
  FHoverEdge = edge;
  FForm.Repaint();
}

// The pointer leads to the member itself, so it shows whatever the hover changes to next and
// should not be kept.
const TTableEdgeTarget* TDocMouse::KeptEdgeTarget() const {
  return FHover && FHoverEdge.Kind != TableEdgeKind::None ? &FHoverEdge : nullptr;
}

// The remembered box is not used, as a new layout may have replaced it. The kept corner point is
// hit-tested again, and the table found counts only if it starts at the same paragraph as before.
TTableBox* TDocMouse::TableUnderMouse() {
  if (!FHover || !Ready()) return nullptr;
  THitTestInfo info;
  FForm.HitTestDocPoint(FHoverAnchor, info);
  const TTableBox* table = TableOf(info);
  return table && table->TableStartPar == FHoverTablePar ? const_cast<TTableBox*>(table) : nullptr;
}

TInsertMarker TDocMouse::InsertMarker() {
  TInsertMarker marker;
  if (!FHover || FHoverEdge.Kind == TableEdgeKind::None) return marker;
  TTableBox* table = TableUnderMouse();
  // If the table can no longer be found, the marker stays empty and its row and edge are not
  // filled in.
  if (!table) return marker;
  marker.Square = FHoverEdge.Marker;
  if (FHoverEdge.Kind == TableEdgeKind::InsertRow) {
    marker.Mode = 1;
    // A target without a row stands for the place after the last row, so that row is looked up in
    // the table.
    marker.Row = FHoverEdge.Row ? FHoverEdge.Row : LastTableRowOf(*table);
    // The marker's right edge is turned into a distance from the table's origin.
    marker.RowX = FHoverEdge.Marker.Right - table->GetScreenOrigin({0, 0}).X;
  } else {
    marker.Mode = 2;
    marker.ColumnEdge = FHoverEdge.ColumnEdge;
  }
  return marker;
}

// --- Wheel ---

bool TDocMouse::Wheel(QWheelEvent* event) {
  uint32_t keys = 0;
  if (event->modifiers() & Qt::ShiftModifier) keys |= MouseKey::Shift;
  if (event->modifiers() & Qt::ControlModifier) keys |= MouseKey::Control;
  // Alt and the other modifiers turn the wheel into nothing here; the turn is still taken.
  if (event->modifiers() & (Qt::AltModifier | Qt::MetaModifier)) keys |= OtherWheelModifier;
  int32_t delta = event->angleDelta().y();
  // Shift turns some systems' wheels sideways.
  if (delta == 0 && (keys & MouseKey::Shift)) delta = event->angleDelta().x();
  // A turn without a usable delta, such as a sideways one without Shift, is reported as not taken.
  if (delta == 0) return false;
  WheelTurn(delta, keys);
  return true;
}

void TDocMouse::WheelTurn(int32_t delta, uint32_t keys) {
  if (!Ready()) return;
  TDoc& doc = Doc();
  // Whatever the turn does, a pending Spotlight move is dropped.
  FSpotlightRefresh.stop();
  if (CommandManagerExists()) CommandManager().StampActivity();
  // The keys are compared as a whole, so Control with Shift, or any turn carrying
  // OtherWheelModifier, fits neither branch and does nothing more.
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
    // The scroll origin is read afresh for each step because the one before has moved it. When
    // clamping leaves a step where it is, the end of the document is reached and the rest are
    // dropped.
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
  // Both results are cleared first, so a false answer never leaves old text behind. True can also
  // come with an empty text: a link is there, but nothing is to be shown.
  text.clear();
  rightEdge = 0;
  if (!Ready() || Has(AllMouseFlags) || Mode() != MouseModeKind::Normal) return false;
  TDoc& doc = Doc();
  THitTestInfo info;
  FForm.HitTest(point.X, point.Y, info, 0);
  if (Found(info) && !doc.IsParInactive(info.Pos.Par)) {
    // A NOTEREF field with a link shows the note it refers to, as the note's own mark does.
    const bool noteLink = info.Field && info.Field->Class == FieldClass::Field &&
                          info.Field->Type == FieldTypeCode::NoteRef && HasHyperlinkSwitch(*info.Field);
    TField* link = info.HyperlinkField;
    // The enclosing hyperlink field wins. Another field with a link switch counts as a link unless
    // it belongs to a note, since those show the note's text further down.
    if (!link && info.Field && HasHyperlinkSwitch(*info.Field) && !info.NoteRefField && !noteLink) link = info.Field;
    if (link) {
      rightEdge = 50;
      if (HasSelection(doc)) return true;
      TLinkHintInput in;
      // The two kinds of link are written differently: a hyperlink field can give address,
      // bookmark and tooltip, a reference field only the bookmark.
      if (link == info.HyperlinkField) {
        const THyperlinkInstruction code = ParseHyperlinkInstruction(link->Instruction);
        in.Address = code.URL;
        in.Bookmark = code.Bookmark;
        in.Tooltip = code.Tooltip;
      } else {
        const TRefInstruction code = ParseRefInstruction(link->Instruction);
        in.Bookmark = std::string(code.Bookmark.begin(), code.Bookmark.end());
      }
      // The bookmark's text is looked up only when there is no tooltip and no address, as a
      // bookmark beside an address need not be in this document.
      if (in.Tooltip.empty() && in.Address.empty() && !in.Bookmark.empty()) {
        for (const TBookmarkName& name : doc.FieldIndex().BookmarkNames()) {
          if (name.Name != in.Bookmark || !name.Field) continue;
          TDocRange range;
          // The first name with a field ends the search either way; without a range the bookmark
          // counts as missing.
          if (!doc.FieldIndex().GetFieldRange(*name.Field, range)) break;
          in.BookmarkExists = true;
          in.BookmarkText = BookmarkHintText(doc, range.Start);
          break;
        }
      }
      in.CtrlClickFollowsLinks = EditOption(CtrlClickFollowsLinks);
      text = LinkHintText(in);
      return true;
    }
    TField* reference = info.NoteRefField;
    if (!reference && noteLink) reference = FindNoteOfReference(doc, *info.Field);
    TField* note = reference ? reference->NoteText : nullptr;
    if (note) {
      TDocRange range;
      std::vector<std::u16string> pars;
      if (doc.FieldIndex().GetFieldRange(*note, range)) {
        // The size is tested before each addition, so a note of 40 paragraphs gives 17. This keeps
        // a long note from being read in full for a hint.
        for (int32_t p = range.Start.Par; p <= range.Finish.Par && pars.size() <= 16; ++p) {
          const int32_t from = p == range.Start.Par ? range.Start.Offset : 0;
          const int32_t to = p == range.Finish.Par ? range.Finish.Offset : doc.Par(p).Length();
          pars.push_back(GetParTextW(doc, p, from, std::max(0, to - from), 0));
        }
      }
      text = NoteHintText(pars);
      // An empty note shows no hint, and the right edge stays 0.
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
      // Qt breaks tooltip lines at line feeds, so carriage returns in the text are turned into
      // them.
      shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
      // The rectangle is where the hint stays up. At 100,60 with a right value of 50 it starts at
      // 96,56 and is 50 wide and 8 high; the hint goes when the mouse leaves it.
      QToolTip::showText(help->globalPos(), shown, &FForm, QRect(help->pos().x() - 4, help->pos().y() - 4, right, 8));
      return true;
    }
    // The page hint and other windows' hints are left to the window.
    return false;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace tessarin
