#include "foundation/TLayoutManager.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/CodePages.h"
#include "foundation/TLangManager.h"
#include "platform/qt/XkbKeyboardLayouts.h"

namespace tessarin {

namespace {

class TLayoutManagerTest : public ::testing::Test {
protected:
  void TearDown() override {
    SetDefaultCodePage(1252);
    FreeLangManager();
  }

  std::string Retype(const TLayoutManager& manager, const std::string& text, int32_t source, int32_t dest) {
    std::string result;
    for (char ch : text) result += manager.RetypeChar(ch, *manager.Layouts()[size_t(source)], *manager.Layouts()[size_t(dest)]);
    return result;
  }

  std::string InputLanguage;
  TXkbKeyboardLayouts Layouts{{"us", "fr", "ru"}, [this] { return InputLanguage; }, "en-US"};
};

}  // namespace

TEST_F(TLayoutManagerTest, LayoutsCarryTheirLanguageAndTheCurrentOne) {
  InputLanguage = "fr-FR";
  TLayoutManager manager(&Layouts);
  manager.LoadLayouts();
  ASSERT_EQ(manager.Layouts().size(), 3u);
  EXPECT_EQ(manager.Layouts()[0]->LangId(), 1033);
  EXPECT_EQ(manager.Layouts()[1]->LangId(), 1036);
  EXPECT_EQ(manager.Layouts()[2]->LangId(), 1049);
  EXPECT_EQ(manager.Layouts()[1]->LanguageName, GetLangManager().GetLanguageName(1036));
  EXPECT_EQ(manager.Layouts()[2]->Charset, 204);
  EXPECT_EQ(manager.CurrentIndex(), 1);
  EXPECT_EQ(manager.GetCurrentLayout(), manager.Layouts()[1]->LayoutHandle);
  EXPECT_EQ(manager.IndexOfLangId(1049), 2);
  // A language without a layout gives the current one.
  EXPECT_EQ(manager.IndexOfLangId(1031), 1);
  EXPECT_EQ(manager.Layouts()[0]->KeyScan[size_t('q')] & 0x100, 0);
  EXPECT_EQ(manager.Layouts()[0]->KeyScan[size_t('Q')] & 0x100, 0x100);
  EXPECT_EQ(manager.Layouts()[0]->KeyScan[0xE9], -1);  // é has no key on the US layout
}

// Text typed with the wrong layout is retyped key by key: the key that typed each character on
// one layout gives the character of the other.
TEST_F(TLayoutManagerTest, AWordRetypedFromOneLayoutToAnother) {
  TLayoutManager manager(&Layouts);
  manager.LoadLayouts();
  EXPECT_EQ(Retype(manager, "quiz Q1", 0, 1), "auiw A&");
  EXPECT_EQ(Retype(manager, "auiw A&", 1, 0), "quiz Q1");
  // A key that types a control character gives a blank; a character without a key stays.
  EXPECT_EQ(Retype(manager, "a\tb\xE9", 0, 1), "q b\xE9");

  // In the Cyrillic code page the Russian layout's letters fit the program's 8-bit text.
  SetDefaultCodePage(1251);
  manager.LoadLayouts();
  EXPECT_EQ(Retype(manager, "ghbdtn", 0, 2), WideToAnsi(u"привет", 1251));
  EXPECT_EQ(Retype(manager, WideToAnsi(u"привет", 1251), 2, 0), "ghbdtn");
  // Where the code page cannot hold the other layout's letter, the character stays.
  SetDefaultCodePage(1252);
  manager.LoadLayouts();
  EXPECT_EQ(Retype(manager, "g", 0, 2), "g");
}

}  // namespace tessarin
