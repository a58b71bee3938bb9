// FormatRecords.h — the character and paragraph format records, their program-wide
// defaults, and the operations that merge, fill and compare them.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

#include "foundation/UndefValue.h"
#include "foundation/TMemory.h"

namespace tessarin {

// Indexes of the character format values; a format tag's kind is the index it changes.
namespace CharValue {
enum : int32_t {
  Font = 0,         // index into the font manager's font table
  Size,             // half-points
  Bold,
  Italic,
  Strike,
  DoubleStrike,
  Underline,        // 0 none, else an underline kind
  UnderlineColor,   // RGB, or AutoColor
  CharStyle,        // index into the document's style list, -1 none
  SmallCaps,
  AllCaps,
  Shadow,
  Outline,
  Emboss,
  Engrave,
  FontColor,        // RGB, or AutoColor
  Highlight,        // RGB, AutoColor none, AnyHighlight in search formats
  Script,           // 0 none, 1 superscript, 2 subscript
  Scale,            // percent of normal width
  Spacing,          // twips between characters, negative condenses
  VerticalOffset,   // points, positive raises
  Kerning,          // smallest size in half-points that is kerned, 0 none
  Language,         // Windows language identifier; 1024 not proofed
  Count
};
}  // namespace CharValue

// Indexes of the paragraph format values; lengths are twips.
namespace ParValue {
enum : int32_t {
  FirstIndent = 0,  // relative to the left indent; negative hangs
  LeftIndent,
  LineSpacing,      // multiple: 240ths of a line; else >0 at least, <0 exactly, 0 as measured
  LineSpacingMultiple,
  RightIndent,
  Alignment,        // 0 left, 1 centre, 2 right, 3 justified
  KeepWithNext,
  KeepTogether,
  PageBreakBefore,
  WidowControl,
  NoHyphenation,
  SpaceBefore,      // -20 automatic
  SpaceAfter,       // -20 automatic
  NoSpaceSameStyle,
  Style,
  OutlineLevel,     // 0 to 8; 9 body text
  TabTable,         // index of a tab table, -1 none
  AutoList,         // reference to the paragraph's automatic list, 0 none
  ListLevel,
  Table,            // 1 for every paragraph of a table row
  Count
};
}  // namespace ParValue

constexpr int32_t AutoColor = int32_t(0xFF000000u);
constexpr int32_t AnyHighlight = int32_t(0xFE000000u);
constexpr int32_t NotProofedLanguage = 1024;

// Always walked by index; the line-format table stores these records as raw bytes, so they
// stay plain arrays of int32.
struct TCharFormat {
  std::array<int32_t, CharValue::Count> Values{};
  int32_t& operator[](int32_t index) { return Values[size_t(index)]; }
  const int32_t& operator[](int32_t index) const { return Values[size_t(index)]; }
  friend bool operator==(const TCharFormat&, const TCharFormat&) = default;
};

struct TParFormat {
  std::array<int32_t, ParValue::Count> Values{};
  int32_t& operator[](int32_t index) { return Values[size_t(index)]; }
  const int32_t& operator[](int32_t index) const { return Values[size_t(index)]; }
  friend bool operator==(const TParFormat&, const TParFormat&) = default;
};

static_assert(sizeof(TCharFormat) == 23 * 4 && std::is_trivially_copyable_v<TCharFormat>);
static_assert(sizeof(TParFormat) == 20 * 4 && std::is_trivially_copyable_v<TParFormat>);

// The default records. They hold their values from the first use on; start-up only sets
// the user's language and, once the font manager knows them, the font indexes.
const TCharFormat& DefCharFormat();
const TCharFormat& UndefCharFormat();
const TCharFormat& PlainCharFormat();  // base of the RTF and DOC writers' runs
const TCharFormat& MarkCharFormat();   // paragraph marks, empty lines and labels
const TCharFormat& LabelCharFormat();  // labels inside object placeholders
const TParFormat& DefParFormat();
const TParFormat& UndefParFormat();
const TParFormat& DefTableParFormat();
const TParFormat& RtfBaseParFormat();
const TParFormat& DocBaseParFormat();

// Start-up of the document model, before any document exists.
void SetUpFormatRecords(int32_t userLanguage);
// Called when the font manager starts: "Times New Roman" for text, "Arial" for marks and labels.
void SetFormatRecordFonts(int32_t timesIndex, int32_t arialIndex);

bool SameCharFormat(const TCharFormat& a, const TCharFormat& b);
// Folds one more format into the format of a selection: values that differ become mixed,
// except that two fonts of one family keep the selection's font.
void MergeCharFormat(TCharFormat& selection, const TCharFormat& format);
void FillUndefCharFormat(TCharFormat& format, const TCharFormat& source);
// Leaves only what differs from the reference; fonts of one family count as equal.
void ClearSameCharValues(TCharFormat& format, const TCharFormat& reference);
bool IsCharFormatUnset(const TCharFormat& format);
bool HasUnsetCharValue(const TCharFormat& format);

bool SameParFormat(const TParFormat& a, const TParFormat& b);
void MergeParFormat(TParFormat& selection, const TParFormat& format);
void FillUndefParFormat(TParFormat& format, const TParFormat& source);
// The indents are cleared as a pair, and the spacing with its multiple flag, because one
// without the other would apply half a change.
void ClearSameParValues(TParFormat& format, const TParFormat& reference);
bool IsParFormatUnset(const TParFormat& format);

// The program's one copied paragraph format.
struct TParFormatClipboard {
  bool Copied = false;
  TParFormat Format;
  std::string Text;
  std::unique_ptr<TMemory> Data;  // created on first copy
};

TParFormatClipboard& ParFormatClipboard();

// Pasting a copied format never changes a paragraph's style, outline, list or table
// membership, so those values are stored as not set.
void CopyParFormat(const TParFormat& format, const std::string& text);

}  // namespace tessarin
