/*
 * Runs the window and help commands by number: an executor works on the numbers its Handles
 * accepts and passes foreign ones on to Others. Runs tells whether the hooks a command depends on
 * are there, and Execute does the work through them, on Qt sub-windows for arranging and
 * minimising and on document pairs for side by side. Minimising all leaves its notes as properties
 * on the windows, and the undo reads them back. One static installation owns both executors while
 * the router holds plain pointers, so uninstalling changes the router before it destroys them.
 */
#include "ui/commands/WindowCommands.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "controls/HyperlinkLaunching.h"
#include "document/model/TDoc.h"
#include "foundation/Errors.h"
#include "foundation/Resources.h"
#include "foundation/TOptions.h"
#include "foundation/Version.h"
#include "ui/commands/MenuRefresh.h"
#include "ui/commands/THelpManager.h"

namespace tessarin {

namespace {

constexpr int32_t AboutSound = 9000;

struct TWindowInstallation {
  std::unique_ptr<TWindowCommands> Window;
  std::unique_ptr<THelpCommands> Help;
};

// Built on the first call and kept until the program ends. Both pointers are null before
// installation and after uninstalling, which is what the Installed functions at the end then
// return.
TWindowInstallation& WindowInstallation() {
  static TWindowInstallation installation;
  return installation;
}

// Both are bits of Options().Internal.Flags. Synchronized scrolling flips its bit, while 90402
// sets the other one and 90403 clears it.
constexpr uint32_t SyncScrollingFlag = 0x1000;
constexpr uint32_t SideBySideOneAboveOtherFlag = 0x80000;

// The program's own pages; one table, so that a build for another site changes only this.
struct TMakerPage {
  int32_t Command;
  std::string_view Address;
};
constexpr TMakerPage MakerPages[] = {
    {100090, "https://www.example.com/tessarin/support/"},
    {101120, "https://www.example.com/tessarin/"},
    {101121, "https://www.example.com/tessarin/news/"},
    {101122, "https://www.example.com/tessarin/social/facebook/"},
    {101123, "https://www.example.com/tessarin/social/twitter/"},
    {101124, "https://www.example.com/tessarin/social/youtube/"},
    {101125, "https://www.example.com/tessarin/tips/"},
};

// Page 100090 lies inside the topic range, so the range alone would take it for a help topic; the
// address test keeps it out.
bool IsHelpTopic(int32_t id) { return id >= 100060 && id <= 101000 && MakerWebAddress(id).empty(); }

// The help index comes with the program's resources; without it (or with it damaged) the help
// commands are not offered rather than failing when chosen.
bool HelpIndexLoads() {
  try {
    // The result is not needed here: a missing or unreadable index shows itself as an exception
    // from this call.
    GetHelpManager();
    return true;
  } catch (const TResourceNotFound&) {
    return false;
  } catch (const TReaderError&) {
    return false;
  }
}

}  // namespace

// The view points into string literals, so it stays valid for the whole run. An empty result
// doubles as the test for "not a web page command" in IsHelpTopic and in the help executor.
std::string_view MakerWebAddress(int32_t id) {
  for (const TMakerPage& page : MakerPages)
    if (page.Command == id) return page.Address;
  return {};
}

int32_t DocWindowState(const QMdiSubWindow& window) {
  // Minimised is tested first, so a window that reports both states counts as minimised.
  if (window.isMinimized()) return 1;
  return window.isMaximized() ? 2 : 0;
}

// Takes the numbers DocWindowState gives; a number other than 1 or 2 shows the window normally.
void SetDocWindowState(QMdiSubWindow& window, int32_t state) {
  if (state == 1) window.showMinimized();
  else if (state == 2) window.showMaximized();
  else window.showNormal();
}

bool AnyMinimizedByMinimizeAll(const QMdiArea& area) {
  const QList<QMdiSubWindow*> windows = area.subWindowList();
  // A window that was never marked has no such property, and the empty QVariant reads as false.
  return std::any_of(windows.begin(), windows.end(),
                     [](const QMdiSubWindow* w) { return w->property(MinimizedByMinimizeAllProperty).toBool(); });
}

// --- window block ---------------------------------------------------------------------------

bool TWindowCommands::Handles(int32_t id) {
  // 90404 is left out of the side by side range, so it goes on to Others.
  return id == 90000 || id == 90020 || id == 90040 || id == 90060 || id == 90080 || id == 90100 ||
         (id >= 90105 && id <= 90113) || (id >= 90160 && id <= 90162) || (id >= 90400 && id <= 90407 && id != 90404);
}

bool TWindowCommands::SideBySideOn() const {
  return FHooks.SideBySidePair && FHooks.SideBySidePair().first != nullptr;
}

bool TWindowCommands::Runs(int32_t id) {
  // Filler items count as runnable although Execute does nothing with them.
  if (IsMenuFillerItem(id)) return true;
  if (!Handles(id)) return FHooks.Others != nullptr && FHooks.Others->Runs(id);
  if (id == 90100) return FHooks.PickDocument && FHooks.ActivateDoc;
  if (id >= 90400) {
    if (!FHooks.SideBySidePair || !FHooks.SetSideBySide) return false;
    // Ending side by side needs nothing more, but starting it needs the open documents, the
    // current one and a picker for when there are more than two.
    if (id == 90400) return SideBySideOn() || (FHooks.OpenDocs && FHooks.CommandDoc && FHooks.PickDocument);
    if (id == 90406) return static_cast<bool>(FHooks.SwapSideBySide);
    return true;
  }
  // The commands left from here on arrange or change sub-windows, so they need the document area.
  if (!FHooks.DocArea || !FHooks.DocArea()) return false;
  if (id >= 90105 && id <= 90113) return static_cast<bool>(FHooks.DocWindows);
  if (id >= 90160) return static_cast<bool>(FHooks.CommandWindow);
  return true;
}

void TWindowCommands::Execute(int32_t id) {
  if (IsMenuFillerItem(id)) return;
  if (!Handles(id)) {
    if (FHooks.Others) FHooks.Others->Execute(id);
    if (FHooks.RefreshUI) FHooks.RefreshUI();
    return;
  }
  if (id == 90100) {
    TDoc* chosen = FHooks.PickDocument ? FHooks.PickDocument(u"Activate Window", ActivateWindowHelpContext, nullptr) : nullptr;
    if (chosen && FHooks.ActivateDoc) FHooks.ActivateDoc(*chosen);
    if (FHooks.RefreshUI) FHooks.RefreshUI();
    return;
  }
  // Side by side works on documents through its own hooks, so it is dealt with before the document
  // area is asked for.
  if (id >= 90400) {
    const auto relayOut = [this] {
      const auto [first, second] = FHooks.SideBySidePair();
      // Setting the same pair again is what renews the layout; with side by side off there is no
      // pair and nothing happens.
      if (first && second) FHooks.SetSideBySide(first, second);
    };
    const auto setOneAboveOther = [](bool on) {
      if (!OptionsExist()) return;
      uint32_t& flags = Options().Internal.Flags;
      flags = on ? (flags | SideBySideOneAboveOtherFlag) : (flags & ~SideBySideOneAboveOtherFlag);
    };
    switch (id) {
      case 90400:
      case 90407: ToggleSideBySide(); break;
      case 90401: ToggleSynchronizedScrolling(); break;
      case 90402:
      case 90403:
        // The flag changes before the pair is set again, so the new direction is already in the
        // options by then. It is stored even when side by side is off.
        setOneAboveOther(id == 90402);
        relayOut();
        break;
      case 90405: relayOut(); break;
      case 90406:
        if (FHooks.SwapSideBySide) FHooks.SwapSideBySide();
        break;
      default: break;
    }
    if (FHooks.RefreshUI) FHooks.RefreshUI();
    return;
  }
  QMdiArea* area = FHooks.DocArea ? FHooks.DocArea() : nullptr;
  if (!area) return;
  switch (id) {
    case 90000: area->cascadeSubWindows(); break;
    case 90020:
    case 90040: Tile(*area, id == 90020); break;
    case 90060: MinimizeAll(); break;
    case 90080: UndoMinimizeAll(); break;
    default:
      if (id >= 90105 && id <= 90113) {
        const std::vector<QMdiSubWindow*> windows = FHooks.DocWindows ? FHooks.DocWindows() : std::vector<QMdiSubWindow*>{};
        // The numbers count from the first document window: 90107 gives index 2, the third window.
        // With fewer windows open the command does nothing but refresh the interface.
        const size_t index = size_t(id - 90105);
        if (index >= windows.size() || !windows[index]) break;
        QMdiSubWindow& window = *windows[index];
        // A minimised window is opened first, as activating it alone would leave it an icon.
        if (window.isMinimized()) window.showNormal();
        area->setActiveSubWindow(&window);
      } else if (QMdiSubWindow* window = FHooks.CommandWindow ? FHooks.CommandWindow() : nullptr) {
        // The numbers follow the window states: 90160 gives 0 (normal), 90161 gives 1 (minimised)
        // and 90162 gives 2 (maximised).
        SetDocWindowState(*window, id - 90160);
      }
      break;
  }
  if (FHooks.RefreshUI) FHooks.RefreshUI();
}

// Ends side by side when it is on. Otherwise the current document is paired with the only other
// one, or with one the user picks when three or more are open.
void TWindowCommands::ToggleSideBySide() {
  if (SideBySideOn()) {
    FHooks.SetSideBySide(nullptr, nullptr);
    return;
  }
  TDoc* doc = FHooks.CommandDoc ? FHooks.CommandDoc() : nullptr;
  const std::vector<TDoc*> docs = FHooks.OpenDocs ? FHooks.OpenDocs() : std::vector<TDoc*>{};
  if (!doc || docs.size() < 2) return;
  TDoc* other = nullptr;
  if (docs.size() == 2) {
    other = docs[0] == doc ? docs[1] : docs[0];
  } else if (FHooks.PickDocument) {
    other = FHooks.PickDocument(u"View Side by Side With ...", 0, doc);
  }
  // A picker closed without a choice gives nullptr, and side by side then stays off.
  if (other && other != doc) FHooks.SetSideBySide(doc, other);
}

// The distance between the two documents when scrolling together begins is kept while they
// scroll.
void TWindowCommands::ToggleSynchronizedScrolling() {
  if (OptionsExist()) Options().Internal.Flags ^= SyncScrollingFlag;
  const auto [first, second] = FHooks.SideBySidePair ? FHooks.SideBySidePair() : std::pair<TDoc*, TDoc*>{};
  if (first && second) {
    // With the first document scrolled to 100 and the second to 250 the distance is 150: the first
    // is given 150 and the second -150, so either one can find its partner's position from its
    // own.
    const int32_t distance = second->View().ScrollOrigin().Y - first->View().ScrollOrigin().Y;
    first->View().SetPartnerOffset(distance);
    second->View().SetPartnerOffset(-distance);
  }
  if (FHooks.RequestRefresh) FHooks.RequestRefresh();
}

// Horizontal tiling stacks the windows one above the other across the whole width; vertical
// tiling puts them side by side. Minimised windows keep their place among the icons.
void TWindowCommands::Tile(QMdiArea& area, bool horizontal) {
  std::vector<QMdiSubWindow*> shown;
  // Stacking order runs from the bottom window to the top one, hence the reversal below.
  for (QMdiSubWindow* window : area.subWindowList(QMdiArea::StackingOrder)) {
    if (window->isVisible() && !window->isMinimized()) shown.push_back(window);
  }
  if (shown.empty()) return;
  // The active window comes first, as the one the user looks at.
  std::reverse(shown.begin(), shown.end());
  const QRect bounds = area.viewport()->rect();
  const int32_t count = int32_t(shown.size());
  for (int32_t n = 0; n < count; ++n) {
    QMdiSubWindow& window = *shown[size_t(n)];
    // A maximised window has to become normal first, or it would not take up its cell.
    if (window.isMaximized()) window.showNormal();
    QRect cell;
    if (horizontal) {
      // Both edges are computed from the full height, so rounding leaves no gap: 100 pixels for
      // three windows give tops 0, 33 and 66 and heights 33, 33 and 34.
      const int32_t top = bounds.height() * n / count;
      cell = QRect(0, top, bounds.width(), bounds.height() * (n + 1) / count - top);
    } else {
      const int32_t left = bounds.width() * n / count;
      cell = QRect(left, 0, bounds.width() * (n + 1) / count - left, bounds.height());
    }
    window.setGeometry(cell);
  }
}

void TWindowCommands::MinimizeAll() {
  const std::vector<QMdiSubWindow*> windows = FHooks.DocWindows ? FHooks.DocWindows() : std::vector<QMdiSubWindow*>{};
  std::vector<QMdiSubWindow*> marked;
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    QMdiSubWindow* window = *it;
    // Windows that are already icons get no mark, so the undo leaves them alone, and a second run
    // does not overwrite the states saved by the first.
    if (!window || window->isMinimized()) continue;
    window->setProperty(SavedWindowStateProperty, DocWindowState(*window));
    window->setProperty(MinimizedByMinimizeAllProperty, true);
    marked.push_back(window);
  }
  // Minimising waits until every state is saved, so that a change to one window cannot alter what
  // is noted for another.
  for (QMdiSubWindow* window : marked) window->showMinimized();
}

