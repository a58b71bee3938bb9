#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/editing/FieldEditFakes.h"
#include "document/editing/TFieldIndex.h"
#include "foundation/Errors.h"
#include "support/DocBuilder.h"

namespace tessarin::test {
namespace {

using TLog = std::vector<std::string>;

TDocPos Pos(int32_t par, int32_t offset) { return TDocPos{par, offset, 0, 0}; }

// A document with the fake steps installed in its field index.
struct TRepairFixture {
  explicit TRepairFixture(const TStoryTexts& stories) : Doc(Builder.Build(stories)), Steps(*Doc) {
    Index().SetMarkSteps(&Steps);
    Index().MarkDirty();
  }
  explicit TRepairFixture(const std::string& main) : TRepairFixture(TStoryTexts{main, {}, {}, {}}) {}

  TFieldIndex& Index() { return Doc->FieldIndex(); }
  TField& Field(const std::string& name) { return Builder.Field(name); }
  // A deletion inside one paragraph, bracketed by the repair as the delete primitive does.
  void Delete(int32_t par, int32_t from, int32_t to) {
    Index().BeginFieldRepair(Pos(par, from), Pos(par, to), FieldRepairMode::Range);
    DeleteChars(Doc->Par(par), from, to);
    Index().MarkDirty();
    Index().EndFieldRepair(Pos(par, from), Pos(par, from));
  }
  TDocRange RangeOf(const std::string& name) {
    TDocRange range = NullRange;
    EXPECT_TRUE(Index().GetFieldRange(Field(name), range)) << name << " is gone";
    return range;
  }

