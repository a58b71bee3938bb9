/*
 * Runs view commands by number and checks what they change: option fields, the stored flag sets,
 * the document's view state, and the calls made through hooks. The first fixture fills the hooks
 * with lambdas that count or record, so a test can tell a relayout from a repaint without any
 * window. Tests either adjust Commands->Hooks() in place or fill Hooks and build a second command
 * block from it. The second fixture lays out four pages with two headers and two footers, and
 * follows which area is being edited and on which page.
 */
#include "ui/commands/ViewCommands.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "document/io/IMessageBoxes.h"
#include "document/layout/BoxPaint.h"
#include "document/model/PageOpsTestHelpers.h"
#include "document/model/TDoc.h"
#include "document/model/TDocView.h"
#include "foundation/TOptions.h"
#include "foundation/TOptionsHolder.h"
#include "support/DocBuilder.h"
#include "support/OptionsFixture.h"
#include "ui/commands/CommandNumbers.h"
#include "ui/commands/ParameterCommands.h"

namespace tessarin {

namespace {

// Claims 8130 alone, which lets a test tell a command passed on to the other executor from one
// that nobody runs.
class TRecordingOthers final : public ICommandBlockExecutor {
public:
  void Execute(int32_t id) override { Ran.push_back(id); }
  bool Runs(int32_t id) override { return id == 8130; }
  std::vector<int32_t> Ran;
};

class ViewCommandsTest : public test::TOptionsFixture {
protected:
  void SetUp() override {
    TOptionsFixture::SetUp();
    Doc = Builder.Build("Hello world\n");
    Hooks.CommandDoc = [this] { return Doc.get(); };
    Hooks.RelayoutAllDocs = [this] { ++Relayouts; };
    Hooks.WindowMaximized = [this](TDoc&) { return Maximized; };
    Hooks.Repaint = [this](TDoc&) { ++Repaints; };
    // The zoom is not applied here, only recorded, so the document's own zoom stays the same from
    // one command to the next. The pointer form of any_cast yields null on a wrong type, which
    // turns a mismatched parameter into a test failure instead of an exception.
    Hooks.ExecuteWithParam = [this](int32_t id, const std::any& param) {
      ASSERT_EQ(id, Cmd::Zoom);
      const auto* zoom = std::any_cast<TZoomParam>(&param);
      ASSERT_NE(zoom, nullptr);
      Zooms.emplace_back(zoom->Percent, zoom->Mode);
    };
    Hooks.RefreshUI = [this] { ++Refreshes; };
    Hooks.Others = &Others;
    Commands = std::make_unique<TViewCommands>(Hooks);
  }

