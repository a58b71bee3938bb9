/*
 * Executes the commands for fields, tables of contents, indexes and notes, with hooks in place of
 * dialogs, pagination and the choice of document. Documents are built from marked text in which
 * {<f} and {>f} enclose a field named f; a test then gives the field its type and instruction and
 * places the caret. Some tests register a body that records the request, others register the real
 * bodies and look at the caret, the text or the undo list. The field index caches what it finds,
 * so it has to be told after a field or the selection was changed directly. The fixture owns the
 * documents and the remembered options, which lets a test compare them before and after a command.
 */
#include "ui/commands/ReferenceCommands.h"

#include <gtest/gtest.h>


#include <memory>
#include <string>
#include <vector>

#include "document/editing/EditPrimitives.h"
#include "document/editing/EditTestHelpers.h"
#include "document/editing/Fields.h"
#include "document/editing/FieldUpdate.h"
#include "document/editing/Notes.h"
#include "document/editing/TFieldIndex.h"
#include "document/editing/TableOfContents.h"
#include "document/io/IMessageBoxes.h"
#include "document/layout/SelectionQueries.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TField.h"
#include "document/model/TOperationType.h"
#include "foundation/Utf8.h"
#include "support/TableBuilder.h"

namespace tessarin::test {
namespace {

// Registers itself as the program's message boxes for as long as it lives, records the texts shown
// and gives the same Answer to each question. Since the destructor clears the registration, two of
// these should not overlap.
class TScriptedBoxes final : public IMessageBoxes {
public:
  TScriptedBoxes() { SetMessageBoxes(this); }
  ~TScriptedBoxes() override { SetMessageBoxes(nullptr); }
  // A copy would clear the registration in its own destructor while the original is still in use.
  TScriptedBoxes(const TScriptedBoxes&) = delete;
  TScriptedBoxes& operator=(const TScriptedBoxes&) = delete;
  int32_t ShowMessageBox(const std::u16string& text, int32_t, int32_t) override {
    Texts.push_back(WideToUtf8(text));
    return Answer;
  }
  // Optional messages are confirmed without being recorded, so a count of Texts covers the plain
  // boxes alone.
  int32_t ShowOptionalMessage(const std::u16string&, int32_t, int32_t) override { return ModalResult::Ok; }
  std::vector<std::string> Texts;
  int32_t Answer = ModalResult::Ok;
};

// Supplies the hooks shared by the tests. Dialog hooks stay unset until a test assigns them, and a
// command that needs one does not run before that.
class ReferenceCommandsTest : public TEditFixture {
protected:
  ReferenceCommandsTest() {
    // Current is read when the hook is called, so a document made later is picked up without new
    // hooks.
    Hooks.CommandDoc = [this] { return Current; };
    Hooks.Paginate = [this](TDoc&) { ++Paginations; };
    // Commands keep their remembered options in this object, where tests set them beforehand and
    // read them afterwards.
    Hooks.Internal = &Internal;
  }
  // The bodies live in a global table and several of them capture locals of a test, so they must
  // not outlast it. Clearing them here covers tests that an ASSERT leaves early.
  ~ReferenceCommandsTest() override {
    for (uint8_t type : {otUpdateFields, otBuildTableOfContents, otBuildIndex, otInsertNote, otConvertNotes,
                         otSetFieldCode, otRemoveHyperlink, otDeactivateHyperlinks, otInsertHyperlink,
                         otShowHyperlinkAddresses, otRemoveTocFields, otInsertEmptyField, otInsertField,
                         otRemoveFields, otLockUnlockSelection, otTypeText, otTypeFragment, otDeleteFragments,
                         otReplaceRange, otInsertSymbol})
      RegisterOperationBody(type, nullptr);
  }

