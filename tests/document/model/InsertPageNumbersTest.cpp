/*
 * Runs TDoc::InsertPageNumbers on small documents and reads back which header or footer slots of
 * section 0 then start with a page field, and how that paragraph is aligned. The fixture joins a
 * fake area layout with a host that records its calls, so a test can also count the commands the
 * insertion sent. Further tests cover the undo list, the refusal over a header that holds text,
 * the replacement of earlier numbers and a run from inside an edited header. Call lists are
 * cleared between steps, because the counts would otherwise add up.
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

// The alignments expected below are 0, 1 and 2, so -1 cannot be taken for one of them.
constexpr int32_t None = -1;

class InsertPageNumbersTest : public TEditFixture {
protected:
  TAreaLayout Areas{Layout};
  TFakeHeaderFooterHost Host;

  // The alignment of the page number that the slot's area starts with, or None.
  static int32_t NumberIn(TDoc& doc, int32_t slot) {
    // A slot without an area, an area the index has no range for, and an area with no page field
    // at its start all come back as None, so None alone does not tell which of them happened.
    TField* area = doc.Section(0).HeaderFooter[size_t(slot)];
    if (!area) return None;
    TDocRange range;
    if (!doc.FieldIndex().GetFieldRange(*area, range)) return None;
    TDocRange page;
    // The search is made at the area's start position; a page field further along in the area is
    // not looked for.
    if (!doc.FieldIndex().FindFieldAt(range.Start, &page, TFieldTypeSet(), FieldTypeCode::Page, FieldClass::Field))
      return None;
    return doc.Par(range.Start.Par).Format()[ParValue::Alignment];
  }

  static int32_t PageFieldCount(TDoc& doc) {
    int32_t count = 0;
    // Counts over the whole field list, not one slot, so numbers left behind in an area the test
    // doesn't name still show up.
    for (TField* field : doc.FieldIndex().FieldList())
      count += field->Class == FieldClass::Field && field->Type == FieldTypeCode::Page ? 1 : 0;
    return count;
  }
};

TEST_F(InsertPageNumbersTest, NumbersTheChosenSideAsOneUndoableStep) {
  using A = TPageNumberOptions;
  namespace S = HeaderFooterSlot;
  // Inside and Outside mirror the two sides: an inside footer is right-aligned (2) on even pages
  // and left-aligned (0) on odd ones, which needs DifferentOddEven set to 1. Centre and Right give
  // both sides the same value and leave it 0. DifferentFirstPage becomes 1 just in the cases whose
  // last option is false.
  const struct {
    const char* name;
    TPageNumberOptions options;
    std::vector<std::pair<int32_t, int32_t>> numbers;  // slot, alignment
    int32_t oddEven;
    int32_t firstPage;
  } cases[] = {
      {"footer centre, first page too",
       A{1, PageNumberAlignment::Centre, true},
       {{S::EvenFooter, 1}, {S::OddFooter, 1}, {S::FirstFooter, 1}, {S::OddHeader, None}},
       0,
       0},
      {"header right, not on the first page",
       A{0, PageNumberAlignment::Right, false},
       {{S::EvenHeader, 2}, {S::OddHeader, 2}, {S::FirstHeader, None}, {S::OddFooter, None}},
       0,
       1},
      {"footer inside",
       A{1, PageNumberAlignment::Inside, true},
       {{S::EvenFooter, 2}, {S::OddFooter, 0}, {S::FirstFooter, None}},
       1,
       0},
      {"header outside",
       A{0, PageNumberAlignment::Outside, false},
       {{S::EvenHeader, 0}, {S::OddHeader, 2}, {S::FirstHeader, None}},
       1,
       1},
  };
  for (const auto& c : cases) {
    // A new document per case gives each one an empty undo list, which the checks on operation 0
    // and CanUndo rely on.
    auto doc = Doc("Body\n");
    const std::vector<std::string> before = Snapshot(Builder.Pars(), *doc);
    const std::vector<std::string> sectionsBefore = DescribeSections(*doc);

    ASSERT_TRUE(doc->InsertPageNumbers(c.options)) << c.name;
    EXPECT_EQ(Host.CountOf("Command 7200"), 1) << c.name << ": the missing areas were made first";
    // Host is shared by the cases of the loop; without clearing, the second case would count two
    // commands instead of one.
    Host.Calls.clear();
    for (const auto& [slot, alignment] : c.numbers) EXPECT_EQ(NumberIn(*doc, slot), alignment) << c.name << " " << slot;
    EXPECT_EQ(doc->Section(0).PageParams.DifferentOddEven, c.oddEven) << c.name;
    EXPECT_EQ(doc->Section(0).PageParams.DifferentFirstPage, c.firstPage) << c.name;
    // Looks at both ends of the undo list: the newest entry here and the first one below must
    // carry the same kind.
    EXPECT_EQ(doc->UndoList().Operation(doc->UndoIndex()).Kind, okPageNumbers) << c.name;
    EXPECT_EQ(doc->UndoList().Operation(0).Kind, okPageNumbers) << c.name << ": the areas' entry is renamed";

    // A single Undo has to use up the list and bring back paragraphs and sections alike; a command
    // split into several steps would leave CanUndo true.
    doc->Undo(false);
    EXPECT_FALSE(doc->CanUndo()) << c.name << ": the command's operations are one step";
    EXPECT_EQ(Snapshot(Builder.Pars(), *doc), before) << c.name;
    EXPECT_EQ(DescribeSections(*doc), sectionsBefore) << c.name;
  }
}

TEST_F(InsertPageNumbersTest, ANonEmptyHeaderStopsTheCommandWithItsMessage) {
  auto doc = Doc(TStoryTexts{"Body\n", {}, {}, "{<h}Title{par}{>h}"});
  TField& header = Builder.Field("h");
  // The builder makes a plain named field; setting its class and entering it in the slot turns it
  // into the odd header.
  header.Class = FieldClass::HeaderFooter;
  doc->Section(0).HeaderFooter[HeaderFooterSlot::OddHeader] = &header;
  const std::vector<std::string> before = Snapshot(Builder.Pars(), *doc);

  EXPECT_FALSE(doc->InsertPageNumbers(TPageNumberOptions{0, PageNumberAlignment::Right, true}));
  EXPECT_EQ(Services.Calls, std::vector<std::string>{"ShowInformation " + std::string(NonEmptyHeadersText)});
  // The line above compares the message with its own constant, so this one pins the wording, cut
  // after 40 characters in the middle of a word.
  EXPECT_EQ(std::string(NonEmptyHeadersText).substr(0, 40), "This document contains one or more nonem");
  EXPECT_EQ(Snapshot(Builder.Pars(), *doc), before);
  EXPECT_FALSE(doc->CanUndo());
  // The refusal comes before the host is asked for anything, so no areas were made either.
  EXPECT_TRUE(Host.Calls.empty());

  // The footers hold nothing, so numbering them goes ahead.
  Services.Calls.clear();
  EXPECT_TRUE(doc->InsertPageNumbers(TPageNumberOptions{1, PageNumberAlignment::Left, true}));
  // rfind with position 0 matches at the start of the call only; other service calls are allowed.
  for (const std::string& call : Services.Calls) EXPECT_NE(call.rfind("ShowInformation", 0), 0u) << call;
}

TEST_F(InsertPageNumbersTest, NumbersInsertedBeforeAreReplaced) {
  auto doc = Doc("Body\n");
  ASSERT_TRUE(doc->InsertPageNumbers(TPageNumberOptions{1, PageNumberAlignment::Right, true}));
  // Even, odd and first-page footer hold one number each.
  EXPECT_EQ(PageFieldCount(*doc), 3);
  ASSERT_TRUE(doc->InsertPageNumbers(TPageNumberOptions{1, PageNumberAlignment::Inside, true}));
  // Had the first three numbers been kept, the count would be five.
  EXPECT_EQ(PageFieldCount(*doc), 2) << "odd and even footers; the first-page footer is emptied";
  EXPECT_EQ(NumberIn(*doc, HeaderFooterSlot::OddFooter), 0);
  EXPECT_EQ(NumberIn(*doc, HeaderFooterSlot::FirstFooter), None);
}

TEST_F(InsertPageNumbersTest, AnEditedHeaderSwitchesToTheFootersThatAreNumbered) {
  std::string areas;
  // Gives each slot an area of one empty paragraph, named by the slot's number so that the loop
  // below can find it again.
  for (int32_t slot = 0; slot < HeaderFooterSlot::Count; ++slot) {
    const std::string name = std::to_string(slot);
    areas += "{<" + name + "}{par}{>" + name + "}";
  }
  auto doc = Doc(TStoryTexts{"Body\n", {}, {}, areas});
  for (int32_t slot = 0; slot < HeaderFooterSlot::Count; ++slot) {
    TField& area = Builder.Field(std::to_string(slot));
    area.Class = FieldClass::HeaderFooter;
    doc->Section(0).HeaderFooter[size_t(slot)] = &area;
  }
  AddPages(*doc, 1);
  TField& header = Builder.Field("1");
  // Page 0 shows the areas of slots 1 and 3, which lets the header be opened for editing on that
  // page.
  Areas.PageAreas[0] = {&header, &Builder.Field("3")};
  doc->ToggleHeaderFooterMode(&header, 0, nullptr);
  ASSERT_EQ(doc->EditedHeaderFooter(), &header);
  // Drops the calls made by switching the mode on, so that the counts below belong to the
  // insertion alone.
  Host.Calls.clear();

  ASSERT_TRUE(doc->InsertPageNumbers(TPageNumberOptions{1, PageNumberAlignment::Left, true}));
  EXPECT_EQ(Host.CountOf("Command 7200"), 0) << "the mode is on already";
  EXPECT_EQ(Host.CountOf("Command 7350"), 1);
  EXPECT_EQ(doc->EditedHeaderFooter(), &header) << "the caret stayed in the edited area";
  EXPECT_EQ(NumberIn(*doc, HeaderFooterSlot::OddFooter), 0);
}

}  // namespace

}  // namespace tessarin::test
