/*
 * Resolves colour schemes into the flat palettes that painters read. LoadFromString turns a
 * scheme's text into stored values, GetColor replaces a stored -1 by the item's RGB or system
 * default, and LoadScheme copies the results into a palette. SchemeChanged repeats this for the
 * scheme palette, and for the print palette once it exists, before it has the documents laid out
 * again. System colours must be installed before a palette is loaded that falls back on them, or
 * GetColor throws.
 */
#include "foundation/TColorManager.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "foundation/FormatRecords.h"
#include "foundation/Errors.h"
#include "foundation/Units.h"

namespace tessarin {

namespace {

constexpr std::array<const char*, ColorItemCount> ItemNames = {
    "Auto Text",           "Selection",          "Special Symbol",  "Page Background",
    "Page Margin Border",  "Interpage Space",    "Page Border",     "Ruler Background",
    "Ruler Left/Right Margin", "Ruler Core",     "Ruler Text",      "Ruler Tab Position",
    "Ruler Grayed Tab Position", "Ruler New Tab Position",
};

// A default whose top byte is 0 names a system colour; any other holds an RGB value in its low
// 24 bits.
constexpr uint32_t SysWindow = 5;
constexpr uint32_t SysWindowText = 8;
// 0xFF in the top byte marks an RGB default, and GetColor strips it again. Red sits in the lowest
// byte: Rgb(200, 223, 247) gives 0xFFF7DFC8.
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return 0xFF000000u | r | g << 8 | b << 16; }

constexpr std::array<uint32_t, ColorItemCount> ItemDefaults = {
    SysWindowText,        Rgb(200, 223, 247), SysWindowText,      SysWindow,          Rgb(176, 176, 176),
    Rgb(248, 248, 248),   Rgb(160, 160, 160), Rgb(240, 240, 240), Rgb(192, 192, 192), SysWindow,
    SysWindowText,        SysWindowText,      Rgb(160, 160, 160), Rgb(255, 0, 0),
};

// Eight digits per item, in item order. A group of FFFFFFFF reads back as -1, the item's default,
// and items past the end of a text get the same.
constexpr std::array<TBuiltInColorScheme, BuiltInColorSchemeCount> BuiltInSchemes = {{
    {"Standard", ""},
    {"Deep Blue", "00FFFF0000FFCC9900FFFFFF0080000000E0C1B800F1A99400FFFFFF00CA0E0400B8941600C4B65500FD1C540000FFFF00808080FFFFFFFF"},
    {"Mustard Mood", "00FF0000FFFFFFFF00FFFF000099C6C8006262620000800000C0C0C000ABB72000BBE16A00D9D373000000FFFFFFFFFF0000FFFFFFFFFFFF"},
    {"Tomato Rhapsody", "00D6D66DFFFFFFFF00FFFFFF000404DB00FFFFFF000000800000FFFF0031B5CC003AB14D0097CC80000112E2000000000000FFFF00FFFF00"},
    {"Cucumber Paradise", "00800000FFFFFFFF008000000094B8270000FFFF00EEC41C00808000007ABB4F006488700086DF6C008000000000000000808080000000FF"},
    {"Titanic Silence", "00800000FFFFFFFF0080000000C0C0C00040404000DDDFDB008080000097919100B3ACAC00CBC9C90068686800FF000000FFFFFF000000FF"},
    {"Lilac Mist", "FFFFFFFFFFFFFFFFFFFFFFFF00F1C5C60049370C00EB7A9E00CD3A6A00E3C99DFFFFFFFF00C5B127FFFFFFFFFFFFFFFF00FFFF00"},
    {"Meridian Wind", "FFFFFFFFFFFFFFFFFFFFFFFF00E4DF0EFFFFFFFF0096833400FF000000DAC52C00B8AB34FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"},
    {"Sleepwalker's Fantasy", "00E4E4E40080000000908070000000000080808000484848008B8B8B00808080005B5B5B0091919100B3DEF500FFFFFF"},
    {"Arctic Kiss", "00000000FFFFFFFF00FF000000FCF3E40026151100F1C29400CD917E00FD8E8800E7BE3400FFFFFF00FD1C540000000000C0C0C0FFFFFFFF"},
    {"Desert Soul", "00455EA5FFFFFFFF001313D700D1F8FC006800D000A4AA55FFFFFFFF00B7C0E100788CC700C9F3F5"},
    {"Shark Mouth", "00B12E79FFFFFFFF000000FF00D0CCB0000606FF00BFCCFDFFFFFFFF00D5ACB500FFFFFF007791F7FFFFFFFFFFFFFFFFFFFFFFFF00FFFF00"},
    {"Green Dream", "00000000FFFFFFFF0000000000E4FFD90080800000D2D1BDFFFFFFFF000BE005003AA63500FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF000000FF"},
    {"Coconut Nature", "00FFCC9900CC99FF00FFFFFF0040008000DCABDE007B8E8100FFFFFF00007DC80000B1EC"},
    {"Last Day of Pompeii", "FFFFFFFFFFFFFFFF000000CA00ADB0CD002D2D5E00B0D8FFFFFFFFFF000E25F300DBFFFF00B1B7FE00C5254500000000"},
    {"Simply Pink", "003F4594FFFFFFFF00FF000000EBD7FF003D67E700B4B4CD001C768C0033BBFD00007AF400FFFFFF0000000000000000"},
    {"Plum Aroma", "00D9D9FF00FFFFCC0000FF00009E6F0C0011F10500C5B57E007B063500FF9C3900D96C0000EAD2C80000000000000000"},
}};

const ISystemColors* InstalledSystemColors = nullptr;

std::unique_ptr<TColorManager> TheColorManager;

// Returns -1 for other characters, so that the caller can tell a damaged digit from a zero.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The print palette: black text and symbols on white paper with neutral greys around it; the
// ruler items keep their defaults.
TColorScheme PrintScheme() {
  // The constructor has set the items to -1, and the seven values below cover items 0 to 6. Ruler
  // Core and Ruler Text still follow system colours, so the print palette needs those installed
  // too.
  TColorScheme scheme;
  const int32_t colors[] = {0x000000, 0xF1CDA8, 0x000000, 0xFFFFFF, 0xB0B0B0, 0x808080, 0x000000};
  for (size_t i = 0; i < std::size(colors); ++i) scheme.Colors[i] = colors[i];
  return scheme;
}

}  // namespace

