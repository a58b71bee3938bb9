/*
 * Checks inserting footnotes and endnotes and converting one kind into the other. Most tests start
 * from a document with one footnote whose reference, note text and mark are linked by hand. They
 * run the edit with an undo check, then compare the stories' text, the links between fields and
 * the paragraph styles. The edits need a style manager and a format change service, both supplied
 * by the fixture.
 */
#include "document/editing/Notes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EditTestHelpers.h"
#include "document/editing/Styles.h"
#include "document/editing/TFieldIndex.h"
#include "document/editing/TableOfContents.h"
#include "document/model/TFormatSubOperations.h"
#include "foundation/TStyle.h"
#include "foundation/TStyleList.h"
#include "foundation/TStyleManager.h"

namespace tessarin::test {
namespace {

// Passes style changes on to the real functions and ignores the other notices. The object
// registers its own address, so copying is ruled out: a destroyed copy would clear the
// registration of the one still in use.
class TNoteStyleChanges final : public IFormatChangeServices {
public:
  TNoteStyleChanges() { SetFormatChangeServices(this); }
  ~TNoteStyleChanges() override { SetFormatChangeServices(nullptr); }
  TNoteStyleChanges(const TNoteStyleChanges&) = delete;
  TNoteStyleChanges& operator=(const TNoteStyleChanges&) = delete;
  void SectionInfoChanged(TDoc&) override {}
  void StyleListChanged(TDoc&) override {}
  void ApplyStyle(TDoc& doc, const TDocRange& range, int32_t style, const TCharFormat& chars,
                  const TParFormat& pars) override {
    ApplyStyleChanges(doc, range, style, chars, pars);
  }
  // The namespace is needed here. Without it the name would find this member and the call would
  // recurse without end.
  void UpdateStyleFromSelection(TDoc& doc, int32_t style) override { tessarin::UpdateStyleFromSelection(doc, style); }
};

class NotesTest : public TEditFixture {
protected:
  void SetUp() override {
    TEditFixture::SetUp();
    CreateStyleManager(0);
  }
  // Goes in the reverse order of SetUp, so the style manager is freed while the base fixture is
  // still set up.
  void TearDown() override {
    FreeStyleManager();
    TEditFixture::TearDown();
  }

  // One footnote, "First", referred to after "One ".
  std::unique_ptr<TDoc> WithOneNote() {
    auto doc = Doc(TStoryTexts{"One {<r}{note}{>r} two three\n", "{<t}{<m}{note}{>m} First{par}{>t}", {}, {}});
    // The document keeps only the first default style, so the note style a test expects has to be
    // brought in by the edit. Deleting from the end leaves the other indices unchanged.
    doc->Styles().Assign(StyleManager().DefaultStyles());
    while (doc->Styles().Count() > 1) doc->Styles().DeleteStyle(doc->Styles().Count() - 1);
    StyleManager().IdentifyBuiltInStyles(doc->Styles());
    Builder.Field("r").Class = FieldClass::NoteReference;
    Builder.Field("r").Flags = FieldFlags::AutoNumbered;
    // Reference and text point at each other, and the mark in the note points back to the
    // reference. An edit that moves or adds notes has to keep these links intact.
    Builder.Field("r").NoteText = &Builder.Field("t");
    Builder.Field("t").Class = FieldClass::NoteText;
    Builder.Field("t").NoteRef = &Builder.Field("r");
    Builder.Field("m").Class = FieldClass::NoteMark;
    Builder.Field("m").NoteRef = &Builder.Field("r");
    // Classes and links were set directly on the fields, so the index must be told to rebuild.
    doc->FieldIndex().MarkDirty();
    return doc;
  }

  static int32_t StyleIdOf(TDoc& doc, int32_t par) {
    return doc.Styles().Style(doc.Par(par).Format()[ParValue::Style]).BuiltInId;
  }

  static std::vector<TField*> FieldsOf(TDoc& doc, uint8_t fieldClass, int32_t story) {
    std::vector<TField*> found;
    for (TField* field : doc.FieldIndex().FieldList())
      if (field->Class == fieldClass && doc.StoryOfPar(field->Range.Start.Par) == story) found.push_back(field);
    return found;
  }

