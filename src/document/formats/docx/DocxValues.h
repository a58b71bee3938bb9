// DocxValues.h — reading the values of WordprocessingML attributes: numbers, toggles, colours
// and keywords, each with the default the readers give for what is missing or does not parse.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "document/formats/xml/TXML.h"

namespace tessarin {

// A decimal integer (an optional sign, digits, nothing else) that fits in 32 bits.
std::optional<int32_t> ParseDocxInt(std::string_view text);
inline int32_t DocxIntOr(std::string_view text, int32_t fallback) { return ParseDocxInt(text).value_or(fallback); }

// The element's w:val as ASCII keyword text; empty when absent.
inline std::string DocxVal(const TXML& element) { return element.AttrAscii("w:val"); }
inline std::string DocxWAttr(const TXML& element, std::string_view localName) {
  return element.AttrAscii("w:" + std::string(localName));
}
inline bool HasWAttr(const TXML& element, std::string_view localName) {
  return element.HasAttr("w:" + std::string(localName));
}
// "on", "1" and "true" (and no w:val at all) are true.
bool DocxTrue(std::string_view value);
// 1 or 0; a true value read in a style definition is 129, resolved against the base later.
int32_t DocxToggle(const TXML& element, bool inStyleDefinition);
// Sets the flag from the attribute "w:" + name when present; leaves it otherwise.
template <typename T>
void DocxToggleAttr(const TXML& element, std::string_view localName, T& flag) {
  if (HasWAttr(element, localName)) flag = T(DocxTrue(DocxWAttr(element, localName)) ? 1 : 0);
}
// "auto" or anything that is not six hexadecimal digits is automatic; else 0x00BBGGRR.
int32_t DocxColor(std::string_view text);
int32_t DocxHighlightColor(std::string_view name);
// One of the sixteen VML colour names; 0x80000000 for any other.
int32_t VmlNamedColor(std::string_view name);
// w:shd: the colour of a solid pattern, else the fill; an absent attribute leaves the colour.
void DocxShading(const TXML& shd, int32_t& color);

}  // namespace tessarin