  test::TDocBuilder Builder;
  std::unique_ptr<TDoc> Doc;
  TViewCommandHooks Hooks;
  TRecordingOthers Others;
  std::unique_ptr<TViewCommands> Commands;
  int32_t Relayouts = 0;
  int32_t Refreshes = 0;
  int32_t Repaints = 0;
  bool Maximized = false;
  std::vector<std::pair<int32_t, uint8_t>> Zooms;
};

// The flag checks use exclusive or against the starting value, so they hold whatever the default
// options are. Running 6000 twice must therefore give back exactly the first value.
TEST_F(ViewCommandsTest, MarksAndMarginBordersToggleTheirBitAndRepaintOnlyAMaximisedWindow) {
  const uint16_t before = Options().View.Flags;
  Commands->Execute(6000);
  EXPECT_EQ(Options().View.Flags, before ^ ViewOptionFlag::SpecialSymbols);
  EXPECT_EQ(Relayouts, 1) << "normal windows: every document is laid out again";
  Maximized = true;
  Commands->Execute(6000);
  EXPECT_EQ(Options().View.Flags, before);
  EXPECT_EQ(Relayouts, 1) << "a maximised window needs only a repaint";
  EXPECT_EQ(Repaints, 1);
  Commands->Execute(6020);
  EXPECT_EQ(Options().View.Flags, before ^ ViewOptionFlag::PageMarginBorders);
  Commands->Execute(8110);
  EXPECT_EQ(Options().View.Flags, before ^ ViewOptionFlag::PageMarginBorders ^ ViewOptionFlag::HideWhiteSpace);
  // The window is still maximised, yet 6020 and 8110 together add one relayout to the earlier one.
  // The four refreshes below match the four commands run, whether they led to a relayout or a
  // repaint.
  EXPECT_EQ(Relayouts, 2);
  EXPECT_EQ(Refreshes, 4);
}

// Every change must show up twice, in the current options and in the holder's set for the
// document's mode, while the print preview set is compared with a copy taken beforehand.
TEST_F(ViewCommandsTest, RulersAndScrollBarsAreStoredInTheSetOfTheDocumentsMode) {
  Options().View.Ruler = true;
  Options().View.VerRuler = true;
  // The value is a pair of bits, one for each bar: 6080 flips bit 1 and 6081 flips bit 2. Starting
  // from 3, the first 6080 leaves 2; later 6081 gives 0 and 6080 gives 1.
  Options().View.ScrollBars = 3;
  const TViewFlags preview = Holder().PreviewViewFlags;
  Commands->Execute(6060);
  Commands->Execute(6065);
  Commands->Execute(6080);
  EXPECT_FALSE(Options().View.Ruler);
  EXPECT_FALSE(Options().View.VerRuler);
  EXPECT_EQ(Options().View.ScrollBars, 2);
  EXPECT_FALSE(Holder().DocViewFlags.Ruler);
  EXPECT_FALSE(Holder().DocViewFlags.VerRuler);
  EXPECT_EQ(Holder().DocViewFlags.ScrollBars, 2);
  EXPECT_EQ(Holder().PreviewViewFlags, preview) << "print preview keeps its own rulers and bars";
  Commands->Execute(6081);
  Commands->Execute(6080);
  EXPECT_EQ(Options().View.ScrollBars, 1);
  EXPECT_EQ(Holder().DocViewFlags.ScrollBars, 1);
  EXPECT_EQ(Relayouts, 5);
}

// The steps build on each other: option values, counters and replaced hooks carry over, so moving
// a step changes the numbers expected after it.
TEST_F(ViewCommandsTest, BarCommandsSetTheirOptionAndRebuildTheTabBar) {
  std::vector<bool> rebuilds;  // whether each rebuild shows the active tab
  Commands->Hooks().RebuildDocBar = [&rebuilds](bool showActive) { rebuilds.push_back(showActive); };
  TViewOptions& view = Options().View;
  const uint16_t flags = view.Flags;
  Commands->Execute(6070);
  EXPECT_EQ(view.Toolbars, 0);
  Commands->Execute(6071);
  EXPECT_EQ(view.Toolbars, 1);
  Commands->Execute(6123);
  EXPECT_EQ(view.DocBarAlign, 3);
  Commands->Execute(6132);
  EXPECT_EQ(view.Flags, flags ^ ViewOptionFlag::DocBarSorted);
  EXPECT_EQ(rebuilds, (std::vector<bool>{false, false, false, true})) << "sorting shows the active tab";
  rebuilds.clear();
  const bool docBar = view.DocBar;
  Commands->Execute(6100);
  EXPECT_EQ(view.DocBar, !docBar);
  // Set by hand so that the toggle has a known result, false, in both places checked below.
  view.StatusBar = true;
  Commands->Execute(6140);
  EXPECT_FALSE(view.StatusBar);
  EXPECT_FALSE(Holder().DocViewFlags.StatusBar) << "kept with the rulers of the document's mode";
  int32_t bandRepaints = 0;
  // The band is repainted only when the Toolbars value enters or leaves 2. Going from 1 to 2 and
  // back to 1 makes two repaints, and the later step from 1 to 0 adds none.
  Commands->Hooks().InvalidateBand = [&bandRepaints] { ++bandRepaints; };
  Commands->Execute(6072);
  EXPECT_EQ(view.Toolbars, 2);
  EXPECT_EQ(bandRepaints, 1) << "the band now hides itself";
  Commands->Execute(6071);
  EXPECT_EQ(view.Toolbars, 1);
  EXPECT_EQ(bandRepaints, 2) << "the band no longer hides itself";
  Commands->Execute(6070);
  EXPECT_EQ(bandRepaints, 2);
  EXPECT_FALSE(Commands->Runs(6079)) << "a style needs the toolbars to take it";
  int32_t toolbarChanges = 0;
  // The expectation sits inside the hook because order matters: the new style has to be in the
  // options by the time the toolbars are told to rebuild. This version accepts only style 1, so it
  // is replaced before 6078 sets style 0.
  Commands->Hooks().ApplyToolbarChanges = [&toolbarChanges, &view] {
    ++toolbarChanges;
    EXPECT_EQ(view.ToolbarStyle, 1) << "the bars are rebuilt for the new style";
  };
  Commands->Execute(6079);
  EXPECT_EQ(toolbarChanges, 1);
  Commands->Hooks().ApplyToolbarChanges = [&toolbarChanges] { ++toolbarChanges; };
  Commands->Execute(6078);
  EXPECT_EQ(view.ToolbarStyle, 0);
  EXPECT_EQ(toolbarChanges, 2);
  rebuilds.clear();
  // The alignment is the command number less 6075, so this order gives 1, 2 and 0. Ending on 6075
  // makes the value 0 a real change from 2. Three rebuilds on top of the two for the styles make
  // five.
  for (const int32_t id : {6076, 6077, 6075}) {
    Commands->Hooks().ApplyToolbarChanges = [&toolbarChanges, &view, id] {
      ++toolbarChanges;
      EXPECT_EQ(view.ToolbarAlign, id - 6075) << "the bars are rebuilt for the band's new edge";
    };
    Commands->Execute(id);
  }
  EXPECT_EQ(toolbarChanges, 5);
  EXPECT_EQ(rebuilds, (std::vector<bool>{false, false, false})) << "an embedded tab bar follows the band";
  EXPECT_FALSE(Commands->Runs(6160)) << "no toolbars to hold the zoom box";
  std::vector<int32_t> boxes;
  bool boxShown = true;
  // The return value decides what happens next: true means the box took the request, false makes
  // the command fall back to running 6200 through ExecuteCommand.
  Commands->Hooks().OpenToolbarBox = [&boxes, &boxShown](int32_t id) {
    boxes.push_back(id);
    return boxShown;
  };
  std::vector<int32_t> ran;
  Commands->Hooks().ExecuteCommand = [&ran](int32_t id) { ran.push_back(id); };
  Commands->Execute(6160);
  EXPECT_EQ(boxes, std::vector<int32_t>{Cmd::Zoom});
  EXPECT_TRUE(ran.empty());
  boxShown = false;
  Commands->Execute(6160);
  EXPECT_EQ(ran, std::vector<int32_t>{6200}) << "no zoom box shown: the Zoom dialog asks";
  EXPECT_FALSE(Commands->Runs(7000)) << "full screen needs the window";
  int32_t fullScreens = 0;
  Commands->Hooks().ToggleFullScreen = [&fullScreens] { ++fullScreens; };
  Commands->Execute(7000);
  EXPECT_EQ(fullScreens, 1);
}

TEST_F(ViewCommandsTest, ZoomCommandsAskForTheirFitOrATenPercentStep) {
  // The loop relies on the five numbers being consecutive and in the same order as the list of
  // fits. Each request carries 100 as its percentage, even where the mode is a fit.
  for (int32_t id = 6170; id <= 6174; ++id) Commands->Execute(id);
  const std::vector<std::pair<int32_t, uint8_t>> fits = {
      {100, ZoomModes::PageWidth}, {100, ZoomModes::TextWidth}, {100, ZoomModes::WholePage},
      {100, ZoomModes::TwoPages},  {100, ZoomModes::Percent}};
  EXPECT_EQ(Zooms, fits);
  Zooms.clear();
  const int32_t zoom = Doc->View().Zoom();
  Commands->Execute(6196);
  Commands->Execute(6195);
  ASSERT_EQ(Zooms.size(), 2u);
  // A step lands on a multiple of ten rather than adding or taking ten. From 105, up gives (10 +
  // 1) * 10 = 110 and down gives (114 / 10 - 1) * 10 = 100; from an exact 100 they give 110 and
  // 90. Both start from the same zoom because the hook only records.
  EXPECT_EQ(Zooms[0].first, (zoom / 10 + 1) * 10);
  EXPECT_EQ(Zooms[1].first, ((zoom + 9) / 10 - 1) * 10);
  EXPECT_EQ(Zooms[0].second, ZoomModes::Percent);
}

TEST_F(ViewCommandsTest, WhatTheBlockDoesNotRunGoesToOthersOrStaysUnavailable) {
  EXPECT_TRUE(Commands->Runs(6000));
  EXPECT_TRUE(Commands->Runs(8100));
  EXPECT_TRUE(Commands->Runs(8130)) << "Others runs it";
  EXPECT_FALSE(Commands->Runs(6500));
  Commands->Execute(8130);
  EXPECT_EQ(Others.Ran, std::vector<int32_t>{8130});
  // With these two hooks empty, the commands that depend on them must report that they cannot run,
  // while 6060, which needs neither, stays available.
  Hooks.ExecuteWithParam = nullptr;
  Hooks.Others = nullptr;
  TViewCommands bare(Hooks);
  EXPECT_FALSE(bare.Runs(6170)) << "no zoom without the parameter commands";
  EXPECT_FALSE(bare.Runs(8130));
  EXPECT_FALSE(bare.Runs(8120)) << "Spotlight needs its settings dialog";
  EXPECT_TRUE(bare.Runs(6060));
}

// The first use of Spotlight asks for its settings; Cancel there changes nothing but the
// first-use mark, OK turns the spotlight on with the settings chosen.
TEST_F(ViewCommandsTest, SpotlightAsksForItsSettingsOnFirstUse) {
  constexpr uint16_t firstUse = 0x80, blur = 0x01, heavy = 0x10;
  Options().View.Spotlight = firstUse | blur;
  bool accept = false;
  std::vector<uint16_t> asked;
  Hooks.EditSpotlightSettings = [&](uint16_t& flags, int32_t& height) {
    asked.push_back(flags);
    if (!accept) return false;
    flags = heavy;
    height = 40;
    return true;
  };
  TViewCommands commands(Hooks);
  ASSERT_TRUE(commands.Runs(8120));
  commands.Execute(8120);
  EXPECT_FALSE(Doc->View().Spotlight()) << "cancelled";
  EXPECT_EQ(Options().View.Spotlight, blur) << "the first-use mark goes anyway";
  // The stored value went from 0x81 to 0x01 on the cancelled call, so this one finds no first-use
  // mark and switches the spotlight on directly.
  commands.Execute(8120);
  EXPECT_TRUE(Doc->View().Spotlight()) << "no more questions after the first use";
  EXPECT_EQ(asked.size(), 1u);
  commands.Execute(8122);
  EXPECT_FALSE(Doc->View().Spotlight());
  accept = true;
  commands.Execute(8121);
  EXPECT_EQ(Options().View.Spotlight, heavy);
  EXPECT_EQ(Options().View.SpotlightH, 40);
  EXPECT_FALSE(Doc->View().Spotlight()) << "the settings alone do not turn it on";
}

// The Vizari Veva's window and full screen run only with their hooks, and need no document of
// the user's (the full-screen switch runs before any document opens).
TEST_F(ViewCommandsTest, TheVizariVevaWindowAndFullScreenRunThroughTheirHooksWithoutADocument) {
  EXPECT_FALSE(Commands->Runs(6400));
  int32_t toggles = 0;
  Hooks.ToggleVizariVeva = [&toggles] { ++toggles; };
  Hooks.CommandDoc = [] { return static_cast<TDoc*>(nullptr); };
  TViewCommands commands(Hooks);
  EXPECT_TRUE(commands.Runs(6400));
  // SetUp's counter hook is still among the hooks, so the refresh is measured as a difference from
  // here.
  const int32_t refreshes = Refreshes;
  commands.Execute(6400);
  EXPECT_EQ(toggles, 1);
  EXPECT_EQ(Refreshes, refreshes + 1);
  int32_t fullScreens = 0;
  commands.Hooks().ToggleFullScreen = [&fullScreens] { ++fullScreens; };
  ASSERT_TRUE(commands.Runs(7000));
  commands.Execute(7000);
  EXPECT_EQ(fullScreens, 1);
  EXPECT_TRUE(Others.Ran.empty());
}


// Pages 0..3: the first page shows its own header and footer, the others the section's usual ones.
class ViewHeaderFooterTest : public test::TEditFixture {
protected:
  void SetUp() override {
    TEditFixture::SetUp();
    Document = Doc(test::TStoryTexts{"Body\n", {}, {}, "{<h1}H1{par}{>h1}{<f1}F1{par}{>f1}{<h2}H2{par}{>h2}{<f2}F2{par}{>f2}"});
    // The builder made these as named fields in the text; they need the header/footer class before
    // they can serve as page areas.
    for (const char* name : {"h1", "f1", "h2", "f2"}) Builder.Field(name).Class = FieldClass::HeaderFooter;
    test::AddPages(*Document, 4);
    Areas.PageAreas[0] = {&Area("h1"), &Area("f1")};
    for (int32_t page = 1; page < 4; ++page) Areas.PageAreas[page] = {&Area("h2"), &Area("f2")};
    // Only the document hook is filled, so commands that depend on another service stay
    // unavailable in this fixture unless a test adds its hook.
    TViewCommandHooks hooks;
    hooks.CommandDoc = [this] { return Document.get(); };
    Commands = std::make_unique<TViewCommands>(hooks);
  }
  TField& Area(const char* name) { return Builder.Field(name); }
  // Area and page are compared together, since the same header can appear on several pages and the
  // area alone would not show which one is being edited.
  std::pair<TField*, int32_t> Edited() const {
    return {Document->EditedHeaderFooter(), Document->EditedHeaderFooterPage()};
  }

