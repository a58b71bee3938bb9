/*
 * Checks how a paginated document is brought up to date after one paragraph changes. The tests
 * paginate, change a paragraph's text or drop its lines, and have it laid out again, directly or
 * through an edit operation. The update either patches the lines where they stand or leaves the
 * first page to redo in ReLayoutStart, from which the tests then paginate. Pages turns the result
 * into text, paragraph.line pairs with bars between pages, so that two layouts can be compared.
 */
#include "document/layout/LayoutUpdate.h"

#include <gtest/gtest.h>

#include <limits>

#include "document/layout/PaginationFixture.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "document/model/TTextSubOperations.h"

namespace tessarin::test {
namespace {

class TLayoutUpdateTest : public TPaginationTest {
protected:
  void SetUp() override {
    TPaginationTest::SetUp();
    // The service in use before is kept so that TearDown can put it back; otherwise the
    // registration would still point at FLayout after the fixture is gone.
    FPrevious = InstallLayoutUpdate(FLayout);
  }
  void TearDown() override {
    SetLayoutUpdate(FPrevious);
    TPaginationTest::TearDown();
  }

  // Replaces the paragraph's text as an edit would, keeping both streams in step; the lines
  // stay until the re-layout.
  void SetText(TPar& par, const std::string& text) {
    par.Content() = FBuilder.Pars().Content(text + "{par}");
    par.Plain() = PlainOf(par.Content());
    // These flags vouch for state worked out from the old text, so they have to go with it.
    par.ExcludeFlags(ParFlag::Normalized | ParFlag::UnicodeValid);
  }

