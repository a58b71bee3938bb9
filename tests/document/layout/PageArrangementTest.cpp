/*
 * Checks how paginated pages are laid out in a window, and what clearing or resetting them leaves
 * behind. The fixture builds a small document of three pages, and a stub host supplies the window
 * size and records selected calls. ArrangeDocPages reads the document and host, then writes pixel
 * positions to the pages, the page arrangement and the view, which the tests compare with one
 * another. Pages must exist before they can be arranged, so pagination runs first.
 */
#include "document/layout/PageArrangement.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "document/layout/PaginationFixture.h"
#include "document/layout/ViewMetrics.h"
#include "document/model/TDoc.h"
#include "foundation/Errors.h"

namespace tessarin::test {
namespace {

// A window of 800 by 600 pixels over the document: state flags are the document's.
class TWindowHost final : public IDocViewHost {
public:
  explicit TWindowHost(TDoc& doc) : FDoc(doc) {}

  // State flags go straight to the document, so what the arrangement pushes or pops through the
  // host is what a test sees in HasState. The casts keep only the low eight bits, so flags must
  // fit in a byte.
  bool StateFlag(int32_t flag) const override { return FDoc.HasState(uint8_t(flag)); }
  void SetStateFlag(int32_t flag, bool on) override { FDoc.SetState(uint8_t(flag), on); }
  void PushState(int32_t flag) override { FDoc.PushState(uint8_t(flag)); }
  void PushStateOff(int32_t flag) override { FDoc.PushStateOff(uint8_t(flag)); }
  void PopState() override { FDoc.PopState(); }
  bool HasWindow() const override { return true; }
  TPixelSize ClientSize(bool) override { return {800, 600}; }
  int32_t DraftLeftMargin() const override { return 24; }
  bool WhiteSpaceHidden() const override { return HideWhiteSpace; }
  void UpdateSections() override { FDoc.UpdateSections(); }
  int32_t SectionCount() const override { return FDoc.SectionCount(); }
  TPageParams& SectionPageParams(int32_t index) override { return FDoc.Section(index).PageParams; }
  int32_t PageCount() const override { return FDoc.PageCount(); }
  int32_t CurrentPage() override { return 0; }
  int32_t CaretPage() override { return 0; }
  // Throws rather than returning a made-up rectangle, so a test fails if the arrangement comes to
  // depend on it.
  TRect PageRect(int32_t) override { throw TNotAvailable("page rectangles"); }
  int32_t PageTextLeft(int32_t) override { return 0; }
  void ZoomChanged() override {}
  void ArrangePages() override {}
  void DropLinesAndPages() override {}
  void LocateCaret() override {}
  void PaginateAll() override {}
  void RelayoutAll() override {}
  bool RelayoutPending() const override { return false; }
  void Repaint() override { Calls.push_back("Repaint"); }
  void ScrollWindow(int32_t, int32_t) override { Calls.push_back("ScrollWindow"); }
  void SetScrollBars(TPoint origin) override {
    Calls.push_back("SetScrollBars " + std::to_string(origin.X) + "," + std::to_string(origin.Y));
  }
  void RefreshRulers() override {}
  void AdjustRulersAndScrollBars() override { Calls.push_back("AdjustRulersAndScrollBars"); }
  void RemeasureWindow() override {}
  void RefreshMainWindow() override {}
  bool InSyncScrollPair() const override { return false; }
  bool LeadsSyncScroll() const override { return false; }
  void ScrollPartnerVertTo(int32_t) override {}
  void SetDispatcherBusy(bool) override {}
  TZoomState PreviewZoom() const override { return {}; }
  void SetPreviewZoom(const TZoomState&) override {}
  void UpdateMainStoryFields() override {}
  void AutoUpdateFields() override {}

