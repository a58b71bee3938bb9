// DocStatistics.h — counting the words, sentences, characters, paragraphs, lines, notes,
// tables and pictures of the selection or of the document, and the statistics message.
#pragma once
#include <cstdint>
#include <string>

namespace tessarin {

class TCompoundFragment;
class TDoc;

// The counts, in the order the message and callers expect them.
struct TDocStatistics {
  int32_t Pages = 0;
  int32_t Words = 0;
  int32_t Sentences = 0;
  int32_t CharsNoSpaces = 0;
  int32_t CharsWithSpaces = 0;
  int32_t Paragraphs = 0;
  int32_t Lines = 0;
  int32_t Footnotes = 0;
  int32_t Endnotes = 0;
  int32_t Pictures = 0;
  int32_t Tables = 0;
  int32_t FileSize = 0;
  int32_t Format = 0;
  friend bool operator==(const TDocStatistics&, const TDocStatistics&) = default;
};

// How much is counted: everything (with pagination); words and characters by the same rules;
// or words and characters fast (no pagination, a word cut between two ranges counted twice).
enum class TStatisticsMode : uint8_t { Full, WordsAndChars, Fast };

// The selection's ranges or, without a selection (or with nullptr given as fragment and
// useSelection false), the main text, footnotes and endnotes. With progress the status bar
// shows "Preparing statistics..." with a step for each paragraph counted.
TDocStatistics GetStatistics(TDoc& doc, const TCompoundFragment* fragment,
                             TStatisticsMode mode = TStatisticsMode::WordsAndChars, bool progress = false);
// The counts of the document's selection (or of the whole text without one).
TDocStatistics GetSelectionStatistics(TDoc& doc, TStatisticsMode mode, bool progress = false);

// Character classes of the plain stream.
bool IsCountedChar(uint8_t code);
bool IsCountedSpace(uint8_t code);

// The statistics message's caption and text; pages shown only in the page-layout view.
struct TStatisticsMessage {
  std::u16string Caption;
  std::u16string Text;
};
// FileSize: the size text ("(unsaved document)" or "1 200 000 bytes"), dates already formatted.
struct TStatisticsFacts {
  bool PageLayoutView = true;
  int32_t SelectedFragments = 0;  // 0 without a selection
  bool EditingHeaderFooter = false;
  std::u16string FileSize;
  std::u16string FormatName;
  std::u16string Created, Modified, LastSavedBy, Printed;  // empty lines are left out
};
TStatisticsMessage BuildStatisticsMessage(const TDocStatistics& stats, const TStatisticsFacts& facts);
// Thousands separated by a blank.
std::u16string GroupThousands(int64_t n);

}  // namespace tessarin
