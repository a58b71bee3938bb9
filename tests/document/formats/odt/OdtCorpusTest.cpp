// Every ODT file of the shared corpus, written by other programs and some of them damaged or
// hostile, either loads or is refused with a message; none may crash or hang the reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "document/formats/odt/OdtTestSupport.h"
#include "document/model/TDoc.h"
#include "foundation/ScratchFolders.h"
#include "support/TestPaths.h"

namespace tessarin::test {
namespace {

class OdtCorpusTest : public TFakeFoldersTest {
protected:
  void SetUp() override {
    TFakeFoldersTest::SetUp();
    BeginOdtLoading(FFontSystem, &Boxes);
  }
  void TearDown() override {
    EndOdtLoading();
    TFakeFoldersTest::TearDown();
  }

  TFixtureFontSystem FFontSystem;
  TDocxBoxes Boxes;
};

bool IsOdtName(const std::filesystem::path& file) {
  std::string extension = file.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return extension == ".odt" || extension == ".ott";
}

TEST_F(OdtCorpusTest, EveryFileLoadsOrIsRefusedWithAMessage) {
  const std::filesystem::path folder = CorpusDir();
  if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no corpus at " << folder;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    if (entry.is_regular_file() && IsOdtName(entry.path())) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());

  int32_t loaded = 0;
  int32_t withText = 0;
  std::vector<std::string> refused;
  for (const std::filesystem::path& file : files) {
    TDoc doc(true);
    doc.SetState(LoadState::QuietOpen, true);
    // Files with another format behind the extension are not the ODT reader's to judge.
    doc.SetState(LoadState::FailOnWrongFormat, true);
    TDocOpeningOptions options;
    options.FileName = file;
    options.Format = int32_t(TDocFormat::Odt);
    const int32_t boxesBefore = Boxes.Count;
    const int32_t notShownBefore = Boxes.NotShown;
    if (LoadDocument(doc, options)) {
      ++loaded;
      // Only content the program does not show is named, once.
      EXPECT_EQ(Boxes.Count - boxesBefore, Boxes.NotShown - notShownBefore) << file << ": " << Boxes.Last;
      EXPECT_LE(Boxes.NotShown - notShownBefore, 1) << file;
      EXPECT_GE(doc.StoryCount(Story::Main), 1) << file;
      for (int32_t i = 0; i < doc.ParCount(); ++i)
        if (doc.Par(i).Length() > 1) {
          ++withText;
          break;
        }
    } else {
      const bool wrongFormat = options.Format == -1 && Boxes.Count == boxesBefore;
      if (!wrongFormat) {
        EXPECT_GT(Boxes.Count, boxesBefore) << file << " was refused without a message";
      }
      refused.push_back(file.filename().string() + " (" + (wrongFormat ? std::string("not an ODT package") : Boxes.Last) + ")");
    }
  }
  std::cout << "ODT corpus: " << loaded << " of " << files.size() << " files loaded, " << withText
            << " of them with text, " << Boxes.NotShown << " with content not shown\n";
  for (const std::string& name : refused) std::cout << "  refused: " << name << "\n";
  EXPECT_GE(loaded * 10, int32_t(files.size()) * 8);
}

}  // namespace
}  // namespace tessarin::test