  test::TAreaLayout Areas{Layout};
  test::TFakeHeaderFooterHost Host;
  std::unique_ptr<TDoc> Document;
  std::unique_ptr<TViewCommands> Commands;
};

// As the steps show, 7401 goes forward, 7400 goes back and 7350 switches between header and footer
// on the same page. In the first case, next moves from h1 on page 0 to h2 on page 1, and a second
// next stays there because pages 2 and 3 show h2 as well. Previous likewise stops at page 0.
TEST_F(ViewHeaderFooterTest, ShowNextAndPreviousVisitOnlyTheFirstPagesThatShowAnotherArea) {
  struct TStep {
    int32_t command;
    const char* area;
    int32_t page;
  };
  const struct {
    const char* name;
    uint8_t differentFirstPage;
    uint8_t differentOddEven;
    std::vector<TStep> steps;
  } cases[] = {
      {"different first page",
       1,
       0,
       {{7401, "h2", 1}, {7401, "h2", 1}, {7400, "h1", 0}, {7400, "h1", 0}, {7350, "f1", 0}, {7401, "f2", 1},
        {7350, "h2", 1}}},
      // Without a different first page only the section's first page counts, and it is edited.
      {"same on every page", 0, 0, {{7401, "h1", 0}, {7350, "f1", 0}, {7401, "f1", 0}}},
      {"odd and even pages too", 0, 1, {{7401, "h2", 1}, {7401, "h2", 1}}},
  };
  for (const auto& c : cases) {
    Document->Section(0).PageParams.DifferentFirstPage = c.differentFirstPage;
    Document->Section(0).PageParams.DifferentOddEven = c.differentOddEven;
    // The preceding case may have ended on another area or page, so each one starts again from the
    // first header.
    Document->EnterHeaderFooter(&Area("h1"), 0);
    ASSERT_EQ(Edited(), std::make_pair(&Area("h1"), 0)) << c.name;
    for (const TStep& step : c.steps) {
      EXPECT_TRUE(Commands->Runs(step.command));
      Commands->Execute(step.command);
      EXPECT_EQ(Edited(), std::make_pair(&Area(step.area), step.page)) << c.name << ": after " << step.command;
    }
  }
  EXPECT_GE(Layout.CountOf("PaginateAll"), 1) << "show next sees every page";
}

class TQuestionBoxes final : public IMessageBoxes {
public:
  int32_t ShowMessageBox(const std::u16string&, int32_t, int32_t) override { return 0; }
  // Answers No to whatever is asked and keeps the message number, so a test can check both that
  // the question came up and that refusing it changed nothing.
  int32_t ShowOptionalMessage(const std::u16string&, int32_t, int32_t message) override {
    Asked.push_back(message);
    return 7;  // No
  }
  std::vector<int32_t> Asked;
};

TEST_F(ViewHeaderFooterTest, SameAsPreviousRunsForTheSectionsOwnAreaAndAsksFirst) {
  EXPECT_TRUE(Commands->Runs(7340)) << "outside an area the enabling says why it cannot run";
  Document->EnterHeaderFooter(&Area("h1"), 0);
  EXPECT_TRUE(Commands->Runs(7340)) << "a linked area gets a copy of its own";
  // Puts the header in the section's own slot, so the command now concerns an area the section
  // holds itself and has to ask before giving it up.
  Document->Section(0).HeaderFooter[HeaderFooterSlot::OddHeader] = &Area("h1");
  EXPECT_TRUE(Commands->Runs(7340));
  TQuestionBoxes boxes;
  SetMessageBoxes(&boxes);
  Commands->Execute(7340);
  // The boxes object is local to this test, so the global pointer to it has to be cleared before
  // the test returns.
  SetMessageBoxes(nullptr);
  EXPECT_EQ(boxes.Asked, std::vector<int32_t>{20});
  EXPECT_EQ(Edited(), std::make_pair(&Area("h1"), 0)) << "No keeps the area";
  // Undoes the assignment made by hand above, leaving the slot empty when the fixture is torn
  // down.
  Document->Section(0).HeaderFooter[HeaderFooterSlot::OddHeader] = nullptr;
}

// Hiding the document text is the document's own switch, read by box painting and by the
// command's check mark; it outlives one header/footer session.
TEST_F(ViewHeaderFooterTest, ShowHideDocumentTextSwitchesTheDocumentsPaintingOfItsBody) {
  int32_t repaints = 0;
  // The fixture leaves this hook empty; counting here shows that each switch, on as well as off,
  // repaints once.
  Commands->Hooks().Repaint = [&repaints](TDoc&) { ++repaints; };
  Document->EnterHeaderFooter(&Area("h1"), 0);
  ASSERT_TRUE(Commands->Runs(7300));
  Commands->Execute(7300);
  EXPECT_TRUE(Document->HasState(BoxPaintState::OnlyHeadersFooters));
  EXPECT_EQ(repaints, 1);
  Commands->Execute(7300);
  EXPECT_FALSE(Document->HasState(BoxPaintState::OnlyHeadersFooters));
  EXPECT_EQ(repaints, 2);
}

// No area has been entered, so the commands have no starting point. They must return without
// opening an area themselves, which the null check after each one confirms.
TEST_F(ViewHeaderFooterTest, NavigationOutsideHeaderFooterEditingDoesNothing) {
  for (int32_t command : {7350, 7400, 7401}) {
    Commands->Execute(command);
    EXPECT_EQ(Document->EditedHeaderFooter(), nullptr) << command;
  }
  EXPECT_FALSE(Commands->Runs(8050)) << "no highlighting without its services";
}

}  // namespace

}  // namespace tessarin
