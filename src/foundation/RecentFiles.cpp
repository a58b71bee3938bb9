/*
 * Keeps lists of recently used paths, newest first, and moves them to and from the settings
 * section the caller has made current. Adding a path trims the list to the length the options
 * allow, and a lock stops that. Saving turns each path into its stored form under a letter name,
 * and loading reverses this, also accepting older names. A fixed table at the end gives each known
 * list its section and kind.
 */
#include "foundation/RecentFiles.h"

#include <algorithm>
#include <array>

#include "foundation/Paths.h"
#include "foundation/StoredPath.h"
#include "foundation/TOptions.h"
#include "foundation/TRegistryEx.h"
#include "foundation/TSettingsStorage.h"

namespace tessarin {

std::string TFileList::EntryValueName(int32_t index) {
  // Bijective base 26, as spreadsheet columns count: A..Z, AA..AZ, BA, ...
  std::string name;
  // Taking 1 off before each division leaves no zero digit: index 25 gives "Z", index 26 (n = 27)
  // gives "AA" and index 29 gives "AD".
  for (int32_t n = index + 1; n > 0; n = (n - 1) / 26) name.insert(name.begin(), char('A' + (n - 1) % 26));
  return name;
}

std::string TFileList::LegacyEntryValueName(int32_t index) {
  // Index 26 is left out with the single letters below it; index 27 gives character 65 + 27 = 92,
  // the backslash.
  if (index < 27 || index >= MaxEntries) return {};
  return std::string(1, char('A' + index));
}

int32_t TFileList::IndexOf(const std::filesystem::path& path) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i] == path) return int32_t(i);
  return -1;
}

void TFileList::LoadFromStorage(TSettingsStorage& store) {
  FItems.clear();
  const int32_t count = store.ReadInteger("Count", 0, MaxEntries, 0);
  // Read from the oldest to the newest, as each path is inserted at the front; entries that are
  // empty or decode to nothing leave no gap.
  for (int32_t n = count - 1; n >= 0; --n) {
    std::string text = store.ReadString(EntryValueName(n), "");
    if (text.empty()) {
      // Settings written before the names "AA".."AD" kept entries 28 to 30 under "\", "]", "^".
      if (const auto legacy = LegacyEntryValueName(n); !legacy.empty()) text = store.ReadString(legacy, "");
    }
    const auto path = DecodeStoredPath(text);
    if (!path.empty()) FItems.insert(FItems.begin(), path);
  }
  if (FKind == TFileListKind::Folders) FLocked = store.ReadBool("Locked", false);
}

void TFileList::SaveToStorage(TSettingsStorage& store) const {
  // The registry keeps values it is not told about, so the entries of a longer former list
  // are removed first; an INI section is written whole and needs no such care.
  if (auto* registry = dynamic_cast<TRegistryEx*>(&store)) {
    // Both name forms go, since loading falls back to the older name whenever the newer one is
    // empty and would bring a dropped entry back.
    for (int32_t i = 0; i < MaxEntries; ++i) {
      registry->DeleteValue(EntryValueName(i));
      if (const auto legacy = LegacyEntryValueName(i); !legacy.empty()) registry->DeleteValue(legacy);
    }
  }
  store.WriteInteger("Count", Count());
  for (int32_t i = 0; i < Count(); ++i) store.WriteString(EntryValueName(i), EncodeStoredPath(FItems[size_t(i)]));
  if (FKind == TFileListKind::Folders) store.WriteBool("Locked", FLocked);
}

void TFileList::Add(const std::filesystem::path& path) {
  if (FLocked) return;
  const int32_t docsToKeep = Options().General.DocsToKeep;
  // A known path only changes place, so nothing else is dropped for it. A new one first makes
  // room: with DocsToKeep 10 the list is cut to 9 and grows back to 10. With DocsToKeep 0 the
  // limit of -1 empties the list, and nothing is inserted.
  if (const int32_t found = IndexOf(path); found >= 0) FItems.erase(FItems.begin() + found);
  else SetMaxCount(docsToKeep - 1);
  if (docsToKeep > 0) FItems.insert(FItems.begin(), path);
}

void TFileList::SetMaxCount(int32_t count) {
  if (FLocked) return;
  while (!FItems.empty() && int32_t(FItems.size()) > count) FItems.pop_back();
}

void TFileList::RemoveMissing() {
  // Works on a locked list too. A file whose state cannot be examined counts as missing, because
  // the error_code form returns false instead of throwing.
  std::erase_if(FItems, [this](const std::filesystem::path& path) {
    std::error_code ec;
    if (FKind == TFileListKind::Files) return !std::filesystem::is_regular_file(path, ec);
    return !IsRemovableDrive(path) && !DirectoryExists(path);
  });
}

namespace {
struct TRecentListInfo {
  const char* Section;
  TFileListKind Kind;
};
// Indexed by the value of TRecentList, so the rows must keep the order of that enumeration. The
// kind comes from this table and not from the section name: "OpenDoc_Files" holds folders.
constexpr std::array<TRecentListInfo, RecentListCount> RecentLists = {{
    {"RecentDocs", TFileListKind::Files},
    {"OpenDoc_Files", TFileListKind::Folders},
    {"SaveDocAs_Files", TFileListKind::Folders},
    {"InsertDoc_Files", TFileListKind::Files},
    {"InsertPicture_Folders", TFileListKind::Folders},
    {"InsertPicture_Files", TFileListKind::Files},
}};
}  // namespace

const char* RecentListSection(TRecentList list) { return RecentLists[size_t(list)].Section; }
TFileListKind RecentListKind(TRecentList list) { return RecentLists[size_t(list)].Kind; }

}  // namespace tessarin
