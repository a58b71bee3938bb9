/*
 * Reads the clip folders from disk into a tree of folder objects and answers searches on it. A
 * rescan always builds a second tree and compares it with the current one, then keeps the old
 * objects where it can, so that folder pointers held elsewhere outlive a change of files. The
 * comparison goes by index, which is why each scan must sort names the same way. The library, the
 * current clip, the panel and the change counter are single values shared by the whole program.
 */
#include "tools/cliplib/ClipLibrary.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>

#include "foundation/Paths.h"
#include "foundation/TOptions.h"
#include "tools/cliplib/InlinePreviews.h"

namespace tessarin {

namespace {

// Deeper trees than this are not read: a clip library is a handful of levels, and the bound
// keeps a pathological tree from exhausting the stack.
constexpr int32_t MaxFolderDepth = 64;

std::unique_ptr<TClipLibrary> TheLibrary;
std::filesystem::path TheCurrentClip;
// Kept outside the library object, so the count goes on rising when the library is freed and made
// again.
uint64_t TheGeneration = 0;
IClipPanel* ThePanel = nullptr;

// Names equal but for case are ordered by their exact characters, so "A.rtf" and "a.rtf" keep the
// same places in every scan, whatever order the disk lists them in.
bool NameLess(const std::string& a, const std::string& b) {
  const int32_t folded = CompareTextIgnoringCase(a, b);
  return folded != 0 ? folded < 0 : a < b;
}

// Only the name is folded here; the caller folds the prefix once for the whole search. An empty
// prefix matches every name.
bool BeginsWithFolded(std::string_view name, std::string_view foldedPrefix) {
  return FoldedText(name).rfind(foldedPrefix, 0) == 0;
}

// Only the last extension goes: "sig.v2.rtf" becomes "sig.v2".
std::string NameWithoutExt(const std::string& name) {
  return std::filesystem::path(name).stem().string();
}

// The folder path as compared: no trailing separator.
std::string PathKey(const std::filesystem::path& path) {
  // Works on the text alone, without asking the disk: "/clips/./a/" becomes "/clips/a", while "/"
  // stays as it is.
  std::string text = path.lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

// 2 when the folders differ in name or in their child folders anywhere below, 1 when only the
// files differ, 0 when nothing does.
int32_t CompareTrees(const TClipLibFolder& fresh, const TClipLibFolder& old) {
  // Folder names are compared exactly: on this system a folder renamed only in letter case has
  // another path, which the folder objects must not keep.
  if (fresh.Name() != old.Name() || fresh.ChildCount() != old.ChildCount()) return ClipRescan::FoldersChanged;
  // The child folders are compared even when the files already differ, so that a folder added
  // deeper down is never taken for a change of files only.
  int32_t result = fresh.Files().size() != old.Files().size() ? ClipRescan::FilesChanged : ClipRescan::Unchanged;
  for (int32_t c = fresh.ChildCount() - 1; c >= 0; --c) {
    const int32_t child = CompareTrees(fresh.Child(c), old.Child(c));
    if (child == ClipRescan::FoldersChanged) return child;
    result = std::max(result, child);
  }
  // Past this point both file lists have the same length, so one index serves both.
  if (result != ClipRescan::Unchanged) return result;
  for (size_t f = fresh.Files().size(); f-- > 0;) {
    const TClipFile& a = fresh.Files()[f];
    const TClipFile& b = old.Files()[f];
    if (a.Name != b.Name || a.Stamp != b.Stamp) return ClipRescan::FilesChanged;
  }
  return ClipRescan::Unchanged;
}

}  // namespace

// Milliseconds into the local day of the last modification: 01:02:03.456 gives 3723 * 1000 + 456 =
// 3723456. The largest value, 86399999, fits 32 bits. A file that cannot be read gives 0.
uint32_t ClipChangeStamp(const std::filesystem::path& file) {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) return 0;
  const time_t seconds = info.st_mtim.tv_sec;
  std::tm local{};
  if (!localtime_r(&seconds, &local)) return 0;
  const uint32_t secondOfDay = uint32_t(local.tm_hour * 3600 + local.tm_min * 60 + std::min(local.tm_sec, 59));
  return secondOfDay * 1000 + uint32_t(info.st_mtim.tv_nsec / 1000000);
}

TClipLibFolder::TClipLibFolder(TClipLibFolder* parent) : FParent(parent) {}
TClipLibFolder::~TClipLibFolder() = default;

// Only the root creates missing folders, its own and the images folder in it, and does so before
// reading so that both appear in the tree.
void TClipLibFolder::Scan(const std::filesystem::path& path) {
  FChildren.clear();
  if (!FParent) {
    ForceDirectories(path);
    ForceDirectories(path / std::string(ImagesFolderName));
  }
  std::vector<std::pair<uint64_t, uint64_t>> ancestors;
  ScanBelow(path, 0, ancestors);
}

void TClipLibFolder::ScanBelow(const std::filesystem::path& path, int32_t depth,
                               std::vector<std::pair<uint64_t, uint64_t>>& ancestors) {
  FChildren.clear();
  FFiles.clear();
  const std::string key = PathKey(path);
  // The key has no trailing separator, without which the file name part would be empty. For "/" it
  // is empty anyway, and the whole path serves as the name.
  FPath = key;
  FName = FPath.filename().string();
  if (FName.empty()) FName = key;

  struct stat self {};
  // A folder that cannot be examined stays in the tree with its path and name, but without
  // content.
  if (::stat(FPath.c_str(), &self) != 0) return;
  // A folder linked into itself is read once.
  const std::pair<uint64_t, uint64_t> id{uint64_t(self.st_dev), uint64_t(self.st_ino)};
  if (std::find(ancestors.begin(), ancestors.end(), id) != ancestors.end()) return;
  // Holds just the chain from the root down to this folder, removed again at the end. Two links to
  // one folder in different branches are therefore both read; only a link back to a folder on the
  // chain stays empty.
  ancestors.push_back(id);

  std::error_code error;
  std::filesystem::directory_iterator it(FPath, std::filesystem::directory_options::skip_permission_denied, error);
  std::vector<std::filesystem::path> folders;
  // An error while listing ends the loop, and the entries read so far are kept.
  for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    std::error_code kindError;
    // Follows links, so a linked folder or file counts as what it points to.
    const std::filesystem::file_status status = it->status(kindError);
    if (kindError) continue;
    if (std::filesystem::is_directory(status)) {
      folders.push_back(it->path());
    } else if (std::filesystem::is_regular_file(status)) {
      FFiles.push_back({name, ClipChangeStamp(it->path())});
    }
  }
  std::sort(FFiles.begin(), FFiles.end(), [](const TClipFile& a, const TClipFile& b) { return NameLess(a.Name, b.Name); });
  std::sort(folders.begin(), folders.end(), [](const std::filesystem::path& a, const std::filesystem::path& b) {
    return NameLess(a.filename().string(), b.filename().string());
  });
  // The root is depth 0; folders at depth 64 still list their files but get no child folders.
  if (depth < MaxFolderDepth) {
    for (const std::filesystem::path& folder : folders) {
      auto child = std::make_unique<TClipLibFolder>(this);
      child->ScanBelow(folder, depth + 1, ancestors);
      FChildren.push_back(std::move(child));
    }
  }
  ancestors.pop_back();
}

