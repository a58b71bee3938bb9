// DocMouseInternal.h — the constants and small helpers that the two halves of the document
// window's mouse code share (DocMouse.cpp: presses; DocMouseMoves.cpp: moves, release, wheel
// and hints).
#pragma once
#include <QPointF>

#include <cstdint>

#include "document/layout/HitTest.h"
#include "document/layout/MouseRules.h"
#include "document/model/TDoc.h"
#include "document/model/TPar.h"
#include "foundation/TOptions.h"

namespace tessarin::docmouse {

// Edit option bits the mouse reads.
constexpr uint32_t DragDropOption = 0x1;
constexpr uint32_t SelectWholeWords = 0x10;
constexpr uint32_t SmartCutPaste = 0x20;
constexpr uint32_t CtrlClickFollowsLinks = 0x8000;

// Commands and sounds.
constexpr int32_t NormalModeCommand = 700;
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
// A wheel key state besides the two modifiers the wheel knows: Alt or the system key.
constexpr uint32_t OtherWheelModifier = 0x100;
// How long after a click a centred Spotlight band moves to the click, in milliseconds.
constexpr int32_t SpotlightRefreshDelay = 500;

// Every mouse flag the window keeps for a press.
constexpr uint32_t AllMouseFlags = 0x0000FFFF;

inline bool EditOption(uint32_t bit) { return OptionsExist() && (Options().Edit.Flags & bit) != 0; }

inline uint32_t KeysOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  uint32_t keys = 0;
  if (buttons & Qt::LeftButton) keys |= MouseKey::LButton;
  if (buttons & Qt::RightButton) keys |= MouseKey::RButton;
  if (buttons & Qt::MiddleButton) keys |= MouseKey::MButton;
  if (modifiers & Qt::ShiftModifier) keys |= MouseKey::Shift;
  if (modifiers & Qt::ControlModifier) keys |= MouseKey::Control;
  return keys;
}

inline TPoint PointOf(const QPointF& point) { return {int32_t(point.x()), int32_t(point.y())}; }

inline bool Found(const THitTestInfo& info) { return info.Pos.Par != NoHitPar; }

inline TDocRange ParRange(TDoc& doc, int32_t par) {
  TDocRange range;
  MakeDocRange(par, 0, par, doc.Par(par).Length(), range);
  return range;
}

inline bool IsModeColouring(int32_t mode) {
  return mode == MouseModeKind::FormatBrush || mode == MouseModeKind::Highlight || mode == MouseModeKind::FontColor;
}

}  // namespace tessarin::docmouse
