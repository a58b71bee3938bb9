// Go To, the Insert Page Numbers dialog, the menus' colours and the tab bar's place as the
// running program has them: each reaches the program's own commands, windows and settings.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QMenu>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTimer>

#include "app/MainWindowFixture.h"
#include "controls/MenuResources.h"
#include "controls/TDlgButtons.h"
#include "document/model/TDoc.h"
#include "foundation/TOptions.h"
#include "ui/commands/MenuRefresh.h"
#include "ui/commands/ObjectCommands.h"
#include "ui/commands/TCommandManager.h"
#include "ui/dialogs/find/GoToForm.h"
#include "ui/dialogs/format/PageNumDialog.h"
#include "ui/dialogs/objectformat/ObjectFormatting.h"
#include "ui/mainwindow/MainFormServices.h"
#include "ui/tabbar/DocBarLayout.h"
#include "ui/toolbars/BarColors.h"
#include "ui/toolbars/BarCombo.h"
#include "ui/toolbars/CommandBarBand.h"
#include "ui/toolbars/ToolbarLayouts.h"
#include "ui/toolbars/ToolbarManager.h"

namespace tessarin::test {
namespace {

class ProgramToolWindowsTest : public TMainWindowTest {
protected:
  // Find and Go To before the documents, as the start-up makes them: their commands join the
  // command chain that the document dispatcher builds.
  void SetUp() override {
    MakeMainWindow();
    Parts->FreeDocDispatcher();
    Parts->CreateFindReplaceWindow();
    Parts->CreateDocDispatcher();
    DocDispatcher().SetTemplatesFolder(Scratch.Path() / "Templates" / "");
    Form->show();
  }
  void TearDown() override {
    // Before the main window, which owns it as a child.
    Parts->FreeFindReplaceWindow();
    TMainWindowTest::TearDown();
  }
};

// Go To leaves the header being edited, so that the caret can go to the text, and stands
// centred over the main window's bottom edge, one status-bar row above it.
TEST_F(ProgramToolWindowsTest, GoToLeavesTheHeaderAndStandsAtTheWindowsBottom) {
  Form->setGeometry(100, 80, 1000, 700);
  QApplication::processEvents();
  const std::filesystem::path file = Scratch.Path() / "header.rtf";
  WriteText(file, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\header \\pard\\f0 Head\\par}\\pard\\f0 Body\\par}");
  TDoc& doc = Open(file);
  CommandManager().Execute(7200);
  ASSERT_NE(doc.EditedHeaderFooter(), nullptr);
  ASSERT_TRUE(CommandManager().IsEnabled(4500)) << CommandManager().GetDisabledReason();
  CommandManager().Execute(4500);
  auto* goTo = Form->findChild<TGoToForm*>();
  ASSERT_NE(goTo, nullptr);
  EXPECT_TRUE(goTo->isVisible());
  EXPECT_EQ(doc.EditedHeaderFooter(), nullptr);
  QApplication::processEvents();
  const QRect main = Form->frameGeometry();
  const QRect window = goTo->frameGeometry();
  const QWidget* status = Form->StatusBarWidget();
  ASSERT_NE(status, nullptr);
  const int row = status->isVisible() ? status->height() : status->sizeHint().height();
  ASSERT_GT(row, 0);
  EXPECT_NEAR(window.center().x(), main.center().x(), 4);
  EXPECT_NEAR(window.bottom(), main.bottom() - row, 4) << "main " << main.bottom() << ", row " << row;
  goTo->close();
}

// The General option "Show full paths" reaches the document windows' captions.
TEST_F(ProgramToolWindowsTest, DocumentCaptionsFollowTheFullPathsOption) {
  const std::filesystem::path file = Scratch.Path() / "caption.rtf";
  WriteText(file, "{\\rtf1\\ansi Body\\par}");
  Open(file);
  const auto caption = [this] {
    const QList<QMdiSubWindow*> frames = Form->findChildren<QMdiSubWindow*>();
    return frames.isEmpty() ? QString() : frames.front()->windowTitle();
  };
  const QString full = QString::fromStdString(file.string());
  for (const bool fullPaths : {true, false, true}) {
    if (fullPaths) Options().General.Flags |= 0x08;
    else Options().General.Flags &= uint8_t(~0x08);
    Form->UpdateDocCaptions();
    EXPECT_EQ(Form->ShowFullPaths(), fullPaths);
    EXPECT_EQ(caption().contains(full), fullPaths) << caption().toStdString();
    EXPECT_TRUE(caption().contains(QStringLiteral("caption.rtf"))) << caption().toStdString();
  }
}

// "Format..." of Insert Page Numbers runs the format command, as the menu does; a change it made
// turns Cancel into Close.
TEST_F(ProgramToolWindowsTest, PageNumbersFormatRunsTheFormatCommand) {
  Open(Document("numbers.rtf", "Text"));
  TObjectCommands* objects = InstalledObjectCommands();
  ASSERT_NE(objects, nullptr);
  std::function<void(TDoc&)>& hook = objects->Hooks().PageNumberFormat;
  const std::function<void(TDoc&)> installed = hook;
  int32_t runs = 0;
  hook = [&runs](TDoc& target) {
    ++runs;
    FormatPageNumbersAtSelection(target, [](TPageNumberFormatRecord& record) {
      record.Start = record.Start == 5 ? 6 : 5;
      return true;
    });
  };
  QString cancel;
  QTimer::singleShot(0, [&cancel] {
    auto* form = qobject_cast<TPageNumForm*>(QApplication::activeModalWidget());
    if (!form) return;
    // A format dialog of its own, which the command would not have opened, is closed.
    QTimer::singleShot(50, [form] {
      if (QWidget* other = QApplication::activeModalWidget(); other && other != form) other->close();
    });
    form->FormatClick();
    cancel = form->DlgButtons().Button(DlgButtonKind::Cancel)->text();
    form->reject();
  });
  Parts->ExecuteCommand(ObjectCmd::InsertPageNumbers);
  hook = installed;
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(cancel, QStringLiteral("Close"));
}

// The tab bar embedded in the toolbars hides the tab bar menu's "Customize Toolbars...", which
// the toolbar's own menu offers; the enabling reads the same place.
TEST_F(ProgramToolWindowsTest, TheMenusKnowWhereTheTabBarStands) {
  Open(Document("bar.rtf", "Text"));
  QMenu menu;
  LoadMenuResource(menu, "DOCBAR");
  QAction* customize = FindMenuItemByTag(menu, 646);
  ASSERT_NE(customize, nullptr);
  const uint8_t align = Options().View.DocBarAlign;
  const struct {
    int32_t Align;
    bool Embedded, Side;
  } cases[] = {{DocBarAlign::Embedded, true, false}, {DocBarAlign::Bottom, false, false}, {DocBarAlign::Left, false, true},
               {DocBarAlign::Right, false, true}};
  for (const auto& c : cases) {
    Options().View.DocBarAlign = uint8_t(c.Align);
    ASSERT_NE(MenuServices(), nullptr);
    EXPECT_EQ(MenuServices()->MenuState().DocBarEmbedded, c.Embedded) << c.Align;
    RefreshMenu(CommandManager(), menu, false);
    EXPECT_EQ(customize->isVisible(), !c.Embedded) << c.Align;
    // The enabling reads the same window services that the program installs.
    TMainFormServices services(*Form);
    EXPECT_EQ(services.DocumentBarEmbedded(), c.Embedded) << c.Align;
    EXPECT_EQ(services.DocumentBarDockedSide(), c.Side) << c.Align;
  }
  Options().View.DocBarAlign = align;
}

// The main window with its toolbars, made in the start-up's order, with a dark bar colour.
class ProgramBarColorsTest : public TMainWindowTest {
protected:
  void SetUp() override {
    MakeMainWindowWithToolbars([this] { Parts->ToolbarManager()->CurrentSettings().BackgroundColor = 0x302820; });
    Form->show();
  }
  void TearDown() override {
    FreeToolbarWindow();
    TMainWindowTest::TearDown();
  }
};

// The menus and the toolbar boxes' lists paint with the colours the bar colour gives.
TEST_F(ProgramBarColorsTest, MenusAndBoxListsTakeTheBarColours) {
  Open(Document("colours.rtf", "Text"));
  const TBarColors& colors = BarColors();
  ASSERT_TRUE(IsDarkColor(Parts->ToolbarManager()->CurrentSettings().BackgroundColor));
  const QColor face(int(colors.FaceColor & 0xFF), int(colors.FaceColor >> 8 & 0xFF), int(colors.FaceColor >> 16 & 0xFF));
  const uint32_t textRef = colors.ReadableTextColor;
  const QColor text(int(textRef & 0xFF), int(textRef >> 8 & 0xFF), int(textRef >> 16 & 0xFF));
  const uint32_t highlightRef = colors.PaintColors[4];
  const QColor highlight(int(highlightRef & 0xFF), int(highlightRef >> 8 & 0xFF), int(highlightRef >> 16 & 0xFF));
  // A drop-down of the main menu, made at start-up, and a context menu made now.
  ASSERT_NE(Form->menuBar(), nullptr);
  ASSERT_FALSE(Form->menuBar()->actions().isEmpty());
  QMenu* dropDown = Form->menuBar()->actions().front()->menu();
  ASSERT_NE(dropDown, nullptr);
  QMenu later;
  for (const QMenu* menu : {dropDown, &later}) {
    // As before it shows.
    menu->ensurePolished();
    EXPECT_EQ(menu->palette().color(QPalette::Window), face) << (menu == dropDown ? "a drop-down of the main menu" : "a menu made later");
    EXPECT_EQ(menu->palette().color(QPalette::Base), face) << (menu == dropDown ? "a drop-down of the main menu" : "a menu made later");
    EXPECT_EQ(menu->palette().color(QPalette::WindowText), text) << (menu == dropDown ? "a drop-down of the main menu" : "a menu made later");
    EXPECT_EQ(menu->palette().color(QPalette::Highlight), highlight) << (menu == dropDown ? "a drop-down of the main menu" : "a menu made later");
  }
  auto* band = qobject_cast<TCommandBarBand*>(Form->CommandBand());
  ASSERT_NE(band, nullptr);
  TCommandBarComboBox* box = band->findChild<TCommandBarComboBox*>();
  ASSERT_NE(box, nullptr);
  box->showPopup();
  ASSERT_NE(box->view(), nullptr);
  EXPECT_EQ(box->view()->palette().color(QPalette::Base), face);
  EXPECT_EQ(box->view()->palette().color(QPalette::Text), text);
  box->hidePopup();
}

}  // namespace
}  // namespace tessarin::test
