// FrequencyList.h — the lines of the Frequencies page: the document's word-frequency data
// filtered (numerals, phrases), optionally with the inflected forms of a word merged into one
// line, and sorted by frequency or alphabetically with the unwanted entries optionally first.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "document/editing/WordFrequencies.h"

namespace tessarin {

class TOverusedWords_LangData;

struct TFrequencyLine {
  std::string Text;  // the forms of a merged line joined by " / "
  std::vector<TWordOccurrence> Occurrences;  // in text order
  bool Unwanted = false;
  bool Phrase = false;
  int32_t Count() const { return int32_t(Occurrences.size()); }
};

// Lines of the data as the option bits (OverusedFlag: numerals, phrases, grouping) ask, not yet
// sorted. data may be nullptr when the language has no analysis data (no grouping then).
std::vector<TFrequencyLine> BuildFrequencyLines(const TWordFrequencyData& frequencies, uint8_t flags,
                                                TOverusedWords_LangData* data);
// Alphabetical ignoring case, or more occurrences first with equal counts alphabetical; with
// the unwanted-first bit those move to the top in that order.
void SortFrequencyLines(std::vector<TFrequencyLine>& lines, uint8_t flags);
// The " / "-separated forms of a line.
std::vector<std::string> FrequencyLineForms(const std::string& text);
// The occurrence before (or after) the position, or the last (first) one when none is; -1 for
// a line without occurrences.
int32_t AdjacentOccurrence(const TFrequencyLine& line, int32_t par, int32_t offset, bool forward);
// The lines as text: each entry, a tab and its count with digit grouping, lines separated by
// CR LF.
std::string FrequencyListText(const std::vector<TFrequencyLine>& lines);
// 12345 as "12,345".
std::string GroupedNumber(int32_t value);

}  // namespace tessarin
