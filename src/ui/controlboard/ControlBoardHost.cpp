/*
 * Keeps one board widget in step with the view options. A board command edits the options and then
 * calls Refresh, which creates, docks, shows or hides the board to match. Page classes are stored
 * here too, so they can be registered before the board exists. Dock and TogglePanel read the
 * options unchecked and rely on their callers having found them present. Other ids pass to the
 * next executor.
 */
#include "ui/controlboard/ControlBoardHost.h"

#include <QWidget>

#include "document/model/TDoc.h"
#include "document/model/TDocView.h"
#include "foundation/TOptions.h"
#include "ui/controlboard/ControlBoardPages.h"

namespace tessarin {

TControlBoardHost::TControlBoardHost(QWidget& mainWindow, TControlBoardHostHooks hooks)
    : FMainWindow(mainWindow), FHooks(std::move(hooks)) {}

TControlBoardHost::~TControlBoardHost() {
  // The board leaves the window's docking before it is deleted. FBoard is a plain pointer, so the
  // host must be destroyed before the main window deletes its children.
  if (FBoard && FHooks.Place) FHooks.Place(nullptr, 0);
  delete FBoard;
}

void TControlBoardHost::SetPageClass(int32_t index, TBoardPageClass pageClass) {
  if (index < 0 || index >= BoardPageCount) return;
  FPageClasses[size_t(index)] = pageClass;
  if (FBoard) FBoard->SetPageClass(index, std::move(pageClass));
}

uint16_t TControlBoardHost::AvailablePages() const {
  uint16_t pages = 0;
  // Bit i stands for page i and is set when its class can create a widget: pages 0 and 2 alone
  // give 5.
  for (int32_t i = 0; i < BoardPageCount; ++i)
    if (FPageClasses[size_t(i)].Create) pages = uint16_t(pages | (1u << i));
  return pages;
}

bool TControlBoardHost::ShouldShow() const {
  if (!OptionsExist() || !Options().View.ControlBoard) return false;
  TDoc* doc = FHooks.Board.ActiveDoc ? FHooks.Board.ActiveDoc() : nullptr;
  if (!doc || doc->View().PrintPreview()) return false;
  // An unset BoardAllowed hook permits the board, while an unset ActiveDoc hook counts as no
  // document.
  if (FHooks.BoardAllowed && !FHooks.BoardAllowed()) return false;
  return FirstShownPage(Options().View.DisabledControlBoardTabs, AvailablePages()) >= 0;
}

// Visibility is asked relative to the main window, so a hidden main window does not make the board
// count as switched off.
bool TControlBoardHost::BoardShown() const { return FBoard && FBoard->isVisibleTo(&FMainWindow); }

void TControlBoardHost::Dock() {
  const int32_t align = Options().View.ControlBoardAlign == 4 ? 4 : 3;
  // Refresh docks every time, so Place is called only when the edge changes. FDockedAlign starts
  // at -1, which makes the first call place the board.
  if (align != FDockedAlign && FHooks.Place) {
    FHooks.Place(FBoard, align);
    FDockedAlign = align;
  }
  FBoard->setFixedWidth(FBoard->PreferredWidth());
}

void TControlBoardHost::Refresh() {
  if (!ShouldShow()) {
    if (FBoard && FBoard->isVisibleTo(&FMainWindow)) {
      // A child of the board that holds the mouse gives it up before the board goes out of sight.
      if (QWidget* grabber = QWidget::mouseGrabber(); grabber && FBoard->isAncestorOf(grabber)) grabber->releaseMouse();
      FBoard->hide();
    }
    return;
  }
  if (!FBoard) {
    TControlBoardHooks hooks = FHooks.Board;
    // FBoard is still null while the constructor runs, hence the test inside. This replaces any
    // WidthChanged hook the caller supplied.
    hooks.WidthChanged = [this] {
      if (FBoard) FBoard->setFixedWidth(FBoard->PreferredWidth());
    };
    FBoard = new TControlBoard(&FMainWindow, std::move(hooks));
    for (int32_t i = 0; i < BoardPageCount; ++i) FBoard->SetPageClass(i, FPageClasses[size_t(i)]);
  }
  Dock();
  if (!FBoard->isVisibleTo(&FMainWindow)) {
    FBoard->show();
    FBoard->UpdateLayout();
  }
  FBoard->RefreshPage();
}

bool TControlBoardHost::Handles(int32_t id) {
  return (id >= BoardCommand::PanelsFirst && id <= BoardCommand::PanelsLast) || id == BoardCommand::Toggle ||
         id == BoardCommand::Left || id == BoardCommand::Right || id == BoardCommand::HoverPreviews;
}

bool TControlBoardHost::Runs(int32_t id) {
  if (!Handles(id)) return FHooks.Others && FHooks.Others->Runs(id);
  if (!OptionsExist()) return false;
  // A panel command needs its own page: 6472 asks for page 2. The other board commands need just
  // one available page.
  if (id >= BoardCommand::PanelsFirst && id <= BoardCommand::PanelsLast)
    return FPageClasses[size_t(id - BoardCommand::PanelsFirst)].Create != nullptr;
  return AvailablePages() != 0;
}

void TControlBoardHost::TogglePanel(int32_t page) {
  TViewOptions& view = Options().View;
  const int32_t current = view.ControlBoardTab;
  // The mask in the options is edited in place. Without a board only the tab to open later is
  // stored.
  const TPageToggle toggle = TogglePageHidden(view.DisabledControlBoardTabs, AvailablePages(), current, page);
  if (!FBoard) {
    if (toggle.ShowPage >= 0) view.ControlBoardTab = uint8_t(toggle.ShowPage);
    return;
  }
  FBoard->UpdateLayout();
  if (toggle.ShowPage >= 0) FBoard->ShowPage(toggle.ShowPage);
  else FBoard->update();
}

void TControlBoardHost::ShowBoardPage(int32_t page) {
  if (!OptionsExist()) return;
  TViewOptions& view = Options().View;
  if (!view.ControlBoard) Execute(BoardCommand::Toggle);
  // Tested after the toggle, whose Refresh may have shown the board. If it still cannot show, the
  // page is stored in the options instead.
  if (BoardShown()) FBoard->ShowPage(page);
  else view.ControlBoardTab = uint8_t(page);
}

void TControlBoardHost::Execute(int32_t id) {
  if (!Handles(id)) {
    if (FHooks.Others) FHooks.Others->Execute(id);
    return;
  }
  if (!OptionsExist()) return;
  TViewOptions& view = Options().View;
  switch (id) {
    case BoardCommand::Toggle:
      view.ControlBoard = !view.ControlBoard;
      if (!view.ControlBoard) {
        // Focus returns to the document while the board is still visible; the Refresh below hides
        // it.
        if (FHooks.Board.FocusDocument) FHooks.Board.FocusDocument();
        // The format picker belongs to the Format Palette page, which goes with the board.
        if (FHooks.Board.MouseTool && FHooks.Board.MouseTool() == 6 && FHooks.Board.ExecuteCommand)
          FHooks.Board.ExecuteCommand(700);
      }
      break;
    case BoardCommand::Left:
    case BoardCommand::Right: view.ControlBoardAlign = id == BoardCommand::Left ? 3 : 4; break;
    case BoardCommand::HoverPreviews: view.Flags = uint16_t(view.Flags ^ HoverPreviewsFlag); break;
    // Handles leaves only 6470 to 6479 for this case, so the page is always 0 to 9.
    default: TogglePanel(id - BoardCommand::PanelsFirst); break;
  }
  Refresh();
  if (FHooks.RefreshUI) FHooks.RefreshUI();
}

}  // namespace tessarin
