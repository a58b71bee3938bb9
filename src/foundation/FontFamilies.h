// FontFamilies.h — the font manager's answers about its font table, which format comparison and
// text conversion ask. The font manager installs itself; until then a default answers.
#pragma once
#include <cstdint>

namespace tessarin {

// The font manager's answers about its font table.
class IFontFamilies {
public:
  virtual ~IFontFamilies() = default;
  virtual bool SameFamily(int32_t fontA, int32_t fontB) = 0;
  // The entry stands for the symbol character set.
  virtual bool IsSymbolFont(int32_t font) = 0;
  // The Windows code page that the font's 8-bit text is read with.
  virtual int32_t CodePage(int32_t font) = 0;
  // Converts 8-bit text of a code page other than 1252 to one UTF-16 unit per byte.
  virtual void ToUnicode(int32_t codePage, const uint8_t* text, int32_t length, char16_t* out) = 0;
};

// Without a font manager every font index is a family of its own, none is a symbol font,
// all text is code page 1252, and converting any other page is not available.
IFontFamilies& FontFamilies();
void SetFontFamilies(IFontFamilies* families);  // nullptr puts the default back

}  // namespace tessarin
