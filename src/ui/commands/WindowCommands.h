// WindowCommands.h — the window and help blocks: arranging the document windows in the main
// window's document area, minimising them all and undoing that, activating a document by its
// number, the active window's state, and the help pages and About box. What a block does not run
// goes on to its earlier executor; without one it stays unavailable.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "ui/commands/CommandBlockRouter.h"

#include <string>
#include <string_view>

class QMdiArea;
class QMdiSubWindow;
class QWidget;

namespace tessarin {

class TDoc;

// Set on a document window that Minimize all minimised, with the state it had before.
inline constexpr char MinimizedByMinimizeAllProperty[] = "minimizedByMinimizeAll";
inline constexpr char SavedWindowStateProperty[] = "savedWindowState";

// 0 normal, 1 minimised, 2 maximised, as the commands number them.
int32_t DocWindowState(const QMdiSubWindow& window);
void SetDocWindowState(QMdiSubWindow& window, int32_t state);
bool AnyMinimizedByMinimizeAll(const QMdiArea& area);

struct TWindowCommandHooks {
  std::function<QMdiArea*()> DocArea;
  // The document windows in the order of the open documents.
  std::function<std::vector<QMdiSubWindow*>()> DocWindows;
  // The window of the document the commands act on.
  std::function<QMdiSubWindow*()> CommandWindow;
  std::function<void()> RefreshUI;
  // The open documents in the dispatcher's order and the document the commands act on.
  std::function<std::vector<TDoc*>()> OpenDocs;
  std::function<TDoc*()> CommandDoc;
  std::function<void(TDoc&)> ActivateDoc;
  // The document picker: a document other than the excluded one, or nullptr when none is chosen.
  std::function<TDoc*(const std::u16string& caption, int32_t helpContext, TDoc* excluded)> PickDocument;
  // Side by side, as the document dispatcher keeps it: the pair (both nullptr when it is off),
  // showing a pair or ending it (nullptr), and the two windows exchanging places.
  std::function<std::pair<TDoc*, TDoc*>()> SideBySidePair;
  std::function<void(TDoc*, TDoc*)> SetSideBySide;
  std::function<void()> SwapSideBySide;
  std::function<void()> RequestRefresh;
  ICommandBlockExecutor* Others = nullptr;
};

inline constexpr int32_t ActivateWindowHelpContext = 35000;

class TWindowCommands final : public ICommandBlockExecutor {
public:
  explicit TWindowCommands(TWindowCommandHooks hooks) : FHooks(std::move(hooks)) {}
  void Execute(int32_t id) override;
  bool Runs(int32_t id) override;
  static bool Handles(int32_t id);
  TWindowCommandHooks& Hooks() { return FHooks; }

private:
  void Tile(QMdiArea& area, bool horizontal);
  void MinimizeAll();
  void UndoMinimizeAll();
  void ToggleSideBySide();
  void ToggleSynchronizedScrolling();
  bool SideBySideOn() const;

  TWindowCommandHooks FHooks;
};

struct THelpCommandHooks {
  // The help index and its pages; the program's help manager when empty.
  std::function<void()> ShowIndex;
  std::function<void(int32_t topic)> ShowTopic;
  std::function<bool(int32_t topic)> HasTopic;
  // False when the help index cannot be loaded; empty counts as available.
  std::function<bool()> HelpAvailable;
  std::function<void()> About;
  std::function<void(int32_t event)> PlaySound;
  // Opens a web address in the browser; the program's hyperlink launcher when empty.
  std::function<void(const std::string& address)> OpenAddress;
  ICommandBlockExecutor* Others = nullptr;
};

// The maker's web pages of the help menu (technical support, home site, news, the three social
// pages and the tips page); empty for any other command.
std::string_view MakerWebAddress(int32_t id);

class THelpCommands final : public ICommandBlockExecutor {
public:
  explicit THelpCommands(THelpCommandHooks hooks) : FHooks(std::move(hooks)) {}
  void Execute(int32_t id) override;
  bool Runs(int32_t id) override;
  static bool Handles(int32_t id);
  THelpCommandHooks& Hooks() { return FHooks; }

private:
  THelpCommandHooks FHooks;
};

// The "About Tessarin Word Processor" box: the program's name and version.
void ShowAboutBox(QWidget* parent);

// Installs both blocks on the router (replacing any earlier); empty help hooks get the help
// manager's and the About box.
void InstallWindowAndHelpCommands(TWindowCommandHooks window, THelpCommandHooks help, QWidget* aboutParent);
void UninstallWindowAndHelpCommands();
TWindowCommands* InstalledWindowCommands();
THelpCommands* InstalledHelpCommands();

}  // namespace tessarin
