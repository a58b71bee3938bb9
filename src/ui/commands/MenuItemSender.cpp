#include "ui/commands/MenuItemSender.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "controls/EventFaults.h"
#include "controls/WindowHelpers.h"

namespace tessarin {

namespace {

// Whether the menu, or the menu it opens from, hangs in a menu bar. The chain is followed a
// bounded number of steps so that a menu that lists itself cannot hold the click up.
bool InMenuBar(const QMenu* menu) {
  for (int32_t depth = 0; menu && depth < 32; ++depth) {
    const QMenu* parentMenu = nullptr;
    for (const QObject* owner : menu->menuAction()->associatedObjects()) {
      if (qobject_cast<const QMenuBar*>(owner)) return true;
      if (const auto* m = qobject_cast<const QMenu*>(owner); m && m != menu) parentMenu = m;
    }
    menu = parentMenu;
  }
  return false;
}

}  // namespace

TCommandSender MenuItemSender(const QAction& item) {
  TCommandSender sender;
  sender.Tag = MenuItemTag(&item);
  for (const QObject* owner : item.associatedObjects()) {
    if (const auto* menu = qobject_cast<const QMenu*>(owner)) {
      sender.InPopupMenu = !InMenuBar(menu);
      break;
    }
  }
  return sender;
}

void BindMenuItemToCommands(QAction& item) {
  QObject::connect(&item, &QAction::triggered, &item, [&item] {
    ClickGuarded([&item] {
      if (CommandManagerExists()) CommandManager().MenuItemClick(MenuItemSender(item));
    });
  });
}

}  // namespace tessarin
