// TScrollBarEx.h — the program's own scroll bar, painted in its colours, with optional extra
// buttons after the second arrow, hot and pressed parts and auto-repeat; and the list box that
// shows one over its right edge in place of the window's own.
#pragma once
#include <QListWidget>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

#include <functional>

#include "controls/ScrollBarParts.h"

namespace tessarin {

struct TScrollBarColors {
  QColor Track{0xE0, 0xE0, 0xE0};
  QColor ButtonFace{0xF0, 0xF0, 0xF0};
  QColor Pressed{0x80, 0x80, 0x80};
  QColor Hot{0x2A, 0x90, 0xFF};
  QColor Frame{191, 191, 191};  // the pressed colour lightened by half
  QColor Glyph{Qt::black};
  QColor PressedGlyph{Qt::white};
};

class TScrollBarEx : public QWidget {
  Q_OBJECT
public:
  explicit TScrollBarEx(QWidget* parent = nullptr);

  TScrollBarParts& Bar() { return FBar; }
  const TScrollBarParts& Bar() const { return FBar; }
  void SetVertical(bool vertical);
  // Clamps, lays the parts out again, repaints and fires OnChange when the position changed.
  void SetPosition(int32_t value);
  int32_t Position() const { return FBar.Position; }
  // The parts for a length; 0 = the bar's own height when vertical, else its width.
  void CalcParts(int32_t length = 0);
  void SaveRange();
  void UpdateIfRangeChanged();
  uint8_t HotPart() const { return FHotPart; }
  uint8_t PressedPart() const { return FPressedPart; }
  // A part drawn pressed while something it opened stays open; None lets it go.
  void SetHeldPart(uint8_t part);
  uint8_t HeldPart() const { return FHeldPart; }
  TScrollBarColors& Colors() { return FColors; }

  std::function<void(QObject* sender)> OnChange;
  std::function<void(QObject* sender)> OnScroll;
  std::function<void(QObject* sender, uint8_t part)> OnButtonClick;
  std::function<void(QObject* sender)> OnScrollEnd;

  // Where a timer tick goes; public for tests, which cannot wait for half a second.
  void RepeatTick();

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

private:
  void StepUnderCursor();
  int32_t Along(const QPoint& point) const { return FBar.Vertical ? point.y() : point.x(); }
  void EndPress();

  TScrollBarParts FBar;
  TScrollBarColors FColors;
  QTimer FRepeat;
  QPoint FCursor;
  int32_t FDragStart = 0;
  int32_t FDragOffset = 0;
  int32_t FRepeatCount = 0;
  int32_t FSavedMin = 0, FSavedMax = 0, FSavedPageSize = 0;
  uint8_t FHotPart = SbPart::None;
  uint8_t FPressedPart = SbPart::None;
  uint8_t FHeldPart = SbPart::None;
};

class TListBoxEx : public QListWidget {
  Q_OBJECT
public:
  explicit TListBoxEx(QWidget* parent = nullptr);
  ~TListBoxEx() override;
  TScrollBarEx* ScrollBar() const { return FScrollBar; }
  bool IsScrollBarNeeded() const;
  // Shows the bar over the right inner edge when there are more items than rows, else hides it.
  void UpdateScrollBar();

protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

private:
  int32_t RowHeight() const;
  QPointer<TScrollBarEx> FScrollBar;
};

// A list box whose area below its rows has a colour of its own; the rows are never erased first.
class TNonFlickListBox : public TListBoxEx {
  Q_OBJECT
public:
  static constexpr uint32_t SystemWindowColor = 0x80000000;
  static constexpr uint32_t SchemeBackground = 0xFF000000;

  explicit TNonFlickListBox(QWidget* parent = nullptr);
  // SystemWindowColor, SchemeBackground (the colour scheme's, given with SetSchemeBackground)
  // or a colour as 0x00BBGGRR.
  uint32_t BackgroundColor = SystemWindowColor;
  void SetSchemeBackground(const QColor& color) { FSchemeBackground = color; }
  QColor ResolvedBackground() const;
  // The part of the viewport below the rows in use.
  QRect AreaBelowRows() const;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QColor FSchemeBackground{Qt::white};
};

// The toolkit's scroll bar with a page size (18 unless set); its positions, dragged ones
// included, are 32-bit.
class TScrollBar95 : public QScrollBar {
  Q_OBJECT
public:
  explicit TScrollBar95(Qt::Orientation orientation, QWidget* parent = nullptr) : QScrollBar(orientation, parent) {
    setPageStep(18);
  }
  int32_t PageSize() const { return pageStep(); }
  void SetPageSize(int32_t pageSize) { setPageStep(pageSize); }
};

}  // namespace tessarin
