/*
 * Checks the AutoCorrect rules that reshape a paragraph: list markers, a picture used as a bullet,
 * rows of bars and Tabs, lines of hyphens, and the number rules of single languages. A test
 * reaches them by typing keys, by applying one rule at a position, or by a run over the whole
 * document with a prompt. The fixture installs process-wide hooks before each test and removes
 * them afterwards. The rules read their switches from Services, so a test sets those before it
 * types. Results are read with PlainText, where the closing "|" is the paragraph's end and {n} a
 * character code.
 */
#include "language/autocorrect/AutoFormatRules.h"

#include <gtest/gtest.h>

#include <map>

#include "document/editing/EditTestHelpers.h"
// After the editing helpers, whose fonts are the platform's fake rather than this one.
#include "../document/io/rtf/RtfTestSupport.h"
#include "document/io/rtf/RtfShapeProperties.h"
#include "document/editing/EditPrimitives.h"
#include "document/editing/ListOperations.h"
#include "document/editing/Paste.h"
#include "document/editing/TableEditing.h"
#include "document/editing/TableQueries.h"
#include "document/editing/TextConversions.h"
#include "document/layout/CharClasses.h"
#include "document/layout/TextServices.h"
#include "document/layout/WordBoundaries.h"
#include "document/model/ContentTags.h"
#include "document/model/TAutoList.h"
#include "document/model/TDocObject.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TObjectRegistry.h"
#include "document/model/TOperationType.h"
#include "document/model/TTableRow.h"
#include "language/autocorrect/AutoCorrectRun.h"
#include "language/autocorrect/AutoCorrectTyping.h"
#include "document/model/PictureBudget.h"
#include "language/autocorrect/TAutocorrectLangOptions.h"
#include "platform/ILocale.h"
#include "platform/qt/QtPictureDecoder.h"
#include "support/FakeClipboard.h"

namespace tessarin::test {
namespace {

// Stands in for the program's AutoCorrect settings. One object serves both interfaces and
// registers itself for both, so the rules and the string functions see the same flags and language
// sets. The destructor clears the two pointers, which would otherwise outlive the object.
class TFormatRuleServices final : public IAutoCorrectServices, public IAutocorrectFlags {
public:
  TFormatRuleServices() {
    SetAutoCorrectServices(this);
    SetStringAutocorrectFlags(this);
  }
  ~TFormatRuleServices() override {
    SetAutoCorrectServices(nullptr);
    SetStringAutocorrectFlags(nullptr);
  }
  // Reads without creating: a language no one has asked LangOptions for has no flags. The key is
  // the low ten bits, the primary language, so 1033 (0x409) is found under 9 and shares its set
  // with the other variants of English.
  int32_t LangSpecificFlags(int32_t langId) const override {
    const auto found = Sets.find(langId & 0x3FF);
    return found == Sets.end() ? 0 : int32_t(found->second->LangFlags);
  }
  uint16_t OptionFlags() override { return Flags; }
  TAutocorrectLangOptions* LangOptions(int32_t language) override {
    auto& set = Sets[language & 0x3FF];
    // The set is made on first request and kept in the map, so the pointer handed out stays valid
    // and a test's changes to it last until the fixture goes.
    if (!set) set = std::make_unique<TAutocorrectLangOptions>(language & 0x3FF, nullptr);
    return set.get();
  }
  // No word is accepted by the speller and Caps Lock is reported as off, so the results don't
  // depend on the machine that runs the tests.
  bool SpellerAccepts(int32_t, std::string_view) override { return false; }
  bool CapsLockOn() override { return false; }
  void SwitchCapsLockOff() override {}

