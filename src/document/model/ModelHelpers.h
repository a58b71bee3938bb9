// ModelHelpers.h — small rules the model, layout and readers share: the colour of automatic
// text, snapping ruler positions, the 3-twip tolerance of cell edges, and two sort orders.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace tessarin {

// The colour to draw text of a colour in on a background; AutoColor backgrounds stand for the
// page, which the contrast option ("SmrtClrs") lets the palette's Page Background colour decide.
// Reads the options record and the colour manager.
int32_t ResolveTextColor(int32_t color, int32_t background);

// The ruler grid of each measurement unit ("Measurements" setting 0..4).
struct TRulerUnit {
  int32_t MajorDivision;  // hundredths of the unit
  int32_t Subdivisions;
};
extern const std::array<TRulerUnit, 5> RulerUnitTable;

// Whether the Alt key is held; the user interface installs it. Borrowed.
class IAltKeyState {
public:
  virtual ~IAltKeyState() = default;
  virtual bool AltDown() const = 0;
};
void SetAltKeyState(const IAltKeyState* state);
const IAltKeyState* InstalledAltKeyState();

// A dragged ruler position snapped to the grid of the options' unit, or caught by a mark within
// 96 twips (or nearer than the grid point). UndefValue marks are skipped. With honourAlt, a held
// Alt key leaves the position free; asking that without an installed key state throws
// TNotAvailable.
int32_t SnapRulerPosition(int32_t position, int32_t mark, std::span<const int32_t> marks, bool honourAlt);

// Cell edges within 3 twips of each other count as one.
int32_t ToleranceDiff(int32_t a, int32_t b);  // a - b, or 0 within the tolerance
bool SameWithinTolerance(int32_t a, int32_t b);
// The last entry within the tolerance of value, else value itself.
int32_t FindWithinTolerance(int32_t value, std::span<const int32_t> values);

// The order of a reader's font table: by the font numbers the source file gave (the entries'
// first values). The difference, saturated so that far-apart numbers keep their order.
int32_t CompareFontTableEntries(int32_t firstValueA, int32_t firstValueB);

// Locale comparison of UTF-16 texts in the user's default locale; the platform provides it.
class ITextCollator {
public:
  virtual ~ITextCollator() = default;
  // Negative, 0 or positive.
  virtual int32_t Compare(std::u16string_view a, std::u16string_view b, bool ignoreCase) const = 0;
};

// Index entries are levels separated by ":". Level by level, ignoring case first and then not;
// an entry whose levels run out first sorts first. -1, 0 or 1.
int32_t CompareIndexEntries(std::u16string_view a, std::u16string_view b, const ITextCollator& collator);

}  // namespace tessarin
