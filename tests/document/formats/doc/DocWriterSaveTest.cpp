// Saving a document's own file as DOC: the compound file is built in memory and written beside
// the old file, which is replaced only when all of it was written; a folder that takes no new
// file or a disk that fills up while writing leaves the old file byte for byte.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "document/formats/doc/DocWriterTestSupport.h"
#include "document/io/TDocSaver.h"
#include "foundation/ScratchFolders.h"
#include "platform/IFileAccess.h"
#include "support/TestPaths.h"

namespace tessarin::test {
namespace {

namespace fs = std::filesystem;

// Declared ahead because the replacement keeps a reference to the file access that made it, and
// its Write needs that class complete, so Write is defined below both.
class TLimitedFiles;

// Passes data through to the system's own replacement file, but charges each block against the
// disk space of the TLimitedFiles it belongs to. Commit is not limited, so a failure can only be
// brought about while writing.
class TLimitedReplacement final : public IReplacementFile {
public:
  TLimitedReplacement(std::unique_ptr<IReplacementFile> real, TLimitedFiles& files) : FReal(std::move(real)), FFiles(files) {}
  bool Write(const void* data, int64_t count) override;
  bool Commit() override { return FReal->Commit(); }

private:
  std::unique_ptr<IReplacementFile> FReal;
  // A reference, not a copy: the remaining space is one budget for all replacements, and the
  // TLimitedFiles must outlive them.
  TLimitedFiles& FFiles;
};

// The system's files, with a folder that refuses new files or a disk that fills up on request.
class TLimitedFiles final : public IFileAccess {
public:
  std::unique_ptr<IFile> Open(const fs::path& file, TFileAccessMode mode, TFileOpenResult& result) override {
    return SystemFileAccess().Open(file, mode, result);
  }
  bool CopyInto(const fs::path& source, const fs::path& target) override { return SystemFileAccess().CopyInto(source, target); }
  bool Delete(const fs::path& file) override { return SystemFileAccess().Delete(file); }
  std::unique_ptr<IReplacementFile> CreateReplacement(const fs::path& target, TFileOpenResult& result) override {
    // Refused before the system is asked, so no file is created at all; the result names the
    // reason beside the null pointer.
    if (ReadOnlyFolder) {
      result = TFileOpenResult::AccessDenied;
      return nullptr;
    }
    std::unique_ptr<IReplacementFile> real = SystemFileAccess().CreateReplacement(target, result);
    return real ? std::make_unique<TLimitedReplacement>(std::move(real), *this) : nullptr;
  }

  bool ReadOnlyFolder = false;
  int64_t DiskSpace = -1;  // bytes that still fit; -1 no limit
};

// A block is written whole or not at all. With 100 bytes left, a block of 512 is refused and the
// 100 stay; a block of 60 passes and leaves 40. A negative DiskSpace skips both steps and is never
// counted down.
bool TLimitedReplacement::Write(const void* data, int64_t count) {
  if (FFiles.DiskSpace >= 0 && count > FFiles.DiskSpace) return false;
  if (FFiles.DiskSpace >= 0) FFiles.DiskSpace -= count;
  return FReal->Write(data, count);
}

// Cancels every question, so that no retry is made.
class TCancellingBoxes final : public IMessageBoxes {
public:
  int32_t ShowMessageBox(const std::u16string&, int32_t, int32_t) override {
    // Counted so that a test can tell that the failure was reported, and how often.
    ++Count;
    return ModalResult::Cancel;
  }
  int32_t ShowOptionalMessage(const std::u16string&, int32_t, int32_t) override { return ModalResult::No; }
  int32_t Count = 0;
};

// Gives an empty string when the file cannot be opened, so a comparison with Old also fails if the
// file has gone.
std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

class DocWriterSaveTest : public TFakeFoldersTest {
protected:
  void SetUp() override {
    TFakeFoldersTest::SetUp();
    BeginDocLoading(FFonts, &Boxes);
    // Comes after BeginDocLoading, which is given Boxes: the tests count the questions a save asks
    // on Cancel.
    SetMessageBoxes(&Cancel);
    RegisterDocWriter();
    // Points into the fixture, so TearDown has to clear it before Files goes.
    DocSaveServices() = {&Files, nullptr};
    Folder = Scratch.Path() / "docs";
    fs::create_directories(Folder);
    File = Folder / "report.doc";
    // The temporary stream closes at the end of the statement, so the old content is on disk
    // before a test starts.
    std::ofstream(File, std::ios::binary) << Old;
    Doc = std::make_unique<TDoc>(true);
    TDocOpeningOptions options;
    options.FileName = TestDataDir() / "doc" / "mixed.doc";
    options.Format = int32_t(TDocFormat::Doc);
    Doc->SetState(LoadState::QuietOpen, true);
    ASSERT_TRUE(LoadDocument(*Doc, options));
    // The content comes from the fixture file but the name is now the scratch file's; a save
    // therefore replaces report.doc and leaves the test data alone.
    Doc->SetFileName(File);
  }
  void TearDown() override {
    // One test takes the write right from the folder; without giving it back the scratch folder
    // could not be emptied.
    if (fs::exists(Folder)) fs::permissions(Folder, fs::perms::owner_all);
    Doc.reset();
    DocSaveServices() = {};
    SetDocWriter(TDocFormat::Doc, nullptr);
    EndDocLoading();
    TFakeFoldersTest::TearDown();
  }

