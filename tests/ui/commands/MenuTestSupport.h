// MenuTestSupport.h — the command manager over fakes, the menu services as plain fields, and
// short ways to make and read menus, for the menu binding and refresh tests.
#pragma once
#include <QAction>
#include <QMenu>

#include <filesystem>
#include <string>
#include <vector>

#include "controls/WindowHelpers.h"
#include "foundation/Resources.h"
#include "support/OptionsFixture.h"
#include "support/TestPaths.h"
#include "ui/commands/CommandFakes.h"
#include "ui/commands/MenuRefresh.h"
#include "ui/commands/TCommandManager.h"

namespace tessarin::test {

class TFakeMenuServices final : public IMenuServices {
public:
  TMenuState MenuState() override { return State; }
  bool DispatcherExists() override { return Dispatcher; }
  std::vector<std::filesystem::path> RecentFiles() override { return Recent; }
  std::vector<TOpenDocumentItem> OpenDocuments() override { return Documents; }
  bool OpenFavorite(const std::filesystem::path& shortcut) override {
    Opened.push_back(shortcut);
    return OpenSucceeds;
  }
  bool OpenRecentDocument(const std::filesystem::path& file) override {
    Opened.push_back(file);
    return OpenSucceeds;
  }
  void PlaySoundEvent(int32_t event) override { Sounds.push_back(event); }

  TMenuState State;
  bool Dispatcher = true;
  std::vector<std::filesystem::path> Recent;
  std::vector<TOpenDocumentItem> Documents;
  bool OpenSucceeds = true;
  std::vector<std::filesystem::path> Opened;
  std::vector<int32_t> Sounds;
};

// The program's command manager (menu clicks reach it through the global accessor) over fakes,
// the menu services installed, and the compiled menus as resources.
class TMenuFixture : public TOptionsFixture {
protected:
  void SetUp() override {
    TOptionsFixture::SetUp();
    SetResourceFolder(CompiledResourceDir());
    Handlers.Manager = &CreateCommandManager({&Handlers, &Enabling, &HotKeys, &Windows, {}, {}, {}});
    SetMenuServices(&Services);
  }
  void TearDown() override {
    SetMenuServices(nullptr);
    FreeCommandManager();
    SetResourceFolder({});
    TOptionsFixture::TearDown();
  }
  TCommandManager& Manager() { return CommandManager(); }

  TFakeHandlers Handlers;
  TFakeEnabling Enabling;
  TFakeHotKeys HotKeys;
  TFakeWindows Windows;
  TFakeMenuServices Services;
};

inline QAction* AddItem(QMenu& menu, const QString& caption, int32_t tag, bool visible = true) {
  auto* item = new QAction(caption, &menu);
  item->setData(tag);
  item->setSeparator(caption == "-");
  item->setVisible(visible);
  menu.addAction(item);
  return item;
}

// The captions of the items that show, "-" for a separator.
inline std::vector<std::string> Shown(const QMenu& menu) {
  std::vector<std::string> captions;
  for (const QAction* item : menu.actions()) {
    if (item->isVisible()) captions.push_back(item->isSeparator() ? "-" : item->text().toStdString());
  }
  return captions;
}

// The top-level item's sub-menu whose caption is the given one.
inline QMenu* Submenu(const QWidget& menu, const QString& caption) {
  for (QAction* item : menu.actions()) {
    if (item->text().section(u'\t', 0, 0) == caption) return item->menu();
  }
  return nullptr;
}

}  // namespace tessarin::test
