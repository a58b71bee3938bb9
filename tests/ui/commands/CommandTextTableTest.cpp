/*
 * Tests the parser for lines of number, tab and text, the lookups on the resulting table, and the
 * function that cuts a help context number off the end of a text.
 */
#include "ui/commands/CommandTextTable.h"

#include <gtest/gtest.h>

#include "foundation/Errors.h"

namespace tessarin {

TEST(CommandTextTableTest, ReadsEntriesSkippingCommentsAndBlankLinesWithEitherLineEnd) {
  // A hash starts a comment only at the beginning of a line, so "Open #1 document" stays whole
  // while the line for 130 is dropped. The last line has no line end and must still be read.
  const TCommandTextTable table = TCommandTextTable::Parse(
      "# a comment\n100\tCreate a new document\r\n\n120\tOpen #1 document\n# 130\tcommented out\n9520\tAssociate "
      "style \"%s\"",
      "Names");
  ASSERT_EQ(table.Count(), 3u);
  EXPECT_EQ(table.Find(100), "Create a new document");
  EXPECT_EQ(table.Find(120), "Open #1 document");
  EXPECT_EQ(table.Find(9520), "Associate style \"%s\"");
  // A missing number gives an empty text, whether it lies between, below or above the stored ones.
  EXPECT_EQ(table.Find(130), "");
  EXPECT_EQ(table.Find(99), "");
  EXPECT_EQ(table.Find(10000), "");
  EXPECT_TRUE(table.Contains(120));
  EXPECT_FALSE(table.Contains(121));
}

TEST(CommandTextTableTest, RejectsMalformedLinesNamingTableAndLine) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"100\tA\n100\tB\n", "line 2: the numbers must rise"},
      {"100\tA\n90\tB\n", "line 2: the numbers must rise"},
      {"100 A\n", "line 1: expected a number, a tab and a text"},
      {"\tA\n", "line 1: expected a number, a tab and a text"},
      {"# c\n1x\tA\n", "line 2: the number is not a decimal number"},
      {"-5\tA\n", "line 1: the number is not a decimal number"},
      {"99999999999\tA\n", "line 1: the number is not a decimal number"},
  };
  for (const auto& c : cases) {
    try {
      TCommandTextTable::Parse(c.text, "Hints");
      // This failure is not fatal, so the remaining cases still run.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const TReaderError& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find("\"Hints\""), std::string::npos) << message;
      EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
  }
}

TEST(CommandTextTableTest, StripsOnlyAHashSuffixOfDigits) {
  const struct {
    const char* text;
    const char* stripped;
    int32_t context;
  } cases[] = {
      {"Saves the document.#204000", "Saves the document.", 204000},
      {"Text#7", "Text", 7},
      {"Requires Windows 2000", "Requires Windows 2000", 0},
      {"No suffix", "No suffix", 0},
      {"Ends in a hash#", "Ends in a hash#", 0},
      {"#12", "", 12},
      {"Too long#99999999999", "Too long#99999999999", 0},
      {"", "", 0},
  };
  for (const auto& c : cases) {
    // StripHelpContext shortens its argument in place, so each case works on a copy. "Text#7"
    // becomes "Text" and returns 7; a number too large, like 99999999999, leaves the text whole
    // and returns 0.
    std::string text = c.text;
    EXPECT_EQ(StripHelpContext(text), c.context) << c.text;
    EXPECT_EQ(text, c.stripped) << c.text;
  }
}

}  // namespace tessarin
