// WritingTarget.h — a document's goal of text to add: setting it from the dialog's choice, its
// progress as the document's counts change, and how the status bar shows it. The target, its
// unit and baseline are the document's file settings; the progress is recounted while the
// document is open.
#pragma once
#include <cstdint>
#include <functional>

namespace tessarin {

class TDoc;
struct TDocFileSettings;

namespace WritingTargetUnit {
enum : int32_t { CharsWithoutSpaces = 0, CharsWithSpaces = 1, Words = 2 };
}  // namespace WritingTargetUnit

constexpr int32_t MinWritingTarget = 10;
constexpr int32_t MaxWritingTarget = 1000000;

struct TWritingTargetChoice {
  bool Set = false;
  int32_t Amount = 500;
  int32_t Unit = WritingTargetUnit::Words;
};

// The document's count in a unit over its main text and notes, whatever is selected.
using TDocumentCounter = std::function<int64_t(TDoc& doc, int32_t unit)>;

// Applies the dialog's choice. A new target, or a new unit, starts from the document's count
// now (asked of count only then); changing just the amount keeps the progress made so far.
void ApplyWritingTarget(TDocFileSettings& settings, const TWritingTargetChoice& choice,
                        const std::function<int64_t(int32_t unit)>& count);
// The statistics pass's step: the progress from the count now. True exactly when this step
// reaches the target, which is when the reached sound plays.
bool AdvanceWritingTarget(TDocFileSettings& settings, int64_t count);
// A click on the panel of a reached target clears it, so that the dialog offers a new one.
// True when it did.
bool ClearReachedWritingTarget(TDocFileSettings& settings);
// The width of the panel's green bar: proportional to the progress, none while it is negative,
// the whole panel once reached.
int32_t WritingTargetBarWidth(int32_t panelWidth, int32_t progress, int32_t target);

// What the statistics pass installs: its counter (without one, a plain count of the paragraphs'
// text) and the restart of its pass over a document (without one, nothing to restart).
struct TWritingTargetServices {
  TDocumentCounter Count;
  std::function<void(TDoc& doc)> RestartStatistics;
};
void SetWritingTargetServices(TWritingTargetServices services);
const TWritingTargetServices& InstalledWritingTargetServices();
int64_t CountDocument(TDoc& doc, int32_t unit);
void RestartDocumentStatistics(TDoc& doc);

}  // namespace tessarin
