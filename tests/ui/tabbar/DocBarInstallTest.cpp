// The tab bar and the background jobs joined to the main window as the program's start-up makes it.
#include "ui/tabbar/DocBarInstall.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>

#include <memory>

#include "app/MainWindowFixture.h"
#include "app/ProgramParts.h"
#include "app/ProgramStartup.h"
#include "document/io/FormatDetection.h"
#include "document/io/LoadFakes.h"
#include "document/model/TDoc.h"
#include "foundation/ProgramFlags.h"
#include "foundation/Resources.h"
#include "foundation/ScratchFolders.h"
#include "foundation/TOptions.h"
#include "foundation/TOptionsHolder.h"
#include "support/TestPaths.h"
#include "ui/mainwindow/DocDispatcher.h"
#include "ui/mainwindow/DocDispatcherInstall.h"
#include "ui/mainwindow/IdleJobsInstall.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/tabbar/TDocBar.h"
#include "ui/toolbars/CommandBarBand.h"
#include "ui/toolbars/ToolbarLayouts.h"

namespace tessarin {
namespace {

class DocBarInstallTest : public test::TMainWindowTest {
protected:
  void SetUp() override {
    MakeMainWindow();
    Background = std::make_unique<TMainWindowBackground>(*Form, DocDispatcher());
    Bar = &InstallDocBar(*Form, DocDispatcher(), Background->DocBarLinks());
    Background->SetDocBar(Bar);
    Form->show();
  }
  void TearDown() override {
    Background.reset();
    TMainWindowTest::TearDown();
  }

  TDoc& Open(const std::string& name) { return TMainWindowTest::Open(Document(name, "Text")); }

