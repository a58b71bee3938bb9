/*
 * Brings the items of a menu in line with the program just before the menu is shown, and rebuilds
 * the lists of favorites, recent files and open documents inside the main menu. A refresh takes
 * one snapshot of the state from the installed services, walks the tree of actions and lets an
 * item's tag decide its enabled state, check mark, caption, visibility and default mark. The lists
 * sit between a start and an end placeholder tag and are rebuilt when the command manager flags
 * them as stale. Accelerator letters are settled after the captions, because a refresh can change
 * the captions that carry them. Without installed services a refresh works from a default state,
 * and the recent and open-document lists are not filled.
 */
#include "ui/commands/MenuRefresh.h"

#include <QAction>
#include <QFontMetrics>
#include <QMenu>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <system_error>

#include "controls/WindowHelpers.h"
#include "document/model/TDoc.h"
#include "document/model/TOperation.h"
#include "document/model/TOperationType.h"
#include "foundation/Paths.h"
#include "foundation/TOptions.h"
#include "ui/commands/MenuBinding.h"
#include "ui/commands/MenuItemSender.h"
#include "ui/commands/TCommandManager.h"

namespace tessarin {

namespace {

// Null until SetMenuServices is called, so the users of this pointer test it first. Nothing here
// deletes the object.
IMenuServices* Services = nullptr;

// The dynamic property in which an item keeps its caption as first loaded, for captions that are
// filled in again at later refreshes.
constexpr const char* CaptionPatternProperty = "tessarinCaptionPattern";
// The width that list captions are shortened to, at 96 dpi.
constexpr int32_t ListCaptionWidth = 320;
// A space of exactly 12 points is the one the spacing items add and remove.
constexpr int32_t ToggledSpacing = 240;

// Both ends belong to the range.
bool Between(int32_t id, int32_t first, int32_t last) { return id >= first && id <= last; }

// Items checked while their command's check state is "checked", in every menu.
bool IsCheckStateItem(int32_t id) {
  // Pairs of first and last id, both included, with a single id written twice: 5802 falls in
  // {5800, 5803}, while {825, 825} matches 825 alone.
  static const std::pair<int32_t, int32_t> ranges[] = {
      {290, 291},     {700, 706},     {825, 825},     {828, 828},     {875, 875},     {3485, 3486},
      {4534, 4535},   {5315, 5316},   {5800, 5803},   {6000, 6000},   {6020, 6020},   {6070, 6072},
      {6075, 6079},   {6120, 6125},   {6131, 6133},   {6170, 6190},   {6470, 6495},   {6500, 6500},
      {6505, 6506},   {6510, 6510},   {6520, 6528},   {6560, 6564},   {7000, 7000},   {7200, 7200},
      {7300, 7300},   {7340, 7340},   {8100, 8102},   {8110, 8110},   {8120, 8120},   {9320, 9322},
      {16100, 16100}};
  return std::ranges::any_of(ranges, [id](const auto& r) { return Between(id, r.first, r.second); });
}

// Checked in the main menu; in the context menus these items hide the element they name and so
// are never shown checked.
bool IsMainMenuCheckItem(int32_t id) {
  return id == 6060 || id == 6065 || id == 6080 || id == 6081 || id == 6100 || id == 6140;
}

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }
// A menu takes a single ampersand as the accelerator mark, so text that comes from data has its
// own doubled to be shown as written: "R&D" becomes "R&&D".
QString DoubleAmpersands(QString text) { return text.replace(u'&', QStringLiteral("&&")); }
QString Plural(int32_t count, const char* one, const char* several) {
  return count == 1 ? Text(one) : Text(several);
}
// A count of 1 gives the singular without a number. Zero takes the pattern like larger counts, as
// in "&Hyperlinks (0)".
QString Counted(int32_t count, const char* one, const char* severalPattern) {
  return count == 1 ? Text(one) : Text(severalPattern).arg(count);
}

// The owner is null when the item sits directly in a menu bar, which has no default action.
void MakeDefault(QAction& item, QMenu* owner, bool on = true) {
  if (!owner) return;
  if (on) {
    // A menu has one default action, so this takes the mark from whichever item had it before.
    owner->setDefaultAction(&item);
  } else if (owner->defaultAction() == &item) {
    // The mark is taken away only from this item. Otherwise a sibling refreshed later, and not the
    // default itself, would wipe out the mark an earlier sibling has just been given.
    owner->setDefaultAction(nullptr);
  }
}

// List items that run a command go through the shared click like every bound item.
void BindListCommand(QAction& item) {
  // The mark that follows this connection makes a later binding leave the click alone, so that one
  // click does not run the command twice.
  BindMenuItemToCommands(item);
  MarkClickBound(item);
}

// The kind name of the operation that undo (or redo) would take back (or repeat).
QString UndoKindName(TDoc* doc, bool redo) {
  if (!doc) return {};
  const TUndoList& list = doc->UndoList();
  // The undo index points at the operation that undo takes back, and the one after it is what redo
  // repeats. With index 2 in a list of 3, undo reads operation 2, while redo would read 3, is out
  // of range and gets an empty name. With index -1 there is nothing to undo and redo reads
  // operation 0.
  const int32_t index = redo ? list.UndoIndex() + 1 : list.UndoIndex();
  if (index < 0 || index >= list.Count()) return {};
  return DoubleAmpersands(MenuText(OperationKindName(list.Operation(index).Kind)));
}

// The caption of a menu whose text is a pattern: the pattern as it was loaded.
QString CaptionPattern(QAction& item) {
  // The pattern is read from the caption once and then kept with the item. The caption shown
  // afterwards has its "%s" filled in, so a second refresh that read it again would find nothing
  // to replace.
  QVariant pattern = item.property(CaptionPatternProperty);
  if (!pattern.isValid()) {
    // Without a tab indexOf gives -1, and left(-1) returns the whole caption.
    pattern = item.text().left(item.text().indexOf(u'\t'));
    item.setProperty(CaptionPatternProperty, pattern);
  }
  return pattern.toString();
}

void RefreshActions(TCommandManager& manager, QMenu* owner, const QList<QAction*>& actions, const TMenuState& state,
                    bool mainMenu) {
  for (QAction* item : actions) {
    // The sub-menu is passed on as the owner of its items, because the default mark belongs to the
    // menu that lists an item. The item that opens the sub-menu is refreshed after them, with the
    // outer owner.
    if (QMenu* sub = item->menu()) RefreshActions(manager, sub, sub->actions(), state, mainMenu);
    RefreshMenuItem(manager, *item, owner, state, mainMenu);
  }
}

// The search can start at a later position, so that an end placeholder is looked for behind its
// start. The result is -1 when the tag is not found.
int32_t ListIndexOf(const QList<QAction*>& actions, int32_t tag, int32_t from = 0) {
  for (int32_t i = from; i < int32_t(actions.size()); ++i) {
    if (MenuItemTag(actions[i]) == tag) return i;
  }
  return -1;
}

// Every sub-menu below the menu that holds the tag.
void CollectMenusHolding(const QList<QAction*>& actions, int32_t tag, std::vector<QMenu*>& found) {
  for (QAction* item : actions) {
    QMenu* sub = item->menu();
    if (!sub) continue;
    // A menu is recorded when the tag is among its direct items, and its own sub-menus are still
    // searched. The menu the search starts from is not recorded itself.
    if (ListIndexOf(sub->actions(), tag) >= 0) found.push_back(sub);
    CollectMenusHolding(sub->actions(), tag, found);
  }
}

// Replaces the list after each start placeholder: the items after it up to and including the
// next end placeholder go (nothing when there is none yet), then the list goes in after it.
template <typename Fill>
void RebuildList(QWidget& mainMenu, int32_t start, int32_t end, Fill fill) {
  // The menus are gathered before the first change, so that the search does not walk through
  // action lists while items are being deleted from them.
  std::vector<QMenu*> menus;
  CollectMenusHolding(mainMenu.actions(), start, menus);
  for (QMenu* menu : menus) {
    // This is a copy of the list, so its positions hold while the deleted items drop out of the
    // menu. With the start placeholder at 4 and the end at 7, items 5 to 7 are deleted and the new
    // list goes in at 5.
    const QList<QAction*> actions = menu->actions();
    const int32_t first = ListIndexOf(actions, start);
    const int32_t last = ListIndexOf(actions, end, first + 1);
    // There is no end placeholder before the first fill, nor after a fill that had nothing to
    // list. Without this test the loop's upper bound would be meaningless, and items that follow
    // the list by design stay untouched.
    if (last >= 0) {
      for (int32_t i = first + 1; i <= last; ++i) {
        // A folder's sub-menu belongs to the menu, not to its item.
        delete actions[i]->menu();
        delete actions[i];
      }
    }
    // The start placeholder and the items before it were not deleted, so the position after it is
    // still right. The fill must put in its own end placeholder, or the next rebuild cannot tell
    // where the list stops.
    fill(*menu, first + 1);
    RemoveRedundantSeparators(*menu);
  }
}

QAction* NewItem(QMenu& menu, const QString& caption, int32_t tag) {
  // The menu becomes the parent and deletes the item along with itself, but the item is not listed
  // in the menu until it is added or inserted.
  auto* item = new QAction(caption, &menu);
  item->setData(tag);
  return item;
}

QAction* NewSeparator(QMenu& menu) {
  // Tag 0 makes the refresh pass over the separator.
  QAction* item = NewItem(menu, QString(), 0);
  item->setSeparator(true);
  return item;
}

QAction* NewHiddenPlaceholder(QMenu& menu, int32_t tag) {
  QAction* item = NewItem(menu, QStringLiteral("?"), tag);
  item->setVisible(false);
  return item;
}

void InsertAt(QMenu& menu, int32_t position, const std::vector<QAction*>& items) {
  const QList<QAction*> actions = menu.actions();
  // A position at or past the end leaves this null, and insertAction then appends. The items go in
  // one after another before the same action, which keeps their order.
  QAction* before = position >= 0 && position < int32_t(actions.size()) ? actions[position] : nullptr;
  for (QAction* item : items) menu.insertAction(before, item);
}

QString ShortenedCaption(const QMenu& menu, const std::string& path, bool fullPath) {
  const QFontMetrics metrics(menu.font());
  const auto width = [&metrics](std::string_view text) {
    return int32_t(metrics.horizontalAdvance(QString::fromUtf8(text.data(), qsizetype(text.size()))));
  };
  // The path is shortened to the width first and escaped afterwards, so characters added by the
  // escaping are neither measured nor cut apart.
  return QString::fromUtf8(EscapeMenuCaption(ShortenPathToWidth(path, width, ListCaptionWidth, fullPath)));
}

// One level of the favorites tree while it is built: folders and files sorted apart.
struct TFavoriteNode {
  QString Caption;
  bool Folder = false;
  // Set for a folder with no entries on disk, which gets a disabled "(Empty)" line in its
  // sub-menu.
  bool EmptyFolder = false;
  int32_t Index = 0;  // of a file in the collected list
  std::filesystem::path Path;
  // The nodes are held by pointer, so a reference to one stays valid when this vector grows.
  std::vector<std::unique_ptr<TFavoriteNode>> Children;
};

TFavoriteNode& FolderNode(TFavoriteNode& parent, const QString& name) {
  // A folder that several favorites share is made once and found again here. The names are
  // compared with case, and a file of the same name does not count as the folder.
  for (auto& child : parent.Children) {
    if (child->Folder && child->Caption == name) return *child;
  }
  auto node = std::make_unique<TFavoriteNode>();
  node->Caption = name;
  node->Folder = true;
  parent.Children.push_back(std::move(node));
  return *parent.Children.back();
}

void SortFavorites(TFavoriteNode& node) {
  // Folders come before files, and within both groups the names are sorted without regard to case:
  // folder "b" stands above file "A". Names that differ in case alone keep the order in which they
  // were collected.
  std::ranges::stable_sort(node.Children, [](const auto& a, const auto& b) {
    if (a->Folder != b->Folder) return a->Folder;
    return QString::compare(a->Caption, b->Caption, Qt::CaseInsensitive) < 0;
  });
  for (auto& child : node.Children) SortFavorites(*child);
}

void OpenFavoriteClick(const std::filesystem::path& shortcut) {
  if (!Services) return;
  // The sound belongs to a successful opening, so a false result stays silent.
  if (Services->OpenFavorite(shortcut)) Services->PlaySoundEvent(SoundDocumentOpened);
}

void OpenRecentClick(const std::filesystem::path& file) {
  if (!Services) return;
  if (Services->OpenRecentDocument(file)) Services->PlaySoundEvent(SoundDocumentOpened);
}

std::vector<QAction*> FavoriteItems(QMenu& menu, const TFavoriteNode& node) {
  std::vector<QAction*> items;
  for (const auto& child : node.Children) {
    if (child->Folder) {
      QAction* item = NewItem(menu, DoubleAmpersands(child->Caption), 1);
      auto* sub = new QMenu(child->Caption, &menu);
      if (child->EmptyFolder && child->Children.empty()) {
        QAction* empty = NewItem(*sub, QStringLiteral("(Empty)"), 0);
        empty->setEnabled(false);
        sub->addAction(empty);
      }
      for (QAction* subItem : FavoriteItems(*sub, *child)) sub->addAction(subItem);
      item->setMenu(sub);
      // The tag of a folder item is a plain 1 and not a command to run, so the binding is told to
      // leave its click alone.
      MarkClickBound(*item);
      items.push_back(item);
    } else {
      // The tag is the negated place in the collected list, for example -2 for the third entry.
      // The click does not depend on it, as the handler has the path.
      QAction* item = NewItem(menu, DoubleAmpersands(child->Caption), -child->Index);
      MarkClickBound(*item);
      // The path is copied into the handler because the tree of nodes is gone by the time the item
      // is clicked.
      QObject::connect(item, &QAction::triggered, item, [path = child->Path] { OpenFavoriteClick(path); });
      items.push_back(item);
    }
  }
  return items;
}

}  // namespace

