/*
 * Turns packed menu bytes into a tree of entries and the tree into Qt actions and sub-menus.
 * TMenuParser walks the bytes with one position that all nested levels share, pulling in a
 * separate resource for the commands that have a shared sub-menu. AppendMenuEntries and MakeAction
 * then call each other, one round for each level of the tree. Loading adds to a menu and does not
 * clear it first.
 */
#include "controls/MenuResources.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>

#include "controls/WindowHelpers.h"
#include "foundation/CodePages.h"
#include "foundation/Resources.h"

namespace tessarin {

namespace {

constexpr uint8_t OpenLevel = 254;
constexpr uint8_t CloseLevel = 255;

class TMenuParser {
public:
  // Keeps only a view, so the bytes must outlive the parser.
  explicit TMenuParser(std::string_view data) : FData(data) {}

  // Reads entries into `items` until a 255 or the end; returns with the position after the 255.
  void ParseLevel(std::vector<TMenuEntry>& items, int32_t depth, std::vector<std::string>& sharedChain) {
    while (FPos < FData.size()) {
      const uint8_t head = uint8_t(FData[FPos]);
      if (head == CloseLevel) {
        ++FPos;
        return;
      }
      if (head == OpenLevel) {
        ++FPos;
        // The top level has depth 0, so levels down to depth 16 are built and a 254 met at depth
        // 16 is skipped with its contents.
        if (depth + 1 > MaxMenuDepth) {
          SkipLevel();
          continue;
        }
        std::vector<TMenuEntry> subItems;
        // Parsed even when the result is dropped below, since this is what moves the position past
        // the closing 255.
        ParseLevel(subItems, depth + 1, sharedChain);
        // Sub-items need an item to belong to and a depth the program can show; an item with a
        // shared sub-menu keeps that one instead of its own.
        if (!items.empty() && !HasSharedSubmenu(items.back().Command)) {
          // Appending means that a second 254 block after the same item adds to its sub-items.
          for (TMenuEntry& item : subItems) items.back().Items.push_back(std::move(item));
        }
        continue;
      }
      const size_t length = head;
      // An entry takes 1 + L + 4 bytes, so a caption of 4 needs 9. When fewer are left, moving to
      // the end also stops the levels above this one.
      if (FPos + 1 + length + 4 > FData.size()) {
        FPos = FData.size();
        return;
      }
      TMenuEntry entry;
      entry.Caption.assign(FData.substr(FPos + 1, length));
      uint32_t command = 0;
      // The highest byte is taken first: the bytes 2A 0D 00 00 give 0x0D2A, which is 3370.
      for (int i = 3; i >= 0; --i) command = command << 8 | uint8_t(FData[FPos + 1 + length + size_t(i)]);
      entry.Command = int32_t(command);
      FPos += length + 5;
      if (entry.Command == CommandPasteOptions) AddShared(entry, "Pa&ste Options", "PASTEOPTIONS", sharedChain);
      if (entry.Command == CommandCellAlignment) AddShared(entry, "Cell Alignment", "CELLALIGN", sharedChain);
      items.push_back(std::move(entry));
    }
  }

private:
  // Steps over a level and all levels inside it without building them, and without recursion.
  void SkipLevel() {
    // Starts at 1 because the caller has already consumed the 254 of the level being skipped.
    int32_t open = 1;
    while (FPos < FData.size() && open > 0) {
      const uint8_t head = uint8_t(FData[FPos]);
      if (head == OpenLevel || head == CloseLevel) {
        open += head == OpenLevel ? 1 : -1;
        ++FPos;
      } else {
        FPos += size_t(head) + 5;
      }
    }
    // The last step can overshoot when an entry is cut off, so the position is brought back to the
    // end.
    FPos = std::min(FPos, FData.size());
  }

  static bool HasSharedSubmenu(int32_t command) {
    return command == CommandPasteOptions || command == CommandCellAlignment;
  }

  // A shared sub-menu that names itself again, directly or through another, is not followed.
  static void AddShared(TMenuEntry& entry, const char* caption, const std::string& resource,
                        std::vector<std::string>& sharedChain) {
    // Set before the check for repetition, so an item that is not followed still gets its caption,
    // only without sub-items.
    entry.Caption = caption;
    for (const std::string& open : sharedChain) {
      if (open == resource) return;
    }
    // The chain holds just the resources being parsed at the moment; popping afterwards lets two
    // sibling items use the same one.
    sharedChain.push_back(resource);
    TMenuParser shared(GetResourceData(resource, "_MENU"));
    shared.ParseLevel(entry.Items, 1, sharedChain);
    sharedChain.pop_back();
  }

  std::string_view FData;
  size_t FPos = 0;
};

QAction* FindInActions(const QList<QAction*>& actions, int32_t tag) {
  for (auto it = actions.rbegin(); it != actions.rend(); ++it) {
    if (const QMenu* sub = (*it)->menu()) {
      if (QAction* found = FindInActions(sub->actions(), tag)) return found;
    }
    if (MenuItemTag(*it) == tag) return *it;
  }
  return nullptr;
}

QAction* MakeAction(QWidget& owner, const TMenuEntry& entry) {
  auto* action = new QAction(&owner);
  // Stored before the separator returns early, so separators carry their command too.
  action->setData(entry.Command);
  if (entry.Caption == "-") {
    action->setSeparator(true);
    return action;
  }
  action->setText(QString::fromStdU16String(AnsiToWide(entry.Caption, DefaultCodePage())));
  if (!entry.Items.empty()) {
    // QAction::setMenu does not take ownership, so the sub-menu gets the owner widget as its
    // parent.
    auto* sub = new QMenu(action->text(), &owner);
    AppendMenuEntries(*sub, entry.Items);
    action->setMenu(sub);
  }
  return action;
}

}  // namespace

// A 255 at the top level ends the parse there, and whatever follows it is ignored.
std::vector<TMenuEntry> ParseMenuData(std::string_view data) {
  std::vector<TMenuEntry> items;
  std::vector<std::string> sharedChain;
  TMenuParser parser(data);
  parser.ParseLevel(items, 0, sharedChain);
  return items;
}

std::vector<TMenuEntry> ParseMenuResource(std::string_view name) { return ParseMenuData(GetResourceData(name, "_MENU")); }

void AppendMenuEntries(QMenu& menu, const std::vector<TMenuEntry>& entries) {
  for (const TMenuEntry& entry : entries) menu.addAction(MakeAction(menu, entry));
}

void LoadMenuResource(QMenu& menu, std::string_view name) { AppendMenuEntries(menu, ParseMenuResource(name)); }

void LoadMenuResource(QMenuBar& menu, std::string_view name) {
  for (const TMenuEntry& entry : ParseMenuResource(name)) menu.addAction(MakeAction(menu, entry));
}

void LoadSubmenuFromResource(QAction& item, std::string_view name) {
  QMenu* sub = item.menu();
  if (!sub) {
    sub = new QMenu(item.text());
    // The action does not own its menu and, not being a widget, cannot be its parent, so the
    // sub-menu is tied to the action's destruction here.
    QObject::connect(&item, &QObject::destroyed, sub, &QObject::deleteLater);
    item.setMenu(sub);
  }
  AppendMenuEntries(*sub, ParseMenuResource(name));
}

QAction* FindMenuItemByTag(const QMenu& menu, int32_t tag) { return FindInActions(menu.actions(), tag); }

}  // namespace tessarin
