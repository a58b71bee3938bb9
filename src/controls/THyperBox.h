// THyperBox.h — the hyperlink text box: the marked-up text of HyperBoxLayout painted off-screen,
// a vertical scroll bar of the program's own, the link under the mouse highlighted, and clicks,
// double clicks, hints and drags of links reported to the owner.
#pragma once
#include <QTimer>
#include <QWidget>

#include <functional>

#include "controls/HyperBoxLayout.h"

class QMenu;

namespace tessarin {

class TScrollBarEx;

// The items of the box's context menu, "HYPERBOX".
constexpr int32_t HyperBoxExpandAll = 6590;
constexpr int32_t HyperBoxCollapseAll = 6591;

// Hints of links are at most this many pixels wide; longer ones wrap.
constexpr int32_t HyperBoxHintWidth = 300;
// The text of a tip whose lines wrap at maxWidth pixels in font: itself when every line fits
// (or it is rich text already), else rich text that wraps.
QString HintWithinWidth(const QString& text, const QFont& font, int32_t maxWidth);

// The desktop's colour scheme as the program follows it.
struct TDesktopScheme {
  bool Dark = false;
  bool HighContrast = false;
};
// What the desktop tells: its scheme hint (0 unknown, 1 light, 2 dark), its window and window
// text colours, and its high-contrast setting (-1 when it exposes none, else 0 or 1). Without a
// hint the window's lightness decides; without a setting, black on white or white on black does.
TDesktopScheme ClassifyDesktopScheme(int32_t schemeHint, const QColor& window, const QColor& windowText,
                                     int32_t highContrastSetting);
// The scheme of the running desktop, from the application's style hints and palette.
TDesktopScheme CurrentDesktopScheme();

class THyperBox : public QWidget {
  Q_OBJECT
public:
  explicit THyperBox(QWidget* parent = nullptr);

  THyperBoxLayout& Layout() { return FLayout; }
  void SetData(std::string data) { FLayout.Data = std::move(data); }
  // Lays the text out; width 0 = the box's own width; topLineVar nullptr = the box's own top row.
  void FormatText(int32_t width = 0, int32_t* topLineVar = nullptr);
  int32_t TopLine() const { return *FTopLine; }
  int32_t LineHeight() const { return FLayout.LineHeight; }
  TScrollBarEx* ScrollBar() const { return FScrollBar; }
  const THyperBoxHLink* HotLink() const { return FHotLink; }
  const THyperBoxHLink* PressedLink() const { return FPressedLink; }
  bool Dragging() const { return FDragging; }

  bool LinkStyle = true;
  bool Border = true;
  bool Suspended = false;
  bool DragLinks = false;
  // Glyphs are drawn with inverted colours while the desktop's colour scheme (or the box's
  // background) is dark.
  bool InvertGlyphs = false;
  QColor LinkColor{Qt::blue};
  QColor ActiveLinkColor{Qt::red};

  std::function<void(const THyperBoxHLink& link, QPoint point, bool doubleClick)> OnLinkClick;
  std::function<QString(int32_t id, int32_t id2)> OnLinkHint;
  std::function<void()> OnHotLinkChange;
  std::function<void(QObject* sender, Qt::CursorShape& cursor)> OnLinkDrag;
  std::function<void(QObject* sender)> OnDragEnd;
  std::function<Qt::CursorShape(int32_t id)> OnCursor;
  // The box's context menu, and what its items do: they run as commands of the program, which
  // hand their number back to the box whose menu is open.
  std::function<QMenu*()> PopupMenu;
  std::function<void(int32_t command)> OnPopupCommand;
  // The box whose context menu is open, nullptr when none.
  static THyperBox* MenuOpenBox();

  // One tick of the drag auto-scroll, with the cursor at `y` in the box.
  void DragScroll(int32_t y);

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool event(QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

private:
  void UpdateHotLink(QPoint point);
  void PaintRow(QPainter& painter, const THyperBoxLine& row, int32_t x, int32_t y);
  QFont FontFor(const THyperBoxState& state, const THyperBoxHLink* link) const;
  QColor ColorFor(const THyperBoxState& state, const THyperBoxHLink* link) const;
  const THyperBoxHLink* ActiveLink(int32_t index) const;
  // The pressed link, or the hot one while nothing is pressed or a drag runs.
  bool ShownActive(const THyperBoxHLink* link) const;
  static void PaintCheckFrame(QPainter& painter, const QRect& box, bool flat);
  void DrawGlyph(QPainter& painter, int32_t index, int32_t x, int32_t y, int32_t backColor, bool active);

  THyperBoxLayout FLayout;
  TScrollBarEx* FScrollBar;
  QTimer FDragTimer;
  int32_t FOwnTopLine = 0;
  int32_t* FTopLine = &FOwnTopLine;
  const THyperBoxHLink* FHotLink = nullptr;
  const THyperBoxHLink* FPressedLink = nullptr;
  QPoint FPress;
  bool FScrollSync = true;
  bool FDragging = false;
};

}  // namespace tessarin
