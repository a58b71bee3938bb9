// FontFormatRules.h — what the Font Format dialog does to its working character format when a
// control changes, and the conversions between the format's values and what the controls show.
// Plain code, so that the rules are tested without a dialog.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "foundation/FormatRecords.h"

namespace tessarin {

namespace FontDlgFlag {
enum : uint8_t {
  Mixed = 1,         // mixed values allowed: empty edits, grayed boxes and no selection mean "unset"
  NoHighlight = 4,   // the highlight box is disabled
  AnyHighlight = 8,  // the highlight box offers "(Any)", for search formats
};
}  // namespace FontDlgFlag

// The underline kinds in the order the dialog lists them.
struct TUnderlineListItem {
  int32_t Code;
  const char16_t* Name;
};
extern const std::array<TUnderlineListItem, 18> UnderlineListItems;

// The size edit shows tenths of a point; the format keeps half-points.
int32_t SizeFromEditValue(int32_t tenths);
inline int32_t EditValueFromSize(int32_t halfPoints) { return halfPoints * 5; }

// Strikeout and double strikeout exclude each other: the box just checked wins.
void ResolveStrikeouts(TCharFormat& format, bool doubleBoxChanged);
// The superscript or subscript box changed to boxValue (1, 0 or UndefValue).
void SetScriptFromBox(TCharFormat& format, int32_t boxValue, bool subscriptBox);
// The small-caps or all-caps box changed.
void SetCapsFromBox(TCharFormat& format, int32_t boxValue, bool allCapsBox, bool mixedAllowed);
// The shadow or outline box (index CharValue::Shadow or Outline) changed.
void SetShadowOutlineFromBox(TCharFormat& format, int32_t index, int32_t boxValue);
// The emboss or engrave box (index CharValue::Emboss or Engrave) changed: raised and sunk text is
// drawn white on automatic colour, so the colour follows.
void SetReliefFromBox(TCharFormat& format, int32_t index, int32_t boxValue);

// Kinds of the spacing and location boxes: 0 normal, 1 expanded or upper, 2 compressed or lower.
// The amount a kind gives: its sign on the current amount, or the default when there is none.
int32_t AmountForKind(int32_t current, int32_t kind, int32_t defaultAmount);
// -1 for an unset amount.
int32_t KindOfAmount(int32_t amount);
constexpr int32_t DefaultSpacingTwips = 20;
constexpr int32_t DefaultOffsetPoints = 3;

// The kerning box changed: on takes the font size as the threshold (10 pt when it is mixed).
int32_t KerningFromBox(int32_t boxValue, int32_t size);

// The sample the preview shows: the caller's, else the first paragraph's part of the selection
// without outer spaces, else the font name, else "Preview".
std::u16string FontPreviewSample(const std::u16string& callerText, const std::u16string& selectionText,
                                 const std::u16string& fontName);
// The line typed into the preview document: the sample between two rules of underscores, with
// every space made non-breaking so that it stays one line.
std::u16string FontPreviewLine(const std::u16string& sample);
// The number of characters of FontPreviewLine on each side of the sample.
constexpr int32_t FontPreviewMargin = 10;

// What OK hands back: applying it never changes the language.
void FinishFontDialogFormat(TCharFormat& format);

}  // namespace tessarin
