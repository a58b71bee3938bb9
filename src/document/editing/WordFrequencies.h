// WordFrequencies.h — how often each word and phrase of a document occurs, with where each
// occurrence stands, for the Frequencies page of the writing analysis. The count is kept per
// document and reused while no edit or undo has happened since.
#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace tessarin {

class TDoc;

struct TWordOccurrence {
  int32_t Par = 0;
  int32_t Start = 0;
  int32_t End = 0;  // exclusive
  uint8_t IsNumber = 0;
  uint8_t IsPhrase = 0;
  uint8_t IsUnwanted = 0;  // meaningful in an entry's first record
  uint8_t Reserved = 0;
  int32_t Count = 0;  // meaningful in an entry's first record: the number of occurrences
};

struct TWordFreqEntry {
  std::string Text;  // 8-bit, in the code page of the data's language
  int32_t First = 0;  // index of the entry's first record in Records
};

// Marks data that must be built again even though the document is unchanged (the unwanted
// list changed).
constexpr int32_t StaleWordFrequencies = int32_t(0x80000000u);

struct TWordFrequencyData {
  std::vector<TWordFreqEntry> Entries;  // sorted ignoring case
  std::vector<TWordOccurrence> Records;  // each entry's occurrences together, in text order
  int32_t Language = 0;
  int32_t LastSerial;  // the newest undo and the next redo serial when built
  int32_t RedoSerial;
  bool Built = false;

  TWordFrequencyData();
  const TWordOccurrence& Head(const TWordFreqEntry& entry) const { return Records[size_t(entry.First)]; }
  std::span<const TWordOccurrence> Occurrences(const TWordFreqEntry& entry) const {
    return {Records.data() + entry.First, size_t(Head(entry).Count)};
  }
  // The entry of the text (compared ignoring case), or -1.
  int32_t Find(const std::string& text) const;
};

// A long pass on the main thread reports its progress and asks whether the user cancelled.
struct TLongPassHooks {
  std::function<void(int32_t maximum, const std::string& text)> Begin;
  std::function<void(int32_t position)> Progress;
  std::function<bool()> Cancelled;
  std::function<void(bool complete)> End;
};

// The document's data, built when missing or stale. False, with the data freed, when the user
// cancelled. Words of the language's unwanted list are kept and marked; a phrase seen once,
// a phrase always inside a longer one that is kept and, in English, a phrase that starts or
// ends with a function word are left out.
bool GetWordFrequencies(TDoc& doc, const TLongPassHooks& hooks = {});
// The document's data as last built (empty when never built or cancelled).
TWordFrequencyData& WordFrequenciesOf(const TDoc& doc);
void ForgetWordFrequencies(const TDoc& doc);
// Builds anew at the next request.
void MarkWordFrequenciesStale(const TDoc& doc);
// Every document's data, as after the unwanted list changed.
void MarkAllWordFrequenciesStale();
// A word or phrase joined or left the unwanted list: the entry of that text in every document's
// data follows, and a phrase seen once that is no longer unwanted goes.
void SetWordUnwanted(const std::string& text, bool unwanted);

}  // namespace tessarin