  TDocBuilder Builder;
  std::unique_ptr<TDoc> Doc;
  TFakeFieldMarkSteps Steps;
};

::testing::AssertionResult HasRange(const TDocRange& range, int32_t sp, int32_t so, int32_t fp, int32_t fo) {
  TDocRange expected;
  MakeDocRange(sp, so, fp, fo, expected);
  if (SameRange(range, expected)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "range " << range.Start.Par << ":" << range.Start.Offset << "-"
                                       << range.Finish.Par << ":" << range.Finish.Offset;
}

TEST(FieldRepairTest, DeletionRemovesWholeFieldsAndMovesCutEnds) {
  // "Go there now" with a hyperlink over "there" (3 to 8).
  const struct {
    int32_t from, to;
    TLog log;
    bool survives;
    int32_t start, finish;
  } cases[] = {
      {2, 9, {"-field"}, false, 0, 0},           // wholly inside: removed as one step
      {5, 10, {"-e 0:8", "+e 0:5"}, true, 3, 5},  // the end is cut: it moves to the deletion point
      {1, 5, {"-s 0:3", "+s 0:1"}, true, 1, 4},   // the start is cut
      {9, 11, {}, true, 3, 8},                    // nothing of the field is touched
      {3, 8, {"-field"}, false, 0, 0},            // exactly the field
  };
  for (const auto& c : cases) {
    TRepairFixture f("Go {<hl}there{>hl} now\n");
    f.Field("hl").Type = FieldTypeCode::Hyperlink;
    f.Delete(0, c.from, c.to);
    EXPECT_EQ(f.Steps.Log, c.log) << c.from << ".." << c.to;
    ASSERT_EQ(f.Index().IsIndexed(f.Field("hl")), c.survives) << c.from << ".." << c.to;
    if (c.survives) {
      EXPECT_TRUE(HasRange(f.RangeOf("hl"), 0, c.start, 0, c.finish)) << c.from << ".." << c.to;
    }
    EXPECT_EQ(f.Index().RepairDepth(), 0);
    EXPECT_EQ(f.Steps.NoteSorts, 1);
  }
}

TEST(FieldRepairTest, EndMarkAtAParagraphStartGoesBackUnlessItIsAnIndexEntry) {
  const struct {
    uint8_t type;
    TLog log;
    int32_t finishPar, finishOffset;
  } cases[] = {
      {FieldTypeCode::Hyperlink, {"-e 1:2", "+e 0:2"}, 0, 2},
      {FieldTypeCode::IndexEntry, {"-e 1:2", "+e 1:0"}, 1, 0},
  };
  for (const auto& c : cases) {
    TRepairFixture f("{<f}ab\ncd{>f}ef\n");
    f.Field("f").Type = c.type;
    f.Delete(1, 0, 4);
    EXPECT_EQ(f.Steps.Log, c.log) << int(c.type);
    EXPECT_TRUE(HasRange(f.RangeOf("f"), 0, 0, c.finishPar, c.finishOffset)) << int(c.type);
  }
}

TEST(FieldRepairTest, InsertionAtAFieldStartPutsTheTextInFrontOfTheField) {
  TRepairFixture f("ab{<f}cd{>f}{<bm}ef{>bm}\n");
  f.Field("bm").Class = FieldClass::Bookmark;
  TFieldIndex& index = f.Index();
  for (const int32_t at : {2, 6}) {
    index.BeginFieldRepair(Pos(0, at), Pos(0, at), FieldRepairMode::InsertionPoint);
    InsertText(f.Doc->Par(0), at, "XY");
    index.MarkDirty();
    index.EndFieldRepair(Pos(0, at + 2), Pos(0, at + 2));
  }
  EXPECT_EQ(f.Steps.Log, (TLog{"-s 0:2", "+s 0:4"}));
  // The field's start was lifted and put back behind "XY"; a bookmark is left alone unless
  // a paragraph break is typed, so it takes in the second "XY".
  EXPECT_TRUE(HasRange(f.RangeOf("f"), 0, 4, 0, 6));
  EXPECT_TRUE(HasRange(f.RangeOf("bm"), 0, 6, 0, 10));
}

TEST(FieldRepairTest, TypedParagraphBreakCarriesBookmarksAlong) {
  TRepairFixture f("ab{<bm}{>bm}cd\n");
  f.Field("bm").Class = FieldClass::Bookmark;
  TPushedState typedBreak(f.Doc->State(), FieldState::TypedParBreak);
  f.Index().BeginFieldRepair(Pos(0, 2), Pos(0, 2), FieldRepairMode::InsertionPoint);
  EXPECT_EQ(f.Steps.Log, (TLog{"-e 0:2", "-s 0:2"}));
  InsertText(f.Doc->Par(0), 2, "X");
  f.Index().EndFieldRepair(Pos(0, 3), Pos(0, 3));
  EXPECT_TRUE(HasRange(f.RangeOf("bm"), 0, 3, 0, 3));
}

TEST(FieldRepairTest, KeptFieldsAndUntouchedNoteReferences) {
  {
    // An empty field at the deletion's start is kept where it is.
    TRepairFixture f("ab{<e}{>e}cd\n");
    f.Delete(0, 2, 4);
    EXPECT_EQ(f.Steps.Log, (TLog{"-e 0:2", "-s 0:2", "+s 0:2", "+e 0:2"}));
    EXPECT_TRUE(HasRange(f.RangeOf("e"), 0, 2, 0, 2));
  }
  {
    // Unless the deletion takes the whole story.
    TRepairFixture f("ab{<e}{>e}cd\n");
    TPushedState wholeStory(f.Doc->State(), FieldState::WholeStoryDelete);
    f.Delete(0, 2, 4);
    EXPECT_EQ(f.Steps.Log, TLog{"-field"});
  }
  {
    // A note's reference is left to the editing primitives, which delete the note with it.
    TRepairFixture f({"a{<r}{note}{>r}b\n", "{<t}{note} Note{par}{>t}", "", ""});
    f.Field("r").Class = FieldClass::NoteReference;
    f.Field("t").Class = FieldClass::NoteText;
    f.Index().BeginFieldRepair(Pos(0, 0), Pos(0, 3), FieldRepairMode::Range);
    EXPECT_TRUE(f.Steps.Log.empty());
    f.Index().EndFieldRepair(Pos(0, 0), Pos(0, 0));
  }
  {
    // A hyperlink whose text is typed over as a whole keeps its marks around the new text.
    TRepairFixture f("Go {<hl}there{>hl} now\n");
    f.Field("hl").Type = FieldTypeCode::Hyperlink;
    TPushedState retype(f.Doc->State(), FieldState::HyperlinkTextRetype);
    f.Index().BeginFieldRepair(Pos(0, 3), Pos(0, 8), FieldRepairMode::Range);
    DeleteChars(f.Doc->Par(0), 3, 8);
    InsertText(f.Doc->Par(0), 3, "here");
    f.Index().EndFieldRepair(Pos(0, 3), Pos(0, 7));
    EXPECT_EQ(f.Steps.Log, (TLog{"-e 0:8", "-s 0:3", "+s 0:3", "+e 0:7"}));
    EXPECT_TRUE(HasRange(f.RangeOf("hl"), 0, 3, 0, 7));
  }
}

TEST(FieldRepairTest, MovedParagraphsLiftOnlyNoteTextsAndAreas) {
  TRepairFixture f({"{<bm}Text{>bm}\n", "{<t}{note} Note{par}{>t}", "", ""});
  f.Field("bm").Class = FieldClass::Bookmark;
  f.Field("t").Class = FieldClass::NoteText;
  const int32_t note = f.Doc->StoryFirstPar(Story::Footnotes);
  TPushedState moving(f.Doc->State(), FieldState::MovingPars);
  f.Index().BeginFieldRepair(Pos(0, 0), Pos(note, 7), FieldRepairMode::Range);
  EXPECT_EQ(f.Steps.Log, TLog{"-field"});  // only the note, which lies wholly inside
}

TEST(FieldRepairTest, RepairsNestAndUnwindWhenStepsAreMissing) {
  TRepairFixture f("a{<x}bc{>x}d{<y}ef{>y}\n");
  TFieldIndex& index = f.Index();
  index.BeginFieldRepair(Pos(0, 0), Pos(0, 2), FieldRepairMode::Range);
  index.BeginFieldRepair(Pos(0, 4), Pos(0, 5), FieldRepairMode::Range);
  EXPECT_EQ(index.RepairDepth(), 2);
  EXPECT_EQ(f.Steps.Log, (TLog{"-s 0:1", "-s 0:4"}));
  index.EndFieldRepair(Pos(0, 5), Pos(0, 5));
  EXPECT_EQ(f.Steps.Log.back(), "+s 0:5");
  index.EndFieldRepair(Pos(0, 0), Pos(0, 0));
  EXPECT_EQ(f.Steps.Log.back(), "+s 0:0");
  EXPECT_EQ(index.RepairDepth(), 0);

  index.SetMarkSteps(nullptr);
  EXPECT_THROW(index.BeginFieldRepair(Pos(0, 0), Pos(0, 3), FieldRepairMode::Range), TNotAvailable);
  EXPECT_EQ(index.RepairDepth(), 0);
  // An unpaired end changes nothing.
  index.EndFieldRepair(Pos(0, 0), Pos(0, 0));
  EXPECT_EQ(index.RepairDepth(), 0);
}

TEST(FieldRepairTest, PositionsOutsideTheDocumentAreClamped) {
  TRepairFixture f("a{<x}bc{>x}d\n");
  f.Index().BeginFieldRepair(Pos(-3, -1), Pos(40, 7), FieldRepairMode::Range);
  EXPECT_EQ(f.Steps.Log, TLog{"-field"});
  f.Index().EndFieldRepair(Pos(0, 0), Pos(0, 0));
  EXPECT_EQ(f.Index().RepairDepth(), 0);
}

}  // namespace
}  // namespace tessarin::test
