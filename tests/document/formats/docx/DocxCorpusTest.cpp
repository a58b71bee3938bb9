// Every DOCX file of the shared corpus, written by other programs and some of them damaged or
// hostile, either loads or is refused with a message; none may crash or hang the reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "document/formats/docx/DocxTestSupport.h"
#include "document/model/TDoc.h"
#include "foundation/ScratchFolders.h"
#include "support/TestPaths.h"

namespace tessarin::test {
namespace {

class DocxCorpusTest : public TFakeFoldersTest {
protected:
  void SetUp() override {
    TFakeFoldersTest::SetUp();
    BeginDocxLoading(FFontSystem, &Boxes);
  }
  void TearDown() override {
    EndDocxLoading();
    TFakeFoldersTest::TearDown();
  }

  TFixtureFontSystem FFontSystem;
  TDocxBoxes Boxes;
};

bool IsDocxName(const std::filesystem::path& file) {
  std::string extension = file.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return extension == ".docx" || extension == ".docm" || extension == ".dotx" || extension == ".dotm";
}

TEST_F(DocxCorpusTest, EveryFileLoadsOrIsRefusedWithAMessage) {
  const std::filesystem::path folder = CorpusDir();
  if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no corpus at " << folder;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    if (entry.is_regular_file() && IsDocxName(entry.path())) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());

  int32_t loaded = 0;
  int32_t withText = 0;
  std::vector<std::string> refused;
  std::vector<std::string> keptInPart;
  for (const std::filesystem::path& file : files) {
    TDoc doc(true);
    doc.SetState(LoadState::QuietOpen, true);
    // Files with another format behind the extension are not the DOCX reader's to judge.
    doc.SetState(LoadState::FailOnWrongFormat, true);
    TDocOpeningOptions options;
    options.FileName = file;
    options.Format = int32_t(TDocFormat::Docx);
    const int32_t boxesBefore = Boxes.Count;
    const int32_t notShownBefore = Boxes.NotShown;
    if (LoadDocument(doc, options)) {
      ++loaded;
      // A damaged member is left out with one message that names it, and content the program
      // does not show is named once; nothing else is said.
      EXPECT_LE(Boxes.NotShown - notShownBefore, 1) << file;
      if (Boxes.Count - boxesBefore != Boxes.NotShown - notShownBefore) {
        EXPECT_EQ(Boxes.Count - boxesBefore, Boxes.NotShown - notShownBefore + 1) << file;
        EXPECT_NE(Boxes.LastOther.find("damaged"), std::string::npos) << file << ": " << Boxes.LastOther;
        keptInPart.push_back(file.filename().string() + " (" + Boxes.LastOther + ")");
      }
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
      refused.push_back(file.filename().string() + " (" + (wrongFormat ? std::string("not a DOCX package") : Boxes.Last) + ")");
    }
  }
  std::cout << "DOCX corpus: " << loaded << " of " << files.size() << " files loaded, " << withText
            << " of them with text\n";
  for (const std::string& name : refused) std::cout << "  refused: " << name << "\n";
  for (const std::string& name : keptInPart) std::cout << "  opened in part: " << name << "\n";
  EXPECT_GE(loaded * 10, int32_t(files.size()) * 8);
}

}  // namespace
}  // namespace tessarin::test
