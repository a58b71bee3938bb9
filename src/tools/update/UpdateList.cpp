/*
 * Turns the downloaded release list into the facts the update check shows, and decides which links
 * may be opened and when a check is due. ParseUpdateList reads the general section, then the
 * numbered sections in rising order, and gathers notes from the first release above the program's
 * own version onwards. Its result depends on the list running from the oldest release to the
 * newest.
 */
#include "tools/update/UpdateList.h"

#include <chrono>
#include <stdexcept>

#include "foundation/StringUtils.h"
#include "foundation/TIniFile.h"
#include "foundation/Utf8.h"
#include "foundation/Version.h"

namespace tessarin {

namespace {

std::u16string ReleaseDateText(int32_t number, const TShortDateFormatter& formatDate) {
  const int32_t year = number / 10000;
  const int32_t month = number / 100 % 100;
  const int32_t day = number % 100;
  const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(unsigned(month)),
                                         std::chrono::day(unsigned(day))};
  // 20240315 splits into 2024, 3 and 15. A missing Release_Date is read as 0, whose month and day
  // are 0, so it throws as well.
  if (!date.ok() || number <= 0) throw std::runtime_error("The release date " + std::to_string(number) + " is not a valid date.");
  return formatDate ? formatDate(year, month, day) : Utf8ToWide(std::to_string(number));
}

}  // namespace

TUpdateInfo ParseUpdateList(TIniFile& list, int32_t ownVersion, const TShortDateFormatter& formatDate) {
  TUpdateInfo info;
  list.OpenSection("General");
  const int32_t count = list.ReadInteger("Update_Count", 0, INT32_MAX, 0);
  info.UpdateUrl = list.ReadString("Update_URL", "");
  info.BetaVersion = list.ReadString("Beta_Version", "");
  info.BetaUrl = list.ReadString("Beta_URL", "");
  const std::string own = std::string(ProgramVersion);
  bool newer = false;
  for (int32_t i = 1; i <= count; ++i) {
    const std::string section = "Update_" + std::to_string(i);
    // A list that claims more sections than it has ends with its last one.
    if (!list.SectionExists(section)) break;
    list.OpenSection(section);
    const std::string version = list.ReadString("Version", own);
    if (VersionToNumber(version) > ownVersion) newer = true;
    // Once one release is newer, the later sections count as newer too, whatever their version.
    // Skipped sections do not have their date read, so a bad date there does not throw.
    if (!newer) continue;
    const int32_t date = list.ReadInteger("Release_Date", INT32_MIN, INT32_MAX, 0);
    std::u16string block = u"Version " + Utf8ToWide(version) + u" (released on " + ReleaseDateText(date, formatDate) + u")";
    block += u"\r\n-------\r\n";
    block += Utf8ToWide(UnescapeLineBreaks(list.ReadString("Details", "")));
    block += u"\r\n\r\n";
    // Each block goes in front of the earlier ones, which puts the last section of the list first
    // in the notes.
    info.Notes = block + info.Notes;
    info.NewVersion = version;
    info.NewVersionFound = true;
  }
  return info;
}

bool BetaIsNewer(const std::string& betaVersion, int32_t ownVersion) {
  return !betaVersion.empty() && VersionToNumber(betaVersion) > ownVersion;
}

std::string OwnSiteAddress(const std::string& path) {
  // UpdateSite already ends with "/", so a leading one is dropped to avoid a double slash.
  return std::string(UpdateSite) + (path.empty() || path.front() != '/' ? path : path.substr(1));
}

bool IsOwnSiteLink(const std::string& url) {
  // The site is a folder of its host: its address without the closing "/" must be followed by
  // nothing, a "/", a query or a fragment.
  const std::string site(UpdateSite, std::char_traits<char>::length(UpdateSite) - 1);
  // The comparison is case-sensitive, so a link that spells the host in capitals is refused.
  if (url.compare(0, site.size(), site) != 0) return false;
  if (url.size() == site.size()) return true;
  const char next = url[site.size()];
  return next == '/' || next == '?' || next == '#';
}

bool IsUpdateCheckDue(uint32_t internalFlags, int32_t lastCheckDay, int32_t today) {
  // The difference is taken in 64 bits so that extreme day numbers cannot overflow. A last check
  // on day 100 makes day 129 too early and day 130 due; a last check in the future is not due.
  return (internalFlags & AutoUpdateCheckFlag) != 0 && int64_t(today) - lastCheckDay >= 30;
}

}  // namespace tessarin
