// Archives made of files on disk: the members read back under their names, duplicates numbered,
// each with its file's own time, and a failed archive leaves nothing behind.
#include "document/formats/zip/TZipFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "document/formats/zip/TUnpackedZip.h"
#include "document/io/IMessageBoxes.h"
#include "support/TestPaths.h"

namespace tessarin::test {
namespace {

namespace fs = std::filesystem;

// Stands in for the message boxes so that a failing archive can be checked without a user. It
// answers at once and keeps the text, narrowed from UTF-16 one unit at a time, which holds for the
// ASCII texts compared here. An optional message is answered No and leaves no trace in Shown.
class TRecordingBoxes final : public IMessageBoxes {
public:
  int32_t ShowMessageBox(const std::u16string& text, int32_t, int32_t) override {
    Shown.push_back(std::string(text.begin(), text.end()));
    return ModalResult::Ok;
  }
  int32_t ShowOptionalMessage(const std::u16string&, int32_t, int32_t) override { return ModalResult::No; }
  std::vector<std::string> Shown;
};

// Writes begin and end into one log line per file but keeps just the latest position, so the log
// does not depend on how many steps the archive reports. Last is not reset by BeginProgress: a
// file that reported no step would end at the previous file's figure and fail the comparison.
class TRecordingProgress final : public IZipProgress {
public:
  void BeginProgress(int64_t maximum, const std::u16string& text) override {
    Log << "begin " << maximum << " " << std::string(text.begin(), text.end()) << ";";
  }
  void SetProgress(int64_t position) override { Last = position; }
  void EndProgress(bool completed) override { Log << "end " << completed << " at " << Last << ";"; }
  std::ostringstream Log;
  int64_t Last = 0;
};

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Reads two bytes, low byte first, as ZIP stores its numbers. The casts to uint8_t matter where
// char is signed: a byte of 0x80 or more would otherwise widen to a negative value and set the
// high bits. Bytes 5A 4B give 0x4B5A.
uint16_t WordAt(const std::string& bytes, size_t at) {
  return uint16_t(uint8_t(bytes[at]) | (uint8_t(bytes[at + 1]) << 8));
}

// Gives a test its own folder and puts the recording boxes in place of the real ones. The
// destructor's body takes the pointer back before the member Boxes is destroyed, so the global is
// not left pointing at a dead object.
class TZipFileTest : public ::testing::Test {
protected:
  TZipFileTest() {
    SetMessageBoxes(&Boxes);
    Folder = ProcessTempPath("zip-file-test");
    fs::create_directories(Folder);
  }
  ~TZipFileTest() override {
    SetMessageBoxes(nullptr);
    // With an error code, remove_all reports a failure instead of throwing; an exception leaving a
    // destructor would end the whole test program.
    std::error_code ignored;
    fs::remove_all(Folder, ignored);
  }
  fs::path Write(const std::string& name, const std::string& text) {
    const fs::path file = Folder / name;
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete when its path is returned.
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }
  // Files left in the folder besides the given ones: half-written archives.
  std::vector<std::string> Leftovers(std::initializer_list<std::string> known) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(Folder)) {
      const std::string name = entry.path().filename().string();
      if (std::find(known.begin(), known.end(), name) == known.end()) found.push_back(name);
    }
    return found;
  }

  TRecordingBoxes Boxes;
  fs::path Folder;
};

// The number goes before the last dot of the last path part. A dot that starts the name, as in
// ".profile", or one in a folder, as in "docs.old/notes", does not count as an extension, so there
// the number goes at the end.
TEST(TZipFileNames, DuplicatesAreNumberedBeforeTheExtension) {
  const struct {
    const char* Name;
    int32_t Number;
    const char* Expected;
  } cases[] = {{"a.txt", 2, "a (2).txt"},           {"a.txt", 3, "a (3).txt"},
               {"report.final.docx", 2, "report.final (2).docx"}, {"README", 2, "README (2)"},
               {".profile", 2, ".profile (2)"},     {"docs/a.rtf", 2, "docs/a (2).rtf"},
               {"docs.old/notes", 4, "docs.old/notes (4)"}};
  for (const auto& c : cases) EXPECT_EQ(NumberedZipName(c.Name, c.Number), c.Expected) << c.Name;
}

