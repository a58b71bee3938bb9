/*
 * Copies newer shared files into the user's folders, with the install stamps deciding whether
 * anything is done. ApplyPendingUpdate first takes the files named by the new groups of the log,
 * from the public folder to the user's documents, then the whole hidden tree to the user's data
 * folder. Both passes go through ContainedDestination, which works out the target path or refuses
 * with an empty one, and PendingCopy, which checks the file and records each success. The user's
 * stamp is read once at the start, so both passes judge by the same value.
 */
#include "tools/update/PendingUpdate.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <fstream>

namespace tessarin {

namespace {

namespace fs = std::filesystem;

constexpr const char* InstallStampName = "install_stamp";

std::string PendingLower(std::string text) {
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool PendingHexByte(char high, char low, uint8_t& value) {
  const auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    c = char(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  const int h = digit(high), l = digit(low);
  if (h < 0 || l < 0) return false;
  value = uint8_t(h * 16 + l);
  return true;
}

bool PendingCopy(const fs::path& source, const fs::path& destination, bool overwrite, std::vector<fs::path>& copied) {
  std::error_code error;
  // An empty destination is how ContainedDestination refuses a path, so it ends here.
  if (!IsCopyableDataFile(source) || destination.empty()) return false;
  // symlink_status looks at the link itself, so a link at the destination counts as existing even
  // when it points nowhere, and is not written through even with overwrite set.
  if (fs::exists(fs::symlink_status(destination, error)) && (!overwrite || fs::is_symlink(fs::symlink_status(destination, error))))
    return false;
  fs::create_directories(destination.parent_path(), error);
  // This call sets the error anew, so a folder that could not be created shows up here as a failed
  // copy.
  fs::copy_file(source, destination, fs::copy_options::overwrite_existing, error);
  if (error) return false;
  copied.push_back(destination);
  return true;
}

}  // namespace

double ReadInstallStamp(const fs::path& folder) {
  std::ifstream in(folder / InstallStampName, std::ios::binary);
  std::array<char, 8> bytes{};
  if (!in.read(bytes.data(), 8)) return 0;
  double stamp = 0;
  std::memcpy(&stamp, bytes.data(), 8);
  return stamp;
}

std::vector<TUpdateLogEntry> NewUpdateLogEntries(const std::vector<std::string>& lines, double userStamp) {
  std::vector<TUpdateLogEntry> entries;
  bool inNewGroup = false;
  for (std::string line : lines) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    // A star line closes the current group before it is checked, so the entries below a malformed
    // stamp are skipped until the next valid one.
    if (line.front() == '*') {
      inNewGroup = false;
      if (line.size() != 17) continue;
      std::array<uint8_t, 8> bytes{};
      bool valid = true;
      for (size_t i = 0; i < 8 && valid; ++i) valid = PendingHexByte(line[1 + 2 * i], line[2 + 2 * i], bytes[i]);
      if (!valid) continue;
      double stamp = 0;
      // The bytes are taken in the machine's own order: on a little-endian machine
      // "*0000000000000840" is 3.0, which is new for a user stamp of 2.0.
      std::memcpy(&stamp, bytes.data(), 8);
      inNewGroup = stamp > userStamp;
      continue;
    }
    if (!inNewGroup) continue;
    TUpdateLogEntry entry;
    entry.Path = line;
    if (line.back() == '!') {
      // The mark takes two characters, the "!" and the one before it: "a.ini !" becomes "a.ini". A
      // lone "!" leaves an empty path.
      entry.Path = line.substr(0, line.size() >= 2 ? line.size() - 2 : 0);
      entry.Overwrite = false;
    }
    entries.push_back(entry);
  }
  return entries;
}

bool IsCopyableDataFile(const fs::path& file) {
  std::error_code error;
  // The status is that of the link and not of its target, so a symbolic link is refused as not
  // regular.
  const fs::file_status status = fs::symlink_status(file, error);
  if (error || !fs::is_regular_file(status)) return false;
  const fs::perms perms = status.permissions();
  if ((perms & (fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec)) != fs::perms::none) return false;
  static const char* const programs[] = {".exe", ".dll", ".com", ".bat", ".cmd", ".scr", ".msi", ".so", ".sh", ".py", ".pl", ".desktop", ".appimage"};
  const std::string extension = PendingLower(file.extension().string());
  if (std::find(std::begin(programs), std::end(programs), extension) != std::end(programs)) return false;
  // The first bytes are checked as well, so a program renamed to a harmless extension is still
  // refused. An empty file passes.
  std::ifstream in(file, std::ios::binary);
  char head[4] = {};
  in.read(head, 4);
  const std::streamsize got = in.gcount();
  if (got >= 2 && head[0] == '#' && head[1] == '!') return false;
  if (got == 4 && head[0] == 0x7F && head[1] == 'E' && head[2] == 'L' && head[3] == 'F') return false;
  if (got >= 2 && head[0] == 'M' && head[1] == 'Z') return false;
  return true;
}

// Rebuilds the source's path below base under target: with base /srv/pub and target /home/docs,
// /srv/pub/a/b.ini becomes /home/docs/a/b.ini. A source outside base gives a relative path with
// "..", and base itself gives "."; both are refused.
fs::path ContainedDestination(const fs::path& base, const fs::path& source, const fs::path& target) {
  const fs::path relative = source.lexically_normal().lexically_relative(base.lexically_normal());
  if (relative.empty() || relative.is_absolute() || !relative.has_filename()) return {};
  for (const fs::path& part : relative)
    if (part == ".." || part == ".") return {};
  const fs::path destination = (target / relative).lexically_normal();
  const fs::path inside = destination.lexically_relative(target.lexically_normal());
  if (inside.empty() || *inside.begin() == "..") return {};
  return destination;
}

std::vector<fs::path> ApplyPendingUpdate(const TPendingUpdateFolders& folders) {
  std::vector<fs::path> copied;
  const double userStamp = ReadInstallStamp(folders.UserData);
  if (ReadInstallStamp(folders.HiddenCommon) <= userStamp) return copied;
  std::vector<std::string> lines;
  if (std::ifstream log(folders.LogFolder / "Update.log"); log)
    for (std::string line; std::getline(log, line);) lines.push_back(line);
  const std::string publicPrefix = PendingLower(folders.PublicCommon.lexically_normal().string());
  for (const TUpdateLogEntry& entry : NewUpdateLogEntries(lines, userStamp)) {
    const fs::path source = fs::path(entry.Path).lexically_normal();
    // This is a plain text comparison that ignores case. With the prefix /srv/pub, a sibling such
    // as /srv/pub2 passes it, and ContainedDestination then refuses the "..".
    if (PendingLower(source.string()).rfind(publicPrefix, 0) != 0) continue;
    const fs::path destination = ContainedDestination(folders.PublicCommon, source, folders.UserDocuments);
    PendingCopy(source, destination, entry.Overwrite, copied);
  }
  // The whole hidden tree, file by file, so that each file passes the same checks; the stamp
  // comes last, so an interrupted copy is tried again at the next start.
  std::error_code error;
  std::vector<fs::path> files;
  for (auto it = fs::recursive_directory_iterator(folders.HiddenCommon, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error))
    if (it->is_regular_file(error) && !it->is_symlink(error)) files.push_back(it->path());
  // Directory iteration has no fixed order; sorting makes the order of the copies and of the
  // result repeatable.
  std::sort(files.begin(), files.end());
  fs::path stamp;
  for (const fs::path& file : files) {
    // Only the stamp at the top of the tree is held back; a file of the same name in a subfolder
    // is copied like the others.
    if (file.lexically_relative(folders.HiddenCommon) == fs::path(InstallStampName)) {
      stamp = file;
      continue;
    }
    PendingCopy(file, ContainedDestination(folders.HiddenCommon, file, folders.UserData), true, copied);
  }
  if (!stamp.empty()) PendingCopy(stamp, folders.UserData / InstallStampName, true, copied);
  return copied;
}

}  // namespace tessarin
