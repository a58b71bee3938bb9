// Every RTF file of the shared corpus, written by other programs and some of them damaged,
// either loads or is refused with a message; none may crash or hang the reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "document/io/IMessageBoxes.h"
#include "document/io/RtfReader.h"
#include "document/io/TDocLoader.h"
#include "document/model/TDoc.h"
#include "foundation/FormatManagersFixture.h"
#include "foundation/ScratchFolders.h"
#include "foundation/TFontManager.h"
#include "foundation/TTabManager.h"
#include "foundation/Utf8.h"
#include "support/TestPaths.h"

namespace tessarin::test {
namespace {

// Answers No to the format question and OK to everything else, counting the boxes.
class TCountingBoxes final : public IMessageBoxes {
public:
  // Every box counts, so a file that loads may raise none at all. The answer depends on the
  // buttons alone, which lets an unattended run go on past any question.
  int32_t ShowMessageBox(const std::u16string& text, int32_t, int32_t buttons) override {
    Last = WideToUtf8(text);
    ++Count;
    return buttons == MessageButtons::YesNo ? ModalResult::No : ModalResult::Ok;
  }
  int32_t ShowOptionalMessage(const std::u16string& text, int32_t, int32_t) override {
    Last = WideToUtf8(text);
    ++Count;
    return ModalResult::No;
  }
  // Holds the text of the latest box and is not cleared between files, so it belongs to a file
  // only if Count rose while that file was loading.
  std::string Last;
  int32_t Count = 0;
};

class RtfCorpusTest : public TFakeFoldersTest {
protected:
  void SetUp() override {
    TFakeFoldersTest::SetUp();
    CreateFontManager(FFontSystem);
    CreateTabManager();
    SetMessageBoxes(&Boxes);
    RegisterRtfReader();
  }
  // The registrations are global and point at members of this fixture, so they are withdrawn here,
  // before Boxes and FFontSystem are destroyed.
  void TearDown() override {
    SetDocReader(TDocFormat::Rtf, nullptr);
    SetMessageBoxes(nullptr);
    FreeTabManager();
    FreeFontManager();
    TFakeFoldersTest::TearDown();
  }

  TFakeFontSystem FFontSystem;
  TCountingBoxes Boxes;
};

bool IsRtfName(const std::filesystem::path& file) {
  std::string extension = file.extension().string();
  // The lambda takes an unsigned char because std::tolower is undefined for negative values, which
  // a plain char can hold.
  std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return extension == ".rtf";
}

TEST_F(RtfCorpusTest, EveryFileLoadsOrIsRefusedWithAMessage) {
  const std::filesystem::path folder = CorpusDir() / "rtf";
  // A missing corpus skips the test, but a folder that holds no RTF file fails it below, so an
  // emptied corpus can't pass unnoticed.
  if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no corpus at " << folder;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    if (entry.is_regular_file() && IsRtfName(entry.path())) files.push_back(entry.path());
  // Directory iteration has no fixed order; sorting keeps the report the same from run to run.
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());

  int32_t loaded = 0;
  int32_t withText = 0;
  std::vector<std::string> refused;
  for (const std::filesystem::path& file : files) {
    TDoc doc(true);
    TDocOpeningOptions options;
    options.FileName = file;
    options.Format = 0;
    // Count runs on over the whole corpus, so each file is judged by the difference from this
    // value.
    const int32_t boxesBefore = Boxes.Count;
    if (LoadDocument(doc, options)) {
      ++loaded;
      EXPECT_EQ(Boxes.Count, boxesBefore) << file << ": " << Boxes.Last;
      EXPECT_GE(doc.StoryCount(Story::Main), 1) << file;
      for (int32_t i = 0; i < doc.ParCount(); ++i) {
        // A length of 1 does not count as text. The first longer paragraph settles it, and the
        // break counts the file once.
        if (doc.Par(i).Length() > 1) {
          ++withText;
          break;
        }
      }
    } else {
      refused.push_back(file.filename().string() + " (" + Boxes.Last + ")");
      EXPECT_GT(Boxes.Count, boxesBefore) << file << " was refused without a message";
    }
  }
  std::cout << "RTF corpus: " << loaded << " of " << files.size() << " files loaded, " << withText
            << " of them with text\n";
  for (const std::string& name : refused) std::cout << "  refused: " << name << "\n";
  // The corpus holds a few damaged files, which may be refused; the files of real writers load.
  EXPECT_GE(loaded * 10, int32_t(files.size()) * 9);
}

}  // namespace
}  // namespace tessarin::test
