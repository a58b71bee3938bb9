/*
 * Answers where the program's folders are and does the file work around them: names, text
 * comparison, sizes, dates, copying, deleting and atomic writing. The platform's knowledge comes
 * through one ISystemFolders object, which SetSystemFolders must supply before folder or drive
 * questions are asked. What is learnt from it is kept in one shared state and reused until
 * SetSystemFolders is called again. The tree walks share a sorted listing and do not enter
 * symbolic links. Failures mostly come back as false, -1 or an empty path; exceptions are kept for
 * a missing platform object, a wrong folder kind and a failed atomic write.
 */
#include "foundation/Paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <ctime>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>

#include "foundation/Errors.h"
#include "foundation/TOptions.h"
#include "foundation/TempFiles.h"
#include "platform/ISystemFolders.h"

namespace tessarin {

namespace fs = std::filesystem;

namespace {

// One object of this holds all that is remembered between calls. SpecialFolders is indexed by the
// folder kind 0..5 and filled on demand; the program fields mean something once LocationKnown is
// true.
struct TPathState {
  ISystemFolders* Folders = nullptr;
  bool LocationKnown = false;
  fs::path ProgramFile;
  fs::path ProgramFolder;
  std::string ProgramDrive;
  bool Portable = false;
  std::array<std::optional<fs::path>, 6> SpecialFolders;
  // Removable answers by mount point, kept after the volume is gone, so that paths on a drive
  // that was seen once still count as removable when it is unplugged.
  std::map<std::string, bool> DriveCache;
  // Folders saved by PushCurrentDir, newest last; an empty path stands for a current folder that
  // could not be read.
  std::vector<fs::path> DirStack;
};

// The state is made at the first call, so it also exists for callers that run while other static
// objects are still being set up.
TPathState& State() {
  static TPathState state;
  return state;
}

// Works out the program's place once. LocationKnown is set last, so when SystemFolders throws, the
// next call starts again instead of using half-filled fields. IsRemovableDrive must not ask for
// the program's location itself, or the two would call each other without end.
void EnsureLocation() {
  TPathState& state = State();
  if (state.LocationKnown) return;
  ISystemFolders& folders = SystemFolders();
  state.ProgramFile = NormalizeShellPath(folders.ProgramFile());
  state.ProgramFolder = WithTrailingSeparator(state.ProgramFile.parent_path());
  std::string drive = folders.VolumeOf(state.ProgramFile).MountPoint.string();
  while (!drive.empty() && drive.back() == '/') drive.pop_back();
  // The mount point without its closing slashes: "/media/stick/" gives "/media/stick", and the
  // root "/" gives an empty text.
  state.ProgramDrive = drive;
  state.Portable = IsRemovableDrive(state.ProgramFile);
  state.LocationKnown = true;
}

// Case folding of ASCII and of the code page 1252 letters, whose capitals sit 32 below the
// small letters except for the four pairs of the 0x8A..0x9F block.
uint8_t FoldCase(uint8_t c) {
  // 0xD7 is the multiplication sign in the middle of the capitals and has no small form. Example:
  // 0xC9 becomes 0xE9.
  if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return static_cast<uint8_t>(c + 0x20);
  if (c == 0x8A || c == 0x8C || c == 0x8E) return static_cast<uint8_t>(c + 0x10);
  if (c == 0x9F) return 0xFF;
  return c;
}

// symlink_status looks at the link itself, so a link to a folder answers true here, as does a path
// that does not exist.
bool IsLinkOrNotFolder(const fs::path& path) {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(path, ec);
  return ec || status.type() != fs::file_type::directory;
}

// The entries of a folder, sorted by name, so every walk is in the same order on every system.
std::vector<fs::directory_entry> SortedEntries(const fs::path& folder) {
  std::vector<fs::directory_entry> entries;
  std::error_code ec;
  // An error ends the loop and the entries read so far are returned; a missing folder gives an
  // empty list. As the list is complete before a caller walks it, the caller may delete or add
  // entries on the way.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    entries.push_back(*it);
  }
  std::sort(entries.begin(), entries.end(),
            [](const fs::directory_entry& a, const fs::directory_entry& b) { return a.path() < b.path(); });
  return entries;
}

// A link to a folder is not a folder here, which keeps the recursive walks inside their tree and
// out of link cycles.
bool IsFolderEntry(const fs::directory_entry& entry) {
  std::error_code ec;
  return entry.symlink_status(ec).type() == fs::file_type::directory;
}

// Compares byte by byte without regard to case. "*.*" is answered up front because it must also
// match names without a dot.
bool MatchesMask(std::string_view name, std::string_view mask) {
  if (mask == "*.*" || mask == "*") return true;
  // Iterative wildcard match with one back-tracking point, enough for "*" and "?".
  size_t n = 0, m = 0, starMask = std::string_view::npos, starName = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == '?' || FoldCase(uint8_t(mask[m])) == FoldCase(uint8_t(name[n])))) {
      ++n;
      ++m;
    } else if (m < mask.size() && mask[m] == '*') {
      // The star first stands for nothing; its place in the mask and in the name are noted for
      // later retries.
      starMask = m++;
      starName = n;
    } else if (starMask != std::string_view::npos) {
      // After a mismatch the last star takes one more character and the rest of the mask is tried
      // again. With "*.txt" and "a.b.txt", the first dot matches but "b" fails against "t", so the
      // star grows until it covers "a.b".
      m = starMask + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

// Lists the matches of the subfolders before those of the folder itself. The returned count covers
// direct entries: a subfolder counts as one even when nothing in it matched, so its parent is not
// taken for empty.
int32_t FindFilesIn(const fs::path& folder, std::string_view mask, std::vector<fs::path>& list, bool addEmptyFolders,
                    int32_t depth) {
  int32_t found = 0;
  const std::vector<fs::directory_entry> entries = SortedEntries(folder);
  for (const auto& entry : entries) {
    if (!IsFolderEntry(entry)) continue;
    FindFilesIn(entry.path(), mask, list, addEmptyFolders, depth + 1);
    ++found;
  }
  for (const auto& entry : entries) {
    if (IsFolderEntry(entry) || !MatchesMask(entry.path().filename().string(), mask)) continue;
    list.push_back(entry.path());
    ++found;
  }
  // A folder with files that all miss the mask is listed as empty too. The depth test keeps the
  // starting folder out of the list, and the closing slash tells folders from files.
  if (addEmptyFolders && depth > 0 && found == 0) list.push_back(WithTrailingSeparator(folder));
  return found;
}

std::string GroupDigits(uint64_t value) {
  std::string digits = std::to_string(value);
  // Works from the right, so an insertion does not shift the places still to come: 1234567 becomes
  // "1234 567" at 4, then "1 234 567" at 1.
  for (int32_t at = int32_t(digits.size()) - 3; at > 0; at -= 3) digits.insert(size_t(at), 1, ' ');
  return digits;
}

// "%.0n" and "%.2n" with a blank between digit groups; sizes are never negative but -1.
std::string FormatGrouped(double value, int32_t decimals, char decimalSeparator) {
  const bool negative = value < 0;
  const double scale = decimals == 2 ? 100.0 : 1.0;
  // Rounding happens before the number is split, so a carry reaches the whole part: 1.999 with two
  // decimals is 200 and gives "2.00", not "1.100".
  const auto scaled = static_cast<uint64_t>(std::llround(std::fabs(value) * scale));
  // The sign is dropped when the value rounds to zero, so -0.3 without decimals is "0".
  std::string text = (negative && scaled != 0 ? "-" : "") + GroupDigits(scaled / uint64_t(scale));
  if (decimals == 2) {
    const uint64_t cents = scaled % 100;
    text += decimalSeparator;
    text += char('0' + cents / 10);
    text += char('0' + cents % 10);
  }
  return text;
}

// Days from 1 January 1970 of a proleptic Gregorian date (H. Hinnant's algorithm).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // January and February count as the last months of the year before, which puts the leap day at
  // the very end of a year.
  y -= m <= 2;
  // The subtraction of 399 makes the division round down for negative years, where C++ would round
  // towards zero.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // Day of the year counted from 1 March, which is 0; 1 January is (153 * 10 + 2) / 5 + 1 - 1 =
  // 306.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

constexpr int64_t UnixEpochDay = 25569;  // 1 January 1970 counted from 30 December 1899

// Whole days since 30 December 1899 plus the part of the day gone by, in local time: 06:00 on 1
// January 1970 is 25569.25.
double LocalDateTime(time_t seconds, int32_t milliseconds) {
  std::tm local{};
  localtime_r(&seconds, &local);
  const int64_t days = DaysFromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) + UnixEpochDay;
  const double dayFraction =
      (local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + milliseconds / 1000.0) / 86400.0;
  return double(days) + dayFraction;
}

