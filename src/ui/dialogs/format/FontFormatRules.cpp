/*
 * Applies the side effects one change in the font dialog has on the other values of a character
 * format, and converts amounts between format and controls. The functions work on the TCharFormat
 * passed in or return a plain value, and keep nothing between calls. UndefValue marks a mixed
 * value, so it is tested before a sign or a size is read from a number.
 */
#include "ui/dialogs/format/FontFormatRules.h"

#include <cmath>
#include <cstdlib>

#include "foundation/UndefValue.h"

namespace tessarin {

const std::array<TUnderlineListItem, 18> UnderlineListItems = {{
    {0, u"(none)"},
    {2, u"Words only"},
    {1, u"Single"},
    {3, u"Double"},
    {6, u"Thick"},
    {4, u"Dotted"},
    {20, u"Thick dotted"},
    {7, u"Dash"},
    {23, u"Thick dash"},
    {39, u"Long dash"},
    {55, u"Thick long dash"},
    {9, u"Dash dot"},
    {25, u"Thick dash dot"},
    {10, u"Dash dot dot"},
    {26, u"Thick dash dot dot"},
    {11, u"Wave"},
    {27, u"Heavy wave"},
    {43, u"Double wave"},
}};

// Five tenths make one half-point, rounded to the nearest: 105 (10.5 pt) gives 21, and 103 gives
// 20.6, so 21.
int32_t SizeFromEditValue(int32_t tenths) { return int32_t(std::lround(tenths * 0.2)); }

// Acts only when both values are 1; a mixed value beside a checked one is left alone.
void ResolveStrikeouts(TCharFormat& format, bool doubleBoxChanged) {
  if (format[CharValue::Strike] != 1 || format[CharValue::DoubleStrike] != 1) return;
  format[doubleBoxChanged ? CharValue::Strike : CharValue::DoubleStrike] = 0;
}

void SetScriptFromBox(TCharFormat& format, int32_t boxValue, bool subscriptBox) {
  if (boxValue == UndefValue) format[CharValue::Script] = UndefValue;
  else format[CharValue::Script] = boxValue == 0 ? 0 : (subscriptBox ? 2 : 1);
}

// At most one caps kind ends up at 1. With mixedAllowed the other kind also follows to 0 or
// UndefValue; without it, unchecking one box leaves the other as it was.
void SetCapsFromBox(TCharFormat& format, int32_t boxValue, bool allCapsBox, bool mixedAllowed) {
  const int32_t own = allCapsBox ? CharValue::AllCaps : CharValue::SmallCaps;
  const int32_t other = allCapsBox ? CharValue::SmallCaps : CharValue::AllCaps;
  format[own] = boxValue;
  if (boxValue == 1) format[other] = 0;
  else if (mixedAllowed) format[other] = boxValue;
}

void SetShadowOutlineFromBox(TCharFormat& format, int32_t index, int32_t boxValue) {
  format[index] = boxValue;
  if (boxValue == UndefValue) return;
  format[CharValue::Emboss] = 0;
  format[CharValue::Engrave] = 0;
  // White may be left over from relief, which was just switched off; it would be invisible on
  // white paper.
  if (boxValue == 1 && format[CharValue::FontColor] == 0xFFFFFF) format[CharValue::FontColor] = AutoColor;
}

void SetReliefFromBox(TCharFormat& format, int32_t index, int32_t boxValue) {
  format[index] = boxValue;
  if (boxValue != UndefValue) {
    format[CharValue::Shadow] = 0;
    format[CharValue::Outline] = 0;
    format[index == CharValue::Emboss ? CharValue::Engrave : CharValue::Emboss] = 0;
  }
  // Only white and automatic are exchanged, so a colour such as red survives switching relief on
  // and off.
  int32_t& color = format[CharValue::FontColor];
  if (boxValue == 1 && color == AutoColor) color = 0xFFFFFF;
  else if (boxValue != 1 && color == 0xFFFFFF) color = AutoColor;
}

// With a current amount of -30, kind 1 gives 30 and kind 2 gives -30; from 0 or unset, kind 2 with
// a default of 20 gives -20.
int32_t AmountForKind(int32_t current, int32_t kind, int32_t defaultAmount) {
  if (kind == 0) return 0;
  const int32_t size = current == UndefValue || current == 0 ? defaultAmount : std::abs(current);
  return kind == 1 ? size : -size;
}

int32_t KindOfAmount(int32_t amount) {
  if (amount == UndefValue) return -1;
  return amount > 0 ? 1 : amount < 0 ? 2 : 0;
}

int32_t KerningFromBox(int32_t boxValue, int32_t size) {
  if (boxValue == UndefValue) return UndefValue;
  if (boxValue == 0) return 0;
  return size == UndefValue ? 20 : size;
}

namespace {

std::u16string Trimmed(const std::u16string& text) {
  const size_t first = text.find_first_not_of(u' ');
  if (first == std::u16string::npos) return {};
  return text.substr(first, text.find_last_not_of(u' ') - first + 1);
}

}  // namespace

std::u16string FontPreviewSample(const std::u16string& callerText, const std::u16string& selectionText,
                                 const std::u16string& fontName) {
  if (!callerText.empty()) return callerText;
  std::u16string sample = Trimmed(selectionText);
  if (!sample.empty()) return sample;
  if (!fontName.empty()) return fontName;
  return u"Preview";
}

std::u16string FontPreviewLine(const std::u16string& sample) {
  // Seven underscores and three spaces on each side make the ten characters of FontPreviewMargin;
  // change both together.
  std::u16string line = u"_______   " + sample + u"   _______";
  for (char16_t& c : line)
    if (c == u' ') c = u'\u00A0';
  return line;
}

void FinishFontDialogFormat(TCharFormat& format) { format[CharValue::Language] = UndefValue; }

}  // namespace tessarin
