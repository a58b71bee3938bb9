/*
 * Answers from QLocale and the password database which language the user has, what a language tag
 * is called, and the login name. Unknown values come back as empty strings. The shared instance is
 * made at first use unless another has been installed.
 */
#include "platform/qt/QtLocaleInfo.h"

#include <pwd.h>
#include <unistd.h>

#include <QLocale>
#include <QString>
#include <QStringList>
#include <vector>

namespace tessarin {

namespace {

std::u16string ToU16(const QString& text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
}

}  // namespace

std::string TQtLocaleInfo::UserLanguageTag() const {
  const QLocale locale = QLocale::system();
  // The "C" locale names no real language, so it has no tag to report.
  if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage) return {};
  QString name = locale.name();  // "de_DE"
  name.replace(u'_', u'-');
  return name.toStdString();
}

std::u16string TQtLocaleInfo::LanguageName(std::string_view tag) const {
  // The parts are matched one by one, not handed to QLocale whole: QLocale falls back to a
  // likely language or region for what it does not know and would name a language falsely.
  const QStringList parts = QString::fromUtf8(tag.data(), qsizetype(tag.size())).split(u'-');
  const QLocale::Language language = QLocale::codeToLanguage(parts.value(0));
  if (language == QLocale::AnyLanguage || language == QLocale::C) return {};
  QLocale::Script script = QLocale::AnyScript;
  QLocale::Territory territory = QLocale::AnyTerritory;
  for (qsizetype i = 1; i < parts.size(); ++i) {
    // A part of four letters is taken as a script, others as a territory: "sr-Latn-RS" gives
    // "Serbian (Latin, Serbia)". Parts QLocale does not know are left out of the name.
    if (parts[i].size() == 4 && script == QLocale::AnyScript) {
      script = QLocale::codeToScript(parts[i]);
    } else if (territory == QLocale::AnyTerritory) {
      territory = QLocale::codeToTerritory(parts[i]);
    }
  }
  QStringList details;
  if (script != QLocale::AnyScript) details << QLocale::scriptToString(script);
  if (territory != QLocale::AnyTerritory) details << QLocale::territoryToString(territory);
  QString name = QLocale::languageToString(language);
  if (!details.isEmpty()) name += " (" + details.join(", ") + ")";
  return ToU16(name);
}

std::u16string TQtLocaleInfo::UserName() const {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when the system states no limit.
  std::vector<char> buffer(size_t(size > 0 ? size : 16384));
  passwd entry{};
  passwd* found = nullptr;
  // A user without an entry is no error for getpwuid_r: it returns 0 and leaves found null, so
  // both are checked.
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
      found->pw_name == nullptr) {
    return {};
  }
  return ToU16(QString::fromLocal8Bit(found->pw_name));
}

namespace {

std::unique_ptr<ILocaleInfo>& InstalledLocaleInfo() {
  static std::unique_ptr<ILocaleInfo> info;
  return info;
}

}  // namespace

const ILocaleInfo& LocaleInfo() {
  auto& info = InstalledLocaleInfo();
  if (!info) info = std::make_unique<TQtLocaleInfo>();
  return *info;
}

// Destroys the previous object, so references from LocaleInfo() must not be kept across this call.
// After a null pointer the next LocaleInfo() makes the Qt one again.
void SetLocaleInfo(std::unique_ptr<ILocaleInfo> info) { InstalledLocaleInfo() = std::move(info); }

}  // namespace tessarin
