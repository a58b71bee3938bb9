/*
 * Drives the toolbar manager through hooks that record what it asks for and what a menu choice
 * leads to. A test sets the hooks, creates the menus, opens one for a command, then reads or
 * triggers its actions. Many commands share one generic menu, which is refilled at each opening,
 * so the command set before the opening decides the contents. Other tests ask the manager for
 * widths, rows and commands from the layout of the current mode, or let it build the bars of a
 * band, for which it is first installed as the global bar service.
 */
#include "ui/toolbars/ToolbarManager.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>

#include "foundation/GuiMetrics.h"
#include "foundation/Resources.h"
#include "foundation/TLangManager.h"
#include "support/FakeClipboard.h"
#include "support/OptionsFixture.h"
#include "document/io/rtf/RtfTestSupport.h"
#include "support/TestPaths.h"
#include "ui/dialogs/lists/ListGallery.h"
#include "ui/formatpalette/TFormatPalette.h"
#include "tools/clipboard/ClipboardManager.h"
#include "ui/commands/MenuBinding.h"
#include "ui/toolbars/BarButton.h"
#include "ui/toolbars/BarFakes.h"
#include "ui/toolbars/PictureMenuItems.h"
#include "ui/toolbars/BarMetrics.h"
#include "ui/toolbars/CommandBar.h"
#include "ui/toolbars/CommandBarBand.h"

