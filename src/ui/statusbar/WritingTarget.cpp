/*
 * Measures the text added to a document since its target was set. ApplyWritingTarget stores the
 * count at that moment as a baseline, and AdvanceWritingTarget turns later counts into progress
 * until it stores the reached marker, which ClearReachedWritingTarget removes. Counting and
 * restarting the statistics go through one shared, replaceable set of services.
 */
#include "ui/statusbar/WritingTarget.h"

#include <algorithm>
#include <climits>

#include "document/model/TDoc.h"
#include "ui/statusbar/StatusPanelTexts.h"

namespace tessarin {

namespace {

// Built on first use, with both functions empty until SetWritingTargetServices replaces them.
TWritingTargetServices& Services() {
  static TWritingTargetServices services;
  return services;
}

// Saturates instead of wrapping: 3000000000 becomes 2147483646.
int32_t Clamp32(int64_t value) { return int32_t(std::clamp<int64_t>(value, INT32_MIN + 1, INT32_MAX - 1)); }

// Plain codes below 32 stand for tags and paragraph ends; they are neither characters nor
// spaces, but they do end a word.
int64_t CountPlain(const TPar& par, int32_t unit) {
  const TMemory& plain = par.Plain();
  int64_t count = 0;
  bool inWord = false;
  for (int32_t i = 0; i < plain.Count(); ++i) {
    const uint8_t ch = plain.Data()[i];
    const bool space = ch == ' ' || ch == 0xA0;
    const bool text = ch >= 32 && !space;
    // For "ab cd" this gives 2 words, 4 characters without spaces and 5 with; a word is counted at
    // its first character.
    if (unit == WritingTargetUnit::Words) {
      if (text && !inWord) ++count;
      inWord = text;
    } else if (text || (space && unit == WritingTargetUnit::CharsWithSpaces)) {
      ++count;
    }
  }
  return count;
}

}  // namespace

void ApplyWritingTarget(TDocFileSettings& s, const TWritingTargetChoice& choice,
                        const std::function<int64_t(int32_t unit)>& count) {
  if (!choice.Set) {
    s.WritingTarget = 0;
    return;
  }
  const int32_t unit = std::clamp(choice.Unit, 0, 2);
  // Must run before the new target and unit are stored, since it compares with the old ones. With
  // 1200 words now, the baseline is 1200, and a later count of 1450 means a progress of 250.
  if (s.WritingTarget == 0 || s.WritingTargetKind != unit) {
    s.WritingTargetProgress = 0;
    s.WritingTargetRelativeTo = Clamp32(count ? count(unit) : 0);
  }
  s.WritingTarget = std::clamp(choice.Amount, MinWritingTarget, MaxWritingTarget);
  s.WritingTargetKind = unit;
}

bool AdvanceWritingTarget(TDocFileSettings& s, int64_t count) {
  // The reached marker is final: deleting text afterwards does not lower the progress, and true is
  // returned once per target.
  if (s.WritingTarget == 0 || s.WritingTargetProgress == WritingTargetReached) return false;
  s.WritingTargetProgress = Clamp32(count - s.WritingTargetRelativeTo);
  if (s.WritingTargetProgress < s.WritingTarget) return false;
  s.WritingTargetProgress = WritingTargetReached;
  return true;
}

bool ClearReachedWritingTarget(TDocFileSettings& s) {
  if (s.WritingTarget == 0 || s.WritingTargetProgress != WritingTargetReached) return false;
  s.WritingTarget = 0;
  s.WritingTargetProgress = 0;
  return true;
}

int32_t WritingTargetBarWidth(int32_t panelWidth, int32_t progress, int32_t target) {
  if (target <= 0 || progress <= 0) return 0;
  if (progress >= target) return panelWidth;
  // Multiplied in 64 bits, as the product can exceed 32. A panel of 120 with 250 of 500 done gives
  // 60.
  return int32_t(int64_t(panelWidth) * progress / target);
}

void SetWritingTargetServices(TWritingTargetServices services) { Services() = std::move(services); }
const TWritingTargetServices& InstalledWritingTargetServices() { return Services(); }

void RestartDocumentStatistics(TDoc& doc) {
  if (Services().RestartStatistics) Services().RestartStatistics(doc);
}

int64_t CountDocument(TDoc& doc, int32_t unit) {
  if (Services().Count) return Services().Count(doc, unit);
  int64_t count = 0;
  for (int32_t story : {Story::Main, Story::Footnotes, Story::Endnotes}) {
    if (doc.StoryCount(story) == 0) continue;
    for (int32_t p = doc.StoryFirstPar(story); p <= doc.StoryLastPar(story); ++p) count += CountPlain(doc.Par(p), unit);
  }
  return count;
}

}  // namespace tessarin
