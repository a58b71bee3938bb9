/*
 * Runs the list dialog against a document of three paragraphs and the global list gallery. A
 * TListDialogCall carries the request in and the outcome back: the form works on its own copy of
 * the list, and TakeResult writes the result, the new list, the level and the scope into the call.
 * Gallery commands, in contrast, change the shared gallery at once. The fixture therefore loads
 * the gallery afresh for each test and replaces the message boxes with recorded ones.
 */
#include "ui/dialogs/lists/ListForm.h"

#include <QCheckBox>
#include <QColor>
#include <QImage>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QTabBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "controls/TDlgButtons.h"
#include "controls/TValidationEdit.h"
#include "document/editing/EditTestHelpers.h"
#include "document/model/PictureBudget.h"
#include "document/model/TAutoList.h"
#include "document/model/TDocObject.h"
#include "foundation/GuiMetrics.h"
#include "foundation/ScratchFolders.h"
#include "platform/qt/QtPictureDecoder.h"
#include "foundation/TStyle.h"
#include "foundation/TStyleList.h"
#include "foundation/UndefValue.h"
#include "ui/dialogs/lists/ListGallery.h"
#include "ui/dialogs/lists/TLevelTextEdit.h"
#include "ui/toolbars/FullListPreview.h"

namespace tessarin::test {
namespace {

class ListFormTest : public TEditFixture {
protected:
  ListFormTest() {
    // The gallery outlives each test, so its entries, its default for each of the three list types
    // and its changed flag are reset before it is loaded again.
    ListGallery().Free();
    for (int32_t type = 0; type < 3; ++type) ListGallery().SetDefaultIndex(type, 0);
    ListGallery().SetChanged(false);
    ListGallery().Load(true, {}, {});
    ListDialogServices().Confirm = [this](const std::u16string& text) {
      Messages.push_back(text);
      return Answer;
    };
    ListDialogServices().Inform = [this](const std::u16string& text) { Messages.push_back(text); };
    FDoc = Doc("One\nTwo\nThree\n");
  }
  ~ListFormTest() override {
    // The callbacks capture this fixture and must not stay behind after it is gone.
    ListDialogServices() = {};
    ListGallery().Free();
  }
  // An outline list with numbers on every level, on all three paragraphs.
  TAutoList& Outline() {
    auto list = std::make_unique<TAutoList>();
    // Entry 15 is the first outline list in the gallery, so the document's list starts out
    // identical to a gallery entry. The test of adding an identical list relies on that.
    list->Assign(ListGallery().Entry(15));
    TAutoList& added = FDoc->AddList(std::move(list));
    for (int32_t par = 0; par < 3; ++par) {
      // Paragraphs refer to their list by its tag, and the document owns the list itself.
      FDoc->Par(par).Format()[ParValue::AutoList] = added.TagRef();
      FDoc->Par(par).Format()[ParValue::ListLevel] = 0;
    }
    return added;
  }
  // The form writes its outcome into the call it was given, so tests keep the call in a variable
  // that outlives the form.
  TListDialogCall Call(const TAutoList* list, int32_t level = 0, uint8_t flags = ListDialogFlag::ShowGallery) {
    TListDialogCall call;
    call.List = list;
    call.Level = level;
    call.Doc = FDoc.get();
    call.Flags = flags;
    call.Caption = u"List";
    return call;
  }
  QString CancelText(TListForm& form) { return form.DlgButtons().Button(DlgButtonKind::Cancel)->text(); }

