// ILocale.h — what the engine asks of the user's regional settings.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace tessarin {

// Texts here are 8-bit, in the Windows code page of the language concerned (1252 for the
// western languages), as the program's fixed texts and document text are.
class ILocale {
public:
  virtual ~ILocale() = default;
  // The user's decimal separator as one 8-bit character.
  virtual char DecimalSeparator() const = 0;
  // The text upper-cased by the rules of the language (a Windows language id); every character
  // maps to one character, so the result is as long as the text.
  virtual std::string UpperCase(int32_t langId, std::string_view text) const = 0;
};

// Deterministic answers for tests: the separator given at construction, and upper case of
// ASCII and of the code page 1252 letters whatever the language.
class TFakeLocale final : public ILocale {
public:
  explicit TFakeLocale(char decimalSeparator = '.') : FDecimalSeparator(decimalSeparator) {}
  char DecimalSeparator() const override { return FDecimalSeparator; }
  std::string UpperCase(int32_t langId, std::string_view text) const override;

private:
  char FDecimalSeparator;
};

}  // namespace tessarin
