#include "document/io/Backups.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <system_error>
#include <vector>

#include "document/io/IMessageBoxes.h"
#include "foundation/Paths.h"
#include "foundation/Errors.h"
#include "foundation/SharedObjects.h"
#include "foundation/TempFiles.h"
#include "foundation/TOptions.h"
#include "platform/IFileAccess.h"

namespace tessarin {

namespace fs = std::filesystem;

namespace {

// LoadSave flags: backups on, and a sub-folder per document.
constexpr uint16_t BackupsOnFlag = 0x10;
constexpr uint16_t SeparateFoldersFlag = 0x20;
// The optional message of the size question.
constexpr int32_t BackupSizeLimitMessage = 5;
constexpr int64_t Megabyte = 1048576;
constexpr size_t MaxBackupPathLength = 256;
// " yy-mm-dd hhmm"
constexpr size_t StampLength = 14;
constexpr size_t TagLength = 8;

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f'); }

bool IsStamp(std::string_view text) {
  static constexpr char Shape[] = " dd-dd-dd dddd";
  if (text.size() != StampLength) return false;
  for (size_t i = 0; i < StampLength; ++i)
    if (Shape[i] == 'd' ? !IsDigit(text[i]) : text[i] != Shape[i]) return false;
  return true;
}

// The name split as MakeBackupFileName builds it: "<stem> [<tag>]<stamp><ext>". False for any
// other name.
bool SplitBackupName(const std::string& name, std::string& stem, std::string& tag, std::string& ext) {
  const fs::path asPath(name);
  ext = asPath.extension().string();
  const std::string body = name.substr(0, name.size() - ext.size());
  constexpr size_t TagPart = TagLength + 3;  // " [" + tag + "]"
  if (body.size() < StampLength + TagPart) return false;
  if (!IsStamp(std::string_view(body).substr(body.size() - StampLength))) return false;
  const std::string tagged = body.substr(body.size() - StampLength - TagPart, TagPart);
  if (tagged.substr(0, 2) != " [" || tagged.back() != ']') return false;
  tag = tagged.substr(2, TagLength);
  if (!std::all_of(tag.begin(), tag.end(), IsHexDigit)) return false;
  stem = body.substr(0, body.size() - StampLength - TagPart);
  return true;
}

std::time_t LastWrite(const fs::path& file) {
  struct stat info{};
  return ::stat(file.c_str(), &info) == 0 ? info.st_mtime : 0;
}

bool IsPlainFile(const fs::path& file) {
  std::error_code ec;
  return fs::is_regular_file(fs::symlink_status(file, ec));
}

// The same file or folder, whatever the spelling of the paths.
bool SamePlace(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  return fs::equivalent(a, b, ec);
}

struct TBackupFile {
  fs::path Path;
  std::time_t Written = 0;
};

void SortOldestFirst(std::vector<TBackupFile>& files) {
  std::sort(files.begin(), files.end(), [](const TBackupFile& a, const TBackupFile& b) {
    return a.Written != b.Written ? a.Written < b.Written : a.Path.filename() < b.Path.filename();
  });
}

// A private copy of the source first (the document's own file is read although the document
// holds it locked), then a replacement at the target, so that a failed copy never leaves a
// half-written backup, nor replaces an older one.
bool CopyFile(IFileAccess& files, const fs::path& source, const fs::path& target) {
  fs::path snapshot;
  try {
    snapshot = MakeTempFileNameOfKind(0);
  } catch (const TFileError&) {
    return false;
  }
  struct TRemoveSnapshot {
    IFileAccess& Files;
    const fs::path& File;
    ~TRemoveSnapshot() { Files.Delete(File); }
  } removeSnapshot{files, snapshot};
  if (!files.CopyInto(source, snapshot)) return false;
  TFileOpenResult result = TFileOpenResult::Failed;
  std::unique_ptr<IFile> in = files.Open(snapshot, TFileAccessMode::Read, result);
  if (!in) return false;
  std::unique_ptr<IReplacementFile> out = files.CreateReplacement(target, result);
  if (!out) return false;
  std::vector<uint8_t> block(65536);
  for (int64_t at = 0;;) {
    const int64_t got = in->ReadAt(at, block.data(), int64_t(block.size()));
    if (got < 0) return false;
    if (got == 0) break;
    if (!out->Write(block.data(), got)) return false;
    at += got;
  }
  return out->Commit();
}

std::string FileNameOnly(const fs::path& path) { return path.filename().string(); }

}  // namespace

TBackupSettings BackupSettingsFromOptions() {
  TBackupSettings settings;
  settings.Folder = GetBackupFolder();
  if (!OptionsExist()) return settings;
  const TLoadSaveOptions& options = Options().LoadSave;
  settings.Enabled = (options.Flags & BackupsOnFlag) != 0;
  settings.SeparateFolders = (options.Flags & SeparateFoldersFlag) != 0;
  settings.IntervalMinutes = BackupIntervals[std::clamp(options.Backup_MinDiff, 0, 16)];
  settings.KeepCount = BackupCounts[std::clamp(options.Backup_MaxFiles, 0, 9)];
  settings.MaxMegabytes = std::max(options.Backup_MaxAmount, 1);
  return settings;
}

void StoreBackupLimit(int64_t megabytes) {
  if (OptionsExist()) Options().LoadSave.Backup_MaxAmount = int32_t(std::min<int64_t>(megabytes, INT32_MAX));
}

std::string BackupDocumentTag(const fs::path& documentFile) {
  // FNV-1a over the full path: stable from run to run, which a standard library hash is not.
  uint32_t hash = 2166136261u;
  for (const char c : documentFile.lexically_normal().string()) {
    hash ^= uint8_t(LowerAscii(c));
    hash *= 16777619u;
  }
  char text[9];
  std::snprintf(text, sizeof text, "%08x", hash);
  return text;
}

std::string FormatBackupTimestamp(std::time_t lastWrite) {
  std::tm local{};
  localtime_r(&lastWrite, &local);
  char text[32];
  std::snprintf(text, sizeof text, " %02d-%02d-%02d %02d%02d", local.tm_year % 100, local.tm_mon + 1, local.tm_mday,
                local.tm_hour, local.tm_min);
  return text;
}

std::string MakeBackupFileName(const fs::path& documentFile, std::time_t copiedLastWrite) {
  const fs::path name = documentFile.filename();
  return name.stem().string() + " [" + BackupDocumentTag(documentFile) + "]" + FormatBackupTimestamp(copiedLastWrite) +
         name.extension().string();
}

bool IsBackupNameOf(const std::string& fileName, const fs::path& documentFile) {
  std::string stem, tag, ext;
  if (!SplitBackupName(fileName, stem, tag, ext)) return false;
  const fs::path name = documentFile.filename();
  return tag == BackupDocumentTag(documentFile) && SameIgnoringCase(stem, name.stem().string()) &&
         SameIgnoringCase(ext, name.extension().string());
}

bool IsBackupName(const std::string& fileName) {
  std::string stem, tag, ext;
  return SplitBackupName(fileName, stem, tag, ext);
}

namespace {

// Other documents' backups beyond the count, oldest first: the count may have been lowered since
// they were made, and nothing else would ever trim the groups of documents not saved again.
// Files in the saved document's own folder are never touched.
void TrimOtherDocumentsBackups(IFileAccess& files, const TBackupSettings& settings, const fs::path& documentFile) {
  if (settings.KeepCount <= 0) return;
  const fs::path documentFolder = documentFile.parent_path();
  std::map<std::string, std::vector<TBackupFile>> groups;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(settings.Folder, ec); it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const fs::path& path = it->path();
    const std::string name = FileNameOnly(path);
    std::string stem, tag, ext;
    if (!IsPlainFile(path) || !SplitBackupName(name, stem, tag, ext) || IsBackupNameOf(name, documentFile) ||
        SamePlace(path.parent_path(), documentFolder))
      continue;
    std::string key = stem + " [" + tag + "]" + ext;
    std::transform(key.begin(), key.end(), key.begin(), LowerAscii);
    groups[key].push_back({path, LastWrite(path)});
  }
  for (auto& [key, group] : groups) {
    if (group.size() <= size_t(settings.KeepCount)) continue;
    SortOldestFirst(group);
    for (size_t i = 0; i + size_t(settings.KeepCount) < group.size(); ++i) files.Delete(group[i].Path);
  }
}

}  // namespace