  // Earlier documents stay alive in Docs, while Current moves to the new one. A loop can therefore
  // call this for each of its cases and start from an untouched text.
  TDoc& Make(const TStoryTexts& stories) {
    Docs.push_back(Doc(stories));
    Current = Docs.back().get();
    Current->SetState(EditState::Hidden, false);
    return *Current;
  }
  TDoc& Make(const std::string& main) { return Make(TStoryTexts{main, {}, {}, {}}); }
  // Selection and caret are separate states, so both are set to the same empty position. The
  // cached fields of the selection are not dropped here.
  void Place(int32_t par, int32_t offset) {
    Current->Selection().SetRange(par, offset, par, offset);
    Current->Caret() = TDocPos{par, offset, 0, 0};
  }
  // Ties the builder's fields of one note together: its reference in the text, its text and the
  // mark in front of it; note type 0 a footnote, 1 an endnote.
  void LinkNote(const std::string& reference, const std::string& text, const std::string& mark, uint8_t noteType) {
    TField& referenceField = Builder.Field(reference);
    TField& textField = Builder.Field(text);
    TField& markField = Builder.Field(mark);
    // The links run both ways: the reference points to the text of the note, and the text and the
    // mark point back to the reference. The note type is stored in the text field alone. The
    // caller still has to mark the field index dirty once its notes are linked.
    referenceField.Class = FieldClass::NoteReference;
    referenceField.NoteText = &textField;
    textField.Class = FieldClass::NoteText;
    textField.NoteRef = &referenceField;
    textField.NoteType = noteType;
    markField.Class = FieldClass::NoteMark;
    markField.NoteRef = &referenceField;
  }
  // Where the caret stands: "text <offset>" in the main story, "note <n>:<offset>" in the n-th
  // paragraph from notesStart, "other note" in the notes of the other kind.
  std::string CaretPlace(int32_t notesStart, int32_t noteStory) const {
    const TDocPos& caret = Current->Caret();
    const int32_t story = Current->StoryOfPar(caret.Par);
    if (story == Story::Main) return "text " + std::to_string(caret.Offset);
    if (story != noteStory) return "other note";
    // Paragraphs are counted from one: a caret in paragraph notesStart + 1 at offset 0 gives "note
    // 2:0". The number is that of the note only while every note has a single paragraph.
    return "note " + std::to_string(caret.Par - notesStart + 1) + ":" + std::to_string(caret.Offset);
  }
  // Turns a field of the built text into one of the given type. The index may have been filled
  // before the type was set, so it is marked dirty for the next lookup.
  TField& Field(const std::string& name, uint8_t type, const std::u16string& instruction) {
    TField& field = Builder.Field(name);
    field.Type = type;
    field.Instruction = instruction;
    Current->FieldIndex().MarkDirty();
    return field;
  }
  // Gives a fresh object, so tests assign the hooks they need first and then ask for it.
  std::unique_ptr<TReferenceCommands> Commands() { return std::make_unique<TReferenceCommands>(Hooks); }
  // Runs the command with the caret at par:offset, where a negative par -n is the n-th note
  // paragraph from notesStart, and answers where the caret went (CaretPlace).
  std::string RunNoteCommandFrom(TReferenceCommands& commands, int32_t notesStart, int32_t noteStory, int32_t par,
                                 int32_t offset, int32_t command) {
    // Counts negative paragraphs from the first note: with notesStart 1, -2 becomes 1 + 2 - 1 = 2,
    // the paragraph of the second note.
    Place(par < 0 ? notesStart - par - 1 : par, offset);
    // The caret was moved without the editing code, so the fields cached for the old selection
    // would otherwise decide where the command goes.
    Current->FieldIndex().InvalidateSelectionFields();
    commands.Execute(command);
    return CaretPlace(notesStart, noteStory);
  }

