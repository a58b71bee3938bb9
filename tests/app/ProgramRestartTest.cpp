// The program started, changed and quit as a user does, then started again on the same
// settings: what the user left comes back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QMessageBox>
#include <QThread>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/ProgramMain.h"
#include "app/ProgramParts.h"
#include "controls/TCharMap.h"
#include "foundation/ProgramFlags.h"
#include "foundation/Resources.h"
#include "foundation/ScratchFolders.h"
#include "foundation/TOptions.h"
#include "foundation/TOptionsHolder.h"
#include "support/TestPaths.h"
#include "ui/commands/TCommandManager.h"
#include "ui/dialogs/insert/InsertSymbolForm.h"
#include "ui/filedialogs/FileDialogHooks.h"
#include "ui/filedialogs/FileDialogSet.h"
#include "ui/mainwindow/DocDispatcherInstall.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/UiRefresh.h"
#include "ui/toolbars/ToolbarManager.h"

namespace tessarin::test {
namespace {

constexpr int32_t InsertSymbolCommand = 3580;
constexpr int32_t PrintPreviewCommand = 290;
constexpr int32_t VizariVevaCommand = 6400;
constexpr int32_t MouseToolCommandBase = 700;
constexpr int32_t DetailsViewMode = 28716;

TInsertSymbolForm* InsertSymbolWindow() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* window = qobject_cast<TInsertSymbolForm*>(widget)) return window;
  return nullptr;
}

class ProgramRestartTest : public ::testing::Test {
protected:
  void SetUp() override { SetResourceFolder(CompiledResourceDir()); }
  void TearDown() override {
    SetResourceFolder({});
    ProgramFlags() = TProgramFlags{};
  }

  // One run of the program with its settings in the scratch folder's INI file: once the start-up
  // is over and the event loop has turned a few times, `inside` acts as the user would, and the
  // main window is closed the way the user closes it, so that the program saves as it quits.
  void Run(std::vector<std::string> switches, const std::function<void(TProgramParts&, TMainForm&)>& inside) {
    const bool first = !std::filesystem::exists(Settings());
    std::vector<std::string> params = {first ? "-dls" : "-lsi", "-ssi", "-sfn", Settings().string()};
    params.insert(params.end(), switches.begin(), switches.end());
    TProgramParts parts;
    int32_t turns = 0;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        Boxes.push_back(box->text().toStdString());
        box->accept();
        return;
      }
      TMainForm* form = ProgramMainForm();
      if (turns < 0 || !form || !form->isVisible() || QThread::currentThread()->loopLevel() < 1) return;
      if (++turns < 3) return;
      turns = -1;
      inside(parts, *form);
      form->close();
    });
    driver.start(20);
    EXPECT_EQ(ProgramMain(params, parts), 0);
    EXPECT_EQ(turns, -1) << "the program ended before the user could act";
    EXPECT_TRUE(Boxes.empty()) << Boxes.front();
  }

  std::filesystem::path Settings() const { return Scratch.Path() / "Tessarin.ini"; }

  TScratchDir Scratch;
  std::vector<std::string> Boxes;
};

