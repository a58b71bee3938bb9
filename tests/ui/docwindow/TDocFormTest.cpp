// The document window over real documents: the program's own start-up installs the engine,
// the window installs its services on top, and RTF files from the test data are opened into it.
#include "ui/docwindow/TDocForm.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QContextMenuEvent>
#include <QPaintEvent>
#include <QRegion>
#include <QScreen>

#include <cstdlib>

#include <unistd.h>

#include <any>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/ProgramStartup.h"
#include "controls/MessageBoxes.h"
#include "controls/TScrollBarEx.h"
#include "document/io/TDocLoader.h"
#include "document/layout/CaretServices.h"
#include "document/layout/LayoutUpdate.h"
#include "document/layout/Pagination.h"
#include "document/layout/TBox.h"
#include "document/layout/TLine.h"
#include "document/layout/TPageParams.h"
#include "document/layout/ViewMetrics.h"
#include "document/layout/WindowPaint.h"
#include "document/model/TDoc.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "document/model/TSubOperation.h"
#include "foundation/TCaretBitmap.h"
#include "foundation/Resources.h"
#include "foundation/TOptions.h"
#include "foundation/TServiceBitmap.h"
#include "support/TestPaths.h"
#include "ui/commands/CommandServices.h"
#include "ui/commands/TCommandManager.h"
#include "ui/docwindow/DocWindowServices.h"
#include "ui/docwindow/Ruler.h"
#include "ui/docwindow/DocWindowTestFixture.h"
#include "ui/docwindow/TDocPreviewer.h"

namespace tessarin::test {
namespace {

// Collects the regions the window is asked to paint.
class TPaintWatcher final : public QObject {
public:
  QRegion Painted;

protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) Painted += static_cast<QPaintEvent*>(event)->region();
    return false;
  }
};

class TDocFormTest : public ::testing::Test {
protected:
  void SetUp() override {
    FEnvironment = std::make_unique<TDocWindowEnvironment>();
    DocFormEnvironment().AskSave = [this](const std::u16string& question) {
      Questions.push_back(question);
      return Answer;
    };
    DocFormEnvironment().RemoveDocument = [this](TDoc&) { ++Removed; };
  }

  void TearDown() override {
    FDoc.reset();
    if (!FCopy.empty()) std::filesystem::remove_all(FCopy);
    FEnvironment.reset();
  }

  TDocForm& Open(const char* name = "kitchen-sink.rtf") {
    FDoc = std::make_unique<TDoc>(false);
    TDocOpeningOptions options;
    // A document holds a lock on its file, and test programs run side by side: each opens
    // its own copy, so that no load meets another's lock and stops at the question about it.
    FCopy = std::filesystem::temp_directory_path() / ("tessarin-docform-" + std::to_string(::getpid()));
    std::filesystem::create_directories(FCopy);
    std::filesystem::copy_file(TestDataDir() / "rtf" / name, FCopy / name,
                               std::filesystem::copy_options::overwrite_existing);
    options.FileName = FCopy / name;
    EXPECT_TRUE(LoadDocument(*FDoc, options));
    return ShowDocWindow(*FDoc);
  }

  TDocForm& OpenRtf(const std::string& rtf) {
    FRtf = rtf;
    return ShowRtfDocument(FDoc, FRtf);
  }
  // Sixty lines of text, one paragraph each, for the Spotlight to centre.
  TDocForm& OpenSpotlightLines() {
    std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 ";
    for (int32_t line = 0; line < 60; ++line) rtf += "Line " + std::to_string(line) + " of the text around the Spotlight.\\par ";
    return OpenRtf(rtf + "}");
  }
  // How far the middle of the caret's line stands from the middle of the text area, taken from
  // the document's caret: the window's caret follows a scroll only while the window has the
  // focus, which a test window does not get.
  int32_t CaretLineOffCentre(TDocForm& form) {
    FDoc->CalcCaretPos();
    const TRect area = form.GetTextAreaRect();
    const TCaretRecord& caret = FDoc->CaretRecord();
    const int32_t middle = caret.Pos.Y - FDoc->View().ScrollOrigin().Y + area.Top + caret.Height / 2;
    return std::abs(middle - (area.Top + area.Bottom) / 2);
  }

  std::string FRtf;
  std::filesystem::path FCopy;
  std::vector<std::u16string> Questions;
  int32_t Answer = MsgResult::Cancel;
  int32_t Removed = 0;
  std::unique_ptr<TDoc> FDoc;

private:
  std::unique_ptr<TDocWindowEnvironment> FEnvironment;
};