// The pointer is used by later refreshes and clicks, so the object must outlive them or be
// replaced by null first.
void SetMenuServices(IMenuServices* services) { Services = services; }
IMenuServices* MenuServices() { return Services; }

bool IsListPlaceholder(int32_t tag) {
  using namespace ListPlaceholder;
  return tag == FavoritesStart || tag == FavoritesEnd || tag == RecentStart || tag == RecentEnd ||
         tag == OpenDocumentsStart || tag == OpenDocumentsEnd;
}

bool IsMenuFillerItem(int32_t id) {
  constexpr int32_t FavoritesSubmenu = 1245;
  constexpr int32_t PasteOptionsSubmenu = 3370;
  return IsListPlaceholder(id) || id == FavoritesSubmenu || id == PasteOptionsSubmenu;
}

// Chooses what Paste means for the clipboard. While 3383 (cells) is disabled it is the plain 3360.
// Kind 1 gives 3382 (columns) if that is enabled. Kinds 2 and 3 give 3381 (rows), unless the caret
// is on a row end. What remains, including kind 1 with 3382 disabled, gives 3383.
int32_t GetPasteMenuCommand(TCommandManager& manager, const TMenuState& state) {
  if (!manager.IsEnabled(3383)) return 3360;
  if (state.ClipboardTableSelectionKind == 1 && manager.IsEnabled(3382)) return 3382;
  if (state.ClipboardTableSelectionKind != 2 && state.ClipboardTableSelectionKind != 3) return 3383;
  if (state.CaretOnRowEnd) return 3383;
  return 3381;
}

