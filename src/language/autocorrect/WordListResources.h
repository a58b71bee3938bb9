// WordListResources.h — the per-language word lists the program ships beside itself (AutoCorrect
// defaults, ordinals, the lists of the spellchecker and of the overused-words analysis): found by
// name without regard to case, split into lines and expanded from their front-coded form, in
// which a part beginning with a byte b of 14..31 stands for the first b - 13 characters of the
// same part of the entry before it. Comma-separated groups expand with ExpandFrontCodedGroups
// (foundation/OverusedWords.h).
#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tessarin {

// The folder of the lists: the options holder's word-list folder, else "wordlists" beside the
// program, unless one is set (tests; the empty path goes back to the default).
void SetWordListResourceFolder(const std::filesystem::path& folder);
std::filesystem::path WordListResourceFolder();

// The lines of the text up to its first zero byte; CR LF, CR and LF each end a line.
std::vector<std::string> TxtListLines(std::string_view text);
// The list's lines, still front-coded; an empty list when the program holds no such list.
void LoadTxtResourceList(std::vector<std::string>& list, std::string_view name);
// A list that is missing or empty counts as absent.
bool TxtResourceExists(std::string_view name);

// Entries of single words or of a left part, a TAB and a right part, each part expanded against
// the same part of the entry before.
void ExpandFrontCodedList(std::vector<std::string>& list);

}  // namespace tessarin
