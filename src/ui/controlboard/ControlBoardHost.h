// ControlBoardHost.h — the main window's side of the Control Board: it makes the board the first
// time it is to be shown, shows or hides it at every idle-time refresh, knows the pages this
// version has, and runs the view commands that show the board and its pages.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "ui/commands/CommandBlockRouter.h"
#include "ui/controlboard/TControlBoard.h"

class QWidget;

namespace tessarin {

struct TControlBoardHostHooks {
  TControlBoardHooks Board;
  // Docks the board at the main window's left (3) or right (4) edge, or takes it out (nullptr).
  std::function<void(QWidget* board, int32_t align)> Place;
  // The main window allows the board: not in full-screen mode unless the options let it show.
  std::function<bool()> BoardAllowed;
  std::function<void()> RefreshUI;
  ICommandBlockExecutor* Others = nullptr;
};

namespace BoardCommand {
enum : int32_t { PanelsFirst = 6470, PanelsLast = 6479, Toggle = 6500, Left = 6505, Right = 6506, HoverPreviews = 6510 };
}  // namespace BoardCommand

// The Mouse Hover Previews bit of the view options' flag word.
constexpr uint16_t HoverPreviewsFlag = 0x200;

class TControlBoardHost final : public ICommandBlockExecutor {
public:
  TControlBoardHost(QWidget& mainWindow, TControlBoardHostHooks hooks);
  TControlBoardHost(const TControlBoardHost&) = delete;
  TControlBoardHost& operator=(const TControlBoardHost&) = delete;
  ~TControlBoardHost() override;

  void SetPageClass(int32_t index, TBoardPageClass pageClass);
  uint16_t AvailablePages() const;

  // The idle-time decision: the board shows when it is switched on, a document is active, the
  // window allows it and a page is left to show.
  void Refresh();
  bool BoardShown() const;
  // Shows the board when it is switched off, and the page on it.
  void ShowBoardPage(int32_t page);
  TControlBoard* Board() const { return FBoard; }

  void Execute(int32_t id) override;
  bool Runs(int32_t id) override;
  static bool Handles(int32_t id);
  TControlBoardHostHooks& Hooks() { return FHooks; }

private:
  bool ShouldShow() const;
  void TogglePanel(int32_t page);
  void Dock();

  QWidget& FMainWindow;
  TControlBoardHostHooks FHooks;
  std::array<TBoardPageClass, 10> FPageClasses{};
  TControlBoard* FBoard = nullptr;  // owned by the main window once placed
  int32_t FDockedAlign = -1;
};

}  // namespace tessarin
