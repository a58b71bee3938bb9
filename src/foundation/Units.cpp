/*
 * Converts lengths between twips, the user's measurement units and layout units, and supplies the
 * paper, colour and underline tables with their lookups and the geometry of underline previews.
 * Unit conversions go through MulDiv, and FormatMeasurement builds on them to produce text with a
 * suffix. Overloads without a measurement argument read the current setting from Options and pass
 * it to the explicit versions. Layout conversions depend on whether the given document is
 * remeasuring. The tables are constant, and several lookups depend on their order: paper and
 * envelope searches use index ranges, and colour names are found by binary search.
 */
#include "foundation/Units.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "foundation/FormatRecords.h"
#include "foundation/StringUtils.h"
#include "foundation/TOptions.h"

namespace tessarin {

// Computes a * b / c in 64 bits and rounds halves away from zero: MulDiv(5, 1, 2) gives (5 + 1) /
// 2 = 3, and MulDiv(-5, 1, 2) gives -3. A zero divisor or a result outside int32 yields -1, which
// is also a valid result, as in MulDiv(-1, 1, 1), so callers cannot detect failure from the value
// alone.
int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
  if (c == 0) return -1;
  const int64_t product = int64_t(a) * int64_t(b);
  const uint64_t magnitude = uint64_t(product < 0 ? -product : product);
  const uint64_t divisor = uint64_t(c < 0 ? -int64_t(c) : int64_t(c));
  const uint64_t rounded = (magnitude + divisor / 2) / divisor;
  const bool negative = (product < 0) != (c < 0);
  // A negative result may reach 2147483648 in magnitude, one more than a positive one, because
  // int32 has one more value below zero.
  if (rounded > uint64_t(std::numeric_limits<int32_t>::max()) + (negative ? 1u : 0u)) return -1;
  return negative ? int32_t(-int64_t(rounded)) : int32_t(rounded);
}

// Results are hundredths of the unit: 1440 twips, one inch, give 1440 * 25400 / 144000 = 254, that
// is 2.54 cm.
int32_t TwipsToCm100(int32_t twips) { return MulDiv(twips, 25400, 144000); }
int32_t TwipsToInch100(int32_t twips) { return MulDiv(twips, 100, 1440); }
// Rounds to tenths of a point first and then scales to hundredths, so the result is a multiple of
// ten. 25 twips give 13 * 10 = 130, or 1.3 pt, and Pt100ToTwips(130) returns 26: a round trip need
// not restore the original length.
int32_t TwipsToPt100(int32_t twips) { return MulDiv(twips, 100, 200) * 10; }
int32_t TwipsToPi100(int32_t twips) { return MulDiv(twips, 600, 1440); }
// Also works in tenths, as TwipsToPt100 does: 1440 twips give 254 * 10 = 2540, or 25.4 mm.
int32_t TwipsToMm100(int32_t twips) { return MulDiv(twips, 25400, 144000) * 10; }
int32_t Cm100ToTwips(int32_t value) { return MulDiv(value, 1440, 254); }
int32_t Inch100ToTwips(int32_t value) { return MulDiv(value, 1440, 100); }
int32_t Pt100ToTwips(int32_t value) { return MulDiv(value, 20, 100); }
int32_t Pi100ToTwips(int32_t value) { return MulDiv(value, 1440, 600); }
int32_t Mm100ToTwips(int32_t value) { return MulDiv(value, 1440, 2540); }
// At 96 pixels per inch a pixel is 15 twips, so 7 twips round to 0 and 8 already round to 1.
int32_t TwipsToPixels96(int32_t twips) { return MulDiv(96, twips, 1440); }

namespace {

// Values outside 0 to 3 all become Mm, so a damaged or unknown setting still gives a usable unit.
// The switches below rely on this and place the Mm result after the switch.
TMeasurementUnit UnitOf(int32_t measurements) {
  return measurements >= 0 && measurements <= 3 ? TMeasurementUnit(measurements) : TMeasurementUnit::Mm;
}

// Integer division with halves going to the even neighbour, as the general rounding of the
// program's numbers does.
int32_t DivRoundHalfEven(int32_t value, int32_t divisor) {
  // The divisor must be positive. With 100, a value of 250 stays at 2 because 2 is even, 350 goes
  // from 3 to 4, and -350 goes to -4. The remainder is doubled so that a half can be recognised
  // without fractions.
  int32_t quotient = value / divisor;
  const int32_t twiceRest = std::abs(value % divisor) * 2;
  if (twiceRest > divisor || (twiceRest == divisor && quotient % 2 != 0)) quotient += value < 0 ? -1 : 1;
  return quotient;
}

// The general floating-point format: up to 15 significant digits, no trailing zeros.
std::string FormatGeneral(double value, char decimalSeparator) {
  std::string text = FormatPlainGeneral(value, 15);
  std::replace(text.begin(), text.end(), '.', decimalSeparator);
  return text;
}

// Read anew on each call rather than cached, so a changed setting applies to the next conversion.
int32_t CurrentMeasurements() { return Options().General.Measurements; }

}  // namespace