// Copies or moves one level and calls itself for the subfolders. Entries outside the snapshot are
// passed over, so a destination inside the source does not get copied into itself again and again.
void CopyTree(const fs::path& source, const fs::path& destination, const std::set<fs::path>& snapshot,
              bool overwrite, bool move, std::vector<fs::path>& notCopied) {
  for (const auto& entry : SortedEntries(source)) {
    if (!snapshot.contains(entry.path())) continue;
    const fs::path target = destination / entry.path().filename();
    std::error_code ec;
    if (IsFolderEntry(entry)) {
      // An error here is not handled on the spot: when the folder could not be made, the files
      // below it fail to copy and end up in notCopied one by one.
      fs::create_directory(target, ec);
      CopyTree(entry.path(), target, snapshot, overwrite, move, notCopied);
      if (move) fs::remove(entry.path(), ec);  // only succeeds when the folder became empty
      continue;
    }
    // Asks about the entry itself, so a link whose target is gone still counts as present.
    const bool targetExists = fs::exists(fs::symlink_status(target, ec));
    bool copied = false;
    if (!targetExists || overwrite) {
      if (entry.is_symlink(ec)) {
        // copy_symlink does not replace an existing entry, so the old one has to go first.
        if (targetExists) fs::remove(target, ec);
        fs::copy_symlink(entry.path(), target, ec);
        copied = !ec;
      } else {
        copied = fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing, ec) && !ec;
      }
    }
    // A source file may only go when its content is safe at the destination.
    const bool arrived = copied || (targetExists && SameFileContents(entry.path(), target));
    // A target with the same content counts as arrived even when overwriting is off. Such a file
    // is not reported, and a move removes its source.
    if (!arrived) {
      notCopied.push_back(entry.path());
    } else if (move) {
      fs::remove(entry.path(), ec);
    }
  }
}

}  // namespace

