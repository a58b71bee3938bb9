/*
 * Checks the calculator at two levels. Calculated passes a text through EvaluateExpression and
 * FormatCalculation and returns either the shown result or the error, so tables can list both
 * kinds side by side. The command tests run CalculateExpression on a document and look at the
 * clipboard, the selection and the message shown. Number display depends on a registered user
 * locale, so a TUserLocale must be alive whenever a result is formatted.
 */
#include "document/editing/Calculator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EditTestHelpers.h"
#include "foundation/StringUtils.h"
#include "platform/IClipboard.h"
#include "platform/ILocale.h"
#include "support/CommaProcessLocale.h"

namespace tessarin::test {
namespace {

// Keeps what was last stored and offers nothing to read, so the tests see exactly what the command
// wrote.
class TCalcClipboard final : public IClipboard {
public:
  std::vector<std::string> Formats() override { return {}; }
  bool HasFormat(const std::string&) override { return false; }
  std::vector<uint8_t> Data(const std::string&) override { return {}; }
  void SetData(const std::vector<TClipboardItem>& items) override { Items = items; }
  std::string Text() const {
    for (const auto& [mime, data] : Items)
      if (mime == ClipboardMime::PlainText) return std::string(data.begin(), data.end());
    // Told apart from a stored but empty text, which would come back as "".
    return "(none)";
  }
  std::vector<TClipboardItem> Items;
};

// The user's regional settings while the object lives.
class TUserLocale {
public:
  // Registers the address of its own member, hence the deleted copying and the reset in the
  // destructor.
  explicit TUserLocale(char separator) : FLocale(separator) { SetStringLocale(&FLocale); }
  ~TUserLocale() { SetStringLocale(nullptr); }
  TUserLocale(const TUserLocale&) = delete;
  TUserLocale& operator=(const TUserLocale&) = delete;

private:
  TFakeLocale FLocale;
};

std::string Calculated(std::string_view text) {
  long double value = 0;
  TCalcState state;
  if (!EvaluateExpression(text, value, state)) return "error: " + state.Error;
  const std::u16string shown = FormatCalculation(value, state);
  std::string utf8;
  for (char16_t c : shown) {
    // The euro sign is written as its three UTF-8 bytes; other characters are narrowed to one byte
    // and must be ASCII.
    if (c == u'\u20AC') {
      utf8 += "\xE2\x82\xAC";
    } else {
      utf8 += char(c);
    }
  }
  return utf8;
}

TEST(CalculatorTest, ExpressionsAndTheirClipboardText) {
  const TUserLocale locale('.');
  // In "100 + 10%" the percentage is taken of the left side, so 10 is added. "2(3+1)" multiplies
  // without a sign, and "/4" starts from 1. A currency on one operand carries over to the result.
  const struct {
    const char* text;
    const char* result;
  } cases[] = {
      {"2+3*4", "14"},
      {"(2+3)*4", "20"},
      {"2(3+1)", "8"},
      {"100 + 10%", "110"},
      {"1,5 * 2", "3"},
      {"$12.50 + 7.50", "$20.00"},
      {"5 dollars * 3", "$15"},
      {"10 euros / 4", "2.5 \xE2\x82\xAC"},
      {"8 : 2", "4"},
      {"1E3 + 1", "1001"},
      {"-2 + 5", "3"},
      {"/4", "0.25"},
      {"3 USD", "USD3"},
      {"2 eur + 1", "3 EUR"},
      {"20000000000", "2.000000E+10"},
      {"5/0", "error: division by zero"},
      {"(2+3", "error: closing bracket \")\" expected"},
      {"2+", "error: expression expected"},
      {"12 kg", "error: invalid number \"kg\""},
  };
  for (const auto& c : cases) EXPECT_EQ(Calculated(c.text), c.result) << c.text;

  // A whole selected paragraph of brackets or percent signs ends in an error, not in a stack overflow.
  const auto nested = [](size_t depth) { return std::string(depth, '(') + "1" + std::string(depth, ')'); };
  EXPECT_EQ(Calculated(nested(100)), "1");
  EXPECT_EQ(Calculated(nested(100000)), "error: expression nested too deeply");
  EXPECT_EQ(Calculated("2" + std::string(100000, '%')), "error: expression nested too deeply");
}

// The position counts from the start of the text. "5/0" marks the divisor at 2 and "12 kg" marks
// the two letters at 3, while something missing at the end gives length 0 at the text's end.
TEST(CalculatorTest, ErrorsMarkTheirPlace) {
  const struct {
    const char* text;
    int32_t pos, length;
  } cases[] = {{"5/0", 2, 1}, {"12 kg", 3, 2}, {"2+", 2, 0}, {"(2+3", 4, 0}};
  for (const auto& c : cases) {
    long double value = 0;
    TCalcState state;
    ASSERT_FALSE(EvaluateExpression(c.text, value, state)) << c.text;
    EXPECT_EQ(state.ErrorPos, c.pos) << c.text;
    EXPECT_EQ(state.ErrorLength, c.length) << c.text;
  }
  long double value = 0;
  TCalcState state;
  // The message quotes the first 64 of the 70 letters and puts dots for the rest.
  ASSERT_FALSE(EvaluateExpression(std::string(70, 'x'), value, state));
  EXPECT_EQ(state.Error, "invalid number \"" + std::string(64, 'x') + "...\"");
}

// Under a German or French environment the numbers of a formula still read, whichever separator
// they use, and the result shows the user's separator once, with nothing trailing.
TEST(CalculatorTest, ACommaLocaleReadsBothSeparatorsAndShowsItsOwn) {
  const TCommaProcessLocale process;
  if (!process.Active()) GTEST_SKIP() << "no German or French locale installed";
  const struct {
    char separator;
    const char* text;
    const char* result;
  } cases[] = {
      {',', "1,5 * 2", "3"},
      {',', "1.25 + 1", "2,25"},
      {',', "$12.50 + 7,50", "$20,00"},
      {',', "2.5e1 / 2", "12,5"},
      {',', "20000000000", "2,000000E+10"},
      {',', "1.5.2", "error: invalid number \"1.5.2\""},
      {'.', "1,5 + 1", "2.5"},
  };
  for (const auto& c : cases) {
    // Made anew for each case; its destructor clears the registration before the next one is set.
    // In the last row the user's point wins over the process's comma.
    const TUserLocale locale(c.separator);
    EXPECT_EQ(Calculated(c.text), c.result) << c.text << " with " << c.separator;
  }
}

class CalculateCommandTest : public TEditFixture {
protected:
  TUserLocale Locale{'.'};
  TCalcClipboard Clipboard;
};

// The range takes in "1", "2" and "3" from three paragraphs, and the paragraph ends add them up to
// 6. In the second document the selection starts at offset 4 and the error at 2 within it, so 6-7
// ends up selected.
TEST_F(CalculateCommandTest, SelectedParagraphsAddUpAndAnErrorSelectsItsPlace) {
  auto doc = Doc("x 1\n2\n3 y\n");
  doc->Selection().GetRange(0) = TDocRange{{0, 2, 0, 0}, {2, 1, 0, 0}};
  ASSERT_TRUE(CalculateExpression(*doc, Clipboard));
  EXPECT_EQ(Clipboard.Text(), "6");
  ASSERT_EQ(Clipboard.Items.size(), 2u);
  EXPECT_EQ(Clipboard.Items[1].first, ClipboardMime::NonWholeWords);

  auto bad = Doc("sum 4/0 here\n");
  bad->Selection().GetRange(0) = TDocRange{{0, 4, 0, 0}, {0, 7, 0, 0}};
  // Emptied first, so that finding it empty afterwards proves the failed calculation stored
  // nothing.
  Clipboard.Items.clear();
  EXPECT_FALSE(CalculateExpression(*bad, Clipboard));
  EXPECT_TRUE(Clipboard.Items.empty()) << "the clipboard stays as it was";
  EXPECT_EQ(RangesText(bad->Selection()), "0,6-0,7");
  EXPECT_EQ(Services.Calls.back(), "ShowInformation Calculation error: division by zero.");
}

// The caret at 13 stands just before "30"; "12 + 30 dollars" runs from 9 to 24, without "is" and
// "now". The call returns false although it found an expression: this run ends with the selection.
TEST_F(CalculateCommandTest, WithoutASelectionTheLongestExpressionAroundTheCaretIsSelected) {
  auto doc = Doc("Total is 12 + 30 dollars now\n");
  doc->Caret() = TDocPos{0, 13, 0, 0};
  Services.Answer = true;
  EXPECT_FALSE(CalculateExpression(*doc, Clipboard));
  EXPECT_EQ(RangesText(doc->Selection()), "0,9-0,24");
}

}  // namespace
}  // namespace tessarin::test
