/*
 * Serves date and time pictures from three built-in sets, laid over with a language's own override
 * lines, and keeps the chosen default and last-used indexes valid. One index numbers a picture
 * everywhere: in the set, in the override lines and in the settings, with dates first and times
 * after them. TLangDateTimeFormatInfo corrects indexes on the way in, so its readers need no
 * checks of their own. TDateTimeFormatInfo owns these entries and moves them to and from storage
 * by rebuilding each through its constructor, which repeats the correction.
 */
#include "foundation/DateFormats.h"

#include <array>
#include <climits>

#include "foundation/SettingsBlocks.h"
#include "foundation/StringUtils.h"
#include "foundation/TSettingsStorage.h"

namespace tessarin {

namespace {

// Indexes 0 to 17 are the date formats, including those that also print a time, and 18 to 21 the
// pure time formats. Saved settings refer to these positions, so reordering would change what a
// stored index means.
constexpr std::array<std::string_view, 22> Set0 = {
    "ddddd", "dddddd", "dd MMMM yyyy", "dd/MM/yy", "yyyy-MM-dd", "dd-MMM-yy", "dd.MM.yyyy", "dd MMM. yy",
    "MMMM yy", "MMM-yy", "dd/MM/yyyy HH:mm", "dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm tt",
    "dd/MM/yyyy HH:mm:ss tt", "dddd, dd MMMM yyyy, HH:mm", "dddd, dd MMMM yyyy, hh:mm tt",
    "dddd, dd MMMM yyyy, HH:mm:ss", "dddd, dd MMMM yyyy, hh:mm:ss tt", "HH:mm", "HH:mm:ss", "h:mm tt",
    "h:mm:ss tt"};

// Must stay as long as Set0 and change from dates to times at the same index 18, because both sets
// share one count in DateFormatCount and DateTimeFormatCount.
constexpr std::array<std::string_view, 22> Set1 = {
    "ddddd", "dddddd", "MMMM dd, yyyy", "dd MMMM yyyy", "M/dd/yy", "yyyy-MM-dd", "dd-MMM-yy", "M.dd.yyyy",
    "MMM. dd, yy", "MMMM yy", "M/dd/yyyy HH:mm", "M/dd/yyyy HH:mm:ss", "M/dd/yyyy HH:mm tt",
    "M/dd/yyyy HH:mm:ss tt", "dddd, MMMM dd, yyyy, HH:mm", "dddd, MMMM dd, yyyy, hh:mm tt",
    "dddd, MMMM dd, yyyy, HH:mm:ss", "dddd, MMMM dd, yyyy, hh:mm:ss tt", "HH:mm", "HH:mm:ss", "h:mm tt",
    "h:mm:ss tt"};

// Dates fill indexes 0 to 27 and times 28 to 30. Text in single quotes is printed literally, so
// 'le' is not read as picture letters.
constexpr std::array<std::string_view, 31> Set2 = {
    "ddddd", "dddddd", "dd/MM/yy", "'le' dd/MM/yy", "dd/MM/yyyy", "'le' dd/MM/yyyy", "dd.MM.yyyy", "dd.MM.yy",
    "yy-MM-dd", "dddd d MMMM yyyy", "'le' d MMMM yyyy", "dddd, 'le' d MMMM yyyy", "'le' dddd d MMMM yyyy",
    "d MMMM, yyyy", "dd-MMM-yyyy", "dd-MMM-yy", "MMMM yyyy", "dd/MM/yyyy HH:mm:ss", "dddd, d MMMM yyyy HH:mm:ss",
    "dddd, d MMMM yyyy HH:mm", "dddd, hh:mm", "d MMMM yyyy, hh:mm", "dd-MMM-yy, hh:mm", "dddd, dd-MMM-yy hh:mm",
    "dd-MMM-yy, HH:mm", "dd-MMM-yy, HH:mm:ss", "dddd d MMMM yyyy, hh:mm", "dddd d MMMM yyyy, hh:mm:ss", "HH:mm",
    "HH:mm:ss", "hh 'h' mm"};


}  // namespace

// The low ten bits of a Windows language id are the primary language: 3084 (Canadian French) &
// 1023 = 12, so it gets set 2. English is matched by its full id instead, so 2057 (British) falls
// through to set 0.
int32_t DateFormatSetOfLang(int32_t langId) {
  if ((langId & 1023) == 12) return 2;
  if (langId == 1033) return 1;
  return 0;
}

// Also the index of the first time format; it must follow the tables when a date picture is added
// or removed.
int32_t DateFormatCount(int32_t formatSet) { return formatSet == 2 ? 28 : 18; }

int32_t DateTimeFormatCount(int32_t formatSet) { return formatSet == 2 ? int32_t(Set2.size()) : int32_t(Set0.size()); }

// The range check guards the unchecked array access below; an unknown set number gets the size and
// the pictures of set 0.
std::string_view BuiltInDateTimeFormat(int32_t formatSet, int32_t index) {
  if (index < 0 || index >= DateTimeFormatCount(formatSet)) return {};
  switch (formatSet) {
    case 1: return Set1[size_t(index)];
    case 2: return Set2[size_t(index)];
    default: return Set0[size_t(index)];
  }
}

TLangDateTimeFormatInfo::TLangDateTimeFormatInfo(int32_t langId, int32_t defDateFmt, int32_t defTimeFmt,
                                                 int32_t lastDateFmt, std::string_view overrides, int32_t userLangId)
    : FLang(langId), FOverrides(SplitTextLines(overrides)), FIsUserLang(langId == userLangId) {
  // Pads missing lines with empty ones and cuts surplus lines, which gives the one line per format
  // that SetOverride and Picture rely on.
  FOverrides.resize(size_t(DateTimeFormatCount(FormatSet())));
  // The default date must be settled before FLastDateFmt, since CorrectLastIndex falls back to it.
  FDefDateFmt = CorrectDateIndex(defDateFmt);
  FDefTimeFmt = CorrectTimeIndex(defTimeFmt);
  FLastDateFmt = CorrectLastIndex(lastDateFmt);
}

// For set 0, an index of -1 or 18 becomes 0, and then 2 when the language is not the user's own.
int32_t TLangDateTimeFormatInfo::CorrectDateIndex(int32_t index) const {
  const int32_t d = DateFormatCount(FormatSet());
  int32_t result = index >= 0 && index < d ? index : 0;
  if (!FIsUserLang && result < 2) result = 2;
  return result;
}

// Anything that is not a time index becomes the first time format, so -1 gives 18 in set 0 and 28
// in set 2.
int32_t TLangDateTimeFormatInfo::CorrectTimeIndex(int32_t index) const {
  const int32_t set = FormatSet();
  const int32_t d = DateFormatCount(set);
  return index >= d && index < DateTimeFormatCount(set) ? index : d;
}

// The last format may be a date or a time format; outside the set it falls back to the
// default date format, which is already corrected.
int32_t TLangDateTimeFormatInfo::CorrectLastIndex(int32_t index) const {
  int32_t result = index >= 0 && index < DateTimeFormatCount(FormatSet()) ? index : FDefDateFmt;
  if (!FIsUserLang && result < 2) result = 2;
  return result;
}

void TLangDateTimeFormatInfo::SetDefDateFmt(int32_t index) { FDefDateFmt = CorrectDateIndex(index); }
void TLangDateTimeFormatInfo::SetDefTimeFmt(int32_t index) { FDefTimeFmt = CorrectTimeIndex(index); }
void TLangDateTimeFormatInfo::SetLastDateFmt(int32_t index) { FLastDateFmt = CorrectLastIndex(index); }

// An empty picture brings the built-in one back. Indexes outside the set are ignored.
void TLangDateTimeFormatInfo::SetOverride(int32_t index, std::string picture) {
  if (index < 0 || size_t(index) >= FOverrides.size()) return;
  // A line break inside a line would shift every later override when the text is read back.
  for (char& ch : picture)
    if (ch == '\r' || ch == '\n') ch = ' ';
  FOverrides[size_t(index)] = std::move(picture);
}

// Inner empty lines must stay, as a line's position is its index: a single override at index 3
// gives three line breaks and then the picture. The constructor pads the dropped tail again.
std::string TLangDateTimeFormatInfo::OverridesText() const {
  size_t count = FOverrides.size();
  while (count > 0 && FOverrides[count - 1].empty()) --count;
  std::string text;
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) text += "\r\n";
    text += FOverrides[i];
  }
  return text;
}

