// QtDateLocale.h — date and time pictures written out in the locale of a language by QLocale.
#pragma once
#include "foundation/DateFormats.h"
#include "platform/qt/QtLocale.h"

namespace tessarin {

// Pictures follow the Windows syntax: d dd ddd dddd (and ddddd, dddddd for the locale's short
// and long date), M MM MMM MMMM, y yy yyyy, h hh H HH, m mm, s ss, t tt, text in single quotes,
// two quotes for one. Names come from the language's locale, digits are ASCII, and the moment is
// shown in local time. The era letter g gives nothing: QLocale names no era.
class TQtDateLocale final : public IDateLocale {
public:
  explicit TQtDateLocale(TLangIdTags tags) : FTags(std::move(tags)) {}

  // The language of LocaleInfo().UserLanguageTag(); 1033 (US English) when it has no id.
  int32_t UserDefaultLanguage() const override;
  std::u16string FormatDateTime(std::string_view picture, int32_t langId,
                                std::chrono::system_clock::time_point moment) const override;

private:
  TLangIdTags FTags;
};

}  // namespace tessarin