  TLayoutUpdate FLayout{nullptr};
  ILayoutUpdate* FPrevious = nullptr;
};

TEST_F(TLayoutUpdateTest, EditKeepingTheLineCountPatchesTheLinesInPlace) {
  TDoc& doc = Build(Lines(4) + Lines(4) + Lines(4));
  SetPages(doc, 5);
  Paginate(doc, 0, All);
  const std::string before = Pages(doc);
  TLine* oldLine = doc.Par(1).Lines()[2];
  // Box and position are copied now because the re-layout may replace the line object; afterwards
  // the line is fetched from the paragraph again.
  TBox* box = oldLine->Box;
  const int32_t y = oldLine->Y;
  SetText(doc.Par(1), "wwwwwwwwww wwwwwwwwww xxxxxxxxxx wwwwwwwwww");
  FLayout.RelayoutParagraph(doc, 1);
  EXPECT_EQ(doc.CurrentPostActions().ReLayoutStart, UndefValue) << "no pagination needed";
  EXPECT_EQ(doc.CurrentPostActions().RepaintRange.Start.Par, 1);
  const TLine& line = *doc.Par(1).Lines()[2];
  EXPECT_EQ(line.Box, box);
  EXPECT_EQ(line.Y, y);
  // The box refers to its lines by pointer, so its entry must be the paragraph's current line
  // object, not a replaced one.
  EXPECT_EQ(box->Lines[size_t(line.IndexInBox)], &line);
  EXPECT_EQ(Pages(doc), before);
}

TEST_F(TLayoutUpdateTest, EditAddingALineLaysOutAgainFromItsPage) {
  const std::string main = Lines(4) + Lines(4) + Lines(4) + Lines(4);
  TDoc& doc = Build(main);
  SetPages(doc, 5);
  // Without widow control the pages fill to five lines. Paragraph 2 starts with the ninth line, on
  // page index 1, so a re-layout starting later would miss its beginning.
  SetAll(doc, ParValue::WidowControl, 0);
  Paginate(doc, 0, All);
  SetText(doc.Par(2), "wwwwwwwwww wwwwwwwwww wwwwwwwwww wwwwwwwwww wwwwwwwwww");
  FLayout.RelayoutParagraph(doc, 2);
  const int32_t start = doc.CurrentPostActions().ReLayoutStart;
  ASSERT_NE(start, UndefValue);
  EXPECT_LE(start, 1);
  Paginate(doc, start, All);
  TDocBuilder fresh;
  auto expected = fresh.Build(Lines(4) + Lines(4) + Lines(5) + Lines(4));
  SetPages(*expected, 5);
  SetAll(*expected, ParValue::WidowControl, 0);
  Paginate(*expected, 0, All);
  EXPECT_EQ(Pages(doc), Pages(*expected));
  // The 17 lines fill pages of 5, 5, 5 and 2.
  EXPECT_EQ(doc.PageCount(), 4);
}

TEST_F(TLayoutUpdateTest, UnplacedParagraphJustDropsItsLines) {
  TDoc& doc = Build(Lines(4) + Lines(4) + Lines(4));
  SetPages(doc, 4);
  // Stops after page 0, which the four lines of paragraph 0 fill, so paragraph 2 has no page yet.
  Paginate(doc, 0, 0);
  ASSERT_FALSE(doc.Par(2).IsPlaced());
  // Gives the paragraph lines that sit on no page, so there is something to drop.
  doc.Par(2).RebuildLines(true, 1440);
  FLayout.RelayoutParagraph(doc, 2);
  EXPECT_FALSE(doc.Par(2).HasFlag(ParFlag::LinesValid));
  EXPECT_EQ(FLayout.PageOfParagraph(doc, 2), UndefValue);
  EXPECT_EQ(FLayout.PageOfParagraph(doc, 0), 0);
  EXPECT_EQ(doc.CurrentPostActions().ReLayoutStart, UndefValue) << "beyond the pages nothing is laid out again";
}

// The text sub-operations drop a changed paragraph's lines before they ask for its re-layout;
// the page of the paragraph before it is then laid out again.
TEST_F(TLayoutUpdateTest, ParagraphWhoseLinesAnEditDroppedIsLaidOutAgain) {
  TDoc& doc = Build(Lines(4) + Lines(4) + Lines(4) + Lines(4));
  SetPages(doc, 4);
  Paginate(doc, 0, All);
  // With no lines left there is nothing to patch, although the text still makes four lines.
  doc.Par(2).RebuildLines(false, 0);
  FLayout.RelayoutParagraph(doc, 2);
  const int32_t start = doc.CurrentPostActions().ReLayoutStart;
  ASSERT_NE(start, UndefValue);
  Paginate(doc, start, All);
  EXPECT_EQ(Pages(doc), "0.0 0.1 0.2 0.3 | 1.0 1.1 1.2 1.3 | 2.0 2.1 2.2 2.3 | 3.0 3.1 3.2 3.3");
}

// Typed text keeps the edited paragraph's lines until the re-layout, so a keystroke that keeps
// the line count patches the lines in place; either way the result equals a fresh layout.
TEST_F(TLayoutUpdateTest, TypingThroughTheDispatcherEqualsAFreshLayout) {
  RegisterOperationBody(otTypeText, [](TDoc& doc, const TOperationParams& params, TBodyResult&) {
    InsertTypedText(doc, params.Ref<TMemory>(0));
  });
  const struct { const char* name; int32_t offset; std::string text; } cases[] = {
      {"same line count", 3, "x"},
      {"one more line", 0, std::string(30, 'v') + " "},
  };
  for (const auto& c : cases) {
    TDoc& doc = Build(Lines(4) + Lines(4) + Lines(4) + Lines(4));
    SetPages(doc, 5);
    Paginate(doc, 0, All);
    doc.Caret() = {1, c.offset, 0, 0};
    TMemory key;
    key.AppendString(c.text);
    uint16_t flags = 0;
    // The typed text and the flags are passed by address and must stay alive during the call.
    doc.PerformOperation(otTypeText, {&key, &flags});
    const int32_t start = doc.CurrentPostActions().ReLayoutStart;
    // An undefined start means the lines were patched in place and the pages already stand.
    if (start != UndefValue) Paginate(doc, start, All);
    const std::string edited = Pages(doc);
    std::vector<int32_t> offsets;
    // Pages shows how many lines there are but not where they break; the offsets do. They are
    // copied because the rebuild below discards these lines.
    for (const TLine* line : doc.Par(1).Lines()) offsets.push_back(line->PlainOffset);

    // Dropping the lines of every paragraph and paginating from page 0 lays the same text out from
    // nothing, which gives the reference.
    for (int32_t p = 0; p < doc.ParCount(); ++p) doc.Par(p).RebuildLines(false, 0);
    Paginate(doc, 0, All);
    std::vector<int32_t> freshOffsets;
    for (const TLine* line : doc.Par(1).Lines()) freshOffsets.push_back(line->PlainOffset);
    EXPECT_EQ(edited, Pages(doc)) << c.name;
    EXPECT_EQ(offsets, freshOffsets) << c.name;
  }
  // The registration is not tied to the fixture, so the body is removed by hand.
  RegisterOperationBody(otTypeText, nullptr);
}

}  // namespace
}  // namespace tessarin::test
