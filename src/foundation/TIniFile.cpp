/*
 * Reads settings text into sections of sorted names, and builds such text from a list of lines.
 * Opened for reading, a store parses the whole file in its constructor; OpenSection then picks one
 * group, and the typed reads go through ReadString, which looks the name up there. Opened for
 * writing, OpenSection and WriteString append lines in call order, so a section must be opened
 * before its values are written, and UpdateFile puts the joined text on disk.
 */
#include "foundation/TIniFile.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "foundation/Paths.h"

namespace tessarin {

namespace {

void CheckValueName(const std::string& name) {
  if (!TSettingsStorage::IsSafeValueName(name)) {
    throw std::invalid_argument("settings value name \"" + name + "\" cannot be stored in a settings file");
  }
}

// The whole text must be one number that fits: "12x", " 12" and an overflowing value all fail. A
// leading plus is skipped first because from_chars does not accept one.
bool ParseDecimal(const std::string& text, int32_t& value) {
  const char* first = text.data();
  const char* last = text.data() + text.size();
  if (first != last && *first == '+') ++first;
  if (first == last) return false;
  const auto [end, error] = std::from_chars(first, last, value);
  return error == std::errc() && end == last;
}

}  // namespace

// The section map has no other test of equality, so "[Main]" and "[MAIN]" become one section under
// the spelling met first.
bool TSettingsNameLess::operator()(const std::string& a, const std::string& b) const {
  return CompareTextIgnoringCase(a, b) < 0;
}

// Must run once, after the last AddLine: the names it leaves hold no "=", so a second run would
// drop them all. The lines "A=1", "b=2", "a=3" give the values 1, 2, 3 and the names A, a, b with
// indexes 0, 2, 1.
void TIniFileGroup::Finish() {
  std::vector<TName> names;
  names.reserve(FNames.size());
  for (TName& line : FNames) {
    const size_t equals = line.Name.find('=');
    if (equals == std::string::npos) continue;
    FValues.push_back(TIniFile::DecodeValue(std::string_view(line.Name).substr(equals + 1)));
    names.push_back({line.Name.substr(0, equals), FValues.size() - 1});
  }
  // Stability keeps equal names in file order, which Find needs to return the last one.
  std::stable_sort(names.begin(), names.end(),
                   [](const TName& a, const TName& b) { return CompareTextIgnoringCase(a.Name, b.Name) < 0; });
  FNames = std::move(names);
}

const std::string* TIniFileGroup::Find(const std::string& name) const {
  // The search gives the first name greater than the key, so the entry before it is the last of
  // any equal names.
  const auto after = std::upper_bound(FNames.begin(), FNames.end(), name, [](const std::string& key, const TName& entry) {
    return CompareTextIgnoringCase(key, entry.Name) < 0;
  });
  if (after == FNames.begin() || !IsSameText(std::prev(after)->Name, name)) return nullptr;
  return &FValues[std::prev(after)->ValueIndex];
}

TIniFile::TIniFile(std::filesystem::path fileName, TIniFileMode mode) : FFileName(std::move(fileName)), FMode(mode) {
  // Write mode never loads the old file, so a save keeps only what is written again.
  if (FMode != TIniFileMode::Read) return;
  std::ifstream in(FFileName, std::ios::binary);
  if (!in) return;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return;
  FGroups = ParseText(text);
}

TIniFile::~TIniFile() = default;

TIniSections TIniFile::ParseText(std::string_view text, bool keepShortLines) {
  // A zero byte ends the text; whatever follows it is ignored.
  text = text.substr(0, text.find('\0'));
  TIniSections sections;
  TIniFileGroup* receiving = nullptr;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end;
    // Steps over one line break, be it CR, LF or the pair CR LF. In "A=1\r\nB=2" start goes from 3
    // to 4 past the CR and to 5 past the LF.
    if (start < text.size() && text[start++] == '\r' && start < text.size() && text[start] == '\n') ++start;
    if (line.empty() || (line.size() <= 2 && !keepShortLines)) continue;
    if (line.front() == '[' && line.size() >= 2) {
      std::string name(line.substr(1, line.size() - 2));
      auto& group = sections[name];
      if (!group) group = std::make_unique<TIniFileGroup>();
      receiving = group.get();
    } else if (receiving) {
      receiving->AddLine(std::string(line));
    }
  }
  // Waits for the end of the text because a repeated header may still add lines to an earlier
  // section.
  for (auto& [name, group] : sections) group->Finish();
  return sections;
}

void TIniFile::CheckSectionName(const std::string& fullName) {
  // The explicit length 3 keeps the zero byte in the search set; a plain literal would end before
  // it.
  if (fullName.empty() || fullName.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
    throw std::invalid_argument("settings section name \"" + fullName + "\" cannot be stored in a settings file");
  }
}

