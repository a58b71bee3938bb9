// The font fallback of typed and pasted text: an installed face that shows a character the
// typing font cannot.
#include <string>
#include <vector>

#include "document/editing/EditPrimitives.h"
#include "document/model/ContentTags.h"
#include "document/model/TDoc.h"
#include "foundation/Paths.h"
#include "foundation/TFontManager.h"

namespace tessarin {

namespace {

// The faces that are common on every system and cover much, in the order they are tried after
// the document's own fonts.
constexpr const char* CommonFaces[] = {"Arial", "Times New Roman", "Arial Unicode MS", "Symbol"};

class TFallbackSearch {
public:
  TFallbackSearch(TFontManager& fonts, char16_t c) : FFonts(fonts), FChar(c) {}

  // True when the entry's face covers the character; a face is tried once.
  bool Try(int32_t index) {
    if (index < 0 || index >= FFonts.FontCount()) return false;
    const TRegFont& entry = FFonts.Font(index);
    if (!entry.Available) return false;
    const std::string face = entry.GetFaceName(FFonts);
    for (const std::string& tried : FTried)
      if (IsSameText(tried, face)) return false;
    FTried.push_back(face);
    if (!FFonts.CoversChar(index, FChar)) return false;
    FFound = face;
    return true;
  }
  bool TryName(const std::string& name) {
    const int32_t index = FFonts.GetFontIndex(name, CharsetDefault, false);
    return Try(index);
  }
  const std::string& Found() const { return FFound; }

private:
  TFontManager& FFonts;
  char16_t FChar;
  std::vector<std::string> FTried;
  std::string FFound;
};

// The fonts the paragraph's font tags name, in their order.
std::vector<int32_t> FontsOfPar(const TPar& par) {
  std::vector<int32_t> fonts;
  const TMemory& content = par.Content();
  const uint8_t* d = content.Data();
  for (int32_t i = 0; i + TagSize <= content.Count();) {
    if (d[i] != 0) {
      ++i;
      continue;
    }
    if (TagKind(d + i) == CharValue::Font) fonts.push_back(TagValue(d + i));
    i += TagSize;
  }
  return fonts;
}

}  // namespace

std::string GetFallbackFont(TDoc& doc, char16_t c, const TCharFormat& format) {
  if (!FontManagerExists()) return {};
  TFontManager& fonts = FontManager();
  TFallbackSearch search(fonts, c);
  if (search.Try(format[CharValue::Font])) return search.Found();
  for (int32_t p = doc.ParCount() - 1; p >= 0; --p)
    for (int32_t font : FontsOfPar(doc.Par(p)))
      if (search.Try(font)) return search.Found();
  for (const char* face : CommonFaces)
    if (search.TryName(face)) return search.Found();
  for (const std::string& favourite : fonts.FontHistory())
    if (search.TryName(favourite)) return search.Found();
  for (int32_t f = 0; f < fonts.FamilyCount(); ++f)
    if (search.TryName(fonts.Family(f).Name)) return search.Found();
  return {};
}

}  // namespace tessarin
