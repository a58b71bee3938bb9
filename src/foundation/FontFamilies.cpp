/*
 * Keeps the one pointer through which callers reach the font table's answers; it starts at the
 * built-in default and is never null, so FontFamilies() needs no check.
 */
#include "foundation/FontFamilies.h"

#include "foundation/Errors.h"

namespace tessarin {

namespace {

class TIndexFontFamilies final : public IFontFamilies {
public:
  bool SameFamily(int32_t fontA, int32_t fontB) override { return fontA == fontB; }
  bool IsSymbolFont(int32_t) override { return false; }
  int32_t CodePage(int32_t) override { return 1252; }
  void ToUnicode(int32_t, const uint8_t*, int32_t, char16_t*) override {
    throw TNotAvailable("code page conversion");
  }
};

TIndexFontFamilies defaultFontFamilies;
IFontFamilies* fontFamilies = &defaultFontFamilies;

}  // namespace

IFontFamilies& FontFamilies() { return *fontFamilies; }
// The object is borrowed, not owned: it must stay alive until another one or nullptr is set.
void SetFontFamilies(IFontFamilies* families) { fontFamilies = families ? families : &defaultFontFamilies; }

}  // namespace tessarin
