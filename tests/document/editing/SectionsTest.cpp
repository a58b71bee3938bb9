/*
 * Checks the operations on section breaks, merging and linked headers, and those on document
 * properties, the note separator, field properties and note formats, together with their undo.
 * Tests build a document from marked-up text, set up sections or fields by hand and mostly run an
 * operation through a helper that compares text pictures of the document before it, after it,
 * after undo and after redo. When that helper has recorded a step it leaves the document redone,
 * so the expectations that follow it read the redone state. The fixture registers the operation
 * bodies for each test and removes them again.
 */
#include "document/editing/Sections.h"

#include <gtest/gtest.h>

#include "../model/PageOpsTestHelpers.h"
#include "EditTestHelpers.h"
#include "document/editing/Fields.h"
#include "document/io/DocWriters.h"
#include "document/io/TDocLoader.h"
#include "document/io/rtf/RtfReader.h"
#include "document/io/rtf/RtfWriter.h"
#include "document/layout/TBox.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "foundation/Errors.h"
#include "foundation/TStyleManager.h"
#include "foundation/TTabManager.h"

namespace tessarin::test {
namespace {

// Stands in for the field updates while it is in scope and notes each request instead of updating
// anything. The constructor registers the object's own address and the destructor clears it, so a
// copy would clear the registration of the original; copying is therefore deleted.
class TRecordingFieldUpdates final : public IFieldUpdates {
public:
  TRecordingFieldUpdates() { SetFieldUpdates(this); }
  ~TRecordingFieldUpdates() override { SetFieldUpdates(nullptr); }
  TRecordingFieldUpdates(const TRecordingFieldUpdates&) = delete;
  TRecordingFieldUpdates& operator=(const TRecordingFieldUpdates&) = delete;
  void UpdateFields(TDoc&, const TDocRange& range, const TFieldTypeSet& types) override {
    // The bit string has the highest type first, so its last 40 characters are types 0 to 39. The
    // set must hold at least 40 bits for this to work, and a type above 39 would not show up in
    // the record.
    Calls.push_back(std::to_string(range.Start.Offset) + " " + types.to_string().substr(types.size() - 40));
  }
  std::vector<std::string> Calls;
};

class TSectionsTest : public TEditFixture {
protected:
  void SetUp() override {
    TEditFixture::SetUp();
    RegisterTypingBodies();
    RegisterSectionBodies();
  }
  void TearDown() override {
    // Registering nullptr removes a body. The list has to cover what the two registration calls in
    // SetUp add, or a body would stay in place for the tests that run later.
    for (uint8_t type : {otFormatSections, otChangeSectionBreak, otSameAsPrevious, otMergeSections,
                         otChangeFieldProperties, otChangeDocumentProperties, otSetNoteSeparator, otTypeText,
                         otTypeFragment, otDeleteFragments, otReplaceRange, otInsertSymbol})
      RegisterOperationBody(type, nullptr);
    TEditFixture::TearDown();
  }

  // The streams, each section's break kind, left margin and areas, and the fields' codes.
  std::vector<std::string> Picture(TDoc& doc) {
    std::vector<std::string> lines = Snapshot(Builder.Pars(), doc);
    for (int32_t s = 0; s < doc.SectionCount(); ++s) {
      const TSection& section = doc.Section(s);
      std::string line = "section " + std::to_string(int(section.Format.SectionBreakKind)) + " " +
                         std::to_string(section.PageParams.LeftMargin);
      // Areas are shown by their field's reference number, with 0 for an empty slot, so a slot
      // that points to another field after undo is noticed as well as one that was emptied.
      for (TField* area : section.HeaderFooter) line += " " + std::to_string(area ? area->TagRef() : 0);
      lines.push_back(line);
    }
    for (int32_t f = 0; f < doc.FieldCount(); ++f) {
      std::string code;
      for (char16_t c : doc.Field(f).Instruction) code += char(c);
      lines.push_back("field " + std::to_string(doc.Field(f).TagRef()) + " " +
                      std::to_string(doc.Field(f).Type) + " " + code);
    }
    lines.push_back("separators " + std::to_string(doc.NoteSeparators()) + " title " +
                    std::string(doc.Props().Title.begin(), doc.Props().Title.end()));
    return lines;
  }