int32_t TwipsToUnits(int32_t twips, int32_t measurements) {
  switch (UnitOf(measurements)) {
    case TMeasurementUnit::Cm: return TwipsToCm100(twips);
    case TMeasurementUnit::Inch: return TwipsToInch100(twips);
    case TMeasurementUnit::Point: return TwipsToPt100(twips);
    case TMeasurementUnit::Pica: return TwipsToPi100(twips);
    case TMeasurementUnit::Mm: break;
  }
  return TwipsToMm100(twips);
}

// The measurement must be the one the value was expressed in: 100 means 1440 twips as inches but
// only 20 as points.
int32_t UnitsToTwips(int32_t value, int32_t measurements) {
  switch (UnitOf(measurements)) {
    case TMeasurementUnit::Cm: return Cm100ToTwips(value);
    case TMeasurementUnit::Inch: return Inch100ToTwips(value);
    case TMeasurementUnit::Point: return Pt100ToTwips(value);
    case TMeasurementUnit::Pica: return Pi100ToTwips(value);
    case TMeasurementUnit::Mm: break;
  }
  return Mm100ToTwips(value);
}

std::string GetUnitSuffix(int32_t measurements) {
  switch (UnitOf(measurements)) {
    case TMeasurementUnit::Cm: return " cm";
    case TMeasurementUnit::Inch: return "\"";
    case TMeasurementUnit::Point: return " pt";
    case TMeasurementUnit::Pica: return " pi";
    case TMeasurementUnit::Mm: break;
  }
  return " mm";
}

// Points and millimetres are shown as whole numbers, the other units with up to two decimals. In
// points, 30 twips become 150 hundredths and print as "2 pt", and 50 twips become 250 and also
// print as "2 pt", since halves go to the even number. In inches, 2160 twips become 150 and print
// as 1.5 followed by the inch mark.
std::string FormatMeasurement(int32_t twips, int32_t measurements, char decimalSeparator) {
  const int32_t hundredths = TwipsToUnits(twips, measurements);
  const TMeasurementUnit unit = UnitOf(measurements);
  std::string number;
  if (unit == TMeasurementUnit::Point || unit == TMeasurementUnit::Mm)
    number = std::to_string(DivRoundHalfEven(hundredths, 100));
  else
    number = FormatGeneral(hundredths / 100.0, decimalSeparator);
  return number + GetUnitSuffix(measurements);
}

int32_t TwipsToUnits(int32_t twips) { return TwipsToUnits(twips, CurrentMeasurements()); }
int32_t UnitsToTwips(int32_t value) { return UnitsToTwips(value, CurrentMeasurements()); }
std::string GetUnitSuffix() { return GetUnitSuffix(CurrentMeasurements()); }
// The number is formatted with a point and then given the locale's separator.
std::string FormatMeasurement(int32_t twips) {
  return LocalizeDecimalSeparator(FormatMeasurement(twips, CurrentMeasurements(), '.'));
}

