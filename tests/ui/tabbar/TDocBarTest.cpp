/*
 * Drives the real tab bar widget with hand-made Qt events and checks what it does to the document
 * order, the options and its hooks. The fixture resets the bar options and installs hooks that
 * write to Log, so a test can compare the exact sequence of activations, saves, closes and
 * reorderings. MakeBar builds, sizes, shows and lays out a bar, in that order, for the documents
 * opened before it. Document order is read from the dispatcher and captions from the bar, which
 * exposes any disagreement between the two.
 */
#include "ui/tabbar/TDocBar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

#include "foundation/TOptions.h"
#include "ui/mainwindow/DispatcherFakes.h"

namespace tessarin::test {
namespace {

// Delivers the event synchronously, so its handler has finished when this returns. Both the local
// and the global position are filled in, since a handler may read either.
void Send(QWidget& widget, QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons buttons) {
  QMouseEvent event(type, QPointF(local), QPointF(widget.mapToGlobal(local)), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(&widget, &event);
}

void Click(QWidget& widget) {
  const QPoint middle(widget.width() / 2, widget.height() / 2);
  Send(widget, QEvent::MouseButtonPress, middle, Qt::LeftButton, Qt::LeftButton);
  // In Qt the buttons argument is the state after the event, so a release of the last button
  // reports none held.
  Send(widget, QEvent::MouseButtonRelease, middle, Qt::LeftButton, Qt::NoButton);
}

// Presses on the tab, moves past the drag threshold and releases at a point of the bar.
void DragTab(TDocBarButton& tab, TDocBar& bar, QPoint barPoint) {
  const QPoint start(10, 10);
  Send(tab, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
  // Six pixels are enough to turn the press into a drag; without this step the next move would
  // have to start it as well.
  Send(tab, QEvent::MouseMove, start + QPoint(6, 0), Qt::NoButton, Qt::LeftButton);
  // A pressed widget goes on receiving the mouse in its own coordinates, even far outside itself.
  // For a tab at (322, 3) the bar point (50, -40) becomes (-272, -43).
  const QPoint local = tab.mapFrom(&bar, barPoint);
  Send(tab, QEvent::MouseMove, local, Qt::NoButton, Qt::LeftButton);
  Send(tab, QEvent::MouseButtonRelease, local, Qt::LeftButton, Qt::NoButton);
}

// Qt hands drag events only to the target of a running drag; the test calls the handlers.
class TDropBar : public TDocBar {
public:
  using TDocBar::TDocBar;
  using TDocBar::dragMoveEvent;
  using TDocBar::dropEvent;
};

// Adds a recording set of hooks to the dispatcher fixture. The hooks capture this, so a bar must
// not outlive the fixture; the tests keep theirs as locals.
class TDocBarTest : public TDispatcherTest {
protected:
  void SetUp() override {
    // The base must be set up first, as the options and hooks below build on what it prepares.
    TDispatcherTest::SetUp();
    Options().View.DocBarAlign = DocBarAlign::Bottom;
    Options().View.DocBarRows = 1;
    // Options are global to the process and tests in this class turn these flags on, so they are
    // cleared before each test.
    Options().View.Flags &= ~uint16_t(DocBarFlag::Extensions | DocBarFlag::Sorted);
    Hooks.Activate = [this](TDoc& doc) { Log.push_back("activate " + Name(doc)); };
    Hooks.Save = [this](TDoc& doc) { Log.push_back("save " + Name(doc)); };
    Hooks.Close = [this](TDoc& doc) { Log.push_back("close " + Name(doc)); };
    Hooks.OrderChanged = [this] { Log.push_back("order"); };
  }
  static std::string Name(const TDoc& doc) { return doc.FileName().filename().string(); }

  // ASSERT_TRUE leaves this helper and not the calling test, so after a failed open the test body
  // still runs on with fewer documents.
  void Open(std::initializer_list<const char*> names) {
    for (const char* name : names) ASSERT_TRUE(Dispatcher->OpenDocument(RtfFile(name, "Text"), DetectDocFormat, 0));
  }
  template <typename TBar = TDocBar>
  std::unique_ptr<TBar> MakeBar(int32_t width = 600) {
    // Hooks are passed in here, so a test that needs an extra hook sets it before calling MakeBar.
    auto bar = std::make_unique<TBar>(Hooks);
    bar->Rebuild();
    // The height comes from the bar itself, which Rebuild has set from the row option; only the
    // width is the test's choice.
    bar->resize(width, bar->height());
    // A child widget reports isVisible() as true only while its parents are shown, and several
    // tests ask that of tabs and buttons.
    bar->show();
    bar->Layout();
    return bar;
  }
  std::vector<std::string> Order() const {
    std::vector<std::string> names;
    for (int32_t i = 0; i < Dispatcher->DocCount(); ++i) names.push_back(Name(Dispatcher->Doc(i)));
    return names;
  }
  static std::vector<std::string> Captions(const TDocBar& bar) {
    std::vector<std::string> captions;
    for (int32_t i = 0; i < bar.TabCount(); ++i)
      captions.push_back(QString::fromStdU16String(bar.Tab(i).Caption()).toStdString());
    return captions;
  }

  TDocBarHooks Hooks;
  std::vector<std::string> Log;
};

TEST_F(TDocBarTest, TabsFollowTheDispatchersOrderAndSortingReordersItWithoutRegardToCase) {
  Open({"beta.rtf", "Alpha.rtf", "gamma.rtf"});
  auto bar = MakeBar();
  EXPECT_EQ(Captions(*bar), (std::vector<std::string>{"beta", "Alpha", "gamma"}));
  EXPECT_EQ(bar->height(), 31);
  // Two tabs of 160 pixels precede it: 2 + 2 * 160 = 322.
  EXPECT_EQ(bar->Tab(2).geometry(), QRect(322, 3, 160, 26));

  Options().View.Flags |= DocBarFlag::Extensions | DocBarFlag::Sorted;
  bar->Rebuild();
  // Sorting is not just a matter of display: Rebuild changes the dispatcher's own order, so tab
  // index and document index remain equal.
  EXPECT_EQ(Order(), (std::vector<std::string>{"Alpha.rtf", "beta.rtf", "gamma.rtf"}));
  EXPECT_EQ(Captions(*bar), (std::vector<std::string>{"Alpha.rtf", "beta.rtf", "gamma.rtf"}));

  bar->SetActiveDoc(&Dispatcher->Doc(1), false);
  EXPECT_EQ(bar->ActiveIndex(), 1);
  EXPECT_EQ(bar->Tab(1).State, 1) << "the active tab is drawn checked";
  EXPECT_EQ(bar->Tab(0).State, 0);
}

TEST_F(TDocBarTest, AClickActivatesADoubleClickSavesAndTheHoverButtonCloses) {
  Open({"one.rtf", "two.rtf"});
  auto bar = MakeBar();
  Click(bar->Tab(1));
  // The double click is sent without the press and release that come before it in real use, so
  // both log entries for one.rtf come from this single event.
  Send(bar->Tab(0), QEvent::MouseButtonDblClick, QPoint(10, 10), Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(Log, (std::vector<std::string>{"activate two.rtf", "activate one.rtf", "save one.rtf"}));

  Log.clear();
  // No real pointer moves over the window, so hovering has to be announced with an enter event.
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(bar->Tab(1).mapToGlobal(QPoint(5, 5))));
  QApplication::sendEvent(&bar->Tab(1), &enter);
  ASSERT_EQ(bar->HoveredTab(), &bar->Tab(1));
  ASSERT_TRUE(bar->CloseButton().isVisible());
  const QRect tab = bar->Tab(1).geometry();
  // QRect::right() is the last pixel inside, hence the + 1. The tab ends at 322, which puts the
  // button at 322 - 12 - 2 = 308, two pixels from the right and top edges.
  EXPECT_EQ(bar->CloseButton().geometry(), QRect(tab.right() + 1 - 12 - 2, tab.top() + 2, 12, 12));
  Click(bar->CloseButton());
  // The document is activated before it is closed. The Close hook here merely records the call, so
  // the tab itself stays.
  EXPECT_EQ(Log, (std::vector<std::string>{"activate two.rtf", "close two.rtf"}));
  EXPECT_FALSE(bar->CloseButton().isVisible());
  EXPECT_EQ(bar->HoveredTab(), nullptr);
}

TEST_F(TDocBarTest, DraggingATabReordersTheDocumentsClosesItFarOffTheBarAndIgnoresItsOwnPlace) {
  Open({"a.rtf", "b.rtf", "c.rtf"});
  auto bar = MakeBar();
  bar->SetActiveDoc(&Dispatcher->Doc(2), false);
  // Onto the gap right after itself: nothing changes.
  DragTab(bar->Tab(0), *bar, QPoint(bar->Tab(1).geometry().left() + 5, 10));
  // The drop at x = 167 lies left of the middle of tab 1, which is gap 1. For tab 0 that gap is
  // its present place.
  EXPECT_EQ(Order(), (std::vector<std::string>{"a.rtf", "b.rtf", "c.rtf"}));
  EXPECT_TRUE(Log.empty());

  // Past the middle of the last tab: to the end.
  DragTab(bar->Tab(0), *bar, QPoint(bar->Tab(2).geometry().right() - 5, 10));
  // The drop is gap 3, past the last tab. With the dragged tab taken out first, that becomes index
  // 2.
  EXPECT_EQ(Order(), (std::vector<std::string>{"b.rtf", "c.rtf", "a.rtf"}));
  EXPECT_EQ(Captions(*bar), (std::vector<std::string>{"b", "c", "a"}));
  EXPECT_EQ(bar->ActiveIndex(), 1) << "the active document keeps its tab";
  // Reordering reports a single change and does not activate the dragged document.
  EXPECT_EQ(Log, std::vector<std::string>{"order"});

  Log.clear();
  DragTab(bar->Tab(2), *bar, QPoint(50, -5));  // just outside: no effect
  EXPECT_TRUE(Log.empty());
  // Forty pixels above the bar counts as far outside, where a release closes the document. The
  // hook only logs it, so a.rtf is still there for the drag below.
  DragTab(bar->Tab(2), *bar, QPoint(50, -40));
  EXPECT_EQ(Log, (std::vector<std::string>{"activate a.rtf", "close a.rtf"}));

  Log.clear();
  // The flag is set without a Rebuild, so the tabs keep their unsorted order and the check below
  // sees only the refusal of the drag.
  Options().View.Flags |= DocBarFlag::Sorted;
  DragTab(bar->Tab(2), *bar, QPoint(5, 10));
  EXPECT_EQ(Order(), (std::vector<std::string>{"b.rtf", "c.rtf", "a.rtf"})) << "sorted tabs stay in place";
}

TEST_F(TDocBarTest, ScrollButtonsPageThroughTabsThatDoNotFitAndAClosedTabLeaves) {
  std::vector<std::unique_ptr<TDoc>> docs;
  // The bar gets plain pointers while docs owns the documents. Both are declared before the bar,
  // so they are destroyed after it.
  std::vector<TDoc*> list;
  for (int32_t i = 0; i < 20; ++i) {
    docs.push_back(std::make_unique<TDoc>(true));
    docs.back()->SetFileName("doc" + std::to_string(i) + ".rtf");
    list.push_back(docs.back().get());
  }
  // With this hook the bar takes its documents from the list and not from the dispatcher, so no
  // files need to be opened.
  Hooks.Documents = [&] { return list; };
  auto bar = MakeBar(500);
  ASSERT_TRUE(bar->ForwardButton().isVisible());
  EXPECT_FALSE(bar->BackButton().isEnabled());
  EXPECT_TRUE(bar->Tab(6).isVisible());
  EXPECT_FALSE(bar->Tab(7).isVisible());
  Click(bar->ForwardButton());
  // Seven tabs are in view and a page moves by six, so tab 6, the last of the old page, becomes
  // the first of the new one.
  EXPECT_EQ(bar->CurrentLayout().FirstVisible, 6);
  EXPECT_FALSE(bar->Tab(5).isVisible());
  EXPECT_TRUE(bar->Tab(12).isVisible());
  EXPECT_TRUE(bar->BackButton().isEnabled());

  bar->SetActiveDoc(list[19], true);
  // The last seven of twenty tabs start at 20 - 7 = 13, and nothing lies beyond them, so forward
  // is disabled.
  EXPECT_EQ(bar->CurrentLayout().FirstVisible, 13);
  EXPECT_FALSE(bar->ForwardButton().isEnabled());

  bar->RemoveTabAt(0);
  EXPECT_EQ(bar->TabCount(), 19);
  // Removing a tab before the active one lowers its index from 19 to 18; the active document stays
  // the same.
  EXPECT_EQ(bar->ActiveIndex(), 18);
  EXPECT_EQ(bar->IndexOfDoc(list[0]), -1);
  // The document's place in the list is unchanged at 5, but its tab has moved down to 4, so
  // callers should look tabs up by document.
  EXPECT_EQ(bar->FindDocButton(list[5]), &bar->Tab(4));
}

TEST_F(TDocBarTest, DraggingTheSizingEdgeOfABottomBarStoresItsRows) {
  Open({"a.rtf"});
  auto bar = MakeBar();
  Send(*bar, QEvent::MouseButtonPress, QPoint(100, 0), Qt::LeftButton, Qt::LeftButton);
  // A bottom bar is sized at its top edge while its bottom stays put. Moving that edge to 31 - 57
  // = -26 asks for a height of 57, which is two rows.
  Send(*bar, QEvent::MouseMove, QPoint(100, 31 - 57), Qt::NoButton, Qt::LeftButton);
  Send(*bar, QEvent::MouseButtonRelease, QPoint(100, 31 - 57), Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(Options().View.DocBarRows, 2);
  EXPECT_EQ(bar->height(), 57);
  bool hidden = false;
  Hooks.HideBar = [&] { hidden = true; };
  auto other = MakeBar();
  // One pixel from the top is still on the sizing edge, where a double click hides the bar.
  Send(*other, QEvent::MouseButtonDblClick, QPoint(100, 1), Qt::LeftButton, Qt::LeftButton);
  EXPECT_TRUE(hidden);
}

TEST_F(TDocBarTest, AForeignDragRestingOnAnInactiveTabStartsTheTimerAndADropOnlyExplains) {
  Open({"a.rtf", "b.rtf"});
  std::vector<std::string> rests;
  int32_t explained = 0;
  // A null document is the signal to stop the timer, and the log records it as "stop".
  Hooks.DragRestsOn = [&](TDoc* doc) { rests.push_back(doc ? Name(*doc) : "stop"); };
  Hooks.DroppedOnTab = [&] { ++explained; };
  auto bar = MakeBar<TDropBar>();
  bar->SetActiveDoc(&Dispatcher->Doc(0), false);
  // This bit enables drags onto the bar; the end of the test clears it and the same move is then
  // ignored.
  Options().Edit.Flags |= 1;
  QMimeData text;
  text.setText("dragged words");
  const auto move = [&](QWidget& tab) {
    // The tab's geometry is in the bar's coordinates, which is what the bar's own handler expects.
    QDragMoveEvent event(tab.geometry().center(), Qt::CopyAction | Qt::MoveAction, &text, Qt::LeftButton, Qt::NoModifier);
    bar->dragMoveEvent(&event);
    return event.isAccepted() ? event.dropAction() : Qt::IgnoreAction;
  };
  EXPECT_EQ(move(bar->Tab(1)), Qt::MoveAction);
  // Resting on the same tab must not restart the timer, so this second move adds nothing to the
  // list.
  EXPECT_EQ(move(bar->Tab(1)), Qt::MoveAction);
  EXPECT_EQ(move(bar->Tab(0)), Qt::MoveAction);
  // Entering tab 1 first stops any earlier timer and then starts one for b.rtf; moving to the
  // active tab only stops it.
  EXPECT_EQ(rests, (std::vector<std::string>{"stop", "b.rtf", "stop"})) << "the active document needs no timer";

  const auto drop = [&](const QMimeData& data) {
    QDropEvent event(bar->Tab(1).geometry().center(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    bar->dropEvent(&event);
  };
  drop(text);
  EXPECT_EQ(explained, 1);
  QMimeData files;
  files.setUrls({QUrl::fromLocalFile("/tmp/x.rtf")});
  drop(files);
  EXPECT_EQ(explained, 1) << "dropping files on a tab does nothing";
  EXPECT_EQ(Log, std::vector<std::string>{}) << "nothing is opened or activated";

  Options().Edit.Flags &= ~1u;
  EXPECT_EQ(move(bar->Tab(1)), Qt::IgnoreAction);
}

TEST_F(TDocBarTest, ARefreshRedrawsATabWhoseDocumentChangedAndTabsOpenTheBarsMenu) {
  Open({"a.rtf", "b.rtf"});
  auto bar = MakeBar();
  EXPECT_FALSE(bar->Tab(1).ModifiedDocTab);
  Dispatcher->Doc(1).SetModified(true);
  // Document 0 is the one activated, yet tab 1 has to show its change too: the refresh is not
  // limited to the active tab.
  bar->SetActiveDoc(&Dispatcher->Doc(0), false);
  EXPECT_TRUE(bar->Tab(1).ModifiedDocTab) << "drawn red from now on";

  QMenu menu;
  menu.addAction("&Hide Document Bar");
  bar->SetPopupMenu(&menu);
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), bar->Tab(1).mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(&bar->Tab(1), &event);
  // The check can run only because opening the menu does not block; a modal menu would hold up
  // sendEvent until it closed.
  EXPECT_TRUE(menu.isVisible());
  menu.close();
}

TEST_F(TDocBarTest, TheDispatcherMovesADocumentWithinItsList) {
  Open({"a.rtf", "b.rtf", "c.rtf", "d.rtf"});
  // The index is the place the document ends up in, counted without it: a.rtf taken out and put at
  // 2 comes after b and c. DropIndex returns an index of this kind.
  EXPECT_TRUE(Dispatcher->MoveDocument(Dispatcher->Doc(0), 2));
  EXPECT_EQ(Order(), (std::vector<std::string>{"b.rtf", "c.rtf", "a.rtf", "d.rtf"}));
  EXPECT_TRUE(Dispatcher->MoveDocument(Dispatcher->Doc(3), 0));
  EXPECT_EQ(Order(), (std::vector<std::string>{"d.rtf", "b.rtf", "c.rtf", "a.rtf"}));
  // With four documents the last valid index is 3, so 4 is refused and the order stays as it was.
  EXPECT_FALSE(Dispatcher->MoveDocument(Dispatcher->Doc(0), 4));
  TDoc stranger(true);
  EXPECT_FALSE(Dispatcher->MoveDocument(stranger, 0));
  EXPECT_EQ(Order(), (std::vector<std::string>{"d.rtf", "b.rtf", "c.rtf", "a.rtf"}));
}

TEST_F(TDocBarTest, AClosingDocumentLeavesTheBarThroughTheDispatchersRemoveListener) {
  Open({"a.rtf", "b.rtf", "c.rtf"});
  auto bar = MakeBar();
  bar->SetActiveDoc(&Dispatcher->Doc(2), false);
  std::vector<std::string> told;
  Dispatcher->AddRemoveListener([&](TDoc& doc) {
    told.push_back(Name(doc));
    // The listener runs while the document can still be named and found in the bar, so its tab can
    // be looked up by document.
    bar->RemoveTabAt(bar->IndexOfDoc(&doc));
  });
  Dispatcher->RemoveDocument(Dispatcher->Doc(0), true);
  // The listener refers to locals of this test, while the dispatcher belongs to the fixture and
  // outlives them, so it must be removed before the test ends.
  Dispatcher->ClearRemoveListeners();
  EXPECT_EQ(told, std::vector<std::string>{"a.rtf"});
  EXPECT_EQ(Captions(*bar), (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(bar->ActiveIndex(), 1);
  // The remaining tabs close the gap: the second now starts at 2 + 160 = 162.
  EXPECT_EQ(bar->Tab(1).geometry().left(), 162);
}

}  // namespace
}  // namespace tessarin::test
