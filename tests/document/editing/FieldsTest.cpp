/*
 * Tests editing of document fields (hyperlinks, bookmarks, locks, tables of contents, page
 * references) and the history of followed links. A typical test builds a document from tagged
 * text, gives the tagged fields their type and instruction, marks the field index dirty, selects
 * text or sets the caret, and runs an operation through the dispatcher. The shared helper then
 * compares text pictures of the document before the operation, after it, after undo and after
 * redo. Later tests follow links instead, and read the caret, the current bookmark, the history
 * and the recorded calls.
 */
#include "document/editing/Fields.h"

#include <gtest/gtest.h>

#include "EditTestHelpers.h"
#include "document/editing/Bookmarks.h"
#include "document/editing/LinkHistory.h"
#include "document/layout/TextOfRanges.h"
#include "document/model/FieldInstructions.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "document/model/TTextSubOperations.h"
#include "foundation/Errors.h"
#include "foundation/TOptions.h"

namespace tessarin::test {
namespace {

// 0xFF0000, the same number that the tags write as {col16711680}, so text tagged that way already
// has the link colour.
constexpr int32_t Blue = 16711680;

// Stands in for the desktop while links are followed: calls are written down in order as text, so
// a test can compare the whole sequence at once. Create it before the first followed link and keep
// only one alive, since the destructor clears the registration whichever object holds it.
class TRecordingLinkTargets final : public ILinkTargets {
public:
  TRecordingLinkTargets() { SetLinkTargets(this); }
  ~TRecordingLinkTargets() override { SetLinkTargets(nullptr); }
  // What is registered is the address of this very object; a copy would put its own address there
  // and clear it again when destroyed.
  TRecordingLinkTargets(const TRecordingLinkTargets&) = delete;
  TRecordingLinkTargets& operator=(const TRecordingLinkTargets&) = delete;

  void OpenHyperlink(const std::string& address, const std::filesystem::path& baseFolder) override {
    // An empty base folder leaves the line ending in "in " with a trailing space, which the
    // expected strings for web addresses rely on.
    Calls.push_back("open " + address + " in " + baseFolder.string());
  }
  TDoc* ActivateOpenDoc(const std::string& file, const std::filesystem::path&) override {
    // The folder is left out of the record, so a test can't tell from it which folder was passed.
    Calls.push_back("activate " + file);
    return OpenDoc;
  }

  std::vector<std::string> Calls;
  // The answer to ActivateOpenDoc. While it is null, the caller gets no document to go on with,
  // and only the request is recorded.
  TDoc* OpenDoc = nullptr;
};

// Adds to the edit fixture the operation bodies that the dispatcher needs for fields and typing,
// plus helpers that write fields as text. Fields come from the builder by their tag name, so a
// test must build its document before it asks for one.
class TFieldsTest : public TEditFixture {
protected:
  void SetUp() override {
    TEditFixture::SetUp();
    RegisterTypingBodies();
    RegisterFieldBodies();
  }
  void TearDown() override {
    // Registration goes by operation type and not by document, so it would outlast this fixture.
    // Setting each type back to null leaves the dispatcher without these bodies for tests that run
    // later in the same process. The typing types are listed too because SetUp registers both
    // groups.
    for (uint8_t type : {otSetFieldCode, otRemoveHyperlink, otDeactivateHyperlinks, otInsertHyperlink,
                         otShowHyperlinkAddresses, otRemoveTocFields, otInsertEmptyField, otInsertField,
                         otRemoveFields, otLockUnlockSelection, otTypeText, otTypeFragment, otDeleteFragments,
                         otReplaceRange, otInsertSymbol, otUpdateFields})
      RegisterOperationBody(type, nullptr);
    TEditFixture::TearDown();
  }

  // The streams and, for every field in the document, its kind, range and instruction.
  std::vector<std::string> Picture(TDoc& doc) {
    std::vector<std::string> lines = Snapshot(Builder.Pars(), doc);
    for (const std::string& field : FieldsText(doc)) lines.push_back(field);
    return lines;
  }

  // Gives one line per field in the order of the index, as class/type, range and instruction. A
  // link over the first four characters reads "0/88 0,0-0,4 HYPERLINK ...". An empty instruction
  // still leaves the space behind the range, as in "6/0 0,0-0,3 ".
  std::vector<std::string> FieldsText(TDoc& doc) {
    std::vector<std::string> lines;
    for (TField* field : doc.FieldIndex().FieldList()) {
      TDocRange range;
      doc.FieldIndex().GetFieldRange(*field, range);
      std::string code;
      // Narrowing keeps only the low byte of a character, which is exact for ASCII instructions.
      // With Cyrillic ones the line is unreadable but still the same for the same instruction, so
      // comparing before and after works; don't write expected strings for them.
      for (char16_t c : field->Instruction) code += char(c);
      lines.push_back(std::to_string(field->Class) + "/" + std::to_string(field->Type) + " " +
                      RangesTextOf(range) + " " + code);
    }
    return lines;
  }

