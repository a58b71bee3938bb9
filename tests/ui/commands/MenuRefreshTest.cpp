/*
 * Checks how menus are brought up to date before they show: enabled and checked states, captions
 * that depend on the document or selection, default items, and the lists of recent files, open
 * documents and favorites. Tests of separators and accelerators build bare menus, while the others
 * use a fixture with the command manager and menu services faked. State is written to the plain
 * fields of those fakes, a refresh is run, and the menu is read back. The recent files and
 * favorites are rebuilt when their stale flag is set, so a test that changes their source must set
 * it again.
 */
#include "ui/commands/MenuRefresh.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>
#include <fstream>
#include <memory>

#include "controls/MenuResources.h"
#include "document/model/TDoc.h"
#include "document/model/TOperation.h"
#include "document/model/TOperationType.h"
#include "document/model/TSubOperation.h"
#include "foundation/TOptions.h"
#include "support/DocBuilder.h"
#include "ui/dialogs/common/FavoritesDialogs.h"
#include "ui/commands/MenuBinding.h"
#include "ui/commands/MenuTestSupport.h"

namespace tessarin {

namespace {

using test::AddItem;
using test::Shown;
using Captions = std::vector<std::string>;

// A menu from a short notation: "-" a separator, "[n]" the hidden list placeholder n, "(x)" a
// hidden item, anything else an item.
std::unique_ptr<QMenu> MenuOf(const Captions& notation) {
  // Separators get tag 0 and ordinary items count up from 2, well away from the placeholder
  // numbers: "A", "-", "(B)" gives 2, 0 and 3. Entries must not be empty, because the first
  // character decides the kind.
  auto menu = std::make_unique<QMenu>();
  int32_t tag = 1;
  for (const std::string& entry : notation) {
    if (entry.front() == '[') {
      // Number parsing stops at the closing bracket, so "1301]" gives 1301.
      AddItem(*menu, "?", std::stoi(entry.substr(1)), false);
    } else if (entry.front() == '(') {
      AddItem(*menu, QString::fromStdString(entry.substr(1, entry.size() - 2)), ++tag, false);
    } else {
      AddItem(*menu, QString::fromStdString(entry), entry == "-" ? 0 : ++tag);
    }
  }
  return menu;
}

// What is left, in the notation (hidden items included).
Captions Notation(const QMenu& menu) {
  Captions result;
  for (const QAction* item : menu.actions()) {
    // Separators are listed without regard to visibility, so a redundant one has to be taken out
    // of the menu; hiding it would not pass.
    if (item->isSeparator()) {
      result.push_back("-");
    } else if (IsListPlaceholder(MenuItemTag(item)) && !item->isVisible()) {
      result.push_back("[" + std::to_string(MenuItemTag(item)) + "]");
    } else {
      result.push_back(item->isVisible() ? item->text().toStdString() : "(" + item->text().toStdString() + ")");
    }
  }
  return result;
}

TEST(MenuSeparatorsTest, SeparatorsThatSeparateNothingGo) {
  const struct {
    Captions before, after;
  } cases[] = {
      {{"-", "A", "-", "B", "-"}, {"A", "-", "B"}},
      {{"A", "-", "-", "B"}, {"A", "-", "B"}},
      // A hidden list placeholder between two separators does not keep both.
      {{"A", "-", "[1301]", "-", "B"}, {"A", "-", "[1301]", "B"}},
      // A run of hidden placeholders at the end leaves nothing for the separator to separate.
      {{"A", "-", "[1300]", "[1301]"}, {"A", "[1300]", "[1301]"}},
      {{"[90300]", "-", "A"}, {"[90300]", "A"}},
      // A hidden item that is no placeholder may show again; its separator stays.
      {{"A", "-", "(B)"}, {"A", "-", "(B)"}},
      {{"-", "-"}, {}},
  };
  for (const auto& c : cases) {
    auto menu = MenuOf(c.before);
    RemoveRedundantSeparators(*menu);
    EXPECT_EQ(Notation(*menu), c.after) << testing::PrintToString(c.before);
  }
}

// The letter comes back in upper case, and a doubled ampersand is a literal one that is skipped.
// "Forma&ts && Templates..." therefore gives T, while an ampersand with nothing after it gives 0.
TEST(MenuAcceleratorsTest, TheFirstSingleAmpersandMarksTheAccelerator) {
  const struct {
    const char* caption;
    char16_t accelerator;
  } cases[] = {{"&File", u'F'}, {"Forma&ts && Templates...", u'T'}, {"Save && &close", u'C'}, {"A && B", 0}, {"End&", 0}};
  for (const auto& c : cases) EXPECT_EQ(MenuAccelerator(c.caption).unicode(), c.accelerator) << c.caption;
}

// Captions are settled from left to right, and one whose letter is taken moves to its first free
// letter. With F held by "&Font...", "&Footnote" tries o and becomes "F&ootnote". In the second
// case "&A" has no letter besides the taken A, so its ampersand is dropped.
TEST(MenuAcceleratorsTest, LaterTopLevelItemsYieldTheirLetter) {
  const struct {
    Captions before, after;
  } cases[] = {
      {{"&Font...", "&Footnote"}, {"&Font...", "F&ootnote"}},
      // No letter left: the item keeps none; the first item is never changed.
      {{"&AB", "&B", "&A"}, {"&AB", "&B", "A"}},
      // Letters after the tab (the hot key) are not candidates; "&&" stays a literal ampersand.
      {{"&Xy", "&X && Y\tCtrl+Z"}, {"&Xy", "X && &Y\tCtrl+Z"}},
      {{"&Xy", "&Y", "&X\tCtrl+Z"}, {"&Xy", "&Y", "X\tCtrl+Z"}},
      {{"&Edit", "&View", "&Window"}, {"&Edit", "&View", "&Window"}},
  };
  for (const auto& c : cases) {
    QMenuBar bar;
    for (const std::string& caption : c.before) bar.addAction(QString::fromStdString(caption));
    FixTopLevelAccelerators(bar);
    Captions after;
    for (const QAction* item : bar.actions()) after.push_back(item->text().toStdString());
    EXPECT_EQ(after, c.after) << testing::PrintToString(c.before);
  }
}

// Context menus joined for one place (the text's and a footnote's) share letters that each had
// alone; the joined menu makes them unique as a single menu would.
TEST(MenuAcceleratorTest, JoinedContextMenusGetUniqueAccelerators) {
  QMenu text;
  text.addAction(QStringLiteral("&Font..."));
  text.addAction(QStringLiteral("&Paragraph..."));
  QMenu note;
  note.addAction(QStringLiteral("&Footnote"));
  note.addAction(QStringLiteral("&Paragraph Spacing"));
  // The null menu is skipped without a trace: one separator stands between the two real menus, not
  // two.
  QMenu& joined = ShowCombinedContextMenu(QPoint(0, 0), {&text, nullptr, &note}, false);
  Captions shown;
  for (const QAction* item : joined.actions()) shown.push_back(item->isSeparator() ? "-" : item->text().toStdString());
  // F and P are taken by the first menu, so the second menu's items move on to o and a.
  EXPECT_EQ(shown, (Captions{"&Font...", "&Paragraph...", "-", "F&ootnote", "P&aragraph Spacing"}));
  // The menus themselves keep their own letters.
  EXPECT_EQ(note.actions()[0]->text(), QStringLiteral("&Footnote"));
}

class MenuRefreshTest : public test::TMenuFixture {
protected:
  // Refreshes a new one-item menu and returns the caption. Nothing carries over between calls, and
  // an untouched caption stays "?", so a missing rule shows up in the comparison.
  QString Refreshed(int32_t tag, bool mainMenu = true) {
    QMenu menu;
    QAction* item = AddItem(menu, "?", tag);
    RefreshMenu(Manager(), menu, mainMenu);
    return item->text();
  }