// Starts afresh: the remembered folders, the drive answers and the saved current folders all
// belong to the former object and are dropped with it. The pointer is kept, not owned, so the
// object must outlive its use here.
void SetSystemFolders(ISystemFolders* folders) {
  TPathState& state = State();
  state = TPathState();
  state.Folders = folders;
  ResetTempFiles();
}

ISystemFolders& SystemFolders() {
  if (!State().Folders) throw TNotAvailable("system folders");
  return *State().Folders;
}

// The reference points into the shared state, so a later SetSystemFolders changes what it shows;
// copy the path to keep it.
const fs::path& ProgramFile() {
  EnsureLocation();
  return State().ProgramFile;
}

const fs::path& ProgramFolder() {
  EnsureLocation();
  return State().ProgramFolder;
}

const std::string& ProgramDrive() {
  EnsureLocation();
  return State().ProgramDrive;
}

// Decided once, when the program's location is first needed, and not asked again afterwards.
bool PortableMode() {
  EnsureLocation();
  return State().Portable;
}

// Kinds, with the folder in portable mode in brackets:
// 0 common data: the per-user data folder + "Tessarin/", as a desktop user has no machine-wide
//   folder of his own (program folder); 1 folder 0 + "Hidden/"; 2 folder 0 + "Public/";
// 3 user data: the per-user data folder + "Tessarin/" (program folder);
// 4 documents: the user's documents folder + "Tessarin/" (program folder); 5 folder 4 + "Spellcheck/".
fs::path GetSpecialFolder(int32_t kind) {
  if (kind < 0 || kind > 5) throw std::invalid_argument("special folder kind " + std::to_string(kind));
  // Kinds 1, 2 and 5 call this method for their parent kind, so the parent folder is made and
  // remembered along with them.
  if (const auto& cached = State().SpecialFolders[size_t(kind)]) return *cached;
  fs::path folder;
  if (kind == 1) {
    folder = GetSpecialFolder(0) / "Hidden/";
  } else if (kind == 2) {
    folder = GetSpecialFolder(0) / "Public/";
  } else if (kind == 5) {
    folder = GetSpecialFolder(4) / "Spellcheck/";
  } else if (PortableMode()) {
    folder = ProgramFolder();
  } else {
    ISystemFolders& folders = SystemFolders();
    fs::path base = kind == 4 ? folders.DocumentsFolder() : folders.DataHome();
    // Without a per-user data folder the documents folder is the base for the data kinds as well.
    if (base.empty()) base = folders.DocumentsFolder();
    folder = WithTrailingSeparator(base) / "Tessarin/";
  }
  // The path is remembered and returned even when the folder cannot be made; later calls take the
  // remembered path and do not try again.
  ForceDirectories(folder);
  State().SpecialFolders[size_t(kind)] = folder;
  return folder;
}

fs::path GetCurrentFolder() {
  std::error_code ec;
  const fs::path current = fs::current_path(ec);
  return ec ? fs::path() : WithTrailingSeparator(current);
}

bool SuggestsDocFolder() {
  // OptionsExist has to stand first, as the tests after it read the options.
  return OptionsExist() && (Options().LoadSave.Flags & SuggestDocFolderFlag) != 0 && !Options().LoadSave.DocFolder.empty();
}

fs::path GetInitialFolder() {
  if (SuggestsDocFolder()) {
    const fs::path& folder = Options().LoadSave.DocFolder;
    // Made when missing; a folder that cannot be made (a drive gone) leaves the current one.
    if (ForceDirectories(folder)) return WithTrailingSeparator(folder);
  }
  return GetCurrentFolder();
}

