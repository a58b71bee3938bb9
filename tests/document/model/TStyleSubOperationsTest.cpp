/*
 * Checks how replacing a document's whole style list renumbers the styles its paragraphs use. The
 * operation gets a complete new list and the old indexes that were deleted. Execute builds a table
 * from old to new indexes, restyles the affected paragraphs through the installed services and
 * puts the new list in place. Swap brings the old list back, and a later Execute acts as redo. The
 * services are installed globally, so the fake must exist before Execute runs.
 */
#include "document/model/TStyleSubOperations.h"

#include <gtest/gtest.h>

#include "UndoTestHelpers.h"
#include "document/model/TDoc.h"
#include "document/model/TFormatSubOperations.h"
#include "foundation/Errors.h"
#include "foundation/TStyle.h"

namespace tessarin::test {
namespace {

// Restyles directly and notes each call; installs itself for its lifetime.
class TFakeStyleServices final : public IFormatChangeServices {
public:
  TFakeStyleServices() { SetFormatChangeServices(this); }
  // Leaves no services installed, the state that the last test here depends on.
  ~TFakeStyleServices() override { SetFormatChangeServices(nullptr); }
  void SectionInfoChanged(TDoc&) override {}
  void StyleListChanged(TDoc&) override { ++Refreshes; }
  // Notes each call as first paragraph, last paragraph and style, so "4-5:0" means paragraphs 4 to
  // 5 got style 0. It also writes the style, so a test can read the result from the paragraphs.
  void ApplyStyle(TDoc& doc, const TDocRange& range, int32_t style, const TCharFormat&, const TParFormat&) override {
    Calls.push_back(std::to_string(range.Start.Par) + "-" + std::to_string(range.Finish.Par) + ":" +
                    std::to_string(style));
    for (int32_t p = range.Start.Par; p <= range.Finish.Par; ++p) doc.Par(p).Format()[ParValue::Style] = style;
  }
  void UpdateStyleFromSelection(TDoc&, int32_t) override { Calls.push_back("redefine"); }