TEST_F(TDocFormTest, ShowsADocumentWithRulersBarsAndItsTextArea) {
  TDocForm& form = Open();
  EXPECT_TRUE(form.Ruler()->isVisible());
  EXPECT_TRUE(form.VerRuler()->isVisible());
  EXPECT_EQ(form.Ruler()->height(), 24);
  EXPECT_EQ(form.VerRuler()->width(), 24);
  ASSERT_TRUE(form.VertBar()->isVisible());
  const TRect area = form.GetTextAreaRect();
  EXPECT_EQ(area.Left, 24);
  EXPECT_EQ(area.Top, 24);
  EXPECT_EQ(area.Right, 800 - form.VertBar()->width());
  EXPECT_EQ(form.VertBar()->Bar().Max, FDoc->View().Extent().Height);
  EXPECT_EQ(form.VertBar()->Bar().PageSize, area.Height());
  EXPECT_EQ(form.VertBar()->Bar().WantedParts, 127);
  EXPECT_EQ(form.WindowToDoc({24, 24}), FDoc->View().ScrollOrigin());
}

TEST_F(TDocFormTest, TheRulerMeasuresFromTheCaretsColumnAndShowsTheDraftMarginsAndTheChosenTabKind) {
  std::string body = "{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs24\\sectd\\cols2\\colsx720 ";
  for (int i = 0; i < 120; ++i) body += "Line " + std::to_string(i) + " of the text.\\par ";
  TDocForm& form = OpenRtf(body + "}");
  auto& ruler = *static_cast<TRuler*>(form.Ruler());
  const auto columnOf = [&](int32_t par) {
    TLine* line = FDoc->Par(par).LineCount() > 0 ? FDoc->Par(par).Lines()[0] : nullptr;
    TBox* column = line && line->Box ? line->Box->FindColumnBox() : nullptr;
    return column ? column->ColumnIndex : -1;
  };
  int32_t second = 0;
  while (second < FDoc->ParCount() && columnOf(second) != 1) ++second;
  ASSERT_LT(second, FDoc->ParCount()) << "no line in the second column";
  FDoc->SetCaretAt(0, 0, CaretFlag::CollapseSelection, 0);
  form.UpdateRulers();
  EXPECT_EQ(ruler.Model().CurrentColumn, 0);
  const int32_t firstLeft = ruler.Geometry().ColumnLeft;
  FDoc->SetCaretAt(second, 0, CaretFlag::CollapseSelection, 0);
  form.UpdateRulers();
  EXPECT_EQ(ruler.Model().CurrentColumn, 1);
  EXPECT_GT(ruler.Geometry().ColumnLeft, firstLeft + 200);
  EXPECT_LT(ruler.Geometry().ColumnWidth, ruler.Model().Page.TextWidth / 2 + 1);
  ruler.grab().save(QCoreApplication::applicationDirPath() + "/ruler-second-column.png");

  // Each click on the selector shows the next kind, bar going back to left.
  for (const int32_t kind : {1, 2, 3, 4, 0}) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(12, 12), ruler.mapToGlobal(QPointF(12, 12)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&ruler, &press);
    EXPECT_EQ(ruler.Model().SelectedTabKind, kind);
  }

  // The Draft view's margin strip has a width of its own.
  FDoc->View().SetViewMode(FDoc->ViewHost(), ViewModes::Draft);
  QApplication::processEvents();
  form.UpdateRulers();
  EXPECT_GT(ruler.Model().DraftMargin, 0);
  EXPECT_EQ(ruler.Geometry().TextStart - ruler.Geometry().PageStart, ruler.Model().DraftMargin);
  ruler.grab().save(QCoreApplication::applicationDirPath() + "/ruler-draft.png");
}

TEST_F(TDocFormTest, TheRulerFollowsAParagraphChangeWithoutTheCaretMoving) {
  TDocForm& form = OpenRtf("{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs24 First.\\par Second.\\par}");
  auto& ruler = *static_cast<TRuler*>(form.Ruler());
  FDoc->SetCaretAt(0, 0, CaretFlag::CollapseSelection, 0);
  form.UpdateRulers();
  QApplication::processEvents();
  ASSERT_EQ(ruler.Model().Format[ParValue::RightIndent], 0);
  // The right indent leaves the caret where it stands: only the edit can tell the ruler.
  TParFormat request = UndefParFormat();
  request[ParValue::RightIndent] = 1440;
  FDoc->PerformOperation(otFormatParagraph, {&FDoc->Selection(), nullptr, &request});
  ASSERT_EQ(FDoc->Par(0).Format()[ParValue::RightIndent], 1440);
  QApplication::processEvents();
  EXPECT_EQ(ruler.Model().Format[ParValue::RightIndent], 1440);
  FDoc->Undo(true);
  QApplication::processEvents();
  EXPECT_EQ(ruler.Model().Format[ParValue::RightIndent], 0);
}