void PushCurrentDir() {
  std::error_code ec;
  // When the current folder cannot be read, an empty path is pushed, so that each push still has
  // its matching pop.
  State().DirStack.push_back(fs::current_path(ec));
}

void PopCurrentDir() {
  std::vector<fs::path>& stack = State().DirStack;
  if (stack.empty()) return;
  std::error_code ec;
  // An empty entry or a folder that is gone leaves the current folder as it is; the entry is taken
  // off the stack all the same.
  if (!stack.back().empty()) fs::current_path(stack.back(), ec);
  stack.pop_back();
}

bool DirectoryExists(const fs::path& path) {
  std::error_code ec;
  return !path.empty() && fs::is_directory(path, ec);
}

bool ForceDirectories(const fs::path& path) {
  if (path.empty()) return false;
  std::error_code ec;
  fs::create_directories(path, ec);
  // The answer is whether the folder is there now. The result of create_directories would not do,
  // as it is false for a folder that existed before.
  return fs::is_directory(path, ec);
}

void AddTrailingBackslash(std::string& path) {
  // An empty path stays empty, since a slash added to it would turn it into the root folder.
  if (!path.empty() && path.back() != '/') path += '/';
}

fs::path WithTrailingSeparator(const fs::path& path) {
  std::string text = path.string();
  AddTrailingBackslash(text);
  return fs::path(text);
}

