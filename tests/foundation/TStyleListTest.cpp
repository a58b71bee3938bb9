/*
 * Checks a list of styles that refer to each other by position, through a base index and a next
 * index. Such references have to be corrected whenever a style is deleted or brought in from
 * another list, and each style also holds its own position in its paragraph format. The tests
 * build small lists with Fill, change them, and compare the names, bases and nexts that the
 * helpers collect. Imports match styles by name and may ask, through a scripted question object,
 * before replacing one.
 */
#include "foundation/TStyleList.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "FormatManagersFixture.h"

namespace tessarin {

namespace {

// Plays back a fixed list of answers and records the questions. A question beyond the script
// throws, so a test also fails when the import goes on asking after it should have stopped.
class TScriptedAnswers : public IReplaceStyleQuestion {
public:
  explicit TScriptedAnswers(std::deque<int32_t> answers) : FAnswers(std::move(answers)) {}
  int32_t Ask(const std::string& text) override {
    Questions.push_back(text);
    if (FAnswers.empty()) throw std::logic_error("asked once too often");
    const int32_t answer = FAnswers.front();
    FAnswers.pop_front();
    return answer;
  }
  std::vector<std::string> Questions;

private:
  std::deque<int32_t> FAnswers;
};

constexpr int32_t Yes = 6, No = 7, Cancel = 2, NoToAll = 9, YesToAll = 10;

class TStyleListTest : public test::TFormatManagersTest {
protected:
  // Styles named as given; each entry is name, base index, next index.
  static void Fill(TStyleList& sheet, std::initializer_list<std::tuple<const char*, int32_t, int32_t>> styles) {
    // A base or next index may point to a style that is added later, as Child with base 2 does in
    // a test below. Indexes must therefore be counted by the final order of the entries.
    for (const auto& [name, base, next] : styles) {
      auto style = sheet.NewStyle();
      style->Name = name;
      style->DisplayName = name;
      style->BaseIndex = base;
      style->NextIndex = next;
      sheet.Add(std::move(style));
    }
  }

  static std::vector<std::string> Names(const TStyleList& sheet) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < sheet.Count(); ++i) names.push_back(sheet.Style(i).Name);
    return names;
  }

  static std::vector<int32_t> Bases(const TStyleList& sheet) {
    std::vector<int32_t> bases;
    for (int32_t i = 0; i < sheet.Count(); ++i) bases.push_back(sheet.Style(i).BaseIndex);
    return bases;
  }

  static std::vector<int32_t> Nexts(const TStyleList& sheet) {
    std::vector<int32_t> nexts;
    for (int32_t i = 0; i < sheet.Count(); ++i) nexts.push_back(sheet.Style(i).NextIndex);
    return nexts;
  }
};

}  // namespace

TEST_F(TStyleListTest, AddAndAssignKeepEachStylesOwnIndex) {
  TStyleList sheet(nullptr);
  Fill(sheet, {{"Normal", -1, 0}, {"A", 0, 1}, {"B", 1, 0}});
  // The paragraph format of a style names the style itself, so this value must follow the position
  // in the list.
  for (int32_t i = 0; i < sheet.Count(); ++i) EXPECT_EQ(sheet.Style(i).ParFormat[ParValue::Style], i);
  TStyleList copy(nullptr);
  copy.Assign(sheet);
  EXPECT_EQ(Names(copy), Names(sheet));
  EXPECT_EQ(copy.Style(2).ParFormat[ParValue::Style], 2);
  // The copied styles belong to the new list, not to the source.
  EXPECT_EQ(copy.Style(2).Owner(), &copy);
  sheet.Style(1).FileStyleNumber = 12;
  TStyle assigned(&copy);
  assigned.Assign(sheet.Style(1));
  // Assign leaves the file number behind: the source has 12, the target still shows -1.
  EXPECT_EQ(assigned.FileStyleNumber, -1);
  EXPECT_EQ(assigned.Name, "A");
}

