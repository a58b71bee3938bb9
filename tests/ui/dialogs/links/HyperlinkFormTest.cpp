/*
 * Drives the hyperlink dialog against small documents and checks both its boxes and the field it
 * leaves behind. Opening the form reads the document: a link at the caret is taken up for editing,
 * and an address in plain text is selected and offered as the target. Accept checks the target,
 * asks through the hooks where needed and writes the instruction and the display text. Tests that
 * look at fields afterwards refresh the field index first. The last test covers the rule for
 * relative file paths on its own.
 */
#include "ui/dialogs/links/HyperlinkForm.h"

#include <gtest/gtest.h>

#include "document/editing/EditTestHelpers.h"
#include "document/editing/Fields.h"
#include "document/editing/TFieldIndex.h"
#include "document/layout/SelectionQueries.h"
#include "document/layout/TextServices.h"
#include "document/model/TEditDispatcher.h"
#include "ui/dialogs/DialogTestSupport.h"

namespace tessarin::test {
namespace {

// Stands in for the user: the hooks record each text in Told and answer from Answer, so that no
// message box opens.
class THyperlinkFormTest : public TEditFixture {
protected:
  THyperlinkFormTest() {
    RegisterFieldAndSectionBodies();
    RegisterTypingBodies();
    // Installed as a pointer to a member of this fixture. The destructor body takes it out again
    // before the member is destroyed.
    SetInternetAddresses(&Addresses);
    Hooks.Inform = [this](const std::u16string& text) { Told.push_back(text); };
    Hooks.AskOptional = [this](const std::u16string& text, int32_t) {
      Told.push_back(text);
      return Answer;
    };
    Hooks.Confirm = [this](const std::u16string& text) {
      Told.push_back(text);
      // 6 counts as Yes here; the tests use 7 for No.
      return Answer == 6;
    };
    Hooks.ChooseBookmark = [this](TDoc&, std::string& name) {
      ++BookmarkDialogs;
      name = "chosen";
      return true;
    };
  }
  ~THyperlinkFormTest() override { SetInternetAddresses(nullptr); }

  // "Go there now" with "there" a hyperlink (field "l") of the instruction, the caret inside it.
  std::unique_ptr<TDoc> LinkDoc(const std::u16string& instruction) {
    auto doc = Doc("Go {<l}there{>l} now\n");
    TField& field = Builder.Field("l");
    field.Class = FieldClass::Field;
    field.Type = FieldTypeCode::Hyperlink;
    field.Instruction = instruction;
    // The class, type and instruction were filled in after the document was built, so the index
    // has to be refreshed for the link to be found.
    doc->FieldIndex().Refresh();
    doc->Caret() = TDocPos{0, 5, 0, 0};
    return doc;
  }