QString GetEditCommandCaption(int32_t id) {
  switch (id) {
    case 3200: return Text("&Delete");
    case 3340: return Text("&Copy");
    case 3381: return Text("Paste As New Rows");
    case 3382: return Text("Paste As New Columns");
    case 3383: return Text("Paste Cells");
    case 3420: return Text("C&ut");
    // Serves 3360, the plain paste, along with ids that have no caption of their own here.
    default: return Text("&Paste");
  }
}

void RefreshMenu(TCommandManager& manager, QWidget& menu, bool mainMenu) {
  // The state is read once for the whole tree, so that the items agree with each other and the
  // services are not asked again for each one.
  const TMenuState state = Services ? Services->MenuState() : TMenuState{};
  // The cast gives null for a menu bar, so its top-level items have no owner that could hold a
  // default mark.
  RefreshActions(manager, qobject_cast<QMenu*>(&menu), menu.actions(), state, mainMenu);
  FixTopLevelAccelerators(menu);
}

void RefreshBeforeShowing(QMenu& popup) {
  // The popup is also the context of the connection, which ends with it, so the captured reference
  // is not used after the popup is gone.
  QObject::connect(&popup, &QMenu::aboutToShow, &popup, [&popup] {
    if (CommandManagerExists()) RefreshMenu(CommandManager(), popup, false);
  });
}

