#include "ui/dialogs/language/HyphenationCommands.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "MainWindowFixture.h"
#include "document/layout/IHyphenator.h"
#include "document/model/ContentTags.h"
#include "document/model/TPar.h"
#include "language/hyphenation/THyphManager.h"
#include "language/hyphenation/THyphenator.h"
#include "ui/dialogs/language/ManualHyphenationDialog.h"

namespace tessarin::test {
namespace {

class HyphenationCommandsTest : public TMainWindowTest {
protected:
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
  doc.Undo(true);
  EXPECT_EQ(doc.Hyphenation().Automatic, 0);
}

TEST_F(HyphenationCommandsTest, ManualHyphenationPlacesOptionalHyphensAndUndoesAsOne) {
  TDoc& doc = LongWords();
  GetHyphManager().GetLangData(1033).SetCustomForms({"com-bi-na-tion"});
  auto* hyphenator = dynamic_cast<THyphenator*>(InstalledHyphenator());
  ASSERT_NE(hyphenator, nullptr);
  std::vector<std::pair<std::string, std::vector<int32_t>>> offered;
  THyphenationCommandHooks hooks;
  hooks.ManualDialog = [&offered](const std::string& word, int32_t, const std::vector<int32_t>& positions,
                                  int32_t& position, int32_t rightMin, int32_t leftMin) {
    offered.emplace_back(word, positions);
    position = LastSuggestionInRange(positions, int32_t(word.size()), leftMin, rightMin);
    return true;
  };
  THyphenationSettings settings = doc.Hyphenation();
  settings.Zone = 0;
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
  EXPECT_EQ(shown, 1);
  doc.Par(0).Format()[ParValue::NoHyphenation] = 1;
  EXPECT_TRUE(HyphenateDocument(doc, settings, *hyphenator, hooks, skipped));
  EXPECT_EQ(skipped, 1);
  EXPECT_NE(HyphenationCompleteText(skipped).find(u"skipped over 1 paragraph(s)"), std::u16string::npos);
  EXPECT_EQ(HyphenationCompleteText(0), u"Hyphenation is complete.");
  FreeHyphManager();
}

}  // namespace
}  // namespace tessarin::test
