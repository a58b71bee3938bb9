/*
 * Checks and tidies comma-separated word list entries. Both jobs split an entry with Parts and
 * trim each piece; checking rejects an entry with an empty piece, while cleaning drops the piece
 * and joins the rest again.
 */
#include "language/analysis/OverusedWordLists.h"

#include <algorithm>

namespace tessarin {

namespace {

bool IsBlankChar(char c) { return c == ' ' || c == '\t'; }

std::string_view OverusedTrimmed(std::string_view text) {
  while (!text.empty() && IsBlankChar(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlankChar(text.back())) text.remove_suffix(1);
  return text;
}

// Gives one part more than there are commas, so "a,,b" yields three with an empty middle. The
// parts are views into the entry and last only as long as its text.
std::vector<std::string_view> Parts(std::string_view entry) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    const size_t comma = entry.find(',', start);
    parts.push_back(entry.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return parts;
}

}  // namespace

bool IsValidWordListEntry(std::string_view entry, TWordListKind kind) {
  const std::string_view text = OverusedTrimmed(entry);
  if (text.empty() || text.back() == ',') return false;
  const std::vector<std::string_view> parts = Parts(text);
  if (std::any_of(parts.begin(), parts.end(), [](std::string_view p) { return OverusedTrimmed(p).empty(); })) return false;
  return kind == TWordListKind::IgnoredPairs ? parts.size() == 2 : parts.size() >= 2;
}

// " a , ,b," becomes "a,b", and "a, ," becomes empty. The kind of list is not considered, so
// "a,b,c" stays whole.
std::string CleanWordListEntry(std::string_view entry) {
  std::string joined;
  int32_t count = 0;
  for (std::string_view part : Parts(entry)) {
    part = OverusedTrimmed(part);
    if (part.empty()) continue;
    if (count++ > 0) joined += ',';
    joined += part;
  }
  return count >= 2 ? joined : std::string();
}

void CleanWordList(std::vector<std::string>& entries) {
  for (std::string& entry : entries) entry = CleanWordListEntry(entry);
  entries.erase(std::remove(entries.begin(), entries.end(), std::string()), entries.end());
}

}  // namespace tessarin
