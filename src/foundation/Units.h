// Units.h — twips and the user's measurement unit, layout eighths, paper sizes, the standard
// and named colours, and the underline kinds.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/Geometry.h"

namespace tessarin {

// a × b / c with a 64-bit product, rounded half away from zero. A zero divisor or a result
// outside 32 bits gives -1.
int32_t MulDiv(int32_t a, int32_t b, int32_t c);

// Twips and hundredths of the user's unit.
int32_t TwipsToCm100(int32_t twips);
int32_t TwipsToInch100(int32_t twips);
int32_t TwipsToPt100(int32_t twips);  // resolution of a tenth of a point
int32_t TwipsToPi100(int32_t twips);
int32_t TwipsToMm100(int32_t twips);  // resolution of a tenth of a millimetre
int32_t Cm100ToTwips(int32_t value);
int32_t Inch100ToTwips(int32_t value);
int32_t Pt100ToTwips(int32_t value);
int32_t Pi100ToTwips(int32_t value);
int32_t Mm100ToTwips(int32_t value);
int32_t TwipsToPixels96(int32_t twips);

// The "Measurements" setting: 0 centimetres, 1 inches, 2 points, 3 picas, 4 millimetres; any
// other value is read as millimetres.
enum class TMeasurementUnit : int32_t { Cm = 0, Inch = 1, Point = 2, Pica = 3, Mm = 4 };

int32_t TwipsToUnits(int32_t twips, int32_t measurements);
int32_t UnitsToTwips(int32_t value, int32_t measurements);
std::string GetUnitSuffix(int32_t measurements);
// Centimetres, inches and picas keep their hundredths; points and millimetres are whole.
std::string FormatMeasurement(int32_t twips, int32_t measurements, char decimalSeparator);

// The same in the unit of the options' "Measurements" setting, with the locale's decimal
// separator.
int32_t TwipsToUnits(int32_t twips);
int32_t UnitsToTwips(int32_t value);
std::string GetUnitSuffix();
std::string FormatMeasurement(int32_t twips);

// What the layout-unit conversions read of a document: whether its text is being measured for
// the screen, and the two zoom factors in percent that measuring uses then.
class IScreenRemeasure {
public:
  virtual ~IScreenRemeasure() = default;
  virtual bool Remeasuring() const = 0;
  virtual int32_t ZoomPercent() const = 0;     // the vertical zoom
  virtual int32_t HorizontalZoom() const = 0;
};

// Eighths of a pixel while lines are broken, zoomed pixels while a line is re-measured. The X
// pair uses the zoom percent (font sizes and heights), the Y pair the horizontal zoom (indents,
// tab positions and widths). Negative values mirror the positive rule around 1/2 so that
// converting there and back gives the value again. doc may be nullptr.
int32_t ToLayoutUnitsX(int32_t value, const IScreenRemeasure* doc);
int32_t FromLayoutUnitsX(int32_t value, const IScreenRemeasure* doc);
int32_t ToLayoutUnitsY(int32_t value, const IScreenRemeasure* doc);
int32_t FromLayoutUnitsY(int32_t value, const IScreenRemeasure* doc);
int32_t EighthsToUnits(int32_t value);

// Paper and envelope sizes in twips with their DMPAPER code; the two dimensions in a label are
// enclosed in "^" marks so that landscape names can swap them.
struct TPredefinedPageInfo {
  int32_t Width;
  int32_t Height;
  int32_t Code;
  const char* Label;
};
constexpr int32_t PaperSizeCount = 36;
constexpr int32_t CustomPaperSize = 35;
constexpr int32_t FirstEnvelopeSize = 13;
constexpr int32_t LastEnvelopeSize = 34;
std::span<const TPredefinedPageInfo> PredefinedPageSizes();

int32_t FindPaperSize(int32_t width, int32_t height);     // 0..35, 35 = custom
int32_t FindEnvelopeSize(int32_t width, int32_t height);  // 13..34 or -1
int32_t GetPaperCode(int32_t width, int32_t height);
std::string GetPaperSizeName(int32_t index, bool swap);

// Colours are COLORREF values (red in the low byte) held in int32 like the format records.

// The 16 standard colours, numbered 1..16 as documents number highlight colours.
constexpr int32_t StdColorCount = 16;
int32_t StdColor(int32_t index);
// 0 for the automatic colour; otherwise the nearest standard colour by the sum of the channel
// differences, first of equals; a standard colour equal to exclude is passed over unless it is
// the colour itself. -1 (the default) excludes nothing.
int32_t NearestStdColorIndex(int32_t color, int32_t exclude = -1);
bool IsNonStandardColor(int32_t color);

// The CSS colour keywords as capitalised words, sorted by COLORREF as an unsigned number so that
// a name is found by binary search.
struct TPredefinedColor {
  uint32_t Color;
  const char* Name;
};
constexpr int32_t PredefinedColorCount = 139;
std::span<const TPredefinedColor> PredefinedColors();
// nullptr when the colour has no name.
const char* FindPredefinedColorName(int32_t color);

// The underline kinds of character formats, stored with the codes that DOC files use.
struct TUnderlineKind {
  int32_t Code;
  const char* Name;
};
constexpr int32_t UnderlineKindCount = 18;
std::span<const TUnderlineKind> UnderlineKinds();
int32_t UnderlineKindIndex(int32_t code);  // 0..17 or -1

// Geometry of the wave drawn for wave underlines: a polyline to be stroked with a solid pen of
// the given width, clipped to X1..X2 and ClipTop..ClipBottom (bottom exclusive).
struct TWaveLine {
  int32_t ClipTop = 0;
  int32_t ClipBottom = 0;
  std::vector<TPoint> Points;
};
TWaveLine WaveLinePoints(int32_t x1, int32_t x2, int32_t penWidth, int32_t amplitude, int32_t period,
                         int32_t phase, int32_t baseY);

// What the sample of an underline kind in the font boxes consists of: a caption, filled bars, or
// waves; the canvas draws it in its brush colour.
struct TUnderlineSample {
  std::string Caption;  // "(None)" or "Words only", centred vertically
  std::vector<TRect> Bars;
  std::vector<TWaveLine> Waves;
  int32_t WavePenWidth = 1;
};
TUnderlineSample UnderlineSampleShapes(const TRect& rect, int32_t code);

}  // namespace tessarin
