// ConstantTables.h — the fixed vocabulary several modules share: program-wide names, the
// insertable fields of the field dialog, the Unicode ranges and the language-specific AutoCorrect
// captions. The texts of the single subsystems stand in CommandTexts.h, WindowTexts.h,
// ToolTexts.h and DialogTexts.h. Texts are code page 1252; every table keeps its index order.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

namespace tessarin {

extern const std::string_view ProductName;
// Index: template kind, 0 normal, 1 plain.
extern const std::array<std::string_view, 2> TemplateFileNames;
// Rows 0 to 2 describe the file types that the desktop registration writes.
extern const std::array<std::string_view, 5> DocTypeNames;
// Index: TDocFormat. The format names the user sees, and the filters of the file dialogs.
extern const std::array<std::string_view, 7> DocFormatNames;
extern const std::array<std::string_view, 7> DocFormatFilters;
// The paste-special list.
extern const std::array<std::string_view, 6> ClipboardFormatNames;
// Index: the "Measurements" setting.
extern const std::array<std::string_view, 5> UnitNames;
// The picture formats named in the object format dialog.
extern const std::array<std::string_view, 3> PictureFormatNames;
// The two date formats taken from the regional settings, named in the date and time dialog.
extern const std::array<std::string_view, 2> DateFormatSourceNames;
// The program's own web pages opened from the help menu, index = command - 101120: home page,
// news, three social-media pages, tips. They all point at the maker's own site, which forwards
// to the social-media pages, so that no address here can end up in someone else's hands.
extern const std::array<std::string_view, 6> WebAddresses;

// What the field dialog shows besides the field list when an insertable field is chosen.
enum class TInsertableFieldOption : uint8_t {
  NoCaseFormat = 1,  // the case-format list and its label are hidden
  NumberFormat = 2,
  DateFormat = 4,
  TimeFormat = 8,
  StyleList = 16,
  SearchPagePanel = 32,
  BookmarkList = 64,
};

struct TInsertableFieldInfo {
  uint8_t FieldType;             // the field type code of TField
  std::string_view Switch;       // added to the field instruction
  uint8_t Options;               // TInsertableFieldOption bits
  std::string_view Caption;      // empty: the display name of the field type
  std::string_view Description;
  bool Has(TInsertableFieldOption option) const { return (Options & uint8_t(option)) != 0; }
};

// The list of the field dialog, in its order.
extern const std::array<TInsertableFieldInfo, 25> InsertableFields;

struct TUnicodeRange {
  uint16_t First;
  uint16_t Last;
  std::string_view Name;
};

// Ascending and without overlap, so that a code's range can be found by bisection; codes below
// 0x20, from 0xFFF0 on and in the gaps between ranges belong to none. Also the range list of the
// insert-symbol dialog.
extern const std::array<TUnicodeRange, 120> UnicodeRanges;

// The AutoCorrect options that only one language has: Captions[i] names bit 2^i of that
// language's option flags, for i below Count.
struct TLangSpecificFlags {
  int32_t Language;  // a Windows primary language id
  int32_t Count;
  std::array<std::string_view, 3> Captions;
};

extern const std::array<TLangSpecificFlags, 2> LangSpecificAutoCorrectFlags;

}  // namespace tessarin
