// The view commands and full screen on the program's own main window and document windows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>

#include "app/MainWindowFixture.h"
#include "document/layout/BoxPaint.h"
#include "document/layout/Caret.h"
#include "document/layout/Pagination.h"
#include "document/layout/TBox.h"
#include "document/layout/TLine.h"
#include "document/layout/ViewMetrics.h"
#include "document/model/ILayoutUpdate.h"
#include "document/model/TDocView.h"
#include "document/model/TDocSelection.h"
#include "document/model/THighlighting.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "foundation/TOptions.h"
#include "ui/commands/CommandNumbers.h"
#include "ui/commands/ParameterCommands.h"
#include "ui/commands/TCommandManager.h"
#include "ui/docwindow/DocWindowServices.h"
#include "ui/docwindow/TDocForm.h"
#include "ui/dialogs/customize/CustomizeToolbarsForm.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/toolbars/CommandBar.h"
#include "ui/toolbars/CommandBarBand.h"
#include "ui/toolbars/ToolbarCustomizing.h"

namespace tessarin::test {
namespace {

class ProgramViewTest : public TMainWindowTest {
protected:
  static QMdiSubWindow* FrameOf(TDoc& doc) { return qobject_cast<QMdiSubWindow*>(DocFormOf(doc)->parentWidget()); }
  static void Settle() {
    for (int32_t n = 0; n < 5; ++n) QCoreApplication::processEvents();
  }
  // A document of several pages, one page break after each paragraph.
  std::filesystem::path Pages(const std::string& name, int32_t count) {
    std::string text = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}";
    for (int32_t n = 0; n < count; ++n) text += "\\pard\\f0 Page " + std::to_string(n + 1) + "\\par\\page";
    text += "\\pard\\f0 End\\par}";
    const std::filesystem::path file = Scratch.Path() / name;
    WriteText(file, text);
    return file;
  }
};

// Full screen maximises the active document window; leaving it gives every window the place and
// state it had, and the main window its frame.
TEST_F(ProgramViewTest, LeavingFullScreenGivesEachDocumentWindowItsPlaceBack) {
  TDoc& first = Open(Document("first.rtf", "One"));
  TDoc& second = Open(Document("second.rtf", "Two"));
  QMdiSubWindow* frames[2] = {FrameOf(first), FrameOf(second)};
  const QRect places[2] = {QRect(0, 0, 300, 200), QRect(40, 30, 320, 210)};
  for (int32_t n = 0; n < 2; ++n) {
    frames[n]->showNormal();
    frames[n]->setGeometry(places[n]);
  }
  Form->DocArea()->setActiveSubWindow(frames[1]);
  Settle();
  CommandManager().Execute(7000);
  Settle();
  ASSERT_TRUE(Form->FullScreen());
  EXPECT_TRUE(frames[1]->isMaximized()) << "the active document fills the screen";
  CommandManager().Execute(7000);
  Settle();
  EXPECT_FALSE(Form->FullScreen());
  EXPECT_FALSE(Form->windowFlags() & Qt::FramelessWindowHint);
  for (int32_t n = 0; n < 2; ++n) {
    EXPECT_FALSE(frames[n]->isMaximized()) << n;
    EXPECT_EQ(frames[n]->geometry(), places[n]) << n;
  }
}

// The format picker belongs to the Control Board, which full screen hides unless it is kept.
TEST_F(ProgramViewTest, FullScreenWithoutTheControlBoardEndsThePickFormatTool) {
  Open(Document("one.rtf", "One"));
  const struct {
    uint8_t keeps;
    int32_t tool;
  } cases[] = {{0, 0}, {0x10, 6}};
  for (const auto& c : cases) {
    Options().View.FS_GUI = c.keeps;
    Form->SetMouseTool(6);
    CommandManager().Execute(7000);
    Settle();
    EXPECT_EQ(Form->MouseTool(), c.tool) << "FS_GUI " << int(c.keeps);
    CommandManager().Execute(7000);
    Settle();
  }
}

// The magnifier zooms in at a left click and out at a right click, keeping the clicked place
// under the mouse.
TEST_F(ProgramViewTest, TheMagnifierZoomsAroundTheClickedPlace) {
  TDoc& doc = Open(Document("one.rtf", "One"));
  TDocForm& form = *DocFormOf(doc);
  doc.View().SetZoomState({100, ZoomModes::Percent});
  doc.View().SetZoom(doc.ViewHost(), 100);
  Settle();
  Form->SetMouseTool(3);
  const TRect area = form.GetTextAreaRect();
  const QPoint at(area.Left + area.Width() / 3, area.Top + area.Height() / 3);
  // The clicked place relative to the first page, which is where the zoom keeps it.
  const auto onPage = [&] {
    const TPoint point = form.WindowToDoc({at.x(), at.y()});
    const TRect page = doc.ViewHost().PageRect(0);
    return TPoint{point.X - page.Left, point.Y - page.Top};
  };
  const TPoint before = onPage();
  const auto click = [&](Qt::MouseButton button, Qt::KeyboardModifiers keys) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), form.mapToGlobal(QPointF(at)), button, button, keys);
    QApplication::sendEvent(&form, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), form.mapToGlobal(QPointF(at)), button, Qt::NoButton, keys);
    QApplication::sendEvent(&form, &release);
    Settle();
  };
  click(Qt::LeftButton, Qt::NoModifier);
  EXPECT_EQ(doc.View().Zoom(), 125);
  const TPoint after = onPage();
  EXPECT_NEAR(after.X, before.X * 5 / 4, 3) << "the clicked place stays under the mouse";
  EXPECT_NEAR(after.Y, before.Y * 5 / 4, 3);
  click(Qt::LeftButton, Qt::ControlModifier);
  EXPECT_EQ(doc.View().Zoom(), 135);
  click(Qt::RightButton, Qt::NoModifier);
  EXPECT_EQ(doc.View().Zoom(), 110);
  Form->SetMouseTool(0);
}

