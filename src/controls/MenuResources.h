// MenuResources.h — the program's menus, stored as resources of type "_MENU" and built into
// menu items at run time. Each item carries its command number as its tag.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;

namespace tessarin {

// One item of menu data. "-" is a separator, "?" a caption the command layer sets at run time;
// items that only open a sub-menu have command 0. Captions are 8-bit text in the program's code
// page, "&" marking the access key.
struct TMenuEntry {
  std::string Caption;
  int32_t Command = 0;
  std::vector<TMenuEntry> Items;
  friend bool operator==(const TMenuEntry&, const TMenuEntry&) = default;
};

// The commands whose items get a shared sub-menu resource instead of sub-items of their own.
constexpr int32_t CommandPasteOptions = 3370;
constexpr int32_t CommandCellAlignment = 16119;

// Menu data: an item is a caption length L (0..253), L caption bytes and a 32-bit little-endian
// command number; 254 opens the sub-items of the item read last, 255 closes them; the top level
// ends with the data. Cut-off data keeps the items read before the cut; nesting deeper than
// MaxMenuDepth and sub-items without an item to belong to are skipped.
constexpr int32_t MaxMenuDepth = 16;
std::vector<TMenuEntry> ParseMenuData(std::string_view data);
// The items of resource `name` of type "_MENU"; none when it is missing.
std::vector<TMenuEntry> ParseMenuResource(std::string_view name);

// Appends the items of the resource to the menu's top level.
void LoadMenuResource(QMenu& menu, std::string_view name);
void LoadMenuResource(QMenuBar& menu, std::string_view name);
// Appends the items of the resource to the end of the item's sub-menu, making one if needed.
void LoadSubmenuFromResource(QAction& item, std::string_view name);
// Appends menu items built from the entries.
void AppendMenuEntries(QMenu& menu, const std::vector<TMenuEntry>& entries);

// Searches all levels depth first, each level from its last item to its first and the sub-items
// of an item before the item itself; nullptr when no item has the tag.
QAction* FindMenuItemByTag(const QMenu& menu, int32_t tag);

}  // namespace tessarin