// Only the windows that Minimize all minimised get their state back; one the user has restored
// or maximised since keeps what the user chose.
void TWindowCommands::UndoMinimizeAll() {
  const std::vector<QMdiSubWindow*> windows = FHooks.DocWindows ? FHooks.DocWindows() : std::vector<QMdiSubWindow*>{};
  std::vector<std::pair<QMdiSubWindow*, int32_t>> restore;
  for (QMdiSubWindow* window : windows) {
    if (!window || !window->property(MinimizedByMinimizeAllProperty).toBool()) continue;
    window->setProperty(MinimizedByMinimizeAllProperty, false);
    const int32_t saved = window->property(SavedWindowStateProperty).toInt();
    // A window saved as 2 and still minimised is maximised again; one the user has opened since
    // only loses its mark. The windows are shown after the loop, so these tests see the states as
    // they were before the undo.
    if (DocWindowState(*window) == 1 && saved != 1) restore.emplace_back(window, saved);
  }
  for (auto [window, state] : restore) SetDocWindowState(*window, state);
}

// --- help block -----------------------------------------------------------------------------

bool THelpCommands::Handles(int32_t id) {
  return id == 100000 || id == 101220 || IsHelpTopic(id) || !MakerWebAddress(id).empty();
}

bool THelpCommands::Runs(int32_t id) {
  if (!Handles(id)) return FHooks.Others != nullptr && FHooks.Others->Runs(id);
  if (id == 100000) return FHooks.ShowIndex && (!FHooks.HelpAvailable || FHooks.HelpAvailable());
  if (id == 101220) return static_cast<bool>(FHooks.About);
  if (!MakerWebAddress(id).empty()) return static_cast<bool>(FHooks.OpenAddress);
  // HasTopic is asked last, because the default one goes to the help manager, which needs an index
  // that loads.
  return FHooks.ShowTopic && FHooks.HasTopic && (!FHooks.HelpAvailable || FHooks.HelpAvailable()) && FHooks.HasTopic(id);
}