void RefreshMainMenuDropDown(TCommandManager& manager, QMenu& dropDown) {
  const TMenuState state = Services ? Services->MenuState() : TMenuState{};
  // Refreshed as part of the main menu, which matters for check marks and defaults. Unlike
  // RefreshMenu, this leaves the accelerator letters as they are.
  RefreshActions(manager, &dropDown, dropDown.actions(), state, true);
}

void RefreshDropDownBeforeShowing(QMenu& dropDown) {
  QObject::connect(&dropDown, &QMenu::aboutToShow, &dropDown, [&dropDown] {
    if (CommandManagerExists()) RefreshMainMenuDropDown(CommandManager(), dropDown);
  });
}

// Works in two stages: ranges of ids come first and return when they match, then single ids go
// through the switch. An id inside one of those ranges therefore never reaches the switch, and a
// case added for it there would have no effect.
void RefreshMenuItem(TCommandManager& manager, QAction& item, QMenu* owner, const TMenuState& state, bool mainMenu) {
  const int32_t id = MenuItemTag(&item);
  if (id == 0) return;
  const bool enabled = manager.IsEnabled(id);
  // Comes before the special cases, so it also holds for items that return early below.
  item.setEnabled(enabled);

  const auto checkFromState = [&] {
    item.setCheckable(true);
    item.setChecked(manager.GetCheckState(id) == CheckState::Checked);
  };
  const auto setCaption = [&](const QString& caption) { item.setText(caption); };
  TDoc* doc = manager.GetCommandDoc();

  if (IsCheckStateItem(id)) {
    checkFromState();
    if (id == 5800) MakeDefault(item, owner);
    if (id == 6133) item.setVisible(enabled);
    return;
  }
  if (IsMainMenuCheckItem(id)) {
    item.setCheckable(true);
    if (mainMenu) {
      item.setChecked(manager.GetCheckState(id) == CheckState::Checked);
    } else {
      item.setChecked(false);
    }
    return;
  }
  if (IsListPlaceholder(id)) {
    item.setVisible(false);
    return;
  }
  if (Between(id, 1000, 1099)) {
    // The default document format is an offset from 1000: format 3 makes item 1003 the default.
    // Main menu items are left unmarked.
    if (!mainMenu) MakeDefault(item, owner, OptionsExist() && id == 1000 + Options().General.Templates.DefDocFmt);
    return;
  }
  if (Between(id, 3381, 3384)) {
    item.setVisible(enabled);
    // The four paste items compare themselves with the same choice, so at most one is the default.
    // When the choice is the plain 3360, none of them is, and a mark left from an earlier showing
    // is cleared.
    MakeDefault(item, owner, GetPasteMenuCommand(manager, state) == id);
    return;
  }
  if (Between(id, 15650, 15653)) {
    item.setCheckable(true);
    // The kind is the distance from 15650, so kind 2 checks 15652. A disabled item is shown
    // unchecked whatever the kind.
    item.setChecked(enabled && state.SectionBreakKind == id - 15650);
    return;
  }
  if (Between(id, FirstCellAlignItem, LastCellAlignItem)) {
    setCaption(QString());
    const int32_t offset = id - FirstCellAlignItem;
    item.setCheckable(true);
    // The nine items run row by row: the quotient by 3 is the vertical alignment and the remainder
    // the paragraph alignment. Item 16125 has offset 5 and is checked for vertical 1 with
    // paragraph 2.
    item.setChecked(enabled && offset / 3 == state.CellVerticalAlignment && offset % 3 == state.CellParagraphAlignment);
    return;
  }
  if (Between(id, 15050, 15057)) {
    item.setVisible(enabled);
    return;
  }
  if (Between(id, 12600, 12602)) {
    item.setVisible(!state.LanguageHistoryEmpty);
    return;
  }

  switch (id) {
    case 3720:
      item.setCheckable(true);
      item.setChecked(!state.OverwriteMode);
      break;
    case 349: case 350: case 150315: case 150320: item.setVisible(!state.RecentPicturesEmpty); break;
    case 646: case 150333: item.setVisible(!state.DocBarEmbedded); break;
    case 660: {
      ICommandWindows* windows = manager.Services().Windows;
      setCaption(windows && windows->PortableInstallation() ? Text("Install to PC...")
                                                             : Text("Install to Removable Drive..."));
      break;
    }
    // The pattern was cut at its tab, so this caption carries no hot key.
    case 811: setCaption(CaptionPattern(item).replace(QStringLiteral("%s"), DoubleAmpersands(MenuText(state.CaretLanguageName)))); break;
    case 814: item.setVisible(!state.IgnoredWordsEmpty); break;
    // Both ids follow the state of command 880, so 150330 appears and disappears together with it.
    case 880: case 150330: item.setVisible(manager.IsEnabled(880)); break;
    case 3360: {
      const int32_t command = GetPasteMenuCommand(manager, state);
      // Shows the caption and the hot key of the command that pasting amounts to at the moment.
      // With columns on the clipboard and 3382 enabled, it reads "Paste As New Columns" with the
      // hot key of 3382.
      setCaption(CaptionWithHotKey(manager, GetEditCommandCaption(command), command));
      break;
    }
    case 3840: case 3860: {
      QString caption = Text(id == 3840 ? "&Undo" : "&Redo");
      // A disabled item keeps the bare verb. An enabled one has the kind of operation added, if
      // there is one to name.
      if (enabled) {
        const QString kind = UndoKindName(doc, id == 3860);
        if (!kind.isEmpty()) caption += u' ' + kind;
      }
      setCaption(CaptionWithHotKey(manager, caption, id));
      break;
    }
    case 4510: case 4511:
      // Without a document the visibility stays as it was.
      if (doc) item.setVisible(state.Bookmarks > 0);
      break;
    case 4900: item.setVisible(state.Fields > 0 && state.FirstFieldUpdates); break;
    case 4930: item.setVisible(state.Fields > 0 && state.FirstFieldInsertable); break;
    case 5057: setCaption(Plural(state.Endnotes, "&Convert To Footnote", "&Convert To Footnotes")); break;
    case 5058: setCaption(Plural(state.Footnotes, "&Convert To Endnote", "&Convert To Endnotes")); break;
    case 5063: setCaption(Plural(state.Footnotes, "&Delete Footnote", "&Delete Footnotes")); break;
    case 5064: setCaption(Plural(state.Endnotes, "&Delete Endnote", "&Delete Endnotes")); break;
    case 5080: setCaption(Plural(state.Footnotes, "&Select Footnote Reference", "&Select Footnote References")); break;
    case 5081: setCaption(Plural(state.Endnotes, "&Select Endnote Reference", "&Select Endnote References")); break;
    case 5085: setCaption(Plural(state.Footnotes, "Se&lect Footnote", "Se&lect Footnotes")); break;
    case 5086: setCaption(Plural(state.Endnotes, "Selec&t Endnote", "Selec&t Endnotes")); break;
    case 5075: setCaption(Text(state.CaretInFootnotes ? "&Go To Footnote Reference" : "&Go To Footnote")); break;
    case 5076: setCaption(Text(state.CaretInEndnotes ? "&Go To Endnote Reference" : "&Go To Endnote")); break;
    case 5200: MakeDefault(item, owner); break;
    case 6400: {
      ICommandWindows* windows = manager.Services().Windows;
      setCaption(Text(windows && windows->VizariVevaVisible() ? "&Hide" : "&Show"));
      break;
    }
    case 9240: case 9243: case 9246: {
      // Without a document both values count as 0, so the captions offer to add spacing.
      const int32_t before = doc ? doc->CurParFormat()[ParValue::SpaceBefore] : 0;
      const int32_t after = doc ? doc->CurParFormat()[ParValue::SpaceAfter] : 0;
      QString caption;
      if (id == 9240) {
        caption = Text(before == ToggledSpacing ? "Remove Spacing &Before" : "Add Spacing &Before");
      } else if (id == 9243) {
        caption = Text(after == ToggledSpacing ? "Remove Spacing &After" : "Add Spacing &After");
      } else {
        // The combined item is hidden when exactly one of the two spacings is 240, as neither
        // adding nor removing both would fit. With 240 and 0 it is hidden. With 240 and 240 it
        // offers removal, and with 100 and 0 it offers to add.
        item.setVisible(before == after || (before != ToggledSpacing && after != ToggledSpacing));
        caption = Text(before == ToggledSpacing && after == ToggledSpacing ? "Remove &Spacing Before && After"
                                                                           : "Add &Spacing Before && After");
      }
      setCaption(CaptionWithHotKey(manager, caption, id));
      break;
    }
    case 15000:
      if (!mainMenu) MakeDefault(item, owner, enabled && state.SelectedObjects == 1);
      break;
    case 150205: item.setVisible(manager.IsEnabled(15050)); break;
    case 16150: {
      static const char* const captions[] = {"Delete Cells...", "Delete Columns", "Delete Rows", "Delete Table"};
      // The clamp keeps the kind inside the four captions: a value of 7 would read "Delete Table".
      // Without a document the first caption is used.
      const int32_t kind = doc ? std::clamp(state.TableSelectionKind, 0, 3) : 0;
      setCaption(Text(captions[kind]));
      break;
    }
    case 90400: {
      ICommandWindows* windows = manager.Services().Windows;
      QString caption;
      // Leaving the side-by-side view comes first, even when another document could be named.
      if (windows && windows->SideBySide()) {
        caption = Text("Close Side by Side");
      } else if (!state.OtherDocumentName.empty()) {
        caption = Text("View Side by Side With \"%1\"").arg(DoubleAmpersands(MenuText(state.OtherDocumentName)));
      } else {
        caption = Text("View Side by Side With ...");
      }
      setCaption(CaptionWithHotKey(manager, caption, id));
      break;
    }
    case 150200: setCaption(Counted(state.SelectedPictures, "Pic&ture", "Pic&tures (%1)")); break;
    case 150201: setCaption(Counted(state.SelectedHorizontalLines, "Horizon&tal Line", "Horizon&tal Lines (%1)")); break;
    case 150210: setCaption(Text(state.SimpleList ? "Bulleted &List" : "Bulleted Outline &List")); break;
    case 150211: setCaption(Text(state.SimpleList ? "Numbered &List" : "Numbered Outline &List")); break;
    case 150220: {
      QString name = DoubleAmpersands(MenuText(state.FirstFieldTypeName));
      // A single field can show its reference as well, as in "Field (REF - "a")". Other counts,
      // zero included, show the first field's type and the number, as in "Fields (REF) (3)".
      if (state.Fields == 1) {
        if (!state.FirstFieldReference.empty()) {
          name = Text("%1 - \"%2\"").arg(name, DoubleAmpersands(MenuText(state.FirstFieldReference)));
        }
        setCaption(Text("&Field (%1)").arg(name));
      } else {
        setCaption(Text("&Fields (%1) (%2)").arg(name).arg(state.Fields));
      }
      break;
    }
    case 150222: setCaption(Counted(state.SelectedHyperlinks, "&Hyperlink", "&Hyperlinks (%1)")); break;
    case 150224: setCaption(Counted(state.Footnotes, "&Footnote", "&Footnotes (%1)")); break;
    case 150225: setCaption(Counted(state.Endnotes, "&Endnote", "&Endnotes (%1)")); break;
    case 150226: setCaption(Text("&Footnotes (%1) && Endnotes (%2)").arg(state.Footnotes).arg(state.Endnotes)); break;
    case 150310: case 150311: item.setVisible(manager.IsEnabled(15650)); break;
    default: break;
  }
}