  TNoteStyleChanges StyleChanges;
};

TEST_F(NotesTest, ANoteReplacesTheSelectionAndTakesItsPlaceInReferenceOrder) {
  const struct {
    const char* name;
    TDocRange selection;
    std::string main;
    std::vector<std::string> notes;
    int32_t newNotePar;
  } cases[] = {
      {"over a selected word, after the old note", {{0, 10, 0, 0}, {0, 15, 0, 0}}, "One {17} two {17}|",
       {"{17} First|", "{17} |"}, 2},
      {"at the caret, before the old note", {{0, 0, 0, 0}, {0, 0, 0, 0}}, "{17}One {17} two three|",
       {"{17} |", "{17} First|"}, 1},
  };
  for (const auto& c : cases) {
    auto doc = WithOneNote();
    doc->Selection().Clear();
    if (!IsEmptyRange(c.selection)) doc->Selection().GetRange(0) = c.selection;
    doc->Caret() = c.selection.Start;
    EditAndCheckUndo(*doc, [&] { InsertNote(*doc, TInsertNoteRequest{}); }, c.name);
    EXPECT_EQ(PlainText(*doc, 0), c.main) << c.name;
    EXPECT_EQ(StoryText(*doc, Story::Footnotes), c.notes) << c.name;
    EXPECT_EQ(StyleIdOf(*doc, c.newNotePar), BuiltInStyleId::FootnoteText) << c.name;
    // Every reference points at its note and back.
    for (TField* reference : FieldsOf(*doc, FieldClass::NoteReference, Story::Main)) {
      ASSERT_NE(reference->NoteText, nullptr) << c.name;
      EXPECT_EQ(reference->NoteText->NoteRef, reference) << c.name;
      EXPECT_EQ(doc->StoryOfPar(reference->NoteText->Range.Start.Par), Story::Footnotes) << c.name;
    }
  }
}

TEST_F(NotesTest, ACustomMarkWithAFontStandsInASymbolFieldInTextAndNote) {
  auto doc = WithOneNote();
  // Directly behind "One", in front of the space and the existing reference.
  doc->Caret() = TDocPos{0, 3, 0, 0};
  TInsertNoteRequest request;
  request.Mark = u"*";
  request.MarkFont = "Symbol";
  request.Story = Story::Endnotes;
  EditAndCheckUndo(*doc, [&] { InsertNote(*doc, request); }, "custom mark");
  EXPECT_EQ(PlainText(*doc, 0), "One* {17} two three|");
  EXPECT_EQ(StoryText(*doc, Story::Endnotes), (std::vector<std::string>{"* |"}));
  for (int32_t story : {int32_t(Story::Main), int32_t(Story::Endnotes)}) {
    std::vector<TField*> symbols;
    for (TField* field : doc->FieldIndex().FieldList())
      if (field->Class == FieldClass::Field && field->Type == FieldType::Symbol &&
          doc->StoryOfPar(field->Range.Start.Par) == story)
        symbols.push_back(field);
    ASSERT_EQ(symbols.size(), 1u) << story;
    // The mark is given by its character code, 42 for the asterisk, together with the font.
    EXPECT_EQ(symbols[0]->Instruction, u"SYMBOL 42 \\f \"Symbol\"") << story;
  }
  const std::vector<TField*> references = FieldsOf(*doc, FieldClass::NoteReference, Story::Main);
  // References are found in text order, so the first one is the new custom mark and the second the
  // numbered footnote.
  ASSERT_EQ(references.size(), 2u);
  EXPECT_EQ(references[0]->Flags & FieldFlags::AutoNumbered, 0) << "a custom mark is not numbered";
  EXPECT_EQ(references[0]->NoteText->NoteType, 1);
}

// The first endnote of a document with headers goes between the notes and the header areas.
TEST_F(NotesTest, TheFirstEndnoteGoesInFrontOfTheHeaderAreas) {
  auto doc = Doc(TStoryTexts{"Text\n", {}, {}, "Head\n"});
  doc->Styles().Assign(StyleManager().DefaultStyles());
  StyleManager().IdentifyBuiltInStyles(doc->Styles());
  // The end of "Text". The document has no notes yet, so the endnote story starts out empty and
  // the new paragraph must not be counted as header text.
  doc->Caret() = TDocPos{0, 4, 0, 0};
  TInsertNoteRequest request;
  request.Story = Story::Endnotes;
  EditAndCheckUndo(*doc, [&] { InsertNote(*doc, request); }, "endnote");
  EXPECT_EQ(StoryText(*doc, Story::Endnotes), (std::vector<std::string>{"{17} |"}));
  EXPECT_EQ(StoryText(*doc, Story::HeadersFooters), (std::vector<std::string>{"Head|"}));
}

TEST_F(NotesTest, ConvertingAFootnoteToAnEndnoteAndBackRestoresItsStyle) {
  auto doc = WithOneNote();
  // The same field object is followed through both conversions. ConvertNotes is told no target: it
  // switches each note to the other kind, so NoteType goes from 0 to 1 and back.
  TField* note = &Builder.Field("t");
  EditAndCheckUndo(*doc, [&] { ConvertNotes(*doc, {note}); }, "to endnote");
  // The only footnote has left, so its story must be empty and not keep a blank paragraph.
  EXPECT_EQ(doc->StoryCount(Story::Footnotes), 0);
  EXPECT_EQ(StoryText(*doc, Story::Endnotes), (std::vector<std::string>{"{17} First|"}));
  EXPECT_EQ(note->NoteType, 1);
  EXPECT_EQ(StyleIdOf(*doc, doc->StoryFirstPar(Story::Endnotes)), BuiltInStyleId::EndnoteText);

  EditAndCheckUndo(*doc, [&] { ConvertNotes(*doc, {note}); }, "back to footnote");
  EXPECT_EQ(doc->StoryCount(Story::Endnotes), 0);
  EXPECT_EQ(StoryText(*doc, Story::Footnotes), (std::vector<std::string>{"{17} First|"}));
  EXPECT_EQ(note->NoteType, 0);
  EXPECT_EQ(StyleIdOf(*doc, doc->StoryFirstPar(Story::Footnotes)), BuiltInStyleId::FootnoteText);
}

}  // namespace
}  // namespace tessarin::test
