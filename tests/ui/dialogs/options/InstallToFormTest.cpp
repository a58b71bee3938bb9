// Install to PC from a portable copy: the program's files go to the chosen folder, the rest of
// the portable folder to the PC's documents folder, and the install log lists what the
// uninstaller may remove.
#include "ui/dialogs/options/InstallToForm.h"

#include <gtest/gtest.h>

#include <QTimer>

#include "controls/MessageBoxes.h"
#include "controls/TDlgButtons.h"
#include "foundation/ScratchFolders.h"
#include "platform/FileAssociations.h"

namespace tessarin::test {
namespace {

namespace fs = std::filesystem;

// Follows the log from its writing to its use: an installation over an earlier log, then the
// uninstall plan made from the result.
TEST(InstallToFormTest, InstallingToThePCWritesTheLogThatTheUninstallerReads) {
  TScratchDir scratch;
  const fs::path stick = scratch.Path() / "stick";
  const fs::path pc = scratch.Path() / "pc";
  WriteText(stick / "tessarin", "program");
  WriteText(stick / "Hyphenation.dat", "patterns");
  WriteText(stick / "Templates" / "Normal.rtf", "{\\rtf1}");
  WriteText(stick / "wordlists" / "ORDINALS_9.txt", "first");
  fs::create_directories(pc);
  TInstallToHooks hooks;
  hooks.Drives = [&] { return std::vector<TInstallDrive>{{stick, true, "STICK"}, {pc, false, "PC"}}; };
  hooks.Sources.ProgramFolder = stick;
  // On a portable copy the program and the user's documents share one folder, so the installation
  // itself has to tell the two kinds of file apart.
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
  // License.txt was never created on disk, yet it must appear in the plan: the steps come from the
  // lines of the log. Normal.rtf went to the documents folder and must be missing, so uninstalling
  // leaves the user's files.
  const std::vector<TUninstallStep> plan = PlanUninstall(log, pc / "Tessarin");
  std::vector<std::string> removed;
  for (const TUninstallStep& step : plan) removed.push_back(step.Path.filename().string());
  // Sorts a copy of the names and leaves the plan in its own order, which is checked below.
  // Capitals sort before small letters, hence tessarin after ORDINALS_9.txt.
  std::sort(removed.begin(), removed.end());
  // The program's data goes with it, folder and all.
  EXPECT_EQ(removed, (std::vector<std::string>{"Hyphenation.dat", "License.txt", "ORDINALS_9.txt", "tessarin", "wordlists"}));
  const auto at = [&plan](const char* name) {
    return std::find_if(plan.begin(), plan.end(), [name](const TUninstallStep& step) { return step.Path.filename() == name; });
  };
  // Compares positions in the plan; a folder can be removed plainly only once it is empty.
  EXPECT_LT(at("ORDINALS_9.txt"), at("wordlists")) << "the folder goes after what it holds";
  EXPECT_TRUE(at("wordlists")->Folder);
}

TEST(InstallToFormTest, CancelDuringTheCopyAsksAndAbortStopsItLeavingWhatWasCopied) {
  TScratchDir scratch;
  const fs::path stick = scratch.Path() / "stick";
  const fs::path pc = scratch.Path() / "pc";
  for (const char* name : {"a.rtf", "b.rtf", "c.rtf", "d.rtf"}) WriteText(stick / "Docs" / name, name);
  fs::create_directories(pc);
  std::vector<std::u16string> asked;
  TModalResult answer = MsgResult::No;
  TInstallToHooks hooks;
  hooks.Drives = [&] { return std::vector<TInstallDrive>{{stick, true, "STICK"}, {pc, false, "PC"}}; };
  hooks.Sources.ProgramFolder = stick;
  hooks.Sources.PCDocuments = pc / "Documents" / "Tessarin";
  // Captures answer by reference, so the one hook gives each round of the loop its own reply.
  hooks.Ask = [&](const std::u16string& text, uint8_t kind, TMessageButtons buttons) {
    asked.push_back(text);
    EXPECT_EQ(kind, MsgKind::Confirmation);
    EXPECT_EQ(buttons, MsgSet::NoAbort);
    return answer;
  };
  for (const TModalResult given : {MsgResult::No, MsgResult::Abort}) {
    answer = given;
    asked.clear();
    // Removes what the previous round copied. Otherwise d.rtf from the No round would still be
    // there and the check after Abort would fail.
    fs::remove_all(pc / "Documents");
    TInstallToForm form(TInstallDirection::ToPC, hooks);
    form.Next();
    form.DestDirEdt->setText(QString::fromStdString((pc / "Tessarin").string()));
    // Cancel is pressed while the first file is being copied.
    QTimer::singleShot(0, &form, [&form] { form.DlgButtons().Button(DlgButtonKind::Cancel)->click(); });
    // The click waits in the event queue until Install handles events during its copying, which is
    // how Cancel can arrive in the middle of the call.
    const bool installed = form.Install();
    // Delivers a click that is still pending, so that it shows up in this round and not in the
    // next.
    QCoreApplication::processEvents();
    // One press leads to exactly one question, whichever answer follows.
    ASSERT_EQ(asked, std::vector<std::u16string>{u"Are you sure that you want to abort the installation?"}) << given;
    const fs::path docs = pc / "Documents" / "Tessarin" / "Docs";
    EXPECT_TRUE(fs::exists(docs / "a.rtf")) << "what was copied stays";
    if (given == MsgResult::No) {
      EXPECT_TRUE(installed);
      EXPECT_TRUE(fs::exists(docs / "d.rtf")) << "No lets the copy go on";
      // Declining the abort must also undo the effect of the Cancel button, or the form would end
      // as cancelled although the copy was completed.
      EXPECT_NE(form.ModalResult(), MsgResult::Cancel);
    } else {
      EXPECT_FALSE(installed);
      EXPECT_FALSE(fs::exists(docs / "d.rtf"));
      EXPECT_EQ(form.ModalResult(), MsgResult::Cancel);
    }
  }
}


}  // namespace
}  // namespace tessarin::test