namespace {

// The helpers ending in Positive expect a value of zero or more, because their division truncates
// and the added half would round negative values the wrong way. Mirrored guarantees this for them.
int64_t EighthsPositive(int64_t value) { return value * 8; }
int64_t FromEighthsPositive(int64_t value) { return (value + 4) / 8; }

// The factor is a percentage: 15 at 150 gives 2250, which is 22 with a remainder of 50, so the
// result is 23.
int64_t ZoomPositive(int64_t value, int32_t factor) {
  const int64_t product = value * factor;
  return product / 100 + (product % 100 >= 50 ? 1 : 0);
}

// Undoes ZoomPositive: 23 at 150 gives 2300 / 150 = 15 with a remainder of 50, and twice that is
// still below 150, so 15 comes back. The factor must be above zero because it is the divisor.
int64_t UnzoomPositive(int64_t value, int32_t factor) {
  const int64_t product = value * 100;
  return product / factor + (2 * (product % factor) >= factor ? 1 : 0);
}

// Values below zero are mapped as 1 − f(1 − v), which keeps the rounding symmetric around 1/2.
template <typename F>
int32_t Mirrored(int32_t value, F positive) {
  // Widened before the subtraction so that 1 - v cannot overflow for the smallest int32. In
  // eighths, -1 maps to 1 - 8 * 2 = -15, and the way back gives 1 - (16 + 4) / 8 = -1. Negative
  // results are therefore not plain multiples of eight.
  const int64_t v = value;
  return int32_t(v >= 0 ? positive(v) : 1 - positive(1 - v));
}

// Layout units are zoomed units while remeasuring and eighths of a unit otherwise. A value has to
// be converted back by FromLayoutUnits in the same mode and with the same factor, or it comes out
// at another scale.
int32_t ToLayoutUnits(int32_t value, bool remeasuring, int32_t factor) {
  if (remeasuring) return Mirrored(value, [factor](int64_t v) { return ZoomPositive(v, factor); });
  return Mirrored(value, EighthsPositive);
}

int32_t FromLayoutUnits(int32_t value, bool remeasuring, int32_t factor) {
  if (remeasuring) return Mirrored(value, [factor](int64_t v) { return UnzoomPositive(v, factor); });
  return Mirrored(value, FromEighthsPositive);
}

}  // namespace

// A null document counts as not remeasuring, so eighths are used. The factor is then passed as 0
// and never read.
int32_t ToLayoutUnitsX(int32_t value, const IScreenRemeasure* doc) {
  const bool remeasuring = doc && doc->Remeasuring();
  return ToLayoutUnits(value, remeasuring, remeasuring ? doc->ZoomPercent() : 0);
}

int32_t FromLayoutUnitsX(int32_t value, const IScreenRemeasure* doc) {
  const bool remeasuring = doc && doc->Remeasuring();
  return FromLayoutUnits(value, remeasuring, remeasuring ? doc->ZoomPercent() : 0);
}

int32_t ToLayoutUnitsY(int32_t value, const IScreenRemeasure* doc) {
  const bool remeasuring = doc && doc->Remeasuring();
  return ToLayoutUnits(value, remeasuring, remeasuring ? doc->HorizontalZoom() : 0);
}

int32_t FromLayoutUnitsY(int32_t value, const IScreenRemeasure* doc) {
  const bool remeasuring = doc && doc->Remeasuring();
  return FromLayoutUnits(value, remeasuring, remeasuring ? doc->HorizontalZoom() : 0);
}

// Takes the eighths path without needing a document. Halves go upwards on both sides of zero: 12
// gives 2, and -12 gives 1 - (13 + 4) / 8 = -1.
int32_t EighthsToUnits(int32_t value) { return FromLayoutUnits(value, false, 0); }

