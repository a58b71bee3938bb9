/*
 * Covers the footnote dialog and the smaller dialog that converts notes. TFootnoteForm holds one
 * set of options for footnotes and one for endnotes, shows the set of the checked kind in shared
 * controls, and hands both back through ClosingData. It can run without a document, as most option
 * tests do; the tests on the insertion place and on conversion use a document with one footnote
 * and one endnote. Conversion picks the notes with NotesToConvert and changes them in a single
 * undoable operation.
 */
#include "ui/dialogs/fields/FootnoteDialog.h"

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include "controls/TDlgButtons.h"
#include "document/editing/EditTestHelpers.h"
#include "document/editing/Notes.h"
#include "document/io/IMessageBoxes.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TField.h"
#include "document/model/TOperationType.h"
#include "foundation/LangTags.h"
#include "foundation/TOptions.h"
#include "foundation/Utf8.h"
#include "ui/dialogs/DialogTestSupport.h"

namespace tessarin::test {
namespace {

class FootnoteDialogTest : public TEditFixture {
protected:
  FootnoteDialogTest() {
    // The values are position, number format, start number and restart rule. The two sets differ
    // in every one of them, so a mix-up between the kinds would show.
    Data.Footnotes = {NotePosition::BottomOfPage, 0, 1, NoteRestart::Continuous};
    Data.Endnotes = {NotePosition::EndOfDocument, 2, 4, NoteRestart::EachSection};
  }
  // Clears the global registration that the conversion test makes through RegisterNoteBodies.
  ~FootnoteDialogTest() override { RegisterOperationBody(otConvertNotes, nullptr); }
  // One footnote and one endnote.
  TDoc& WithNotes() {
    // The second text is the footnote story and the third the endnote story.
    FDoc = Doc(TStoryTexts{"One {<r1}{note}{>r1} two {<r2}{note}{>r2} three\n", "{<t1}{<m1}{note}{>m1} Foot{par}{>t1}",
                           "{<t2}{<m2}{note}{>m2} End{par}{>t2}", {}});
    for (const char* n : {"1", "2"}) {
      const std::string i(n);
      Builder.Field("r" + i).Class = FieldClass::NoteReference;
      Builder.Field("r" + i).NoteText = &Builder.Field("t" + i);
      Builder.Field("t" + i).Class = FieldClass::NoteText;
      Builder.Field("t" + i).NoteRef = &Builder.Field("r" + i);
      Builder.Field("m" + i).Class = FieldClass::NoteMark;
      Builder.Field("m" + i).NoteRef = &Builder.Field("r" + i);
    }
    // Type 1 makes t2 an endnote; t1 keeps the default.
    Builder.Field("t2").NoteType = 1;
    // The classes and links were set after building, so the index must be refreshed before notes
    // are looked up.
    FDoc->FieldIndex().MarkDirty();
    FDoc->SetState(EditState::Hidden, false);
    return *FDoc;
  }
  TNoteDialogData Data;
  std::unique_ptr<TDoc> FDoc;
};

TEST_F(FootnoteDialogTest, EachKindShowsItsOwnOptionsAndKeepsThem) {
  // The two flags select the options mode and the section mode; both are off for the ordinary
  // dialog.
  TFootnoteForm form(nullptr, Data, false, false);
  EXPECT_TRUE(form.FootRadBtn->isChecked());
  EXPECT_EQ(form.NumberingCmbBx->count(), 3);
  EXPECT_FALSE(form.EndLocatCmbBx->isEnabled());
  // Index 2 is EachPage, a restart that only footnotes offer; endnotes have two choices.
  form.NumberingCmbBx->setCurrentIndex(2);
  // Switching the kind stores the footnote values just edited and loads the endnote set. Its start
  // number 4 appears as "iv" because its format 2 is lower-case roman.
  form.EndRadBtn->setChecked(true);
  EXPECT_EQ(form.NumberingCmbBx->count(), 2);
  EXPECT_EQ(form.NumberingCmbBx->currentData().toInt(), NoteRestart::EachSection);
  EXPECT_EQ(form.NumFmtCmbBx->currentData().toInt(), 2);
  EXPECT_EQ(form.StartAtUpDnEdt->text(), QStringLiteral("iv"));
  EXPECT_TRUE(form.EndLocatCmbBx->isEnabled());
  EXPECT_FALSE(form.FootLocatCmbBx->isEnabled());
  // Switching back must bring up the edited footnote values, not those passed to the constructor.
  form.FootRadBtn->setChecked(true);
  EXPECT_EQ(form.NumberingCmbBx->currentData().toInt(), NoteRestart::EachPage);
  EXPECT_EQ(form.StartAtUpDnEdt->text(), QStringLiteral("1"));
  const TNoteDialogData closing = form.ClosingData();
  EXPECT_EQ(closing.Footnotes.Restart, NoteRestart::EachPage);
  EXPECT_EQ(closing.Endnotes.Restart, NoteRestart::EachSection);
  // Kind 1 means footnotes and 2 means endnotes.
  EXPECT_EQ(closing.Kind, 1);
}

TEST_F(FootnoteDialogTest, StartNumbersAreReadInTheChosenFormatAndChecked) {
  // Opens the form on the endnotes, so "vi" is read in their roman format and gives 6.
  Data.Kind = 2;
  TFootnoteForm form(nullptr, Data, false, false);
  form.StartAtUpDnEdt->setText(QStringLiteral("vi"));
  EXPECT_EQ(form.Data().Endnotes.StartNumber, 6);
  // One value lies below the accepted range and one above it.
  for (const char* bad : {"0", "16384"}) {
    // Format 0 reads plain digits, which the roman format of the endnotes would not.
    form.StartAtUpDnEdt->SetNumberKind(0);
    form.StartAtUpDnEdt->setText(QString::fromLatin1(bad));
    TDlgButton* apply = form.DlgButtons().Button(DlgButtonKind::Apply);
    // Apply must show a message and leave the form open, which a modal result of 0 confirms.
    const std::u16string message = MessageDuring([&] { form.DlgButtons().ButtonClick(*apply); }, &form);
    EXPECT_FALSE(message.empty()) << bad;
    EXPECT_EQ(form.ModalResult(), 0) << bad;
  }
}

TEST_F(FootnoteDialogTest, ATypedMarkHasNoFont) {
  TFootnoteForm form(nullptr, Data, false, false);
  form.CustomMarkEdtW->setText(QStringLiteral("*"));
  const TNoteDialogData closing = form.ClosingData();
  EXPECT_EQ(WideToUtf8(closing.Mark), "*");
  // The font stays empty for a typed mark, while a mark from the symbol picker brings its own.
  EXPECT_EQ(closing.MarkFont, "");
}

// "Symbol..." picks the mark in the symbol picker, which starts at the remembered symbol; the
// mark keeps the chosen font and the language, the user's when none was remembered.
TEST_F(FootnoteDialogTest, AChosenSymbolMarkHasItsFontAndLanguage) {
  Options().Internal.Ftn_CustomMarkFont = "Serif";
  Options().Internal.Ftn_CustMarkSymb = 65;
  // Zero means that no language is remembered, so the mark is expected to get the user's default.
  Options().Internal.Ftn_CustomMarkLang = 0;
  std::pair<std::string, int32_t> offered;
  // The service is global and captures the local "offered" by reference, so it must be reset
  // before this test ends. The picker receives the remembered font and code and overwrites both
  // with the choice.
  FootnoteDialogServices().PickSymbol = [&offered](std::string& font, int32_t& code) {
    offered = {font, code};
    font = "Sans";
    code = 169;
    return true;
  };
  {
    TFootnoteForm form(nullptr, Data, false, false);
    ASSERT_TRUE(form.SymbBtn->isEnabled());
    PressWithSpace(*form.SymbBtn);
    const TNoteDialogData closing = form.ClosingData();
    EXPECT_EQ(offered, std::make_pair(std::string("Serif"), 65));
    EXPECT_EQ(closing.Mark, u"\u00A9");
    EXPECT_EQ(closing.MarkFont, "Sans");
    EXPECT_EQ(closing.MarkLanguage, GetUserDefaultLangId());
    EXPECT_EQ(Options().Internal.Ftn_CustMarkSymb, 169) << "remembered for the next time";
  }
  // Runs after the inner block has destroyed the form, so the form never outlives the services it
  // uses.
  FootnoteDialogServices() = {};
}

TEST_F(FootnoteDialogTest, ModesHideWhatTheyDoNotUse) {
  // In the options mode there is no mark to insert, so OK is missing and Apply becomes the default
  // button.
  TFootnoteForm options(nullptr, Data, true, false);
  EXPECT_EQ(options.DlgButtons().Button(DlgButtonKind::Ok), nullptr);
  EXPECT_FALSE(options.CustomMarkEdtW->isVisibleTo(&options));
  EXPECT_TRUE(options.DlgButtons().Button(DlgButtonKind::Apply)->isDefault());
  // In the section mode Apply is the button that closes the dialog and is labelled OK.
  TFootnoteForm section(nullptr, Data, false, true);
  EXPECT_EQ(section.DlgButtons().Button(DlgButtonKind::Apply)->text(), QStringLiteral("OK"));
  EXPECT_FALSE(section.ConvertBtn->isVisibleTo(&section));
  EXPECT_FALSE(section.ApplyCmbBx->isVisibleTo(&section));
}

TEST_F(FootnoteDialogTest, InsertIsOffOutsideTheMainText) {
  TDoc& doc = WithNotes();
  // Places the caret in the first footnote paragraph; the next line gives the selection the same
  // start and end, so it is empty there.
  doc.Caret() = TDocPos{doc.StoryFirstPar(Story::Footnotes), 2, 0, 0};
  doc.Selection().SetRange(doc.Caret().Par, 2, doc.Caret().Par, 2);
  TFootnoteForm form(&doc, Data, false, false);
  EXPECT_FALSE(form.DlgButtons().Button(DlgButtonKind::Ok)->isEnabled());
  EXPECT_FALSE(form.CustomMarkEdtW->isEnabled());
  // Converting works on the whole document and does not depend on the caret.
  EXPECT_TRUE(form.ConvertBtn->isEnabled());
}

TEST_F(FootnoteDialogTest, ConvertingNotesTakesTheChosenStoriesInOneStep) {
  TDoc& doc = WithNotes();
  // Choice 0 takes the footnotes, 1 the endnotes and 2 both, with the footnotes first.
  const struct {
    int32_t choice;
    std::vector<const char*> notes;
  } cases[] = {{0, {"t1"}}, {1, {"t2"}}, {2, {"t1", "t2"}}};
  for (const auto& c : cases) {
    const std::vector<TField*> notes = NotesToConvert(doc, c.choice);
    ASSERT_EQ(notes.size(), c.notes.size()) << c.choice;
    for (size_t i = 0; i < notes.size(); ++i) EXPECT_EQ(notes[i], &Builder.Field(c.notes[i])) << c.choice;
  }
  TConvertNotesForm form(doc);
  EXPECT_TRUE(form.SwapRadBtn->isEnabled());
  EXPECT_TRUE(form.FootToEndRadBtn->isChecked());

  // Needed from here on only: listing the notes reads the document, while performing the operation
  // requires its body.
  RegisterNoteBodies();
  const std::vector<std::string> before = Snapshot(Builder.Pars(), doc);
  // The operation receives a pointer to this vector, so it has to stay alive during the call.
  std::vector<TField*> swap = NotesToConvert(doc, 2);
  doc.PerformOperation(otConvertNotes, {&swap});
  EXPECT_NE(Snapshot(Builder.Pars(), doc), before);
  // A single undo must restore the whole snapshot although two notes were converted.
  doc.Undo(false);
  EXPECT_EQ(Snapshot(Builder.Pars(), doc), before);
}

TEST_F(FootnoteDialogTest, ADoubleClickOnAConversionChoiceTakesItAsOk) {
  TDoc& doc = WithNotes();
  // Sends the event directly to the centre of the button, so the form need not be on screen and
  // the result is known when the call returns.
  const auto doubleClick = [](QWidget* target) {
    const QPointF at(target->rect().center());
    QMouseEvent event(QEvent::MouseButtonDblClick, at, target->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
  };
  TConvertNotesForm swap(doc);
  doubleClick(swap.SwapRadBtn);
  EXPECT_EQ(swap.ModalResult(), ModalResult::Ok);
  // The double click both selects the choice, 2 for swapping, and accepts the dialog.
  EXPECT_EQ(swap.Choice(), 2);

  // Without notes there is nothing to swap, so the choice is disabled.
  auto plain = Doc("No notes\n");
  TConvertNotesForm none(*plain);
  ASSERT_FALSE(none.SwapRadBtn->isEnabled());
  doubleClick(none.SwapRadBtn);
  EXPECT_EQ(none.ModalResult(), 0) << "a choice that cannot be taken closes nothing";
}

}  // namespace
}  // namespace tessarin::test
