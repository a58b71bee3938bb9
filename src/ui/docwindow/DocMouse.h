// DocMouse.h — what the mouse does in the text area of a document window: clicks place the
// caret and select by characters, words, sentences, lines, paragraphs, cells, rows and
// columns; a drag grows the selection or moves and copies it; the middle button pans; the
// wheel scrolls and zooms; the cursor and the hints follow what lies under the mouse. The
// window hands its mouse events here; the state of a press lives here until its release.
#pragma once
#include <QObject>
#include <QPoint>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "document/editing/SelectionHelpers.h"
#include "document/layout/BoxPaint.h"
#include "document/layout/HitTest.h"
#include "document/layout/MouseRules.h"
#include "document/layout/ZoomAtPoint.h"
#include "foundation/FormatRecords.h"

class QMouseEvent;
class QWheelEvent;

namespace tessarin {

class TBox;
class TDoc;
class TDocForm;
class TField;

// Resizing an object by a handle and dragging a table's handles or cell borders: the feedback
// and the change at the end belong to the table and object editing code. Without it such a
// press starts nothing.
class IDocMouseDrags {
public:
  virtual ~IDocMouseDrags() = default;
  // True when a drag started at the point (window pixels); keys are the press's (MouseKey).
  virtual bool BeginResize(TDocForm& form, const THitTestInfo& info, TPoint point) = 0;
  virtual bool BeginTableDrag(TDocForm& form, const THitTestInfo& info, TPoint point, uint32_t keys) = 0;
  virtual void DragTo(TDocForm& form, TPoint point, uint32_t keys) = 0;
  // apply false drops the drag without a change (the capture was lost).
  virtual void EndDrag(TDocForm& form, bool apply, uint32_t keys) = 0;
  // The frame or lines drawn for the drag in the window go; the next move draws them again.
  virtual void HideFeedback(TDocForm& form) { (void)form; }
  // While a table handle or border is dragged: where the dragged point may go (document pixels)
  // and whether the drag moves only sideways (a vertical border). False otherwise.
  virtual bool TableDragRange(TRect& range, bool& sidewaysOnly) const {
    (void)range;
    (void)sidewaysOnly;
    return false;
  }
};

// What the mouse code asks of the main window, the command layer and the parts not built yet.
// Each hook may be left empty: the mouse then does what a program without that part would.
struct TDocMouseEnvironment {
  // The main window's mouse mode for every document; Normal when missing.
  std::function<int32_t()> MouseMode;
  std::function<void(int32_t command)> ExecuteCommand;
  std::function<void(int32_t command, const std::u16string& value)> ExecuteWithParam;
  // The magnifier zooms the form's document through the zoom command with this request.
  std::function<void(TDocForm& form, const TZoomAtPointRequest& request)> ZoomAtPoint;
  // The composed context menu: resource names in order, an empty name for a separator.
  std::function<void(const std::vector<std::string>& menus, QPoint globalPoint)> ShowContextMenu;
  // The spelling menu at the click; true when a misspelled word was there and its menu shown.
  std::function<bool(TDoc& doc, QPoint globalPoint)> ShowSpellingMenu;
  // The status bar's text while a selection is dragged; empty to clear.
  std::function<void(const std::u16string& text)> ShowStatusText;
  // The x the keyboard keeps for moves up and down is forgotten.
  std::function<void(TDoc& doc)> ForgetCaretColumn;
  // The drag left the window: the running drag leaves as a drag to other programs.
  std::function<void(TDoc& doc)> StartOutsideDrag;
  // The picked character format becomes a Format Palette item.
  std::function<void(const TCharFormat& format)> PickFormat;
  // The Insert Symbol window for a SYMBOL field: its font and character.
  std::function<void(const std::u16string& font, int32_t code)> EditSymbol;
  // A press in the text closes the bars' overflow popups.
  std::function<void()> CloseBarPopups;
  // The completion list and the clip chooser go when a mouse operation is cancelled; without
  // the hook only the completion list does.
  std::function<void()> HideTypingPopups;
  // A press in the text makes the next search begin at the caret again.
  std::function<void(TDoc& doc)> ForgetFindPosition;
  IDocMouseDrags* Drags = nullptr;  // borrowed
};
TDocMouseEnvironment& DocMouseEnvironment();

class TDocMouse final : public QObject {
  Q_OBJECT
public:
  explicit TDocMouse(TDocForm& form);
  ~TDocMouse() override;

