// RecentFiles.h — most-recently-used lists of files and folders, kept in the settings.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tessarin {

class TSettingsStorage;

enum class TFileListKind : uint8_t { Files = 0, Folders = 1 };

// Paths newest first, compared with their letter case as the file system and the stored-path
// form do (two spellings are two files); at most 30 when filled through Add, whose length
// follows Options().General.DocsToKeep. A locked list is frozen: Add and SetMaxCount change
// nothing (only folder lists store the lock).
//
// Stored form, in the section that is current: "Count" and one string per entry in stored-path
// form, named "A" for the newest, "B", ... "Z", and then "AA", "AB", "AC", "AD" for entries 27
// to 30 (see EntryValueName).
class TFileList {
public:
  static constexpr int32_t MaxEntries = 30;

  explicit TFileList(TFileListKind kind) : FKind(kind) {}

  TFileListKind Kind() const { return FKind; }
  const std::vector<std::filesystem::path>& Items() const { return FItems; }
  int32_t Count() const { return int32_t(FItems.size()); }
  bool Locked() const { return FLocked; }
  void SetLocked(bool locked) { FLocked = locked; }
  // The entries as the user edited them by hand, in the order given and without a limit.
  void SetItems(std::vector<std::filesystem::path> items) { FItems = std::move(items); }

  void LoadFromStorage(TSettingsStorage& store);
  void SaveToStorage(TSettingsStorage& store) const;

  // Puts the path at the front; a path already in the list moves there.
  void Add(const std::filesystem::path& path);
  // Drops entries from the end until at most count remain.
  void SetMaxCount(int32_t count);
  // Drops files that no longer exist, and folders that no longer exist unless they lie on a
  // removable drive (which may only be unplugged).
  void RemoveMissing();

  // The value name of entry index (0 the newest): "A".."Z", then "AA", "AB", ... Names that
  // continued with the next character codes ("[", "\", "]", "^") cannot all be read back from
  // an INI file, since a line beginning with "[" is a section header.
  static std::string EntryValueName(int32_t index);
  // The name that entries 27 to 30 had before; "" where it was "[", which no store kept.
  static std::string LegacyEntryValueName(int32_t index);

  bool operator==(const TFileList&) const = default;

private:
  int32_t IndexOf(const std::filesystem::path& path) const;

  TFileListKind FKind;
  std::vector<std::filesystem::path> FItems;
  bool FLocked = false;
};

// The six lists of the document dispatcher, each in a section of its own.
enum class TRecentList : int32_t {
  RecentDocs = 0,
  OpenDocFolders,
  SaveDocAsFolders,
  InsertDocFiles,
  InsertPictureFolders,
  InsertPictureFiles,
};
constexpr int32_t RecentListCount = 6;
// "RecentDocs", "OpenDoc_Files", "SaveDocAs_Files", "InsertDoc_Files", "InsertPicture_Folders",
// "InsertPicture_Files".
const char* RecentListSection(TRecentList list);
TFileListKind RecentListKind(TRecentList list);

}  // namespace tessarin
