/*
 * Types text into a document one character at a time, with an AutoCorrect operation after each
 * trigger character, and compares the resulting text, raised or lowered characters and undo
 * behaviour with tables of expected values. The later tests instead pass a prompt object to a run
 * over a whole document, or correct a given range directly. The settings come from a fake service
 * installed globally for as long as the fixture lives, so a test changes its switches and language
 * sets before it types. In expected strings the closing | is the paragraph mark, which is why the
 * end of the text is at Length() - 1.
 */
#include "language/autocorrect/AutoCorrectTyping.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "document/editing/EditTestHelpers.h"
#include "document/editing/EditPrimitives.h"
#include "document/editing/Fields.h"
#include "document/editing/TextConversions.h"
#include "document/layout/CharClasses.h"
#include "document/layout/TextServices.h"
#include "document/layout/WordBoundaries.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/THighlighting.h"
#include "document/model/TOperationType.h"
#include "document/model/ModelFakes.h"
#include "document/model/TTextSubOperations.h"
#include "foundation/FontFamilies.h"
#include "foundation/TOptions.h"
#include "language/autocorrect/TAutocorrectLangOptions.h"
#include "language/autocorrect/WordListResources.h"
#include "support/TestPaths.h"

namespace tessarin::test {
namespace {

// The program's side of AutoCorrect: switches, the language sets, a spellchecker that knows a
// few words, and the Caps Lock key.
class TFakeAutoCorrectServices final : public IAutoCorrectServices {
public:
  // The fake installs itself as the global service on construction and clears the pointer on
  // destruction, so the code under test sees it for the fixture's whole life, and two of these
  // must not be alive at once.
  TFakeAutoCorrectServices() { SetAutoCorrectServices(this); }
  ~TFakeAutoCorrectServices() override { SetAutoCorrectServices(nullptr); }
  uint16_t OptionFlags() override { return Flags; }
  TAutocorrectLangOptions* LangOptions(int32_t language) override {
    // The low ten bits of the language number are the key, so 1033 gives 9, 1036 gives 12 and 1031
    // gives 7. Tests that fill Sets[9], Sets[12] or Sets[7] directly rely on this. A set is
    // created on first request and kept, so what a test changes in it is what the code under test
    // reads later.
    auto& set = Sets[language & 0x3FF];
    if (!set) set = std::make_unique<TAutocorrectLangOptions>(language & 0x3FF, nullptr);
    return set.get();
  }
  // The language is ignored and the match is exact in case: with "CDs" in Known, "cds" is not
  // accepted.
  bool SpellerAccepts(int32_t, std::string_view word) override { return Known.contains(std::string(word)); }
  bool CapsLockOn() override { return CapsLock; }
  // The counter lets a test tell "switched off once" from "was off already", which CapsLock alone
  // could not show.
  void SwitchCapsLockOff() override {
    CapsLock = false;
    ++CapsLockReleases;
  }

  // Every switch in the low fifteen bits is on except ChangeAllAdds. Tests clear single bits from
  // here, and since each test gets a fresh fixture, nothing they clear carries over to the next.
  uint16_t Flags = 0x7FFF & ~AutoCorrectOption::ChangeAllAdds;
  std::map<int32_t, std::unique_ptr<TAutocorrectLangOptions>> Sets;
  std::set<std::string> Known;
  bool CapsLock = false;
  int32_t CapsLockReleases = 0;
};

// The member Services hides the base fixture's member of the same name, so a test that wants the
// recorded calls of the base has to write TEditFixture::Services.
class TAutoCorrectTypingTest : public TEditFixture {
protected:
  // The base fixture is set up first, then the global tables and operation bodies that typing
  // needs. The English set is then cut down to a few entries, so that the results do not depend on
  // the shipped word lists unless a test loads them itself.
  void SetUp() override {
    TEditFixture::SetUp();
    SetWideCharTypes(&CharTypes);
    SetInternetAddresses(&Addresses);
    SetCapitalExceptions(&InstalledCapitalExceptions());
    RegisterTypingBodies();
    RegisterTextConversionBody();
    RegisterAutoCorrectBodies();
    TAutocorrectLangOptions& english = *Services.LangOptions(1033);
    english.ReplaceList.clear();
    english.SetReplacement("teh", "the");
    english.SetReplacement("(c)", "\xA9");
    // The ^^ is a mark, not text: what follows it in the replacement is raised, so the document
    // receives "1st" with "st" in superscript.
    english.SetReplacement("1st", "1^^st");
    english.SetReplacement("dont", "don't");
    // The index is rebuilt after the entries are changed; each test that edits ReplaceList
    // afterwards repeats this call.
    english.RebuildReplaceIndex();
    english.OtherEx.clear();
    english.CapSentEx = {"e.g."};
    english.Ordinals = {"1st", "2nd", "3rd", "4th"};
    // Ordinals was assigned directly, so the flag that calls the list sorted is dropped along with
    // it.
    english.OrdinalsSorted = false;
  }
  // The global pointers refer to members of this fixture, so they are cleared here, before those
  // members are destroyed. The base is torn down last, the reverse of SetUp.
  void TearDown() override {
    // The same list is cleared after every test, whether or not the test also registered the field
    // bodies, so no operation body is left over for a later test.
    for (uint8_t type : {otTypeText, otTypeFragment, otDeleteFragments, otReplaceRange, otInsertSymbol, otConvertText,
                         otAutoCorrectOnKey, otApplyAutoCorrectRule, otSetFieldCode, otRemoveHyperlink,
                         otDeactivateHyperlinks, otInsertHyperlink, otShowHyperlinkAddresses, otRemoveTocFields,
                         otInsertEmptyField, otInsertField, otRemoveFields, otLockUnlockSelection, otUpdateFields})
      RegisterOperationBody(type, nullptr);
    SetWideCharTypes(nullptr);
    SetInternetAddresses(nullptr);
    SetCapitalExceptions(nullptr);
    TEditFixture::TearDown();
  }