bool CreateBackup(const fs::path& documentFile, const fs::path& fileToCopy, bool forced,
                  const TBackupSettings& settings, const TBackupServices& services) {
  // Without a backup folder in the settings there is nowhere to copy to; the save goes on.
  if ((!settings.Enabled && !forced) || settings.Folder.empty()) return true;
  IFileAccess& files = services.Files ? *services.Files : SystemFileAccess();
  IMessageBoxes& boxes = RequireMessageBoxes();
  std::error_code ec;
  // A file that went away while its document was open has no version to keep; refusing would
  // leave the document's text with no way back to its own file but Save As.
  if (!fs::exists(fileToCopy, ec)) return true;
  fs::create_directories(settings.Folder, ec);
  if (!fs::is_directory(settings.Folder, ec)) {
    boxes.ShowMessageBox(Say("Cannot create folder \"%s\".", {settings.Folder.string()}), MessageKind::Error,
                         MessageButtons::Ok);
    return false;
  }
  const fs::path documentFolder = documentFile.parent_path();
  fs::path target = settings.Folder;
  const bool ownFolder = settings.SeparateFolders && settings.KeepCount != 1;
  if (ownFolder) target /= FileNameOnly(documentFile) + " [" + BackupDocumentTag(documentFile) + "]";
  const bool inDocumentFolder = SamePlace(target, documentFolder);

  // This document's backups: files of the target folder with its own name pattern.
  std::vector<TBackupFile> own;
  for (const auto& entry : fs::directory_iterator(target, ec)) {
    if (!IsPlainFile(entry.path()) || !IsBackupNameOf(FileNameOnly(entry.path()), documentFile)) continue;
    own.push_back({entry.path(), LastWrite(entry.path())});
  }
  SortOldestFirst(own);
  // The other documents' groups are kept to the count at every save, also one that makes no backup.
  TrimOtherDocumentsBackups(files, settings, documentFile);
  const std::time_t copiedLastWrite = LastWrite(fileToCopy);
  if (!forced && !own.empty() && copiedLastWrite - own.back().Written < std::time_t(settings.IntervalMinutes) * 60)
    return true;
  // The oldest backups beyond the count make room for the new one, but go only once it is made:
  // a failed copy must not leave the document with fewer backups than it had.
  std::vector<fs::path> surplus;
  int64_t surplusSize = 0;
  if (settings.KeepCount > 0 && !inDocumentFolder) {
    size_t excess = own.size() >= size_t(settings.KeepCount) ? own.size() - size_t(settings.KeepCount) + 1 : 0;
    for (size_t i = 0; i < excess && i < own.size(); ++i) {
      surplus.push_back(own[i].Path);
      surplusSize += std::max<int64_t>(GetFileSizeOnDisk(own[i].Path), 0);
    }
  }
  const auto isSurplus = [&surplus](const fs::path& file) {
    return std::find(surplus.begin(), surplus.end(), file) != surplus.end();
  };

  int64_t limit = settings.MaxMegabytes * Megabyte;
  const int64_t needed = std::max<int64_t>(GetFileSizeOnDisk(fileToCopy), 0);
  int64_t used = std::max<int64_t>(GetFolderSizeOnDisk(settings.Folder) - surplusSize, 0);
  if (used + needed > limit) {
    const int32_t answer = boxes.ShowOptionalMessage(
        u"Your backup folder has reached its size limit. You can either delete some of the older backups, or increase "
        u"the size of the current backup folder.\r\rClick \"Yes\" if you want Tessarin to automatically remove part of "
        u"the older backups.\r\rClick \"No\" if you want to extend the backup folder size limit.\r\rClick \"Cancel\" "
        u"if you want to review the Backup options, or remove backup files manually.",
        MessageKind::Confirmation, BackupSizeLimitMessage);
    if (answer == ModalResult::Yes) {
      // Only files of the program's own naming go, oldest first, and never from the document's folder.
      std::vector<TBackupFile> all;
      for (auto it = fs::recursive_directory_iterator(settings.Folder, ec); it != fs::recursive_directory_iterator();
           it.increment(ec)) {
        const fs::path& path = it->path();
        if (!IsPlainFile(path) || !IsBackupName(FileNameOnly(path)) || SamePlace(path.parent_path(), documentFolder) ||
            isSurplus(path))
          continue;
        all.push_back({path, LastWrite(path)});
      }
      SortOldestFirst(all);
      for (const TBackupFile& file : all) {
        if (used + needed <= limit) break;
        const int64_t size = std::max<int64_t>(GetFileSizeOnDisk(file.Path), 0);
        if (files.Delete(file.Path)) used -= size;
      }
    } else if (answer == ModalResult::No) {
      int64_t megabytes = settings.MaxMegabytes;
      while (megabytes * Megabyte < used + needed) megabytes = std::max(megabytes + 1, megabytes * 120 / 100);
      StoreBackupLimit(megabytes);
    } else {
      if (services.ShowBackupOptions) services.ShowBackupOptions();
      return false;
    }
  }

  // Only the sub-folders the program made for documents, when nothing is left in them.
  for (const auto& entry : fs::directory_iterator(settings.Folder, ec)) {
    const std::string name = FileNameOnly(entry.path());
    if (entry.path() == target || !fs::is_directory(fs::symlink_status(entry.path(), ec))) continue;
    const size_t open = name.rfind(" [");
    if (open == std::string::npos || name.size() != open + TagLength + 3 || name.back() != ']') continue;
    if (IsFolderEmpty(entry.path())) fs::remove(entry.path(), ec);
  }
  fs::create_directories(target, ec);
  const fs::path backup = target / MakeBackupFileName(documentFile, copiedLastWrite);
  if (backup.string().size() >= MaxBackupPathLength) {
    boxes.ShowMessageBox(
        Say("Tessarin cannot back up\r\"%s\"\rbecause this filename is too long.\r\rPlease either disable the \"Create "
            "backup files\" option of Tessarin (launch \"Tools | Options...\", \"Load/Save\", \"Backup Files...\"), or "
            "save this document with a shorter filename (use \"File | Save As...\").",
            {documentFile.string()}),
        MessageKind::Information, MessageButtons::Ok);
    return false;
  }
  while (!CopyFile(files, fileToCopy, backup)) {
    const std::string backupName = FileNameOnly(backup);
    if (boxes.ShowMessageBox(Say("Error creating backup file (%s) for document \"%s\". Please, check whether file "
                                 "\"%s\" is not locked by another application and there is enough free space on the "
                                 "destination drive.",
                                 {backupName, FileNameOnly(documentFile), backupName}),
                             MessageKind::Error, MessageButtons::RetryCancel) != ModalResult::Retry)
      return false;
  }
  // A backup carries the time of the version it keeps, as its name does; the interval is
  // measured between versions.
  fs::last_write_time(backup, fs::last_write_time(fileToCopy, ec), ec);
  // The new backup may have taken the name of one of them (the same minute): that one stays.
  for (const fs::path& file : surplus)
    if (!SamePlace(file, backup)) files.Delete(file);
  return true;
}

}  // namespace tessarin