  // Must be set before ArrangeDocPages runs, as the host is asked for it during the arrangement.
  bool HideWhiteSpace = false;
  // Holds the recorded calls in order. Host methods with empty bodies leave no trace here, so a
  // test cannot tell whether they ran.
  std::vector<std::string> Calls;

private:
  TDoc& FDoc;
};

std::string Describe(const TRect& r) {
  return std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Right) + "," +
         std::to_string(r.Bottom);
}

class TPageArrangementTest : public TPaginationTest {
protected:
  // Twelve lines on three pages of 5040 by 3840 twips (336 by 256 pixels), under a header.
  TDoc& BuildThreePages() {
    // A second call replaces FDoc, so references from an earlier call must not be used any more.
    // Widow control is turned off so that it cannot move lines between pages, and twelve lines at
    // four a page give exactly three. ResetPages comes after the header is attached and before
    // Paginate, so the pages are built from the finished setup.
    TStoryTexts stories;
    stories.Main = Lines(12);
    stories.HeadersFooters = "{<h}Head{par}{>h}";
    FDoc = FBuilder.Build(stories);
    TDoc& doc = *FDoc;
    SetPages(doc, 4);
    SetAll(doc, ParValue::WidowControl, 0);
    FBuilder.Field("h").Class = FieldClass::HeaderFooter;
    doc.Section(0).HeaderFooter[HeaderFooterSlot::OddHeader] = &FBuilder.Field("h");
    doc.ResetPages();
    Paginate(doc, 0, All);
    return doc;
  }
};

// Two pages of 336 pixels fit side by side in 800 pixels, centred, 10 pixels apart. With white
// space hidden a page shows from 100 twips above its text (1440 twips from the top) to 100
// below, the last page to its bottom, and the header areas leave the pages.
TEST_F(TPageArrangementTest, PlacesThePagesInRowsOfTheWindow) {
  // Two pages and the gap take 336 * 2 + 10 = 682 pixels, and (800 - 682) / 2 = 59 is the left
  // edge. At 15 twips a pixel the section top is 1440 / 15 = 96, or 100 / 15, rounded to 7, when
  // white space is hidden. The last page then shows 3840 - 1340 = 2500 twips, which is 167 pixels:
  // 82 to 249. The extent is 600 in both cases because the pages end above the bottom of the
  // window.
  const struct {
    bool hidden;
    const char* rects;
    const char* rowTops;
    int32_t height;
    int32_t sectionTop;  // the pixel top of a page's section box
  } cases[] = {
      {false, "59,10,395,266 405,10,741,266 59,276,395,532", "10 276", 600, 96},
      {true, "59,3,395,80 405,3,741,80 59,82,395,249", "3 82", 600, 7},
  };
  for (const auto& c : cases) {
    // The document is built anew for each case, because arranging with white space hidden takes
    // the header areas off its pages.
    TDoc& doc = BuildThreePages();
    ASSERT_EQ(doc.PageCount(), 3);
    ASSERT_NE(doc.Page(0).HeaderArea, nullptr);
    TWindowHost host(doc);
    host.HideWhiteSpace = c.hidden;
    ArrangeDocPages(doc, host, {});
    const TPageArrangement* arrangement = doc.PageArrangement();
    ASSERT_NE(arrangement, nullptr);
    EXPECT_EQ(arrangement->PagesPerRow, 2);
    std::string rects, pageRects, tops;
    for (int32_t i = 0; i < doc.PageCount(); ++i) {
      const TPage& page = doc.Page(i);
      rects += (i ? " " : "") + Describe(arrangement->PageRects[size_t(i)]);
      pageRects += (i ? " " : "") + Describe({page.PixelLeft, page.PixelTop, page.PixelRight, page.PixelBottom});
      EXPECT_EQ(page.HeaderArea == nullptr, c.hidden) << i;
    }
    for (size_t i = 0; i < arrangement->RowTops.size(); ++i) tops += (i ? " " : "") + std::to_string(arrangement->RowTops[i]);
    EXPECT_EQ(rects, c.rects) << c.hidden;
    // The same rectangles are kept twice, in the arrangement and in the pages' own pixel fields,
    // and the two must agree.
    EXPECT_EQ(pageRects, c.rects) << c.hidden;
    EXPECT_EQ(tops, c.rowTops) << c.hidden;
    EXPECT_EQ(doc.View().Extent(), (TPixelSize{800, c.height})) << c.hidden;
    EXPECT_EQ(doc.View().PagesPerRow(), 2);
    const TBox* section = nullptr;
    for (const TBox* child : doc.Page(0).Children)
      if (child->HasFlag(BoxFlag::Section)) section = child;
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->PixelTop, c.sectionTop) << c.hidden;
    // Only the first and last recorded calls are fixed: the scroll bars are set last, once the
    // origin is final.
    EXPECT_EQ(host.Calls.front(), "AdjustRulersAndScrollBars");
    EXPECT_EQ(host.Calls.back(), "SetScrollBars 0,0");
  }
}