  std::vector<std::string> Calls;
  int32_t Refreshes = 0;
};

// The base is an index into the same list, or -1 for none. It may name a style that is added
// later.
void AddStyle(TStyleList& sheet, const std::string& name, int32_t base) {
  auto style = sheet.NewStyle();
  style->Name = name;
  style->DisplayName = name;
  style->BaseIndex = base;
  sheet.Add(std::move(style));
}

std::vector<std::string> Names(const TStyleList& sheet) {
  std::vector<std::string> names;
  for (int32_t i = 0; i < sheet.Count(); ++i) names.push_back(sheet.Style(i).DisplayName);
  return names;
}

class TFormatStyleListOperationTest : public TUndoFixture {};

TEST_F(TFormatStyleListOperationTest, DeletedStylesGoToTheSameNameElseTheNearestSurvivingBaseElseTheFirst) {
  TFakeStyleServices services;
  auto doc = Builder.Build("P0\nP1\nP2\nP3\nP4\nP5\n");
  TStyleList& sheet = doc->Styles();
  AddStyle(sheet, "Normal", -1);
  AddStyle(sheet, "Heading", 0);
  AddStyle(sheet, "Quote", 1);
  AddStyle(sheet, "Extra", 0);
  AddStyle(sheet, "Caption", -1);
  const int32_t styles[] = {0, 1, 2, 3, 4, 4};
  for (int32_t p = 0; p < 6; ++p) doc->Par(p).Format()[ParValue::Style] = styles[p];

  auto info = std::make_unique<TFormatStyleListInfo>();
  info->NewStyleList = std::make_unique<TStyleList>(doc.get());
  AddStyle(*info->NewStyleList, "Normal", -1);
  AddStyle(*info->NewStyleList, "Extra", 0);
  AddStyle(*info->NewStyleList, "Quote", 0);  // made again under the deleted one's name
  // These are indexes into the old list. Heading (1) has no namesake and goes to its base, Normal.
  // Quote (2) finds its name at new index 2. Caption (4) has neither name nor base and goes to 0.
  // Extra survives but moves from 3 to 1, as two styles before it are gone.
  info->Deleted = {1, 2, 4};
  TFormatStyleListOperation op(*doc, std::move(info));

  op.Execute();
  EXPECT_EQ(op.NewIndexes(), (std::vector<int32_t>{0, 0, 2, 1, 0}));
  // Paragraph 0 needs no call, as its style keeps its index. Paragraph 2 gets one although 2 maps
  // to 2, because its old style was deleted. Neighbours 4 and 5 shared a style and are restyled
  // together.
  EXPECT_EQ(services.Calls, (std::vector<std::string>{"1-1:0", "2-2:2", "3-3:1", "4-5:0"}));
  EXPECT_EQ(Names(doc->Styles()), (std::vector<std::string>{"Normal", "Extra", "Quote"}));

  op.Swap();
  EXPECT_EQ(Names(doc->Styles()), (std::vector<std::string>{"Normal", "Heading", "Quote", "Extra", "Caption"}));
  op.Execute();
  EXPECT_EQ(Names(doc->Styles()), (std::vector<std::string>{"Normal", "Extra", "Quote"}));
  EXPECT_EQ(services.Calls.size(), 4u) << "redo replays the nested operation, it does not restyle again";
  // One refresh for each of Execute, Swap and the second Execute.
  EXPECT_EQ(services.Refreshes, 3);
}

// A base standing behind the deleted style in the list moves down for every deletion in front
// of it, the later ones included.
TEST_F(TFormatStyleListOperationTest, ADeletedStyleGoesToTheFinalIndexOfABaseStandingBehindIt) {
  TFakeStyleServices services;
  auto doc = Builder.Build("P0\nP1\nP2\n");
  TStyleList& sheet = doc->Styles();
  AddStyle(sheet, "Normal", -1);
  AddStyle(sheet, "Gone", 3);
  AddStyle(sheet, "Other", -1);
  AddStyle(sheet, "Body", 0);
  const int32_t styles[] = {0, 1, 3};
  for (int32_t p = 0; p < 3; ++p) doc->Par(p).Format()[ParValue::Style] = styles[p];

  auto info = std::make_unique<TFormatStyleListInfo>();
  info->NewStyleList = std::make_unique<TStyleList>(doc.get());
  AddStyle(*info->NewStyleList, "Normal", -1);
  AddStyle(*info->NewStyleList, "Body", 0);
  // Body drops from 3 to 1 because both deletions stand before it, and Gone, based on it, must get
  // that same final index 1.
  info->Deleted = {1, 2};
  TFormatStyleListOperation op(*doc, std::move(info));

  op.Execute();
  EXPECT_EQ(op.NewIndexes(), (std::vector<int32_t>{0, 1, 0, 1}));
  // Both paragraphs end with style 1 but had different old styles, so they are restyled in two
  // calls.
  EXPECT_EQ(services.Calls, (std::vector<std::string>{"1-1:1", "2-2:1"}));
  EXPECT_EQ(doc->Par(1).Format()[ParValue::Style], 1);
}

TEST_F(TFormatStyleListOperationTest, RestylingWithoutTheStyleServicesIsNotAvailable) {
  auto doc = Builder.Build("P0\nP1\n");
  AddStyle(doc->Styles(), "Normal", -1);
  AddStyle(doc->Styles(), "Heading", 0);
  // Paragraph 1 uses the style to be deleted; this makes restyling necessary, and with no fake
  // installed Execute must throw.
  doc->Par(1).Format()[ParValue::Style] = 1;
  auto info = std::make_unique<TFormatStyleListInfo>();
  info->NewStyleList = std::make_unique<TStyleList>(doc.get());
  AddStyle(*info->NewStyleList, "Normal", -1);
  info->Deleted = {1};
  TFormatStyleListOperation op(*doc, std::move(info));
  EXPECT_THROW(op.Execute(), TNotAvailable);
  EXPECT_FALSE(doc->UndoList().HasOpenLevel()) << "the nested level is closed again";
}

}  // namespace
}  // namespace tessarin::test
