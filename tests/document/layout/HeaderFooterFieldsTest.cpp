#include "document/layout/HeaderFooterFields.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "document/layout/PaginationFixture.h"
#include "document/model/TDoc.h"
#include "document/model/TSubOperation.h"
#include "foundation/Errors.h"

namespace tessarin::test {
namespace {

// Notes the page number and section each update sees, as a PAGE field would show them.
class TPageNumbers final : public IHeaderFooterFields {
public:
  void UpdateFieldsForPage(TDoc& doc, TField& area, TDocRange& range) override {
    std::string entry = std::to_string(doc.FieldResultPage());
    if (doc.FieldResultSection() != &doc.Section(0)) entry += "?";
    if (!doc.HasState(EditState::LayoutMarkingSuspended)) entry += "!";
    if (&area != Area || range.Start.Par != doc.StoryFirstPar(Story::HeadersFooters)) entry += "#";
    Seen.push_back(entry);
  }
  std::string Text() const {
    std::string text;
    for (const std::string& entry : Seen) text += (text.empty() ? "" : " ") + entry;
    return text;
  }
  const TField* Area = nullptr;
  std::vector<std::string> Seen;
};

class THeaderFooterFieldsTest : public TPaginationTest {
protected:
  // Twelve lines on pages of four, under a header that holds a PAGE field.
  TDoc& BuildWithPageField() {
    TStoryTexts stories;
    stories.Main = Lines(12);
    stories.HeadersFooters = "{<h}Page {<p}1{>p}{par}{>h}";
    FDoc = FBuilder.Build(stories);
    TDoc& doc = *FDoc;
    SetPages(doc, 4);
    SetAll(doc, ParValue::WidowControl, 0);
    FBuilder.Field("h").Class = FieldClass::HeaderFooter;
    FBuilder.Field("p").Type = 33;
    doc.Section(0).HeaderFooter[HeaderFooterSlot::OddHeader] = &FBuilder.Field("h");
    return doc;
  }
  void TearDown() override {
    SetHeaderFooterFields(nullptr);
    TPaginationTest::TearDown();
  }
};

TEST_F(THeaderFooterFieldsTest, EachPageUpdatesTheHeaderWithItsOwnNumber) {
  TDoc& doc = BuildWithPageField();
  TPageNumbers numbers;
  numbers.Area = &FBuilder.Field("h");
  SetHeaderFooterFields(&numbers);
  doc.SetFieldResultPage(nullptr, 77);
  Paginate(doc, 0, All);
  ASSERT_EQ(doc.PageCount(), 3);
  EXPECT_EQ(numbers.Text(), "1 2 3");
  // The painter lays the area out for the page it paints.
  numbers.Seen.clear();
  doc.Page(1).RelayoutHeaderFooter(FBuilder.Field("h"));
  doc.Page(0).RelayoutHeaderFooter(FBuilder.Field("h"));
  EXPECT_EQ(numbers.Text(), "2 1");
  EXPECT_FALSE(doc.Page(1).HeaderArea->Children.empty());
  // What was set for the update is put back.
  EXPECT_EQ(doc.FieldResultPage(), 77);
  EXPECT_EQ(doc.FieldResultSection(), nullptr);
  EXPECT_FALSE(doc.HasState(EditState::LayoutMarkingSuspended));
}

TEST_F(THeaderFooterFieldsTest, WithoutTheFieldUpdateAreasAreLaidOutWithTheirStoredResults) {
  TDoc& doc = BuildWithPageField();
  EXPECT_NO_THROW(Paginate(doc, 0, All));
  EXPECT_EQ(doc.PageCount(), 3);
}

}  // namespace
}  // namespace tessarin::test
