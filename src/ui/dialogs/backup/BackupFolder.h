// BackupFolder.h — the files of the backup folder as the backup dialogs see them: only files
// whose names carry a backup stamp count, so that trimming and deleting never touch anything
// else the user keeps in or below the folder.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tessarin {

constexpr size_t BackupStampLength = 14;

// The document a backup belongs to: the name with the 14 stamp characters before its extension
// removed (from the first character when the name part is shorter).
std::string StripBackupTimestamp(const std::filesystem::path& backupPath);
// Every stamped file below the folder, sorted by full path (so the backups of one document run
// from the oldest to the newest).
std::vector<std::filesystem::path> ListBackupFiles(const std::filesystem::path& folder);
// The distinct documents among the backups, in the order of the list; names differing only in
// case count once.
std::vector<std::string> BackupDocumentNames(const std::filesystem::path& folder);
// Keeps the newest `limit` backups of each document (limit 0 keeps all), then removes the
// sub-folders that became empty.
void TrimBackups(const std::filesystem::path& folder, int32_t limit);
// Deletes the backups of the named documents (compared ignoring case); progress is called after
// each document.
void DeleteBackupsOf(const std::filesystem::path& folder, const std::vector<std::string>& documents,
                     const std::function<void()>& progress = {});
// Every stamped file below the folder; the folder and any other file stay.
void DeleteAllBackups(const std::filesystem::path& folder);
bool HasBackups(const std::filesystem::path& folder);
// The largest size in megabytes a user may give the backups: a fifth of the drive that holds the
// folder (or, when it does not exist, the fallback), at least 1.
int32_t BackupSpaceMaximum(const std::filesystem::path& folder, const std::filesystem::path& fallback);

}  // namespace tessarin
