// Styles.h — applying a paragraph style, resetting text to its style and changing heading
// levels, as bodies inside an open operation that record every change they make.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "document/model/DocPos.h"
#include "foundation/FormatRecords.h"

namespace tessarin {

class TCompoundFragment;
class TDoc;

// The ranges a style body works on: the range when given, else the selection's ranges (the
// caret as an empty range when nothing is selected), in document order.
std::vector<TDocRange> StyleTargetRanges(TDoc& doc, const TCompoundFragment* selection, const TDocRange* range);

// Without full only the paragraphs' style number changes. With full the paragraphs of the
// ranges take the style's character and paragraph formats: character values that vary inside a
// paragraph and that the style leaves to its bases stay as they are, and so do the colour and
// underline of hyperlink text and the script of note marks. The overrides replace the style's
// complete formats when given.
void ApplyStyle(TDoc& doc, const std::vector<TDocRange>& ranges, const TParFormat* parOverride,
                const TCharFormat* charOverride, bool full, int32_t style);
// Runs of paragraphs of one style get that style's character formats (characterVariant) or its
// paragraph formats back; the language stays.
void ResetFormatToStyle(TDoc& doc, const std::vector<TDocRange>& ranges, bool characterVariant);

// What a change of the style sheet does to the paragraphs of a changed style: they take the
// style number and the values that changed with the style (UndefValue: unchanged), over whole
// paragraphs. The format-change services of the sheet's sub-operation answer with it.
void ApplyStyleChanges(TDoc& doc, const TDocRange& range, int32_t style, const TCharFormat& charChanges,
                       const TParFormat& parChanges);

// Lists the info keeps saved copies of (in the document's list order) and that differ from
// them now are changed as recorded steps; the info's sheet replaces the document's as one
// recorded change, which re-applies the changed styles to their paragraphs; then the info's
// style, unless it is -1 or marked to be redefined, is applied to the ranges. Answers the
// operation kind: okFormatDocumentStyles when the sheet changed, else okApplyStyle.
struct TFormatStyleListInfo;
int32_t FormatDocumentStyles(TDoc& doc, const std::vector<TDocRange>& ranges, std::unique_ptr<TFormatStyleListInfo> info);
// The style (-1: the current paragraph's) takes the current formats as its own where they
// differ from its base's. A selection of paragraphs of several styles is refused with the
// message below; formats that match the style's record nothing.
void UpdateStyleFromSelection(TDoc& doc, int32_t style);
extern const char* const MixedStylesText;

// Heading levels 0..8, 9 for body text. A paragraph of a built-in heading style takes the
// heading style of the new level, which comes from the default style sheet when the document
// lacks it; a paragraph of a numbered user style ("Chapter 2") takes the style of the same name
// with the new number when that style has the level; any other paragraph only changes its
// outline level.
void SetHeadingLevel(TDoc& doc, int32_t firstPar, int32_t lastPar, int32_t level);

// Installs the bodies of the style actions into the dispatcher.
void RegisterStyleBodies();

}  // namespace tessarin
