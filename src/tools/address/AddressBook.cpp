/*
 * Reads address books into lists and writes them back in the same line format. Loading splits the
 * file into lines, gathers a title and its address up to the next empty line, and hands the whole
 * list to normalising, which settles clashing titles and sorts. Because an empty line ends an
 * entry, text from the editor has to pass through AddressForBook before it is stored, or its later
 * lines would be read as another entry.
 */
#include "tools/address/AddressBook.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <system_error>

#include "foundation/Paths.h"
#include "foundation/TOptions.h"

namespace fs = std::filesystem;

namespace tessarin {

namespace {

// A book is a short text; a file beyond this is not one and loads as empty.
constexpr int64_t MaxBookFileSize = 64 * 1024 * 1024;

// Takes CR, LF and CR LF alike as one break. "a\r\n\r\nb" gives "a", "" and "b"; a break at the
// very end adds no empty line, and an unreadable file gives no lines.
std::vector<std::string> FileLines(const fs::path& file) {
  std::vector<uint8_t> bytes;
  std::vector<std::string> lines;
  if (!ReadFileBytes(file, MaxBookFileSize, bytes)) return lines;
  std::string line;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = char(bytes[i]);
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      lines.push_back(std::move(line));
      line.clear();
    } else {
      line.push_back(c);
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

void CutTo(std::string& text, size_t length) {
  if (text.size() > length) text.resize(length);
}

struct TTitleLess {
  bool operator()(const std::string& a, const std::string& b) const { return CompareTextIgnoringCase(a, b) < 0; }
};

// "Home (12)" -> "Home"; a title of at most 4 characters, or one without the blank before the
// parenthesis, keeps its ending.
std::string TitleBase(const std::string& title) {
  if (title.size() <= 4 || title.back() != ')') return title;
  // For "Home (12)" open walks from 8 back to 6, the first digit; "Home ()" leaves it on the
  // closing parenthesis, so that title stays whole.
  size_t open = title.size() - 1;
  while (open > 0 && std::isdigit(static_cast<unsigned char>(title[open - 1]))) --open;
  if (open == title.size() - 1 || open < 2 || title[open - 1] != '(' || title[open - 2] != ' ') return title;
  return title.substr(0, open - 2);
}

}  // namespace

void LoadAddressBook(const fs::path& file, TEnvAddressList& list) {
  const std::vector<std::string> lines = FileLines(file);
  size_t i = 0;
  while (i < lines.size()) {
    if (lines[i].empty()) {
      ++i;
      continue;
    }
    TEnvAddress entry;
    entry.Title = lines[i++];
    CutTo(entry.Title, MaxAddressTitle);
    for (bool first = true; i < lines.size() && !lines[i].empty(); ++i, first = false) {
      if (!first) entry.Address += "\r\n";
      entry.Address += lines[i];
    }
    while (!entry.Address.empty() && (entry.Address.back() == '\r' || entry.Address.back() == '\n'))
      entry.Address.pop_back();
    CutTo(entry.Address, MaxAddressText);
    // Drops a title with no address line under it.
    if (!entry.Title.empty() && !entry.Address.empty()) list.push_back(std::move(entry));
  }
  // Covers entries the list held before the call too; they come first and so keep their titles
  // against the file's.
  NormalizeAddressList(list);
}

// Files the entries in a map keyed by title without regard to case: Bob, bob and BOB with three
// different addresses end as "Bob", "bob (2)" and "BOB (3)".
void NormalizeAddressList(TEnvAddressList& list) {
  std::map<std::string, TEnvAddress, TTitleLess> index;
  for (TEnvAddress& entry : list) {
    const auto found = index.find(entry.Title);
    if (found == index.end()) {
      std::string title = entry.Title;
      index.emplace(std::move(title), std::move(entry));
      continue;
    }
    if (SameAddressText(found->second.Address, entry.Address)) continue;
    // Numbering starts from the bare title, so that a second "Bob (2)" becomes "Bob (3)" and not
    // "Bob (2) (2)".
    const std::string base = TitleBase(entry.Title);
    for (int32_t d = 2;; ++d) {
      std::string title = base + " (" + std::to_string(d) + ")";
      if (index.count(title)) continue;
      entry.Title = title;
      index.emplace(std::move(title), std::move(entry));
      break;
    }
  }
  list.clear();
  list.reserve(index.size());
  for (auto& [title, entry] : index) list.push_back(std::move(entry));
}

int32_t FindNormalizedAddress(const TEnvAddressList& list, const TEnvAddress& made) {
  const std::string base = TitleBase(made.Title);
  int32_t numbered = -1;
  for (size_t i = 0; i < list.size(); ++i) {
    if (!SameAddressText(list[i].Address, made.Address)) continue;
    if (CompareTextIgnoringCase(list[i].Title, made.Title) == 0) return int32_t(i);
    // Keeps the first numbered match but searches on, since the exact title may still follow.
    if (numbered < 0 && CompareTextIgnoringCase(TitleBase(list[i].Title), base) == 0) numbered = int32_t(i);
  }
  return numbered;
}

std::string AddressBookText(const TEnvAddressList& list) {
  std::string text;
  for (size_t i = 0; i < list.size(); ++i) {
    // The entry before already ended in CR LF, so this second one makes the empty line between
    // them.
    if (i > 0) text += "\r\n";
    text += list[i].Title;
    text += "\r\n";
    std::string_view rest = list[i].Address;
    while (!rest.empty()) {
      const size_t end = rest.find("\r\n");
      text += rest.substr(0, end);
      text += "\r\n";
      if (end == std::string_view::npos) break;
      rest.remove_prefix(end + 2);
    }
  }
  return text;
}

void SaveAddressBook(const fs::path& file, const TEnvAddressList& list) { WriteFileAtomically(file, AddressBookText(list)); }

fs::path AddressBookFolder() { return OptionsExist() ? Options().Internal.Envelopes.AddrBookFolder : fs::path(); }

std::vector<fs::path> ListAddressBooks(const fs::path& folder) {
  std::vector<fs::path> books;
  if (!folder.empty()) FindFiles(folder, "*.txt", books, false);
  return books;
}

std::string AddressBookDisplayName(const fs::path& book) { return book.stem().string(); }

fs::path NewAddressBookFileName(const fs::path& folder) {
  for (int32_t n = 1;; ++n) {
    fs::path name = folder / ("My Address Book " + std::to_string(n) + ".txt");
    std::error_code ec;
    // symlink_status does not follow links, so a link whose target is gone still counts as a taken
    // name.
    if (!fs::exists(fs::symlink_status(name, ec))) return name;
  }
}

bool SameAddressText(std::string_view a, std::string_view b) { return IsSameText(a, b); }

std::string WithoutLineBreaks(std::string_view text) {
  std::string result;
  for (size_t i = 0; i < text.size(); ++i) {
    // A CR or LF standing alone is kept.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      ++i;
      continue;
    }
    result.push_back(text[i]);
  }
  return result;
}

std::string AddressForBook(std::string_view text) {
  std::vector<std::string> lines;
  for (;;) {
    const size_t end = text.find("\r\n");
    lines.emplace_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 2);
  }
  std::string result;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) result += "\r\n";
    // "A\r\n\r\nB" becomes "A\r\n \r\nB"; an empty last line stays empty, since no line of the
    // entry follows it.
    result += lines[i].empty() && i + 1 < lines.size() ? std::string(" ") : lines[i];
  }
  return result;
}

}  // namespace tessarin
