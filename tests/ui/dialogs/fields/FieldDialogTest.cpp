/*
 * Exercises the field dialog against a real document with two footnotes, the second of them
 * bookmarked. The first tests cover the helpers that list the notes and bookmark a note reference,
 * and the others drive TFieldForm by selecting rows or by handing it existing instructions.
 * Selecting an entry decides which lists are shown and whether OK is enabled, and Choice() gathers
 * the controls into the value that BuildFieldArguments turns into text.
 */
#include "ui/dialogs/fields/FieldDialog.h"

#include <gtest/gtest.h>

#include "controls/TDlgButtons.h"
#include "document/editing/Bookmarks.h"
#include "document/editing/EditTestHelpers.h"
#include "document/editing/Fields.h"
#include "document/editing/TFieldIndex.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TField.h"
#include "document/model/TOperationType.h"
#include "foundation/Utf8.h"

namespace tessarin::test {
namespace {

class FieldDialogTest : public TEditFixture {
protected:
  // Bookmarking a note reference edits the document through operations, whose bodies must be
  // registered first.
  FieldDialogTest() {
    RegisterBookmarkBodies();
    RegisterFieldBodies();
  }
  ~FieldDialogTest() override {
    // The registrations are global, so each body is set back to null and none is left for the next
    // test.
    for (uint8_t type : {otInsertBookmark, otRemoveBookmark, otSetFieldCode, otRemoveHyperlink, otDeactivateHyperlinks,
                         otInsertHyperlink, otShowHyperlinkAddresses, otRemoveTocFields, otInsertEmptyField,
                         otInsertField, otRemoveFields, otLockUnlockSelection})
      RegisterOperationBody(type, nullptr);
  }
  // Two footnotes; the second's reference mark carries the bookmark "Second".
  TDoc& WithNotes() {
    // The texts are the main story followed by the footnotes; {<r1} opens the field that the
    // builder knows as r1, and {>r1} closes it.
    FDoc = Doc(TStoryTexts{"One {<r1}{note}{>r1} two {<b}{<r2}{note}{>r2}{>b} three\n",
                           "{<t1}{<m1}{note}{>m1} First note{par}{>t1}{<t2}{<m2}{note}{>m2} Second{par}{>t2}", {}, {}});
    // Links each reference with its note text in both directions, and each mark inside the note
    // with its reference.
    for (const char* n : {"1", "2"}) {
      const std::string i(n);
      Builder.Field("r" + i).Class = FieldClass::NoteReference;
      Builder.Field("r" + i).NoteText = &Builder.Field("t" + i);
      Builder.Field("t" + i).Class = FieldClass::NoteText;
      Builder.Field("t" + i).NoteRef = &Builder.Field("r" + i);
      Builder.Field("m" + i).Class = FieldClass::NoteMark;
      Builder.Field("m" + i).NoteRef = &Builder.Field("r" + i);
    }
    Builder.Field("b").Class = FieldClass::Bookmark;
    // A bookmark field carries its name in Instruction; this one encloses the reference r2.
    Builder.Field("b").Instruction = u"_Ref1";
    // The field classes were assigned after the document was built, so the index has to be rebuilt
    // before anything looks fields up.
    FDoc->FieldIndex().MarkDirty();
    FDoc->SetState(EditState::Hidden, false);
    // No layout here: the captions go without page numbers.
    FDoc->View().InitViewMode(ViewModes::Draft);
    return *FDoc;
  }
  std::unique_ptr<TDoc> FDoc;
};

int32_t DialogEntryOf(const char16_t* caption) {
  for (int32_t i = 0; i < InsertableFieldCount; ++i)
    if (std::u16string_view(InsertableFields()[size_t(i)].Caption) == caption) return i;
  return -1;
}

TEST_F(FieldDialogTest, NotesAreListedWithTheBookmarksOfTheirMarks) {
  TDoc& doc = WithNotes();
  const std::vector<TFieldNoteItem> notes = ListFieldNotes(doc, Story::Footnotes);
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(WideToUtf8(notes[0].Caption), "First note");
  EXPECT_EQ(WideToUtf8(notes[0].Bookmark), "");
  EXPECT_EQ(WideToUtf8(notes[1].Bookmark), "_Ref1");
}

TEST_F(FieldDialogTest, ANoteWithoutABookmarkGetsTheNextFreeReferenceName) {
  TDoc& doc = WithNotes();
  // _Ref1 is in use, so the next free number is 2.
  EXPECT_EQ(FreeReferenceBookmarkName(doc), "_Ref2");
  // Puts the caret at a known place away from the reference, to show that adding the bookmark
  // leaves caret and selection alone.
  doc.Caret() = TDocPos{0, 1, 0, 0};
  const std::u16string name = BookmarkNoteReference(doc, Builder.Field("r1"));
  EXPECT_EQ(WideToUtf8(name), "_Ref2");
  EXPECT_EQ(doc.Caret().Offset, 1);
  EXPECT_TRUE(doc.Selection().IsSingleEmpty());
  const std::vector<TFieldNoteItem> notes = ListFieldNotes(doc, Story::Footnotes);
  EXPECT_EQ(WideToUtf8(notes[0].Bookmark), "_Ref2");
  EXPECT_EQ(FreeReferenceBookmarkName(doc), "_Ref3");
}

TEST_F(FieldDialogTest, OkFollowsTheEntryAndItsTarget) {
  TDoc& doc = WithNotes();
  TFieldForm form(doc);
  TDlgButton* ok = form.DlgButtons().Button(DlgButtonKind::Ok);
  // No note is selected yet, so the entry alone does not enable OK.
  form.FieldLstBx->setCurrentRow(DialogEntryOf(u"Note Reference"));
  EXPECT_FALSE(ok->isEnabled());
  EXPECT_TRUE(form.FootnoteLstBx->isVisibleTo(&form));
  form.FootnoteLstBx->setCurrentRow(0);
  EXPECT_TRUE(ok->isEnabled());
  // Index 1 switches to the endnotes. The document has none, and the footnote chosen before no
  // longer counts.
  form.NoteRefCmbBx->setCurrentIndex(1);
  EXPECT_FALSE(ok->isEnabled());
  EXPECT_EQ(form.WhichNoteLbl->text(), QStringLiteral("Select end&note:"));
  // A double click while OK is disabled does not close the dialog.
  form.DlgButtonClick(form.EndnoteLstBx);
  EXPECT_EQ(form.ModalResult(), 0);
  // The document has a bookmark: a page reference may be made.
  form.FieldLstBx->setCurrentRow(DialogEntryOf(u"Page Reference"));
  EXPECT_TRUE(ok->isEnabled());
  // A page reference offers one row more than a page count: the last, "no format" row, whose index
  // is DefaultNumberingItem and which starts out selected. A page count lacks that row and starts
  // at 0.
  EXPECT_EQ(form.NumFmtLstBx->count(), DefaultNumberingItem + 1);
  EXPECT_EQ(form.NumFmtLstBx->currentRow(), DefaultNumberingItem);
  form.FieldLstBx->setCurrentRow(DialogEntryOf(u"Page Count"));
  EXPECT_EQ(form.NumFmtLstBx->count(), DefaultNumberingItem);
  EXPECT_EQ(form.NumFmtLstBx->currentRow(), 0);
}

TEST_F(FieldDialogTest, ExistingFieldsOpenOnTheirEntryAndChoices) {
  TDoc& doc = WithNotes();
  TFieldForm form(doc);
  // The bookmark _Ref1 leads back to the second footnote, hence row 1. The instruction has \h but
  // no \f, so only the link box is checked.
  form.SetFieldKind(72, {u"\"_Ref1\" \\h"});
  EXPECT_EQ(form.Entry(), DialogEntryOf(u"Note Reference"));
  EXPECT_EQ(form.FootnoteLstBx->currentRow(), 1);
  EXPECT_FALSE(form.NoteRefInsFormattedChkBx->isChecked());
  EXPECT_TRUE(form.NoteRefInsHLinkChkBx->isChecked());
  EXPECT_EQ(WideToUtf8(BuildFieldArguments(form.Choice(), u"")), "\"_Ref1\" \\h \\* MERGEFORMAT");

  TFieldForm two(doc);
  // The two fields name different bookmarks, so no row is selected; position and numbering follow
  // the first field, with ROMAN in row 4.
  two.SetFieldKind(37, {u"\"_Ref1\" \\p \\* ROMAN", u"\"Other\""});
  EXPECT_EQ(two.Entry(), DialogEntryOf(u"Page Reference"));
  EXPECT_EQ(two.BookmarkLstBx->currentRow(), -1);
  EXPECT_TRUE(two.RelPosChkBx->isChecked());
  EXPECT_EQ(two.NumFmtLstBx->currentRow(), 4);
  const TFieldChoice choice = two.Choice();
  // Built for the second field, the text keeps its own bookmark "Other" and takes over \p and
  // ROMAN.
  EXPECT_EQ(WideToUtf8(BuildFieldArguments(choice, u"\"Other\"")), "\"Other\" \\p \\* ROMAN \\* MERGEFORMAT");
}

}  // namespace
}  // namespace tessarin::test