namespace {

// Code page 1252 at 0x80..0x9F; the codes it leaves out stand for themselves.
constexpr std::array<char16_t, 32> Cp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Well-formed UTF-8 only: no overlong forms, no surrogates, nothing above U+10FFFF.
bool DecodeUtf8(std::string_view text, std::u32string& out) {
  out.clear();
  for (size_t i = 0; i < text.size();) {
    const uint8_t lead = uint8_t(text[i]);
    if (lead < 0x80) {
      out += char32_t(lead);
      ++i;
      continue;
    }
    size_t extra = 0;
    char32_t code = 0;
    // The smallest code that needs this many bytes. The bytes C0 AF decode to 0x2F, below 0x80,
    // and are refused as an overlong form.
    char32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
      extra = 1, code = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2, code = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3, code = lead & 0x07, least = 0x10000;
    } else {
      return false;
    }
    // The text ends in the middle of a character; this test must come before the following bytes
    // are read.
    if (i + extra >= text.size()) return false;
    for (size_t k = 1; k <= extra; ++k) {
      const uint8_t next = uint8_t(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      // Each following byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
      code = code << 6 | (next & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    out += code;
    i += extra + 1;
  }
  return true;
}

// The characters of a text: UTF-8 when the text is well-formed UTF-8 (as file names and most
// settings are), else the 8-bit text of code page 1252 (as the INI files of Windows hold it).
std::u32string TextChars(std::string_view text) {
  std::u32string chars;
  // The text is taken as a whole: one malformed byte makes all of it code page 1252. A text ending
  // in a lone E9 fails as UTF-8 and gives U+00E9, the same character as the UTF-8 bytes C3 A9.
  if (DecodeUtf8(text, chars)) return chars;
  chars.clear();
  for (char c : text) {
    const uint8_t byte = uint8_t(c);
    chars += byte >= 0x80 && byte < 0xA0 ? char32_t(Cp1252High[byte - 0x80]) : char32_t(byte);
  }
  return chars;
}

// Simple case folding (to lower case) of the letters of the Latin, Greek, Cyrillic and Armenian
// scripts and of the full-width Latin letters; other characters stand for themselves.
char32_t FoldChar(char32_t c) {
  // True for the capitals of a range in which capital and small letter alternate, starting with a
  // capital: from 0x139 on, 0x139 and 0x13B are capitals, 0x13A and 0x13C their small letters.
  const auto pairEven = [&](char32_t first, char32_t last) { return c >= first && c <= last && (c - first) % 2 == 0; };
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + 32 : c;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  if (c == 0x178) return 0xFF;
  if (pairEven(0x100, 0x136) || pairEven(0x139, 0x147) || pairEven(0x14A, 0x176) || pairEven(0x179, 0x17D) ||
      pairEven(0x1CD, 0x1DB) || pairEven(0x1DE, 0x1EE) || pairEven(0x1F8, 0x21E) || pairEven(0x222, 0x232) ||
      pairEven(0x246, 0x24E) || pairEven(0x3D8, 0x3EE) || pairEven(0x460, 0x480) || pairEven(0x48A, 0x4BE) ||
      pairEven(0x4C1, 0x4CD) || pairEven(0x4D0, 0x52E) || pairEven(0x1E00, 0x1E94) || pairEven(0x1EA0, 0x1EFE))
    return c + 1;
  if (c == 0x386) return 0x3AC;
  if (c >= 0x388 && c <= 0x38A) return c + 37;
  if (c == 0x38C) return 0x3CC;
  if (c == 0x38E || c == 0x38F) return c + 63;
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  if (c >= 0x410 && c <= 0x42F) return c + 32;
  if (c == 0x4C0) return 0x4CF;
  if (c >= 0x531 && c <= 0x556) return c + 48;
  if (c >= 0xFF21 && c <= 0xFF3A) return c + 32;
  return c;
}

}  // namespace

bool IsSameText(std::string_view a, std::string_view b) { return CompareTextIgnoringCase(a, b) == 0; }

// Orders by the folded character codes, and a text that is the beginning of the other comes first.
// Each side is decoded on its own, so a code page 1252 text can equal a UTF-8 one: the byte C9
// matches the bytes C3 A9.
int32_t CompareTextIgnoringCase(std::string_view a, std::string_view b) {
  const auto ascii = [](std::string_view t) { return std::all_of(t.begin(), t.end(), [](char c) { return uint8_t(c) < 0x80; }); };
  // Plain ASCII means the same in both encodings, so this branch gives the answer of the general
  // one without building decoded copies.
  if (ascii(a) && ascii(b)) {
    const size_t count = std::min(a.size(), b.size());
    for (size_t i = 0; i < count; ++i) {
      const char32_t p = FoldChar(uint8_t(a[i]));
      const char32_t q = FoldChar(uint8_t(b[i]));
      if (p != q) return p < q ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
  }
  const std::u32string x = TextChars(a);
  const std::u32string y = TextChars(b);
  const size_t count = std::min(x.size(), y.size());
  for (size_t i = 0; i < count; ++i) {
    const char32_t p = FoldChar(x[i]);
    const char32_t q = FoldChar(y[i]);
    if (p != q) return p < q ? -1 : 1;
  }
  return x.size() == y.size() ? 0 : (x.size() < y.size() ? -1 : 1);
}

// Folds byte by byte as code page 1252, without the UTF-8 test that CompareTextIgnoringCase makes;
// the length in bytes stays the same.
std::string FoldedText(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) c = char(FoldCase(uint8_t(c)));
  return folded;
}

std::string RemoveFileExt(const std::string& name) {
  const size_t slash = name.find_last_of('/');
  const size_t dot = name.find_last_of('.');
  // A dot before the last slash belongs to a folder: "a.b/c" stays whole, while "a.b/c.tar.gz"
  // becomes "a.b/c.tar".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name;
  return name.substr(0, dot);
}

std::vector<std::string> SplitPath(const fs::path& folder) {
  std::vector<std::string> parts;
  for (const fs::path& part : folder) {
    // A closing slash gives an empty last part, which is left out: "/home/x/" becomes "/", "home"
    // and "x".
    if (!part.empty()) parts.push_back(part.string());
  }
  return parts;
}

fs::path NormalizeShellPath(const fs::path& path) {
  // A bare or relative name is no full path and stays as it is, so that callers can still
  // place it in a folder of their choice.
  if (!path.is_absolute()) return path;
  // Works on the text alone, so the path need not exist and links are not followed: "/a/./b/../c"
  // becomes "/a/c".
  return path.lexically_normal();
}

std::string RemoveInvalidFileNameChars(std::string_view text) {
  std::string result;
  std::copy_if(text.begin(), text.end(), std::back_inserter(result),
               [](char ch) { return std::string_view("\"*/:<>?\\|").find(ch) == std::string_view::npos; });
  return result;
}

fs::path GetDefaultTablePath() { return GetSpecialFolder(DocumentsFolderKind) / "Default Table.rtf"; }

fs::path ExpandSettingsFileName(const fs::path& name) {
  // A name with any folder part is taken as it is; a bare name is placed in the documents folder.
  if (name.has_parent_path()) return name;
  return GetSpecialFolder(DocumentsFolderKind) / name;
}

// Follows links. Folders, devices and missing files give -1, which tells them from an empty file
// with 0.
int64_t GetFileSizeByName(const fs::path& path) {
  struct stat info{};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
  return int64_t(info.st_size);
}

bool ReadFileBytes(const fs::path& file, int64_t maxSize, std::vector<uint8_t>& bytes) {
  const int64_t size = GetFileSizeByName(file);
  // Tested before the buffer is made, so maxSize also limits the memory used. An empty file counts
  // as a failure.
  if (size <= 0 || size > maxSize) return false;
  std::ifstream in(file, std::ios::binary);
  bytes.resize(size_t(size));
  return bool(in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size)));
}

