/*
 * Two services for a document: a vote over its paragraphs that yields one language number, and a
 * running total of editing time. The totals live in a table keyed by the document's serial number,
 * which AddEditingTime feeds from a monotonic clock. Saving and opening carry them to and from a
 * list of named records; storing relies on the list's order by name and keeps it.
 */
#include "document/editing/MainLanguage.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <unordered_map>
#include <utility>
#include <vector>

#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "foundation/OptionsSections.h"

namespace tessarin {

int32_t GetMainLanguage(TDoc& doc) {
  // Languages in the order the backward walk meets them, i.e. by their last paragraph, latest
  // first.
  std::vector<std::pair<int32_t, int32_t>> counts;
  for (int32_t p = doc.StoryLastPar(Story::Endnotes); p >= 0; --p) {
    const int32_t language = GetLanguageAt(doc, p, 0);
    auto found = std::find_if(counts.begin(), counts.end(), [&](const auto& entry) { return entry.first == language; });
    if (found == counts.end()) {
      counts.emplace_back(language, 1);
    } else {
      ++found->second;
    }
  }
  if (counts.empty()) return 0;
  // The language last met starts; only a larger count replaces it, walking back towards the
  // languages met first, so that a tie goes to the language whose text ends earliest.
  auto choice = counts.rbegin();
  // With languages 7, 9, 9, 7 in paragraphs 0 to 3, the list is 7 then 9, each counted twice. The
  // choice starts at 9, the equal count of 7 does not replace it, and 9 is returned.
  for (auto it = std::next(counts.rbegin()); it != counts.rend(); ++it)
    if (it->second > choice->second) choice = it;
  return choice->first;
}

void TEditingTime::AddActivity(int64_t now) {
  // Activity at 1000, 5000 and 50000 adds 1000 for the first, 4000 for the pause, and 1000 again
  // because 45000 exceeds the limit. A pause of exactly 30000 still counts in full.
  if (LastActivity != 0 && now - LastActivity <= EditingPauseLimitMs) {
    Milliseconds += double(now - LastActivity);
  } else {
    Milliseconds += EditingStepMs;
  }
  LastActivity = now;
}

TEditingTime& EditingTimeOf(const TDoc& doc) {
  // An entry is created at the first request. References into an unordered_map survive later
  // insertions, so a returned record stays valid when other documents get theirs.
  static std::unordered_map<int32_t, TEditingTime> records;
  return records[doc.SerialNumber()];
}

void AddEditingTime(TDoc& doc) {
  const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  // Zero stands for "no activity yet".
  EditingTimeOf(doc).AddActivity(std::max<int64_t>(now.count(), 1));
}

void ResetEditingTime(TDoc& doc) { EditingTimeOf(doc) = TEditingTime{}; }

void StoreEditingTimeRecord(std::vector<TWritingDataEntry>& records, const std::string& name, const TEditingTime& time,
                            int32_t today) {
  auto at = std::lower_bound(records.begin(), records.end(), name,
                             [](const TWritingDataEntry& entry, const std::string& n) { return entry.Name < n; });
  if (at == records.end() || at->Name != name) at = records.insert(at, TWritingDataEntry{name, 0, 0, 0});
  at->EditSeconds = int32_t(std::llround(time.Milliseconds / 1000.0));
  at->Counter = time.TypedChars;
  at->LastDay = today;
}

int32_t EditingDayToday() { return TodayDayNumber(); }

bool RestoreEditingTimeRecord(const std::vector<TWritingDataEntry>& records, const std::string& name, TEditingTime& time) {
  const auto at = std::find_if(records.begin(), records.end(), [&](const TWritingDataEntry& entry) { return entry.Name == name; });
  if (at == records.end()) return false;
  time.Milliseconds = double(at->EditSeconds) * 1000.0;
  time.TypedChars = at->Counter;
  // A reading of the monotonic clock from an earlier run cannot be compared with one of now, so
  // the first activity after opening adds a plain step.
  time.LastActivity = 0;
  return true;
}

}  // namespace tessarin
