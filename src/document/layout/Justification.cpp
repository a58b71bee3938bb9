// Where a line starts, how its items are aligned in the available width, and its height with
// line and paragraph spacing.
#include <algorithm>

#include "document/layout/LineBreakingServices.h"
#include "document/layout/TLineFiller.h"
#include "document/model/ContentTags.h"
#include "document/model/TDoc.h"
#include "document/model/TDocObject.h"
#include "document/model/TPar.h"
#include "foundation/Units.h"

namespace tessarin {

namespace {

// m × a / b rounded to the nearest integer, ties to even.
int32_t RoundHalfEven(int64_t numerator, int64_t denominator) {
  // Truncates first and then looks at the remainder, which works for numerators of zero or more.
  // 5/2 gives q = 2 and r = 1, a tie on an even q, and stays 2; 7/2 gives q = 3, a tie on an odd
  // q, and becomes 4.
  int64_t q = numerator / denominator;
  const int64_t r = numerator % denominator;
  if (2 * r > denominator || (2 * r == denominator && (q & 1) != 0)) ++q;
  return int32_t(q);
}

// The alignment property of the rule on a line that holds one.
int32_t RuleAlignment(const TLine& line) {
  // Content bytes are walked one at a time until a zero byte opens a tag, which is stepped over
  // whole. The loop bound makes sure a complete tag still fits in the line before its value is
  // read.
  const uint8_t* d = line.Par->Content().Data();
  for (int32_t i = line.ContentOffset; i + TagSize <= line.ContentOffset + line.ContentLength;) {
    if (d[i] != 0) {
      ++i;
      continue;
    }
    const uint8_t kind = TagKind(d + i);
    if (kind == TagKinds::Picture || kind == TagKinds::Object) {
      const TDocObject* object = TagObject<TDocObject>(TagValue(d + i));
      if (object && object->IsHorizontalLine()) {
        const int32_t alignment = object->FormatParams().GetProp(ShapeProp::AlignHR);
        // Values outside 0 to 2 fall back to 0, so a rule never reaches the justifying branch of
        // AlignItems.
        return alignment >= 0 && alignment <= 2 ? alignment : 0;
      }
    }
    i += TagSize;
  }
  return 0;
}

}  // namespace

int32_t TLineFiller::GetLineStartX(const TLine& line) {
  const TParFormat& format = FPar->Format();
  const int32_t left = format[ParValue::LeftIndent];
  const int32_t first = format[ParValue::FirstIndent];
  // The first-line indent counts just for the line that opens the paragraph's text. The sum is
  // formed in 64 bits and clamped before the conversion, so extreme indents cannot overflow.
  const bool opens = line.OpensParagraphText();
  int64_t twips = opens ? int64_t(left) + first : left;
  if (FDraft && !FIsLabel) {
    // No text starts left of the text area in the draft views.
    const int64_t least = std::min<int64_t>(left, int64_t(left) + first);
    // The whole paragraph moves right by the same amount, which keeps a hanging indent. With left
    // 200 and first -500, least is -300: the first line goes from -300 to 0 and the others from
    // 200 to 500.
    if (least < 0) twips -= least;
  }
  int32_t x = TwipsToLayoutY(int32_t(std::clamp<int64_t>(twips, INT32_MIN / 16, INT32_MAX / 16)));
  if (opens && line.HasListLabel()) {
    const TPar& label = *FPar->Label();
    if (label.LineCount() > 0) {
      const TLine& labelLine = *label.Lines().front();
      const int32_t width = labelLine.Position(labelLine.CharCount) - labelLine.Position(0);
      x += FromBreakingUnits(width - LayoutLabels().LabelAlignOffset(label));
    }
  }
  return x;
}

// Shifts the line's count + 1 positions in place. It expects them unaligned: centring a line twice
// would move it again by half of the space still free.
void TLineFiller::AlignItems(TLine& line) {
  const int32_t count = line.CharCount;
  if (count == 0) return;
  int32_t alignment = FPar->Format()[ParValue::Alignment];
  if (line.HasFlag(LineFlag::HorizontalRule)) alignment = RuleAlignment(line);
  if (alignment <= 0 || alignment > 3) return;
  int32_t* pos = line.Positions();
  const uint8_t* codes = FPar->Plain().Data() + line.PlainOffset;
  if (line.PlainOffset + count > FPar->Length()) return;
  int32_t textEnd = count;
  const uint8_t last = codes[count - 1];
  if (last >= PlainCode::ParEnd && last <= PlainCode::PageBreak) --textEnd;
  while (textEnd > 0 && codes[textEnd - 1] == ' ') --textEnd;
  // Trailing blanks and a closing break are left out of the text width, so they don't push the
  // visible text away from the margin. An overfull line gives 0 and stays put.
  const int32_t free = std::max(0, FromBreakingUnits(line.AvailableWidth) - pos[textEnd]);
  if (alignment == 1 || alignment == 2) {
    const int32_t shift = alignment == 1 ? free / 2 : free;
    for (int32_t k = 0; k <= count; ++k) pos[k] += shift;
    return;
  }
  if (line.IsLastInPar() || textEnd == 0) return;
  // The stretch runs from the last tab before the text end, or from the first non-blank.
  int32_t start = -1;
  for (int32_t k = textEnd - 1; k >= 0; --k) {
    if (codes[k] == PlainCode::Tab) {
      start = k + 1;
      break;
    }
  }
  if (start < 0) {
    start = 0;
    while (start < textEnd && codes[start] == ' ') ++start;
  }
  int32_t spaces = 0;
  for (int32_t k = start; k < textEnd - 1; ++k)
    if (codes[k] == ' ') ++spaces;
  if (spaces == 0) return;
  const int32_t lastWidth = pos[count] - pos[count - 1];
  int32_t extra = 0;
  int32_t seen = 0;
  for (int32_t k = start; k < count; ++k) {
    // Each blank takes the rounded running total, not a rounded share, so errors don't add up.
    // With free = 10 and 4 blanks the totals are 2, 5, 8, 10, giving gaps of 2, 3, 3, 2.
    if (k < textEnd - 1 && codes[k] == ' ') extra = RoundHalfEven(int64_t(++seen) * free, spaces);
    pos[k + 1] += extra;
  }
  pos[count] = pos[count - 1] + lastWidth;
}

void TLineFiller::CalcHeight(TLine& line) {
  AlignItems(line);
  // The ascent before conversion is kept, since line.Ascent is overwritten two lines on.
  line.RawAscent = line.Ascent;
  const int32_t rawBase = line.BaseAscent;
  line.Ascent = FromLayoutUnitsX(line.Ascent, this);
  line.Descent = FromLayoutUnitsX(line.Descent, this);
  line.BaseAscent = rawBase == line.RawAscent ? line.Ascent : FromLayoutUnitsX(rawBase, this);
  if (FIsLabel) {
    line.LabelAscent = line.Ascent;
    line.LabelBaseAscent = line.BaseAscent;
    line.LabelRawAscent = line.RawAscent;
  }
  if (!FRemeasuring && line.HasListLabel() && FPar->Label()->LineCount() > 0) {
    // The label and the text it labels stand on one baseline.
    TLine& labelLine = *FPar->Label()->Lines().front();
    // The maximum uses the label's own stored ascent, not labelLine.Ascent, which is raised here;
    // otherwise a label once raised could not come down again.
    const int32_t ascent = std::max(line.Ascent, labelLine.LabelAscent);
    const int32_t base = std::max(line.BaseAscent, labelLine.LabelBaseAscent);
    const int32_t raw = std::max(line.RawAscent, labelLine.LabelRawAscent);
    line.Ascent = labelLine.Ascent = ascent;
    line.BaseAscent = labelLine.BaseAscent = base;
    line.RawAscent = labelLine.RawAscent = raw;
  }
  const TParFormat& format = FPar->Format();
  const TDocView& view = FDoc->View();
  const int32_t spacing = format[ParValue::LineSpacing];
  int32_t height = line.Ascent + line.Descent;
  if (format[ParValue::LineSpacingMultiple] != 0) {
    // 240 stands for single spacing. With 360 and a base ascent plus descent of 20, 20 × 120 / 240
    // adds 10; values under 240 shrink the line, to no less than 1.
    height += MulDiv(line.BaseAscent + line.Descent, spacing - 240, 240);
    height = std::max(1, height);
  } else if (spacing < 0) {
    // A negative spacing sets the height exactly, even below the text's own, while a positive one
    // is a minimum.
    height = view.TwipsToPixelsUnzoomed(-spacing);
  } else if (spacing > 0) {
    height = std::max(height, view.TwipsToPixelsUnzoomed(spacing));
  }
  height += line.GetSpaceBefore();
  if (line.IsLastInPar()) height += view.TwipsToPixelsUnzoomed(FPar->SpaceAfter());
  line.Height = height;
}

}  // namespace tessarin
