#include "document/io/text/PlainTextFonts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/io/text/PlainTextReader.h"
#include "document/io/text/PlainTextWriter.h"
#include "document/io/text/TextSaveSupport.h"
#include "document/io/TDocLoader.h"
#include "document/model/ModelHooks.h"
#include "document/model/TDoc.h"
#include "foundation/FormatManagersFixture.h"
#include "foundation/ScratchFolders.h"
#include "support/ParBuilder.h"

namespace tessarin::test {
namespace {

TEST(PlainTextFontsTest, TemplateFontBecomesTheSameFaceInTheProgramsCharacterSet) {
  EXPECT_EQ(FontInDefaultCharset(7), 7) << "without a font manager";
  TFixtureFontSystem system;
  TFontManager& fonts = CreateFontManager(system);
  const int32_t greekArial = fonts.GetFontIndex("Arial", CharsetGreek, false);
  ASSERT_NE(greekArial, fonts.ArialIndex());
  EXPECT_EQ(FontInDefaultCharset(greekArial), fonts.ArialIndex());
  EXPECT_EQ(FontInDefaultCharset(fonts.TimesIndex()), fonts.TimesIndex());
  EXPECT_EQ(FontInDefaultCharset(fonts.FontCount() + 5), fonts.FontCount() + 5) << "no such font";
  EXPECT_EQ(FontInDefaultCharset(-1), -1);
  FreeFontManager();
}

TEST(PlainTextFontsTest, FontForCodePageIsTheSameFaceInThatCharacterSet) {
  EXPECT_EQ(FontForCodePage(0, 1251), -1) << "without a font manager";
  TFixtureFontSystem system;
  TFontManager& fonts = CreateFontManager(system);
  const int32_t cyrillic = FontForCodePage(fonts.ArialIndex(), 1251);
  ASSERT_GE(cyrillic, 0);
  EXPECT_EQ(fonts.Font(cyrillic).FaceId, fonts.Font(fonts.ArialIndex()).FaceId);
  EXPECT_EQ(FontFamilies().CodePage(cyrillic), 1251);
  EXPECT_EQ(FontForCodePage(cyrillic, 1252), fonts.ArialIndex());
  EXPECT_EQ(FontForCodePage(fonts.FontCount() + 5, 1251), -1) << "no such font";
  FreeFontManager();
}

// Text files read with the font manager in place: characters of the Windows code pages become
// bytes in the entries of the default font's face for their character sets.
class PlainTextFontsLoadTest : public TFakeFoldersTest {
protected:
  void SetUp() override {
    TFakeFoldersTest::SetUp();
    Fonts = &CreateFontManager(FSystem);
    RegisterTextReader();
  }
  void TearDown() override {
    SetDocReader(TDocFormat::Text, nullptr);
    FreeFontManager();
    TFakeFoldersTest::TearDown();
  }

  std::unique_ptr<TDoc> Load(std::string_view bytes) {
    const std::filesystem::path file = Scratch.Path() / ("text" + std::to_string(++FFiles) + ".txt");
    WriteText(file, bytes);
    auto doc = std::make_unique<TDoc>(true);
    doc->SetState(LoadState::NoPlausibilityCheck, true);
    TDocOpeningOptions options;
    options.FileName = file;
    options.Format = 6;
    EXPECT_TRUE(LoadDocument(*doc, options)) << file;
    return doc;
  }

  std::vector<std::string> Pars(const TDoc& doc) {
    std::vector<std::string> pars;
    for (int32_t i = doc.StoryFirstPar(Story::Main); i <= doc.StoryLastPar(Story::Main); ++i)
      pars.push_back(FBuilder.Describe(doc.Par(i)));
    return pars;
  }

  // The entry of the default font's face for the character set, in the builder's notation.
  std::string FontTag(int32_t charset, int32_t codePage) {
    const int32_t font = Fonts->GetFontIndexForCharset(Fonts->Font(DefCharFormat()[CharValue::Font]).FaceId, charset);
    EXPECT_EQ(FontFamilies().CodePage(font), codePage);
    return "{f" + std::to_string(font) + "}";
  }

