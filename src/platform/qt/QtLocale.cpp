#include "platform/qt/QtLocale.h"

#include <QString>

#include "platform/ICodePageConverter.h"

namespace tessarin {

namespace {

constexpr char16_t ReplacementChar = 0xFFFD;

char SeparatorOf(const QString& text) {
  // The separator must be one 8-bit character; a locale that writes its fractions otherwise
  // (the Arabic decimal separator, say) gets the point that every reader understands.
  if (text.size() != 1 || text[0].unicode() > 0xFF) return '.';
  return char(text[0].unicode());
}

}  // namespace

QLocale QLocaleOfLang(const TLangIdTags& tags, int32_t langId) {
  std::string tag = tags.TagOfLang ? tags.TagOfLang(langId) : std::string();
  for (char& ch : tag) {
    if (ch == '-') ch = '_';
  }
  const QLocale locale(QString::fromLatin1(tag.data(), qsizetype(tag.size())));
  // QLocale answers an unknown name with the "C" locale; the user's own rules suit such a
  // language better.
  if (locale.language() == QLocale::C) return QLocale::system();
  return locale;
}

int32_t CodePageOfLangOr1252(const TLangIdTags& tags, int32_t langId) {
  const int32_t codePage = tags.CodePageOfLang ? tags.CodePageOfLang(langId) : 0;
  return codePage != 0 ? codePage : 1252;
}

TQtLocale::TQtLocale(TLangIdTags tags) : FTags(std::move(tags)) {
  FDecimalSeparator = SeparatorOf(QLocale::system().decimalPoint());
}

std::string TQtLocale::UpperCase(int32_t langId, std::string_view text) const {
  const TCaseTable& table = CaseTable(langId);
  std::string result(text);
  for (size_t i = 0; i < result.size(); ++i) {
    const auto byte = uint8_t(result[i]);
    if (table.LeadByte[byte]) {
      ++i;
      continue;
    }
    result[i] = char(table.Upper[byte]);
  }
  return result;
}

const TQtLocale::TCaseTable& TQtLocale::CaseTable(int32_t langId) const {
  const auto found = FCaseTables.find(langId);
  if (found != FCaseTables.end()) return found->second;
  TCaseTable table;
  const QLocale locale = QLocaleOfLang(FTags, langId);
  const int32_t codePage = CodePageOfLangOr1252(FTags, langId);
  ICodePageConverter& converter = CodePageConverter();
  const bool known = converter.IsSupported(codePage);
  for (int32_t byte = 0; byte < 256; ++byte) {
    table.Upper[size_t(byte)] = uint8_t(byte);
    if (!known) {
      if (byte >= 'a' && byte <= 'z') table.Upper[size_t(byte)] = uint8_t(byte - 32);
      continue;
    }
    const std::u16string wide = converter.ToWide(std::string(1, char(byte)), codePage);
    if (wide.size() != 1) continue;
    // Only the lead bytes of a double-byte page fail to stand for a character alone.
    if (wide[0] == ReplacementChar && byte >= 0x80) {
      table.LeadByte[size_t(byte)] = true;
      continue;
    }
    const QString upper = locale.toUpper(QString(QChar(wide[0])));
    if (upper.size() != 1 || upper[0].unicode() == wide[0]) continue;
    const std::u16string upperWide(1, char16_t(upper[0].unicode()));
    const std::string back = converter.ToSingleBytes(upperWide, codePage, '?');
    // The default character comes back for a capital the page lacks; the round trip tells it
    // from a real question mark.
    if (back.size() == 1 && converter.ToWide(back, codePage) == upperWide) table.Upper[size_t(byte)] = uint8_t(back[0]);
  }
  return FCaseTables.emplace(langId, table).first->second;
}

}  // namespace tessarin
