/*
 * Exercises the date and time formats kept for each language: which built-in set a language uses,
 * how stored indexes are corrected, how a user's own pictures override the built-in ones, and how
 * all this is saved and loaded. A set numbers its date formats first and its time formats after
 * them, so most expected values follow from where the time formats begin. TLangDateTimeFormatInfo
 * holds one language, and TDateTimeFormatInfo creates such entries on request and writes those
 * marked as stored. The user's language matters throughout, because formats 0 and 1 are offered
 * for that language alone.
 */
#include "foundation/DateFormats.h"

#include <gtest/gtest.h>

#include "foundation/TIniFile.h"
#include "foundation/ScratchFolders.h"

namespace tessarin {

namespace {

constexpr int32_t UsEnglish = 1033;
constexpr int32_t German = 1031;
constexpr int32_t French = 1036;
// 3084 is 0xC0C and 1036 is 0x40C. Both have the same low ten bits, the primary language, and both
// use set 2 below.
constexpr int32_t CanadianFrench = 3084;

// Prints a picture as the picture itself, except for the pictures a test declares equal.
class TFakeDateLocale final : public IDateLocale {
public:
  int32_t UserDefaultLanguage() const override { return UsEnglish; }
  // Language and time are ignored, so the results depend neither on the clock nor on the machine's
  // locale.
  std::u16string FormatDateTime(std::string_view picture, int32_t, std::chrono::system_clock::time_point) const override {
    // Widens character by character, which is right only for plain ASCII pictures.
    std::u16string text(picture.begin(), picture.end());
    return text == u"dd MMM. yy" ? u"dd.MM.yyyy" : text;
  }
};

std::vector<int32_t> Indexes(const std::vector<TDateFormatItem>& items) {
  std::vector<int32_t> result;
  for (const auto& item : items) result.push_back(item.Index);
  return result;
}

}  // namespace

TEST(DateFormatsTest, EachLanguageUsesItsSet) {
  const struct {
    int32_t lang, set, dateCount, count;
    int32_t index;
    std::string_view picture;
  } cases[] = {
      {UsEnglish, 1, 18, 22, 2, "MMMM dd, yyyy"},
      {2057, 0, 18, 22, 2, "dd MMMM yyyy"},  // British English is not the US set
      {German, 0, 18, 22, 21, "h:mm:ss tt"},
      {French, 2, 28, 31, 30, "hh 'h' mm"},
      {CanadianFrench, 2, 28, 31, 28, "HH:mm"},
  };
  for (const auto& c : cases) {
    // The three -1 values are the default date, default time and last used index, none of them
    // chosen yet. The last argument is the user's language, here the same as the entry's own.
    TLangDateTimeFormatInfo info(c.lang, -1, -1, -1, "", c.lang);
    EXPECT_EQ(info.FormatSet(), c.set) << c.lang;
    EXPECT_EQ(DateFormatCount(c.set), c.dateCount) << c.lang;
    EXPECT_EQ(int32_t(info.Overrides().size()), c.count) << c.lang;
    EXPECT_EQ(info.Picture(c.index), c.picture) << c.lang;
    // The first time format is the default, and its index equals the number of date formats: 18,
    // or 28 for French.
    EXPECT_EQ(info.DefTimeFmt(), c.dateCount) << c.lang;
  }
}

// A default must be of its own kind, while the last used index may be of either. One that cannot
// be used falls back to the default date. For German with 5, 5, 40, the date 5 stays, the time 5
// is a date index and becomes 18, and 40 is past the last index 21 and becomes 5.
TEST(DateFormatsTest, IndexesAreCorrectedIntoTheirRanges) {
  const struct {
    int32_t lang, defDate, defTime, last;
    int32_t expDate, expTime, expLast;
  } cases[] = {
      {UsEnglish, 0, 18, 1, 0, 18, 1},     // the user's language keeps the locale formats
      {German, 0, 19, 1, 2, 19, 2},        // another language starts at 2
      {German, 5, 5, 40, 5, 18, 5},        // a date index as time, a last index past the set
      {German, 18, 21, 21, 2, 21, 21},     // a time index is no default date
      {French, -1, 30, 29, 2, 30, 29},
      {French, 27, 27, -1, 27, 28, 27},
  };
  for (const auto& c : cases) {
    TLangDateTimeFormatInfo info(c.lang, c.defDate, c.defTime, c.last, "", UsEnglish);
    EXPECT_EQ(info.DefDateFmt(), c.expDate) << c.lang << " " << c.defDate;
    EXPECT_EQ(info.DefTimeFmt(), c.expTime) << c.lang << " " << c.defTime;
    EXPECT_EQ(info.LastDateFmt(), c.expLast) << c.lang << " " << c.last;
  }
}

TEST(DateFormatsTest, OverridesAlwaysHoldOneLinePerFormat) {
  std::string forty;
  for (int i = 0; i < 40; ++i) forty += "p" + std::to_string(i) + "\r\n";
  TLangDateTimeFormatInfo many(German, -1, -1, -1, forty, UsEnglish);
  // Lines beyond the 22 formats of the German set are dropped; the check must hold before index 21
  // is read.
  ASSERT_EQ(many.Overrides().size(), 22u);
  EXPECT_EQ(many.Overrides()[21], "p21");
  TLangDateTimeFormatInfo none(German, -1, -1, -1, "", UsEnglish);
  EXPECT_EQ(none.Overrides(), std::vector<std::string>(22));
  TLangDateTimeFormatInfo some(German, -1, -1, -1, "\nyy\rMM", UsEnglish);
  // An empty override means the built-in picture applies.
  EXPECT_EQ(some.Picture(0), "ddddd");
  EXPECT_EQ(some.Picture(1), "yy");
  EXPECT_EQ(some.Picture(2), "MM");
  // Line ends are written in one form, and the empty lines after the last override are left out,
  // though 22 are held.
  EXPECT_EQ(some.OverridesText(), "\r\nyy\r\nMM");
}

TEST(DateFormatsTest, FormatListsByKindAndLanguage) {
  TLangDateTimeFormatInfo us(UsEnglish, -1, -1, -1, "", UsEnglish);
  // False keeps duplicates, so nothing has to be printed and no locale is needed.
  EXPECT_EQ(Indexes(us.GetFormats(TimeFormatKinds, false, nullptr)), (std::vector<int32_t>{18, 19, 20, 21}));
  EXPECT_EQ(us.GetFormats(DateFormatKinds, false, nullptr).size(), 18u);
  // The locale's own formats are offered only for the user's language.
  TLangDateTimeFormatInfo german(German, -1, -1, -1, "", UsEnglish);
  const auto both = german.GetFormats(DateFormatKinds | TimeFormatKinds, false, nullptr);
  // All 22 formats less the two of the locale.
  ASSERT_EQ(both.size(), 20u);
  EXPECT_EQ(both.front().Index, 2);
  EXPECT_EQ(both.front().Picture, "dd MMMM yyyy");
}

TEST(DateFormatsTest, DuplicatesByPrintedTextLeaveTheFirst) {
  const TFakeDateLocale locale;
  TLangDateTimeFormatInfo info(German, -1, -1, -1, "", UsEnglish);
  info.SetOverride(9, "dd.MM.yyyy");  // the same picture as format 6
  // Duplicates are judged by what the locale prints, so this call needs one.
  const auto formats = info.GetFormats(DateFormatKinds, true, &locale);
  // Format 7 prints as format 6 in the fake locale, format 9 is the same picture: 6 stays.
  const auto indexes = Indexes(formats);
  EXPECT_EQ(std::count(indexes.begin(), indexes.end(), 6), 1);
  EXPECT_EQ(std::count(indexes.begin(), indexes.end(), 7), 0);
  EXPECT_EQ(std::count(indexes.begin(), indexes.end(), 9), 0);
  // German is not the user's language here, so 18 date formats less the two of the locale leave
  // 16; formats 7 and 9 then go as duplicates.
  EXPECT_EQ(formats.size(), 16u - 2u);
}

TEST(DateFormatsTest, GetLangInfoMakesOneUnstoredEntryPerLanguage) {
  TDateTimeFormatInfo info;
  info.SetUserLanguage(UsEnglish);
  TLangDateTimeFormatInfo& german = info.GetLangInfo(German);
  EXPECT_FALSE(german.Stored());
  EXPECT_EQ(german.DefDateFmt(), 2);
  // The addresses are compared: a second request must return the same entry, not an equal copy.
  EXPECT_EQ(&info.GetLangInfo(German), &german);
  info.GetLangInfo(French);
  EXPECT_EQ(info.Langs().size(), 2u);
}

class DateFormatsStoreTest : public test::TFakeFoldersTest {};

TEST_F(DateFormatsStoreTest, OnlyStoredLanguagesAreWrittenAndReadBackRenumbered) {
  TDateTimeFormatInfo info;
  info.SetUserLanguage(UsEnglish);
  info.LastUsedDateTimeCaseFormat = 3;
  info.UpdDtTm = true;
  info.GetLangInfo(German);  // asked for, never changed: not written
  auto& french = info.GetLangInfo(French);
  french.SetDefDateFmt(9);
  french.SetDefTimeFmt(29);
  french.SetOverride(30, "HH'h'mm");
  // Without this mark the French entry would be left out of the file, as the German one is.
  french.SetStored(true);
  const auto file = Scratch.Path() / "dates.ini";
  {
    TIniFile out(file, TIniFileMode::Write);
    info.SaveToStorage(out);
    out.UpdateFile();
  }
  TIniFile in(file, TIniFileMode::Read);
  TDateTimeFormatInfo loaded;
  loaded.SetUserLanguage(UsEnglish);
  loaded.LoadFromStorage(in);
  // German was entry 0 and French entry 1 when saving; only French was written, so it must come
  // back as the single entry 0.
  ASSERT_EQ(loaded.Langs().size(), 1u);
  const auto& entry = *loaded.Langs()[0];
  EXPECT_EQ(entry.Lang(), French);
  EXPECT_TRUE(entry.Stored());
  EXPECT_EQ(entry.DefDateFmt(), 9);
  EXPECT_EQ(entry.DefTimeFmt(), 29);
  EXPECT_EQ(entry.Picture(30), "HH'h'mm");
  EXPECT_EQ(loaded.LastUsedDateTimeCaseFormat, 3);
  EXPECT_TRUE(loaded.UpdDtTm);
}

TEST_F(DateFormatsStoreTest, AStoredTimeIndexAsDefaultDateGivesTheLanguageDefault) {
  const auto file = Scratch.Path() / "dates.ini";
  test::WriteText(file,
                  "[DateTime]\r\nCount=1\r\n[DateTime\\0]\r\nLang=1036\r\nDefDateFmt=29\r\nDefTimeFmt=3\r\n"
                  "Overrides=||||a line\r\n");
  TIniFile in(file, TIniFileMode::Read);
  TDateTimeFormatInfo loaded;
  loaded.SetUserLanguage(French);
  loaded.LoadFromStorage(in);
  ASSERT_EQ(loaded.Langs().size(), 1u);
  // French is the user's language in this test, so the default date is 0 and not 2.
  EXPECT_EQ(loaded.Langs()[0]->DefDateFmt(), 0);
  EXPECT_EQ(loaded.Langs()[0]->DefTimeFmt(), 28);
  EXPECT_EQ(loaded.Langs()[0]->Picture(2), "a line");
}

}  // namespace tessarin
