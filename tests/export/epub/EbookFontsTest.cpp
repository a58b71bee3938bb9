// The font files an eBook carries: found by family and style among the installed files, copied
// once each, with one @font-face rule per face and style, and never for an exception.
#include "export/epub/EbookFonts.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "foundation/ScratchFolders.h"
#include "platform/IFontSystem.h"

namespace tessarin::test {
namespace {

namespace fs = std::filesystem;

const fs::path LiberationFolder = "/usr/share/fonts/truetype/liberation2";

std::string FileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class EbookFontsTest : public testing::Test {
protected:
  void SetUp() override {
    if (!fs::exists(LiberationFolder / "LiberationSerif-Regular.ttf")) GTEST_SKIP() << "fonts-liberation2 is missing";
    for (const char* name : {"LiberationSerif-Regular.ttf", "LiberationSerif-Bold.ttf", "LiberationSans-Regular.ttf"})
      FFonts.Files.push_back(LiberationFolder / name);
  }
  TFakeFontSystem FFonts;
  std::vector<std::string> FProblems;
};

TEST_F(EbookFontsTest, EachFaceAndStyleGetsItsFileAndRule) {
  const struct {
    std::vector<TEbookUsedFont> Used;
    std::vector<std::string> Exceptions;
    std::vector<std::string> Rules;
    std::vector<std::string> Files;
  } cases[] = {
      // A family by its own name, in two styles, and once more (no second rule).
      {{{"Liberation Serif", "", 0}, {"Liberation Serif", "", 1}, {"liberation serif", "", 0}},
       {},
       {"@font-face{font-family:\"Liberation Serif\";font-style:normal;font-weight:normal;src:url(fonts/LiberationSerif-Regular.ttf)}",
        "@font-face{font-family:\"Liberation Serif\";font-style:normal;font-weight:bold;src:url(fonts/LiberationSerif-Bold.ttf)}"},
       {"fonts/LiberationSerif-Bold.ttf", "fonts/LiberationSerif-Regular.ttf"}},
      // A face the system draws with a substitute keeps its own name in the rule; a style without
      // a file of its own takes the family's regular file.
      {{{"Times New Roman", "Liberation Serif", 2}, {"Arial", "Liberation Sans", 3}},
       {},
       {"@font-face{font-family:\"Times New Roman\";font-style:italic;font-weight:normal;src:url(fonts/LiberationSerif-Regular.ttf)}",
        "@font-face{font-family:\"Arial\";font-style:italic;font-weight:bold;src:url(fonts/LiberationSans-Regular.ttf)}"},
       {"fonts/LiberationSans-Regular.ttf", "fonts/LiberationSerif-Regular.ttf"}},
      // Exceptions by the face's name or by its installed family; unknown faces embed nothing.
      {{{"Liberation Serif", "", 0}, {"Arial", "Liberation Sans", 0}, {"No Such Face", "", 0}},
       {"LIBERATION SERIF", "Liberation Sans"},
       {},
       {}},
  };
  for (const auto& c : cases) {
    const TEbookEmbeddedFonts fonts = CollectEmbeddedFonts(FFonts, c.Used, c.Exceptions, FProblems);
    EXPECT_EQ(fonts.FaceRules, c.Rules) << c.Used.front().Face;
    std::vector<std::string> names;
    for (const TEbookFontFile& file : fonts.Files) {
      names.push_back(file.Name);
      EXPECT_EQ(file.Data, FileBytes(LiberationFolder / file.Name.substr(6))) << file.Name;
    }
    EXPECT_EQ(names, c.Files) << c.Used.front().Face;
  }
  EXPECT_TRUE(FProblems.empty());
}

TEST_F(EbookFontsTest, CollectionsAndQuotesInNamesStayOut) {
  // A font collection is not a file a reader takes.
  TScratchDir scratch;
  fs::copy_file(LiberationFolder / "LiberationSerif-Regular.ttf", scratch.Path() / "Serif Collection.ttc");
  FFonts.Files = {scratch.Path() / "Serif Collection.ttc"};
  EXPECT_TRUE(CollectEmbeddedFonts(FFonts, {{"Liberation Serif", "", 0}}, {}, FProblems).Files.empty());
  // Blanks leave the package name; a quote in a face name cannot end the rule's string.
  fs::copy_file(LiberationFolder / "LiberationSerif-Regular.ttf", scratch.Path() / "Serif Copy.ttf");
  FFonts.Files = {scratch.Path() / "Serif Copy.ttf"};
  const TEbookEmbeddedFonts fonts =
      CollectEmbeddedFonts(FFonts, {{"Odd\"Face", "Liberation Serif", 0}}, {}, FProblems);
  ASSERT_EQ(fonts.Files.size(), 1u);
  EXPECT_EQ(fonts.Files[0].Name, "fonts/SerifCopy.ttf");
  EXPECT_EQ(fonts.FaceRules[0].substr(0, 34), "@font-face{font-family:\"OddFace\";f");
}

TEST(EbookFontExceptionsTest, StoredLinesBecomeNames) {
  EXPECT_EQ(EbookEmbedExceptions(""), std::vector<std::string>{});
  EXPECT_EQ(EbookEmbedExceptions("Arial||Times New Roman||"), (std::vector<std::string>{"Arial", "Times New Roman"}));
  EXPECT_EQ(EbookEmbedExceptions("||One||||Two"), (std::vector<std::string>{"One", "Two"}));
}

}  // namespace
}  // namespace tessarin::test