  // Types the text key by key as the document window does: each character is one operation, and
  // a trigger character is followed by the AutoCorrect operation of its own.
  void TypeKeys(TDoc& doc, const std::string& text) {
    for (char c : text) {
      TMemory key = Bytes(std::string(1, c));
      int32_t flags = 0;
      doc.PerformOperation(otTypeText, {&key, &flags});
      // The cast matters for characters above 127: where char is signed, \xE9 would otherwise be
      // negative instead of 233.
      uint8_t code = uint8_t(c);
      if (!IsAutoCorrectTrigger(code)) continue;
      // The caret is read after the character has been typed, so the position handed over lies
      // just behind the trigger. For "teh " typed at the start of a paragraph it is offset 4.
      TDocPos at = doc.Caret();
      doc.PerformOperation(otAutoCorrectOnKey, {&code, &at});
    }
  }
  // The document starts as one empty paragraph carrying only the language, so offsets in the typed
  // text are also offsets in the paragraph as long as no correction changes the length.
  std::unique_ptr<TDoc> Typed(const std::string& text, int32_t language = 1033) {
    auto doc = Doc("{lang" + std::to_string(language) + "}\n");
    TypeKeys(*doc, text);
    return doc;
  }

  TWideCharTypes CharTypes;
  TInternetAddresses Addresses;
  TFakeAutoCorrectServices Services;
};

TEST_F(TAutoCorrectTypingTest, ReplacementListFollowsTheCaseOfTheTypedWord) {
  // Without this the leading "a" would become "A" and blur what the replacement list did.
  Services.Flags &= ~AutoCorrectOption::SentenceCaps;
  const struct {
    const char* Typed;
    const char* Result;
  } cases[] = {
      {"a teh ", "a the |"},
      {"a Teh ", "a The |"},
      {"a TEH ", "a THE |"},
      {"a teh.", "a the.|"},
      {"a tehx ", "a tehx |"},  // only whole words
      {"a (c) ", "a \xA9 |"},   // an entry that starts with punctuation
      {"a dont ", "a don\x92t |"},  // the apostrophe of a replacement turns typographic
  };
  for (const auto& c : cases) {
    auto doc = Typed(c.Typed);
    EXPECT_EQ(PlainText(*doc, 0), c.Result) << c.Typed;
  }
  // Typing and correcting are separate operations, hence separate undo steps. After one undo the
  // text is "a teh " again, and the caret is back at offset 6, behind the space that set off the
  // correction.
  auto doc = Typed("a teh ");
  doc->Undo(false);
  EXPECT_EQ(PlainText(*doc, 0), "a teh |") << "one undo takes back the correction, not the typing";
  EXPECT_EQ(doc->Caret().Offset, 6);
}

// French may be typed without its accents: with the language's third rule on, an entry matches
// the typed word whatever accents it lacks; with it off only the accented word does.
TEST_F(TAutoCorrectTypingTest, FrenchEntriesMatchWordsTypedWithoutAccentsWhenTheLanguageAsks) {
  Services.Flags &= ~AutoCorrectOption::SentenceCaps;
  TAutocorrectLangOptions& french = *Services.LangOptions(1036);
  french.ReplaceList.clear();
  // The literals are split because a hex escape takes in every hex digit that follows: "\xE9e"
  // would be read as one escape, not as é and e.
  french.SetReplacement("\xE9lys\xE9" "e", "\xC9lys\xE9" "e");  // élysée: Élysée
  french.SetReplacement("cafe", "caf\xE9");
  french.RebuildReplaceIndex();
  french.OtherEx.clear();
  french.CapSentEx.clear();
  const struct {
    bool Accepting;
    const char* Typed;
    const char* Result;
  } cases[] = {
      {true, "a \xE9lys\xE9" "e ", "a \xC9lys\xE9" "e |"},
      {true, "a Elysee ", "a \xC9lys\xE9" "e |"},
      {true, "a ELYSEE ", "a \xC9LYS\xC9" "E |"},
      {true, "a elysee ", "a \xC9lys\xE9" "e |"},
      {true, "a cafe ", "a caf\xE9 |"},
      {true, "a elysees ", "a elysees |"},  // still whole words only
      {false, "a \xE9lys\xE9" "e ", "a \xC9lys\xE9" "e |"},
      {false, "a Elysee ", "a Elysee |"},
      {false, "a elysee ", "a elysee |"},
  };
  for (const auto& c : cases) {
    // The same set object serves all the cases, so the flag is assigned in both directions instead
    // of only being switched on.
    french.LangFlags = c.Accepting ? 4 : 0;  // the third rule alone
    auto doc = Typed(c.Typed, 1036);
    EXPECT_EQ(PlainText(*doc, 0), c.Result) << c.Typed << (c.Accepting ? " accepting" : "");
  }
}

TEST_F(TAutoCorrectTypingTest, ASuperscriptMarkRaisesTheTailOfTheReplacement) {
  // The ordinal rule would raise "st" as well. With it off, the superscript can come only from the
  // ^^ in the replacement entry.
  Services.Flags &= ~AutoCorrectOption::Ordinals;
  auto doc = Typed("the 1st ");
  EXPECT_EQ(PlainText(*doc, 0), "The 1st |");
  // In "The 1st " the digit is at offset 4, "st" at 5 and 6 and the space at 7, so both edges of
  // the raised stretch are checked.
  EXPECT_EQ(CharFormatAtOffset(doc->Par(0), 4)[CharValue::Script], 0);
  EXPECT_EQ(CharFormatAtOffset(doc->Par(0), 5)[CharValue::Script], 1);
  EXPECT_EQ(CharFormatAtOffset(doc->Par(0), 6)[CharValue::Script], 1);
  EXPECT_EQ(CharFormatAtOffset(doc->Par(0), 7)[CharValue::Script], 0) << "the space stays down";
}

TEST_F(TAutoCorrectTypingTest, CapitalsAreCorrected) {
  Services.Known = {"CDs"};
  // Several cases end without a trigger, as "i went. he came" does: the space after "he" has
  // already capitalised it, and "came" is never examined. The first word turns to "So" or "See"
  // because sentence capitals are on as well.
  const struct {
    const char* Typed;
    const char* Result;
    bool CapsLock;
  } cases[] = {
      {"so THe ", "So The |", false},
      {"so CDs ", "So CDs |", false},          // the spellchecker knows it
      {"so TV ", "So TV |", false},            // two letters only
      {"so 2ND ", "So 2ND |", false},          // digits are no capitals
      {"so hELLO ", "So hELLO |", false},      // Caps Lock is off
      {"so hELLO ", "So Hello |", true},
      {"i went. he came", "I went. He came|", false},
      {"it is e.g. here", "It is e.g. here|", false},  // a sentence exception
      {"1. one", "1. one|", false},                    // a hand-typed number
      {"A. one", "A. one|", false},
      {"see www.x.com now", "See www.x.com now|", false},
  };
  for (const auto& c : cases) {
    // Both values are set again for each case, since the correction itself changes them: the Caps
    // Lock case leaves the key switched off and the counter at 1.
    Services.CapsLock = c.CapsLock;
    Services.CapsLockReleases = 0;
    auto doc = Typed(c.Typed);
    EXPECT_EQ(PlainText(*doc, 0), c.Result) << c.Typed;
    // The expected count can be taken from the Caps Lock column because the one case with the key
    // on is also one that gets corrected.
    EXPECT_EQ(Services.CapsLockReleases, c.CapsLock ? 1 : 0) << c.Typed;
  }
  Services.Flags &= ~(AutoCorrectOption::SentenceCaps | AutoCorrectOption::TwoInitialCaps);
  auto doc = Typed("so THe ");
  EXPECT_EQ(PlainText(*doc, 0), "so THe |") << "the switches turn the rules off";
}

// The English set as shipped: its exceptions keep the capital away after common abbreviations,
// and words with two capitals on purpose keep them.
TEST_F(TAutoCorrectTypingTest, TheShippedEnglishExceptionsHold) {
  // The folder is set only while the language set is being constructed, so the lists have to be
  // read during construction; afterwards the path is empty again.
  SetWordListResourceFolder(SourceDir() / "resources" / "wordlists");
  // This replaces the reduced English set made in SetUp. References taken to the old set are no
  // longer valid from here on.
  Services.Sets[9] = std::make_unique<TAutocorrectLangOptions>(9, nullptr);
  SetWordListResourceFolder({});
  // Known is empty in this test, so "PCs" keeps its capitals because of the shipped exceptions and
  // not because of the spellchecker. "THe" is in the table to show that the rule itself still
  // works.
  const struct {
    const char* Typed;
    const char* Result;
  } cases[] = {
      {"pens, inks etc. and paper", "Pens, inks etc. and paper|"},
      {"us vs. them now", "Us vs. them now|"},
      {"see Mr. smith now", "See Mr. smith now|"},
      {"it ended. then ", "It ended. Then |"},  // an ordinary full stop still ends the sentence
      {"two PCs and", "Two PCs and|"},
      {"the THe ", "The The |"},
  };
  for (const auto& c : cases) {
    auto doc = Typed(c.Typed);
    EXPECT_EQ(PlainText(*doc, 0), c.Result) << c.Typed;
  }
}

// A language without a replacement list of its own takes the shipped default list.
TEST_F(TAutoCorrectTypingTest, TheShippedDefaultReplacementsServeOtherLanguages) {
  SetWordListResourceFolder(SourceDir() / "resources" / "wordlists");
  // Key 7 belongs to language 1031. SetUp fills only the English set, and "(r)" is not among its
  // entries, so both signs in the result must come from the shipped list.
  Services.Sets[7] = std::make_unique<TAutocorrectLangOptions>(7, nullptr);
  SetWordListResourceFolder({});
  auto doc = Typed("ein (c) und (r) ", 1031);
  EXPECT_EQ(PlainText(*doc, 0), "Ein \xA9 und \xAE |");
}

TEST_F(TAutoCorrectTypingTest, StraightQuotesTurnTypographicInEachStyle) {
  Services.Flags &= ~AutoCorrectOption::SentenceCaps;
  // A quote after a space or an opening bracket opens, and one after a letter closes. The
  // apostrophe in '99 follows a space and still ends as \x92, unlike the opening \x91 of 'n', so
  // what comes after the mark counts too.
  const struct {
    uint8_t Style;
    const char* Typed;
    const char* Result;
  } cases[] = {
      {0, "a \"b\" c", "a \x93" "b\x94 c|"},
      {0, "it's", "it\x92s|"},
      {0, "in '99 ", "in \x92" "99 |"},
      {0, "rock 'n' roll", "rock \x91n\x92 roll|"},
      {0, "('a')", "(\x91" "a\x92)|"},
      {2, "a \"b\" c", "a \x84" "b\x93 c|"},
      {3, "a \"b\" c", "a \xBB" "b\xAB c|"},
  };
  for (const auto& c : cases) {
    Services.LangOptions(1033)->Quotes = c.Style;
    auto doc = Typed(c.Typed);
    EXPECT_EQ(PlainText(*doc, 0), c.Result) << int(c.Style) << " " << c.Typed;
  }
  // The style goes back to 0 before the switch is cleared, so that straight quotes in the last
  // check can be put down to AllowQuotes alone.
  Services.LangOptions(1033)->Quotes = 0;
  Services.LangOptions(1033)->AllowQuotes = false;
  auto doc = Typed("a \"b\" c");
  EXPECT_EQ(PlainText(*doc, 0), "a \"b\" c|");
}

TEST_F(TAutoCorrectTypingTest, SpacesAroundPunctuationFollowTheLanguage) {
  // In French, "oui!" and "oui !" end the same: the character {12} is put in where there was no
  // space, and takes the place of an ordinary one. The comma in "1,5" stands between digits and
  // gets no space. English drops the space in front of a comma.
  const struct {
    int32_t Language;
    const char* Typed;
    const char* Result;
  } cases[] = {
      {1033, "one  two", "One two|"},
      {1033, "one.  Two", "One.  Two|"},  // double spaces allowed after a sentence
      {1033, "one , two", "One, two|"},
      {1036, "oui!", "Oui{12}!|"},
      {1036, "oui !", "Oui{12}!|"},
      {1036, "\"oui\"", "\xAB{12}Oui{12}\xBB|"},
      {1036, "1,5", "1,5|"},
  };
  for (const auto& c : cases) {
    auto doc = Typed(c.Typed, c.Language);
    EXPECT_EQ(PlainText(*doc, 0), c.Result) << c.Typed;
  }
  const char* untouched[] = {"A well-known e-mail, a+b, x/y, x = y, #1, $5, 50%, a*b, A & B, word(s) ~x_y^z|w.",
                             "See me@example.com <tag> {x} [y] a - b a -- b."};
  // The second text contains an e-mail address. With links on, that address would be turned into a
  // field, which is not what this loop compares.
  Services.Flags &= ~AutoCorrectOption::Hyperlinks;
  for (const char* text : untouched) {
    auto doc = Typed(text);
    EXPECT_EQ(PlainText(*doc, 0), std::string(text) + "|") << "other signs keep their spaces";
  }
  // The same input as in the table above, where both spaces survived; with the permission
  // withdrawn, one of them is removed.
  Services.LangOptions(1033)->TwoSentSpcs = false;
  auto doc = Typed("one.  Two");
  EXPECT_EQ(PlainText(*doc, 0), "One. Two|");
}

TEST_F(TAutoCorrectTypingTest, OrdinalsAreRaised) {
  // SetUp has a replacement entry that raises an ordinal by itself. With the list emptied, any
  // superscript here comes from the ordinal rule.
  Services.LangOptions(1033)->ReplaceList.clear();
  Services.LangOptions(1033)->RebuildReplaceIndex();
  auto doc = Typed("my 2nd and 22nd and 2xy ");
  EXPECT_EQ(PlainText(*doc, 0), "My 2nd and 22nd and 2xy |");
  EXPECT_EQ(CharFormatAtOffset(doc->Par(0), 4)[CharValue::Script], 1);
  EXPECT_EQ(CharFormatAtOffset(doc->Par(0), 3)[CharValue::Script], 0);
  // "22nd" is not in the list of ordinals, only "2nd" is, yet its "nd" at offsets 13 and 14 is
  // raised: further digits may stand before a listed form. "2xy" at 20 to 22 has no listed ending
  // and stays normal.
  EXPECT_EQ(CharFormatAtOffset(doc->Par(0), 13)[CharValue::Script], 1);
  EXPECT_EQ(CharFormatAtOffset(doc->Par(0), 21)[CharValue::Script], 0);
}

TEST_F(TAutoCorrectTypingTest, FractionsAreRaisedAndLowered) {
  // A fraction is left alone when its numerator is 0, when a letter touches it in front, or when a
  // second slash follows. Brackets around it do no harm: in "take (3/4) now" the numerator is at
  // offset 6, the slash at 7 and the denominator at 8.
  const struct {
    const char* Typed;
    int32_t Start;  // of the fraction; -1 none
  } cases[] = {{"take 1/2 now", 5}, {"take (3/4) now", 6}, {"take 0/5 now", -1}, {"take a1/2 now", -1},
               {"take 1/2/3 now", -1}};
  for (const auto& c : cases) {
    auto doc = Typed(c.Typed);
    const TPar& par = doc->Par(0);
    if (c.Start < 0) {
      // Where no fraction is expected, every character is checked, so a partly formatted one would
      // be noticed too.
      for (int32_t i = 0; i < par.Length(); ++i) EXPECT_EQ(CharFormatAtOffset(par, i)[CharValue::Script], 0) << c.Typed;
      continue;
    }
    EXPECT_EQ(CharFormatAtOffset(par, c.Start)[CharValue::Script], 1) << c.Typed;
    // A finished fraction has three formats: numerator raised (1), slash italic, denominator
    // lowered (2). For "take 1/2 now" these are offsets 5, 6 and 7, and offset 8 must be normal
    // again.
    EXPECT_EQ(CharFormatAtOffset(par, c.Start + 1)[CharValue::Italic], 1) << c.Typed;
    EXPECT_EQ(CharFormatAtOffset(par, c.Start + 2)[CharValue::Script], 2) << c.Typed;
    EXPECT_EQ(CharFormatAtOffset(par, c.Start + 3)[CharValue::Script], 0) << c.Typed;
  }
}

TEST_F(TAutoCorrectTypingTest, InternetAddressesBecomeHyperlinksWithTheirScheme) {
  // A link is a field, so making one needs the field operations, which SetUp does not register.
  RegisterFieldBodies();
  const struct {
    const char* Typed;
    const char* Target;
  } cases[] = {{"see www.example.com ", "http://www.example.com"},
               {"see ftp.example.com ", "ftp.example.com"},
               {"see me@example.com ", "me@example.com"}};
  for (const auto& c : cases) {
    auto doc = Typed(c.Typed);
    // An ASSERT, because the next line reads field 0 and must not run when there is none.
    ASSERT_EQ(doc->FieldCount(), 1) << c.Typed;
    const std::u16string& code = doc->Field(0).Instruction;
    // The instruction is UTF-16 and is narrowed unit by unit, which loses nothing for these ASCII
    // addresses. The search looks for a part of the instruction, so other text around the target
    // does not matter.
    EXPECT_NE(std::string(code.begin(), code.end()).find(c.Target), std::string::npos) << c.Typed;
    doc->Undo(false);
    EXPECT_EQ(doc->FieldCount(), 0) << "one undo takes the link back";
  }
  // A full stop is a trigger, but an address may go on after it, so no link is made at that point.
  auto doc = Typed("see www.example.com.");
  EXPECT_EQ(doc->FieldCount(), 0) << "only word ends make links";
  auto toc = Doc("{lang1033}see {<t}www.example.com{>t}\n");
  // The text marks the address as lying inside field "t", and this makes that field a table of
  // contents. It already counts as one field, so a count of 1 after the space means that no second
  // one was added.
  Builder.Field("t").Type = FieldTypeCode::Toc;
  // The caret is placed directly, not by an editing operation, so the current format is refreshed
  // by hand before typing goes on from the new place.
  toc->Caret() = TDocPos{0, toc->Par(0).Length() - 1, 0, 0};
  UpdateCurrentFormat(*toc);
  TypeKeys(*toc, " ");
  EXPECT_EQ(toc->FieldCount(), 1) << "no link inside a table of contents";
}

TEST_F(TAutoCorrectTypingTest, TextInASymbolFontOrInsideAFieldIsLeftAlone) {
  TFakeFontFamilies fonts;
  fonts.SymbolFonts = {5};
  SetFontFamilies(&fonts);
  // Elsewhere hELLO is corrected only with Caps Lock on. Setting it here means that the font or
  // the field is the reason for leaving the word alone.
  Services.CapsLock = true;
  // The text is already in the document and only the final space is typed, so only the word in
  // front of it is considered. That is why "so" keeps its small letter and the first case leaves
  // "teh" but corrects "THe".
  const struct {
    const char* Text;    // a space is typed at its end
    const char* Result;  // the plain text afterwards
    int32_t Raised;      // an offset whose script must stay normal; -1 none
  } cases[] = {
      {"{lang1033}so teh THe", "so teh The |", -1},  // outside: corrected
      {"{lang1033}so {f5}teh", "so teh |", -1},
      {"{lang1033}so {f5}THe", "so THe |", -1},
      {"{lang1033}so {f5}hELLO", "so hELLO |", -1},
      {"{lang1033}i went. {f5}he", "i went. he |", -1},
      {"{lang1033}so {f5}1st", "so 1st |", 4},
      {"{lang1033}so {f5}1/2", "so 1/2 |", 3},
      {"{lang1033}so {<x}teh{>x}", "so teh |", -1},
      {"{lang1033}so {<x}THe{>x}", "so THe |", -1},
      {"{lang1033}so {<x}hELLO{>x}", "so hELLO |", -1},
      {"{lang1033}i went. {<x}he{>x}", "i went. he |", -1},
  };
  for (const auto& c : cases) {
    auto doc = Doc(std::string(c.Text) + "\n");
    doc->Caret() = TDocPos{0, doc->Par(0).Length() - 1, 0, 0};
    UpdateCurrentFormat(*doc);
    TypeKeys(*doc, " ");
    EXPECT_EQ(PlainText(*doc, 0), c.Result) << c.Text;
    if (c.Raised >= 0) {
      EXPECT_EQ(CharFormatAtOffset(doc->Par(0), c.Raised)[CharValue::Script], 0) << c.Text;
    }
  }
  // The global pointer refers to a local object and has to be cleared before the test returns. The
  // checks in the loop are EXPECTs, which do not leave the function when they fail, so this line
  // is still reached.
  SetFontFamilies(nullptr);
}

TEST_F(TAutoCorrectTypingTest, AReplacementIsNotTakenFromTheEndingOfAnException) {
  Services.Flags &= ~AutoCorrectOption::SentenceCaps;
  // Endings are compared, not whole words: "co.teh" ends in "teh", so "teh" typed alone is held
  // back as well as the full "co.teh".
  const struct {
    const char* Exception;
    const char* Typed;
    const char* Result;
  } cases[] = {
      {"co.teh", "a teh ", "a teh |"},
      {"co.teh", "a co.teh ", "a co.teh |"},
      {"Co.Teh", "a Teh ", "a Teh |"},  // a capitalised ending covers the capitalised word
      {"Co.Teh", "a teh ", "a the |"},  // but not the word in lower case
      {"tehx", "a teh ", "a the |"},    // the start of an exception is no ending
  };
  for (const auto& c : cases) {
    Services.LangOptions(1033)->OtherEx = {c.Exception};
    auto doc = Typed(c.Typed);
    EXPECT_EQ(PlainText(*doc, 0), c.Result) << c.Exception << " / " << c.Typed;
  }
}

TEST_F(TAutoCorrectTypingTest, NothingHappensWhenTypingCorrectionIsOff) {
  // This text has nothing to correct, but its spaces and full stop still start AutoCorrect
  // operations. Comparing the undo count with that of a run with the main switch off shows that
  // such an operation adds no step.
  const int32_t withAutoCorrect = Typed("Ab cd. Ef ")->UndoList().Count();
  Services.Flags &= ~AutoCorrectOption::AsYouType;
  EXPECT_EQ(Typed("Ab cd. Ef ")->UndoList().Count(), withAutoCorrect) << "a run that changes nothing leaves no step";
  auto doc = Typed("teh  \"x\" ");
  EXPECT_EQ(PlainText(*doc, 0), "teh  \"x\" |");
  // With no service installed at all, typing must still work and simply correct nothing. The fake
  // is put back afterwards, so that teardown starts from the same state as in the other tests.
  SetAutoCorrectServices(nullptr);
  auto bare = Typed("teh ");
  EXPECT_EQ(PlainText(*bare, 0), "teh |");
  SetAutoCorrectServices(&Services);
}

TEST(AutoCorrectTriggerTest, WordEndsAndPunctuationTrigger) {
  // Triggers are not only word ends: the tab (9), the paragraph end (13), both angle quotes (171,
  // 187) and @ count as well.
  for (uint8_t c : {uint8_t(' '), uint8_t('.'), uint8_t(','), uint8_t('"'), uint8_t('\''), uint8_t(13), uint8_t(9),
                    uint8_t(187), uint8_t(171), uint8_t('@')})
    EXPECT_TRUE(IsAutoCorrectTrigger(c)) << int(c);
  // The value 233 is é, a letter in the 8-bit character set used here, so an accented letter does
  // not end a word. The signs & and ` show that not all punctuation is a trigger.
  for (uint8_t c : {uint8_t('a'), uint8_t('Z'), uint8_t('5'), uint8_t('&'), uint8_t('`'), uint8_t(233)})
    EXPECT_FALSE(IsAutoCorrectTrigger(c)) << int(c);
}

}  // namespace
}  // namespace tessarin::test