TEST_F(TStyleListTest, LookupsSearchFromTheEndWithoutRegardToCase) {
  TStyleList sheet(nullptr);
  Fill(sheet, {{"Normal", -1, 0}, {"Quote", 0, 1}, {"QUOTE", 0, 2}, {"Other", 0, 3}});
  sheet.Style(3).DisplayName = "Shown";
  sheet.Style(1).HotKey = 0x4151;
  sheet.Style(2).BuiltInId = 40;
  sheet.Style(1).ParFormat[ParValue::AutoList] = 3;
  sheet.Style(1).ParFormat[ParValue::ListLevel] = 2;
  sheet.Style(2).ParFormat[ParValue::AutoList] = 3;
  sheet.Style(2).ParFormat[ParValue::ListLevel] = 2;
  // Quote and QUOTE both match and the later one wins. Name and display name are searched
  // separately, so "Shown" is found only as a display name.
  EXPECT_EQ(sheet.IndexOfName("quote"), 2);
  EXPECT_EQ(sheet.IndexOfName("Shown"), -1);
  EXPECT_EQ(sheet.IndexOfDisplayName("shown"), 3);
  EXPECT_EQ(sheet.IndexOfBuiltIn(40), 2);
  EXPECT_EQ(sheet.IndexOfBuiltIn(41), -1);
  EXPECT_EQ(sheet.IndexOfHotKey(0x4151), 1);
  EXPECT_TRUE(sheet.IsHotKeyUsed(0x4151));
  // Most styles here have no hot key, and 0 must not be reported as a key in use.
  EXPECT_FALSE(sheet.IsHotKeyUsed(0));
  // Styles 1 and 2 both have list 3 at level 2. The first one is returned here, unlike in the
  // search by name.
  EXPECT_EQ(sheet.IndexOfListLevel(3, 2), 1);
  EXPECT_EQ(sheet.IndexOfListLevel(3, 1), -1);
  const auto names = sheet.GetDisplayNames();
  ASSERT_EQ(names.size(), 4u);
  EXPECT_EQ(names[3], (std::pair<std::string, int32_t>{"Shown", 3}));
}

TEST_F(TStyleListTest, BaseChainsAndDerivedStylesFollowTheSheetOrder) {
  TStyleList sheet(nullptr);
  Fill(sheet, {{"Normal", -1, 0}, {"A", 0, 1}, {"B", 1, 0}, {"C", 0, 0}, {"D", 2, 0}, {"E", 1, 0}});
  std::vector<int32_t> chain;
  sheet.GetBaseChain(4, chain);
  // The chain begins with the direct base and leaves out the style asked for: D has base B, then
  // A, then Normal.
  EXPECT_EQ(chain, (std::vector<int32_t>{2, 1, 0}));
  std::vector<int32_t> derived;
  sheet.GetDerivedStyles(0, derived, true);
  // With true the children's children are included, each branch finished before the next: A, then
  // B with its child D, then E, and last C.
  EXPECT_EQ(derived, (std::vector<int32_t>{1, 2, 4, 5, 3}));
  // Results are appended, so what the vector already holds stays in front.
  derived = {99};
  sheet.GetDerivedStyles(1, derived, false);
  EXPECT_EQ(derived, (std::vector<int32_t>{99, 2, 5}));
}

