// FontSubstitutes.h — the installed faces that stand in for the Windows faces documents name.
// The one place that knows them: measurement, painting and font tables all resolve through it.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace tessarin {

// Faces to try for a face that is not installed, best first; empty when the name is not one
// of the Windows faces (or their older names) that documents use. Compared without regard to
// case.
std::span<const std::string_view> SubstituteFaces(std::string_view face);

// Used for a face that is neither installed nor in the table: it covers most scripts and the
// symbol and dingbat blocks.
inline constexpr std::string_view FallbackFace = "DejaVu Sans";

// A face whose bytes stand for characters of its own encoding rather than for code-page text.
// When such a face is drawn with a Unicode substitute, byte b shows character table[b]
// (0 = no character). nullptr for other faces.
const std::array<char16_t, 256>* SymbolEncoding(std::string_view face);
// Symbol faces are also addressed by characters: U+F000 plus their byte (list bullets are kept
// so), or, as the system draws a symbol face, the byte's own code U+0020 to U+00FF (the bullet
// galleries keep theirs so). The character such a code stands for in the encoding; 0 for none
// or for any other code.
char16_t SymbolEncodedChar(const std::array<char16_t, 256>& encoding, char32_t code);

}  // namespace tessarin
