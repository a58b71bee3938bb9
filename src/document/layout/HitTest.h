// HitTest.h — what lies under a point of a document's window: the text position nearest it,
// the character, object and table parts under it, and the special zones (selection margin,
// page gap, resize handles, cell borders). The routine only reads the document and its layout.
// The pieces that are plain geometry are free functions of their own so that their rules can be
// checked without a laid-out document.
#pragma once
#include <cstdint>
#include <vector>

#include "document/model/DocPos.h"
#include "document/model/UndefValue.h"
#include "foundation/Geometry.h"

namespace tessarin {

class TBox;
class TDoc;
class TDocObject;
class TLine;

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

struct THitTestInfo {
  TBox* Box = nullptr;
  TBox* TextBox = nullptr;
  TDocPos Pos;
  bool InLeftMargin = false;
  int32_t XInLine = 0;
  TDocPos CharLeftPos;
  bool InSelection = false;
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
  bool InCellSelZone = false;
  bool InColumnSelZone = false;
  bool InRowSelZone = false;
  uint8_t CellBorder = CellBorderKind::None;
  int32_t HandleDX = 0;
  int32_t HandleDY = 0;
  TBox* CellBox = nullptr;
  TBox* BorderCellBox = nullptr;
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
// The border bands of a cell; HandleDX/DY get the distance from the point to the edge.
uint8_t CellBorderAt(const TRect& cell, bool rowEnd, TPoint point, int32_t& dx, int32_t& dy);

}  // namespace tessarin