namespace {

// Width and height are in twips, upright, and "^" encloses each dimension in the label so that
// GetPaperSizeName can exchange the two. Positions matter: FirstEnvelopeSize to LastEnvelopeSize
// and CustomPaperSize are indexes into this table, so inserting or moving a row means adjusting
// them.
constexpr std::array<TPredefinedPageInfo, PaperSizeCount> PageSizes = {{
    {12240, 15840, 1, "US Letter, ^8 1/2^ x ^11^ in"},
    {12240, 20160, 5, "US Legal, ^8 1/2^ x ^14^ in"},
    {24480, 31680, 0, "C Sheet, ^17^ x ^22^ in"},
    {15840, 24480, 3, "Tabloid, ^11^ x ^17^ in"},
    {7920, 12240, 6, "Statement, ^5 1/2^ x ^8 1/2^ in"},
    {10440, 15120, 7, "Executive, ^7 1/4^ x ^10 1/2^ in"},
    {12240, 18720, 14, "Folio, ^8 1/2^ x ^13^ inch"},
    {12189, 15591, 15, "Quarto, ^215^ x ^275^ mm"},
    {16838, 23811, 8, "A3 sheet, ^297^ x ^420^ mm"},
    {11905, 16838, 9, "A4 Sheet, ^210^ x ^297^ mm"},
    {8391, 11905, 11, "A5 sheet, ^148^ x ^210^ mm"},
    {14173, 20069, 12, "B4 sheet, ^250^ x ^354^ mm"},
    {10318, 14570, 13, "B5 sheet, ^182^ x ^257^ mm"},
    {5580, 12780, 19, "#9 Envelope, ^3 7/8^ x ^8 7/8^ in"},
    {5940, 13680, 20, "#10 Envelope, ^4 1/8^ x ^9 1/2^ in"},
    {6480, 14940, 21, "#11 Envelope, ^4 1/2^ x ^10 3/8^ in"},
    {6840, 15840, 22, "#12 Envelope, ^4 3/4^ x ^11^ in"},
    {7200, 16560, 23, "#14 Envelope, ^5^ x ^11 1/2^ in"},
    {5220, 9360, 38, "6 3/4 Envelope, ^3 5/8^ x ^6 1/2^ in"},
    {5580, 10800, 37, "Monarch Envelope, ^3 7/8^ x ^7 1/2^ in"},
    {18369, 25965, 29, "C3 Envelope, ^324^ x ^458^ mm"},
    {12983, 18369, 30, "C4 Envelope, ^229^ x ^324^ mm"},
    {9184, 12983, 28, "C5 Envelope, ^162^ x ^229^ mm"},
    {6463, 9184, 31, "C6 Envelope, ^114^ x ^162^ mm"},
    {6463, 12983, 32, "C65 Envelope, ^114^ x ^229^ mm"},
    {14173, 20013, 33, "B4 Envelope, ^250^ x ^353^ mm"},
    {9978, 14173, 34, "B5 Envelope, ^176^ x ^250^ mm"},
    {7087, 9978, 35, "B6 Envelope, ^125^ x ^176^ mm"},
    {12472, 17575, 0, "E4 Envelope, ^220^ x ^310^ mm"},
    {8787, 12472, 0, "E5 Envelope, ^155^ x ^220^ mm"},
    {6236, 8787, 0, "E6 Envelope, ^110^ x ^155^ mm"},
    {6236, 12472, 27, "E65 (or DL) Envelope, ^110^ x ^220^ mm"},
    {8787, 12643, 0, "M5 Envelope, ^155^ x ^223^ mm"},
    {6350, 12643, 0, "M65 Envelope, ^112^ x ^223^ mm"},
    {6236, 13039, 36, "Italian Envelope, ^110^ x ^230^ mm"},
    {-1, -1, 0, "custom"},
}};

// Twenty twips, one point, absorb the rounding of sizes that come from other units: a page of
// 11906 by 16838 still counts as A4, listed here as 11905 by 16838.
constexpr int32_t PaperTolerance = 20;

// The difference is taken in 64 bits so that extreme values such as UndefValue cannot overflow it.
bool Near(int32_t a, int32_t b) { return std::abs(int64_t(a) - int64_t(b)) <= PaperTolerance; }

// Accepts either orientation, so 15840 by 12240 is US Letter as well; the caller has to work out
// landscape from the dimensions itself.
bool Fits(const TPredefinedPageInfo& page, int32_t width, int32_t height) {
  return (Near(page.Width, width) && Near(page.Height, height)) ||
         (Near(page.Width, height) && Near(page.Height, width));
}

// Both bounds are inclusive and the first match wins.
int32_t FindSize(int32_t first, int32_t last, int32_t width, int32_t height) {
  for (int32_t i = first; i <= last; ++i)
    if (Fits(PageSizes[size_t(i)], width, height)) return i;
  return -1;
}

}  // namespace

std::span<const TPredefinedPageInfo> PredefinedPageSizes() { return PageSizes; }

// The custom row is kept out of the search because its -1 by -1 is a marker, not a size. No match
// gives CustomPaperSize, which is always a usable index, whereas FindEnvelopeSize answers -1.
int32_t FindPaperSize(int32_t width, int32_t height) {
  const int32_t found = FindSize(0, CustomPaperSize - 1, width, height);
  return found < 0 ? CustomPaperSize : found;
}

int32_t FindEnvelopeSize(int32_t width, int32_t height) {
  return FindSize(FirstEnvelopeSize, LastEnvelopeSize, width, height);
}

// A result of 0 does not prove a custom size, since some listed sizes, such as C Sheet, also have
// code 0.
int32_t GetPaperCode(int32_t width, int32_t height) { return PageSizes[size_t(FindPaperSize(width, height))].Code; }