// Gives the letter in upper case so that "&f" and "&F" compare as equal, and a null character when
// the caption has no accelerator.
QChar MenuAccelerator(const QString& caption) {
  for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != u'&') continue;
    // A doubled ampersand is a literal one and is stepped over as a pair, so "Save && E&xit" gives
    // X and not a space.
    if (caption[i + 1] == u'&') {
      ++i;
      continue;
    }
    return caption[i + 1].toUpper();
  }
  return {};
}

// Drops the present accelerator mark and puts a new one before the first letter or digit that is
// not taken: "&Footnote" with F taken becomes "F&ootnote". If all of them are taken, the caption
// comes back without an accelerator.
QString ReassignAccelerator(const QString& caption, const std::set<char16_t>& taken) {
  QString plain;
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption[i] == u'&') {
      if (i + 1 < caption.size() && caption[i + 1] == u'&') {
        plain += QStringLiteral("&&");
        ++i;
      }
      continue;
    }
    plain += caption[i];
  }
  const qsizetype tab = plain.indexOf(u'\t');
  // The search stops at the tab, because the text after it is the hot key and must not be marked.
  const qsizetype end = tab < 0 ? plain.size() : tab;
  for (qsizetype i = 0; i < end; ++i) {
    const QChar ch = plain[i];
    if (!ch.isLetterOrNumber() || taken.contains(ch.toUpper().unicode())) continue;
    plain.insert(i, u'&');
    break;
  }
  return plain;
}