std::string TLangDateTimeFormatInfo::Picture(int32_t index) const {
  if (index < 0 || size_t(index) >= FOverrides.size()) return {};
  const std::string& over = FOverrides[size_t(index)];
  return over.empty() ? std::string(BuiltInDateTimeFormat(FormatSet(), index)) : over;
}

// Index in each item is the position in the set, not in the returned list, so it stays usable
// after filtering. Duplicates are removed only when a locale is given.
std::vector<TDateFormatItem> TLangDateTimeFormatInfo::GetFormats(int32_t kinds, bool removeDuplicates,
                                                                 const IDateLocale* locale) const {
  const int32_t set = FormatSet();
  const int32_t d = DateFormatCount(set);
  const int32_t n = DateTimeFormatCount(set);
  std::vector<TDateFormatItem> result;
  for (int32_t i = 0; i < n; ++i) {
    if (i < 2 && !FIsUserLang) continue;
    const bool isDate = i < d;
    if ((isDate && (kinds & DateFormatKinds) != 0) || (!isDate && (kinds & TimeFormatKinds) != 0))
      result.push_back({Picture(i), i});
  }
  if (removeDuplicates && locale != nullptr && result.size() > 1) {
    // One moment serves all pictures; otherwise a second passing in between could make equal
    // formats look different. The outcome depends on the time of day: in set 2, "dd-MMM-yy, hh:mm"
    // and "dd-MMM-yy, HH:mm" agree at 09:30 but not at 15:30.
    const auto now = std::chrono::system_clock::now();
    std::vector<std::u16string> texts;
    texts.reserve(result.size());
    for (const auto& item : result) texts.push_back(locale->FormatDateTime(item.Picture, FLang, now));
    for (size_t p = 0; p < result.size(); ++p) {
      // Running from the back keeps the positions still to be visited unchanged by an erase, and
      // both vectors must lose the same element to stay parallel.
      for (size_t q = result.size(); q-- > p + 1;) {
        if (texts[q] == texts[p]) {
          result.erase(result.begin() + std::ptrdiff_t(q));
          texts.erase(texts.begin() + std::ptrdiff_t(q));
        }
      }
    }
  }
  return result;
}

