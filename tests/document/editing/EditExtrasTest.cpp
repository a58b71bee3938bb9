/*
 * Checks edits that do more than put in or take out characters: hyperlinks that follow their text,
 * typed section breaks, kept paragraph formats, code page runs, input languages, mouse modes,
 * symbols and the last edit position. The editing functions reach their surroundings through
 * globally set interfaces, so the tests install fakes, steer them through public fields and take
 * them out before they go. Typing takes two steps in a fixed order, UpdateTypingFormat and then
 * InsertText. EditAndCheckUndo leaves the edit in place, so a later Undo takes it back.
 */
#include <memory>

#include <gtest/gtest.h>

#include "EditTestHelpers.h"
#include "document/editing/EditPrimitives.h"
#include "document/model/FieldInstructions.h"
#include "document/model/TOperation.h"
#include "foundation/CodePages.h"
#include "foundation/Errors.h"
#include "foundation/TFontManager.h"
#include "platform/ICodePageConverter.h"
#include "platform/IFontSystem.h"
#include "platform/qt/IconvCodePageConverter.h"
#include "support/TableBuilder.h"

namespace tessarin::test {
namespace {

constexpr int32_t RussianCharset = 204;

// Installs itself for its own lifetime. The destructor clears the global pointer and does not put
// back an earlier source, so two of these must not overlap.
class TFakeInputLanguages final : public IInputLanguages {
public:
  TFakeInputLanguages() { SetInputLanguages(this); }
  ~TFakeInputLanguages() override { SetInputLanguages(nullptr); }
  TFakeInputLanguages(const TFakeInputLanguages&) = delete;
  TFakeInputLanguages& operator=(const TFakeInputLanguages&) = delete;

  int32_t ClipboardLanguage() override { return Clipboard; }
  int32_t UserDefaultLanguage() override { return User; }
  int32_t KeyboardLanguage() override { return Keyboard; }
  int32_t StoredLanguage(TDoc&) override { return Stored; }

  int32_t Clipboard = 0;
  // Has a bit set above the low 16, so the expected 0x0407 shows that only the low word of the
  // user's language counts.
  int32_t User = 0x10407;
  int32_t Keyboard = 1033;
  int32_t Stored = 1040;
};

class TFakeTypingModes final : public ITypingModes {
public:
  TFakeTypingModes() { SetTypingModes(this); }
  ~TFakeTypingModes() override { SetTypingModes(nullptr); }
  TFakeTypingModes(const TFakeTypingModes&) = delete;
  TFakeTypingModes& operator=(const TFakeTypingModes&) = delete;

  int32_t MouseMode() override { return Mode; }
  TCharFormat FormatBrushFormat() override { return Brush; }
  int32_t ModeColor() override { return Color; }

  int32_t Mode = MouseMode::Normal;
  // Starts with its values undefined, so the brush hands on only what a test sets in it.
  TCharFormat Brush = UndefCharFormat();
  int32_t Color = 0x00FFFF;
};

class TEditExtrasTest : public TEditFixture {
protected:
  // The font manager is freed here, while FFontSystem still exists, and only if MakeFonts created
  // it. The converter is cleared for every test, whether or not it set one.
  void TearDown() override {
    if (FFontsMade) FreeFontManager();
    SetCodePageConverter(nullptr);
    TEditFixture::TearDown();
  }

  // A font table with Arial; answers Arial's index.
  int32_t MakeFonts() {
    FFontSystem.Faces = {{"Arial", CharsetAnsi, PitchVector | PitchTrueType | PitchVariable}};
    CreateFontManager(FFontSystem);
    FFontsMade = true;
    return FontManager().GetFontIndex("Arial", CharsetAnsi, false);
  }

  // A hyperlink field "h" whose instruction the test gives.
  std::unique_ptr<TDoc> LinkDoc(const std::string& text, const std::u16string& instruction) {
    auto doc = Doc(text);
    // The field gets its type and instruction after the document has been built, so the field
    // index is marked dirty to take in the change.
    TField& link = Builder.Field("h");
    link.Type = FieldTypeCode::Hyperlink;
    link.Instruction = instruction;
    doc->FieldIndex().MarkDirty();
    return doc;
  }