void THelpCommands::Execute(int32_t id) {
  if (!Handles(id)) {
    if (FHooks.Others) FHooks.Others->Execute(id);
    return;
  }
  if (id == 100000) {
    if (FHooks.ShowIndex) FHooks.ShowIndex();
  } else if (id == 101220) {
    // The sound comes before the box because the default About box does not return until it is
    // closed.
    if (FHooks.PlaySound) FHooks.PlaySound(AboutSound);
    if (FHooks.About) FHooks.About();
  } else if (const std::string_view address = MakerWebAddress(id); !address.empty()) {
    if (FHooks.OpenAddress) FHooks.OpenAddress(std::string(address));
  } else if (FHooks.ShowTopic) {
    FHooks.ShowTopic(id);
  }
}

void ShowAboutBox(QWidget* parent) {
  // The box lives on the stack and exec blocks until it closes; the labels, the layout and the
  // buttons are its children and go with it.
  QDialog box(parent);
  box.setObjectName(QStringLiteral("AboutForm"));
  box.setWindowTitle(QStringLiteral("About Tessarin Word Processor"));
  auto* layout = new QVBoxLayout(&box);
  auto* name = new QLabel(QStringLiteral("<b>Tessarin Word Processor</b>"), &box);
  auto* version = new QLabel(QStringLiteral("Version %1").arg(QString::fromUtf8(ProgramVersion.data(), qsizetype(ProgramVersion.size()))), &box);
  layout->addWidget(name);
  layout->addWidget(version);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &box);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
  layout->addWidget(buttons);
  box.exec();
}

