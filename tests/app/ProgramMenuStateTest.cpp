// The menus, the Styles page, the paste commands and the Go To window as the running program
// answers them: what they show comes from the document and the windows, not from a state that
// only a test fills.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>

#include "app/MainWindowFixture.h"
#include "controls/MenuResources.h"
#include "controls/WindowHelpers.h"
#include "document/editing/TableQueries.h"
#include "document/layout/Caret.h"
#include "document/layout/SelectionQueries.h"
#include "document/model/TDocSelection.h"
#include "foundation/TLangManager.h"
#include "foundation/TOptions.h"
#include "tools/clipboard/ClipFormats.h"
#include "ui/commands/MenuRefresh.h"
#include "ui/commands/ObjectCommands.h"
#include "ui/commands/TCommandManager.h"
#include "ui/controlboard/BoardPageClasses.h"
#include "ui/controlboard/ControlBoardHost.h"
#include "ui/controlboard/ControlBoardPages.h"
#include "ui/controlboard/TControlBoard.h"
#include "ui/dialogs/find/GoToForm.h"
#include "ui/dialogs/styles/StylePanel.h"
#include "ui/docwindow/DocDragDrop.h"
#include "ui/docwindow/DocMouse.h"
#include "ui/docwindow/DocWindowServices.h"
#include "ui/docwindow/TDocForm.h"
#include "ui/statusbar/StatusBarLayout.h"
#include "ui/statusbar/TStatusBar.h"

namespace tessarin::test {
namespace {

// A two-by-two pixel PNG, as RTF writes a picture.
constexpr const char* Picture =
    "{\\pict\\pngblip\\picw2\\pich2\\picwgoal1440\\pichgoal1440 "
    "89504e470d0a1a0a0000000d4948445200000002000000020802000000fdd49a730000001049444154789c63f8cfc000440c100a001fee03"
    "fd8b5f14d40000000049454e44ae426082}";

// One plain paragraph stands on each side of the table, so the first cell is not paragraph 0 and
// has to be looked up with FirstTablePar.
constexpr const char* TwoRowTable =
    "Before.\\par\\trowd\\cellx2000\\cellx4000\\pard\\intbl One\\cell Two\\cell\\row"
    "\\trowd\\cellx2000\\cellx4000\\pard\\intbl Three\\cell Four\\cell\\row\\pard After.";

// Each test opens its own document, puts the caret or selection in place, runs real commands
// through Parts, and then reads the menu, command state or window that results.
class ProgramMenuStateTest : public TMainWindowTest {
protected:
  void TearDown() override {
    // ContextMenu leaves its menu open for the test to read, so whichever one was shown last is
    // closed here, while the window it was opened over still exists.
    if (QMenu* menu = CombinedPopupMenu()) menu->close();
    // Before the main window, which owns it as a child.
    Parts->FreeFindReplaceWindow();
    TMainWindowTest::TearDown();
  }

  // The document's context menu made of these menus, as a right click in the window shows it.
  QMenu& ContextMenu(const std::vector<std::string>& names) {
    // The names pick the menu sections to combine, such as OBJ or TABLE. The menu is fetched
    // afterwards through CombinedPopupMenu, and the reference returned is to that shared menu, not
    // to a copy.
    EXPECT_TRUE(DocMouseEnvironment().ShowContextMenu) << "the program shows the document's context menus";
    DocMouseEnvironment().ShowContextMenu(names, Form->mapToGlobal(QPoint(40, 40)));
    QMenu* menu = CombinedPopupMenu();
    EXPECT_NE(menu, nullptr);
    return *menu;
  }
  // The text keeps its ampersand, which marks the access key, so expected captions include it. A
  // missing item yields a text with its tag, for example "(no item 16150)", so the failed
  // comparison names what was not found.
  static std::string Caption(QMenu& menu, int32_t tag) {
    const QAction* item = FindMenuItemByTag(menu, tag);
    return item ? item->text().toStdString() : "(no item " + std::to_string(tag) + ")";
  }
  // A tag that is not in the menu reads as unchecked.
  static bool Checked(QMenu& menu, int32_t tag) {
    const QAction* item = FindMenuItemByTag(menu, tag);
    return item && item->isChecked();
  }

