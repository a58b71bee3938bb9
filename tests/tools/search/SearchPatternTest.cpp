/*
 * Tests the search pattern compiler and the matcher without a document. A pattern is compiled for
 * Find or Replace; a TPatternMatcher then tries it at one given position of a plain text, and
 * FirstMatch moves that position through the paragraphs until something is found. Expected texts
 * are written in the notation of Narrow, since the matcher works on stream codes rather than on
 * the characters typed. Separate tests cover compile errors, the links between a Replace and a
 * Find pattern, and the budget that ends hopeless backtracking.
 */
#include "tools/search/SearchPattern.h"

#include <string>

#include <gtest/gtest.h>

namespace tessarin {
namespace {

// Makes stream text readable in ASCII: a paragraph mark becomes "|", other codes below 32 become
// "{n}" and those from 128 up "<n>". The mark is tested first so that it never appears as a
// number.
std::string Narrow(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) {
    if (c == SearchCode::ParEnd) {
      out += "|";
    } else if (c < 32) {
      out += "{" + std::to_string(int(c)) + "}";
    } else if (c < 128) {
      out += char(c);
    } else {
      out += "<" + std::to_string(int(c)) + ">";
    }
  }
  return out;
}

std::u16string Wide(std::string_view text) { return std::u16string(text.begin(), text.end()); }

// Collects the text of an extent, which may run over several paragraphs. A paragraph's text
// includes its own mark, so stepping to the next one adds nothing, and the marks in the result
// come from the text itself.
std::string TextOf(const ISearchText& text, TSearchExtent e) {
  std::u16string out;
  for (TSearchPos p = e.Start; p < e.End;) {
    const std::u16string_view par = text.ParText(p.Par);
    if (p.Offset >= int32_t(par.size())) {
      p = {p.Par + 1, 0};
      continue;
    }
    out += par[size_t(p.Offset)];
    ++p.Offset;
  }
  return Narrow(out);
}

// Wildcards and WholeWords are choices of the compiler, Exact one of the matcher. The last two
// default to false, so that rows can leave them out.
struct TFindCase {
  const char* Pattern;
  const char16_t* Text;
  bool Wildcards;
  const char* Expected;  // the selected part of the first match, "" for none
  bool Exact = false;
  bool WholeWords = false;
};

// The selected text of the first match from the text's start, searching forward position by
// position as the document search does.
std::string FirstMatch(const TFindCase& c) {
  TSearchPattern pattern;
  TCompileOptions options;
  options.Wildcards = c.Wildcards;
  options.WholeWords = c.WholeWords;
  // Errors come back as text that no expected value contains, so a pattern that fails to compile
  // shows its reason in the test's output.
  if (!pattern.Compile(Wide(c.Pattern), TPatternMode::Find, options)) return "invalid: " + Narrow(pattern.Error());
  TPlainSearchText text(c.Text);
  TMatchOptions matchOptions;
  matchOptions.Exact = c.Exact;
  TPatternMatcher matcher(pattern, text, matchOptions);
  for (int32_t par = 0; par < text.ParCount(); ++par) {
    for (int32_t offset = 0; offset < int32_t(text.ParText(par).size()); ++offset) {
      TMatchResult result;
      const TMatchStatus status = matcher.MatchAt({par, offset}, result);
      if (status == TMatchStatus::TooComplex) return "too complex";
      // An empty selection is not a find; the next position is tried. A pattern like "x{0,1}"
      // would otherwise stop before the first letter.
      if (status == TMatchStatus::Match && !result.Selected.Empty()) return TextOf(text, result.Selected);
    }
  }
  return "";
}

TEST(SearchPatternTest, FindsWhatThePatternsDescribe) {
  // Without wildcards "?" is an ordinary character; with them it takes exactly one. Case and
  // accents are ignored unless Exact is set, so "naive" finds "NA<207>VE". A typed hyphen also
  // finds an en dash, which stands in the stream as 15. "{2,3}" takes as many as it may: three of
  // five "o". "[0-9]{2}>" skips "12" in "123" because no word ends there and gives "23". In
  // "x|abc|y" the outer parts must be present but only "abc" is selected. "[!a-z]" passes over
  // "<230>" and "<339>", which count as letters of a-z.
  const TFindCase cases[] = {
      {"colou?r", u"the colour and colou?r", false, "colou?r"},
      {"colou?r", u"the colouxr colour", true, "colouxr"},
      {"colou?r", u"the colou-r", true, "colou-r"},
      {"<(in)*(ion)>", u"the intention of inaction", true, "intention"},
      {"<[a-z]@>", u"12 \u00e6on\u0153x 3", true, "<230>on<339>x"},
      {"[!a-z]", u"\u00e6\u0153b4", true, "4"},
      {"^p", u"one\ntwo", false, "|"},
      {"^p", u"one\ntwo", true, "|"},
      {"end^pstart", u"the end\nstart here", false, "end|start"},
      {"naive", u"a NA\u00cfVE one", false, "NA<207>VE"},
      {"naive", u"a NA\u00cfVE one naive", false, "naive", true},
      {"a-b", u"a\u2013b", false, "a{15}b"},
      {"\"x\"", u"\u201cx\u201d", false, "<8220>x<8221>"},
      {"?@b", u"aaab", true, "ab"},
      {"(ab)\\1", u"ab abab", true, "abab"},
      {"x|abc|y", u"abc xabd xabcy", true, "abc"},
      {"^0150", u"a\u2013b", false, "{15}"},
      {"^u8212", u"a\u2014b", false, "{14}"},
      {"^t", u"a\tb", false, "{9}"},
      {"a^wb", u"xa \t b", false, "a {9} b"},
      {"^#^#", u"ab 42", false, "42"},
      {"^U^L", u"aB Cd", false, "Cd"},
      {"cat", u"concatenate cat", false, "cat", false, true},
      {"cat", u"concatenate", false, "", false, true},
      {"<<b", u"ab\nbc", true, "b"},
      {"o{2,3}", u"fooooo", true, "ooo"},
      {"o{2,}", u"fooooo", true, "ooooo"},
      {"(ab){2}", u"ab abab", true, "abab"},
      {"(a?)@c", u"axayc", true, "axayc"},
      {"[0-9]{2}>", u"123 45", true, "23"},
      {"\\[x\\]", u"a[x]", true, "[x]"},
  };
  for (const auto& c : cases) EXPECT_EQ(FirstMatch(c), c.Expected) << c.Pattern << " / " << Narrow(c.Text);
}

TEST(SearchPatternTest, OptionalHyphensInTheTextAreSteppedOver) {
  // The soft hyphen of a typed text stands in the paragraph stream as code 16.
  const TFindCase c{"hyphen", u"hy\x10phen", false, "hy{16}phen"};
  EXPECT_EQ(FirstMatch(c), "hy{16}phen");
  // Here the pattern names the hyphen with "^-", so it is matched rather than stepped over; the
  // result is the same.
  const TFindCase exact{"hy^-phen", u"hy\x10phen", false, "hy{16}phen"};
  EXPECT_EQ(FirstMatch(exact), "hy{16}phen");
}

TEST(SearchPatternTest, CompilerReportsEveryError) {
  // The mode decides as well: "^b" is refused in a Replace pattern and "^&" in a Find pattern,
  // though each is valid in the other. An empty message is still an error, so Compile's result has
  // to be checked and not just Error().
  const struct {
    const char* Pattern;
    bool Wildcards;
    TPatternMode Mode;
    const char* Error;
  } cases[] = {
      {"ab^", false, TPatternMode::Find, "\"^\" must be followed by a character to form a valid special character."},
      {"^j", false, TPatternMode::Find, "\"^j\" is not allowed."},
      {"^b", false, TPatternMode::Replace, "\"^b\" is not allowed."},
      {"^&", false, TPatternMode::Find, "\"^&\" is not allowed."},
      {"^1", false, TPatternMode::Replace, "\"^1\" is not allowed."},
      {"^2", false, TPatternMode::Replace, "\"^2\" is not allowed."},
      {"^5", false, TPatternMode::Find, "\"^5\" is not allowed."},
      {"(a(b))", true, TPatternMode::Find, "\"(...(...)...)\" is not allowed."},
      {"(ab", true, TPatternMode::Find, "Missing closing bracket \")\"."},
      {"[ab", true, TPatternMode::Find, "Missing closing bracket \"]\"."},
      {"a[", true, TPatternMode::Find, "Missing closing bracket \"]\"."},
      {"a{2", true, TPatternMode::Find, "Missing closing bracket \"}\"."},
      {"ab)", true, TPatternMode::Find, "Closing bracket \")\" with no opening bracket."},
      {"ab]", true, TPatternMode::Find, "Closing bracket \"]\" with no opening bracket."},
      {"ab}", true, TPatternMode::Find, "Closing bracket \"}\" with no opening bracket."},
      {"@a", true, TPatternMode::Find, "\"@\" must be preceded by a character."},
      {"{2}a", true, TPatternMode::Find, "\"{\" must be preceded by a character."},
      {"a|@b", true, TPatternMode::Find, "\"|@\" is not allowed."},
      {"a|{2}b", true, TPatternMode::Find, "\"|{\" is not allowed."},
      {"a{x}", true, TPatternMode::Find, "\"{x}\" is not allowed."},
      {"a{0}", true, TPatternMode::Find, "\"{0}\" is not allowed."},
      {"a{3,2}", true, TPatternMode::Find, "\"{3,2}\" is not allowed."},
      {"a{1/2}", true, TPatternMode::Find, "\"{1/2}\" is not allowed."},
      {"a{,2}", true, TPatternMode::Find, "\"{,2}\" is not allowed."},
      {"a{0,0}", true, TPatternMode::Find, "\"{0,0}\" is not allowed."},
      {"a><b", true, TPatternMode::Find, "\"><\" is not allowed."},
      {"<<<a", true, TPatternMode::Find, "\"<<<<\" is not allowed."},
      {"<>a", true, TPatternMode::Find, "\"<>\" is not allowed."},
      {"a>>", true, TPatternMode::Find, "\"<>\" is not allowed."},
      {"[-a]", true, TPatternMode::Find, "\"[-\" is not allowed."},
      {"[a--]", true, TPatternMode::Find, "\"[...--\" is not allowed."},
      {"[a-c-e]", true, TPatternMode::Find, "\"[...--\" is not allowed."},
      {"[^t-z]", true, TPatternMode::Find, "\"[^...-\" is not allowed."},
      {"[a-]", true, TPatternMode::Find, "\"...-]\" is not allowed."},
      {"[]", true, TPatternMode::Find, "\"[]\" is not allowed."},
      {"[a^?]", true, TPatternMode::Find, "\"[...^?...]\" is not allowed."},
      {"[z-a]", true, TPatternMode::Find, "\"[...z-a...\" is not allowed."},
      {"[a-^t]", true, TPatternMode::Find, "\"[...-^...\" is not allowed."},
      {"ab\\", true, TPatternMode::Find, "\"\\\" must be followed by a character."},
      {"[a\\]", true, TPatternMode::Find, "\"\\\" must be followed by a character."},
      {"\\0", true, TPatternMode::Find, "\"\\0\" is not a valid group number."},
      {"(a)\\2", true, TPatternMode::Find, "\"\\2\" is not a valid group number."},
      {"\\1(a)", true, TPatternMode::Find, "\"\\1\" is not a valid group number."},
      {"(a|b)", true, TPatternMode::Find, "\"(...|...)\" is not allowed."},
      {"a||b", true, TPatternMode::Find, "\"||\" is not allowed."},
      {"a|b|c|d", true, TPatternMode::Find, "\"...|...|...|...\" is not allowed."},
      // Invalid without a detail.
      {"()", true, TPatternMode::Find, ""},
      {"<>", true, TPatternMode::Find, "\"<>\" is not allowed."},
      {"<", true, TPatternMode::Find, ""},
      {"a\x01", false, TPatternMode::Find, ""},
      {"\\\x01", true, TPatternMode::Find, ""},
  };
  for (const auto& c : cases) {
    TSearchPattern pattern;
    TCompileOptions options;
    options.Wildcards = c.Wildcards;
    EXPECT_FALSE(pattern.Compile(Wide(c.Pattern), c.Mode, options)) << c.Pattern;
    EXPECT_EQ(Narrow(pattern.Error()), c.Error) << c.Pattern;
  }
}

TEST(SearchPatternTest, ReplacePatternChecksItsReferencesAgainstTheFindPattern) {
  TCompileOptions wild;
  wild.Wildcards = true;
  TSearchPattern find;
  // The bars make "(b)" the selected part and the other two groups context. Only a group in the
  // selected part can be put into the replacement, so "\2" is valid, "\1" and "\3" are refused,
  // and "\4" does not exist.
  ASSERT_TRUE(find.Compile(u"(a)|(b)|(c)", TPatternMode::Find, wild));
  const struct {
    const char* Replace;
    const char* Error;  // nullptr: valid
  } cases[] = {
      {"\\2x", nullptr},
      {"\\1", "\"\\1\" is not allowed."},
      {"\\3", "\"\\3\" is not allowed."},
      {"\\4", "\"\\4\" is not a valid group number."},
      {"^&\\2", "\"^&...\\n\" is not allowed."},
      {"(*)", nullptr},  // wildcard characters are ordinary in a Replace pattern
  };
  for (const auto& c : cases) {
    TSearchPattern replace;
    // The Find pattern is passed for more than its group count: compiling also marks in it what
    // the replacement refers to.
    const bool ok = replace.Compile(Wide(c.Replace), TPatternMode::Replace, wild, &find);
    EXPECT_EQ(ok, c.Error == nullptr) << c.Replace;
    if (c.Error) {
      EXPECT_EQ(Narrow(replace.Error()), c.Error) << c.Replace;
    }
  }
  TSearchPattern replace;
  ASSERT_TRUE(replace.Compile(u"\\2", TPatternMode::Replace, wild, &find));
  // Only group 2 may be marked here, although the loop above also tried "\1" and "^&" against the
  // same Find pattern.
  EXPECT_FALSE(find.Groups()[0]->Referenced);
  EXPECT_TRUE(find.Groups()[1]->Referenced);
  EXPECT_FALSE(find.ReferencedWhole());
  ASSERT_TRUE(replace.Compile(u"^&s", TPatternMode::Replace, wild, &find));
  EXPECT_TRUE(find.ReferencedWhole());
  ASSERT_EQ(replace.Root().Children.size(), 2u);
  EXPECT_EQ(replace.Root().Children[0]->Kind, TTokenKind::GroupRef);
  // The group number -1 means the whole match, as "^&" asks for; the second child is the "s".
  EXPECT_EQ(replace.Root().Children[0]->GroupNumber, -1);
}

TEST(SearchPatternTest, SpecialsMapToStreamCodes) {
  // Several spellings lead to one code: "^l" and "^11", "^m" and "^12", "^+" and "^0151", "^=" and
  // "^u8211". A leading zero chooses the Windows character set, where 151 is the em dash; without
  // it 130 is taken from the old DOS set and gives 0xE9.
  const struct {
    const char* Pattern;
    TPatternMode Mode;
    char16_t Code;
  } cases[] = {
      {"^p", TPatternMode::Find, SearchCode::ParEnd},     {"^l", TPatternMode::Replace, SearchCode::LineBreak},
      {"^n", TPatternMode::Find, SearchCode::ColumnBreak}, {"^m", TPatternMode::Find, SearchCode::PageBreak},
      {"^b", TPatternMode::Find, SearchCode::SectionBreak}, {"^g", TPatternMode::Find, SearchCode::Object},
      {"^f", TPatternMode::Find, SearchCode::FootnoteMark}, {"^e", TPatternMode::Find, SearchCode::EndnoteMark},
      {"^s", TPatternMode::Find, SearchCode::NoBreakSpace}, {"^~", TPatternMode::Find, SearchCode::NonBreakingHyphen},
      {"^-", TPatternMode::Find, SearchCode::OptionalHyphen}, {"^+", TPatternMode::Find, SearchCode::EmDash},
      {"^=", TPatternMode::Find, SearchCode::EnDash},      {"^^", TPatternMode::Find, u'^'},
      {"^?", TPatternMode::Find, SearchCode::AnyChar},     {"^c", TPatternMode::Replace, SearchCode::Clipboard},
      {"^1", TPatternMode::Find, SearchCode::Object},      {"^2", TPatternMode::Find, SearchCode::NoteMark},
      {"^9", TPatternMode::Find, SearchCode::Tab},         {"^11", TPatternMode::Find, SearchCode::LineBreak},
      {"^12", TPatternMode::Find, SearchCode::PageBreak},  {"^13", TPatternMode::Find, SearchCode::ParEnd},
      {"^14", TPatternMode::Find, SearchCode::ColumnBreak}, {"^0151", TPatternMode::Find, SearchCode::EmDash},
      {"^0160", TPatternMode::Find, SearchCode::NoBreakSpace}, {"^u8211", TPatternMode::Find, SearchCode::EnDash},
      {"^u8195", TPatternMode::Find, SearchCode::EmSpace}, {"^u945", TPatternMode::Find, char16_t(945)},
      {"^65", TPatternMode::Find, u'A'},                   {"^130", TPatternMode::Find, char16_t(0xE9)},
  };
  for (const auto& c : cases) {
    TSearchPattern pattern;
    ASSERT_TRUE(pattern.Compile(Wide(c.Pattern), c.Mode, {})) << c.Pattern << " " << Narrow(pattern.Error());
    ASSERT_EQ(pattern.Root().Children.size(), 1u) << c.Pattern;
    EXPECT_EQ(pattern.Root().Children[0]->Char, c.Code) << c.Pattern;
    // Even "^65", whose code is a plain "A", counts as special because it was written with "^".
    EXPECT_TRUE(pattern.Root().Children[0]->Special) << c.Pattern;
  }
  EXPECT_EQ(SpecialItems().size(), 23u);
}

TEST(SearchPatternTest, MatchesRunOverParagraphsAndStopAtTheLastOne) {
  // "*" runs across paragraph marks: from the "b" in the first line over all of "cd" to the "e" in
  // the third.
  const TFindCase multi{"b*e", u"ab\ncd\nef", true, "b|cd|e"};
  EXPECT_EQ(FirstMatch(multi), "b|cd|e");
  // A run of any characters stops before a further paragraph that does not exist.
  const TFindCase tail{"d?@z", u"ab\ncd", true, ""};
  EXPECT_EQ(FirstMatch(tail), "");
}

TEST(SearchPatternTest, RepeatedGroupBacktracksToLetTheRestMatch) {
  // The group takes "ab" three times greedily and must give one back for the final "ab".
  const TFindCase c{"(ab){1,}ab", u"xababab", true, "ababab"};
  EXPECT_EQ(FirstMatch(c), "ababab");
  const TFindCase lazy{"x(?)@y", u"xaaayb", true, "xaaay"};
  EXPECT_EQ(FirstMatch(lazy), "xaaay");
}

TEST(SearchPatternTest, HostilePatternOverALongParagraphStopsAsTooComplex) {
  TSearchPattern pattern;
  TCompileOptions options;
  options.Wildcards = true;
  // The text holds no "b", so each way of sharing the run of "a" among the repeats would have to
  // be tried.
  ASSERT_TRUE(pattern.Compile(u"a?@?@?@?@?@?@?@b", TPatternMode::Find, options));
  TPlainSearchText text(std::u16string(20000, u'a'));
  // The last argument caps the work at 2,000,000; when it is spent, the matcher gives up with
  // TooComplex rather than report NoMatch, which would claim that the text had been searched to
  // the end.
  TPatternMatcher matcher(pattern, text, {}, 2'000'000);
  TMatchResult result;
  TMatchStatus status = TMatchStatus::NoMatch;
  for (int32_t offset = 0; offset < 20000 && status == TMatchStatus::NoMatch; ++offset)
    status = matcher.MatchAt({0, offset}, result);
  EXPECT_EQ(status, TMatchStatus::TooComplex);
  EXPECT_TRUE(matcher.Exhausted());
}

TEST(SearchPatternTest, BudgetIsSpentOnBacktrackingNotOnTheLengthOfTheText) {
  TSearchPattern pattern;
  ASSERT_TRUE(pattern.Compile(u"zebra", TPatternMode::Find, {}));
  // 20000 times five characters put "zebra" at offset 100000, and each "zebr " before it is a near
  // miss that fails on its fifth character.
  std::u16string long_text;
  for (int32_t i = 0; i < 20000; ++i) long_text += u"zebr ";
  long_text += u"zebra";
  TPlainSearchText text(long_text);
  // A budget far below the number of positions tried: a plain search never backtracks.
  TPatternMatcher matcher(pattern, text, {}, 1000);
  TMatchResult result;
  TMatchStatus status = TMatchStatus::NoMatch;
  int32_t offset = 0;
  for (; offset < int32_t(text.ParText(0).size()) && status == TMatchStatus::NoMatch; ++offset)
    status = matcher.MatchAt({0, offset}, result);
  EXPECT_EQ(status, TMatchStatus::Match);
  // The loop raises offset once more after the match, hence the 1 taken off.
  EXPECT_EQ(offset - 1, 100000);
}

TEST(SearchPatternTest, DepthOfThePatternNeverShortensAMatch) {
  // A literal pattern longer than the matcher's nesting depth still matches.
  const std::u16string literal(5000, u'a');
  TSearchPattern pattern;
  ASSERT_TRUE(pattern.Compile(literal, TPatternMode::Find, {}));
  TPlainSearchText text(u"b" + literal);
  TPatternMatcher matcher(pattern, text, {});
  TMatchResult result;
  ASSERT_EQ(matcher.MatchAt({0, 1}, result), TMatchStatus::Match);
  EXPECT_EQ(result.Whole.End.Offset, 5001);
  // A group repeated more often than the depth allows matches all of it or says it is too complex;
  // it never matches less than the text holds.
  std::u16string pairs;
  for (int32_t i = 0; i < 4000; ++i) pairs += u"ab";
  // Keeps a pointer into pairs, which must therefore stay alive and unchanged. The expected field
  // is unused, as two answers are allowed below.
  const TFindCase repeated{"(ab){1,}", pairs.c_str(), true, ""};
  const std::string found = FirstMatch(repeated);
  // Narrow gives one char for each "a" or "b", so the lengths can be compared directly: a match
  // must be all 8000.
  EXPECT_TRUE(found == "too complex" || found.size() == pairs.size()) << found.size();
}

TEST(SearchPatternTest, PatternThatMatchesOnlyEmptyTextFindsNothing) {
  // "x{0,1}" matches at each position of "abc", but with zero characters, which FirstMatch does
  // not accept.
  const TFindCase c{"x{0,1}", u"abc", true, ""};
  EXPECT_EQ(FirstMatch(c), "");
}

TEST(SearchPatternTest, FormatSearchPatternsTakeAnyTextOrOneParagraph) {
  TSearchPattern pattern;
  // An empty pattern compiles and makes a search by format alone. With no paragraph values in the
  // format the extent offered is all of the text, so that it can cover several paragraphs.
  ASSERT_TRUE(pattern.Compile(u"", TPatternMode::Find, {}));
  EXPECT_TRUE(pattern.FormatOnly());
  TPlainSearchText text(u"ab\ncd");
  TPatternMatcher matcher(pattern, text, {});
  TMatchResult result;
  ASSERT_EQ(matcher.MatchAt({0, 0}, result), TMatchStatus::Match);
  EXPECT_EQ(TextOf(text, result.Selected), "ab|cd|");
  TCompileOptions byParagraph;
  // Paragraph values belong to a paragraph as a whole, so the match then stops behind the first
  // mark.
  byParagraph.FormatHasParValues = true;
  ASSERT_TRUE(pattern.Compile(u"", TPatternMode::Find, byParagraph));
  TPatternMatcher perParagraph(pattern, text, {});
  ASSERT_EQ(perParagraph.MatchAt({0, 0}, result), TMatchStatus::Match);
  EXPECT_EQ(TextOf(text, result.Selected), "ab|");
}

}  // namespace
}  // namespace tessarin