int64_t GetClusterSize(const fs::path& folder) {
  struct statvfs info{};
  // A cluster of 1 makes the rounding in the callers leave the plain file size.
  if (::statvfs(folder.c_str(), &info) != 0 || info.f_frsize == 0) return 1;
  return int64_t(info.f_frsize);
}

int64_t GetFileSizeOnDisk(const fs::path& path) {
  const int64_t size = GetFileSizeByName(path);
  if (size <= 0) return size;
  const int64_t cluster = GetClusterSize(path.parent_path().empty() ? fs::path(".") : path.parent_path());
  // Rounds up to whole clusters: with 4096, a size of 5000 gives 9095 / 4096 = 2 clusters, 8192
  // bytes, while 4096 stays 4096.
  return (size + cluster - 1) / cluster * cluster;
}

int64_t GetFolderSizeOnDisk(const fs::path& folder) {
  int64_t total = 0;
  const int64_t cluster = GetClusterSize(folder);
  for (const auto& entry : SortedEntries(folder)) {
    if (IsFolderEntry(entry)) {
      // The subfolder asks for its own cluster size, which may differ when another volume is
      // mounted there. Folders add nothing for themselves.
      total += GetFolderSizeOnDisk(entry.path());
      continue;
    }
    const int64_t size = GetFileSizeByName(entry.path());
    if (size > 0) total += (size + cluster - 1) / cluster * cluster;
  }
  return total;
}

std::string FormatFileSize(int64_t size, char decimalSeparator) {
  constexpr int64_t MiB = 1048576;
  // Examples of the steps, with a dot as separator: 65534 is "65 534 bytes", 65535 is "64 KB",
  // 2097152 is "2 MB" and 16777216 is "16.00 MB". The test for large sizes comes before the one
  // for whole megabytes, so large sizes show two decimals even when they are whole.
  if (size < 65535) return FormatGrouped(double(size), 0, decimalSeparator) + " bytes";
  if (size >= 16777215) return FormatGrouped(double(size) / MiB, 2, decimalSeparator) + " MB";
  if (size % MiB == 0) return FormatGrouped(double(size / MiB), 0, decimalSeparator) + " MB";
  return FormatGrouped(double(size) / 1024, 0, decimalSeparator) + " KB";
}

std::string FormatFileSizeOf(const fs::path& path, char decimalSeparator) {
  return FormatFileSize(GetFileSizeByName(path), decimalSeparator);
}

std::string FormatFolderSize(const fs::path& folder, char decimalSeparator) {
  return FormatFileSize(GetFolderSizeOnDisk(folder), decimalSeparator);
}

double GetFileDateTime(const fs::path& path, bool lastWrite) {
  struct statx info{};
  const unsigned mask = lastWrite ? STATX_MTIME : (STATX_BTIME | STATX_MTIME);
  // A file that cannot be queried gets the present time, so the result does not tell whether the
  // file exists.
  if (::statx(AT_FDCWD, path.c_str(), 0, mask, &info) != 0) return NowDateTime();
  // File systems that keep no creation time give the last write instead.
  const bool useBirth = !lastWrite && (info.stx_mask & STATX_BTIME);
  time_t seconds = useBirth ? time_t(info.stx_btime.tv_sec) : time_t(info.stx_mtime.tv_sec);
  std::tm local{};
  localtime_r(&seconds, &local);
  // Goes down to an even second, 12:00:07 to 12:00:06; do not compare the result with a finer
  // time.
  seconds -= local.tm_sec % 2;
  return LocalDateTime(seconds, 0);
}

double NowDateTime() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return LocalDateTime(now.tv_sec, int32_t(now.tv_nsec / 1000000));
}

int64_t DateTimeToSeconds(double dateTime) {
  constexpr int64_t DateDelta = 693594;  // days from 1 January of the year 1 to 30 December 1899, plus one
  const double whole = std::trunc(dateTime);
  // The fraction counts forward from midnight even for negative days, hence fabs: -1.25 is day -1
  // at 06:00. Rounding to milliseconds first keeps a time stored a hair below a full second from
  // losing that second.
  const auto milliseconds = int64_t(std::llround(std::fabs(dateTime - whole) * 86400000.0));
  return (DateDelta + int64_t(whole)) * 86400 + milliseconds / 1000;
}

bool SameFileContents(const fs::path& a, const fs::path& b) {
  const int64_t size = GetFileSizeByName(a);
  // Different sizes settle the matter without reading; a missing file has size -1 and equals
  // nothing.
  if (size < 0 || size != GetFileSizeByName(b)) return false;
  std::ifstream first(a, std::ios::binary), second(b, std::ios::binary);
  if (!first || !second) return false;
  std::array<char, 65536> x{}, y{};
  while (first && second) {
    first.read(x.data(), x.size());
    second.read(y.data(), y.size());
    // The last read falls short and puts the stream in a failed state, but gcount still tells how
    // many bytes came, so the tail is compared before the loop ends.
    if (first.gcount() != second.gcount() || !std::equal(x.begin(), x.begin() + first.gcount(), y.begin())) {
      return false;
    }
  }
  // The loop also ends on a read error; both streams must have reached the end for the files to
  // count as equal.
  return first.eof() && second.eof();
}

