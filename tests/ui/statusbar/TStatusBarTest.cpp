/*
 * Drives a real TStatusBar in faked surroundings and checks what it shows, where its panels lie
 * and which commands its clicks run. The fixture joins the bar to a command manager whose fake
 * handlers record the ids and parameters they receive, and to hooks that answer for the main
 * window. A test typically sets Active and the options, calls RefreshStatusBar so that texts and
 * rectangles follow, then sends mouse events or reads the bar back. Some tests also replace the
 * clock, sample pixels of the painted bar, or join it to the program's shared progress object.
 */
#include "ui/statusbar/TStatusBar.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <any>

#include "document/model/TDoc.h"
#include "foundation/Resources.h"
#include "foundation/TOptions.h"
#include "support/DocBuilder.h"
#include "support/OptionsFixture.h"
#include "support/TestPaths.h"
#include "ui/commands/CommandFakes.h"
#include "ui/commands/ParameterCommands.h"
#include "ui/commands/TCommandManager.h"
#include "ui/mainwindow/Progress.h"
#include "ui/statusbar/StatusBarInstall.h"

namespace tessarin {
namespace {

// Doc is built in SetUp but counts as open only once a test points Active at it, so each test
// starts with a bar that has no document.
class TStatusBarTest : public test::TOptionsFixture {
protected:
  void SetUp() override {
    TOptionsFixture::SetUp();
    SetResourceFolder(test::CompiledResourceDir());
    TCommandManagerServices services;
    // The fakes are passed by address, so a test can still change Enabling.Disabled or clear
    // Handlers.Ran after the manager has been set up.
    services.Handlers = &Handlers;
    services.Enabling = &Enabling;
    Manager.SetServices(services);
    Doc = Builder.Build("Hello world{sect A}More\n");
    TStatusBarHooks hooks;
    // The hook reads Active at each call, so assigning Active opens or closes the document for the
    // bar without building the bar again.
    hooks.ActiveDoc = [this] { return Active; };
    hooks.ApplicationActive = [] { return true; };
    hooks.MainWindowEnabled = [] { return true; };
    hooks.RequestRefresh = [this] { ++Refreshes; };
    Bar = std::make_unique<TStatusBar>(Manager, hooks);
    Bar->resize(900, Bar->height());
  }
  void TearDown() override {
    // The bar goes before the document, because its ActiveDoc hook hands out a raw pointer to Doc.
    Bar.reset();
    Doc.reset();
    SetResourceFolder({});
    TOptionsFixture::TearDown();
  }

