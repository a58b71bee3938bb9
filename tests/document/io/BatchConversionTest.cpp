// Converting a folder of documents: the plan of targets (subfolders kept, collisions and files
// already there found before anything is written) and the run.
#include "document/io/BatchConversion.h"

#include <gtest/gtest.h>

#include <set>

#include "crypt/CryptTestSupport.h"
#include "foundation/TempFiles.h"

namespace tessarin::test {
namespace {

namespace fs = std::filesystem;

// Source and Dest lie side by side in the scratch folder, so a recursive collection from Source
// can't pick up converted files. SetUp makes neither folder on disk: Rtf makes Source when it
// writes, and Dest is left to the run unless a test creates it.
class BatchConversionTest : public TCryptTest {
protected:
  // Wraps the text in a one-paragraph RTF file and makes the parent folders first, so a nested
  // relative path works. The text goes in unescaped, so a brace or backslash in it would be read
  // as RTF.
  fs::path Rtf(const fs::path& relative, const std::string& text) {
    const fs::path file = Source / relative;
    fs::create_directories(file.parent_path());
    WriteText(file, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\f0 " + text + "\\par}");
    return file;
  }
  // The existence check runs against the real disk while the plan is made. What a test writes or
  // deletes after this call doesn't change the items it already holds.
  std::vector<TBatchItem> Plan(const std::vector<fs::path>& sources, const std::string& extension) {
    return PlanBatchConversion(sources, Source, Dest, extension, [](const fs::path& f) { return fs::exists(f); });
  }
  // The scratch folder is only known once the base has set up, so the folders are named here
  // rather than in member initialisers (which ran before it and wrote into the working folder).
  void SetUp() override {
    TCryptTest::SetUp();
    Source = Folder / "in";
    Dest = Folder / "out";
  }
  fs::path Source;
  fs::path Dest;
};

TEST_F(BatchConversionTest, SubfoldersAreKeptAndOnlyTheChosenTypesAreCollected) {
  Rtf("a.rtf", "A");
  Rtf("sub/deeper/b.rtf", "B");
  WriteText(Source / "notes.txt", "plain");
  // The extension is matched whatever its case. "C.RTF" comes before "a.rtf" in the expected list
  // because capitals sort before small letters.
  WriteText(Source / "C.RTF", "{\\rtf1 C\\par}");
  EXPECT_EQ(CollectSourceFiles(Source, {"rtf"}, false), (std::vector<fs::path>{Source / "C.RTF", Source / "a.rtf"}));
  // The last argument turns on the descent into subfolders: C.RTF, a.rtf and notes.txt at the top
  // plus sub/deeper/b.rtf make 4.
  const std::vector<fs::path> all = CollectSourceFiles(Source, {"rtf", "txt"}, true);
  EXPECT_EQ(all.size(), 4u);
  const std::vector<TBatchItem> items = Plan(CollectSourceFiles(Source, {"rtf"}, true), "rtf");
  std::set<fs::path> targets;
  for (const TBatchItem& item : items) targets.insert(item.Target);
  // A target takes the extension as it was asked for, so C.RTF becomes C.rtf, and it keeps the
  // path below Source. Collecting into a set leaves the order of the items out of the check.
  EXPECT_EQ(targets, (std::set<fs::path>{Dest / "C.rtf", Dest / "a.rtf", Dest / "sub/deeper/b.rtf"}));

  // Empty hooks will do here, since RTF targets need no password and progress is optional. Nothing
  // in this test creates Dest, so the run has to make it and sub/deeper itself.
  const TBatchReport report = RunBatchConversion(items, int32_t(TDocFormat::Rtf), false, {});
  EXPECT_EQ(report.Converted, 3);
  EXPECT_FALSE(report.Stopped);
  std::unique_ptr<TDoc> back = Load(Dest / "sub/deeper/b.rtf");
  ASSERT_TRUE(back);
  EXPECT_EQ(Text(*back), "B|");
}

TEST_F(BatchConversionTest, TwoSourcesOfOneNameAndFilesAlreadyThereAreKnownBeforeWriting) {
  const fs::path a = Rtf("a.rtf", "A");
  WriteText(Source / "a.doc", "not really a doc");
  fs::create_directories(Dest);
  WriteText(Dest / "a (2).rtf", "kept");
  // a.doc comes first and claims a.rtf, so the real a.rtf gets the number 2. Numbers are given
  // against other targets of the plan, not against the disk: "a (2).rtf" is already there, yet the
  // plan keeps that name and sets TargetExists instead of moving on to 3.
  const std::vector<TBatchItem> items = Plan({Source / "a.doc", a}, "rtf");
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].Target, Dest / "a.rtf");
  EXPECT_EQ(items[1].Target, Dest / "a (2).rtf");
  EXPECT_TRUE(items[1].Renamed);
  EXPECT_TRUE(items[1].TargetExists);

  // Not replaced: the existing file stays and the source is reported; a source deleted since the
  // plan is skipped without a word.
  fs::remove(Source / "a.doc");
  const TBatchReport report = RunBatchConversion(items, int32_t(TDocFormat::Rtf), false, {});
  EXPECT_EQ(report.Converted, 0);
  // Both sources land in Skipped, in plan order, though for different reasons: a.doc is gone and
  // the target of a.rtf exists.
  EXPECT_EQ(report.Skipped, (std::vector<fs::path>{Source / "a.doc", a}));
  EXPECT_EQ(ReadText(Dest / "a (2).rtf"), "kept");
  // The same items run again with replacing allowed. a.doc is still missing, so a.rtf alone is
  // converted and the count is 1.
  EXPECT_EQ(RunBatchConversion(items, int32_t(TDocFormat::Rtf), true, {}).Converted, 1);
  EXPECT_NE(ReadText(Dest / "a (2).rtf"), "kept");