bool SaveStringToFile(const fs::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), std::streamsize(text.size()));
  // Buffered bytes may reach the disk as late as here, so the stream is closed before its state is
  // read. The old content is already gone if writing fails; WriteFileAtomically keeps it.
  out.close();
  return bool(out);
}

void WriteFileAtomically(const fs::path& path, std::string_view text) {
  // The temporary file stands beside the target, because rename can replace a file in one step
  // within one file system but not across two.
  std::string pattern = path.string() + ".XXXXXX";
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) throw TFileError(TFileError::Kind::Create, path);
  const fs::path temporary(pattern);
  struct stat old{};
  // mkstemp makes a file open to its owner alone; an existing target passes its permissions on to
  // the new file.
  if (::stat(path.c_str(), &old) == 0) ::fchmod(fd, old.st_mode & 07777);
  bool ok = true;
  size_t written = 0;
  while (ok && written < text.size()) {
    // write may take fewer bytes than offered, so the loop goes on from where it stopped; a call
    // broken off by a signal is simply repeated.
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) written += size_t(n);
  }
  // The data must be on the disk before the rename, or a crash could leave the new name on an
  // incomplete file.
  ok = ok && ::fsync(fd) == 0;
  // close stands on the left of the && so that it also runs after an earlier failure and the
  // descriptor is not leaked.
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(temporary.c_str());
    throw TFileError(TFileError::Kind::Write, path);
  }
}

bool SeekFileStart(int fileDescriptor) { return ::lseek(fileDescriptor, 0, SEEK_SET) == 0; }

bool IsFolderEmpty(const fs::path& folder) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  // A folder that cannot be read counts as empty too.
  return ec || it == fs::directory_iterator();
}

void RemoveEmptySubfolders(const fs::path& folder) {
  for (const auto& entry : SortedEntries(folder)) {
    std::error_code ec;
    // Looks at direct subfolders and does not go deeper. fs::remove refuses a folder with content,
    // so one that merely could not be read is not lost.
    if (IsFolderEntry(entry) && IsFolderEmpty(entry.path())) fs::remove(entry.path(), ec);
  }
}

void DeleteFolderTree(const fs::path& folder) {
  std::error_code ec;
  // A link to a folder is refused here, so the tree it points to stays untouched.
  if (IsLinkOrNotFolder(folder)) return;
  for (const auto& entry : SortedEntries(folder)) {
    if (IsFolderEntry(entry)) {
      DeleteFolderTree(entry.path());
      continue;
    }
    const fs::file_status status = entry.symlink_status(ec);
    // Read-only files are kept as the user marked them.
    if (status.type() != fs::file_type::symlink && (status.permissions() & fs::perms::owner_write) == fs::perms::none) {
      continue;
    }
    fs::remove(entry.path(), ec);
  }
  // Fails without notice while a kept file remains inside, so the folders leading to such a file
  // stay as well.
  fs::remove(folder, ec);
}

bool DeleteToRecycleBin(const fs::path& path) { return SystemFolders().MoveToTrash(path); }

void FindFiles(const fs::path& folder, std::string_view mask, std::vector<fs::path>& list, bool addEmptyFolders) {
  FindFilesIn(folder, mask, list, addEmptyFolders, 0);
}

void ListFolderTree(const fs::path& folder, std::vector<fs::path>& list) {
  for (const auto& entry : SortedEntries(folder)) {
    // A folder comes before its contents.
    list.push_back(entry.path());
    if (IsFolderEntry(entry)) ListFolderTree(entry.path(), list);
  }
}

std::vector<fs::path> CopyFolderTree(const fs::path& source, const fs::path& destination, bool overwrite, bool move) {
  std::vector<fs::path> listed;
  // The listing must be taken before the destination is made: copying "/a" into a new "/a/b" then
  // leaves "/a/b" out of the snapshot, and CopyTree skips it.
  ListFolderTree(source, listed);
  const std::set<fs::path> snapshot(listed.begin(), listed.end());
  std::vector<fs::path> notCopied;
  ForceDirectories(destination);
  CopyTree(source, destination, snapshot, overwrite, move, notCopied);
  return notCopied;
}