#include "language/autocorrect/AutoCorrectRun.h"

namespace tessarin::test {
namespace {

// Answers from a script, noting what it was asked.
class TScriptedPrompt final : public IAutoCorrectPrompt {
public:
  explicit TScriptedPrompt(std::vector<int32_t> answers) : FAnswers(std::move(answers)) {}
  int32_t Ask(TDoc&, const std::u16string& description, const std::string& word, int32_t) override {
    Asked.push_back(std::string(description.begin(), description.end()) + " [" + word + "]");
    // When the answers run out the prompt cancels, so a run that asks more often than expected
    // comes to an end and shows up in the Asked count. The question is noted before this check and
    // is therefore counted too.
    if (FNext >= FAnswers.size()) return AutoCorrectAnswer::Cancel;
    return FAnswers[FNext++];
  }
  std::vector<std::string> Asked;

private:
  std::vector<int32_t> FAnswers;
  size_t FNext = 0;
};

TEST_F(TAutoCorrectTypingTest, TheDocumentRunAsksAboutEachChangeAndUndoesAsOneStep) {
  // The replacement of a word is asked before its capital, which fixes what the answers apply to.
  // In {2, 1, 4}, 2 accepts "teh" for the whole run, 1 accepts the first capital and 4 rejects the
  // one in "the dog"; the last "teh" is then changed without asking, which makes 3 changes from 3
  // questions.
  const struct {
    const char* Name;
    std::vector<int32_t> Answers;
    const char* Result;
    int32_t Changes;
    size_t Asked;
  } cases[] = {
      {"accept each", {1, 1, 1, 1}, "The cat. The dog the|", 4, 4},
      {"accept all of the replacement", {2, 1, 4}, "The cat. the dog the|", 3, 3},
      {"reject all", {5, 5}, "teh cat. the dog teh|", 0, 2},
      {"autocorrect all", {3}, "The cat. The dog the|", 4, 1},
      {"cancel", {1, 6}, "the cat. the dog teh|", 1, 2},
  };
  for (const auto& c : cases) {
    auto doc = Doc("{lang1033}teh cat. the dog teh\n");
    const std::vector<std::string> before = Snapshot(Builder.Pars(), *doc);
    TScriptedPrompt prompt(c.Answers);
    const TAutoCorrectRunResult result = AutoCorrectDocument(*doc, prompt);
    EXPECT_EQ(PlainText(*doc, 0), c.Result) << c.Name;
    EXPECT_EQ(result.Changes, c.Changes) << c.Name;
    EXPECT_EQ(prompt.Asked.size(), c.Asked) << c.Name;
    EXPECT_EQ(result.Cancelled, std::string(c.Name) == "cancel") << c.Name;
    // Answers such as "accept all" are remembered per rule and per entry for one run only. If any
    // were left, the next case would be asked fewer questions than its table row says.
    for (int32_t r = 0; r < AutoCorrectRule::Count; ++r) EXPECT_EQ(AutoCorrectRuleDecision(r), 0) << c.Name;
    EXPECT_TRUE(Services.LangOptions(1033)->RunDecisions.empty()) << c.Name;
    // A run without changes leaves no step of its own, so undoing is tried only when something was
    // changed.
    if (result.Changes > 0) {
      doc->Undo(false);
      EXPECT_EQ(Snapshot(Builder.Pars(), *doc), before) << c.Name << ": one undo takes the run back";
    }
  }
  // One answer is enough because only the first question is examined; the next one gets Cancel
  // from the empty script.
  TScriptedPrompt prompt({1});
  auto doc = Doc("{lang1033}teh cat\n");
  AutoCorrectDocument(*doc, prompt);
  ASSERT_FALSE(prompt.Asked.empty());
  EXPECT_EQ(prompt.Asked[0], "Replace\n\"teh\" with\n\"the\" [teh]");
}

// Notes, whenever it is asked, what the run holds for its length.
class TWatchingPrompt final : public IAutoCorrectPrompt {
public:
  // The flag is kept as a reference, so each question reads its value at that moment. The object
  // that owns it must outlive the prompt.
  explicit TWatchingPrompt(const bool& symbolsShown) : FSymbolsShown(symbolsShown) {}
  int32_t Ask(TDoc& doc, const std::u16string&, const std::string&, int32_t) override {
    // Each state has its own place in the string, with "-" when it is off, so a failed comparison
    // shows which one was missing.
    Seen.push_back(std::string(doc.HasState(118) ? "long pass" : "-") + (doc.HasState(78) ? " 78" : " -") +
                   (doc.HasState(101) ? " no spell restart" : " -") +
                   ((Options().Edit.Flags & 0x100) != 0 ? " addresses as words" : " -") +
                   (FSymbolsShown ? " symbols" : " -"));
    return AutoCorrectAnswer::Accept;
  }
  std::vector<std::string> Seen;

private:
  const bool& FSymbolsShown;
};

class TSymbolsSwitch final : public IHighlightServices {
public:
  int32_t TickCount() override { return 0; }
  bool SpecialSymbolsShown() override { return Shown; }
  // The command flips the view and cannot be told which way, so its caller has to look at
  // SpecialSymbolsShown first. Calling it with the symbols already visible would hide them.
  void RunSpecialSymbolsCommand(TDoc&) override {
    Shown = !Shown;
    ++Switches;
  }
  void ScrollTo(TDoc&, TPoint) override {}
  void ShowMoreSelections(TDoc&) override {}
  bool Shown = false;
  int32_t Switches = 0;
};

// While the run asks, the nonprinting symbols are shown, an address counts as one word and the
// document holds the states of a long pass; afterwards all is as it was.
TEST_F(TAutoCorrectTypingTest, TheDocumentRunHoldsItsStatesAndViewForItsLength) {
  TSymbolsSwitch symbols;
  SetHighlightServices(&symbols);
  // The options are global and outlive the test, so the flags are saved here and put back at the
  // end.
  const uint32_t savedFlags = Options().Edit.Flags;
  const struct {
    bool SymbolsShown;
    bool AddressesAsWords;
  } cases[] = {{false, false}, {true, true}, {false, true}};
  for (const auto& c : cases) {
    const std::string name = std::string(c.SymbolsShown ? "symbols shown" : "symbols hidden") +
                             (c.AddressesAsWords ? ", addresses as words" : "");
    symbols.Shown = c.SymbolsShown;
    symbols.Switches = 0;
    if (c.AddressesAsWords) Options().Edit.Flags |= 0x100;
    else Options().Edit.Flags &= ~0x100u;
    auto doc = Doc("{lang1033}teh cat\n");
    TWatchingPrompt prompt(symbols.Shown);
    AutoCorrectDocument(*doc, prompt);
    ASSERT_FALSE(prompt.Seen.empty()) << name;
    for (const std::string& seen : prompt.Seen)
      EXPECT_EQ(seen, "long pass 78 no spell restart addresses as words symbols") << name;
    EXPECT_EQ(PlainText(*doc, 0), "The cat|") << name;
    EXPECT_FALSE(doc->HasState(118) || doc->HasState(78) || doc->HasState(101)) << name;
    EXPECT_EQ((Options().Edit.Flags & 0x100) != 0, c.AddressesAsWords) << name;
    EXPECT_EQ(symbols.Shown, c.SymbolsShown) << name;
    // Two switches mean shown for the run and hidden again. With the symbols visible from the
    // start there must be none; checking only the final state would miss a pair of needless flips.
    EXPECT_EQ(symbols.Switches, c.SymbolsShown ? 0 : 2) << name;
  }
  Options().Edit.Flags = savedFlags;
  SetHighlightServices(nullptr);
}

TEST_F(TAutoCorrectTypingTest, TheDocumentRunReachesTheLastWordAndDecidesForAnEntryInAnyCase) {
  // Each "dont" grows by one character, so the paragraph ends two characters later than it did at
  // the start; a run that kept the old end could miss "teh". In the other cases one answer settles
  // both "Teh" and "teh", because the decision belongs to the entry and not to the typed spelling.
  const struct {
    const char* Text;
    std::vector<int32_t> Answers;
    const char* Result;
    int32_t Changes;
    size_t Asked;
  } cases[] = {
      // the fixes before it lengthen the paragraph
      {"{lang1033}dont dont teh\n", {3}, "don\x92t don\x92t the|", 3, 1},
      {"{lang1033}Teh cat teh\n", {5}, "Teh cat teh|", 0, 1},  // "Reject All" on "Teh" covers "teh"
      {"{lang1033}Teh cat teh\n", {2}, "The cat the|", 2, 1},
  };
  for (const auto& c : cases) {
    auto doc = Doc(c.Text);
    TScriptedPrompt prompt(c.Answers);
    const TAutoCorrectRunResult result = AutoCorrectDocument(*doc, prompt);
    EXPECT_EQ(PlainText(*doc, 0), c.Result) << c.Text;
    EXPECT_EQ(result.Changes, c.Changes) << c.Text;
    EXPECT_EQ(prompt.Asked.size(), c.Asked) << c.Text << ": " << ::testing::PrintToString(prompt.Asked);
  }
}

TEST_F(TAutoCorrectTypingTest, ThePromptNamesARaisedTailAndACurledApostrophe) {
  const struct {
    const char* Text;
    const char* Asked;  // the start of one of the questions
  } cases[] = {
      {"{lang1033}a 1st\n", "Superscript the abbreviated part"},
      {"{lang1033}isn't\n", "Replace straight '\nwith curly "},
      {"{lang1033}say \"hi\n", "\"Straight\" quote\nReplace with curly quote"},
  };
  for (const auto& c : cases) {
    // Other questions may come before the wanted one, such as that for a sentence capital, so
    // there are enough acceptances to get past them, and the whole list is searched.
    TScriptedPrompt prompt({1, 1, 1, 1});
    auto doc = Doc(c.Text);
    AutoCorrectDocument(*doc, prompt);
    const auto asked = std::find_if(prompt.Asked.begin(), prompt.Asked.end(),
                                    [&c](const std::string& text) { return text.starts_with(c.Asked); });
    EXPECT_NE(asked, prompt.Asked.end()) << c.Text << ": " << ::testing::PrintToString(prompt.Asked);
  }
}

// Accepts everything, noting the paragraph of each change it is shown.
class TPlacePrompt final : public IAutoCorrectPrompt {
public:
  int32_t Ask(TDoc& doc, const std::u16string&, const std::string&, int32_t) override {
    // The place of a change is taken from the first selected range, or from the caret when nothing
    // is selected.
    const int32_t par = doc.Selection().Count() > 0 ? doc.Selection().GetRange(0).Start.Par : doc.Caret().Par;
    // Repeats in a row are dropped, so a paragraph with two changes is noted once, while returning
    // to a paragraph later would add it again.
    if (Pars.empty() || Pars.back() != par) Pars.push_back(par);
    return AutoCorrectAnswer::Accept;
  }
  std::vector<int32_t> Pars;
};

TEST_F(TAutoCorrectTypingTest, TheDocumentRunStartsAtTheCaretAndTakesInTheNotes) {
  // The body has paragraphs 0 to 3 and the footnote is paragraph 4. Starting at 2, the run goes on
  // through the footnote and then wraps to 0 and 1.
  const struct {
    const char* Name;
    int32_t Caret;  // -1: the selection of paragraphs 1 and 2
    std::vector<int32_t> Pars;
  } cases[] = {
      {"from the start", 0, {0, 1, 2, 3, 4}},
      {"wrapping round", 2, {2, 3, 4, 0, 1}},
      {"two selected neighbours", -1, {1, 2}},
  };
  for (const auto& c : cases) {
    auto doc = Doc(TStoryTexts{"{lang1033}a teh\na teh\na teh\na teh\n", "{lang1033}a teh\n", {}, {}});
    ASSERT_EQ(doc->StoryFirstPar(Story::Footnotes), 4) << c.Name;
    if (c.Caret >= 0) {
      doc->Caret() = TDocPos{c.Caret, 1, 0, 0};
    } else {
      doc->Selection().SetRange(1, 2, 1, 4);
      // The second range covers only the first letter of paragraph 2, yet two changes are expected
      // there: a selection chooses whole paragraphs, not just the selected characters.
      doc->Selection().Insert(1, TDocRange{TDocPos{2, 0, 0, 0}, TDocPos{2, 1, 0, 0}});
    }
    TPlacePrompt prompt;
    // Calls recorded while the document was being built, or in the previous case, are cleared so
    // that the progress message must come from this run.
    TEditFixture::Services.Calls.clear();
    const TAutoCorrectRunResult result = AutoCorrectDocument(*doc, prompt);
    EXPECT_EQ(prompt.Pars, c.Pars) << c.Name;
    EXPECT_EQ(result.Changes, 2 * int32_t(c.Pars.size())) << c.Name << ": a capital and a replacement in each";
    const auto& calls = TEditFixture::Services.Calls;
    EXPECT_NE(std::find(calls.begin(), calls.end(), "BeginProgress Performing AutoCorrect ..."), calls.end())
        << c.Name << ": the progress display counts the paragraphs";
  }
}

// Accepts every proposal; a Cancel comes in between proposals after the given one.
class TCancelBetweenPrompt final : public IAutoCorrectPrompt {
public:
  explicit TCancelBetweenPrompt(int32_t cancelAfter) : FCancelAfter(cancelAfter) {}
  int32_t Ask(TDoc&, const std::u16string&, const std::string&, int32_t) override {
    ++Asked;
    return AutoCorrectAnswer::Accept;
  }
  bool CancelledBetween() override {
    // Polls are counted separately from questions, so a test can show that the run did not poll at
    // all.
    ++Polled;
    return Asked >= FCancelAfter;
  }
  int32_t Asked = 0;
  int32_t Polled = 0;

private:
  int32_t FCancelAfter;
};

TEST_F(TAutoCorrectTypingTest, ACancelBetweenProposalsStopsTheRunAndKeepsWhatWasAccepted) {
  // With a limit of 1, only "teh" has been accepted when the cancel is seen, which leaves "the
  // cat". With 2, the capital has been accepted too, and the cancel takes effect before the second
  // paragraph.
  const struct {
    const char* Name;
    const char* Text;
    int32_t CancelAfter;
    const char* FirstPar;
    const char* SecondPar;
    int32_t Changes;
  } cases[] = {
      // The replacement in the first paragraph, then its capital would be asked: the Cancel that
      // came in between is taken first, and the capital is taken back.
      {"within a paragraph", "{lang1033}teh cat\nteh dog\n", 1, "the cat|", "teh dog|", 1},
      {"between paragraphs", "{lang1033}teh cat\nteh dog\n", 2, "The cat|", "teh dog|", 2},
  };
  for (const auto& c : cases) {
    auto doc = Doc(c.Text);
    TCancelBetweenPrompt prompt(c.CancelAfter);
    const TAutoCorrectRunResult result = AutoCorrectDocument(*doc, prompt);
    EXPECT_TRUE(result.Cancelled) << c.Name;
    EXPECT_EQ(result.Changes, c.Changes) << c.Name;
    EXPECT_EQ(prompt.Asked, c.CancelAfter) << c.Name << ": nothing is asked after the Cancel";
    EXPECT_EQ(PlainText(*doc, 0), c.FirstPar) << c.Name;
    EXPECT_EQ(PlainText(*doc, 1), c.SecondPar) << c.Name;
  }
  // Before the first question there is nothing to cancel between.
  TCancelBetweenPrompt never(100);
  auto doc = Doc("{lang1033}The cat.\nThe dog.\n");
  EXPECT_FALSE(AutoCorrectDocument(*doc, never).Cancelled);
  // A text with nothing to correct leads to no question, and without a question the prompt is not
  // polled either.
  EXPECT_EQ(never.Polled, 0);
}

TEST_F(TAutoCorrectTypingTest, TheRangeRunChangesOnlyTheRangeAndUndoesWithWhatCameBefore) {
  auto doc = Doc("{lang1033}a 1st and 2nd\n");
  TMemory typed = Bytes(" 3rd");
  int32_t flags = 0;
  // "a 1st and 2nd" is 13 characters long, so the caret is at its end and " 3rd" will fill offsets
  // 13 to 16.
  doc->Caret() = TDocPos{0, 13, 0, 0};
  doc->PerformOperation(otTypeText, {&typed, &flags});
  // Only the ordinals of the text just typed.
  EXPECT_TRUE(AutoCorrectRange(*doc, TDocPos{0, 13, 0, 0}, 4, 1u << AutoCorrectRule::Ordinal));
  // Offset 15 is the "r" of "3rd". The other two offsets are the first letters after "1" and "2";
  // the ordinal at 10 to 12 touches the range without being in it.
  EXPECT_EQ(CharFormatAtOffset(doc->Par(0), 15)[CharValue::Script], 1) << "3rd";
  EXPECT_EQ(CharFormatAtOffset(doc->Par(0), 3)[CharValue::Script], 0) << "1st before the range";
  EXPECT_EQ(CharFormatAtOffset(doc->Par(0), 11)[CharValue::Script], 0) << "2nd just before the range";
  // The result says whether anything changed, so a second pass over the raised text gives false.
  // The last argument is a mask with one bit per rule: with only the fraction bit set, the
  // ordinals in the first 12 characters do not count.
  EXPECT_FALSE(AutoCorrectRange(*doc, TDocPos{0, 13, 0, 0}, 4, 1u << AutoCorrectRule::Ordinal)) << "nothing left";
  EXPECT_FALSE(AutoCorrectRange(*doc, TDocPos{0, 0, 0, 0}, 12, 1u << AutoCorrectRule::Fraction)) << "other rules";
  // Unlike the correction made while typing, which is undone separately, a range run joins the
  // step before it, so text and superscript go together.
  doc->Undo(false);
  EXPECT_EQ(PlainText(*doc, 0), "a 1st and 2nd|") << "one undo takes the typing and its formatting";
}

// A date inserted in French: the day's ordinal is raised with the shipped French ordinals; the text
// before the date stays, one undo takes the date and its formatting, other languages are left.
TEST_F(TAutoCorrectTypingTest, AFrenchDateInsertedGetsItsOrdinalRaised) {
  SetWordListResourceFolder(SourceDir() / "resources" / "wordlists");
  Services.Sets[12] = std::make_unique<TAutocorrectLangOptions>(12, nullptr);
  SetWordListResourceFolder({});
  // The same date is inserted in both languages. The English set has no "1er" among its ordinals,
  // so the second pass must report no change and raise nothing.
  for (const int32_t language : {1036, 1033}) {
    auto doc = Doc("{lang" + std::to_string(language) + "}le 2e \n");
    doc->Caret() = TDocPos{0, 6, 0, 0};
    TMemory date = Bytes("1er mai");
    int32_t flags = 0;
    doc->PerformOperation(otTypeText, {&date, &flags});
    const bool french = language == 1036;
    // The 7 is the length of "1er mai", counted back from the caret at 13, so the text examined
    // begins at offset 6. The "e" of the earlier "2e" at offset 4 lies outside it.
    EXPECT_EQ(RaiseInsertedOrdinals(*doc, 7, language), french) << language;
    EXPECT_EQ(doc->Caret().Offset, 13) << language;
    EXPECT_EQ(CharFormatAtOffset(doc->Par(0), 7)[CharValue::Script], french ? 1 : 0) << language;
    EXPECT_EQ(CharFormatAtOffset(doc->Par(0), 8)[CharValue::Script], french ? 1 : 0) << language;
    EXPECT_EQ(CharFormatAtOffset(doc->Par(0), 6)[CharValue::Script], 0) << "the day's number stays down";
    EXPECT_EQ(CharFormatAtOffset(doc->Par(0), 4)[CharValue::Script], 0) << "text before the date is not touched";
    doc->Undo(false);
    EXPECT_EQ(PlainText(*doc, 0), "le 2e |") << language;
  }
}

}  // namespace
}  // namespace tessarin::test
