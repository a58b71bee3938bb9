/*
 * Checks how a document's view reaches its window, using a window that logs the requests it gets.
 * The fixture installs a factory in the shared DocServices before a test creates its TDoc, and a
 * visible document then takes its window from there. Calls go through the document's view host or
 * through TDocViewServices to that window, and the log shows which arrived and in what order. A
 * hidden document has no window: the host throws for window requests, while the services give
 * neutral answers.
 */
#include "document/layout/DocViewWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/model/DocServices.h"
#include "document/model/TDoc.h"
#include "foundation/Errors.h"

namespace tessarin::test {
namespace {

// A window that records what the view asks of it.
class TRecordingWindow final : public IDocWindow, public IDocViewWindow {
public:
  // Refers to the factory's list, so the log can be read without access to the window. The factory
  // must outlive the window; here it is a fixture member, while the documents are locals of the
  // tests.
  std::vector<std::string>& Calls;
  explicit TRecordingWindow(std::vector<std::string>& calls) : Calls(calls) {}

  // The window deletes itself, so it must live on the heap, and whoever holds it in a unique_ptr
  // must release that pointer first or it is deleted twice.
  void DetachAndClose() override { delete this; }
  TPixelSize TextAreaSize(bool remeasure) override {
    Calls.push_back(remeasure ? "TextAreaSize remeasured" : "TextAreaSize");
    return {600, 400};
  }
  bool WhiteSpaceHidden() override { return true; }
  void ZoomChanged() override { Calls.push_back("ZoomChanged"); }
  void ScrollWindow(int32_t dx, int32_t dy) override {
    Calls.push_back("ScrollWindow " + std::to_string(dx) + "," + std::to_string(dy));
  }
  void SetScrollBars(TPoint origin) override {
    Calls.push_back("SetScrollBars " + std::to_string(origin.X) + "," + std::to_string(origin.Y));
  }
  void RefreshRulers() override { Calls.push_back("RefreshRulers"); }
  void AdjustRulersAndScrollBars() override { Calls.push_back("AdjustRulersAndScrollBars"); }
  void RemeasureWindow() override { Calls.push_back("RemeasureWindow"); }
  void RefreshMainWindow() override { Calls.push_back("RefreshMainWindow"); }
  // Answers that differ from the neutral ones of a hidden document, so a test can tell that the
  // window was really asked. These queries are not logged.
  uint32_t MouseStates() override { return MouseState::Selecting; }
  bool RulerDragging() override { return true; }
  void ClearHitTestCaches() override { Calls.push_back("ClearHitTestCaches"); }
};

class TRecordingFactory final : public IDocWindowFactory {
public:
  std::vector<std::string> Calls;
  std::unique_ptr<IDocWindow> CreateDocWindow(TDoc&) override { return std::make_unique<TRecordingWindow>(Calls); }
};

class TDocViewWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The factory is shared by the whole program, so the earlier one is kept and put back before
    // this fixture's own factory is destroyed.
    FSaved = DocServices().Windows;
    DocServices().Windows = &Factory;
  }
  void TearDown() override { DocServices().Windows = FSaved; }

  TRecordingFactory Factory;

private:
  IDocWindowFactory* FSaved = nullptr;
};

TEST_F(TDocViewWindowTest, TheViewAsksTheWindowOfAVisibleDocument) {
  TDoc doc(false);
  IDocViewHost& host = doc.ViewHost();
  EXPECT_EQ(host.ClientSize(true), (TPixelSize{600, 400}));
  EXPECT_TRUE(host.WhiteSpaceHidden());
  EXPECT_FALSE(host.InSyncScrollPair());
  EXPECT_FALSE(host.LeadsSyncScroll());

  // With 5000 pixels of content in a window 400 high, an origin of 120 is well within reach. The
  // log is cleared next to drop the calls made so far.
  doc.View().SetExtent({600, 5000});
  Factory.Calls.clear();
  doc.View().ScrollTo(host, {0, 120});
  EXPECT_EQ(doc.View().ScrollOrigin(), (TPoint{0, 120}));
  // Comparing whole lists checks the order and rules out extra calls. The content moves against
  // the origin: going from 0 to 120 shifts the pixels by -120, and the scroll bars are set after
  // that.
  const std::vector<std::string> expected = {"TextAreaSize", "ScrollWindow 0,-120", "SetScrollBars 0,120",
                                             "RefreshMainWindow"};
  EXPECT_EQ(Factory.Calls, expected);
}

TEST_F(TDocViewWindowTest, AHiddenDocumentHasNoWindowToAsk) {
  TDoc doc(true);
  EXPECT_THROW(doc.ViewHost().ClientSize(false), TNotAvailable);
  EXPECT_THROW(doc.ViewHost().ScrollWindow(0, 10), TNotAvailable);
  // A document without pages has none in view and none with the caret.
  EXPECT_EQ(doc.ViewHost().CurrentPage(), UndefValue);
  EXPECT_EQ(doc.ViewHost().CaretPage(), UndefValue);

  // Unlike the host, the services must not throw without a window. The last two calls have no
  // result to compare; they pass by returning normally.
  TDocViewServices services;
  EXPECT_EQ(services.LastVisiblePage(doc), -1);
  EXPECT_EQ(services.MouseState(doc), 0u);
  EXPECT_FALSE(services.RulerDragging(doc));
  services.RefreshRulers(doc);
  services.ClearHitTestCaches(doc);
}

TEST_F(TDocViewWindowTest, TheViewServicesPassTheWindowsMouseStateAndRulers) {
  TDoc doc(false);
  TDocViewServices services;
  Factory.Calls.clear();
  EXPECT_EQ(services.MouseState(doc), uint32_t(MouseState::Selecting));
  EXPECT_TRUE(services.RulerDragging(doc));
  services.RefreshRulers(doc);
  services.ClearHitTestCaches(doc);
  const std::vector<std::string> expected = {"RefreshRulers", "ClearHitTestCaches"};
  EXPECT_EQ(Factory.Calls, expected);
  EXPECT_EQ(services.LastVisiblePage(doc), -1);  // no pages laid out
  EXPECT_THROW(services.Paginate(doc, 0, 1), std::logic_error);
}

}  // namespace
}  // namespace tessarin::test
