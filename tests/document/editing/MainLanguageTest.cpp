/*
 * Checks how a document's main language is chosen and how editing time is counted and kept between
 * sessions. The language tests build small documents and count paragraphs across stories. The time
 * tests feed activity times to one counter, then store and restore its totals through a list of
 * records.
 */
#include "document/editing/MainLanguage.h"

#include <gtest/gtest.h>

#include <string>

#include "EditTestHelpers.h"

namespace tessarin::test {
namespace {

class MainLanguageTest : public TEditFixture {};

TEST_F(MainLanguageTest, TheMostParagraphsWinAndATieGoesToTheLanguageEndingFirst) {
  const struct {
    const char* name;
    TStoryTexts stories;
    int32_t language;
  } cases[] = {
      {"most paragraphs", {"{lang1036}a\n{lang1033}b\n{lang1036}c\n", {}, {}, {}}, 1036},
      // French ends at paragraph 1, English at paragraph 3: French wins the tie.
      {"tie", {"{lang1033}a\n{lang1036}b\n{lang1036}c\n{lang1033}d\n", {}, {}, {}}, 1036},
      {"tie the other way", {"{lang1036}a\n{lang1033}b\n{lang1033}c\n{lang1036}d\n", {}, {}, {}}, 1033},
      {"notes count", {"{lang1033}a\n", "{lang1031}n{par}{lang1031}m{par}", {}, {}}, 1031},
  };
  for (const auto& c : cases) {
    auto doc = Doc(c.stories);
    EXPECT_EQ(GetMainLanguage(*doc), c.language) << c.name;
  }
}

TEST(EditingTimeTest, PausesCountUpToHalfAMinuteAndLongerOnesAsOneSecond) {
  TEditingTime time;
  const struct {
    int64_t at;
    // The steps build on one another. The first activity adds 1000, the next its gap of 2000, and
    // a gap of exactly 30000 still counts in full. At 67001 the gap is 30001, one too many, so
    // only 1000 is added.
    double total;
  } steps[] = {{5000, 1000}, {7000, 3000}, {37000, 33000}, {67001, 34000}, {67501, 34500}};
  for (const auto& step : steps) {
    time.AddActivity(step.at);
    EXPECT_DOUBLE_EQ(time.Milliseconds, step.total) << step.at;
  }
}

TEST(EditingTimeTest, ASavedFileKeepsItsTimeAndTypedCharactersUntilItOpensAgain) {
  std::vector<TWritingDataEntry> records{{"/b.rtf", 5, 1, 100}};
  TEditingTime time;
  // Stored as 61 whole seconds, so 61000 comes back and the 499 are lost.
  time.Milliseconds = 61499;
  time.TypedChars = 42;
  StoreEditingTimeRecord(records, "/a.rtf", time, 200);
  StoreEditingTimeRecord(records, "/b.rtf", time, 201);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0], (TWritingDataEntry{"/a.rtf", 61, 42, 200})) << "kept sorted by name, whole seconds";
  EXPECT_EQ(records[1], (TWritingDataEntry{"/b.rtf", 61, 42, 201})) << "a second save updates the record";
  TEditingTime opened;
  opened.LastActivity = 9;
  ASSERT_TRUE(RestoreEditingTimeRecord(records, "/a.rtf", opened));
  EXPECT_DOUBLE_EQ(opened.Milliseconds, 61000);
  EXPECT_EQ(opened.TypedChars, 42);
  EXPECT_EQ(opened.LastActivity, 0) << "the first keystroke after opening counts as one second";
  EXPECT_FALSE(RestoreEditingTimeRecord(records, "/c.rtf", opened));
}

}  // namespace
}  // namespace tessarin::test