TEST_F(TZipFileTest, FilesReadBackUnderTheirNamesWithDuplicatesNumbered) {
  const std::string big(200000, 'x');
  const fs::path first = Write("a.txt", "first");
  const fs::path second = Write("b.txt", "second");
  const fs::path third = Write("c.rtf", big);
  const fs::path colon = Write("d.txt", "fourth");
  const fs::path zipFile = Folder / "docs.zip";

  TRecordingProgress progress;
  TZipFile zip(&progress);
  ASSERT_TRUE(zip.Open(zipFile));
  ASSERT_TRUE(zip.AddFile(first, "a.txt"));
  ASSERT_TRUE(zip.AddFile(second, "a.txt"));
  // This is the third use of the name once case is ignored, so it becomes "A (3).TXT": the number
  // counts on from the earlier two while the spelling stays as given.
  ASSERT_TRUE(zip.AddFile(third, "A.TXT"));  // readers find names without regard to case
  // The colon and the backslash each become an underscore; left in, they would make the reader
  // drop the member as an unsafe name.
  ASSERT_TRUE(zip.AddFile(colon, "notes: draft\\1.txt"));
  EXPECT_FALSE(fs::exists(zipFile)) << "the archive appears only when it is complete";
  ASSERT_TRUE(zip.Close());
  EXPECT_EQ(zip.Names(), (std::vector<std::string>{"a.txt", "a (2).txt", "A (3).TXT", "notes_ draft_1.txt"}));
  EXPECT_TRUE(Leftovers({"a.txt", "b.txt", "c.rtf", "d.txt", "docs.zip"}).empty());
  // The maximum is the file's size in bytes, 5 for "first" and 6 for "second", and the text shows
  // the name after numbering and cleaning, not the one passed in.
  EXPECT_EQ(progress.Log.str(), "begin 5 Zipping file \"a.txt\" ...;end 1 at 5;"
                                "begin 6 Zipping file \"a (2).txt\" ...;end 1 at 6;"
                                "begin 200000 Zipping file \"A (3).TXT\" ...;end 1 at 200000;"
                                "begin 6 Zipping file \"notes_ draft_1.txt\" ...;end 1 at 6;");

  const TUnpackedZip read(ReadAll(zipFile));
  ASSERT_EQ(read.Entries().size(), 4u);
  const std::pair<const char*, std::string> expected[] = {
      {"a.txt", "first"}, {"a (2).txt", "second"}, {"A (3).TXT", big}, {"notes_ draft_1.txt", "fourth"}};
  for (const auto& [name, text] : expected) {
    const TPackedFile* entry = read.Find(name);
    ASSERT_NE(entry, nullptr) << name;
    EXPECT_TRUE(entry->Deflated) << name;
    EXPECT_EQ(read.Extract(*entry, 1 << 20), text) << name;
  }
  EXPECT_LT(fs::file_size(zipFile), big.size() / 10);
}

TEST_F(TZipFileTest, EachMemberCarriesItsFilesOwnLocalTime) {
  // 14 March 2021, 09:26:52 local time, and a second file a year later.
  std::tm when{};
  // tm_year counts from 1900 and tm_mon from 0, so 121 and 2 mean March 2021. The second is odd on
  // purpose: 53 / 2 is stored as 26, which reads back as 52.
  when.tm_year = 121, when.tm_mon = 2, when.tm_mday = 14, when.tm_hour = 9, when.tm_min = 26, when.tm_sec = 53;
  when.tm_isdst = -1;
  const std::time_t early = std::mktime(&when);
  when.tm_year = 122;
  // The first mktime wrote its own finding into tm_isdst. Setting it to -1 again lets the second
  // date be judged for itself, so a changed daylight rule cannot shift the hour.
  when.tm_isdst = -1;
  const std::time_t later = std::mktime(&when);
  const fs::path a = Write("early.txt", "early");
  const fs::path b = Write("later.txt", "later");
  const utimbuf earlyTimes{early, early};
  const utimbuf laterTimes{later, later};
  ASSERT_EQ(::utime(a.c_str(), &earlyTimes), 0);
  ASSERT_EQ(::utime(b.c_str(), &laterTimes), 0);

  const fs::path zipFile = Folder / "times.zip";
  TZipFile zip;
  ASSERT_TRUE(zip.Open(zipFile));
  ASSERT_TRUE(zip.AddFile(a, "early.txt"));
  ASSERT_TRUE(zip.AddFile(b, "later.txt"));
  ASSERT_TRUE(zip.Close());

  const std::string bytes = ReadAll(zipFile);
  const TUnpackedZip read(bytes);
  // Hours sit from bit 11, minutes from bit 5 and half seconds below: 18432 + 832 + 26 = 19290.
  const uint16_t time = uint16_t((9 << 11) | (26 << 5) | 26);  // two-second steps
  for (const auto& [name, year] : {std::pair{"early.txt", 2021}, std::pair{"later.txt", 2022}}) {
    const TPackedFile* entry = read.Find(name);
    ASSERT_NE(entry, nullptr);
    // Steps back from the data to the member's local header: 30 fixed bytes and the name, 9
    // characters for "early.txt". This holds as long as the header carries no extra field, which
    // would lie between name and data.
    const size_t header = size_t(entry->DataOffset) - 30 - std::string(name).size();
    EXPECT_EQ(WordAt(bytes, header + 10), time) << name;
    EXPECT_EQ(WordAt(bytes, header + 12), uint16_t(((year - 1980) << 9) | (3 << 5) | 14)) << name;
  }
  // The central directory says the same.
  const size_t directory = bytes.find(std::string("PK\x01\x02", 4));
  // A directory record has one more two-byte version field near its start, so time and date lie at
  // 12 and 14 instead of 10 and 12. The first record belongs to the first file added, hence 2021:
  // 41 << 9, plus 96 and 14, is 21102.
  EXPECT_EQ(WordAt(bytes, directory + 12), time);
  EXPECT_EQ(WordAt(bytes, directory + 14), uint16_t(((2021 - 1980) << 9) | (3 << 5) | 14));
}

