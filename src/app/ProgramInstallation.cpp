// The program's place on the desktop: the file associations, the uninstaller and the pending
// update of the data files.
#include "app/ProgramParts.h"

#include <QProcess>
#include <QString>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/ProgramAreas.h"
#include "controls/MessageBoxes.h"
#include "foundation/InstanceHandOff.h"
#include "foundation/Paths.h"
#include "foundation/TOptionsHolder.h"
#include "platform/FileAssociations.h"
#include "tools/update/PendingUpdate.h"

namespace tessarin {

TAssociationFolders ProgramAssociationFolders() {
  TAssociationFolders folders = UserAssociationFolders();
  folders.Program = ProgramFile();
  // The desktop reads its caches; the tools are run by name with argument lists, and a missing
  // one only delays what the desktop shows.
  folders.RefreshCaches = [](const TAssociationFolders& f) {
    QProcess::execute(QStringLiteral("update-mime-database"), {QString::fromStdString((f.DataHome / "mime").string())});
    QProcess::execute(QStringLiteral("update-desktop-database"),
                      {QString::fromStdString((f.DataHome / "applications").string())});
  };
  return folders;
}

void TProgramParts::AssociateFromSwitch(const std::string& value) {
  tessarin::AssociateFromSwitch(ProgramAssociationFolders(), value);
}

// Removes what an installation log lists inside the program's own folder (never through a link,
// never a path outside it), the program's desktop associations and the log; the user's
// documents, templates and settings stay.
void TProgramParts::RunUninstaller() {
  if (FindRunningInstance(TInstanceKind::Any, UserInstanceLinks())) {
    ShowInformation(u"There are running instances of Tessarin Word Processor on your computer.\rPlease close them first.");
    return;
  }
  if (ShowMessageBox(u"Are you sure that you want to completely remove Tessarin Word Processor from your computer?",
                     MsgKind::Confirmation, MsgSet::YesNo) != MsgResult::Yes)
    return;
  const std::filesystem::path folder = ProgramFile().parent_path();
  const std::filesystem::path log = folder / "Install.log";
  std::ifstream in(log, std::ios::binary);
  if (!in) {
    ShowError(u"Cannot open install log file (\"" + log.u16string() + u"\").\rUnable to uninstall.");
    return;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  RunUninstallPlan(PlanUninstall(text, folder));
  std::error_code ec;
  std::filesystem::remove(log, ec);
  UnassociateAll(ProgramAssociationFolders());
  const std::filesystem::path documents = OptionsExist() ? Options().Internal.InitDir.parent_path() : std::filesystem::path();
  ShowInformation(u"Uninstallation complete.\rYou might need to remove the following folder manually:\r\r" +
                  documents.u16string());
}

bool TProgramParts::HandOffToRunningInstance() { return tessarin::HandOffToRunningInstance(UserInstanceLinks()); }

void TProgramParts::ApplyPendingUpdate() {
  SuppressSounds();
  try {
    tessarin::ApplyPendingUpdate({GetSpecialFolder(0), GetSpecialFolder(1), GetSpecialFolder(2), GetSpecialFolder(3),
                                  GetSpecialFolder(DocumentsFolderKind)});
  } catch (const std::exception&) {
    // Data files that could not be brought up to date are tried again at the next start.
  }
  ResumeSounds();
}

}  // namespace tessarin
