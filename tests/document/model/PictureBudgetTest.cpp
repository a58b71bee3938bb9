#include "document/model/PictureBudget.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "document/model/PictureFixtures.h"
#include "document/model/TDoc.h"
#include "platform/SystemMemory.h"

namespace tessarin {
namespace {

class PictureBudgetTest : public test::TPictureTest {
protected:
  // A registered picture of 10 × 10 pixels, 400 bytes when decoded.
  TDocObject& AddPicture(TDoc& doc) {
    auto picture = std::make_unique<TDocPicture>(&doc);
    const auto png = Png(10, 10);
    picture->Image().AssignFile(png.data(), png.size());
    picture->Image().SetKind(ImageKind::Png);
    return doc.ObjectRegistry().RegisterObject(std::move(picture));
  }
  static void Draw(TDocObject& object, int32_t times) {
    for (int32_t i = 0; i < times; ++i) object.LoadForDrawing();
  }
};

TEST_F(PictureBudgetTest, TheLimitIsASixteenthOfPhysicalMemoryCappedAt2GiB) {
  PictureBudget().SetLimit(0);
  const int64_t memory = TotalPhysicalMemory();
  ASSERT_GT(memory, 0);
  EXPECT_EQ(PictureBudget().Limit(), std::min<int64_t>(memory, 0x7FFFFFFF) / 16);
}

TEST_F(PictureBudgetTest, ALessUsedPictureIsUnloadedRightAfterDrawingUnlessItWasDrawnLast) {
  TDoc doc(true);
  PictureBudget().SetLimit(1000);
  TDocObject& a = AddPicture(doc);
  TDocObject& b = AddPicture(doc);
  TDocObject& c = AddPicture(doc);
  Draw(a, 3);
  Draw(b, 3);
  EXPECT_EQ(PictureBudget().DecodedBytes(), 800);

  // C has been drawn less often than every other decoded picture: it gives way.
  EXPECT_FALSE(c.LoadForDrawing());
  EXPECT_TRUE(c.Image().Unloaded());
  EXPECT_FALSE(a.Image().Unloaded());
  EXPECT_FALSE(b.Image().Unloaded());
  EXPECT_EQ(c.Image().UseCount(), 1);
  EXPECT_EQ(PictureBudget().LastDrawn(), &c);

  // Drawn again as the picture drawn last, it displaces the least used one (the first of A
  // and B, which tie).
  EXPECT_TRUE(c.LoadForDrawing());
  EXPECT_TRUE(a.Image().Unloaded());
  EXPECT_FALSE(b.Image().Unloaded());
  EXPECT_EQ(PictureBudget().DecodedBytes(), 800);

  // Within the limit nothing is unloaded.
  EXPECT_TRUE(b.LoadForDrawing());
  EXPECT_EQ(b.Image().UseCount(), 4);
  EXPECT_FALSE(c.Image().Unloaded());
}

TEST_F(PictureBudgetTest, AMoreUsedPictureDisplacesALessUsedOneOfAnyDocument) {
  TDoc first(true);
  TDoc second(true);
  PictureBudget().SetLimit(1000);
  TDocObject& a = AddPicture(first);
  TDocObject& b = AddPicture(second);
  TDocObject& c = AddPicture(first);
  Draw(a, 2);
  Draw(b, 1);
  c.Image().SetUseCount(4);
  Draw(a, 1);  // A is the one drawn last, not C
  EXPECT_TRUE(c.LoadForDrawing());
  EXPECT_TRUE(b.Image().Unloaded()) << "the least used picture of all documents goes";
  EXPECT_FALSE(a.Image().Unloaded());
  EXPECT_EQ(PictureBudget().DecodedBytes(), 800);
}

TEST_F(PictureBudgetTest, WithNothingElseToUnloadAPictureOverTheLimitIsUnloadedAgain) {
  TDoc doc(true);
  PictureBudget().SetLimit(300);
  TDocObject& a = AddPicture(doc);
  EXPECT_FALSE(a.LoadForDrawing());
  EXPECT_TRUE(a.Image().Unloaded());
  EXPECT_EQ(PictureBudget().DecodedBytes(), 0);
}

TEST_F(PictureBudgetTest, AnObjectThatGoesIsNoLongerTheOneDrawnLast) {
  TDoc doc(true);
  TDocObject& a = AddPicture(doc);
  Draw(a, 1);
  EXPECT_EQ(PictureBudget().LastDrawn(), &a);
  doc.ObjectRegistry().UnregisterObject(a);
  EXPECT_EQ(PictureBudget().LastDrawn(), nullptr);
}

}  // namespace
}  // namespace tessarin
