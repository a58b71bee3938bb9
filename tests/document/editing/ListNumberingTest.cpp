/*
 * Checks how list paragraphs get their number labels, from the text of a single number up to the
 * position of a finished label in a line. Most tests build a small document with one list, put
 * paragraphs into it, call RenumberLists and compare the labels as text. Setting a paragraph's
 * list or changing a level does not touch the labels by itself, so each such change is followed by
 * another renumbering before they are read. The last test adds line breaking, to see where aligned
 * numbers end up.
 */
#include "document/editing/ListNumbering.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/model/ContentTags.h"
#include "document/model/TAutoList.h"
#include "document/model/TDoc.h"
#include "document/model/TSubOperation.h"
#include "support/DocBuilder.h"
#include "support/TableBuilder.h"
#include "../layout/LineLayoutFixture.h"

namespace tessarin::test {
namespace {

constexpr int32_t English = 0x0409;
constexpr int32_t French = 0x040C;

// Letter kinds repeat a letter past the alphabet instead of counting on: 27 is AA, and 53, which
// is twice 26 plus 1, is AAA. Roman and letter kinds have no text for 0, the ordinal of -3 drops
// the sign, and kinds 23, 255 and 12 give an empty text.
TEST(ListNumberingTest, NumberTextsOfEveryKind) {
  const struct {
    int32_t kind;
    int32_t number;
    int32_t language;
    std::string text;
  } cases[] = {
      {0, 7, English, "7"},          {0, -3, English, "-3"},         {1, 14, English, "XIV"},
      {2, 14, English, "xiv"},       {1, 0, English, ""},            {3, 1, English, "A"},
      {3, 26, English, "Z"},         {3, 27, English, "AA"},         {3, 53, English, "AAA"},
      {4, 28, English, "bb"},        {3, 0, English, ""},            {5, 2, English, "2nd"},
      {5, -3, English, "3rd"},       {5, 3, French, "3e"},           {6, 21, English, "Twenty-one"},
      {7, 2, English, "Second"},     {22, 1, English, "01"},         {22, 9, English, "09"},
      {22, 10, English, "10"},       {22, 12, English, "12"},        {23, 5, English, ""},
      {255, 5, English, ""},         {12, 5, English, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatListNumber(c.language, c.number, c.kind), c.text) << "kind " << c.kind << " n " << c.number;
}

// A document of paragraphs, one outline list with the usual "1." / "1.1" patterns, and the
// labels read back as text.
struct TListDoc {
  explicit TListDoc(std::string_view text, bool simple = false) {
    Doc = Docs.Build(text);
    auto made = std::make_unique<TAutoList>();
    made->Kind = simple ? ListKind::Simple : ListKind::Outline;
    for (int32_t i = 0; i < ListLevelCount; ++i) {
      std::u16string pattern;
      // In a level pattern a character whose code is a level index stands for that level's number.
      // Level 1 gets the codes 0 and 1, each followed by a point, and so shows as "1.1.".
      for (int32_t k = 0; k <= i; ++k) pattern += std::u16string{char16_t(k), u'.'};
      made->Levels[size_t(i)].LevelText = pattern;
    }
    List = &Doc->AddList(std::move(made));
  }
  // Sets membership and level on the paragraph and nothing more; the label appears with the next
  // RenumberLists.
  void Put(int32_t par, int32_t level) {
    Doc->Par(par).Format()[ParValue::AutoList] = List->TagRef();
    Doc->Par(par).Format()[ParValue::ListLevel] = level;
  }
  // The label's Unicode characters, "<tab>" for the tab follower; "-" without a label.
  std::string Label(int32_t par) const {
    const TPar* label = Doc->Par(par).Label();
    if (!label) return "-";
    std::string text;
    const uint8_t* d = label->Content().Data();
    const int32_t n = label->Content().Count();
    for (int32_t i = 0; i < n;) {
      // Label content mixes plain bytes with tags. A tag starts with a zero byte and takes TagSize
      // bytes, so a nonzero byte found here is a character of its own.
      if (d[i] != 0) {
        text += char(d[i++]);
        continue;
      }
      // A tag that would run past the end is reported in the text, so broken content fails the
      // comparison instead of being read beyond its buffer.
      if (i + TagSize > n) return text + "<cut>";
      const int32_t value = TagValue(d + i);
      // Characters from 128 up are written as their code in angle brackets, so a bullet reads as
      // <8226>.
      if (d[i + 1] == TagKinds::UnicodeChar) text += value < 128 ? std::string(1, char(value)) : "<" + std::to_string(value) + ">";
      if (d[i + 1] == TagKinds::SpecialChar && value == PlainCode::Tab) text += "<tab>";
      // Tags of other kinds, formatting among them, are stepped over without output, so two labels
      // that differ just in format read the same here.
      i += TagSize;
    }
    return text;
  }
  std::vector<std::string> Labels() const {
    std::vector<std::string> all;
    for (int32_t p = 0; p < Doc->ParCount(); ++p) all.push_back(Label(p));
    return all;
  }
  // Members are destroyed in reverse order, so the document goes before the builder that made it.
  TDocBuilder Docs;
  std::unique_ptr<TDoc> Doc;
  // The document took ownership in AddList, so this pointer is good while the document keeps the
  // list.
  TAutoList* List = nullptr;
};

using Labels = std::vector<std::string>;

TEST(ListNumberingTest, OutlineLevelsCountAndRestart) {
  TListDoc d("a\nb\nc\nd\ne\nf\n");
  const int32_t levels[] = {0, 1, 1, 0, 1};
  for (int32_t p = 0; p < 5; ++p) d.Put(p, levels[p]);
  d.Doc->SetState(EditState::ListsDirty, true);
  RenumberLists(*d.Doc);
  // The levels are 0, 1, 1, 0, 1: the second level counts 1 and 2 under the first item and starts
  // again at 1 under the second. The sixth paragraph was never put in the list and has no label at
  // all.
  EXPECT_EQ(d.Labels(), (Labels{"1.<tab>", "1.1.<tab>", "1.2.<tab>", "2.<tab>", "2.1.<tab>", "-"}));
  EXPECT_FALSE(d.Doc->HasState(EditState::ListsDirty));
  EXPECT_EQ(d.List->ParCount, 5);
  // Pars holds the members in order, so its fifth entry is the paragraph at index 4.
  EXPECT_EQ(d.List->Pars[4], &d.Doc->Par(4));
  EXPECT_TRUE(d.Doc->Par(0).Label()->HasFlag(ParFlag::IsLabel));
  EXPECT_EQ(d.Doc->Par(0).Label()->Owner(), &d.Doc->Par(0));

  // Without restart the second level goes on counting across the first.
  d.List->Levels[1].NoRestart = 1;
  RenumberLists(*d.Doc);
  // The two second-level items under the first number leave the count at 2, so this one becomes
  // the third although its parent has changed.
  EXPECT_EQ(d.Label(4), "2.3.<tab>");
}

// Renumbering that a command runs itself leaves the caret and selection of that moment for the
// update that follows; run by that update, it leaves the update's own values alone.
TEST(ListNumberingTest, RenumberingOutsideTheUpdateRecordsCaretAndSelection) {
  TListDoc d("a\nbc\nd\n");
  d.Put(0, 0);
  d.Put(1, 0);
  for (const bool byUpdate : {false, true}) {
    TPostActions& post = d.Doc->PostActions();
    // The saved values are made to differ from the document's own, paragraph 2 against 1 and an
    // empty selection against two selected characters. What is found afterwards shows whether
    // renumbering wrote them.
    post.Caret = TDocPos{2, 0, 0, 0};
    post.Selection->Clear();
    d.Doc->Caret() = TDocPos{1, 2, 0, 0};
    d.Doc->Selection().SetRange(1, 0, 1, 2);
    d.Doc->SetState(EditState::UpdatingAfterChange, byUpdate);
    RenumberLists(*d.Doc);
    d.Doc->SetState(EditState::UpdatingAfterChange, false);
    EXPECT_EQ(d.Labels(), (Labels{"1.<tab>", "2.<tab>", "-"})) << byUpdate;
    EXPECT_EQ(post.Caret.Par, byUpdate ? 2 : 1) << byUpdate;
    EXPECT_EQ(post.Caret.Offset, byUpdate ? 0 : 2) << byUpdate;
    // The selection is still empty when the update's values were left alone, and holds the two
    // selected characters when renumbering recorded them.
    EXPECT_EQ(post.Selection->IsSingleEmpty(), byUpdate) << byUpdate;
  }
}

TEST(ListNumberingTest, StartsKindsAndFollowers) {
  const struct {
    const char* name;
    std::vector<int32_t> levels;
    // A plain function pointer is enough, because the lambdas in the table capture nothing. It
    // changes the list before the paragraphs are numbered.
    void (*setUp)(TAutoList&);
    Labels labels;
  } cases[] = {
      // A deeper paragraph first: the level-0 one after it is the second of its level.
      {"deeper first", {1, 0}, [](TAutoList&) {}, {"1.1.<tab>", "2.<tab>"}},
      {"start numbers", {0, 1}, [](TAutoList& l) { l.Levels[0].StartNumber = 5; l.Levels[1].StartNumber = 3; },
       {"5.<tab>", "5.3.<tab>"}},
      {"legal under roman", {0, 1},
       [](TAutoList& l) { l.Levels[0].NumberKind = 1; l.Levels[1].LegalNumbering = 1; l.Levels[1].NumberKind = 4; },
       {"I.<tab>", "1.1.<tab>"}},
      {"letters and space", {0, 0},
       [](TAutoList& l) { l.Levels[0].NumberKind = 3; l.Levels[0].StartNumber = 26; l.Levels[0].FollowChar = ListFollowChar::Space; },
       {"Z. ", "AA. "}},
      {"bullet, nothing after", {0, 0},
       [](TAutoList& l) { l.Levels[0].NumberKind = 23; l.Levels[0].LevelText = u"\u2022"; l.Levels[0].FollowChar = ListFollowChar::Nothing; },
       {"<8226>", "<8226>"}},
      {"no number, nothing after", {0, 0},
       [](TAutoList& l) { l.Levels[0].NumberKind = 255; l.Levels[0].LevelText = std::u16string(1, u'\0'); l.Levels[0].FollowChar = ListFollowChar::Nothing; },
       {"", ""}},
  };
  for (const auto& c : cases) {
    TListDoc d("a\nb\n");
    c.setUp(*d.List);
    for (size_t p = 0; p < c.levels.size(); ++p) d.Put(int32_t(p), c.levels[p]);
    RenumberLists(*d.Doc);
    EXPECT_EQ(d.Labels(), c.labels) << c.name;
  }
}

TEST(ListNumberingTest, SimpleListNumbersEveryLevelAsTheFirst) {
  TListDoc d("a\nb\nc\n", true);
  // Only the first level gets this pattern. The deeper levels keep their longer ones, so "2)" and
  // "3)" for paragraphs on levels 4 and 8 show that those are not used.
  d.List->Levels[0].LevelText = std::u16string{u'\0', u')'};
  d.Put(0, 0);
  d.Put(1, 4);
  d.Put(2, 8);
  RenumberLists(*d.Doc);
  EXPECT_EQ(d.Labels(), (Labels{"1)<tab>", "2)<tab>", "3)<tab>"}));
}

TEST(ListNumberingTest, LabelsFollowMembershipAndKeepTheirContentWhenUnchanged) {
  TListDoc d("a\nb\nc\n");
  for (int32_t p = 0; p < 3; ++p) d.Put(p, 0);
  RenumberLists(*d.Doc);
  // The label's address and its bytes are both kept, to show later that the same label object is
  // reused while its number goes from 3 to 2.
  const TPar* label = d.Doc->Par(2).Label();
  const std::string before(d.Doc->Par(2).Label()->Content().View());

  // Leaving the list empties the label but keeps it; the next item takes over the number.
  d.Doc->Par(1).Format()[ParValue::AutoList] = 0;
  RenumberLists(*d.Doc);
  EXPECT_EQ(d.Labels(), (Labels{"1.<tab>", "", "2.<tab>"}));
  // An emptied label reads as an empty text, while a paragraph that has no label object reads as
  // "-".
  EXPECT_NE(d.Doc->Par(1).Label(), nullptr);
  EXPECT_EQ(d.Doc->Par(1).Label()->Plain().Count(), 0);
  EXPECT_EQ(d.List->ParCount, 2);
  EXPECT_EQ(d.Doc->Par(2).Label(), label);
  EXPECT_NE(std::string(label->Content().View()), before);

  // A level pattern's change reaches the labels; the label keeps the owner's indents.
  d.Doc->Par(0).Format()[ParValue::LeftIndent] = 720;
  d.Doc->Par(0).Format()[ParValue::FirstIndent] = -360;
  d.List->Levels[0].LevelText = std::u16string{u'(', u'\0', u')'};
  RenumberLists(*d.Doc);
  EXPECT_EQ(d.Label(0), "(1)<tab>");
  EXPECT_EQ(d.Doc->Par(0).Label()->Format()[ParValue::LeftIndent], 720);
  EXPECT_EQ(d.Doc->Par(0).Label()->Format()[ParValue::FirstIndent], -360);
}

TEST(ListNumberingTest, LabelFormatDropsUnderlineAndBulletsDropEmphasis) {
  TListDoc d("{b1}{ul1}{sz28}Bold{par}{b1}{ul1}{sz28}Bold{par}");
  d.Put(0, 0);
  d.Put(1, 1);
  // Kind 23 is a bullet: its pattern is shown as it stands and no number is put in.
  d.List->Levels[1].NumberKind = 23;
  d.List->Levels[1].LevelText = u"o";
  d.List->Levels[1].NumberFormat[CharValue::Font] = 3;
  RenumberLists(*d.Doc);
  // Underline is absent before the number and comes back for the tab. The bullet also goes without
  // bold and takes font 3 from its level, and both the paragraph's font and its bold return before
  // the tab.
  const auto describe = [&](int32_t p) { return d.Docs.Describe(*d.Doc->Par(p).Label()); };
  // The number keeps bold and size; back to the paragraph's format before the tab, size kept.
  EXPECT_EQ(describe(0), "{sz28}{b1}{u+0031}{u+002E}{ul1}{tab}");
  EXPECT_EQ(describe(1), "{f3}{sz28}{u+006F}{f0}{b1}{ul1}{tab}");
}

TEST(ListNumberingTest, ContinuationCellsGetNoLabel) {
  TTableBuilder tables;
  for (const char* name : {"r0", "r1"}) {
    TTableRow& row = tables.Row(name, {1440, 2880});
    row.Format.Cells[0].VMerged = 1;
  }
  // The first cells of both rows are merged downwards and r0 is marked as the start, which makes
  // the cell of C a continuation of the cell of A.
  tables.RowByName("r0").Format.Cells[0].VMergeFirst = 1;
  std::unique_ptr<TDoc> doc = tables.Build("[[A{cell}B{cell}{row r0}C{cell}D{cell}{row r1}]]End\n");
  auto made = std::make_unique<TAutoList>();
  made->Levels[0].LevelText = std::u16string{u'\0'};
  TAutoList& list = doc->AddList(std::move(made));
  // Paragraphs: 0 A, 1 B, 2 row end, 3 C (continuation), 4 D, 5 row end, 6 End.
  for (int32_t p : {0, 3, 4, 6}) doc->Par(p).Format()[ParValue::AutoList] = list.TagRef();
  RenumberLists(*doc);
  EXPECT_NE(doc->Par(0).Label(), nullptr);
  EXPECT_EQ(doc->Par(3).Label(), nullptr);
  // Four paragraphs refer to the list but C is left out, so D directly follows A among the
  // members.
  EXPECT_EQ(list.ParCount, 3);
  EXPECT_EQ(list.Pars[1], &doc->Par(4));
}

TEST(ListNumberingTest, LevelTextPreview) {
  TListDoc d("a\n");
  TAutoList& l = *d.List;
  l.Levels[0].NumberKind = 1;
  l.Levels[0].StartNumber = 4;
  l.Levels[1].NumberKind = 24;  // a bullet kind shows as a decimal number
  l.Levels[2].NumberKind = 3;
  std::vector<std::pair<std::string, int32_t>> parts;
  // The preview works from each level's start number and not from paragraphs: 4 in Roman is IV,
  // the bullet level starts at 1, and the third level's first letter is A.
  EXPECT_EQ(FormatListLevelText(l, 2, English, &parts), u"IV.1.A.");
  // Each part pairs a number's text with its level and leaves out the points between them.
  EXPECT_EQ(parts, (std::vector<std::pair<std::string, int32_t>>{{"IV", 0}, {"1", 1}, {"A", 2}}));
  // Legal numbering on the previewed level turns the numbers of the levels above it into decimals
  // too, so IV becomes 4 and A becomes 1.
  l.Levels[2].LegalNumbering = 1;
  EXPECT_EQ(FormatListLevelText(l, 2, English), u"4.1.1.");

  // A simple list previews the level's start plus the level index, in its own kind.
  TListDoc s("a\n", true);
  s.List->Levels[0].LevelText = std::u16string{u'\0', u')'};
  s.List->Levels[0].NumberKind = 4;
  // The start of 1 plus the level index 2 gives 3, which is c in the first level's kind, set in
  // the first level's pattern.
  EXPECT_EQ(FormatListLevelText(*s.List, 2, English), u"c)");
}

TEST(ListNumberingTest, LabelValuesRoundTripThroughTheLayoutView) {
  TListDoc d("a\n");
  d.Put(0, 0);
  RenumberLists(*d.Doc);
  TPar& label = *d.Doc->Par(0).Label();
  // Both start at 0, so a result of 100 must have been written by the call.
  int32_t h = 0, v = 0;
  ListLabels().LabelPictureScale(label, h, v);
  EXPECT_EQ(h, 100);
  EXPECT_EQ(v, 100);
  // All four values differ, so a mix-up between two of them would show in the checks below.
  SetLabelValues(label, {.Shift = 42, .HorzScale = 85, .VertScale = 170, .Alignment = 2});
  EXPECT_EQ(ListLabels().LabelAlignOffset(label), 42);
  ListLabels().LabelPictureScale(label, h, v);
  EXPECT_EQ(h, 85);
  EXPECT_EQ(v, 170);
  EXPECT_EQ(GetLabelValues(label).Alignment, 2);
}

}  // namespace
}  // namespace tessarin::test

namespace tessarin::test {
namespace {

// Labels broken into lines on the fake measurer: a character is 64 layout units wide.
class ListLabelLayoutTest : public TLineLayoutTest {};

TEST_F(ListLabelLayoutTest, AlignedNumbersKeepTheTextAfterTheTabInPlace) {
  // Gives line breaking its view of the labels before the document is built and its labels are
  // broken into lines.
  LineBreakingServices().Labels = &ListLabels();
  TDoc& doc = Build("Item\n");
  auto made = std::make_unique<TAutoList>();
  made->Levels[0].LevelText = std::u16string{u'\0', u'.'};
  TAutoList& list = doc.AddList(std::move(made));
  Par(0).Format()[ParValue::AutoList] = list.TagRef();
  Par(0).Format()[ParValue::LeftIndent] = 720;
  Par(0).Format()[ParValue::FirstIndent] = -360;
  RenumberLists(doc);
  // The reference is used across the later renumberings, which relies on a paragraph keeping its
  // label object.
  const TPar& label = *Par(0).Label();
  ASSERT_EQ(label.LineCount(), 1);
  const std::vector<int32_t> left = Positions(Line(label, 0));
  // Three characters give four positions, the start of each and the end of the last.
  ASSERT_EQ(left.size(), 4u);  // "1", ".", tab
  EXPECT_EQ(ListLabels().LabelAlignOffset(label), 0);

  const struct {
    int32_t alignment;
    int32_t shift;
  } cases[] = {{1, CharWidth}, {2, 2 * CharWidth}};
  // The label "1." is two characters wide. Alignment 1 moves it left by half of that, one
  // character, and alignment 2 by the full two.
  for (const auto& c : cases) {
    list.Levels[0].NumberAlignment = c.alignment;
    RenumberLists(doc);
    const std::vector<int32_t> aligned = Positions(Line(label, 0));
    EXPECT_EQ(ListLabels().LabelAlignOffset(label), c.shift) << c.alignment;
    // The number moves left by the shift while the last position stays, so the tab takes up the
    // difference and the paragraph's text does not move.
    EXPECT_EQ(aligned[0], left[0] - c.shift) << c.alignment;
    EXPECT_EQ(aligned.back(), left.back()) << c.alignment;
  }
}

}  // namespace
}  // namespace tessarin::test
