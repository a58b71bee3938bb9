// The tab bar and the background jobs joined to the main window as the program's start-up makes it.
#include "ui/tabbar/DocBarInstall.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QScreen>

#include <memory>

#include "app/MainWindowFixture.h"
#include "app/ProgramParts.h"
#include "app/ProgramStartup.h"
#include "document/io/FormatDetection.h"
#include "document/io/LoadFakes.h"
#include "document/model/TDoc.h"
#include "document/model/TDocState.h"
#include "foundation/ProgramFlags.h"
#include "foundation/Resources.h"
#include "foundation/ScratchFolders.h"
#include "foundation/TOptions.h"
#include "foundation/TOptionsHolder.h"
#include "support/TestPaths.h"
#include "ui/docwindow/DocWindowServices.h"
#include "ui/docwindow/TDocForm.h"
#include "ui/mainwindow/ClipboardWatch.h"
#include "ui/mainwindow/DocDispatcher.h"
#include "ui/mainwindow/DocDispatcherInstall.h"
#include "ui/mainwindow/IdleJobsInstall.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/tabbar/TDocBar.h"
#include "ui/toolbars/BarMetrics.h"
#include "ui/toolbars/CommandBar.h"
#include "ui/toolbars/CommandBarBand.h"
#include "ui/toolbars/CommandBarServices.h"
#include "ui/toolbars/ToolbarManager.h"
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

// The document area maximises a document's frame, not its window: while the active frame is
// maximised, the caret of a document behind it is not scrolled into a view nobody sees.
TEST_F(DocBarInstallTest, AnotherDocumentsCaretWaitsWhileTheActiveFrameIsMaximised) {
  TDoc& one = Open("one.rtf");
  TDoc& two = Open("two.rtf");
  TDoc* active = DocDispatcher().ActiveDoc();
  ASSERT_TRUE(active == &one || active == &two);
  TDoc& other = active == &one ? two : one;
  ASSERT_TRUE(DocFormOf(*active));
  auto* frame = qobject_cast<QMdiSubWindow*>(DocFormOf(*active)->parentWidget());
  ASSERT_TRUE(frame);
  frame->showMaximized();
  QApplication::processEvents();
  ASSERT_TRUE(frame->isMaximized());
  other.SetState(DocState::ScrollCaretAtIdle, true);
  RunDocumentIdleRequests({&one, &two}, active);
  EXPECT_TRUE(other.HasState(DocState::ScrollCaretAtIdle)) << "waits behind the maximised window";
  frame->showNormal();
  QApplication::processEvents();
  RunDocumentIdleRequests({&one, &two}, active);
  EXPECT_FALSE(other.HasState(DocState::ScrollCaretAtIdle));
}

