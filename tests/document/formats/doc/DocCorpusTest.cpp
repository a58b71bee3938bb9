// Every DOC file of the shared corpus, written by other programs and some of them damaged,
// encrypted or made by a fuzzer, either loads or is refused with a message; none may crash or
// hang the reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "document/formats/doc/DocTestSupport.h"
#include "document/model/PictureBudget.h"
#include "document/model/TDoc.h"
#include "document/model/TDocObject.h"
#include "document/model/TObjectRegistry.h"
#include "foundation/ScratchFolders.h"
#include "platform/qt/QtPictureDecoder.h"
#include "support/TestPaths.h"

namespace tessarin::test {
namespace {

class DocCorpusTest : public TFakeFoldersTest {
protected:
  void SetUp() override {
    TFakeFoldersTest::SetUp();
    BeginDocLoading(FFontSystem, &Boxes);
    SetPictureDecoder(&FDecoder);
  }
  void TearDown() override {
    SetPictureDecoder(nullptr);
    EndDocLoading();
    TFakeFoldersTest::TearDown();
  }

  TFixtureFontSystem FFontSystem;
  TDocBoxes Boxes;
  TQtPictureDecoder FDecoder;
};

bool IsDocName(const std::filesystem::path& file) {
  std::string extension = file.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return extension == ".doc" || extension == ".dot";
}

TEST_F(DocCorpusTest, EveryFileLoadsOrIsRefusedWithAMessage) {
  const std::filesystem::path folder = CorpusDir();
  if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no corpus at " << folder;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    if (entry.is_regular_file() && IsDocName(entry.path())) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());

  int32_t loaded = 0;
  int32_t withText = 0;
  int32_t pictures = 0;
  int32_t inPart = 0;
  std::vector<std::string> refused;
  for (const std::filesystem::path& file : files) {
    TDoc doc(true);
    doc.SetState(LoadState::QuietOpen, true);
    // Files with another format behind the extension are not the DOC reader's to judge.
    doc.SetState(LoadState::FailOnWrongFormat, true);
    TDocOpeningOptions options;
    options.FileName = file;
    options.Format = int32_t(TDocFormat::Doc);
    const int32_t boxesBefore = Boxes.Count;
    if (LoadDocument(doc, options)) {
      ++loaded;
      // A picture the reader takes from a real file is one its decoder can show.
      for (int32_t k = 0; k < doc.ObjectRegistry().Count(); ++k) {
        TDocObjectImage& image = doc.ObjectRegistry().Object(k).Image();
        image.SetUnloaded(false);
        EXPECT_FALSE(image.Unloaded()) << file << ": picture " << k << " of kind " << int32_t(image.Kind());
        image.SetUnloaded(true);
        ++pictures;
      }
      // A file opened in part says so in one box; any other box on a load is a fault.
      if (Boxes.Count != boxesBefore) {
        EXPECT_EQ(Boxes.Count, boxesBefore + 1) << file;
        EXPECT_NE(Boxes.Last.find("was opened without its damaged parts"), std::string::npos) << file << ": " << Boxes.Last;
        ++inPart;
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
      refused.push_back(file.filename().string() + " (" + (wrongFormat ? std::string("not a DOC file") : Boxes.Last) + ")");
    }
  }
  std::cout << "DOC corpus: " << loaded << " of " << files.size() << " files loaded (" << inPart
            << " of them without damaged parts), " << withText << " with text, " << pictures << " pictures\n";
  for (const std::string& name : refused) std::cout << "  refused: " << name << "\n";
  EXPECT_GE(loaded * 10, int32_t(files.size()) * 7);
}

}  // namespace
}  // namespace tessarin::test
