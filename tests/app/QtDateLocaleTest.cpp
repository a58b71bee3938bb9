/*
 * Checks how TQtDateLocale turns Windows date pictures into text and how it finds the user's
 * language. EngineTags gives each object tested the program's functions for language numbers, tags
 * and code pages, and Moment gives one fixed local time, so a row of the first table needs only a
 * language, a picture and the UTF-8 text expected. The user's language is steered through the
 * program-wide locale info, which the last test replaces twice and then takes away.
 */
#include "app/QtDateLocale.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QString>

#include <memory>
#include <string>

#include "foundation/CodePages.h"
#include "foundation/LangTags.h"
#include "platform/ILocaleInfo.h"

namespace tessarin {

namespace {

class TFixedLocaleInfo final : public ILocaleInfo {
public:
  explicit TFixedLocaleInfo(std::string userTag) : FUserTag(std::move(userTag)) {}
  std::string UserLanguageTag() const override { return FUserTag; }
  std::u16string LanguageName(std::string_view) const override { return {}; }
  std::u16string UserName() const override { return {}; }

private:
  std::string FUserTag;
};

TLangIdTags EngineTags() { return {LangIdToTag, LangTagToLangId, GetLocaleCodePage}; }

// Tuesday 5 March 2024, 14:07:09 local time.
std::chrono::system_clock::time_point Moment() {
  // Built as local time because the expected hours are local: in any time zone the instant
  // converts back to 14:07:09.
  const QDateTime local(QDate(2024, 3, 5), QTime(14, 7, 9));
  return std::chrono::system_clock::time_point(std::chrono::milliseconds(local.toMSecsSinceEpoch()));
}

std::string Utf8(const std::u16string& text) {
  return QString::fromUtf16(text.data(), qsizetype(text.size())).toStdString();
}

}  // namespace

TEST(QtDateLocaleTest, WritesWindowsPicturesInTheLanguagesLocale) {
  const TQtDateLocale dates(EngineTags());
  const struct {
    int32_t langId;
    const char* picture;
    const char* expected;
  } cases[] = {
      {1033, "dd/MM/yyyy HH:mm:ss", "05/03/2024 14:07:09"},
      {1033, "M/d/yy", "3/5/24"},
      {1033, "dddd, MMMM dd, yyyy, hh:mm tt", "Tuesday, March 05, 2024, 02:07 PM"},
      {1033, "ddd d MMM. y, h:mm:s t", "Tue 5 Mar. 24, 2:07:9 P"},
      {1033, "MMM-yy", "Mar-24"},
      {1033, "'it''s' yy''", "it's 24'"},
      {1033, "'unclosed d", "unclosed d"},
      {1036, "'le' dddd d MMMM yyyy", "le mardi 5 mars 2024"},
      {1036, "hh 'h' mm", "02 h 07"},
      // Month names take the genitive next to a day number, the nominative alone.
      {1049, "d MMMM yyyy", "5 \xD0\xBC\xD0\xB0\xD1\x80\xD1\x82\xD0\xB0 2024"},
      {1049, "MMMM yyyy", "\xD0\xBC\xD0\xB0\xD1\x80\xD1\x82 2024"},
      // Quoted text in the language's code page (1250: the Polish crossed l).
      {1045, "'\xB3' d", "\xC5\x82 5"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8(dates.FormatDateTime(c.picture, c.langId, Moment())), c.expected) << c.picture;
  }
}

TEST(QtDateLocaleTest, LocaleDateFormatsAreTheLocalesOwn) {
  const TQtDateLocale dates(EngineTags());
  const QLocale german("de_DE");
  const QDate date(2024, 3, 5);
  // The expected text is asked of Qt and not written out, since a locale's own formats come from
  // Qt's locale data, which can change with the library.
  EXPECT_EQ(Utf8(dates.FormatDateTime("ddddd", 1031, Moment())), german.toString(date, QLocale::ShortFormat).toStdString());
  EXPECT_EQ(Utf8(dates.FormatDateTime("dddddd", 1031, Moment())), german.toString(date, QLocale::LongFormat).toStdString());
}

TEST(QtDateLocaleTest, UserLanguageComesFromTheLocaleInfo) {
  const TQtDateLocale dates(EngineTags());
  SetLocaleInfo(std::make_unique<TFixedLocaleInfo>("de-DE"));
  EXPECT_EQ(dates.UserDefaultLanguage(), 1031);
  SetLocaleInfo(std::make_unique<TFixedLocaleInfo>(""));
  EXPECT_EQ(dates.UserDefaultLanguage(), 1033);
  // The locale info belongs to the whole program and would outlive this test, so the test's own
  // object is removed.
  SetLocaleInfo(nullptr);
}

}  // namespace tessarin
