// InstallCopy.h — the copy of the program with the user's settings and files onto a removable
// volume (which makes it portable), or from such a volume onto this computer: where it may go,
// what is copied where, and the log of what was installed.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tessarin {

enum class TInstallDirection : uint8_t { ToRemovable, ToPC };

// A mounted volume the destination may be on.
struct TInstallDrive {
  std::filesystem::path Root;
  bool Removable = false;
  std::string Name;
};

// The volumes the direction offers: removable ones for a portable copy, the others for the PC.
std::vector<TInstallDrive> OfferedDrives(const std::vector<TInstallDrive>& drives, TInstallDirection direction);
// The volume that holds the path: the longest root that contains it; nullptr for none.
const TInstallDrive* DriveOf(const std::vector<TInstallDrive>& drives, const std::filesystem::path& path);

// The destination as typed made usable: trimmed; without a root it goes on the chosen drive; on
// a drive of the wrong kind it moves to the chosen drive; a drive root or the programs folder
// gets "Tessarin" appended. Empty when no volume of the right kind would hold it.
std::filesystem::path NormaliseInstallDestination(const std::string& typed, const TInstallDrive& chosen,
                                                  const std::vector<TInstallDrive>& drives, TInstallDirection direction,
                                                  const std::filesystem::path& programsFolder);

// Two lists of equal length; a destination ending in a separator stands for a folder to create.
class TInstallCopyList {
public:
  // A destination ending in a separator gets the source's file name appended.
  void AddFile(const std::filesystem::path& source, std::filesystem::path destination);
  // Every file below the source folder, and every folder in which nothing was found, at the
  // same place below the destination; links are skipped.
  void AddFolder(const std::filesystem::path& sourceFolder, const std::filesystem::path& destinationFolder);
  const std::vector<std::filesystem::path>& Sources() const { return FSources; }
  const std::vector<std::filesystem::path>& Destinations() const { return FDestinations; }
  size_t Count() const { return FSources.size(); }

private:
  std::vector<std::filesystem::path> FSources;
  std::vector<std::filesystem::path> FDestinations;
};

// The program's own file name and the files that stay with a portable copy.
constexpr const char* InstalledProgramName = "tessarin";
bool IsKeptOutOfPCInstall(const std::filesystem::path& file);
// What the program reads beside itself: its menus, hot keys, pictures, templates, word lists,
// spelling data and default sound scheme. A copy without them would start without menus; they
// go beside the copied program, never among the documents.
bool IsProgramData(const std::filesystem::path& entry);

struct TInstallSources {
  std::filesystem::path ProgramFolder;     // the running copy's folder
  std::filesystem::path UserDocuments;     // the user's documents folder of the program
  std::filesystem::path PCDocuments;       // installing to the PC: the documents folder + "Tessarin"
  std::filesystem::path SettingsFile;      // the settings written to an INI file for the copy
};
TInstallCopyList BuildInstallList(TInstallDirection direction, const TInstallSources& sources,
                                  const std::filesystem::path& installFolder);

// Copies one entry: a destination ending in a separator is made as a folder; a missing source
// is skipped (true); otherwise the file is copied over the destination. False when it failed.
bool CopyInstallEntry(const std::filesystem::path& source, const std::filesystem::path& destination);

// "File Copy: " + path, added once.
void AddInstallLogEntry(std::vector<std::string>& log, const std::filesystem::path& path);

}  // namespace tessarin