  std::unique_ptr<TDoc> FDoc;
  std::vector<std::u16string> Messages;
  bool Answer = false;
};

TEST_F(ListFormTest, SeveralListsShowTheirTextNoTypeAndNoScope) {
  TListDialogCall call = Call(MixedListMarker(), 0, ListDialogFlag::ShowGallery | ListDialogFlag::ApplyTo);
  // Set to something other than 0 beforehand, so that the form's reset can be seen.
  call.ApplyTo = 1;
  TListForm form(call);
  EXPECT_EQ(form.windowTitle(), "List");
  // isVisibleTo tells whether the panel would show if the form were shown, which this form is not.
  EXPECT_TRUE(form.NoListPanel->isVisibleTo(&form));
  EXPECT_TRUE(form.NoListLbl->text().startsWith("The document selection contains multiple lists"));
  EXPECT_FALSE(form.ApplyCmbBx->isVisibleTo(&form));
  EXPECT_EQ(call.ApplyTo, 0);
  // Every entry shows while no list is edited.
  EXPECT_EQ(form.GalleryCells().size(), 20u);
  // The marker for several lists comes back as it went in and no new list is made, so the caller
  // sees that there is nothing to apply.
  form.TakeResult();
  EXPECT_EQ(call.Result, MixedListMarker());
  EXPECT_EQ(call.NewList, nullptr);
}

TEST_F(ListFormTest, OkHandsBackAWorkingCopyAndTheLevelTheCallersListStaysAsItWas) {
  TAutoList& list = Outline();
  TListDialogCall call = Call(&list, 2);
  TListForm form(call);
  EXPECT_EQ(form.TabCtrl1->tabText(form.TabCtrl1->currentIndex()), "Outline");
  EXPECT_TRUE(form.LevelPanel->isVisibleTo(&form));
  EXPECT_TRUE(form.RestartChkBx->isVisibleTo(&form));
  // The level selected at the end is handed back, so it also tells the caller which level the user
  // was last on.
  form.LvlLstBx->setCurrentRow(4);
  form.LegalNumChkBx->setChecked(true);
  form.TakeResult();
  ASSERT_NE(call.NewList, nullptr);
  // NewList owns the working copy and Result merely points at it.
  EXPECT_EQ(call.Result, call.NewList.get());
  EXPECT_EQ(call.Level, 4);
  EXPECT_EQ(call.NewList->Level(4).LegalNumbering, 1);
  EXPECT_EQ(list.Level(4).LegalNumbering, 0);
}

TEST_F(ListFormTest, AnOutlineLevelSwitchedToBulletsAndBackGetsItsNumberFormatBack) {
  TAutoList& list = Outline();
  TListDialogCall call = Call(&list, 1);
  TListForm form(call);
  // Copied by value, because switching to bullets overwrites the level's text.
  const std::u16string before = form.EditedList()->Level(1).LevelText;
  form.BulLvlRadBtn->setChecked(true);
  EXPECT_TRUE(form.EditedList()->IsBulletLevel(1));
  EXPECT_TRUE(form.BulPanel->isVisibleTo(&form));
  EXPECT_FALSE(form.NumPanel->isVisibleTo(&form));
  form.NumLvlRadBtn->setChecked(true);
  EXPECT_EQ(form.EditedList()->Level(1).LevelText, before);
  EXPECT_EQ(form.EditedList()->Level(1).NumberKind, 4);
}

TEST_F(ListFormTest, NoneAndTheLevelNumberBoxAndTheTextEditKeepStyleAndTextInStep) {
  TAutoList& list = Outline();
  TListDialogCall call = Call(&list, 1);
  TListForm form(call);
  // Refers to the level of the form's working copy, so it follows each change made through the
  // widgets below.
  TListLevel& level = form.EditedList()->Level(1);
  // Item 0 is "(None)". It takes the number out and leaves the closing bracket, and a start number
  // then has no meaning.
  form.NumStyleCmbBx->setCurrentIndex(0);
  EXPECT_EQ(level.NumberKind, NoNumberKind);
  EXPECT_EQ(level.LevelText, u")");
  EXPECT_FALSE(form.StartAtUpDnEdt->isEnabled());
  ASSERT_EQ(form.PrevLvlNumCmbBx->count(), 2);
  form.LevelTextEdt->Cells().SetCaret(0);
  form.PrevLvlNumCmbBx->setCurrentIndex(1);
  // Qt emits activated for a choice by the user but not for setCurrentIndex, so the test has to
  // emit it itself.
  emit form.PrevLvlNumCmbBx->activated(1);
  // The number goes in at caret 0, in front of the bracket, and the caret moves behind it to 1. As
  // there was no style, decimal is set; the earlier style 4 does not return.
  EXPECT_EQ(level.LevelText, (std::u16string{char16_t(1), u')'}));
  EXPECT_EQ(level.NumberKind, 0);
  EXPECT_EQ(form.NumStyleCmbBx->currentText(), "1, 2, 3, ...");
  EXPECT_TRUE(form.StartAtUpDnEdt->isEnabled());
  EXPECT_EQ(form.LevelTextEdt->Cells().Caret(), 1);

  // Deleting the own number in the edit turns the style into "(None)".
  form.LevelTextEdt->Cells().SetCaret(1);
  form.LevelTextEdt->Cells().Backspace();
  // Backspace on the cells bypasses the edit's own key handling, so the form has to be told of the
  // change.
  form.LevelTextEdt->OnChange();
  EXPECT_EQ(level.NumberKind, NoNumberKind);
  EXPECT_EQ(form.NumStyleCmbBx->currentText(), "(None)");
  EXPECT_FALSE(form.StartAtUpDnEdt->isEnabled());
}

TEST_F(ListFormTest, StartAtTakesZeroOnlyWhereTheStyleCanShowIt) {
  TAutoList& list = Outline();
  TListDialogCall call = Call(&list, 0);
  TListForm form(call);
  // Items 1 and 9 are the plain and the zero-padded decimal styles, which can show a 0. The other
  // two start at 1.
  const struct {
    int32_t item;  // of the number style box
    bool zero;
  } cases[] = {{1, true}, {9, true}, {2, false}, {5, false}};
  for (const auto& c : cases) {
    form.NumStyleCmbBx->setCurrentIndex(c.item);
    form.StartAtUpDnEdt->setText(QStringLiteral("0"));
    EXPECT_EQ(form.StartAtUpDnEdt->IsValid(), c.zero) << c.item;
  }
}

TEST_F(ListFormTest, TheScopeIsFixedForAStyleListAndForAWholeSelectedList) {
  TAutoList& list = Outline();
  const uint8_t flags = ListDialogFlag::ShowGallery | ListDialogFlag::ApplyTo;
  // The range runs from the start of the first paragraph to just before the end mark of the last,
  // which is enough to count as the whole list.
  FDoc->Selection().SetRange(0, 0, 2, FDoc->Par(2).Length() - 1);
  {
    TListDialogCall call = Call(&list, 0, flags);
    TListForm form(call);
    EXPECT_TRUE(form.ApplyCmbBx->isVisibleTo(&form));
    EXPECT_EQ(form.ApplyCmbBx->currentText(), "whole list");
    EXPECT_FALSE(form.ApplyCmbBx->isEnabled());
    form.TakeResult();
    EXPECT_EQ(call.ApplyTo, 1);
  }
  // A single character in the second paragraph is just part of the list, so the user may choose
  // the scope.
  FDoc->Selection().SetRange(1, 0, 1, 1);
  {
    TListDialogCall call = Call(&list, 0, flags);
    TListForm form(call);
    EXPECT_TRUE(form.ApplyCmbBx->isEnabled());
  }
  std::unique_ptr<TStyle> style = FDoc->Styles().NewStyle();
  style->Name = "Listed";
  // The selection is still the partial one that left the box enabled, so it is the style's use of
  // the list that fixes the scope now.
  style->ParFormat[ParValue::AutoList] = list.TagRef();
  FDoc->Styles().Add(std::move(style));
  {
    TListDialogCall call = Call(&list, 0, flags);
    TListForm form(call);
    EXPECT_EQ(form.ApplyCmbBx->currentIndex(), 0);
    EXPECT_FALSE(form.ApplyCmbBx->isEnabled());
  }
}

// The style dialog hands over a style of the sheet being edited: the lists the other styles use,
// and the labels, come from that sheet, not from the document's, which the edit may have changed.
TEST_F(ListFormTest, AnEditedStylesListsComeFromTheSheetBeingEdited) {
  TAutoList& kept = Outline();
  auto other = std::make_unique<TAutoList>();
  other->Assign(ListGallery().Entry(16));
  TAutoList& dropped = FDoc->AddList(std::move(other));
  // Returns the style as stored in the sheet, not the one passed in, so that the caller can go on
  // to edit it there.
  const auto addStyle = [](TStyleList& sheet, const char* name, const TAutoList* list) -> TStyle& {
    std::unique_ptr<TStyle> style = sheet.NewStyle();
    style->Name = name;
    if (list) style->ParFormat[ParValue::AutoList] = list->TagRef();
    return sheet.Style(sheet.Add(std::move(style)));
  };
  // In the document a style uses the list the edit takes away.
  addStyle(FDoc->Styles(), "Old", &dropped);
  TStyleList sheet(FDoc.get());
  sheet.Assign(FDoc->Styles());
  // Only the copied sheet loses this link; the document's "Old" style still uses the list. A form
  // that read the document's styles would therefore show a list too many.
  sheet.Style(sheet.IndexOfName("Old")).ParFormat[ParValue::AutoList] = UndefValue;
  addStyle(sheet, "Fresh", &kept);
  // Added last, so the sheet does not grow any more after this reference is taken.
  TStyle& edited = addStyle(sheet, "Edited", &kept);

  TListDialogCall call = Call(&kept, 0, ListDialogFlag::ShowGallery | ListDialogFlag::NoListItem);
  call.Options.EditedStyle = &edited;
  call.Options.EditedStyleIndex = sheet.IndexOfName("Edited");
  TListForm form(call);
  EXPECT_EQ(form.AssociatedList(), &kept);
  ASSERT_EQ(form.TabCtrl2->count(), 2);
  EXPECT_EQ(form.TabCtrl2->currentIndex(), 1);
  // "Fresh" and the edited style share one list.
  EXPECT_EQ(form.LstBx->count(), 1);  // the list "Fresh" uses; none of "Old"'s
}

TEST_F(ListFormTest, GalleryChangesTurnCancelIntoCloseAndTheDefaultCannotBeDeleted) {
  TListDialogCall call = Call(nullptr, 0, ListDialogFlag::ShowGallery | ListDialogFlag::NoListItem);
  TListForm form(call);
  // The 20 gallery entries plus a leading cell for no list, whose pointer is null. A cell's row is
  // therefore one more than the entry's index in the gallery.
  ASSERT_EQ(form.GalleryCells().size(), 21u);
  EXPECT_EQ(form.GalleryCells().front(), nullptr);
  // The first numbered list comes after the bulleted ones, yet cannot move left.
  form.LstBx->setCurrentRow(9);
  EXPECT_FALSE(form.IsGalleryCommandEnabled(GalleryCommand::MoveLeft));
  EXPECT_TRUE(form.IsGalleryCommandEnabled(GalleryCommand::MoveRight));
  EXPECT_FALSE(form.IsGalleryCommandEnabled(GalleryCommand::SetDefault));
  EXPECT_FALSE(form.IsGalleryCommandEnabled(GalleryCommand::Restore));
  // The command does run, but ends in a notice and changes nothing, so the button still reads
  // "Cancel".
  form.RunGalleryCommand(GalleryCommand::Delete);
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0],
            u"The selected list cannot be deleted because it is the default simple numbered list in the List Gallery.");
  EXPECT_EQ(CancelText(form), "Cancel");