// A scroll position beyond the new extent comes back inside it without a repaint.
TEST_F(TPageArrangementTest, PullsTheScrollOriginIntoTheView) {
  TDoc& doc = BuildThreePages();
  // Set before the host exists, so Calls holds only what the arrangement does. The extent is as
  // high as the window, 600 pixels, which leaves 0 as the only valid vertical origin.
  doc.View().SetScrollOriginDirect({0, 5000});
  TWindowHost host(doc);
  ArrangeDocPages(doc, host, {});
  EXPECT_EQ(doc.View().ScrollOrigin(), (TPoint{0, 0}));
  EXPECT_EQ(host.Calls.back(), "SetScrollBars 0,0");
  for (const std::string& call : host.Calls) EXPECT_NE(call, "Repaint");
  EXPECT_FALSE(doc.HasState(DocState::HoldRepaints));
}

TEST_F(TPageArrangementTest, AHiddenDocumentIsNotArranged) {
  TDoc& doc = BuildThreePages();
  // No TWindowHost is created here: the pages exist, yet the document ends up without an
  // arrangement.
  doc.ArrangePages();
  EXPECT_EQ(doc.PageArrangement(), nullptr);
}

TEST_F(TPageArrangementTest, ClearingAndResettingDropThePages) {
  TDoc& doc = BuildThreePages();
  ASSERT_TRUE(doc.HasState(DocState::PaginationComplete));
  // The count takes no document, so it may include boxes pooled earlier; the test compares it with
  // this starting value instead of a fixed number.
  const size_t pooled = PooledBoxCount(BoxKind::Page);
  doc.ClearPages();
  EXPECT_EQ(doc.PageCount(), 0);
  EXPECT_EQ(PooledBoxCount(BoxKind::Page), pooled + 3) << "the pages go back to their pool";
  EXPECT_FALSE(doc.Par(0).IsPlaced());
  EXPECT_FALSE(doc.HasState(DocState::PaginationComplete)) << "no pages are no complete pagination";
  PaginateAll(doc);
  EXPECT_EQ(doc.PageCount(), 3);

  // The new width reaches the page metrics through ResetPages, which also drops the pages laid out
  // for the old one. 7200 twips are 480 pixels. With two words a line the twelve lines become six,
  // which fill one page of four and part of a second.
  doc.Section(0).PageParams.PageWidth = 7200;
  doc.ResetPages();
  EXPECT_EQ(doc.PageCount(), 0);
  EXPECT_FALSE(doc.HasState(DocState::PaginationComplete));
  EXPECT_EQ(doc.GetPageMetrics().PageWidth, 7200);
  EXPECT_EQ(doc.GetPageMetrics().PageWidthZoomed, 480);
  PaginateAll(doc);
  EXPECT_EQ(doc.PageCount(), 2) << "the wider text column takes two words a line";
}

}  // namespace
}  // namespace tessarin::test
