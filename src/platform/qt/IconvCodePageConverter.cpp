#include "platform/qt/IconvCodePageConverter.h"

#include <iconv.h>

#include <cerrno>
#include <string>

namespace tessarin {

namespace {

const iconv_t NoConversion = reinterpret_cast<iconv_t>(-1);

// Where glibc's table of a page lags behind the system's: the system has since defined these
// bytes, and the code-page choice of the engine relies on them.
struct TBytePatch {
  int32_t codePage;
  uint8_t byte;
  char16_t ch;
};
constexpr TBytePatch BytePatches[] = {
    {1255, 0xCA, 0x05BA},
    // Mac Japanese is Shift-JIS with a few single bytes of its own.
    {10001, 0x80, 0x005C}, {10001, 0xA0, 0x00A0}, {10001, 0xFD, 0x00A9}, {10001, 0xFE, 0x2122},
    {10001, 0xFF, 0x2026},
};

// The Mac code pages that glibc knows under a name of its own, or whose characters a Windows
// page holds at the same bytes (the double-byte Mac pages are their Windows pages with a few
// single bytes patched above).
struct TPageName {
  int32_t codePage;
  const char* name;
};
constexpr TPageName PageNames[] = {
    {10001, "CP932"}, {10002, "CP950"}, {10003, "CP949"},
    {10007, "MAC-CYRILLIC"}, {10008, "CP936"}, {10029, "MAC-CENTRALEUROPE"},
};

std::string IconvName(int32_t codePage) {
  for (const TPageName& page : PageNames)
    if (page.codePage == codePage) return page.name;
  return "CP" + std::to_string(codePage);
}

}  // namespace

struct TIconvCodePageConverter::TPage {
  iconv_t Decoder = NoConversion;
  std::array<char16_t, 256> Single{};  // the character of each byte standing alone
  std::array<bool, 256> Lead{};        // the byte starts a two-byte character
  std::vector<int16_t> Bytes;          // per UTF-16 unit its one byte, -1 when it has none

  TPage() = default;
  TPage(const TPage&) = delete;
  TPage& operator=(const TPage&) = delete;
  ~TPage() {
    if (Decoder != NoConversion) iconv_close(Decoder);
  }

  enum class TDecoded { Character, Incomplete, Invalid };

  // Appends the UTF-16 units of the bytes when they are one whole character of the page.
  TDecoded Decode(const char* bytes, size_t count, std::u16string& out) {
    iconv(Decoder, nullptr, nullptr, nullptr, nullptr);
    char buffer[16];
    char* in = const_cast<char*>(bytes);
    size_t inLeft = count;
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    if (iconv(Decoder, &in, &inLeft, &outPtr, &outLeft) == size_t(-1)) {
      return errno == EINVAL ? TDecoded::Incomplete : TDecoded::Invalid;
    }
    // A composing page holds its last character back until it is flushed.
    if (iconv(Decoder, nullptr, nullptr, &outPtr, &outLeft) == size_t(-1)) return TDecoded::Invalid;
    const size_t produced = size_t(outPtr - buffer);
    if (produced != 2 && produced != 4) return TDecoded::Invalid;
    for (size_t i = 0; i < produced; i += 2) {
      out += char16_t(uint8_t(buffer[i]) | uint8_t(buffer[i + 1]) << 8);
    }
    return TDecoded::Character;
  }
};

TIconvCodePageConverter::TIconvCodePageConverter() = default;
TIconvCodePageConverter::~TIconvCodePageConverter() = default;

TIconvCodePageConverter::TPage* TIconvCodePageConverter::Page(int32_t codePage) {
  const auto found = FPages.find(codePage);
  if (found != FPages.end()) return found->second.get();
  std::unique_ptr<TPage> page;
  if (codePage > 0) {
    const std::string name = IconvName(codePage);
    const iconv_t decoder = iconv_open("UTF-16LE", name.c_str());
    if (decoder != NoConversion) {
      page = std::make_unique<TPage>();
      page->Decoder = decoder;
      std::array<bool, 256> defined{};
      for (int b = 0; b < 256; ++b) {
        const char byte = char(b);
        std::u16string ch;
        page->Single[b] = char16_t(b);
        const TPage::TDecoded decoded = page->Decode(&byte, 1, ch);
        if (decoded == TPage::TDecoded::Character && ch.size() == 1) {
          page->Single[b] = ch[0];
          defined[b] = true;
        }
        page->Lead[b] = decoded == TPage::TDecoded::Incomplete;
      }
      for (const TBytePatch& patch : BytePatches) {
        if (patch.codePage == codePage && !defined[patch.byte] && !page->Lead[patch.byte]) {
          page->Single[patch.byte] = patch.ch;
          defined[patch.byte] = true;
        }
      }
      // Defined bytes first, so that a hole never takes a character the page has elsewhere.
      page->Bytes.assign(0x10000, -1);
      for (int pass = 0; pass < 2; ++pass) {
        for (int b = 0; b < 256; ++b) {
          if (page->Lead[b] || defined[b] != (pass == 0)) continue;
          int16_t& slot = page->Bytes[page->Single[b]];
          if (slot < 0) slot = int16_t(b);
        }
      }
    }
  }
  TPage* result = page.get();
  FPages.emplace(codePage, std::move(page));
  return result;
}

bool TIconvCodePageConverter::IsSupported(int32_t codePage) { return Page(codePage) != nullptr; }

std::u16string TIconvCodePageConverter::ToWide(std::string_view bytes, int32_t codePage) {
  TPage* page = Page(codePage);
  std::u16string result;
  if (page == nullptr) return result;
  result.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto b = uint8_t(bytes[i]);
    if (!page->Lead[b]) {
      result += page->Single[b];
    } else if (i + 1 < bytes.size() && page->Decode(bytes.data() + i, 2, result) == TPage::TDecoded::Character) {
      ++i;
    } else {
      // The next byte is read again on its own: it may start a character of its own.
      result += u'\uFFFD';
    }
  }
  return result;
}

std::string TIconvCodePageConverter::ToSingleBytes(std::u16string_view text, int32_t codePage, char defaultChar) {
  TPage* page = Page(codePage);
  std::string result(text.size(), defaultChar);
  if (page == nullptr) return result;
  for (size_t i = 0; i < text.size(); ++i) {
    const int16_t b = page->Bytes[text[i]];
    if (b >= 0) result[i] = char(b);
  }
  return result;
}

namespace {

std::unique_ptr<ICodePageConverter>& InstalledConverter() {
  static std::unique_ptr<ICodePageConverter> converter;
  return converter;
}

}  // namespace

ICodePageConverter& CodePageConverter() {
  auto& converter = InstalledConverter();
  if (!converter) converter = std::make_unique<TIconvCodePageConverter>();
  return *converter;
}

void SetCodePageConverter(std::unique_ptr<ICodePageConverter> converter) {
  InstalledConverter() = std::move(converter);
}

}  // namespace tessarin