TEST_F(TDocFormTest, RulersAndScrollBarsOpenTheirOwnPopupMenusNotTheDocuments) {
  TDocForm& form = Open();
  std::vector<std::string> asked;
  QMenu menu;
  DocFormEnvironment().PopupMenu = [&](const std::string& name) {
    asked.push_back(name);
    return &menu;
  };
  for (QWidget* part : {form.Ruler(), form.VerRuler(), static_cast<QWidget*>(form.VertBar()),
                        static_cast<QWidget*>(form.HorzBar())}) {
    const QPoint inside(part->width() / 2, part->height() / 2);
    QContextMenuEvent click(QContextMenuEvent::Mouse, inside, part->mapToGlobal(inside));
    QApplication::sendEvent(part, &click);
    EXPECT_TRUE(click.isAccepted());
    menu.hide();
  }
  EXPECT_EQ(asked, (std::vector<std::string>{"RULER", "VERRULER", "VSCRLBAR", "HSCRLBAR"}));
  DocFormEnvironment().PopupMenu = nullptr;
}

TEST_F(TDocFormTest, NeverSmallerThanAHundredPixels) {
  TDocForm& form = Open();
  form.resize(50, 40);
  QApplication::processEvents();
  EXPECT_EQ(form.width(), 100);
  EXPECT_EQ(form.height(), 100);
}

TEST_F(TDocFormTest, ViewModesAndFittingZoomsHideRulersAndTheHorizontalBar) {
  TDocForm& form = Open();
  TDocView& view = FDoc->View();
  view.InitViewMode(ViewModes::Draft);
  form.AdjustRulersAndScrollBars();
  EXPECT_TRUE(form.Ruler()->isVisible());
  EXPECT_FALSE(form.VerRuler()->isVisible());
  view.InitViewMode(ViewModes::DraftWrapped);
  form.AdjustRulersAndScrollBars();
  EXPECT_FALSE(form.Ruler()->isVisible());
  EXPECT_FALSE(form.VerRuler()->isVisible());

  view.InitViewMode(ViewModes::PrintLayout);
  form.resize(400, 400);
  QApplication::processEvents();
  form.AdjustRulersAndScrollBars();
  ASSERT_TRUE(form.HorzBar()->isVisible());
  view.SetZoomState({view.Zoom(), ZoomModes::PageWidth});
  form.AdjustRulersAndScrollBars();
  EXPECT_FALSE(form.HorzBar()->isVisible());
}

// A resize lays the window out again in every view: the marks' index is brought up to date
// before the bars measure.
TEST_F(TDocFormTest, AResizeRefreshesTheFieldIndexInEveryView) {
  TDocForm& form = Open();
  int32_t grow = 0;
  for (const uint8_t mode : {ViewModes::PrintLayout, ViewModes::Draft, ViewModes::DraftWrapped}) {
    FDoc->View().InitViewMode(mode);
    FDoc->FieldIndex().MarkDirty();
    grow += 40;
    form.resize(500 + grow, 400 + grow);
    QApplication::processEvents();
    EXPECT_FALSE(FDoc->FieldIndex().IsDirty()) << "view mode " << int(mode);
  }
  FDoc->View().InitViewMode(ViewModes::PrintLayout);
}

// With the Spotlight kept in the middle, the paint after a resize scrolls the caret's band back
// to the middle of the new height, in every view; a scroll alone leaves the band where it is.
TEST_F(TDocFormTest, AResizeBringsACentredSpotlightBackToTheMiddle) {
  // The caret's line halfway down has room above and below it to scroll to the middle of the
  // window in every view.
  TDocForm& form = OpenSpotlightLines();
  uint16_t& setting = Options().View.Spotlight;
  const uint16_t kept = setting;
  setting = uint16_t(SpotlightSetting::CentreVertically | 0x04);  // dims the rest at level 2
  FDoc->View().SetSpotlight(true);
  FDoc->SetCaretAt(30, 1, CaretFlag::CollapseSelection, 0);
  const auto offCentre = [this, &form] { return CaretLineOffCentre(form); };
  int32_t grow = 0;
  for (const uint8_t mode : {ViewModes::PrintLayout, ViewModes::Draft, ViewModes::DraftWrapped}) {
    FDoc->View().InitViewMode(mode);
    form.repaint();
    QApplication::processEvents();
    FDoc->View().ScrollVertTo(FDoc->ViewHost(), FDoc->View().ScrollOrigin().Y + 120);
    form.repaint();
    QApplication::processEvents();
    ASSERT_GT(offCentre(), 80) << "view mode " << int(mode);
    grow += 40;
    form.resize(500 + grow, 400 + grow);
    form.repaint();
    QApplication::processEvents();
    EXPECT_LT(offCentre(), 40) << "view mode " << int(mode);
  }
  setting = kept;
  FDoc->View().SetSpotlight(false);
  FDoc->View().InitViewMode(ViewModes::PrintLayout);
}

