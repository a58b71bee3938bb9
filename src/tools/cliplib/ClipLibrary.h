// ClipLibrary.h — the clip library as it lies on disk: a folder tree of reusable clips (pictures,
// text and symbol clips, quick tables) under the clip library folder of the options, held in
// memory so that the clip panel and the in-text clip chooser can list and match clips without
// reading the disk each time, and rescanned to learn whether anything changed.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tessarin {

// The top-level folders whose clips are treated in their own way.
inline constexpr std::string_view ImagesFolderName = "Images";
inline constexpr std::string_view SymbolsFolderName = "Symbols";
inline constexpr std::string_view TablesFolderName = "Tables";

// A file of a folder with its change stamp: the time of day of its last write, in milliseconds
// since midnight.
struct TClipFile {
  std::string Name;
  uint32_t Stamp = 0;
};

class TClipLibFolder;

// A clip or folder that matched a prefix: the full path, and the folder that holds the clip
// (the folder itself for a matched folder).
struct TClipMatch {
  std::filesystem::path Path;
  TClipLibFolder* Folder = nullptr;
};

namespace ClipMatchMode {
enum : int32_t { Clips = 1, ClipsOfCurrentFolder = 3, Folders = 0 };
}  // namespace ClipMatchMode

// One folder of the tree: its child folders and its file names, both in name order (letter case
// ignored, exact order for names that differ only in case).
class TClipLibFolder {
public:
  explicit TClipLibFolder(TClipLibFolder* parent);
  TClipLibFolder(const TClipLibFolder&) = delete;
  TClipLibFolder& operator=(const TClipLibFolder&) = delete;
  ~TClipLibFolder();

  // Reads the folder and everything below it afresh. The root (no parent) first makes the clip
  // library folder and its "Images" folder when they are missing. Hidden entries and anything
  // that is neither a file nor a folder are left out; a folder that cannot be read has no entries.
  void Scan(const std::filesystem::path& path);

  const std::string& Name() const { return FName; }
  const std::filesystem::path& Path() const { return FPath; }
  TClipLibFolder* Parent() const { return FParent; }
  int32_t ChildCount() const { return int32_t(FChildren.size()); }
  TClipLibFolder& Child(int32_t index) const { return *FChildren.at(size_t(index)); }
  const std::vector<TClipFile>& Files() const { return FFiles; }
  std::filesystem::path FilePath(int32_t index) const { return FPath / FFiles.at(size_t(index)).Name; }

  // Whether the folder is the top-level folder of that name (letter case ignored) or lies under
  // it; never for the root.
  bool IsInFolder(std::string_view topLevelName) const;
  bool IsInImagesFolder() const { return IsInFolder(ImagesFolderName); }
  bool IsInSymbolsFolder() const { return IsInFolder(SymbolsFolderName); }
  bool IsInTablesFolder() const { return IsInFolder(TablesFolderName); }

  // This folder or the folder below it with that path, nullptr when none.
  TClipLibFolder* FindByPath(const std::filesystem::path& path);

  // For this folder and every folder below it, in order: ClipMatchMode::Clips adds each clip
  // whose name without extension begins with the prefix (letter case ignored), the last file of
  // a folder first; ClipMatchMode::ClipsOfCurrentFolder the same, only in the current folder (the
  // one the clip panel shows, else the folder of the current clip); any other mode adds each
  // folder whose name begins with the prefix.
  void CollectMatches(std::string_view prefix, int32_t mode, std::vector<TClipMatch>& list);

private:
  friend class TClipLibrary;
  void ScanBelow(const std::filesystem::path& path, int32_t depth, std::vector<std::pair<uint64_t, uint64_t>>& ancestors);
  void CollectIn(std::string_view foldedPrefix, int32_t mode, const std::filesystem::path& only,
                 std::vector<TClipMatch>& list);

  TClipLibFolder* FParent;
  std::string FName;
  std::filesystem::path FPath;
  std::vector<std::unique_ptr<TClipLibFolder>> FChildren;
  std::vector<TClipFile> FFiles;
};

namespace ClipRescan {
enum : int32_t { Unchanged = 0, FilesChanged = 1, FoldersChanged = 2 };
}  // namespace ClipRescan

// The tree of the whole library. Only Rescan replaces it, and a rescan that finds only changed
// files keeps every folder object, so that folders held elsewhere stay valid.
class TClipLibrary {
public:
  TClipLibrary() = default;
  TClipLibrary(const TClipLibrary&) = delete;
  TClipLibrary& operator=(const TClipLibrary&) = delete;

  // Scans the clip library folder of the options; ClipRescan tells what changed since the last
  // scan (FoldersChanged for the first). On any change the preview cache drops what changed.
  int32_t Rescan();
  int32_t Rescan(const std::filesystem::path& folder);
  // nullptr before the first scan.
  TClipLibFolder* Root() const { return FRoot.get(); }
  // Whether the tree was read from that folder.
  bool IsScannedFrom(const std::filesystem::path& folder) const;
  // Goes up with every rescan that changed something, in this library or one made after it, so
  // that a view compares one number instead of walking the tree.
  static uint64_t Generation();

private:
  std::unique_ptr<TClipLibFolder> FRoot;
};

// The one library, made on first use by whichever part needs it; freed at shutdown.
TClipLibrary& ClipLibrary();
bool ClipLibraryExists();
void FreeClipLibrary();

// The clip selected in the clip panel, which the clip commands act on (empty: none).
const std::filesystem::path& CurrentClipPath();
void SetCurrentClipPath(const std::filesystem::path& path);

// The clip panel as the library asks about it; installed while the panel exists.
class IClipPanel {
public:
  virtual ~IClipPanel() = default;
  // The folder the panel shows (nullptr: none).
  virtual TClipLibFolder* ShownFolder() = 0;
  // The clip whose preview the panel shows; ForgetPreview makes the panel draw it anew.
  virtual std::filesystem::path PreviewPath() = 0;
  virtual void ForgetPreview() = 0;
};
IClipPanel* ClipPanel();
void SetClipPanel(IClipPanel* panel);

// Whether the file lies in the top-level folder of that name of the clip library folder of the
// options (letter case of the top-level name ignored), without scanning.
bool IsClipInFolder(const std::filesystem::path& file, std::string_view topLevelName);

// The time of day of the file's last write in milliseconds since local midnight; 0 when the
// file cannot be examined.
uint32_t ClipChangeStamp(const std::filesystem::path& file);

}  // namespace tessarin
