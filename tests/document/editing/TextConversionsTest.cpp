/*
 * Exercises ConvertText through fakes: case changes, retyping text as if another keyboard layout
 * had been active, and moving fonts to another character set. A test builds a small document from
 * tagged text, converts a range of it and compares the plain text, the formatting or a snapshot
 * with what is expected. Word lists, code page converter, layout manager and layout prompt are
 * global hooks, so a test that installs one also takes it out before it ends. The last test
 * reaches the conversion through the document's operation dispatcher instead of calling it
 * directly.
 */
#include "document/editing/TextConversions.h"

#include <gtest/gtest.h>

#include "../layout/TextQueryFixture.h"
#include "EditTestHelpers.h"
#include "document/editing/DirectFormatting.h"
#include "document/model/ParWordLists.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "foundation/CodePages.h"
#include "foundation/TFontManager.h"
#include "foundation/TLangManager.h"
#include "foundation/TLayoutManager.h"
#include "platform/IKeyboardLayouts.h"
#include "platform/ICodePageConverter.h"
#include "platform/qt/IconvCodePageConverter.h"

namespace tessarin::test {
namespace {

// A US layout and a French one that differs from it in the keys of a/q and w/z only; shifted
// keys type the capitals. A third, Russian in name, types what the US one does.
class TFakeKeyboardLayouts final : public IKeyboardLayouts {
public:
  // Takes 1 to 3: Layouts() cuts its fixed list to this length, while a larger count would pad it
  // with empty entries.
  explicit TFakeKeyboardLayouts(int32_t count) : FCount(count) {}
  std::vector<TKeyboardLayoutInfo> Layouts() override {
    std::vector<TKeyboardLayoutInfo> infos{
        {"us", "en-US", u"English (US)"}, {"fr", "fr-FR", u"French"}, {"ru", "ru-RU", u"Russian"}};
    infos.resize(size_t(FCount));
    return infos;
  }
  int32_t ActiveLayout() override { return 0; }
  // A key is named by the lower-case character it types on the US layout, so layouts 0 and 2 map a
  // character to itself and layout 1 goes through Swap. Anything outside 32 to 126 has no key.
  // Only capitals count as shifted; a sign such as '!' is simply its own unshifted key.
  std::optional<TKeyStroke> KeyOf(int32_t layout, char32_t ch) override {
    const bool shift = ch >= U'A' && ch <= U'Z';
    const char32_t lower = shift ? ch + 32 : ch;
    if (lower < 32 || lower > 126) return std::nullopt;
    return TKeyStroke{uint32_t(layout == 1 ? Swap(lower) : lower), shift};
  }
  // The inverse of KeyOf. Swap comes before the shift because it knows lower-case letters only:
  // shifted key q on layout 1 becomes a, then A.
  char32_t CharOf(int32_t layout, TKeyStroke key) override {
    const char32_t ch = layout == 1 ? Swap(key.Key) : key.Key;
    return key.Shift && ch >= U'a' && ch <= U'z' ? ch - 32 : ch;
  }

private:
  // Swapping twice gives the same letter back, which is why one function serves both from
  // character to key and from key to character.
  static char32_t Swap(char32_t ch) {
    switch (ch) {
      case U'a': return U'q';
      case U'q': return U'a';
      case U'w': return U'z';
      case U'z': return U'w';
      default: return ch;
    }
  }
  int32_t FCount;
};

class TTextConversionsTest : public TEditFixture {
protected:
  // The hooks get plain pointers to members of this fixture, so TearDown has to clear them before
  // the members are destroyed.
  void SetUp() override {
    TEditFixture::SetUp();
    SetWideCharTypes(&CharTypes);
    SetInternetAddresses(&Addresses);
    SetCapitalExceptions(&Exceptions);
  }
  void TearDown() override {
    SetWideCharTypes(nullptr);
    SetInternetAddresses(nullptr);
    SetCapitalExceptions(nullptr);
    TEditFixture::TearDown();
  }