// Entries are held by pointer, so the returned reference survives later additions, but not Clear,
// Assign or LoadFromStorage.
TLangDateTimeFormatInfo& TDateTimeFormatInfo::GetLangInfo(int32_t langId) {
  for (auto& entry : FLangs)
    if (entry->Lang() == langId) return *entry;
  FLangs.push_back(std::make_unique<TLangDateTimeFormatInfo>(langId, -1, -1, -1, std::string_view(), FUserLang));
  return *FLangs.back();
}

void TDateTimeFormatInfo::Assign(const TDateTimeFormatInfo& source) {
  // Without this, clearing FLangs would empty the source as well.
  if (this == &source) return;
  LastUsedDateTimeCaseFormat = source.LastUsedDateTimeCaseFormat;
  UpdDtTm = source.UpdDtTm;
  // Has to precede the loop, which judges every copy by the source's user language.
  FUserLang = source.FUserLang;
  FLangs.clear();
  for (const auto& entry : source.FLangs) {
    auto copy = std::make_unique<TLangDateTimeFormatInfo>(entry->Lang(), entry->DefDateFmt(), entry->DefTimeFmt(),
                                                          entry->LastDateFmt(), entry->OverridesText(), FUserLang);
    // The constructor leaves the mark unset, and SaveToStorage would then skip the copy.
    copy->SetStored(entry->Stored());
    FLangs.push_back(std::move(copy));
  }
}

// SetUserLanguage has to come first, because the entries are built with the current FUserLang. An
// index of -1 makes the constructor choose the default.
void TDateTimeFormatInfo::LoadFromStorage(TSettingsStorage& store) {
  store.OpenSection("DateTime");
  LastUsedDateTimeCaseFormat = uint8_t(store.ReadInteger("LastUsedDateTimeCaseFormat", 0, 4, 0));
  UpdDtTm = store.ReadBool("UpdDtTm", false);
  const int32_t count = store.ReadInteger("Count", 0, 65535, 0);
  FLangs.clear();
  for (int32_t n = 0; n < count; ++n) {
    store.OpenSection("DateTime\\" + std::to_string(n));
    const int32_t lang = store.ReadInteger("Lang", 0, INT32_MAX, 0);
    const int32_t defDate = store.ReadInteger("DefDateFmt", 0, INT32_MAX, -1);
    const int32_t defTime = store.ReadInteger("DefTimeFmt", 0, INT32_MAX, -1);
    const int32_t last = store.ReadInteger("LastDateFmt", 0, INT32_MAX, -1);
    const std::string overrides = UnescapeLineBreaks(store.ReadString("Overrides", ""));
    auto entry = std::make_unique<TLangDateTimeFormatInfo>(lang, defDate, defTime, last, overrides, FUserLang);
    entry->SetStored(true);
    FLangs.push_back(std::move(entry));
  }
}

void TDateTimeFormatInfo::SaveToStorage(TSettingsStorage& store) const {
  int32_t stored = 0;
  for (const auto& entry : FLangs)
    if (entry->Stored()) ++stored;
  // The shared values and the count are written before the loop, which opens other sections.
  store.OpenSection("DateTime");
  store.WriteInteger("LastUsedDateTimeCaseFormat", LastUsedDateTimeCaseFormat);
  store.WriteBool("UpdDtTm", UpdDtTm);
  store.WriteInteger("Count", stored);
  int32_t n = 0;
  for (const auto& entry : FLangs) {
    if (!entry->Stored()) continue;
    // n advances only for stored entries, leaving no gaps in the numbers 0 to Count - 1 that
    // loading walks through.
    store.OpenSection("DateTime\\" + std::to_string(n++));
    store.WriteInteger("Lang", entry->Lang());
    store.WriteInteger("DefDateFmt", entry->DefDateFmt());
    store.WriteInteger("DefTimeFmt", entry->DefTimeFmt());
    store.WriteInteger("LastDateFmt", entry->LastDateFmt());
    store.WriteString("Overrides", EscapeLineBreaks(entry->OverridesText()));
  }
}

// Entries are compared by value and in order, including their stored marks. FUserLang itself is
// not compared.
bool TDateTimeFormatInfo::operator==(const TDateTimeFormatInfo& other) const {
  if (LastUsedDateTimeCaseFormat != other.LastUsedDateTimeCaseFormat || UpdDtTm != other.UpdDtTm ||
      FLangs.size() != other.FLangs.size())
    return false;
  for (size_t i = 0; i < FLangs.size(); ++i)
    if (!(*FLangs[i] == *other.FLangs[i])) return false;
  return true;
}

}  // namespace tessarin