// Index entries are located on the pages of the page layout: a draft lays the document out as
// pages for the run and comes back to itself, and the document stays open.
TEST_F(ProgramViewTest, AnIndexBuiltInADraftKeepsTheDocumentAndItsView) {
  const struct {
    int32_t Command;
    uint8_t Mode;
  } cases[] = {{8100, ViewModes::Draft}, {8102, ViewModes::DraftWrapped}};
  int32_t opened = 0;
  for (const auto& c : cases) {
    const std::string name = "index" + std::to_string(c.Mode) + ".rtf";
    TDoc& doc = Open(Document(name, "Word{\\field{\\*\\fldinst {XE \"Word\"}}{\\fldrslt }} more\\par End"));
    CommandManager().Execute(c.Command);
    Settle();
    ASSERT_EQ(doc.View().ViewMode(), c.Mode);
    const int32_t pars = doc.StoryCount(Story::Main);
    std::u16string instruction = u"INDEX \\e \"\t\"";
    ASSERT_NO_THROW(doc.PerformOperation(otBuildIndex, {&instruction})) << name;
    Settle();
    EXPECT_EQ(doc.View().ViewMode(), c.Mode) << name;
    EXPECT_GT(doc.StoryCount(Story::Main), pars) << name << ": the index is in the text";
    EXPECT_EQ(DocDispatcher().DocCount(), ++opened) << name;
  }
}

