// UpdateList.h — the list of releases the program's web site offers, and what the update check
// makes of it: the newest version, the notes of every release newer than this one (newest
// first), and the beta on offer. The check only informs; it downloads and runs nothing.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace tessarin {

class TIniFile;

// The program's own pages on the web, where its other web pages are too, and the list's path
// below them.
constexpr const char* UpdateSite = "https://www.example.com/tessarin/";
constexpr const char* UpdateListPath = "update_tessarin_en.txt";
// A page of the program's site: path is relative to it, a leading "/" or not.
std::string OwnSiteAddress(const std::string& path);

struct TUpdateInfo {
  std::string UpdateUrl;      // the setup program's path on the server
  std::string BetaVersion;
  std::string BetaUrl;
  bool NewVersionFound = false;
  std::string NewVersion;     // the newest release above the program's own
  std::u16string Notes;       // "Version x (released on d)", a rule, the details; newest first
};

// yyyymmdd as the user's short date; the date is a valid calendar date.
using TShortDateFormatter = std::function<std::u16string(int32_t year, int32_t month, int32_t day)>;

// Reads the list; ownVersion as VersionToNumber gives it. Throws std::runtime_error for a
// release date that is no calendar date.
TUpdateInfo ParseUpdateList(TIniFile& list, int32_t ownVersion, const TShortDateFormatter& formatDate);

// A beta newer than the program itself (which is then the latest public version).
bool BetaIsNewer(const std::string& betaVersion, int32_t ownVersion);
// Whether a link of the list may be opened: https on the program's own server only.
bool IsOwnSiteLink(const std::string& url);

// The automatic check: on, and at least 30 day numbers since the last one.
bool IsUpdateCheckDue(uint32_t internalFlags, int32_t lastCheckDay, int32_t today);
constexpr uint32_t AutoUpdateCheckFlag = 0x10;

}  // namespace tessarin
