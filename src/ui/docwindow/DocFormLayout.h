// DocFormLayout.h — the arithmetic of the document window that needs no widget: where rulers,
// scroll bars and the text area go, the smallest window, whether closing asks to save, the
// steps of autoscrolling and the text of the page hint.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Geometry.h"

namespace tessarin {

constexpr int32_t RulerThickness = 24;
constexpr int32_t MinDocFormSide = 100;

// The scroll-bar option: 0 none, 1 horizontal only, 2 vertical only, 3 both.
namespace ScrollBarOption {
enum : uint8_t { None = 0, Horizontal = 1, Vertical = 2, Both = 3 };
}  // namespace ScrollBarOption

// The full-screen settings' bits that keep rulers and scroll bars.
namespace FullScreenGui {
enum : uint32_t { KeepRulers = 4, KeepScrollBars = 8 };
}  // namespace FullScreenGui

struct TDocFormLayoutInput {
  TRect Client;
  bool Customizing = false;  // the toolbar customization dialog is open
  bool HorzRulerOption = true;
  bool VertRulerOption = true;
  bool FullScreen = false;
  uint32_t FullScreenGui = 0;
  uint8_t ViewMode = 0;
  uint8_t ZoomMode = 0;
  uint8_t ScrollBars = ScrollBarOption::Both;
  int32_t ContentWidth = 0;      // see ContentWidthPx
  bool VertRangeEmpty = false;  // the vertical bar's maximum does not exceed its minimum
  int32_t VertBarWidth = 17;
  int32_t HorzBarHeight = 17;
  int32_t RulerSize = RulerThickness;
  bool WholeClientTextArea = false;  // previews: nothing is taken off
};

struct TDocFormLayout {
  bool HorzRuler = false, VertRuler = false, HorzBar = false, VertBar = false;
  TRect HorzRulerRect, VertRulerRect, HorzBarRect, VertBarRect;
  TRect TextArea;
};

TDocFormLayout LayoutDocForm(const TDocFormLayoutInput& in);

// How wide the content is for the horizontal bar: in Print Layout the widest page at the zoom
// plus 20; in the Draft views the draft text width plus 1.8 draft left margins.
int32_t ContentWidthPx(uint8_t viewMode, int32_t widestPageZoomedPx, int32_t draftTextWidthPx, int32_t draftLeftPx);

// A window is never smaller than 100 x 100 pixels.
void ClampDocFormSize(int32_t& width, int32_t& height);

// Window pixels and document pixels: document = window - text area corner + scroll origin.
TPoint WindowToDocPoint(TPoint window, const TRect& textArea, TPoint scrollOrigin);
TPoint DocToWindowPoint(TPoint doc, const TRect& textArea, TPoint scrollOrigin);

// What closing a document window does before the question.
struct TCloseFacts {
  bool Customizing = false;
  bool DriveRemoved = false;  // the removable drive the program runs from is going
  bool Modified = false;
  bool ClipboardHistory = false;
  int32_t UndoCount = 0;
  int32_t FirstUndoKind = -1;
  // The undo position is the entry right after the save point; its kind.
  bool AtEntryAfterSavePoint = false;
  int32_t KindAfterSavePoint = -1;
};
enum class TCloseStep { Refuse, Accept, Ask };
TCloseStep CloseQueryStep(const TCloseFacts& facts);

// One autoscroll step: round(distance x 5 / 9), a half to the even neighbour.
int32_t AutoScrollStep(int32_t distance);

// The autoscroll of the text while the mouse is beyond the inner zone of the text area (10
// pixels in on the left and right, 5 at the top and bottom); point moves out with the step.
struct TAutoScrollMove {
  int32_t DX = 0;
  int32_t DY = 0;
};
TAutoScrollMove TextAutoScroll(const TRect& textArea, TPoint& point, bool draggingText, int64_t elapsedMs);
// The same while a ruler marker is dragged beyond the ruler's length (point in ruler pixels). A
// vertical ruler scrolls up only while its top marker is less than 20 pixels from its top, down
// only while its bottom marker is within 20 pixels of its end.
TAutoScrollMove RulerAutoScroll(bool vertical, int32_t length, TPoint& point, int32_t topMarker, int32_t bottomMarker);

// The page hint while the vertical thumb is dragged. Headings are by level 1..9; a level not
// found is empty. measure gives a text's width in pixels.
std::u16string CutHeadingText(const std::u16string& text);
std::u16string PageHintText(int32_t pageNumber, const std::u16string (&levels)[9], int32_t screenWidth,
                            const std::function<int32_t(const std::u16string&)>& measure);
// The page row under the middle of the view: rows walked from the top while their centre
// comes nearer to the middle; the index of that row.
int32_t PageUnderMiddle(const std::vector<int32_t>& rowCentres, int32_t middle);

// The previewer's bitmap without fit: the first section's page plus 20 pixels each way, at most
// the screen.
TPoint PreviewBitmapSize(int32_t pageWidthPx, int32_t pageHeightPx, int32_t screenWidth, int32_t screenHeight);

}  // namespace tessarin
