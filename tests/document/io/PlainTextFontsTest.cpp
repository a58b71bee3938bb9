/*
 * Checks that a font index is turned into the index of the same face in the default character set,
 * and comes back unchanged without a font manager or when no such font exists.
 */
#include "document/io/PlainTextFonts.h"

#include <gtest/gtest.h>

#include "foundation/FormatManagersFixture.h"

namespace tessarin::test {
namespace {

TEST(PlainTextFontsTest, TemplateFontBecomesTheSameFaceInTheProgramsCharacterSet) {
  EXPECT_EQ(FontInDefaultCharset(7), 7) << "without a font manager";
  TFakeFontSystem system;
  TFontManager& fonts = CreateFontManager(system);
  const int32_t greekArial = fonts.GetFontIndex("Arial", CharsetGreek, false);
  ASSERT_NE(greekArial, fonts.ArialIndex());
  EXPECT_EQ(FontInDefaultCharset(greekArial), fonts.ArialIndex());
  EXPECT_EQ(FontInDefaultCharset(fonts.TimesIndex()), fonts.TimesIndex());
  EXPECT_EQ(FontInDefaultCharset(fonts.FontCount() + 5), fonts.FontCount() + 5) << "no such font";
  EXPECT_EQ(FontInDefaultCharset(-1), -1);
  // The manager goes before the fake system it was made with.
  FreeFontManager();
}

}  // namespace
}  // namespace tessarin::test
