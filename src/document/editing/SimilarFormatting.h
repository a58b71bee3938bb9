// SimilarFormatting.h — the formatting index of a range list: for every character value,
// paragraph value and special character met in the ranges, where it holds. The Reveal page
// describes a document part from it; it is filled into the document's three revealed-formatting
// sets (0 character values, 1 paragraph values, 2 special characters by their plain code).
#pragma once
#include <cstdint>
#include <vector>

#include "document/model/TCompoundFragment.h"

namespace tessarin {

class TDoc;
class TField;

namespace RevealSet {
enum : int32_t { Char = 0, Par = 1, Special = 2 };
}  // namespace RevealSet

// Code of set 2 for pictures that are horizontal lines.
constexpr int32_t HorizontalLineCode = 232;

struct TFormattingAnalysis {
  TFragmentPtr Tables = NewCompoundFragment();  // whole tables met, one range each; single empty when none
  std::vector<TField*> Fields;                  // fields and notes overlapping the ranges
};

// directOnly: values equal to those of the paragraph's style are left out, and entries of
// different paragraph styles are kept apart. Re-analyses only when the ranges, the option or
// the document changed since the last call for this document.
void CollectSimilarFormatting(TDoc& doc, const TCompoundFragment& ranges, bool directOnly,
                              TFormattingAnalysis& analysis);
// The first font-table entry of the font's face: entries that differ only by character set
// count as one font. The font itself without a font manager or for an unknown index.
int32_t FirstFontOfFace(int32_t font);

// Forgets every cached analysis, so that the next call analyses again.
void ForgetSimilarFormatting();
// Forgets the document's analysis: after a change that left no trace in its undo list.
void ForgetSimilarFormatting(const TDoc& doc);

}  // namespace tessarin