std::string GetPaperSizeName(int32_t index, bool swap) {
  // Any index outside the table, including the -1 of FindEnvelopeSize, is named as custom.
  if (index < 0 || index >= PaperSizeCount) index = CustomPaperSize;
  std::string label = PageSizes[size_t(index)].Label;
  if (swap) {
    size_t marks[4];
    size_t from = 0;
    int found = 0;
    for (; found < 4; ++found) {
      const size_t at = label.find('^', from);
      if (at == std::string::npos) break;
      marks[found] = at;
      from = at + 1;
    }
    // The exchange needs all four marks; "custom" has none and stays as it is. With them, "US
    // Letter, ^8 1/2^ x ^11^ in" becomes "US Letter, ^11^ x ^8 1/2^ in", and the marks are removed
    // afterwards whether or not anything was exchanged.
    if (found == 4) {
      const std::string first = label.substr(marks[0] + 1, marks[1] - marks[0] - 1);
      const std::string second = label.substr(marks[2] + 1, marks[3] - marks[2] - 1);
      label = label.substr(0, marks[0] + 1) + second + label.substr(marks[1], marks[2] - marks[1] + 1) + first +
              label.substr(marks[3]);
    }
  }
  label.erase(std::remove(label.begin(), label.end(), '^'), label.end());
  return label;
}

