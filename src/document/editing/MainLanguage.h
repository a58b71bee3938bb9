// MainLanguage.h — the language most of a document's text is in, and the time spent editing it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/SettingsBlocks.h"

namespace tessarin {

class TDoc;

// The language of the most paragraphs of the text and the notes, each counted by the language
// at its start; among equal counts the one whose last paragraph comes first in the document.
int32_t GetMainLanguage(TDoc& doc);

// Editing time: each editing command or keystroke adds the pause since the one before, or one
// second when there was none or the pause was longer than half a minute (the user was away).
struct TEditingTime {
  double Milliseconds = 0;
  int64_t LastActivity = 0;  // monotonic milliseconds; 0: none yet
  int32_t TypedChars = 0;
  void AddActivity(int64_t now);
};
constexpr int64_t EditingPauseLimitMs = 30000;
constexpr double EditingStepMs = 1000;

// The record of the document, kept while the program runs.
TEditingTime& EditingTimeOf(const TDoc& doc);
// Adds the activity of this moment (the monotonic clock).
void AddEditingTime(TDoc& doc);
void ResetEditingTime(TDoc& doc);

// The kept records of the files' editing times, sorted by name: saving a file stores its time in
// whole seconds, its typed characters and the day of the save; opening it gives them back.
void StoreEditingTimeRecord(std::vector<TWritingDataEntry>& records, const std::string& name, const TEditingTime& time,
                            int32_t today);
// The day number the records keep (year × 365 + month × 31 + day).
int32_t EditingDayToday();
bool RestoreEditingTimeRecord(const std::vector<TWritingDataEntry>& records, const std::string& name, TEditingTime& time);

}  // namespace tessarin
