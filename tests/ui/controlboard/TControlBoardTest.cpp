/*
 * Drives the control board through its host: when it shows, on which side, which page is current,
 * and what it asks of the application. The fixture's hooks read plain members such as Active and
 * Tool and record focus requests, commands and docking. A test therefore sets a member or an
 * option, calls Host->Refresh() and reads the records. Only three pages get a class, which makes
 * other pages, such as Lists, unavailable.
 */
#include "ui/controlboard/TControlBoard.h"

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>

#include <set>

#include "document/editing/EditTestHelpers.h"
#include "document/model/THighlighting.h"
#include "foundation/TOptions.h"
#include "ui/controlboard/ControlBoardHost.h"
#include "ui/controlboard/ControlBoardPages.h"
#include "ui/toolbars/BarButton.h"
#include "ui/toolbars/CommandBar.h"

namespace tessarin::test {
namespace {

class ControlBoardTest : public TEditFixture {
protected:
  void SetUp() override {
    TEditFixture::SetUp();
    Document = Doc("text\n");
    Window.resize(900, 600);
    Row = new QHBoxLayout(&Window);
    Row->addWidget(new QLabel("documents"), 1);
    TControlBoardHostHooks hooks;
    // The hooks read the members when called, so a test changes the active document or the mouse
    // tool by assigning to Active or Tool.
    hooks.Board.ActiveDoc = [this] { return Active; };
    hooks.Board.FocusDocument = [this] { ++Focused; };
    hooks.Board.ExecuteCommand = [this](int32_t command) { Commands.push_back(command); };
    hooks.Board.MouseTool = [this] { return Tool; };
    // The board is taken out of the row before it is put back, so a change of side does not leave
    // it in two places. Align 4 appends it after the documents; other values put it at index 0,
    // before them.
    hooks.Place = [this](QWidget* board, int32_t align) {
      if (!board) return;
      Row->removeWidget(board);
      if (align == 4) Row->addWidget(board);
      else Row->insertWidget(0, board);
      Docked = align;
    };
    Host = std::make_unique<TControlBoardHost>(Window, std::move(hooks));
    for (const int32_t page : {BoardPage::Headings, BoardPage::Styles, BoardPage::FormatPalette}) {
      TBoardPageClass pageClass;
      // The page number is captured by value because the callbacks outlive this turn of the loop.
      // Created and Refreshed then tell which page was made or refreshed.
      pageClass.Create = [this, page](QWidget* panel) {
        Created.insert(page);
        return new QLabel(QString::number(page), panel);
      };
      pageClass.Refresh = [this, page](QWidget&, TDoc*) { Refreshed.push_back(page); };
      Host->SetPageClass(page, std::move(pageClass));
    }
    Active = Document.get();
    Window.show();
  }
  void TearDown() override {
    // The host goes while the window, the document and the records its hooks refer to still exist.
    Host.reset();
    TEditFixture::TearDown();
  }

  // Each call also refreshes the host, so a test that counts refreshes must fetch the board once
  // and keep the reference.
  TControlBoard& Board() {
    Host->Refresh();
    EXPECT_NE(Host->Board(), nullptr);
    return *Host->Board();
  }
  std::vector<TCommandBarButton*> SelectorButtons() {
    std::vector<TCommandBarButton*> buttons;
    // The cast gives null for an item that is not a command button, and such items are skipped.
    // Indexes into the result therefore count buttons only.
    for (const auto& item : Board().Selector().Items())
      if (auto* button = qobject_cast<TCommandBarButton*>(item.data())) buttons.push_back(button);
    return buttons;
  }

