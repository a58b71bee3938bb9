#include "document/editing/TextConversions.h"

#include <gtest/gtest.h>

#include "../layout/TextQueryFixture.h"
#include "EditTestHelpers.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "foundation/CodePages.h"
#include "foundation/TFontManager.h"
#include "foundation/TLangManager.h"
#include "foundation/TLayoutManager.h"
#include "platform/IFontSystem.h"
#include "platform/IKeyboardLayouts.h"

namespace tessarin::test {
namespace {

// A US layout and a French one that differs from it in the keys of a/q and w/z only; shifted
// keys type the capitals.
class TFakeKeyboardLayouts final : public IKeyboardLayouts {
public:
  explicit TFakeKeyboardLayouts(int32_t count) : FCount(count) {}
  std::vector<TKeyboardLayoutInfo> Layouts() override {
    std::vector<TKeyboardLayoutInfo> infos{{"us", "en-US", u"English (US)"}, {"fr", "fr-FR", u"French"}};
    infos.resize(size_t(FCount));
    return infos;
  }
  int32_t ActiveLayout() override { return 0; }
  std::optional<TKeyStroke> KeyOf(int32_t layout, char32_t ch) override {
    const bool shift = ch >= U'A' && ch <= U'Z';
    const char32_t lower = shift ? ch + 32 : ch;
    if (lower < 32 || lower > 126) return std::nullopt;
    return TKeyStroke{uint32_t(layout == 1 ? Swap(lower) : lower), shift};
  }
  char32_t CharOf(int32_t layout, TKeyStroke key) override {
    const char32_t ch = layout == 1 ? Swap(key.Key) : key.Key;
    return key.Shift && ch >= U'a' && ch <= U'z' ? ch - 32 : ch;
  }

private:
  static char32_t Swap(char32_t ch) {
    switch (ch) {
      case U'a': return U'q';
      case U'q': return U'a';
      case U'w': return U'z';
      case U'z': return U'w';
      default: return ch;
    }
  }
  int32_t FCount;
};

class TTextConversionsTest : public TEditFixture {
protected:
  void SetUp() override {
    TEditFixture::SetUp();
    SetWideCharTypes(&CharTypes);
    SetInternetAddresses(&Addresses);
    SetCapitalExceptions(&Exceptions);
  }
  void TearDown() override {
    SetWideCharTypes(nullptr);
    SetInternetAddresses(nullptr);
    SetCapitalExceptions(nullptr);
    TEditFixture::TearDown();
  }

  // Converts the whole text of the first paragraph; answers it without the mark.
  std::string Convert(const std::string& text, uint8_t mode) {
    auto doc = Doc(text + "\n");
    const TDocRange range{{0, 0, 0, 0}, {0, doc->Par(0).Length(), 0, 0}};
    EditAndCheckUndo(*doc, [&] { ConvertText(*doc, &range, 0, mode); }, text);
    const std::string result = PlainText(*doc, 0);
    return result.substr(0, result.size() - 1);
  }

