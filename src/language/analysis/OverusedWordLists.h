// OverusedWordLists.h — the entries of the user's word lists of the writing analysis: ignored
// word pairs, inflected-form groups and homophone groups, each a line of comma-separated words.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace tessarin {

enum class TWordListKind { IgnoredPairs = 0, InflectedForms = 1, Homophones = 2 };

// No trailing comma, no empty part, at least two parts; exactly two for the ignored pairs.
bool IsValidWordListEntry(std::string_view entry, TWordListKind kind);
// Blanks at both ends and around the commas go and empty parts are dropped; empty when fewer than
// two words are left.
std::string CleanWordListEntry(std::string_view entry);
// Every entry cleaned; those left empty are deleted.
void CleanWordList(std::vector<std::string>& entries);

}  // namespace tessarin
