// MenuRefresh.h — brings menu items up to date before a menu shows: enabled and checked states
// from the command manager, captions that depend on the state (Undo with the kind of operation,
// singular or plural object counts, the paste item), the default item, items shown only when they
// apply; then unique accelerator letters on the top level and no separator that separates
// nothing. Also fills the three run-time lists of the main menu: favorites, recent documents and
// open documents.
#pragma once
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <QPoint>
#include <QString>

class QAction;
class QMenu;
class QWidget;

namespace tessarin {

class TCommandManager;

// The hidden items that mark where the run-time lists go.
namespace ListPlaceholder {
enum : int32_t { FavoritesStart = 1250, FavoritesEnd = 1251, RecentStart = 1300, RecentEnd = 1301,
                 OpenDocumentsStart = 90300, OpenDocumentsEnd = 90301 };
}  // namespace ListPlaceholder
bool IsListPlaceholder(int32_t tag);
// Items that only mark a place the menus fill or hold a submenu. They are offered like any
// command, so their block runs them, and running one does nothing.
bool IsMenuFillerItem(int32_t id);

// What the item captions and visibility read beyond the command manager: the state of the parts
// of the program around the document that are reached through the menu state service, and the
// counts at the selection. Taken once per refresh.
struct TMenuState {
  bool OverwriteMode = false;
  bool RecentPicturesEmpty = true;
  bool DocBarEmbedded = false;        // the document tab bar sits in the command band
  std::string CaretLanguageName;      // the language of the word under the caret
  bool IgnoredWordsEmpty = true;      // the spellchecker's list of words to ignore
  bool LanguageHistoryEmpty = true;
  int32_t ClipboardTableSelectionKind = 0;  // of table cells on the clipboard: 1 columns, 2/3 rows
  bool CaretOnRowEnd = false;         // no selection and the caret stands on a table row's end
  bool CaretInFootnotes = false;
  bool CaretInEndnotes = false;
  int32_t SelectedObjects = 0;
  int32_t SelectedPictures = 0;
  int32_t SelectedHorizontalLines = 0;
  int32_t SelectedHyperlinks = 0;
  int32_t Footnotes = 0;              // notes at the selection
  int32_t Endnotes = 0;
  int32_t Fields = 0;                 // fields at the selection
  std::string FirstFieldTypeName;
  // For a style-reference or reference field: the referenced style or bookmark; else empty.
  std::string FirstFieldReference;
  bool FirstFieldUpdates = false;     // of a type whose result changes with the document
  bool FirstFieldInsertable = false;  // of a type of the table of insertable fields
  bool SimpleList = false;            // the list at the caret has a single level
  int32_t SectionBreakKind = -1;      // of the caret's section: 0 continuous .. 3 odd page
  int32_t CellVerticalAlignment = -1;  // over the selected cells; -1 mixed or none
  int32_t CellParagraphAlignment = -1;
  int32_t TableSelectionKind = 0;     // 0 cells, 1 columns, 2 rows, 3 the table
  int32_t Bookmarks = 0;              // of the command document
  // The other document's file name when exactly two are open.
  std::string OtherDocumentName;
};

// The open documents as the window list shows them, in the dispatcher's order.
struct TOpenDocumentItem {
  std::string Caption;  // the window caption
  bool Active = false;
};

// The main window, the document dispatcher and the tools around the menus, as far as menus read
// them. Installed by the parts that own this state; without it the items that depend on it keep
// what they show, and the lists stay empty.
class IMenuServices {
public:
  virtual ~IMenuServices() = default;
  virtual TMenuState MenuState() = 0;
  virtual bool DispatcherExists() = 0;
  virtual std::vector<std::filesystem::path> RecentFiles() = 0;  // newest first
  virtual std::vector<TOpenDocumentItem> OpenDocuments() = 0;
  // Resolves a favorite's shortcut and opens its target; true when it opened.
  virtual bool OpenFavorite(const std::filesystem::path& shortcut) = 0;
  // Opens a recent document in the format its file has; true when it opened.
  virtual bool OpenRecentDocument(const std::filesystem::path& file) = 0;
  virtual void PlaySoundEvent(int32_t event) = 0;
};
void SetMenuServices(IMenuServices* services);
IMenuServices* MenuServices();

// The sound event played when a list item opened its document.
constexpr int32_t SoundDocumentOpened = 2020;

// The command of the main menu's paste item and the captions of the edit commands.
int32_t GetPasteMenuCommand(TCommandManager& manager, const TMenuState& state);
QString GetEditCommandCaption(int32_t id);

// Refreshes every item of the tree (the sub-items of an item in order before the item), then
// fixes the accelerators of the top level. mainMenu tells the menu bar from a context menu.
void RefreshMenu(TCommandManager& manager, QWidget& menu, bool mainMenu);
void RefreshMenuItem(TCommandManager& manager, QAction& item, QMenu* owner, const TMenuState& state, bool mainMenu);
// A popup (context menu, toolbar drop-down) refreshes through the program's command manager
// each time before it shows.
void RefreshBeforeShowing(QMenu& popup);
// A drop-down of the main menu is part of the main menu: its items refresh as main-menu items (the
// view items show their check marks) and its accelerators are left alone, since only the bar's
// top level has its accelerators made unique.
void RefreshMainMenuDropDown(TCommandManager& manager, QMenu& dropDown);
void RefreshDropDownBeforeShowing(QMenu& dropDown);

// The accelerator of a caption: the upper case of the character after the first single "&";
// a null character when there is none.
QChar MenuAccelerator(const QString& caption);
// The caption with its "&" moved to the first letter or digit (before any tab) whose upper case
// is not taken; with no accelerator when none is free. "&&" stays a literal ampersand.
QString ReassignAccelerator(const QString& caption, const std::set<char16_t>& taken);
// Every top-level item but the first whose accelerator a sibling has too gives it up, the last
// item first.
void FixTopLevelAccelerators(QWidget& menu);
// The context menus of a place joined into one (nullptr: a separator), their items refreshed as
// each menu shows them and the joined menu's accelerators made unique, shown at the point when
// asked.
QMenu& ShowCombinedContextMenu(QPoint at, const std::vector<QMenu*>& menus, bool show = true);

// Removes the separators of one sub-menu that separate nothing: those with nothing before them,
// nothing after them, or another separator just before them (hidden list placeholders between
// them do not count).
void RemoveRedundantSeparators(QMenu& menu);

// Rebuild the lists in every sub-menu of the main menu that holds their placeholder, when their
// stale flag is set, and clear it.
void RefreshFavoritesMenu(TCommandManager& manager, QWidget& mainMenu);
void RefreshRecentDocsMenu(TCommandManager& manager, QWidget& mainMenu);
void RefreshWindowListMenu(TCommandManager& manager, QWidget& mainMenu);

// Insert one list's items into the sub-menu at the position (the index of the item they go
// before); the toolbar drop-downs use the first two directly.
void FillFavoritesMenu(QMenu& menu, int32_t position);
void FillRecentDocsMenu(QMenu& menu, int32_t position);
void FillWindowListMenu(QMenu& menu, int32_t position);

// Every "*.lnk" file below the folder, subfolders included, and every empty subfolder (as a
// relative path ending in "/"); relative paths in the order found.
std::vector<std::filesystem::path> CollectFavorites(const std::filesystem::path& folder);

}  // namespace tessarin