  static std::string RangesTextOf(const TDocRange& range) {
    return std::to_string(range.Start.Par) + "," + std::to_string(range.Start.Offset) + "-" +
           std::to_string(range.Finish.Par) + "," + std::to_string(range.Finish.Offset);
  }

  // Runs the action through the dispatcher: one undo step gives the streams and fields back,
  // redo the changed ones.
  void PerformAndCheckUndo(TDoc& doc, uint8_t type, const TOperationParams& params, const std::string& name) {
    const std::vector<std::string> before = Picture(doc);
    const int32_t undoBefore = doc.UndoIndex();
    doc.PerformOperation(type, params);
    const std::vector<std::string> after = Picture(doc);
    // An operation that changes nothing must leave the undo index alone too. This branch also
    // serves tests of refused operations, so a caller that expects a change has to check the
    // result itself.
    if (before == after) {
      EXPECT_EQ(doc.UndoIndex(), undoBefore) << name << ": nothing changed, nothing recorded";
      return;
    }
    // A failed ASSERT leaves only this helper, not the test that called it, so later checks in the
    // test still run on whatever state is left.
    ASSERT_EQ(doc.UndoIndex(), undoBefore + 1) << name << ": one undo step";
    // Undo and redo may move the caret. It is put back at the end so that the test sees the caret
    // as the operation left it, with the document in its redone state.
    const TDocPos caret = doc.Caret();
    doc.Undo(false);
    EXPECT_EQ(Picture(doc), before) << name << ": undo";
    doc.Redo();
    EXPECT_EQ(Picture(doc), after) << name << ": redo";
    doc.Caret() = caret;
  }

  // Needs at least one range, since the caret is taken from the end of the first. A test that
  // wants the caret elsewhere must set it after this call.
  void Select(TDoc& doc, std::initializer_list<TDocRange> ranges) {
    doc.Selection().SetCount(int32_t(ranges.size()));
    int32_t i = 0;
    for (const TDocRange& range : ranges) doc.Selection().GetRange(i++) = range;
    doc.Caret() = doc.Selection().GetRange(0).Finish;
  }

  // Arguments are start paragraph, start offset, finish paragraph, finish offset: R(0, 4, 0, 7)
  // covers the three characters at offsets 4 to 6 of the first paragraph.
  static TDocRange R(int32_t sp, int32_t so, int32_t fp, int32_t fo) {
    TDocRange range;
    MakeDocRange(sp, so, fp, fo, range);
    return range;
  }

  // Changes the field in place and leaves its class and its marks alone. The field index isn't
  // told, so call MarkDirty once the fields of a new document are set up.
  TField& Hyperlink(const std::string& name, const std::u16string& code) {
    TField& field = Builder.Field(name);
    field.Type = FieldTypeCode::Hyperlink;
    field.Instruction = code;
    return field;
  }