// Spotlight kept in the middle gives the view half a screen of room above the first line and
// below the last, so that either can stand in the middle of the window too, in every view.
TEST_F(TDocFormTest, ACentredSpotlightBringsTheFirstAndTheLastLineToTheMiddle) {
  TDocForm& form = OpenSpotlightLines();
  uint16_t& setting = Options().View.Spotlight;
  const uint16_t kept = setting;
  setting = uint16_t(SpotlightSetting::CentreVertically | 0x04);
  // As the Spotlight command does: the pages are arranged again for the room it needs.
  FDoc->View().SetSpotlight(true);
  FDoc->ArrangePages();
  for (const uint8_t mode : {ViewModes::PrintLayout, ViewModes::Draft, ViewModes::DraftWrapped}) {
    FDoc->View().InitViewMode(mode);
    for (const int32_t line : {0, 59}) {
      FDoc->SetCaretAt(line, 1, CaretFlag::CollapseSelection, 0);
      FDoc->View().InvalidateSpotlight(FDoc->ViewHost());
      form.repaint();
      QApplication::processEvents();
      EXPECT_LT(CaretLineOffCentre(form), 20) << "view mode " << int(mode) << ", line " << line;
    }
  }
  // Without the Spotlight the room goes again: the first line is at the top of the view.
  FDoc->View().SetSpotlight(false);
  FDoc->View().InitViewMode(ViewModes::Draft);
  FDoc->ArrangePages();
  EXPECT_LT(FDoc->Page(0).PixelTop, 30);
  setting = kept;
  FDoc->View().InitViewMode(ViewModes::PrintLayout);
}

TEST_F(TDocFormTest, ClosingAsksOnceForAModifiedDocumentAndCancelKeepsItOpen) {
  TDocForm& form = Open();
  TSoundRecorder sounds;
  form.close();
  EXPECT_TRUE(Questions.empty());
  EXPECT_EQ(Removed, 1);
  EXPECT_EQ(sounds.Events, std::vector<int32_t>{2040}) << "the window's own close sounds as the command does";

  FDoc->SetModified(true);
  Answer = MsgResult::Cancel;
  form.close();
  ASSERT_EQ(Questions.size(), 1u);
  EXPECT_EQ(Questions[0], u"Document \"kitchen-sink.rtf\" has been modified. Save changes?");
  EXPECT_EQ(Removed, 1);
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(sounds.Events.size(), 1u) << "a refused close is silent";

  // Yes with a save that fails keeps it open too; No closes.
  Answer = MsgResult::Yes;
  DocFormEnvironment().Save = [](TDoc&) { return false; };
  EXPECT_FALSE(form.FormCloseQuery());
  Answer = MsgResult::No;
  EXPECT_TRUE(form.FormCloseQuery());
}

TEST_F(TDocFormTest, WhileToolbarsAreCustomizedNoCloseAndNoCaret) {
  TDocForm& form = Open();
  bool customizing = true;
  DocFormEnvironment().Customizing = [&] { return customizing; };
  EXPECT_FALSE(form.FormCloseQuery());
  EXPECT_TRUE(Questions.empty());

  form.activateWindow();
  form.setFocus();
  QApplication::processEvents();
  if (!form.hasFocus()) GTEST_SKIP() << "the platform gives no focus";
  form.RecreateCaret();
  QApplication::processEvents();
  EXPECT_EQ(form.Flags() & DocFormFlag::CaretShown, 0u);
  customizing = false;
  form.RecreateCaret();
  QApplication::processEvents();
  EXPECT_NE(form.Flags() & DocFormFlag::CaretShown, 0u);
}

TEST_F(TDocFormTest, TheSpotlightHidesTheCaretWhenItsSettingSaysSo) {
  TDocForm& form = Open();
  form.activateWindow();
  form.setFocus();
  QApplication::processEvents();
  if (!form.hasFocus()) GTEST_SKIP() << "the platform gives no focus";
  uint16_t& setting = Options().View.Spotlight;
  const uint16_t kept = setting;
  FDoc->View().SetSpotlight(true);
  setting = uint16_t(kept | 0x100);
  form.RecreateCaret();
  QApplication::processEvents();
  EXPECT_EQ(form.Flags() & DocFormFlag::CaretShown, 0u);
  setting = uint16_t(kept & ~0x100);
  form.RecreateCaret();
  QApplication::processEvents();
  EXPECT_NE(form.Flags() & DocFormFlag::CaretShown, 0u) << "shown with the setting off";
  setting = kept;
  FDoc->View().SetSpotlight(false);
}

