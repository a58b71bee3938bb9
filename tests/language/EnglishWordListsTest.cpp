#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "language/EnglishWordLists.h"

namespace tessarin {
namespace {

// British usage knows both "-ise" and "-ize": an American "-ize" word whose "-ise" form the
// British list has is no American-only word, while real American spellings stay apart.
TEST(EnglishWordListsTest, IzeSpellingsWithABritishIseFormAreShared) {
  const std::set<std::string> american = {"color", "house", "organization", "organizational", "realize",
                                          "Realized", "harmonizer", "size", "analyze", "zizz", "Izmir", "civilization"};
  const std::set<std::string> british = {"colour", "house", "organisation", "organisational", "realise",
                                         "Realised", "harmoniser", "size", "analyse", "civilisation"};
  const TEnglishLexiconWords words = SplitEnglishWordLists(american, british);
  const auto in = [](const std::vector<std::string>& list, const std::string& word) {
    return std::find(list.begin(), list.end(), word) != list.end();
  };
  const struct {
    const char* Word;
    bool Shared, American, British;
  } cases[] = {
      {"house", true, false, false},
      {"size", true, false, false},
      {"realize", true, false, false},
      {"Realized", true, false, false},
      {"organization", true, false, false},
      {"organizational", true, false, false},
      {"harmonizer", true, false, false},
      {"civilization", true, false, false},
      // Spellings British usage does not share stay American.
      {"color", false, true, false},
      {"analyze", false, true, false},
      {"Izmir", false, true, false},
      {"zizz", false, true, false},
      {"colour", false, false, true},
      {"realise", false, false, true},
      {"analyse", false, false, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(in(words.Shared, c.Word), c.Shared) << c.Word;
    EXPECT_EQ(in(words.American, c.Word), c.American) << c.Word;
    EXPECT_EQ(in(words.British, c.Word), c.British) << c.Word;
  }
  EXPECT_TRUE(std::is_sorted(words.Shared.begin(), words.Shared.end()));
}

}  // namespace
}  // namespace tessarin