  TReferenceCommandHooks Hooks;
  TInternalOptions Internal;
  std::vector<std::unique_ptr<TDoc>> Docs;
  // Points into Docs and stays null until the first Make.
  TDoc* Current = nullptr;
  int32_t Paginations = 0;
};

// Page numbers are right only after pagination, so PAGE and PAGEREF ask for it once. DATE and
// TITLE do not depend on pages and must not cost a layout run.
TEST_F(ReferenceCommandsTest, UpdatingAFieldPaginatesOnlyForPageDependentKinds) {
  TFieldTypeSet updated;
  int32_t updates = 0;
  RegisterOperationBody(otUpdateFields, [&](TDoc&, const TOperationParams& params, TBodyResult&) {
    // The operation receives a set of field types. One field is at the caret, so the set must hold
    // its type and no other.
    updated = params.Ref<TFieldTypeSet>(2);
    ++updates;
  });
  const struct {
    const char* name;
    uint8_t type;
    const char16_t* instruction;
    int32_t paginations;
  } cases[] = {
      {"PAGE", FieldTypeCode::Page, u"PAGE", 1},
      {"PAGEREF", FieldTypeCode::PageRef, u"PAGEREF Intro", 1},
      {"DATE", 31, u"DATE \\@ \"d\"", 0},
      {"TITLE", 15, u"TITLE", 0},
  };
  for (const auto& c : cases) {
    Make("a {<f}1{>f} b\n");
    Field("f", c.type, c.instruction);
    // Field marks take no offset, so the "1" stands at 2 and the caret is right behind it. The end
    // of a field still counts as being in it.
    Place(0, 3);
    Paginations = 0;
    updates = 0;
    auto commands = Commands();
    ASSERT_TRUE(commands->Runs(RefCmd::UpdateField)) << c.name;
    commands->Execute(RefCmd::UpdateField);
    EXPECT_EQ(updates, 1) << c.name;
    EXPECT_EQ(Paginations, c.paginations) << c.name;
    EXPECT_EQ(updated.count(), 1u) << c.name;
    EXPECT_TRUE(updated.test(c.type)) << c.name;
  }
}

// Modifying reads the options from the field's own instruction, while a new table starts from the
// remembered ones. Of what is chosen when modifying, only the template is remembered.
TEST_F(ReferenceCommandsTest, ModifyingATableOfContentsKeepsTheOptionsOfTheNextOneButItsTemplate) {
  std::vector<TTocRequest> built;
  RegisterOperationBody(otBuildTableOfContents, [&](TDoc&, const TOperationParams& params, TBodyResult&) {
    built.push_back(params.Ref<TTocRequest>(0));
  });
  Make("{<t}Entry\n{>t}After\n");
  // The instruction disagrees with the remembered options on purpose: it asks for five levels
  // where two are remembered, and \n turns the page numbers off. It names no template, so that one
  // comes from the remembered options.
  Field("t", FieldTypeCode::Toc, u"TOC \\h \\o \"1-5\" \\n");
  Place(0, 2);
  Internal.TOC.Levels = 2;
  Internal.TOC.Template = "old.rtf";
  // A copy of the options as they were, for comparison with the state after the command.
  const TGenerateTOC_Options before = Internal.TOC;
  TGenerateTOC_Options shown;
  Hooks.TocDialog = [&](TGenerateTOC_Options& options) {
    shown = options;
    options.Levels = 7;
    options.Template = "chosen.rtf";
    return true;
  };
  Commands()->Execute(RefCmd::ModifyToc);
  EXPECT_EQ(shown.Levels, 5);
  EXPECT_FALSE(shown.PageNum);
  EXPECT_EQ(shown.Template, "old.rtf");
  ASSERT_EQ(built.size(), 1u);
  EXPECT_EQ(built[0].Options.Levels, 7);
  // Levels must still be 2 although the table was built with 7. Comparing the whole structure also
  // catches other options that leak from the modified table.
  TGenerateTOC_Options expected = before;
  expected.Template = "chosen.rtf";
  EXPECT_EQ(Internal.TOC, expected);

  // A new table takes the dialog's options as the next default.
  Hooks.TocDialog = [](TGenerateTOC_Options& options) {
    options.Levels = 4;
    return true;
  };
  Commands()->Execute(RefCmd::Toc);
  EXPECT_EQ(Internal.TOC.Levels, 4);
  // Cancel changes nothing.
  Hooks.TocDialog = [](TGenerateTOC_Options& options) {
    options.Levels = 9;
    return false;
  };
  Commands()->Execute(RefCmd::ModifyToc);
  EXPECT_EQ(Internal.TOC.Levels, 4);
  // Modifying and making a new table have each built once; the cancelled dialog adds no third.
  EXPECT_EQ(built.size(), 2u);
}

// The answer decides where the dialog gets its instruction. Yes shows that of the existing index,
// no shows the remembered one, and cancel shows no dialog at all.
TEST_F(ReferenceCommandsTest, ANewIndexInADocumentWithOneAsksWhetherToModifyIt) {
  std::vector<std::u16string> built;
  RegisterOperationBody(otBuildIndex, [&](TDoc&, const TOperationParams& params, TBodyResult&) {
    built.push_back(params.Ref<std::u16string>(0));
  });
  const struct {
    const char* name;
    int32_t answer;
    bool dialog;
    const char16_t* instruction;
    // What INDEX_Instr must hold afterwards. It changes only for a new index: the dialog opens
    // with \r, returns \h "A", and that is kept for the next one.
    const char16_t* remembered;
  } cases[] = {
      {"yes modifies the index", ModalResult::Yes, true, u"INDEX \\z \"1036\"", u"INDEX \\r"},
      {"no makes a new one", ModalResult::No, true, u"INDEX \\r", u"INDEX \\h \"A\""},
      {"cancel stops", ModalResult::Cancel, false, u"", u"INDEX \\r"},
  };
  for (const auto& c : cases) {
    // A new object for each case starts with no texts, so exactly one question is expected every
    // time.
    TScriptedBoxes boxes;
    boxes.Answer = c.answer;
    Make("Text here\n{<i}Index{>i}\n");
    Field("i", FieldTypeCode::Index, u"INDEX \\z \"1036\"");
    Place(0, 2);
    Internal.INDEX_Instr = u"INDEX \\r";
    built.clear();
    std::u16string shown;
    bool asked = false;
    Hooks.IndexDialog = [&](std::u16string& instruction, bool columnsAllowed) {
      asked = true;
      shown = instruction;
      EXPECT_TRUE(columnsAllowed);
      // The caret stands where the new index goes, or in the one to modify.
      EXPECT_EQ(Current->Caret().Par, c.answer == ModalResult::Yes ? 1 : 0) << c.name;
      // An unchanged instruction is accepted too, so the yes case still builds the index.
      if (c.answer == ModalResult::No) instruction = u"INDEX \\h \"A\"";
      return true;
    };
    Commands()->Execute(RefCmd::Index);
    ASSERT_EQ(boxes.Texts.size(), 1u) << c.name;
    EXPECT_EQ(boxes.Texts[0], ExistingIndexQuestion) << c.name;
    EXPECT_EQ(asked, c.dialog) << c.name;
    if (c.dialog) {
      EXPECT_EQ(WideToUtf8(shown), WideToUtf8(c.instruction)) << c.name;
    }
    EXPECT_EQ(built.size(), c.dialog ? 1u : 0u) << c.name;
    EXPECT_EQ(WideToUtf8(Internal.INDEX_Instr), WideToUtf8(c.remembered)) << c.name;
    // Looking for the existing index must not leave a trace unless it is the one to modify.
    // Otherwise the caret is back at 0:2 with an empty selection.
    if (c.answer != ModalResult::Yes) {
      EXPECT_EQ(Current->Caret().Par, 0) << c.name;
      EXPECT_EQ(Current->Caret().Offset, 2) << c.name;
      EXPECT_TRUE(Current->Selection().IsSingleEmpty()) << c.name;
    }
  }
}

// Updating repeats the stored instruction of an index, so there is nothing to ask and nothing to
// remember.
TEST_F(ReferenceCommandsTest, UpdateIndexRebuildsTheIndexAtTheCaretWithoutADialog) {
  std::vector<std::u16string> built;
  RegisterOperationBody(otBuildIndex, [&](TDoc&, const TOperationParams& params, TBodyResult&) {
    built.push_back(params.Ref<std::u16string>(0));
  });
  Make("Text\n{<i}Index{>i}\n");
  Field("i", FieldTypeCode::Index, u"INDEX \\c \"2\"");
  Place(1, 2);
  // The hook is set although it must not be called: an unwanted call then fails the test instead
  // of going unnoticed.
  Hooks.IndexDialog = [](std::u16string&, bool) {
    ADD_FAILURE() << "no dialog";
    return false;
  };
  Commands()->Execute(RefCmd::UpdateIndex);
  ASSERT_EQ(built.size(), 1u);
  EXPECT_EQ(WideToUtf8(built[0]), "INDEX \\c \"2\"");
  // The remembered instruction still has its initial value, so the \c "2" of the updated index did
  // not get into it.
  EXPECT_EQ(WideToUtf8(Internal.INDEX_Instr), "INDEX");

  // With the caret outside every index, the document's first index is the one brought up to date.
  built.clear();
  Make("Text\n{<i}Index{>i}\n{<j}Other{>j}\n");
  // The two indexes differ in their column count, which shows in the recorded instruction which of
  // them was rebuilt.
  Field("i", FieldTypeCode::Index, u"INDEX \\c \"2\"");
  Field("j", FieldTypeCode::Index, u"INDEX \\c \"3\"");
  Place(0, 2);
  Commands()->Execute(RefCmd::UpdateIndex);
  ASSERT_EQ(built.size(), 1u);
  EXPECT_EQ(WideToUtf8(built[0]), "INDEX \\c \"2\"");
  EXPECT_EQ(Current->Caret().Par, 1) << "the index is selected for its rebuilding";
}

// Each row gives a word and an index entry, but unusable rows are passed over, so the five rows
// here yield two pairs.
TEST_F(ReferenceCommandsTest, ConcordanceIsTheFirstTableOfTwoColumns) {
  TTableBuilder tables;
  tables.Row("a0", {1440, 2880});
  tables.Row("a1", {1440, 2880});
  tables.Row("a2", {1440, 2880});
  tables.Row("a3", {1440, 2880});
  tables.Row("a4", {1440, 2880});
  std::unique_ptr<TDoc> two = tables.Build(
      "Words\n[[ cat {cell}Animals:\"Cat\"{cell}{row a0}CAT{cell}Again{cell}{row a1}{cell}Empty word{cell}{row a2}"
      "dog{cell} {cell}{row a3}bird{cell}Birds{cell}{row a4}]]After\n");
  std::vector<std::u16string> words, entries;
  ASSERT_TRUE(TReferenceCommands::ReadConcordance(*two, words, entries));
  // " cat " loses its spaces, "CAT" is a repetition in another letter case, the third row has no
  // word and "dog" has a blank entry. That leaves "cat" and "bird".
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(WideToUtf8(words[0]), "cat");
  // The entry text becomes the instruction of an XE field. It is put in quotes there, so quotes
  // inside it are escaped with a backslash.
  EXPECT_EQ(WideToUtf8(entries[0]), "XE \"Animals:\\\"Cat\\\"\"");
  EXPECT_EQ(WideToUtf8(words[1]), "bird");
  EXPECT_EQ(WideToUtf8(entries[1]), "XE \"Birds\"");

  // A first table of three columns means no concordance, even with a two-column table later.
  TTableBuilder mixed;
  mixed.Row("b0", {1440, 2880, 4320});
  mixed.Row("c0", {1440, 2880});
  std::unique_ptr<TDoc> three =
      mixed.Build("[[a{cell}b{cell}c{cell}{row b0}]]Between\n[[cat{cell}Cats{cell}{row c0}]]After\n");
  // Emptied first, so the check after the call proves that the refused table has added no words.
  words.clear();
  entries.clear();
  EXPECT_FALSE(TReferenceCommands::ReadConcordance(*three, words, entries));
  EXPECT_TRUE(words.empty());
}

// A picked file that has no suitable table ends in a message, and the operation that marks the
// entries must not start.
TEST_F(ReferenceCommandsTest, AutoMarkReportsAFileWithoutAConcordance) {
  RegisterOperationBody(otAddIndexEntriesForWords, [](TDoc&, const TOperationParams&, TBodyResult&) {
    ADD_FAILURE() << "no entries";
  });
  TScriptedBoxes boxes;
  Make("Text\n");
  TTableBuilder tables;
  std::unique_ptr<TDoc> source = tables.Build("No table here\n");
  Hooks.PickConcordanceFile = [] { return std::filesystem::path("/tmp/words.rtf"); };
  // The hook hands out a document built in memory, so the path is not opened. The document stays
  // owned by the test and outlives the command.
  Hooks.OpenConcordance = [&](const std::filesystem::path&) { return TTemplateDoc{source.get(), nullptr}; };
  Commands()->Execute(RefCmd::IndexAutoMark);
  ASSERT_EQ(boxes.Texts.size(), 1u);
  // The message names the file without its folder.
  EXPECT_EQ(boxes.Texts[0], "The \"words.rtf\" document doesn't contain a two-column table.");
  // The fixture's destructor does not cover this type, so the test removes the body itself.
  RegisterOperationBody(otAddIndexEntriesForWords, nullptr);
}

// A note cannot hold another note. Asked for one inside a note, the command moves the caret to the
// reference in the text and inserts nothing.
TEST_F(ReferenceCommandsTest, InsertFootnoteInsideANoteGoesBackToItsReference) {
  RegisterNoteBodies();
  TDoc& doc = Make(TStoryTexts{"One {<r}{note}{>r} two\n", "{<t}{<m}{note}{>m} First{par}{>t}", {}, {}});
  Builder.Field("r").Class = FieldClass::NoteReference;
  Builder.Field("r").NoteText = &Builder.Field("t");
  Builder.Field("t").Class = FieldClass::NoteText;
  Builder.Field("t").NoteRef = &Builder.Field("r");
  Builder.Field("m").Class = FieldClass::NoteMark;
  Builder.Field("m").NoteRef = &Builder.Field("r");
  // The classes and links were set directly on the fields, so the index has to be rebuilt before
  // the command asks which note the caret is in.
  doc.FieldIndex().MarkDirty();
  const int32_t notePar = doc.StoryFirstPar(Story::Footnotes);
  Place(notePar, 3);
  // The serial stays the same as long as no operation runs, which proves that the command only
  // moved the caret even though the real note bodies are registered.
  const int32_t serial = doc.GetLastOperationSerial();
  Commands()->Execute(RefCmd::InsertFootnote);
  TDocRange reference;
  ASSERT_TRUE(doc.FieldIndex().GetFieldRange(Builder.Field("r"), reference));
  EXPECT_EQ(doc.Caret().Par, reference.Finish.Par);
  EXPECT_EQ(doc.Caret().Offset, reference.Finish.Offset);
  EXPECT_EQ(doc.GetLastOperationSerial(), serial);
}

// From the text, the go-to command takes the reference at or nearest before the caret, and the
// next one if there is none. From a note it returns to the reference, while next and previous stay
// among the notes.
TEST_F(ReferenceCommandsTest, NoteNavigationMovesBetweenNotesAndTheirReferences) {
  // References at 0:1, 0:4 and 0:7 of "A* B* C* D"; each note a paragraph of its own.
  TDoc& doc = Make(TStoryTexts{"A{<r1}{note}{>r1} B{<r2}{note}{>r2} C{<r3}{note}{>r3} D\n",
                               "{<t1}{<m1}{note}{>m1} One{par}{>t1}{<t2}{<m2}{note}{>m2} Two{par}{>t2}"
                               "{<t3}{<m3}{note}{>m3} Three{par}{>t3}",
                               {}, {}});
  // Type 0 makes all three footnotes, which is why the endnote command in the table finds nothing
  // to go to.
  for (const std::string k : {"1", "2", "3"}) LinkNote("r" + k, "t" + k, "m" + k, 0);
  doc.FieldIndex().MarkDirty();
  const int32_t notes = doc.StoryFirstPar(Story::Footnotes);
  const auto where = [&] { return CaretPlace(notes, Story::Footnotes); };
  const struct {
    int32_t par, offset;  // par -1..-3: inside that note, at offset
    int32_t command;
    const char* expected;
  } cases[] = {
      {0, 0, RefCmd::GoToFootnote, "note 1:0"},      // no reference before: the next note
      {0, 4, RefCmd::GoToFootnote, "note 2:0"},      // at a reference
      {0, 5, RefCmd::GoToFootnote, "note 2:0"},      // just behind one
      {0, 9, RefCmd::GoToFootnote, "note 3:0"},      // behind the last
      {0, 5, RefCmd::NextFootnote, "text 7"},        // the next reference
      {0, 5, RefCmd::PreviousFootnote, "text 4"},
      {0, 0, RefCmd::PreviousFootnote, "text 1"},    // none before: the first
      {-2, 3, RefCmd::GoToFootnote, "text 4"},       // from the note to its reference
      {-2, 3, RefCmd::NextFootnote, "note 3:0"},     // note to note
      {-2, 3, RefCmd::PreviousFootnote, "note 1:0"},
      {-3, 3, RefCmd::NextFootnote, "note 3:0"},     // the last stays
      {0, 0, RefCmd::GoToEndnote, "text 0"},         // no endnotes: nothing moves
  };
  // One object serves all the cases, so a command must not depend on what an earlier one left
  // behind.
  auto commands = Commands();
  for (const auto& c : cases) {
    ASSERT_TRUE(commands->Runs(c.command)) << c.command;
    EXPECT_EQ(RunNoteCommandFrom(*commands, notes, Story::Footnotes, c.par, c.offset, c.command), c.expected)
        << c.command << " from " << c.par << ":" << c.offset;
    // A command that moves the caret also has to collapse the selection to it.
    EXPECT_FALSE(HasSelection(doc));
  }
  // Switching goes from the footnote selected in the text to the note, and back.
  const auto select = [&](int32_t par, int32_t from, int32_t to) {
    // Sets a real range with the caret at its end and drops the cached fields, as
    // RunNoteCommandFrom does for an empty selection.
    doc.Selection().SetRange(par, from, par, to);
    doc.Caret() = TDocPos{par, to, 0, 0};
    doc.FieldIndex().InvalidateSelectionFields();
  };
  select(0, 4, 5);
  // Makes sure that the selection really covers one footnote, since switching depends on that
  // lookup.
  ASSERT_EQ(doc.FieldIndex().CollectFieldsAtSelection(AnyFieldType).Footnotes.size(), 1u);
  commands->Execute(RefCmd::SwitchFootnote);
  EXPECT_EQ(where(), "note 2:0");
  // Paragraph notes + 1 is the second note. Offset 0 holds its mark, so the range lies in the text
  // of the note.
  select(notes + 1, 1, 3);
  ASSERT_EQ(doc.FieldIndex().CollectFieldsAtSelection(AnyFieldType).Footnotes.size(), 1u);
  commands->Execute(RefCmd::SwitchFootnote);
  EXPECT_EQ(where(), "text 4");
  // Moving the caret is no edit, and none of the commands above may have left an undo step.
  EXPECT_FALSE(doc.CanUndo());
}

// The endnote commands walk the endnotes as the footnote commands walk the footnotes, and leave
// footnotes alone.
TEST_F(ReferenceCommandsTest, EndnoteNavigationMovesBetweenEndnotesAndTheirReferences) {
  // A footnote reference at 0:1, endnote references at 0:4 and 0:7 of "A* B* C* D".
  TDoc& doc = Make(TStoryTexts{"A{<f1}{note}{>f1} B{<r1}{note}{>r1} C{<r2}{note}{>r2} D\n",
                               "{<u1}{<n1}{note}{>n1} Foot{par}{>u1}",
                               "{<t1}{<m1}{note}{>m1} One{par}{>t1}{<t2}{<m2}{note}{>m2} Two{par}{>t2}", {}});
  // The footnote stands before the endnotes, so a lookup that ignores the note type would stop at
  // it. From 0:0 the next endnote reference has to be 0:4 and not 0:1.
  LinkNote("f1", "u1", "n1", 0);
  for (const std::string k : {"1", "2"}) LinkNote("r" + k, "t" + k, "m" + k, 1);
  doc.FieldIndex().MarkDirty();
  // Endnotes have a story of their own. A caret that ends up in the footnotes is reported as
  // "other note" and fails the comparison.
  const int32_t notes = doc.StoryFirstPar(Story::Endnotes);
  const auto where = [&] { return CaretPlace(notes, Story::Endnotes); };
  const struct {
    int32_t par, offset;  // par -1, -2: inside that endnote, at offset
    int32_t command;
    const char* expected;
  } cases[] = {
      {0, 0, RefCmd::GoToEndnote, "note 1:0"},   // the footnote before is no endnote
      {0, 4, RefCmd::GoToEndnote, "note 1:0"},
      {0, 8, RefCmd::GoToEndnote, "note 2:0"},
      {0, 0, RefCmd::NextEndnote, "text 4"},
      {0, 5, RefCmd::NextEndnote, "text 7"},
      {0, 8, RefCmd::PreviousEndnote, "text 7"},
      {-2, 3, RefCmd::GoToEndnote, "text 7"},    // from the note to its reference
      {-2, 3, RefCmd::PreviousEndnote, "note 1:0"},
      {-1, 3, RefCmd::NextEndnote, "note 2:0"},
  };
  auto commands = Commands();
  for (const auto& c : cases) {
    ASSERT_TRUE(commands->Runs(c.command)) << c.command;
    EXPECT_EQ(RunNoteCommandFrom(*commands, notes, Story::Endnotes, c.par, c.offset, c.command), c.expected)
        << c.command << " from " << c.par << ":" << c.offset;
  }
  // Switching goes from the endnote reference selected in the text to the note, and back.
  doc.Selection().SetRange(0, 7, 0, 8);
  doc.Caret() = TDocPos{0, 8, 0, 0};
  doc.FieldIndex().InvalidateSelectionFields();
  // The same lookup keeps the two kinds apart: here the selected reference must appear under
  // Endnotes.
  ASSERT_EQ(doc.FieldIndex().CollectFieldsAtSelection(AnyFieldType).Endnotes.size(), 1u);
  commands->Execute(RefCmd::SwitchEndnote);
  EXPECT_EQ(where(), "note 2:0");
  doc.Selection().SetRange(notes + 1, 1, notes + 1, 3);
  doc.Caret() = TDocPos{notes + 1, 3, 0, 0};
  doc.FieldIndex().InvalidateSelectionFields();
  commands->Execute(RefCmd::SwitchEndnote);
  EXPECT_EQ(where(), "text 7");
  EXPECT_FALSE(doc.CanUndo());
}

// Deleting removes the field together with the text it encloses, so both the typing and the field
// bodies are needed. A single undo has to bring back text and field.
TEST_F(ReferenceCommandsTest, DeletingATableOfContentsIsOneUndoStep) {
  RegisterTypingBodies();
  RegisterFieldBodies();
  TDoc& doc = Make("Before\n{<t}Entry one\nEntry two\n{>t}After\n");
  Field("t", FieldTypeCode::Toc, u"TOC \\o \"1-3\"");
  Place(1, 2);
  const std::vector<std::string> before = Snapshot(Builder.Pars(), doc);
  auto commands = Commands();
  ASSERT_TRUE(commands->Runs(RefCmd::DeleteToc));
  commands->Execute(RefCmd::DeleteToc);
  // The list is built anew, so that it shows the document after the deletion and not the cached
  // fields.
  doc.FieldIndex().MarkDirty();
  for (TField* field : doc.FieldIndex().FieldList()) EXPECT_NE(field->Type, FieldTypeCode::Toc);
  EXPECT_NE(Snapshot(Builder.Pars(), doc), before);
  // "After" was paragraph 3 and moves up to 1, because both entry paragraphs are gone as a whole
  // and leave no empty one.
  EXPECT_EQ(PlainText(doc, 1), "After|");
  doc.Undo(false);
  // One call to Undo restores the full snapshot. Had the deletion been split into several steps,
  // part of the table would still be missing.
  EXPECT_EQ(Snapshot(Builder.Pars(), doc), before);
}

// The fixture sets no dialog hooks and this test registers no bodies, so Runs has to refuse these
// commands beforehand. Selecting a table of contents needs neither and remains available.
TEST_F(ReferenceCommandsTest, CommandsWithoutTheirDialogOrBodyDoNotRun) {
  Make("Text\n");
  auto commands = Commands();
  for (int32_t id : {RefCmd::InsertField, RefCmd::FieldProperties, RefCmd::Toc, RefCmd::ModifyToc, RefCmd::Index,
                     RefCmd::ModifyIndex, RefCmd::NoteDialog, RefCmd::IndexAutoMark, RefCmd::CopyToc})
    EXPECT_FALSE(commands->Runs(id)) << id;
  EXPECT_TRUE(commands->Runs(RefCmd::SelectToc));
  EXPECT_FALSE(commands->Runs(3580));
}

// Leading spaces, the keyword and the spaces behind it are dropped, while the rest is kept as
// written, including the space inside the quotes. An instruction made of the keyword alone gives
// an empty text.
TEST_F(ReferenceCommandsTest, FieldArgumentsDropTheKeyword) {
  EXPECT_EQ(WideToUtf8(FieldArguments(u" PAGEREF  \"A b\" \\h")), "\"A b\" \\h");
  EXPECT_EQ(WideToUtf8(FieldArguments(u"PAGE")), "");
}

}  // namespace
}  // namespace tessarin::test
