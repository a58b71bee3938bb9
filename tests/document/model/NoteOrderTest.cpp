/*
 * Checks that footnotes are put into the order in which their references stand in the text, both
 * by calling SortNotesByReference and as a result of typing. It also checks that the call does
 * nothing while a field repair is open or the NoNoteSort state is set. The tests start from the
 * same document, whose notes stand as 2, 3, 1, and compare the footnote story as a list of words.
 */
#include "document/model/NoteOrder.h"

#include <gtest/gtest.h>

#include "../editing/EditTestHelpers.h"
#include "document/editing/TFieldIndex.h"

namespace tessarin::test {
namespace {

class TNoteOrderTest : public TEditFixture {
protected:
  // Three references in the text; their notes stand in the order 2, 3 (two paragraphs), 1.
  std::unique_ptr<TDoc> NotesDoc() {
    auto doc = BuildRecordingDoc(
        Builder, TStoryTexts{"A{<r1}{note}{>r1} B{<r2}{note}{>r2} C{<r3}{note}{>r3}\n",
                             "{<t2}{note} Two{par}{>t2}{<t3}{note} Three{par}second{par}{>t3}{<t1}{note} One{par}{>t1}",
                             {},
                             {}});
    // Links each pair in both directions and sets the classes, since the builder knows the fields
    // by name only.
    for (const char* n : {"1", "2", "3"}) {
      TField& ref = Builder.Field(std::string("r") + n);
      TField& text = Builder.Field(std::string("t") + n);
      ref.Class = FieldClass::NoteReference;
      ref.NoteText = &text;
      text.Class = FieldClass::NoteText;
      text.NoteRef = &ref;
    }
    // The classes were changed directly on the fields, behind the index's back, so it has to be
    // told that it is out of date.
    doc->FieldIndex().MarkDirty();
    return doc;
  }

  // The word each paragraph of the footnotes holds.
  static std::vector<std::string> NoteWords(const TDoc& doc) {
    std::vector<std::string> words;
    for (const std::string& line : StoryText(doc, Story::Footnotes)) {
      // Note 3 has two paragraphs, so "second" must stay behind "Three" wherever the note goes.
      for (const char* word : {"One", "Two", "Three", "second"})
        if (line.find(word) != std::string::npos) words.push_back(word);
    }
    return words;
  }
};

TEST_F(TNoteOrderTest, NotesMoveIntoTheOrderOfTheirReferences) {
  auto doc = NotesDoc();
  EditAndCheckUndo(*doc, [&] { SortNotesByReference(*doc); }, "sort");
  EXPECT_EQ(NoteWords(*doc), (std::vector<std::string>{"One", "Two", "Three", "second"}));
  TDocRange one;
  ASSERT_TRUE(doc->FieldIndex().GetFieldRange(Builder.Field("t1"), one));
  // The note's field itself has to begin the story, not just its text.
  EXPECT_EQ(one.Start.Par, doc->StoryFirstPar(Story::Footnotes));
  doc->Undo(false);
  EXPECT_EQ(NoteWords(*doc), (std::vector<std::string>{"Two", "Three", "second", "One"}));
}

TEST_F(TNoteOrderTest, NothingMovesWhileARepairIsOpenOrSortingIsOff) {
  const struct {
    const char* Name;
    bool Repair;
  } cases[] = {{"an open field repair", true}, {"state flag 134", false}};
  const std::vector<std::string> unsorted{"Two", "Three", "second", "One"};
  for (const auto& c : cases) {
    auto doc = NotesDoc();
    std::vector<std::string> during;
    Record(*doc, [&] {
      const TDocPos at{0, 0, 0, 0};
      if (c.Repair) doc->FieldIndex().BeginFieldRepair(at, at, FieldRepairMode::InsertionPoint);
      {
        // Set only in the case without a repair, so each case has one reason alone that holds the
        // sorting back. The block ends the pushed state before the repair is closed.
        TPushedState noSort(doc->State(), PrimitiveState::NoNoteSort, !c.Repair);
        SortNotesByReference(*doc);
        // Read while the block is still in force; after EndFieldRepair the order may already have
        // changed.
        during = NoteWords(*doc);
      }
      if (c.Repair) doc->FieldIndex().EndFieldRepair(at, at);
    });
    EXPECT_EQ(during, unsorted) << c.Name;
    // The end of the outermost repair sorts.
    EXPECT_EQ(NoteWords(*doc) == unsorted, !c.Repair) << c.Name;
  }
}

// Typing in the text ends the field repair of the insertion, which puts the notes in order.
TEST_F(TNoteOrderTest, AnEditOfTheTextSortsTheNotes) {
  auto doc = NotesDoc();
  EditAndCheckUndo(*doc, [&] {
    UpdateTypingFormat(*doc, TDocPos{0, 0, 0, 0}, true);
    // Nothing in this test calls SortNotesByReference, so the sorted result has to come from the
    // insertion, although it touches the body text and not the notes.
    InsertText(*doc, Bytes("x"), TDocPos{0, 0, 0, 0}, 0);
  }, "typing");
  EXPECT_EQ(NoteWords(*doc), (std::vector<std::string>{"One", "Two", "Three", "second"}));
}

}  // namespace
}  // namespace tessarin::test