  std::unique_ptr<TMainWindowBackground> Background;
  TDocBar* Bar = nullptr;
};

TEST_F(DocBarInstallTest, TheBarShowsFromTheSecondDocumentAndLosesTheTabOfAClosedOne) {
  ASSERT_EQ(Form->DocBar(), Bar);
  Options().View.Flags |= DocBarFlag::HideSingle;
  Open("one.rtf");
  Form->RefreshWindowParts();
  EXPECT_FALSE(Bar->isVisible()) << "hidden for a single document";
  TDoc& two = Open("two.rtf");
  Form->RefreshWindowParts();
  ASSERT_TRUE(Bar->isVisible());
  ASSERT_EQ(Bar->TabCount(), 2);
  EXPECT_EQ(Bar->ActiveIndex(), 1);

  DocDispatcher().RemoveDocument(two, true);
  EXPECT_EQ(Bar->TabCount(), 1);
  Form->RefreshWindowParts();
  EXPECT_FALSE(Bar->isVisible());
}

TEST_F(DocBarInstallTest, AnExceptionInASensitiveOperationClosesTheDocumentAndItsTab) {
  Open("one.rtf");
  TDoc& broken = Open("two.rtf");
  Form->RefreshWindowParts();
  ASSERT_EQ(Bar->TabCount(), 2);
  broken.BeginSensitiveOperation();
  Boxes.Answers = {ModalResult::Ok};  // unmodified: closed without a question
  ASSERT_TRUE(ApplicationExceptionHandler());
  ApplicationExceptionHandler()(std::runtime_error("broken layout"));
  EXPECT_EQ(DocDispatcher().DocCount(), 1);
  EXPECT_EQ(Bar->TabCount(), 1);
  EXPECT_FALSE(ProgramFlags().EmergencySaveActive);
  EXPECT_FALSE(Form->isMinimized());
}

// The bar's rectangle and the document area's, in the window's coordinates.
QRect InWindow(const QWidget& widget, const QWidget& window) { return QRect(widget.mapTo(&window, QPoint(0, 0)), widget.size()); }

TEST_F(DocBarInstallTest, EachDockedPositionPutsTheBarOnItsSideOfTheDocumentArea) {
  Open("one.rtf");
  Open("two.rtf");
  Form->resize(900, 640);
  const struct {
    int32_t align;
    const char* name;
  } cases[] = {{DocBarAlign::Top, "top"}, {DocBarAlign::Left, "left"}, {DocBarAlign::Right, "right"},
               {DocBarAlign::Bottom, "bottom"}};
  for (const auto& c : cases) {
    Options().View.DocBarAlign = uint8_t(c.align);
    Form->RefreshWindowParts();
    QApplication::processEvents();
    ASSERT_TRUE(Bar->isVisible()) << c.name;
    EXPECT_EQ(Bar->Align(), c.align) << c.name;
    const QRect bar = InWindow(*Bar, *Form);
    const QRect area = InWindow(*Form->DocArea(), *Form);
    ASSERT_FALSE(area.isEmpty()) << c.name;
    switch (c.align) {
      case DocBarAlign::Top:
        EXPECT_EQ(bar.bottom() + 1, area.top()) << c.name;
        EXPECT_EQ(bar.width(), area.width()) << c.name;
        break;
      case DocBarAlign::Left:
        EXPECT_EQ(bar.right() + 1, area.left()) << c.name;
        EXPECT_EQ(bar.top(), area.top()) << c.name;
        break;
      case DocBarAlign::Right:
        EXPECT_EQ(area.right() + 1, bar.left()) << c.name;
        EXPECT_EQ(bar.height(), area.height()) << c.name;
        break;
      default:
        EXPECT_EQ(area.bottom() + 1, bar.top()) << c.name;
        break;
    }
  }
}

// The embedded position, the default on wide screens: the bar sits inside the band's "Document
// Bar" toolbar with its tabs side by side, not as a bar of its own over the document area.
class EmbeddedDocBarTest : public DocBarInstallTest {
protected:
  void SetUp() override {
    DocBarInstallTest::SetUp();
    // The band reads the compiled image strip and the command texts, which stay text: a folder
    // that holds both.
    const std::filesystem::path both = Scratch.Path() / "resources";
    std::filesystem::create_directories(both);
    for (const std::filesystem::path& from : {test::CompiledResourceDir(), test::SourceDir() / "resources"}) {
      for (const auto& entry : std::filesystem::directory_iterator(from)) {
        const std::filesystem::path link = both / entry.path().filename();
        if (entry.is_directory() && !std::filesystem::exists(link)) std::filesystem::create_directory_symlink(entry.path(), link);
      }
    }
    SetResourceFolder(both);
    Parts->CreateToolbarManager();
    Parts->LoadToolbarImages();
  }
  void TearDown() override {
    Background.reset();
    Parts->FreeDocDispatcher();
    Parts->FreeMainWindow();
    Parts->FreeToolbarManager();
    DocBarInstallTest::TearDown();
  }
};

TEST_F(EmbeddedDocBarTest, TheEmbeddedBarLivesInTheBandsDocumentBarToolbarWhenTheBandShowsIt) {
  Options().View.DocBarAlign = DocBarAlign::Embedded;
  Options().View.Toolbars = 1;
  Open("one.rtf");
  Open("two.rtf");
  Form->resize(1200, 700);
  auto* band = qobject_cast<TCommandBarBand*>(Form->CommandBand());
  ASSERT_NE(band, nullptr);
  QWidget* host = EmbeddedDocBarHost(*Form);
  ASSERT_NE(host, nullptr);

  // A band too full for the toolbar: the tabs stand at the top of the document area meanwhile.
  band->ShownSet = ~0u & ~(1u << DocumentBarIndex);
  band->ArrangeBars(false);
  Form->RefreshWindowParts();
  QApplication::processEvents();
  ASSERT_TRUE(Bar->isVisible());
  EXPECT_NE(Bar->parentWidget(), host);
  EXPECT_EQ(Bar->Align(), DocBarAlign::Top);
  EXPECT_EQ(InWindow(*Bar, *Form).bottom() + 1, InWindow(*Form->DocArea(), *Form).top());

  // The band shows the toolbar: the bar fills it, with its tabs side by side.
  band->ShownSet = 1u | (1u << DocumentBarIndex);
  band->ArrangeBars(false);
  band->setFixedHeight(band->BarsHeight());
  QApplication::processEvents();
  ASSERT_TRUE(host->isVisible());
  Form->RefreshWindowParts();
  QApplication::processEvents();
  EXPECT_EQ(Bar->parentWidget(), host);
  EXPECT_TRUE(Bar->Embedded());
  EXPECT_TRUE(Bar->isVisible());
  EXPECT_EQ(Bar->geometry(), host->rect().adjusted(3, 3, -3, -3));
  ASSERT_EQ(Bar->TabCount(), 2);
  EXPECT_TRUE(Bar->Tab(0).isVisible());
  EXPECT_EQ(Bar->Tab(0).y(), Bar->Tab(1).y()) << "one row of tabs";
  EXPECT_LT(Bar->Tab(0).x(), Bar->Tab(1).x());

  // Back to a docked position: out of the band, below the document area.
  Options().View.DocBarAlign = DocBarAlign::Bottom;
  Form->RefreshWindowParts();
  QApplication::processEvents();
  EXPECT_NE(Bar->parentWidget(), host);
  EXPECT_EQ(InWindow(*Form->DocArea(), *Form).bottom() + 1, InWindow(*Bar, *Form).top());
}

}  // namespace
}  // namespace tessarin