std::string TIniFile::EncodeValue(std::string_view value) {
  // Written raw, a line break or a zero byte would cut the value and turn its rest into lines
  // of their own, even into a section header; long strings whose pieces hold line breaks were
  // lost that way.
  if (value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos &&
      !value.starts_with(EscapedValueMarker)) {
    return std::string(value);
  }
  // Backslashes are doubled so that a real backslash followed by "n" does not come back as a line
  // feed. Without the marker they stay single, so "C:\new" is stored unchanged.
  std::string text(EscapedValueMarker);
  text.reserve(EscapedValueMarker.size() + value.size() + value.size() / 8);
  for (const char ch : value) {
    switch (ch) {
      case '\\': text += "\\\\"; break;
      case '\r': text += "\\r"; break;
      case '\n': text += "\\n"; break;
      case '\0': text += "\\0"; break;
      default: text += ch;
    }
  }
  return text;
}

std::string TIniFile::DecodeValue(std::string_view text) {
  if (!text.starts_with(EscapedValueMarker)) return std::string(text);
  text.remove_prefix(EscapedValueMarker.size());
  std::string value;
  value.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // A backslash at the very end has no partner and is kept.
    if (text[i] != '\\' || i + 1 == text.size()) {
      value += text[i];
      continue;
    }
    switch (text[i + 1]) {
      case '\\': value += '\\'; break;
      case 'r': value += '\r'; break;
      case 'n': value += '\n'; break;
      case '0': value += '\0'; break;
      // This continue skips the extra step below the switch, so in "\q" the backslash is kept and
      // "q" is handled by the next round.
      default: value += '\\'; continue;  // the next character is read on its own
    }
    ++i;
  }
  return value;
}

void TIniFile::UpdateFile() {
  if (FMode != TIniFileMode::Write) return;
  // The lines are not cleared, so a later call writes the full text again with whatever was added
  // since.
  WriteFileAtomically(FFileName, Text());
}

std::string TIniFile::Text() const {
  std::string text;
  for (size_t i = 0; i < FLines.size(); ++i) {
    if (i) text += "\r\n";
    text += FLines[i];
  }
  return text;
}

std::vector<std::string> TIniFile::SectionNames() const {
  std::vector<std::string> names;
  for (const auto& [name, group] : FGroups) names.push_back(name);
  return names;
}

bool TIniFile::SectionExists(const std::string& section) {
  return FMode == TIniFileMode::Read && FGroups.contains(RootPath() + section);
}

void TIniFile::OpenSection(const std::string& section) {
  const std::string fullName = RootPath() + section;
  if (FMode == TIniFileMode::Read) {
    const auto found = FGroups.find(fullName);
    // For an unknown section the null group makes the reads that follow return their defaults, not
    // values of the section opened before.
    FCurrentGroup = found == FGroups.end() ? nullptr : found->second.get();
    return;
  }
  // Checked before anything is appended, so a refused name leaves the output lines unchanged.
  CheckSectionName(fullName);
  if (!FLines.empty()) FLines.emplace_back();
  FLines.push_back("[" + fullName + "]");
}

bool TIniFile::ReadBool(const std::string& name, bool defaultValue) {
  // Only the exact text "1" is true; a stored "true" reads as false even when the default is true.
  return ReadString(name, defaultValue ? "1" : "0") == "1";
}

int32_t TIniFile::ReadInteger(const std::string& name, int32_t minimum, int32_t maximum, int32_t defaultValue) {
  int32_t value = 0;
  // A missing name yields the empty string, which fails to parse and so leads to the default too.
  if (!ParseDecimal(ReadString(name, std::string()), value)) return defaultValue;
  // The default may lie outside the range: with limits 1 to 10 and default -1, a stored "-1" stays
  // -1, while "-5" becomes 1.
  if (value == defaultValue) return value;
  return std::max(minimum, std::min(maximum, value));
}

std::string TIniFile::ReadString(const std::string& name, const std::string& defaultValue) {
  if (FMode != TIniFileMode::Read || !FCurrentGroup) return defaultValue;
  const std::string* value = FCurrentGroup->Find(name);
  return value ? *value : defaultValue;
}

void TIniFile::WriteBool(const std::string& name, bool value) { WriteString(name, value ? "1" : "0"); }

void TIniFile::WriteInteger(const std::string& name, int32_t value) { WriteString(name, std::to_string(value)); }

void TIniFile::WriteString(const std::string& name, const std::string& value) {
  // Comes before the mode test, so an unusable name throws in read mode as well.
  CheckValueName(name);
  if (FMode != TIniFileMode::Write) return;
  FLines.push_back(name + "=" + EncodeValue(value));
}

}  // namespace tessarin