void FixTopLevelAccelerators(QWidget& menu) {
  const QList<QAction*> items = menu.actions();
  // Runs from the last item to the second, so when two items share a letter the upper one keeps it
  // and the lower one moves. The first item is not changed.
  for (qsizetype i = items.size() - 1; i >= 1; --i) {
    QAction* item = items[i];
    if (item->isSeparator()) continue;
    const QChar own = MenuAccelerator(item->text());
    if (own.isNull()) continue;
    // Collected anew for every item and from both sides of it, so letters that lower items have
    // just been given count as taken too.
    std::set<char16_t> taken;
    for (qsizetype j = 0; j < items.size(); ++j) {
      if (j == i || items[j]->isSeparator()) continue;
      const QChar accelerator = MenuAccelerator(items[j]->text());
      if (!accelerator.isNull()) taken.insert(accelerator.unicode());
    }
    if (taken.contains(own.unicode())) item->setText(ReassignAccelerator(item->text(), taken));
  }
}

QMenu& ShowCombinedContextMenu(QPoint at, const std::vector<QMenu*>& menus, bool show) {
  QMenu& combined = ShowCombinedPopupMenu(at.x(), at.y(), menus, false);
  // Menus made to stand alone may share letters ("&Font..." and "&Footnote") once joined.
  FixTopLevelAccelerators(combined);
  // Opening comes last, when the accelerators have been settled. A caller that passes false gets
  // the menu back without this call.
  if (show) combined.popup(at);
  return combined;
}

