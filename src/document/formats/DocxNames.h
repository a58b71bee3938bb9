// DocxNames.h — the WordprocessingML attribute values that stand for the program's border kinds,
// underline kinds and highlight colours, and the names of the conditional parts of table styles.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tessarin {

struct TDocxName {
  std::string_view Name;
  int32_t Code;
};

// Each table is in alphabetical order of its names without regard to case. Several names may
// share a code; the first of them is the one that is written.
// w:val of border elements; codes are the program's border kinds (the DOC border codes), 255 no
// border.
extern const std::array<TDocxName, 27> TDOCX_BorderType;
// w:u; codes are the program's underline kinds (the DOC underline codes).
extern const std::array<TDocxName, 18> TDOCX_UnderlineType;
// w:highlight; codes are colours 0x00BBGGRR, and "none" is AutoColor, not black.
extern const std::array<TDocxName, 17> TDOCX_HiliteColor;

// The conditional parts of a table style (w:tblStylePr w:type).
extern const std::array<std::string_view, 13> DocxTableStyleConditions;

// The code of the first entry with exactly this name, letter case included; nothing when there
// is none, which each reader handles in its own way.
std::optional<int32_t> DocxNameToCode(std::span<const TDocxName> table, std::string_view name);
// The name of the first entry with this code; empty when there is none.
std::string_view DocxCodeToName(std::span<const TDocxName> table, int32_t code);

}  // namespace tessarin