  // The gallery has now changed, and cancelling would not take that back, so the button reads
  // "Close".
  form.RunGalleryCommand(GalleryCommand::MoveRight);
  EXPECT_EQ(form.LstBx->currentRow(), 10);
  EXPECT_EQ(CancelText(form), "Close");
  EXPECT_TRUE(form.IsGalleryCommandEnabled(GalleryCommand::Restore));
  // Restoring asks first, and this answers yes.
  Answer = true;
  form.RunGalleryCommand(GalleryCommand::Restore);
  // Entry 8 is again the list with a full stop behind its number, so the move has been undone.
  EXPECT_EQ(&ListGallery().Entry(8), form.GalleryCells()[9]);
  EXPECT_EQ(ListGallery().Entry(8).Level(0).LevelText, (std::u16string{char16_t(0), u'.'}));
}

TEST_F(ListFormTest, AddingAnIdenticalListHighlightsItFirstAndNoLeavesTheGalleryAlone) {
  TAutoList& list = Outline();
  TListDialogCall call = Call(&list, 0);
  TListForm form(call);
  // While an outline list is edited, the gallery shows the five outline entries and no cell for no
  // list. Here a row is counted from the first outline entry.
  ASSERT_EQ(form.GalleryCells().size(), 5u);
  Answer = false;
  // The list equals the first outline entry, so that row is highlighted and a question asked. The
  // answer is no, and the gallery keeps its 20 entries.
  form.RunGalleryCommand(GalleryCommand::Add);
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(form.LstBx->currentRow(), 0);
  EXPECT_EQ(ListGallery().Count(), 20);
  EXPECT_EQ(CancelText(form), "Cancel");
  EXPECT_FALSE(ListGallery().Changed());
  // Loading the entry that is already shown is of no use.
  EXPECT_FALSE(form.IsGalleryCommandEnabled(GalleryCommand::Load));

  // A different start number is enough to make the list new, so the second Add asks nothing and
  // appends it as the sixth cell.
  form.EditedList()->Level(0).StartNumber = 3;
  form.RunGalleryCommand(GalleryCommand::Add);
  EXPECT_EQ(Messages.size(), 1u);
  EXPECT_EQ(ListGallery().Count(), 21);
  EXPECT_EQ(form.GalleryCells().size(), 6u);
  EXPECT_EQ(form.LstBx->currentRow(), 5);
  EXPECT_EQ(CancelText(form), "Close");
}

