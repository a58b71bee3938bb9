/*
 * Checks the Qt-backed locale queries against fixed language tags and against the account that
 * runs the test. Names come back as UTF-16 and are compared as UTF-8.
 */
#include "platform/qt/QtLocaleInfo.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <QString>

namespace tessarin {

namespace {
std::string Utf8(const std::u16string& text) {
  return QString::fromUtf16(text.data(), qsizetype(text.size())).toStdString();
}
}  // namespace

TEST(QtLocaleInfoTest, NamesLanguagesByTheirParts) {
  TQtLocaleInfo info;
  const struct {
    const char* tag;
    const char* name;
  } cases[] = {
      {"de-DE", "German (Germany)"},
      {"en-US", "English (United States)"},
      {"sr-SP-Cyrl", "Serbian (Cyrillic)"},          // "SP" is no region today
      {"az-AZ-Latn", "Azerbaijani (Latin, Azerbaijan)"},
      {"xx-YY", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8(info.LanguageName(c.tag)), c.name) << c.tag;
}

TEST(QtLocaleInfoTest, UserTagHasTheDashFormOrIsEmpty) {
  const std::string tag = TQtLocaleInfo().UserLanguageTag();
  EXPECT_EQ(tag.find('_'), std::string::npos) << tag;
}

TEST(QtLocaleInfoTest, UserNameIsTheLoginName) {
  // The expected name is the password database entry of the effective user, not an environment
  // variable such as USER, which a build machine may leave unset.
  const passwd* entry = getpwuid(geteuid());
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(Utf8(TQtLocaleInfo().UserName()), entry->pw_name);
}

}  // namespace tessarin
