/*
 * Checks that a live object is found through its positive reference number, that a typed lookup
 * gives null when the object is of another class, and that a number freed by destruction goes to
 * the next object created.
 */
#include "document/model/TagObjects.h"

#include <gtest/gtest.h>

#include <memory>

#include "ModelFakes.h"
#include "document/model/TField.h"
#include "foundation/UndefValue.h"

namespace tessarin {

TEST(TagObjectsTest, ReferencesFindTheirObjectOfTheAskedClassOnly) {
  TField field;
  test::TFakeObject picture(true);
  EXPECT_GT(field.TagRef(), 0);
  EXPECT_NE(field.TagRef(), picture.TagRef());
  EXPECT_EQ(TagObject<TField>(field.TagRef()), &field);
  EXPECT_EQ(TagObject<IObjectCharacter>(picture.TagRef()), &picture);
  EXPECT_EQ(TagObject<TField>(picture.TagRef()), nullptr);
  EXPECT_EQ(TagObject<IObjectCharacter>(field.TagRef()), nullptr);
  for (int32_t bad : {0, -1, UndefValue, INT32_MAX}) EXPECT_EQ(FindTagObject(bad), nullptr) << bad;
}

TEST(TagObjectsTest, GoneObjectsAreNotFoundAndTheirNumbersReused) {
  auto field = std::make_unique<TField>();
  // Kept in a local, since the object cannot be asked after the reset.
  const int32_t ref = field->TagRef();
  field.reset();
  EXPECT_EQ(FindTagObject(ref), nullptr);
  TField next;
  EXPECT_EQ(next.TagRef(), ref);
  EXPECT_EQ(TagObject<TField>(ref), &next);
}

}  // namespace tessarin
