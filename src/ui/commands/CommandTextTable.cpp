/*
 * Turns shipped text into a sorted table of numbered entries and looks them up by binary search.
 * LoadCommandTextTable fetches the data and hands it to Parse, which rejects numbers that do not
 * rise; Find and Contains depend on that order. StripHelpContext works separately, on a single
 * hint.
 */
#include "ui/commands/CommandTextTable.h"

#include <algorithm>
#include <charconv>

#include "foundation/Errors.h"
#include "foundation/Resources.h"

namespace tessarin {

TCommandTextTable TCommandTextTable::Parse(std::string_view text, std::string_view tableName) {
  TCommandTextTable table;
  size_t pos = 0;
  int32_t lineNumber = 0;
  while (pos < text.size()) {
    const size_t lineStart = pos;
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    // For a last line without a line break this lands one past the end, which still stops the
    // loop.
    pos = end + 1;
    ++lineNumber;
    std::string_view line = text.substr(lineStart, end - lineStart);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;

    // Always throws, so the code after a failed check can rely on a valid tab position and number.
    // The error also carries the byte offset where the line starts.
    const auto fail = [&](const std::string& what) {
      throw TReaderError("Table \"" + std::string(tableName) + "\", line " + std::to_string(lineNumber) + ": " +
                             what,
                         int64_t(lineStart));
    };
    const size_t tab = line.find('\t');
    if (tab == std::string_view::npos || tab == 0) fail("expected a number, a tab and a text");
    uint32_t id = 0;
    const auto [last, error] = std::from_chars(line.data(), line.data() + tab, id);
    // The digits must fill everything before the tab, so "12 " fails, as does a number above
    // 4294967295.
    if (error != std::errc() || last != line.data() + tab) fail("the number is not a decimal number");
    // Equal numbers fail too, which keeps each number unique.
    if (!table.FEntries.empty() && id <= table.FEntries.back().Id) fail("the numbers must rise from line to line");
    // Only the first tab separates; later ones stay in the text.
    table.FEntries.push_back({id, std::string(line.substr(tab + 1))});
  }
  return table;
}

// The view points into the table's own string and must not outlive the table. An entry with an
// empty text looks like a missing one here; Contains tells them apart.
std::string_view TCommandTextTable::Find(uint32_t id) const {
  const auto it = std::ranges::lower_bound(FEntries, id, {}, &TEntry::Id);
  if (it == FEntries.end() || it->Id != id) return {};
  return it->Text;
}

bool TCommandTextTable::Contains(uint32_t id) const {
  return std::ranges::binary_search(FEntries, id, {}, &TEntry::Id);
}

TCommandTextTable LoadCommandTextTable(std::string_view name) {
  const std::string_view data = GetResourceData(name, CommandTableType);
  if (data.empty()) throw TResourceNotFound(name, CommandTableType);
  return TCommandTextTable::Parse(data, name);
}

// "Open#1204" becomes "Open" and answers 1204.
int32_t StripHelpContext(std::string& text) {
  size_t digits = text.size();
  while (digits > 0 && text[digits - 1] >= '0' && text[digits - 1] <= '9') --digits;
  // Only a "#" marks the suffix: a hint that merely ends in a number keeps it.
  if (digits == text.size() || digits == 0 || text[digits - 1] != '#') return 0;
  int32_t context = 0;
  const auto [last, error] = std::from_chars(text.data() + digits, text.data() + text.size(), context);
  // A number too large for int32_t leaves the text whole, suffix included.
  if (error != std::errc() || last != text.data() + text.size()) return 0;
  text.resize(digits - 1);
  return context;
}

}  // namespace tessarin