TEST_F(TStyleListTest, DeletingAStyleRemapsBasesAndNextStyles) {
  const struct {
    const char* name;
    int32_t deleted;
    // Children of the deleted style take over its base, and indexes above it drop by one. Deleting
    // 3, whose base is 1, gives S4 base 1, while the base of S5 goes from 4 to 3. A next index
    // that named the deleted style becomes 0. When Normal itself goes, S2 moves to position 1 and
    // gets its own index as next.
    std::vector<int32_t> bases, nexts;
  } cases[] = {
      // Styles: 0 Normal, 1 (base 0, next 3), 2 (base 0, next 0), 3 (base 1, next 5), 4 (base 3, next 3),
      // 5 (base 4, next 4).
      {"delete 3 of 6", 3, {-1, 0, 0, 1, 3}, {0, 0, 0, 0, 3}},
      {"delete Normal", 0, {-1, -1, 0, 2, 3}, {2, 1, 4, 2, 3}},
      {"delete the last", 5, {-1, 0, 0, 1, 3}, {0, 3, 0, 0, 3}},
  };
  for (const auto& c : cases) {
    TStyleList sheet(nullptr);
    Fill(sheet, {{"Normal", -1, 0}, {"S1", 0, 3}, {"S2", 0, 0}, {"S3", 1, 5}, {"S4", 3, 3}, {"S5", 4, 4}});
    sheet.DeleteStyle(c.deleted);
    EXPECT_EQ(Bases(sheet), c.bases) << c.name;
    EXPECT_EQ(Nexts(sheet), c.nexts) << c.name;
    for (int32_t i = 0; i < sheet.Count(); ++i) EXPECT_EQ(sheet.Style(i).ParFormat[ParValue::Style], i) << c.name;
  }
}

TEST_F(TStyleListTest, DeletingAStyleBeforeItsOwnBaseKeepsTheBaseOfItsChildren) {
  TStyleList sheet(nullptr);
  Fill(sheet, {{"Normal", -1, 0}, {"Child", 2, 1}, {"Middle", 3, 2}, {"Root", -1, 3}});
  // Child inherits base 3 from Middle, and this inherited index must then be lowered too, because
  // Root moves from 3 to 2.
  sheet.DeleteStyle(2);
  EXPECT_EQ(Names(sheet), (std::vector<std::string>{"Normal", "Child", "Root"}));
  EXPECT_EQ(sheet.Style(1).BaseIndex, 2);
}

TEST_F(TStyleListTest, ImportingAStylePullsInItsBaseAndNextStyle) {
  TStyleList source(nullptr);
  Fill(source, {{"Normal", -1, 0}, {"Body", 0, 1}, {"Quote", 1, 3}, {"After Quote", 1, 3}});
  source.Style(2).CharFormat[CharValue::Italic] = 1;
  TStyleList dest(nullptr);
  Fill(dest, {{"Normal", -1, 0}, {"Mine", 0, 1}});
  TImportStylesInfo info(source);
  info.Selected = {2};
  EXPECT_TRUE(dest.ImportStyles(info, nullptr));
  // The selected style is added first, then its base, then its next style. Normal exists already,
  // so Body is attached to the one present.
  EXPECT_EQ(Names(dest), (std::vector<std::string>{"Normal", "Mine", "Quote", "Body", "After Quote"}));
  // Source indexes are translated to the new positions: the base of Quote was 1 in the source and
  // is 3 here, where Body landed.
  EXPECT_EQ(Bases(dest), (std::vector<int32_t>{-1, 0, 3, 0, 3}));
  EXPECT_EQ(Nexts(dest), (std::vector<int32_t>{0, 1, 4, 3, 4}));
  EXPECT_EQ(info.Added, (std::vector<int32_t>{2, 3, 4}));
  EXPECT_TRUE(info.Replaced.empty());
  EXPECT_EQ(dest.Style(2).CharFormat[CharValue::Italic], 1);
  for (int32_t i = 0; i < dest.Count(); ++i) EXPECT_EQ(dest.Style(i).ParFormat[ParValue::Style], i);
}