  // Commits an operation of the kind that records nothing, so that undo has an entry to name.
  static void Commit(TDoc& doc, uint8_t kind) {
    auto operation = std::make_unique<TOperation>(doc, kind);
    // An operation takes ownership of its parts, and the document then takes ownership of the
    // operation.
    operation->AddSubOperation(std::make_unique<TNullOperation>(doc, 0));
    doc.CommitOperation(std::move(operation));
  }

  test::TDocBuilder Builder;
};

TEST_F(MenuRefreshTest, EnabledAndCheckedFollowTheCommandManager) {
  QMenu menu;
  QAction* open = AddItem(menu, "&Open...", 120);
  QAction* brush = AddItem(menu, "Format &Brush", 702);
  QAction* normal = AddItem(menu, "&Normal", 700);
  QAction* submenu = AddItem(menu, "Sub", 0);
  // The fake treats ids outside this set as enabled, which is why the brush item stays usable.
  Enabling.Disabled = {120};
  // The current mouse tool decides the check mark: 702 stands for the brush and gets it, 700 for
  // the normal tool and does not.
  Windows.Tool = MouseTool::FormatBrush;
  RefreshMenu(Manager(), menu, true);
  EXPECT_FALSE(open->isEnabled());
  EXPECT_TRUE(brush->isEnabled());
  EXPECT_TRUE(brush->isChecked());
  EXPECT_FALSE(normal->isChecked());
  // Items that only open a sub-menu are left as they are, and the manager is not asked.
  EXPECT_TRUE(submenu->isEnabled());
  EXPECT_EQ(std::count(Enabling.Asked.begin(), Enabling.Asked.end(), 0), 0);
}

TEST_F(MenuRefreshTest, UndoAndRedoNameTheKindOfOperationWithTheHotKey) {
  HotKeys.Keys = {{3840, "Ctrl+Z"}, {3860, "Ctrl+Y"}};
  // No document is active yet, so there is no operation to name and the bare caption is used.
  EXPECT_EQ(Refreshed(3840), "&Undo\tCtrl+Z");

  auto doc = Builder.Build("Text\n");
  Windows.Active = doc.get();
  Commit(*doc, okFontFormat);
  // The operation committed last is the one undo would take back, so the caption names the
  // paragraph format and not the font format beneath it.
  Commit(*doc, okFormatParagraph);
  EXPECT_EQ(Refreshed(3840), "&Undo format paragraph\tCtrl+Z");
  EXPECT_EQ(Refreshed(3860), "&Redo\tCtrl+Y");  // nothing to redo

  // A disabled Undo names nothing.
  Enabling.Disabled = {3840};
  EXPECT_EQ(Refreshed(3840), "&Undo\tCtrl+Z");
}

// Emitting the signal stands in for showing the popup. The second round shows that the connection
// lasts and that a disabled item can be enabled again.
TEST_F(MenuRefreshTest, APopupRefreshesEachTimeBeforeItShows) {
  QMenu popup;
  QAction* open = AddItem(popup, "&Open...", 120);
  RefreshBeforeShowing(popup);
  Enabling.Disabled = {120};
  emit popup.aboutToShow();
  EXPECT_FALSE(open->isEnabled());
  Enabling.Disabled.clear();
  emit popup.aboutToShow();
  EXPECT_TRUE(open->isEnabled());
}

// These items only mark where a list goes. They start visible here, so the refresh itself has to
// hide them.
TEST_F(MenuRefreshTest, ListPlaceholdersNeverShow) {
  for (const int32_t tag : {1250, 1251, 1300, 1301, 90300, 90301}) {
    QMenu menu;
    QAction* item = AddItem(menu, "?", tag);
    RefreshMenu(Manager(), menu, true);
    EXPECT_FALSE(item->isVisible()) << tag;
  }
}

// The choice goes in steps. With 3383 disabled the plain paste 3360 is used whatever the clipboard
// holds. Otherwise columns give 3382, or 3383 when 3382 is disabled, and rows give 3381 unless the
// caret stands at a row end. What is left falls to 3383.
TEST_F(MenuRefreshTest, PasteItemRunsTheCommandTheClipboardSuits) {
  const struct {
    std::set<int32_t> disabled;
    int32_t clipboardKind;
    bool caretOnRowEnd;
    int32_t command;
  } cases[] = {
      {{3383}, 1, false, 3360},  // no cells to paste
      {{}, 1, false, 3382},      // columns
      {{3382}, 1, false, 3383},  // columns that cannot go in as columns
      {{}, 0, false, 3383},
      {{}, 2, false, 3381},      // rows
      {{}, 3, true, 3383},       // rows, but the caret stands at a row end
  };
  HotKeys.Keys = {{3360, "Ctrl+V"}};
  for (const auto& c : cases) {
    Enabling.Disabled = c.disabled;
    Services.State.ClipboardTableSelectionKind = c.clipboardKind;
    Services.State.CaretOnRowEnd = c.caretOnRowEnd;
    EXPECT_EQ(GetPasteMenuCommand(Manager(), Services.State), c.command) << c.clipboardKind;
    // The item keeps tag 3360, but caption and hot key are those of the command it would run.
    // Ctrl+V therefore appears just in the first case.
    const QString expected = GetEditCommandCaption(c.command) + (c.command == 3360 ? "\tCtrl+V" : "");
    EXPECT_EQ(Refreshed(3360), expected) << c.command;
  }
  EXPECT_EQ(GetEditCommandCaption(3420), "C&ut");
  // An unknown id falls back to the plain paste caption.
  EXPECT_EQ(GetEditCommandCaption(9999), "&Paste");
}

// A count of one gives the singular and a larger one the plural, with the number added for
// pictures and fields. The reference is named for a single field and left out for three. Its
// ampersand is doubled, since a menu would otherwise read it as an accelerator mark.
TEST_F(MenuRefreshTest, CaptionsFollowTheCountsAtTheSelection) {
  const struct {
    int32_t tag, footnotes, endnotes, pictures, fields;
    const char* caption;
  } cases[] = {
      {5063, 1, 0, 0, 0, "&Delete Footnote"},
      {5063, 3, 0, 0, 0, "&Delete Footnotes"},
      {5057, 0, 2, 0, 0, "&Convert To Footnotes"},
      {5086, 0, 1, 0, 0, "Selec&t Endnote"},
      {150200, 0, 0, 1, 0, "Pic&ture"},
      {150200, 0, 0, 4, 0, "Pic&tures (4)"},
      {150226, 2, 5, 0, 0, "&Footnotes (2) && Endnotes (5)"},
      {150220, 0, 0, 0, 1, "&Field (Page Reference - \"Intro && Co\")"},
      {150220, 0, 0, 0, 3, "&Fields (Page Reference) (3)"},
  };
  Services.State.FirstFieldTypeName = "Page Reference";
  Services.State.FirstFieldReference = "Intro & Co";
  for (const auto& c : cases) {
    // Every count is written in each round, so nothing is left over from the case before.
    Services.State.Footnotes = c.footnotes;
    Services.State.Endnotes = c.endnotes;
    Services.State.SelectedPictures = c.pictures;
    Services.State.Fields = c.fields;
    EXPECT_EQ(Refreshed(c.tag), c.caption) << c.tag;
  }
}

TEST_F(MenuRefreshTest, StateCaptionsOfWindowsAndParagraphs) {
  HotKeys.Keys = {{90400, "Alt+S"}};
  EXPECT_EQ(Refreshed(90400), "View Side by Side With ...\tAlt+S");
  Services.State.OtherDocumentName = "Q&A.rtf";
  EXPECT_EQ(Refreshed(90400), "View Side by Side With \"Q&&A.rtf\"\tAlt+S");
  // The other document's name is still set, so this shows that an open side-by-side view takes
  // precedence over it.
  Windows.SideBySideOn = true;
  EXPECT_EQ(Refreshed(90400), "Close Side by Side\tAlt+S");

  EXPECT_EQ(Refreshed(660), "Install to Removable Drive...");
  Windows.Portable = true;
  EXPECT_EQ(Refreshed(660), "Install to PC...");

  auto doc = Builder.Build("Text\n");
  Windows.Active = doc.get();
  // Any spacing to take away turns the caption to "Remove"; once the value after the paragraph is
  // 0, that item offers "Add" again.
  doc->CurParFormat()[ParValue::SpaceBefore] = 240;
  doc->CurParFormat()[ParValue::SpaceAfter] = 240;
  EXPECT_EQ(Refreshed(9240), "Remove Spacing &Before");
  EXPECT_EQ(Refreshed(9243), "Remove Spacing &After");
  EXPECT_EQ(Refreshed(9246), "Remove &Spacing Before && After");
  doc->CurParFormat()[ParValue::SpaceAfter] = 0;
  EXPECT_EQ(Refreshed(9243), "Add Spacing &After");

  Services.State.TableSelectionKind = 2;
  EXPECT_EQ(Refreshed(16150), "Delete Rows");
  // The selection kind still says rows, but without an active document the caption falls back to
  // the one for cells.
  Windows.Active = nullptr;
  EXPECT_EQ(Refreshed(16150), "Delete Cells...");
}

// The first refresh replaces %s, so the caption no longer holds the pattern. The second can put
// French in place of German only because the pattern is remembered apart from the caption.
TEST_F(MenuRefreshTest, PatternCaptionKeepsItsPatternAcrossRefreshes) {
  QMenu menu;
  QAction* item = AddItem(menu, "< no spellchecker for %s >", 811);
  Services.State.CaretLanguageName = "German";
  RefreshMenu(Manager(), menu, false);
  Services.State.CaretLanguageName = "French";
  RefreshMenu(Manager(), menu, false);
  EXPECT_EQ(item->text(), "< no spellchecker for French >");
}

TEST_F(MenuRefreshTest, ContextMenusNeverCheckTheItemsThatHideAnElement) {
  // The ruler is on, so the main menu checks its item. In a context menu the same item stays
  // unchecked, which lets the loop value serve as the expected state.
  Options().View.Ruler = true;
  for (const bool mainMenu : {true, false}) {
    QMenu menu;
    QAction* item = AddItem(menu, "&Ruler", 6060);
    RefreshMenu(Manager(), menu, mainMenu);
    EXPECT_EQ(item->isChecked(), mainMenu) << mainMenu;
  }
}

TEST_F(MenuRefreshTest, DefaultItems) {
  QMenu menu;
  QAction* rtf = AddItem(menu, "RTF", 1000);
  QAction* doc = AddItem(menu, "DOC", 1001);
  // The format number picks the item: 1 makes 1001 the default and 0 makes 1000 the default.
  // Switching back shows that the default moves with the option.
  Options().General.Templates.DefDocFmt = 1;
  RefreshMenu(Manager(), menu, false);
  EXPECT_EQ(menu.defaultAction(), doc);
  Options().General.Templates.DefDocFmt = 0;
  RefreshMenu(Manager(), menu, false);
  EXPECT_EQ(menu.defaultAction(), rtf);
  // The main menu has no default item among the new-document formats.
  QMenu main;
  AddItem(main, "RTF", 1000);
  RefreshMenu(Manager(), main, true);
  EXPECT_EQ(main.defaultAction(), nullptr);
}

// Loads the compiled main menu, binds it and refreshes it once, so that the list tests work on the
// layout the program uses.
class MenuListsTest : public test::TMenuFixture {
protected:
  void SetUp() override {
    TMenuFixture::SetUp();
    LoadMenuResource(Bar, "MAIN");
    BindMenu(Manager(), Bar);
    RefreshMenu(Manager(), Bar, true);
  }
  QMenu& File() { return *test::Submenu(Bar, "&File"); }
  QMenu& Recent() { return *test::Submenu(File(), "Recent &Documents"); }
  // The top-level menu that holds the open-documents list.
  QMenu& Window() {
    // Looks for the placeholder's tag instead of a caption, so the test does not depend on what
    // the menu is called. If no menu holds it, the exception makes the test fail.
    for (QAction* item : Bar.actions()) {
      if (item->menu() && FindMenuItemByTag(*item->menu(), ListPlaceholder::OpenDocumentsStart)) return *item->menu();
    }
    throw std::logic_error("no window list");
  }