  // For a bookmark the instruction holds its name, which is what the \l part of a link is matched
  // against.
  TField& Bookmark(const std::string& name, const std::u16string& text) {
    TField& field = Builder.Field(name);
    field.Class = FieldClass::Bookmark;
    field.Instruction = text;
    return field;
  }
};

// Both ranges are given in offsets of the old text. The first replacement makes the text one
// character longer (three become four), so the second link starts at 9 and not at 8.
TEST_F(TFieldsTest, HyperlinkWithDisplayTextReplacesEveryRangeEachInItsOwnLink) {
  auto doc = Doc("one two three\n");
  Select(*doc, {R(0, 0, 0, 3), R(0, 8, 0, 13)});
  // Operation parameters are passed as pointers, so the strings have to be variables that live
  // until the call returns.
  std::u16string code = u"HYPERLINK \"http://example.org\"";
  std::u16string text = u"link";
  PerformAndCheckUndo(*doc, otInsertHyperlink, {&code, &text}, "insert");
  EXPECT_EQ(PlainText(*doc, 0), "link two link|");
  EXPECT_EQ(FieldsText(*doc), (std::vector<std::string>{"0/88 0,0-0,4 HYPERLINK \"http://example.org\"",
                                                        "0/88 0,9-0,13 HYPERLINK \"http://example.org\""}));
  // The first and last character of each link, to catch a look that stops short of an edge.
  for (int32_t offset : {0, 3, 9, 12}) {
    const TCharFormat format = CharFormatAtOffset(doc->Par(0), offset);
    EXPECT_EQ(format[CharValue::Underline], 1) << offset;
    EXPECT_EQ(format[CharValue::FontColor], Blue) << offset;
  }
  EXPECT_EQ(doc->UndoList().Operation(doc->UndoIndex()).Kind, okFormatHyperlinks);
}

// A null second parameter means no display text. Only underline and colour may differ from the
// format read beforehand at offset 5, inside "two"; offset 8 is the first character behind the
// link and its space, and must stay plain.
TEST_F(TFieldsTest, HyperlinkWithoutDisplayTextKeepsTheTextAndOnlyAddsTheLinkLook) {
  auto doc = Doc("one {sz30}two{sz24} three\n");
  const TCharFormat before = CharFormatAtOffset(doc->Par(0), 5);
  Select(*doc, {R(0, 4, 0, 7)});
  std::u16string code = u"HYPERLINK \"http://example.org\"";
  PerformAndCheckUndo(*doc, otInsertHyperlink, {&code, nullptr}, "insert");
  EXPECT_EQ(PlainText(*doc, 0), "one two three|");
  EXPECT_EQ(FieldsText(*doc), (std::vector<std::string>{"0/88 0,4-0,7 HYPERLINK \"http://example.org\""}));
  TCharFormat expected = before;
  expected[CharValue::Underline] = 1;
  expected[CharValue::FontColor] = Blue;
  EXPECT_EQ(CharFormatAtOffset(doc->Par(0), 5), expected) << "the size and font stay";
  EXPECT_EQ(CharFormatAtOffset(doc->Par(0), 8)[CharValue::Underline], 0);
}

TEST_F(TFieldsTest, HyperlinkOverAnExistingOneReplacesIt) {
  auto doc = Doc("a {<h}link{>h} b\n");
  Hyperlink("h", u"HYPERLINK \"http://old.org\"");
  doc->FieldIndex().MarkDirty();
  Select(*doc, {R(0, 2, 0, 6)});
  std::u16string code = u"HYPERLINK \"http://new.org\"";
  PerformAndCheckUndo(*doc, otInsertHyperlink, {&code, nullptr}, "replace");
  // A single line proves that the old field is gone and that the new one isn't nested in it or
  // around it.
  EXPECT_EQ(FieldsText(*doc), (std::vector<std::string>{"0/88 0,2-0,6 HYPERLINK \"http://new.org\""}));
}

// Removing a link has to undo its look without knowing what the text looked like before, so the
// look is borrowed from the neighbourhood. Each case gives the neighbours values that differ from
// the link's own 1 and 16711680, so the source of the result can be told.
TEST_F(TFieldsTest, DeactivatedLinkTakesTheLookAroundIt) {
  const struct {
    const char* text;
    int32_t probe;  // an offset inside the link after deactivation
    int32_t underline, colour;
  } cases[] = {
      // In the middle of a paragraph: the character before the link.
      {"{ul4}{col255}ab{<h}{ul1}{col16711680}cd{>h}{ul0}{col0}ef\n", 3, 4, 255},
      // At the start of a paragraph: the character behind it.
      {"{<h}{ul1}{col16711680}cd{>h}{ul3}{col65280}ef\n", 0, 3, 65280},
      // The whole paragraph: its style (Normal: no underline, automatic colour).
      {"{<h}{ul1}{col16711680}abcd{>h}\n", 2, 0, AutoColor},
  };
  for (const auto& c : cases) {
    auto doc = Doc(c.text);
    Hyperlink("h", u"HYPERLINK \"http://x.org\"");
  doc->FieldIndex().MarkDirty();
    // The operation gets no parameters and finds the link by the caret, which therefore has to lie
    // in it.
    doc->Caret() = TDocPos{0, c.probe, 0, 0};
    PerformAndCheckUndo(*doc, otRemoveHyperlink, {}, c.text);
    EXPECT_TRUE(FieldsText(*doc).empty()) << c.text;
    const TCharFormat format = CharFormatAtOffset(doc->Par(0), c.probe);
    EXPECT_EQ(format[CharValue::Underline], c.underline) << c.text;
    EXPECT_EQ(format[CharValue::FontColor], c.colour) << c.text;
  }
}

TEST_F(TFieldsTest, DeactivatingAllLinksOfTheSelectionKeepsTheSelection) {
  auto doc = Doc("{<a}one{>a} and {<b}two{>b}\n");
  Hyperlink("a", u"HYPERLINK \"http://a.org\"");
  Hyperlink("b", u"HYPERLINK \"http://b.org\"");
  doc->FieldIndex().MarkDirty();
  // The range runs from the start of the first link to the end of the second: "one and two" has
  // eleven characters. No text is removed, so the same offsets must hold afterwards.
  Select(*doc, {R(0, 0, 0, 11)});
  PerformAndCheckUndo(*doc, otDeactivateHyperlinks, {}, "deactivate");
  EXPECT_TRUE(FieldsText(*doc).empty());
  EXPECT_EQ(RangesText(doc->Selection()), "0,0-0,11");
  EXPECT_EQ(doc->UndoList().Operation(doc->UndoIndex()).Kind, okDeactivateHyperlinks);
}

// The placeholder is one character long, so the field covers 1 to 2 behind the "x". Keyword and
// arguments are joined by a space, and with empty arguments no space is left at the end of the
// instruction.
TEST_F(TFieldsTest, InsertedFieldTypesItsPlaceholderAndCarriesTheKeyword) {
  const struct {
    uint8_t type;
    std::string arguments;
    std::string text, code;
  } cases[] = {
      {FieldTypeCode::NumWords, "", "xa|", "NUMWORDS"},
      {FieldTypeCode::Page, "\\* MERGEFORMAT", "x?|", "PAGE \\* MERGEFORMAT"},
  };
  for (const auto& c : cases) {
    auto doc = Doc("x\n");
    doc->Caret() = TDocPos{0, 1, 0, 0};
    // InsertField is called directly here; the next test shows that going through the dispatcher
    // has a further condition.
    EditAndCheckUndo(*doc, [&] { InsertField(*doc, c.type, c.arguments); }, c.code);
    EXPECT_EQ(PlainText(*doc, 0), c.text);
    EXPECT_EQ(FieldsText(*doc), (std::vector<std::string>{"0/" + std::to_string(c.type) + " 0,1-0,2 " + c.code}));
  }
}

// The dispatched insertion throws instead of leaving a field without its result. The throw must
// not leave a half-made edit, so both the picture and the undo list are checked.
TEST_F(TFieldsTest, InsertingAFieldIsRefusedUntouchedWithoutTheFieldUpdate) {
  auto doc = Doc("x\n");
  const auto before = Picture(*doc);
  uint8_t type = FieldTypeCode::Page;
  EXPECT_THROW(doc->PerformOperation(otInsertField, {&type, nullptr}), TNotAvailable);
  EXPECT_EQ(Picture(*doc), before);
  EXPECT_FALSE(doc->CanUndo());
}

// At offset 2 the start mark of "o" already stands in front of "c". The new marks go behind it,
// which makes "o" the parent although no text lies between the two starts.
TEST_F(TFieldsTest, EmptyFieldGoesInsideTheFieldsAtTheCaret) {
  auto doc = Doc("ab{<o}cd{>o}\n");
  doc->Caret() = TDocPos{0, 2, 0, 0};
  auto field = std::make_unique<TField>();
  field->Class = FieldClass::Bookmark;
  field->Instruction = u"mark";
  TField* raw = field.get();
  // The parameter is the address of the unique_ptr, so the operation can move the field out and
  // leave it null.
  PerformAndCheckUndo(*doc, otInsertEmptyField, {&field}, "empty");
  EXPECT_EQ(field, nullptr) << "the document took it over";
  EXPECT_EQ(PlainText(*doc, 0), "abcd|");
  doc->FieldIndex().Refresh();
  TDocRange range;
  // The raw pointer is looked up after the helper has undone and redone the insertion, so redo has
  // to bring back the same object and not a copy.
  ASSERT_TRUE(doc->FieldIndex().GetFieldRange(*raw, range));
  EXPECT_EQ(RangesTextOf(range), "0,2-0,2");
  EXPECT_EQ(raw->Parent, &Builder.Field("o")) << "behind the start mark already there, so inside its field";
}

// The two operations run on one document. The helper leaves the new code in force, so the extra
// undo shows the old instruction on the same field object, and the redo restores the state the
// removal starts from.
TEST_F(TFieldsTest, CodeChangesAndRemovalsAreUndoneExactly) {
  auto doc = Doc("a{<f}b{>f}c {<g}d{>g}\n");
  Builder.Field("f").Type = FieldTypeCode::Page;
  Builder.Field("f").Instruction = u"PAGE";
  Builder.Field("g").Type = FieldTypeCode::Page;
  doc->FieldIndex().MarkDirty();
  std::u16string code = u"PAGE \\* roman";
  PerformAndCheckUndo(*doc, otSetFieldCode, {&Builder.Field("f"), &code}, "code");
  EXPECT_EQ(Builder.Field("f").Instruction, code);
  doc->Undo(false);
  EXPECT_EQ(Builder.Field("f").Instruction, u"PAGE");
  doc->Redo();

  std::vector<TField*> both{&Builder.Field("f"), &Builder.Field("g")};
  PerformAndCheckUndo(*doc, otRemoveFields, {&both}, "remove");
  EXPECT_TRUE(FieldsText(*doc).empty());
  EXPECT_EQ(PlainText(*doc, 0), "abc d|") << "the text between the marks stays";
}

// The table spans paragraphs 0 and 1. Its link and both page references go with it, while the
// bookmark inside it and the link behind it in paragraph 2 stay. Their unchanged paragraph numbers
// also show that the lines of the table are kept.
TEST_F(TFieldsTest, RemovingATableOfContentsTakesItsLinksAndPageReferencesOnly) {
  auto doc = Doc("{<toc}{<h1}One{>h1} {<p1}3{>p1}\n{<bm}Two{>bm} {<p2}4{>p2}{>toc}\n{<h2}after{>h2}\n");
  Builder.Field("toc").Type = FieldTypeCode::Toc;
  Hyperlink("h1", u"HYPERLINK \\l \"_Toc1\"");
  Hyperlink("h2", u"HYPERLINK \\l \"_Toc2\"");
  Builder.Field("p1").Type = FieldTypeCode::PageRef;
  Builder.Field("p2").Type = FieldTypeCode::PageRef;
  Bookmark("bm", u"keep");
  doc->FieldIndex().MarkDirty();
  EditAndCheckUndo(*doc, [&] { RemoveFieldAndLinks(*doc, Builder.Field("toc")); }, "toc");
  EXPECT_EQ(FieldsText(*doc), (std::vector<std::string>{"1/0 1,0-1,3 keep", "0/88 2,0-2,5 HYPERLINK \\l \"_Toc2\""}));
}

// A null parameter locks the selection, a list of fields unlocks those fields. The first range is
// locked already, so just one new lock appears, over "three" at 8 to 13.
TEST_F(TFieldsTest, LockingSkipsRangesLockedAlreadyAndUnlockingRemovesTheLocks) {
  auto doc = Doc("{<l}one{>l} two three\n");
  Builder.Field("l").Class = FieldClass::LockedRange;
  doc->FieldIndex().MarkDirty();
  Select(*doc, {R(0, 0, 0, 3), R(0, 8, 0, 13)});
  // Select has put the caret at 3. The paragraph has thirteen characters and its mark, so 20 is
  // surely outside both ranges.
  doc->Caret() = TDocPos{0, 20, 0, 0};
  PerformAndCheckUndo(*doc, otLockUnlockSelection, {nullptr}, "lock");
  EXPECT_EQ(FieldsText(*doc), (std::vector<std::string>{"6/0 0,0-0,3 ", "6/0 0,8-0,13 "}));
  EXPECT_EQ(doc->Caret().Offset, 0) << "a caret outside the selection goes to its start";
  EXPECT_EQ(doc->UndoList().Operation(doc->UndoIndex()).Kind, okLockSelection);

  // The list is copied, so it stays as it is while the operation takes the locks out of the
  // document.
  std::vector<TField*> locks = doc->FieldIndex().LockFields();
  PerformAndCheckUndo(*doc, otLockUnlockSelection, {&locks}, "unlock");
  EXPECT_TRUE(FieldsText(*doc).empty());
}

TEST_F(TFieldsTest, ShowingAddressesReplacesTheTextInsideTheLinkAndRefusesANoteEnd) {
  TStoryTexts stories{"Go {<a}there{>a} or {<b}here{>b}.{<r}{note}{>r}\n", "{<t}{note} {<c}see{>c}\n{>t}", "", ""};
  auto doc = Doc(stories);
  Builder.Field("r").Class = FieldClass::NoteReference;
  Builder.Field("t").Class = FieldClass::NoteText;
  // Reference and note text have to point at each other; the tags only place the marks, so both
  // directions are set by hand.
  Builder.Field("r").NoteText = &Builder.Field("t");
  Builder.Field("t").NoteRef = &Builder.Field("r");
  Hyperlink("a", u"HYPERLINK \"http://a.org\" \\l \"top\"");
  Hyperlink("b", u"HYPERLINK \"http://b.org\"");
  Hyperlink("c", u"HYPERLINK \"http://c.org\"");
  doc->FieldIndex().MarkDirty();
  // The selection ends at 15, inside "here" (12 to 16), yet that link is replaced as a whole. The
  // link in the note is not selected and keeps its text.
  Select(*doc, {R(0, 0, 0, 15)});
  PerformAndCheckUndo(*doc, otShowHyperlinkAddresses, {}, "addresses");
  EXPECT_EQ(PlainText(*doc, 0), "Go http://a.org#top or http://b.org.{17}|");
  EXPECT_EQ(FieldsText(*doc)[0], "0/88 0,3-0,19 HYPERLINK \"http://a.org\" \\l \"top\"");

  // The note's link takes in the note's last paragraph mark.
  auto noteDoc = Doc(TStoryTexts{"x\n", "{<n}{<c}see\n{>c}{>n}", "", ""});
  Builder.Field("n").Class = FieldClass::NoteText;
  Hyperlink("c", u"HYPERLINK \"http://c.org\"");
  noteDoc->FieldIndex().MarkDirty();
  // Paragraph 1 is the note's, as the main story has just paragraph 0. Offset 4 lies behind the
  // paragraph mark of "see".
  Select(*noteDoc, {R(1, 0, 1, 4)});
  Services.Calls.clear();
  // Replacing the link's text would take the last paragraph mark of the note with it, so the
  // operation shows a message and changes nothing. The helper then checks that no undo step was
  // recorded.
  PerformAndCheckUndo(*noteDoc, otShowHyperlinkAddresses, {}, "note end");
  EXPECT_EQ(PlainText(*noteDoc, 1), "see|");
  EXPECT_EQ(Services.Calls, (std::vector<std::string>{std::string("ShowInformation ") + AddressInNoteEndText}));
}

// Text that already reads like the address is the difficult part. The question marks match it in
// length (six, then five), and would pass for the address if it were compared after a loss of
// characters.
TEST_F(TFieldsTest, ShowingAddressesKeepsCharactersBeyondTheCodePage) {
  TFallbackFonts fonts({{"Arial", u""}});
  const std::u16string address = u"http://ru.example/\u041C\u043E\u0441\u043A\u0432\u0430#\u0447\u0430\u0441\u0442\u044C";
  const std::string addressTags =
      "http://ru.example/{u+041C}{u+043E}{u+0441}{u+043A}{u+0432}{u+0430}#{u+0447}{u+0430}{u+0441}{u+0442}{u+044C}";
  struct Case {
    const char* name;
    std::string linkText;
  };
  const Case cases[] = {
      {"other text", "there"},
      {"the address already shown", addressTags},
      {"the address in question marks", "http://ru.example/??????#?????"},
  };
  for (const Case& c : cases) {
    auto doc = Doc("Go {<a}" + c.linkText + "{>a}.\n");
    Hyperlink("a", u"HYPERLINK \"http://ru.example/\u041C\u043E\u0441\u043A\u0432\u0430\" \\l "
                   u"\"\u0447\u0430\u0441\u0442\u044C\"");
    doc->FieldIndex().MarkDirty();
    // Just the first character of the link, at offset 3, is selected; that is enough for the whole
    // link to be handled.
    Select(*doc, {R(0, 0, 0, 4)});
    // In the case where the address is already shown, the document may stay as it is; the helper
    // accepts that as long as nothing is recorded.
    PerformAndCheckUndo(*doc, otShowHyperlinkAddresses, {}, c.name);
    TDocRange range;
    ASSERT_TRUE(doc->FieldIndex().GetFieldRange(Builder.Field("a"), range)) << c.name;
    EXPECT_TRUE(GetRangeTextW(*doc, range, 0) == address) << c.name;
  }
}

// The name "here" finds the bookmark "Here", so case doesn't count. The web link names the missing
// "gone" too, but with an address in front the name belongs to another document and isn't looked
// up here. That leaves "bad", at 2 to 3.
TEST_F(TFieldsTest, BrokenBookmarkLinksAreSelectedWhenTheUserAgrees) {
  auto doc = Doc("{<ok}a{>ok} {<bad}b{>bad} {<web}c{>web} {<bm}d{>bm}\n");
  Hyperlink("ok", u"HYPERLINK \\l \"here\"");
  Hyperlink("bad", u"HYPERLINK \\l \"gone\"");
  Hyperlink("web", u"HYPERLINK \"http://x.org\" \\l \"gone\"");
  Bookmark("bm", u"Here");
  doc->FieldIndex().MarkDirty();
  CheckBrokenBookmarkLinks(*doc);
  // The recorded question is answered with yes, so the broken link gets selected, with the caret
  // at its start.
  EXPECT_EQ(Services.Calls, (std::vector<std::string>{"ConfirmOptional 38"}));
  EXPECT_EQ(RangesText(doc->Selection()), "0,2-0,3");
  EXPECT_EQ(doc->Caret().Offset, 2);

  Services.Calls.clear();
  Builder.Field("bad").Instruction = u"HYPERLINK \\l \"here\"";
  doc->FieldIndex().MarkDirty();
  CheckBrokenBookmarkLinks(*doc);
  EXPECT_TRUE(Services.Calls.empty()) << "nothing broken, nothing asked";
}

// Covers the ways a link can lead: to a bookmark in the same document, to a missing one, to a web
// address and to a file. The links stand at offsets 0, 2, 4 and 6, the bookmark at 10.
TEST_F(TFieldsTest, FollowingLinks) {
  TRecordingLinkTargets targets;
  auto doc = Doc("{<in}a{>in} {<miss}b{>miss} {<web}c{>web} {<file}d{>file} x {<bm}target{>bm}\n");
  // Gives the document a folder. File links get it as their base, while web links are opened with
  // an empty one.
  doc->SetFileName("/home/u/docs/letter.rtf");
  Hyperlink("in", u"HYPERLINK \\l \"Target\"");
  Hyperlink("miss", u"HYPERLINK \\l \"nowhere\"");
  Hyperlink("web", u"HYPERLINK \"http://example.org\" \\l \"part\"");
  Hyperlink("file", u"HYPERLINK \"notes/other.rtf\" \\l \"top\"");
  Bookmark("bm", u"target");
  doc->FieldIndex().MarkDirty();

  FollowHyperlink(*doc, Builder.Field("in"));
  EXPECT_EQ(doc->Caret().Offset, 10) << "the bookmark's start";
  EXPECT_EQ(doc->CurrentBookmark(), "target");
  EXPECT_EQ(doc->LinkHistory().Entries(), (std::vector<TField*>{&Builder.Field("in")}));

  // Puts the caret away from 10, where the previous link left it, so that a wrong jump would show.
  doc->Caret() = TDocPos{};
  FollowHyperlink(*doc, Builder.Field("miss"));
  EXPECT_EQ(doc->Caret().Offset, 0) << "a missing bookmark goes nowhere";
  EXPECT_TRUE(targets.Calls.empty());

  FollowHyperlink(*doc, Builder.Field("web"));
  FollowHyperlink(*doc, Builder.Field("file"));
  // For a web link the \l part becomes part of the address. For a file it isn't passed on: the
  // file is opened first and then asked for as an open document.
  EXPECT_EQ(targets.Calls, (std::vector<std::string>{"open http://example.org#part in ",
                                                     "open notes/other.rtf in /home/u/docs",
                                                     "activate notes/other.rtf"}));

  // Addresses and file names beyond the code page reach the desktop whole, in UTF-8.
  targets.Calls.clear();
  // Type and range stay the same and following reads the instruction from the field itself, so the
  // index isn't marked dirty again.
  Hyperlink("web", u"HYPERLINK \"http://ru.example/\u041C\u043E\u0441\u043A\u0432\u0430\"");
  Hyperlink("file", u"HYPERLINK \"\u0434\u043E\u043A.rtf\" \\l \"top\"");
  FollowHyperlink(*doc, Builder.Field("web"));
  FollowHyperlink(*doc, Builder.Field("file"));
  EXPECT_EQ(targets.Calls, (std::vector<std::string>{"open http://ru.example/\u041C\u043E\u0441\u043A\u0432\u0430 in ",
                                                     "open \u0434\u043E\u043A.rtf in /home/u/docs",
                                                     "activate \u0434\u043E\u043A.rtf"}));
}

// The index names the last entry not yet gone back over: 2 after three links, -1 when the start is
// reached. Links a, b and c stand at 0, 2 and 4, their common target at 6.
TEST_F(TFieldsTest, LinkHistoryWalksBackAndForwardOverLinksThatStillExist) {
  auto doc = Doc("{<a}a{>a} {<b}b{>b} {<c}c{>c} {<t}t{>t}\n");
  for (const char* name : {"a", "b", "c"}) Hyperlink(name, u"HYPERLINK \\l \"t\"");
  Bookmark("t", u"t");
  doc->FieldIndex().MarkDirty();
  for (const char* name : {"a", "b", "c"}) FollowHyperlink(*doc, Builder.Field(name));
  EXPECT_EQ(doc->LinkHistory().Index(), 2);

  // The link "b" leaves the document: the walks step over it.
  Record(*doc, [&] { RemoveField(*doc, Builder.Field("b")); });
  GoBackInLinkHistory(*doc);
  EXPECT_EQ(doc->Caret().Offset, 4) << "on the link followed last";
  GoBackInLinkHistory(*doc);
  EXPECT_EQ(doc->Caret().Offset, 0) << "past the removed link";
  EXPECT_EQ(doc->LinkHistory().Index(), -1);
  EXPECT_FALSE(CanGoBackInLinkHistory(*doc));
  GoBackInLinkHistory(*doc);
  EXPECT_EQ(doc->LinkHistory().Index(), -1) << "nothing behind the first entry";

  // Forward follows the links again without adding entries for the jumps they make.
  ASSERT_TRUE(CanGoForwardInLinkHistory(*doc));
  GoForwardInLinkHistory(*doc);
  EXPECT_EQ(doc->LinkHistory().Index(), 0);
  GoForwardInLinkHistory(*doc);
  // From 0 straight to 2: entry 1 is the removed link, so "c" is followed and the caret lands on
  // the target.
  EXPECT_EQ(doc->LinkHistory().Index(), 2);
  EXPECT_EQ(doc->Caret().Offset, 6);
  EXPECT_EQ(doc->LinkHistory().Entries().size(), 3u);
  EXPECT_FALSE(CanGoForwardInLinkHistory(*doc));

  // A new link after going back drops the forward entries.
  GoBackInLinkHistory(*doc);
  FollowHyperlink(*doc, Builder.Field("a"));
  EXPECT_EQ(doc->LinkHistory().Entries(),
            (std::vector<TField*>{&Builder.Field("a"), &Builder.Field("b"), &Builder.Field("a")}));
  EXPECT_EQ(doc->LinkHistory().Index(), 2);
}

// The history may hold page references as well as links. Going back selects the place of the
// reference at 0, going forward reads the bookmark name out of "PAGEREF t" and jumps to 7.
TEST_F(TFieldsTest, ForwardFollowsAPageReferenceToItsBookmark) {
  auto doc = Doc("{<p}3{>p} text {<t}target{>t}\n");
  Builder.Field("p").Type = FieldTypeCode::PageRef;
  Builder.Field("p").Instruction = u"PAGEREF t \\h";
  Bookmark("t", u"t");
  doc->FieldIndex().MarkDirty();
  AddToLinkHistory(*doc, Builder.Field("p"));
  AddToLinkHistory(*doc, Builder.Field("p"));
  EXPECT_EQ(doc->LinkHistory().Entries().size(), 1u) << "the current entry is not added again";
  GoBackInLinkHistory(*doc);
  EXPECT_EQ(doc->Caret().Offset, 0);
  GoForwardInLinkHistory(*doc);
  EXPECT_EQ(doc->Caret().Offset, 7);
  EXPECT_EQ(doc->CurrentBookmark(), "t");
  EXPECT_EQ(doc->LinkHistory().Index(), 0);
}

// The history holds plain pointers to fields. A field must therefore stay alive while an entry
// names it, even when the undo list has no more use for it.
TEST_F(TFieldsTest, AFollowedLinkOutlivesTheUndoneInsertionThatMadeIt) {
  auto doc = Doc("see here {<t}t{>t}\n");
  Bookmark("t", u"t");
  doc->FieldIndex().MarkDirty();
  Select(*doc, {R(0, 4, 0, 8)});
  std::u16string code = u"HYPERLINK \\l \"t\"";
  doc->PerformOperation(otInsertHyperlink, {&code, nullptr});
  // The new link starts at 4, ahead of the bookmark at 9, so it is the first in the list.
  TField* link = doc->FieldIndex().FieldList().front();
  FollowHyperlink(*doc, *link);
  ASSERT_EQ(doc->LinkHistory().Entries(), (std::vector<TField*>{link}));

  // Undone, then its redo dropped: the field would go with the operation, but the history
  // still names it, so the document keeps it and the walk only finds it gone.
  doc->Undo(false);
  doc->DropRedoHistory();
  bool kept = false;
  // Compares addresses without reading through the pointer, so the check itself doesn't depend on
  // the field being alive.
  for (int32_t f = 0; f < doc->FieldCount(); ++f) kept = kept || &doc->Field(f) == link;
  EXPECT_TRUE(kept);
  EXPECT_FALSE(CanGoBackInLinkHistory(*doc));
  // With the one entry gone from the text there is nothing to go to; the call only has to return
  // without trouble.
  GoBackInLinkHistory(*doc);
}

}  // namespace
}  // namespace tessarin::test