  // The window's events.
  void Press(QMouseEvent* event);
  void DoubleClick(QMouseEvent* event);
  void Move(QMouseEvent* event);
  void Release(QMouseEvent* event);
  void Leave();
  // True when the wheel was handled here (zooming or scrolling).
  bool Wheel(QWheelEvent* event);

  // The same with plain values: window point, key state (MouseKey), Alt apart.
  void LeftPress(TPoint point, uint32_t keys, bool alt, TPoint screen);
  void LeftDoubleClick(TPoint point, uint32_t keys);
  void RightPress(TPoint point, uint32_t keys, QPoint global);
  void MiddlePress(TPoint point);
  void MouseMove(TPoint point, uint32_t keys, TPoint screen);
  void LeftRelease(TPoint point, uint32_t keys);
  void WheelTurn(int32_t delta, uint32_t keys);
  // Ends every operation a press started, as losing the capture does; besides, a mouse
  // selection keeps its anchor at a range's end, the multi-selection base is dropped, the
  // rulers let go of their markers and the typing popups close.
  void CancelMode();
  // Ends the running operation at the button's release: flags, capture, autoscroll.
  void EndOperation();

  // A drag of another window or program entered at the screen point and was accepted: the
  // window's drop caret follows it as it follows a drag of the window's own selection.
  void BeginDropTarget(TPoint screen);
  // What the drop target makes of a drag from elsewhere, before the mouse follows it: an
  // insertion (a clip of the library) and the drop effect (1 copy, 2 move). The status bar
  // says it.
  void SetOutsideDragKind(bool insertion, uint32_t effect);
  // A drag to other windows came back over this one with the button still held: the window's
  // own drag goes on, with the mouse captured until the button goes up.
  void ResumeAfterOutsideDrag();

  // Ctrl pressed (true) or released while text is dragged: the drop becomes a copy or a move
  // again. False when no text is being dragged.
  bool SetDragCopy(bool copy);

  // The table part under the mouse and the insert marker beside it. Boxes do not outlive a
  // layout, so they are found again at the point where the mouse last moved.
  TTableBox* TableUnderMouse();
  TInsertMarker InsertMarker();
  // The marker shown, which the hit test keeps while the mouse is on it; nullptr for none.
  const TTableEdgeTarget* KeptEdgeTarget() const;

  // The hint at a window point: true to show it, with its text and the right edge of the
  // rectangle in which it stays.
  bool HintAt(TPoint point, std::u16string& text, int32_t& rightEdge);

  uint32_t Flags() const;
  // The two x positions within the line between which a column block is dragged.
  void BlockSelectionX(int32_t& x1, int32_t& x2) const;
  uint8_t Unit() const { return FDragUnit; }
  int32_t Cursor() const { return FCursor; }
  void SetTripleClickTick(uint32_t tick) { FTripleClickTick = tick; }

  // One tick of middle-button panning; the cursor is at the screen point.
  void PanTick(TPoint screen);
  // While middle-button panning, the square of the mark at the press point, in window pixels.
  bool PanMark(QRect& square) const;

  // With a centred Spotlight the lit band moves to the window's middle only a while after a
  // click, so that the text does not jump away under the mouse; a press or the wheel meanwhile
  // cancels it.
  bool SpotlightRefreshPending() const { return FSpotlightRefresh.isActive(); }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  TDoc& Doc() const;
  bool Ready() const;
  int32_t Mode() const;
  void SetFlag(uint32_t flag, bool on);
  bool Has(uint32_t flag) const { return (Flags() & flag) != 0; }
  uint32_t Now() const;
  void ForgetColumn();
  void Command(int32_t command);
  void SetCursor(int32_t cursor);