// The year has seven bits counted from 1980, so it reaches 2107. 2128 would need 148 and is held
// at 127 rather than wrapping round to an early year.
TEST(TZipTimes, MomentsOutsideTheFormsYearsGetItsEnds) {
  EXPECT_EQ(ZipTimeOf(0), TZipTime{});  // 1970
  const TZipTime last = ZipTimeOf(int64_t(5000000000));  // 2128
  EXPECT_EQ(last.Date >> 9, 127);
}

TEST_F(TZipFileTest, AFileThatCannotBeOpenedFailsTheArchiveAndKeepsTheOlderOne) {
  const fs::path zipFile = Write("kept.zip", "an older archive");
  const fs::path good = Write("a.txt", "text");
  TRecordingProgress progress;
  TZipFile zip(&progress);
  ASSERT_TRUE(zip.Open(zipFile));
  ASSERT_TRUE(zip.AddFile(good, "a.txt"));
  EXPECT_FALSE(zip.AddFile(Folder / "missing.txt", "missing.txt"));
  EXPECT_FALSE(zip.AddFile(Folder, "folder"));
  EXPECT_TRUE(zip.Failed());
  EXPECT_FALSE(zip.Close());
  // The missing file and the folder are both refused, and the archive stays failed after the first
  // of them. Two boxes in total means the failing calls do not pile up further messages.
  ASSERT_EQ(Boxes.Shown.size(), 2u);
  EXPECT_EQ(Boxes.Shown[0], "Cannot open file \"" + (Folder / "missing.txt").string() + "\".");
  EXPECT_EQ(ReadAll(zipFile), "an older archive");
  EXPECT_TRUE(Leftovers({"kept.zip", "a.txt"}).empty());
}

TEST_F(TZipFileTest, AnArchiveInAFolderThatCannotBeWrittenIsNotStarted) {
  TZipFile zip;
  EXPECT_FALSE(zip.Open(Folder / "no-such-folder" / "x.zip"));
  // After a failed Open the object can still be called: AddFile and Close return false.
  EXPECT_FALSE(zip.AddFile(Write("a.txt", "text"), "a.txt"));
  EXPECT_FALSE(zip.Close());
}

TEST_F(TZipFileTest, AnAbandonedArchiveLeavesNothingBehind) {
  {
    // The inner block destroys the archive without a Close, so the clean-up has to come from its
    // destructor.
    TZipFile zip;
    ASSERT_TRUE(zip.Open(Folder / "abandoned.zip"));
    ASSERT_TRUE(zip.AddFile(Write("a.txt", "text"), "a.txt"));
  }
  EXPECT_TRUE(Leftovers({"a.txt"}).empty());
}

TEST_F(TZipFileTest, TheArchiveGetsAnOrdinaryFilesPermissions) {
  // The mask belongs to the whole process, so it is put back for later tests. With 022 an ordinary
  // new file gets 0666 less 022, which is 0644; a temporary file's private 0600 would show up
  // here.
  const mode_t mask = ::umask(022);
  TZipFile zip;
  ASSERT_TRUE(zip.Open(Folder / "shared.zip"));
  ASSERT_TRUE(zip.AddFile(Write("a.txt", "text"), "a.txt"));
  ASSERT_TRUE(zip.Close());
  ::umask(mask);
  struct stat info{};
  ASSERT_EQ(::stat((Folder / "shared.zip").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
}

}  // namespace
}  // namespace tessarin::test
