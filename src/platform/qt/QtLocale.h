// QtLocale.h — the user's regional settings and the case rules of languages from QLocale.
#pragma once
#include <QLocale>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/ILocale.h"

namespace tessarin {

// The engine names languages by Windows language ids and keeps the tables that turn them into
// tags and code pages; the program hands those tables over when it installs the locale services,
// as this layer does not depend on the engine.
struct TLangIdTags {
  std::function<std::string(int32_t langId)> TagOfLang;   // "de-DE"; anything else when unknown
  std::function<int32_t(std::string_view tag)> LangOfTag;  // 0 when unknown
  std::function<int32_t(int32_t langId)> CodePageOfLang;   // 0 for a language without one
};

// The QLocale of a language: the system's locale for an id whose tag QLocale does not know.
QLocale QLocaleOfLang(const TLangIdTags& tags, int32_t langId);
// The language's 8-bit code page, 1252 for a language that has none.
int32_t CodePageOfLangOr1252(const TLangIdTags& tags, int32_t langId);

// The decimal separator is the system locale's, read once: the locale does not change while
// the program runs. Upper case goes through UTF-16 by the language's own rules (Turkish "i"
// becomes the dotted capital); a character whose capital is more than one character or lies
// outside the code page stays as it is, and the trail bytes of a double-byte page are never
// touched.
class TQtLocale final : public ILocale {
public:
  explicit TQtLocale(TLangIdTags tags);

  char DecimalSeparator() const override { return FDecimalSeparator; }
  std::string UpperCase(int32_t langId, std::string_view text) const override;

private:
  struct TCaseTable {
    std::array<uint8_t, 256> Upper{};
    std::array<bool, 256> LeadByte{};  // begins a two-byte character
  };
  const TCaseTable& CaseTable(int32_t langId) const;

  TLangIdTags FTags;
  char FDecimalSeparator = '.';
  // Built once per language; the locale services are used from the main thread only.
  mutable std::map<int32_t, TCaseTable> FCaseTables;
};

}  // namespace tessarin