  // The same folder and format: each file is its own target, which exists.
  const std::vector<TBatchItem> same = PlanBatchConversion({a}, Source, Source, "rtf", [](const fs::path& f) { return fs::exists(f); });
  EXPECT_EQ(same[0].Target, a);
  EXPECT_TRUE(same[0].TargetExists);
}

TEST_F(BatchConversionTest, EncryptedTargetsAskThePasswordOnceAndCancelStopsBeforeWriting) {
  Rtf("one.rtf", "One");
  Rtf("two.rtf", "Two");
  const std::vector<TBatchItem> items = Plan(CollectSourceFiles(Source, {"rtf"}, false), "cod");
  int asked = 0;
  TBatchHooks hooks;
  // A null password stands for a cancelled prompt. The run must then stop with no target file left
  // behind.
  hooks.AskPassword = [&]() -> std::shared_ptr<const TDocPassword> {
    ++asked;
    return nullptr;
  };
  TBatchReport report = RunBatchConversion(items, int32_t(TDocFormat::Encrypted), false, hooks);
  EXPECT_TRUE(report.Stopped);
  EXPECT_FALSE(fs::exists(Dest / "one.cod"));
  // Reset so that the count below covers the second run alone, where one answer has to serve both
  // files.
  asked = 0;
  hooks.AskPassword = [&] {
    ++asked;
    return Key("long enough password");
  };
  std::vector<std::u16string> progress;
  hooks.Progress = [&](const std::u16string& text) { progress.push_back(text); };
  report = RunBatchConversion(items, int32_t(TDocFormat::Encrypted), false, hooks);
  EXPECT_EQ(report.Converted, 2);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(progress.front(), u"Converting document 1 of 2 (one.rtf) ...");
  // Loading the encrypted result asks for a password too. This queues the answer, which must match
  // the one given to Key above.
  Prompt.Answers = {"long enough password"};
  std::unique_ptr<TDoc> back = Load(Dest / "two.cod");
  ASSERT_TRUE(back);
  EXPECT_EQ(Text(*back), "Two|");
}

// Names beyond ASCII reach the status bar and the summary as they are, and a run that stops says
// where.
TEST_F(BatchConversionTest, NamesKeepTheirLettersAndAStoppedRunIsReported) {
  // The names are spelled as UTF-8 bytes. A hex escape runs on through following hex digits, which
  // is no trouble here because "t" and "." aren't any.
  Rtf("\xC3\xA9t\xC3\xA9.rtf", "Summer");
  Rtf("\xE6\x97\xA5\xE8\xA8\x98.rtf", "Diary");
  const std::vector<TBatchItem> items = Plan(CollectSourceFiles(Source, {"rtf"}, false), "cod");
  std::vector<std::u16string> progress;
  TBatchHooks hooks;
  hooks.Progress = [&](const std::u16string& text) { progress.push_back(text); };
  // With no password the run stops while the first file is in hand, so exactly one progress text
  // is expected.
  hooks.AskPassword = [] { return std::shared_ptr<const TDocPassword>(); };
  const TBatchReport report = RunBatchConversion(items, int32_t(TDocFormat::Encrypted), false, hooks);
  ASSERT_TRUE(report.Stopped);
  ASSERT_EQ(progress.size(), 1u);
  // Which of the two names is collected first is taken from the plan rather than assumed, so the
  // check doesn't hang on the sort order.
  const std::u16string first = items[0].Source.filename() == "\xC3\xA9t\xC3\xA9.rtf" ? u"\u00E9t\u00E9.rtf" : u"\u65E5\u8A18.rtf";
  EXPECT_EQ(progress[0], u"Converting document 1 of 2 (" + first + u") ...");
  EXPECT_EQ(report.StoppedAt, items[0].Source);

  // Each report lists the converted count, the skipped files, the stopped flag and where it
  // stopped. The number of renamed files is passed separately, because it comes from the plan and
  // not from the run. Lines of the summary end in \r, an empty line parts its sections, and a run
  // with nothing to tell gives an empty text.
  const struct {
    const char* Name;
    TBatchReport Report;
    int32_t Renamed;
    std::u16string Summary;
  } cases[] = {
      {"nothing to tell", {2, {}, false, {}}, 0, u""},
      {"stopped", {1, {}, true, "/in/\xC3\xA9t\xC3\xA9.rtf"}, 0,
       u"The conversion stopped at \"/in/\u00E9t\u00E9.rtf\": 1 document(s) were converted before it."},
      {"skipped and renamed", {1, {"/in/\xE6\x97\xA5.rtf"}, false, {}}, 2,
       u"1 document(s) were not converted:\r/in/\u65E5.rtf\r\r2 converted document(s) got a number in their names, "
       u"because another document of the same name was converted to the same folder."},
  };
  for (const auto& c : cases) EXPECT_EQ(BatchConversionSummary(c.Report, c.Renamed), c.Summary) << c.Name;
  TBatchReport many;
  // Twelve skipped names, f0 to f11: the list must break off after f9.
  for (int i = 0; i < 12; ++i) many.Skipped.push_back("f" + std::to_string(i));
  const std::u16string listed = BatchConversionSummary(many, 0);
  EXPECT_TRUE(listed.ends_with(u"\rf9\r...")) << "ten names, then an ellipsis";
}

}  // namespace
}  // namespace tessarin::test
