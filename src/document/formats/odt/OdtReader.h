// OdtReader.h — the reader of OpenDocument text packages (and their templates) that the load
// routine runs for the ODT format, with the value syntax it shares with its tests.
#pragma once
#include <cstdint>
#include <string_view>

namespace tessarin {

class TLoadContext;

// Reads the package the load's file or memory block holds into its document. False after a
// message: a damaged package (a member that does not unpack, a part beyond the limits) names
// the member and its position, and what was read until then is not taken for the document.
bool ReadOdt(TLoadContext& context);
void RegisterOdtReader();

// Units of a length or number: none (or one not listed), pt, in, cm, %, mm, pc, px.
namespace OdtUnit {
enum : int32_t { None = 0, Point, Inch, Centimetre, Percent, Millimetre, Pica, Pixel };
}

// The number at the start of the text (digits, "-" and "."; 0 when there is none) and its unit.
int32_t ParseOdtNumber(std::string_view text, double& number);
// A length as twips, within ±31680 × 20; lengths of no unit, or in percent, are the number.
int32_t ParseOdtLength(std::string_view text);
// "#RRGGBB" as the document's colour value; anything else is the automatic colour.
int32_t ParseOdtColor(std::string_view text);
// By the first character of a number format: "a" 1, "A" 2, "i" 3, "I" 4, else 0.
int32_t OdtNumberKind(std::string_view format);

}  // namespace tessarin