  // Every option in the low fifteen bits is on except ChangeAllAdds; tests clear single bits to
  // check a switch.
  uint16_t Flags = 0x7FFF & ~AutoCorrectOption::ChangeAllAdds;
  std::map<int32_t, std::unique_ptr<TAutocorrectLangOptions>> Sets;
};

// Gives each test an editor with the real rule code behind it and fakes for the clipboard and
// locale. The members are what the global hooks point to, so they have to live until TearDown has
// cleared those hooks.
class TAutoCorrectFormatTest : public TEditFixture {
protected:
  void SetUp() override {
    TEditFixture::SetUp();
    BeginRtfLoading(Fonts, &Boxes, true);
    RegisterPasteBodies(&Clipboard);
    RegisterTableEditingBodies();
    SetPictureDecoder(&Decoder);
    SetStringLocale(&Locale);
    SetWideCharTypes(&CharTypes);
    SetInternetAddresses(&Addresses);
    SetCapitalExceptions(&InstalledCapitalExceptions());
    RegisterTypingBodies();
    RegisterTextConversionBody();
    RegisterAutoCorrectBodies();
    SetShapePropertyParser(&ShapeParser);
    // The three languages the tests type in start with no replacements and no exceptions, so only
    // the rules under test change the text. The index is built from ReplaceList and has to be
    // rebuilt once the list is cleared, or lookups would still follow the old entries.
    for (int32_t language : {1033, 1036, 1034}) {
      TAutocorrectLangOptions& set = *Services.LangOptions(language);
      set.ReplaceList.clear();
      set.RebuildReplaceIndex();
      set.OtherEx.clear();
    }
  }
  void TearDown() override {
    // Operation bodies are registered by type in a global table. Clearing the slots keeps a later
    // test from running with a body whose helpers are gone.
    for (uint8_t type : {otTypeText, otTypeFragment, otDeleteFragments, otReplaceRange, otInsertSymbol, otConvertText,
                         otAutoCorrectOnKey, otApplyAutoCorrectRule, otPasteFragment, otMoveOrCopyFragment})
      RegisterOperationBody(type, nullptr);
    SetPasteHost(nullptr);
    SetPasteBody(nullptr);
    SetTableEditSteps(nullptr);
    SetPictureDecoder(nullptr);
    SetStringLocale(nullptr);
    SetWideCharTypes(nullptr);
    SetInternetAddresses(nullptr);
    SetCapitalExceptions(nullptr);
    SetShapePropertyParser(nullptr);
    // A test may have put in a function that refers to its own local lists; those are gone by now,
    // so the gallery is emptied.
    ListTemplates() = {};
    EndRtfLoading();
    TEditFixture::TearDown();
  }

  // Types key by key as the document window and the edit commands do: each key one operation,
  // and behind a trigger the AutoCorrect operation of its own with the caret behind the key.
  void TypeKeys(TDoc& doc, const std::string& text) {
    for (char c : text) {
      TMemory key = Bytes(std::string(1, c));
      int32_t flags = 0;
      doc.PerformOperation(otTypeText, {&key, &flags});
      // The cast matters for keys above 0x7F: where char is signed, the em dash byte 0x97 would
      // otherwise arrive as a negative number.
      AutoCorrectAfterKey(doc, uint8_t(c), doc.Caret());
    }
  }
  std::unique_ptr<TDoc> Typed(const std::string& text, int32_t language = 1033) {
    // The language is set on the empty paragraph before the first key, since the rules choose
    // their language from the text they work on.
    auto doc = Doc("{lang" + std::to_string(language) + "}\n");
    TypeKeys(*doc, text);
    return doc;
  }
  bool ApplyRule(TDoc& doc, int32_t par, int32_t offset, int32_t rule) {
    TDocPos at{par, offset, 0, 0};
    // A rule that finds nothing to do leaves the serial of the last operation as it was, so a
    // changed serial means that the rule altered the document.
    const int32_t serial = doc.GetLastOperationSerial();
    doc.PerformOperation(otApplyAutoCorrectRule, {&at, &rule});
    return doc.GetLastOperationSerial() != serial;
  }

