#include "document/editing/MainLanguage.h"

#include <algorithm>
#include <chrono>
#include <unordered_map>
#include <utility>
#include <vector>

#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"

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
  for (auto it = std::next(counts.rbegin()); it != counts.rend(); ++it)
    if (it->second > choice->second) choice = it;
  return choice->first;
}

void TEditingTime::AddActivity(int64_t now) {
  if (LastActivity != 0 && now - LastActivity <= EditingPauseLimitMs) {
    Milliseconds += double(now - LastActivity);
  } else {
    Milliseconds += EditingStepMs;
  }
  LastActivity = now;
}

TEditingTime& EditingTimeOf(const TDoc& doc) {
  static std::unordered_map<int32_t, TEditingTime> records;
  return records[doc.SerialNumber()];
}

void AddEditingTime(TDoc& doc) {
  const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  // Zero stands for "no activity yet".
  EditingTimeOf(doc).AddActivity(std::max<int64_t>(now.count(), 1));
}

}  // namespace tessarin
