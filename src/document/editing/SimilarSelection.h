// SimilarSelection.h — the formatting index of a fragment (for every character attribute,
// paragraph attribute and special character: the ranges where it has each value) and the
// command that selects every fragment formatted like the selection.
#pragma once
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "document/model/DocPos.h"

namespace tessarin {

class TDoc;
class TCompoundFragment;

// Ranges in document order; a range that continues the last one extends it.
using TIndexRanges = std::vector<TDocRange>;

struct TFormattingIndex {
  // (attribute, value) -> ranges. Paragraph attribute 1 (left indent) is keyed with the
  // first-line indent and 2 (line spacing) with its multiple flag: an indent or a spacing
  // matches only as a pair.
  using TKey = std::pair<int32_t, int64_t>;
  std::map<TKey, TIndexRanges> Chars;
  std::map<TKey, TIndexRanges> Pars;
  std::map<int32_t, TIndexRanges> Specials;  // by plain code
};

// The paragraph attribute's key value: the pairs above, else the value itself.
int64_t ParAttributeKey(int32_t attribute, const int32_t* values);

// Indexes every range of the fragment paragraph by paragraph. Row-end paragraphs only carry a
// range across when it ends at the end of the paragraph before them.
TFormattingIndex IndexFormatting(TDoc& doc, const TCompoundFragment& fragment);

// The ranges of a that lie in b as well; both in document order without overlaps.
TIndexRanges IntersectRangeLists(const TIndexRanges& a, const TIndexRanges& b);

// Fragments formatted like the selection (or the caret) in the characters, the paragraphs or
// both, as ranges ready to select; empty when there are none but the target itself.
TIndexRanges FindSimilarFormattingRanges(TDoc& doc, bool matchCharacter, bool matchParagraph);

// The command: selects what FindSimilarFormattingRanges finds and tells how many fragments,
// or tells that there are none.
void FindSimilarFormatting(TDoc& doc, bool matchCharacter, bool matchParagraph);

}  // namespace tessarin