namespace {

// Index 0 is the automatic colour and real colours start at 1. The low byte is red and the high
// one blue, so 0xFF0000 at index 2 is blue.
constexpr std::array<int32_t, StdColorCount + 1> StdColors = {
    AutoColor, 0x000000, 0xFF0000, 0xFFFF00, 0x00FF00, 0xFF00FF, 0x0000FF, 0x00FFFF, 0xFFFFFF,
    0x800000,       0x808000, 0x008000, 0x800080, 0x000080, 0x008080, 0x808080, 0xC0C0C0,
};

// Adds up the differences of the three colour bytes, from 0 for equal colours to 765 for black
// against white. Bits above the lowest 24 are ignored.
int32_t ChannelDistance(int32_t a, int32_t b) {
  int32_t sum = 0;
  for (int shift = 0; shift < 24; shift += 8) sum += std::abs(((a >> shift) & 0xFF) - ((b >> shift) & 0xFF));
  return sum;
}

// Must stay in ascending order of the colour value, because FindPredefinedColorName searches it by
// halving; a row out of place could hide itself or others from the search.
constexpr std::array<TPredefinedColor, PredefinedColorCount> NamedColors = {{
    {0x000000, "Black"},
    {0x000080, "Maroon"},
    {0x00008B, "Dark Red"},
    {0x0000FF, "Red"},
    {0x0045FF, "Orange Red"},
    {0x006400, "Dark Green"},
    {0x008000, "Green"},
    {0x008080, "Olive"},
    {0x008CFF, "Dark Orange"},
    {0x00A5FF, "Orange"},
    {0x00D7FF, "Gold"},
    {0x00FC7C, "Lawn Green"},
    {0x00FF00, "Lime"},
    {0x00FF7F, "Chartreuse"},
    {0x00FFFF, "Yellow"},
    {0x0B86B8, "Dark Golden Rod"},
    {0x13458B, "Saddle Brown"},
    {0x1E69D2, "Chocolate"},
    {0x20A5DA, "Golden Rod"},
    {0x2222B2, "Fire Brick"},
    {0x228B22, "Forest Green"},
    {0x238E6B, "Olive Drab"},
    {0x2A2AA5, "Brown"},
    {0x2D52A0, "Sienna"},
    {0x2F6B55, "Dark Olive Green"},
    {0x2FFFAD, "Green Yellow"},
    {0x32CD32, "Lime Green"},
    {0x32CD9A, "Yellow Green"},
    {0x3C14DC, "Crimson"},
    {0x3F85CD, "Peru"},
    {0x4763FF, "Tomato"},
    {0x4F4F2F, "Dark Slate Gray"},
    {0x507FFF, "Coral"},
    {0x578B2E, "Sea Green"},
    {0x5C5CCD, "Indian Red"},
    {0x60A4F4, "Sandy Brown"},
    {0x696969, "Dim Gray"},
    {0x6BB7BD, "Dark Khaki"},
    {0x701919, "Midnight Blue"},
    {0x71B33C, "Medium Sea Green"},
    {0x7280FA, "Salmon"},
    {0x7A96E9, "Dark Salmon"},
    {0x7AA0FF, "Light Salmon"},
    {0x7FFF00, "Spring Green"},
    {0x800000, "Navy"},
    {0x800080, "Purple"},
    {0x808000, "Teal"},
    {0x808080, "Gray"},
    {0x8080F0, "Light Coral"},
    {0x82004B, "Indigo"},
    {0x8515C7, "Medium Violet Red"},
    {0x87B8DE, "Burly Wood"},
    {0x8B0000, "Dark Blue"},
    {0x8B008B, "Dark Magenta"},
    {0x8B3D48, "Dark Slate Blue"},
    {0x8B8B00, "Dark Cyan"},
    {0x8CB4D2, "Tan"},
    {0x8CE6F0, "Khaki"},
    {0x8F8FBC, "Rosy Brown"},
    {0x8FBC8F, "Dark Sea Green"},
    {0x908070, "Slate Gray"},
    {0x90EE90, "Light Green"},
    {0x9314FF, "Deep Pink"},
    {0x9370DB, "Pale Violet Red"},
    {0x98FB98, "Pale Green"},
    {0x993366, "Rebecca Purple"},
    {0x998877, "Light Slate Gray"},
    {0x9AFA00, "Medium Spring Green"},
    {0xA09E5F, "Cadet Blue"},
    {0xA9A9A9, "Dark Gray"},
    {0xAAB220, "Light Sea Green"},
    {0xAACD66, "Medium Aqua Marine"},
    {0xAAE8EE, "Pale Golden Rod"},
    {0xADDEFF, "Navajo White"},
    {0xB3DEF5, "Wheat"},
    {0xB469FF, "Hot Pink"},
    {0xB48246, "Steel Blue"},
    {0xB5E4FF, "Moccasin"},
    {0xB9DAFF, "Peach Puff"},
    {0xC0C0C0, "Silver"},
    {0xC1B6FF, "Light Pink"},
    {0xC4E4FF, "Bisque"},
    {0xCBC0FF, "Pink"},
    {0xCC3299, "Dark Orchid"},
    {0xCCD148, "Medium Turquoise"},
    {0xCD0000, "Medium Blue"},
    {0xCD5A6A, "Slate Blue"},
    {0xCDEBFF, "Blanched Almond"},
    {0xCDFAFF, "Lemon Chiffon"},
    {0xD0E040, "Turquoise"},
    {0xD1CE00, "Dark Turquoise"},
    {0xD2FAFA, "Light Golden Rod Yellow"},
    {0xD30094, "Dark Violet"},
    {0xD355BA, "Medium Orchid"},
    {0xD3D3D3, "Light Gray"},
    {0xD4FF7F, "Aquamarine"},
    {0xD5EFFF, "Papaya Whip"},
    {0xD670DA, "Orchid"},
    {0xD7EBFA, "Antique White"},
    {0xD8BFD8, "Thistle"},
    {0xDB7093, "Medium Purple"},
    {0xDCDCDC, "Gainsboro"},
    {0xDCF5F5, "Beige"},
    {0xDCF8FF, "Cornsilk"},
    {0xDDA0DD, "Plum"},
    {0xDEC4B0, "Light Steel Blue"},
    {0xE0FFFF, "Light Yellow"},
    {0xE16941, "Royal Blue"},
    {0xE1E4FF, "Misty Rose"},
    {0xE22B8A, "Blue Violet"},
    {0xE6D8AD, "Light Blue"},
    {0xE6E0B0, "Powder Blue"},
    {0xE6F0FA, "Linen"},
    {0xE6F5FD, "Old Lace"},
    {0xEBCE87, "Sky Blue"},
    {0xED9564, "Cornflower Blue"},
    {0xEE687B, "Medium Slate Blue"},
    {0xEE82EE, "Violet"},
    {0xEEEEAF, "Pale Turquoise"},
    {0xEEF5FF, "Sea Shell"},
    {0xF0FAFF, "Floral White"},
    {0xF0FFF0, "Honey Dew"},
    {0xF0FFFF, "Ivory"},
    {0xF5F0FF, "Lavender Blush"},
    {0xF5F5F5, "White Smoke"},
    {0xFACE87, "Light Sky Blue"},
    {0xFAE6E6, "Lavender"},
    {0xFAFAFF, "Snow"},
    {0xFAFFF5, "Mint Cream"},
    {0xFF0000, "Blue"},
    {0xFF00FF, "Magenta"},
    {0xFF901E, "Dodger Blue"},
    {0xFFBF00, "Deep Sky Blue"},
    {0xFFF8F0, "Alice Blue"},
    {0xFFF8F8, "Ghost White"},
    {0xFFFF00, "Aqua"},
    {0xFFFFE0, "Light Cyan"},
    {0xFFFFF0, "Azure"},
    {0xFFFFFF, "White"},
}};

// Codes have gaps, so a code is not an index: thick underline has code 6 but stands at index 5.
// UnderlineKindIndex translates.
constexpr std::array<TUnderlineKind, UnderlineKindCount> UnderlineKindTable = {{
    {0, "not underline"},
    {1, "single underline"},
    {2, "word underline"},
    {3, "double underline"},
    {4, "dotted underline"},
    {6, "thick underline"},
    {7, "dash underline"},
    {9, "dash-dot underline"},
    {10, "dash-dot-dot underline"},
    {11, "wave underline"},
    {20, "thick dotted underline"},
    {23, "thick dash underline"},
    {25, "thick dash-dot underline"},
    {26, "thick dash-dot-dot underline"},
    {27, "heavy wave underline"},
    {39, "long dash underline"},
    {43, "double wave underline"},
    {55, "thick long dash underline"},
}};

}  // namespace