namespace tessarin {
namespace {

// Separators have no useful text, so they are listed as "-" to let a test check where they stand.
std::vector<QString> Captions(const QMenu& menu) {
  std::vector<QString> result;
  for (const QAction* item : menu.actions()) result.push_back(item->isSeparator() ? QStringLiteral("-") : item->text());
  return result;
}

class ToolbarManagerTest : public test::TOptionsFixture {
protected:
  void SetUp() override {
    TOptionsFixture::SetUp();
    SetResourceFolder(test::CompiledResourceDir());
    // Toolbar widths are measured with these global metrics, so they are fixed at normal size and
    // 96 dpi, whatever the screen.
    SetCommandBarMetrics(ComputeCommandBarMetrics(ButtonSize::Normal, false, 96));
  }
  void TearDown() override {
    // The installed services point at objects local to a test, so none may stay installed after
    // it.
    InstallCommandBarServices(nullptr, nullptr);
    SetResourceFolder({});
    TOptionsFixture::TearDown();
  }
  // Opens the menu the button of command would open, as far as filling it.
  QMenu& Open(TToolbarManager& manager, int32_t command) {
    // The manager learns from the popupComponent property which command opens the menu, so the
    // property is set before the menu is filled.
    QMenu* menu = manager.DropDownMenu(command);
    menu->setProperty("popupComponent", command);
    manager.DropDownMenuPopup(*menu);
    // Five commands have a menu of their own. The others get the generic one, so a reference kept
    // from an earlier opening shows the contents of the latest.
    return command == 702 || command == 12160 || command == 12440 || command == 15600 || command == 15900
               ? *menu
               : *manager.GenericMenu();
  }
  // Parent of the menus and bands that the tests create.
  QWidget Window;
};

TEST_F(ToolbarManagerTest, MenusFillByTheOpeningCommandAndShowWhenTheyAreEmpty) {
  std::vector<int32_t> sounds;
  TToolbarManagerHooks hooks;
  hooks.PlaySound = [&](int32_t event) { sounds.push_back(event); };
  hooks.InsertedFiles = [](bool) { return std::vector<std::filesystem::path>(); };
  TToolbarManager manager(hooks);
  manager.CreateMenus(Window);

  QMenu& changeCase = Open(manager, 4040);
  EXPECT_EQ(manager.CurrentCommand(), 4040);
  EXPECT_GE(changeCase.actions().size(), 3);
  // One menu has been opened so far, and it played event 400 once.
  EXPECT_EQ(sounds, std::vector<int32_t>{400});

  // The same menu refilled for another command keeps nothing of the last opening.
  QMenu& insertFile = Open(manager, 3620);
  // This is the same QMenu object as changeCase, so the single entry also shows that the case
  // commands were removed. The entry is a notice and is disabled, so it can't be chosen.
  EXPECT_EQ(Captions(insertFile), std::vector<QString>{"(No history)"});
  EXPECT_FALSE(insertFile.actions().front()->isEnabled());

  EXPECT_EQ(Captions(Open(manager, 3960)), std::vector<QString>{"(Empty)"}) << "no keyboard layouts";
  EXPECT_EQ(Captions(Open(manager, 4711)), std::vector<QString>{"(Empty)"}) << "a command with no menu";
}

TEST_F(ToolbarManagerTest, RecentFilesGoInFrontOfTheResourceAndClipboardHistoryAfterIt) {
  std::filesystem::path pasted;
  int32_t pastedEntry = -1;
  TToolbarManagerHooks hooks;
  // The flag tells which history is wanted: pictures for command 3600, documents for 3620.
  hooks.InsertedFiles = [](bool pictures) {
    return pictures ? std::vector<std::filesystem::path>{"/p/one.png", "/p/two.png"}
                    : std::vector<std::filesystem::path>{"/d/a&b.rtf"};
  };
  hooks.PasteFile = [&](const std::filesystem::path& file) { pasted = file; };
  hooks.ClipboardHistory = [] { return std::vector<QString>{"first", "second"}; };
  hooks.PasteHistoryItem = [&](int32_t index) { pastedEntry = index; };
  TToolbarManager manager(hooks);
  manager.CreateMenus(Window);

  QMenu& pictures = Open(manager, 3600);
  const std::vector<QString> captions = Captions(pictures);
  ASSERT_GT(captions.size(), 2u);
  EXPECT_TRUE(captions[0].endsWith("one.png"));
  EXPECT_TRUE(captions[1].endsWith("two.png"));
  // The hook gets the full path of the chosen file, though the caption is only checked for its
  // name.
  pictures.actions()[1]->trigger();
  EXPECT_EQ(pasted, std::filesystem::path("/p/two.png"));

  QMenu& files = Open(manager, 3620);
  // In a menu text a single & marks the access key, so one in a file name is doubled to show as
  // itself.
  EXPECT_TRUE(Captions(files).front().contains("a&&b.rtf"));
  EXPECT_GT(files.actions().size(), 1) << "the resource follows the files";

  QMenu& paste = Open(manager, 3360);
  const std::vector<QString> pasteCaptions = Captions(paste);
  // At the least one resource item, a separator, the two history entries and the clear command.
  ASSERT_GE(pasteCaptions.size(), 5u);
  EXPECT_EQ(pasteCaptions.back(), QString("Cl&ear Clipboard History"));
  EXPECT_EQ(paste.actions().back()->data().toInt(), 355);
  const auto first = std::find(pasteCaptions.begin(), pasteCaptions.end(), QString("first"));
  ASSERT_NE(first, pasteCaptions.end());
  EXPECT_EQ(*(first - 1), QString("-"));
  // The action after "first" is "second", so the hook gets its position in the history counted
  // from 0, which is 1.
  paste.actions()[int32_t(first - pasteCaptions.begin()) + 1]->trigger();
  EXPECT_EQ(pastedEntry, 1);
}

TEST_F(ToolbarManagerTest, WithoutHooksThePasteMenuListsTheProgramsClipboardHistory) {
  test::TFakeClipboard clipboard;
  TClipboardManager clipboards(&clipboard);
  // With empty hooks the manager falls back on this global clipboard manager. It is a local here,
  // so the pointer is set back to null at the end.
  SetClipboardManager(&clipboards);
  // The history asks this for its size; five leaves room for both texts.
  clipboards.SetHistorySizeQuery([] { return 5; });
  // Each text is put on the clipboard alone and then taken into the history. The newest comes
  // first, so "second" is listed above the older text.
  for (const char* text : {"Tom & Jerry", "second"}) {
    clipboard.Items.clear();
    clipboard.Put(ClipboardMime::PlainText, text);
    clipboards.AddHistoryItem();
  }
  TToolbarManager manager(TToolbarManagerHooks{});
  manager.CreateMenus(Window);
  QMenu& paste = Open(manager, 3360);
  const std::vector<QString> captions = Captions(paste);
  const auto first = std::find(captions.begin(), captions.end(), QString("\"second\""));
  ASSERT_NE(first, captions.end());
  // The quotation's "&" shows as itself, not as a key mark.
  EXPECT_EQ(*(first + 1), QString("\"Tom && Jerry\""));
  EXPECT_EQ(captions.back(), QString("Cl&ear Clipboard History"));
  // Without a command manager nothing runs and the history stays as it was.
  paste.actions()[int32_t(first - captions.begin()) + 1]->trigger();
  EXPECT_EQ(clipboards.HistoryCaptions().front(), u"\"second\"");
  SetClipboardManager(nullptr);
}

TEST_F(ToolbarManagerTest, ColourCommandsDropThePaletteInsteadOfTheMenu) {
  std::vector<int32_t> dropped;
  TToolbarManagerHooks hooks;
  std::vector<QString> captions;
  // The palette is shown by this hook, so the test needs no real one; it keeps the command and the
  // caption of the automatic choice.
  hooks.DropColorPalette = [&](int32_t command, QWidget*, const TPaletteSetup& setup) {
    dropped.push_back(command);
    captions.push_back(setup.AutomaticCaption);
  };
  TToolbarManager manager(hooks);
  manager.CreateMenus(Window);
  for (const int32_t command : {704, 705, 12150, 16180}) {
    // The menu stays empty because the palette takes its place, but the command is still
    // remembered for the choice that follows.
    EXPECT_TRUE(Open(manager, command).actions().isEmpty()) << command;
    EXPECT_EQ(manager.CurrentCommand(), command) << "the palette's choice goes by it";
  }
  EXPECT_EQ(dropped, (std::vector<int32_t>{704, 705, 12150, 16180}));
  // The automatic choice is "(None)" for 704 and 16180 and "Auto" for 705 and 12150.
  EXPECT_EQ(captions, (std::vector<QString>{"(None)", "Auto", "Auto", "(None)"}));
}

TEST_F(ToolbarManagerTest, UnderlineAndOwnMenusAndTheMenuOfEachButton) {
  std::vector<int32_t> filled;
  TToolbarManagerHooks hooks;
  hooks.CurrentUnderlineKind = [] { return 11; };
  // Returning true tells the manager that the hook has filled the menu, so it adds nothing of its
  // own.
  hooks.FillOwnMenu = [&](int32_t command, QMenu& menu) {
    filled.push_back(command);
    menu.addAction("own");
    return true;
  };
  TToolbarManager manager(hooks);
  manager.CreateMenus(Window);
  EXPECT_EQ(manager.DropDownMenu(702), manager.FormatBrushMenu());
  EXPECT_EQ(manager.DropDownMenu(12160), manager.UnderlineMenu());
  EXPECT_EQ(manager.DropDownMenu(12440), manager.LanguageMenu());
  EXPECT_EQ(manager.DropDownMenu(15600), manager.ColumnsMenu());
  EXPECT_EQ(manager.DropDownMenu(15900), manager.QuickTablesMenu());
  // A command outside the five above falls to the shared menu.
  EXPECT_EQ(manager.DropDownMenu(4040), manager.GenericMenu());

  QMenu& underline = Open(manager, 12160);
  ASSERT_EQ(underline.actions().size(), 18);
  int32_t checked = 0;
  for (const QAction* item : underline.actions()) {
    if (item->isChecked()) checked = item->data().toInt();
    // An item whose data is 0 stands for no underline kind and may lack a picture.
    EXPECT_FALSE(item->data().toInt() != 0 && item->icon().isNull()) << "each kind shows its sample";
  }
  EXPECT_EQ(checked, 11);
  // The samples stand at their own width, not shrunk to an icon.
  underline.ensurePolished();
  // The menu is never shown here, so it is sized by hand before the place of an action is asked
  // for.
  underline.adjustSize();
  EXPECT_GE(underline.actionGeometry(underline.actions().at(2)).width(), ScaleUI(100));
  EXPECT_TRUE(UsesPictureItems(underline));
  Open(manager, 12160);
  EXPECT_EQ(underline.actions().size(), 18) << "refilled, not appended";

  // Opened twice, the menu still holds one "own": it is cleared before the hook is asked to fill
  // it.
  EXPECT_EQ(Captions(Open(manager, 702)), std::vector<QString>{"own"});
  EXPECT_EQ(Captions(Open(manager, 702)), std::vector<QString>{"own"});
  EXPECT_EQ(Captions(Open(manager, 9321)), std::vector<QString>{"own"});
  // Command 12160 was opened twice as well but is not in the list, since the manager fills the
  // underline menu itself.
  EXPECT_EQ(filled, (std::vector<int32_t>{702, 702, 9321}));
}

TEST_F(ToolbarManagerTest, FormatBrushListsThePaletteAndAppliesOrLoadsTheBrush) {
  // The palette is a document read from RTF.
  test::TFixtureFontSystem fonts;
  test::BeginRtfLoading(fonts, nullptr, true);
  // Cleans up on every way out, an early return from a failed ASSERT included. The palette is
  // freed before RTF loading ends. As it is declared after fonts and before the manager, it runs
  // when the manager is gone and the fonts still exist.
  struct TEnd {
    ~TEnd() {
      FreeFormatPalette();
      test::EndRtfLoading();
    }
  } end;
  test::TFakeColorChoice context;
  std::vector<std::string> log;
  TToolbarManagerHooks hooks;
  // The manager keeps this pointer, so the cases below change the tool and the selection in
  // context between openings.
  hooks.ColorChoice = &context;
  hooks.ApplyPaletteItem = [&](int32_t item) { log.push_back("apply " + std::to_string(item)); };
  hooks.PickUpPaletteFormat = [&](int32_t item) { log.push_back("pick " + std::to_string(item)); };
  TToolbarManager manager(hooks);
  manager.CreateMenus(Window);

  QMenu& brush = Open(manager, 702);
  const int32_t count = FormatPalette().ItemCount();
  ASSERT_GT(count, 2);
  const QList<QAction*> items = brush.actions();
  // Palette item 0 is left out, which shifts the list by one: action 0 is palette item 1.
  ASSERT_EQ(items.size(), count - 1) << "the first palette item, no formatting, is not listed";
  for (qsizetype n = 0; n < items.size(); ++n) {
    // Each action carries its palette item negated: action 0 holds -1, action 1 holds -2.
    EXPECT_EQ(items[n]->data().toInt(), -int32_t(n + 1));
    EXPECT_FALSE(items[n]->icon().isNull()) << "each item shows its sample";
  }
  EXPECT_EQ(PictureSize(items[0]->icon()).height(), ScaleUI(28));
  EXPECT_EQ(Open(manager, 702).actions().size(), count - 1) << "refilled, not appended";

  struct TCase {
    int32_t Tool;
    bool Selection;
    const char* Expected;
  };
  // Only text selected with the brush off takes the format at once; otherwise the brush loads it.
  const TCase cases[] = {{MouseTool::Normal, true, "apply 2"},
                         {MouseTool::Normal, false, "pick 2"},
                         {MouseTool::FormatBrush, true, "pick 2"}};
  for (const TCase& c : cases) {
    context.Tool = c.Tool;
    context.Selection = c.Selection;
    log.clear();
    // The action is fetched anew because every opening refills the menu. Action 1 is palette item
    // 2, hence the 2 in each expected text.
    Open(manager, 702).actions().at(1)->trigger();
    EXPECT_EQ(log, std::vector<std::string>{c.Expected}) << c.Tool << " " << c.Selection;
  }
}

TEST_F(ToolbarManagerTest, ListGalleriesListNoListAndTheEntriesOfTheirKind) {
  std::vector<std::pair<int32_t, int32_t>> chosen;
  TToolbarManagerHooks hooks;
  // Gets the command of the opened gallery and the entry, counted from 0 within its kind, or -1
  // for no list.
  hooks.ChooseGalleryEntry = [&](int32_t command, int32_t entry) { chosen.emplace_back(command, entry); };
  TToolbarManager manager(hooks);
  manager.CreateMenus(Window);
  LoadListGallery(false);
  // The command less 9320 is the kind: 0 for bullets, 1 for numbers, 2 for outlines.
  for (const int32_t command : {9320, 9321, 9322}) {
    QMenu& menu = Open(manager, command);
    const QList<QAction*> items = menu.actions();
    // One action for each entry of the kind, and one for no list in front.
    ASSERT_EQ(size_t(items.size()), ListGallery().OfType(command - 9320).size() + 1) << command;
    EXPECT_EQ(items[0]->data().toInt(), -1) << "no list comes first";
    for (const QAction* item : items) EXPECT_FALSE(item->icon().isNull()) << command;
    EXPECT_TRUE(UsesPictureItems(menu));
    // With no list in front, the last action is entry size - 1: five bullets would give 5 actions
    // plus 1, and the last would report 4.
    items.back()->trigger();
    items.front()->trigger();
  }
  const int32_t bullets = int32_t(ListGallery().OfType(0).size()), numbers = int32_t(ListGallery().OfType(1).size()),
                outlines = int32_t(ListGallery().OfType(2).size());
  EXPECT_EQ(chosen, (std::vector<std::pair<int32_t, int32_t>>{
                        {9320, bullets - 1}, {9320, -1}, {9321, numbers - 1}, {9321, -1}, {9322, outlines - 1}, {9322, -1}}));
  // The same menu opened by a button of words shows words again.
  EXPECT_FALSE(UsesPictureItems(Open(manager, 4040)));
}

TEST_F(ToolbarManagerTest, LanguageMenuListsTheHistoryInOrderAboveItsResource) {
  TToolbarManager manager;
  manager.CreateMenus(Window);
  // The language manager is global, so it is freed at the end and the two languages don't reach
  // other tests.
  TLangManager& languages = GetLangManager();
  languages.AddToHistory(1036);
  languages.AddToHistory(1031);
  QMenu& menu = Open(manager, 12440);
  const QList<QAction*> items = menu.actions();
  ASSERT_GT(items.size(), 2);
  // The language added last comes first, and an item carries its language number negated.
  EXPECT_EQ(items[0]->data().toInt(), -1031);
  EXPECT_EQ(items[1]->data().toInt(), -1036);
  EXPECT_EQ(items[0]->text(), MenuText(languages.GetLanguageName(1031)));
  const qsizetype count = items.size();
  Open(manager, 12440);
  EXPECT_EQ(menu.actions().size(), count) << "refilled, not appended";
  FreeLangManager();
}

TEST_F(ToolbarManagerTest, AnswersTheBarsFromTheLayoutOfTheCurrentMode) {
  uint8_t style = 0;
  int32_t customized = 0;
  TToolbarManagerHooks hooks;
  // The manager asks for the style each time, so changing the variable switches the layout at
  // once: 0 is the tool band, 1 the classic toolbars.
  hooks.ToolbarStyle = [&] { return style; };
  hooks.BandPosition = [] { return BandPosition::Left; };
  hooks.ToolbarsCustomized = [&] { ++customized; };
  // No menus are created, as the questions asked here need only the layouts.
  TToolbarManager manager(hooks);
  EXPECT_EQ(manager.ToolBandLayout().Mode, ToolBandMode);
  EXPECT_EQ(manager.ClassicLayout().Mode, ClassicMode);
  EXPECT_EQ(&manager.CurrentSettings(), &manager.ToolBandLayout());
  EXPECT_FALSE(manager.ClassicMode());
  EXPECT_EQ(manager.BandPosition(), BandPosition::Left);
  style = 1;
  EXPECT_EQ(&manager.CurrentSettings(), &manager.ClassicLayout());
  EXPECT_TRUE(manager.ClassicMode());
  // The hook still answers Left, but it does not count in classic mode.
  EXPECT_EQ(manager.BandPosition(), BandPosition::Top) << "classic toolbars stand at the top";
  EXPECT_EQ(manager.ToolbarCommands(ClassicToolbarIndex).size(), ClassicToolbarCommands().size());

  // Back to the tool band first, because the calls below change the layout of the current style.
  style = 0;
  const std::vector<int32_t> list{100, 120, 180, 200, 280, 290, 300, 640, 850, 1260};
  manager.StoreToolbarCommands(2, list, true);
  EXPECT_EQ(manager.ToolbarCommands(2), list);
  EXPECT_TRUE(manager.ToolBandLayout().Customized);
  // Each mode keeps its own layout, so a change to one does not mark the other.
  EXPECT_FALSE(manager.ClassicLayout().Customized);
  EXPECT_GE(GetToolbarWidth(manager.ToolBandLayout(), 2, TToolbarManager::Measures()),
            GetToolbarMinWidth(manager.ToolBandLayout(), 2, TToolbarManager::Measures()));
  // Storing the commands called the hook once.
  EXPECT_EQ(customized, 1);
  manager.SetBarRows(2, 2);
  EXPECT_EQ(GetToolbarRowCount(manager.ToolBandLayout(), 2), 2);
  manager.ResetBarRows(2);
  // Resetting drops the two rows stored above, and the built-in count answers again.
  EXPECT_EQ(GetToolbarRowCount(manager.ToolBandLayout(), 2), DefaultToolbarRows(2));
}

// A command dropped onto a toolbar widens it only when it no longer fits: a toolbar at its
// built-in width keeps it, a stored width below the least width the items need grows to it.
TEST_F(ToolbarManagerTest, ADroppedCommandWidensTheToolbarOnlyWhenItIsNarrowerThanItsItems) {
  TToolbarManagerHooks hooks;
  hooks.ToolbarStyle = [] { return uint8_t(0); };
  TToolbarManager manager(hooks);
  TToolbarSettings& layout = manager.ToolBandLayout();
  const TBarMeasures measures = TToolbarManager::Measures();
  const int32_t toolbar = 2;
  const int32_t builtIn = GetDefaultToolbarWidth(layout, toolbar, measures);
  std::vector<int32_t> list = manager.ToolbarCommands(toolbar);
  list.insert(list.begin(), 212100);  // the Font box, wider than any button
  // The least width for the new list is worked out on a copy, so the manager's own layout stays as
  // it was for the cases.
  TToolbarSettings probe;
  probe.Assign(layout);
  probe.CustomCommands[size_t(toolbar)] = list;
  const int32_t least = GetToolbarMinWidth(probe, toolbar, measures);
  // The first case needs this: if the items did not fit the built-in width, that toolbar would
  // have to grow too.
  ASSERT_LT(least, builtIn);
  // A stored 0 means the built-in width and stays 0. With a least width of 100, a stored 140 would
  // stay and a stored 90 would become 100.
  const struct {
    const char* name;
    int32_t stored, expected;
  } cases[] = {
      {"at its built-in width", 0, 0},
      {"stored wider than its items", least + 40, least + 40},
      {"stored narrower than its items", least - 10, least},
  };
  for (const auto& c : cases) {
    // Every case starts from the built-in commands, so the drop is a change each time and nothing
    // carries over from the case before.
    layout.CustomCommands[size_t(toolbar)].reset();
    layout.ToolbarWidths[size_t(toolbar)] = c.stored;
    manager.StoreToolbarCommands(toolbar, list, true);
    EXPECT_EQ(layout.ToolbarWidths[size_t(toolbar)], c.expected) << c.name;
  }
  // The last case left the least width stored, so that is the width in use; storing 0 below
  // returns to the built-in one.
  EXPECT_EQ(GetToolbarWidth(layout, toolbar, measures), least);
  layout.ToolbarWidths[size_t(toolbar)] = 0;
  EXPECT_EQ(GetToolbarWidth(layout, toolbar, measures), builtIn);
}

// The red edge of a toolbar stops at the least width of its items; the Document Bar's at the tab
// bar's own least width.
TEST_F(ToolbarManagerTest, RedEdgesStopAtTheToolbarsLeastWidth) {
  TToolbarManagerHooks hooks;
  hooks.ToolbarStyle = [] { return uint8_t(0); };
  TToolbarManager manager(hooks);
  EXPECT_EQ(manager.ToolbarMinWidth(DocumentBarIndex), 60);
  // Other toolbars have no fixed least width: it is worked out from their items.
  EXPECT_EQ(manager.ToolbarMinWidth(2), GetToolbarMinWidth(manager.ToolBandLayout(), 2, TToolbarManager::Measures()));
  // A width stored by hand or by an older version is raised to the least width when it is used.
  manager.ToolBandLayout().ToolbarWidths[size_t(DocumentBarIndex)] = 10;
  EXPECT_EQ(manager.ToolbarWidth(DocumentBarIndex), 60);
  manager.ToolBandLayout().ToolbarWidths[size_t(DocumentBarIndex)] = 300;
  EXPECT_EQ(manager.ToolbarWidth(DocumentBarIndex), 300);
}

TEST_F(ToolbarManagerTest, BuildsTheBandsBarsFromTheLayout) {
  test::TFakeBarImages images;
  TToolbarManager manager;
  manager.CreateMenus(Window);
  // The bars and buttons find their images and layout through these global services, so they are
  // installed before the band is built. Both objects are declared before the band and therefore
  // outlive it.
  InstallCommandBarServices(&images, &manager);
  TCommandBarBand band(&Window);
  manager.CreateBandBars(band, true);
  for (int32_t i = 0; i < ToolbarCount; ++i) {
    TCommandBar* bar = band.Bar(i);
    ASSERT_NE(bar, nullptr);
    // The tag ties a bar to its toolbar index.
    EXPECT_EQ(bar->Tag, i);
    EXPECT_TRUE(bar->ExtHints);
    EXPECT_NE(band.PopupWindow(*bar), nullptr);
  }
  TCommandBar& standard = *band.Bar(0);
  EXPECT_TRUE(standard.HasItems());
  EXPECT_EQ(standard.width(), GetToolbarWidth(manager.CurrentSettings(), 0, TToolbarManager::Measures()));
  int32_t withMenu = 0;
  for (const QPointer<QWidget>& item : standard.Items()) {
    // A bar also holds widgets that are no buttons, such as combo boxes; for those the cast gives
    // null and they are passed over.
    auto* button = qobject_cast<TCommandBarButton*>(item.data());
    if (button && button->IsArrowPart) {
      // An arrow part carries the command in its tag and must drop the same menu that the manager
      // names for it.
      EXPECT_EQ(button->DropDownMenu, manager.DropDownMenu(button->Tag)) << button->Tag;
      ++withMenu;
    }
  }
  // Without this the loop would pass even if it had met no arrow at all.
  EXPECT_GT(withMenu, 0);
}

// At the top every bar has the layout's command rows and a width of its own; at a side every bar
// is as wide as the band and has rows of its own.
TEST_F(ToolbarManagerTest, BandBarsTakeTheirRowsAndWidthFromTheBandsEdge) {
  test::TFakeBarImages images;
  // The hook reads this variable by reference, so each case can move the band without a new
  // manager.
  int32_t position = BandPosition::Top;
  TToolbarManagerHooks hooks;
  hooks.ToolbarStyle = [] { return uint8_t(0); };
  hooks.BandPosition = [&position] { return position; };
  TToolbarManager manager(hooks);
  manager.CreateMenus(Window);
  InstallCommandBarServices(&images, &manager);
  TToolbarSettings& layout = manager.ToolBandLayout();
  const TCommandBarMetrics& m = CommandBarMetrics();
  // Each row is a button and a gap, with one more gap and 2 pixels for the bar. With buttons 30
  // wide and gaps of 2, two rows are 2 × 32 + 2 + 2 = 68 high.
  const auto rowsHigh = [&m](int32_t rows) { return rows * (m.ButtonWidth + m.ButtonSpacing) + m.ButtonSpacing + 2; };
  // At the top commandRows counts and storedRows does not: 2 and 1 give two rows, 1 and 3 give
  // one. At a side it is the other way round, with 0 for the built-in rows. The built-in band
  // width is read here, before the loop changes the layout.
  const struct {
    const char* name;
    int32_t position, commandRows, storedRows, bandWidth;
    int32_t rows, width;  // width 0: the toolbar's own
  } cases[] = {
      {"top", BandPosition::Top, 2, 1, 0, 2, 0},
      {"top, one row", BandPosition::Top, 1, 3, 0, 1, 0},
      {"left, built-in rows and width", BandPosition::Left, 2, 0, 0, DefaultToolbarRows(0), GetToolBandWidth(layout)},
      {"right, stored rows and width", BandPosition::Right, 2, 1, 200, 1, 200},
  };
  for (const auto& c : cases) {
    position = c.position;
    layout.CommandRows = uint8_t(c.commandRows);
    layout.ToolbarRows[0] = c.storedRows;
    layout.ToolBandWidth = c.bandWidth;
    // A new band for each case, since the bars take their rows and width when they are created.
    TCommandBarBand band(&Window);
    manager.CreateBandBars(band, false);
    const TCommandBar& file = *band.Bar(0);
    EXPECT_EQ(file.height(), rowsHigh(c.rows)) << c.name;
    // At the top the expected width is asked for only now, as it depends on the layout just set.
    EXPECT_EQ(file.width(), c.width ? c.width : manager.ToolbarWidth(0)) << c.name;
    EXPECT_FALSE(file.ContextStrip) << c.name;
    EXPECT_TRUE(band.Bar(19)->ContextStrip) << c.name << ": the Table toolbar appears with its context";
  }
}

}  // namespace
}  // namespace tessarin
