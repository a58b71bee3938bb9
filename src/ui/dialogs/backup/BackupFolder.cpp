/*
 * Finds the stamped files below a backup folder and trims, deletes, names or counts them by
 * document. ListBackupFiles is the common source: the other functions that work on backups start
 * from its sorted list, and StripBackupTimestamp tells which document a file belongs to. Trimming
 * relies on that order. Nothing is cached, so a call sees the disk as it is then.
 */
#include "ui/dialogs/backup/BackupFolder.h"

#include <QString>

#include <algorithm>
#include <cmath>

#include "document/io/Backups.h"
#include "foundation/Paths.h"

namespace tessarin {

namespace {

namespace fs = std::filesystem;

bool SameName(const std::string& a, const std::string& b) {
  return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

// The error_code form does not throw, so one file that cannot be deleted does not stop the loop
// over the others.
void RemoveFile(const fs::path& file) {
  std::error_code error;
  fs::remove(file, error);
}

}  // namespace

std::string StripBackupTimestamp(const fs::path& backupPath) {
  const std::string name = backupPath.filename().string();
  const size_t dot = name.rfind('.');
  // Without a dot, or with only a leading one, the whole name counts as the name part. "Letter"
  // plus 14 stamp characters plus ".rtf" has end 20 and start 6, which gives "Letter.rtf".
  const size_t end = dot == std::string::npos || dot == 0 ? name.size() : dot;
  const size_t start = end > BackupStampLength ? end - BackupStampLength : 0;
  return name.substr(0, start) + name.substr(end);
}

std::vector<fs::path> ListBackupFiles(const fs::path& folder) {
  std::vector<fs::path> found;
  std::error_code error;
  if (folder.empty() || !fs::is_directory(folder, error)) return found;
  FindFiles(folder, "*.*", found, false);
  std::vector<fs::path> backups;
  // symlink_status does not follow links, so a link to a file is left out.
  for (const fs::path& file : found)
    if (IsBackupName(file.filename().string()) && fs::is_regular_file(fs::symlink_status(file, error))) backups.push_back(file);
  std::sort(backups.begin(), backups.end());
  return backups;
}

std::vector<std::string> BackupDocumentNames(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::path& file : ListBackupFiles(folder)) {
    const std::string name = StripBackupTimestamp(file);
    if (std::none_of(names.begin(), names.end(), [&name](const std::string& other) { return SameName(name, other); }))
      names.push_back(name);
  }
  return names;
}

void TrimBackups(const fs::path& folder, int32_t limit) {
  if (limit <= 0) return;
  const std::vector<fs::path> files = ListBackupFiles(folder);
  size_t start = 0;
  while (start < files.size()) {
    const std::string name = StripBackupTimestamp(files[start]);
    size_t end = start + 1;
    while (end < files.size() && SameName(StripBackupTimestamp(files[end]), name)) ++end;
    const size_t count = end - start;
    // With 5 backups and a limit of 3, entries 0 and 1 of the run go. The count test comes first
    // because the unsigned subtraction would wrap for a shorter run.
    for (size_t i = 0; count > size_t(limit) && i < count - size_t(limit); ++i) RemoveFile(files[start + i]);
    start = end;
  }
  RemoveEmptySubfolders(folder);
}

void DeleteBackupsOf(const fs::path& folder, const std::vector<std::string>& documents, const std::function<void()>& progress) {
  const std::vector<fs::path> files = ListBackupFiles(folder);
  for (const std::string& document : documents) {
    for (const fs::path& file : files)
      if (SameName(StripBackupTimestamp(file), document)) RemoveFile(file);
    if (progress) progress();
  }
  RemoveEmptySubfolders(folder);
}

void DeleteAllBackups(const fs::path& folder) {
  for (const fs::path& file : ListBackupFiles(folder)) RemoveFile(file);
  RemoveEmptySubfolders(folder);
}

bool HasBackups(const fs::path& folder) { return !ListBackupFiles(folder).empty(); }

int32_t BackupSpaceMaximum(const fs::path& folder, const fs::path& fallback) {
  std::error_code error;
  const fs::path drive = fs::is_directory(folder, error) ? folder : fallback;
  const fs::space_info space = fs::space(drive, error);
  if (error || space.capacity == 0) return 1;
  // A capacity of 1 GiB is 1024 megabytes, of which a fifth, 204.8, rounds to 205.
  const double megabytes = double(space.capacity) / double(1 << 20) * 0.2;
  return int32_t(std::clamp(std::llround(megabytes), 1LL, static_cast<long long>(INT32_MAX)));
}

}  // namespace tessarin