  // Returns -1 when no paragraph belongs to a table; callers assert on that before they use the
  // result as a paragraph index.
  static int32_t FirstTablePar(TDoc& doc) {
    for (int32_t par = 0; par < doc.ParCount(); ++par)
      if (IsTablePar(doc, par)) return par;
    return -1;
  }
  // Collapses any selection too, so it also serves to undo what an earlier selecting command left
  // behind.
  static void PutCaret(TDoc& doc, int32_t par, int32_t offset) { doc.SetCaretAt(par, offset, CaretFlag::CollapseSelection, 0); }
  // Both ends lie in the same paragraph, and finish is the offset just past the last selected
  // character.
  static void Select(TDoc& doc, int32_t par, int32_t start, int32_t finish) {
    SetSelection(doc, par, start, 0, finish, par);
  }
};

TEST_F(ProgramMenuStateTest, ObjectAndLinkMenusCountWhatIsSelected) {
  TDoc& pictures = Open(Document("pictures.rtf", std::string("A picture: ") + Picture + " and another: " + Picture + " end."));
  // "A picture: " is eleven characters; the second picture follows " and another: ".
  const int32_t first = 11, second = first + 1 + 14;
  // A picture takes up one character, so offsets 11 to 12 hold exactly the first one.
  Select(pictures, 0, first, first + 1);
  EXPECT_EQ(Caption(ContextMenu({"OBJ"}), 150200), "Pic&ture");
  // The second picture is at 11 + 1 + 14 = 26, so the range 11 to 27 covers both pictures and the
  // text between them. The text adds nothing to the count in the caption.
  Select(pictures, 0, first, second + 1);
  EXPECT_EQ(Caption(ContextMenu({"OBJ"}), 150200), "Pic&tures (2)");

  TDoc& link = Open(Document("link.rtf", "Go {\\field{\\*\\fldinst HYPERLINK \"http://example.org/\"}{\\fldrslt there}} now."));
  // The selection takes in the words around the link as well, and the menu must still name the
  // link.
  SelectAll(link);
  EXPECT_EQ(Caption(ContextMenu({"HLINK"}), 150222), "&Hyperlink");
}

TEST_F(ProgramMenuStateTest, TableMenuFollowsTheSelectedPartAndTheCellAlignment) {
  TDoc& doc = Open(Document("table.rtf", TwoRowTable));
  const int32_t cell = FirstTablePar(doc);
  ASSERT_GE(cell, 0);
  const struct {
    int32_t select;  // the command that selects a part of the table; 0 for the caret alone
    const char* caption;
  } cases[] = {{0, "Delete Cells..."}, {ObjectCmd::SelectRow, "Delete Rows"}, {ObjectCmd::SelectColumn, "Delete Columns"},
               {15954, "Delete Table"}};
  for (const auto& c : cases) {
    // Starts every round from a bare caret; otherwise the row selected in one round would still be
    // there when the next command runs.
    PutCaret(doc, cell, 0);
    if (c.select) Parts->ExecuteCommand(c.select);
    // The same item, 16150, changes its caption with the selection, so one tag is enough for all
    // four cases.
    EXPECT_EQ(Caption(ContextMenu({"TABLE"}), 16150), c.caption) << "after command " << c.select;
  }

  // The middle item of the nine: centred vertically and horizontally.
  PutCaret(doc, cell, 0);
  Parts->ExecuteCommand(16124);
  // Shown after the command, so that the check marks reflect the new alignment.
  QMenu& menu = ContextMenu({"TABLE"});
  // The nine alignments have consecutive tags, 16120 to 16128, and exactly one may be checked:
  // 16124, four places after the first.
  for (int32_t tag = 16120; tag <= 16128; ++tag) EXPECT_EQ(Checked(menu, tag), tag == 16124) << "cell alignment " << tag;
}

TEST_F(ProgramMenuStateTest, SectionBreakAndListMenusShowTheCaretsKinds) {
  TDoc& doc = Open(Document("sections.rtf", "First.\\sect Second."));
  // The kinds are set one after another on the same break, so each round also shows that the
  // previous kind's mark has gone.
  for (const int32_t kind : {15650, 15652, 15651}) {
    PutCaret(doc, 0, 0);
    Parts->ExecuteCommand(kind);
    // Puts the caret back in the first section, so the menu is read there wherever the command
    // left the caret.
    PutCaret(doc, 0, 0);
    QMenu& menu = ContextMenu({"SECTBREAK"});
    // Covers 15653 as well, which no round sets and which must therefore stay unchecked
    // throughout.
    for (int32_t tag = 15650; tag <= 15653; ++tag) EXPECT_EQ(Checked(menu, tag), tag == kind) << "after " << kind;
  }

  TDoc& list = Open(Document("list.rtf", "An item."));
  PutCaret(list, 0, 0);
  Parts->ExecuteCommand(9320);
  // Without a list at the caret the caption below would have nothing to describe, so the test
  // stops here.
  ASSERT_NE(list.ListOfPar(list.Par(0)), nullptr) << "Bullets made a list";
  EXPECT_EQ(Caption(ContextMenu({"BLIST"}), 150210), "Bulleted &List");
}

TEST_F(ProgramMenuStateTest, LanguageHistoryItemsShowOnceALanguageWasChosen) {
  Open(Document("language.rtf", "Words."));
  // The language manager is shared, so the history is emptied first to give the test a known
  // start.
  Parts->ExecuteCommand(12600);
  ASSERT_TRUE(GetLangManager().LangHistory().empty()) << "Clear Language History";
  QMenu& before = ContextMenu({"LNGHIST"});
  // The item stays in the menu and is only hidden, which is why it can be found and then asked for
  // its visibility.
  EXPECT_FALSE(FindMenuItemByTag(before, 12600)->isVisible()) << "nothing to clear yet";
  GetLangManager().AddToHistory(0x409);
  QMenu& after = ContextMenu({"LNGHIST"});
  EXPECT_TRUE(FindMenuItemByTag(after, 12600)->isVisible());
}

// A copy of whole rows marks the clipboard; a paste into a table then offers them as new rows.
TEST_F(ProgramMenuStateTest, CopiedRowsAreOfferedAsNewRowsInATable) {
  TDoc& doc = Open(Document("rows.rtf", TwoRowTable));
  const int32_t cell = FirstTablePar(doc);
  ASSERT_GE(cell, 0);
  PutCaret(doc, cell, 0);
  Parts->ExecuteCommand(ObjectCmd::SelectRow);
  ASSERT_TRUE(HasSelection(doc));
  Parts->ExecuteCommand(3340);
  const QMimeData* copied = QApplication::clipboard()->mimeData();
  ASSERT_TRUE(copied && copied->hasFormat(ClipboardMime::TableSelection)) << "the copy marks the cells' kind";
  // Drops the row selection, so the paste commands are judged for a caret in a cell.
  PutCaret(doc, cell, 0);
  TCommandManager& manager = CommandManager();
  EXPECT_TRUE(manager.IsEnabled(3381)) << "Paste As New Rows";
  EXPECT_TRUE(manager.IsEnabled(3383)) << "Paste Cells";
  EXPECT_FALSE(manager.IsEnabled(3382)) << "rows are not columns";
  ASSERT_NE(MenuServices(), nullptr);
  // Both 3381 and 3383 are enabled at this point; the paste menu has to prefer new rows over
  // cells.
  EXPECT_EQ(GetPasteMenuCommand(manager, MenuServices()->MenuState()), 3381);
}

TEST_F(ProgramMenuStateTest, TheStylesPageButtonsWorkOnTheHighlightedStyle) {
  Open(Document("styles.rtf", "Text."));
  // The command is a toggle, so the option is switched off first to make sure that it brings the
  // board out.
  Options().View.ControlBoard = false;
  Parts->ExecuteCommand(BoardCommand::Toggle);
  QApplication::processEvents();
  TControlBoard* board = Form->findChild<TControlBoard*>();
  ASSERT_NE(board, nullptr);
  board->ShowPage(BoardPage::Styles);
  QApplication::processEvents();
  ASSERT_EQ(board->CurrentPage(), BoardPage::Styles);
  TStylePanel* page = BoardStylesPage();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->isVisible());
  // The commands below act on the highlighted style, so one must be highlighted before their state
  // is asked for.
  page->Highlight(0);
  ASSERT_EQ(page->Highlighted(), 0);
  TCommandManager& manager = CommandManager();
  for (const int32_t command : {StyleCmd::Modify, StyleCmd::Update, StyleCmd::Apply, StyleCmd::SelectPars})
    EXPECT_TRUE(manager.IsEnabled(command)) << "command " << command;
  EXPECT_FALSE(manager.IsEnabled(StyleCmd::Delete)) << "the default style stays";
}

// A click on the line and column panel opens Go To on lines.
TEST_F(ProgramMenuStateTest, TheStatusBarsPanelsOpenGoToAtTheirTarget) {
  Parts->CreateFindReplaceWindow();
  Form->resize(1200, 800);
  // Adds the panel's bit and leaves the other panels as they are; without the panel there would be
  // no rectangle to click.
  Options().View.SBarPanels3 |= 1u << StatusPanel::LineColumn;
  TDoc& doc = Open(Document("goto.rtf", "One.\\par Two.\\par Three."));
  PutCaret(doc, 0, 0);
  auto* bar = qobject_cast<TStatusBar*>(Form->StatusBarWidget());
  ASSERT_NE(bar, nullptr);
  // The offscreen platform never makes the application active, which the bar waits for.
  bar->Hooks().ApplicationActive = [] { return true; };
  // Runs after the option, the caret and the hook are set, since the panel is measured from the
  // bar's refreshed state.
  bar->RefreshStatusBar();
  QApplication::processEvents();
  const TBarRect panel = bar->GetPanelRect(StatusPanel::LineColumn);
  ASSERT_GT(panel.Width(), 0) << "bar " << bar->width() << "x" << bar->height() << (bar->isVisible() ? " shown" : " hidden");
  // The middle of the panel: with Left 100 and a width of 60, x is 130.
  const QPointF at(panel.Left + panel.Width() / 2, panel.Top + panel.Height() / 2);
  QMouseEvent press(QEvent::MouseButtonPress, at, bar->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  // Qt reports the buttons still held after the event, so a release names the left button as its
  // cause but none as pressed.
  QMouseEvent release(QEvent::MouseButtonRelease, at, bar->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(bar, &press);
  QApplication::sendEvent(bar, &release);
  auto* goTo = Form->findChild<TGoToForm*>();
  ASSERT_NE(goTo, nullptr);
  EXPECT_TRUE(goTo->isVisible());
  EXPECT_EQ(goTo->Kind(), TGoToKind::Line);
  goTo->close();
}

// A drop pastes through the Paste command even with nothing on the clipboard: while it runs,
// pasting counts as possible.
TEST_F(ProgramMenuStateTest, ADropPastesWithAnEmptyClipboard) {
  TDoc& doc = Open(Document("drop.rtf", "Here."));
  // Leaves the dragged data as the only source the paste can draw on.
  QApplication::clipboard()->clear();
  TDocForm* form = DocFormOf(doc);
  ASSERT_NE(form, nullptr);
  PutCaret(doc, 0, 0);
  QMimeData data;
  data.setText("Dropped ");
  TDocDropTarget target(*form);
  // The drag has to be accepted before the drop; an effect of None would mean that the window
  // refuses this data.
  ASSERT_NE(target.Enter(data, TPoint{10, 10}, MouseKey::LButton, DropEffect::Copy), DropEffect::None);
  target.DropData(data, 0);
  const TMemory& plain = doc.Par(0).Plain();
  // The text is built from the byte count, so it does not depend on a terminating zero.
  const std::string text(reinterpret_cast<const char*>(plain.Data()), size_t(plain.Count()));
  // Position 0 means the dropped words come before "Here."; finding them further on would fail as
  // well.
  EXPECT_EQ(text.find("Dropped "), 0u) << text;
}

}  // namespace
}  // namespace tessarin::test