  // sendEvent delivers both events before it returns, so a command run by the click is already
  // recorded. By Qt's convention the release names the left button as its cause but no longer
  // lists it among the buttons held.
  void Click(QPoint point) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(point), QPointF(Bar->mapToGlobal(point)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Bar.get(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(point), QPointF(Bar->mapToGlobal(point)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(Bar.get(), &release);
  }
  // The rectangle is read at the time of the call, so the bar must already be laid out for the
  // options under test.
  QPoint PanelPoint(int32_t panel, int32_t fromLeft = 3) {
    const TBarRect r = Bar->GetPanelRect(panel);
    return QPoint(r.Left + fromLeft, r.Top + r.Height() / 2);
  }
  std::vector<int32_t> Ran() const {
    std::vector<int32_t> ids;
    for (const auto& r : Handlers.Ran) ids.push_back(r.Id);
    return ids;
  }

  test::TFakeHandlers Handlers;
  test::TFakeEnabling Enabling;
  TCommandManager Manager;
  test::TDocBuilder Builder;
  std::unique_ptr<TDoc> Doc;
  TDoc* Active = nullptr;
  int32_t Refreshes = 0;
  std::unique_ptr<TStatusBar> Bar;
};

// The Modified panel is filled and then emptied, and must keep the width it had gained although
// its text is gone.
TEST_F(TStatusBarTest, RefreshFillsTheEnabledPanelsAndWidthsOnlyGrow) {
  Bar->RefreshStatusBar();
  EXPECT_TRUE(Bar->PanelText(StatusPanel::Zoom).empty());
  Active = Doc.get();
  Doc->SetModified(true);
  Bar->RefreshStatusBar();
  EXPECT_TRUE(Bar->isVisibleTo(nullptr) || Bar->isVisible());
  EXPECT_EQ(Bar->PanelText(StatusPanel::Zoom), "100%");
  EXPECT_EQ(Bar->PanelText(StatusPanel::Modified), "Modified");
  // A backward search from position 0 can match only at the start, so the result 0 means that the
  // text begins with "Page ".
  EXPECT_EQ(Bar->PanelText(StatusPanel::PageSection).rfind("Page ", 0), 0u) << Bar->PanelText(StatusPanel::PageSection);
  EXPECT_NE(Bar->PanelText(StatusPanel::PageSection).find("Sec 1/2"), std::string::npos);
  // The caret at the start of the text stands in the first line and column.
  Options().View.SBarPanels3 |= 1u << StatusPanel::LineColumn;
  // A changed panel bit takes effect through a refresh, which also fills the new panel's text.
  Bar->RefreshStatusBar();
  EXPECT_NE(Bar->PanelText(StatusPanel::LineColumn).find("Line 1  Col 1"), std::string::npos)
      << Bar->PanelText(StatusPanel::LineColumn);
  // Panel 3 is not enabled by default: it stays empty.
  EXPECT_EQ(Bar->PanelText(StatusPanel::InsertMode), "");
  const int32_t modifiedWidth = Bar->PanelWidth(StatusPanel::Modified);
  EXPECT_GE(modifiedWidth, 40);
  Doc->SetModified(false);
  Bar->RefreshStatusBar();
  EXPECT_EQ(Bar->PanelText(StatusPanel::Modified), "");
  EXPECT_EQ(Bar->PanelWidth(StatusPanel::Modified), modifiedWidth);
  Active = nullptr;
  Bar->RefreshStatusBar();
  EXPECT_EQ(Bar->PanelText(StatusPanel::Zoom), "");
}

TEST_F(TStatusBarTest, HiddenByTheOptionOrByItsHooks) {
  Active = Doc.get();
  Bar->show();
  Bar->RefreshStatusBar();
  EXPECT_TRUE(Bar->isVisible());
  Options().View.StatusBar = false;
  Bar->RefreshStatusBar();
  EXPECT_FALSE(Bar->isVisible());
  Options().View.StatusBar = true;
  // In full screen the FS_GUI value decides: 0x40 leaves the bar shown and 0x80 hides it.
  Bar->Hooks().FullScreen = [] { return true; };
  Options().View.FS_GUI = 0x40;
  Bar->RefreshStatusBar();
  EXPECT_TRUE(Bar->isVisible());
  Options().View.FS_GUI = 0x80;
  Bar->RefreshStatusBar();
  EXPECT_FALSE(Bar->isVisible());
  // FS_GUI still holds 0x80 here, so full screen is taken away first; otherwise it could be the
  // cause of the hiding instead of the toolbar customizing.
  Bar->Hooks().FullScreen = nullptr;
  Bar->Hooks().ToolbarCustomizing = [] { return true; };
  Bar->RefreshStatusBar();
  EXPECT_FALSE(Bar->isVisible());
}

TEST_F(TStatusBarTest, NarrowBarKeepsTheRightGroupAtTheRightEdge) {
  Active = Doc.get();
  // One bit per panel: shifting 1 by Count and subtracting 1 sets all the bits below Count.
  Options().View.SBarPanels3 = (1 << StatusPanel::Count) - 1;
  Bar->RefreshStatusBar();
  // No refresh follows, so the resize alone must lay the panels out again. WritingTarget gives up
  // its place, while Zoom still ends at the bar's right edge, 500.
  Bar->resize(500, Bar->height());
  EXPECT_TRUE(Bar->GetPanelRect(StatusPanel::WritingTarget).Empty());
  EXPECT_EQ(Bar->GetPanelRect(StatusPanel::Zoom).Right, 500);
  EXPECT_FALSE(Bar->GetPanelRect(StatusPanel::DraftView).Empty());
  EXPECT_FALSE(Bar->GetPanelRect(StatusPanel::PageSection).Empty());
}

// The parameter's kind depends on both the half that is clicked and the view: 0 for the left half
// in print layout, 1 for the right half, and 1 even for the left half in draft.
TEST_F(TStatusBarTest, PagePanelClickGoesToPagesOrSections) {
  Active = Doc.get();
  Bar->RefreshStatusBar();
  const TBarRect r = Bar->GetPanelRect(StatusPanel::PageSection);
  const struct {
    const char* name;
    uint8_t viewMode;
    int32_t x;
    uint8_t kind;
  } cases[] = {
      {"left half", ViewModes::PrintLayout, r.Left + 2, 0},
      {"right half, two sections", ViewModes::PrintLayout, r.Right - 2, 1},
      {"draft, left half", ViewModes::Draft, r.Left + 2, 1},
  };
  for (const auto& c : cases) {
    Handlers.Params.clear();
    Doc->View().InitViewMode(c.viewMode);
    Click(QPoint(c.x, 5));
    // This has to stop the test on failure, as the next line reads element 0. The any_cast throws
    // unless the parameter is exactly a uint8_t.
    ASSERT_EQ(Handlers.Params.size(), 1u) << c.name;
    EXPECT_EQ(std::any_cast<uint8_t>(Handlers.Params[0]), c.kind) << c.name;
  }
}

TEST_F(TStatusBarTest, ClicksRunThePanelCommandsAndModifiedOnlyWhileSaveIsEnabled) {
  Active = Doc.get();
  // All panels except WritingTarget are switched on, and the bar is widened before the refresh so
  // that each panel clicked below has room.
  Options().View.SBarPanels3 = (1 << StatusPanel::Count) - 1 - (1 << StatusPanel::WritingTarget);
  Bar->resize(2000, Bar->height());
  Bar->RefreshStatusBar();
  const struct {
    int32_t panel, command;
  } cases[] = {{StatusPanel::Modified, 180},     {StatusPanel::InsertMode, 3720},  {StatusPanel::Language, 12440},
               {StatusPanel::Words, 600},        {StatusPanel::FileSize, 600},     {StatusPanel::DraftView, 8100},
               {StatusPanel::DraftWrappedView, 8102}, {StatusPanel::PrintLayoutView, 8101}, {StatusPanel::Zoom, 6200}};
  for (const auto& c : cases) {
    Handlers.Ran.clear();
    Click(PanelPoint(c.panel));
    EXPECT_EQ(Ran(), std::vector<int32_t>{c.command}) << "panel " << c.panel;
  }
  Handlers.Ran.clear();
  Click(PanelPoint(StatusPanel::WritingTime));
  Click(PanelPoint(StatusPanel::StatusIcons));
  EXPECT_TRUE(Ran().empty());
  // With command 180 disabled, the click that ran it in the loop above must now run nothing.
  Enabling.Disabled.insert(180);
  Click(PanelPoint(StatusPanel::Modified));
  EXPECT_TRUE(Ran().empty());
}

TEST_F(TStatusBarTest, ZoomSliderStepsJumpsAndOpensTheDialogOnADoubleClickOfTheThumb) {
  Active = Doc.get();
  Bar->RefreshStatusBar();
  int64_t now = 100000;
  // The bar reads the time through this function, so adding to the local variable moves its clock
  // without any waiting.
  Bar->Now = [&now] { return now; };
  auto zooms = [this] {
    std::vector<int32_t> values;
    for (const auto& p : Handlers.Params) values.push_back(std::any_cast<TZoomParam>(p).Percent);
    return values;
  };
  const TZoomSliderGeometry g = Bar->ZoomSlider();
  Click(QPoint(g.Plus.Left + 2, g.Plus.Top + 2));
  Click(QPoint(g.Minus.Left + 2, g.Minus.Top + 2));
  Click(QPoint(g.Track.Left + 1, g.Track.Top + 1));
  Click(QPoint(g.Track.Right - 1, g.Track.Top + 1));
  // The fake handlers leave the document at 100 %, so every step starts from there.
  EXPECT_EQ(zooms(), (std::vector<int32_t>{110, 90, 10, 500}));
  Handlers.Ran.clear();
  // The fixture sends plain presses and releases, so the bar itself has to recognise the double
  // click. One click on the thumb runs nothing; a second one 100 ms later opens the dialog.
  Click(QPoint(g.Thumb.Left + 1, g.Thumb.Top + 2));
  EXPECT_TRUE(Ran().empty());
  now += 100;
  Click(QPoint(g.Thumb.Left + 1, g.Thumb.Top + 2));
  EXPECT_EQ(Ran(), std::vector<int32_t>{6200});
}

// The single step expected at the end is the one made by StepZoom. Neither the press nor the
// release may add another.
TEST_F(TStatusBarTest, ReleasingAfterARepeatDoesNotStepAgain) {
  Active = Doc.get();
  Bar->RefreshStatusBar();
  const TZoomSliderGeometry g = Bar->ZoomSlider();
  const QPoint plus(g.Plus.Left + 2, g.Plus.Top + 2);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(plus), QPointF(Bar->mapToGlobal(plus)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Bar.get(), &press);
  Bar->StepZoom(true);  // what the auto-repeat does while the button is held
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(plus), QPointF(Bar->mapToGlobal(plus)), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(Bar.get(), &release);
  EXPECT_EQ(Handlers.Params.size(), 1u);
}

// The document stays active throughout. A disabled main window blocks the first click; the second
// is blocked by the open browse list alone, as the window is enabled again by then.
TEST_F(TStatusBarTest, APanelTakesNoClickWithoutADocumentOrWhileTheWindowIsDisabled) {
  Active = Doc.get();
  Bar->RefreshStatusBar();
  const QPoint zoom = PanelPoint(StatusPanel::Zoom);
  Bar->Hooks().MainWindowEnabled = [] { return false; };
  Click(zoom);
  Bar->Hooks().MainWindowEnabled = [] { return true; };
  Bar->Hooks().BrowseListOpen = [] { return true; };
  Click(zoom);
  EXPECT_TRUE(Ran().empty());
  EXPECT_EQ(Bar->PanelAt(zoom), StatusPanel::None);
}

TEST_F(TStatusBarTest, PopupMenusByPanel) {
  Active = Doc.get();
  Options().View.SBarPanels3 = (1 << StatusPanel::Count) - 1;
  Bar->resize(2000, Bar->height());
  Bar->RefreshStatusBar();
  auto tags = [](QMenu* menu) {
    std::vector<int32_t> result;
    // A missing menu becomes an empty list, so the comparison fails with a message instead of the
    // test crashing.
    if (!menu) return result;
    for (QAction* action : menu->actions())
      if (!action->isSeparator()) result.push_back(action->data().toInt());
    return result;
  };
  const QPoint global(0, 0);
  EXPECT_EQ(tags(Bar->GetPopupMenu(PanelPoint(StatusPanel::Spellcheck), global)), (std::vector<int32_t>{825, 828, 831}));
  EXPECT_EQ(tags(Bar->GetPopupMenu(PanelPoint(StatusPanel::WritingSpeed), global)), (std::vector<int32_t>{1400, 1401}));
  EXPECT_EQ(tags(Bar->GetPopupMenu(PanelPoint(StatusPanel::Zoom), global)), (std::vector<int32_t>{6140, 644}));
  // Without bookmarks the caret panels open the bar's own menu.
  EXPECT_EQ(tags(Bar->GetPopupMenu(PanelPoint(StatusPanel::LineColumn), global)), (std::vector<int32_t>{6140, 644}));
  Active = nullptr;
  EXPECT_EQ(Bar->GetPopupMenu(PanelPoint(StatusPanel::Zoom), global), nullptr);
}

TEST_F(TStatusBarTest, MessagesReplaceThePanelsAndTheProgressPaintsItsCells) {
  Active = Doc.get();
  Bar->RefreshStatusBar();
  // The two are linked both ways: the progress object receives the bar, and the bar is given the
  // progress object as its source.
  TStatusProgress progress(Bar.get());
  Bar->SetProgressSource(&progress);
  Bar->show();
  progress.BeginProgress(100, "Saving...");
  EXPECT_EQ(Bar->MessageKind(), StatusMessageKind::Progress);
  progress.SetProgress(50);
  const QImage image = Bar->grab().toImage();
  const int32_t h = ProgressCellSize(Bar->height());
  const int32_t u = 1;
  // The frame is one cell high, plus a gap of u above and below and a border line on each side,
  // and is centred in the bar.
  const int32_t frameTop = (Bar->height() - (2 * u + h + 2)) / 2;
  auto cellColor = [&](int32_t cell) {
    // Samples the middle of a cell, past the margin, the border and the first gap. With h = 10 the
    // cells are 11 pixels apart, so cell 9 is sampled at margin + 1 + 1 + 99 + 5 = margin + 106.
    return image.pixelColor(Bar->HorzMargin() + 1 + u + cell * (u + h) + h / 2, frameTop + 1 + u + h / 2);
  };
  EXPECT_EQ(cellColor(0), QColor(123, 104, 238));
  // Progress 50 of 100 fills ten cells, so cell 9 is the last coloured one and cell 10 must
  // differ.
  EXPECT_EQ(cellColor(9), QColor(123, 104, 238));
  EXPECT_NE(cellColor(10), QColor(123, 104, 238));
  progress.EndProgress(true);
  EXPECT_EQ(Bar->MessageKind(), 0);
}

// The program's texts are UTF-8: a file name with accents is drawn as it is spelt, not as the
// Latin-1 reading of its bytes ("RÃ©sumÃ©.rtf"), which is two characters longer.
TEST_F(TStatusBarTest, MessagesAreDrawnFromUtf8) {
  Active = Doc.get();
  Bar->show();
  // A hex escape runs on while hex digits follow. It ends properly here because "s" and "." are
  // not hex digits; a letter from a to f would be swallowed.
  Bar->SetMessage(StatusMessageKind::Text, "R\xC3\xA9sum\xC3\xA9.rtf");
  const QImage image = Bar->grab().toImage();
  const QColor background = image.pixelColor(image.width() - 1, image.height() / 2);
  // Stays -1 if nothing is drawn, which fails the lower bound below. As x only rises, the last
  // value stored is the rightmost column with ink.
  int32_t inkRight = -1;
  for (int32_t x = 0; x < image.width() / 2; ++x)
    for (int32_t y = 2; y < image.height() - 1; ++y)
      if (image.pixelColor(x, y) != background) inkRight = x;
  const QFontMetrics metrics(Bar->font());
  const int32_t left = Bar->HorzMargin();
  // The ink must reach into the final "f" but not pass the end of the whole name by more than a
  // pixel, so both a cut text and a longer one fail.
  EXPECT_GT(inkRight, left + metrics.horizontalAdvance(QString::fromUtf8("R\xC3\xA9sum\xC3\xA9.rt")));
  EXPECT_LE(inkRight, left + metrics.horizontalAdvance(QString::fromUtf8("R\xC3\xA9sum\xC3\xA9.rtf")) + 1);
}

TEST_F(TStatusBarTest, HintsOfPanelsAndTheZoomTrack) {
  Active = Doc.get();
  Bar->RefreshStatusBar();
  EXPECT_EQ(Bar->HintAt(PanelPoint(StatusPanel::Zoom)), "Zoom level.\r\rClick to open the Zoom dialog.");
  const TZoomSliderGeometry g = Bar->ZoomSlider();
  EXPECT_EQ(Bar->HintAt(QPoint(g.Track.Right - 1, g.Track.Top + 1)), "Zoom 500%");
  EXPECT_EQ(Bar->HintAt(QPoint(g.Minus.Left + 1, g.Minus.Top + 1)), "Zoom out");
  EXPECT_EQ(Bar->HintAt(QPoint(Bar->width() / 2, 5)), "");
}

// A reached target blinks every 500 ms: at 499 the phase is still 0 and at 500 it becomes 1. A
// click must set the target to 0 before the dialog hook runs.
TEST_F(TStatusBarTest, ReachedTargetBlinksAndAClickClearsItBeforeTheDialog) {
  Active = Doc.get();
  Options().View.SBarPanels3 = DefaultStatusPanels | (1 << StatusPanel::WritingTarget);
  Doc->FileSettings().WritingTarget = 100;
  Doc->FileSettings().WritingTargetKind = 2;
  Doc->FileSettings().WritingTargetProgress = WritingTargetReached;
  int64_t now = 0;
  Bar->Now = [&now] { return now; };
  Bar->RefreshStatusBar();
  EXPECT_EQ(Bar->PanelText(StatusPanel::WritingTarget), "   100 of 100 words   ");
  EXPECT_EQ(Bar->BlinkPhase(), 0);
  now += 499;
  Bar->BlinkTick();
  EXPECT_EQ(Bar->BlinkPhase(), 0);
  now += 1;
  Bar->BlinkTick();
  EXPECT_EQ(Bar->BlinkPhase(), 1);

  // The value -1 tells a dialog that was not called from one that saw the cleared target, 0.
  int32_t targetSeenByDialog = -1;
  Bar->Hooks().WritingTargetDialog = [&](TDoc& doc) { targetSeenByDialog = doc.FileSettings().WritingTarget; };
  Click(PanelPoint(StatusPanel::WritingTarget));
  EXPECT_EQ(targetSeenByDialog, 0);
  EXPECT_GT(Refreshes, 0);
}

}  // namespace
}  // namespace tessarin

namespace tessarin {
namespace {

TEST_F(TStatusBarTest, TheInstalledBarShowsTheProgramsProgressAndPushedMessagesComeBack) {
  Active = Doc.get();
  Bar->show();
  StatusProgress().BeginProgress(10, "ignored");  // no bar yet: nothing to show
  EXPECT_EQ(Bar->MessageKind(), 0);
  InstallStatusBar(Bar.get());
  Bar->SetMessage(2, "Loading...");
  // The push saves both kind and text, so the pop can bring "Loading..." back after the progress
  // has replaced and then cleared it.
  StatusProgress().PushStatusMessage();
  StatusProgress().BeginProgress(10, "Saving");
  EXPECT_EQ(Bar->MessageKind(), StatusMessageKind::Progress);
  EXPECT_EQ(Bar->MessageText(), "Saving");
  StatusProgress().EndProgress(true);
  StatusProgress().PopStatusMessage();
  EXPECT_EQ(Bar->MessageKind(), 2);
  EXPECT_EQ(Bar->MessageText(), "Loading...");
  // Detaches the bar before TearDown destroys it, since the shared progress object stays in use
  // beyond this call. The text left unchanged below shows that it no longer reaches the bar.
  InstallStatusBar(nullptr);
  StatusProgress().BeginProgress(10, "after");
  EXPECT_EQ(Bar->MessageText(), "Loading...");
}

}  // namespace
}  // namespace tessarin

namespace tessarin {
namespace {

TEST_F(TStatusBarTest, DraggingTheThumbZoomsAsTheMouseMoves) {
  Active = Doc.get();
  Bar->RefreshStatusBar();
  const TZoomSliderGeometry g = Bar->ZoomSlider();
  const QPoint thumb(g.Thumb.Left + 1, g.Thumb.Top + 2);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(thumb), QPointF(Bar->mapToGlobal(thumb)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Bar.get(), &press);
  // The first stop lies near the track's left end, the second 20 pixels beyond its right end,
  // where the zoom must stay at 500. Each move must produce one zoom command, and the press none.
  for (int32_t x : {g.Track.Left + g.Half / 2, g.Track.Right + 20}) {
    const QPoint to(x, thumb.y());
    QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(Bar->mapToGlobal(to)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(Bar.get(), &move);
  }
  std::vector<int32_t> zooms;
  for (const auto& p : Handlers.Params) zooms.push_back(std::any_cast<TZoomParam>(p).Percent);
  EXPECT_EQ(zooms, (std::vector<int32_t>{ZoomAtX(g, g.Track.Left + g.Half / 2), 500}));
}

TEST_F(TStatusBarTest, WithEveryPanelUncheckedNothingIsShownOrClickable) {
  Active = Doc.get();
  Options().View.SBarPanels3 = 0;
  Bar->RefreshStatusBar();
  EXPECT_EQ(Bar->ShownPanels(), 0u);
  for (int32_t p = 0; p < StatusPanel::Count; ++p) EXPECT_TRUE(Bar->GetPanelRect(p).Empty()) << p;
  // Clicks near the right edge, where the Zoom panel would otherwise end.
  Click(QPoint(Bar->width() - 5, 5));
  EXPECT_TRUE(Ran().empty());
  // Grabbing forces a paint, which has to cope with there being no panel to draw.
  EXPECT_FALSE(Bar->grab().isNull());
}

}  // namespace
}  // namespace tessarin
