/*
 * Finds the word lists, text files in one folder, and reads them into lines. A list that is absent
 * or cannot be read comes out empty instead of raising an error. Front-coded lists are loaded in
 * their short form, and the caller expands them in a separate step afterwards. The folder is
 * looked up anew at each access, so a changed override applies to the next list loaded.
 */
#include "language/autocorrect/WordListResources.h"

#include "foundation/Paths.h"
#include "foundation/SettingsBlocks.h"
#include "foundation/TOptions.h"
#include "foundation/TOptionsHolder.h"

namespace tessarin {

namespace {

// A shipped list is small; a larger file is not one of ours.
constexpr int64_t MaxListSize = 32 << 20;

std::filesystem::path& OverrideFolder() {
  static std::filesystem::path folder;
  return folder;
}

// "<name>.txt" in the folder, the name matched without regard to case.
std::filesystem::path FindListFile(std::string_view name) {
  const std::string wanted = std::string(name) + ".txt";
  std::error_code error;
  // With the error code a missing folder gives an empty iteration instead of an exception, and the
  // search ends with an empty path.
  for (const auto& entry : std::filesystem::directory_iterator(WordListResourceFolder(), error)) {
    if (IsSameText(entry.path().filename().string(), wanted)) return entry.path();
  }
  return {};
}

// Bytes 14 to 31 stand for 1 to 18 shared characters; the range leaves out Tab, LF and CR, which
// structure the list.
bool IsPrefixByte(char ch) { return uint8_t(ch) >= 14 && uint8_t(ch) <= 31; }

std::string ExpandPart(const std::string& part, const std::string& previous) {
  if (part.empty() || !IsPrefixByte(part[0])) return part;
  // Byte 20 means 7 characters: after "accomodate", byte 20 and "ation" give "accomod" + "ation".
  // The count is limited to the length of the previous text.
  const size_t shared = std::min(size_t(uint8_t(part[0]) - 13), previous.size());
  return previous.substr(0, shared) + part.substr(1);
}

}  // namespace

std::vector<std::string> TxtListLines(std::string_view text) {
  // The text ends at the first zero byte, and what follows it is ignored.
  const size_t zero = text.find('\0');
  if (zero != std::string_view::npos) text = text.substr(0, zero);
  return SplitTextLines(text);
}

void SetWordListResourceFolder(const std::filesystem::path& folder) { OverrideFolder() = folder; }

std::filesystem::path WordListResourceFolder() {
  // An override wins over the folder from the options, and the program's own folder serves when
  // there are no options yet.
  if (!OverrideFolder().empty()) return OverrideFolder();
  if (OptionsExist()) return OptionsHolder().OverusedWordsSources().WordListFolder;
  return ProgramFolder() / "wordlists";
}

void LoadTxtResourceList(std::vector<std::string>& list, std::string_view name) {
  // Cleared first, so a failed load does not leave the caller with old entries.
  list.clear();
  const std::filesystem::path file = FindListFile(name);
  if (file.empty()) return;
  std::vector<uint8_t> bytes;
  if (!ReadFileBytes(file, MaxListSize, bytes)) return;
  list = TxtListLines(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool TxtResourceExists(std::string_view name) {
  const std::filesystem::path file = FindListFile(name);
  std::error_code error;
  // An empty file counts as absent, which lets callers fall back to another list. The error test
  // is needed because file_size returns the largest value, not 0, when it fails.
  return !file.empty() && std::filesystem::file_size(file, error) > 0 && !error;
}

// Expands in place, with the parts before and after the Tab each coded against the same part of
// the previous entry. The first entry has nothing before it and is taken as written.
void ExpandFrontCodedList(std::vector<std::string>& list) {
  if (list.size() < 2) return;
  const auto split = [](const std::string& entry, std::string& left, std::string& right) {
    const size_t tab = entry.find('\t');
    left = entry.substr(0, tab);
    right = tab == std::string::npos ? std::string() : entry.substr(tab + 1);
    return tab != std::string::npos;
  };
  std::string previousLeft, previousRight, left, right;
  split(list[0], previousLeft, previousRight);
  for (size_t i = 1; i < list.size(); ++i) {
    const bool hasTab = split(list[i], left, right);
    left = ExpandPart(left, previousLeft);
    right = ExpandPart(right, previousRight);
    list[i] = hasTab ? left + '\t' + right : left;
    // The expanded parts are kept, not the coded ones, because the next prefix counts characters
    // of the full text. After an entry without a Tab the previous right part is empty, so a prefix
    // there adds nothing.
    previousLeft = left;
    previousRight = right;
  }
}

}  // namespace tessarin