TEST_F(TDocFormTest, ScrollingRepaintsOnlyWhatCameIntoView) {
  TDocForm& form = Open();
  QApplication::processEvents();
  TPaintWatcher watcher;
  form.installEventFilter(&watcher);
  const TPoint caret = form.CaretPoint();
  form.VertBar()->SetPosition(200);
  // The caret stays on its character.
  EXPECT_EQ(form.CaretPoint().Y, caret.Y - 200);
  EXPECT_EQ(form.CaretPoint().X, caret.X);
  QApplication::processEvents();
  form.removeEventFilter(&watcher);
  EXPECT_EQ(FDoc->View().ScrollOrigin().Y, 200);
  // Of the text area only the strip that came into view is painted again, and the caret's
  // small rectangle before and after the move.
  const TRect area = form.GetTextAreaRect();
  const QRegion painted = watcher.Painted.intersected(QRect(area.Left, area.Top, area.Width(), area.Height()));
  const QRegion outside = painted.subtracted(QRect(area.Left, area.Bottom - 200, area.Width(), 200));
  int64_t outsideArea = 0;
  for (const QRect& r : outside) outsideArea += int64_t(r.width()) * r.height();
  EXPECT_LE(outsideArea, 2 * 4 * 40) << outside.boundingRect().y() << " " << outside.boundingRect().height();
  EXPECT_FALSE(painted.isEmpty());
}

// A move of 17/20 of the text area's height or more keeps too little to scroll: the whole text
// area is painted; a move just below that scrolls and paints only the strip that came into view.
TEST_F(TDocFormTest, AMoveOfMostOfTheWindowPaintsItAllASmallerOneOnlyWhatCameIntoView) {
  TDocForm& form = Open();
  QApplication::processEvents();
  const TRect area = form.GetTextAreaRect();
  const QRect text(area.Left, area.Top, area.Width(), area.Height());
  const int32_t limit = area.Height() * 17 / 20;
  const struct {
    int32_t Move;
    bool WholeArea;
  } cases[] = {{limit - 1, false}, {limit + 1, true}};
  for (const auto& c : cases) {
    form.VertBar()->SetPosition(0);
    QApplication::processEvents();
    TPaintWatcher watcher;
    form.installEventFilter(&watcher);
    form.VertBar()->SetPosition(c.Move);
    QApplication::processEvents();
    form.removeEventFilter(&watcher);
    ASSERT_EQ(FDoc->View().ScrollOrigin().Y, c.Move);
    int64_t painted = 0;
    for (const QRect& r : watcher.Painted.intersected(text)) painted += int64_t(r.width()) * r.height();
    const int64_t whole = int64_t(text.width()) * text.height();
    if (c.WholeArea) EXPECT_EQ(painted, whole) << c.Move;
    else EXPECT_LE(painted, int64_t(text.width()) * c.Move + 2 * 4 * 40) << c.Move;
  }
}

// A progress message or a box shown in the middle of an edit makes Qt paint the whole window at
// once, while the edit's lines and table boxes may point at text it has just freed: the document
// is not painted then, and the region is painted once the edit is over.
TEST_F(TDocFormTest, APaintInTheMiddleOfAnEditWaitsForTheEditToEnd) {
  TDocForm& form = Open();
  QApplication::processEvents();
  const TRect area = form.GetTextAreaRect();
  const QRect text(area.Left, area.Top, area.Width(), area.Height());

  FDoc->SetState(EditState::PaintingDeferred, true);
  FDoc->SetState(WindowPaintState::WindowPainted, false);
  form.repaint(text);
  EXPECT_FALSE(FDoc->HasState(WindowPaintState::WindowPainted)) << "the document was painted mid-edit";
  EXPECT_TRUE(FDoc->HasState(EditState::RulerPaintRequested)) << "the rulers are refreshed after the edit";
  FDoc->SetState(EditState::RulerPaintRequested, false);

  FDoc->SetState(EditState::PaintingDeferred, false);
  TPaintWatcher watcher;
  form.installEventFilter(&watcher);
  // The deferred update is posted from a zero timer, and its paint from that update.
  for (int32_t i = 0; i < 3; ++i) QApplication::processEvents();
  form.removeEventFilter(&watcher);
  EXPECT_TRUE(FDoc->HasState(WindowPaintState::WindowPainted));
  EXPECT_TRUE(watcher.Painted.contains(text.center()));
}

