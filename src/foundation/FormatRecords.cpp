/*
 * Builds the program's default format records and works on formats value by value. The records sit
 * in one object created on first use, and the accessors return references into it, so a later
 * change of language or fonts shows through references already held. UndefValue links the
 * operations: merging writes it where formats disagree, filling replaces it, and clearing writes
 * it where a value equals the reference.
 */
#include "foundation/FormatRecords.h"

#include <algorithm>

#include "foundation/FontFamilies.h"

namespace tessarin {

namespace {

// Until start-up names the user's language, text is taken as US English.
constexpr int32_t StartLanguage = 1033;

TCharFormat MakeDefCharFormat() {
  TCharFormat f;
  // 24 half-points are 12 points. Values not named here stay 0, so the switches are off and Font
  // is index 0 until SetFormatRecordFonts runs.
  f[CharValue::Size] = 24;
  f[CharValue::UnderlineColor] = AutoColor;
  f[CharValue::CharStyle] = -1;
  f[CharValue::FontColor] = AutoColor;
  f[CharValue::Highlight] = AutoColor;
  f[CharValue::Scale] = 100;
  f[CharValue::Language] = StartLanguage;
  return f;
}

TCharFormat MakeUndefCharFormat() {
  TCharFormat f;
  f.Values.fill(UndefValue);
  return f;
}

TParFormat MakeDefParFormat() {
  TParFormat f;
  // With the multiple flag set, 240 is 240/240 of a line, single spacing; without it, 240 would
  // mean at least 240 twips.
  f[ParValue::LineSpacing] = 240;
  f[ParValue::LineSpacingMultiple] = 1;
  f[ParValue::OutlineLevel] = 9;
  f[ParValue::TabTable] = -1;
  return f;
}

TParFormat MakeUndefParFormat() {
  TParFormat f;
  f.Values.fill(UndefValue);
  return f;
}

TParFormat MakeRtfBaseParFormat() {
  TParFormat f = MakeDefParFormat();
  // With this record as the reference, ClearSameParValues keeps every set indent and alignment,
  // because a set value never equals UndefValue.
  f[ParValue::FirstIndent] = UndefValue;
  f[ParValue::LeftIndent] = UndefValue;
  f[ParValue::RightIndent] = UndefValue;
  f[ParValue::Alignment] = UndefValue;
  return f;
}

struct TDefaultRecords {
  TCharFormat Def = MakeDefCharFormat();
  TCharFormat Undef = MakeUndefCharFormat();
  TCharFormat Plain;
  TCharFormat Mark;
  TCharFormat Label;
  TParFormat DefPar = MakeDefParFormat();
  TParFormat UndefPar = MakeUndefParFormat();
  TParFormat DefTablePar;
  TParFormat RtfBasePar = MakeRtfBaseParFormat();
  TParFormat DocBasePar;

  TDefaultRecords() {
    Derive(Def[CharValue::Font], Def[CharValue::Font]);
    DefTablePar = DefPar;
    DefTablePar[ParValue::Table] = 1;
    DocBasePar = RtfBasePar;
    DocBasePar[ParValue::WidowControl] = 1;
  }

