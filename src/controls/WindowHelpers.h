// WindowHelpers.h — small routines the whole user interface shares: the screen and work area,
// the mouse cursor, key states, regions, and menus copied into one context menu.
#pragma once
#include <Qt>

#include <cstdint>
#include <vector>

#include "platform/Geometry.h"

class QAction;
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

}  // namespace tessarin