// A typed character repaints the lines around it and nothing else of the text area, and what
// the screen then shows is what painting the whole window again shows.
TEST_F(TDocFormTest, TypingRepaintsOnlyItsLinesAndTheScreenMatchesAWholeRepaint) {
  std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}\\fs24 ";
  for (int i = 0; i < 40; ++i) rtf += "\\pard Paragraph " + std::to_string(i) + " of plain text.\\par ";
  TDocForm& form = OpenRtf(rtf + "}");
  FDoc->SetCaretAt(10, 4, 0, 0);
  form.activateWindow();
  form.setFocus();
  QApplication::processEvents();
  ASSERT_FALSE(FDoc->Par(10).Lines().empty());
  const int32_t lineHeight = FDoc->Par(10).Lines().front()->GetPixelHeight();
  const int32_t caretY = form.CaretPoint().Y;

  TPaintWatcher watcher;
  form.installEventFilter(&watcher);
  QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
  QApplication::sendEvent(&form, &press);
  QApplication::processEvents();
  form.removeEventFilter(&watcher);
  ASSERT_EQ(FDoc->Par(10).Length(), int32_t(std::string("Paragraph 10 of plain text.").size()) + 2);

  const TRect area = form.GetTextAreaRect();
  const QRect text(area.Left, area.Top, area.Width(), area.Height());
  const QRect painted = watcher.Painted.intersected(text).boundingRect();
  ASSERT_FALSE(painted.isEmpty());
  // The typed line and one line on either side.
  EXPECT_GE(painted.top(), caretY - 2 * lineHeight) << painted.top() << " " << caretY << " " << lineHeight;
  EXPECT_LE(painted.bottom(), caretY + 3 * lineHeight) << painted.bottom() << " " << caretY << " " << lineHeight;

  QScreen* screen = form.screen();
  const QImage typed = screen->grabWindow(form.winId()).toImage().copy(text);
  form.update();
  QApplication::processEvents();
  const QImage whole = screen->grabWindow(form.winId()).toImage().copy(text);
  ASSERT_EQ(typed.size(), whole.size());
  // The blinking caret may have changed its phase in between.
  const QRect caret(form.CaretPoint().X - area.Left - 4, form.CaretPoint().Y - area.Top - 2, 10, lineHeight + 6);
  int32_t differing = 0;
  for (int32_t y = 0; y < typed.height(); ++y)
    for (int32_t x = 0; x < typed.width(); ++x)
      if (!caret.contains(x, y) && typed.pixel(x, y) != whole.pixel(x, y)) ++differing;
  EXPECT_EQ(differing, 0);
}

// A chapter with two parts, each of sixty paragraphs of body text.
std::string OutlinedRtf() {
  std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}"
                    "{\\stylesheet{\\s0 Normal;}{\\s1 heading 1;}{\\s2 heading 2;}}";
  rtf += "\\pard\\s1 Chapter One\\par";
  for (const char* part : {"Part A", "Part B"}) {
    rtf += std::string("\\pard\\s2 ") + part + "\\par";
    for (int i = 0; i < 60; ++i) rtf += "\\pard\\s0 Some body text that fills the page line after line.\\par";
  }
  return rtf + "}";
}

TEST_F(TDocFormTest, DraggingTheThumbShowsThePageAndItsHeadings) {
  TDocForm& form = OpenRtf(OutlinedRtf());
  PaginateAll(*FDoc);
  FDoc->ArrangePages();
  ASSERT_GE(FDoc->PageCount(), 3);
  TScrollBarEx& bar = *form.VertBar();
  bar.SetPosition(0);
  form.VertThumbTrack();
  ASSERT_NE(form.PageHintWindow(), nullptr);
  EXPECT_EQ(form.PageHintWindow()->text().toStdString(), "Page 1\nChapter One\n       Part A");
  // Part B starts on the second page: the first heading on it, under its chapter.
  bar.SetPosition(FDoc->PageArrangement()->PageRects[1].Top);
  form.VertThumbTrack();
  EXPECT_EQ(form.PageHintWindow()->text().toStdString(), "Page 2\nChapter One\n       Part B");
  // The last page holds no heading: the nearest one before it.
  const TRect last = FDoc->PageArrangement()->PageRects.back();
  bar.SetPosition(last.Top);
  form.VertThumbTrack();
  EXPECT_EQ(form.PageHintWindow()->text().toStdString(),
            "Page " + std::to_string(FDoc->PageCount()) + "\nChapter One\n       Part B");
  form.VertThumbTrackEnd();
  EXPECT_EQ(form.PageHintWindow(), nullptr);
  EXPECT_EQ(form.Flags() & DocFormFlag::PageHintShown, 0u);
}

TEST_F(TDocFormTest, AOnePageDocumentShowsNoPageHint) {
  TDocForm& form = OpenRtf("{\\rtf1\\ansi Hello\\par}");
  PaginateAll(*FDoc);
  ASSERT_EQ(FDoc->PageCount(), 1);
  form.VertThumbTrack();
  EXPECT_EQ(form.PageHintWindow(), nullptr);
}