  // The records built on DefCharFormat follow it whenever its language or fonts change.
  void Derive(int32_t textFont, int32_t markFont) {
    // The fonts come by value because SetUpFormatRecords passes Mark's own font, which copying Def
    // over Mark overwrites before markFont is written back. Def is updated first and Label copied
    // last, since each copy takes the whole record.
    Def[CharValue::Font] = textFont;
    Plain = Def;
    Plain[CharValue::Font] = UndefValue;
    Plain[CharValue::Size] = UndefValue;
    Plain[CharValue::Language] = 0;
    Mark = Def;
    Mark[CharValue::Font] = markFont;
    Label = Mark;
    Label[CharValue::Bold] = 1;
  }
};

TDefaultRecords& Records() {
  static TDefaultRecords records;
  return records;
}

// Both set and of one family; fonts are asked about only when neither is mixed.
bool SameFontFamily(int32_t a, int32_t b) {
  return a != UndefValue && b != UndefValue && FontFamilies().SameFamily(a, b);
}

}  // namespace

const TCharFormat& DefCharFormat() { return Records().Def; }
const TCharFormat& UndefCharFormat() { return Records().Undef; }
const TCharFormat& PlainCharFormat() { return Records().Plain; }
const TCharFormat& MarkCharFormat() { return Records().Mark; }
const TCharFormat& LabelCharFormat() { return Records().Label; }
const TParFormat& DefParFormat() { return Records().DefPar; }
const TParFormat& UndefParFormat() { return Records().UndefPar; }
const TParFormat& DefTableParFormat() { return Records().DefTablePar; }
const TParFormat& RtfBaseParFormat() { return Records().RtfBasePar; }
const TParFormat& DocBaseParFormat() { return Records().DocBasePar; }

void SetUpFormatRecords(int32_t userLanguage) {
  TDefaultRecords& r = Records();
  r.Def[CharValue::Language] = userLanguage;
  // Passing the current fonts back keeps them, so this call and SetFormatRecordFonts work in
  // either order.
  r.Derive(r.Def[CharValue::Font], r.Mark[CharValue::Font]);
}

void SetFormatRecordFonts(int32_t timesIndex, int32_t arialIndex) { Records().Derive(timesIndex, arialIndex); }

bool SameCharFormat(const TCharFormat& a, const TCharFormat& b) { return a == b; }

// The selection has to start as a copy of its first format, not as the unset record, because a
// value once mixed stays mixed. Sizes 24 and 28 give UndefValue, and a further 28 leaves it so.
void MergeCharFormat(TCharFormat& selection, const TCharFormat& format) {
  for (int32_t i = 0; i < CharValue::Count; ++i) {
    if (selection[i] == format[i]) continue;
    if (i == CharValue::Font && SameFontFamily(selection[i], format[i])) continue;
    selection[i] = UndefValue;
  }
}

// Set values win; where the source is unset too, the value stays unset.
void FillUndefCharFormat(TCharFormat& format, const TCharFormat& source) {
  for (int32_t i = 0; i < CharValue::Count; ++i)
    if (format[i] == UndefValue) format[i] = source[i];
}

void ClearSameCharValues(TCharFormat& format, const TCharFormat& reference) {
  for (int32_t i = 0; i < CharValue::Count; ++i) {
    if (format[i] == reference[i] || (i == CharValue::Font && SameFontFamily(format[i], reference[i])))
      format[i] = UndefValue;
  }
}

bool IsCharFormatUnset(const TCharFormat& format) {
  return std::all_of(format.Values.begin(), format.Values.end(), [](int32_t v) { return v == UndefValue; });
}

bool HasUnsetCharValue(const TCharFormat& format) {
  return std::any_of(format.Values.begin(), format.Values.end(), [](int32_t v) { return v == UndefValue; });
}

bool SameParFormat(const TParFormat& a, const TParFormat& b) { return a == b; }

void MergeParFormat(TParFormat& selection, const TParFormat& format) {
  for (int32_t i = 0; i < ParValue::Count; ++i)
    if (selection[i] != format[i]) selection[i] = UndefValue;
}

void FillUndefParFormat(TParFormat& format, const TParFormat& source) {
  for (int32_t i = 0; i < ParValue::Count; ++i)
    if (format[i] == UndefValue) format[i] = source[i];
}

void ClearSameParValues(TParFormat& format, const TParFormat& reference) {
  using namespace ParValue;
  // Indents 0/720 against 0/360 leave only the left indent 720. With -360/720 against -360/360
  // both stay, although the first-line indents are equal.
  if (format[FirstIndent] == reference[FirstIndent] && format[LeftIndent] == reference[LeftIndent]) {
    format[FirstIndent] = UndefValue;
    format[LeftIndent] = UndefValue;
  } else if (format[FirstIndent] == 0 && reference[FirstIndent] == 0) {
    format[FirstIndent] = UndefValue;
  }
  // 480 with the flag is double spacing and without it at least 480 twips, so equal numbers with
  // different flags are both kept.
  if (format[LineSpacing] == reference[LineSpacing] &&
      format[LineSpacingMultiple] == reference[LineSpacingMultiple]) {
    format[LineSpacing] = UndefValue;
    format[LineSpacingMultiple] = UndefValue;
  }
  // RightIndent is the first index after the two pairs; starting lower could clear half of one.
  for (int32_t i = RightIndent; i < ParValue::Count; ++i)
    if (format[i] == reference[i]) format[i] = UndefValue;
}

bool IsParFormatUnset(const TParFormat& format) {
  return std::all_of(format.Values.begin(), format.Values.end(), [](int32_t v) { return v == UndefValue; });
}

TParFormatClipboard& ParFormatClipboard() {
  static TParFormatClipboard clipboard;
  return clipboard;
}

void CopyParFormat(const TParFormat& format, const std::string& text) {
  TParFormatClipboard& clip = ParFormatClipboard();
  clip.Format = format;
  for (int32_t i : {ParValue::Style, ParValue::OutlineLevel, ParValue::AutoList, ParValue::ListLevel, ParValue::Table})
    clip.Format[i] = UndefValue;
  clip.Text = text;
  // The memory object is reused from copy to copy and cleared each time, so it does not carry over
  // the previous copy's data.
  if (!clip.Data) clip.Data = std::make_unique<TMemory>();
  clip.Data->Clear();
  clip.Copied = true;
}

}  // namespace tessarin
