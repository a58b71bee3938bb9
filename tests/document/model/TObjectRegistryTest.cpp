/*
 * Checks how a document's registry owns its pictures: registering them, taking them out, cloning
 * them and choosing the decoded image that was used least. The tests watch three things together:
 * the registry's count, the decoded bytes in PictureBudget() and the picture file on disk.
 * SetUnloaded(false) decodes an image and counts it in the budget; unregistering the object or
 * destroying the document takes those bytes off again and deletes the file.
 */
#include "document/model/TObjectRegistry.h"

#include <gtest/gtest.h>

#include "document/model/PictureFixtures.h"
#include "document/model/TDoc.h"

namespace tessarin {
namespace {

namespace fs = std::filesystem;

class TObjectRegistryTest : public test::TPictureTest {
protected:
  // Builds a PNG picture that has no owner yet; registering it sets the owner. Decoded pictures
  // count four bytes a pixel in the tests below, so 10 by 10 gives 400.
  std::unique_ptr<TDocPicture> Picture(int32_t width, int32_t height) {
    auto picture = std::make_unique<TDocPicture>(nullptr);
    const auto png = Png(width, height);
    picture->Image().AssignFile(png.data(), png.size());
    picture->Image().SetKind(ImageKind::Png);
    return picture;
  }
};

TEST_F(TObjectRegistryTest, RegisteringMakesTheDocumentTheOwnerAndKeepsTheLimit) {
  TDoc doc(true);
  TObjectRegistry& registry = doc.ObjectRegistry();
  // The limit lies between one decoded picture (400) and two (800), so it is the second
  // registration that goes over it.
  PictureBudget().SetLimit(500);
  auto a = Picture(10, 10);
  a->Image().SetUnloaded(false);
  TDocObject& first = registry.RegisterObject(std::move(a));
  EXPECT_EQ(first.Owner(), &doc);
  EXPECT_FALSE(first.Image().Unloaded()) << "400 bytes are within the limit";

  auto b = Picture(10, 10);
  b->Image().SetUnloaded(false);
  TDocObject& second = registry.RegisterObject(std::move(b));
  EXPECT_TRUE(second.Image().Unloaded()) << "800 bytes are not";
  EXPECT_EQ(PictureBudget().DecodedBytes(), 400);
  EXPECT_EQ(registry.Count(), 2);
  EXPECT_EQ(registry.IndexOf(second), 1);
}

TEST_F(TObjectRegistryTest, UnregisteringFreesTheObjectItsMemoryAndItsFile) {
  TDoc doc(true);
  TObjectRegistry& registry = doc.ObjectRegistry();
  TDocObject& object = registry.RegisterObject(Picture(10, 10));
  object.Image().SetUnloaded(false);
  // Copied beforehand, because UnregisterObject destroys the object and the reference must not be
  // used afterwards.
  const fs::path file = object.Image().FileName();
  EXPECT_EQ(PictureBudget().DecodedBytes(), 400);
  registry.UnregisterObject(object);
  EXPECT_EQ(registry.Count(), 0);
  EXPECT_EQ(PictureBudget().DecodedBytes(), 0);
  EXPECT_FALSE(fs::exists(file));

  // Taken out for an operation that registers it again, the object lives on.
  TDocObject& kept = registry.RegisterObject(Picture(2, 2));
  // TakeObject hands ownership to the caller: the count drops, while the object's address and its
  // picture file stay.
  std::unique_ptr<TDocObject> taken = registry.TakeObject(kept);
  EXPECT_EQ(taken.get(), &kept);
  EXPECT_EQ(registry.Count(), 0);
  EXPECT_TRUE(fs::exists(taken->Image().FileName()));
  registry.RegisterObject(std::move(taken));
  EXPECT_EQ(registry.Count(), 1);
}

TEST_F(TObjectRegistryTest, AClonedObjectHasItsOwnFileAndOutlivesItsSource) {
  TDoc doc(true);
  TObjectRegistry& registry = doc.ObjectRegistry();
  auto ole = std::make_unique<TDocOLEObject>(nullptr);
  const auto emf = test::SmallEmf();
  ole->Image().AssignPicture(emf.data(), emf.size());
  ole->Image().MetafileHeader() = {7, 100, 200, 3};
  ole->Data() = {1, 2, 3};
  ole->FormatParams().Width = 1440;
  ole->FormatParams().SetProp(ShapeProp::FillColor, 255);
  TDocObject& source = registry.RegisterObject(std::move(ole));
  source.Image().SetUnloaded(false);
  // Read while the source is decoded; the clone starts unloaded and still has to report the same
  // size.
  const int32_t decodedSize = source.Image().DecodedSize();

  TAdoptPictureFiles adopting;  // a clone copies even while files are adopted
  TDocObject& clone = registry.CloneObject(source);
  EXPECT_EQ(dynamic_cast<TDocOLEObject*>(&clone), nullptr) << "a clone is a plain object";
  EXPECT_EQ(clone.Owner(), &doc);
  EXPECT_TRUE(clone.FormatParams().Equals(source.FormatParams()));
  // Cloning leaves the source unloaded, although it was decoded just before.
  EXPECT_TRUE(source.Image().Unloaded());
  EXPECT_TRUE(clone.Image().Unloaded());
  EXPECT_EQ(clone.Image().Kind(), ImageKind::Metafile);
  EXPECT_EQ(clone.Image().MetafileHeader(), (TMetafileHeader{7, 100, 200, 3}));
  EXPECT_EQ(clone.Image().DecodedSize(), decodedSize);
  EXPECT_NE(clone.Image().FileName(), source.Image().FileName());
  EXPECT_EQ(registry.Count(), 2);

  const fs::path cloneFile = clone.Image().FileName();
  // The source is destroyed here, so decoding the clone further down has to work from the clone's
  // own file.
  registry.UnregisterObject(source);
  EXPECT_TRUE(fs::exists(cloneFile));
  clone.Image().SetUnloaded(false);
  EXPECT_EQ(clone.Image().MetafileData(), emf);
  clone.Image().SetUnloaded(true);
}

TEST_F(TObjectRegistryTest, TheOldestLoadedImageIsTheLeastUsedDecodedOneButTheExcluded) {
  TDoc doc(true);
  TObjectRegistry& registry = doc.ObjectRegistry();
  TDocObject& a = registry.RegisterObject(Picture(2, 2));
  TDocObject& b = registry.RegisterObject(Picture(2, 2));
  TDocObject& c = registry.RegisterObject(Picture(2, 2));
  TDocObject& d = registry.RegisterObject(Picture(2, 2));
  EXPECT_EQ(registry.FindOldestLoadedImage(nullptr), nullptr) << "nothing decoded";
  // D has the lowest use count but stays unloaded, so it cannot be chosen. B and C tie at 2, and
  // the one registered earlier wins.
  const int32_t uses[] = {5, 2, 2, 1};
  TDocObject* objects[] = {&a, &b, &c, &d};
  for (int32_t i = 0; i < 4; ++i) {
    objects[i]->Image().SetUseCount(uses[i]);
    if (i < 3) objects[i]->Image().SetUnloaded(false);
  }
  EXPECT_EQ(registry.FindOldestLoadedImage(nullptr), &b) << "D is not decoded; B is the first of two";
  EXPECT_EQ(registry.FindOldestLoadedImage(&b), &c);
  // That leaves A as the one decoded image, and excluding it leaves nothing to return.
  b.Image().SetUnloaded(true);
  c.Image().SetUnloaded(true);
  EXPECT_EQ(registry.FindOldestLoadedImage(&a), nullptr);
}

TEST_F(TObjectRegistryTest, ADocumentThatGoesGivesBackItsPictureMemory) {
  // Declared outside the inner block so that the path can still be checked once the document is
  // destroyed.
  fs::path file;
  {
    TDoc doc(true);
    TDocObject& object = doc.ObjectRegistry().RegisterObject(Picture(10, 10));
    object.Image().SetUnloaded(false);
    file = object.Image().FileName();
    EXPECT_EQ(PictureBudget().DecodedBytes(), 400);
  }
  EXPECT_EQ(PictureBudget().DecodedBytes(), 0);
  EXPECT_FALSE(fs::exists(file));
}

}  // namespace
}  // namespace tessarin