TEST_F(TDocFormTest, HitTestsAPointOfTheWindow) {
  TDocForm& form = Open();
  const TRect area = form.GetTextAreaRect();
  THitTestInfo info;
  // Well left of the first page: beside it in Print Layout, no position.
  EXPECT_FALSE(form.HitTest(area.Left + 2, area.Top + 200, info, 0));
  EXPECT_EQ(info.Pos.Par, NoHitPar);
  // The page's top margin just above the page: the gap.
  const TRect page = FDoc->PageArrangement()->PageRects[0];
  const TPoint gap = form.DocToWindow({page.Left + 100, page.Top - 3});
  form.HitTest(gap.X, gap.Y, info, 0);
  EXPECT_TRUE(info.InPageGap);
  // In keyboard mode the caret answers whatever the point.
  form.SetFlag(DocFormFlag::HitTestAtCaret, true);
  form.HitTest(-500, -500, info, 0);
  form.SetFlag(DocFormFlag::HitTestAtCaret, false);
  EXPECT_EQ(info.Pos.Par, FDoc->Caret().Par);
  EXPECT_EQ(info.Pos.Offset, FDoc->Caret().Offset);
  EXPECT_TRUE(info.InLineHeight);
}

TEST_F(TDocFormTest, ThePreviewerLoadsPaintsAndLeavesNothingBehindOnFailure) {
  // The load reports the missing file in a box, which answers at once here.
  TSuppressMessages quiet;
  TDocPreviewer previewer;
  EXPECT_FALSE(previewer.OpenFile(TestDataDir() / "rtf" / "no-such-file.rtf", 7));
  EXPECT_FALSE(previewer.Loaded());

  ASSERT_TRUE(previewer.OpenFile(TestDataDir() / "rtf" / "kitchen-sink.rtf", 7));
  ASSERT_TRUE(previewer.OpenFile(TestDataDir() / "rtf" / "nested-table.rtf", 0));
  EXPECT_NE(previewer.Document(), nullptr);

  TBitmap32 bitmap;
  previewer.PaintToBitmap(bitmap, false);
  TDoc& doc = *previewer.Document();
  const TPageParams& params = doc.Section(0).PageParams;
  const QSize screen = QGuiApplication::primaryScreen()->size();
  EXPECT_EQ(bitmap.Width, std::min(params.PageWidthPx + 20, screen.width()));
  EXPECT_EQ(bitmap.Height, std::min(params.PageHeightPx + 20, screen.height()));
  int32_t inked = 0;
  for (int32_t y = 0; y < bitmap.Height; ++y)
    for (int32_t x = 0; x < bitmap.Width; ++x)
      if ((bitmap.Pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) ++inked;
  EXPECT_GT(inked, 100);

  // A failed open closes what was loaded before.
  EXPECT_FALSE(previewer.OpenFile(TestDataDir() / "rtf" / "no-such-file.rtf", 7));
  EXPECT_FALSE(previewer.Loaded());
}

// Fitted into a narrow bitmap the page's text takes the bitmap's width.
TEST_F(TDocFormTest, ThePreviewerFitsTheTextWidthIntoTheBitmap) {
  TDocPreviewer previewer;
  ASSERT_TRUE(previewer.OpenFile(TestDataDir() / "rtf" / "kitchen-sink.rtf", 7));
  TBitmap32 bitmap = TBitmap32::Make(300, 200);
  previewer.PaintToBitmap(bitmap, true);
  const TDocView& view = previewer.Document()->View();
  EXPECT_EQ(view.ZoomMode(), ZoomModes::TextWidth);
  const int32_t textWidth = view.TwipsToPixelsX(view.PageMetrics().MaxTextWidth);
  EXPECT_LE(textWidth, 300);
  EXPECT_GE(textWidth, 300 - 60) << "zoom " << view.Zoom();
  EXPECT_EQ(bitmap.Width, 300) << "a fitted preview keeps the caller's bitmap";
}

// Middle-button panning marks the point it pulls from until the button is let go.
TEST_F(TDocFormTest, PanningWithTheMiddleButtonMarksWhereItBegan) {
  TDocForm& form = Open();
  QApplication::processEvents();
  const TRect area = form.GetTextAreaRect();
  const QPoint at(area.Left + area.Width() / 2, area.Top + area.Height() / 2);
  const QRect square(at.x() - 16, at.y() - 16, 32, 32);
  const auto changedPixels = [&](const QImage& a, const QImage& b) {
    int32_t changed = 0;
    for (int32_t y = square.top(); y <= square.bottom(); ++y)
      for (int32_t x = square.left(); x <= square.right(); ++x)
        if (a.pixel(x, y) != b.pixel(x, y)) ++changed;
    return changed;
  };
  const auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(at), form.mapToGlobal(QPointF(at)), Qt::MiddleButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(&form, &event);
  };
  const QImage before = form.grab().toImage();
  send(QEvent::MouseButtonPress, Qt::MiddleButton);
  const QImage during = form.grab().toImage();
  EXPECT_GT(changedPixels(before, during), 40) << "the mark shows at the press point";
  send(QEvent::MouseButtonRelease, Qt::NoButton);
  const QImage after = form.grab().toImage();
  EXPECT_EQ(changedPixels(before, after), 0) << "and goes with the release";
}