  TFakeWideCharTypes CharTypes;
  TFakeInternetAddresses Addresses;
  TFakeCapitalExceptions Exceptions;
};

TEST_F(TTextConversionsTest, CaseModesFollowTheWordsAndSentences) {
  const struct {
    const char* text;
    uint8_t mode;
    const char* result;
  } cases[] = {
      {"THE XYZ NEWS.", ConvertMode::SentenceCase, "The xyz news."},
      {"the XYZ news.", ConvertMode::SentenceCase, "The XYZ news."},
      {"the XYZ news", ConvertMode::HeadingCase, "The XYZ News"},
      {"THE XYZ NEWS", ConvertMode::HeadingCase, "The Xyz News"},
      {"aBc", ConvertMode::InvertCase, "AbC"},
      {"\xE9t\xC9 \x9A", ConvertMode::UpperCase, "\xC9T\xC9 \x8A"},
      {"\xC9T\xC9 \x8A 9", ConvertMode::LowerCase, "\xE9t\xE9 \x9A 9"},
      {"one two. three FOUR. \"five", ConvertMode::SentenceCase, "One two. Three FOUR. \"Five"},
      {"one{tab}two", ConvertMode::UpperCase, "ONE{9}TWO"},
  };
  for (const auto& c : cases) EXPECT_EQ(Convert(c.text, c.mode), c.result) << c.text << " mode " << int(c.mode);
}

TEST_F(TTextConversionsTest, TheParagraphMarkAtTheRangeEndIsNeverConverted) {
  auto doc = Doc("ab\ncd\nef\n");
  const TDocRange afterMark{{0, 1, 0, 0}, {1, 0, 0, 0}};
  EditAndCheckUndo(*doc, [&] { ConvertText(*doc, &afterMark, 0, ConvertMode::UpperCase); }, "after mark");
  EXPECT_EQ(StoryText(*doc, Story::Main), (std::vector<std::string>{"aB|", "cd|", "ef|"}));
  const TDocRange onlyMark{{1, 2, 0, 0}, {2, 0, 0, 0}};
  const auto before = Snapshot(Builder.Pars(), *doc);
  Record(*doc, [&] { ConvertText(*doc, &onlyMark, 0, ConvertMode::UpperCase); });
  EXPECT_EQ(Snapshot(Builder.Pars(), *doc), before);
  const TDocRange across{{0, 0, 0, 0}, {2, 1, 0, 0}};
  EditAndCheckUndo(*doc, [&] { ConvertText(*doc, &across, 0, ConvertMode::UpperCase); }, "across");
  EXPECT_EQ(StoryText(*doc, Story::Main), (std::vector<std::string>{"AB|", "CD|", "Ef|"}));
}

TEST_F(TTextConversionsTest, FormattingStaysWithTheConvertedCharacters) {
  auto doc = Doc("a{b1}bc{b0}d\n");
  const TDocRange range{{0, 0, 0, 0}, {0, 4, 0, 0}};
  EditAndCheckUndo(*doc, [&] { ConvertText(*doc, &range, 0, ConvertMode::UpperCase); }, "formatted");
  TDocBuilder expected;
  auto upper = expected.Build("A{b1}BC{b0}D\n");
  EXPECT_EQ(Builder.Describe(doc->Par(0)), expected.Describe(upper->Par(0)));
}

TEST_F(TTextConversionsTest, RetypingOnAnotherLayoutSetsItsLanguage) {
  TFakeKeyboardLayouts layouts(2);
  CreateLayoutManager(&layouts);
  {
    auto doc = Doc("say quiz\n");
    const TDocRange range{{0, 4, 0, 0}, {0, 9, 0, 0}};
    EditAndCheckUndo(*doc, [&] { ConvertText(*doc, &range, 0, ConvertMode::KeyboardLayout); }, "retype");
    EXPECT_EQ(PlainText(*doc, 0), "say auiw|");
    EXPECT_NE(Builder.Describe(doc->Par(0)).find("{lang1036}auiw"), std::string::npos)
        << Builder.Describe(doc->Par(0));
    const TKeyboardConversion back{2, 1, 0};
    Record(*doc, [&] { ConvertText(*doc, &range, 0, ConvertMode::KeyboardLayout, &back); });
    EXPECT_EQ(PlainText(*doc, 0), "say quiz|");
    EXPECT_NE(Builder.Describe(doc->Par(0)).find("{lang1033}quiz"), std::string::npos)
        << Builder.Describe(doc->Par(0));
  }
  FreeLayoutManager();
  FreeLangManager();
}

constexpr int32_t RussianCharset = 204;

TEST_F(TTextConversionsTest, FontsMoveToTheTargetCharacterSetRunByRun) {
  TFakeFontSystem system;
  system.Faces = {{"Arial", CharsetAnsi, PitchVector | PitchTrueType | PitchVariable},
                  {"Courier New", CharsetAnsi, PitchVector | PitchTrueType | FamilyModern}};
  CreateFontManager(system);
  {
    TFontManager& fonts = FontManager();
    const int32_t arial = fonts.GetFontIndex("Arial", CharsetAnsi, false);
    const int32_t courier = fonts.GetFontIndex("Courier New", CharsetAnsi, false);
    const int32_t arialCyrillic = fonts.GetFontIndexForCharset(fonts.Font(arial).FaceId, RussianCharset);
    const int32_t courierCyrillic = fonts.GetFontIndexForCharset(fonts.Font(courier).FaceId, RussianCharset);
    const auto f = [](int32_t index) { return "{f" + std::to_string(index) + "}"; };
    auto doc = Doc("x" + f(arial) + "ab{b1}c" + f(courier) + "de{b0}" + f(arial) + "yz\n");
    const TDocRange range{{0, 1, 0, 0}, {0, 6, 0, 0}};  // "abcde"
    EditAndCheckUndo(*doc, [&] { ConvertText(*doc, &range, 0, ConvertMode::FontCharset, nullptr, -1251); }, "to 1251");
    for (int32_t offset = 1; offset < 6; ++offset)
      EXPECT_EQ(CharFormatAtOffset(doc->Par(0), offset)[CharValue::Font], offset < 4 ? arialCyrillic : courierCyrillic)
          << offset;
    EXPECT_EQ(CharFormatAtOffset(doc->Par(0), 6)[CharValue::Font], arial) << "the text after the range keeps its font";
    EXPECT_EQ(CharFormatAtOffset(doc->Par(0), 3)[CharValue::Bold], 1) << "other values stay";
    EXPECT_EQ(PlainText(*doc, 0), "xabcdeyz|") << "characters are not changed";
    doc.reset();
  }
  FreeFontManager();
}

TEST_F(TTextConversionsTest, RetypingNeedsTwoLayouts) {
  TFakeKeyboardLayouts layouts(1);
  CreateLayoutManager(&layouts);
  {
    auto doc = Doc("quiz\n");
    const TDocRange range{{0, 0, 0, 0}, {0, 4, 0, 0}};
    const auto before = Snapshot(Builder.Pars(), *doc);
    Record(*doc, [&] { ConvertText(*doc, &range, 0, ConvertMode::KeyboardLayout); });
    EXPECT_EQ(Snapshot(Builder.Pars(), *doc), before);
    EXPECT_EQ(Services.Calls, (std::vector<std::string>{std::string("ShowInformation ") + NeedsTwoLayoutsText}));
  }
  FreeLayoutManager();
  FreeLangManager();
}

TEST_F(TTextConversionsTest, TheDispatcherConvertsTheSelectionAsOneStep) {
  RegisterTextConversionBody();
  auto doc = Doc("one two\n");
  doc->Selection().GetRange(0) = TDocRange{{0, 4, 0, 0}, {0, 7, 0, 0}};
  const auto before = Snapshot(Builder.Pars(), *doc);
  uint8_t mode = ConvertMode::UpperCase;
  uint16_t flags = ConvertFlag::RestoreSelection;
  doc->PerformOperation(otConvertText, {&doc->Selection(), nullptr, &mode, nullptr, &flags});
  EXPECT_EQ(PlainText(*doc, 0), "one TWO|");
  EXPECT_EQ(RangesText(doc->Selection()), "0,4-0,7");
  doc->Undo(false);
  EXPECT_EQ(Snapshot(Builder.Pars(), *doc), before);
  RegisterOperationBody(otConvertText, nullptr);
}

}  // namespace
}  // namespace tessarin::test
