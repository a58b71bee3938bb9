// PendingUpdate.h — at start-up, brings the user's own data folders up to date with the shared
// data files a newer installation left behind. Every destination must stay inside the user's
// folders, and programs (executable files, scripts, links) are never copied.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace tessarin {

struct TPendingUpdateFolders {
  std::filesystem::path LogFolder;        // holds "Update.log"
  std::filesystem::path HiddenCommon;     // the installation's copy of the user data
  std::filesystem::path PublicCommon;     // the shared documents the log names
  std::filesystem::path UserData;         // the user's data folder
  std::filesystem::path UserDocuments;    // the user's documents folder of the program
};

// The 8-byte double at the start of "install_stamp"; 0 when the file is missing or short.
double ReadInstallStamp(const std::filesystem::path& folder);

struct TUpdateLogEntry {
  std::string Path;     // as the log names it, without the "!" mark
  bool Overwrite = true;
};
// The entries of the groups whose stamp is above userStamp, in log order. A group starts with
// "*" and 16 hexadecimal digits (the stamp's 8 bytes, first byte first).
std::vector<TUpdateLogEntry> NewUpdateLogEntries(const std::vector<std::string>& lines, double userStamp);

// Whether the file may be copied as data: a regular file that is not executable, not a script
// and not a program by its name.
bool IsCopyableDataFile(const std::filesystem::path& file);
// The destination for a source below base, inside target; empty when the relative part would
// leave target or names no file.
std::filesystem::path ContainedDestination(const std::filesystem::path& base, const std::filesystem::path& source,
                                           const std::filesystem::path& target);

// Does nothing unless the hidden common stamp is newer than the user's. Returns the files copied.
std::vector<std::filesystem::path> ApplyPendingUpdate(const TPendingUpdateFolders& folders);

}  // namespace tessarin