  // Writes the whole main story to the document's own file and returns the writer's result: 0 when
  // saved, 2 in the tests where the file could not be written.
  uint8_t Save() {
    TDocSavingOptions options;
    options.Format = int32_t(TDocFormat::Doc);
    const int32_t last = Doc->StoryLastPar(Story::Main);
    MakeDocRange(0, 0, last, Doc->Par(last).Length(), options.Range);
    return Doc->Write(options);
  }
  int32_t FilesInFolder() const {
    // Counts whatever lies in the folder, so a half-written replacement left behind shows as a
    // second entry.
    int32_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(Folder)) ++count;
    return count;
  }

  TFixtureFontSystem FFonts;
  TDocBoxes Boxes;
  TCancellingBoxes Cancel;
  TLimitedFiles Files;
  fs::path Folder;
  fs::path File;
  const std::string Old = "The old file, which must survive a failed save.";
  std::unique_ptr<TDoc> Doc;
};

TEST_F(DocWriterSaveTest, ASuccessfulSaveReplacesTheFileWithOneThatReadsBack) {
  const std::string before = WrittenDump(*Doc);
  ASSERT_EQ(Save(), 0);
  const std::string written = ReadBytes(File);
  EXPECT_EQ(written.substr(0, 4), "\xD0\xCF\x11\xE0");
  TDoc again(true);
  ASSERT_TRUE(LoadDocBytes(again, written));
  EXPECT_EQ(WrittenDump(again), before);
  EXPECT_EQ(FilesInFolder(), 1);
}

TEST_F(DocWriterSaveTest, AFolderThatTakesNoNewFileLeavesTheOldFile) {
  Files.ReadOnlyFolder = true;
  EXPECT_EQ(Save(), 2);
  EXPECT_EQ(Cancel.Count, 1);
  EXPECT_EQ(ReadBytes(File), Old);
  EXPECT_EQ(FilesInFolder(), 1);
}

TEST_F(DocWriterSaveTest, AFileThatCannotBeWrittenToTheEndLeavesTheOldFile) {
  // Nothing, a part of the header, a part of the streams.
  for (const int64_t room : {int64_t(0), int64_t(100), int64_t(3000)}) {
    // Set anew on each pass, because accepted blocks use it up.
    Files.DiskSpace = room;
    EXPECT_EQ(Save(), 2) << room;
    EXPECT_EQ(ReadBytes(File), Old) << room;
    EXPECT_EQ(FilesInFolder(), 1) << room;
  }
  // With the limit lifted the same document saves, so the three failures did not leave it in a
  // state that blocks saving.
  Files.DiskSpace = -1;
  EXPECT_EQ(Save(), 0);
  EXPECT_EQ(ReadBytes(File).substr(0, 4), "\xD0\xCF\x11\xE0");
}

TEST_F(DocWriterSaveTest, AReadOnlyFolderOfTheSystemLeavesTheOldFile) {
  // The superuser is not held back by permission bits, so the save would succeed and the test
  // would fail for no fault of the writer.
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser writes into read-only folders";
  // Reading and entering stay allowed, so the old file can still be compared, while no new entry
  // can be created. Files.ReadOnlyFolder stays false here: the refusal comes from the system
  // itself.
  fs::permissions(Folder, fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_EQ(Save(), 2);
  EXPECT_EQ(ReadBytes(File), Old);
}

}  // namespace
}  // namespace tessarin::test
