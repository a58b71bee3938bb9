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

// The Wingdings face's pictures that Unicode has and that lists and check boxes use: bullets,
// stars, arrows, squares and ticks. The rest (pictures with no Unicode twin, and the hands,
// clocks and office objects out of the lists' way) stay without a character.
constexpr std::array<char16_t, 256> MakeWingdingsEncoding() {
  std::array<char16_t, 256> t{};
  const struct {
    uint8_t Byte;
    char16_t Char;
  } pairs[] = {
      {0x20, 0x0020}, {0x21, 0x270F}, {0x22, 0x2702}, {0x23, 0x2701}, {0x28, 0x260E}, {0x29, 0x2706},
      {0x2A, 0x2709}, {0x36, 0x231B}, {0x37, 0x2328}, {0x3E, 0x2707}, {0x3F, 0x270D}, {0x41, 0x270C},
      {0x45, 0x261C}, {0x46, 0x261E}, {0x47, 0x261D}, {0x48, 0x261F}, {0x49, 0x270B}, {0x4A, 0x263A},
      {0x4C, 0x2639}, {0x4E, 0x2620}, {0x4F, 0x2690}, {0x51, 0x2708}, {0x52, 0x263C}, {0x54, 0x2744},
      {0x56, 0x271E}, {0x58, 0x2720}, {0x59, 0x2721}, {0x5A, 0x262A}, {0x5B, 0x262F}, {0x5D, 0x2638},
      {0x6C, 0x25CF}, {0x6D, 0x274D}, {0x6E, 0x25A0}, {0x6F, 0x25A1}, {0x71, 0x2751}, {0x72, 0x2752},
      {0x73, 0x2B27}, {0x74, 0x29EB}, {0x75, 0x25C6}, {0x76, 0x2756}, {0x77, 0x2B25}, {0x78, 0x2327},
      {0x7A, 0x2318}, {0x7B, 0x2740}, {0x7C, 0x273F}, {0x7D, 0x275D}, {0x7E, 0x275E}, {0x9E, 0x00B7},
      {0x9F, 0x2022}, {0xA0, 0x25AA}, {0xA1, 0x25CB}, {0xA2, 0x2B55}, {0xA4, 0x25C9}, {0xA5, 0x25CE},
      {0xA7, 0x25AA}, {0xA8, 0x25FB}, {0xAA, 0x2726}, {0xAB, 0x2605}, {0xAC, 0x2736}, {0xAD, 0x2734},
      {0xAE, 0x2739}, {0xAF, 0x2735}, {0xB1, 0x2316}, {0xB2, 0x27E1}, {0xB3, 0x2311}, {0xB5, 0x272A},
      {0xB6, 0x2730}, {0xD5, 0x232B}, {0xD6, 0x2326}, {0xD8, 0x27A2}, {0xDC, 0x27B2}, {0xE8, 0x2794},
      {0xEF, 0x21E6}, {0xF0, 0x21E8}, {0xF1, 0x21E7}, {0xF2, 0x21E9}, {0xF3, 0x2B04}, {0xF4, 0x21F3},
      {0xF5, 0x2B00}, {0xF6, 0x2B01}, {0xF7, 0x2B03}, {0xF8, 0x2B02}, {0xF9, 0x25AD}, {0xFA, 0x25AB},
      {0xFB, 0x2717}, {0xFC, 0x2713}, {0xFD, 0x2612}, {0xFE, 0x2611},
  };
  for (const auto& pair : pairs) t[pair.Byte] = pair.Char;
  // The circled numbers 0 to 10, plain and negative.
  t[0x80] = 0x24EA;
  for (int i = 0; i < 10; ++i) t[size_t(0x81 + i)] = char16_t(0x2460 + i);
  t[0x8B] = 0x24FF;
  for (int i = 0; i < 10; ++i) t[size_t(0x8C + i)] = char16_t(0x2776 + i);
  return t;
}

constexpr std::array<char16_t, 256> WingdingsTable = MakeWingdingsEncoding();

}  // namespace

std::span<const std::string_view> SubstituteFaces(std::string_view face) {
  for (const auto& s : Substitutes)
    if (SameFaceName(s.Face, face)) return s.Faces;
  return {};
}

const std::array<char16_t, 256>* SymbolEncoding(std::string_view face) {
  if (SameFaceName(face, "Symbol") || SameFaceName(face, "MT Symbol")) return &SymbolTable;
  if (SameFaceName(face, "Wingdings")) return &WingdingsTable;
  return nullptr;
}

char16_t SymbolEncodedChar(const std::array<char16_t, 256>& encoding, char32_t code) {
  if (code >= 0xF020 && code <= 0xF0FF) return encoding[size_t(code - 0xF000)];
  return code >= 0x20 && code <= 0xFF ? encoding[size_t(code)] : 0;
}

}  // namespace tessarin
