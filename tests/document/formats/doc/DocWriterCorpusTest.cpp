// Every DOC file of the shared corpus that our reader loads is saved as DOC again; the file
// written must load, with the same text in its main story, and the document saved keeps its
// text.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "document/formats/doc/DocWriterTestSupport.h"
#include "foundation/ScratchFolders.h"
#include "support/TestPaths.h"

namespace tessarin::test {
namespace {

class DocWriterCorpusTest : public TFakeFoldersTest {
protected:
  void SetUp() override {
    TFakeFoldersTest::SetUp();
    BeginDocLoading(FFontSystem, &Boxes);
    RegisterDocWriter();
  }
  void TearDown() override {
    SetDocWriter(TDocFormat::Doc, nullptr);
    EndDocLoading();
    TFakeFoldersTest::TearDown();
  }

  TFixtureFontSystem FFontSystem;
  TDocBoxes Boxes;
};

// Our reader shows a field whose result is empty as one space unless the file changes the
// format inside it, which a file written by another program may do where ours does not: runs
// of blanks count as one, and blanks at a paragraph's edge as none.
std::string WithoutBlankRuns(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == ' ' && (out.empty() || out.back() == ' ' || out.back() == '|')) continue;
    if (c == '|' && !out.empty() && out.back() == ' ') out.pop_back();
    out += c;
  }
  return out;
}

bool IsWordName(const std::filesystem::path& file) {
  std::string extension = file.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return extension == ".doc" || extension == ".dot";
}

TEST_F(DocWriterCorpusTest, EveryFileThatLoadsIsWrittenAndReadBackWithItsText) {
  const std::filesystem::path folder = CorpusDir();
  if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no corpus at " << folder;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    if (entry.is_regular_file() && IsWordName(entry.path())) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  int32_t written = 0;
  for (const std::filesystem::path& file : files) {
    TDoc doc(true);
    doc.SetState(LoadState::QuietOpen, true);
    doc.SetState(LoadState::FailOnWrongFormat, true);
    TDocOpeningOptions options;
    options.FileName = file;
    options.Format = int32_t(TDocFormat::Doc);
    if (!LoadDocument(doc, options)) continue;
    const std::string text = MainText(doc);
    const std::string bytes = SaveDocToMemory(doc);
    ASSERT_FALSE(bytes.empty()) << file;
    EXPECT_EQ(MainText(doc), text) << file;
    TDoc again(true);
    ASSERT_TRUE(LoadDocBytes(again, bytes)) << file << ": " << Boxes.Last;
    const std::string back = WithoutBlankRuns(MainText(again));
    const std::string expected = WithoutBlankRuns(text);
    // A character tag ("~") may come back as the byte of its code page, and a byte of a code
    // page (a Word 6 file's "No" sign in Cyrillic) as a character tag.
    size_t at = 0;
    while (at < back.size() && at < expected.size() && (back[at] == expected[at] || expected[at] == '~' || back[at] == '~'))
      ++at;
    EXPECT_TRUE(at == back.size() && at == expected.size()) << file << " differs at " << at << ": \"" << back.substr(at > 20 ? at - 20 : 0, 60)
                                  << "\" read back, \"" << expected.substr(at > 20 ? at - 20 : 0, 60) << "\" saved";
    ++written;
  }
  EXPECT_GT(written, 0);
}

}  // namespace
}  // namespace tessarin::test
