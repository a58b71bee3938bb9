/*
 * Checks that the answers of the picture dialog change the selected pictures as a single undoable
 * step. A callback stands in for the dialog: FormatSelectedPictures hands it the objects with
 * their parameters, and its return value plays the OK. The changes then pass through the operation
 * body registered for otFormatObjects, and Undo must restore the earlier parameters.
 */
#include "ui/dialogs/objectformat/ObjectFormatting.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "document/editing/EditTestHelpers.h"
#include "document/model/PictureFixtures.h"
#include "document/editing/InsertDocument.h"
#include "document/editing/ObjectFormatting.h"
#include "document/model/PictureBudget.h"
#include "document/model/TDocObject.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "document/model/TUndoList.h"
#include "platform/qt/QtPictureDecoder.h"
#include "support/TestPaths.h"

namespace tessarin::test {
namespace {

namespace fs = std::filesystem;

class ObjectFormattingTest : public TUndoFixture {
protected:
  void SetUp() override {
    TUndoFixture::SetUp();
    SetPictureDecoder(&Decoder);
    Folder = ProcessTempPath("object-formatting-test");
    fs::create_directories(Folder);
  }
  // The operation body and the decoder pointer are registered outside the fixture. Both are
  // withdrawn here, the pointer before the Decoder member it refers to is destroyed.
  void TearDown() override {
    RegisterOperationBody(otFormatObjects, nullptr);
    SetPictureDecoder(nullptr);
    std::error_code ignored;
    // The overload with an error code does not throw, so a folder that cannot be removed does not
    // fail the test.
    fs::remove_all(Folder, ignored);
    TUndoFixture::TearDown();
  }
  TDocPicture* Picture(TDoc& doc, const char* name) {
    return AddPngPicture(doc, Builder.Pars(), Folder, name, TBitmap32::Make(4, 4), Decoder);
  }

  TQtPictureDecoder Decoder;
  fs::path Folder;
};

// The program installs the editing services' body before the dialogs: the dialog's answers
// must reach that body in its own shape.
TEST_F(ObjectFormattingTest, ThePictureDialogsAnswersGoThroughTheInstalledBodyAsOneStep) {
  RegisterObjectFormattingBody();
  RegisterObjectFormatBodies();
  auto doc = Builder.Build("x\n");
  doc->SetState(EditState::Hidden, false);
  TDocPicture* first = Picture(*doc, "one");
  TDocPicture* second = Picture(*doc, "two");
  ASSERT_TRUE(first && second);
  Builder.Pars().Fill(doc->Par(0), "a{pic one}{pic two}b{par}");
  NormalizeParContent(doc->Par(0));  // marks the paragraph as holding pictures
  // Position 0 is the letter a, so 1 to 3 covers exactly the two pictures.
  SetSelection(*doc, 0, 1, 0, 3, 0);
  const TDocObjFormatParams firstBefore = first->FormatParams(), secondBefore = second->FormatParams();

  // Unchanged answers record nothing.
  EXPECT_FALSE(FormatSelectedPictures(*doc, [](const std::vector<TDocObject*>&, std::vector<TDocObjFormatParams>&) {
    // True means the dialog was accepted; with the parameters untouched, the call must still
    // report false and leave nothing to undo.
    return true;
  }));
  EXPECT_FALSE(doc->CanUndo());

  // Only the second picture changes.
  EXPECT_TRUE(FormatSelectedPictures(*doc, [&](const std::vector<TDocObject*>& objects, std::vector<TDocObjFormatParams>& params) {
    // The two vectors run in parallel: params[i] belongs to objects[i]. The picture is found by
    // pointer, so the test does not rely on their order.
    for (size_t i = 0; i < objects.size(); ++i)
      if (objects[i] == second) params[i].Width *= 2;
    return true;
  }));
  EXPECT_EQ(second->FormatParams().Width, secondBefore.Width * 2);
  EXPECT_EQ(first->FormatParams(), firstBefore);
  EXPECT_EQ(doc->UndoList().Count(), 1);
  EXPECT_EQ(RangesText(doc->Selection()), "0,1-0,3") << "the selection stays";
  doc->Undo(false);
  EXPECT_EQ(second->FormatParams(), secondBefore);
}

}  // namespace
}  // namespace tessarin::test