TDriveType GetDriveTypeOf(const fs::path& path) {
  const TVolumeInfo volume = SystemFolders().VolumeOf(NormalizeShellPath(path));
  if (volume.MountPoint.empty()) return TDriveType::NoRootDir;
  // Tested before Removable, so a volume that is both counts as a network drive.
  if (volume.Network) return TDriveType::Remote;
  return volume.Removable ? TDriveType::Removable : TDriveType::Fixed;
}

// Example: "/media/stick" was remembered as removable and is now unplugged, so the system names
// "/" as the volume of "/media/stick/a.txt". The remembered point is longer than "/" and lies on
// the path, so the answer is still true.
bool IsRemovableDrive(const fs::path& path) {
  const fs::path normal = NormalizeShellPath(path);
  const TVolumeInfo volume = SystemFolders().VolumeOf(normal);
  std::map<std::string, bool>& cache = State().DriveCache;
  const std::string mountPoint = volume.MountPoint.string();
  // A remembered mount point below the volume found now is a drive that was unplugged.
  const std::string text = normal.string();
  const std::string* best = nullptr;
  for (const auto& [point, removable] : cache) {
    // The prefix must end at a slash, otherwise "/media/stick" would also claim
    // "/media/stick2/a.txt". The longest fitting mount point wins, as the innermost volume holds
    // the file.
    const bool holds = text == point || (text.starts_with(point) && (point.ends_with('/') || text[point.size()] == '/'));
    if (holds && point.size() > mountPoint.size() && (!best || point.size() > best->size())) best = &point;
  }
  if (best) return cache[*best];
  const auto found = cache.find(mountPoint);
  // The first answer for a mount point stands until SetSystemFolders clears the cache.
  if (found != cache.end()) return found->second;
  const bool removable = volume.Removable && !volume.Network;
  if (!mountPoint.empty()) cache[mountPoint] = removable;
  return removable;
}

std::string ShortenPathToWidth(const std::string& path, const std::function<int32_t(std::string_view)>& textWidth,
                               int32_t width, bool showFullPath) {
  // A folder path keeps its full text, since the file name after a closing slash would be empty.
  const bool isFolder = !path.empty() && path.back() == '/';
  const std::string text = (showFullPath || isFolder) ? path : fs::path(path).filename().string();
  if (textWidth(text) <= width) return text;

  const size_t firstSeparator = text.find('/');
  size_t prefixLength = 0;
  if (firstSeparator != std::string::npos) {
    prefixLength = text.find_first_not_of('/', firstSeparator);
    if (prefixLength == std::string::npos) prefixLength = text.size();
  }
  const std::string prefix = text.substr(0, prefixLength);
  // The prefix, "/" for a full path or the first folder for a relative one, is kept whole, and its
  // width comes off the space for the rest.
  const int32_t available = width - textWidth(prefix);

  std::vector<std::string> parts;
  for (size_t start = prefixLength;;) {
    const size_t end = text.find('/', start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  const auto join = [](const std::vector<std::string>& list) {
    std::string joined;
    for (size_t i = 0; i < list.size(); ++i) joined += (i ? "/" : "") + list[i];
    return joined;
  };

  const int32_t ellipsisFolderWidth = textWidth(".../");
  bool removed = false;
  // Drops the second part while more than two are left, then the first, until the rest fits. With
  // one unit per character and width 18, "/home/user/docs/file.txt" loses "user" and "docs" and
  // becomes "/home/.../file.txt".
  while (parts.size() >= 2 && textWidth(join(parts)) + (removed ? ellipsisFolderWidth : 0) > available) {
    parts.erase(parts.begin() + (parts.size() > 2 ? 1 : 0));
    removed = true;
  }
  if (removed) parts.insert(parts.begin() + (parts.size() >= 2 ? 1 : 0), "...");

  std::string& last = parts.back();
  const int32_t ellipsisWidth = textWidth("...");
  bool shortened = false;
  // A last part that is still too wide loses characters from its middle, down to ten bytes:
  // "abcdefghijkl" becomes "abcde...hijkl". Because of that limit the result can be wider than
  // asked.
  while (last.size() >= 11 && textWidth(join(parts)) + (shortened ? ellipsisWidth : 0) > available) {
    last.erase(last.size() / 2, 1);
    shortened = true;
  }
  if (shortened) last.insert(last.size() / 2 + last.size() % 2, "...");
  return prefix + join(parts);
}

std::string EscapeMenuCaption(std::string_view text) {
  // A lone "-" is the caption of a separator line in menus; the added blank keeps it an ordinary
  // item.
  if (text == "-") return "- ";
  std::string result;
  for (const char ch : text) {
    result += ch;
    // A single "&" marks the shortcut letter in a menu and is not shown, so "R&D" has to become
    // "R&&D".
    if (ch == '&') result += '&';
  }
  return result;
}

}  // namespace tessarin