void SetSystemColors(const ISystemColors* colors) { InstalledSystemColors = colors; }
const ISystemColors* InstalledSysColors() { return InstalledSystemColors; }

std::string_view ColorItemName(int32_t index) {
  // Out of range gives an empty name, where GetColor throws.
  return index >= 0 && index < ColorItemCount ? ItemNames[size_t(index)] : std::string_view();
}

std::string TColorScheme::SaveToString() const {
  // Finds the last item with a colour of its own. Defaults before it are still written, as
  // FFFFFFFF, because a group's position tells its item.
  int32_t last = ColorItemCount - 1;
  while (last >= 0 && Colors[size_t(last)] == -1) --last;
  std::string text;
  char buffer[9];
  for (int32_t i = 0; i <= last; ++i) {
    std::snprintf(buffer, sizeof buffer, "%08X", uint32_t(Colors[size_t(i)]));
    text += buffer;
  }
  return text;
}

void TColorScheme::LoadFromString(std::string_view text) {
  Colors.fill(-1);
  // Leftover digits short of a group are dropped, as are groups past the last item: 20 characters
  // set items 0 and 1.
  const size_t count = std::min<size_t>(text.size() / 8, ColorItemCount);
  for (size_t i = 0; i < count; ++i) {
    uint32_t value = 0;
    bool valid = true;
    for (size_t k = 0; k < 8; ++k) {
      const int digit = HexDigit(text[i * 8 + k]);
      valid = valid && digit >= 0;
      value = value << 4 | uint32_t(digit < 0 ? 0 : digit);
    }
    // A damaged group keeps the item's default rather than some arbitrary colour.
    if (valid) Colors[i] = int32_t(value);
  }
}

int32_t TColorScheme::GetColor(int32_t index) const {
  if (index < 0 || index >= ColorItemCount) throw std::out_of_range("colour item index");
  // Stored values go out as they are, top byte included; the mask below applies to built-in
  // defaults.
  if (Colors[size_t(index)] != -1) return Colors[size_t(index)];
  const uint32_t fallback = ItemDefaults[size_t(index)];
  if (fallback >> 24 != 0) return int32_t(fallback & 0xFFFFFF);
  if (!InstalledSystemColors) throw TNotAvailable("System colours");
  return InstalledSystemColors->SysColor(int32_t(fallback));
}

std::span<const TBuiltInColorScheme> BuiltInColorSchemes() { return BuiltInSchemes; }

void TColorPalette::LoadScheme(const TColorScheme& scheme) {
  // Painters get resolved values, so a changed system colour reaches a palette when its scheme is
  // loaded again.
  for (int32_t i = 0; i < ColorItemCount; ++i) Items[size_t(i)].SetColor(scheme.GetColor(i));
}

const TColorPalette& TColorManager::GetDefaultPalette() {
  // Made on first request and stored after it is filled: if GetColor throws, FPrintPalette stays
  // null and the next call starts afresh.
  if (!FPrintPalette) {
    auto palette = std::make_unique<TColorPalette>();
    palette->LoadScheme(PrintScheme());
    FPrintPalette = std::move(palette);
  }
  return *FPrintPalette;
}

void TColorManager::SchemeChanged(const TColorScheme& current) {
  // Refilled in place, so FActivePalette, which points at one of the two palettes, stays valid.
  // This comes before the relayout, so that documents are painted with the new colours.
  FSchemePalette.LoadScheme(current);
  // The print palette's defaults may follow system colours that changed with the scheme; it is
  // loaded again in place so that a caller printing with it keeps a valid palette.
  if (FPrintPalette) FPrintPalette->LoadScheme(PrintScheme());
  if (FDocRelayout) FDocRelayout->RelayoutAllDocs();
}

std::string TColorManager::GetColorName(int32_t color) {
  if (color == AutoColor) return "Auto";
  if (const char* name = FindPredefinedColorName(color)) return name;
  char buffer[40];
  // Red is the lowest byte, so 0x030201 without a predefined name gives "RGB(1,2,3)".
  std::snprintf(buffer, sizeof buffer, "RGB(%d,%d,%d)", color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
  return buffer;
}

TColorManager& ColorManager() {
  if (!TheColorManager) throw std::logic_error("The colour manager does not exist.");
  return *TheColorManager;
}

bool ColorManagerExists() { return TheColorManager != nullptr; }

TColorManager& CreateColorManager() {
  // A second call replaces the manager, so references to the earlier one and its palettes end
  // here.
  TheColorManager = std::make_unique<TColorManager>();
  return *TheColorManager;
}

void FreeColorManager() { TheColorManager.reset(); }

}  // namespace tessarin
