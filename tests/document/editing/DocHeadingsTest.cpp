/*
 * Builds small documents and checks which paragraphs are listed as headings, where a heading's
 * body ends, and how paragraph blocks are moved and relevelled. Outline turns coded strings into a
 * document with heading styles, and the paragraph numbers in the tests are indexes into those
 * strings. Edits go through RunAndCheckOneUndo, which ends with a redo, so the checks after it
 * read the redone document. Outline levels count from 0, the heading style names from 1.
 */
#include "document/editing/DocHeadings.h"

#include <gtest/gtest.h>

#include "document/editing/EditTestHelpers.h"
#include "document/editing/Styles.h"
#include "document/editing/TableQueries.h"
#include "document/model/ContentTags.h"
#include "document/model/TOperationType.h"
#include "foundation/TStyle.h"
#include "foundation/TStyleList.h"
#include "foundation/TStyleManager.h"
#include "foundation/Utf8.h"

namespace tessarin::test {
namespace {

class DocHeadingsTest : public TEditFixture {
protected:
  void SetUp() override {
    TEditFixture::SetUp();
    CreateStyleManager(0);
    RegisterStyleBodies();
  }
  // Paragraphs given as "level:text"; a level of 9 is body text, "H" before the level gives
  // the paragraph the built-in heading style of that level.
  std::unique_ptr<TDoc> Outline(const std::vector<std::string>& pars, const std::string& tail = {}) {
    std::string main;
    for (const std::string& par : pars) {
      main += par.substr(par.find(':') + 1);
      // back() reads the text built so far, so the first entry must have text; a later empty one
      // such as "H1:" finds the newline before it and adds its own.
      if (main.back() != '}') main += "\n";  // a section break ends its paragraph itself
    }
    auto doc = Doc(main + tail);
    if (doc->Styles().Count() == 0) {
      auto normal = doc->Styles().NewStyle();
      normal->Name = normal->DisplayName = "Normal";
      doc->Styles().Add(std::move(normal));
    }
    for (int32_t level = 1; level <= 3; ++level) {
      auto style = doc->Styles().NewStyle();
      style->Name = style->DisplayName = "heading " + std::to_string(level);
      style->ParFormat[ParValue::OutlineLevel] = level - 1;
      doc->Styles().Add(std::move(style));
    }
    StyleManager().IdentifyBuiltInStyles(doc->Styles());
    for (size_t i = 0; i < pars.size(); ++i) {
      const std::string& par = pars[i];
      const bool styled = par[0] == 'H';
      const int32_t level = par[styled ? 1 : 0] - '0';
      // "H1:" sets outline level 1 and the style "heading 2". Styled entries keep to levels 0 to
      // 2, as only three heading styles are made above.
      TParFormat& format = doc->Par(int32_t(i)).Format();
      format[ParValue::OutlineLevel] = level;
      if (styled) format[ParValue::Style] = doc->Styles().IndexOfName("heading " + std::to_string(level + 1));
    }
    return doc;
  }
  // The edit makes its own operation: one undo takes it back exactly and redo gives it again.
  template <class Edit>
  void RunAndCheckOneUndo(TDoc& doc, Edit edit) {
    const std::vector<std::string> before = Snapshot(Builder.Pars(), doc);
    const int32_t undoBefore = doc.UndoIndex();
    edit(doc);
    const std::vector<std::string> after = Snapshot(Builder.Pars(), doc);
    // A failed ASSERT_EQ leaves only this helper, so the calling test still goes on to its own
    // checks.
    ASSERT_EQ(doc.UndoIndex(), undoBefore + 1) << "one undo step";
    doc.Undo(false);
    EXPECT_EQ(Snapshot(Builder.Pars(), doc), before) << "undo";
    doc.Redo();
    EXPECT_EQ(Snapshot(Builder.Pars(), doc), after) << "redo";
  }
  static std::vector<std::string> Texts(const TDoc& doc) {
    std::vector<std::string> texts;
    for (int32_t par = 0; par <= doc.StoryLastPar(Story::Main); ++par) {
      const TPar& p = doc.Par(par);
      // Length counts the code that ends the paragraph, so one is taken off; max keeps a zero
      // length from becoming a huge size_t.
      texts.emplace_back(reinterpret_cast<const char*>(p.Plain().Data()), size_t(std::max(0, p.Length() - 1)));
    }
    return texts;
  }
};

TEST_F(DocHeadingsTest, CollectsHeadingsWithTheirListedText) {
  // 126 + 3 + 3 makes 132 characters: the cut at 128 keeps two of the spaces, and trimming them
  // leaves the 126 x's.
  const std::string longText = std::string(126, 'x') + "   yyy";
  auto doc = Outline({"H0:Intro", "9:body", "H1:", "2:" + longText, "9:more"});
  const std::vector<THeadingEntry> headings = CollectHeadings(*doc);
  ASSERT_EQ(headings.size(), 3u);
  EXPECT_EQ(headings[0].Par, 0);
  EXPECT_EQ(headings[0].Text, u"Intro");
  EXPECT_EQ(headings[0].Object, &doc->Par(0));
  EXPECT_EQ(headings[1].Level, 1);
  EXPECT_EQ(headings[1].Text, std::u16string(TextlessHeading));
  EXPECT_EQ(headings[2].Par, 3);
  EXPECT_EQ(headings[2].Text, std::u16string(126, u'x')) << "cut to 128 characters, then trimmed";
  EXPECT_EQ(HeadingDisplayText(*doc, 1), u"body") << "body paragraphs have their text too";
}

TEST_F(DocHeadingsTest, BodyEndsAtTheNextHeadingThatCounts) {
  // 0 H1, 1 body, 2 H3 (styled), 3 level 3 unstyled, 4 body, 5 level 2 unstyled, 6 body
  auto doc = Outline({"H0:a", "9:b", "H2:c", "2:d", "9:e", "1:f", "9:g"});
  // Ends are exclusive, so 7 is one past the last paragraph. In the second case L = 1 passes over
  // the level 2 style in paragraph 2 and the unstyled levels 2 and 1 in paragraphs 3 and 5, since
  // an unstyled level must be below L to count.
  const struct {
    int32_t par, shown;
    bool anyStyle;
    int32_t end;
  } cases[] = {
      {0, 8, false, 2},  // a heading style of a shown level ends the body
      {0, 1, false, 7},  // a "heading 3" paragraph is not shown with L = 1 …
      {0, 1, true, 2},   // … but any heading style ends a dragged block
      {2, 8, false, 3},  // an unstyled heading of a level below L ends the body
      {2, 2, false, 5},  // one at level L does not; level 1 < L = 2 does
      {5, 8, false, 7},  // the body runs to the main text's end
  };
  for (const auto& c : cases)
    EXPECT_EQ(HeadingBodyEnd(*doc, c.par, c.shown, c.anyStyle), c.end)
        << "par " << c.par << " L " << c.shown << (c.anyStyle ? " any style" : "");
}

TEST_F(DocHeadingsTest, BodyEndRuleForUnshownHeadingStyles) {
  auto doc = Outline({"H0:a", "9:b", "H2:c", "9:d", "H0:e"});
  EXPECT_EQ(HeadingBodyEnd(*doc, 0, 1, false), 4) << "a level-3 style is not shown with L = 1";
  EXPECT_EQ(HeadingBodyEnd(*doc, 0, 1, true), 2);
}

TEST_F(DocHeadingsTest, PlansMovesThatKeepTheBlocksInOrder) {
  // Moves run one after another, so each source index allows for those before it. In the first
  // case moving two paragraphs away from 0 shifts the block at 4 to 2, and after one more
  // paragraph the block at 6 starts at 3; the five moved paragraphs then begin at 10 - 5 = 5. A
  // target inside a block leaves that block where it is and gathers the others around it.
  const struct {
    const char* name;
    std::vector<TParBlock> blocks;
    int32_t target;
    std::vector<TBlockMove> moves;
    int32_t first;
  } cases[] = {
      {"three blocks before the target", {{0, 2}, {4, 1}, {6, 2}}, 10, {{0, 2, 10}, {2, 1, 10}, {3, 2, 10}}, 5},
      {"a block after the target", {{6, 2}}, 1, {{6, 2, 1}}, 1},
      {"blocks around the target", {{0, 2}, {6, 2}}, 4, {{0, 2, 4}, {6, 2, 4}}, 2},
      {"dropped onto the middle block", {{0, 2}, {4, 2}, {8, 1}}, 5, {{0, 2, 4}, {8, 1, 6}}, 2},
      {"dropped at a block's start", {{3, 2}}, 3, {}, 3},
      {"dropped at a block's end", {{3, 2}}, 5, {}, 3},
      {"overlapping blocks are cut", {{0, 5}, {2, 1}}, 9, {{0, 2, 9}, {0, 1, 9}}, 6},
  };
  for (const auto& c : cases) {
    // Starts at an impossible index, so a plan that leaves it unset fails, even where no moves are
    // expected.
    int32_t first = -1;
    EXPECT_EQ(PlanBlockMoves(c.blocks, c.target, &first), c.moves) << c.name;
    EXPECT_EQ(first, c.first) << c.name;
  }
}

TEST_F(DocHeadingsTest, MovingSectionsIsOneUndoStep) {
  auto doc = Outline({"H0:A", "9:a", "H0:B", "9:b", "H0:C", "9:c", "H0:D", "9:d"});
  // Target 6 is the end of block {4, 2}, so C and c stay and only A and a move, to index 2, where
  // the caret is expected.
  RunAndCheckOneUndo(*doc, [&](TDoc& d) { MoveParBlocks(d, {{0, 2}, {4, 2}}, 6); });
  EXPECT_EQ(Texts(*doc), (std::vector<std::string>{"B", "b", "A", "a", "C", "c", "D", "d"}));
  EXPECT_EQ(doc->Caret().Par, 2);
}

TEST_F(DocHeadingsTest, MainTextNeverEndsWithTheMovedSectionBreak) {
  auto doc = Outline({"H0:A", "9:a{sect X}", "H0:B", "9:b"});
  // Target 4 is one past the last paragraph. The moved section break would end the main text
  // there, so an empty paragraph has to follow it.
  RunAndCheckOneUndo(*doc, [&](TDoc& d) { MoveParBlocks(d, {{0, 2}}, 4); });
  EXPECT_EQ(Texts(*doc), (std::vector<std::string>{"B", "b", "A", "a", ""}));
  const int32_t last = doc->StoryLastPar(Story::Main);
  EXPECT_EQ(ParEndCode(*doc, last - 1), PlainCode::SectionBreak);
  EXPECT_NE(ParEndCode(*doc, last), PlainCode::SectionBreak);
}

TEST_F(DocHeadingsTest, LevelsChangeInOneStepAndKeepTheCaret) {
  auto doc = Outline({"H0:A", "9:a", "H1:B", "9:b"});
  doc->Caret() = TDocPos{1, 1, 0, 0};
  // Each pair is a paragraph and its new level: A goes from 0 to 1, B from 1 to 2, and the caret's
  // body paragraph lies between them.
  RunAndCheckOneUndo(*doc, [&](TDoc& d) { ApplyHeadingLevels(d, {{0, 1}, {2, 2}}, okFormatParagraph); });
  EXPECT_EQ(doc->Par(0).Format()[ParValue::OutlineLevel], 1);
  EXPECT_EQ(doc->Par(0).Format()[ParValue::Style], doc->Styles().IndexOfName("heading 2"));
  EXPECT_EQ(doc->Par(2).Format()[ParValue::OutlineLevel], 2);
  EXPECT_EQ(doc->Caret().Par, 1);
}

}  // namespace
}  // namespace tessarin::test
