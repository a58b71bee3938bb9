/*
 * Turns font names into font manager indexes, one for each name and in the same order.
 */
#include "document/io/write/WriFonts.h"

#include "foundation/UndefValue.h"
#include "foundation/CodePages.h"
#include "foundation/TFontManager.h"

namespace tessarin {

std::vector<int32_t> WriFontList(const std::vector<std::string>& names) {
  TFontManager& fonts = FontManager();
  std::vector<int32_t> list;
  list.reserve(names.size());
  for (const std::string& name : names) {
    // The -1 holds the place, so later positions still match the file's font numbers.
    if (name.empty()) list.push_back(-1);
    else list.push_back(fonts.GetFontIndex(name, fonts.IndexOfFamily(name) >= 0 ? UndefValue : DefaultCharset(), false));
  }
  return list;
}

}  // namespace tessarin