  TFixtureFontSystem Fonts;
  TRtfShapePropertyParser ShapeParser;
  TQuietBoxes Boxes;
  TFakeClipboard Clipboard;
  TQtPictureDecoder Decoder;
  TFakeLocale Locale;
  TWideCharTypes CharTypes;
  TInternetAddresses Addresses;
  // Registers itself as the fixture is constructed, so it is already in place when SetUp clears
  // the language sets.
  TFormatRuleServices Services;
};

// In LevelText the zero character marks the place of the number and the rest is literal: "(a)"
// becomes "(", zero, ")". Kind and start are read from the typed number, so "01." gets a kind of
// its own, 22, and "0." starts at 0. The marker and the blank or Tab behind it leave the text.
TEST_F(TAutoCorrectFormatTest, TypedBulletsAndNumbersBecomeListsOnEnter) {
  const struct {
    const char* Typed;
    int32_t Kind;
    std::u16string LevelText;
    int32_t Start;
    const char* Text;  // the first paragraph afterwards
  } cases[] = {
      {"1. first\r", 0, {char16_t(0), u'.'}, 1, "First|"},
      {"1.\tfirst\r", 0, {char16_t(0), u'.'}, 1, "First|"},
      {"(a) first\r", 4, {u'(', char16_t(0), u')'}, 1, "First|"},
      {"i) first\r", 2, {char16_t(0), u')'}, 1, "First|"},
      {"A. first\r", 3, {char16_t(0), u'.'}, 1, "First|"},
      {"01. first\r", 22, {char16_t(0), u'.'}, 1, "First|"},
      {"0. first\r", 0, {char16_t(0), u'.'}, 0, "First|"},
      {"* first\r", 23, u"\u2022", 1, "First|"},
      {"- first\r", 23, u"-", 1, "First|"},
      {"> first\r", 23, u"\uF0D8", 1, "First|"},
  };
  for (const auto& c : cases) {
    auto doc = Typed(c.Typed);
    ASSERT_EQ(doc->ParCount(), 2) << c.Typed;
    const TAutoList* list = doc->ListOfPar(doc->Par(0));
    ASSERT_NE(list, nullptr) << c.Typed;
    EXPECT_EQ(list->Levels[0].NumberKind, c.Kind) << c.Typed;
    EXPECT_TRUE(list->Levels[0].LevelText == c.LevelText) << c.Typed;
    EXPECT_EQ(list->Levels[0].StartNumber, c.Start) << c.Typed;
    EXPECT_EQ(PlainText(*doc, 0), c.Text) << c.Typed;
    // Compares pointers: both paragraphs have to belong to one list, not to two lists that look
    // alike.
    EXPECT_EQ(doc->ListOfPar(doc->Par(1)), list) << c.Typed << ": the new paragraph joins the list";
    EXPECT_EQ(doc->Caret().Par, 1) << c.Typed;
    EXPECT_EQ(doc->Caret().Offset, 0) << c.Typed;
  }
  EXPECT_EQ(Services.LangOptions(1033)->InOtherEx("x"), false);
}

TEST_F(TAutoCorrectFormatTest, TypedListsTakeTheirLookFromTheGallery) {
  // A gallery of our own: its default bullet and two numbered lists, the default "1." first.
  const auto simple = [](int32_t kind, std::u16string text, int32_t indent) {
    // Builds a one-level list with a hanging indent: the first line goes back by as much as the
    // paragraph is moved in. The indent differs in each of the three lists, so it tells which of
    // them a typed list was modelled on.
    auto list = std::make_unique<TAutoList>();
    list->Kind = ListKind::Simple;
    list->Levels[0].NumberKind = kind;
    list->Levels[0].LevelText = std::move(text);
    list->Levels[0].ParFormat[ParValue::LeftIndent] = indent;
    list->Levels[0].ParFormat[ParValue::FirstIndent] = -indent;
    return list;
  };
  const auto bullet = simple(23, u"\u25AA", 500);
  const auto numbered = simple(0, {char16_t(0), u'.'}, 600);
  const auto letters = simple(4, {char16_t(0), u')'}, 900);
  // The function returns bare pointers to the local lists, which therefore have to outlive the
  // typing below. The order counts, as the first numbered list is the default.
  ListTemplates().OfType = [&](int32_t type) {
    return type == ListType::Bulleted ? std::vector<const TAutoList*>{bullet.get()}
                                      : std::vector<const TAutoList*>{numbered.get(), letters.get()};
  };
  // Look and numbering can come from different places. "(a)" finds the letter list by its kind and
  // takes its indent of 900, but keeps its own brackets; "i)" finds no list of kind 2, so it keeps
  // kind and text and takes only the indent of 600 from the default.
  const struct {
    const char* Typed;
    int32_t Kind;
    std::u16string LevelText;
    int32_t Indent;
  } cases[] = {
      {"* first\r", 23, u"\u25AA", 500},                // the gallery's bullet
      {"1. first\r", 0, {char16_t(0), u'.'}, 600},       // its default numbered list
      {"a) first\r", 4, {char16_t(0), u')'}, 900},       // the list with that kind and text
      {"(a) first\r", 4, {u'(', char16_t(0), u')'}, 900},  // one of the kind, with the typed text
      {"i) first\r", 2, {char16_t(0), u')'}, 600},       // none of the kind: the default
  };
  for (const auto& c : cases) {
    auto doc = Typed(c.Typed);
    const TAutoList* list = doc->ListOfPar(doc->Par(0));
    ASSERT_NE(list, nullptr) << c.Typed;
    EXPECT_EQ(list->Levels[0].NumberKind, c.Kind) << c.Typed;
    EXPECT_TRUE(list->Levels[0].LevelText == c.LevelText) << c.Typed;
    EXPECT_EQ(list->Levels[0].ParFormat[ParValue::LeftIndent], c.Indent) << c.Typed;
    EXPECT_EQ(PlainText(*doc, 0), "First|") << c.Typed;
  }
}

// Size is judged after scaling: 1440 twips at 100 percent still makes a bullet, while 1000 at 200
// percent comes to 2000 and does not. The blank or Tab behind the picture is optional, but a
// letter has to follow.
TEST_F(TAutoCorrectFormatTest, ASmallPictureTypedBeforeTheTextBecomesTheBullet) {
  const struct {
    const char* Text;
    int32_t Width;  // twips
    int32_t Scale;  // percent
    bool List;
  } cases[] = {
      {"{pic p}{tab}first{par}", 200, 100, true},
      {"{pic p}first{par}", 200, 100, true},
      {"{pic p} first{par}", 1440, 100, true},
      {"{pic p}{tab}first{par}", 1000, 200, false},  // too large once scaled
      {"{pic p}{tab} first{par}", 200, 100, false},  // no letter after the blank
  };
  for (const auto& c : cases) {
    auto doc = Doc("{lang1033}x\n");
    auto made = std::make_unique<TDocObject>(doc.get());
    made->FormatParams().Width = c.Width;
    made->FormatParams().Height = c.Width;
    made->FormatParams().HorzScale = c.Scale;
    made->FormatParams().VertScale = c.Scale;
    // The registry takes over the object and returns a reference to it; naming that "p" lets {pic
    // p} in the row's text refer to it.
    TDocObject& picture = doc->ObjectRegistry().RegisterObject(std::move(made));
    Builder.Pars().Name("p", picture);
    // The paragraph is filled directly and not by an operation, so the single Undo further down
    // takes back the rule alone and has to restore this text.
    Builder.Pars().Fill(doc->Par(0), c.Text);
    NormalizeParContent(doc->Par(0));
    const std::string before = PlainText(*doc, 0);
    // Length counts the paragraph's end, so Length() - 1 is the position just before it, where the
    // caret would be when Enter is pressed.
    EXPECT_EQ(ApplyRule(*doc, 0, doc->Par(0).Length() - 1, AutoCorrectRule::AutoList), c.List) << c.Text;
    const TAutoList* list = doc->ListOfPar(doc->Par(0));
    if (!c.List) {
      EXPECT_EQ(list, nullptr) << c.Text;
      continue;
    }
    ASSERT_NE(list, nullptr) << c.Text;
    const TDocObject* bullet = list->Levels[0].PictureBullet;
    ASSERT_NE(bullet, nullptr) << c.Text;
    EXPECT_NE(bullet, &picture) << c.Text << ": the list holds a copy, the text's picture goes to undo";
    EXPECT_EQ(bullet->FormatParams().Width, c.Width) << c.Text;
    EXPECT_EQ(PlainText(*doc, 0), "first|") << c.Text;
    doc->Undo(false);
    EXPECT_EQ(PlainText(*doc, 0), before) << c.Text;
    EXPECT_EQ(doc->ListOfPar(doc->Par(0)), nullptr) << c.Text;
  }
}

TEST_F(TAutoCorrectFormatTest, TextThatOnlyLooksLikeAListStaysText) {
  const char* const cases[] = {
      "3. third\r",        // a new list starts at 1 or 0
      "1.first\r",         // no space or Tab after the number
      "1. \r",             // nothing after it
      "*first\r",          // a bullet without a space
      "** first\r",        // two signs
      "e.g. this\r",       // not a number
      "1234567890123. a\r",  // longer than a typed number can be
  };
  for (const char* typed : cases) {
    auto doc = Typed(typed);
    EXPECT_EQ(doc->ListOfPar(doc->Par(0)), nullptr) << typed;
    // Checks the document as well as the paragraph, so a list that was created and then not used
    // would be noticed.
    EXPECT_EQ(doc->ListCount(), 0) << typed;
  }
  Services.Flags &= ~AutoCorrectOption::AutoLists;
  auto doc = Typed("1. first\r");
  EXPECT_EQ(doc->ListOfPar(doc->Par(0)), nullptr) << "switched off";
  // Switched on again so that the next check depends on the absent Enter alone; with the option
  // still off it would pass for the wrong reason.
  Services.Flags |= AutoCorrectOption::AutoLists;
  doc = Typed("1. first ");
  EXPECT_EQ(doc->ListOfPar(doc->Par(0)), nullptr) << "only Enter makes lists";
}

TEST_F(TAutoCorrectFormatTest, ATypedNumberContinuesTheListItFollows) {
  // The rule run over paragraphs that are already there, as a document run does.
  auto doc = Doc("{lang1033}1. one\n2. two\n4. four\n1. again\n");
  // The order matters: "2." can only continue a list that the paragraph above is already in. After
  // 2 the next number would be 3, so "4." is refused, and "1. again" then has a plain paragraph
  // above it and is matched by its look to the list that exists.
  ASSERT_TRUE(ApplyRule(*doc, 0, doc->Par(0).Length() - 1, AutoCorrectRule::AutoList));
  ASSERT_TRUE(ApplyRule(*doc, 1, doc->Par(1).Length() - 1, AutoCorrectRule::AutoList));
  TAutoList* first = doc->ListOfPar(doc->Par(0));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(doc->ListOfPar(doc->Par(1)), first) << "2. continues the list of 1.";
  EXPECT_EQ(PlainText(*doc, 1), "two|");
  EXPECT_FALSE(ApplyRule(*doc, 2, doc->Par(2).Length() - 1, AutoCorrectRule::AutoList)) << "4. does not follow 2.";
  EXPECT_EQ(doc->ListOfPar(doc->Par(2)), nullptr);
  ASSERT_TRUE(ApplyRule(*doc, 3, doc->Par(3).Length() - 1, AutoCorrectRule::AutoList));
  EXPECT_EQ(doc->ListOfPar(doc->Par(3)), first) << "a list like an existing one is that list";
  EXPECT_EQ(doc->ListCount(), 1);
  // Each change undoes on its own.
  doc->Undo(false);
  EXPECT_EQ(PlainText(*doc, 3), "1. again|");
  EXPECT_EQ(doc->ListOfPar(doc->Par(3)), nullptr);
}

// Enter and the correction behind it are two operations, so one Undo removes the list and leaves
// the new paragraph. The capital F came with the list and goes with it, which is why the text is
// "1. first" again.
TEST_F(TAutoCorrectFormatTest, EnterUndoesTheListBeforeTheParagraph) {
  auto doc = Typed("1. first\r");
  ASSERT_NE(doc->ListOfPar(doc->Par(0)), nullptr);
  doc->Undo(false);
  EXPECT_EQ(PlainText(*doc, 0), "1. first|");
  EXPECT_EQ(doc->ListOfPar(doc->Par(0)), nullptr);
  EXPECT_EQ(doc->ParCount(), 2) << "the paragraph Enter made stays";
}

// Grouping starts from the right and needs more than four digits: 1234567 becomes 1, 234, 567 with
// code 12 between the groups, and 2024 stays. The texts are single bytes of the Western code page,
// where 9C is the joined oe and BA and AA are the raised o and a of Spanish ordinals. The rows for
// 1033 show that these rules don't reach other languages.
TEST_F(TAutoCorrectFormatTest, LanguageRules) {
  Services.LangOptions(1036)->LangFlags |= 2;  // thousands are grouped only when asked
  const struct {
    int32_t Language;
    const char* Typed;
    const char* Result;
  } cases[] = {
      {1036, "un 12345 ", "Un 12{12}345 |"},
      {1036, "un 1234567 ", "Un 1{12}234{12}567 |"},
      {1036, "un 2024 ", "Un 2024 |"},
      {1036, "un 12a45 ", "Un 12a45 |"},
      {1036, "un coeur ", "Un c\x9C" "ur |"},
      {1034, "el 1o ", "El 1\xBA |"},
      {1034, "la 2a ", "La 2\xAA |"},
      {1034, "la 2b ", "La 2b |"},
      {1033, "a 12345 ", "A 12345 |"},
      {1033, "a 1o ", "A 1o |"},
  };
  for (const auto& c : cases) {
    auto doc = Typed(c.Typed, c.Language);
    EXPECT_EQ(PlainText(*doc, 0), c.Result) << c.Language << " " << c.Typed;
  }
  Services.LangOptions(1036)->LangFlags &= ~2u;
  auto doc = Typed("un 12345 ", 1036);
  EXPECT_EQ(PlainText(*doc, 0), "Un 12345 |") << "the language's switch is off";
  // The exception goes in together with the switch being turned on again, so only the exception
  // can be what keeps the number whole.
  Services.LangOptions(1036)->OtherEx = {"12345"};
  Services.LangOptions(1036)->LangFlags |= 2;
  doc = Typed("un 12345 ", 1036);
  EXPECT_EQ(PlainText(*doc, 0), "Un 12345 |") << "an exception";
}

TEST_F(TAutoCorrectFormatTest, ATypedRowOfCellsBecomesATable) {
  auto doc = Typed("|\t\t|\t|\r");
  ASSERT_TRUE(IsTablePar(*doc, 0));
  const TTableRow* row = nullptr;
  int32_t cells = 0;
  // Each cell is a paragraph here and the row closes with one more, which holds the row's format.
  // That closing paragraph is not counted, so the two typed cells give 2.
  for (int32_t p = 0; p < doc->ParCount() && IsTablePar(*doc, p); ++p) {
    if (IsRowEndPar(*doc, p)) row = GetTableRow(*doc, p);
    else ++cells;
  }
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(cells, 2);
  ASSERT_EQ(row->Format.ValidCellCount(), 2);
  // The default stops are 720 twips apart: the first cell two stops wide, the second one.
  EXPECT_EQ(row->Format.LeftEdge, 0);
  EXPECT_EQ(row->Format.Cells[0].RightEdge, 1440);
  EXPECT_EQ(row->Format.Cells[1].RightEdge, 2160);
  EXPECT_EQ(row->Format.Cells[0].Borders[0].Width, 10);
  EXPECT_EQ(doc->Caret().Par, 0);
  EXPECT_EQ(doc->Caret().Offset, 0);
  EXPECT_EQ(PlainText(*doc, 0), "{4}") << "an empty cell";
  // One paragraph after the table: the one Enter made.
  int32_t after = 0;
  for (int32_t p = 0; p < doc->ParCount(); ++p) after += IsTablePar(*doc, p) ? 0 : 1;
  EXPECT_EQ(after, 1);
  doc->Undo(false);
  EXPECT_FALSE(IsTablePar(*doc, 0));
  // The last bar is the paragraph's end; the one before it was typed.
  EXPECT_EQ(PlainText(*doc, 0), "|{9}{9}|{9}||");

  // Each text misses one condition: no Enter, text behind the last sign, no Tabs, no closing bar,
  // and text before the first bar.
  for (const char* typed : {"|\t|", "+\t+x\r", "|-|-|\r", "|\t|\t\r", "x|\t|\t|\r"}) {
    auto other = Typed(typed);
    EXPECT_FALSE(IsTablePar(*other, 0)) << typed;
  }
}

TEST_F(TAutoCorrectFormatTest, ALineOfHyphensBecomesAHorizontalLine) {
  const struct {
    const char* Typed;
    bool Line;
  } cases[] = {
      {"---\r", true},
      {"-----\r", true},
      {"\x97\x97\x97\r", true},  // em dashes
      {"\x96-\r", true},         // an en dash and a hyphen
      {"--\r", false},
      {"--- not a line\r", false},  // the rule would delete the text
      {"---", false},               // only Enter
  };
  for (const auto& c : cases) {
    auto doc = Typed(c.Typed);
    const TPar& par = doc->Par(0);
    // A line is stored as a picture character. The length is tested first because a paragraph with
    // nothing but its end has no character of its own to look at.
    EXPECT_EQ(par.Length() > 1 && par.Plain().Data()[0] == PlainCode::Picture, c.Line) << c.Typed;
    if (c.Line) {
      EXPECT_EQ(par.Length(), 2) << c.Typed << ": the line alone";
      EXPECT_EQ(doc->Caret().Par, 1) << c.Typed;
    }
  }
}

// The line looks like the one made last, whose properties the options keep; only properties of
// the line get into the document, however the stored text ends.
TEST_F(TAutoCorrectFormatTest, AHorizontalLineTakesTheLastLinesPropertiesFromTheOptions) {
  // Stored holds pairs of a property name and its value, so the first row asks for colour 255 and
  // alignment 2. In the last row the surplus braces spoil the whole text: even the colour 65280,
  // which comes before them, is not used.
  const struct {
    std::string Stored;
    int32_t Color;
    int32_t Align;
  } cases[] = {
      {"{\\sp{\\sn fillColor}{\\sv 255}}{\\sp{\\sn alignHR}{\\sv 2}}", 255, 2},
      {"", DefaultShapeProperty(ShapeProp::FillColor), 0},
      // Text that closes the groups early makes no line to copy: a line of the defaults.
      {"{\\sp{\\sn fillColor}{\\sv 65280}}}}}\\par Injected text\\par{", DefaultShapeProperty(ShapeProp::FillColor), 0},
  };
  for (const auto& c : cases) {
    // Set before typing, because the line is made while the Enter key is being handled.
    Options().Internal.HRProps = c.Stored;
    auto doc = Typed("---\r");
    const TPar& par = doc->Par(0);
    ASSERT_EQ(par.Plain().Data()[0], PlainCode::Picture) << c.Stored;
    ASSERT_EQ(doc->ObjectRegistry().Count(), 1) << c.Stored;
    const TDocObjFormatParams& line = doc->ObjectRegistry().Object(0).FormatParams();
    EXPECT_EQ(line.GetProp(ShapeProp::HorizRule), 1) << c.Stored;
    EXPECT_EQ(line.GetProp(ShapeProp::FillColor), c.Color) << c.Stored;
    EXPECT_EQ(line.GetProp(ShapeProp::AlignHR), c.Align) << c.Stored;
    EXPECT_EQ(par.Length(), 2) << c.Stored << ": the line alone";
    // Looks through the whole document, since text that slipped out of the stored properties could
    // land in a paragraph other than the line's.
    for (int32_t p = 0; p < doc->ParCount(); ++p) {
      const TPar& any = doc->Par(p);
      const std::string_view text(reinterpret_cast<const char*>(any.Plain().Data()), size_t(any.Length()));
      EXPECT_EQ(text.find("Injected"), std::string_view::npos) << c.Stored;
    }
  }
}

// Answers Accept and notes what it was shown.
class TAcceptingPrompt final : public IAutoCorrectPrompt {
public:
  int32_t Ask(TDoc&, const std::u16string& description, const std::string&, int32_t) override {
    // Keeps the descriptions in the order of the proposals, so a test can check both their number
    // and their wording.
    Asked.push_back(description);
    return AutoCorrectAnswer::Accept;
  }
  std::vector<std::u16string> Asked;
};

// The words already begin with capitals, so no other rule puts a question of its own: three
// paragraphs give three proposals and three changes. The second paragraph joins the list made for
// the first, which shows that the run works from the top down and sees its own changes.
TEST_F(TAutoCorrectFormatTest, TheDocumentRunMakesListsAndLinesAndNamesTheLanguageRules) {
  auto doc = Doc("{lang1033}1. One\n2. Two\n---\n");
  TAcceptingPrompt prompt;
  const TAutoCorrectRunResult result = AutoCorrectDocument(*doc, prompt);
  EXPECT_EQ(result.Changes, 3);
  ASSERT_NE(doc->ListOfPar(doc->Par(0)), nullptr);
  EXPECT_EQ(doc->ListOfPar(doc->Par(1)), doc->ListOfPar(doc->Par(0)));
  EXPECT_EQ(doc->Par(2).Plain().Data()[0], PlainCode::Picture);
  ASSERT_EQ(prompt.Asked.size(), 3u);
  EXPECT_EQ(prompt.Asked[0], u"Replace manual bulleting or numbering with automatic");
  EXPECT_EQ(prompt.Asked[2], u"Replace hyphens with horizontal line");

  // Grouping is off until this flag is set; without it the French run would have nothing to
  // propose.
  Services.LangOptions(1036)->LangFlags |= 2;
  auto french = Doc("{lang1036}Un 12345\n");
  TAcceptingPrompt frenchPrompt;
  AutoCorrectDocument(*french, frenchPrompt);
  EXPECT_EQ(PlainText(*french, 0), "Un 12{12}345|");
  ASSERT_EQ(frenchPrompt.Asked.size(), 1u);
  EXPECT_EQ(frenchPrompt.Asked[0], u"Separate thousands with spaces");
}

}  // namespace
}  // namespace tessarin::test