  void PressPrologue();
  // The header or footer area a header or footer box stands for, and its page; nullptr when
  // the box belongs to neither.
  TField* AreaOfBox(const TBox* box, int32_t& page) const;
  void MarkSpotlightRefresh();
  void CaretTo(TDocPos pos, bool collapse);
  void Select(const TDocRange& range, int32_t flags);
  void StartSelecting(uint8_t unit);
  bool IsHeaderFooterBox(const TBox* box) const;
  bool OnLink(const THitTestInfo& info) const;
  void ApplyTableEdge(const THitTestInfo& info);
  bool TableZonePress(const THitTestInfo& info, uint32_t keys, bool triple);
  void CtrlZonePress(const THitTestInfo& info, bool triple);
  void CtrlClick(const THitTestInfo& info, TPoint point);
  // The magnifier's click: a zoom step around the point, with its sound.
  void ZoomAt(TPoint point, bool zoomIn, uint32_t keys);
  void MarginPress(const THitTestInfo& info, uint32_t keys, bool triple);
  // Clears a selection of list items, so that a new one does not take their paragraphs in.
  void LeaveListItemSelection();
  // The Rira Davo grab from the screen point.
  void BeginHandGrab(TPoint screen);
  void TextPress(const THitTestInfo& info, uint32_t keys, bool triple, TPoint point, TPoint screen);
  void DoubleClickAt(const THitTestInfo& info, TPoint point, uint32_t keys);
  void SelectWordAt(const THitTestInfo& info, bool ctrl);
  void EditSymbolField(TField& field);

  void GrowSelection(const THitTestInfo& info, uint32_t keys, TPoint point);
  void AutoScrollCheck(TPoint point, bool draggingText);
  void ClearCtrlTap();
  void MoveDropCaret(const THitTestInfo& info, bool found, TPoint point, TPoint screen);
  int32_t CursorForPoint(const THitTestInfo& info, bool found, uint32_t keys);
  void Drop(bool copy);
  void ApplyModeAtRelease();
  void TrackTableHover(const THitTestInfo& info);
  void ForgetTableHover();

  TDocForm& FForm;
  // Mouse state of a press: see MouseFlag for the flags, kept in the window's flag word.
  uint8_t FDragUnit = DragUnit::Chars;
  TBox* FAnchorCellBox = nullptr;
  TDocPos FAnchorPos;
  TPoint FDragStartPoint;
  uint32_t FTripleClickTick = 0;
  int32_t FTripleClickMoves = 0;
  TPoint FLinkClickPoint;
  TPoint FPanOrigin;
  TPoint FHandStart;
  TPoint FHandScroll;
  TBlockSelInfo FBlock;
  TMouseSelectState FSelectState;
  TDocRange FStoryRange;
  int32_t FCursor = MouseCursor::IBeam;
  QTimer FPanTimer;
  QTimer FReplay;
  QTimer FSpotlightRefresh;
  TPoint FReplayPoint;
  uint32_t FReplayKeys = 0;
  // The table hover: a document point inside the table part, the table's first paragraph,
  // and the marker's target.
  bool FHover = false;
  TPoint FHoverAnchor;
  int32_t FHoverTablePar = -1;
  const TBox* FHoverBox = nullptr;  // compared only, never followed
  TTableEdgeTarget FHoverEdge;
  bool FButtonHeldAfterOutsideDrag = false;
  struct {
    bool Insertion = false;
    uint32_t Effect = 0;
    std::u16string Shown;
  } FOutsideDrag;
};

// The Qt cursor shape that stands for a cursor number.
int32_t CursorShapeOf(int32_t cursor);

// The last row a table part shows: the row an insert marker below the table belongs to.
TTableRow* LastTableRowOf(const TTableBox& table);

}  // namespace tessarin