void RemoveRedundantSeparators(QMenu& menu) {
  // An ordinary item counts even while hidden, because a later refresh may show it again and it
  // then needs its separator. Hidden list placeholders do not count.
  const auto counts = [](const QAction* item) {
    return !item->isSeparator() && (item->isVisible() || !IsListPlaceholder(MenuItemTag(item)));
  };
  const auto hiddenPlaceholder = [](const QAction* item) {
    return !item->isVisible() && IsListPlaceholder(MenuItemTag(item));
  };
  QList<QAction*> items = menu.actions();
  // Going backwards means that a removal does not shift the positions still to be visited. The
  // local list is shortened together with the menu, so later tests do not meet a deleted item.
  for (qsizetype i = items.size() - 1; i >= 0; --i) {
    QAction* item = items[i];
    if (!item->isSeparator()) continue;
    const bool countsBefore = std::any_of(items.begin(), items.begin() + i, counts);
    const bool countsAfter = std::any_of(items.begin() + i + 1, items.end(), counts);
    qsizetype before = i - 1;
    while (before >= 0 && hiddenPlaceholder(items[before])) --before;
    const bool separatorBefore = before >= 0 && items[before]->isSeparator();
    // A separator goes when nothing that counts stands before it or after it, or when another one
    // directly precedes it apart from hidden placeholders. Of two neighbours the lower one goes:
    // item, separator, placeholder, separator, item loses its second separator.
    if (!countsBefore || !countsAfter || separatorBefore) {
      items.removeAt(i);
      delete item;
    }
  }
}

std::vector<std::filesystem::path> CollectFavorites(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  std::vector<fs::path> found;
  std::error_code error;
  // The error-code forms are used so that a missing or unreadable folder gives an empty list
  // instead of an exception.
  if (folder.empty() || !fs::is_directory(folder, error)) return found;
  auto it = fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, error);
  // An error during the walk ends it, and what was found up to then is returned.
  for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    const fs::directory_entry& entry = *it;
    std::error_code entryError;
    if (entry.is_directory(entryError)) {
      if (fs::is_empty(entry.path(), entryError) && !entryError) {
        // Joining an empty name adds a trailing separator, which marks the entry as an empty
        // folder for FillFavoritesMenu. Folders with content are not listed themselves, as the
        // paths of the links in them carry their names.
        found.push_back(entry.path().lexically_relative(folder) / "");
      }
      continue;
    }
    std::string extension = entry.path().extension().string();
    // Lower case makes ".LNK" match as well. The character goes in as unsigned because tolower is
    // undefined for negative values.
    std::ranges::transform(extension, extension.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    // A link whose document has gone is still a favourite: it is what "Remove Obsolete" removes.
    if (extension == ".lnk" && (entry.is_symlink(entryError) || entry.is_regular_file(entryError)))
      found.push_back(entry.path().lexically_relative(folder));
  }
  return found;
}

void FillFavoritesMenu(QMenu& menu, int32_t position) {
  const std::filesystem::path folder = OptionsExist() ? Options().Internal.FavoritesFolder : std::filesystem::path();
  const std::vector<std::filesystem::path> favorites = CollectFavorites(folder);
  // Nothing is inserted here, not even the end placeholder, and RebuildList copes with its
  // absence.
  if (favorites.empty()) return;
  TFavoriteNode root;
  for (size_t index = 0; index < favorites.size(); ++index) {
    const std::filesystem::path& relative = favorites[index];
    const bool emptyFolder = !relative.has_filename();
    // "Work/Plans/" has no file name, so its parent path "Work/Plans" is split and both names are
    // folders. "Work/x.lnk" gives one folder and a file with the caption "x".
    const std::filesystem::path parts = emptyFolder ? relative.parent_path() : relative;
    TFavoriteNode* level = &root;
    std::vector<std::filesystem::path> names(parts.begin(), parts.end());
    const size_t folders = emptyFolder ? names.size() : names.size() - 1;
    for (size_t i = 0; i < folders; ++i) level = &FolderNode(*level, QString::fromStdString(names[i].string()));
    if (emptyFolder) {
      level->EmptyFolder = true;
      continue;
    }
    auto file = std::make_unique<TFavoriteNode>();
    file->Caption = QString::fromStdString(relative.stem().string());
    // The index counts empty folders too, so the numbers of the files can have gaps.
    file->Index = int32_t(index);
    file->Path = folder / relative;
    level->Children.push_back(std::move(file));
  }
  SortFavorites(root);
  std::vector<QAction*> items{NewSeparator(menu)};
  for (QAction* item : FavoriteItems(menu, root)) items.push_back(item);
  items.push_back(NewSeparator(menu));
  items.push_back(NewHiddenPlaceholder(menu, ListPlaceholder::FavoritesEnd));
  InsertAt(menu, position, items);
}

