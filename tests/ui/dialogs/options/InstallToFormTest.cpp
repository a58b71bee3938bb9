// Install to PC from a portable copy: the program's files go to the chosen folder, the rest of
// the portable folder to the PC's documents folder, and the install log lists what the
// uninstaller may remove.
#include "ui/dialogs/options/InstallToForm.h"

#include <gtest/gtest.h>

#include "foundation/ScratchFolders.h"
#include "platform/FileAssociations.h"

namespace tessarin::test {
namespace {

namespace fs = std::filesystem;

TEST(InstallToFormTest, InstallingToThePCWritesTheLogThatTheUninstallerReads) {
  TScratchDir scratch;
  const fs::path stick = scratch.Path() / "stick";
  const fs::path pc = scratch.Path() / "pc";
  WriteText(stick / "tessarin", "program");
  WriteText(stick / "Hyphenation.dat", "patterns");
  WriteText(stick / "Templates" / "Normal.rtf", "{\\rtf1}");
  fs::create_directories(pc);
  TInstallToHooks hooks;
  hooks.Drives = [&] { return std::vector<TInstallDrive>{{stick, true, "STICK"}, {pc, false, "PC"}}; };
  hooks.Sources.ProgramFolder = stick;
  hooks.Sources.UserDocuments = stick;
  hooks.Sources.PCDocuments = pc / "Documents" / "Tessarin";
  fs::path finished;
  hooks.Finished = [&finished](const fs::path& folder) { finished = folder; };
  // An earlier installation's log keeps its lines.
  WriteText(pc / "Tessarin" / "Install.log", "File Copy: " + (pc / "Tessarin" / "License.txt").string() + "\n");
  TInstallToForm form(TInstallDirection::ToPC, hooks);
  form.Next();
  form.DestDirEdt->setText(QString::fromStdString((pc / "Tessarin").string()));
  ASSERT_TRUE(form.Install());
  EXPECT_EQ(finished, pc / "Tessarin");
  EXPECT_EQ(ReadText(pc / "Tessarin" / "tessarin"), "program");
  EXPECT_TRUE(fs::exists(pc / "Documents" / "Tessarin" / "Templates" / "Normal.rtf"));
  const std::string log = ReadText(pc / "Tessarin" / "Install.log");
  EXPECT_NE(log.find("File Copy: " + (pc / "Tessarin" / "License.txt").string()), std::string::npos);
  const std::vector<TUninstallStep> plan = PlanUninstall(log, pc / "Tessarin");
  std::vector<std::string> removed;
  for (const TUninstallStep& step : plan) removed.push_back(step.Path.filename().string());
  std::sort(removed.begin(), removed.end());
  EXPECT_EQ(removed, (std::vector<std::string>{"Hyphenation.dat", "License.txt", "tessarin"}));
}

}  // namespace
}  // namespace tessarin::test
