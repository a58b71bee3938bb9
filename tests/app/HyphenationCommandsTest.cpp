/*
 * Runs the automatic-hyphenation toggle and the manual pass, HyphenateDocument, on one-paragraph
 * documents in a real main window. A ManualDialog hook stands in for the dialog: it receives a
 * word with its break positions, and its return value decides whether the pass goes on. The manual
 * tests first give language 1033 a custom form, so the offered positions are known, and finish
 * with FreeHyphManager so the form does not outlive them. Outcomes are read back by counting
 * hyphen codes in the paragraph's plain bytes.
 */
#include "ui/dialogs/language/HyphenationCommands.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "MainWindowFixture.h"
#include "document/layout/IHyphenator.h"
#include "document/layout/TLine.h"
#include "document/model/ILayoutUpdate.h"
#include "document/model/ContentTags.h"
#include "document/model/TPar.h"
#include "language/hyphenation/THyphManager.h"
#include "language/hyphenation/THyphenator.h"
#include "ui/dialogs/language/ManualHyphenationDialog.h"

namespace tessarin::test {
namespace {

class HyphenationCommandsTest : public TMainWindowTest {
protected:
  // The filler grows from one to five x's and starts again (i = 4 gives five, i = 5 gives one), so
  // the long word lands at varying places in the lines. The \lang1033 run ties the text to the
  // language whose forms the tests set.
  TDoc& LongWords() {
    std::string text;
    for (int i = 0; i < 40; ++i) text += "combination " + std::string(size_t(i % 5 + 1), 'x') + " ";
    return Open(Document("words.rtf", "\\lang1033 " + text));
  }
  static int32_t OptionalHyphens(const TDoc& doc) {
    const TMemory& plain = const_cast<TDoc&>(doc).Par(0).Plain();
    return int32_t(std::count(plain.Data(), plain.Data() + plain.Count(), uint8_t(PlainCode::OptionalHyphen)));
  }
};

TEST_F(HyphenationCommandsTest, TheToggleSwitchesAutomaticHyphenationAsAnUndoableChange) {
  TDoc& doc = LongWords();
  ASSERT_EQ(doc.Hyphenation().Automatic, 0);
  Parts->ExecuteCommand(HyphenationCmd::ToggleAutomatic);
  EXPECT_EQ(doc.Hyphenation().Automatic, 1);
  // A toggle that set the flag without recording an undo step would pass the check above and fail
  // after this.
  doc.Undo(true);
  EXPECT_EQ(doc.Hyphenation().Automatic, 0);
}

TEST_F(HyphenationCommandsTest, ManualHyphenationPlacesOptionalHyphensAndUndoesAsOne) {
  TDoc& doc = LongWords();
  // The hyphens fix the expected positions, counted in letters before each break: com is 3, com-bi
  // is 5, com-bi-na is 7.
  GetHyphManager().GetLangData(1033).SetCustomForms({"com-bi-na-tion"});
  auto* hyphenator = dynamic_cast<THyphenator*>(InstalledHyphenator());
  ASSERT_NE(hyphenator, nullptr);
  std::vector<std::pair<std::string, std::vector<int32_t>>> offered;
  THyphenationCommandHooks hooks;
  // The hook passes rightMin before leftMin, while LastSuggestionInRange takes leftMin first. Both
  // are int32_t, so a swap would compile unnoticed.
  hooks.ManualDialog = [&offered](const std::string& word, int32_t, const std::vector<int32_t>& positions,
                                  int32_t& position, int32_t rightMin, int32_t leftMin) {
    offered.emplace_back(word, positions);
    position = LastSuggestionInRange(positions, int32_t(word.size()), leftMin, rightMin);
    return true;
  };
  THyphenationSettings settings = doc.Hyphenation();
  settings.Zone = 0;
  // Starts at -1 so that the 0 expected below proves the pass wrote the count.
  int32_t skipped = -1;
  ASSERT_TRUE(HyphenateDocument(doc, settings, *hyphenator, hooks, skipped));
  EXPECT_EQ(skipped, 0);
  ASSERT_FALSE(offered.empty());
  EXPECT_EQ(offered[0].first, "combination");
  EXPECT_EQ(offered[0].second, (std::vector<int32_t>{3, 5, 7}));
  EXPECT_GT(OptionalHyphens(doc), 0);
  EXPECT_EQ(hyphenator->ManualHyphenation(doc), nullptr) << "the pass leaves no manual state behind";
  doc.Undo(true);
  EXPECT_EQ(OptionalHyphens(doc), 0) << "one undo takes the whole pass back";
  FreeHyphManager();
}

// A second range of a paragraph moves along with the hyphens the first one put in: it ends one
// character into a line whose last word is offered only while the range still reaches it. The
// line break keeps the second block's lines where they were.
TEST_F(HyphenationCommandsTest, ALaterRangeOfTheParagraphFollowsTheHyphensPutInBeforeIt) {
  std::string block;
  for (int i = 0; i < 24; ++i) block += "combination " + std::string(size_t(i % 5 + 1), 'x') + " ";
  // \line breaks the line without ending the paragraph, so both blocks stay in Par(0).
  TDoc& doc = Open(Document("words.rtf", "\\lang1033 " + block + "\\line " + block));
  GetHyphManager().GetLangData(1033).SetCustomForms({"com-bi-na-tion"});
  auto* hyphenator = dynamic_cast<THyphenator*>(InstalledHyphenator());
  ASSERT_NE(hyphenator, nullptr);
  std::vector<int32_t> offeredAt;
  THyphenationCommandHooks hooks;
  hooks.ManualDialog = [&](const std::string& word, int32_t, const std::vector<int32_t>& positions,
                           int32_t& position, int32_t rightMin, int32_t leftMin) {
    // Records where the selection starts at the moment of the offer, so hyphens already placed
    // earlier in the text are part of the offset.
    offeredAt.push_back(doc.Selection().GetRange(0).Start.Offset);
    position = LastSuggestionInRange(positions, int32_t(word.size()), leftMin, rightMin);
    return true;
  };
  THyphenationSettings settings = doc.Hyphenation();
  settings.Zone = 0;
  // Returns a copy of offeredAt, so the clear in a second run leaves the first run's result
  // intact.
  const auto hyphenate = [&](const std::vector<std::pair<int32_t, int32_t>>& ranges) {
    offeredAt.clear();
    doc.Selection().SetCount(int32_t(ranges.size()));
    for (size_t r = 0; r < ranges.size(); ++r)
      doc.Selection().GetRange(int32_t(r)) = TDocRange{{0, ranges[r].first, 0, 0}, {0, ranges[r].second, 0, 0}};
    int32_t skipped = -1;
    EXPECT_TRUE(HyphenateDocument(doc, settings, *hyphenator, hooks, skipped));
    return offeredAt;
  };

  // The line offsets read below exist only once the paragraph has been laid out.
  if (doc.Par(0).LineCount() == 0) LayoutUpdate()->PaginateToParagraph(doc, 0);
  const TMemory& plain = doc.Par(0).Plain();
  const auto lineBreak = std::find(plain.Data(), plain.Data() + plain.Count(), uint8_t(PlainCode::LineBreak));
  ASSERT_NE(lineBreak, plain.Data() + plain.Count());
  const int32_t breakAt = int32_t(lineBreak - plain.Data());
  int32_t after = -1;
  for (int32_t l = 0; l < doc.Par(0).LineCount(); ++l)
    if (doc.Par(0).Lines()[size_t(l)]->PlainOffset == breakAt + 1) after = l;
  ASSERT_GE(after, 0);
  ASSERT_GE(doc.Par(0).LineCount(), after + 3) << "the second block needs three lines";
  // Measured before any hyphen is placed. If the line starts at 500, reach is 502; after five
  // earlier hyphens the same spot is 507, and the range's end has to follow.
  const int32_t reach = doc.Par(0).Lines()[size_t(after + 1)]->PlainOffset + 2;

  const std::vector<int32_t> twoRanges = hyphenate({{0, breakAt}, {breakAt + 1, reach}});
  // Restores the text, so breakAt and reach hold again and both runs start alike.
  doc.Undo(true);
  ASSERT_EQ(OptionalHyphens(doc), 0);
  const std::vector<int32_t> oneRange = hyphenate({{0, reach}});
  // Keeps the comparison below from passing on empty or nearly empty lists.
  ASSERT_GE(oneRange.size(), 3u);
  EXPECT_EQ(twoRanges, oneRange);
  FreeHyphManager();
}

TEST_F(HyphenationCommandsTest, CancellingStopsThePassAndAParagraphThatForbidsItIsCounted) {
  TDoc& doc = LongWords();
  GetHyphManager().GetLangData(1033).SetCustomForms({"com-bi-na-tion"});
  auto* hyphenator = dynamic_cast<THyphenator*>(InstalledHyphenator());
  ASSERT_NE(hyphenator, nullptr);
  int32_t shown = 0;
  THyphenationCommandHooks hooks;
  hooks.ManualDialog = [&shown](const std::string&, int32_t, const std::vector<int32_t>&, int32_t&, int32_t, int32_t) {
    ++shown;
    return false;
  };
  int32_t skipped = -1;
  THyphenationSettings settings = doc.Hyphenation();
  settings.Zone = 0;
  EXPECT_FALSE(HyphenateDocument(doc, settings, *hyphenator, hooks, skipped));
  // One call although the text holds forty long words: the refusal ended the pass.
  EXPECT_EQ(shown, 1);
  doc.Par(0).Format()[ParValue::NoHyphenation] = 1;
  // A paragraph passed over is not a cancellation: the pass still returns true and reports it
  // through skipped.
  EXPECT_TRUE(HyphenateDocument(doc, settings, *hyphenator, hooks, skipped));
  EXPECT_EQ(skipped, 1);
  EXPECT_NE(HyphenationCompleteText(skipped).find(u"skipped over 1 paragraph(s)"), std::u16string::npos);
  EXPECT_EQ(HyphenationCompleteText(0), u"Hyphenation is complete.");
  FreeHyphManager();
}

}  // namespace
}  // namespace tessarin::test