void FillRecentDocsMenu(QMenu& menu, int32_t position) {
  if (!Services) return;
  const std::vector<std::filesystem::path> files = Services->RecentFiles();
  if (files.empty()) return;
  std::vector<QAction*> items;
  for (size_t index = 0; index < files.size(); ++index) {
    // The tags run 0, -1, -2 and so on, which keeps them apart from the positive command numbers.
    QAction* item = NewItem(menu, ShortenedCaption(menu, files[index].string(), true), -int32_t(index));
    MarkClickBound(*item);
    QObject::connect(item, &QAction::triggered, item, [path = files[index]] { OpenRecentClick(path); });
    items.push_back(item);
  }
  items.push_back(NewSeparator(menu));
  for (const int32_t command : {340, 343}) {
    QAction* item = NewItem(menu, Text(command == 340 ? "Remove Obsolete" : "Remove All"), command);
    BindListCommand(*item);
    items.push_back(item);
  }
  items.push_back(NewSeparator(menu));
  items.push_back(NewHiddenPlaceholder(menu, ListPlaceholder::RecentEnd));
  InsertAt(menu, position, items);
  RemoveRedundantSeparators(menu);
}

void FillWindowListMenu(QMenu& menu, int32_t position) {
  if (!Services) return;
  const std::vector<TOpenDocumentItem> documents = Services->OpenDocuments();
  if (documents.empty()) return;
  std::vector<QAction*> items{NewSeparator(menu)};
  // Nine is the number of ids from FirstWindowListItem to LastWindowListItem, and also what the
  // one-digit accelerators "&1" to "&9" can reach.
  const size_t listed = std::min<size_t>(documents.size(), 9);
  bool activeListed = false;
  for (size_t i = 0; i < listed; ++i) {
    const QString caption =
        QStringLiteral("&%1 ").arg(i + 1) + ShortenedCaption(menu, documents[i].Caption, true);
    QAction* item = NewItem(menu, caption, FirstWindowListItem + int32_t(i));
    BindListCommand(*item);
    item->setCheckable(true);
    item->setChecked(documents[i].Active);
    activeListed = activeListed || documents[i].Active;
    items.push_back(item);
  }
  if (documents.size() > 9) {
    QAction* other = NewItem(menu, Text("O&ther..."), 90100);
    BindListCommand(*other);
    other->setCheckable(true);
    // Checked when the active document is one of those past the ninth, so that the menu still
    // shows where it is.
    other->setChecked(!activeListed && std::ranges::any_of(documents, &TOpenDocumentItem::Active));
    items.push_back(other);
  }
  items.push_back(NewSeparator(menu));
  items.push_back(NewHiddenPlaceholder(menu, ListPlaceholder::OpenDocumentsEnd));
  InsertAt(menu, position, items);
  RemoveRedundantSeparators(menu);
}

void RefreshFavoritesMenu(TCommandManager& manager, QWidget& mainMenu) {
  // The flag spares the walk through the favorites folder when nothing has changed, and it is
  // cleared after the rebuild.
  if (!manager.HasFlag(CommandFlag::FavoritesStale)) return;
  RebuildList(mainMenu, ListPlaceholder::FavoritesStart, ListPlaceholder::FavoritesEnd,
              [](QMenu& menu, int32_t position) { FillFavoritesMenu(menu, position); });
  manager.SetFlag(CommandFlag::FavoritesStale, false);
}

void RefreshRecentDocsMenu(TCommandManager& manager, QWidget& mainMenu) {
  // While the services or their dispatcher are missing the flag stays set, so the rebuild is put
  // off to a later call and not lost.
  if (!manager.HasFlag(CommandFlag::RecentStale) || !Services || !Services->DispatcherExists()) return;
  RebuildList(mainMenu, ListPlaceholder::RecentStart, ListPlaceholder::RecentEnd,
              [](QMenu& menu, int32_t position) { FillRecentDocsMenu(menu, position); });
  manager.SetFlag(CommandFlag::RecentStale, false);
}

void RefreshWindowListMenu(TCommandManager& manager, QWidget& mainMenu) {
  if (!manager.HasFlag(CommandFlag::OpenDocumentsStale)) return;
  RebuildList(mainMenu, ListPlaceholder::OpenDocumentsStart, ListPlaceholder::OpenDocumentsEnd,
              [](QMenu& menu, int32_t position) { FillWindowListMenu(menu, position); });
  manager.SetFlag(CommandFlag::OpenDocumentsStale, false);
}

}  // namespace tessarin
