/*
 * Keeps an object's numbered shape properties as a sparse sorted list and translates between
 * numbers and RTF names. SetProp stores only values that differ from the number's default, and
 * GetProp answers the rest from DefaultShapeProperty. Property text comes in through one parser
 * shared by the whole program and goes out through WritePropsRtf, which takes its names from the
 * table.
 */
#include "document/model/TDocObjFormatParams.h"

#include <algorithm>
#include <array>

#include "foundation/Errors.h"

namespace tessarin {

namespace {

struct TNamedProperty {
  int32_t Number;
  std::string_view Name;
};

constexpr std::array<TNamedProperty, 12> NamedProperties{{
    {ShapeProp::ShapeType, "shapeType"},
    {ShapeProp::LockAspectRatio, "fLockAspectRatio"},
    {ShapeProp::FillColor, "fillColor"},
    {ShapeProp::Filled, "fFilled"},
    {ShapeProp::Line, "fLine"},
    {ShapeProp::PctHR, "pctHR"},
    {ShapeProp::AlignHR, "alignHR"},
    {ShapeProp::HeightHR, "dxHeightHR"},
    {ShapeProp::WidthHR, "dxWidthHR"},
    {ShapeProp::StandardHR, "fStandardHR"},
    {ShapeProp::NoShadeHR, "fNoshadeHR"},
    {ShapeProp::HorizRule, "fHorizRule"},
}};

// Not owned: whoever installs a parser keeps it alive until another one or nullptr takes its
// place.
IShapePropertyParser* InstalledParser = nullptr;

}  // namespace

int32_t DefaultShapeProperty(int32_t number) {
  switch (number) {
    case ShapeProp::LockAspectRatio:
      return 1;
    case ShapeProp::FillColor:
      return 0xFFFFFF;
    case ShapeProp::AlignHR:
      return 0;
    default:
      return UndefValue;
  }
}

std::string_view ShapePropertyName(int32_t number) {
  for (const TNamedProperty& p : NamedProperties)
    if (p.Number == number) return p.Name;
  return {};
}

int32_t ShapePropertyNumber(std::string_view name) {
  for (const TNamedProperty& p : NamedProperties)
    if (p.Name == name) return p.Number;
  return UndefValue;
}

void SetShapePropertyParser(IShapePropertyParser* parser) { InstalledParser = parser; }
IShapePropertyParser* InstalledShapePropertyParser() { return InstalledParser; }

int32_t TDocObjFormatParams::GetProp(int32_t number) const {
  for (const TShapeProperty& p : FProps)
    if (p.Number == number) return p.Value;
  return DefaultShapeProperty(number);
}

// False also for a property set to its default: after SetProp(120, 1) no pair is kept, though
// GetProp(120) still answers 1.
bool TDocObjFormatParams::HasProp(int32_t number) const {
  return std::any_of(FProps.begin(), FProps.end(), [number](const TShapeProperty& p) { return p.Number == number; });
}

void TDocObjFormatParams::SetProp(int32_t number, int32_t value) {
  if (value == DefaultShapeProperty(number)) value = UndefValue;
  // Finds the pair itself or the place where inserting keeps the order: with 385 and 508 stored,
  // 443 goes in before 508.
  auto at = std::lower_bound(FProps.begin(), FProps.end(), number,
                             [](const TShapeProperty& p, int32_t n) { return p.Number < n; });
  const bool present = at != FProps.end() && at->Number == number;
  if (value == UndefValue) {
    if (present) FProps.erase(at);
  } else if (present) {
    at->Value = value;
  } else {
    FProps.insert(at, TShapeProperty{number, value});
  }
}

void TDocObjFormatParams::ParseProps(std::string_view text) {
  if (InstalledParser == nullptr) throw TNotAvailable("Reading picture properties");
  // Parsing into a fresh object leaves this one untouched on a false answer or an exception;
  // success replaces the size and scales as well.
  TDocObjFormatParams parsed;
  if (InstalledParser->ParseShapeProperties(text, parsed)) Assign(parsed);
}

std::string TDocObjFormatParams::WritePropsRtf() const {
  std::string text;
  for (const TShapeProperty& p : FProps) {
    const std::string_view name = ShapePropertyName(p.Number);
    // A number outside the table has no RTF name, so its pair is left out.
    if (name.empty()) continue;
    text += "{\\sp{\\sn ";
    text += name;
    text += "}{\\sv ";
    text += std::to_string(p.Value);
    text += "}}";
  }
  return text;
}

}  // namespace tessarin
