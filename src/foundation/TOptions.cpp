#include "foundation/TOptions.h"

#include <cstring>

namespace tessarin {

namespace {

// COLORREF of an RGB text value as the CSS tables write it (0xRRGGBB).
constexpr uint32_t Css(uint32_t rgb) { return (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16; }

constexpr std::array<uint32_t, 72> PaletteColors = {
    Css(0x000000), Css(0x2F4F4F), Css(0x708090), Css(0x696969),  // black, darkslategray, slategray, dimgray
    Css(0x808080), Css(0xA9A9A9), Css(0xC0C0C0), Css(0xD3D3D3),  // gray, darkgray, silver, lightgray
    Css(0x006400), Css(0x008000), Css(0x008080), Css(0x808000),  // darkgreen, green, teal, olive
    Css(0x20B2AA), Css(0x66CDAA), Css(0x9ACD32), Css(0x00FF00),  // lightseagreen, mediumaquamarine, yellowgreen, lime
    Css(0x000080), Css(0x0000FF), Css(0x7B68EE), Css(0x00BFFF),  // navy, blue, mediumslateblue, deepskyblue
    Css(0xADD8E6), Css(0x00FFFF), Css(0x7FFFD4), Css(0xE0FFFF),  // lightblue, cyan, aquamarine, lightcyan
    Css(0x7B68EE), Css(0x800080), Css(0x9932CC), Css(0xBA55D3),  // mediumslateblue again, purple, darkorchid, mediumorchid
    Css(0xFF00FF), Css(0xEE82EE), Css(0xDDA0DD), Css(0xE6E6FA),  // magenta, violet, plum, lavender
    Css(0xC71585), Css(0xFF1493), Css(0xFF69B4), Css(0xFFC0CB),  // mediumvioletred, deeppink, hotpink, pink
    Css(0xFF7F50), Css(0xFF6347), Css(0xFF8C00), Css(0xFFA500),  // coral, tomato, darkorange, orange
    Css(0x8B0000), Css(0xB22222), Css(0xDC143C), Css(0xFF0000),  // darkred, firebrick, crimson, red
    Css(0xE9967A), Css(0xFA8072), Css(0xF08080), Css(0xFFA07A),  // darksalmon, salmon, lightcoral, lightsalmon
    Css(0x800000), Css(0xBC8F8F), Css(0xA52A2A), Css(0xD2691E),  // maroon, rosybrown, brown, chocolate
    Css(0xF4A460), Css(0xF5DEB3), Css(0xFFE4C4), Css(0xFFF8DC),  // sandybrown, wheat, bisque, cornsilk
    Css(0xBDB76B), Css(0xFFD700), Css(0xFFFF00), Css(0xF0E68C),  // darkkhaki, gold, yellow, khaki
    Css(0xFFDAB9), Css(0xFFE4B5), Css(0xFAFAD2), Css(0xFFFFE0),  // peachpuff, moccasin, lightgoldenrodyellow, lightyellow
    Css(0xFFE4E1), Css(0xFFF0F5), Css(0xFAF0E6), Css(0xFFFFF0),  // mistyrose, lavenderblush, linen, ivory
    Css(0xF5F5DC), Css(0xF0F8FF), Css(0xF0FFFF), Css(0xFFFFFF),  // beige, aliceblue, azure, white
};

}  // namespace

std::vector<int32_t> DefaultFontSizes() { return {16, 18, 20, 22, 24, 28, 32, 36, 40, 44, 48, 52, 56, 72, 96, 144}; }

std::vector<uint32_t> DefaultPaletteColors() { return {PaletteColors.begin(), PaletteColors.end()}; }

std::vector<std::string> DefaultFileExts() {
  return {"asp", "avi",  "bak",  "bat",  "bmp",  "cab",  "cfg",  "chm",   "cod",  "com", "css", "dat", "dll", "doc",
          "docx", "dot", "emf",  "exe",  "gif",  "hlp",  "htm",  "html",  "inf",  "ini", "jpeg", "jpg", "js",  "lnk",
          "log", "mp3",  "mpeg", "mpg",  "ocx",  "pcx",  "pdf",  "php",   "pl",   "png", "rar", "rtf", "shtml", "tga",
          "tif", "tiff", "tmp",  "ttf",  "txt",  "wav",  "wmf",  "wmv",   "wri",  "xhtml", "xls", "xml", "zip"};
}

std::vector<std::string> DefaultTopLevelDomains() {
  return {"au", "com", "de", "edu", "fr", "gov", "net", "nz", "org", "tv", "uk"};
}

TInternalOptions::TInternalOptions() {
  OptMsgs.SetCount(OptionalMessageCount);
  std::memset(OptMsgs.Data(), 0, OptionalMessageCount);
}

TEditOptions::TEditOptions() : HyperlinkFormat(DefCharFormat()) {
  HyperlinkFormat[CharValue::Underline] = 1;
  HyperlinkFormat[CharValue::FontColor] = 16711680;
}

TColorOptions::TColorOptions() {
  ColPal.push_back(ColPalAutoEntry);
  ColPal.insert(ColPal.end(), PaletteColors.begin(), PaletteColors.end());
  ColDlg_CustCols.fill(0xFFFFFFFFu);
}

namespace {
bool SameScheme(const TColorScheme& a, const TColorScheme& b) { return a.Name == b.Name && a.Colors == b.Colors; }
}  // namespace

bool TColorOptions::operator==(const TColorOptions& other) const {
  if (!SameScheme(ColorScheme, other.ColorScheme) || UsrSchemes.size() != other.UsrSchemes.size()) return false;
  for (size_t i = 0; i < UsrSchemes.size(); ++i)
    if (!SameScheme(UsrSchemes[i], other.UsrSchemes[i])) return false;
  return SmrtClrs == other.SmrtClrs && ColPal == other.ColPal && MoreCols == other.MoreCols &&
         ColDlg_CustCols == other.ColDlg_CustCols;
}

TOptions::TOptions() = default;

bool TOptions::operator==(const TOptions& other) const {
  return Internal == other.Internal && NewDoc == other.NewDoc && General == other.General && View == other.View &&
         Edit == other.Edit && LoadSave == other.LoadSave && Print == other.Print && Spellcheck == other.Spellcheck &&
         PageNum == other.PageNum && Colors == other.Colors && Autocorrect == other.Autocorrect &&
         TopLevelDomains == other.TopLevelDomains && SaveAsWeb == other.SaveAsWeb && ClipLib == other.ClipLib &&
         DateTimeFormats == other.DateTimeFormats && OverusedWords == other.OverusedWords;
}

}  // namespace tessarin