// Climbs to the ancestor directly below the root: for Symbols/Greek that is Symbols. A top-level
// folder counts as being in itself, the root is in none.
bool TClipLibFolder::IsInFolder(std::string_view topLevelName) const {
  if (!FParent) return false;
  const TClipLibFolder* top = this;
  while (top->FParent && top->FParent->FParent) top = top->FParent;
  return IsSameText(top->FName, topLevelName);
}

TClipLibFolder* TClipLibFolder::FindByPath(const std::filesystem::path& path) {
  if (PathKey(path) == PathKey(FPath)) return this;
  for (size_t c = FChildren.size(); c-- > 0;)
    if (TClipLibFolder* found = FChildren[c]->FindByPath(path)) return found;
  return nullptr;
}

// Appends to the list without clearing it. An open panel decides alone: when it shows no folder,
// the current clip is not consulted and nothing is found.
void TClipLibFolder::CollectMatches(std::string_view prefix, int32_t mode, std::vector<TClipMatch>& list) {
  std::filesystem::path only;
  if (mode == ClipMatchMode::ClipsOfCurrentFolder) {
    if (ThePanel) {
      if (TClipLibFolder* shown = ThePanel->ShownFolder()) only = shown->Path();
    } else if (!TheCurrentClip.empty()) {
      only = TheCurrentClip.parent_path();
    }
    // No current folder: nothing to look in.
    if (only.empty()) return;
  }
  // Brought to the same form as the stored folder paths, because the search compares them with
  // plain equality.
  CollectIn(FoldedText(prefix), mode, only.empty() ? only : std::filesystem::path(PathKey(only)), list);
}

