// FloatingToolbar.h — a small floating tool window holding one command bar: the palette of browse
// objects that the browse button of the vertical scroll bar opens. Clicking a button leaves the
// activation with the document; the palette hides when it loses the focus.
#pragma once
#include <QPoint>
#include <QRect>
#include <QSize>

#include <array>
#include <climits>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "controls/FormBases.h"

namespace tessarin {

class TCommandBar;

// INT32_MIN starts a new row, 0 ends the list.
constexpr int32_t PaletteRowBreak = INT32_MIN;
extern const std::array<int32_t, 15> BrowseObjectPalette;
constexpr int32_t BrowseObjectPaletteHelp = 37900;

// The rows of a palette list, without the row breaks and the end.
std::vector<std::vector<int32_t>> PaletteRows(std::span<const int32_t> list);
// The client size: the widest row, each button with its gap, from gap + 2 in the first row and
// gap in later rows; the height of the rows with a gap each, plus gap + 2.
QSize PaletteClientSize(std::span<const int32_t> list, int32_t buttonSize, int32_t gap);

class TFloatingToolbar : public TFormEx {
  Q_OBJECT
public:
  explicit TFloatingToolbar(int32_t kind, QWidget* parent = nullptr);
  TCommandBar& Bar() const { return *FBar; }
  int32_t Kind() const { return FKind; }
  // Placed with its right edge at the point's x and its top at the point's y, kept inside the work area.
  void ShowAt(QPoint rightTop, const QRect& workArea);
  // The place ShowAt chose; the palette is kept there while PinnedWhile answers true (a
  // document is active), so that it stays beside the scroll bar that opened it.
  QPoint Place() const { return FPlace; }
  // Brings the buttons' states up to date (the window's refresh).
  void UpdateButtons();
  // The wheel scrolls the document underneath; hiding releases the scroll bar's button.
  std::function<void(QWheelEvent*)> OnWheel;
  std::function<void()> OnHide;
  std::function<bool()> PinnedWhile;

protected:
  void wheelEvent(QWheelEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  int32_t FKind;
  TCommandBar* FBar;
  QPoint FPlace;
  bool FPlaced = false;
};

}  // namespace tessarin
