// Repetitions.h — two writing checks over the main text and the notes: the next word (or phrase)
// that comes again within a given number of words, optionally counting inflected forms and
// homophones as the same word; and the next sentence of at least a given number of words.
// Both walk from the caret forwards or backwards and leave what they find selected.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "document/layout/WordBoundaries.h"
#include "document/model/DocPos.h"

namespace tessarin {

class TDoc;
class TOverusedWords_LangData;
class TSpellcheckManager;

// The "Flags" bits of the writing analysis read here.
namespace OverusedFlag {
enum : uint8_t { Inflected = 0x01, Homophones = 0x02, Alphabetical = 0x04, UnwantedFirst = 0x08, GroupForms = 0x10,
                 Numerals = 0x20, Phrases = 0x40 };
}  // namespace OverusedFlag

constexpr int32_t MinRepetitionDistance = 1, MaxRepetitionDistance = 500;
constexpr int32_t MinSentenceSize = 2, MaxSentenceSize = 500;
constexpr int32_t NoLanguageId = 1024;

struct TRepetitionSearch {
  int32_t MinDistance = 15;
  bool Inflected = false;
  bool Homophones = false;
  // The writing-analysis data of a primary language; the options' when empty.
  std::function<TOverusedWords_LangData&(int32_t primaryLanguage)> LangData;
  TSpellcheckManager* Manager = nullptr;  // for the inflected forms; may be nullptr
};

// A repeated pair, first before second, each extended to the phrase they share.
struct TRepetition {
  TSpellRange First;
  TSpellRange Second;
  std::string FirstText;
  std::string SecondText;
};

// The word's text as compared: quotes normalised, apostrophes stripped from both ends (the range
// shrinks with them). Empty when nothing is left.
std::string RepetitionWordText(TDoc& doc, TSpellRange& word, int32_t language);
// A text of the digits 0 to 9 only.
bool IsNumberText(std::string_view text);
// Two words match: equal ignoring case, or related forms or homophones when those are asked for.
bool RepetitionWordsMatch(const std::string& a, const std::string& b, TOverusedWords_LangData& data,
                          const TRepetitionSearch& search);
// "a,b" or "b,a" is among the ignored pairs.
bool IsIgnoredPair(const std::string& a, const std::string& b, const TOverusedWords_LangData& data);

// From the caret (or, backwards, from the start of a selected pair): the next repetition.
bool FindRepetition(TDoc& doc, bool forward, const TRepetitionSearch& search, TRepetition& found);
// Selects the pair as two ranges, the caret at the first.
void SelectRepetition(TDoc& doc, const TRepetition& found);
// The selected pair's texts joined by a comma go into the ignored pairs of the data; the
// selection is cleared. False when no pair is selected.
bool IgnoreSelectedPair(TDoc& doc, TOverusedWords_LangData& data);

// The next sentence of at least size words from the selection (or the caret); its word count is
// the document statistics' count.
bool FindOverlongSentence(TDoc& doc, bool forward, int32_t size, TDocRange& found, int32_t& words);

}  // namespace tessarin
