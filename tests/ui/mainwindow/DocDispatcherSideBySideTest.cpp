// Side by side as the dispatcher keeps it: the pair's places in the document area, the saved
// placements and zooms they get back, swapping, and a document of the pair closing.
#include <gtest/gtest.h>

#include <algorithm>

#include "document/model/TDoc.h"
#include "foundation/TOptions.h"
#include "ui/mainwindow/DispatcherFakes.h"

namespace tessarin::test {
namespace {

constexpr uint32_t SyncScrolling = 0x1000;
constexpr uint32_t OneAboveOther = 0x80000;

class DocDispatcherSideBySideTest : public TDispatcherTest {
protected:
  void SetUp() override {
    TDispatcherTest::SetUp();
    // Both flags are cleared so that each test starts with the halves next to each other and no
    // shared scrolling, and sets only the flag it is about.
    Options().Internal.Flags &= ~(SyncScrolling | OneAboveOther);
    Options().Internal.SideBySide_Zoom = 80;
    Options().Internal.SideBySide_ZoomKind = 2;
    for (const char* name : {"a.rtf", "b.rtf", "c.rtf"}) {
      ASSERT_TRUE(Dispatcher->OpenDocument(RtfFile(name, name), DetectDocFormat, 0));
      TDoc& doc = Dispatcher->Doc(Dispatcher->DocCount() - 1);
      // 100 differs from the side by side zoom of 80, so a zoom that was not given back shows up.
      doc.View().SetZoomState({100, 0});
    }
    A = &Dispatcher->Doc(0);
    B = &Dispatcher->Doc(1);
    C = &Dispatcher->Doc(2);
    Windows.Placements[A] = APlace;
    Windows.Placements[B] = BPlace;
    Windows.Placements[C] = CPlace;
    // B gets a zoom of its own, so that a mix-up of the two saved zooms cannot pass unnoticed.
    B->View().SetZoomState({150, 0});
    Dispatcher->SetActiveDoc(A);
    // Opening and activating may have logged entries; the tests look only at what their own calls
    // add.
    Windows.Log.clear();
  }

