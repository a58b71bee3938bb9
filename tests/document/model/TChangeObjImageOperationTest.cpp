/*
 * Runs the operation that swaps an object's picture and checks what it leaves in the object, in
 * the document's registry and in the picture memory budget. The fixture installs a decoder and
 * puts the shared budget into a known state; the tests then compare snapshots of one object taken
 * around execute, undo and redo. The decoder is a fixture member handed over as a plain pointer,
 * so tear-down has to withdraw it before the fixture dies.
 */
#include "document/model/TObjImageSubOperations.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <utility>

#include "document/model/PictureFixtures.h"
#include "document/model/TDoc.h"
#include "document/model/TOperation.h"
#include "document/model/TSubOperation.h"
#include "support/FakeLayoutUpdate.h"
#include "support/OptionsFixture.h"

namespace tessarin {
namespace {

namespace fs = std::filesystem;

// Recording needs the options record besides the picture set-up.
class TChangeObjImageOperationTest : public test::TOptionsFixture {
protected:
  void SetUp() override {
    test::TOptionsFixture::SetUp();
    SetPictureDecoder(&Decoder);
    // 1,048,576 bytes leave room for all pictures of the first test, so nothing there is unloaded
    // for lack of memory.
    PictureBudget().SetLimit(1 << 20);
    PictureBudget().SetAdoptFiles(false);
    PictureBudget().SetLastDrawn(nullptr);
  }
  void TearDown() override {
    // The documents local to the test body are gone by now, so bytes still counted belong to a
    // picture that did not return them.
    EXPECT_EQ(PictureBudget().DecodedBytes(), 0) << "every decoded picture was given back";
    SetPictureDecoder(nullptr);
    PictureBudget().SetLimit(0);
    test::TOptionsFixture::TearDown();
  }
  std::unique_ptr<TDocObjectImage> Image(int32_t width, int32_t height) {
    auto image = std::make_unique<TDocObjectImage>(nullptr);
    TBitmap32 bitmap = TBitmap32::Make(width, height);
    const auto png = Decoder.EncodePng(bitmap);
    image->AssignFile(png.data(), png.size());
    image->SetKind(ImageKind::Png);
    return image;
  }
  std::unique_ptr<TDocPicture> Picture(int32_t width, int32_t height) {
    auto picture = std::make_unique<TDocPicture>(nullptr);
    picture->ExchangeImage(Image(width, height));
    return picture;
  }

  TQtPictureDecoder Decoder;
  test::TFakeLayoutUpdate Layout;
};

// What the object shows, where the registry holds it and what the budget counts.
struct TObjectState {
  fs::path File;
  bool Unloaded = true;
  const TDocObject* ImageOwner = nullptr;
  int32_t RegistryCount = 0;
  bool Registered = false;
  int64_t DecodedBytes = 0;
  friend bool operator==(const TObjectState&, const TObjectState&) = default;
};

// The values are matched to the fields by position, so their order must follow the declaration.
// The byte count covers all decoded pictures, not just this object's.
TObjectState StateOf(TDoc& doc, TDocObject& object) {
  return {object.Image().FileName(), object.Image().Unloaded(), object.Image().Owner(),
          doc.ObjectRegistry().Count(), doc.ObjectRegistry().IndexOf(object) >= 0, PictureBudget().DecodedBytes()};
}

TEST_F(TChangeObjImageOperationTest, ExecuteUndoAndRedoExchangeThePictureAndKeepTheRegistry) {
  TDoc doc(true);
  doc.SetState(EditState::Hidden, false);
  TObjectRegistry& registry = doc.ObjectRegistry();
  TDocObject& other = registry.RegisterObject(Picture(3, 3));
  TDocObject& object = registry.RegisterObject(Picture(10, 10));
  registry.RegisterObject(Picture(4, 4));
  // Only this picture is decoded: 10 × 10 pixels of 4 bytes make the 400.
  object.Image().SetUnloaded(false);
  ASSERT_EQ(PictureBudget().DecodedBytes(), 400);

  const TObjectState before = StateOf(doc, object);
  auto replacement = Image(2, 2);
  // The name is read before the move below, which leaves the pointer null.
  const fs::path newFile = replacement->FileName();

  auto operation = std::make_unique<TOperation>(doc, 0);
  // The document gets a plain pointer here; ownership is passed on only with CommitOperation.
  doc.BeginOperation(operation.get());
  auto sub = std::make_unique<TChangeObjImageOperation>(doc, object, std::move(replacement), 0);
  sub->Execute();
  doc.AddSubOperation(std::move(sub));
  doc.EndOperation();
  doc.CommitOperation(std::move(operation));

  const TObjectState after = StateOf(doc, object);
  EXPECT_EQ(after.File, newFile);
  EXPECT_EQ(after.ImageOwner, &object);
  EXPECT_EQ(after.RegistryCount, 3) << "the object is registered again, not added";
  EXPECT_TRUE(after.Registered);
  EXPECT_EQ(after.DecodedBytes, 0) << "the old picture was unloaded before it left";
  EXPECT_TRUE(fs::exists(before.File)) << "the undo step keeps the old picture's file";
  EXPECT_EQ(registry.IndexOf(other), 0);
  EXPECT_EQ(Layout.CountOf("RelayoutParagraph"), 1);

  doc.Undo(false);
  // This state is not compared with the first snapshot as a whole, because that one was taken with
  // the picture decoded and 400 bytes counted.
  TObjectState undone = StateOf(doc, object);
  EXPECT_EQ(undone.File, before.File);
  EXPECT_EQ(undone.ImageOwner, &object);
  EXPECT_EQ(undone.RegistryCount, 3);
  EXPECT_TRUE(undone.Unloaded) << "a picture that comes back is decoded again on demand";
  EXPECT_TRUE(fs::exists(newFile));

  doc.Redo();
  // Redo has to reproduce every field of the snapshot, and the second undo likewise that of the
  // first.
  EXPECT_EQ(StateOf(doc, object), after);
  doc.Undo(false);
  EXPECT_EQ(StateOf(doc, object), undone);
}

TEST_F(TChangeObjImageOperationTest, ADecodedIncomingPictureCountsAgainstTheBudget) {
  TDoc doc(true);
  TDocObject& object = doc.ObjectRegistry().RegisterObject(Picture(2, 2));
  PictureBudget().SetLimit(500);
  auto big = Image(20, 20);  // 1600 bytes decoded, over the limit
  // Decoding happens while the picture belongs to no object, so it is Execute that has to bring
  // the budget back under 500.
  big->SetUnloaded(false);
  TChangeObjImageOperation sub(doc, object, std::move(big), 0);
  sub.Execute();
  EXPECT_TRUE(object.Image().Unloaded()) << "registering again enforces the limit on the new picture";
  EXPECT_EQ(PictureBudget().DecodedBytes(), 0);
}

}  // namespace
}  // namespace tessarin
