/*
 * Tests find and replace on whole documents, from the pattern to the undo steps left behind. A
 * test builds a document from the notation of the edit fixture, where PlainText shows a paragraph
 * mark as "|", then gives a TDocumentSearch its find pattern, its replacement and, if wanted, a
 * range or progress hooks before it searches. SetFind comes before SetReplace because a reference
 * such as "\2" means a group of the find pattern. Results are judged by text, by positions and by
 * snapshots that undo and redo must reproduce.
 */
#include "tools/search/DocumentSearch.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/editing/EditTestHelpers.h"
#include "foundation/TOptions.h"
#include "foundation/Units.h"
#include "language/analysis/WordListLanguage.h"

namespace tessarin::test {
namespace {

class TDocumentSearchTest : public TEditFixture {
protected:
  // Joins the paragraphs of the main text only, so a change inside a note would not show here.
  // StoryLastPar is the index of the last paragraph, hence the loop includes it.
  std::string AllText(TDoc& doc) {
    std::string text;
    for (int32_t p = 0; p <= doc.StoryLastPar(Story::Main); ++p) text += PlainText(doc, p);
    return text;
  }
  static std::u16string Wide(std::string_view text) { return std::u16string(text.begin(), text.end()); }
};

// Paragraph 0 to 2 of the main text in the builder's notation, formatting included.
std::string Notation(const TParBuilder& builder, TDoc& doc) {
  std::string text;
  for (int32_t p = 0; p <= std::min(2, doc.StoryLastPar(Story::Main)); ++p) text += CanonicalContent(builder, doc.Par(p));
  return text;
}

// One footnote (reference r1) and one endnote (reference r2), as the note commands make them.
const TStoryTexts NotesText{"One {<r1}{note}{>r1} two {<r2}{note}{>r2} three\n", "{<t1}{<m1}{note}{>m1} Foot{par}{>t1}",
                            "{<t2}{<m2}{note}{>m2} End{par}{>t2}", {}};

// Joins the fields that the builder made by name into notes: the reference r points to the note
// text t, while t and the mark m point back to r. The kind of note is set on the text field alone,
// so a mark m2 can get to it by way of r2 and t2.
void LinkNotes(TDocBuilder& builder, TDoc& doc) {
  for (const std::string i : {"1", "2"}) {
    builder.Field("r" + i).Class = FieldClass::NoteReference;
    builder.Field("r" + i).NoteText = &builder.Field("t" + i);
    builder.Field("t" + i).Class = FieldClass::NoteText;
    builder.Field("t" + i).NoteRef = &builder.Field("r" + i);
    builder.Field("m" + i).Class = FieldClass::NoteMark;
    builder.Field("m" + i).NoteRef = &builder.Field("r" + i);
  }
  // Makes the second note the endnote; the first keeps the builder's default and is found as a
  // footnote.
  builder.Field("t2").NoteType = 1;
  // The classes were set directly on the fields, so the document's index must be told that it is
  // out of date.
  doc.FieldIndex().MarkDirty();
}

// A range of the main text by paragraph and offset; FromPar -1: the whole text.
struct TSpan {
  // Offsets count characters, and the end is exclusive: 0,0 to 0,7 of "cat cat cat cat" holds
  // exactly two words.
  int32_t FromPar = -1, FromOffset = 0, ToPar = 0, ToOffset = 0;
};

TEST_F(TDocumentSearchTest, ReplaceAllIsOneStepThatUndoAndRedoTakeExactly) {
  // Each row gives the text after Replace All and the number of replacements. The search goes on
  // behind the new text: in "a|||x|", "a^p" to "aa" leaves "aa||x|" after one replacement, though
  // "a|" stands there again. A range's end moves with the edits: for "cat" to "kitten" within 0 to
  // 7, the second word shifts to 7 to 10 and is still taken, while for "cat" to "c" within 0 to 11
  // the fourth word slides to 6 to 9 and must still be left out.
  const struct {
    const char* Text;
    const char* Find;
    const char* Replace;
    uint8_t Options;
    const char* Expected;
    int32_t Count;
    TSpan Range = {};
    const char* Formatted = nullptr;  // paragraphs 0 to 2 in the builder's notation
  } cases[] = {
      {"a cat and a cat\n", "cat", "dog", 0, "a dog and a dog|", 2},
      {"colour\n", "colour", "^&s", 0, "colours|", 1},
      {"abcd\n", "(ab)(cd)", "\\2\\1", FindOption::Wildcards, "cdab|", 1},
      {"x1y x2y\n", "x(?)y", "<\\1>", FindOption::Wildcards, "<1> <2>|", 2},
      {"axbxc\n", "x", "", 0, "abc|", 2},
      {"one two\n", " ", "^p", 0, "one|two|", 1},
      {"end\nstart\n", "d^ps", "D S", 0, "enD Start|", 1},
      {"Cat CAT cat\n", "cat", "dog", FindOption::ExactMatch, "Cat CAT dog|", 1},
      {"cat concat\n", "cat", "dog", FindOption::WholeWords, "dog concat|", 1},
      {"a\nb\n", "^p", "+", 0, "a+b|", 1},
      {"nothing here\n", "zebra", "x", 0, "nothing here|", 0},
      // Deletions: the match right behind a deleted one is found too.
      {"aaaa\n", "a", "", 0, "|", 4},
      {"abab\n", "ab", "", 0, "|", 2},
      {"xaax\n", "a", "", 0, "xx|", 2},
      // Paragraph marks joined and split: the search goes on behind the new text.
      {"a\nb\nc\nd\n", "^p", " ", 0, "a b c d|", 3},
      {"a\n\n\nx\n", "a^p", "aa", 0, "aa||x|", 1},
      {"ax\nyb x\nyc\n", "x^py", "-^p-", 0, "a-|-b -|-c|", 2},
      {"a\nb\n", "^p", "^p^p", 0, "a||b|", 1},
      // A range that ends inside a paragraph whose length the replacements change.
      {"cat cat cat cat\n", "cat", "kitten", 0, "kitten kitten cat cat|", 2, {0, 0, 0, 7}},
      {"cat cat cat cat\n", "cat", "c", 0, "c c c cat|", 3, {0, 0, 0, 11}},
      {"cat\ncat cat cat\n", "cat", "c", 0, "c|c c cat|", 3, {0, 0, 1, 7}},
      {"cat cat\n", "cat", "dog", 0, "dog cat|", 1, {0, 0, 0, 5}},
      {"a b\nc d\n", "^p", "", 0, "a bc d|", 1, {0, 0, 1, 1}},
      // Groups reordered and found text repeated keep their formatting.
      {"{b1}ab{b0}{i1}cd{i0}\n", "(ab)(cd)", "\\2\\1", FindOption::Wildcards, "cdab|", 1, {},
       "{i1}cd{b1}{i0}ab{b0}{par}"},
      {"x {b1}cat{b0} y\n", "cat", "^&-^&", 0, "x cat-cat y|", 1, {}, "x {b1}cat-cat{b0} y{par}"},
      {"{b1}ab{b0}cd\n", "(ab)(cd)", "\\2\\1\\1", FindOption::Wildcards, "cdabab|", 1, {},
       "cd{b1}abab{b0}{par}"},
      // Without a clipboard "^c" gives nothing.
      {"1x2\n", "x", "a^cb", 0, "1ab2|", 1},
      // A pattern with context parts replaces only its selected part.
      {"xabcy xabcz\n", "x|abc|y", "Z", FindOption::Wildcards, "xZy xabcz|", 1},
      // Backwards: from the end, so overlapping matches are taken from the other side.
      {"aaa\n", "aa", "b", 0, "ba|", 1},
      {"aaa\n", "aa", "b", FindOption::Backward, "ab|", 1},
      {"aaaa\n", "a", "", FindOption::Backward, "|", 4},
      {"a\nb\nc\nd\n", "^p", " ", FindOption::Backward, "a b c d|", 3},
      {"a\nb\n", "^p", "^p^p", FindOption::Backward, "a||b|", 1},
      {"cat cat cat cat\n", "cat", "kitten", FindOption::Backward, "kitten kitten cat cat|", 2, {0, 0, 0, 7}},
      {"cat\ncat cat cat\n", "cat", "c^pc", FindOption::Backward, "c|c|c|c c|c cat|", 3, {0, 0, 1, 7}},
  };
  for (const auto& c : cases) {
    const std::string expected = c.Expected;
    auto doc = Doc(c.Text);
    const std::vector<std::string> before = Snapshot(Builder.Pars(), *doc);
    TDocumentSearch search(*doc);
    ASSERT_TRUE(search.SetFind(Wide(c.Find), c.Options, {})) << c.Find;
    ASSERT_TRUE(search.SetReplace(Wide(c.Replace))) << c.Replace;
    if (c.Range.FromPar >= 0)
      search.SetRange({TDocPos{c.Range.FromPar, c.Range.FromOffset, 0, 0}, TDocPos{c.Range.ToPar, c.Range.ToOffset, 0, 0}});
    const TReplaceAllOutcome outcome = search.ReplaceAll();
    EXPECT_EQ(outcome.Count, c.Count) << c.Find << " -> " << c.Replace;
    EXPECT_EQ(AllText(*doc), expected) << c.Find << " -> " << c.Replace;
    if (c.Formatted) {
      EXPECT_EQ(Notation(Builder.Pars(), *doc), c.Formatted) << c.Find << " -> " << c.Replace;
    }
    // No match must mean no undo step, so there is nothing to undo or redo in that case.
    if (c.Count == 0) {
      EXPECT_FALSE(doc->CanUndo()) << c.Find;
      continue;
    }
    const std::vector<std::string> after = Snapshot(Builder.Pars(), *doc);
    ASSERT_TRUE(doc->CanUndo()) << c.Find;
    doc->Undo(false);
    EXPECT_EQ(Snapshot(Builder.Pars(), *doc), before) << c.Find << ": undo";
    // Nothing may be left to undo after a single Undo, however many places were replaced.
    EXPECT_FALSE(doc->CanUndo()) << c.Find << ": one step";
    doc->Redo();
    EXPECT_EQ(Snapshot(Builder.Pars(), *doc), after) << c.Find << ": redo";
  }
}

// Whole words end where the paragraph's word-break rule says, in the language of the text: an
// apostrophe ends a word only where articles are elided, and an ampersand is part of a word.
TEST_F(TDocumentSearchTest, WholeWordsEndWhereTheParagraphsWordBreaksAre) {
  TProgramWordListLanguage language;
  SetWordListLanguage(&language);
  // An ASSERT leaves the test at once, so a destructor takes the pointer back out. It is declared
  // after the language and therefore runs before the language is destroyed.
  struct TUninstall {
    ~TUninstall() { SetWordListLanguage(nullptr); }
  } uninstall;
  // The same letters split differently by language: with lang1036 the apostrophe parts "l'amour"
  // into "l" and "amour", with lang1033 it does not. "don" is no word of "don't", nor "AT" of
  // "AT&T", but an underscore does end "cat" in "cat_fish".
  const struct {
    const char* Text;
    const char* Find;
    int32_t Count;
  } cases[] = {
      {"don't\n", "don", 0},
      {"{lang1036}l'amour\n", "amour", 1},
      {"{lang1036}l'amour\n", "l", 1},
      {"{lang1033}l'amour\n", "l", 0},
      {"{lang1036}l\x92" "amour\n", "amour", 1},
      {"AT&T\n", "AT", 0},
      {"a cat, the cat.\n", "cat", 2},
      {"cat_fish\n", "cat", 1},
  };
  for (const auto& c : cases) {
    auto doc = Doc(c.Text);
    TDocumentSearch search(*doc);
    ASSERT_TRUE(search.SetFind(Wide(c.Find), FindOption::WholeWords, {})) << c.Find;
    bool tooComplex = false;
    EXPECT_EQ(static_cast<int32_t>(search.FindAll(100, tooComplex).size()), c.Count) << c.Text << " / " << c.Find;
  }
}

TEST_F(TDocumentSearchTest, FoundTextKeptInPlaceKeepsItsFormatting) {
  auto doc = Doc("a {b1}colour{b0} b\n");
  TDocumentSearch search(*doc);
  ASSERT_TRUE(search.SetFind(u"colour", 0, {}));
  // "^&" stands for the found text, so only the "s" is new and the bold word is left where it is.
  ASSERT_TRUE(search.SetReplace(u"^&s"));
  EXPECT_EQ(search.ReplaceAll().Count, 1);
  EXPECT_EQ(PlainText(*doc, 0), "a colours b|");
  EXPECT_NE(CharFormatAtOffset(doc->Par(0), 3)[CharValue::Bold], 0);
}

TEST_F(TDocumentSearchTest, SearchesForwardAndBackwardFromAPosition) {
  auto doc = Doc("cat one\ncat two\n");
  TDocumentSearch search(*doc);
  ASSERT_TRUE(search.SetFind(u"cat", 0, {}));
  // Offset 1 is already past the start of the first "cat", so the next one is in paragraph 1.
  TSearchOutcome found = search.SearchFrom(TDocPos{0, 1, 0, 0});
  ASSERT_EQ(found.Status, TMatchStatus::Match);
  EXPECT_EQ(found.Selected.Start.Par, 1);
  EXPECT_EQ(found.Selected.Start.Offset, 0);
  EXPECT_EQ(found.Selected.Finish.Offset, 3);
  EXPECT_EQ(search.SearchFrom(TDocPos{1, 1, 0, 0}).Status, TMatchStatus::NoMatch);

  ASSERT_TRUE(search.SetFind(u"cat", FindOption::Backward, {}));
  found = search.SearchFrom(TDocPos{1, 0, 0, 0});
  ASSERT_EQ(found.Status, TMatchStatus::Match);
  EXPECT_EQ(found.Selected.Start.Par, 0);
  // A match that reaches the start of a backward search is not found.
  found = search.SearchFrom(TDocPos{1, 2, 0, 0});
  ASSERT_EQ(found.Status, TMatchStatus::Match);
  EXPECT_EQ(found.Selected.Start.Par, 0);
}

TEST_F(TDocumentSearchTest, RangeLimitsSearchAndReplacement) {
  auto doc = Doc("cat\ncat\ncat\n");
  TDocumentSearch search(*doc);
  ASSERT_TRUE(search.SetFind(u"cat", 0, {}));
  ASSERT_TRUE(search.SetReplace(u"dog"));
  search.SetRange(TDocRange{TDocPos{1, 0, 0, 0}, TDocPos{1, 3, 0, 0}});
  EXPECT_EQ(search.ReplaceAll().Count, 1);
  EXPECT_EQ(AllText(*doc), "cat|dog|cat|");
}

TEST_F(TDocumentSearchTest, FindAllListsEveryMatchUpToTheLimit) {
  auto doc = Doc("a b a b a\n");
  TDocumentSearch search(*doc);
  ASSERT_TRUE(search.SetFind(u"a", 0, {}));
  // Starts as true to show that FindAll writes the flag itself.
  bool tooComplex = true;
  EXPECT_EQ(search.FindAll(100, tooComplex).size(), 3u);
  EXPECT_FALSE(tooComplex);
  EXPECT_EQ(search.FindAll(2, tooComplex).size(), 2u);
}

TEST_F(TDocumentSearchTest, ReplaceFormatAloneReformatsTheMatches) {
  auto doc = Doc("a cat b\n");
  TDocumentSearch search(*doc);
  ASSERT_TRUE(search.SetFind(u"cat", 0, {}));
  TFindFormat bold;
  bold.Char[CharValue::Bold] = 1;
  // Empty text together with a format keeps the found text and changes only its look. Without a
  // format the same empty text deletes the match, as the "axbxc" row above shows.
  ASSERT_TRUE(search.SetReplace(u"", bold));
  EXPECT_EQ(search.ReplaceAll().Count, 1);
  EXPECT_EQ(PlainText(*doc, 0), "a cat b|");
  EXPECT_NE(CharFormatAtOffset(doc->Par(0), 3)[CharValue::Bold], 0);
  EXPECT_EQ(CharFormatAtOffset(doc->Par(0), 0)[CharValue::Bold], 0);
}

TEST_F(TDocumentSearchTest, FindFormatRestrictsMatches) {
  auto doc = Doc("cat {b1}cat{b0} cat\n");
  TDocumentSearch search(*doc);
  TFindFormat bold;
  // The wanted value is read from the document, so that it equals what the builder stores for
  // bold.
  bold.Char[CharValue::Bold] = CharFormatAtOffset(doc->Par(0), 4)[CharValue::Bold];
  ASSERT_TRUE(search.SetFind(u"cat", 0, bold));
  const TSearchOutcome found = search.SearchFrom(TDocPos{});
  ASSERT_EQ(found.Status, TMatchStatus::Match);
  EXPECT_EQ(found.Selected.Start.Offset, 4);
}

TEST_F(TDocumentSearchTest, FindIndentsCompareAsTheParagraphDialogShowsThem) {
  // In centimetres 710 twips show as 1.25 cm, which the dialog gives back as 709 twips.
  Options().General.Measurements = 0;
  auto doc = Doc("cat\ncat\ncat\n");
  const struct {
    int32_t Value, Twips;
  } pars[] = {{ParValue::LeftIndent, 720}, {ParValue::LeftIndent, 710}, {ParValue::RightIndent, 710}};
  for (int32_t p = 0; p < 3; ++p) doc->Par(p).Format()[pars[p].Value] = pars[p].Twips;
  // Cm100 is in hundredths of a centimetre. 125 becomes 709 twips, which no paragraph holds: 710
  // must match because it also shows as 1.25 cm, while 720 shows as 1.27 cm and must not. The
  // right indent has to find paragraph 2, although paragraph 1 has the same 710 on its left.
  const struct {
    int32_t Value, Cm100, FoundPar;
  } cases[] = {{ParValue::LeftIndent, 125, 1}, {ParValue::RightIndent, 125, 2}, {ParValue::LeftIndent, 127, 0}};
  for (const auto& c : cases) {
    TDocumentSearch search(*doc);
    TFindFormat indent;
    indent.Par[c.Value] = UnitsToTwips(c.Cm100, 0);
    ASSERT_TRUE(search.SetFind(u"cat", 0, indent));
    const TSearchOutcome found = search.SearchFrom(TDocPos{});
    ASSERT_EQ(found.Status, TMatchStatus::Match) << c.Value << " " << c.Cm100;
    EXPECT_EQ(found.Selected.Start.Par, c.FoundPar) << c.Value << " " << c.Cm100;
  }
}

TEST_F(TDocumentSearchTest, FindFontMatchesTheFaceInEveryCharacterSet) {
  TFallbackFonts fonts{{{"Arial", u""}, {"Courier New", u""}}};
  const int32_t western = FontManager().GetFontIndex("Arial", CharsetAnsi, false);
  const int32_t cyrillic = FontManager().GetFontIndex("Arial", 204, false);
  const int32_t other = fonts.Index("Courier New");
  // Guards the test's point: were both indexes equal, a plain comparison of numbers would pass as
  // well.
  ASSERT_NE(western, cyrillic);
  auto doc = Doc("{f" + std::to_string(other) + "}cat {f" + std::to_string(cyrillic) + "}cat\n");
  TDocumentSearch search(*doc);
  TFindFormat arial;
  // The document holds no text in this index, only in Courier New and in the other Arial, so the
  // match at 4 must come from comparing faces.
  arial.Char[CharValue::Font] = western;
  ASSERT_TRUE(search.SetFind(u"cat", 0, arial));
  const TSearchOutcome found = search.SearchFrom(TDocPos{});
  ASSERT_EQ(found.Status, TMatchStatus::Match);
  EXPECT_EQ(found.Selected.Start.Offset, 4);
}

TEST_F(TDocumentSearchTest, ReplaceTakesOnlyASelectionThatIsExactlyAMatch) {
  auto doc = Doc("a cat b\n");
  TDocumentSearch search(*doc);
  ASSERT_TRUE(search.SetFind(u"cat", 0, {}));
  ASSERT_TRUE(search.SetReplace(u"dog"));
  TDocRange result{};
  // The selection takes in the space before the word, and a match that merely lies within a
  // selection does not count.
  EXPECT_EQ(search.ReplaceSelection(TDocRange{TDocPos{0, 1, 0, 0}, TDocPos{0, 5, 0, 0}}, TDocPos{0, 1, 0, 0}, result),
            TReplaceOutcome::NotAMatch);
  EXPECT_FALSE(doc->CanUndo());
  ASSERT_EQ(search.ReplaceSelection(TDocRange{TDocPos{0, 2, 0, 0}, TDocPos{0, 5, 0, 0}}, TDocPos{0, 2, 0, 0}, result),
            TReplaceOutcome::Replaced);
  EXPECT_EQ(PlainText(*doc, 0), "a dog b|");
  EXPECT_EQ(result.Finish.Offset, 5);
  doc->Undo(false);
  EXPECT_EQ(PlainText(*doc, 0), "a cat b|");
}

TEST_F(TDocumentSearchTest, ReplaceThatChangesNothingIsStillAnUndoStep) {
  auto doc = Doc("a cat b\n");
  {
    // Prepares "dog" and one real undo step, in a block of its own so that this search is gone
    // before the next one starts on the same document.
    TDocumentSearch search(*doc);
    ASSERT_TRUE(search.SetFind(u"cat", 0, {}));
    ASSERT_TRUE(search.SetReplace(u"dog"));
    ASSERT_EQ(search.ReplaceAll().Count, 1);
  }
  // The found text in its own place: nothing changes, yet the user took a step.
  TDocumentSearch search(*doc);
  ASSERT_TRUE(search.SetFind(u"dog", 0, {}));
  ASSERT_TRUE(search.SetReplace(u"^&"));
  const int32_t steps = doc->UndoIndex();
  TDocRange result{};
  ASSERT_EQ(search.ReplaceSelection(TDocRange{TDocPos{0, 2, 0, 0}, TDocPos{0, 5, 0, 0}}, TDocPos{0, 2, 0, 0}, result),
            TReplaceOutcome::Replaced);
  EXPECT_EQ(doc->UndoIndex(), steps + 1);
  // Replace All counts its match even though the text comes out the same, and adds a step of its
  // own. With no match at all it would add none.
  EXPECT_EQ(search.ReplaceAll().Count, 1);
  EXPECT_EQ(doc->UndoIndex(), steps + 2);
  EXPECT_EQ(PlainText(*doc, 0), "a dog b|");
  // Undoing both empty steps leaves the earlier replacement in place.
  doc->Undo(false);
  doc->Undo(false);
  EXPECT_EQ(PlainText(*doc, 0), "a dog b|");
  doc->Undo(false);
  EXPECT_EQ(PlainText(*doc, 0), "a cat b|");
}

TEST_F(TDocumentSearchTest, NoteMarksAreFoundByTheKindOfTheirNote) {
  auto doc = Doc(NotesText);
  LinkNotes(Builder, *doc);
  // Positions are par,offset pairs. The field ends around a note character take up no offset: "One
  // " is 0 to 4, the first mark 4 to 5, " two " 5 to 10 and the second mark 10 to 11. Each kind is
  // found twice, at the reference in the main text and at the mark that opens the note.
  const struct {
    const char16_t* Find;
    const char* Found;
  } cases[] = {
      {u"^f", "0,4-0,5 1,0-1,1"},
      {u"^e", "0,10-0,11 2,0-2,1"},
      {u"^2", "0,4-0,5 0,10-0,11 1,0-1,1 2,0-2,1"},
  };
  for (const auto& c : cases) {
    TDocumentSearch search(*doc);
    ASSERT_TRUE(search.SetFind(c.Find, 0, {}));
    bool tooComplex = false;
    std::string found;
    for (const TDocRange& r : search.FindAll(10, tooComplex))
      found += (found.empty() ? "" : " ") + std::to_string(r.Start.Par) + "," + std::to_string(r.Start.Offset) + "-" +
               std::to_string(r.Finish.Par) + "," + std::to_string(r.Finish.Offset);
    EXPECT_EQ(found, c.Found) << std::string(c.Find, c.Find + 2);
  }
}

TEST_F(TDocumentSearchTest, ReplaceSearchesFromTheWholeMatchAndSelectsTheNewText) {
  const auto at = [](int32_t par, int32_t offset) { return TDocPos{par, offset, 0, 0}; };
  // From matters where the pattern has context. For "x|abc|y" the selection is only "abc" at 1 to
  // 4, but the match begins at the "x", so the check has to start at 0. A selected paragraph mark
  // may end at 1,0 or at 0,2; both mean the place right behind the mark. For "b^p" to "^p^p" the
  // result runs from 0,1 to 1,1, across both new marks.
  const struct {
    const char* Text;
    const char* Find;
    const char* Replace;
    uint8_t Options;
    TDocRange Selection;
    TDocPos From;  // where the search for the selection starts: the last match's start
    const char* Expected;
    TDocRange Result;
  } cases[] = {
      {"xabcy\n", "x|abc|y", "Z", FindOption::Wildcards, {at(0, 1), at(0, 4)}, at(0, 0), "xZy|", {at(0, 1), at(0, 2)}},
      {"a\nb\nc\n", "^p", "-", 0, {at(0, 1), at(1, 0)}, at(0, 1), "a-b|c|", {at(0, 1), at(0, 2)}},
      {"a\nb\nc\n", "^p", "-", 0, {at(0, 1), at(0, 2)}, at(0, 1), "a-b|c|", {at(0, 1), at(0, 2)}},
      {"ab\nc\n", "b^p", "^p^p", 0, {at(0, 1), at(1, 0)}, at(0, 1), "a||c|", {at(0, 1), at(1, 1)}},
  };
  for (const auto& c : cases) {
    auto doc = Doc(c.Text);
    TDocumentSearch search(*doc);
    ASSERT_TRUE(search.SetFind(Wide(c.Find), c.Options, {}));
    ASSERT_TRUE(search.SetReplace(Wide(c.Replace)));
    TDocRange result{};
    EXPECT_EQ(search.ReplaceSelection(c.Selection, c.From, result), TReplaceOutcome::Replaced) << c.Find;
    EXPECT_EQ(AllText(*doc), c.Expected) << c.Find;
    EXPECT_TRUE(SamePos(result.Start, c.Result.Start) && SamePos(result.Finish, c.Result.Finish))
        << c.Find << ": " << result.Start.Par << "," << result.Start.Offset << "-" << result.Finish.Par << ","
        << result.Finish.Offset;
  }
}

// The caret stays in the main text, as when the user runs Replace All from there: a replacement
// inside a note keeps to the note's story.
TEST_F(TDocumentSearchTest, ReplaceAllReachesIntoTheNotesBesideTheirMarks) {
  // PlainText shows a note character as "{17}". "o" counts four: the capital of "One", the one in
  // "two" and two in "Foot", since case is ignored and one run covers main text and notes.
  // "Foot^p" and "d^p" give 0 because their match would take the mark that ends a note. " E" to
  // "e" works right next to the note's own mark, which stays.
  const struct {
    const char* Find;
    const char* Replace;
    int32_t Count;
    const char* Main;
    const char* Footnote;
    const char* Endnote;
  } cases[] = {
      {"Foot", "Base", 1, "One {17} two {17} three|", "{17} Base|", "{17} End|"},
      {"^e End", "^&!", 1, "One {17} two {17} three|", "{17} Foot|", "{17} End!|"},
      {"Foot^p", "x", 0, "One {17} two {17} three|", "{17} Foot|", "{17} End|"},
      {" E", "e", 1, "One {17} two {17} three|", "{17} Foot|", "{17}end|"},
      {"o", "0", 4, "0ne {17} tw0 {17} three|", "{17} F00t|", "{17} End|"},
      {"d^p", "D", 0, "One {17} two {17} three|", "{17} Foot|", "{17} End|"},
  };
  for (const auto& c : cases) {
    auto doc = Doc(NotesText);
    LinkNotes(Builder, *doc);
    const std::vector<std::string> before = Snapshot(Builder.Pars(), *doc);
    TDocumentSearch search(*doc);
    ASSERT_TRUE(search.SetFind(Wide(c.Find), 0, {})) << c.Find;
    ASSERT_TRUE(search.SetReplace(Wide(c.Replace))) << c.Replace;
    EXPECT_EQ(search.ReplaceAll().Count, c.Count) << c.Find;
    ASSERT_EQ(doc->ParCount(), 3) << c.Find;
    EXPECT_EQ(PlainText(*doc, 0), c.Main) << c.Find;
    EXPECT_EQ(PlainText(*doc, 1), c.Footnote) << c.Find;
    EXPECT_EQ(PlainText(*doc, 2), c.Endnote) << c.Find;
    if (c.Count == 0) continue;
    const std::vector<std::string> after = Snapshot(Builder.Pars(), *doc);
    doc->Undo(false);
    EXPECT_EQ(Snapshot(Builder.Pars(), *doc), before) << c.Find << ": undo";
    doc->Redo();
    EXPECT_EQ(Snapshot(Builder.Pars(), *doc), after) << c.Find << ": redo";
  }
}

TEST_F(TDocumentSearchTest, ReplaceRefusesTheMarksThatHoldAStoryOrANoteTogether) {
  const auto at = [](int32_t par, int32_t offset) { return TDocPos{par, offset, 0, 0}; };
  auto doc = Doc(NotesText);
  LinkNotes(Builder, *doc);
  TDocumentSearch search(*doc);
  TDocRange result{};
  // Counting each note character as one, "three" is at 12 to 17 and the final mark at 17 to 18.
  ASSERT_TRUE(search.SetFind(u"three^p", 0, {}));
  ASSERT_TRUE(search.SetReplace(u"x"));
  EXPECT_EQ(search.ReplaceSelection({at(0, 12), at(0, 18)}, at(0, 12), result), TReplaceOutcome::FinalMark);
  ASSERT_TRUE(search.SetFind(u"Foot^p", 0, {}));
  // Inside the note the mark is at 0 and "Foot" at 2 to 6, so this selection includes the
  // paragraph mark that closes the note's text.
  EXPECT_EQ(search.ReplaceSelection({at(1, 2), at(1, 7)}, at(1, 2), result), TReplaceOutcome::NoteEnd);
  ASSERT_TRUE(search.SetFind(u"three", 0, {}));
  // One letter short: "thre" at 12 to 16 is not the whole match.
  EXPECT_EQ(search.ReplaceSelection({at(0, 12), at(0, 16)}, at(0, 12), result), TReplaceOutcome::NotAMatch);
  EXPECT_FALSE(doc->CanUndo());
  // A replacement by format alone may take the final mark.
  TFindFormat bold;
  bold.Char[CharValue::Bold] = 1;
  ASSERT_TRUE(search.SetFind(u"three^p", 0, {}));
  ASSERT_TRUE(search.SetReplace(u"", bold));
  EXPECT_EQ(search.ReplaceSelection({at(0, 12), at(0, 18)}, at(0, 12), result), TReplaceOutcome::Replaced);
}

TEST_F(TDocumentSearchTest, FinalParagraphMarkIsNeverReplaced) {
  auto doc = Doc("a\nb\n");
  TDocumentSearch search(*doc);
  ASSERT_TRUE(search.SetFind(u"b^p", 0, {}));
  ASSERT_TRUE(search.SetReplace(u"x"));
  // The pattern does match at the end of the text, but the match holds the document's last mark,
  // so it is neither replaced nor counted.
  EXPECT_EQ(search.ReplaceAll().Count, 0);
  EXPECT_EQ(AllText(*doc), "a|b|");
}

TEST_F(TDocumentSearchTest, LongReplaceAllShowsProgressAndStopsWhenCancelled) {
  std::string text;
  for (int i = 0; i < 150; ++i) text += "a cat\n";
  for (const bool cancel : {false, true}) {
    auto doc = Doc(text);
    const std::vector<std::string> before = Snapshot(Builder.Pars(), *doc);
    TDocumentSearch search(*doc);
    ASSERT_TRUE(search.SetFind(u"cat", 0, {}));
    ASSERT_TRUE(search.SetReplace(u"dog"));
    int32_t maximum = 0, last = 0, asked = 0;
    std::string shown;
    bool ended = false, complete = false;
    // The hooks write to locals by reference, so these must outlive the pass. Begin tells the
    // maximum and the message, Progress has to rise with every call, Cancelled is polled during
    // the pass, and End says whether it was completed.
    TLongPassHooks hooks;
    hooks.Begin = [&](int32_t max, const std::string& message) {
      maximum = max;
      shown = message;
    };
    hooks.Progress = [&](int32_t position) {
      EXPECT_GT(position, last);
      last = position;
    };
    // Agrees to cancel at the second question, when some work is done but not all. In the first
    // run the && stops before asked is counted.
    hooks.Cancelled = [&] { return cancel && ++asked == 2; };
    hooks.End = [&](bool done) {
      ended = true;
      complete = done;
    };
    search.SetLongPass(hooks);
    const TReplaceAllOutcome outcome = search.ReplaceAll();
    EXPECT_EQ(maximum, 151);
    EXPECT_EQ(shown, "Searching... Press Esc to cancel.");
    EXPECT_TRUE(ended);
    EXPECT_EQ(complete, !cancel);
    EXPECT_EQ(outcome.Cancelled, cancel);
    if (!cancel) {
      EXPECT_EQ(outcome.Count, 150);
      EXPECT_GE(last, 149);
      continue;
    }
    // What was replaced before Esc stays, as one undo step.
    EXPECT_GT(outcome.Count, 0);
    EXPECT_LT(outcome.Count, 150);
    // The first Count paragraphs are changed and the one after them is not: the pass stopped
    // between two replacements.
    EXPECT_EQ(PlainText(*doc, outcome.Count - 1), "a dog|");
    EXPECT_EQ(PlainText(*doc, outcome.Count), "a cat|");
    doc->Undo(false);
    EXPECT_EQ(Snapshot(Builder.Pars(), *doc), before);
    EXPECT_FALSE(doc->CanUndo());
  }
  // A range of at most a hundred paragraphs shows none.
  auto doc = Doc("a cat\na cat\n");
  TDocumentSearch search(*doc);
  ASSERT_TRUE(search.SetFind(u"cat", 0, {}));
  bool begun = false;
  TLongPassHooks hooks;
  hooks.Begin = [&](int32_t, const std::string&) { begun = true; };
  // Would cancel at the first question, so two found matches and a false Cancelled show that a
  // short search is not stopped by it.
  hooks.Cancelled = [] { return true; };
  search.SetLongPass(hooks);
  bool tooComplex = false;
  EXPECT_EQ(search.FindAll(10, tooComplex).size(), 2u);
  EXPECT_FALSE(begun);
  EXPECT_FALSE(search.Cancelled());
}

}  // namespace
}  // namespace tessarin::test
