// MenuItemSender.h — what the shared click handler needs to know of a clicked menu item: its
// command number (the item's tag) and whether it belongs to a popup menu rather than to the
// main menu bar.
#pragma once
#include "ui/commands/TCommandManager.h"

class QAction;

namespace tessarin {

TCommandSender MenuItemSender(const QAction& item);
// Connects the item's click to the command manager's MenuItemClick.
void BindMenuItemToCommands(QAction& item);

}  // namespace tessarin
