// FileAssociations.h — making the program the desktop's handler of document types, per user:
// a desktop entry and MIME type definitions under the user's XDG data folder and the default
// application in the user's mimeapps.list. The handler each type had before is kept so that
// dissociating gives it back, unless another program took the type over since.
#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tessarin {

// Where the per-user files live; tests use scratch folders.
struct TAssociationFolders {
  std::filesystem::path DataHome;    // $XDG_DATA_HOME or ~/.local/share
  std::filesystem::path ConfigHome;  // $XDG_CONFIG_HOME or ~/.config
  std::filesystem::path Program;     // the program's own file
  // $XDG_DATA_DIRS: the system's MIME database, whose types an extension keeps.
  std::vector<std::filesystem::path> SystemDataDirs;
  // Refreshes the desktop's caches after a change (update-mime-database and
  // update-desktop-database); empty: nothing is run.
  std::function<void(const TAssociationFolders&)> RefreshCaches;
};
TAssociationFolders UserAssociationFolders();

inline constexpr const char* DesktopEntryName = "tessarin.desktop";

// The MIME types of an extension ("rtf" or ".RTF"): the known ones, else one of the program's.
// Associating also takes the type the desktop's MIME database already gives an extension.
std::vector<std::string> MimeTypesOfExtension(const std::string& extension);
// "rtf" from ".RTF"; empty for an extension of at most one character.
std::string NormalizeExtension(const std::string& extension);

// The extensions the program took over and has not given back, as its record of them lists
// them: one that another program took over since is still listed, so that the list and the
// record agree and dissociating it forgets the record (leaving the other program's default).
std::vector<std::string> AssociatedExtensions(const TAssociationFolders& folders);
// Writes the desktop entry and the MIME definitions, makes the program the default for the
// extension's types and remembers the earlier defaults (once). False when a file could not be
// written.
bool AssociateExtension(const TAssociationFolders& folders, const std::string& extension);
// Gives the earlier default back where the program is still the default, and forgets the
// extension; the last one removes the desktop entry and the definitions.
bool UnassociateExtension(const TAssociationFolders& folders, const std::string& extension);
void UnassociateAll(const TAssociationFolders& folders);
// The Associate switch: each "_"-separated part, or "rtf", "cod" and "tdpr" for an empty value.
void AssociateFromSwitch(const TAssociationFolders& folders, const std::string& value);

// The uninstaller's plan: the files and folders an installation log lists ("File Copy: " and
// "Made Dir: " lines), kept only when their real path lies inside the installation folder and
// they are no links; last first, as they are removed.
struct TUninstallStep {
  bool Folder = false;
  std::filesystem::path Path;
};
std::vector<TUninstallStep> PlanUninstall(const std::string& log, const std::filesystem::path& installFolder);
// Carries the plan out; folders go only when empty. Answers how many entries were removed.
int RunUninstallPlan(const std::vector<TUninstallStep>& plan);

}  // namespace tessarin