  QMenuBar Bar;
};

// With no files there is nothing to remove, so the two remove commands and their separators stay
// out of sight. The refresh also clears the stale flag, which keeps the next one from rebuilding.
TEST_F(MenuListsTest, WithoutRecentFilesOnlyTheBackupItemsShow) {
  RefreshRecentDocsMenu(Manager(), Bar);
  EXPECT_EQ(Shown(Recent()), (Captions{"&View Backups...", "&Backup Options..."}));
  EXPECT_FALSE(Manager().HasFlag(CommandFlag::RecentStale));
}

TEST_F(MenuListsTest, RecentFilesGoAboveTheirCommandsAndARebuildReplacesThem) {
  Services.Recent = {"/home/u/Q&A.rtf", "/home/u/old.doc"};
  RefreshRecentDocsMenu(Manager(), Bar);
  // The ampersand in the file name is doubled so that it shows as itself.
  const Captions expected{"/home/u/Q&&A.rtf", "/home/u/old.doc", "-", "Remove Obsolete", "Remove All", "-",
                          "&View Backups...", "&Backup Options..."};
  EXPECT_EQ(Shown(Recent()), expected);

  // Not stale: nothing changes; stale again: the list is replaced, not added to.
  Services.Recent = {"/home/u/new.rtf"};
  RefreshRecentDocsMenu(Manager(), Bar);
  EXPECT_EQ(Shown(Recent()), expected);
  Manager().SetFlag(CommandFlag::RecentStale, true);
  RefreshRecentDocsMenu(Manager(), Bar);
  EXPECT_EQ(Shown(Recent()), (Captions{"/home/u/new.rtf", "-", "Remove Obsolete", "Remove All", "-",
                                       "&View Backups...", "&Backup Options..."}));

  // A file opens through the dispatcher, with the sound of an opened document; the list's
  // commands run through the command manager.
  Recent().actions()[1]->trigger();
  EXPECT_EQ(Services.Opened, (std::vector<std::filesystem::path>{"/home/u/new.rtf"}));
  EXPECT_EQ(Services.Sounds, (std::vector<int32_t>{SoundDocumentOpened}));
  // A file entry carries tag 0 and so is no command. That is why the handlers hold a single id
  // after both clicks.
  EXPECT_EQ(MenuItemTag(Recent().actions()[1]), 0);
  QAction* removeAll = FindMenuItemByTag(Recent(), 343);
  ASSERT_NE(removeAll, nullptr);
  removeAll->trigger();
  ASSERT_EQ(Handlers.Ran.size(), 1u);
  EXPECT_EQ(Handlers.Ran[0].Id, 343);
}

TEST_F(MenuListsTest, TenOpenDocumentsShowNineAndOther) {
  // The flag marks the tenth document as the current one, which is just beyond the nine that get
  // an entry.
  for (int i = 1; i <= 10; ++i) Services.Documents.push_back({"Doc" + std::to_string(i) + ".rtf", i == 10});
  RefreshWindowListMenu(Manager(), Bar);
  const Captions shown = Shown(Window());
  const auto separator = std::find(shown.rbegin(), shown.rend(), "-");
  ASSERT_NE(separator, shown.rend());
  // The search runs from the end, and base() of a reverse iterator points one past the element
  // found. The list is thus what follows the last separator.
  const Captions list(separator.base(), shown.end());
  EXPECT_EQ(list, (Captions{"&1 Doc1.rtf", "&2 Doc2.rtf", "&3 Doc3.rtf", "&4 Doc4.rtf", "&5 Doc5.rtf", "&6 Doc6.rtf",
                            "&7 Doc7.rtf", "&8 Doc8.rtf", "&9 Doc9.rtf", "O&ther..."}));
  // The current document has no entry of its own, so the nine tags 90105 to 90113 stay unchecked
  // and 90100 carries the check mark for it.
  for (QAction* item : Window().actions()) {
    const int32_t tag = MenuItemTag(item);
    if (tag >= 90105 && tag <= 90113) {
      EXPECT_FALSE(item->isChecked()) << tag;
    }
    if (tag == 90100) {
      EXPECT_TRUE(item->isChecked());
    }
  }
  // The list ends the menu: no separator after it.
  EXPECT_NE(shown.back(), "-");
}

// Sets up a favorites folder with a sub-folder, an empty folder, a link whose extension is in
// capitals, one with an ampersand in its name, and a text file that must not be listed.
class FavoritesListTest : public MenuListsTest {
protected:
  void SetUp() override {
    MenuListsTest::SetUp();
    Folder = Scratch.Path() / "fav";
    std::filesystem::create_directories(Folder / "sub");
    std::filesystem::create_directories(Folder / "Empty");
    for (const auto& file : {"b&c.lnk", "a.LNK", "notes.txt", "sub/Inner.lnk"}) std::ofstream(Folder / file) << "x";
    Options().Internal.FavoritesFolder = Folder;
  }
  std::filesystem::path Folder;
};

TEST_F(FavoritesListTest, FoldersComeFirstThenFilesEachAlphabetically) {
  RefreshFavoritesMenu(Manager(), Bar);
  QMenu& favorites = *test::Submenu(File(), "&Favorites");
  // Captions drop the extension in either case and double the ampersand; notes.txt is left out.
  EXPECT_EQ(Shown(favorites), (Captions{"&Add to Favorites", "&Organize Favorites...", "-", "Empty", "sub", "a", "b&&c"}));
  QMenu* empty = test::Submenu(favorites, "Empty");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(Shown(*empty), (Captions{"(Empty)"}));
  // The entry for an empty folder is there to be read and cannot be clicked.
  EXPECT_FALSE(empty->actions()[0]->isEnabled());
  EXPECT_EQ(Shown(*test::Submenu(favorites, "sub")), (Captions{"Inner"}));

  test::Submenu(favorites, "sub")->actions()[0]->trigger();
  EXPECT_EQ(Services.Opened, (std::vector<std::filesystem::path>{Folder / "sub" / "Inner.lnk"}));

  // A rebuild after a favorite was added replaces the list.
  std::ofstream(Folder / "c.lnk") << "x";
  // The new file alone would go unnoticed, because the list is rebuilt on this flag.
  Manager().SetFlag(CommandFlag::FavoritesStale, true);
  // The reference to the sub-menu is used again below, so a rebuild has to exchange its items and
  // keep the menu object.
  RefreshFavoritesMenu(Manager(), Bar);
  EXPECT_EQ(Shown(favorites),
            (Captions{"&Add to Favorites", "&Organize Favorites...", "-", "Empty", "sub", "a", "b&&c", "c"}));
}

TEST_F(FavoritesListTest, ALinkWhoseDocumentIsGoneIsStillAFavoriteAndCanBeRemoved) {
  std::ofstream(Folder / "kept.rtf") << "x";
  std::filesystem::create_symlink(Folder / "kept.rtf", Folder / "kept.rtf.lnk");
  // A link may be created for a target that does not exist, which gives the dead favorite this
  // test needs.
  std::filesystem::create_symlink(Folder / "gone.rtf", Folder / "sub" / "gone.rtf.lnk");
  const std::vector<std::filesystem::path> found = CollectFavorites(Folder);
  for (const char* name : {"kept.rtf.lnk", "sub/gone.rtf.lnk", "a.LNK"})
    EXPECT_NE(std::ranges::find(found, std::filesystem::path(name)), found.end()) << name;

  std::vector<std::filesystem::path> favorites;
  // Found paths are relative to the folder, so they are joined to it again. A path that ends in a
  // separator has no file name and is passed over.
  for (const std::filesystem::path& relative : found)
    if (relative.has_filename()) favorites.push_back(Folder / relative);
  // Exactly one is removed. The ordinary files with a link extension still exist and do not count
  // as obsolete.
  EXPECT_EQ(RemoveObsoleteFavorites(favorites), 1);
  std::error_code ec;
  // Asks about the link itself without following it. A test for existence would be false for a
  // dead link even if it had never been removed.
  EXPECT_FALSE(std::filesystem::is_symlink(Folder / "sub" / "gone.rtf.lnk", ec));
  EXPECT_TRUE(std::filesystem::is_symlink(Folder / "kept.rtf.lnk", ec));
}

}  // namespace

}  // namespace tessarin