// The lines of the main text as the window draws them: per line its text's left position, its
// top, height and character count, and the width of a list label in front of it.
std::vector<std::string> DrawnLines(TDoc& doc) {
  std::vector<std::string> lines;
  for (int32_t p = doc.StoryFirstPar(Story::Main); p <= doc.StoryLastPar(Story::Main); ++p) {
    TDocPos end{p, doc.Par(p).Length() - 1};
    doc.LocatePosition(end, false);
    const TPar& par = doc.Par(p);
    for (const TLine* line : par.Lines()) {
      std::string text = std::to_string(p) + ": x" + std::to_string(line->Position(0)) + " y" + std::to_string(line->Y) +
                         " h" + std::to_string(line->Height) + " n" + std::to_string(line->CharCount);
      if (line->HasListLabel() && par.Label()->LineCount() > 0) {
        const TLine& label = *par.Label()->Lines().front();
        text += " label" + std::to_string(label.Position(label.CharCount) - label.Position(0));
      }
      lines.push_back(text);
    }
  }
  return lines;
}

// The page layout an index is built on must leave behind the lines a draft makes afresh: a list
// item after the index was drawn with the indent of a paragraph without its bullet.
TEST_F(ProgramViewTest, AfterAnIndexADraftDrawsTheLinesAFreshLayoutMakes) {
  const struct {
    int32_t Command;
    uint8_t Mode;
  } cases[] = {{8100, ViewModes::Draft}, {8102, ViewModes::DraftWrapped}};
  for (const auto& c : cases) {
    const std::string name = "bullets" + std::to_string(c.Mode) + ".rtf";
    TDoc& doc = Open(Document(name, "Word{\\field{\\*\\fldinst {XE \"Word\"}}{\\fldrslt }} more\\par"
                                    "\\pard\\fi-360\\li720{\\*\\pn\\pnlvlblt\\pnf0\\pnindent360{\\pntxtb\\'b7}}First item\\par "
                                    "Second item\\par\\pard End"));
    CommandManager().Execute(c.Command);
    Settle();
    ASSERT_EQ(doc.View().ViewMode(), c.Mode);
    doc.SetCaretAt(1, 0, CaretFlag::CollapseSelection, 0);
    std::u16string instruction = u"INDEX \\e \"\t\"";
    doc.PerformOperation(otBuildIndex, {&instruction});
    Settle();
    const std::vector<std::string> drawn = DrawnLines(doc);
    doc.ReformatAll();
    Settle();
    EXPECT_EQ(drawn, DrawnLines(doc)) << name;
  }
}

// A draft wrapped to the window wraps its lines again at the new zoom, from the status bar's and
// the bars' zoom command alike.
TEST_F(ProgramViewTest, ZoomingAWrappedDraftWrapsItsLinesAgain) {
  std::string words;
  for (int32_t n = 0; n < 60; ++n) words += "word" + std::to_string(n) + " ";
  TDoc& doc = Open(Document("long.rtf", words));
  CommandManager().Execute(8102);
  Settle();
  ASSERT_EQ(doc.View().ViewMode(), ViewModes::DraftWrapped);
  CommandManager().ExecuteWithParam(Cmd::Zoom, TZoomParam{100, ZoomModes::Percent});
  Settle();
  TDocPos end{0, doc.Par(0).Length() - 1};
  doc.LocatePosition(end, false);
  const int32_t lines = doc.Par(0).LineCount();
  ASSERT_GT(lines, 1);
  CommandManager().ExecuteWithParam(Cmd::Zoom, TZoomParam{200, ZoomModes::Percent});
  Settle();
  EXPECT_EQ(doc.View().Zoom(), 200);
  doc.LocatePosition(end, false);
  EXPECT_GE(doc.Par(0).LineCount(), lines * 3 / 2) << "the same window holds half the text in a line";
}

