/*
 * Translates between the indents and line spacing stored in a paragraph format and the values a
 * dialog shows for them. A hanging first line is stored as a negative FirstIndent beside the
 * body's LeftIndent, but shown as the outer left edge with a positive amount. The functions share
 * no state and work only on what they are passed. Stored indents are tested for UndefValue before
 * any arithmetic, so an unset value stays unset.
 */
#include "ui/dialogs/format/ParFormatRules.h"

#include <cstdlib>

#include "foundation/UndefValue.h"
#include "foundation/Units.h"

namespace tessarin {

namespace {

constexpr int32_t DefaultFirstLine = 720;

bool IsSetRule(int32_t value) { return value != UndefValue; }

// Before a change of the first line, the body indent becomes the shown left edge.
void ToShownLeft(TParFormat& format) {
  // Left 1440 with first -720 becomes left 720. FirstIndent stays negative here, so the caller
  // must overwrite it next, or the outdent would be subtracted twice when shown.
  if (IsSetRule(format[ParValue::LeftIndent]) && IsSetRule(format[ParValue::FirstIndent]) && format[ParValue::FirstIndent] < 0)
    format[ParValue::LeftIndent] += format[ParValue::FirstIndent];
}

}  // namespace

int32_t ShownLeftIndent(const TParFormat& format) {
  const int32_t left = format[ParValue::LeftIndent];
  const int32_t first = format[ParValue::FirstIndent];
  if (!IsSetRule(left)) return UndefValue;
  return IsSetRule(first) && first < 0 ? left + first : left;
}

TFirstLineKind FirstLineKindOf(int32_t firstIndent) {
  if (!IsSetRule(firstIndent)) return TFirstLineKind::Unset;
  if (firstIndent < 0) return TFirstLineKind::Outdent;
  return firstIndent > 0 ? TFirstLineKind::Indent : TFirstLineKind::None;
}

int32_t StoredLeftIndent(int32_t shownLeft, int32_t firstIndent) {
  // Undoes ShownLeftIndent: a shown edge of 720 with first -720 is stored as 1440.
  return IsSetRule(firstIndent) && firstIndent < 0 ? shownLeft - firstIndent : shownLeft;
}

void ChooseFirstLineKind(TParFormat& format, TFirstLineKind kind, int32_t amount) {
  ToShownLeft(format);
  int32_t& first = format[ParValue::FirstIndent];
  // Zero counts as a typed amount, so Indent with 0 stores 0, which FirstLineKindOf reads back as
  // None.
  const int32_t size = amount >= 0 ? amount : DefaultFirstLine;
  switch (kind) {
    case TFirstLineKind::None: first = 0; break;
    case TFirstLineKind::Indent: first = size; break;
    case TFirstLineKind::Outdent: first = -size; break;
    // Returns before the sign test below, since UndefValue is no amount to shift the body by.
    case TFirstLineKind::Unset: first = UndefValue; return;
  }
  // With a shown edge of 720 and a size of 360, first is -360 and left becomes 1080, so
  // ShownLeftIndent still gives 720.
  if (first < 0 && IsSetRule(format[ParValue::LeftIndent])) format[ParValue::LeftIndent] -= first;
}

TFirstLineKind TypeFirstLineAmount(TParFormat& format, TFirstLineKind shown, int32_t amount) {
  ToShownLeft(format);
  int32_t& first = format[ParValue::FirstIndent];
  if (amount < 0) {
    first = 0;
    return TFirstLineKind::None;
  }
  if (shown == TFirstLineKind::Outdent) {
    first = -amount;
    if (IsSetRule(format[ParValue::LeftIndent])) format[ParValue::LeftIndent] += amount;
  } else {
    first = amount;
  }
  if (first == 0) return TFirstLineKind::None;
  // A positive amount typed while no kind is shown has to mean something, so it becomes an indent.
  return shown == TFirstLineKind::None || shown == TFirstLineKind::Unset ? TFirstLineKind::Indent : shown;
}

TLineSpacingKind LineSpacingKindOf(const TParFormat& format, bool alreadyMultiple) {
  const int32_t spacing = format[ParValue::LineSpacing];
  const int32_t multiple = format[ParValue::LineSpacingMultiple];
  if (!IsSetRule(spacing) || !IsSetRule(multiple)) return TLineSpacingKind::Unset;
  if (multiple == 1) {
    // Typing 150 stores 360; without this test the box would jump from Multiple to OneAndHalf
    // while the user is typing.
    if (alreadyMultiple) return TLineSpacingKind::Multiple;
    switch (spacing) {
      case 240: return TLineSpacingKind::Single;
      case 360: return TLineSpacingKind::OneAndHalf;
      case 480: return TLineSpacingKind::Double;
      default: return TLineSpacingKind::Multiple;
    }
  }
  // For spacing in points the sign carries the kind: positive is at least, zero or negative is
  // exactly.
  return spacing > 0 ? TLineSpacingKind::AtLeast : TLineSpacingKind::Exactly;
}

int32_t LineSpacingAmount(const TParFormat& format) {
  const int32_t spacing = format[ParValue::LineSpacing];
  if (format[ParValue::LineSpacingMultiple] == 1) return spacing * 100 / 240;
  return std::abs(TwipsToPt100(spacing));
}

void ChooseLineSpacingKind(TParFormat& format, TLineSpacingKind kind) {
  // Indexed by the enum's value, so the rows must follow the order of TLineSpacingKind; Unset is
  // -1 and has to return before the lookup.
  const struct {
    int32_t Spacing, Multiple;
  } values[] = {{240, 1}, {360, 1}, {480, 1}, {240, 0}, {-240, 0}, {720, 1}};
  if (kind == TLineSpacingKind::Unset) {
    format[ParValue::LineSpacing] = UndefValue;
    format[ParValue::LineSpacingMultiple] = UndefValue;
    return;
  }
  format[ParValue::LineSpacing] = values[int32_t(kind)].Spacing;
  format[ParValue::LineSpacingMultiple] = values[int32_t(kind)].Multiple;
}

void TypeLineSpacingAmount(TParFormat& format, TLineSpacingKind shown, int32_t amount) {
  const bool points = shown == TLineSpacingKind::AtLeast || shown == TLineSpacingKind::Exactly;
  if (points) {
    format[ParValue::LineSpacingMultiple] = 0;
    const int32_t twips = Pt100ToTwips(amount);
    format[ParValue::LineSpacing] = shown == TLineSpacingKind::AtLeast ? twips : -twips;
  } else {
    format[ParValue::LineSpacingMultiple] = 1;
    // 115 hundredths of a line give 276, which LineSpacingAmount turns back into 115.
    format[ParValue::LineSpacing] = amount * 240 / 100;
  }
}

int32_t SpacingTwips(int32_t pt100) {
  const int32_t twips = Pt100ToTwips(pt100);
  // -5 twips become -20, while zero, positive values and anything from -20 down pass unchanged.
  return twips < 0 && twips > AutoSpacingTwips ? AutoSpacingTwips : twips;
}

bool ParseAutoSpacing(const std::u16string& text, int32_t& pt100) {
  std::u16string trimmed;
  // Spaces are dropped wherever they stand and only ASCII capitals are lowered, so " AU to"
  // matches too. On a mismatch pt100 is left alone.
  for (const char16_t c : text)
    if (c != u' ') trimmed += c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
  if (trimmed != u"auto") return false;
  pt100 = TwipsToPt100(AutoSpacingTwips);
  return true;
}

}  // namespace tessarin
