// HitTest.h — what lies under a point of a document's window: the text position nearest it,
// the character, object and table parts under it, and the special zones (selection margin,
// page gap, resize handles, cell borders). The routine only reads the document and its layout.
// The pieces that are plain geometry are free functions of their own so that their rules can be
// checked without a laid-out document.
#pragma once
#include <cstdint>
#include <vector>

#include "document/layout/WordBoundaries.h"
#include "document/model/DocPos.h"
#include "foundation/UndefValue.h"
#include "platform/Geometry.h"

namespace tessarin {

class TBox;
class TDoc;
class TDocObject;
class TField;
class TLine;
class TTableRow;

constexpr int32_t NoHitPar = int32_t(0x80000000);
constexpr int32_t NoCharLeftPos = int32_t(0x80000000);

// Resize handles of an object, numbered as the mouse code expects them.
namespace ObjHandle {
enum : uint8_t {
  None = 0, TopLeft = 1, TopMiddle = 2, TopRight = 3, MiddleLeft = 4, MiddleRight = 5,
  BottomLeft = 6, BottomMiddle = 7, BottomRight = 8
};
}  // namespace ObjHandle

namespace CellBorderKind {
enum : uint8_t { None = 0, Left = 4, Right = 5, Bottom = 7 };
}  // namespace CellBorderKind

namespace TableEdgeKind {
enum : uint8_t { None = 0, InsertRow = 1, InsertColumn = 2 };
}  // namespace TableEdgeKind

// The side of the table the point may add a row or a column at. The window keeps the last
// one it showed a marker for and hands it back, so that the marker stays put while the mouse
// moves over it.
struct TTableEdgeTarget {
  uint8_t Kind = TableEdgeKind::None;
  TRect Marker;               // document pixels
  int32_t TablePar = 0;       // filled by the click that takes the target over, not here
  TTableRow* ReferenceRow = nullptr;
  TTableRow* Row = nullptr;   // InsertRow at a row's top border: that row
  int32_t LastRowWidth = 0;   // InsertRow below the last row: its width in pixels + 2
  int32_t ColumnEdge = 0;     // InsertColumn: the entry of the table's column-edge list, twips
  friend bool operator==(const TTableEdgeTarget&, const TTableEdgeTarget&) = default;
};

struct THitTestInfo {
  TBox* Box = nullptr;
  TBox* TextBox = nullptr;
  TDocPos Pos;
  bool InLeftMargin = false;
  int32_t XInLine = 0;
  TDocPos CharLeftPos;
  bool InSelection = false;
  bool OnUrl = false;
  TSpellRange UrlRange;  // the address at Pos; Length 0 when there is none
  bool OnObject = false;
  bool InLineHeight = false;
  bool InLineText = false;
  TDocObject* Obj = nullptr;
  TDocPos CharPos;
  TRect ObjRect;  // document pixels
  uint8_t ObjHandle = ObjHandle::None;
  bool OnListLabel = false;
  bool InPageGap = false;
  TBox* TableBox = nullptr;
  bool OnTableMoveHandle = false;
  bool OnTableSizeHandle = false;
  bool InCellSelZone = false;
  bool InColumnSelZone = false;
  bool InRowSelZone = false;
  uint8_t CellBorder = CellBorderKind::None;
  int32_t HandleDX = 0;
  int32_t HandleDY = 0;
  TBox* CellBox = nullptr;
  TBox* BorderCellBox = nullptr;
  TTableEdgeTarget TableEdgeTarget;
  TField* NoteRefField = nullptr;   // a note's reference mark in the text (class 3)
  TField* NoteTextField = nullptr;  // the copy of the mark inside a note (class 4), notes stories only
  TField* NoteField = nullptr;      // a note's text (class 2)
  TField* Field = nullptr;          // innermost ordinary field but INDEX, TOC and HYPERLINK
  TField* HyperlinkField = nullptr;
  bool OutsideSpotlight = false;
};

// What the window adds to a document point.
struct THitTestRequest {
  TPoint DocPoint;           // window point less the text area's corner plus the scroll origin
  uint8_t StorySet = 0;      // bit n = story n; 0 = any story
  bool AtCaret = false;      // keyboard mode: the point is ignored, the caret answers
  bool MouseSelecting = false;
  bool WhiteSpaceHidden = false;
  int32_t ViewHeight = 0;    // the text area's height: the pages in view and one each side are searched
  // What the window remembers from the last mouse move: the table under the mouse, whose
  // handles answer a little beyond its sides, and the marker target it shows.
  TBox* CurrentTable = nullptr;
  const TTableEdgeTarget* KeptEdgeTarget = nullptr;
};

// Fills info for the point; true when Spotlight is shown and the point is not on a line of the
// lit range (such a click counts as one outside the spotlight).
bool HitTestDoc(TDoc& doc, const THitTestRequest& request, THitTestInfo& info);

// --- The geometry the routine is made of ---

// Pages to search, in view pixels.
struct THitPages {
  const std::vector<TRect>* Rects = nullptr;
  int32_t First = 0;  // scanned from First to Last, both bounded by the page count
  int32_t Last = 0;
  bool Draft = false;      // only y counts
  bool GapZone = true;     // Print Layout outside print preview
  bool WhiteSpaceShown = true;
};
// The page holding the point; UndefValue when none. inGap tells that the point lies in the gap
// above a page (Print Layout only), which ends the search without a page. In the Draft views
// only y counts, and a point on no page goes to the last page when it is below its top, else
// to the first.
int32_t FindHitPage(const THitPages& pages, TPoint point, bool& inGap);

// A line's character boundaries, x in document pixels at the current zoom, first boundary at the
// line's text start.
struct TLineHit {
  int32_t Offset = 0;       // Pos.Offset, relative to the line start
  int32_t CharOffset = 0;   // CharPos.Offset, relative
  int32_t CharLeftOffset = 0;
  bool InLineText = false;
  bool InLeftMargin = false;
  bool OnListLabel = false;
  int32_t ClampedX = 0;
};
// boundaries: x of boundary 0..n (at least one); labelLeft: x where the line's list label
// starts, UndefValue for a line without one.
TLineHit HitLine(const std::vector<int32_t>& boundaries, int32_t x, int32_t labelLeft);

// The resize handle of an object rectangle under the point; h is the handle size in pixels.
uint8_t ObjectHandleAt(const TRect& object, TPoint point, int32_t h);

// The selection strips of a cell (document pixels): at its left edge, and for a first-row cell
// along its top.
bool InCellSelectionZone(const TRect& cell, TPoint point);
bool InColumnSelectionZone(const TRect& cell, TPoint point);
// The handles a table part shows, document pixels.
struct TTableHandles {
  TRect Table;  // the union of its cells
  TRect Move;   // above its top-left corner, in the part that starts the table
  TRect Size;   // below its bottom-right corner, in the part that ends it
  bool ShowsMove = false;
  bool ShowsSize = false;
};
// Sets OnTableMoveHandle (only when movable, i.e. in Print Layout) or OnTableSizeHandle, with
// HandleDX/DY: for the move handle the table's corner less the point, for the size handle
// the point less the handle's corner.
void HitTableHandles(const TTableHandles& table, TPoint point, bool movable, THitTestInfo& info);

// What the table-edge markers are measured from, document pixels.
struct TEdgeRow {
  TTableRow* Row = nullptr;
  int32_t Top = 0;   // the row's top border
  int32_t Left = 0;  // the left edge of its first cell
};
struct TEdgeColumn {
  int32_t Edge = 0;  // twips, as the column-edge list gives it
  int32_t X = 0;
};
struct TTableEdges {
  std::vector<TEdgeRow> Rows;  // top to bottom
  // Set when the part ends the table (it shows its size handle): the last row's bottom.
  bool HasLastRow = false;
  int32_t LastRowBottom = 0;
  int32_t LastRowLeft = 0;
  int32_t LastRowWidth = 0;  // pixels
  // Set when the part starts the table (it shows its move handle).
  bool HasTop = false;
  int32_t Top = 0;
  std::vector<TEdgeColumn> Columns;
};
constexpr int32_t TableMarkerSize = 20;
// A row marker just left of a row's first cell at its top border, or below the last row; else
// a column marker over a column edge along the table's top. Kind None when neither.
TTableEdgeTarget FindTableEdgeTarget(const TTableEdges& table, TPoint point);

// The border bands of a cell; HandleDX/DY get the distance from the point to the edge.
uint8_t CellBorderAt(const TRect& cell, bool rowEnd, TPoint point, int32_t& dx, int32_t& dy);

}  // namespace tessarin
