// TextServices.h — the program's own answers to what the word, sentence and address queries
// ask about text: whether a text is an Internet address, the types and upper case of UTF-16
// characters, and the capitalisation exceptions of each language. Start-up installs them with
// InstallTextServices.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "document/layout/CharClasses.h"
#include "document/layout/WordBoundaries.h"
#include "foundation/InternetAddresses.h"

namespace tessarin {

// Reads the top-level domains from the options record at every test, as the user may change
// them while the program runs.
class TInternetAddresses final : public IInternetAddresses {
public:
  bool IsInternetAddress(std::string_view text) const override;
};

// Character types of the C library's Unicode locale, which are those of the user's locale for
// letters and digits.
class TWideCharTypes final : public IWideCharTypes {
public:
  TWideCharTypes();
  TWideCharTypes(const TWideCharTypes&) = delete;
  TWideCharTypes& operator=(const TWideCharTypes&) = delete;
  ~TWideCharTypes() override;

  bool IsAlphaNumeric(char16_t ch) const override;
  // Surrogates and characters whose upper case lies outside the basic plane stay as they are.
  std::u16string UpperCase(std::u16string_view text) const override;

private:
  void* FLocale;  // a locale_t, kept opaque so that no C header leaks out
};

// The "Don't capitalize after" lists by primary language; the AutoCorrect options fill them.
// Entries compare without regard to case.
class TCapitalExceptions final : public ICapitalExceptions {
public:
  void SetList(int32_t langId, std::vector<std::string> entries);
  bool IsCapitalException(int32_t langId, std::string_view text) const override;

private:
  std::map<int32_t, std::vector<std::string>> FLists;  // by primary language, folded and sorted
};

// Builds the character tables for the user's language and installs the three services above,
// which live until the program ends.
void InstallTextServices(int32_t userLanguage);
// The installed capitalisation exceptions, for the AutoCorrect options to fill.
TCapitalExceptions& InstalledCapitalExceptions();

}  // namespace tessarin