  TFakeFontSystem FFontSystem;
  bool FFontsMade = false;
};

// The typing format is refreshed for the position first, because InsertText gives the new text
// that format. A test that needs a typing format of its own must call the two steps itself and set
// it in between.
void InsertAt(TDoc& doc, const TDocPos& pos, const TMemory& text, int32_t flags) {
  UpdateTypingFormat(doc, pos, true);
  InsertText(doc, text, pos, flags);
}

TEST_F(TEditExtrasTest, AHyperlinkShowingItsAddressFollowsEditsOfItsText) {
  const struct {
    const char* Name;
    std::u16string Instruction;
    bool Insert;  // else delete one character
    int32_t Offset;
    std::string Url, Bookmark;
    std::u16string Tooltip;
  } cases[] = {
      {"typing into the address", uR"(HYPERLINK "www.ab.org")", true, 10, "www.abx.org", "", u""},
      {"deleting from it", uR"(HYPERLINK "www.ab.org")", false, 10, "www.a.org", "", u""},
      {"a bookmark after #", uR"(HYPERLINK "www.ab.org" \l "top")", true, 10, "www.abx.org", "top", u""},
      {"a tooltip equal to the text follows too", uR"(HYPERLINK "www.ab.org" \o "www.ab.org")", true, 10,
       "www.abx.org", "", u"www.abx.org"},
      {"another tooltip stays", uR"(HYPERLINK "www.ab.org" \o "tip")", true, 10, "www.abx.org", "", u"tip"},
      {"a link with other text keeps its address", uR"(HYPERLINK "www.cd.org")", true, 10, "www.cd.org", "", u""},
  };
  for (const auto& c : cases) {
    const std::string text = c.Bookmark.empty() ? "See {<h}www.ab.org{>h} now\n" : "See {<h}www.ab.org#top{>h} now\n";
    auto doc = LinkDoc(text, c.Instruction);
    EditAndCheckUndo(*doc, [&] {
      if (c.Insert) {
        InsertAt(*doc, TDocPos{0, c.Offset, 0, 0}, Bytes("x"), 0);
      } else {
        DeleteFragments(*doc, nullptr, TDocPos{0, c.Offset - 1, 0, 0}, 0, TDocPos{0, c.Offset, 0, 0});
      }
    }, c.Name);
    const THyperlinkInstruction link = ParseHyperlinkInstruction(Builder.Field("h").Instruction);
    EXPECT_EQ(link.URL, c.Url) << c.Name;
    EXPECT_EQ(link.Bookmark, c.Bookmark) << c.Name;
    EXPECT_EQ(link.Tooltip, c.Tooltip) << c.Name;
    doc->Undo(false);
    EXPECT_EQ(Builder.Field("h").Instruction, c.Instruction) << c.Name << ": undo";
  }
}

TEST_F(TEditExtrasTest, ATypedSectionBreakStartsASectionThatTakesTheHeaders) {
  auto doc = Doc(TStoryTexts{"ab\n", {}, {}, "{<hf}Head{par}{>hf}"});
  TSection& old = doc->Section(0);
  old.Format.SectionBreakKind = 1;
  old.HeaderFooter[0] = &Builder.Field("hf");
  // The length 5 is given because the text holds a zero byte, at which a string made from the bare
  // literal would end. The break is the three bytes 0C 00 02 between "x" and "y".
  EditAndCheckUndo(*doc, [&] { InsertAt(*doc, TDocPos{0, 1, 0, 0}, Bytes(std::string("x\x0C\x00\x02y", 5)), 0); },
                   "section break");
  EXPECT_EQ(StoryText(*doc, Story::Main), (std::vector<std::string>{"ax{3}", "yb|"}));
  ASSERT_EQ(doc->SectionCount(), 2);
  const TSection& first = doc->Section(0);
  // The new section goes in front and the old object stays in use for the text behind the break,
  // so the reference taken before the edit can still be read. The header pointer moves to the new
  // section and is not shared.
  EXPECT_NE(&first, &old);
  EXPECT_EQ(first.Format.SectionBreakKind, 2) << "the third byte is the break kind";
  EXPECT_EQ(first.HeaderFooter[0], &Builder.Field("hf"));
  EXPECT_EQ(old.HeaderFooter[0], nullptr);
  doc->Undo(false);
  EXPECT_EQ(old.HeaderFooter[0], &Builder.Field("hf")) << "undo gives the areas back";

  TTableBuilder tables;
  tables.Row("r0", {1440});
  auto table = tables.Build("[[A{cell}{row r0}]]\n");
  table->SetState(EditState::Hidden, false);
  // The same three bytes as above, now inside a cell: they shrink to one line break, and no
  // section is added.
  Record(*table, [&] { InsertAt(*table, TDocPos{0, 1, 0, 0}, Bytes(std::string("\x0C\x00\x02", 3)), 0); });
  EXPECT_EQ(PlainText(*table, 0), "A{7}{4}") << "in a table a form feed is a line break";
  EXPECT_EQ(table->SectionCount(), 1);
}

TEST_F(TEditExtrasTest, ReplacingParagraphsKeepsTheirFormatsWhenAsked) {
  const struct {
    const char* Name;
    bool Keep;
    std::string Text;
    std::vector<int32_t> Alignments;
  } cases[] = {
      {"kept in order, the last for the caret's paragraph", true, "A\rB\rC", {1, 2, 3}},
      {"more new paragraphs reuse the one before the last", true, "A\rB\rC\rD", {1, 2, 2, 3}},
      {"without the flag", false, "A\rB\rC", {3, 3, 3}},
      {"text without CR", true, "ABC", {3}},
  };
  for (const auto& c : cases) {
    auto doc = Doc("One{b1}\nTwo\nThree\n");
    // Alignments 1, 2 and 3 mark the old paragraphs. The replaced range stops before the last
    // paragraph's mark, so without the flag that mark's format, 3, spreads to all the new
    // paragraphs.
    for (int32_t p = 0; p < 3; ++p) doc->Par(p).Format()[ParValue::Alignment] = p + 1;
    Environment.Calls.clear();
    // Declared after doc, so it is destroyed first, while the state it was given still exists. It
    // lives to the end of the pass, which keeps the flag set through the edit and its undo check.
    std::unique_ptr<TPushedState> keep;
    if (c.Keep) keep = std::make_unique<TPushedState>(doc->State(), PrimitiveState::KeepParFormats);
    EditAndCheckUndo(*doc, [&] { ReplaceRangeText(*doc, TDocPos{0, 0, 0, 0}, TDocPos{2, 5, 0, 0}, 0, Bytes(c.Text)); },
                     c.Name);
    std::vector<int32_t> alignments;
    for (int32_t p = 0; p < int32_t(c.Alignments.size()); ++p) alignments.push_back(doc->Par(p).Format()[ParValue::Alignment]);
    EXPECT_EQ(alignments, c.Alignments) << c.Name;
    // Only a kept format over several paragraphs can bring back the first mark, which {b1} after
    // "One" made bold.
    if (c.Text.find('\r') == std::string::npos || !c.Keep) continue;
    EXPECT_NE(CharFormatAtOffset(doc->Par(0), doc->Par(0).Length() - 1)[CharValue::Bold], 0)
        << c.Name << ": the first paragraph's mark is bold again";
  }
}

TEST_F(TEditExtrasTest, UnicodeTextGoesInAsRunsOfItsCodePagesWithTheFontsForThem) {
  SetCodePageConverter(std::make_unique<TIconvCodePageConverter>());
  const int32_t arial = MakeFonts();
  auto doc = Doc("ab\n");
  EditAndCheckUndo(*doc, [&] {
    // InsertAt would not do here: its own format update would come after the font is set and could
    // replace it. The font has to go in between the two steps.
    UpdateTypingFormat(*doc, TDocPos{0, 1, 0, 0}, true);
    doc->TypingFormats().Typing[CharValue::Font] = arial;
    InsertText(*doc, Utf16(u"\u0414\u0416x\u4E00"), TDocPos{0, 1, 0, 0}, InsertFlag::Utf16);
  }, "runs");
  const int32_t cyrillic = FontManager().GetFontIndexForCharset(FontManager().Font(arial).FaceId, RussianCharset);
  // Without a separate Cyrillic font the font checks below would prove nothing.
  ASSERT_NE(cyrillic, arial);
  const TPar& par = doc->Par(0);
  // One byte each for a, the two Cyrillic letters, x, the placeholder and b, plus the paragraph's
  // mark, makes 7. The letters are stored as their Windows-1251 bytes.
  ASSERT_EQ(par.Length(), 7);
  EXPECT_EQ(par.Plain().Data()[1], 0xC4);
  EXPECT_EQ(par.Plain().Data()[2], 0xC6);
  EXPECT_EQ(par.Plain().Data()[3], 'x');
  EXPECT_EQ(par.Plain().Data()[4], PlainCode::UnicodeChar) << "a character of no code page";
  EXPECT_EQ(CharFormatAtOffset(par, 1)[CharValue::Font], cyrillic);
  EXPECT_EQ(CharFormatAtOffset(par, 2)[CharValue::Font], cyrillic);
  EXPECT_EQ(CharFormatAtOffset(par, 3)[CharValue::Font], arial) << "back to the Western set";
}

TEST_F(TEditExtrasTest, TheInputLanguageComesFromTheStateFlagsInOrder) {
  const int32_t arial = MakeFonts();
  TFakeInputLanguages sources;
  // A zero Clipboard or DocDefault means there is none, and the next source is asked. A keyboard
  // of the same code page does not displace the current language: 1036 stays with keyboard 1033
  // but gives way to 1049. A document default wins over both.
  const struct {
    const char* Name;
    std::vector<uint8_t> Flags;
    int32_t Current, Keyboard, Clipboard, DocDefault;
    int32_t Language;
  } cases[] = {
      {"the current format's language", {}, 1036, 1033, 0, 0, 1036},
      {"mixed: the keyboard's", {}, UndefValue, 1031, 0, 0, 1031},
      {"a keyboard of another code page wins", {}, 1036, 1049, 0, 0, 1049},
      {"flag 36: the keyboard's", {InputLanguageState::KeyboardLanguage}, 1036, 1031, 0, 0, 1031},
      {"flag 46: the user's", {InputLanguageState::UserLanguage}, 1036, 1033, 0, 0, 0x0407},
      {"flag 47: the stored one", {InputLanguageState::StoredLanguage}, 1036, 1033, 0, 0, 1040},
      {"pasting: the clipboard's", {InputLanguageState::Pasting}, 1036, 1033, 1053, 0, 1053},
      {"pasting without a clipboard locale", {InputLanguageState::Pasting}, 1036, 1033, 0, 0, 1036},
      {"the document's default language rules", {}, 1036, 1033, 0, 2057, 2057},
  };
  for (const auto& c : cases) {
    // Each case gets a new document, so state flags set for one don't reach the next.
    auto doc = Doc("ab\n");
    doc->SetDefaultLanguage(c.DocDefault);
    doc->CurCharFormat()[CharValue::Language] = c.Current;
    sources.Keyboard = c.Keyboard;
    sources.Clipboard = c.Clipboard;
    for (const uint8_t flag : c.Flags) doc->SetState(flag, true);
    bool found = false;
    const TInputLanguage input = GetInputLanguage(*doc, arial, found);
    EXPECT_TRUE(found) << c.Name;
    EXPECT_EQ(input.Language, c.Language) << c.Name;
  }
  auto doc = Doc("ab\n");
  // A default language would win over the keyboard, so it is cleared to let 1049 decide the font.
  doc->SetDefaultLanguage(0);
  sources.Keyboard = 1049;
  bool found = false;
  const TInputLanguage russian = GetInputLanguage(*doc, arial, found);
  EXPECT_EQ(russian.Font, FontManager().GetFontIndexForCharset(FontManager().Font(arial).FaceId, RussianCharset));
  doc->SetState(InputLanguageState::NoInputLanguage, true);
  // found is still true from the call before, so this also shows that the function resets it.
  GetInputLanguage(*doc, arial, found);
  EXPECT_FALSE(found) << "flag 48 leaves the language alone";

  SetInputLanguages(nullptr);
  // The flag is taken off again so that the missing source alone accounts for the exception.
  doc->SetState(InputLanguageState::NoInputLanguage, false);
  EXPECT_THROW(GetInputLanguage(*doc, arial, found), TNotAvailable);
  SetInputLanguages(&sources);
}

TEST_F(TEditExtrasTest, TheCurrentLanguageOfAMixedSelectionIsThatOfItsFirstCharacter) {
  auto doc = Doc("a{lang1036}b{lang1031}c\n");
  doc->CurCharFormat()[CharValue::Language] = 1040;
  EXPECT_EQ(GetCurrentLanguage(*doc), 1040);
  // Covers "b" in 1036 and "c" in 1031. Selecting them replaces the 1040 set by hand with the
  // undefined value, and the answer then comes from "b".
  SetSelection(*doc, 0, 1, 0, 3, 0);
  ASSERT_EQ(doc->CurCharFormat()[CharValue::Language], UndefValue);
  EXPECT_EQ(GetCurrentLanguage(*doc), 1036);
}

TEST_F(TEditExtrasTest, MouseModesChangeWhatTypedTextLooksLike) {
  const int32_t arial = MakeFonts();
  TFakeInputLanguages sources;
  TFakeTypingModes modes;
  auto doc = Doc("ab\n");
  doc->SetDefaultLanguage(0);
  doc->Caret() = TDocPos{0, 1, 0, 0};
  UpdateCurrentFormat(*doc);

  modes.Mode = MouseMode::Highlight;
  UpdateTypingFormat(*doc, doc->Caret(), false);
  EXPECT_EQ(doc->TypingFormats().Typing[CharValue::Highlight], modes.Color);

  modes.Mode = MouseMode::FontColor;
  UpdateTypingFormat(*doc, doc->Caret(), true);
  EXPECT_EQ(doc->TypingFormats().Typing[CharValue::FontColor], modes.Color) << "also when forced";

  modes.Mode = MouseMode::FormatBrush;
  modes.Brush[CharValue::Bold] = 1;
  modes.Brush[CharValue::Font] = arial;
  // The brush asks for Arial, but this keyboard needs the Cyrillic font. The font expected below
  // therefore shows that the input language is applied after the brush.
  sources.Keyboard = 1049;
  UpdateTypingFormat(*doc, doc->Caret(), false);
  const TCharFormat& typing = doc->TypingFormats().Typing;
  EXPECT_EQ(typing[CharValue::Bold], 1);
  EXPECT_EQ(typing[CharValue::Italic], DefCharFormat()[CharValue::Italic]) << "values the brush lacks stay";
  EXPECT_EQ(typing[CharValue::Language], 1049) << "the input language runs again";
  EXPECT_NE(typing[CharValue::Font], arial);

  modes.Mode = MouseMode::Normal;
  // The brush still holds bold; going back to the normal mode is enough to drop it from the typing
  // format.
  UpdateTypingFormat(*doc, doc->Caret(), false);
  EXPECT_EQ(doc->TypingFormats().Typing[CharValue::Bold], 0);
}

// Notes the symbol flag during the call, because InsertSymbol has cleared it again by the time it
// returns. Unlike the fakes above it does not install itself.
class TFakePasteBody final : public IPasteBody {
public:
  void PasteFragment(TDoc& doc, const TPasteData& data) override {
    Data = data;
    SymbolFlag = doc.HasState(PrimitiveState::InsertingSymbol);
  }
  TPasteData Data;
  bool SymbolFlag = false;
};

TEST_F(TEditExtrasTest, ASymbolGoesInAsAPasteOfKindFour) {
  auto doc = Doc("ab\n");
  // With no paste body set the call throws, and the flag must be off afterwards too, or later
  // edits would count as symbol insertions.
  EXPECT_THROW(InsertSymbol(*doc, u"\u00A9", "Symbol", 1), TNotAvailable);
  EXPECT_FALSE(doc->HasState(PrimitiveState::InsertingSymbol));
  TFakePasteBody body;
  SetPasteBody(&body);
  InsertSymbol(*doc, u"\u00A9", "Symbol", 1);
  // The body is a local object, so the global pointer is cleared before the checks.
  SetPasteBody(nullptr);
  EXPECT_EQ(body.Data.Kind, PasteKind::Symbol);
  EXPECT_EQ(body.Data.Command, 3360);
  EXPECT_EQ(body.Data.Text, u"\u00A9");
  EXPECT_EQ(body.Data.FontName, "Symbol");
  EXPECT_EQ(body.Data.KindByte, 1);
  EXPECT_EQ(body.Data.Value, 0);
  EXPECT_TRUE(body.SymbolFlag);
  EXPECT_FALSE(doc->HasState(PrimitiveState::InsertingSymbol));
}

// A place without a document counts as none, which is how ForgetPlace makes the next lookup fail.
class TFakeEditPlaces final : public IEditPlaces {
public:
  bool RememberedPlace(TEditPlace& place) override {
    if (!Place.Doc) return false;
    place = Place;
    return true;
  }
  void ForgetPlace() override { Place = TEditPlace{}; }
  void ActivateDoc(TDoc&) override { ++Activations; }
  TEditPlace Place;
  int32_t Activations = 0;
};

TEST_F(TEditExtrasTest, TheLastEditPositionIsTheRememberedPlaceOrTheNewestOperation) {
  auto doc = Doc("abcdef\nxyz\n");
  Layout.Calls.clear();
  GoToLastEditPosition(*doc);
  EXPECT_EQ(Layout.CallsOf("SetCaretPos"), (std::vector<std::string>{"SetCaretPos 0:0 5"})) << "no operation yet";

  doc->Caret() = TDocPos{0, 2, 0, 0};
  Record(*doc, [&] { InsertAt(*doc, doc->Caret(), Bytes("QQ"), 0); });
  // The caret is moved away first, so a call that does nothing can't pass. "QQ" typed at 2 ends at
  // 4, the expected position.
  doc->Caret() = TDocPos{1, 1, 0, 0};
  Layout.Calls.clear();
  GoToLastEditPosition(*doc);
  EXPECT_TRUE(SamePos(doc->Caret(), TDocPos{0, 4, 0, 0})) << "behind the newest change";
  doc->Undo(false);
  doc->Caret() = TDocPos{1, 1, 0, 0};
  GoToLastEditPosition(*doc);
  EXPECT_TRUE(SamePos(doc->Caret(), TDocPos{0, 2, 0, 0})) << "everything undone: before the first";

  TFakeEditPlaces places;
  SetEditPlaces(&places);
  places.Place.Doc = doc.get();
  // The operations alone would lead to 0:2, so arriving at 1:2 with the stored selection shows
  // that a remembered place comes first.
  places.Place.Caret = TDocPos{1, 2, 0, 0};
  MakeDocRange(1, 0, 1, 2, places.Place.Selection);
  GoToLastEditPosition(*doc);
  SetEditPlaces(nullptr);
  EXPECT_EQ(places.Activations, 1);
  EXPECT_TRUE(SamePos(doc->Caret(), TDocPos{1, 2, 0, 0}));
  EXPECT_TRUE(SamePos(doc->Selection().GetRange(0).Finish, TDocPos{1, 2, 0, 0}));
  EXPECT_EQ(places.Place.Doc, nullptr) << "the place is used once";
}

}  // namespace
}  // namespace tessarin::test