TEST_F(TDocFormTest, TheIconIsTheFileTypesDrawnOpaqueOnTheWindowColourAndTheFrameShowsIt) {
  TDocForm& form = Open();
  QMdiArea area;
  QMdiSubWindow* frame = area.addSubWindow(&form);
  frame->setWindowIcon(QIcon());
  form.UpdateIcon();
  const QImage icon = form.windowIcon().pixmap(16, 16).toImage();
  ASSERT_FALSE(icon.isNull());
  for (const QPoint corner : {QPoint(0, 0), QPoint(15, 0), QPoint(0, 15), QPoint(15, 15)})
    EXPECT_EQ(qAlpha(icon.pixel(corner)), 255) << corner.x() << "," << corner.y();
  EXPECT_FALSE(frame->windowIcon().isNull());
  // Another window colour gives another picture.
  const qint64 before = form.windowIcon().cacheKey();
  QPalette palette = form.palette();
  palette.setColor(QPalette::Window, Qt::darkCyan);
  form.setPalette(palette);
  EXPECT_NE(form.windowIcon().cacheKey(), before);
  EXPECT_EQ(form.windowIcon().pixmap(16, 16).toImage().pixelColor(0, 0), QColor(Qt::darkCyan));
  area.removeSubWindow(&form);
}

TEST_F(TDocFormTest, ActivatingAWindowClearsTheStatusUnlessKeptAndNewDocumentsTakeItsView) {
  TDocForm& form = Open();
  int32_t cleared = 0;
  DocFormEnvironment().ClearStatusMessage = [&] { ++cleared; };
  const int8_t kept = Options().NewDoc.ViewMode;
  FDoc->View().InitViewMode(ViewModes::Draft);
  form.Activated(nullptr);
  EXPECT_EQ(cleared, 1);
  EXPECT_EQ(Options().NewDoc.ViewMode, ViewModes::Draft);
  // A document that keeps its status message keeps it on activation.
  FDoc->SetState(EditState::KeepStatusMessage, true);
  FDoc->View().InitViewMode(ViewModes::PrintLayout);
  form.Activated(nullptr);
  EXPECT_EQ(cleared, 1);
  EXPECT_EQ(Options().NewDoc.ViewMode, ViewModes::PrintLayout);
  FDoc->SetState(EditState::KeepStatusMessage, false);
  Options().NewDoc.ViewMode = kept;
  DocFormEnvironment().ClearStatusMessage = nullptr;
}

// The browse buttons of the vertical bar name their commands as hints; the other parts have none.
TEST_F(TDocFormTest, TheBrowseButtonsHintAtTheirCommands) {
  struct TNoCommands final : ICommandHandlers, ICommandEnabling {
    void Execute(TCommandBlock, int32_t) override {}
    void ExecuteWithParam(TCommandBlock, int32_t, const std::any&) override {}
    bool IsEnabled(int32_t) override { return true; }
    std::string DisabledReason() override { return {}; }
  } commands;
  ASSERT_FALSE(CommandManagerExists());
  SetResourceFolder(CompiledResourceDir());  // the command names
  TCommandManagerServices services;
  services.Handlers = &commands;
  services.Enabling = &commands;
  CreateCommandManager(services);
  TDocForm& form = OpenSpotlightLines();
  const TScrollBarParts& bar = form.VertBar()->Bar();
  const auto centre = [&](uint8_t part) {
    const TSbRect& r = bar.PartRect(part);
    return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  };
  ASSERT_TRUE(bar.Shows(SbPart::Button5));
  const uint8_t browse = Options().Internal.NavObjType;
  Options().Internal.NavObjType = 4;  // pages
  const QString previous = form.ScrollBarHintAt(centre(SbPart::Button4));
  const QString choose = form.ScrollBarHintAt(centre(SbPart::Button5));
  const QString next = form.ScrollBarHintAt(centre(SbPart::Button6));
  const QString thumb = form.ScrollBarHintAt(centre(SbPart::FirstArrow));
  Options().Internal.NavObjType = browse;
  FreeCommandManager();
  SetResourceFolder({});
  EXPECT_FALSE(previous.isEmpty());
  EXPECT_FALSE(choose.isEmpty());
  EXPECT_FALSE(next.isEmpty());
  EXPECT_NE(previous, next);
  EXPECT_TRUE(thumb.isEmpty());
}

}  // namespace
}  // namespace tessarin::test
