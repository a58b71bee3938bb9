// DOC files written by the program read back as the documents they were written from: each
// committed fixture is read, saved as DOC, read again, and both reads dump alike.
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

class DocWriterRoundTripTest : public TFakeFoldersTest {
protected:
  void SetUp() override {
    TFakeFoldersTest::SetUp();
    BeginDocLoading(FFonts, &Boxes);
    RegisterDocWriter();
  }
  void TearDown() override {
    SetDocWriter(TDocFormat::Doc, nullptr);
    EndDocLoading();
    TFakeFoldersTest::TearDown();
  }

  bool Load(TDoc& doc, const std::string& name) {
    TDocOpeningOptions options;
    options.FileName = TestDataDir() / "doc" / name;
    options.Format = int32_t(TDocFormat::Doc);
    doc.SetState(LoadState::FailOnWrongFormat, true);
    doc.SetState(LoadState::QuietOpen, true);
    return LoadDocument(doc, options);
  }

  TFixtureFontSystem FFonts;
  TDocBoxes Boxes;
};

TEST_F(DocWriterRoundTripTest, EveryFixtureReadsBackAsItWasRead) {
  // Every fixture with a golden dump is one the reader takes; the others are damaged on purpose.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(TestDataDir() / "doc"))
    if (entry.path().extension() == ".txt" && entry.path().stem().extension() == ".dump")
      names.push_back(entry.path().stem().stem().string());
  std::sort(names.begin(), names.end());
  ASSERT_GE(names.size(), 17u);
  for (const std::string& name : names) {
    TDoc doc(true);
    ASSERT_TRUE(Load(doc, name + ".doc")) << name << ": " << Boxes.Last;
    const std::string before = WrittenDump(doc);
    const std::string bytes = SaveDocToMemory(doc);
    ASSERT_FALSE(bytes.empty()) << name;
    TDoc again(true);
    ASSERT_TRUE(LoadDocBytes(again, bytes)) << name << ": " << Boxes.Last;
    EXPECT_EQ(WrittenDump(again), before) << name;
    // The document saved is left as it was.
    EXPECT_EQ(WrittenDump(doc), before) << name;
  }
}

}  // namespace
}  // namespace tessarin::test
