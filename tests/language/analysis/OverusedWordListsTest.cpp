/*
 * Checks which comma-separated entries are valid as ignored pairs or as groups of inflected forms,
 * and how a list is cleaned.
 */
#include "language/analysis/OverusedWordLists.h"

#include <gtest/gtest.h>

namespace tessarin::test {
namespace {

TEST(OverusedWordListsTest, EntriesAreCheckedByTheirList) {
  const struct {
    const char* entry;
    bool pair, group;
  } cases[] = {
      {"problem,problematic", true, true},
      {"bad,worse,worst", false, true},  // three words are no pair
      {"close", false, false},
      {"close,", false, false},
      {"close,,closing", false, false},
      {" close , closing ", true, true},
      {"", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsValidWordListEntry(c.entry, TWordListKind::IgnoredPairs), c.pair) << c.entry;
    EXPECT_EQ(IsValidWordListEntry(c.entry, TWordListKind::InflectedForms), c.group) << c.entry;
  }
}

TEST(OverusedWordListsTest, BlanksAndEmptyPartsGoAndShortEntriesWithThem) {
  // "I,,eye" shrinks to a usable pair, while "alone, " is left with one word and is dropped.
  std::vector<std::string> entries{" bad , worse,  worst ", "I,,eye", "alone, ", "a,b"};
  CleanWordList(entries);
  EXPECT_EQ(entries, (std::vector<std::string>{"bad,worse,worst", "I,eye", "a,b"}));
}

}  // namespace
}  // namespace tessarin::test