  TFontManager* Fonts = nullptr;

private:
  TFixtureFontSystem FSystem;
  TParBuilder FBuilder;
  int32_t FFiles = 0;
};

TEST_F(PlainTextFontsLoadTest, CharactersOfOtherCodePagesAreBytesInAFontOfTheirCharacterSet) {
  const std::string latin = "{f" + std::to_string(DefCharFormat()[CharValue::Font]) + "}";
  const std::string cyrillic = FontTag(CharsetRussian, 1251);
  const std::string greek = FontTag(CharsetGreek, 1253);
  const struct {
    const char* name;
    std::string bytes;
    std::vector<std::string> pars;
  } cases[] = {
      {"Cyrillic", "\xD0\x9F\xD1\x80\xD0\xB8", {cyrillic + "\xCF\xF0\xE8"}},
      {"Greek", "\xCE\xB1\xCE\xB2\xCE\xB3", {greek + "\xE1\xE2\xE3"}},
      {"Latin-1 needs no switch", "caf\xC3\xA9", {"caf\xE9"}},
      // ASCII needs no switch: every one of these pages holds it.
      {"Cyrillic, ASCII and Latin-1", "\xD0\x9F a\xC3\xA9", {cyrillic + "\xCF a" + latin + "\xE9"}},
      {"Cyrillic then Greek", "\xD0\x9F\xCE\xB1\xD0\x9F", {cyrillic + "\xCF" + greek + "\xE1" + cyrillic + "\xCF"}},
      {"each line starts in the default font", "\xD0\x9F\n\xC3\xA9\xD0\x9F",
       {cyrillic + "\xCF{par}", "\xE9" + cyrillic + "\xCF"}},
      {"no code page", "\xD0\x9F\xE4\xB8\xAD", {cyrillic + "\xCF{u+4E2D}"}},
      {"UTF-16", "\xFF\xFE\x1F\x04\xB1\x03", {cyrillic + "\xCF" + greek + "\xE1"}},
  };
  for (const auto& c : cases) {
    std::unique_ptr<TDoc> doc = Load(c.bytes);
    EXPECT_EQ(Pars(*doc), c.pars) << c.name;
  }
}

TEST_F(PlainTextFontsLoadTest, TextOfOtherCodePagesSavesBackUnchanged) {
  const std::string texts[] = {
      "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xCE\xBA\xCF\x8C\xCF\x83\xCE\xBC\xCE\xB5 caf\xC3\xA9 "
      "\xC5\x81\xC3\xB3" "d\xC5\xBA \xC5\x9F \xD7\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80\r\n\r\n\xD0\x81\xE2\x82\xAC",
      "\xEF\xBB\xBF\xD0\x9F\xD1\x80\xD0\xB8\xC2\xA0\xE2\x80\x94",
      "\xFE\xFF\x04\x1F\x03\xB1\x00\xE9",
  };
  for (const std::string& text : texts) {
    std::unique_ptr<TDoc> doc = Load(text);
    EXPECT_EQ(SaveToBytes(*doc), text);
  }
}

// A document whose text was not read from a UTF-8 file (RTF, a new document) saved as text:
// bytes of fonts in other code pages keep their letters, in 8-bit text when the system's code
// page holds them all, else in UTF-8; the file reads back as the same text.
TEST_F(PlainTextFontsLoadTest, EightBitTextFileKeepsTheLettersOfEveryFont) {
  const struct {
    const char* name;
    std::string text;   // UTF-8, loaded to make the document
    std::string saved;  // the file written from it
  } cases[] = {
      {"Latin-1", "caf\xC3\xA9", "caf\xE9"},
      {"Cyrillic", "\xD0\x9F\xD1\x80\xD0\xB8 caf\xC3\xA9", "\xD0\x9F\xD1\x80\xD0\xB8 caf\xC3\xA9"},
      {"Greek", "\xCE\xB1\xCE\xB2", "\xCE\xB1\xCE\xB2"},
      {"no code page", "a\xE4\xB8\xAD", "a\xE4\xB8\xAD"},
  };
  for (const auto& c : cases) {
    std::unique_ptr<TDoc> doc = Load(c.text);
    doc->FileSettings().TextEncoding = TTextEncoding::EightBit;
    doc->FileSettings().TextByteOrderMark = false;
    const std::string saved = SaveToBytes(*doc);
    EXPECT_EQ(saved, c.saved) << c.name;
    EXPECT_EQ(Pars(*Load(saved)), Pars(*doc)) << c.name;
  }
}

}  // namespace
}  // namespace tessarin::test