void InstallWindowAndHelpCommands(TWindowCommandHooks window, THelpCommandHooks help, QWidget* aboutParent) {
  TWindowInstallation& installed = WindowInstallation();
  if (!window.Others) window.Others = CommandBlockRouter().Executor(TCommandBlock::Window);
  if (!help.Others) help.Others = CommandBlockRouter().Executor(TCommandBlock::Help);
  // This must stand before the default ShowIndex is filled in, since it tests for an empty one. A
  // caller with its own index is not made to depend on the program's help resources.
  if (!help.HelpAvailable && !help.ShowIndex) help.HelpAvailable = HelpIndexLoads;
  if (!help.ShowIndex) help.ShowIndex = [] { GetHelpManager().ShowIndex(); };
  if (!help.ShowTopic) help.ShowTopic = [](int32_t topic) { GetHelpManager().ShowTopic(topic); };
  if (!help.HasTopic) help.HasTopic = [](int32_t topic) { return !GetHelpManager().PageOf(topic).empty(); };
  // The parent is captured as a plain pointer, so it has to outlive the installed help commands.
  if (!help.About) help.About = [aboutParent] { ShowAboutBox(aboutParent); };
  if (!help.OpenAddress) help.OpenAddress = [](const std::string& address) { OpenHyperlink(address); };
  installed.Window = std::make_unique<TWindowCommands>(std::move(window));
  installed.Help = std::make_unique<THelpCommands>(std::move(help));
  CommandBlockRouter().SetExecutor(TCommandBlock::Window, installed.Window.get());
  CommandBlockRouter().SetExecutor(TCommandBlock::Help, installed.Help.get());
}

void UninstallWindowAndHelpCommands() {
  TWindowInstallation& installed = WindowInstallation();
  // The router is changed only while it still points to this executor; one set by somebody else
  // later stays in place.
  if (installed.Window && CommandBlockRouter().Executor(TCommandBlock::Window) == installed.Window.get())
    CommandBlockRouter().SetExecutor(TCommandBlock::Window, installed.Window->Hooks().Others);
  if (installed.Help && CommandBlockRouter().Executor(TCommandBlock::Help) == installed.Help.get())
    CommandBlockRouter().SetExecutor(TCommandBlock::Help, installed.Help->Hooks().Others);
  installed.Window.reset();
  installed.Help.reset();
}

TWindowCommands* InstalledWindowCommands() { return WindowInstallation().Window.get(); }
THelpCommands* InstalledHelpCommands() { return WindowInstallation().Help.get(); }

}  // namespace tessarin