// A click puts the caret where the mouse is: the column kept over a run of moves up and down is
// forgotten, even when the click lands on the caret's own place.
TEST_F(ProgramViewTest, AClickEndsTheColumnKeptForMovesUpAndDown) {
  TDoc& doc = Open(Document("lines.rtf", "A rather long first line of text\\par Short\\par Another rather long line of text"));
  TDocForm& form = *DocFormOf(doc);
  Settle();
  const auto key = [&](int code) {
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
    QApplication::sendEvent(&form, &press);
    QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier);
    QApplication::sendEvent(&form, &release);
    Settle();
  };
  key(Qt::Key_End);
  key(Qt::Key_Down);
  ASSERT_EQ(doc.Caret().Par, 1);
  ASSERT_EQ(doc.Caret().Offset, 5) << "the short line's end";
  const QPoint at(form.CaretPoint().X, form.CaretPoint().Y + 4);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), form.mapToGlobal(QPointF(at)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&form, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), form.mapToGlobal(QPointF(at)), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&form, &release);
  Settle();
  ASSERT_EQ(doc.Caret().Par, 1);
  ASSERT_EQ(doc.Caret().Offset, 5) << "the click lands on the caret's own place";
  key(Qt::Key_Down);
  EXPECT_EQ(doc.Caret().Par, 2);
  EXPECT_LT(doc.Caret().Offset, 10) << "below the clicked place, not at the far end the keys had kept";
}

// Esc during a selection drag ends the drag and nothing else: full screen stays on while the
// key is held, and only the next keystroke leaves it.
TEST_F(ProgramViewTest, EscDuringAMouseOperationEndsOnlyThatOperation) {
  TDoc& doc = Open(Document("drag.rtf", "A line of text to select by dragging"));
  TDocForm& form = *DocFormOf(doc);
  Settle();
  CommandManager().Execute(7000);
  Settle();
  ASSERT_TRUE(Form->FullScreen());
  form.setFocus();
  const QPoint at(form.CaretPoint().X + 2, form.CaretPoint().Y + 4);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), form.mapToGlobal(QPointF(at)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&form, &press);
  ASSERT_TRUE(form.MouseCaptured());
  const auto esc = [&](QEvent::Type type, bool repeated) {
    QKeyEvent key(type, Qt::Key_Escape, Qt::NoModifier, QString(), repeated);
    QApplication::sendEvent(&form, &key);
    Settle();
  };
  esc(QEvent::KeyPress, false);
  EXPECT_FALSE(form.MouseCaptured());
  EXPECT_TRUE(Form->FullScreen());
  esc(QEvent::KeyPress, true);
  esc(QEvent::KeyPress, true);
  EXPECT_TRUE(Form->FullScreen()) << "the held key's repeats belong to the keystroke that ended the drag";
  esc(QEvent::KeyRelease, false);
  esc(QEvent::KeyPress, false);
  esc(QEvent::KeyRelease, false);
  EXPECT_FALSE(Form->FullScreen());
}

// A band that hides itself floats over the documents: the mouse at the window's top edge calls
// it out without moving the document area, and it goes once the mouse leaves it.
TEST_F(ProgramViewTest, ASelfHidingBandShowsWhileTheMouseCallsItOut) {
  Open(Document("one.rtf", "One"));
  ASSERT_TRUE(CommandManager().IsEnabled(6072)) << CommandManager().GetDisabledReason();
  CommandManager().Execute(6072);
  Settle();
  QWidget* band = Form->CommandBand();
  QWidget* client = Form->centralWidget();
  QCursor::setPos(client->mapToGlobal(QPoint(client->width() / 2, client->height() - 5)));
  Form->RefreshWindowParts();
  EXPECT_FALSE(band->isVisible());
  const QRect area = Form->DocArea()->geometry();
  QCursor::setPos(client->mapToGlobal(QPoint(client->width() / 2, 1)));
  EXPECT_TRUE(Form->UpdateBandAutoHide());
  Form->RefreshWindowParts();
  Settle();
  EXPECT_TRUE(band->isVisible());
  EXPECT_EQ(band->y(), 0);
  EXPECT_EQ(Form->DocArea()->geometry(), area) << "the band floats over the documents";
  QCursor::setPos(client->mapToGlobal(QPoint(client->width() / 2, client->height() - 5)));
  EXPECT_TRUE(Form->UpdateBandAutoHide());
  Form->RefreshWindowParts();
  EXPECT_FALSE(band->isVisible());
  CommandManager().Execute(6071);
  Settle();
  EXPECT_TRUE(band->isVisible()) << "shown toolbars stand above the documents again";
  EXPECT_LT(band->geometry().bottom(), Form->DocArea()->mapTo(client, QPoint(0, 0)).y());
}

