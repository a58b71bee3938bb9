/*
 * Computes display colours for text, snaps dragged ruler positions, compares cell edges and orders
 * font-table and index entries. The functions do not call on each other's results; the one thing
 * they keep is the borrowed key-state pointer, which must stay valid while installed. Differences
 * are taken in 64 bits and saturated on the way back to 32, so that extreme values cannot wrap
 * round.
 */
#include "document/model/ModelHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "foundation/FormatRecords.h"
#include "foundation/UndefValue.h"
#include "foundation/Errors.h"
#include "foundation/GuiMetrics.h"
#include "foundation/TColorManager.h"
#include "foundation/TOptions.h"
#include "foundation/Units.h"

namespace tessarin {

namespace {

const IAltKeyState* AltKeys = nullptr;

int64_t Distance(int32_t a, int32_t b) { return std::llabs(int64_t(a) - int64_t(b)); }

int32_t Saturate(int64_t value) {
  return int32_t(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Half a subdivision of the unit's major division, in twips.
double GridStep(int32_t unit) {
  // A unit outside 0 to 4 uses the last row. Unit 0 has one whole unit in 4 parts, so its step is
  // an eighth of the unit.
  const TRulerUnit& row = RulerUnitTable[size_t(unit >= 0 && unit <= 4 ? unit : 4)];
  return double(UnitsToTwips(row.MajorDivision, unit)) / row.Subdivisions * 0.5;
}

// Cuts the first level off the text: "a:b:c" returns "a" and leaves "b:c". The last level leaves
// the text empty, so a trailing colon adds no further level.
std::u16string_view NextLevel(std::u16string_view& text) {
  const size_t colon = text.find(u':');
  const std::u16string_view level = text.substr(0, colon);
  text = colon == std::u16string_view::npos ? std::u16string_view() : text.substr(colon + 1);
  return level;
}

}  // namespace

const std::array<TRulerUnit, 5> RulerUnitTable = {{{100, 4}, {100, 8}, {3600, 6}, {600, 6}, {2000, 10}}};

int32_t ResolveTextColor(int32_t color, int32_t background) {
  if (background == AutoColor && Options().Colors.SmrtClrs)
    background = ColorManager().ActivePalette().Color(TColorItem::PageBackground);
  // Still automatic when the option is off or the palette colour is itself automatic; there is
  // then nothing to contrast with.
  if (background == AutoColor) return color;
  return int32_t(ColorOnBackground(uint32_t(color), uint32_t(background)));
}

void SetAltKeyState(const IAltKeyState* state) { AltKeys = state; }
const IAltKeyState* InstalledAltKeyState() { return AltKeys; }

int32_t SnapRulerPosition(int32_t position, int32_t mark, std::span<const int32_t> marks, bool honourAlt) {
  if (honourAlt) {
    if (!AltKeys) throw TNotAvailable("Key state");
    if (AltKeys->AltDown()) return position;
  }
  const int32_t unit = Options().General.Measurements;
  const double step = GridStep(unit);
  // nearbyint rounds halves to the even neighbour in the default rounding mode.
  const double snapped = std::nearbyint(std::nearbyint(double(position) / step) * step);
  // The trip through the unit and back puts the grid point on a value that the unit can express.
  const int32_t grid = UnitsToTwips(TwipsToUnits(Saturate(int64_t(snapped)), unit), unit);

  int32_t result = grid;
  // A mark can win over a nearer grid point: with the grid 40 twips away, a mark at 90 still
  // catches, but one at exactly 96 does not. With the grid 150 away, marks up to 149 catch. Each
  // catch narrows the distance, so of equally near marks the first one wins.
  int64_t catchDistance = std::max<int64_t>(96, Distance(position, grid));
  const auto consider = [&](int32_t candidate) {
    if (candidate == UndefValue) return;
    const int64_t distance = Distance(position, candidate);
    if (distance < catchDistance) {
      result = candidate;
      catchDistance = distance;
    }
  };
  for (const int32_t candidate : marks) consider(candidate);
  consider(mark);
  return result;
}

int32_t ToleranceDiff(int32_t a, int32_t b) {
  const int64_t diff = int64_t(a) - int64_t(b);
  // A difference of 3 gives 0, while 4 is returned as 4.
  return std::llabs(diff) <= 3 ? 0 : Saturate(diff);
}

bool SameWithinTolerance(int32_t a, int32_t b) { return Distance(a, b) < 4; }

int32_t FindWithinTolerance(int32_t value, std::span<const int32_t> values) {
  for (size_t i = values.size(); i-- > 0;)
    if (Distance(values[i], value) <= 3) return values[i];
  return value;
}

int32_t CompareFontTableEntries(int32_t firstValueA, int32_t firstValueB) {
  return Saturate(int64_t(firstValueA) - int64_t(firstValueB));
}

int32_t CompareIndexEntries(std::u16string_view a, std::u16string_view b, const ITextCollator& collator) {
  for (;;) {
    const bool moreA = !a.empty();
    const bool moreB = !b.empty();
    if (!moreA || !moreB) return moreA == moreB ? 0 : (moreA ? 1 : -1);
    const std::u16string_view levelA = NextLevel(a);
    const std::u16string_view levelB = NextLevel(b);
    int32_t result = collator.Compare(levelA, levelB, true);
    // Case decides within a level before deeper levels are looked at, so "a:z" and "A:b" are
    // ordered by their first level alone if the collator tells the cases apart.
    if (result == 0) result = collator.Compare(levelA, levelB, false);
    if (result != 0) return result < 0 ? -1 : 1;
  }
}

}  // namespace tessarin
