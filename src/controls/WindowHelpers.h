// WindowHelpers.h — small routines the whole user interface shares: the screen and work area,
// the mouse cursor, key states, regions, menus copied into one context menu, and the drawing of
// underline samples, 3-D frames, etched separators and dotted guide lines.
#pragma once
#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QRect>
#include <Qt>

#include <cstdint>
#include <vector>

#include "platform/Geometry.h"

class QAction;
class QLineEdit;
class QMenu;
class QPainter;
class QRegion;
class QWidget;

namespace tessarin {

// The main window, once it exists; the screen it stands on is the program's screen.
QWidget* MainForm();
void SetMainForm(QWidget* form);

// The whole area of the main window's screen, or of the primary screen before there is one.
TRect ScreenArea();
// The part of that screen that windows may cover (without panels and docks).
void GetWorkArea(TRect& rect);
// The desktop gives no way to learn of a panel that hides itself, so the rectangle stays as it is.
void AllowForAutoHideTaskbar(int32_t& left, int32_t& top, int32_t& width, int32_t& height);
// Window frames carry no padded border here.
int32_t GetPaddedBorderWidth();
// The desktop style's height of horizontal and width of vertical scroll bars.
int32_t DefaultHorzScrollBarHeight();
int32_t DefaultVertScrollBarWidth();

void GetCursorScreenPos(TPoint& point);
void GetCursorClientPos(const QWidget& control, TPoint& point);
bool IsCursorOverControl(const QWidget& control);
void SetCursorNow(QWidget& control, Qt::CursorShape cursor);

// The edit's hint becomes its text when the text is wider than the room the edit gives it, so
// that a long path can still be read; otherwise the hint goes.
void UpdateEditHint(QLineEdit& edit);

// Colours are COLORREF values.
void FillRectColor(QPainter& painter, const TRect& rect, uint32_t color);
void AddRectToRegion(const TRect& rect, QRegion& region);
void ExcludeRectFromRegion(const TRect& rect, QRegion& region);

// Virtual key codes of the keys whose state the desktop tells: 1 and 2 the left and right mouse
// buttons, 16 Shift, 17 Ctrl, 18 Alt. Other keys count as up.
constexpr int32_t VirtualKeyLButton = 1;
constexpr int32_t VirtualKeyRButton = 2;
constexpr int32_t VirtualKeyShift = 16;
constexpr int32_t VirtualKeyControl = 17;
constexpr int32_t VirtualKeyAlt = 18;
bool IsKeyDown(int32_t virtualKey);

struct TShiftState {
  bool Shift = false;
  bool Ctrl = false;
  bool Left = false;   // left mouse button
  bool Right = false;  // right mouse button
  friend bool operator==(const TShiftState&, const TShiftState&) = default;
};
// Alt is never part of it.
TShiftState GetAsyncShiftState();

// Menu items are actions whose data is their command number (the tag).
int32_t MenuItemTag(const QAction* item);
// Appends to parent a copy of item with its caption, states, tag and reactions, and copies of all
// its sub-items.
void AppendMenuItemCopy(QMenu& parent, const QAction& item);
void CopyMenuItems(QMenu& target, const QMenu& source);
// Lets the popup prepare its items (its aboutToShow), then appends copies of them to the combined
// menu.
void AppendPopupToCombined(QMenu& popup);
// The combined menu shown by the last ShowCombinedPopupMenu; it lives until the next call.
QMenu* CombinedPopupMenu();
// Builds one context menu from several: a nullptr entry stands for a separator, those at the end
// are dropped. Shows it at the screen point unless `show` is false (tests read it instead).
QMenu& ShowCombinedPopupMenu(int32_t x, int32_t y, const std::vector<QMenu*>& menus, bool show = true);

// Drawing shared by dialogs, lists and bars.

// The sample of an underline kind (a code of UnderlineKinds) across rect in color: its lines fill
// the width, centred on the middle; "(None)" and "Words only" are written in the painter's font,
// centred vertically and, when centred, horizontally too.
void DrawUnderlineSample(QPainter& painter, const QRect& rect, int32_t code, bool centred, const QColor& color);

// A picture of the sample for list and menu items: wide enough for "Words only" in font, with a
// margin on each side, on a transparent ground.
QPixmap UnderlineSamplePixmap(int32_t code, const QColor& color, const QFont& font);

// The left and top edges of rect in one colour, the right and bottom edges in the other; the
// edges are rect's outermost pixels.
void DrawFrame3D(QPainter& painter, const QRect& rect, const QColor& topLeft, const QColor& bottomRight);

// A groove from x1 to x2 (inclusive): a line at y in the button-shadow colour and one at y + 1 in
// the button-highlight colour.
void DrawEtchedLine(QPainter& painter, int32_t x1, int32_t x2, int32_t y);

// Single pixels every 5 pixels from the start to the end, both included when the step meets it.
void DrawDottedHLine(QPainter& painter, int32_t x1, int32_t x2, const QColor& color, int32_t y);
void DrawDottedVLine(QPainter& painter, int32_t x, int32_t y1, const QColor& color, int32_t y2);

}  // namespace tessarin
