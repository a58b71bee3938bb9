// Caret.h — the caret of a document: what the document keeps of it (place, size, shape and the
// format it was sized for), the window that shows it, and the shape arithmetic of the slanted
// caret of italic text. The operations themselves are members of TDoc (CaretPlacement.cpp,
// CaretMoves.cpp, ScrollIntoView.cpp).
#pragma once
#include <cstdint>

#include "foundation/FormatRecords.h"
#include "document/model/TDocView.h"
#include "foundation/UndefValue.h"
#include "platform/Geometry.h"
#include "platform/ITextMeasurer.h"

namespace tessarin {

class ICanvas;
class TCaretBitmap;
class TDoc;
class TLine;

// The document's numbered state flags that the caret code reads and sets.
namespace CaretState {
enum : uint8_t {
  KeyNavigation = 9,        // the caret area is not moved below an auto-hidden tool band
  LocatingPositions = 11,   // pushed cleared while positions are located
  AnticipatoryScroll = 12,  // this move scrolls a third of the window further
  HoldRepaints = 13,        // pushed around the caret placement of a full re-layout
  FullRelayout = 33,
  ForceRefresh = 34,        // the caret is refreshed even when it did not move
  KeepCurrentFormat = 35,   // the current character format is not taken from the caret
  UnchangedSinceLoad = 36,
  KeepCaretSize = 37,
  NoCaretScroll = 38,       // no scrolling into view and no following of Spotlight
  CaretScrollMode3 = 39,
  CaretFormatFromPosition = 114,
  SelectionMark = 131,
  KeepSelectionMark = 132,
  KeepCompletion = 140,     // the word-completion state survives the move
  CenterSpotlight = 162,
  SpotlightCentrePending = 163,
  SpotlightRepaint = 164,
};
}  // namespace CaretState

// Flags of TDoc::SetCaretPos.
namespace CaretFlag {
enum : int32_t {
  RestsWhereShown = 1,   // the caret need not be refreshed when nothing about it changed
  KeepOffset = 2,        // the caret is not moved in front of a mark before it
  CollapseSelection = 4,
};
}  // namespace CaretFlag

// Modes of TDoc::ScrollToCaret and TDoc::CalcScrollToRect.
namespace ScrollMode {
enum : int32_t {
  Plain = 0,
  HalfWindow = 1,     // the rectangle is kept in the upper half of the window
  NearTop = 2,        // in the top twentieth, at least its own height
  FifthBeside = 3,    // a fifth of the window width beside the rectangle
  TwiceAround = 4,    // twice the caret height above and below
  RoomAbove = 5,
  RoomBelow = 6,
  AtBottom = 7,       // the caret at the window's bottom edge
};
}  // namespace ScrollMode

// The metrics of the caret's display font as they were when the caret was sized: for super-
// and subscript those of the reduced font.
struct TCaretFontMetrics {
  TFontMetrics Metrics;
  bool Italic = false;
  int32_t SharedDescent = 0;  // descent with its share of the external leading
};

// What a document keeps of its caret. Pos is the top-left corner in view pixels; the caret is
// drawn XOffset pixels left of the character's x.
struct TCaretRecord {
  TPoint Pos;
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t XOffset = 1;
  bool Slanted = false;  // drawn from the caret bitmap
  TCharFormat Format;
  TCaretFontMetrics Font;
  // The first paragraph of the table whose list numbers wait to be renumbered, UndefValue none.
  int32_t PendingListTable = UndefValue;
};

// The window that shows a document, as far as its caret and scrolling go. A document window
// that can show a caret implements it beside IDocWindow; a document without one has no caret
// on screen and never scrolls.
class ICaretWindow {
public:
  virtual ~ICaretWindow() = default;

  virtual bool HasFocus() = 0;
  // The text area of the window: its size and its top-left corner in window pixels.
  virtual TPixelSize TextAreaSize() = 0;
  virtual TPoint TextAreaOrigin() = 0;

  // The window's own caret, which the window blinks with TDoc::ToggleCaret. A shaped caret
  // takes its picture from the bitmap, else it is a solid bar of the size.
  virtual void CreateCaret(int32_t width, int32_t height, const TCaretBitmap* shape) = 0;
  // Hides the caret and forgets it.
  virtual void DestroyCaret() = 0;
  // The caret's top-left corner, window pixels.
  virtual void MoveCaret(TPoint point) = 0;
  virtual void ShowCaret() = 0;

  // Scrolls so that the point becomes the view's scroll origin, as the view's ScrollTo does.
  virtual void ScrollTo(TPoint origin) = 0;
  // The origin as the view's ClampScrollPos limits it for this window.
  virtual TPoint ClampedOrigin(TPoint origin) = 0;
  virtual void Repaint() = 0;
  // Ends mouse modes such as selecting or dragging (the window loses its capture).
  virtual void CancelMouseModes() = 0;
  // The mouse is tracking a selection in this window.
  virtual bool MouseTracking() = 0;
  // The caret was put at a line end by the keyboard (End, or a move along a line end).
  virtual bool AtLineEnd() = 0;
  // How far an auto-hidden tool band at the top of the main window, when it drops down,
  // covers the top of the text area; 0 when bands do not hide, stand elsewhere or are absent.
  virtual int32_t ToolbarBandOverlap() = 0;
  // The theme's padded border width, pixels.
  virtual int32_t PaddedBorderWidth() = 0;
};

// The document's window when it shows a caret, else nullptr.
ICaretWindow* CaretWindowOf(const TDoc& doc);
// The laid-out line the caret's position names, nullptr when it names none.
TLine* FindCaretLine(TDoc& doc);

// What a caret move tells the language tools; installed by them, skipped while absent.
class ICaretFollowers {
public:
  virtual ~ICaretFollowers() = default;
  // The word-completion popup's state goes.
  virtual void ClearCompletion(TDoc& doc) = 0;
  // The misspelling typed last is checked once the caret is no longer in its word; the
  // spellchecker keeps that word and decides.
  virtual void CheckPendingMisspelling(TDoc& doc, bool hasSelection) = 0;
};
ICaretFollowers* CaretFollowers();
void SetCaretFollowers(ICaretFollowers* followers);

// The width of the caret bar, program-wide: 2 unless the system asks for another.
int32_t SystemCaretWidth();
void SetSystemCaretWidth(int32_t width);

// The caret of a font: an italic one slants one pixel to the right for every four rows, in
// ceil(height / 4) steps.
struct TCaretShape {
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t XOffset = 1;
  int32_t Steps = 0;  // 0 for a solid bar
};
TCaretShape ComputeCaretShape(int32_t height, bool italic, int32_t sharedDescent, int32_t barWidth);
// Black with the shape's white steps, step c at (c, height - 4c - 4), barWidth by 4.
void PaintCaretShape(TCaretBitmap& bitmap, const TCaretShape& shape, int32_t barWidth);

}  // namespace tessarin
