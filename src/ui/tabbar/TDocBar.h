// TDocBar.h — the document tab bar: one tab per open document in the dispatcher's order. A click
// activates the document, a double click saves it, the tab under the mouse shows a close button,
// tabs are dragged to reorder the documents or off the bar to close them, and scroll buttons page
// through the tabs that do not fit. The bar docks at an edge of the main window or sits in the
// band's "Document Bar" toolbar, where the tabs beyond its rows go to a second bar in that
// toolbar's overflow popup; which position, how many rows and which flags come from the view
// options, read at each Rebuild.
#pragma once
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/tabbar/DocBarLayout.h"
#include "ui/toolbars/BarButton.h"

class QIcon;
class QMenu;

namespace tessarin {

class TDoc;
class TDocBar;

// What the bar asks of the main window, its commands and the dispatcher. A hook left empty
// does nothing (or answers "no").
struct TDocBarHooks {
  // The open documents in the dispatcher's order; the installed dispatcher's when empty.
  std::function<std::vector<TDoc*>()> Documents;
  std::function<void(TDoc&)> Activate;
  // Command 180 on the document (after activating it).
  std::function<void(TDoc&)> Save;
  // Command 140 on the document (after activating it), with its usual save question.
  std::function<void(TDoc&)> Close;
  // The document moves to index in the dispatcher's list; the installed dispatcher's when empty.
  std::function<void(TDoc&, int32_t)> MoveDoc;
  // After a reorder: the window-list menu is stale and the main window refreshes now.
  std::function<void()> OrderChanged;
  // A double click on the sizing band: command 6100 (hide the bar).
  std::function<void()> HideBar;
  std::function<bool()> CustomizingToolbars;
  std::function<void()> SelectForCustomizing;
  // The Vizari Veva collects clipboard data (its tab image).
  std::function<bool()> VizariVevaCollecting;
  // An item dragged from elsewhere rests on the tab of this inactive document: the main window's
  // drag timer starts for it; nullptr stops the timer.
  std::function<void(TDoc*)> DragRestsOn;
  // Something other than files was dropped on a tab: the main window explains at its next idle time.
  std::function<void()> DroppedOnTab;
  std::function<TDoc*()> ActiveDoc;
  // The "More..." button under the overflow bar's tabs: command 90100 (pick any open document).
  std::function<void()> MoreDocuments;
};

class TDocBarButton : public TCommandBarButton {
  Q_OBJECT
public:
  // doc nullptr: the "More..." button.
  TDocBarButton(TDocBar& bar, TDoc* doc);
  TDoc* Doc() const { return FDoc; }
  const std::u16string& ShortName() const { return FShortName; }
  const std::u16string& Caption() const { return FCaption; }
  // Fits the caption to the tab length when it changed or when forced.
  void FitCaption(int32_t length, bool force);
  // Takes the document's name and icon again.
  void UpdateTab();

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

private:
  void PaintContent(QPainter& painter);

  TDocBar& FBar;
  TDoc* FDoc;
  std::u16string FShortName;
  std::u16string FCaption;
  int32_t FFittedLength = -1;
  QPoint FDownPoint;
  bool FDown = false;
  bool FDraggingTab = false;
};

class TDocBar : public QWidget {
  Q_OBJECT
public:
  static constexpr int32_t BarCommand = 6100;
  static constexpr int32_t MoreCommand = 90100;

  explicit TDocBar(TDocBarHooks hooks, QWidget* parent = nullptr);
  ~TDocBar() override;

  // Recreates every tab from the document list (sorted first when the flag asks for it); an
  // embedded bar hands the tabs beyond its rows to the overflow bar, made on first need.
  void Rebuild();
  // The bar shows exactly these documents in this order (an embedded pair: the order it was
  // built from), so that a refresh need not rebuild it.
  bool ShowsDocuments(const std::vector<TDoc*>& docs) const;
  // A document closes: its tab leaves this bar and the linked one.
  void DocumentClosed(const TDoc& doc);
  // The embedded bar is hidden: the overflow bar gives up its tabs and its popup stays closed.
  void ReleaseOverflow();
  void SetActiveDoc(TDoc* doc, bool makeVisible);
  void Layout(bool makeActiveVisible = false);
  int32_t IndexOfDoc(const TDoc* doc) const;
  // A closing document's tab goes.
  void RemoveTabAt(int32_t index);
  TDocBarButton* FindDocButton(const TDoc* doc) const;
  // The mouse has left the hovered tab: the close button hides.
  void CheckHover();
  // A scroll button's click: tag -1 back, +1 forward.
  void PageBy(int32_t tag);
  // The bar's context menu, on the bar and on every tab and button ("DOCBAR").
  void SetPopupMenu(QMenu* menu) { FMenu = menu; }

