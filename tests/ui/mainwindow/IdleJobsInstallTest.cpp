/*
 * Runs the idle-job hooks and the status bar filling against a real dispatcher with documents
 * opened from RTF files. One test writes a backup and looks for it on disk; the other finishes a
 * word count, sets spelling and safe-copy state by hand, and reads all of it back through a status
 * snapshot.
 */
#include "ui/mainwindow/IdleJobsInstall.h"

#include <gtest/gtest.h>

#include "document/editing/SpellHooks.h"
#include "document/io/Backups.h"
#include "document/io/TDocLoader.h"
#include "document/layout/WordBoundaries.h"
#include "document/model/TDoc.h"
#include "ui/mainwindow/DispatcherFakes.h"
#include "ui/statusbar/StatusBarLayout.h"
#include "ui/statusbar/StatusPanelTexts.h"

namespace tessarin::test {
namespace {

namespace fs = std::filesystem;

class IdleJobsInstallTest : public TDispatcherTest {
protected:
  std::vector<std::string> Backups(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code passed, a folder that cannot be opened gives an empty list instead of an
    // exception. Subfolders are searched too.
    for (const auto& entry : fs::recursive_directory_iterator(folder, ec))
      if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
    return names;
  }
};

TEST_F(IdleJobsInstallTest, ABackupHoldsTheCurrentStateUnderTheDocumentsNameAndRtfForReadOnlyFormats) {
  ASSERT_TRUE(Dispatcher->OpenDocument(RtfFile("Minutes.rtf", "Unsaved work"), DetectDocFormat, 0));
  TDoc& doc = Dispatcher->Doc(0);
  // The document was loaded as RTF and only now takes an ODT name and format, so the backup has to
  // choose a different extension from the document's own.
  doc.SetFileName(Folder / "Minutes.odt");
  doc.SetFormat(TDocFormat::Odt);
  TBackupSettings settings;
  settings.Enabled = true;
  settings.Folder = Folder / "backups";
  fs::create_directories(settings.Folder);
  ASSERT_TRUE(BackUpDocument(doc, settings));
  const std::vector<std::string> names = Backups(settings.Folder);
  ASSERT_EQ(names.size(), 1u);
  EXPECT_TRUE(IsBackupNameOf(names[0], Folder / "Minutes.rtf")) << names[0];
  EXPECT_EQ(doc.FileName(), Folder / "Minutes.odt") << "the document keeps its own name";

  // The hooks answer from the dispatcher.
  const TMainWindowJobHooks hooks = DispatcherJobHooks(*Dispatcher);
  EXPECT_EQ(hooks.OpenDocs(), std::vector<TDoc*>{&doc});
  Dispatcher->SetActiveDoc(&doc);
  EXPECT_EQ(hooks.ActiveDoc(), &doc);
}

TEST_F(IdleJobsInstallTest, TheStatusBarReadsTheBackgroundCountsSpellStateAndSafeCopyIconsOfADocument) {
  // The word counts ask whether a word is an address.
  struct TPlainWords final : IInternetAddresses {
    // Registration lasts as long as this local object, so it is also undone when an ASSERT leaves
    // the test early.
    TPlainWords() { SetInternetAddresses(this); }
    ~TPlainWords() override { SetInternetAddresses(nullptr); }
    bool IsInternetAddress(std::string_view) const override { return false; }
  } words;
  ASSERT_TRUE(Dispatcher->OpenDocument(RtfFile("Notes.rtf", "one two three"), DetectDocFormat, 0));
  TDoc& doc = Dispatcher->Doc(0);
  Dispatcher->SetActiveDoc(&doc);
  TMainWindowJobs jobs(DispatcherJobHooks(*Dispatcher));
  // Step is repeated until it answers true, so the counts are complete before they are read.
  // FillDocumentStatus gets the same jobs object, which holds this pass.
  while (!jobs.Statistics(doc).Step(doc, [] { return false; })) {
  }
  DocSpellcheck(doc).Pass = SpellPass::Misspellings;
  doc.SetState(LoadState::RestoredFromSafeCopy, true);
  TStatusSnapshot s;
  s.HasDocument = true;
  FillDocumentStatus(doc, s, jobs, *Dispatcher);
  EXPECT_EQ(StatusPanelText(StatusPanel::Words, s), "Words: 3");
  // "one two three" has 3 + 3 + 5 = 11 letters and two spaces, which makes 13; the paragraph mark
  // is not counted.
  EXPECT_EQ(StatusPanelText(StatusPanel::CharsWithSpaces, s), "Chars: 13");
  EXPECT_EQ(StatusPanelText(StatusPanel::CharsWithoutSpaces, s), "Chars: 11");
  EXPECT_EQ(s.SpellcheckState, int32_t(SpellPass::Misspellings));
  EXPECT_TRUE(s.Icons[StatusIcon::RestoredFromSafeCopy]);
  EXPECT_FALSE(s.Icons[StatusIcon::SafeCopyCreated]);

  // Nothing stopped its pagination at the page limit.
  TPageCountInput pages;
  FillPaginationStatus(doc, pages, jobs);
  EXPECT_FALSE(pages.StoppedAtLimit);
  // The spelling state is looked up by document, so it is dropped while doc is still open.
  ForgetDocSpellcheck(doc);
}

}  // namespace
}  // namespace tessarin::test