  // Converts the whole text of the first paragraph; answers it without the mark.
  std::string Convert(const std::string& text, uint8_t mode) {
    auto doc = Doc(text + "\n");
    // Length() counts the paragraph mark, so this range ends behind the mark and each case also
    // runs over it.
    const TDocRange range{{0, 0, 0, 0}, {0, doc->Par(0).Length(), 0, 0}};
    EditAndCheckUndo(*doc, [&] { ConvertText(*doc, &range, 0, mode); }, text);
    const std::string result = PlainText(*doc, 0);
    // PlainText shows the mark as one trailing character, "|", which is dropped here.
    return result.substr(0, result.size() - 1);
  }

  TFakeWideCharTypes CharTypes;
  TFakeInternetAddresses Addresses;
  TFakeCapitalExceptions Exceptions;
};

// Sentence case lowers a sentence written wholly in capitals ("XYZ" becomes "xyz") but keeps the
// capitals of a word in a mixed one. An opening quote does not use up the sentence's capital:
// "five" behind it still gets one. In the byte cases 0xE9 and 0xC9 lie 32 apart but 0x9A and 0x8A
// only 16, so one fixed offset could not pass. The tab comes back as {9}.
TEST_F(TTextConversionsTest, CaseModesFollowTheWordsAndSentences) {
  const struct {
    const char* text;
    uint8_t mode;
    const char* result;
  } cases[] = {
      {"THE XYZ NEWS.", ConvertMode::SentenceCase, "The xyz news."},
      {"the XYZ news.", ConvertMode::SentenceCase, "The XYZ news."},
      {"the XYZ news", ConvertMode::HeadingCase, "The XYZ News"},
      {"THE XYZ NEWS", ConvertMode::HeadingCase, "The Xyz News"},
      {"aBc", ConvertMode::InvertCase, "AbC"},
      {"\xE9t\xC9 \x9A", ConvertMode::UpperCase, "\xC9T\xC9 \x8A"},
      {"\xC9T\xC9 \x8A 9", ConvertMode::LowerCase, "\xE9t\xE9 \x9A 9"},
      {"one two. three FOUR. \"five", ConvertMode::SentenceCase, "One two. Three FOUR. \"Five"},
      {"one{tab}two", ConvertMode::UpperCase, "ONE{9}TWO"},
  };
  for (const auto& c : cases) EXPECT_EQ(Convert(c.text, c.mode), c.result) << c.text << " mode " << int(c.mode);
}

// Only French here takes elided articles.
class TElisionLanguage final : public IWordListLanguage {
public:
  // Registers itself for as long as it lives, so a test only needs to keep one in scope. A copy
  // would clear the registration when destroyed, hence the deleted copy operations.
  TElisionLanguage() { SetWordListLanguage(this); }
  ~TElisionLanguage() override { SetWordListLanguage(nullptr); }
  TElisionLanguage(const TElisionLanguage&) = delete;
  TElisionLanguage& operator=(const TElisionLanguage&) = delete;
  bool IsWordSeparator(uint8_t ch) override { return ch <= ' ' || ch == '.'; }
  bool IsApostropheChar(uint8_t ch, int32_t) override { return ch == 39 || ch == 146; }
  // The low ten bits of a language number hold the language without its region: 1036 & 0x3FF is
  // 12, French, while 1033 gives 9 and is refused.
  bool IsElisionLanguage(int32_t language) override { return (language & 0x3FF) == 12; }
  bool HasSpellchecker(int32_t) override { return false; }
  bool SpellcheckerAccepts(int32_t, const std::string&) override { return true; }
  std::string NormalizeWordForSpellcheck(int32_t, const std::string& word) override { return word; }
  bool IsNumberWithSuffix(const std::string&) override { return false; }
  std::string GetWordInDictionaryCase(int32_t, const std::string& word) override { return word; }
  bool IsAddressOrFileNameAt(TDoc&, int32_t, int32_t) override { return false; }
  int32_t CompareIgnoringCase(const std::string& a, const std::string& b) override { return a.compare(b); }
};

// After an elided article the word starts anew: its capital is a word's first letter and stays.
TEST_F(TTextConversionsTest, SentenceCasePartsWordsAtTheApostrophesOfElisionLanguages) {
  TElisionLanguage language;
  // Without a split at the apostrophe, inner capitals are lowered, as in the English "o'brien". In
  // "BAs'Ta" the A is lowered inside its word while the T starts a new one and stays. The cases
  // with 0x91 and the backtick expect a split too, though IsApostropheChar above answers false for
  // both. The literal is broken after \x92 because the E of "Europe" would otherwise be read as
  // another hex digit.
  const struct {
    const char* text;
    const char* result;
  } cases[] = {
      {"{lang1036}c'est l'Europe.", "C'est l'Europe."},
      {"{lang1036}c'est l\x92" "Europe d`Italie.", "C'est l\x92" "Europe d`Italie."},
      {"{lang1036}c'est l\x91ONU.", "C'est l\x91ONU."},
      {"{lang1036}L'EUROPE EST L\x92ONU.", "L'europe est l\x92onu."},  // a sentence all in capitals
      {"{lang1036}mot BAs'Ta.", "Mot Bas'Ta."},
      {"{lang1033}it's o'Brien.", "It's o'brien."},  // no elision in English
  };
  for (const auto& c : cases) EXPECT_EQ(Convert(c.text, ConvertMode::SentenceCase), c.result) << c.text;
}

// Text of a language with another code page changes case by the letters of that page.
TEST_F(TTextConversionsTest, CaseFollowsTheCodePageOfTheTextsLanguage) {
  // Ownership of the converter passes to the hook; setting nullptr at the end removes it again for
  // later tests.
  SetCodePageConverter(std::make_unique<TIconvCodePageConverter>());
  const struct {
    int32_t Language;
    int32_t CodePage;
    std::u16string Text;
    uint8_t Mode;
    std::u16string Result;
  } cases[] = {
      {1049, 1251, u"\u0447\u0430\u044F \u0451\u0436", ConvertMode::UpperCase, u"\u0427\u0410\u042F \u0401\u0416"},
      {1049, 1251, u"\u0427\u0410\u042F", ConvertMode::LowerCase, u"\u0447\u0430\u044F"},
      {1049, 1251, u"\u0447\u0410", ConvertMode::InvertCase, u"\u0427\u0430"},
      {1045, 1250, u"\u0142\u0105ka \u017Ale", ConvertMode::UpperCase, u"\u0141\u0104KA \u0179LE"},
      {1033, 1252, u"\u00E9t\u00E9", ConvertMode::UpperCase, u"\u00C9T\u00C9"},
  };
  for (const auto& c : cases) {
    // The document holds bytes, so the text is encoded in the language's own page and the language
    // tag alone tells how to read them. The expected text is encoded the same way and compared
    // byte for byte.
    const std::string text = "{lang" + std::to_string(c.Language) + "}" + WideToAnsi(c.Text, c.CodePage);
    EXPECT_EQ(Convert(text, c.Mode), WideToAnsi(c.Result, c.CodePage))
        << "language " << c.Language << " mode " << int(c.Mode);
  }
  SetCodePageConverter(nullptr);
}

TEST_F(TTextConversionsTest, TheParagraphMarkAtTheRangeEndIsNeverConverted) {
  auto doc = Doc("ab\ncd\nef\n");
  // Positions give the paragraph first and the character second, so an end at {1, 0} lies behind
  // the mark of paragraph 0: the range holds "b" and that mark.
  const TDocRange afterMark{{0, 1, 0, 0}, {1, 0, 0, 0}};
  EditAndCheckUndo(*doc, [&] { ConvertText(*doc, &afterMark, 0, ConvertMode::UpperCase); }, "after mark");
  EXPECT_EQ(StoryText(*doc, Story::Main), (std::vector<std::string>{"aB|", "cd|", "ef|"}));
  // From behind "cd" to the start of the next paragraph there is just the mark, so the document
  // must stay exactly as it was.
  const TDocRange onlyMark{{1, 2, 0, 0}, {2, 0, 0, 0}};
  const auto before = Snapshot(Builder.Pars(), *doc);
  Record(*doc, [&] { ConvertText(*doc, &onlyMark, 0, ConvertMode::UpperCase); });
  EXPECT_EQ(Snapshot(Builder.Pars(), *doc), before);
  // Starts from the "aB" left by the first conversion, crosses two marks and stops after "e", so
  // "f" stays small and the three paragraphs stay separate.
  const TDocRange across{{0, 0, 0, 0}, {2, 1, 0, 0}};
  EditAndCheckUndo(*doc, [&] { ConvertText(*doc, &across, 0, ConvertMode::UpperCase); }, "across");
  EXPECT_EQ(StoryText(*doc, Story::Main), (std::vector<std::string>{"AB|", "CD|", "Ef|"}));
}

TEST_F(TTextConversionsTest, FormattingStaysWithTheConvertedCharacters) {
  auto doc = Doc("a{b1}bc{b0}d\n");
  // Tags take no position: the four letters are characters 0 to 3, and the range runs across both
  // bold switches, which must stay around "bc".
  const TDocRange range{{0, 0, 0, 0}, {0, 4, 0, 0}};
  EditAndCheckUndo(*doc, [&] { ConvertText(*doc, &range, 0, ConvertMode::UpperCase); }, "formatted");
  TDocBuilder expected;
  auto upper = expected.Build("A{b1}BC{b0}D\n");
  EXPECT_EQ(Builder.Describe(doc->Par(0)), expected.Describe(upper->Par(0)));
}

TEST_F(TTextConversionsTest, RetypingOnAnotherLayoutSetsItsLanguage) {
  TFakeKeyboardLayouts layouts(2);
  CreateLayoutManager(&layouts);
  {
    auto doc = Doc("say quiz\n");
    // Character 9 is behind the mark, since "say quiz" has eight letters; the mark must come
    // through the retyping unchanged.
    const TDocRange range{{0, 4, 0, 0}, {0, 9, 0, 0}};
    // With no pair given, the text goes from layout 0 to layout 1: q is typed as a and z as w, so
    // "quiz" becomes "auiw", now marked as French.
    EditAndCheckUndo(*doc, [&] { ConvertText(*doc, &range, 0, ConvertMode::KeyboardLayout); }, "retype");
    EXPECT_EQ(PlainText(*doc, 0), "say auiw|");
    EXPECT_NE(Builder.Describe(doc->Par(0)).find("{lang1036}auiw"), std::string::npos)
        << Builder.Describe(doc->Par(0));
    // The last two numbers are the source and target layouts. Going from 1 to 0, a and w lie on
    // the keys q and z, which restores "quiz" and sets the language to US English.
    const TKeyboardConversion back{2, 1, 0};
    Record(*doc, [&] { ConvertText(*doc, &range, 0, ConvertMode::KeyboardLayout, &back); });
    EXPECT_EQ(PlainText(*doc, 0), "say quiz|");
    EXPECT_NE(Builder.Describe(doc->Par(0)).find("{lang1033}quiz"), std::string::npos)
        << Builder.Describe(doc->Par(0));
  }
  // The layout manager was given a pointer to the local `layouts`, so it is freed before that goes
  // out of scope; the inner block ends the document's life earlier still.
  FreeLayoutManager();
  FreeLangManager();
}

// Asked for the pair, the user is offered the layout of the text's language and the one before
// it; what the user chooses is used, and a cancel changes nothing.
TEST_F(TTextConversionsTest, RetypingCanLetTheUserConfirmThePair) {
  TFakeKeyboardLayouts layouts(3);
  CreateLayoutManager(&layouts);
  // A choice of -1 leaves the offered pair alone. Both accepted cases give "auiw" by different
  // ways: from French to US, q and z sit on the keys a and w; from Russian to French, the keys q
  // and z type a and w.
  const struct {
    const char* Name;
    bool Confirm;
    int32_t ChosenSource, ChosenTarget;
    const char* Result;
  } cases[] = {
      {"confirmed", true, -1, -1, "auiw|"},
      {"changed", true, 2, 1, "auiw|"},
      {"cancelled", false, -1, -1, "quiz|"},
  };
  for (const auto& c : cases) {
    std::vector<std::pair<int32_t, int32_t>> offered;
    // The pair arrives by reference, so what is written here replaces the offer; returning false
    // cancels the conversion.
    KeyboardLayoutChoice() = [&](int32_t& source, int32_t& target) {
      offered.emplace_back(source, target);
      if (c.ChosenSource >= 0) {
        source = c.ChosenSource;
        target = c.ChosenTarget;
      }
      return c.Confirm;
    };
    auto doc = Doc("{lang1036}quiz\n");
    // The text's tag and the current format both say French, so the expected offer is the same
    // whichever of them the conversion reads.
    doc->CurCharFormat()[CharValue::Language] = 1036;
    const TDocRange range{{0, 0, 0, 0}, {0, 4, 0, 0}};
    // A first number of 1 asks the user, where 2 elsewhere uses the given pair as it is. The zeros
    // here are not what is offered: the source must come out as 1.
    const TKeyboardConversion ask{1, 0, 0};
    EditAndCheckUndo(*doc, [&] { ConvertText(*doc, &range, 0, ConvertMode::KeyboardLayout, &ask); }, c.Name);
    // Comparing the whole list also proves that the user is asked exactly once.
    EXPECT_EQ(offered, (std::vector<std::pair<int32_t, int32_t>>{{1, 0}})) << c.Name;
    EXPECT_EQ(PlainText(*doc, 0), c.Result) << c.Name;
  }
  // The callback holds references to variables of the loop body, so it must not stay installed
  // once they are gone.
  KeyboardLayoutChoice() = nullptr;
  FreeLayoutManager();
  FreeLangManager();
}

// Text in another character set shows only in a font of that set: the fonts of the converted
// text move to the same family in that set, the characters stay.
TEST_F(TTextConversionsTest, FontsMoveToTheCharacterSetOfTheConversion) {
  TFallbackFonts fonts({{"Arial", u""}});
  const int32_t arial = FontManager().GetFontIndex("Arial", CharsetAnsi, false);
  // The bold tag falls between b and c, inside the range converted below, so the new font has to
  // hold across a change of format.
  const std::string text = "{f" + std::to_string(arial) + "}ab{b1}cd\n";
  // The character set and face of the font at each character.
  const auto fontsOf = [](TDoc& doc) {
    std::vector<std::pair<int32_t, int32_t>> result;
    const std::vector<int32_t> values = ValuesPerChar(doc.Par(0), CharValue::Font);
    // Stops one short of the end to leave out the value of the paragraph mark.
    for (size_t i = 0; i + 1 < values.size(); ++i)
      result.emplace_back(FontManager().Font(values[i]).Charset, FontManager().Font(values[i]).FaceId);
    return result;
  };
  const int32_t face = FontManager().Font(arial).FaceId;
  // Only the second and third characters may change their set; the face stays the same for all
  // four.
  const auto expected = [&](int32_t charset) {
    return std::vector<std::pair<int32_t, int32_t>>{{CharsetAnsi, face}, {charset, face}, {charset, face},
                                                    {CharsetAnsi, face}};
  };
  const TDocRange middle{{0, 1, 0, 0}, {0, 3, 0, 0}};
  // A positive number is a language and a negative one a code page: 1049 leads to character set
  // 204, and -1253, code page 1253, to 161.
  const struct {
    const char* Name;
    int32_t CharsetOf;
    int32_t Charset;
  } cases[] = {{"a language", 1049, 204}, {"a code page", -1253, 161}};
  for (const auto& c : cases) {
    auto doc = Doc(text);
    EditAndCheckUndo(
        *doc, [&] { ConvertText(*doc, &middle, 0, ConvertMode::FontCharset, nullptr, c.CharsetOf); }, c.Name);
    EXPECT_EQ(PlainText(*doc, 0), "abcd|") << c.Name;
    EXPECT_EQ(fontsOf(*doc), expected(c.Charset)) << c.Name;
    // A range that starts at the font's own tag: that tag takes the new set too.
    auto front = Doc(text);
    const TDocRange firstTwo{{0, 0, 0, 0}, {0, 2, 0, 0}};
    EditAndCheckUndo(
        *front, [&] { ConvertText(*front, &firstTwo, 0, ConvertMode::FontCharset, nullptr, c.CharsetOf); }, c.Name);
    const std::vector<std::pair<int32_t, int32_t>> frontFonts{
        {c.Charset, face}, {c.Charset, face}, {CharsetAnsi, face}, {CharsetAnsi, face}};
    EXPECT_EQ(fontsOf(*front), frontFonts) << c.Name;
  }
  TFakeKeyboardLayouts layouts(3);
  CreateLayoutManager(&layouts);
  {
    auto doc = Doc(text);
    // Retyping moves the font as well when the target layout's language needs another set: Russian
    // gives 204, while French below stays in the ANSI set. The letters b and c are not among the
    // swapped keys.
    const TKeyboardConversion toRussian{2, 0, 2};
    EditAndCheckUndo(
        *doc, [&] { ConvertText(*doc, &middle, 0, ConvertMode::KeyboardLayout, &toRussian); }, "retyped");
    EXPECT_EQ(fontsOf(*doc), expected(204));
    const TKeyboardConversion toFrench{2, 0, 1};
    auto western = Doc(text);
    EditAndCheckUndo(
        *western, [&] { ConvertText(*western, &middle, 0, ConvertMode::KeyboardLayout, &toFrench); }, "same set");
    EXPECT_EQ(fontsOf(*western), expected(CharsetAnsi));
  }
  FreeLayoutManager();
  FreeLangManager();
}

TEST_F(TTextConversionsTest, RetypingNeedsTwoLayouts) {
  TFakeKeyboardLayouts layouts(1);
  CreateLayoutManager(&layouts);
  {
    auto doc = Doc("quiz\n");
    const TDocRange range{{0, 0, 0, 0}, {0, 4, 0, 0}};
    const auto before = Snapshot(Builder.Pars(), *doc);
    // With a single layout there is nothing to convert to: the text stays untouched and the user
    // gets one message, the only service call expected.
    Record(*doc, [&] { ConvertText(*doc, &range, 0, ConvertMode::KeyboardLayout); });
    EXPECT_EQ(Snapshot(Builder.Pars(), *doc), before);
    EXPECT_EQ(Services.Calls, (std::vector<std::string>{std::string("ShowInformation ") + NeedsTwoLayoutsText}));
  }
  FreeLayoutManager();
  FreeLangManager();
}

TEST_F(TTextConversionsTest, TheDispatcherConvertsTheSelectionAsOneStep) {
  RegisterTextConversionBody();
  auto doc = Doc("one two\n");
  doc->Selection().GetRange(0) = TDocRange{{0, 4, 0, 0}, {0, 7, 0, 0}};
  const auto before = Snapshot(Builder.Pars(), *doc);
  // The operation takes its arguments by address, so mode and flags are named variables that live
  // through the call; their places in the list matter, with nullptr where nothing is passed.
  uint8_t mode = ConvertMode::UpperCase;
  uint16_t flags = ConvertFlag::RestoreSelection;
  doc->PerformOperation(otConvertText, {&doc->Selection(), nullptr, &mode, nullptr, &flags});
  EXPECT_EQ(PlainText(*doc, 0), "one TWO|");
  EXPECT_EQ(RangesText(doc->Selection()), "0,4-0,7");
  // A single undo has to bring back the whole earlier state, which shows that the conversion was
  // recorded as one step.
  doc->Undo(false);
  EXPECT_EQ(Snapshot(Builder.Pars(), *doc), before);
  // Takes the body registered at the start out again, so that later tests do not find it.
  RegisterOperationBody(otConvertText, nullptr);
}

}  // namespace
}  // namespace tessarin::test
