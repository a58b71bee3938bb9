// Backups.h — the copies of a document's previous version that a save leaves in the backup
// folder: their names, the interval between them, and the count and size limits they are
// trimmed to.
#pragma once
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>

namespace tessarin {

class IFileAccess;

// Minutes between backups, by the options' interval index.
constexpr int32_t BackupIntervals[] = {1, 2, 5, 10, 15, 20, 30, 45, 60, 120, 180, 240, 300, 360, 540, 720, 1440};
// Backups kept per document, by the options' count index; the tenth choice (0 here) keeps all.
constexpr int32_t BackupCounts[] = {1, 2, 3, 4, 6, 10, 20, 30, 50, 0};

struct TBackupSettings {
  bool Enabled = false;          // "Back up every"
  bool SeparateFolders = false;  // each document has a sub-folder of its own
  int32_t IntervalMinutes = 5;
  int32_t KeepCount = 10;  // 0 keeps all
  int64_t MaxMegabytes = 100;
  std::filesystem::path Folder;
};
// From the options record and the backup folder of the settings.
TBackupSettings BackupSettingsFromOptions();
// Keeps a raised size limit in the options.
void StoreBackupLimit(int64_t megabytes);

// The 8 hexadecimal digits that tell apart documents of one name in different folders: a hash
// of the document's full path.
std::string BackupDocumentTag(const std::filesystem::path& documentFile);
// " yy-mm-dd hhmm" of the file's last-write time, local time.
std::string FormatBackupTimestamp(std::time_t lastWrite);
// "<name> [<tag>] yy-mm-dd hhmm<extension>": the document's name and tag, the stamp of the
// file copied.
std::string MakeBackupFileName(const std::filesystem::path& documentFile, std::time_t copiedLastWrite);
// True only for a name MakeBackupFileName gives for this document, whatever the stamp.
bool IsBackupNameOf(const std::string& fileName, const std::filesystem::path& documentFile);
// True for a name of that shape for any document: a file the program made.
bool IsBackupName(const std::string& fileName);

// What a backup asks of the program around it.
struct TBackupServices {
  IFileAccess* Files = nullptr;  // nullptr: the system's files
  // The Backup Files options (command 123), for a Cancel of the size question.
  std::function<void()> ShowBackupOptions;
};

// Copies fileToCopy into the backup folder as a backup of documentFile. True when saving may go
// on: backups off and not forced, no backup due within the interval, or the copy made. Only this
// document's own backups are ever trimmed, never a file of the document's own folder, and only
// the sub-folder the program made for the document is removed when it becomes empty.
bool CreateBackup(const std::filesystem::path& documentFile, const std::filesystem::path& fileToCopy, bool forced,
                  const TBackupSettings& settings, const TBackupServices& services = {});

}  // namespace tessarin