  // The values are the window state, then left, top, width and height; state 2 is maximised. No
  // two documents share a value, so a placement given back to the wrong one is noticed.
  const TDocPlacement APlace{0, 10, 20, 300, 200};
  const TDocPlacement BPlace{2, 40, 50, 320, 210};
  const TDocPlacement CPlace{1, 70, 80, 330, 220};
  TDoc* A = nullptr;
  TDoc* B = nullptr;
  TDoc* C = nullptr;
};

TEST_F(DocDispatcherSideBySideTest, ThePairSharesTheAreaAndEveryWindowGetsItsOwnPlaceBack) {
  struct TCase {
    uint32_t Flags;
    TDocPlacement First, Second;
  };
  // The area is 1004 × 604: 4 pixels less leaves 1000 × 600 to halve.
  const TCase cases[] = {
      {0, {0, 0, 0, 500, 600}, {0, 500, 0, 500, 600}},
      {OneAboveOther, {0, 0, 0, 1000, 300}, {0, 0, 300, 1000, 300}},
  };
  for (const TCase& c : cases) {
    // The flag is set before the pair is shown, and only this one bit is replaced. Each round ends
    // with side by side off and the old places restored, so the second starts from the same state
    // as the first.
    Options().Internal.Flags = (Options().Internal.Flags & ~OneAboveOther) | c.Flags;
    Dispatcher->SetSideBySide(A, B);
    ASSERT_TRUE(Dispatcher->SideBySideOn());
    EXPECT_NE(Dispatcher->Flags() & DispatcherFlag::SideBySide, 0);
    EXPECT_EQ(Dispatcher->SideBySidePartner(*A), B);
    EXPECT_EQ(Dispatcher->SideBySidePartner(*C), nullptr);
    EXPECT_EQ(Windows.Placements[A], c.First);
    EXPECT_EQ(Windows.Placements[B], c.Second);
    EXPECT_EQ(A->View().Zoom(), 80);
    EXPECT_EQ(B->View().ZoomMode(), 2);
    EXPECT_EQ(Windows.Active, A) << "the first of the pair is active";

    Dispatcher->SetSideBySide(nullptr, nullptr);
    EXPECT_FALSE(Dispatcher->SideBySideOn());
    EXPECT_EQ(Dispatcher->SideBySideDoc1(), nullptr);
    EXPECT_EQ(Windows.Placements[A], APlace);
    EXPECT_EQ(Windows.Placements[B], BPlace);
    EXPECT_EQ(Windows.Placements[C], CPlace) << "a document outside the pair is left alone";
    EXPECT_EQ(A->View().Zoom(), 100);
    EXPECT_EQ(B->View().Zoom(), 150);
    EXPECT_EQ(B->View().ZoomMode(), 0);
  }
}

TEST_F(DocDispatcherSideBySideTest, LayingOutAgainKeepsTheFirstSavedPlacements) {
  Dispatcher->SetSideBySide(A, B);
  // Restore side by side (or full screen showing the pair again) must not save the halves.
  Dispatcher->SetSideBySide(A, B);
  Dispatcher->SetSideBySide(nullptr, nullptr);
  EXPECT_EQ(Windows.Placements[A], APlace);
  EXPECT_EQ(Windows.Placements[B], BPlace);
  // The zoom follows the same rule: saving again on the second call would have kept 80, the zoom
  // of the pair, in place of 150.
  EXPECT_EQ(B->View().Zoom(), 150);
}

TEST_F(DocDispatcherSideBySideTest, AMaximisedFirstWindowBringsBothBackMaximised) {
  Windows.Placements[A].State = 2;
  Windows.Placements[B].State = 0;
  Dispatcher->SetSideBySide(A, B);
  Dispatcher->SetSideBySide(nullptr, nullptr);
  EXPECT_EQ(Windows.Placements[A].State, 2);
  EXPECT_EQ(Windows.Placements[B].State, 2) << "one maximised child maximises the others";
}

TEST_F(DocDispatcherSideBySideTest, SwappingExchangesPlacesAndWhatEachGetsBack) {
  Dispatcher->SetSideBySide(A, B);
  const TDocPlacement left = Windows.Placements[A];
  const TDocPlacement right = Windows.Placements[B];
  // Only the places on screen change hands. What was saved stays tied to its document, so A still
  // returns to its own placement and zoom after the swap and not to those of B.
  Dispatcher->SwapSideBySide();
  EXPECT_EQ(Dispatcher->SideBySideDoc1(), B);
  EXPECT_EQ(Dispatcher->SideBySideDoc2(), A);
  EXPECT_EQ(Windows.Placements[B], left);
  EXPECT_EQ(Windows.Placements[A], right);
  Dispatcher->SetSideBySide(nullptr, nullptr);
  EXPECT_EQ(Windows.Placements[A], APlace);
  EXPECT_EQ(Windows.Placements[B], BPlace);
  EXPECT_EQ(A->View().Zoom(), 100);
  EXPECT_EQ(B->View().Zoom(), 150);
}

TEST_F(DocDispatcherSideBySideTest, ClosingOneOfThePairEndsSideBySideForTheOther) {
  Dispatcher->SetSideBySide(A, C);
  Dispatcher->SetActiveDoc(A);
  // Clearing the log here limits the check below to what the removal itself does: no entry may
  // name the closing document, which means that its window is not placed or activated once more.
  Windows.Log.clear();
  Dispatcher->RemoveDocument(*A, true);
  EXPECT_FALSE(Dispatcher->SideBySideOn());
  EXPECT_EQ(Windows.Placements[C], CPlace);
  EXPECT_EQ(C->View().Zoom(), 100);
  for (const std::string& entry : Windows.Log) EXPECT_EQ(entry.find("a.rtf"), std::string::npos) << entry;
  // The second of a pair closing ends it the same way.
  Dispatcher->SetSideBySide(B, C);
  Dispatcher->RemoveDocument(Dispatcher->Doc(0), true);  // b.rtf is first now
  EXPECT_FALSE(Dispatcher->SideBySideOn());
  ASSERT_EQ(Dispatcher->DocCount(), 1);
  // b.rtf was maximised, which in a multiple-document frame brings c.rtf back maximised too.
  TDocPlacement expected = CPlace;
  expected.State = 2;
  // A and B are both removed by now, so the one document left at index 0 is C. Its position and
  // size are its own; only the state differs.
  EXPECT_EQ(Windows.Placements[&Dispatcher->Doc(0)], expected);
}

TEST_F(DocDispatcherSideBySideTest, RefusedPairsAndScrollingTogetherOnTheFirstShowing) {
  // A pair needs two different documents. The same one twice, or a missing second one, leaves side
  // by side off and the placements untouched.
  Dispatcher->SetSideBySide(A, A);
  Dispatcher->SetSideBySide(A, nullptr);
  EXPECT_FALSE(Dispatcher->SideBySideOn());
  EXPECT_EQ(Windows.Placements[A], APlace);

  Options().Internal.Flags |= SyncScrolling;
  Dispatcher->SetSideBySide(A, B);
  // Searching backwards from position 0 matches only at the start of an entry, so this counts the
  // entries that begin with the scrolling of b.rtf.
  const auto scrolls = std::count_if(Windows.Log.begin(), Windows.Log.end(),
                                     [](const std::string& entry) { return entry.rfind("scroll b.rtf", 0) == 0; });
  EXPECT_EQ(scrolls, 1) << "the second document takes the first one's scroll position";
  Dispatcher->SetSideBySide(A, B);
  // The log is not cleared between the two calls, so a count that is still 1 shows that the second
  // layout scrolled nothing and left the user's scroll position alone.
  EXPECT_EQ(std::count_if(Windows.Log.begin(), Windows.Log.end(),
                          [](const std::string& entry) { return entry.rfind("scroll b.rtf", 0) == 0; }),
            1)
      << "only when first shown";
}

}  // namespace
}  // namespace tessarin::test
