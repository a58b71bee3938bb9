// MainLanguage.h — the language most of a document's text is in, and the time spent editing it.
#pragma once
#include <cstdint>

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

}  // namespace tessarin
