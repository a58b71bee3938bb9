// MouseRules.h — the decisions of the document window's mouse handlers that need no window:
// the cursor a point gets, the panning cursor, the steps of a wheel turn, the parts of the
// composed context menu, the flags of a drop, and the texts of link and note hints.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "document/model/DocPos.h"
#include "platform/Geometry.h"

namespace tessarin {

// What a press started, kept by the window until the release or a cancel ends it. Selecting,
// the text drag, resizing and the block selection share their bits with the window's mouse
// states (ILayoutUpdate.h), so that the idle work and the caret code see them.
namespace MouseFlag {
enum : uint32_t {
  AutoScroll = 0x00000001,
  DragPending = 0x00000080,
  DragCopy = 0x00000002,
  OleTarget = 0x00000008,
  OleSource = 0x00000010,
  DragStarted = 0x00000020,
  Selecting = 0x00000004,
  BlockSelect = 0x00001000,
  CollapseOnUp = 0x00000040,
  Resizing = 0x00000800,
  TableDrag = 0x00000200,
  DropCaret = 0x00000100,
  HandGrab = 0x00002000,
  Panning = 0x00004000,
  LinkClick = 0x00008000,
};
}  // namespace MouseFlag

// The unit by which a mouse selection grows.
namespace DragUnit {
enum : uint8_t {
  Chars = 0, Sentences = 1, Lines = 2, Paragraphs = 3, Words = 4, Cells = 5, Columns = 6, Rows = 7
};
}  // namespace DragUnit

// The main window's mouse modes (commands 700 to 706).
namespace MouseModeKind {
enum : int32_t { Normal = 0, HandGrab = 1, FormatBrush = 2, Magnifier = 3, Highlight = 4, FontColor = 5, PickFormat = 6 };
}  // namespace MouseModeKind

// The key state of a mouse message.
namespace MouseKey {
enum : uint32_t { LButton = 1, RButton = 2, Shift = 4, Control = 8, MButton = 16 };
}  // namespace MouseKey

// The window's cursor numbers.
namespace MouseCursor {
enum : int32_t {
  Arrow = 1, SizeNESW = 2, SizeNS = 3, SizeNWSE = 4, SizeWE = 5, Wait = 6, No = 7, DragText = 8, IBeam = 9,
  ItCar = 10, SelLine = 11, DupText = 12, FBrNormCar = 13, FBrItCar = 14, FBrNormArr = 15, FBrSelLine = 16,
  Hand = 17, Fist = 18, MagnGlass = 19, LinkHand = 20, HltNormCar = 21, HltItCar = 22, HltNormArr = 23,
  HltSelLine = 24, FntClrNormCar = 25, FntClrItCar = 26, FntClrNormArr = 27, FntClrSelLine = 28, FmtPick = 29,
  WhlScl00 = 30, WhlScl11Stat = 39, DragRmv = 40, ShiftHor = 41, SelBul = 42, Footnote = 43,
  HideWhiteSpace = 44, ShowWhiteSpace = 45, SelectTableCell = 46, FBrSelCell = 47, HltSelCell = 48,
  FntClrSelCell = 49, SelectTableCol = 50, FBrSelCol = 51, HltSelCol = 52, FntClrSelCol = 53, HSplit = 54,
  VSplit = 55, MoveTable = 56, SpotlightCaret = 57,
};
}  // namespace MouseCursor

// The cursors of a mouse mode: Format Brush, Highlight and Font color have their own set,
// every other mode the normal one.
struct TModeCursors {
  int32_t Text = MouseCursor::IBeam;
  int32_t ItalicText = MouseCursor::ItCar;
  int32_t Line = MouseCursor::SelLine;
  int32_t Cell = MouseCursor::SelectTableCell;
  int32_t Column = MouseCursor::SelectTableCol;
  int32_t Arrow = MouseCursor::Arrow;
};
TModeCursors CursorsOfMode(int32_t mouseMode);

// The sizing cursor of an object handle (1 to 8); the arrow for none.
int32_t ObjectHandleCursor(uint8_t handle);

// "WhlScl" + row + column: row 0 above, 1 level with, 2 below the origin; column likewise, level
// when the view cannot pan sideways.
int32_t PanningCursor(TPoint point, TPoint origin, bool canPanHorizontally);
// What one tick of panning scrolls along an axis: 5 % of the distance beyond 16 pixels.
int32_t PanningStep(int32_t distance);

// What the mouse is over when no operation runs, as far as the cursor depends on it.
struct TMoveCursorInput {
  int32_t MouseMode = MouseModeKind::Normal;
  bool TextFound = false;         // a text position of the edited layer
  bool InLeftMargin = false;
  bool OnListLabel = false;
  bool OnHyperlink = false;       // a HYPERLINK field or a field with \h
  bool OnNoteMark = false;
  bool InSelection = false;
  bool HasSelection = false;
  uint8_t ObjHandle = 0;
  bool OnUrl = false;
  bool Ctrl = false;
  bool CtrlClickFollowsLinks = false;
  bool ItalicAtPoint = false;
  bool OutsideSpotlight = false;
  // No text position: a header or footer box while they are edited, or the page gap.
  bool OverEditedHeaderFooter = false;
  bool SpotlightShown = false;
  bool InPageGap = false;
  bool WhiteSpaceHidden = false;
};
int32_t MoveCursor(const TMoveCursorInput& input);

// The table parts that choose a cursor of their own while no operation runs; 0 when the point
// is on none of them.
struct TTableCursorInput {
  int32_t MouseMode = MouseModeKind::Normal;
  bool OnMoveHandle = false;
  bool OnSizeHandle = false;
  bool OnEdgeMarker = false;
  uint8_t CellBorder = 0;  // CellBorderKind
  bool InColumnSelZone = false;
  bool InCellSelZone = false;
  bool InRowSelZone = false;
};
int32_t TableCursor(const TTableCursorInput& input);

// One turn of the wheel, as the vertical scroll position it leaves: each started notch of 120
// is a step of the large change (Shift, page scrolling or lines × small change reaching the
// large change) or of lines × small change.
struct TWheelScroll {
  int32_t Delta = 0;         // positive away from the user: up
  int32_t Lines = 3;         // the system's wheel lines; -1 scrolls by pages
  int32_t SmallChange = 1;
  int32_t LargeChange = 1;
  bool Shift = false;
};
// The signed pixels each step scrolls by, in order.
std::vector<int32_t> WheelSteps(const TWheelScroll& wheel);

// Bits of the composed context menu, and the menu resources they name.
namespace ContextPart {
enum : uint16_t {
  Clipboard = 1 << 0, TextFormat = 1 << 1, Object = 1 << 2, HorizontalLine = 1 << 3, Field = 1 << 4,
  Hyperlink = 1 << 5, Toc = 1 << 6, Footnote = 1 << 7, Endnote = 1 << 8, FootEndnote = 1 << 9,
  BulletList = 1 << 10, NumberedList = 1 << 11, Table = 1 << 12, Index = 1 << 13,
};
}  // namespace ContextPart
// The menus to load in order, an empty name where a separator goes.
std::vector<std::string> ContextMenuParts(uint16_t parts);
// Bits 7, 8 or 9 from the kinds of note references that touch the click.
uint16_t NotePartBits(bool footnotes, bool endnotes);

// The flags word a drop of a selection hands to the move-or-copy operation.
uint16_t DropFlags(bool copy, bool smartCutPaste, bool oneRangeOfWholeWords, int32_t rangeCount);
// A drop onto the dragged range itself is no drop: the ends count as inside for a move only.
bool DropsOntoItself(const TDocRange& range, const TDocPos& drop, bool copy);
// Where a drop inside a word goes when whole words are dragged: the nearer end of the word,
// its end on a tie.
int32_t NearerWordEnd(int32_t wordStart, int32_t wordLength, int32_t offset);

// A press counts as the third click while the double click's tick is set and no more than the
// system's double-click time has passed.
bool IsTripleClick(uint32_t tripleClickTick, uint32_t now, uint32_t doubleClickTime);

// The hint of a link. bookmarkText is the text found at the bookmark (used only when it exists).
struct TLinkHintInput {
  std::string Address;
  std::string Bookmark;
  std::u16string Tooltip;
  bool BookmarkExists = false;
  std::u16string BookmarkText;
  bool CtrlClickFollowsLinks = false;
};
std::u16string LinkHintText(const TLinkHintInput& input);
// The hint of a note: its paragraphs joined by "\r", at most 17, trimmed, cut after 1024
// characters with "..." after the cut.
std::u16string NoteHintText(const std::vector<std::u16string>& paragraphs);

// The selection grown by lines from the anchor's line to the position's: both lines given by
// their start and length in their paragraphs. The caret goes to the far end that follows the
// mouse.
struct TLineSpan {
  int32_t Par = 0;
  int32_t Start = 0;
  int32_t Length = 0;
};
struct TGrownRange {
  TDocPos Start;
  TDocPos Finish;
  TDocPos Caret;
};
TGrownRange GrowByLines(const TLineSpan& anchor, const TLineSpan& position);
// The same by two ranges (sentences, paragraphs): from the earlier start to the later finish.
TGrownRange GrowByRanges(const TDocRange& anchor, const TDocRange& position);

}  // namespace tessarin
