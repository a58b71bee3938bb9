// The reader's questions to the font manager, kept apart from the load's working state, and
// the decoding of text in the fonts whose code page the model cannot show byte by byte.
#include <algorithm>
#include <string_view>

#include "document/io/rtf/RtfReader.h"
#include "foundation/CodePages.h"
#include "foundation/TFontManager.h"

namespace tessarin {

namespace {

constexpr int32_t SymbolCharset = 2;
// The program-wide font table keeps every entry for good, so one read adds at most so many;
// the reader's own list does not bound it, as a file may define its numbers again and again.
constexpr int32_t MaxRegisteredFonts = 4096;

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

bool TRtfReader::DecodesText() {
  const int32_t codePage = CurrentCodePage();
  if (codePage == 1252) return false;
  auto found = FCodePages.find(codePage);
  if (found == FCodePages.end()) {
    TCodePageBytes page;
    // A lead byte standing alone is a cut-off character, which the converter gives as U+FFFD.
    for (int32_t b = 128; b < 256; ++b) {
      const char byte = char(b);
      page.Lead[size_t(b)] = AnsiToWide(std::string_view(&byte, 1), codePage) == u"\uFFFD";
    }
    // The model shows bytes in the Windows pages 1250 to 1258 only; below them it takes 1252,
    // and the Mac pages above them are not its own.
    page.Decoded = codePage < 1250 || codePage > 1258 ||
                   std::find(page.Lead.begin(), page.Lead.end(), true) != page.Lead.end();
    found = FCodePages.emplace(codePage, page).first;
  }
  return found->second.Decoded;
}

void TRtfReader::AppendCodePageText(const uint8_t* text, int32_t count) {
  const int32_t codePage = CurrentCodePage();
  const std::array<bool, 256>& lead = FCodePages[codePage].Lead;
  std::string bytes;
  if (FPendingLead >= 0) bytes.push_back(char(FPendingLead));
  FPendingLead = -1;
  bytes.append(reinterpret_cast<const char*>(text), size_t(count));
  auto* data = reinterpret_cast<uint8_t*>(bytes.data());
  const auto size = int32_t(bytes.size());
  int32_t i = 0;
  while (i < size) {
    int32_t end = i;
    while (end < size && data[end] < 128) ++end;
    if (end > i) {
      // Tabs become special characters and control bytes are dropped, as in any text.
      AppendDecodedBytes(data + i, end - i, false);
      i = end;
      continue;
    }
    // A run of characters of two bytes and of high single bytes. Trail bytes start at 64 in
    // every double-byte page; a lead byte before anything lower is cut off and decodes as U+FFFD.
    while (end < size && data[end] >= 128) {
      if (!lead[data[end]]) {
        ++end;
      } else if (end + 1 == size) {
        FPendingLead = data[end];
        break;
      } else {
        end += data[end + 1] >= 64 ? 2 : 1;
      }
    }
    for (const char16_t ch : AnsiToWide(std::string_view(bytes).substr(size_t(i), size_t(end - i)), codePage))
      StoreUnicodeChar(ch);
    i = FPendingLead >= 0 ? size : end;
  }
}

void TRtfReader::EndLeadUnlessText() {
  if (FPendingLead < 0) return;
  const uint8_t* p = Cursor();
  const int32_t unread = Unread();
  if (unread > 0) {
    const uint8_t c = *p;
    // Text, line breaks and control bytes (which mean nothing in RTF) keep it waiting, and so
    // does a backslash that escapes a byte.
    if (c == '\\') {
      if (unread >= 2 && (p[1] == '\\' || p[1] == '{' || p[1] == '}' || p[1] == '\'')) return;
    } else if (c != '{' && c != '}' && c != '\t') {
      return;
    }
  }
  FlushPendingLead();
}

void TRtfReader::FlushPendingLead() {
  if (FPendingLead < 0) return;
  FPendingLead = -1;
  StoreUnicodeChar(u'\uFFFD');
}

int32_t TRtfReader::RegisterFonts(std::vector<TRtfFontEntry>& fonts) {
  TFontManager& manager = FontManager();
  const int32_t documentCharset = DocumentCharset();
  for (TRtfFontEntry& font : fonts) {
    if (FRegisteredFonts >= MaxRegisteredFonts) {
      // Past the cap a name only finds what is there, whatever its set; the rest is shown in
      // the text font.
      const int32_t known = manager.IndexOfFontName(font.Name);
      font.FontIndex = known >= 0 ? known : std::max(manager.TimesIndex(), 0);
      continue;
    }
    const int32_t before = manager.FontCount();
    font.FontIndex = manager.GetFontIndex(font.Name, font.Charset == UndefValue ? documentCharset : font.Charset, true);
    FRegisteredFonts += manager.FontCount() - before;
  }
  // The text starts in the font of \deff; without it the table's first font is the text's
  // until a word says otherwise, a symbol font in its own character set, any other in its
  // Western one.
  if (FDefaultFontNumber) {
    // A number defined twice takes its later definition, as in the font list.
    for (auto font = fonts.rbegin(); font != fonts.rend(); ++font)
      if (font->FileNumber == *FDefaultFontNumber) return font->FontIndex;
  }
  const int32_t first = fonts.front().FontIndex;
  const TRegFont& entry = manager.Font(first);
  if (entry.Available && entry.FamilyIndex >= 0 && manager.Family(entry.FamilyIndex).Charset == SymbolCharset)
    return first;
  const int32_t western = manager.GetFontIndexForCharset(entry.FaceId, 0);
  return western >= 0 ? western : first;
}

}  // namespace tessarin
