// CommandBar.h — the program's own toolbar control: built from a list of command numbers, it
// shows buttons, split buttons, separators, row-break markers and combo boxes in rows, passes
// what does not fit to its overflow popup's bar, keeps its items' states in step with the
// command layer, and, while toolbars are customized, takes drops and lets items be dragged off.
// Where the items go is decided by CommandBarLayout; the widget places and paints.
#pragma once
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QRubberBand>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "ui/toolbars/CommandBarLayout.h"
#include "ui/toolbars/SizingEdge.h"

namespace tessarin {

class TCommandBarButton;
class TCommandBarComboBox;

namespace BuildFlag {
enum : uint32_t { KeepBounds = 1, ListMode = 2 };
}  // namespace BuildFlag

namespace BarEdge {
enum : uint8_t { Left = 1, Right = 2, Top = 4, Bottom = 8 };
}  // namespace BarEdge

struct TBarDragSource;

class TCommandBar : public QWidget {
  Q_OBJECT
public:
  explicit TCommandBar(QWidget* parent = nullptr);
  ~TCommandBar() override;

  int32_t Tag = -1;  // the toolbar index (0-29) on the band, −1 for other bars
  bool CanOverflow = false;
  bool IsPopupBar = false;
  uint8_t Edges = 0;
  bool ExtHints = false;
  bool HintBeside = false;
  bool ContextStrip = false;
  bool Customizable = false;
  bool OverflowShown = false;
  bool SizedAtNearEdge = false;
  QPointer<TCommandBar> OwnerBar;  // for a popup bar: the bar whose popup holds it

  // The advanced tooltip and the overflow popup's timing belong to the band, which hooks in
  // here; items report the mouse resting on them and leaving them.
  std::function<void(TCommandBar& bar, QWidget& item)> OnStartHover;
  std::function<void(TCommandBar& bar)> OnCancelHover;
  void StartHover(QWidget& item);
  void CancelHover();

  // The bar inside this bar's overflow popup; the popup window belongs to the band.
  void SetPopupBar(TCommandBar* popupBar);
  TCommandBar* PopupBar() const { return FPopupBar; }

  void BuildItems(std::span<const int32_t> commands, int32_t first, uint32_t flags, int32_t toolbar,
                  int32_t rows, int32_t width);
  void UpdateItemStates();
  int32_t RowCount() const { return FRowCount; }
  bool Draggable() const { return FDraggable; }
  bool HasBanner() const;
  // The widest line of the banner caption that names this bar's toolbar, in the band's font.
  int32_t BannerTextWidth() const;
  // The items the bar created, in creation order (a split button's arrow half after its button).
  const std::vector<QPointer<QWidget>>& Items() const { return FItems; }
  bool HasItems() const { return !FItems.empty(); }

  // Customization.
  void SelectForCustomizing();
  TDropPosition DropPosition(int32_t x, int32_t y) const;
  void StartItemDrag(QWidget& item);
  bool AcceptsDrop(const TBarDragSource& source, QPoint point);
  bool DropItem(const TBarDragSource& source, QPoint point);
  // After a drag: an item of a toolbar that was released off its bar (and off its popup or owner
  // bar) leaves the toolbar. globalPoint is where the mouse was released.
  static void EndItemDrag(const TBarDragSource& source, bool dropped, QPoint globalPoint);

  // While this bar's toolbar is customized, its red end (and each combo box's right side) can be
  // dragged to a new width: the toolbar's own at the top; at a side the whole band's, from beside
  // any of its bars.
  bool WidthEdgeOn() const;
  void WidthLimits(int32_t& least, int32_t& most) const;
  bool ComboEdgesOn() const;

  // Repaints the bottom three pixel rows at once, where the border line comes and goes with the
  // popup below the bar.
  void RepaintBottomEdge();

  // The bar's own pixels (border lines, strip, customization marks, background), as painted.
  QImage RenderBackground() const;

protected:
  void paintEvent(QPaintEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;

private:
  void RemoveItems();
  int32_t ComboWidth(int32_t command, bool listMode, int32_t toolbar) const;
  void CreateButton(const TBarSlot& slot);
  void CreateComboBox(const TBarSlot& slot, bool listMode);
  std::vector<TDropItem> DropItems() const;
  bool OnResizeHandle(QPoint point) const;
  bool OnWidthEdge(QPoint point) const;
  // The toolbar whose edge a drag here moves: the customized one at a side, whose edge runs down
  // the whole band, else this bar's own.
  int32_t EdgeToolbar() const;
  bool SelectedAtSide() const;
  static void MarkDragged(QWidget* item, bool dragged);

  std::vector<QPointer<QWidget>> FItems;
  QPointer<TCommandBar> FPopupBar;
  int32_t FRowCount = 0;
  bool FDraggable = false;
  bool FListMode = false;
  // The bar's image when a drag entered it, and the copy with the drop caret on it.
  QImage FDragSnapshot;
  QImage FDragCanvas;
  bool FShowDragCanvas = false;
  // The line that follows the mouse while the rows are resized; a window of its own, since it
  // runs below the bar.
  void ShowResizeLine(int32_t rows);
  void EndResize();
  std::unique_ptr<QRubberBand> FResizeLine;
  bool FResizingRows = false;
  int32_t FResizeGrabOffset = 0;
  int32_t FResizeRows = 0;
  TSizingEdgeDrag FWidthDrag;
};

// The widths a band at a side may take: at least what every toolbar it shows needs, since all its
// bars take the band's width, and at most its share of the window.
void SideBandWidthLimits(uint32_t shownSet, int32_t& least, int32_t& most);

// The item being dragged while toolbars are customized.
struct TBarDragSource {
  QPointer<TCommandBar> Bar;
  QPointer<QWidget> Item;
  int32_t Command = 0;
  int32_t ListIndex = 0;
};

// The cursor while an item is dragged: the drop is taken; the drop would remove the command from
// its toolbar; or nothing would happen.
enum class TBarDragCursor : uint8_t { Accepted, Remove, Refused };
// fromList: the item comes from the available commands; overSourceBars: the mouse is over the
// bar the item comes from, its popup bar or its owner bar.
TBarDragCursor BarDragCursor(bool accepted, bool fromList, bool overSourceBars);
// The cursor's picture, its hot spot at the top left.
QPixmap BarDragCursorPixmap(TBarDragCursor cursor);

}  // namespace tessarin
