#include "platform/FontSubstitutes.h"

#include <algorithm>

namespace tessarin {

namespace {

bool SameFaceName(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

constexpr std::string_view SansFaces[] = {"Liberation Sans", "Arimo", "DejaVu Sans"};
constexpr std::string_view NarrowFaces[] = {"Liberation Sans Narrow", "Liberation Sans", "DejaVu Sans Condensed"};
constexpr std::string_view SerifFaces[] = {"Liberation Serif", "Tinos", "DejaVu Serif"};
constexpr std::string_view MonoFaces[] = {"Liberation Mono", "Cousine", "DejaVu Sans Mono"};
constexpr std::string_view CalibriFaces[] = {"Carlito", "Liberation Sans", "DejaVu Sans"};
constexpr std::string_view CambriaFaces[] = {"Caladea", "Liberation Serif", "DejaVu Serif"};
constexpr std::string_view WideSansFaces[] = {"DejaVu Sans"};
constexpr std::string_view WideSerifFaces[] = {"DejaVu Serif", "Liberation Serif"};
// No installed face has the symbol fonts' layout; DejaVu Sans holds their Greek letters,
// mathematical signs and dingbats, which the symbol encoding below points at.
constexpr std::string_view SymbolFaces[] = {"DejaVu Sans"};

struct TSubstitute {
  std::string_view Face;
  std::span<const std::string_view> Faces;
};

// Metric-compatible families first: a document laid out with Arial keeps its line breaks
// with Liberation Sans.
const TSubstitute Substitutes[] = {
    {"Arial", SansFaces},           {"Helvetica", SansFaces},         {"Helv", SansFaces},
    {"Arial Narrow", NarrowFaces},  {"Helvetica Narrow", NarrowFaces}, {"Geneva", SansFaces},
    {"MS Sans Serif", SansFaces},   {"Microsoft Sans Serif", SansFaces}, {"Univers", SansFaces},
    {"Times New Roman", SerifFaces}, {"Times", SerifFaces},           {"Times Roman", SerifFaces},
    {"Tms Rmn", SerifFaces},        {"CG Times", SerifFaces},         {"New York", SerifFaces},
    {"MS Serif", SerifFaces},       {"Courier New", MonoFaces},       {"Courier", MonoFaces},
    {"Lucida Console", MonoFaces},  {"Consolas", MonoFaces},          {"Monaco", MonoFaces},
    {"Letter Gothic", MonoFaces},   {"MS LineDraw", MonoFaces},       {"Calibri", CalibriFaces},
    {"Cambria", CambriaFaces},      {"Verdana", WideSansFaces},       {"Tahoma", WideSansFaces},
    {"Segoe UI", WideSansFaces},    {"Arial Unicode MS", WideSansFaces}, {"Georgia", WideSerifFaces},
    {"Symbol", SymbolFaces},        {"MT Symbol", SymbolFaces},       {"Wingdings", SymbolFaces},
    {"Wingdings 2", SymbolFaces},   {"Wingdings 3", SymbolFaces},     {"Webdings", SymbolFaces},
    {"Monotype Sorts", SymbolFaces}, {"ZapfDingbats", SymbolFaces},   {"Zapf Dingbats", SymbolFaces},
    // Office documents of the late 1990s name the first metric-compatible faces by their own names.
    {"Thorndale", SerifFaces},      {"Albany", SansFaces},            {"Cumberland", MonoFaces},
};

// The Symbol face's encoding: Greek letters in the places of the Latin ones and mathematical
// signs above 160. The pieces of large brackets and integrals map to their Unicode forms.
constexpr std::array<char16_t, 256> MakeSymbolEncoding() {
  std::array<char16_t, 256> t{};
  const char16_t low[] = {
      0x0020, 0x0021, 0x2200, 0x0023, 0x2203, 0x0025, 0x0026, 0x220B, 0x0028, 0x0029, 0x2217, 0x002B,
      0x002C, 0x2212, 0x002E, 0x002F,  // 0x20
      0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
      0x003C, 0x003D, 0x003E, 0x003F,  // 0x30
      0x2245, 0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6, 0x0393, 0x0397, 0x0399, 0x03D1, 0x039A,
      0x039B, 0x039C, 0x039D, 0x039F,  // 0x40
      0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9, 0x039E, 0x03A8, 0x0396, 0x005B,
      0x2234, 0x005D, 0x22A5, 0x005F,  // 0x50
      0x203E, 0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3, 0x03B7, 0x03B9, 0x03D5, 0x03BA,
      0x03BB, 0x03BC, 0x03BD, 0x03BF,  // 0x60
      0x03C0, 0x03B8, 0x03C1, 0x03C3, 0x03C4, 0x03C5, 0x03D6, 0x03C9, 0x03BE, 0x03C8, 0x03B6, 0x007B,
      0x007C, 0x007D, 0x223C, 0x0000,  // 0x70
  };
  const char16_t high[] = {
      0x20AC, 0x03D2, 0x2032, 0x2264, 0x2044, 0x221E, 0x0192, 0x2663, 0x2666, 0x2665, 0x2660, 0x2194,
      0x2190, 0x2191, 0x2192, 0x2193,  // 0xA0
      0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022, 0x00F7, 0x2260, 0x2261, 0x2248,
      0x2026, 0x23D0, 0x23AF, 0x21B5,  // 0xB0
      0x2135, 0x2111, 0x211C, 0x2118, 0x2297, 0x2295, 0x2205, 0x2229, 0x222A, 0x2283, 0x2287, 0x2284,
      0x2282, 0x2286, 0x2208, 0x2209,  // 0xC0
      0x2220, 0x2207, 0x00AE, 0x00A9, 0x2122, 0x220F, 0x221A, 0x22C5, 0x00AC, 0x2227, 0x2228, 0x21D4,
      0x21D0, 0x21D1, 0x21D2, 0x21D3,  // 0xD0
      0x25CA, 0x2329, 0x00AE, 0x00A9, 0x2122, 0x2211, 0x239B, 0x239C, 0x239D, 0x23A1, 0x23A2, 0x23A3,
      0x23A7, 0x23A8, 0x23A9, 0x23AA,  // 0xE0
      0x0000, 0x232A, 0x222B, 0x2320, 0x23AE, 0x2321, 0x239E, 0x239F, 0x23A0, 0x23A4, 0x23A5, 0x23A6,
      0x23AB, 0x23AC, 0x23AD, 0x0000,  // 0xF0
  };
  for (int i = 0; i < 96; ++i) t[0x20 + i] = low[i];
  for (int i = 0; i < 96; ++i) t[0xA0 + i] = high[i];
  return t;
}

constexpr std::array<char16_t, 256> SymbolTable = MakeSymbolEncoding();

}  // namespace

std::span<const std::string_view> SubstituteFaces(std::string_view face) {
  for (const auto& s : Substitutes)
    if (SameFaceName(s.Face, face)) return s.Faces;
  return {};
}

const std::array<char16_t, 256>* SymbolEncoding(std::string_view face) {
  return SameFaceName(face, "Symbol") || SameFaceName(face, "MT Symbol") ? &SymbolTable : nullptr;
}

char16_t SymbolEncodedChar(const std::array<char16_t, 256>& encoding, char32_t code) {
  return code >= 0xF020 && code <= 0xF0FF ? encoding[size_t(code - 0xF000)] : 0;
}

}  // namespace tessarin
