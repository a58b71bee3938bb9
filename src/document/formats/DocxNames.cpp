/*
 * Translates between attribute names and numeric codes by walking a fixed table from front to
 * back, one function for each direction. The caller passes the table, so the same two lookups
 * serve borders, underlines and highlights. The header has to be included before the definitions,
 * because its extern declarations give these constants external linkage; without them each table
 * would stay local to this unit and other units would fail to link.
 */
#include "document/formats/DocxNames.h"

#include "foundation/FormatRecords.h"

namespace tessarin {

// "nil" and "none" share 255, so both read as no border, while code 255 goes back to "nil" because
// that entry is met first.
constexpr std::array<TDocxName, 27> TDOCX_BorderType = {{
    {"dashDotStroked", 23},
    {"dashed", 7},
    {"dashSmallGap", 22},
    {"dotDash", 8},
    {"dotDotDash", 9},
    {"dotted", 6},
    {"double", 3},
    {"doubleWave", 21},
    {"inset", 27},
    {"nil", 255},
    {"none", 255},
    {"outset", 26},
    {"single", 1},
    {"thick", 2},
    {"thickThinLargeGap", 18},
    {"thickThinMediumGap", 15},
    {"thickThinSmallGap", 12},
    {"thinThickLargeGap", 17},
    {"thinThickMediumGap", 14},
    {"thinThickSmallGap", 11},
    {"thinThickThinLargeGap", 19},
    {"thinThickThinMediumGap", 16},
    {"thinThickThinSmallGap", 13},
    {"threeDEmboss", 24},
    {"threeDEngrave", 25},
    {"triple", 10},
    {"wave", 20},
}};

constexpr std::array<TDocxName, 18> TDOCX_UnderlineType = {{
    {"dash", 7},
    {"dashDotDotHeavy", 26},
    {"dashDotHeavy", 25},
    {"dashedHeavy", 23},
    {"dashLong", 39},
    {"dashLongHeavy", 55},
    {"dotDash", 9},
    {"dotDotDash", 10},
    {"dotted", 4},
    {"dottedHeavy", 20},
    {"double", 3},
    {"none", 0},
    {"single", 1},
    {"thick", 6},
    {"wave", 11},
    {"wavyDouble", 43},
    {"wavyHeavy", 27},
    {"words", 2},
}};

// The red byte is the lowest: "red" is 0x0000FF and "blue" is 0xFF0000.
constexpr std::array<TDocxName, 17> TDOCX_HiliteColor = {{
    {"black", 0x000000},
    {"blue", 0xFF0000},
    {"cyan", 0xFFFF00},
    {"darkBlue", 0x800000},
    {"darkCyan", 0x808000},
    {"darkGray", 0x808080},
    {"darkGreen", 0x008000},
    {"darkMagenta", 0x800080},
    {"darkRed", 0x000080},
    {"darkYellow", 0x008080},
    {"green", 0x00FF00},
    {"lightGray", 0xC0C0C0},
    {"magenta", 0xFF00FF},
    {"none", AutoColor},
    {"red", 0x0000FF},
    {"white", 0xFFFFFF},
    {"yellow", 0x00FFFF},
}};

constexpr std::array<std::string_view, 13> DocxTableStyleConditions = {
    "band1Horz", "band1Vert", "band2Horz", "band2Vert", "firstCol", "firstRow", "lastCol",
    "lastRow",   "neCell",    "nwCell",    "seCell",    "swCell",   "wholeTable"};

// An optional is needed because 0 is a real code, as for underline "none" and highlight "black".
std::optional<int32_t> DocxNameToCode(std::span<const TDocxName> table, std::string_view name) {
  for (const TDocxName& entry : table)
    if (entry.Name == name) return entry.Code;
  return std::nullopt;
}

std::string_view DocxCodeToName(std::span<const TDocxName> table, int32_t code) {
  for (const TDocxName& entry : table)
    if (entry.Code == code) return entry.Name;
  return {};
}

}  // namespace tessarin