TEST_F(TStyleListTest, ReplacingFollowsTheFlagsAndTheAnswers) {
  TStyleList source(nullptr);
  Fill(source, {{"Normal", -1, 0}, {"Body", 0, 1}, {"Quote", 1, 2}, {"Note", 1, 3}});
  for (int32_t i = 0; i < source.Count(); ++i) source.Style(i).CharFormat[CharValue::Size] = 30;
  const auto makeDest = [] {
    auto dest = std::make_unique<TStyleList>(nullptr);
    // The lower-case "body" must still match Body in the source. Quote has base 0 here but 1 in
    // the source, which the last check of this test uses.
    Fill(*dest, {{"Normal", -1, 0}, {"body", 0, 1}, {"Quote", 0, 2}, {"Note", 0, 3}});
    return dest;
  };
  const auto sizes = [](const TStyleList& sheet) {
    std::vector<int32_t> result;
    for (int32_t i = 0; i < sheet.Count(); ++i) result.push_back(sheet.Style(i).CharFormat[CharValue::Size]);
    return result;
  };
  struct TCase {
    const char* name;
    bool replaceExisting, selectedOnly;
    std::deque<int32_t> answers;
    size_t questions;
    std::vector<int32_t> replaced;
  };
  // Bases are followed even when they are not selected: Quote leads to Body and Normal, then Note
  // comes, giving 2, 1, 0, 3. In the last case Quote is refused, so its base is not followed from
  // there; Note is accepted for all and brings in Body and Normal without asking.
  const TCase cases[] = {
      {"no replacing", false, false, {}, 0, {}},
      {"replace everything met", true, false, {}, 0, {2, 1, 0, 3}},
      {"only the selected", true, true, {}, 0, {2, 3}},
      {"yes, then no", true, true, {Yes, No}, 2, {2}},
      {"no to all stops asking and replacing", true, false, {NoToAll}, 1, {}},
      {"yes to all stops asking", true, false, {No, YesToAll}, 2, {3, 1, 0}},
  };
  const int32_t u = UndefValue;
  for (const auto& c : cases) {
    auto dest = makeDest();
    TImportStylesInfo info(source);
    info.Selected = {2, 3};
    info.ReplaceExisting = c.replaceExisting;
    info.ReplaceSelectedOnly = c.selectedOnly;
    TScriptedAnswers answers(c.answers);
    // Without a question object, replacing goes ahead unasked.
    EXPECT_TRUE(dest->ImportStyles(info, c.answers.empty() ? nullptr : &answers)) << c.name;
    EXPECT_EQ(answers.Questions.size(), c.questions) << c.name;
    EXPECT_EQ(info.Replaced, c.replaced) << c.name;
    EXPECT_TRUE(info.Added.empty()) << c.name;
    // A size of 30 marks a style taken from the source; the others must keep the undefined value.
    std::vector<int32_t> expectedSizes = {u, u, u, u};
    for (const int32_t r : c.replaced) expectedSizes[size_t(r)] = 30;
    EXPECT_EQ(sizes(*dest), expectedSizes) << c.name;
  }
  auto dest = makeDest();
  TImportStylesInfo info(source);
  info.Selected = {2};
  info.ReplaceExisting = true;
  info.ReplaceSelectedOnly = true;
  TScriptedAnswers answers({Yes});
  ASSERT_TRUE(dest->ImportStyles(info, &answers));
  ASSERT_EQ(answers.Questions.size(), 1u);
  EXPECT_EQ(answers.Questions[0],
            "Replace style \"Quote\" in destination style list with corresponding style from source style list?");
  // The replaced style takes its base from the source, translated to the existing "body" at 1,
  // although that style is not replaced itself.
  EXPECT_EQ(dest->Style(2).BaseIndex, 1);
}

TEST_F(TStyleListTest, CancelLeavesTheSheetExactlyAsItWas) {
  TStyleList source(nullptr);
  Fill(source, {{"Normal", -1, 0}, {"New One", 0, 1}, {"Quote", 1, 2}});
  source.Style(2).CharFormat[CharValue::Bold] = 1;
  TStyleList dest(nullptr);
  Fill(dest, {{"Normal", -1, 0}, {"Quote", 0, 1}});
  TImportStylesInfo info(source);
  info.Selected = {1, 2};
  info.ReplaceExisting = true;
  // A single answer is given, so a second question after Cancel would throw.
  TScriptedAnswers answers({Cancel});
  EXPECT_FALSE(dest.ImportStyles(info, &answers));
  // New One comes first in the selection and has no match here, yet it must not remain after the
  // cancel.
  EXPECT_EQ(Names(dest), (std::vector<std::string>{"Normal", "Quote"}));
  EXPECT_EQ(dest.Style(1).CharFormat, UndefCharFormat());
  EXPECT_EQ(dest.Style(1).BaseIndex, 0);
}

}  // namespace tessarin
