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
    double total;
  } steps[] = {{5000, 1000}, {7000, 3000}, {37000, 33000}, {67001, 34000}, {67501, 34500}};
  for (const auto& step : steps) {
    time.AddActivity(step.at);
    EXPECT_DOUBLE_EQ(time.Milliseconds, step.total) << step.at;
  }
}

}  // namespace
}  // namespace tessarin::test
