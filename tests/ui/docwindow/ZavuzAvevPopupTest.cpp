// The completion list: where it opens, and the keys of the document window that walk and close it.
#include "ui/docwindow/ZavuzAvevPopup.h"

#include <gtest/gtest.h>

#include <QMouseEvent>

#include <functional>

#include "language/completion/ZavuzAvevCompletion.h"
#include "ui/docwindow/DocTyping.h"
#include "ui/docwindow/DocWindowTestFixture.h"

namespace tessarin::test {
namespace {

// Works through the placement with a 100 by 100 list in a 1000 by 800 work area. Normally the left
// edge is prefixX - 5 and the top is caretBottom, here 275 and 120. With the caret's bottom at 720
// the list would end at 820, past 800, so it goes above at 700 - 100 = 600. A prefix at 990 would
// carry it to 1085, so its left edge is held at 1000 - 100 = 900.
TEST(ZavuzAvevPlaceTest, UnderTheCaretAboveNearTheBottomAndKeptWhileTyping) {
  const TRect work{0, 0, 1000, 800};
  const struct {
    TPoint caretTop;
    int32_t caretBottom, prefixX;
    bool shown;
    TPoint current;
    TPoint expected;
    bool above;
    const char* why;
  } cases[] = {
      {{300, 100}, 120, 280, false, {}, {275, 120}, false, "under the caret, 5 pixels left of the prefix"},
      {{300, 700}, 720, 280, false, {}, {275, 600}, true, "near the bottom it opens above"},
      {{300, 100}, 120, 990, false, {}, {900, 120}, false, "never past the right edge"},
      {{310, 100}, 120, 290, true, {275, 120}, {275, 120}, false, "typing on keeps the left edge"},
      {{310, 100}, 120, 270, true, {275, 120}, {265, 120}, false, "but moves left when it must"},
      {{310, 140}, 160, 290, true, {275, 120}, {285, 160}, false, "a new line places it anew"},
  };
  for (const auto& c : cases) {
    // While the list is shown on the same line, the smaller of the current and the computed left
    // edge wins: 275 beats 285, and 265 beats 275. In the last case the caret's bottom, 160, no
    // longer matches the current top, 120, so the computed place is taken.
    const TZavuzAvevPlace place = PlaceZavuzAvevList(c.caretTop, c.caretBottom, c.prefixX, 100, 100, work, c.shown, c.current);
    EXPECT_EQ(place.TopLeft, c.expected) << c.why;
    EXPECT_EQ(place.Above, c.above) << c.why;
  }
}

class ZavuzAvevPopupTest : public TDocWindowTest {
protected:
  // The list and its state are reached through free functions and do not belong to the fixture, so
  // what one test leaves there would meet the next. Both go before the window itself is torn down.
  void TearDown() override {
    HideZavuzAvevList();
    ZavuzAvev().Clear();
    TDocWindowTest::TearDown();
  }
  // The list as if "gre" had just been typed at the end of the first paragraph.
  void ShowCandidates(TDocForm& form, std::vector<std::string> words) {
    TZavuzAvevState& state = ZavuzAvev();
    state.Clear();
    for (std::string& word : words) state.Completions.push_back({std::move(word), -1});
    // The prefix starts at offset 4, the "g", and is 3 long, so it ends at 7, exactly where the
    // caret is put next.
    state.Prefix = TSpellRange{TDocPos{0, 4, 0, 0}, 3};
    CaretAt(0, 7);
    ShowZavuzAvevList(form);
  }
  std::string Highlighted() {
    QListWidget* list = ZavuzAvevForm()->LstBx();
    // With no current row the result is empty, so a lost highlight shows up as a failed comparison
    // instead of a null access.
    return list->currentItem() ? list->currentItem()->text().toStdString() : "";
  }
};

TEST_F(ZavuzAvevPopupTest, ArrowsWalkTheListRoundAndEscClosesIt) {
  TDocForm& form = Open("The gre\\par");
  ShowCandidates(form, {"green", "greenhouse", "grey"});
  ASSERT_TRUE(ZavuzAvevListShown());
  EXPECT_EQ(ZavuzAvevForm()->LstBx()->count(), 3);
  EXPECT_EQ(Highlighted(), "green");
  Key(Qt::Key_Up);
  EXPECT_EQ(Highlighted(), "grey") << "from the first to the last";
  EXPECT_EQ(ZavuzAvevSuggestion(), "grey");
  Key(Qt::Key_Down);
  EXPECT_EQ(Highlighted(), "green");
  Key(Qt::Key_End);
  EXPECT_EQ(Highlighted(), "grey");
  Key(Qt::Key_Home);
  EXPECT_EQ(Highlighted(), "green");
  EXPECT_EQ(Caret(), "0:7") << "the keys went to the list, not the caret";
  // Refilled after the next keystroke, the chosen word stays highlighted.
  Key(Qt::Key_Down);
  ShowCandidates(form, {"green", "greenhouse"});
  EXPECT_EQ(Highlighted(), "greenhouse");
  Key(Qt::Key_Escape);
  EXPECT_FALSE(ZavuzAvevListShown());
  EXPECT_EQ(ZavuzAvevSuggestion(), "");
  EXPECT_EQ(Text(0), "The gre");
  // Without the list the arrows move the caret again.
  Key(Qt::Key_Left);
  EXPECT_EQ(Caret(), "0:6");
}

TEST_F(ZavuzAvevPopupTest, AMoveOrAClickHidesTheList) {
  TDocForm& form = Open("The gre\\par");
  ShowCandidates(form, {"green", "greenhouse"});
  Key(Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_FALSE(ZavuzAvevListShown()) << "a movement key";
  ShowCandidates(form, {"green", "greenhouse"});
  // Without this check the click test could pass merely because the list was still hidden from the
  // key press before.
  ASSERT_TRUE(ZavuzAvevListShown());
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(200, 300), QPointF(200, 300), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(&form, &press);
  // The button state of a release no longer includes the button that went up, hence NoButton after
  // LeftButton.
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(200, 300), QPointF(200, 300), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(&form, &release);
  EXPECT_FALSE(ZavuzAvevListShown()) << "a click in the text";
}

TEST_F(ZavuzAvevPopupTest, TheClipChooserLooksFirstAndKeepsTheListAwayWhileItIsShown) {
  TDocForm& form = Open("The gre\\par");
  ShowCandidates(form, {"green", "greenhouse"});
  // The installed watcher is kept and put back right after the one keystroke, because its
  // replacement captures locals of this test by reference.
  const std::function<bool(TDocForm&)> installed = InstalledTypedTextWatcher();
  int32_t asked = 0;
  bool listWhenAsked = false;
  SetTypedTextWatcher([&](TDocForm&) {
    ++asked;
    listWhenAsked = ZavuzAvevListShown();
    return true;  // the chooser shows clip names for the typed text
  });
  Type("e");
  SetTypedTextWatcher(installed);
  EXPECT_EQ(Text(0), "The gree");
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(listWhenAsked) << "the chooser decides before the list is refreshed";
  EXPECT_FALSE(ZavuzAvevListShown()) << "never both under the caret";
}

}  // namespace
}  // namespace tessarin::test