  std::unique_ptr<TDoc> Document;
  TDoc* Active = nullptr;
  QWidget Window;
  QHBoxLayout* Row = nullptr;
  std::unique_ptr<TControlBoardHost> Host;
  std::set<int32_t> Created;
  std::vector<int32_t> Refreshed;
  std::vector<int32_t> Commands;
  int32_t Focused = 0;
  int32_t Tool = 0;
  int32_t Docked = 0;
};

TEST_F(ControlBoardTest, ShowsBesideADocumentAndHidesWithoutOne) {
  TControlBoard& board = Board();
  EXPECT_TRUE(Host->BoardShown());
  EXPECT_EQ(Docked, 3);
  EXPECT_EQ(board.width(), board.MinWidth());
  EXPECT_EQ(board.VisiblePanel(), BoardPage::Headings);
  EXPECT_EQ(Created, std::set<int32_t>{BoardPage::Headings}) << "pages are made when first current";
  Active = nullptr;
  Host->Refresh();
  EXPECT_FALSE(Host->BoardShown());
  Active = Document.get();
  Options().View.ControlBoard = false;
  Host->Refresh();
  EXPECT_FALSE(Host->BoardShown());
  Options().View.ControlBoard = true;
  // Both options change before a single Refresh, so the hidden board has to come back already on
  // its new side.
  Options().View.ControlBoardAlign = 4;
  Host->Refresh();
  EXPECT_TRUE(Host->BoardShown());
  EXPECT_EQ(Docked, 4);
}

TEST_F(ControlBoardTest, SelectorOffersTheShownPagesThisVersionHas) {
  // The option is a bit mask indexed by page number. With the Styles bit set, the three registered
  // pages leave two buttons, Headings and FormatPalette.
  Options().View.DisabledControlBoardTabs = 1u << BoardPage::Styles;
  std::vector<int32_t> tags;
  for (TCommandBarButton* button : SelectorButtons()) tags.push_back(button->Tag);
  EXPECT_EQ(tags, (std::vector<int32_t>{150230, 150238}));
  EXPECT_EQ(SelectorButtons()[0]->State, 1) << "the current page's button is checked";
  EXPECT_EQ(SelectorButtons()[1]->State, 0);
}

TEST_F(ControlBoardTest, ShowingAPageSwitchesTheBoardOnFirst) {
  Options().View.ControlBoard = false;
  Host->Refresh();
  ASSERT_FALSE(Host->BoardShown());
  // Styles is not the page the board starts on, so this call has to switch the option on and also
  // select the page.
  Host->ShowBoardPage(BoardPage::Styles);
  EXPECT_TRUE(Options().View.ControlBoard);
  ASSERT_TRUE(Host->BoardShown());
  EXPECT_EQ(Host->Board()->VisiblePanel(), BoardPage::Styles);
  Host->ShowBoardPage(BoardPage::Headings);
  EXPECT_TRUE(Options().View.ControlBoard) << "a board that shows stays on";
  EXPECT_EQ(Host->Board()->VisiblePanel(), BoardPage::Headings);
}

TEST_F(ControlBoardTest, ShowingTheVisiblePageDoesNothing) {
  TControlBoard& board = Board();
  board.ShowPage(BoardPage::Styles);
  // Taken after the first switch, so the comparison measures the repeated call alone.
  const int32_t refreshes = board.RefreshCount();
  board.ShowPage(BoardPage::Styles);
  EXPECT_EQ(board.RefreshCount(), refreshes);
  EXPECT_EQ(Options().View.ControlBoardTab, BoardPage::Styles);
  board.ShowPage(BoardPage::Lists);  // not in this version
  EXPECT_EQ(board.VisiblePanel(), BoardPage::Styles);
}

// The highlight that hovering a row of the page left showing goes with the page.
TEST_F(ControlBoardTest, ShowingAnotherPageEndsTheTemporaryHighlight) {
  class TQuietHighlightServices final : public IHighlightServices {
  public:
    // Installs itself for its own lifetime: the destructor takes the services away when the test's
    // scope ends, even after a failed ASSERT.
    TQuietHighlightServices() { SetHighlightServices(this); }
    ~TQuietHighlightServices() override { SetHighlightServices(nullptr); }
    int32_t TickCount() override { return 0; }
    bool SpecialSymbolsShown() override { return false; }
    void RunSpecialSymbolsCommand(TDoc&) override {}
    void ScrollTo(TDoc&, TPoint) override {}
    void ShowMoreSelections(TDoc&) override {}
  } services;
  TControlBoard& board = Board();
  board.ShowPage(BoardPage::Styles);
  TDocRange range;
  MakeDocRange(0, 1, 0, 3, range);
  Document->Highlighting().BeginTemporaryHighlight(nullptr, range, false);
  // Without a running highlight here, the zero after the page switch would prove nothing.
  ASSERT_NE(Document->Highlighting().Step(), 0);
  board.ShowPage(BoardPage::Headings);
  EXPECT_EQ(Document->Highlighting().Step(), 0);
}

TEST_F(ControlBoardTest, LeavingThePaletteEndsTheFormatPicker) {
  TControlBoard& board = Board();
  // The tool stays 6 throughout because the hook only records commands. Moving to the palette
  // sends nothing, and moving on to Styles sends 700 exactly once.
  Tool = 6;
  board.ShowPage(BoardPage::FormatPalette);
  EXPECT_TRUE(Commands.empty()) << "the palette page keeps the picker";
  board.ShowPage(BoardPage::Styles);
  EXPECT_EQ(Commands, std::vector<int32_t>{700});
}

TEST_F(ControlBoardTest, SelectorClickShowsThePageAndReturnsTheFocus) {
  // No page is disabled here, so button 1 is Styles. The handler is called directly with its own
  // button as the argument.
  SelectorButtons()[1]->OnClick(*SelectorButtons()[1]);
  EXPECT_EQ(Board().VisiblePanel(), BoardPage::Styles);
  EXPECT_EQ(Focused, 1);
  ASSERT_FALSE(Board().PageBar().Items().empty());
  EXPECT_EQ(qobject_cast<TCommandBarButton*>(Board().PageBar().Items()[0].data())->Tag, 9600);
}

TEST_F(ControlBoardTest, DeleteOnTheBoardGoesToTheDocument) {
  TControlBoard& board = Board();
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
  QApplication::sendEvent(&board, &press);
  EXPECT_EQ(Focused, 1);
}

TEST_F(ControlBoardTest, PanelCommandsHideAndShowPages) {
  TControlBoard& board = Board();
  EXPECT_TRUE(Host->Runs(6470 + BoardPage::Styles));
  EXPECT_FALSE(Host->Runs(6470 + BoardPage::Lists)) << "a page this version lacks";
  board.ShowPage(BoardPage::Styles);
  // Hiding the current page makes the board fall back to Headings. The same command again brings
  // Styles back and makes it current, not merely available.
  Host->Execute(6470 + BoardPage::Styles);
  EXPECT_EQ(board.VisiblePanel(), BoardPage::Headings);
  EXPECT_EQ(SelectorButtons().size(), 2u);
  Host->Execute(6470 + BoardPage::Styles);
  EXPECT_EQ(board.VisiblePanel(), BoardPage::Styles);
  EXPECT_EQ(SelectorButtons().size(), 3u);
  // All three pages are showing, so these toggles would hide every one. The board refuses to end
  // up empty and settles on Headings.
  for (const int32_t page : {BoardPage::Headings, BoardPage::Styles, BoardPage::FormatPalette})
    Host->Execute(6470 + page);
  EXPECT_TRUE(Host->BoardShown()) << "the board keeps a page it can show";
  EXPECT_EQ(board.VisiblePanel(), BoardPage::Headings);
}

TEST_F(ControlBoardTest, TogglingTheBoardOffReturnsToTheDocumentAndEndsThePicker) {
  // Called for its refresh alone: the board has to be showing before 6500 can toggle it off.
  Board();
  Tool = 6;
  Host->Execute(6500);
  EXPECT_FALSE(Host->BoardShown());
  EXPECT_EQ(Focused, 1);
  EXPECT_EQ(Commands, std::vector<int32_t>{700});
  Host->Execute(6500);
  EXPECT_TRUE(Host->BoardShown());
}

}  // namespace
}  // namespace tessarin::test
