/*
 * Checks how field values become text: numbers in letters, roman numerals or note marks, dates
 * through a locale, case switches, note references and list numbers. A number or date is formatted
 * first, and the case switch of the instruction is applied to the finished text. Fakes stand in
 * for the locale and the document, so the results do not depend on the system's settings. The
 * functions use different codes for the same number style, so a code must not be carried from one
 * to another.
 */
#include "document/model/FieldResults.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "document/model/TField.h"
#include "foundation/DateFormats.h"

namespace tessarin {
namespace {

std::string NarrowText(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// Letters repeat after 26, so 28 is bb. At most 255 letters are made: 6630 is 26 * 255 and gives
// 255 times Z, while 6631 would need one more and falls back to digits. Zero has no letter or
// roman form and gives an empty text.
TEST(FieldResultsTest, NumbersInTheKindsOfFieldSwitches) {
  const struct {
    int32_t n, kind;
    std::string text;
  } cases[] = {
      {5, 0, "5"},          {-3, 0, "-3"},        {28, 1, "bb"},   {28, 2, "BB"},    {4, 3, "iv"},
      {4, 4, "IV"},         {4, 255, "IV"},       {0, 1, ""},      {0, 3, ""},       {1994, 4, "MCMXCIV"},
      {2000000000, 1, "2000000000"},  // letters this long are not made
      {2000000000, 4, "2000000000"},
      {6631, 2, "6631"},
  };
  for (const auto& c : cases) EXPECT_EQ(NumberToText(c.n, c.kind), c.text) << c.n << " kind " << c.kind;
  EXPECT_EQ(NumberToText(6630, 2), std::string(255, 'Z'));
}

// These codes differ from the kinds above: here 1 is upper roman, not lower letters. Format 9 goes
// through four marks and then repeats them: for 6, (6 - 1) % 4 = 1 picks the dagger and (6 - 1) /
// 4 + 1 = 2 doubles it. Zero and negative numbers give nothing.
TEST(FieldResultsTest, PageAndNoteNumberFormats) {
  const std::string dagger(1, char(134)), doubleDagger(1, char(135)), section(1, char(167));
  const struct {
    int32_t n, format;
    std::string text;
  } cases[] = {
      {3, 0, "3"},   {3, 1, "III"},  {3, 2, "iii"}, {3, 3, "C"},
      {3, 4, "c"},   {1, 9, "*"},    {2, 9, dagger}, {3, 9, doubleDagger},
      {4, 9, section}, {5, 9, "**"}, {6, 9, dagger + dagger}, {8, 9, section + section},
      {0, 9, ""},    {-5, 9, ""},    {2000000000, 9, "2000000000"},
  };
  for (const auto& c : cases) EXPECT_EQ(NumberToTextByFormat(c.n, c.format), c.text) << c.n << " format " << c.format;
}

// Upper and lower case of the word select different kinds, so Roman in mixed case matches none and
// the default stays. A default of 255 is turned into 0 when there is no switch.
TEST(FieldResultsTest, NumberFormatSwitchesAreFoundAnywhere) {
  const struct {
    std::u16string instruction;
    int32_t defaultKind, kind;
  } cases[] = {
      {uR"(PAGE \* alphabetic)", 0, 1}, {uR"(PAGE \* ALPHABETIC)", 0, 2}, {uR"(PAGE \* roman)", 0, 3},
      {uR"(PAGE \* ROMAN)", 0, 4},      {uR"(PAGE)", 255, 0},             {uR"(PAGE)", 2, 2},
      {uR"(PAGE \* ALPHABETIC \* roman)", 0, 2},  // the words are tried in their order
      {uR"(PAGE \* Roman)", 3, 3},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GetNumberFormatSwitch(c.instruction, c.defaultKind), c.kind) << NarrowText(c.instruction);
}

// FirstCap and Caps also lower the remaining letters. Caps begins a new word after a hyphen, but a
// word starting with a digit, such as 2nd, stays lower. With both Upper and Lower present, Upper
// wins. The rows include accented Latin, Greek and Cyrillic letters, which must be mapped as well.
TEST(FieldResultsTest, CaseSwitchesChangeTheResult) {
  const struct {
    std::u16string instruction, text, result;
  } cases[] = {
      {uR"(X \* Upper)", u"h\u00E9llo w\u00F6rld \u0111", u"H\u00C9LLO W\u00D6RLD \u0110"},
      {uR"(X \* Lower)", u"H\u00C9LLO \u0178 \u041F\u0420\u0418", u"h\u00E9llo \u00FF \u043F\u0440\u0438"},
      {uR"(X \* FirstCap)", u"hELLO wORLD", u"Hello world"},
      {uR"(X \* Caps)", u"hello WORLD-wide 2nd \u00E9t\u00E9", u"Hello World-Wide 2nd \u00C9t\u00E9"},
      {uR"(X \* Upper)", u"", u""},
      {uR"(X \* Caps)", u"", u""},
      {uR"(X)", u"MiXeD", u"MiXeD"},
      {uR"(X \* Upper \* Lower)", u"MiXeD", u"MIXED"},
      {uR"(X \* Upper)", u"\u03B1\u03B2 \u0444", u"\u0391\u0392 \u0424"},
  };
  for (const auto& c : cases) {
    TField field;
    field.Instruction = c.instruction;
    EXPECT_EQ(ApplyCaseSwitch(field, c.text), c.result) << NarrowText(c.instruction);
  }

  TField page;
  page.Instruction = uR"(PAGE \* ROMAN \* Lower)";
  // ROMAN first makes IV out of 4, and Lower then turns the result into iv.
  EXPECT_EQ(FormatNumberField(page, 4, 0), u"iv");
  page.Instruction = uR"(PAGE \* alphabetic \* Caps)";
  EXPECT_EQ(FormatNumberField(page, 3, 0), u"C");
}

// Shows which picture and language it was asked for.
class TFakeDateLocale final : public IDateLocale {
public:
  int32_t UserDefaultLanguage() const override { return 1033; }
  std::u16string FormatDateTime(std::string_view picture, int32_t langId,
                                std::chrono::system_clock::time_point) const override {
    // The last digit of the language is appended, so 1033 shows as 3 and 1031 as 1.
    return std::u16string(picture.begin(), picture.end()) + u"|" + char16_t(u'0' + langId % 10);
  }
};

TEST(FieldResultsTest, DateFieldsUseTheirPictureOrTheLanguagesFirstFormat) {
  const TFakeDateLocale locale;
  TDateTimeFormatInfo formats;
  const std::chrono::sys_seconds moment{std::chrono::seconds(1700000000)};

  TField date;
  date.Type = 31;
  date.Instruction = uR"(DATE \@ "yyyy-MM" \* Upper)";
  // A field without a moment gives an empty text, even though it has a picture.
  EXPECT_EQ(FormatDateField(date, 1033, std::nullopt, formats, locale), u"");
  // The case switch works on the formatted date, not on the picture passed to the locale, but the
  // fake echoes the picture, which is why it appears in capitals.
  EXPECT_EQ(FormatDateField(date, 1033, moment, formats, locale), u"YYYY-MM|3");

  date.Instruction = u"DATE";
  const std::string germanDate(BuiltInDateTimeFormat(0, 2));  // not the user's language: no locale formats
  EXPECT_EQ(NarrowText(FormatDateField(date, 1031, moment, formats, locale)), germanDate + "|1");

  TField time;
  time.Type = 32;
  time.Instruction = u"TIME";
  // Time formats follow the date formats in one list, so the number of date formats is the index
  // of the first time format.
  const std::string firstTime(BuiltInDateTimeFormat(1, DateFormatCount(1)));
  EXPECT_EQ(NarrowText(FormatDateField(time, 1033, moment, formats, locale)), firstTime + "|3");
}

TEST(FieldResultsTest, FieldTypeNamesAndHyperlinkSwitches) {
  // Types without a display name take the first word of their instruction, and an instruction of
  // blanks alone is returned unchanged.
  const struct {
    uint8_t type;
    std::u16string instruction, name;
  } cases[] = {
      {33, u" PAGE ", u"Current Page Number"}, {88, u"HYPERLINK x", u"Hyperlink"}, {3, u" REF bm \\h", u"REF"},
      {3, u"REF", u"REF"},                     {200, u"", u""},                   {7, u"   ", u"   "},
  };
  for (const auto& c : cases) {
    TField field;
    field.Type = c.type;
    field.Instruction = c.instruction;
    EXPECT_EQ(GetFieldTypeName(field), c.name) << int(c.type);
  }
  EXPECT_EQ(FieldTypeDisplayName(90), "List Element");
  EXPECT_EQ(FieldTypeDisplayName(-1), "");
  EXPECT_EQ(FieldTypeDisplayName(92), "");

  TField field;
  field.Type = 37;
  field.Instruction = uR"(PAGEREF bm \h)";
  EXPECT_TRUE(HasHyperlinkSwitch(field));
  // The instruction still contains \h, but this type does not read the switch, so the type has to
  // be checked as well as the text.
  field.Type = 3;
  EXPECT_FALSE(HasHyperlinkSwitch(field));
  field.Type = 72;
  field.Instruction = uR"(NOTEREF bm \f)";
  EXPECT_FALSE(HasHyperlinkSwitch(field));
  field.Instruction = uR"(NOTEREF bm \f \h)";
  EXPECT_TRUE(HasHyperlinkSwitch(field));
}

// Notes are looked up by paragraph and offset alone, without the layout cache, and calls for an
// index update are counted.
class TFakeNoteLookup final : public INoteReferenceLookup {
public:
  std::map<std::u16string, TField*> Bookmarks;
  std::map<std::pair<int32_t, int32_t>, TField*> Notes;
  int32_t IndexUpdates = 0;
  void UpdateFieldIndex() override { ++IndexUpdates; }
  const TField* FindBookmark(std::u16string_view name) override {
    const auto it = Bookmarks.find(std::u16string(name));
    return it == Bookmarks.end() ? nullptr : it->second;
  }
  TField* NoteReferenceAt(const TDocPos& pos) override {
    const auto it = Notes.find({pos.Par, pos.Offset});
    return it == Notes.end() ? nullptr : it->second;
  }
};

// The note is looked for at the bookmark's start and then one character before its finish: for
// (3,0)-(3,4) that is (3,3). An empty bookmark with no note at its position gives null.
TEST(FieldResultsTest, NoteReferencesFindTheirNoteThroughTheBookmark) {
  TFakeNoteLookup doc;
  TField atStart, atEnd, markStart, markEnd, markEmpty;
  MakeDocRange(2, 5, 2, 6, markStart.Range);
  MakeDocRange(3, 0, 3, 4, markEnd.Range);
  MakeDocRange(4, 0, 4, 0, markEmpty.Range);
  doc.Bookmarks = {{u"start", &markStart}, {u"end", &markEnd}, {u"empty", &markEmpty}};
  doc.Notes = {{{2, 5}, &atStart}, {{3, 3}, &atEnd}};

  TField ref;
  ref.Type = 72;
  const struct {
    std::u16string instruction;
    TField* note;
  } cases[] = {
      {uR"(NOTEREF start \h)", &atStart},
      {uR"(NOTEREF end)", &atEnd},  // one character before the range's end
      {uR"(NOTEREF empty)", nullptr},
      {uR"(NOTEREF missing)", nullptr},
      {uR"(NOTEREF)", nullptr},
  };
  for (const auto& c : cases) {
    ref.Instruction = c.instruction;
    EXPECT_EQ(FindReferencedNote(ref, doc), c.note) << NarrowText(c.instruction);
  }
  // One update for each of the five rows, including the one that names no bookmark.
  EXPECT_EQ(doc.IndexUpdates, 5);
}

TEST(FieldResultsTest, NoteMarksFollowTheFormatOfTheirKindOfNote) {
  TField footnote;
  // The pair holds the format for footnotes and then the one for endnotes. A field without a note
  // text counts as a footnote; otherwise the NoteType of its text decides. The result says whether
  // the mark changed, so repeating the same call gives false.
  EXPECT_TRUE(UpdateNoteMarkText(footnote, {0, 2}, 3));
  EXPECT_EQ(footnote.MarkText, "3");
  EXPECT_EQ(footnote.Number, 3);
  EXPECT_FALSE(UpdateNoteMarkText(footnote, {0, 2}, 3));

  TField text;
  text.NoteType = 1;
  TField endnote;
  endnote.NoteText = &text;
  EXPECT_TRUE(UpdateNoteMarkText(endnote, {0, 2}, 3));
  EXPECT_EQ(endnote.MarkText, "iii");
  EXPECT_TRUE(UpdateNoteMarkText(endnote, {0, 9}, 2));
  EXPECT_EQ(endnote.MarkText, std::string(1, char(134)));
}

// Bullets begin at 23 and include 254, while 255 counts as numbering again.
TEST(FieldResultsTest, ListNumberKindsAndLevelNumbers) {
  const struct {
    int32_t kind;
    bool bullet;
  } kinds[] = {{0, false}, {4, false}, {22, false}, {23, true}, {60, true}, {254, true}, {255, false}};
  for (const auto& k : kinds) {
    EXPECT_EQ(IsBulletNumberKind(k.kind), k.bullet) << k.kind;
    EXPECT_EQ(IsNumberingKind(k.kind), !k.bullet) << k.kind;
  }

  // The result lists the one-based position of each level's placeholder, here 1 and 3. The length
  // is passed explicitly because the placeholder of level 0 is a zero character, which would
  // otherwise end the literal.
  EXPECT_EQ(BuildLevelNumbers(std::u16string(u"\u0000.\u0001.", 4)), std::string("\x01\x03"));
  // Eight characters come before the placeholder, hence 9; the second placeholder of the same
  // level is not listed.
  EXPECT_EQ(BuildLevelNumbers(std::u16string(u"Chapter \u0002 (\u0002)", 13)), std::string("\x09"));
  EXPECT_EQ(BuildLevelNumbers(u"plain"), "");
  std::u16string longText(300, u'x');
  longText += char16_t(3);
  longText.insert(longText.begin(), char16_t(1));
  EXPECT_EQ(BuildLevelNumbers(longText), std::string("\x01"));  // level 3 stands beyond 255
}

// A typed number can be read in more than one way, and kinds and values run in parallel: "i." is
// roman 1 or the ninth letter, "(C)" roman 100 or the third letter. Two digits such as "10." also
// fit the zero-padded kind 22, and "05." fits that one alone. The pattern keeps the punctuation
// with a zero character in place of the number. An opening parenthesis needs its closing one, and
// a number without punctuation is not recognised.
TEST(FieldResultsTest, TypedNumbersAreRecognised) {
  const struct {
    std::string text;
    bool recognised;
    std::vector<int32_t> kinds, values;
    std::u16string pattern;
  } cases[] = {
      {"(iv)", true, {2}, {4}, std::u16string(u"(\u0000)", 3)},
      {"10.", true, {0, 22}, {10, 10}, std::u16string(u"\u0000.", 2)},
      {"i.", true, {2, 4}, {1, 9}, std::u16string(u"\u0000.", 2)},
      {"1)", true, {0}, {1}, std::u16string(u"\u0000)", 2)},
      {"05.", true, {22}, {5}, std::u16string(u"\u0000.", 2)},
      {"IX)", true, {1}, {9}, std::u16string(u"\u0000)", 2)},
      {"bb.", true, {4}, {28}, std::u16string(u"\u0000.", 2)},
      {"(C)", true, {1, 3}, {100, 3}, std::u16string(u"(\u0000)", 3)},
      {"Ab.", false, {}, {}, u""},
      {"1", false, {}, {}, u""},
      {".", false, {}, {}, u""},
      {"()", false, {}, {}, u""},
      {"(1.", false, {}, {}, u""},
      {"1:", false, {}, {}, u""},
      {"99999999999.", false, {}, {}, u""},  // beyond 32 bits
      {"x-y.", false, {}, {}, u""},
  };
  for (const auto& c : cases) {
    std::u16string pattern;
    // The lists start with a stray 77, so the rows that are not recognised show that old content
    // is cleared.
    std::vector<int32_t> kinds{77}, values{77};
    EXPECT_EQ(RecognizeTypedNumber(c.text, pattern, kinds, values), c.recognised) << c.text;
    EXPECT_EQ(kinds, c.kinds) << c.text;
    EXPECT_EQ(values, c.values) << c.text;
    EXPECT_EQ(pattern, c.pattern) << c.text;
  }
  std::u16string pattern;
  std::vector<int32_t> kinds, values;
  EXPECT_TRUE(RecognizeTypedNumber(std::string(5000, 'z') + ".", pattern, kinds, values));
  // Reading has no limit of 255 letters: 5000 times z is 26 * 5000 = 130000.
  EXPECT_EQ(values, std::vector<int32_t>{26 + 26 * 4999});
}

}  // namespace
}  // namespace tessarin