TEST_F(ListFormTest, LoadingAnEntryOfAnotherTypeSwitchesTheTypeTab) {
  TListDialogCall call = Call(nullptr, 0, ListDialogFlag::ShowGallery | ListDialogFlag::NoListItem);
  TListForm form(call);
  form.LstBx->setCurrentRow(10);  // gallery entry 9: the second numbered list
  form.RunGalleryCommand(GalleryCommand::Load);
  ASSERT_TRUE(IsRealList(form.EditedList()));
  EXPECT_EQ(form.EditedList()->GetListType(), ListType::Numbered);
  EXPECT_EQ(form.TabCtrl1->tabText(form.TabCtrl1->currentIndex()), "Simple numbered");
  EXPECT_EQ(form.EditedList()->Level(0).LevelText, (std::u16string{char16_t(0), u')'}));
  // Loading the cell for no list drops the working list, and the result is a null pointer, not the
  // marker for several lists.
  form.LstBx->setCurrentRow(0);
  form.RunGalleryCommand(GalleryCommand::Load);
  EXPECT_EQ(form.EditedList(), nullptr);
  form.TakeResult();
  EXPECT_EQ(call.Result, nullptr);
}

TEST_F(ListFormTest, APictureEntryMadeDefaultIsCopiedIntoTheDocumentAndCompared) {
  TQtPictureDecoder decoder;
  // The decoder and the folders are local objects installed globally, so both are taken out again
  // at the end of the test.
  SetPictureDecoder(&decoder);
  TScratchDir scratch;
  TFakeSystemFolders folders(scratch.Path());
  SetSystemFolders(&folders);
  const std::filesystem::path bullets = scratch.Path() / "Bullets";
  std::filesystem::create_directories(bullets);
  QImage image(12, 12, QImage::Format_RGB32);
  image.fill(QColor(30, 120, 200));
  ASSERT_TRUE(image.save(QString::fromStdString((bullets / "dot.png").string()), "PNG"));
  {
    ListGallery().Free();
    // Loading with this folder turns the saved picture into a bulleted entry of its own.
    ListGallery().Load(true, {}, bullets);
    const std::vector<TAutoList*> ofType = ListGallery().OfType(ListType::Bulleted);
    const auto picture = std::find_if(ofType.begin(), ofType.end(),
                                      [](const TAutoList* list) { return list->Level(0).PictureBullet != nullptr; });
    ASSERT_NE(picture, ofType.end());
    // The default is counted within its list type, so the position comes from the bulleted entries
    // and not from the whole gallery.
    ListGallery().SetDefaultIndex(ListType::Bulleted, int32_t(picture - ofType.begin()));
    TDocObject* galleryPicture = (*picture)->Level(0).PictureBullet;

    TListDialogCall call = Call(nullptr, 0, ListDialogFlag::ShowGallery | ListDialogFlag::NoListItem);
    TListForm form(call);
    // The form opened without a list. Leaving the bulleted tab and coming back makes it build a
    // working list from the default entry.
    form.TabCtrl1->setCurrentIndex(1);
    form.TabCtrl1->setCurrentIndex(0);  // the working bulleted list, made from the default entry
    ASSERT_TRUE(IsRealList(form.EditedList()));
    TDocObject* copy = form.EditedList()->Level(0).PictureBullet;
    ASSERT_NE(copy, nullptr);
    // The document needs a picture of its own: the gallery's belongs to the gallery and goes when
    // that is freed. The pointers must therefore differ while the contents compare equal.
    EXPECT_NE(copy, galleryPicture);
    EXPECT_EQ(copy->Owner(), FDoc.get());
    EXPECT_TRUE(SameListPicture(copy, galleryPicture));
    // The entry shown is the one loaded, so loading it again is of no use; another is.
    const int32_t cell = int32_t(std::find(form.GalleryCells().begin(), form.GalleryCells().end(), *picture) -
                                 form.GalleryCells().begin());
    form.LstBx->setCurrentRow(cell);
    EXPECT_FALSE(form.IsGalleryCommandEnabled(GalleryCommand::Load));
    form.LstBx->setCurrentRow(1);
    EXPECT_TRUE(form.IsGalleryCommandEnabled(GalleryCommand::Load));
    // Adding it finds the identical entry first.
    form.RunGalleryCommand(GalleryCommand::Add);
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(form.LstBx->currentRow(), cell);
    form.TakeResult();
    ASSERT_NE(call.NewList, nullptr);
    EXPECT_EQ(call.NewList->Level(0).PictureBullet->Owner(), FDoc.get());
  }
  // The form and the call, whose new list holds a picture owned by the document, ended with the
  // block above. The document and then the gallery go before the decoder and folders are taken
  // out.
  FDoc.reset();
  ListGallery().Free();
  SetSystemFolders(nullptr);
  SetPictureDecoder(nullptr);
}