  TInternetAddresses Addresses;
  THyperlinkDialogHooks Hooks;
  std::vector<std::u16string> Told;
  int32_t Answer = 6;
  int32_t BookmarkDialogs = 0;
};

TEST_F(THyperlinkFormTest, TheAddressAtTheCaretIsSelectedAndBecomesTheLink) {
  auto doc = Doc("See www.example.com today\n");
  // Offset 8 is inside the address, which starts behind "See " at 4 and is 15 characters long. The
  // form therefore selects 4 to 19, and the same text fills both boxes.
  doc->Caret() = TDocPos{0, 8, 0, 0};
  THyperlinkForm form(*doc, 4540, Hooks);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Insert Hyperlink"));
  EXPECT_TRUE(form.RmvBtn->isHidden());
  EXPECT_EQ(form.URLEdt->text(), QStringLiteral("www.example.com"));
  EXPECT_EQ(RangesText(doc->Selection()), "0,4-0,19");
  EXPECT_EQ(form.TextEdt->text(), QStringLiteral("www.example.com"));
  ASSERT_TRUE(form.Accept());
  doc->FieldIndex().Refresh();
  ASSERT_EQ(doc->FieldCount(), 1);
  EXPECT_EQ(doc->Field(0).Type, FieldTypeCode::Hyperlink);
  EXPECT_EQ(doc->Field(0).Instruction, u"HYPERLINK \"www.example.com\"");
  // The display text replaces the selected address, so the address still appears once and not
  // twice.
  EXPECT_EQ(PlainText(*doc, 0), "See www.example.com today|");
}

// A file name with characters beyond the code page keeps them in the link, as typed into the box.
TEST_F(THyperlinkFormTest, ATargetKeepsCharactersBeyondTheCodePage) {
  auto doc = Doc("Read it\n");
  doc->Caret() = TDocPos{0, 0, 0, 0};
  THyperlinkForm form(*doc, 4540, Hooks);
  // The target is split at its hash: the path becomes the quoted address and "top" goes behind the
  // \l switch.
  TypeOver(*form.URLEdt, QString::fromStdU16String(u"/home/ana/\u0417\u0430\u043C\u0435\u0442\u043A\u0438.rtf#top"));
  TypeOver(*form.TextEdt, QStringLiteral("notes"));
  ASSERT_TRUE(form.Accept());
  doc->FieldIndex().Refresh();
  ASSERT_EQ(doc->FieldCount(), 1);
  EXPECT_EQ(doc->Field(0).Instruction,
            u"HYPERLINK \"/home/ana/\u0417\u0430\u043C\u0435\u0442\u043A\u0438.rtf\" \\l \"top\"");
}

TEST_F(THyperlinkFormTest, CancelPutsTheCaretBehindWhatTheDialogSelected) {
  auto doc = Doc("See www.example.com today\n");
  doc->Caret() = TDocPos{0, 8, 0, 0};
  {
    THyperlinkForm form(*doc, 4540, Hooks);
    ASSERT_TRUE(HasSelection(*doc));
    // The caret goes to 19, the end of the selected address, and not back to 8 where it stood
    // before the dialog opened.
    form.CancelCleanup();
  }
  EXPECT_FALSE(HasSelection(*doc));
  EXPECT_EQ(doc->Caret().Offset, 19);
}

TEST_F(THyperlinkFormTest, ASelectionWithAPictureKeepsItsText) {
  auto doc = Doc("a{pic 1}b more\n");
  // The picture takes up one position, so the range 0 to 3 covers "a", the picture and "b".
  doc->Selection().SetRange(0, 0, 0, 3);
  THyperlinkForm form(*doc, 4540, Hooks);
  EXPECT_TRUE(form.DisplayFixed());
  EXPECT_FALSE(form.TextEdt->isEnabled());
  EXPECT_EQ(form.TextEdt->text(), QString::fromStdU16String(FixedDisplayText));
  form.URLEdt->setText(QStringLiteral("http://example.com/"));
  ASSERT_TRUE(form.Accept());
  // The placeholder shown in the disabled box must not reach the document, where it would
  // overwrite the picture.
  EXPECT_EQ(PlainText(*doc, 0), "a{10}b more|");
}

TEST_F(THyperlinkFormTest, AMissingBookmarkAsksAndNoOffersTheBookmarks) {
  auto doc = Doc("Plain text\n");
  doc->Caret() = TDocPos{0, 0, 0, 0};
  THyperlinkForm form(*doc, 4540, Hooks);
  form.URLEdt->setText(QStringLiteral("#Nowhere"));
  // No leads from the question about the missing bookmark to the bookmark chooser. Accept still
  // returns false: the chosen name is put into the box, and the dialog stays open for the user to
  // confirm it.
  Answer = 7;
  EXPECT_FALSE(form.Accept());
  EXPECT_EQ(BookmarkDialogs, 1);
  EXPECT_EQ(form.URLEdt->text(), QStringLiteral("#chosen"));
  form.URLEdt->clear();
  EXPECT_FALSE(form.Accept());
  EXPECT_EQ(Told.back(), EmptyHyperlinkTargetText);
}

TEST_F(THyperlinkFormTest, EditingChangesTheInstructionAndDeactivateKeepsTheText) {
  auto doc = LinkDoc(u"HYPERLINK \"http://old.example/\" \\o \"Tip\"");
  // The form edits this existing field in place, so the reference shows the new instruction
  // afterwards.
  TField& field = Builder.Field("l");
  {
    THyperlinkForm form(*doc, 4540, Hooks);
    EXPECT_TRUE(form.EditMode());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Edit Hyperlink"));
    EXPECT_EQ(form.URLEdt->text(), QStringLiteral("http://old.example/"));
    EXPECT_EQ(form.TipEdt->text(), QStringLiteral("Tip"));
    EXPECT_EQ(form.TextEdt->text(), QStringLiteral("there"));
    // The tip is left alone here; it must survive the edit, with the new \l part placed in front
    // of its \o switch.
    form.URLEdt->setText(QStringLiteral("http://new.example/#part"));
    form.TextEdt->setText(QStringLiteral("here"));
    ASSERT_TRUE(form.Accept());
  }
  EXPECT_EQ(field.Instruction, u"HYPERLINK \"http://new.example/\" \\l \"part\" \\o \"Tip\"");
  EXPECT_EQ(PlainText(*doc, 0), "Go here now|");
  doc->FieldIndex().Refresh();
  // The second form looks for a link at the selection or caret, so the caret is put back into the
  // link text.
  doc->Selection().Clear();
  doc->Caret() = TDocPos{0, 4, 0, 0};
  {
    THyperlinkForm form(*doc, 4541, Hooks);
    ASSERT_TRUE(form.EditMode());
    // Removing the link takes away the field but leaves the words it surrounded.
    form.RmvBtnClick();
  }
  EXPECT_EQ(PlainText(*doc, 0), "Go here now|");
  doc->FieldIndex().Refresh();
  EXPECT_EQ(GetHyperlinkAtSelection(*doc, nullptr, FieldTypeCode::Hyperlink), nullptr);
}

TEST_F(THyperlinkFormTest, AnEditOfTheLinkIsUndoneInOneStep) {
  auto doc = LinkDoc(u"HYPERLINK \"http://old.example/\"");
  TField& field = Builder.Field("l");
  // The edit changes both the instruction and the text. Coming back to this index after a single
  // Undo shows that the two were recorded as one step.
  const int32_t stepsBefore = doc->UndoIndex();
  {
    THyperlinkForm form(*doc, 4540, Hooks);
    ASSERT_TRUE(form.EditMode());
    form.URLEdt->setText(QStringLiteral("http://new.example/"));
    form.TextEdt->setText(QStringLiteral("here"));
    ASSERT_TRUE(form.Accept());
  }
  ASSERT_EQ(PlainText(*doc, 0), "Go here now|");
  doc->Undo(false);
  EXPECT_EQ(field.Instruction, u"HYPERLINK \"http://old.example/\"");
  EXPECT_EQ(PlainText(*doc, 0), "Go there now|");
  EXPECT_EQ(doc->UndoIndex(), stepsBefore);
  doc->Redo();
  EXPECT_EQ(PlainText(*doc, 0), "Go here now|");
  EXPECT_EQ(field.Instruction, u"HYPERLINK \"http://new.example/\"");
}

TEST(HyperlinkPathsTest, RelativeOnlyInsideTheDocumentsFolder) {
  // The folder is stripped only from a path that lies below it. A path outside keeps its full form
  // and gets no "../", and without a document folder the path stays as it is.
  EXPECT_EQ(RelativeLinkPath("/home/u/docs/sub/a.rtf", "/home/u/docs"), std::filesystem::path("sub/a.rtf"));
  EXPECT_EQ(RelativeLinkPath("/home/u/other/a.rtf", "/home/u/docs"), std::filesystem::path("/home/u/other/a.rtf"));
  EXPECT_EQ(RelativeLinkPath("/home/u/a.rtf", ""), std::filesystem::path("/home/u/a.rtf"));
}

}  // namespace
}  // namespace tessarin::test
