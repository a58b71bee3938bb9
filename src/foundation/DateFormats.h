// DateFormats.h — the date and time pictures offered per language, with the user's overrides,
// defaults and last choice.
#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tessarin {

class TSettingsStorage;

// What the format lists need of the user's regional settings.
class IDateLocale {
public:
  virtual ~IDateLocale() = default;
  // The Windows language id of the user's own language.
  virtual int32_t UserDefaultLanguage() const = 0;
  // The text a Windows date and time picture gives for a moment in the locale of a language
  // ("ddddd" and "dddddd" being that locale's short and long date format).
  virtual std::u16string FormatDateTime(std::string_view picture, int32_t langId,
                                        std::chrono::system_clock::time_point moment) const = 0;
};

// The built-in picture set of a language: 2 for French (any sublanguage), 1 for US English,
// 0 for every other language.
int32_t DateFormatSetOfLang(int32_t langId);
// D: the number of date formats of a set; they come first, the time formats follow.
int32_t DateFormatCount(int32_t formatSet);
// N: the number of formats of a set.
int32_t DateTimeFormatCount(int32_t formatSet);
// The built-in picture of an index of a set; empty outside the set.
std::string_view BuiltInDateTimeFormat(int32_t formatSet, int32_t index);

struct TDateFormatItem {
  std::string Picture;
  int32_t Index = 0;
  bool operator==(const TDateFormatItem&) const = default;
};

constexpr int32_t DateFormatKinds = 1;
constexpr int32_t TimeFormatKinds = 2;

// The formats of one language. Overrides always holds exactly one line per format of the
// language's set, and the three indexes always point into the set; the locale formats 0 and 1
// are offered only for the user's own language, so for any other language the date indexes
// are at least 2.
class TLangDateTimeFormatInfo {
public:
  // overrides: one line per format index (CR LF, CR or LF between lines); an empty line keeps
  // the built-in picture. Indexes outside their range are replaced by the set's defaults.
  TLangDateTimeFormatInfo(int32_t langId, int32_t defDateFmt, int32_t defTimeFmt, int32_t lastDateFmt,
                          std::string_view overrides, int32_t userLangId);

  int32_t Lang() const { return FLang; }
  int32_t FormatSet() const { return DateFormatSetOfLang(FLang); }
  int32_t DefDateFmt() const { return FDefDateFmt; }
  int32_t DefTimeFmt() const { return FDefTimeFmt; }
  int32_t LastDateFmt() const { return FLastDateFmt; }
  const std::vector<std::string>& Overrides() const { return FOverrides; }
  bool Stored() const { return FStored; }
  bool IsUserLanguage() const { return FIsUserLang; }

  // The editors change an entry through these; values outside the ranges above are corrected
  // the way the constructor corrects them.
  void SetDefDateFmt(int32_t index);
  void SetDefTimeFmt(int32_t index);
  void SetLastDateFmt(int32_t index);
  void SetOverride(int32_t index, std::string picture);
  void SetStored(bool stored) { FStored = stored; }

  // The overrides as one text, lines joined with CR LF, trailing empty lines left out.
  std::string OverridesText() const;
  // The picture in use for an index: the override when there is one, else the built-in one.
  std::string Picture(int32_t index) const;

  // kinds: DateFormatKinds, TimeFormatKinds or both. With removeDuplicates, of the pictures
  // that print the same text now in the language's locale only the first stays.
  std::vector<TDateFormatItem> GetFormats(int32_t kinds, bool removeDuplicates, const IDateLocale* locale) const;

  bool operator==(const TLangDateTimeFormatInfo&) const = default;

private:
  int32_t CorrectDateIndex(int32_t index) const;
  int32_t CorrectTimeIndex(int32_t index) const;
  int32_t CorrectLastIndex(int32_t index) const;

  int32_t FLang;
  int32_t FDefDateFmt = 0;
  int32_t FDefTimeFmt = 0;
  int32_t FLastDateFmt = 0;
  std::vector<std::string> FOverrides;
  bool FStored = false;
  bool FIsUserLang = false;
};

// The date and time formats of every language asked for so far. Dialogs edit a copy made with
// Assign and give it back the same way.
class TDateTimeFormatInfo {
public:
  TDateTimeFormatInfo() = default;
  TDateTimeFormatInfo(const TDateTimeFormatInfo&) = delete;
  TDateTimeFormatInfo& operator=(const TDateTimeFormatInfo&) = delete;

  uint8_t LastUsedDateTimeCaseFormat = 0;  // 0..4
  bool UpdDtTm = false;

  // Entries made from now on take this language as the user's own.
  void SetUserLanguage(int32_t langId) { FUserLang = langId; }
  int32_t UserLanguage() const { return FUserLang; }

  const std::vector<std::unique_ptr<TLangDateTimeFormatInfo>>& Langs() const { return FLangs; }
  // The entry of a language, made with all defaults (and not marked stored) when missing.
  TLangDateTimeFormatInfo& GetLangInfo(int32_t langId);
  void Assign(const TDateTimeFormatInfo& source);
  void Clear() { FLangs.clear(); }

  // Section "DateTime" and its numbered sub-sections "DateTime\0", "DateTime\1", ...
  void LoadFromStorage(TSettingsStorage& store);
  // Writes only the entries marked stored, numbering their sections from 0.
  void SaveToStorage(TSettingsStorage& store) const;

  bool operator==(const TDateTimeFormatInfo& other) const;

private:
  std::vector<std::unique_ptr<TLangDateTimeFormatInfo>> FLangs;
  int32_t FUserLang = 1033;
};

}  // namespace tessarin