// The main window with its toolbars: the toolbar manager comes before the window, as at start-up.
class ProgramToolbarsTest : public TMainWindowTest {
protected:
  void SetUp() override {
    MakeMainWindow();
    Parts->FreeDocDispatcher();
    Parts->FreeMainWindow();
    Parts->CreateToolbarManager();
    Parts->CreateMainWindow();
    Parts->CreateToolbarMenus();
    Parts->CreateDocDispatcher();
    DocDispatcher().SetTemplatesFolder(Scratch.Path() / "Templates" / "");
    Parts->LoadToolbarImages();
    Form = Parts->MainWindow();
    Form->show();
  }
  void TearDown() override {
    Parts->FreeDocDispatcher();
    Parts->FreeMainWindow();
    Parts->FreeToolbarManager();
    TMainWindowTest::TearDown();
  }
  static void Settle() {
    for (int32_t n = 0; n < 5; ++n) QCoreApplication::processEvents();
  }
};

// While the toolbars are customized, the selected toolbar's red end is dragged to a new width
// that the layout keeps; a double click gives it its built-in width back, and Cancel the width
// it had.
TEST_F(ProgramToolbarsTest, DraggingTheRedEndOfTheCustomizedToolbarWidensIt) {
  Open(Document("one.rtf", "One"));
  Form->showMaximized();
  Settle();
  CommandManager().Execute(645);
  Settle();
  TCustomizeToolbarsForm* window = CustomizeToolbarsForm();
  ASSERT_NE(window, nullptr);
  const int32_t toolbar = ToolbarCustomizing().SelectedToolbar;
  auto* band = qobject_cast<TCommandBarBand*>(Form->CommandBand());
  ASSERT_NE(band, nullptr);
  ASSERT_GE(toolbar, 0);
  ASSERT_NE(toolbar, 28);
  TCommandBar* bar = band->Bar(toolbar);
  ASSERT_TRUE(bar && bar->isVisible());
  const int32_t builtIn = bar->width();
  const auto send = [](QWidget& widget, QEvent::Type type, QPoint point, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(point), widget.mapToGlobal(QPointF(point)), Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
  };
  const int32_t edge = bar->SizedAtNearEdge ? 1 : bar->width() - 2;
  const int32_t outwards = bar->SizedAtNearEdge ? -30 : 30;
  send(*bar, QEvent::MouseButtonPress, {edge, 10}, Qt::LeftButton);
  send(*bar, QEvent::MouseMove, {edge + outwards, 10}, Qt::LeftButton);
  send(*bar, QEvent::MouseButtonRelease, {edge + outwards, 10}, Qt::NoButton);
  Settle();
  EXPECT_EQ(band->Bar(toolbar)->width(), builtIn + 30);
  send(*band->Bar(toolbar), QEvent::MouseButtonDblClick, {band->Bar(toolbar)->SizedAtNearEdge ? 1 : builtIn + 28, 10},
       Qt::LeftButton);
  Settle();
  EXPECT_EQ(band->Bar(toolbar)->width(), builtIn) << "back to the built-in width";
  send(*bar, QEvent::MouseButtonPress, {edge, 10}, Qt::LeftButton);
  send(*bar, QEvent::MouseButtonRelease, {edge + outwards, 10}, Qt::NoButton);
  Settle();
  ASSERT_EQ(band->Bar(toolbar)->width(), builtIn + 30);
  window->reject();
  Settle();
  EXPECT_EQ(band->Bar(toolbar)->width(), builtIn) << "Cancel puts the layout back";
}

