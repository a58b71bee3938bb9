/*
 * Decides where an installation goes, lists what has to be copied, and copies single entries. The
 * folder from NormaliseInstallDestination is meant for BuildInstallList, whose source and
 * destination pairs then suit CopyInstallEntry one by one. Building the list only reads the disk;
 * CopyInstallEntry is the one function that writes to it. A trailing separator carries meaning
 * throughout: AddFile completes such a destination with the file name, while CopyInstallEntry
 * makes it a folder.
 */
#include "tools/portable/InstallCopy.h"

#include <algorithm>
#include <cctype>

namespace tessarin {

namespace {

namespace fs = std::filesystem;

std::string InstallLower(std::string text) {
  // The cast is needed because std::tolower is undefined for negative values, which a plain char
  // above 127 may have.
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool InstallEndsWithSeparator(const fs::path& path) {
  const std::string text = path.string();
  return !text.empty() && text.back() == '/';
}

// Compares the paths as text and does not follow links. Seen from "/media/usb", "/media/usb/a" is
// "a" and lies inside, "/media/disk" is "../disk" and does not; the root itself gives "." and
// counts as inside.
bool InstallInside(const fs::path& root, const fs::path& path) {
  const fs::path relative = path.lexically_normal().lexically_relative(root.lexically_normal());
  return !relative.empty() && *relative.begin() != "..";
}

std::string InstallTrim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::vector<TInstallDrive> OfferedDrives(const std::vector<TInstallDrive>& drives, TInstallDirection direction) {
  std::vector<TInstallDrive> offered;
  for (const TInstallDrive& drive : drives)
    if (drive.Removable == (direction == TInstallDirection::ToRemovable)) offered.push_back(drive);
  return offered;
}

// With the roots "/" and "/media/usb", the path "/media/usb/x" lies in both and the longer root
// wins. The result points into the caller's vector and is valid only as long as that stays
// unchanged.
const TInstallDrive* DriveOf(const std::vector<TInstallDrive>& drives, const fs::path& path) {
  const TInstallDrive* best = nullptr;
  size_t bestLength = 0;
  for (const TInstallDrive& drive : drives) {
    const std::string root = drive.Root.lexically_normal().string();
    if (!InstallInside(drive.Root, path) && path.lexically_normal() != drive.Root.lexically_normal()) continue;
    if (!best || root.size() > bestLength) {
      best = &drive;
      bestLength = root.size();
    }
  }
  return best;
}

fs::path NormaliseInstallDestination(const std::string& typed, const TInstallDrive& chosen,
                                     const std::vector<TInstallDrive>& drives, TInstallDirection direction,
                                     const fs::path& programsFolder) {
  fs::path path(InstallTrim(typed));
  // Blank input is a relative path too: it becomes the chosen root and gets "Tessarin" further
  // down. "Apps" on "/media/usb" becomes "/media/usb/Apps".
  if (path.is_relative()) path = chosen.Root / path;
  // Steps such as ".." are resolved before the volume is looked up, so that the place the path
  // really names is judged.
  path = path.lexically_normal();
  const TInstallDrive* drive = DriveOf(drives, path);
  const bool wrongKind = !drive || drive->Removable != (direction == TInstallDirection::ToRemovable);
  if (wrongKind) {
    // The part below the old root is kept: for a portable copy to "/media/usb", "/opt/x" on the
    // fixed volume "/" becomes "/media/usb/opt/x".
    const fs::path below = drive ? path.lexically_relative(drive->Root.lexically_normal()) : path.relative_path();
    path = (chosen.Root / below).lexically_normal();
  }
  // Looked up again because the moved path may fall on another volume mounted below the chosen
  // one, or the chosen one may not fit the direction.
  const TInstallDrive* holder = DriveOf(drives, path);
  if (!holder || holder->Removable != (direction == TInstallDirection::ToRemovable)) return {};
  std::string text = path.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  path = text;
  // Both sides get a trailing separator before they are compared, so it does not matter how either
  // was written. The programs folder is also compared without regard to letter case, and an empty
  // one matches nothing.
  const bool driveRoot = (path / "").lexically_normal() == (holder->Root / "").lexically_normal();
  const bool programs = !programsFolder.empty() &&
                        InstallLower((path / "").lexically_normal().string()) ==
                            InstallLower((programsFolder / "").lexically_normal().string());
  if (driveRoot || programs) path /= "Tessarin";
  return path;
}

// Both lists grow together, which keeps a source and its destination at the same index.
void TInstallCopyList::AddFile(const fs::path& source, fs::path destination) {
  if (InstallEndsWithSeparator(destination)) destination /= source.filename();
  FSources.push_back(source);
  FDestinations.push_back(destination);
}

// Walks the tree with a list of pending folders instead of recursion. A folder that cannot be read
// yields no entries and is then listed like an empty one. Folders with content need no entry of
// their own, since copying a file makes its parent folders.
void TInstallCopyList::AddFolder(const fs::path& sourceFolder, const fs::path& destinationFolder) {
  std::error_code error;
  std::vector<fs::path> files, emptyFolders;
  std::vector<fs::path> pending{sourceFolder};
  while (!pending.empty()) {
    const fs::path folder = pending.back();
    pending.pop_back();
    bool found = false;
    std::vector<fs::path> entries;
    for (auto it = fs::directory_iterator(folder, error); !error && it != fs::directory_iterator(); it.increment(error))
      entries.push_back(it->path());
    std::sort(entries.begin(), entries.end());
    for (const fs::path& entry : entries) {
      // The status is that of the link itself, not of its target, so the walk cannot leave the
      // source folder or run in a circle through a link. A folder holding nothing but links counts
      // as empty.
      const fs::file_status status = fs::symlink_status(entry, error);
      if (fs::is_symlink(status)) continue;
      if (fs::is_directory(status)) {
        pending.push_back(entry);
        found = true;
      } else if (fs::is_regular_file(status)) {
        files.push_back(entry);
        found = true;
      }
    }
    if (!found) emptyFolders.push_back(folder);
  }
  // The pending list is worked off from its end, so the files are sorted to come out in path
  // order.
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) AddFile(file, destinationFolder / file.lexically_relative(sourceFolder));
  for (const fs::path& folder : emptyFolders) {
    // The empty last part adds the separator that marks a folder. When the source folder itself is
    // empty, its relative path is "." and normalising removes it from the destination.
    FSources.push_back(folder / "");
    FDestinations.push_back((destinationFolder / folder.lexically_relative(sourceFolder) / "").lexically_normal());
  }
}

// The name is lowered before the comparison, so the entries of the table must be in lower case:
// "Hyphenation.dat" is found as "hyphenation.dat".
bool IsKeptOutOfPCInstall(const fs::path& file) {
  static const char* const kept[] = {InstalledProgramName, "tessarin.ini", "hyphenation.dat", "license.txt"};
  const std::string name = InstallLower(file.filename().string());
  if (file.extension() == ".tmp" || InstallLower(file.extension().string()) == ".tmp") return true;
  return std::find(std::begin(kept), std::end(kept), name) != std::end(kept);
}

// Compares the whole name, extension included, and does not ask whether the entry is a file or a
// folder. New entries of the table must be in lower case.
bool IsProgramData(const fs::path& entry) {
  static const char* const data[] = {"_menu", "commands", "doctemplate", "hotkeytable", "hotkeys", "menus", "png",
                                     "rcdata", "spellcheck", "toolbar", "wordlists", "basic.ksm"};
  const std::string name = InstallLower(entry.filename().string());
  return std::find(std::begin(data), std::end(data), name) != std::end(data);
}

namespace {

// Copies the program's data that lies beside it into the install folder.
void AddProgramData(TInstallCopyList& list, const fs::path& programFolder, const fs::path& install) {
  std::error_code error;
  std::vector<fs::path> entries;
  for (auto it = fs::directory_iterator(programFolder, error); !error && it != fs::directory_iterator(); it.increment(error))
    if (IsProgramData(it->path())) entries.push_back(it->path());
  std::sort(entries.begin(), entries.end());
  for (const fs::path& entry : entries) {
    const fs::file_status status = fs::symlink_status(entry, error);
    if (fs::is_directory(status)) list.AddFolder(entry, install / entry.filename());
    else if (fs::is_regular_file(status)) list.AddFile(entry, install);
  }
}

}  // namespace

TInstallCopyList BuildInstallList(TInstallDirection direction, const TInstallSources& sources, const fs::path& installFolder) {
  TInstallCopyList list;
  // Adds the separator that AddFile and AddProgramData rely on.
  const fs::path install = installFolder / "";
  std::error_code error;
  if (direction == TInstallDirection::ToPC) {
    std::vector<fs::path> entries;
    for (auto it = fs::directory_iterator(sources.ProgramFolder, error); !error && it != fs::directory_iterator(); it.increment(error))
      entries.push_back(it->path());
    std::sort(entries.begin(), entries.end());
    for (const fs::path& entry : entries) {
      // Program data is passed over here because AddProgramData lists it for the install folder
      // below; what remains goes to the documents.
      if (IsProgramData(entry)) continue;
      const fs::file_status status = fs::symlink_status(entry, error);
      if (fs::is_directory(status)) list.AddFolder(entry, sources.PCDocuments / entry.filename());
      else if (fs::is_regular_file(status) && !IsKeptOutOfPCInstall(entry)) list.AddFile(entry, sources.PCDocuments / "");
    }
    // The loop kept these two out of the documents, so they are listed here for the install
    // folder. Their existence is not checked, since CopyInstallEntry passes over a missing source.
    list.AddFile(sources.ProgramFolder / InstalledProgramName, install);
    list.AddFile(sources.ProgramFolder / "Hyphenation.dat", install);
    AddProgramData(list, sources.ProgramFolder, install);
  } else {
    for (const char* name : {InstalledProgramName, "Hyphenation.dat", "License.txt"}) list.AddFile(sources.ProgramFolder / name, install);
    AddProgramData(list, sources.ProgramFolder, install);
    list.AddFolder(sources.UserDocuments, install);
    // This destination has no trailing separator, so the file is named "Tessarin.ini" whatever the
    // source is called. Being last, it replaces a file of that name from the documents when the
    // pairs are copied in order.
    if (!sources.SettingsFile.empty()) list.AddFile(sources.SettingsFile, install / "Tessarin.ini");
  }
  return list;
}

bool CopyInstallEntry(const fs::path& source, const fs::path& destination) {
  std::error_code error;
  if (InstallEndsWithSeparator(destination)) {
    fs::create_directories(destination, error);
    // The folder's existence decides, not the error code, so a folder that was already there
    // counts as success.
    return fs::is_directory(destination, error);
  }
  if (!fs::exists(fs::symlink_status(source, error))) return true;
  // Links, folders and special files as sources are passed over and reported as done.
  if (!fs::is_regular_file(fs::symlink_status(source, error))) return true;
  fs::create_directories(destination.parent_path(), error);
  // A link at the destination is replaced, never written through.
  if (fs::is_symlink(fs::symlink_status(destination, error))) fs::remove(destination, error);
  // Only the copy decides the result; a parent folder that could not be made shows up as a failed
  // copy.
  error.clear();
  fs::copy_file(source, destination, fs::copy_options::overwrite_existing, error);
  return !error;
}

void AddInstallLogEntry(std::vector<std::string>& log, const fs::path& path) {
  const std::string line = "File Copy: " + path.string();
  // The whole line is compared exactly, and the log keeps the order in which paths were first
  // added.
  if (std::find(log.begin(), log.end(), line) == log.end()) log.push_back(line);
}

}  // namespace tessarin
