// TControlBoard.h — the side panel docked beside the documents: a caption row with settings,
// help and close buttons, a selector with one button per shown page, the current page, and the
// command bar of that page. Pages are made the first time they become current and kept; the
// board shows only the pages this version has.
#pragma once
#include <QPointer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class QLabel;
class QMenu;

namespace tessarin {

class TCommandBar;
class TCommandBarButton;
class TDoc;

// One page the program offers: how to make it, and its updater, which the board runs whenever
// the page is current and the board refreshes.
struct TBoardPageClass {
  std::function<QWidget*(QWidget* panel)> Create;
  std::function<void(QWidget& page, TDoc* doc)> Refresh;
  // The control the mouse wheel over the page's panel scrolls; the page itself when empty.
  std::function<QWidget*(QWidget& page)> WheelTarget;
};

struct TControlBoardHooks {
  std::function<TDoc*()> ActiveDoc;
  std::function<QMenu*(const std::string& name)> PopupMenu;
  std::function<void()> FocusDocument;
  std::function<void(int32_t command)> ExecuteCommand;
  std::function<int32_t()> MouseTool;
  std::function<void(int32_t topic)> ShowHelp;
  // The board's width changed by a drag of its inner edge; the main window lays out again.
  std::function<void()> WidthChanged;
};

class TControlBoard final : public QWidget {
  Q_OBJECT
public:
  TControlBoard(QWidget* parent, TControlBoardHooks hooks);
  ~TControlBoard() override;

  void SetPageClass(int32_t index, TBoardPageClass pageClass);
  bool HasPageClass(int32_t index) const;
  // The pages this version has, one bit per page index.
  uint16_t AvailablePages() const;

  void ShowPage(int32_t index);
  void RefreshPage();
  void UpdateLayout();
  void ArrangePageButtons();
  void UpdatePageToolbar();
  void CreatePage();

  // The page object, nullptr before the page was first current.
  QWidget* Page(int32_t index) const;
  int32_t CurrentPage() const;
  int32_t VisiblePanel() const;
  TCommandBar& Selector() const { return *FSelector; }
  TCommandBar& PageBar() const { return *FPageBar; }
  // The board's narrowest width and its widest (half the screen).
  int32_t MinWidth() const;
  int32_t MaxWidth() const;
  // The width the board takes from the options: the command bar plus the width left.
  int32_t PreferredWidth() const;
  // Counts the refreshes of the current page, for tests.
  int32_t RefreshCount() const { return FRefreshCount; }

protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void ButtonClick(int32_t tag);
  bool OnInnerEdge(int32_t x) const;
  bool DockedRight() const;

  TControlBoardHooks FHooks;
  QLabel* FCaption = nullptr;
  TCommandBarButton* FSettingsButton = nullptr;
  TCommandBarButton* FHelpButton = nullptr;
  TCommandBarButton* FCloseButton = nullptr;
  TCommandBar* FSelector = nullptr;
  TCommandBar* FPageBar = nullptr;
  std::array<int32_t, 3> FSeparators{};  // y of the three separator lines
  std::array<QWidget*, 10> FPanels{};
  std::array<QPointer<QWidget>, 10> FPageObjects{};
  std::array<TBoardPageClass, 10> FPageClasses{};
  QMenu* FMenu = nullptr;
  int32_t FRefreshCount = 0;
  int32_t FDragStartX = -1;
  int32_t FDragStartWidth = 0;
  bool FInLayout = false;
};

// The one board while it exists, else nullptr.
TControlBoard* ControlBoard();

}  // namespace tessarin
