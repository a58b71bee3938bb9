// TColorManager.h — colour schemes of the document window and the palettes painters read.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/ISystemColors.h"

namespace tessarin {

// The system's colours, which the built-in defaults of several items follow (5 window, 8 window
// text); installed at start-up and borrowed. nullptr uninstalls; without them, a default that
// follows a system colour throws TNotAvailable.
void SetSystemColors(const ISystemColors* colors);
const ISystemColors* InstalledSysColors();

// The window that lays out and repaints every document window again; the document dispatcher
// attaches itself when it exists. Until then there is no document window to lay out.
class IDocRelayout {
public:
  virtual ~IDocRelayout() = default;
  virtual void RelayoutAllDocs() = 0;
};

enum class TColorItem : int32_t {
  AutoText = 0,
  Selection,
  SpecialSymbol,
  PageBackground,
  PageMarginBorder,
  InterpageSpace,
  PageBorder,
  RulerBackground,
  RulerMargin,
  RulerCore,
  RulerText,
  RulerTabPosition,
  RulerGrayedTabPosition,
  RulerNewTabPosition,
};
constexpr int32_t ColorItemCount = 14;

// Item names as the Options dialog lists them.
std::string_view ColorItemName(int32_t index);

// One colour per item, or -1 for the item's built-in default. The name only matters for the
// user's own schemes.
class TColorScheme {
public:
  TColorScheme() { Colors.fill(-1); }

  std::string Name;
  std::array<int32_t, ColorItemCount> Colors;

  void Assign(const TColorScheme& source) { Colors = source.Colors; }
  // 8 upper-case hexadecimal digits per colour from item 0 on; trailing defaults are left out,
  // so the all-default scheme is the empty text.
  std::string SaveToString() const;
  void LoadFromString(std::string_view text);
  // The stored colour, or the item's built-in default.
  int32_t GetColor(int32_t index) const;
};

struct TBuiltInColorScheme {
  const char* Name;
  const char* Colors;  // text form
};
constexpr int32_t BuiltInColorSchemeCount = 17;
// In the order the Options dialog offers them; the first, "Standard", is the default.
std::span<const TBuiltInColorScheme> BuiltInColorSchemes();

class TPaletteColor {
public:
  int32_t Color() const { return FColor; }
  void SetColor(int32_t color) { FColor = color; }

private:
  int32_t FColor = 0;
};

class TColorPalette {
public:
  std::array<TPaletteColor, ColorItemCount> Items;

  int32_t Color(TColorItem item) const { return Items[size_t(item)].Color(); }
  void LoadScheme(const TColorScheme& scheme);
};

// Turns the current scheme into the palette painters read, and keeps a fixed palette for
// printing and previews so that paper output never takes the screen's colours.
class TColorManager {
public:
  TColorManager() = default;
  TColorManager(const TColorManager&) = delete;
  TColorManager& operator=(const TColorManager&) = delete;

  const TColorPalette& ActivePalette() const { return *FActivePalette; }
  const TColorPalette& SchemePalette() const { return FSchemePalette; }
  const TColorPalette& GetDefaultPalette();

  // After the current scheme (the options' colour scheme) or the system's colours changed.
  void SchemeChanged(const TColorScheme& current);
  void UseDefaultPalette() { FActivePalette = &GetDefaultPalette(); }
  void UseSchemePalette() { FActivePalette = &FSchemePalette; }
  void SetDocRelayout(IDocRelayout* relayout) { FDocRelayout = relayout; }

  static bool SameColors(const TColorScheme& a, const TColorScheme& b) { return a.Colors == b.Colors; }
  // "Auto", a predefined colour's name, or "RGB(r,g,b)".
  static std::string GetColorName(int32_t color);

private:
  std::unique_ptr<TColorPalette> FPrintPalette;
  TColorPalette FSchemePalette;
  const TColorPalette* FActivePalette = &FSchemePalette;
  IDocRelayout* FDocRelayout = nullptr;
};

// The one colour manager, made and freed with the other shared managers. Asking for it outside
// that time throws std::logic_error.
TColorManager& ColorManager();
bool ColorManagerExists();
TColorManager& CreateColorManager();
void FreeColorManager();

}  // namespace tessarin
