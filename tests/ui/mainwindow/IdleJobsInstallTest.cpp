#include "ui/mainwindow/IdleJobsInstall.h"

#include <gtest/gtest.h>

#include "document/io/Backups.h"
#include "document/model/TDoc.h"
#include "ui/mainwindow/DispatcherFakes.h"

namespace tessarin::test {
namespace {

namespace fs = std::filesystem;

class IdleJobsInstallTest : public TDispatcherTest {
protected:
  std::vector<std::string> Backups(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(folder, ec))
      if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
    return names;
  }
};

TEST_F(IdleJobsInstallTest, ABackupHoldsTheCurrentStateUnderTheDocumentsNameAndRtfForReadOnlyFormats) {
  ASSERT_TRUE(Dispatcher->OpenDocument(RtfFile("Minutes.rtf", "Unsaved work"), DetectDocFormat, 0));
  TDoc& doc = Dispatcher->Doc(0);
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

}  // namespace
}  // namespace tessarin::test
