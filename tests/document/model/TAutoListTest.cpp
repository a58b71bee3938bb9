/*
 * Checks list definitions: their defaults, the split into bullets and numberings, comparison under
 * flags, copying, and the way from a paragraph to its list through a reference. One rule runs
 * through nearly all of it: a simple list uses its first level alone, an outline all nine, and
 * comparing and copying pictures follow that. The plain tests use fake addresses as picture
 * bullets, which must never be dereferenced. Where the bytes of a picture count, the tests at the
 * end use a fixture that registers real PNG files in documents.
 */
#include "document/model/TAutoList.h"

#include <gtest/gtest.h>

#include <functional>

#include "document/model/PictureFixtures.h"
#include "document/model/TDoc.h"
#include "foundation/Errors.h"
#include "support/DocBuilder.h"

namespace tessarin::test {
namespace {

// A stand-in for a picture bullet; the list only keeps its address.
TDocObject* FakePicture(int& slot) { return reinterpret_cast<TDocObject*>(&slot); }

// NumberKind 0 is a numbering, so a new list has nine numbered levels that start at 1 and set no
// formats of their own.
TEST(TAutoListTest, NewListIsAnOutlineWithNineDefaultLevels) {
  TAutoList list;
  EXPECT_EQ(list.Kind, ListKind::Outline);
  EXPECT_EQ(list.GetListType(), ListType::Outline);
  EXPECT_EQ(list.LevelsInUse(), 9);
  for (const TListLevel& level : list.Levels) {
    EXPECT_EQ(level.StartNumber, 1);
    EXPECT_EQ(level.NumberKind, 0);
    EXPECT_EQ(level.NumberFormat, UndefCharFormat());
    EXPECT_EQ(level.ParFormat, UndefParFormat());
    EXPECT_TRUE(level.LevelText.empty());
    EXPECT_EQ(level.PictureBullet, nullptr);
  }
  EXPECT_TRUE(list.Pars.empty());
  EXPECT_EQ(list.ParCount, 0);
}

// Bullets are the kinds 23 to 254. The cases sit on both sides of each bound, and -1 shows that a
// value below the range is a numbering as well.
TEST(TAutoListTest, NumberKindsBelow23And255AreNumberings) {
  const struct {
    int32_t kind;
    bool bullet;
  } cases[] = {{0, false}, {22, false}, {23, true}, {254, true}, {255, false}, {-1, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(IsBulletKind(c.kind), c.bullet) << "kind " << c.kind;
    TAutoList list;
    // A new list is an outline, so level 4 is in use and its two answers are opposites. In a
    // simple list neither the index nor the kind alone would settle it.
    list.Levels[4].NumberKind = c.kind;
    EXPECT_EQ(list.IsBulletLevel(4), c.bullet) << "kind " << c.kind;
    EXPECT_EQ(list.IsNumberedLevel(4), !c.bullet) << "kind " << c.kind;
  }
}

TEST(TAutoListTest, SimpleListUsesOnlyItsFirstLevel) {
  TAutoList list;
  list.Kind = ListKind::Simple;
  list.Levels[0].NumberKind = 23;
  list.Levels[5].NumberKind = 0;
  EXPECT_EQ(list.LevelsInUse(), 1);
  // Level 5 has a numbering kind but is not in use, so it does not count as numbered.
  EXPECT_FALSE(list.IsNumberedLevel(5));
  // A simple list answers each of these requests with its first level, even for index 12, which
  // lies beyond the nine levels. An outline throws for index 9 instead.
  EXPECT_EQ(&list.Level(12), &list.Levels[0]);
  EXPECT_EQ(list.GetListType(), ListType::Bulleted);
  EXPECT_TRUE(list.HasNoNumberedLevel());
  list.Levels[0].NumberKind = 4;
  EXPECT_EQ(list.GetListType(), ListType::Numbered);
  EXPECT_FALSE(list.HasNoNumberedLevel());

  // The top bit of the kind counts as a simple list for the type, but not for the levels.
  list.Kind = 0x80;
  EXPECT_EQ(list.LevelsInUse(), 9);
  // The type follows Levels[0], whose kind is still 4 from above, although nine levels are in use.
  EXPECT_EQ(list.GetListType(), ListType::Numbered);

  TAutoList outline;
  EXPECT_THROW(outline.Level(9), std::out_of_range);
  for (TListLevel& level : outline.Levels) level.NumberKind = 23;
  EXPECT_TRUE(outline.HasNoNumberedLevel());
  // One numbered level is enough to change the answer, here the last one and with kind 255, the
  // numbering above the bullet range.
  outline.Levels[8].NumberKind = 255;
  EXPECT_FALSE(outline.HasNoNumberedLevel());
}

// Each case changes one thing and gives the expected answer for no flags, IgnoreStartNumbers and
// KindsOnly. KindsOnly still looks at the list's kind byte and at each level's NumberKind.
// NumberingTexts take no part in any comparison.
TEST(TAutoListTest, SameAutoListComparesWhatTheFlagsAsk) {
  int picture = 0;
  const struct {
    const char* change;
    std::function<void(TAutoList&)> apply;
    bool same, ignoringStarts, kindsOnly;
  } cases[] = {
      {"nothing", [](TAutoList&) {}, true, true, true},
      {"start number", [](TAutoList& l) { l.Levels[2].StartNumber = 5; }, false, true, true},
      {"level text", [](TAutoList& l) { l.Levels[8].LevelText = u"\x08)"; }, false, false, true},
      {"number format", [](TAutoList& l) { l.Levels[1].NumberFormat[CharValue::Bold] = 1; }, false, false, true},
      {"paragraph format", [](TAutoList& l) { l.Levels[1].ParFormat[ParValue::LeftIndent] = 720; }, false, false, true},
      {"alignment", [](TAutoList& l) { l.Levels[0].NumberAlignment = 2; }, false, false, true},
      {"follow character", [](TAutoList& l) { l.Levels[0].FollowChar = ListFollowChar::Space; }, false, false, true},
      {"no restart", [](TAutoList& l) { l.Levels[3].NoRestart = 1; }, false, false, true},
      {"legal numbering", [](TAutoList& l) { l.Levels[3].LegalNumbering = 1; }, false, false, true},
      {"picture bullet", [&picture](TAutoList& l) { l.Levels[0].PictureBullet = FakePicture(picture); }, false, false,
       true},
      {"number kind", [](TAutoList& l) { l.Levels[6].NumberKind = 3; }, false, false, false},
      {"kind byte", [](TAutoList& l) { l.Kind = 0x80; }, false, false, false},
      {"numbering texts", [](TAutoList& l) { l.Levels[0].NumberingTexts[0] = "x"; }, true, true, true},
  };
  for (const auto& c : cases) {
    // Both lists are new in each round, so the single change in b is their only difference.
    TAutoList a, b;
    c.apply(b);
    EXPECT_EQ(SameAutoList(a, b, 0), c.same) << c.change;
    EXPECT_EQ(SameAutoList(a, b, SameListFlag::IgnoreStartNumbers), c.ignoringStarts) << c.change;
    EXPECT_EQ(SameAutoList(a, b, SameListFlag::KindsOnly), c.kindsOnly) << c.change;
  }

  // Simple lists compare their first level only.
  TAutoList a, b;
  a.Kind = b.Kind = ListKind::Simple;
  // Level 3 differs in text and in kind, but a simple list does not use it.
  b.Levels[3].LevelText = u"other";
  b.Levels[3].NumberKind = 23;
  EXPECT_TRUE(SameAutoList(a, b, 0));
}

// These answers must come from the addresses alone: the fake points to an int, and reading a
// picture through it would be undefined.
TEST(TAutoListTest, ListPicturesAreTheSameWhenBothAreNoneOrOne) {
  int picture = 0;
  EXPECT_TRUE(SameListPicture(nullptr, nullptr));
  EXPECT_FALSE(SameListPicture(FakePicture(picture), nullptr));
  EXPECT_FALSE(SameListPicture(nullptr, FakePicture(picture)));
  EXPECT_TRUE(SameListPicture(FakePicture(picture), FakePicture(picture)));
}

// Assign copies the levels not in use too, shares the picture pointer, and leaves the target's own
// ListNumber alone: 4 stays, 12 is not taken over.
TEST(TAutoListTest, AssignCopiesKindAndLevels) {
  int picture = 0;
  TAutoList source;
  source.Kind = ListKind::Simple;
  // Built from single characters because the text starts with a zero character; a literal u"\0."
  // would be taken as an empty string.
  source.Levels[0].LevelText = std::u16string{u'\0', u'.'};
  source.Levels[0].PictureBullet = FakePicture(picture);
  source.Levels[7].StartNumber = 3;
  source.ListNumber = 12;
  TAutoList copy;
  copy.ListNumber = 4;
  copy.Assign(source);
  EXPECT_TRUE(SameAutoList(copy, source, 0));
  EXPECT_EQ(copy.Levels[7].StartNumber, 3);
  EXPECT_EQ(copy.Levels[0].PictureBullet, source.Levels[0].PictureBullet);
  EXPECT_EQ(copy.ListNumber, 4);

  // A picture of a level not in use is not copied into another document.
  TDoc target(true);
  TAutoList other;
  // AssignToDoc copies the picture of a level in use, so the fake must leave level 0 first. On
  // level 5 of a simple list it is not looked into.
  source.Levels[0].PictureBullet = nullptr;
  source.Levels[5].PictureBullet = FakePicture(picture);  // not in use in a simple list
  other.AssignToDoc(source, target);
  EXPECT_EQ(other.Kind, ListKind::Simple);
  EXPECT_EQ(target.ObjectRegistry().Count(), 0);
}

TEST(TAutoListTest, ParagraphsFindTheirListByReference) {
  TDocBuilder builder;
  auto doc = builder.Build("Item\nPlain\n");
  TAutoList& list = doc->AddList(std::make_unique<TAutoList>());
  TDoc other(true);
  TAutoList& foreign = other.AddList(std::make_unique<TAutoList>());
  // The two references must differ, or the foreign one below would find the list of this document.
  EXPECT_NE(list.TagRef(), foreign.TagRef());

  // A paragraph stores its list as a reference among its format values. ListOfPar answers with a
  // list of its own document, and null for an unset value, UndefValue or the reference of another
  // document's list.
  doc->Par(0).Format()[ParValue::AutoList] = list.TagRef();
  EXPECT_EQ(doc->ListOfPar(doc->Par(0)), &list);
  EXPECT_EQ(doc->ListOfPar(doc->Par(1)), nullptr);
  doc->Par(1).Format()[ParValue::AutoList] = foreign.TagRef();
  EXPECT_EQ(doc->ListOfPar(doc->Par(1)), nullptr);
  doc->Par(1).Format()[ParValue::AutoList] = UndefValue;
  EXPECT_EQ(doc->ListOfPar(doc->Par(1)), nullptr);
  EXPECT_EQ(doc->ListCount(), 1);
  EXPECT_EQ(&doc->List(0), &list);
}

// The lists here belong to no document, so the answers come from the reference itself and not from
// a document's lists.
TEST(TAutoListTest, ListInfoAnswersDescriptionsAndStyles) {
  TAutoListInfo info;
  TAutoList simple;
  simple.Kind = ListKind::Simple;
  simple.Levels[0].NumberKind = 23;
  simple.Levels[0].ParFormat[ParValue::FirstIndent] = -360;
  simple.Levels[0].ParFormat[ParValue::LeftIndent] = 720;
  EXPECT_EQ(info.ListType(simple.TagRef()), ListType::Bulleted);
  int32_t first = 0, left = 0;
  // Level 4 of a simple list falls back to the first level, so its indents -360 and 720 come back.
  info.LevelIndents(simple.TagRef(), 4, first, left);
  EXPECT_EQ(first, -360);
  EXPECT_EQ(left, 720);

  TAutoList outline;
  outline.Levels[2].ParFormat[ParValue::LeftIndent] = 2160;
  EXPECT_EQ(info.ListType(outline.TagRef()), ListType::Outline);
  info.LevelIndents(outline.TagRef(), 2, first, left);
  // An indent the level does not set is reported as UndefValue, replacing the -360 left from the
  // call before.
  EXPECT_EQ(first, UndefValue);
  EXPECT_EQ(left, 2160);

  // Damaged references leave the indents alone.
  first = left = 7;
  info.LevelIndents(outline.TagRef(), 9, first, left);
  info.LevelIndents(0, 0, first, left);
  EXPECT_EQ(first, 7);
  EXPECT_EQ(left, 7);
  // Reference 0 has no list to ask, yet the type still gets a definite answer, Bulleted.
  EXPECT_EQ(info.ListType(0), ListType::Bulleted);
}

class TAutoListPictureTest : public TPictureTest {
protected:
  // Registers a 4 × 4 picture of one colour. Equal colours give files with equal bytes, which is
  // what the comparisons rest on. The registry takes over the picture, and the reference returned
  // lives as long as the document keeps it.
  TDocObject& Register(TDoc& doc, uint32_t argb) {
    auto picture = std::make_unique<TDocPicture>(nullptr);
    const auto png = Png(4, 4, argb);
    picture->Image().AssignFile(png.data(), png.size());
    picture->Image().SetKind(ImageKind::Png);
    return doc.ObjectRegistry().RegisterObject(std::move(picture));
  }
};

// The pictures are different objects in different documents, so equality has to come from the
// contents of their files. Two pictures without a file count as the same, one with and one without
// do not.
TEST_F(TAutoListPictureTest, PicturesCompareByTheirFilesBytes) {
  TDoc one(true), two(true);
  TDocObject& red = Register(one, 0xFFFF0000);
  TDocObject& sameRed = Register(two, 0xFFFF0000);
  TDocObject& blue = Register(two, 0xFF0000FF);
  TDocObject& empty = one.ObjectRegistry().RegisterObject(std::make_unique<TDocPicture>(nullptr));
  TDocObject& otherEmpty = two.ObjectRegistry().RegisterObject(std::make_unique<TDocPicture>(nullptr));
  const struct {
    const char* name;
    TDocObject *a, *b;
    bool same;
  } cases[] = {
      {"same bytes in two documents", &red, &sameRed, true},
      {"other bytes", &red, &blue, false},
      {"one without a file", &red, &empty, false},
      {"both without a file", &empty, &otherEmpty, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SameListPicture(c.a, c.b), c.same) << c.name;
    // The order of the two must not matter, above all when one of them has no file.
    EXPECT_EQ(SameListPicture(c.b, c.a), c.same) << c.name << ", reversed";
  }

  TAutoList a, b;
  a.Levels[4].PictureBullet = &red;
  b.Levels[4].PictureBullet = &sameRed;
  // The comparison of whole lists uses the same rule: two objects with equal bytes on level 4
  // leave the lists equal.
  EXPECT_TRUE(SameAutoList(a, b, 0));
  b.Levels[4].PictureBullet = &blue;
  EXPECT_FALSE(SameAutoList(a, b, 0));
}

TEST_F(TAutoListPictureTest, AssignToDocRegistersACopyOfEachPictureInUse) {
  TDoc gallery(true), target(true);
  TDocObject& bullet = Register(gallery, 0xFF00FF00);
  TDocObject& deeper = Register(gallery, 0xFF0000FF);
  TAutoList source;
  source.Levels[0].PictureBullet = &bullet;
  source.Levels[3].PictureBullet = &deeper;

  TAutoList copy;
  copy.AssignToDoc(source, target);
  // Two levels carry a picture, so two objects are registered; the seven levels without one add
  // nothing.
  ASSERT_EQ(target.ObjectRegistry().Count(), 2);
  for (int32_t level : {0, 3}) {
    TDocObject* picture = copy.Levels[size_t(level)].PictureBullet;
    ASSERT_NE(picture, nullptr) << "level " << level;
    EXPECT_EQ(picture->Owner(), &target) << "level " << level;
    EXPECT_NE(picture, source.Levels[size_t(level)].PictureBullet) << "level " << level;
    // The copy has a file of its own, so the two documents do not depend on one shared file.
    EXPECT_NE(picture->Image().FileName(), source.Levels[size_t(level)].PictureBullet->Image().FileName());
  }
  // The picture pointers differ now, but the bytes are equal, and so the lists still compare as
  // the same.
  EXPECT_TRUE(SameAutoList(copy, source, 0));
  EXPECT_EQ(gallery.ObjectRegistry().Count(), 2) << "the source keeps its pictures";

  // A simple list copies only the picture of its first level.
  source.Kind = ListKind::Simple;
  TAutoList simple;
  simple.AssignToDoc(source, target);
  // The two copies made before stay registered and the first level adds one more, 2 + 1 = 3.
  EXPECT_EQ(target.ObjectRegistry().Count(), 3);
  EXPECT_EQ(simple.Levels[3].PictureBullet, &deeper) << "levels not in use are shared as Assign shares them";
}

}  // namespace
}  // namespace tessarin::test
