/*
 * Runs whole document saves in a scratch folder and checks the file, the document's state and what
 * the host was told. A save reaches disk, user and application through globally installed
 * services, which SetUp points at the fixture's members and TearDown clears. TFaultyFiles hands
 * requests on to the system but can refuse a creation, a write or the final commit, and
 * TCallbackBoxes answers the question that follows, possibly after removing the fault. The common
 * path is Document, then Save, then comparing. In these tests a save returns 0 on success and 2
 * when it is cancelled or refused.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/io/DocWriters.h"
#include "document/io/IMessageBoxes.h"
#include "document/io/TDocLoader.h"
#include "document/io/TDocSaver.h"
#include "document/layout/TextQueryFixture.h"
#include "foundation/Errors.h"
#include "foundation/TOptions.h"
#include "foundation/Utf8.h"
#include "platform/IFileAccess.h"

namespace tessarin::test {
namespace {

namespace fs = std::filesystem;

// Declared early because the replacement keeps a reference to it. The bodies of Write and Commit
// read its members and so have to stand after the full class.
class TFaultyFiles;

// The system's replacement, with a disk that fills up and a final move that fails on request.
class TFaultyReplacement final : public IReplacementFile {
public:
  // Owns the system's replacement but only refers to files, which has to outlive it. Through that
  // reference a test can change the free space between two attempts at the same write.
  TFaultyReplacement(std::unique_ptr<IReplacementFile> real, TFaultyFiles& files) : FReal(std::move(real)), FFiles(files) {}
  bool Write(const void* data, int64_t count) override;
  bool Commit() override;

private:
  std::unique_ptr<IReplacementFile> FReal;
  TFaultyFiles& FFiles;
};

class TFaultyFiles final : public IFileAccess {
public:
  std::unique_ptr<IFile> Open(const fs::path& file, TFileAccessMode mode, TFileOpenResult& result) override {
    return SystemFileAccess().Open(file, mode, result);
  }
  bool CopyInto(const fs::path& source, const fs::path& target) override {
    return SystemFileAccess().CopyInto(source, target);
  }
  bool Delete(const fs::path& file) override { return SystemFileAccess().Delete(file); }
  std::unique_ptr<IReplacementFile> CreateReplacement(const fs::path& target, TFileOpenResult& result) override {
    // Counted before a refusal, so a count of 0 proves that the save did not even ask for a
    // replacement file.
    ++Creations;
    if (RefusedCreations > 0) {
      --RefusedCreations;
      // The reason goes back through result, and the null pointer alone says that creation failed.
      result = TFileOpenResult::AccessDenied;
      return nullptr;
    }
    std::unique_ptr<IReplacementFile> real = SystemFileAccess().CreateReplacement(target, result);
    return real ? std::make_unique<TFaultyReplacement>(std::move(real), *this) : nullptr;
  }

  int64_t DiskSpace = -1;  // bytes that still fit; -1 no limit
  int32_t RefusedCreations = 0;
  bool FailCommit = false;
  int32_t Creations = 0;
};

bool TFaultyReplacement::Write(const void* data, int64_t count) {
  // A piece goes through whole or not at all, and a refused one uses up no space. With 100 bytes
  // left, a piece of 60 passes and leaves 40; another of 60 then fails and 40 remain.
  if (FFiles.DiskSpace >= 0 && count > FFiles.DiskSpace) return false;
  if (FFiles.DiskSpace >= 0) FFiles.DiskSpace -= count;
  return FReal->Write(data, count);
}

// When the commit is set to fail, the real one is not called, so the target keeps its old contents
// and the finished replacement is simply dropped.
bool TFaultyReplacement::Commit() { return !FFiles.FailCommit && FReal->Commit(); }

// Answers through a function, so that a test can change the world between a question and the
// retry it answers.
class TCallbackBoxes final : public IMessageBoxes {
public:
  int32_t ShowMessageBox(const std::u16string& text, int32_t, int32_t) override {
    Asked.push_back(WideToUtf8(text));
    // The text is recorded before the answer is sought, so Answer can look at it. A question that
    // no test arranged is a failure, and Cancel lets the save come to an end.
    if (Answer) return Answer(Asked.back());
    ADD_FAILURE() << "unexpected question: " << Asked.back();
    return ModalResult::Cancel;
  }
  // Optional messages take the same path, so they are recorded in Asked and need an Answer as
  // well.
  int32_t ShowOptionalMessage(const std::u16string& text, int32_t kind, int32_t) override {
    return ShowMessageBox(text, kind, MessageButtons::Ok);
  }

  std::function<int32_t(const std::string&)> Answer;
  std::vector<std::string> Asked;
};

// Keeps progress, recent-list and library calls in one Log, so that tests can compare their order
// too. Positions and refreshes are kept apart and do not disturb those comparisons.
class TFakeSaveHost final : public IDocSaveHost {
public:
  bool RunsSilently() override { return Silent; }
  bool QuietSaving() override { return Quiet; }
  // Only the last part of the path is shown, so the expected progress texts do not depend on where
  // the scratch folder is.
  std::u16string ShortenFileName(const fs::path& file) override { return Utf8ToWide(file.filename().string()); }
  void BeginProgress(int64_t maximum, const std::u16string& text) override {
    Log.push_back("begin " + std::to_string(maximum) + " " + WideToUtf8(text));
  }
  void SetProgress(int64_t position) override { Positions.push_back(position); }
  void EndProgress(bool completed) override { Log.push_back(completed ? "end completed" : "end"); }
  void AddRecentDocument(const fs::path& file) override { Log.push_back("recent " + file.filename().string()); }
  void RequestRefresh() override { ++Refreshes; }
  void ClipLibraryChanged() override { Log.push_back("clip library"); }
  fs::path VizariVevaFileName() override { return VizariVeva; }

  bool Silent = false;
  bool Quiet = false;
  fs::path VizariVeva;
  std::vector<std::string> Log;
  std::vector<int64_t> Positions;
  int32_t Refreshes = 0;
};

// A lock a test takes on the document's file as the load would.
class TTestLock final : public IDocFileHandle {
public:
  // The lock lasts as long as the open file, so destroying this object releases it.
  explicit TTestLock(std::unique_ptr<IFile> file) : FFile(std::move(file)) {}

private:
  std::unique_ptr<IFile> FFile;
};

class SaveRoutineTest : public TTextQueryTest {
protected:
  void SetUp() override {
    TTextQueryTest::SetUp();
    SetMessageBoxes(&Boxes);
    // The services hold pointers to fixture members. Tests may assign new values to Files and
    // Host, since the objects stay in place, but TearDown has to clear the pointers.
    DocSaveServices() = {&Files, &Host};
    RegisterPlainTextWriter();
    Folder = Scratch.Path() / "docs";
    fs::create_directories(Folder);
  }
  void TearDown() override {
    // Writers are registered globally, and one test's writer refers to a local vector of that
    // test, so no writer may stay behind.
    for (int32_t format = 0; format <= int32_t(TDocFormat::Text); ++format) SetDocWriter(TDocFormat(format), nullptr);
    DocSaveServices() = {};
    SetMessageBoxes(nullptr);
    TTextQueryTest::TearDown();
  }

  static TDocRange WholeMainStory(const TDoc& doc) {
    const int32_t last = doc.StoryLastPar(Story::Main);
    TDocRange range;
    MakeDocRange(0, 0, last, doc.Par(last).Length(), range);
    return range;
  }

  uint8_t Save(TDoc& doc, int32_t format = int32_t(TDocFormat::Text), uint8_t flags = 0) {
    // Starting from empty options keeps flags, range and output of an earlier save in the same
    // test out of this one.
    Options = {};
    Options.Range = WholeMainStory(doc);
    Options.Format = format;
    Options.Flags = flags;
    return doc.Write(Options);
  }

  // A document of text paragraphs, modified and untitled, that will be saved as file.
  TDoc& Document(const std::string& text, const fs::path& file) {
    TDoc& doc = Build(text);
    doc.SetFileName(file);
    // Both marks are set so that a test can tell a save that clears them from one that leaves the
    // document alone.
    doc.SetModified(true);
    doc.SetState(DocState::NewDocument, true);
    return doc;
  }

  // Paragraphs enough for several buffer flushes, as the document notation gives them and as
  // the plain-text file holds them.
  static std::string LongLine(int i) { return "Line " + std::to_string(i) + " " + std::string(900, char('a' + i % 26)); }
  static std::string LongText() {
    std::string text;
    for (int i = 0; i < 300; ++i) text += LongLine(i) + "\n";
    return text;
  }
  // Line breaks stand between the lines only, so the last line has none. 300 lines of 907 to 909
  // bytes and 299 breaks of 2 make 273188 bytes, well beyond the limits of 70000 and 100000 that
  // tests set.
  static std::string LongFile() {
    std::string text;
    for (int i = 0; i < 300; ++i) text += (i ? "\r\n" : "") + LongLine(i);
    return text;
  }

  std::vector<std::string> FolderEntries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Folder)) names.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
  }

  TCallbackBoxes Boxes;
  TFaultyFiles Files;
  TFakeSaveHost Host;
  TDocSavingOptions Options;
  fs::path Folder;
};

TEST_F(SaveRoutineTest, SaveReplacesTheFileAndMakesTheDocumentSaved) {
  const fs::path file = Folder / "notes.txt";
  // The old text is longer than the new one, so a save that wrote over the file in place would
  // leave its tail behind.
  WriteText(file, "old contents that are longer than the new ones");
  TDoc& doc = Document("Hello\nWorld\n", file);
  // The document starts with a format other than the one it is saved in, so the check below shows
  // that the save sets it.
  doc.SetFormat(TDocFormat::Rtf);
  doc.SetState(LoadState::RestoredFromSafeCopy, true);
  const double before = doc.Props().Modified;

  EXPECT_EQ(Save(doc), 0);
  EXPECT_EQ(ReadText(file), "Hello\r\nWorld");
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"notes.txt"}) << "no temporary file is left";
  EXPECT_FALSE(doc.Modified());
  EXPECT_FALSE(doc.HasState(DocState::NewDocument));
  EXPECT_FALSE(doc.HasState(LoadState::RestoredFromSafeCopy));
  EXPECT_TRUE(doc.HasState(SaveState::FieldsNeedUpdate));
  EXPECT_EQ(doc.Format(), TDocFormat::Text);
  EXPECT_EQ(doc.FileName(), file);
  // The save point takes the current undo position, the one at which document and file agree.
  EXPECT_EQ(doc.SavePoints().File, doc.UndoIndex());
  EXPECT_NE(doc.Props().Modified, before) << "the revision time becomes now";
  EXPECT_EQ(WideToUtf8(doc.Props().LastAuthor), tessarin::Options().General.UsrName);
  // The 2 is the number of paragraphs. The recent list is told before the progress ends.
  EXPECT_EQ(Host.Log, (std::vector<std::string>{"begin 2 Saving document \"notes.txt\" ...", "recent notes.txt",
                                               "end completed"}));
  EXPECT_GE(Host.Refreshes, 1);
}

// The faults a save meets on its way, for a file that exists and for one that does not yet.
struct TFault {
  const char* name;
  // Sets up both the fault and the answer to the question it leads to.
  std::function<void(TFaultyFiles&, TCallbackBoxes&)> arrange;
  // The start of the last question asked; the rest of that text is not compared.
  const char* message;
};

const TFault Faults[] = {
    {"disk full, cancelled",
     [](TFaultyFiles& files, TCallbackBoxes& boxes) {
       // Room for part of the 273188 bytes, so the save fails after some of the text has already
       // been written.
       files.DiskSpace = 100000;
       boxes.Answer = [](const std::string&) { return ModalResult::Cancel; };
     },
     "Error writing file"},
    {"disk full, retried, then cancelled",
     [](TFaultyFiles& files, TCallbackBoxes& boxes) {
       files.DiskSpace = 100000;
       // The counter lives inside the lambda: questions one and two get Retry and the third gets
       // Cancel. Each arrange call assigns a new lambda, so the count starts at 0 again for the
       // next file.
       boxes.Answer = [n = 0](const std::string&) mutable { return ++n < 3 ? ModalResult::Retry : ModalResult::Cancel; };
     },
     "Error writing file"},
    {"final move fails",
     [](TFaultyFiles& files, TCallbackBoxes& boxes) {
       // All bytes are written and only the last step fails, which shows that the old file stays
       // in place right up to the move.
       files.FailCommit = true;
       boxes.Answer = [](const std::string&) { return ModalResult::Ok; };
     },
     "Error writing file"},
    {"file cannot be created, cancelled",
     [](TFaultyFiles& files, TCallbackBoxes& boxes) {
       // The refusal comes before there is a replacement, so nothing at all is written.
       files.RefusedCreations = 5;
       boxes.Answer = [](const std::string&) { return ModalResult::Cancel; };
     },
     "Cannot create file"},
};

TEST_F(SaveRoutineTest, AFailedSaveLeavesTheOldFileAndTheDocumentAsTheyWere) {
  for (const TFault& fault : Faults) {
    for (const bool exists : {true, false}) {
      SCOPED_TRACE(std::string(fault.name) + (exists ? ", existing file" : ", new file"));
      const fs::path file = Folder / "report.txt";
      fs::remove(file);
      const std::string old = "The saved version.\r\nIt must survive.";
      if (exists) WriteText(file, old);
      TDoc& doc = Document(LongText(), file);
      doc.SetFormat(TDocFormat::Rtf);
      const TDocProps props = doc.Props();
      // Counters and switches of the previous case have to go before arrange sets the next fault.
      // Assigning keeps the object's address, so the installed service still points to it.
      Files = {};
      Boxes.Asked.clear();
      Host.Log.clear();
      fault.arrange(Files, Boxes);

      EXPECT_EQ(Save(doc), 2);
      if (exists) {
        EXPECT_EQ(ReadText(file), old);
      }
      EXPECT_EQ(FolderEntries(), exists ? std::vector<std::string>{"report.txt"} : std::vector<std::string>{})
          << "a new file is never left behind, and neither is the temporary one";
      ASSERT_FALSE(Boxes.Asked.empty());
      // rfind with position 0 matches only at the start of the text, so this compares a prefix.
      EXPECT_EQ(Boxes.Asked.back().rfind(fault.message, 0), 0u) << Boxes.Asked.back();
      EXPECT_TRUE(doc.Modified());
      EXPECT_TRUE(doc.HasState(DocState::NewDocument));
      EXPECT_EQ(doc.Format(), TDocFormat::Rtf);
      EXPECT_EQ(doc.FileName(), file);
      EXPECT_TRUE(doc.Props() == props) << "revision time and last author are taken back";
      // The progress may be ended after a failure, but not as completed.
      EXPECT_EQ(std::count(Host.Log.begin(), Host.Log.end(), "end completed"), 0);
    }
  }
}

TEST_F(SaveRoutineTest, RetryAfterTheDiskHadRoomAgainWritesEveryByteOnce) {
  const fs::path file = Folder / "long.txt";
  WriteText(file, "old");
  TDoc& doc = Document(LongText(), file);
  Files.DiskSpace = 70000;
  // The limit is lifted before Retry is returned, so the refused piece passes on its second
  // attempt and one question is enough.
  Boxes.Answer = [this](const std::string&) {
    Files.DiskSpace = -1;
    return ModalResult::Retry;
  };
  EXPECT_EQ(Save(doc), 0);
  ASSERT_EQ(Boxes.Asked.size(), 1u);
  // Comparing inside EXPECT_TRUE keeps a failure from printing both texts of more than 270000
  // bytes.
  EXPECT_TRUE(ReadText(file) == LongFile());
  EXPECT_FALSE(doc.Modified());
}

// The real file layer against a file-size limit, which fails a write part of the way through
// as a full disk does.
TEST_F(SaveRoutineTest, TheSystemLayerCutsOffAPartialWriteAndKeepsTheOldFile) {
  // Without a file service the save uses the system's own layer, so TFaultyFiles takes no part in
  // this test.
  DocSaveServices().Files = nullptr;
  const fs::path file = Folder / "limited.txt";
  const std::string old(1000, 'o');
  WriteText(file, old);
  TDoc& doc = Document(LongText(), file);

  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Going over the limit raises SIGXFSZ, which ends the process by default. With the signal
  // ignored the write call reports an error instead, and the save can deal with it.
  const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limited = saved;
  // Only the soft limit is lowered. The hard limit stays as it was, which allows the process to
  // raise the soft one again.
  limited.rlim_cur = 100000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  Boxes.Answer = [](const std::string&) { return ModalResult::Cancel; };
  // The limit holds for the whole process, including test output that goes to a file, so results
  // are kept in variables and checked only after the old limit is back.
  const uint8_t cancelled = Save(doc);
  const std::string afterCancel = ReadText(file);
  const std::vector<std::string> entriesAfterCancel = FolderEntries();
  // Question one is answered with Retry under the same limit, which leads to question two; there
  // the limit is lifted before the next retry, so the count ends at 2.
  int32_t asked = 0;
  Boxes.Answer = [&](const std::string&) {
    // The first retry meets the same limit; the bytes written before it must not stay.
    if (++asked == 2) ::setrlimit(RLIMIT_FSIZE, &saved);
    return ModalResult::Retry;
  };
  const uint8_t retried = Save(doc);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, oldHandler);

  EXPECT_EQ(cancelled, 2);
  EXPECT_TRUE(afterCancel == old);
  EXPECT_EQ(entriesAfterCancel, std::vector<std::string>{"limited.txt"});
  EXPECT_EQ(retried, 0);
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(ReadText(file) == LongFile()) << "the part written before the failure was not repeated";
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"limited.txt"});
}

TEST_F(SaveRoutineTest, SystemLayerKeepsPermissionsAndWritesThroughALink) {
  DocSaveServices().Files = nullptr;
  const fs::path file = Folder / "real.txt";
  const fs::path link = Folder / "link.txt";
  WriteText(file, "old");
  // A replacement is a new file with permissions of its own, so the old mode has to be carried
  // over to it.
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  // The document is saved under the link's name. Moving the new file onto that name would replace
  // the link and leave real.txt with its old text.
  fs::create_symlink(file, link);
  TDoc& doc = Document("New text\n", link);

  EXPECT_EQ(Save(doc), 0);
  EXPECT_TRUE(fs::is_symlink(link)) << "the link stays a link";
  EXPECT_EQ(ReadText(file), "New text");
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  // The mask drops the file type bits of st_mode and keeps the permission bits.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"link.txt", "real.txt"}));
}

TEST_F(SaveRoutineTest, TheLockOnTheDocumentsFileMovesToTheNewFile) {
  const fs::path file = Folder / "locked.txt";
  WriteText(file, "old");
  TDoc& doc = Document("Locked text\n", file);
  TFileOpenResult result = TFileOpenResult::Failed;
  // The open file inside the lock is what makes a second ReadWrite open fail with a sharing
  // violation.
  doc.SetFileLock(std::make_unique<TTestLock>(SystemFileAccess().Open(file, TFileAccessMode::ReadWrite, result)));

  // A failed save keeps the old file and the lock on it.
  Files.DiskSpace = 0;
  Boxes.Answer = [](const std::string&) { return ModalResult::Cancel; };
  EXPECT_EQ(Save(doc), 2);
  EXPECT_TRUE(doc.HasFileLock());
  EXPECT_FALSE(SystemFileAccess().Open(file, TFileAccessMode::ReadWrite, result));
  EXPECT_EQ(result, TFileOpenResult::SharingViolation);

  Files.DiskSpace = -1;
  // A successful save puts another file under the name, so a lock kept on the old one would
  // protect nothing. The lock has to be taken anew on the file that is there now.
  EXPECT_EQ(Save(doc), 0);
  EXPECT_TRUE(doc.HasFileLock());
  EXPECT_FALSE(SystemFileAccess().Open(file, TFileAccessMode::ReadWrite, result))
      << "the file now under the name is held, not the old one that was replaced";
  EXPECT_EQ(result, TFileOpenResult::SharingViolation);
  // The lock keeps out readers as well as writers.
  EXPECT_TRUE(SystemFileAccess().Open(file, TFileAccessMode::Read, result) == nullptr);

  doc.CloseFileHandle();
  EXPECT_TRUE(SystemFileAccess().Open(file, TFileAccessMode::ReadWrite, result));
}

TEST_F(SaveRoutineTest, ADocumentWithoutALockIsNotGivenOne) {
  const fs::path file = Folder / "free.txt";
  TDoc& doc = Document("Text\n", file);
  EXPECT_EQ(Save(doc), 0);
  EXPECT_FALSE(doc.HasFileLock());
}

TEST_F(SaveRoutineTest, ACopyLeavesTheDocumentsStateAlone) {
  const fs::path file = Folder / "copy.txt";
  TDoc& doc = Document("Copied\n", file);
  // A recognisable revision time: a normal save would set it to now, a copy has to leave it as it
  // is.
  doc.Props().Modified = 1234.5;
  EXPECT_EQ(Save(doc, int32_t(TDocFormat::Text), SaveFlag::Copy), 0);
  EXPECT_EQ(ReadText(file), "Copied");
  EXPECT_TRUE(doc.Modified());
  EXPECT_TRUE(doc.HasState(DocState::NewDocument));
  EXPECT_EQ(doc.Props().Modified, 1234.5);
  EXPECT_EQ(std::count(Host.Log.begin(), Host.Log.end(), "recent copy.txt"), 0);
}

TEST_F(SaveRoutineTest, WritesARangeIntoMemoryWithoutFilesOrStateChanges) {
  TDoc& doc = Document("One\nTwo\nThree\n", Folder / "memory.txt");
  Options = {};
  Options.ToMemory = 1;
  Options.Format = int32_t(TDocFormat::Text);
  // From the start of "Two" to offset 2 of "Three", which gives "Two", a line break and "Th".
  MakeDocRange(1, 0, 2, 2, Options.Range);
  // The character put in beforehand shows that the save appends to the output and does not clear
  // it.
  Options.Output.AppendString(">");
  EXPECT_EQ(doc.Write(Options), 0);
  EXPECT_EQ(Options.Output.View(), ">Two\r\nTh");
  EXPECT_EQ(Files.Creations, 0);
  EXPECT_TRUE(FolderEntries().empty());
  EXPECT_TRUE(doc.Modified());
  EXPECT_TRUE(Host.Log.empty()) << "memory output shows no progress";
}

TEST_F(SaveRoutineTest, WritesARangeToTheFile) {
  const fs::path file = Folder / "range.txt";
  TDoc& doc = Document("One\nTwo\nThree\n", file);
  Options = {};
  Options.Format = int32_t(TDocFormat::Text);
  // Offset 1 skips the T of "Two". Offset 6 takes in the paragraph mark after "Three", yet no line
  // break is written after the last paragraph.
  MakeDocRange(1, 1, 2, 6, Options.Range);
  EXPECT_EQ(doc.Write(Options), 0);
  EXPECT_EQ(ReadText(file), "wo\r\nThree");
}

TEST_F(SaveRoutineTest, ProgressFollowsTheParagraphsUnlessSilentOrQuiet) {
  const fs::path file = Folder / "progress.txt";
  TDoc& doc = Document("A\nB\nC\nD\n", file);
  EXPECT_EQ(Save(doc), 0);
  EXPECT_EQ(Host.Log.front(), "begin 4 Saving document \"progress.txt\" ...");
  // The position is reported as the index of each paragraph, so it ends at 3, one below the
  // maximum of 4.
  EXPECT_EQ(Host.Positions, (std::vector<int64_t>{0, 1, 2, 3}));

  for (const bool silent : {true, false}) {
    // Exactly one of the two switches is on in each pass, so each has to suppress the progress by
    // itself.
    Host = {};
    Host.Silent = silent;
    Host.Quiet = !silent;
    EXPECT_EQ(Save(doc), 0);
    EXPECT_TRUE(Host.Positions.empty());
    EXPECT_EQ(std::count_if(Host.Log.begin(), Host.Log.end(), [](const std::string& s) { return s.starts_with("begin"); }),
              0);
  }
}

TEST_F(SaveRoutineTest, BackupsAndSafeCopiesNameTheDocumentInTheirProgress) {
  const struct {
    uint8_t state;
    const char* text;
  } cases[] = {
      {SaveState::WritingBackupCopy, "begin 1 Creating backup for \"Letter.rtf\" ..."},
      {SaveState::WritingSafeCopy, "begin 1 Creating a Safe Copy for \"Letter.rtf\" ..."},
  };
  for (const auto& c : cases) {
    // The file has a temporary name, while the progress has to show the name from DisplayName, cut
    // to its last part by the host.
    TDoc& doc = Document("Text\n", Folder / "~Tes12.tsq");
    doc.SetState(c.state, true);
    Host = {};
    Options = {};
    Options.Range = WholeMainStory(doc);
    Options.Format = int32_t(TDocFormat::Text);
    Options.Flags = SaveFlag::Copy;
    Options.DisplayName = "/home/user/Letter.rtf";
    EXPECT_EQ(doc.Write(Options), 0);
    ASSERT_FALSE(Host.Log.empty());
    EXPECT_EQ(Host.Log.front(), c.text);
    EXPECT_TRUE(doc.Modified());
  }
}

TEST_F(SaveRoutineTest, FormatsWithoutAWriterAreRefusedBeforeTheFileIsTouched) {
  // With an Rtf writer registered, the refusal in the third case can come only from the Html flag.
  SetDocWriter(TDocFormat::Rtf, [](TDocWriteContext&) -> uint8_t { return 0; });
  const struct {
    int32_t format;
    uint8_t flags;
    const char* name;
  } cases[] = {
      {int32_t(TDocFormat::Doc), 0, "MS Word DOC"},
      {int32_t(TDocFormat::Docx), 0, "MS Word DOCX"},
      {int32_t(TDocFormat::Rtf), SaveFlag::Html, "HTML"},
  };
  const fs::path file = Folder / "kept.cod";
  WriteText(file, "old");
  for (const auto& c : cases) {
    TDoc& doc = Document("Secret\n", file);
    Boxes.Asked.clear();
    Boxes.Answer = [](const std::string&) { return ModalResult::Ok; };
    EXPECT_EQ(Save(doc, c.format, c.flags), 2) << c.name;
    ASSERT_EQ(Boxes.Asked.size(), 1u);
    EXPECT_NE(Boxes.Asked[0].find(c.name), std::string::npos) << Boxes.Asked[0];
    EXPECT_EQ(ReadText(file), "old");
    EXPECT_TRUE(doc.Modified());
  }
  // Holds over all cases together: the refusal comes before a replacement is created.
  EXPECT_EQ(Files.Creations, 0);
}

TEST_F(SaveRoutineTest, RichTextFormatsRunTheRegisteredWriterWithThePrePass) {
  std::vector<int32_t> formats;
  // The writer does not flush its output. It records the requested format, and a colour table that
  // is not empty shows that the pre-pass has run.
  SetDocWriter(TDocFormat::Rtf, [&formats](TDocWriteContext& context) -> uint8_t {
    formats.push_back(context.Options.Format);
    EXPECT_FALSE(context.Colors.empty());
    const std::string text = "{\\rtf1}";
    context.Output.WriteBytes(reinterpret_cast<const uint8_t*>(text.data()), int32_t(text.size()));
    return 0;
  });
  const fs::path file = Folder / "rich.rtf";
  // Odt and Write have no writer of their own here and go to the one for Rtf, which can still tell
  // them apart by Options.Format: 0, 3 and 5.
  for (const TDocFormat format : {TDocFormat::Rtf, TDocFormat::Odt, TDocFormat::Write}) {
    TDoc& doc = Document("Rich\n", file);
    EXPECT_EQ(Save(doc, int32_t(format)), 0);
    EXPECT_EQ(ReadText(file), "{\\rtf1}") << "the routine flushes what the writer left in the buffer";
  }
  EXPECT_EQ(formats, (std::vector<int32_t>{0, 3, 5}));
}

TEST_F(SaveRoutineTest, DocumentsForASelectionOnlyGoToTheRecentList) {
  const fs::path file = Folder / "selection.txt";
  TDoc& doc = Document("Part\n", file);
  doc.SetState(SaveState::BuiltForSelectionSave, true);
  EXPECT_EQ(Save(doc), 0);
  EXPECT_EQ(Host.Log, (std::vector<std::string>{"begin 1 Saving document \"selection.txt\" ...", "recent selection.txt",
                                               "end completed"}));
  // The file has been written and listed, but the document counts as neither saved nor named.
  EXPECT_TRUE(doc.Modified());
  EXPECT_TRUE(doc.HasState(DocState::NewDocument));
}

TEST_F(SaveRoutineTest, FilesInTheClipLibraryAreNotRecentAndTellTheLibrary) {
  const fs::path library = Folder / "Clip Library";
  fs::create_directories(library);
  // The qualified name is needed because the fixture has a member called Options that would hide
  // the function.
  tessarin::Options().ClipLib.ClipLibraryFolder = library;
  // The file's place inside the library folder is what makes the save treat it as a clip.
  TDoc& doc = Document("Clip\n", library / "Clip.txt");
  EXPECT_EQ(Save(doc), 0);
  EXPECT_FALSE(doc.Modified());
  EXPECT_TRUE(doc.HasState(DocState::NewDocument)) << "a clip stays untitled";
  EXPECT_EQ(std::count(Host.Log.begin(), Host.Log.end(), "recent Clip.txt"), 0);
  EXPECT_EQ(std::count(Host.Log.begin(), Host.Log.end(), "clip library"), 1);
}

TEST_F(SaveRoutineTest, TheVizariVevaIsSavedOnlyWhenWrittenToItsOwnFile) {
  Host.VizariVeva = Folder / "Vizari Veva.rtf";
  // Both cases save with SaveFlag::Copy, which normally leaves the document modified and the
  // recent list alone. Written to its own file, this document still counts as saved and is not
  // listed; written elsewhere, it stays modified and the file is listed.
  const struct {
    fs::path file;
    bool recent;
    bool modified;
  } cases[] = {
      {Folder / "Vizari Veva.rtf", false, false},
      {Folder / "Elsewhere.txt", true, true},
  };
  for (const auto& c : cases) {
    TDoc& doc = Document("Notes\n", c.file);
    doc.SetState(LoadState::VizariVeva, true);
    Host.Log.clear();
    EXPECT_EQ(Save(doc, int32_t(TDocFormat::Text), SaveFlag::Copy), 0);
    EXPECT_EQ(std::count(Host.Log.begin(), Host.Log.end(), "recent " + c.file.filename().string()), c.recent ? 1 : 0);
    EXPECT_EQ(doc.Modified(), c.modified) << c.file;
    EXPECT_TRUE(doc.HasState(DocState::NewDocument)) << "the Vizari Veva keeps its own name";
  }
}

}  // namespace
}  // namespace tessarin::test