// The clipboard history takes nothing while a modal window is open over the main window, and
// takes the change once it has closed.
TEST_F(DocBarInstallTest, TheClipboardWaitsWhileAModalWindowIsOpen) {
  Background->Start();
  TClipboardWatch& watch = Background->ClipboardWatch();
  const auto runFor = [&watch](int32_t ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms && watch.Pending()) {
      watch.RunPending();
      QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
  };
  QDialog modal(Form);
  modal.setWindowModality(Qt::ApplicationModal);
  modal.show();
  QApplication::processEvents();
  ASSERT_EQ(QApplication::activeModalWidget(), &modal);
  watch.Notice();
  runFor(300);
  EXPECT_TRUE(watch.Pending());
  modal.hide();
  QApplication::processEvents();
  ASSERT_EQ(QApplication::activeModalWidget(), nullptr);
  runFor(5000);
  EXPECT_FALSE(watch.Pending());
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
    UseCompiledAndTextResources();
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
  // The band shows just these toolbars: every refresh works its rows out from the layout, so the
  // others are closed in it.
  void ShowRows(TCommandBarBand& band, uint32_t rows) {
    std::vector<int32_t>& closed = dynamic_cast<TToolbarManager&>(*CommandBarHost()).CurrentSettings().DisabledToolbars;
    closed.clear();
    for (int32_t row = 0; row < ToolbarCount; ++row)
      if ((rows >> row & 1u) == 0) closed.push_back(row);
    band.ShownSet = rows;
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
  ShowRows(*band, ~(1u << DocumentBarIndex) & ((1u << ToolbarCount) - 1));
  band->ArrangeBars(false);
  Form->RefreshWindowParts();
  QApplication::processEvents();
  ASSERT_TRUE(Bar->isVisible());
  EXPECT_NE(Bar->parentWidget(), host);
  EXPECT_EQ(Bar->Align(), DocBarAlign::Top);
  EXPECT_EQ(InWindow(*Bar, *Form).bottom() + 1, InWindow(*Form->DocArea(), *Form).top());

  // The band shows the toolbar: the bar fills it, with its tabs side by side.
  ShowRows(*band, 1u | (1u << DocumentBarIndex));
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

// Many documents on a narrow "Document Bar" toolbar: the tabs beyond its rows go to a second bar
// in the toolbar's overflow popup, and a "More..." button stands for those neither bar holds.
class EmbeddedOverflowTest : public EmbeddedDocBarTest {
protected:
  void SetUp() override {
    EmbeddedDocBarTest::SetUp();
    Options().View.DocBarAlign = DocBarAlign::Embedded;
    Options().View.Toolbars = 1;
    Options().View.Flags &= ~uint16_t(DocBarFlag::Sorted);
    auto* manager = dynamic_cast<TToolbarManager*>(CommandBarHost());
    ASSERT_NE(manager, nullptr);
    // Two tabs a row.
    manager->CurrentSettings().ToolbarWidths[DocumentBarIndex] = 2 * 120 + 6 + 20;
    Form->resize(1200, 700);
    Band = qobject_cast<TCommandBarBand*>(Form->CommandBand());
    ASSERT_NE(Band, nullptr);
    ShowRows(*Band, 1u | (1u << DocumentBarIndex));
    Band->ArrangeBars(false);
    Band->setFixedHeight(Band->BarsHeight());
    Toolbar = qobject_cast<TCommandBar*>(EmbeddedDocBarHost(*Form));
    ASSERT_NE(Toolbar, nullptr);
    QApplication::processEvents();
  }
  void OpenMany(int32_t count) {
    for (int32_t i = 0; i < count; ++i) Docs.push_back(&Open("doc" + std::to_string(Docs.size()) + ".rtf"));
    Refresh();
  }
  void Refresh() {
    Form->RefreshWindowParts();
    QApplication::processEvents();
  }
  int32_t PrimaryRows() const {
    const TCommandBarMetrics& m = CommandBarMetrics();
    return std::max(1, (Bar->height() + 2) / (m.ButtonWidth + m.ButtonSpacing));
  }
  // How many rows the overflow bar may have: half the screen's height.
  static int32_t SecondaryRows() {
    const TCommandBarMetrics& m = CommandBarMetrics();
    return std::min(15, QGuiApplication::primaryScreen()->geometry().height() / 2 / (m.ButtonWidth + m.ButtonSpacing));
  }
  std::vector<TDoc*> TabDocs(const TDocBar& bar) const {
    std::vector<TDoc*> docs;
    for (int32_t i = 0; i < bar.TabCount(); ++i) docs.push_back(bar.Tab(i).Doc());
    return docs;
  }

  TCommandBarBand* Band = nullptr;
  TCommandBar* Toolbar = nullptr;
  std::vector<TDoc*> Docs;
};

TEST_F(EmbeddedOverflowTest, TheTabsBeyondTheToolbarsRowsGoToTheOverflowPopupAndMoreStandsForTheRest) {
  OpenMany(2);
  ASSERT_EQ(Bar->parentWidget(), Toolbar);
  ASSERT_EQ(Bar->width() / 120, 2);
  const int32_t primary = 2 * PrimaryRows();
  EXPECT_EQ(Bar->Linked(), nullptr) << "no overflow bar until one is needed";

  // Three more than the toolbar holds: they follow in the popup, two a row, as wide as the bar.
  OpenMany(primary + 3 - 2);
  ASSERT_EQ(Bar->TabCount(), primary);
  TDocBar* overflow = Bar->Linked();
  ASSERT_NE(overflow, nullptr);
  EXPECT_TRUE(overflow->Secondary());
  EXPECT_EQ(overflow->Linked(), Bar);
  TExtCommandBarForm* popup = Band->PopupWindow(*Toolbar);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(overflow->parentWidget(), popup);
  EXPECT_EQ(TabDocs(*overflow), std::vector<TDoc*>(Docs.begin() + primary, Docs.end()));
  EXPECT_EQ(overflow->FirstDocIndex(), primary);
  EXPECT_EQ(overflow->width(), Bar->width());
  EXPECT_EQ(overflow->pos(), QPoint(3, 0));
  EXPECT_EQ(overflow->Tab(0).y(), overflow->Tab(1).y());
  EXPECT_LT(overflow->Tab(1).y(), overflow->Tab(2).y()) << "the third goes to a second row";
  const TCommandBarMetrics& m = CommandBarMetrics();
  EXPECT_EQ(overflow->height(), 2 * (m.ButtonWidth + m.ButtonSpacing) - 2);
  EXPECT_TRUE(overflow->MoreButton() == nullptr || !overflow->MoreButton()->isVisible());
  const int32_t banners = CommandBarHost()->Banners() ? 0 : 1;
  EXPECT_EQ(popup->HostedSize, QSize(overflow->width() + 6, overflow->height() + 2 + banners));

  // The popup opens under the toolbar with the overflow bar in it (the band's hover timer may
  // close it again at any later event round).
  Band->ShowOverflowPopup(*Toolbar);
  ASSERT_TRUE(popup->isVisible());
  EXPECT_EQ(popup->size(), QSize(Toolbar->width(), popup->HostedSize.height()));
  EXPECT_TRUE(overflow->isVisible());
  EXPECT_TRUE(overflow->Tab(2).isVisible());

  // More documents than both bars hold: "More..." sits under the overflow bar's last row, and
  // the popup grows with it.
  const int32_t both = primary + 2 * SecondaryRows();
  OpenMany(both + 1 - int32_t(Docs.size()));
  ASSERT_EQ(Bar->TabCount(), primary);
  ASSERT_EQ(overflow->TabCount(), both - primary);
  TDocBarButton* more = overflow->MoreButton();
  ASSERT_NE(more, nullptr);
  // Shown on its bar; the popup around it may have closed meanwhile (see above).
  EXPECT_TRUE(more->isVisibleTo(overflow));
  EXPECT_EQ(more->Doc(), nullptr);
  EXPECT_EQ(more->Tag, TDocBar::MoreCommand);
  EXPECT_EQ(QString::fromStdU16String(more->Caption()), "More...");
  EXPECT_EQ(more->y(), SecondaryRows() * (m.ButtonWidth + m.ButtonSpacing));
  EXPECT_EQ(overflow->height(), (SecondaryRows() + 1) * (m.ButtonWidth + m.ButtonSpacing) - 2);
  Band->ShowOverflowPopup(*Toolbar);
  ASSERT_TRUE(popup->isVisible());
  EXPECT_EQ(popup->size(), QSize(Toolbar->width(), overflow->height() + 2 + banners));

  // Back to documents that all fit: the overflow bar empties and the open popup closes.
  while (DocDispatcher().DocCount() > primary) DocDispatcher().RemoveDocument(DocDispatcher().Doc(DocDispatcher().DocCount() - 1), true);
  Refresh();
  EXPECT_EQ(Bar->TabCount(), primary);
  EXPECT_EQ(overflow->TabCount(), 0);
  EXPECT_TRUE(popup->HostedSize.isEmpty());
  EXPECT_FALSE(popup->isVisible());
}

TEST_F(EmbeddedOverflowTest, ATabOfTheOverflowBarActivatesItsDocumentAndDragsOntoTheToolbar) {
  OpenMany(2);
  const int32_t primary = 2 * PrimaryRows();
  // The documents open while the band has no room for the toolbar, so that their tabs stand at
  // the top; the toolbar then takes them in and hands the rest to its popup.
  ShowRows(*Band, 1u);
  Band->ArrangeBars(false);
  OpenMany(primary + 2 - 2);
  ASSERT_NE(Bar->parentWidget(), Toolbar);
  ASSERT_EQ(Bar->TabCount(), primary + 2);
  ShowRows(*Band, 1u | (1u << DocumentBarIndex));
  Band->ArrangeBars(false);
  QApplication::processEvents();
  Refresh();
  ASSERT_EQ(Bar->parentWidget(), Toolbar);
  ASSERT_EQ(Bar->TabCount(), primary);
  TDocBar* overflow = Bar->Linked();
  ASSERT_NE(overflow, nullptr);
  ASSERT_EQ(overflow->TabCount(), 2);
  // A click activates the document; both bars learn which tab is the active one.
  TDoc* picked = Docs[size_t(primary)];
  TDocBarButton& tab = overflow->Tab(0);
  const QPoint middle(tab.width() / 2, tab.height() / 2);
  const auto send = [](QWidget& widget, QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(local), QPointF(widget.mapToGlobal(local)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
  };
  send(tab, QEvent::MouseButtonPress, middle, Qt::LeftButton, Qt::LeftButton);
  send(tab, QEvent::MouseButtonRelease, middle, Qt::LeftButton, Qt::NoButton);
  Refresh();
  EXPECT_EQ(DocDispatcher().ActiveDoc(), picked);
  EXPECT_EQ(overflow->ActiveIndex(), 0);
  EXPECT_EQ(overflow->Tab(0).State, 1) << "drawn checked";
  EXPECT_EQ(Bar->ActiveIndex(), -1);

  // Dragged onto the left half of the toolbar's first tab: the document goes first, and the
  // primary bar's last document moves into the popup.
  TDoc* lastOfPrimary = Docs[size_t(primary - 1)];
  Band->ShowOverflowPopup(*Toolbar);
  TDocBarButton& dragged = overflow->Tab(0);
  const QPoint start(10, 10);
  send(dragged, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
  send(dragged, QEvent::MouseMove, start + QPoint(6, 0), Qt::NoButton, Qt::LeftButton);
  const QPoint onFirst = dragged.mapFromGlobal(Bar->Tab(0).mapToGlobal(QPoint(5, 10)));
  send(dragged, QEvent::MouseMove, onFirst, Qt::NoButton, Qt::LeftButton);
  send(dragged, QEvent::MouseButtonRelease, onFirst, Qt::LeftButton, Qt::NoButton);
  Refresh();
  EXPECT_EQ(&DocDispatcher().Doc(0), picked);
  ASSERT_EQ(Bar->TabCount(), primary);
  EXPECT_EQ(Bar->Tab(0).Doc(), picked);
  EXPECT_EQ(Bar->ActiveIndex(), 0);
  ASSERT_EQ(overflow->TabCount(), 2);
  EXPECT_EQ(overflow->Tab(0).Doc(), lastOfPrimary);
  EXPECT_EQ(overflow->ActiveIndex(), -1);
}

}  // namespace
}  // namespace tessarin