// The preview box and the gallery cells are too small for a whole outline: resting the mouse on
// them offers the full view of that list.
TEST_F(ListFormTest, CutPreviewsOfferTheirFullView) {
  TAutoList& list = Outline();
  TListDialogCall call = Call(&list, 0);
  TListForm form(call);
  // Shown for real, because the mouse positions below are worked out from the widgets' places on
  // the screen.
  form.show();
  TFullPreviewSources& sources = FullPreviewSources();
  // The gallery cell is given relative to the list's viewport, since visualItemRect uses those
  // coordinates.
  const struct {
    QWidget* Under;
    QRect Area;
  } cases[] = {
      {form.PreviewPntBx, form.PreviewPntBx->rect()},
      {form.LstBx->viewport(), form.LstBx->visualItemRect(form.LstBx->item(0))},
  };
  for (const auto& c : cases) {
    // Stands in for the mouse resting in the middle of the area.
    sources.IdleUpdate(c.Under->mapToGlobal(c.Area.center()), c.Under, false);
    ASSERT_TRUE(sources.ButtonWindow());
    ASSERT_TRUE(sources.ButtonWindow()->isVisible()) << c.Under->objectName().toStdString();
    // bottomRight of a QRect is the last pixel inside it, so one is added each way to get the true
    // corner. The button's top left then lies 32 scaled units up and to the left of it.
    const QPoint corner = c.Under->mapToGlobal(c.Area.bottomRight() + QPoint(1, 1));
    EXPECT_EQ(sources.ButtonWindow()->pos(), corner - QPoint(ScaleUI(32), ScaleUI(32)));
    sources.ButtonWindow()->ShowFullPreview();
    ASSERT_NE(FullListPreview(), nullptr);
    EXPECT_GT(FullListPreview()->height(), c.Area.height()) << "all nine levels";
    // Removed before the next case, so that the check there cannot be met by this window.
    delete FullListPreview();
  }
  // With the mouse over no widget, the offer has to disappear.
  sources.IdleUpdate({0, 0}, nullptr, false);
  EXPECT_FALSE(sources.ButtonWindow()->isVisible());
  delete sources.ButtonWindow();
}

}  // namespace
}  // namespace tessarin::test
