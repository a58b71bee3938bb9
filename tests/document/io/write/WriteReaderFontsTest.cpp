// The font list of Write files, and the font manager the reader's other tests run with; the
// font manager's headers cannot share a translation unit with the load context's, so the
// reader tests reach it through the functions here.
#include "document/io/write/WriFonts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/CodePages.h"
#include "foundation/TFontManager.h"
#include "foundation/TTabManager.h"
#include "platform/IFontSystem.h"

namespace tessarin::test {

namespace {

TFakeFontSystem& WriteTestFonts() {
  static TFakeFontSystem fonts;
  const int32_t scalable = PitchVector | PitchTrueType | PitchVariable;
  fonts.Faces = {{"Arial", CharsetAnsi, scalable},
                 {"Courier New", CharsetAnsi, PitchVector | PitchTrueType | FamilyModern},
                 {"Times New Roman", CharsetAnsi, scalable}};
  return fonts;
}

}  // namespace

// Font and tab managers on the faces Arial, Courier New and Times New Roman.
void CreateWriteTestManagers() {
  CreateFontManager(WriteTestFonts());
  CreateTabManager();
}

void FreeWriteTestManagers() {
  FreeTabManager();
  FreeFontManager();
}

std::string WriteTestFontName(int32_t index) { return FontManager().Font(index).Name; }

bool WriteTestFontInstalled(int32_t index) { return FontManager().Font(index).Available; }

namespace {

class WriteReaderFontsTest : public testing::Test {
protected:
  void SetUp() override { CreateWriteTestManagers(); }
  void TearDown() override { FreeWriteTestManagers(); }
};

TEST_F(WriteReaderFontsTest, NamesBecomeInstalledFontsOrSubstitutesInTheDefaultSet) {
  const std::vector<int32_t> list = WriFontList({"Courier New", "", "Helv", "helv"});
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0], FontManager().GetFontIndex("Courier New", UndefValue, false));
  EXPECT_TRUE(FontManager().Font(list[0]).Available);
  EXPECT_EQ(list[1], -1) << "no name, no font";
  const TRegFont& substitute = FontManager().Font(list[2]);
  EXPECT_FALSE(substitute.Available);
  EXPECT_EQ(substitute.Name, "Helv");
  EXPECT_EQ(substitute.Charset, DefaultCharset() == CharsetSymbol ? CharsetAnsi : DefaultCharset());
  EXPECT_EQ(list[3], list[2]) << "one entry for a name, whatever its case";
}

}  // namespace
}  // namespace tessarin::test
