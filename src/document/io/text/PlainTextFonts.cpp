/*
 * Maps a font index to the entry of the same face in another character set, checking that the
 * manager exists and the index is in range before the lookup.
 */
#include "document/io/text/PlainTextFonts.h"

#include "foundation/CodePages.h"
#include "foundation/TFontManager.h"

namespace tessarin {

int32_t FontInDefaultCharset(int32_t font) {
  if (!FontManagerExists()) return font;
  TFontManager& fonts = FontManager();
  if (font < 0 || font >= fonts.FontCount()) return font;
  const int32_t local = fonts.GetFontIndexForCharset(fonts.Font(font).FaceId, DefaultCharset());
  // A negative lookup result keeps the caller's font, so a valid index never turns into -1 here.
  return local >= 0 ? local : font;
}

int32_t FontForCodePage(int32_t font, int32_t codePage) {
  if (!FontManagerExists()) return -1;
  TFontManager& fonts = FontManager();
  if (font < 0 || font >= fonts.FontCount()) return -1;
  // Unlike above, a negative result is passed on; the reader then keeps the character as a Unicode
  // one.
  return fonts.GetFontIndexForCharset(fonts.Font(font).FaceId, CodePageToCharset(codePage));
}

}  // namespace tessarin
