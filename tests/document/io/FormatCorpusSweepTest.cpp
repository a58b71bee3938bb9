// Every file of the mixed format corpus is detected by its content, whatever its extension.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "document/io/FormatDetection.h"
#include "document/io/TReadBuffer.h"
#include "platform/IFileAccess.h"
#include "support/TestPaths.h"

namespace tessarin::test {
namespace {

int32_t DetectFile(const std::filesystem::path& path) {
  TFileOpenResult result = TFileOpenResult::Failed;
  std::unique_ptr<IFile> file = SystemFileAccess().Open(path, TFileAccessMode::Read, result);
  if (!file) return -1;
  TReadBuffer buffer;
  buffer.AttachFile(*file, path, file->Size());
  buffer.Fill();
  TFormatProbe probe(*file, buffer.Data(), buffer.FillLevel(), buffer.FileSize());
  return probe.Detect();
}

TEST(FormatCorpusSweepTest, MixedCorpusIsDetectedByContent) {
  const std::filesystem::path folder = CorpusDir() / "mixed" / "format-corpus";
  if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no corpus at " << folder;
  // The files in formats the program reads; every other file, among them the word processor
  // files of other programs named ".doc", is no document of ours and reads as text.
  const std::map<std::string, int32_t> known = {
      {"testRTF.rtf", 0},
      // Written by an older writer with a page count of 0.
      {"testWindowsWrite.wri", 5},
      {"demoLibreOfficeImagePasteBug.odt", 3},
      {"demoLibreOfficeImagePastedAsBitmap.odt", 3},
  };
  int32_t files = 0;
  int32_t misnamed = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    ++files;
    const std::string name = entry.path().filename().string();
    const auto found = known.find(name);
    const int32_t expected = found != known.end() ? found->second : 6;
    EXPECT_EQ(DetectFile(entry.path()), expected) << entry.path();
    if (entry.path().extension() == ".doc" && expected != 1) ++misnamed;
  }
  EXPECT_GT(files, 0);
  EXPECT_GT(misnamed, 0) << "the corpus holds files named for a format they are not in";
}

}  // namespace
}  // namespace tessarin::test
