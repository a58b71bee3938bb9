// ParFormatRules.h — the plain rules of the Paragraph Format dialog: how the record's body indent
// and first-line offset are shown as a left edge and a first-line kind with an amount, how line
// spacing is shown as a kind and an amount, and how "Auto" spacing is read.
#pragma once
#include <cstdint>
#include <string>

#include "foundation/FormatRecords.h"

namespace tessarin {

// Automatic spacing before and after, in twips.
constexpr int32_t AutoSpacingTwips = -20;

// The first-line kinds of the dialog's box.
enum class TFirstLineKind : int32_t { None = 0, Indent = 1, Outdent = 2, Unset = -1 };

// The line-spacing kinds of the dialog's box.
enum class TLineSpacingKind : int32_t { Single = 0, OneAndHalf, Double, AtLeast, Exactly, Multiple, Unset = -1 };

// The dialog shows the left edge of the first line for an outdent.
int32_t ShownLeftIndent(const TParFormat& format);
TFirstLineKind FirstLineKindOf(int32_t firstIndent);
// A typed left edge back into the body indent.
int32_t StoredLeftIndent(int32_t shownLeft, int32_t firstIndent);

// The first-line kind chosen in its box; amount is the typed amount in twips, or negative when
// the edit holds none. The shown left edge stays where it was.
void ChooseFirstLineKind(TParFormat& format, TFirstLineKind kind, int32_t amount);
// A typed first-line amount (twips, or negative for an empty edit) with the kind shown; answers
// the kind the box shows afterwards. The shown left edge stays where it was.
TFirstLineKind TypeFirstLineAmount(TParFormat& format, TFirstLineKind shown, int32_t amount);

// The kind to show; alreadyMultiple keeps "Multiple" for the amounts that have names.
TLineSpacingKind LineSpacingKindOf(const TParFormat& format, bool alreadyMultiple);
// The amount the edit shows: hundredths of a line (multiple) or of a point.
int32_t LineSpacingAmount(const TParFormat& format);
void ChooseLineSpacingKind(TParFormat& format, TLineSpacingKind kind);
// The typed amount (hundredths, as LineSpacingAmount) under the kind shown.
void TypeLineSpacingAmount(TParFormat& format, TLineSpacingKind shown, int32_t amount);

// Spacing typed in hundredths of a point into twips: anything between -1 and -19 twips is
// automatic.
int32_t SpacingTwips(int32_t pt100);
// "Auto" in any case reads as automatic spacing (in hundredths of a point).
bool ParseAutoSpacing(const std::u16string& text, int32_t& pt100);

}  // namespace tessarin
