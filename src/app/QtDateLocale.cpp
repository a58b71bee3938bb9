/*
 * Writes a moment as text after a Windows-style date and time picture, using Qt's locale data for
 * the names. FormatDateTime widens the picture from the language's code page, then walks through
 * it: quoted text and other characters are copied, and each run of one field letter goes to Field,
 * where the run's length picks the form. HasDayNumber looks over the whole picture beforehand to
 * settle the grammatical form of the month. Language identifiers are translated through the tag
 * functions in FTags.
 */
#include "app/QtDateLocale.h"

#include <QDateTime>
#include <QString>

#include <string_view>

#include "platform/ICodePageConverter.h"
#include "platform/ILocaleInfo.h"

namespace tessarin {

namespace {

constexpr int32_t UsEnglish = 1033;
constexpr std::u16string_view FieldLetters = u"dMyhHmstg";

// Pads with zeros on the left and never cuts: 7 at width 2 gives "07", while 12 at width 1 stays
// "12".
QString Number(int value, int32_t width) { return QString::number(value).rightJustified(width, u'0'); }

// Month names take their genitive form next to a day number ("5 мая"), as Windows gives them.
bool HasDayNumber(const QString& picture) {
  // Letters inside quotes do not count. "d MMMM" gives true; "dddd, MMMM" gives false, because
  // four letters mean the weekday's name.
  bool quoted = false;
  for (qsizetype i = 0; i < picture.size(); ++i) {
    if (picture[i] == u'\'') quoted = !quoted;
    if (quoted || picture[i] != u'd') continue;
    qsizetype run = 1;
    while (i + run < picture.size() && picture[i + run] == u'd') ++run;
    if (run <= 2) return true;
    // Skips the rest of a longer run, so that the tail of "dddd" is not taken for a day number;
    // the loop's own step adds the last one.
    i += run - 1;
  }
  return false;
}

QString Field(const QLocale& locale, const QDateTime& moment, char16_t letter, qsizetype count, bool genitive) {
  const QDate date = moment.date();
  const QTime time = moment.time();
  const int32_t width = count >= 2 ? 2 : 1;
  switch (letter) {
    case u'd':
      if (count <= 2) return Number(date.day(), width);
      if (count == 3) return locale.dayName(date.dayOfWeek(), QLocale::ShortFormat);
      if (count == 4) return locale.dayName(date.dayOfWeek(), QLocale::LongFormat);
      return locale.toString(date, count == 5 ? QLocale::ShortFormat : QLocale::LongFormat);
    case u'M': {
      if (count <= 2) return Number(date.month(), width);
      const auto format = count == 3 ? QLocale::ShortFormat : QLocale::LongFormat;
      return genitive ? locale.monthName(date.month(), format) : locale.standaloneMonthName(date.month(), format);
    }
    case u'y':
      // For 2005, "y" gives "5", "yy" gives "05" and longer runs give "2005".
      return count <= 2 ? Number(date.year() % 100, width) : QString::number(date.year());
    case u'h':
      // The twelve-hour clock has no zero: hours 0 and 12 both give 12, and 13 gives 1.
      return Number(time.hour() % 12 == 0 ? 12 : time.hour() % 12, width);
    case u'H':
      return Number(time.hour(), width);
    case u'm':
      return Number(time.minute(), width);
    case u's':
      return Number(time.second(), width);
    case u't': {
      const QString marker = time.hour() < 12 ? locale.amText() : locale.pmText();
      return count == 1 ? marker.left(1) : marker;
    }
    default:
      return {};
  }
}

}  // namespace

int32_t TQtDateLocale::UserDefaultLanguage() const {
  const int32_t id = FTags.LangOfTag ? FTags.LangOfTag(LocaleInfo().UserLanguageTag()) : 0;
  // Zero means that the system's language tag is unknown or no translator is set; US English
  // stands in.
  return id != 0 ? id : UsEnglish;
}

std::u16string TQtDateLocale::FormatDateTime(std::string_view picture, int32_t langId,
                                             std::chrono::system_clock::time_point moment) const {
  const QLocale locale = QLocaleOfLang(FTags, langId);
  const std::u16string widePicture = CodePageConverter().ToWide(picture, CodePageOfLangOr1252(FTags, langId));
  const QString text = QString::fromUtf16(widePicture.data(), qsizetype(widePicture.size()));
  const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(moment.time_since_epoch()).count();
  const QDateTime local = QDateTime::fromMSecsSinceEpoch(milliseconds);
  // Settled once for the whole picture, since the day may come after the month, as in "MMMM d".
  const bool genitive = HasDayNumber(text);
  QString result;
  for (qsizetype i = 0; i < text.size();) {
    const QChar ch = text[i];
    if (ch == u'\'') {
      // Quoted text up to the closing quote; two quotes stand for one, inside or outside.
      if (i + 1 < text.size() && text[i + 1] == u'\'') {
        result += u'\'';
        i += 2;
        continue;
      }
      // At nine, "h 'o''clock'" gives "9 o'clock": the doubled quote adds one quote and the single
      // one ends the text. An unclosed quote runs to the end of the picture.
      for (++i; i < text.size(); ++i) {
        if (text[i] != u'\'') {
          result += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == u'\'') {
          result += u'\'';
          ++i;
        } else {
          ++i;
          break;
        }
      }
      continue;
    }
    if (FieldLetters.find(ch.unicode()) == std::u16string_view::npos) {
      result += ch;
      ++i;
      continue;
    }
    // Only the identical letter extends the run, so "Mm" is two fields, the month and the minute.
    qsizetype count = 1;
    while (i + count < text.size() && text[i + count] == ch) ++count;
    result += Field(locale, local, ch.unicode(), count, genitive);
    i += count;
  }
  return std::u16string(reinterpret_cast<const char16_t*>(result.utf16()), size_t(result.size()));
}

}  // namespace tessarin
