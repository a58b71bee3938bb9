// CommaProcessLocale.h — the process locale as the toolkit sets it from a German or French
// environment, for tests of readers and writers that must not follow it.
#pragma once
#include <clocale>
#include <string>

namespace tessarin::test {

// Active while the object lives, when such a locale is installed; the locale before it comes back
// at the end.
class TCommaProcessLocale {
public:
  TCommaProcessLocale() : FSaved(std::setlocale(LC_ALL, nullptr)) {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "de_DE", "fr_FR"})
      if (std::setlocale(LC_ALL, name)) {
        FActive = true;
        break;
      }
  }
  ~TCommaProcessLocale() { std::setlocale(LC_ALL, FSaved.c_str()); }
  TCommaProcessLocale(const TCommaProcessLocale&) = delete;
  TCommaProcessLocale& operator=(const TCommaProcessLocale&) = delete;
  bool Active() const { return FActive; }

private:
  std::string FSaved;
  bool FActive = false;
};

}  // namespace tessarin::test