  void PerformAndCheckUndo(TDoc& doc, uint8_t type, const TOperationParams& params, const std::string& name) {
    const std::vector<std::string> before = Picture(doc);
    const int32_t undoBefore = doc.UndoIndex();
    doc.PerformOperation(type, params);
    const std::vector<std::string> after = Picture(doc);
    // An unchanged picture must go with an unchanged undo index, so a change that the picture does
    // not show still fails if it was recorded. An operation that wrongly does nothing passes here,
    // which is why the tests check the expected result themselves after the call.
    if (before == after) {
      EXPECT_EQ(doc.UndoIndex(), undoBefore) << name << ": nothing changed, nothing recorded";
      return;
    }
    // Stops before the undo if no step was added, since Undo would then take back an earlier edit
    // or nothing at all.
    ASSERT_EQ(doc.UndoIndex(), undoBefore + 1) << name << ": one undo step";
    doc.Undo(false);
    EXPECT_EQ(Picture(doc), before) << name << ": undo";
    doc.Redo();
    EXPECT_EQ(Picture(doc), after) << name << ": redo";
  }
};

TEST_F(TSectionsTest, ChangingABreakToTheKindItHasRecordsNothing) {
  auto doc = Doc("One{sect A}Two\n");
  Builder.Section("A").Format.SectionBreakKind = 1;
  int32_t par = 0;
  uint8_t same = 1;
  PerformAndCheckUndo(*doc, otChangeSectionBreak, {&par, &same}, "same");
  EXPECT_FALSE(doc->CanUndo());
  uint8_t odd = 3;
  PerformAndCheckUndo(*doc, otChangeSectionBreak, {&par, &odd}, "odd");
  EXPECT_EQ(Builder.Section("A").Format.SectionBreakKind, 3);
  // The undo index points at the step done last, here the one the helper has redone. Its kind
  // shows that the change was recorded as a break change and not as some general edit.
  EXPECT_EQ(doc->UndoList().Operation(doc->UndoIndex()).Kind, okChangeSectionBreak);
}

TEST_F(TSectionsTest, MergingTakesTheSourceSettingsAndRemovesTheBreak) {
  auto doc = Doc("One{sect A}Two\n");
  Builder.Section("A").PageParams.LeftMargin = 720;
  doc->Section(1).PageParams.LeftMargin = 1800;
  TSection& previous = Builder.Section("A");
  TSection& next = doc->Section(1);
  // The section that gives its settings is the second parameter: the first section's 720 survives
  // and the 1800 of the document's end is replaced. Both references are used only for this call,
  // because the merge leaves a single section.
  PerformAndCheckUndo(*doc, otMergeSections, {&next, &previous}, "merge");
  EXPECT_EQ(StoryText(*doc, Story::Main), (std::vector<std::string>{"One|", "Two|"}));
  ASSERT_EQ(doc->SectionCount(), 1);
  EXPECT_EQ(doc->Section(0).PageParams.LeftMargin, 720);
}

TEST_F(TSectionsTest, SameAsPreviousUnlinksTheSectionsOwnHeader) {
  auto doc = Doc(TStoryTexts{"One{sect A}Two\n", "", "", "{<h1}First{par}{>h1}{<h2}Second{par}{>h2}"});
  for (const char* name : {"h1", "h2"}) Builder.Field(name).Class = FieldClass::HeaderFooter;
  Builder.Section("A").HeaderFooter[HeaderFooterSlot::OddHeader] = &Builder.Field("h1");
  doc->Section(1).HeaderFooter[HeaderFooterSlot::OddHeader] = &Builder.Field("h2");
  // The classes and the fields in the slots were set directly, so the index has to be told to
  // rebuild before it is used to find the header's range.
  doc->FieldIndex().MarkDirty();
  AddPages(*doc, 2);
  doc->Page(0).Section = &Builder.Section("A");
  doc->Page(1).Section = &doc->Section(1);
  doc->SetEditedHeaderFooter(&Builder.Field("h2"), 1);
  // Paragraphs are counted through all stories: 0 and 1 are the main text, 2 is "First" and 3 is
  // "Second". The caret therefore starts inside h2, the header that the command removes.
  doc->Caret() = TDocPos{3, 2, 0, 0};

  PerformAndCheckUndo(*doc, otSameAsPrevious, {}, "unlink");
  EXPECT_EQ(doc->Section(1).HeaderFooter[HeaderFooterSlot::OddHeader], nullptr);
  // The builder ends the story with a paragraph of its own, which belongs to no area.
  EXPECT_EQ(StoryText(*doc, Story::HeadersFooters), (std::vector<std::string>{"First|", "|"}));
  // With h2 gone, editing moves to the header the section now shares, and the caret goes to the
  // start of its paragraph 2 instead of staying in removed text.
  EXPECT_EQ(doc->EditedHeaderFooter(), &Builder.Field("h1"));
  EXPECT_EQ(doc->Caret().Par, 2);
  EXPECT_EQ(doc->Caret().Offset, 0);

  // Now the section shows the previous one's header: used again, the command gives the section
  // a copy of its own and edits it, as one step.
  CreateStyleManager(0);
  // The managers and the RTF writer and reader are set up only for the copying run; the unlinking
  // above does without them. TearDown does not remove them, so the end of the test does, with the
  // managers freed in reverse order.
  CreateTabManager();
  RegisterRtfWriter();
  RegisterRtfReader();
  PerformAndCheckUndo(*doc, otSameAsPrevious, {}, "copy");
  TField* copy = doc->Section(1).HeaderFooter[HeaderFooterSlot::OddHeader];
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, &Builder.Field("h1"));
  EXPECT_EQ(doc->EditedHeaderFooter(), copy);
  TDocRange range;
  ASSERT_TRUE(doc->FieldIndex().GetFieldRange(*copy, range));
  EXPECT_EQ(doc->Caret().Par, range.Start.Par);
  // The copy is added behind the builder's own paragraph, and the header of the first section
  // stays as it was.
  EXPECT_EQ(StoryText(*doc, Story::HeadersFooters), (std::vector<std::string>{"First|", "|", "First|"}));
  SetDocWriter(TDocFormat::Rtf, nullptr);
  SetDocReader(TDocFormat::Rtf, nullptr);
  FreeTabManager();
  FreeStyleManager();
}

TEST_F(TSectionsTest, DocumentPropertiesAndNoteSeparatorAreUndoneExactly) {
  auto doc = Doc("Text\n");
  TDocProps props = doc->Props();
  props.Title = u"Report";
  PerformAndCheckUndo(*doc, otChangeDocumentProperties, {&props}, "properties");
  EXPECT_EQ(doc->Props().Title, u"Report");
  uint8_t separators = 1;
  PerformAndCheckUndo(*doc, otSetNoteSeparator, {&separators}, "separator");
  EXPECT_EQ(doc->NoteSeparators(), 1);
  // Setting the value it already has takes the helper's early return, which demands that no step
  // is added.
  PerformAndCheckUndo(*doc, otSetNoteSeparator, {&separators}, "same separator");
}

TEST_F(TSectionsTest, FieldPropertiesTakeTheKeywordAndUpdateEachField) {
  auto doc = Doc("{<a}1{>a} {<b}2{>b}\n");
  Builder.Field("a").Type = FieldTypeCode::Page;
  Builder.Field("b").Type = FieldTypeCode::Page;
  doc->FieldIndex().MarkDirty();
  std::vector<TField*> fields{&Builder.Field("a"), &Builder.Field("b")};
  uint8_t type = FieldTypeCode::NumWords;
  // Arguments go with the fields by position. An empty one gives the bare keyword, without a space
  // after it.
  std::vector<std::u16string> arguments{u"", u"\\* roman"};
  const auto before = Picture(*doc);
  // No field updates are registered yet at this point, so the operation has to refuse; the
  // recorder below must not be created any earlier.
  EXPECT_THROW(doc->PerformOperation(otChangeFieldProperties, {&fields, &type, &arguments}), TNotAvailable);
  EXPECT_EQ(Picture(*doc), before) << "refused before any change without the field updates";

  TRecordingFieldUpdates updates;
  PerformAndCheckUndo(*doc, otChangeFieldProperties, {&fields, &type, &arguments}, "properties");
  EXPECT_EQ(Builder.Field("a").Instruction, u"NUMWORDS");
  EXPECT_EQ(Builder.Field("b").Instruction, u"NUMWORDS \\* roman");
  EXPECT_EQ(Builder.Field("a").Type, FieldTypeCode::NumWords);
  // Twelve zeros, a one and 27 zeros make 40 characters, so only bit 27 is set.
  const std::string onlyNumWords = "0000000000001" + std::string(27, '0');
  // Field b starts at offset 2, after "1" and the space, and field a at 0. Working from the end
  // keeps a's offset valid whatever happens to b. There are just two calls although the helper
  // also undid and redid the step, so neither of those asks for updates again.
  EXPECT_EQ(updates.Calls, (std::vector<std::string>{"2 " + onlyNumWords, "0 " + onlyNumWords}))
      << "the last field first, each with its own type only";
}

TEST_F(TSectionsTest, NotesFormatWithNothingChangedRecordsNothing) {
  auto doc = Doc(TStoryTexts{"A{<r}{note}{>r}\n", "{<t}{<m}{note}{>m} note\n{>t}", "", ""});
  Builder.Field("r").Class = FieldClass::NoteReference;
  Builder.Field("t").Class = FieldClass::NoteText;
  Builder.Field("m").Class = FieldClass::NoteMark;
  Builder.Field("r").NoteText = &Builder.Field("t");
  doc->FieldIndex().MarkDirty();
  TSectionSettings settings;
  // These four values are copied from the document itself, so the first run has nothing to change.
  settings.Footnotes = doc->Section(0).Footnotes;
  settings.Endnotes = doc->Section(0).Endnotes;
  settings.FootnoteRef = doc->FootnoteRefFormat();
  settings.EndnoteRef = doc->EndnoteRefFormat();
  TDocRange range;
  MakeDocRange(0, 0, 0, 1, range);
  const auto before = Picture(*doc);
  Record(*doc, [&] { FormatNotesBody(*doc, settings, range); });
  EXPECT_EQ(Picture(*doc), before);
  EXPECT_FALSE(doc->CanUndo());

  settings.FootnoteRef[CharValue::Bold] = 1;
  // Only bold differs from the stored formats now, so the marks and the stored format are the
  // expected changes.
  EditAndCheckUndo(*doc, [&] { FormatNotesBody(*doc, settings, range); }, "notes");
  EXPECT_EQ(CharFormatAtOffset(doc->Par(0), 1)[CharValue::Bold], 1) << "the reference mark";
  // Paragraph 1 is the note: its mark is the character at offset 0, the space is at 1 and the text
  // begins at 2. The check at offset 2 makes sure that the format stops at the mark.
  EXPECT_EQ(CharFormatAtOffset(doc->Par(1), 0)[CharValue::Bold], 1) << "the mark in the note";
  EXPECT_EQ(CharFormatAtOffset(doc->Par(1), 2)[CharValue::Bold], 0) << "the note's text";
  EXPECT_EQ(doc->FootnoteRefFormat()[CharValue::Bold], 1);
}

// The notes dialog applies its formats through the page-settings path: the marks of the notes
// already in the text take the new format in the same undo step as the stored format.
TEST_F(TSectionsTest, NotesDialogsFormatRestylesTheExistingMarksUndoably) {
  auto doc = Doc(TStoryTexts{"A{<r}{note}{>r}\n", "{<t}{<m}{note}{>m} note\n{>t}", "", ""});
  Builder.Field("r").Class = FieldClass::NoteReference;
  Builder.Field("t").Class = FieldClass::NoteText;
  Builder.Field("m").Class = FieldClass::NoteMark;
  Builder.Field("r").NoteText = &Builder.Field("t");
  doc->FieldIndex().MarkDirty();
  TSectionSettings settings;
  settings.Footnotes = doc->Section(0).Footnotes;
  settings.Endnotes = doc->Section(0).Endnotes;
  settings.FootnoteRef = doc->FootnoteRefFormat();
  settings.EndnoteRef = doc->EndnoteRefFormat();
  // Kept because the settings are overwritten on the next line and the snapshot is not relied on
  // to show the stored format, which is compared with this value after the undo.
  const int32_t italicBefore = settings.FootnoteRef[CharValue::Italic];
  settings.FootnoteRef[CharValue::Italic] = 1;
  const std::vector<std::string> before = Snapshot(Builder.Pars(), *doc);
  ASSERT_TRUE(doc->ApplyPageParams(ApplyToScope::WholeDocument, nullptr, ApplyMode::NoteOptions, settings));
  EXPECT_EQ(CharFormatAtOffset(doc->Par(0), 1)[CharValue::Italic], 1) << "the reference mark";
  EXPECT_EQ(CharFormatAtOffset(doc->Par(1), 0)[CharValue::Italic], 1) << "the mark in the note";
  EXPECT_EQ(CharFormatAtOffset(doc->Par(1), 2)[CharValue::Italic], 0) << "the note's text";
  EXPECT_EQ(doc->FootnoteRefFormat()[CharValue::Italic], 1);
  const std::vector<std::string> after = Snapshot(Builder.Pars(), *doc);
  doc->Undo(false);
  EXPECT_EQ(Snapshot(Builder.Pars(), *doc), before) << "one step undoes marks and format";
  EXPECT_EQ(doc->FootnoteRefFormat()[CharValue::Italic], italicBefore);
  // A single undo has to empty the list; a second step for the marks or for the stored format
  // would still be there.
  EXPECT_FALSE(doc->CanUndo());
  doc->Redo();
  EXPECT_EQ(Snapshot(Builder.Pars(), *doc), after);
}

}  // namespace
}  // namespace tessarin::test