// Hiding the white space shortens every gap above the page shown: the page at the window's
// bottom stays where the window showed it, and so does it when the white space comes back.
TEST_F(ProgramViewTest, HidingTheWhiteSpaceKeepsTheLastVisiblePageInPlace) {
  TDoc& doc = Open(Pages("pages.rtf", 6));
  LayoutUpdate()->PaginateAll(doc);
  doc.ArrangePages();
  ASSERT_GE(doc.PageCount(), 6);
  const TRect third = GetPageRect(*doc.PageArrangement(), 3);
  doc.View().ScrollVertTo(doc.ViewHost(), third.Top + 20);
  const auto placeOfLastPage = [&doc] {
    const int32_t page = LayoutUpdate()->LastVisiblePage(doc);
    return std::make_pair(page, GetPageRect(*doc.PageArrangement(), page).Top - doc.View().ScrollOrigin().Y);
  };
  const auto before = placeOfLastPage();
  const uint16_t flags = Options().View.Flags;
  for (int32_t round = 0; round < 2; ++round) {
    CommandManager().Execute(8110);
    Settle();
    EXPECT_EQ(Options().View.Flags, round == 0 ? flags ^ 0x08 : flags);
    EXPECT_EQ(placeOfLastPage(), before) << "round " << round;
  }
}

// The document text hides only while a header or footer is edited, and the command's check
// mark follows the document's switch.
TEST_F(ProgramViewTest, TheDocumentTextHidesWhileAHeaderIsEdited) {
  const std::filesystem::path file = Scratch.Path() / "header.rtf";
  WriteText(file, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\header \\pard\\f0 Head\\par}\\pard\\f0 Body\\par}");
  TDoc& doc = Open(file);
  TCommandManager& manager = CommandManager();
  EXPECT_FALSE(manager.IsEnabled(7300));
  manager.Execute(7200);
  ASSERT_NE(doc.EditedHeaderFooter(), nullptr);
  ASSERT_TRUE(manager.IsEnabled(7300)) << manager.GetDisabledReason();
  EXPECT_EQ(manager.GetCheckState(7300), CheckState::Unchecked);
  manager.Execute(7300);
  EXPECT_TRUE(doc.HasState(BoxPaintState::OnlyHeadersFooters));
  EXPECT_EQ(manager.GetCheckState(7300), CheckState::Checked);
  manager.Execute(7300);
  EXPECT_EQ(manager.GetCheckState(7300), CheckState::Unchecked);
}

// The area edited in place is laid out with its pixels, so that its text is painted and the
// caret stands in it, not at the page's edge.
TEST_F(ProgramViewTest, AnEditedHeaderKeepsItsLinesInPlace) {
  const std::filesystem::path file = Scratch.Path() / "head.rtf";
  WriteText(file, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\header \\pard\\f0 Head\\par}\\pard\\f0 Body\\par}");
  TDoc& doc = Open(file);
  Settle();
  ASSERT_NE(LayoutUpdate(), nullptr);
  TField* area = LayoutUpdate()->PageHeaderFooter(doc, 0, false);
  ASSERT_NE(area, nullptr);
  doc.ToggleHeaderFooterMode(area, 0, nullptr);
  ASSERT_EQ(doc.EditedHeaderFooter(), area);
  const TBox* box = doc.Page(0).HeaderArea;
  ASSERT_NE(box, nullptr);
  ASSERT_FALSE(box->Children.empty());
  for (const TBox* child : box->Children) EXPECT_GT(child->PixelRight - child->PixelLeft, 0);
}

