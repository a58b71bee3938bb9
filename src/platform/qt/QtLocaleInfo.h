// QtLocaleInfo.h — the user's language and the names of languages from QLocale, the login name
// from the password database.
#pragma once
#include "platform/ILocaleInfo.h"

namespace tessarin {

class TQtLocaleInfo final : public ILocaleInfo {
public:
  std::string UserLanguageTag() const override;
  std::u16string LanguageName(std::string_view tag) const override;
  std::u16string UserName() const override;
};

}  // namespace tessarin