void TClipLibFolder::CollectIn(std::string_view foldedPrefix, int32_t mode, const std::filesystem::path& only,
                               std::vector<TClipMatch>& list) {
  if (mode == ClipMatchMode::Clips || mode == ClipMatchMode::ClipsOfCurrentFolder) {
    if (mode == ClipMatchMode::Clips || FPath == only) {
      // Runs backwards, so a folder's matches come in reverse name order, ahead of those from its
      // child folders.
      for (size_t f = FFiles.size(); f-- > 0;)
        if (BeginsWithFolded(NameWithoutExt(FFiles[f].Name), foldedPrefix)) list.push_back({FPath / FFiles[f].Name, this});
    }
  } else if (BeginsWithFolded(FName, foldedPrefix)) {
    list.push_back({FPath, this});
  }
  for (const auto& child : FChildren) child->CollectIn(foldedPrefix, mode, only, list);
}

bool TClipLibrary::IsScannedFrom(const std::filesystem::path& folder) const {
  if (!FRoot) return false;
  return folder.empty() ? FRoot->Path().empty() : FRoot->Path() == std::filesystem::path(PathKey(folder));
}

int32_t TClipLibrary::Rescan() {
  return Rescan(OptionsExist() ? Options().ClipLib.ClipLibraryFolder : std::filesystem::path());
}

// An empty folder gives a root without path or content. The first scan has nothing to compare with
// and counts as a change of folders. After such a change the old tree is destroyed and pointers
// into it must be looked up again, for example by path.
int32_t TClipLibrary::Rescan(const std::filesystem::path& folder) {
  auto fresh = std::make_unique<TClipLibFolder>(nullptr);
  if (!folder.empty()) fresh->Scan(folder);
  int32_t result = ClipRescan::FoldersChanged;
  if (FRoot) result = CompareTrees(*fresh, *FRoot);
  if (result == ClipRescan::FilesChanged) {
    // Equal shapes: the fresh file lists move into the folders already handed out.
    struct TMove {
      static void Files(TClipLibFolder& from, TClipLibFolder& to) {
        to.FFiles = std::move(from.FFiles);
        for (int32_t c = 0; c < to.ChildCount(); ++c) Files(from.Child(c), to.Child(c));
      }
    };
    TMove::Files(*fresh, *FRoot);
  } else if (result == ClipRescan::FoldersChanged) {
    FRoot = std::move(fresh);
  }
  if (result != ClipRescan::Unchanged) {
    ++TheGeneration;
    // Runs once the new tree or file lists are in place.
    if (TInlinePreviewCache* cache = InlinePreviewCache()) cache->DropChanged();
  }
  return result;
}

uint64_t TClipLibrary::Generation() { return TheGeneration; }

TClipLibrary& ClipLibrary() {
  if (!TheLibrary) TheLibrary = std::make_unique<TClipLibrary>();
  return *TheLibrary;
}
bool ClipLibraryExists() { return TheLibrary != nullptr; }
void FreeClipLibrary() { TheLibrary.reset(); }

const std::filesystem::path& CurrentClipPath() { return TheCurrentClip; }
void SetCurrentClipPath(const std::filesystem::path& path) { TheCurrentClip = path; }

IClipPanel* ClipPanel() { return ThePanel; }
void SetClipPanel(IClipPanel* panel) { ThePanel = panel; }

// Judges by the path and the library folder in the options, so no scan is needed. With "/clips" as
// library, "/clips/Symbols/a.rtf" splits into "Symbols" and "a.rtf" and matches "symbols"; a path
// outside begins with ".." and the library folder itself gives ".", both refused.
bool IsClipInFolder(const std::filesystem::path& file, std::string_view topLevelName) {
  if (!OptionsExist() || Options().ClipLib.ClipLibraryFolder.empty()) return false;
  const std::filesystem::path relative =
      std::filesystem::path(PathKey(file)).lexically_relative(PathKey(Options().ClipLib.ClipLibraryFolder));
  auto part = relative.begin();
  if (relative.empty() || part == relative.end() || *part == ".." || *part == ".") return false;
  const std::string top = part->string();
  // The top-level folder itself is no clip in it.
  return ++part != relative.end() && !part->empty() && IsSameText(top, topLevelName);
}

}  // namespace tessarin
