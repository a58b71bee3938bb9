// ILocaleInfo.h — what the system knows of the user and of languages: the user's language and
// login name, and the display names of languages.
#pragma once
#include <memory>
#include <string>
#include <string_view>

namespace tessarin {

class ILocaleInfo {
public:
  virtual ~ILocaleInfo() = default;
  // The user's language as a tag of the form "de-DE"; empty when the system names none.
  virtual std::string UserLanguageTag() const = 0;
  // The English display name of a language tag ("language-region" or "language-region-script"),
  // as "German (Germany)"; empty for a language the system does not know.
  virtual std::u16string LanguageName(std::string_view tag) const = 0;
  // The name the user is logged on with; empty when the system cannot tell.
  virtual std::u16string UserName() const = 0;
};

// The locale information the program uses. Until one is installed it is the system's, made on
// first use by the platform library.
const ILocaleInfo& LocaleInfo();
// nullptr goes back to the system's.
void SetLocaleInfo(std::unique_ptr<ILocaleInfo> info);

}  // namespace tessarin
