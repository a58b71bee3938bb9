// TDocObjFormatParams.h — the format of an embedded object: its size, its scaling and its
// numbered picture properties (the shape properties that RTF writes by name).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/UndefValue.h"

namespace tessarin {

// Property numbers that have names.
namespace ShapeProp {
enum : int32_t {
  ShapeType = 1,
  LockAspectRatio = 120,
  FillColor = 385,
  Filled = 443,
  Line = 508,
  PctHR = 915,
  AlignHR = 916,
  HeightHR = 917,
  WidthHR = 918,
  StandardHR = 946,
  NoShadeHR = 947,
  HorizRule = 948,
};
}  // namespace ShapeProp

// The default of a property: 120 → 1, 385 → 0xFFFFFF, 916 → 0, any other UndefValue (no value).
int32_t DefaultShapeProperty(int32_t number);
// The RTF name of a property ("fillColor"), empty for a number without a name.
std::string_view ShapePropertyName(int32_t number);
// The number of a named property, UndefValue for an unknown name (names compare exactly).
int32_t ShapePropertyNumber(std::string_view name);

struct TShapeProperty {
  int32_t Number = 0;
  int32_t Value = 0;
  friend bool operator==(const TShapeProperty&, const TShapeProperty&) = default;
};

// Reads shape-property text ("{\sp{\sn fillColor}{\sv 255}}...") into format parameters; the
// RTF reader implements it. Without one, ParseProps raises TNotAvailable.
class TDocObjFormatParams;
class IShapePropertyParser {
public:
  virtual ~IShapePropertyParser() = default;
  // The parameters of the first object the text describes; false when it describes none.
  virtual bool ParseShapeProperties(std::string_view text, TDocObjFormatParams& params) = 0;
};
void SetShapePropertyParser(IShapePropertyParser* parser);  // nullptr: none
IShapePropertyParser* InstalledShapePropertyParser();

// The six values are plain; the property list keeps its invariant: sorted by number, each
// number at most once, and no pair whose value is the number's default.
class TDocObjFormatParams {
public:
  int32_t Width = 0;   // twips
  int32_t Height = 0;  // twips
  int32_t HorzScale = 100;  // percent
  int32_t VertScale = 100;
  int32_t ZoomToFitPage = 0;  // non-zero: scaled to fit the page, by FitScale both ways
  int32_t FitScale = 100;     // percent

  TDocObjFormatParams() = default;
  void Assign(const TDocObjFormatParams& source) { *this = source; }
  bool Equals(const TDocObjFormatParams& other) const { return *this == other; }
  friend bool operator==(const TDocObjFormatParams&, const TDocObjFormatParams&) = default;

  // The stored value, or the number's default.
  int32_t GetProp(int32_t number) const;
  // The default value or UndefValue removes the pair; any other value is stored in order.
  void SetProp(int32_t number, int32_t value);
  bool HasProp(int32_t number) const;
  const std::vector<TShapeProperty>& Props() const { return FProps; }
  void ClearProps() { FProps.clear(); }

  // Replaces these parameters by those the shape-property text describes, through the
  // installed parser; left alone when the text describes no object.
  void ParseProps(std::string_view text);
  // "{\sp{\sn name}{\sv value}}" for each stored pair with a name, in list order.
  std::string WritePropsRtf() const;

private:
  std::vector<TShapeProperty> FProps;
};

}  // namespace tessarin
