// The reader's questions to the font manager, kept apart from the load's working state.
#include "document/io/RtfReader.h"
#include "foundation/CodePages.h"
#include "foundation/TFontManager.h"

namespace tessarin {

namespace {

constexpr int32_t SymbolCharset = 2;

const TRegFont* FontEntry(int32_t font) {
  if (!FontManagerExists() || font < 0 || font >= FontManager().FontCount()) return nullptr;
  return &FontManager().Font(font);
}

}  // namespace

int32_t TRtfReader::CurrentCharset() const {
  const TRegFont* entry = FontEntry(FCharFormat[CharValue::Font]);
  return entry ? entry->Charset : DefaultCharset();
}

int32_t TRtfReader::FontForCharset(int32_t font, int32_t charset) const {
  const TRegFont* entry = FontEntry(font);
  return entry ? FontManager().GetFontIndexForCharset(entry->FaceId, charset) : -1;
}

int32_t TRtfReader::RegisterFonts(std::vector<TRtfFontEntry>& fonts) const {
  TFontManager& manager = FontManager();
  for (TRtfFontEntry& font : fonts) font.FontIndex = manager.GetFontIndex(font.Name, font.Charset, true);
  // The table's first font is the text's font until a word says otherwise; a symbol font keeps
  // its own character set, any other starts in its Western one.
  const int32_t first = fonts.front().FontIndex;
  const TRegFont& entry = manager.Font(first);
  if (entry.Available && entry.FamilyIndex >= 0 && manager.Family(entry.FamilyIndex).Charset == SymbolCharset)
    return first;
  const int32_t western = manager.GetFontIndexForCharset(entry.FaceId, 0);
  return western >= 0 ? western : first;
}

}  // namespace tessarin