  int32_t Align() const { return FAlign; }
  bool Embedded() const { return FAlign == DocBarAlign::Embedded; }
  // "DocBarAlign", except that an embedded bar that is not (yet) in its toolbar stands at the top.
  int32_t AlignFromOptions() const;
  // The position the window last placed the bar at; -1 before it was placed.
  int32_t PlacedAlign() const { return FPlacedAlign; }
  void SetPlacedAlign(int32_t align) { FPlacedAlign = align; }
  TDocBarMode Mode() const { return FMode; }
  int32_t TabCount() const { return int32_t(FTabs.size()); }
  TDocBarButton& Tab(int32_t index) const { return *FTabs.at(size_t(index)); }
  int32_t ActiveIndex() const { return FActiveIndex; }
  // Embedded: the other bar of the pair (the overflow bar of the primary, and the other way round).
  TDocBar* Linked() const { return FLinked; }
  bool Secondary() const { return FSecondary; }
  // The overflow bar's "More..." button; nullptr until first needed.
  TDocBarButton* MoreButton() const { return FMore; }
  // The index in the document list of this bar's first tab (the overflow bar's follow the primary's).
  int32_t FirstDocIndex() const { return FFirstDoc; }
  const TDocBarLayout& CurrentLayout() const { return FLayout; }
  TCommandBarButton& BackButton() const { return *FBack; }
  TCommandBarButton& ForwardButton() const { return *FForward; }
  TCommandBarButton& CloseButton() const { return *FClose; }
  TDocBarButton* HoveredTab() const { return FHovered; }
  const TDocBarSizes& Sizes() const { return FSizes; }
  const TDocBarHooks& Hooks() const { return FHooks; }
  // The bar's text width of a caption.
  int32_t TextWidth(const std::u16string& text) const;
  // The drop position under a point of the bar while a tab is dragged; Tab -1 when none.
  TDocBarDrop DropAt(QPoint point) const;
  bool Sorted() const;

  // Called by the tabs.
  void HoverTab(TDocBarButton& tab);
  void LeaveTab(TDocBarButton& tab);
  void BeginTabDrag(TDocBarButton& tab);
  void DragTabTo(TDocBarButton& tab, QPoint barPoint);
  void EndTabDrag(TDocBarButton& tab, QPoint barPoint, bool commit);
  void ActivateTab(TDocBarButton& tab);
  void SaveTab(TDocBarButton& tab);
  const QIcon& IconFor(const TDocBarButton& tab);

protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

private:
  // The drag-and-drop option is on; the action a foreign drag over a tab gets.
  bool DropsAllowed() const;
  Qt::DropAction OfferedAction(const QDropEvent& event) const;
  TDocBarButton* TabAt(QPoint point) const;
  void SetDragOver(TDoc* doc);
  std::vector<TDoc*> Documents() const;
  void ReadOptions();
  // An embedded bar fills its toolbar but for a 3-pixel margin and follows its size.
  void FitToHost();
  // The primary bar's toolbar now holds another grid of tabs: the pair is rebuilt once the band
  // has placed its bars.
  void QueueRebuildIfRegridded();
  void LayoutEmbedded();
  // The overflow bar's part of an embedded Rebuild.
  void FillSecondary(const std::vector<TDoc*>& docs, int32_t first, int32_t count, int32_t perRow, int32_t width,
                     bool more);
  void ClearTabs();
  // The band's overflow popup of the toolbar the primary bar sits in.
  QWidget* OverflowPopup() const;
  void SetPopupHeight(int32_t width, int32_t height);
  // A tab dragged from this bar over the linked one: the drop position there, in document indices.
  struct TPairDrop {
    TDocBar* Bar = nullptr;
    TDocBarDrop Drop;
  };
  TPairDrop PairDropAt(QPoint barPoint);
  bool InSizingBand(QPoint point) const;
  void ClearHover();
  void CloseHovered();
  void ShowMark(const TDocBarDrop& drop, bool refused, bool farOutside);

  TDocBarHooks FHooks;
  TDocBarSizes FSizes;
  int32_t FAlign = DocBarAlign::Bottom;
  int32_t FPlacedAlign = -1;
  QWidget* FHost = nullptr;
  TDocBarMode FMode = TDocBarMode::Rows;
  int32_t FRows = 1;
  std::vector<TDocBarButton*> FTabs;
  int32_t FActiveIndex = -1;
  int32_t FFirstVisible = 0;
  TDocBarLayout FLayout;
  TCommandBarButton* FBack = nullptr;
  TCommandBarButton* FForward = nullptr;
  TCommandBarButton* FClose = nullptr;
  TDocBarButton* FHovered = nullptr;
  QWidget* FMark = nullptr;
  bool FResizingRows = false;
  TDoc* FDragOver = nullptr;
  QMenu* FMenu = nullptr;
  QPointer<TDocBar> FLinked;
  bool FSecondary = false;
  TDocBarButton* FMore = nullptr;
  bool FMoreNeeded = false;
  int32_t FFirstDoc = 0;
  bool FRebuildQueued = false;
  // Embedded: tabs per row, and the documents and host size the pair was built for.
  int32_t FPerRow = 1;
  std::vector<TDoc*> FBuiltDocs;
  bool FBuiltStale = true;
  // Tabs per row and rows of the primary bar when it was built.
  QSize FBuiltGrid;
  std::vector<std::pair<std::string, std::unique_ptr<QIcon>>> FIcons;
};

}  // namespace tessarin