int32_t StdColor(int32_t index) {
  return index >= 1 && index <= StdColorCount ? StdColors[size_t(index)] : AutoColor;
}

// The excluded colour is skipped only as an approximation; if it is exactly the colour asked for,
// it is still found. On equal distance the lower index wins. For example, 0x0000F0 is 15 away from
// 0x0000FF and 112 from 0x000080, so the answer is 6.
int32_t NearestStdColorIndex(int32_t color, int32_t exclude) {
  if (color == AutoColor) return 0;
  int32_t best = 0;
  int32_t bestDistance = std::numeric_limits<int32_t>::max();
  for (int32_t i = 1; i <= StdColorCount; ++i) {
    const int32_t candidate = StdColors[size_t(i)];
    if (candidate == exclude && candidate != color) continue;
    const int32_t distance = ChannelDistance(color, candidate);
    if (distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

bool IsNonStandardColor(int32_t color) {
  if (color == AutoColor) return true;
  // An exact match has distance 0 and so wins the search, which makes this a test for membership
  // in the table. The whole value is compared, so a colour with bits set above the lowest 24
  // counts as non-standard.
  return StdColors[size_t(NearestStdColorIndex(color))] != color;
}

std::span<const TPredefinedColor> PredefinedColors() { return NamedColors; }

const char* FindPredefinedColorName(int32_t color) {
  // As an unsigned key a negative colour is larger than any entry, so the search runs to the end
  // and the answer is a null pointer, as for other colours without a name.
  const uint32_t key = uint32_t(color);
  const auto it = std::lower_bound(NamedColors.begin(), NamedColors.end(), key,
                                   [](const TPredefinedColor& entry, uint32_t value) { return entry.Color < value; });
  return it != NamedColors.end() && it->Color == key ? it->Name : nullptr;
}

std::span<const TUnderlineKind> UnderlineKinds() { return UnderlineKindTable; }

int32_t UnderlineKindIndex(int32_t code) {
  for (int32_t i = 0; i < UnderlineKindCount; ++i)
    if (UnderlineKindTable[size_t(i)].Code == code) return i;
  return -1;
}

namespace {

// The % operator keeps the sign of the value, so -1 % 6 is -1; this gives 5 instead. The wave grid
// needs that to continue evenly through negative coordinates. The divisor must be positive.
int32_t FloorMod(int64_t value, int32_t divisor) {
  const int64_t rest = value % divisor;
  return int32_t(rest < 0 ? rest + divisor : rest);
}

}  // namespace

TWaveLine WaveLinePoints(int32_t x1, int32_t x2, int32_t penWidth, int32_t amplitude, int32_t period,
                         int32_t phase, int32_t baseY) {
  TWaveLine wave;
  // The clip limits are set before the early return, so even a wave without points has them. With
  // a base line of 100 and amplitude and pen of 1, they are 96 and 105.
  wave.ClipTop = baseY - 2 * amplitude - penWidth - 1;
  wave.ClipBottom = baseY + 2 * amplitude + penWidth + 2;
  if (period <= 0 || x2 < x1) return wave;
  // The wave is anchored to a grid that starts at −phase, so that neighbouring pieces of one
  // underline drawn separately join without a kink.
  const int64_t end = int64_t(period) + x2 - FloorMod(int64_t(phase) + x2, period);
  // Starts at the last grid point at or before x1, while the end is the first one beyond x2, so
  // the points reach past both ends. With x1 = 10, x2 = 20, period 6 and phase 10, they run from 8
  // to 26 in steps of 3.
  int64_t x = int64_t(x1) - FloorMod(int64_t(x1) + phase, period);
  // A period of 1 would give a step of 0 and the loop would never end, hence the minimum.
  const int32_t step = std::max(1, period / 2);
  const bool widened = penWidth >= 3 && period >= 3 && amplitude >= 3;
  const int32_t halfPen = penWidth / 2;
  for (; x <= end; x += step) {
    const int32_t y = WaveVertexY(int32_t(x), baseY, amplitude, period, phase);
    const bool low = y > baseY;
    if (widened) {
      // A thick pen would overshoot the peaks; each vertex becomes a short flat run pulled
      // towards the base line.
      const int32_t flatY = low ? y - halfPen : y + halfPen;
      // With a pen of 4 the run goes from x - 1 to x + 3. The pull is upwards for low vertices and
      // downwards for high ones, as y grows downwards.
      wave.Points.push_back({int32_t(x + 1 - halfPen), flatY});
      wave.Points.push_back({int32_t(x + penWidth - 1), flatY});
    } else {
      wave.Points.push_back({int32_t(x), y});
    }
  }
  return wave;
}

namespace {

// Segments are bars within one repetition, each measured from its start; the part of the period
// they leave free is the gap.
struct TDashPattern {
  int32_t Period;
  std::vector<std::pair<int32_t, int32_t>> Segments;  // offset, length
};

bool IsThickKind(int32_t code) { return code == 20 || code == 23 || code == 25 || code == 26 || code == 55; }

// Normal and thick variants share a pattern and differ only in the height that IsThickKind
// selects. Code 9 draws 0 to 8 and 10 to 12, then leaves 2 free before repeating at 14. For other
// codes the pattern is left untouched.
bool DashPatternOf(int32_t code, TDashPattern& pattern) {
  switch (code) {
    case 4: case 20: pattern = {4, {{0, 2}}}; return true;
    case 7: case 23: pattern = {12, {{0, 8}}}; return true;
    case 39: case 55: pattern = {20, {{0, 12}}}; return true;
    case 9: case 25: pattern = {14, {{0, 8}, {10, 2}}}; return true;
    case 10: case 26: pattern = {18, {{0, 8}, {10, 2}, {14, 2}}}; return true;
    default: return false;
  }
}

}  // namespace

// Fills in a caption, bars or waves according to the code; a code that no branch knows gives an
// empty sample.
TUnderlineSample UnderlineSampleShapes(const TRect& rect, int32_t code) {
  TUnderlineSample sample;
  const int32_t mid = (rect.Top + rect.Bottom) / 2;
  const auto bar = [&](int32_t left, int32_t right, int32_t top, int32_t height) {
    // Bars are cut at the right edge and dropped when nothing remains, so the dash loop may run
    // past the rectangle. In a width of 30 from 0, code 9 cuts its last long dash to 28 to 30 and
    // drops the short one at 38.
    right = std::min(right, rect.Right);
    if (left < right) sample.Bars.push_back({left, top, right, top + height});
  };
  TDashPattern pattern;
  switch (code) {
    case 0: sample.Caption = "(None)"; break;
    case 2: sample.Caption = "Words only"; break;
    case 1: bar(rect.Left, rect.Right, mid, 1); break;
    case 6: bar(rect.Left, rect.Right, mid, 2); break;
    case 3:
      bar(rect.Left, rect.Right, mid - 1, 1);
      bar(rect.Left, rect.Right, mid + 1, 1);
      break;
    case 11: case 27: case 43: {
      // An amplitude of 1 keeps WaveLinePoints on its simple path, with one point per vertex, even
      // with the heavier pen.
      sample.WavePenWidth = code == 27 ? 2 : 1;
      const auto wave = [&](int32_t baseY) {
        sample.Waves.push_back(WaveLinePoints(rect.Left, rect.Right, sample.WavePenWidth, 1, 6, rect.Left, baseY));
      };
      if (code == 43) {
        wave(mid - 2);
        wave(mid + 2);
      } else {
        wave(mid);
      }
      break;
    }
    default:
      if (DashPatternOf(code, pattern)) {
        const int32_t height = IsThickKind(code) ? 2 : 1;
        for (int32_t x = rect.Left; x < rect.Right; x += pattern.Period)
          for (const auto& [offset, length] : pattern.Segments) bar(x + offset, x + offset + length, mid, height);
      }
      break;
  }
  return sample;
}

}  // namespace tessarin
