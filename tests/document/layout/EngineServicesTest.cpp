/*
 * Checks the services through which paragraphs and word queries get at the document around them.
 * The fixture builds a main text with one footnote and one endnote and links the fields by hand:
 * reference to note text, and note text and mark back to the reference. TDocParServices follows
 * these links to find the note a paragraph belongs to and to format its mark. Paragraphs reach the
 * service through a global pointer, which a test must set and clear itself.
 */
#include "document/layout/EngineServices.h"

#include <gtest/gtest.h>

#include "document/model/TDoc.h"
#include "document/model/TField.h"
#include "support/DocBuilder.h"

namespace tessarin::test {
namespace {

// A footnote and an endnote referenced from the main text, each with its mark copied into its
// text.
class TEngineServicesTest : public ::testing::Test {
protected:
  void SetUp() override {
    TStoryTexts stories;
    stories.Main = "Text{<r1}{note}{>r1} more{<r2}{note}{>r2}\n";
    stories.Footnotes = "{<t1}{<m1}{note}{>m1} Foot{par}{>t1}";
    stories.Endnotes = "{<t2}{<m2}{note}{>m2} End{par}{>t2}";
    Doc = Builder.Build(stories);
    // Note 1 is the footnote and note 2 the endnote; r is the reference in the main text, t the
    // note's text and m the mark inside it.
    for (const char* k : {"1", "2"}) {
      TField& reference = Builder.Field(std::string("r") + k);
      TField& text = Builder.Field(std::string("t") + k);
      TField& mark = Builder.Field(std::string("m") + k);
      reference.Class = FieldClass::NoteReference;
      reference.Flags = FieldFlags::AutoNumbered;
      reference.NoteText = &text;
      text.Class = FieldClass::NoteText;
      text.NoteRef = &reference;
      mark.Class = FieldClass::NoteMark;
      mark.NoteRef = &reference;
    }
    // Makes the second note an endnote, so its number takes the section's endnote format.
    Builder.Field("t2").NoteType = 1;
    // The field classes were changed after the build, so the index must not keep answering from
    // the earlier ones.
    Doc->FieldIndex().MarkDirty();
  }

  TDocBuilder Builder;
  std::unique_ptr<TDoc> Doc;
  TDocParServices Services;
};

// The word service is reached through its interface; a class of the same name elsewhere in
// the engine once lent it its table of virtual functions.
TEST_F(TEngineServicesTest, TheWordServiceAnswersThroughItsInterface) {
  TDocWordQueries words;
  // The call goes through the base reference so that it is dispatched virtually, as it is for
  // callers that know only the interface.
  IWordQueries& queries = words;
  EXPECT_EQ(queries.GetParText(*Doc, 0, 0, 4), "Text");
}

TEST_F(TEngineServicesTest, NoteMarksFollowTheNumberFormatsOfTheSection) {
  TSection& section = Doc->Section(0);
  const struct {
    int32_t footnoteFormat, endnoteFormat;
    const char* footnote;
    const char* endnote;
  } cases[] = {
      {NoteNumberFormat::Arabic, NoteNumberFormat::LowerRoman, "3", "iii"},
      {NoteNumberFormat::UpperLetters, NoteNumberFormat::Arabic, "C", "3"},
  };
  // The two kinds get different formats in each row, so a mix-up of footnote and endnote settings
  // shows. Number 3 reads "3", "iii" or "C".
  for (const auto& c : cases) {
    section.Footnotes.NumberFormat = c.footnoteFormat;
    section.Endnotes.NumberFormat = c.endnoteFormat;
    EXPECT_EQ(Services.NoteMarkText(Doc->Par(0), Builder.Field("r1"), 3), c.footnote);
    EXPECT_EQ(Services.NoteMarkText(Doc->Par(0), Builder.Field("r2"), 3), c.endnote);
  }
}

TEST_F(TEngineServicesTest, NoteParagraphsFindTheirNoteAndTakeTheMarkOfItsReference) {
  const int32_t foot = Doc->StoryFirstPar(Story::Footnotes);
  const int32_t end = Doc->StoryFirstPar(Story::Endnotes);
  EXPECT_EQ(Services.NoteTextFieldAt(Doc->Par(foot)), &Builder.Field("t1"));
  EXPECT_EQ(Services.NoteTextFieldAt(Doc->Par(end)), &Builder.Field("t2"));
  EXPECT_EQ(Services.NoteTextFieldAt(Doc->Par(0)), nullptr) << "main text is in no note";

  // The pointer is global and Services dies with the fixture, so it is cleared again below. The
  // checks in between are EXPECT, which carry on after a failure and still reach that line.
  SetParServices(&Services);
  Builder.Field("r1").MarkText = "1";
  Builder.Field("r2").MarkText = "i";
  EXPECT_TRUE(Doc->Par(foot).UpdateNoteMarks());
  EXPECT_TRUE(Doc->Par(end).UpdateNoteMarks());
  // The result tells whether a mark changed; the first call has already copied "1" into the mark,
  // so a second finds it equal.
  EXPECT_FALSE(Doc->Par(foot).UpdateNoteMarks()) << "nothing left to change";
  SetParServices(nullptr);
  EXPECT_EQ(Builder.Field("m1").MarkText, "1");
  EXPECT_EQ(Builder.Field("m2").MarkText, "i");
}

TEST_F(TEngineServicesTest, ParagraphsOutsideTheListAnswerNothing) {
  EXPECT_EQ(Services.ParAt(Doc->Par(0), Doc->ParCount() - 1), &Doc->Par(Doc->ParCount() - 1));
  EXPECT_EQ(Services.ParAt(Doc->Par(0), Doc->ParCount()), nullptr);
  EXPECT_EQ(Services.ParAt(Doc->Par(0), -1), nullptr);
  // A paragraph that belongs to no document must give null as well, not fail on the missing owner.
  TPar loose;
  EXPECT_EQ(Services.NoteTextFieldAt(loose), nullptr);
  EXPECT_FALSE(Services.ListLevelOf(Doc->Par(0)).Numbered);
}

}  // namespace
}  // namespace tessarin::test