TEST_F(ProgramRestartTest, WhatTheUserLeftComesBackAtTheNextStart) {
  const QRect placed(120, 90, 600, 420);
  Run({}, [&](TProgramParts& parts, TMainForm& form) {
    // A first start: the open dialog offers every document type.
    ASSERT_NE(form.FileDialogs(), nullptr);
    EXPECT_EQ(form.FileDialogs()->OpenDocDlg->FilterIndex(), 8);
    // and the window is maximized, restoring to two thirds of the screen in its middle.
    const QSize screen = form.screen()->size();
    EXPECT_TRUE(form.isMaximized());
    EXPECT_EQ(form.normalGeometry(), QRect(screen.width() / 6, screen.height() / 6, screen.width() * 4 / 6, screen.height() * 4 / 6));
    form.showNormal();
    form.setGeometry(placed);

    TToolbarManager& toolbars = *parts.ToolbarManager();
    toolbars.ToolBandLayout().ToolbarRows[2] = 2;
    toolbars.ToolBandLayout().Customized = true;
    toolbars.ClassicLayout().BackgroundColor = 0x336699;
    toolbars.ClassicLayout().Customized = true;

    parts.ExecuteCommand(InsertSymbolCommand);
    TInsertSymbolForm* symbols = InsertSymbolWindow();
    ASSERT_NE(symbols, nullptr);
    symbols->SelectSymbol("DejaVu Sans", 937);

    form.FileDialogs()->OpenDocDlg->SetFilterIndex(3);
    form.FileDialogs()->OpenPicDlg->SetFilterIndex(6);
    ASSERT_TRUE(FileDialogHooks().SetViewMode);
    FileDialogHooks().SetViewMode(DetailsViewMode);
  });

  Run({}, [&](TProgramParts& parts, TMainForm& form) {
    EXPECT_FALSE(form.isMaximized());
    EXPECT_EQ(form.geometry(), placed);

    TToolbarManager& toolbars = *parts.ToolbarManager();
    EXPECT_EQ(toolbars.ToolBandLayout().ToolbarRows[2], 2);
    EXPECT_EQ(toolbars.ClassicLayout().BackgroundColor, 0x336699u);

    EXPECT_EQ(Options().Internal.InsertSymbol.Font, "DejaVu Sans");
    EXPECT_EQ(Options().Internal.InsertSymbol.Symbol, 937);
    parts.ExecuteCommand(InsertSymbolCommand);
    ASSERT_NE(InsertSymbolWindow(), nullptr);
    EXPECT_EQ(InsertSymbolWindow()->CharMap().FontName(), "DejaVu Sans");
    EXPECT_EQ(InsertSymbolWindow()->CharMap().CurrentCode(), 937);

    EXPECT_EQ(form.FileDialogs()->OpenDocDlg->FilterIndex(), 3);
    EXPECT_EQ(form.FileDialogs()->OpenPicDlg->FilterIndex(), 6);
    ASSERT_TRUE(FileDialogHooks().ViewMode);
    EXPECT_EQ(FileDialogHooks().ViewMode(), DetailsViewMode);
  });
}

// "Maximized" and "Restored" override the state the settings keep; the normal place stays.
TEST_F(ProgramRestartTest, TheStateSwitchesOverrideTheKeptState) {
  const QRect placed(60, 40, 500, 400);
  Run({}, [&](TProgramParts&, TMainForm& form) {
    form.showNormal();
    form.setGeometry(placed);
  });
  Run({"-m"}, [&](TProgramParts&, TMainForm& form) {
    EXPECT_TRUE(form.isMaximized());
    EXPECT_EQ(form.normalGeometry(), placed);
  });
  // The window was maximized at the end of that run, and comes back so.
  Run({}, [&](TProgramParts&, TMainForm& form) { EXPECT_TRUE(form.isMaximized()); });
  Run({"-r"}, [&](TProgramParts&, TMainForm& form) {
    EXPECT_FALSE(form.isMaximized());
    EXPECT_EQ(form.geometry(), placed);
  });
}

// The clipboard bank that was open at exit opens again.
TEST_F(ProgramRestartTest, TheBankOpenAtExitOpensAgain) {
  Run({}, [&](TProgramParts& parts, TMainForm&) {
    parts.ExecuteCommand(VizariVevaCommand);
    ASSERT_EQ(CommandManager().GetCheckState(VizariVevaCommand), CheckState::Checked);
  });
  Run({}, [&](TProgramParts&, TMainForm&) {
    EXPECT_EQ(CommandManager().GetCheckState(VizariVevaCommand), CheckState::Checked);
  });
}

// Print preview keeps its own mouse tool, and takes it up again in the next run.
TEST_F(ProgramRestartTest, PrintPreviewTakesUpTheMouseToolItWasLeftWith) {
  Run({}, [&](TProgramParts& parts, TMainForm& form) {
    parts.ExecuteCommand(PrintPreviewCommand);
    RefreshUiNow();
    parts.ExecuteCommand(MouseToolCommandBase + 1);
    ASSERT_EQ(form.MouseTool(), 1);
    parts.ExecuteCommand(PrintPreviewCommand);
    RefreshUiNow();
    EXPECT_EQ(form.MouseTool(), 0);
  });
  Run({}, [&](TProgramParts& parts, TMainForm& form) {
    EXPECT_EQ(form.MouseTool(), 0);
    parts.ExecuteCommand(PrintPreviewCommand);
    RefreshUiNow();
    EXPECT_EQ(form.MouseTool(), 1);
  });
}

}  // namespace
}  // namespace tessarin::test
