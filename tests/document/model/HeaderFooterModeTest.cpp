/*
 * These tests drive a document's header and footer editing mode: entering it fills the empty area
 * slots of a section as one undoable operation, chooses the area to edit and moves the caret
 * there, and leaving it puts the caret back. A test builds a document from one text per story,
 * points slots of section 0 at fields in the last of those texts, and adds pages. A fake layout is
 * told which header and footer a page shows, and a fake host logs commands, scrolls and style
 * requests, so both the model and the calls it makes can be checked. Slots have to be filled
 * before the mode is entered, because entering creates an area for those still null.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PageOpsTestHelpers.h"
#include "document/model/TOperation.h"
#include "document/model/TOperationType.h"
#include "document/model/TUndoList.h"

namespace tessarin::test {

namespace {

class HeaderFooterModeTest : public TEditFixture {
protected:
  // Areas binds to the Layout of the base fixture, which is already constructed at this point.
  // PageAreas is indexed by page from zero and holds the header first and the footer second.
  TAreaLayout Areas{Layout};
  TFakeHeaderFooterHost Host;
};

TEST_F(HeaderFooterModeTest, EnteringCreatesTheMissingAreasAsOneUndoableOperation) {
  auto doc = Doc(TStoryTexts{"Body\n", {}, {}, "{<h}Head{par}{>h}"});
  TField& header = HeaderFooterArea(Builder, "h");
  doc->Section(0).HeaderFooter[HeaderFooterSlot::OddHeader] = &header;
  AddPages(*doc, 1);
  doc->Caret() = TDocPos{0, 2};
  // The snapshot comes after the slot, the pages and the caret are set up, so that whatever
  // differs after the undo was caused by entering the mode.
  const std::vector<std::string> before = Snapshot(Builder.Pars(), *doc);

  doc->ToggleHeaderFooterMode(nullptr, 0, nullptr);
  ASSERT_EQ(doc->UndoList().Count(), 1);
  EXPECT_EQ(doc->UndoList().Operation(0).Kind, okHeaderFooter);
  EXPECT_EQ(doc->StoryCount(Story::HeadersFooters), 6) << "five new areas of one paragraph each";
  const TSection& section = doc->Section(0);
  EXPECT_EQ(section.HeaderFooter[HeaderFooterSlot::OddHeader], &header) << "an existing area stays";
  // A filled slot is not enough: the field also needs the right class, and the field index must
  // find its range inside the headers and footers story.
  for (int32_t slot = 0; slot < HeaderFooterSlot::Count; ++slot) {
    TField* area = section.HeaderFooter[size_t(slot)];
    ASSERT_NE(area, nullptr) << "slot " << slot;
    EXPECT_EQ(area->Class, FieldClass::HeaderFooter);
    TDocRange range;
    ASSERT_TRUE(doc->FieldIndex().GetFieldRange(*area, range)) << "slot " << slot;
    EXPECT_EQ(doc->StoryOfPar(range.Start.Par), Story::HeadersFooters);
  }
  EXPECT_EQ(doc->CaretBeforeHeaderFooter().Offset, 2);
  EXPECT_EQ(Host.CountOf("EnsureBuiltInStyles"), 1);

  doc->Undo(false);
  EXPECT_EQ(Snapshot(Builder.Pars(), *doc), before);
  // Undo has to empty the five slots it filled as well as remove their paragraphs, while the slot
  // that was set beforehand keeps its pointer.
  for (int32_t slot = 0; slot < HeaderFooterSlot::Count; ++slot)
    EXPECT_EQ(doc->Section(0).HeaderFooter[size_t(slot)], slot == HeaderFooterSlot::OddHeader ? &header : nullptr);
}

TEST_F(HeaderFooterModeTest, NewAreasStandAtTheStartOfTheStoryInSlotOrderBeforeTheAreasThatWereThere) {
  auto doc = Doc(TStoryTexts{"Body\n", {}, {}, "{<h}Head{par}{>h}"});
  TField& header = HeaderFooterArea(Builder, "h");
  doc->Section(0).HeaderFooter[HeaderFooterSlot::OddHeader] = &header;
  AddPages(*doc, 1);
  // This index is read before entering and still marks the start of the story afterwards, since
  // the new paragraphs go in at the story's start and nothing is added ahead of it.
  const int32_t first = doc->StoryFirstPar(Story::HeadersFooters);

  doc->ToggleHeaderFooterMode(nullptr, 0, nullptr);
  // The five new areas take paragraphs 0 to 4 in slot order and push the existing one down to 5,
  // which is why the 5 stands at the index of the slot filled beforehand.
  const int32_t expected[HeaderFooterSlot::Count] = {0, 5, 1, 2, 3, 4};  // the story's paragraph of each slot
  for (int32_t slot = 0; slot < HeaderFooterSlot::Count; ++slot) {
    TDocRange range;
    ASSERT_TRUE(doc->FieldIndex().GetFieldRange(*doc->Section(0).HeaderFooter[size_t(slot)], range));
    EXPECT_EQ(range.Start.Par - first, expected[slot]) << "slot " << slot;
    EXPECT_EQ(range.Finish.Par, range.Start.Par) << "slot " << slot << " keeps one paragraph";
  }
}

TEST_F(HeaderFooterModeTest, EnteringWithAllAreasPresentRecordsNothingAndEditsTheAreaShown) {
  std::string areas;
  for (int32_t slot = 0; slot < HeaderFooterSlot::Count; ++slot) {
    const std::string name = std::to_string(slot);
    // Slot 3, for example, becomes "{<3}A3{par}{>3}": one paragraph wrapped in a field named after
    // its slot, so fields can be looked up by slot number below.
    areas += "{<" + name + "}A" + name + "{par}{>" + name + "}";
  }
  auto doc = Doc(TStoryTexts{"Body\nMore\n", {}, {}, areas});
  for (int32_t slot = 0; slot < HeaderFooterSlot::Count; ++slot)
    doc->Section(0).HeaderFooter[size_t(slot)] = &HeaderFooterArea(Builder, std::to_string(slot));
  AddPages(*doc, 2);
  TField& shown = Builder.Field("3");
  Areas.PageAreas[1] = {nullptr, &shown};
  Layout.ParPages[1] = 1;
  // This is the position that leaving without a target has to restore: paragraph 0, offset 1.
  doc->Caret() = TDocPos{0, 1};

  doc->ToggleHeaderFooterMode(&shown, 1, nullptr);
  EXPECT_EQ(doc->UndoList().Count(), 0);
  EXPECT_EQ(Host.CountOf("EnsureBuiltInStyles"), 0) << "styles come only with new areas";
  EXPECT_EQ(doc->EditedHeaderFooter(), &shown);
  EXPECT_EQ(doc->EditedHeaderFooterPage(), 1);
  TDocRange range;
  ASSERT_TRUE(doc->FieldIndex().GetFieldRange(shown, range));
  EXPECT_EQ(doc->Caret().Par, range.Start.Par) << "the caret goes to the area's start";
  EXPECT_EQ(Layout.CountOf("RelayoutHeaderFooter 1"), 1);
  EXPECT_EQ(Layout.CountOf("FirstTextLineStart 1"), 1) << "the caret moved to the page first";
  EXPECT_EQ(Host.CountOf("CloseTextNavigationWindows"), 1);
  EXPECT_EQ(Host.Scrolls, std::vector<int32_t>{}) << "the area's box is in view";

  // Leaving puts the caret back where it was before the mode was entered, or where asked.
  doc->ToggleHeaderFooterMode(nullptr, 0, nullptr);
  EXPECT_EQ(doc->EditedHeaderFooter(), nullptr);
  EXPECT_EQ(doc->Caret().Par, 0);
  EXPECT_EQ(doc->Caret().Offset, 1);
  EXPECT_EQ(Layout.CountOf("ClearEditedHeaderFooter 1"), 1);

  doc->ToggleHeaderFooterMode(&shown, 1, nullptr);
  // The target differs from the remembered 0:1 in both paragraph and offset, so the checks below
  // show that an asked position wins over the saved one.
  const TDocPos asked{1, 2};
  doc->ToggleHeaderFooterMode(nullptr, 0, &asked);
  EXPECT_EQ(doc->Caret().Par, 1);
  EXPECT_EQ(doc->Caret().Offset, 2);
}

TEST_F(HeaderFooterModeTest, EnteringShowsTheWhiteSpaceBetweenPagesAndLeavesPrintPreview) {
  auto doc = Doc("Body\n");
  // With this flag set, entering is expected to send command 8110 once. The cases where the host
  // gets no such command are those without the flag.
  Host.WhiteSpace = true;
  doc->ToggleHeaderFooterMode(nullptr, 0, nullptr);
  EXPECT_EQ(Host.CountOf("Command 8110"), 1);
  EXPECT_EQ(Host.CountOf("Command 290"), 0) << "not in print preview";
}

TEST_F(HeaderFooterModeTest, EnteringWithoutAnAreaEditsTheFirstAreaShownOnTheCaretsPage) {
  auto doc = Doc(TStoryTexts{"Body\n", {}, {}, "{<h}Head{par}{>h}{<f}Foot{par}{>f}"});
  TField& header = HeaderFooterArea(Builder, "h");
  TField& footer = HeaderFooterArea(Builder, "f");
  AddPages(*doc, 1);
  const struct {
    const char* name;
    TField* header;
    TField* footer;
    TField* edited;
  } cases[] = {
      {"header and footer", &header, &footer, &header},
      {"footer only", nullptr, &footer, &footer},
      {"none", nullptr, nullptr, nullptr},
  };
  // The cases share one document and enter again without leaving in between, so the last one also
  // shows that the footer edited before is dropped when the page has no area.
  for (const auto& c : cases) {
    Areas.PageAreas[0] = {c.header, c.footer};
    doc->EnterHeaderFooter(nullptr, 0);
    EXPECT_EQ(doc->EditedHeaderFooter(), c.edited) << c.name;
  }
}

TEST_F(HeaderFooterModeTest, ScrollingKeepsAMarginAroundTheEditedArea) {
  auto doc = Doc(TStoryTexts{"Body\n", {}, {}, "{<h}Head{par}{>h}"});
  doc->SetEditedHeaderFooter(&HeaderFooterArea(Builder, "h"), 0);
  // The margin is the smaller of 50 and an eighth of the height, so 240 gives 30 and a top of 10
  // scrolls by 10 - 30 = -20. A bottom of 780 in a height of 800 scrolls by 780 + 50 - 800 = 30.
  // For the area from 100 to 1000 the bottom rule would give 250 and hide the top, so the top rule
  // wins with 100 - 50 = 50.
  const struct {
    int32_t height, top, bottom;
    std::vector<int32_t> scrolls;
  } cases[] = {
      {800, 100, 200, {}},       // in view with its margin of 50
      {800, 10, 100, {-40}},     // above
      {800, 700, 780, {30}},     // below
      {240, 10, 40, {-20}},      // a small window keeps an eighth
      {800, 100, 1000, {50}},    // taller than the window: its top shows
      {800, -300, -200, {-350}},
  };
  for (const auto& c : cases) {
    Host.Scrolls.clear();
    Host.Height = c.height;
    Host.Top = c.top;
    Host.Bottom = c.bottom;
    doc->ScrollHeaderFooterIntoView();
    EXPECT_EQ(Host.Scrolls, c.scrolls) << c.height << " " << c.top << " " << c.bottom;
  }
}

// Records the page number the field update of an area sees.
class TPageSeeingServices final : public IEditingServices {
public:
  // Construction makes this object the current services and destruction puts Inner back, so Inner
  // has to outlive it.
  explicit TPageSeeingServices(TFakeEditingServices& inner) : Inner(inner) { SetEditingServices(this); }
  ~TPageSeeingServices() override { SetEditingServices(&Inner); }
  TFakeEditingServices& Inner;
  std::vector<int32_t> Pages;

  // The three field updates are not passed on to Inner: this one logs the page number the document
  // reports during the call, and the next two do nothing, so Pages holds one entry per range
  // updated.
  void UpdateFields(TDoc& doc, const TDocRange&) override { Pages.push_back(doc.FieldResultPage()); }
  void UpdateMainStoryFields(TDoc&) override {}
  void AutoUpdateFields(TDoc&) override {}
  void ResetSpellcheckState(TDoc& d) override { Inner.ResetSpellcheckState(d); }
  void AfterCaretUpdate(TDoc& d, bool a, bool b) override { Inner.AfterCaretUpdate(d, a, b); }
  void ForgetFastNavigationReturn(TDoc& d) override { Inner.ForgetFastNavigationReturn(d); }
  void ClearStatusMessage() override { Inner.ClearStatusMessage(); }
  void RefreshUI() override { Inner.RefreshUI(); }
  void MarkStatusPanels() override { Inner.MarkStatusPanels(); }
  void ActivateAtIdle(TDoc* d) override { Inner.ActivateAtIdle(d); }
  bool BeginProgress(int32_t s, const std::string& t) override { return Inner.BeginProgress(s, t); }
  void StepProgress() override { Inner.StepProgress(); }
  void EndProgress() override { Inner.EndProgress(); }
  bool LinkHistoryRefersTo(TDoc& d, const TField& f) override { return Inner.LinkHistoryRefersTo(d, f); }
  bool InDefaultUpdateSet(uint8_t t) override { return Inner.InDefaultUpdateSet(t); }
  std::u16string GetRangeTextW(TDoc& d, const TDocRange& r) override { return Inner.GetRangeTextW(d, r); }
  void ShowInformation(const std::string& t) override { Inner.ShowInformation(t); }
  bool ConfirmOptional(int32_t m, const std::string& t) override { return Inner.ConfirmOptional(m, t); }
};

TEST_F(HeaderFooterModeTest, RefreshEndsEditingWhenThePageNoLongerShowsTheArea) {
  auto doc = Doc(TStoryTexts{"Body\n", {}, {}, "{<h}Head{par}{>h}"});
  TField& header = HeaderFooterArea(Builder, "h");
  // Declared after the document, this is destroyed before it, so the fixture's own services are
  // back in place when the document goes away.
  TPageSeeingServices services(Services);
  AddPages(*doc, 3);
  Areas.PageAreas[2] = {&header, nullptr};

  doc->SetEditedHeaderFooter(&header, 2);
  doc->RefreshHeaderFooterEditing();
  EXPECT_EQ(doc->EditedHeaderFooter(), &header);
  // Page indexes start at 0 and displayed numbers at 1, so the area on page index 2 is updated
  // with number 3.
  EXPECT_EQ(services.Pages, std::vector<int32_t>{3}) << "the fields show the number of the page";
  EXPECT_EQ(doc->FieldResultPage(), 0) << "and only while they are updated";
  EXPECT_EQ(Layout.CountOf("RelayoutHeaderFooter 2"), 1);

  // The header is shown on page index 2 alone: page 1 exists but does not have it, and page 5 lies
  // beyond the three pages added.
  const struct {
    const char* name;
    int32_t page;
  } gone[] = {{"another area shown", 1}, {"page gone", 5}};
  for (const auto& c : gone) {
    doc->SetEditedHeaderFooter(&header, c.page);
    doc->RefreshHeaderFooterEditing();
    EXPECT_EQ(doc->EditedHeaderFooter(), nullptr) << c.name;
  }
}

}  // namespace

}  // namespace tessarin::test