// Editing the header of a page out of view scrolls the window to that page's header.
TEST_F(ProgramViewTest, EditingTheHeaderOfAFarPageScrollsItIntoView) {
  const std::filesystem::path file = Scratch.Path() / "far.rtf";
  std::string text = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\header \\pard\\f0 Head\\par}";
  for (int32_t n = 0; n < 8; ++n) text += "\\pard\\f0 Page\\par\\page";
  text += "\\pard\\f0 End\\par}";
  WriteText(file, text);
  TDoc& doc = Open(file);
  Settle();
  // Opening lays out the first pages; the rest come from the idle pagination in its own time.
  PaginateAll(doc);
  const int32_t last = doc.PageCount() - 1;
  ASSERT_GE(last, 8);
  ASSERT_NE(LayoutUpdate(), nullptr);
  TField* area = LayoutUpdate()->PageHeaderFooter(doc, last, false);
  ASSERT_NE(area, nullptr);
  TDocForm& form = *DocFormOf(doc);
  const int32_t originBefore = doc.View().ScrollOrigin().Y;
  doc.ToggleHeaderFooterMode(area, last, nullptr);
  ASSERT_EQ(doc.EditedHeaderFooter(), area);
  EXPECT_GT(doc.View().ScrollOrigin().Y, originBefore);
  const TRect page = doc.PageArrangement()->PageRects[size_t(last)];
  const int32_t top = form.DocToWindow({page.Left, page.Top + doc.Page(last).HeaderArea->PixelTop}).Y;
  EXPECT_GE(top, 0);
  EXPECT_LT(top, form.TextAreaSize().Height);
}

// "Show more selections" brings the rest of a multi-selection into view step by step: the part
// of a range cut off at the window's bottom, then the nearest range below, then back to the top.
TEST_F(ProgramViewTest, ShowingMoreSelectionsMovesOnThroughTheRanges) {
  TDoc& doc = Open(Pages("ranges.rtf", 8));
  Settle();
  PaginateAll(doc);
  ASSERT_GE(doc.PageCount(), 8);
  IHighlightServices* services = HighlightServices();
  ASSERT_NE(services, nullptr);
  const auto select = [&](const std::vector<TDocRange>& ranges) {
    SetSelection(doc, ranges[0].Start.Par, ranges[0].Start.Offset, 0, ranges[0].Finish.Offset, ranges[0].Finish.Par);
    for (size_t i = 1; i < ranges.size(); ++i) {
      doc.Fragment(0).Assign(doc.Selection());
      SetSelection(doc, ranges[i].Start.Par, ranges[i].Start.Offset, SelectFlag::AddToMulti, ranges[i].Finish.Offset,
                   ranges[i].Finish.Par);
    }
  };
  // Inside the paragraph's text, behind the page break that a paragraph after the first starts with.
  const auto range = [](int32_t par) { return TDocRange{{par, 1, 0, 0}, {par, 5, 0, 0}}; };
  // Two ranges, the second pages below the window.
  doc.View().ScrollVertTo(doc.ViewHost(), 0);
  select({range(0), range(6)});
  doc.Caret() = {0, 1, 0, 0};
  ASSERT_FALSE(LayoutUpdate()->IsRangeVisible(doc, range(6)));
  services->ShowMoreSelections(doc);
  Settle();
  EXPECT_TRUE(LayoutUpdate()->IsRangeVisible(doc, range(6)));
  EXPECT_EQ(doc.Caret().Par, 0) << "the caret stays";
  EXPECT_EQ(doc.Caret().Offset, 1);
  // The first range is out of view now, and none lies below: back to it.
  ASSERT_FALSE(LayoutUpdate()->IsRangeVisible(doc, range(0)));
  services->ShowMoreSelections(doc);
  Settle();
  EXPECT_TRUE(LayoutUpdate()->IsRangeVisible(doc, range(0)));

  // One range that runs on below the window: the window moves down by most of its height.
  doc.View().ScrollVertTo(doc.ViewHost(), 0);
  Settle();
  select({TDocRange{{0, 0, 0, 0}, {6, 4, 0, 0}}});
  const int32_t height = DocFormOf(doc)->TextAreaSize().Height;
  services->ShowMoreSelections(doc);
  Settle();
  EXPECT_EQ(doc.View().ScrollOrigin().Y, height * 9 / 10);
}

}  // namespace
}  // namespace tessarin::test
