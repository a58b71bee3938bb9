/*
 * Checks how a downloaded release list is turned into a TUpdateInfo, and the small rules around
 * it. Parse writes the text to a scratch file, reads it as an ini file and measures each release
 * against the fixed version Own. Beta versions, links and the date of the next check are judged by
 * separate functions.
 */
#include "tools/update/UpdateList.h"

#include <gtest/gtest.h>

#include <fstream>

#include "foundation/ScratchFolders.h"
#include "foundation/TIniFile.h"
#include "foundation/Version.h"

namespace tessarin::test {
namespace {

constexpr int32_t Own = VersionToNumber("2.4.7.1");

class UpdateListTest : public ::testing::Test {
protected:
  TUpdateInfo Parse(const std::string& text) {
    const std::filesystem::path file = Scratch.Path() / "list.txt";
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // TIniFile opens the file.
    std::ofstream(file, std::ios::binary) << text;
    TIniFile ini(file, TIniFileMode::Read);
    return ParseUpdateList(ini, Own, [](int32_t y, int32_t m, int32_t d) {
      // A fixed date format keeps the expected notes independent of the system's locale: 20240615
      // becomes 15.06.24, the year's digits coming from 2024 % 100 = 24.
      return std::u16string(u"") + char16_t(u'0' + d / 10) + char16_t(u'0' + d % 10) + u"." + char16_t(u'0' + m / 10) +
             char16_t(u'0' + m % 10) + u"." + char16_t(u'0' + y % 100 / 10) + char16_t(u'0' + y % 10);
    });
  }
  TScratchDir Scratch;
};

TEST_F(UpdateListTest, NewReleasesComeNewestFirst) {
  const TUpdateInfo info = Parse(
      "[General]\r\nUpdate_Count=3\r\nUpdate_URL=setup.exe\r\n"
      "[Update_1]\r\nVersion=2.4.7.1\r\nRelease_Date=20240101\r\nDetails=old\r\n"
      "[Update_2]\r\nVersion=2.4.8.0\r\nRelease_Date=20240301\r\nDetails=Faster||Smaller\r\n"
      "[Update_3]\r\nVersion=2.4.9.0\r\nRelease_Date=20240615\r\nDetails=Newest\r\n");
  EXPECT_TRUE(info.NewVersionFound);
  EXPECT_EQ(info.NewVersion, "2.4.9.0");
  EXPECT_EQ(info.UpdateUrl, "setup.exe");
  // The list runs from oldest to newest and the notes run the other way. Update_1 equals Own and
  // is left out, and "||" in the details becomes a line break.
  EXPECT_EQ(info.Notes,
            u"Version 2.4.9.0 (released on 15.06.24)\r\n-------\r\nNewest\r\n\r\n"
            u"Version 2.4.8.0 (released on 01.03.24)\r\n-------\r\nFaster\r\nSmaller\r\n\r\n");
}

TEST_F(UpdateListTest, NothingNewAndTheBeta) {
  const TUpdateInfo none = Parse("[General]\r\nUpdate_Count=0\r\n");
  EXPECT_FALSE(none.NewVersionFound);
  EXPECT_FALSE(BetaIsNewer(none.BetaVersion, Own));
  const TUpdateInfo beta = Parse("[General]\r\nUpdate_Count=1\r\nBeta_Version=2.4.7.2\r\nBeta_URL=https://www.example.com/tessarin/beta\r\n"
                                 "[Update_1]\r\nVersion=2.4.7.1\r\n");
  // A newer beta does not count as a new release; it has to be asked for through BetaIsNewer.
  EXPECT_FALSE(beta.NewVersionFound);
  EXPECT_TRUE(BetaIsNewer(beta.BetaVersion, Own));
  EXPECT_FALSE(BetaIsNewer("2.4.7.1", Own));
}

TEST_F(UpdateListTest, AnInvalidReleaseDateIsAnError) {
  // Month 13 and day 40 make the parser throw, so callers of ParseUpdateList must be ready for an
  // exception.
  EXPECT_THROW(Parse("[General]\r\nUpdate_Count=1\r\n[Update_1]\r\nVersion=3.0.0.0\r\nRelease_Date=20241340\r\n"),
               std::runtime_error);
}

TEST(UpdateLinksTest, OnlyHttpsLinksOfTheOwnSite) {
  struct TCase {
    const char* Url;
    bool Own;
  };
  // Comparing the start of the text is not enough: after the site's path only the end, "/" or "?"
  // may follow, which rules out "tessarinx". The host must match as a whole, because text before
  // an "@" is user information and not the host.
  const TCase cases[] = {{"https://www.example.com/tessarin/beta", true},
                         {"https://www.example.com/tessarin", true},
                         {"https://www.example.com/tessarin/", true},
                         {"https://www.example.com/tessarin?x", true},
                         {"http://www.example.com/tessarin/beta", false},
                         {"https://www.example.com/tessarinx/", false},
                         {"https://www.example.com/other/", false},
                         {"https://www.example.com.evil.net/tessarin/", false},
                         {"https://www.example.com@evil.net/tessarin/", false},
                         {"file:///usr/bin/x", false},
                         {"javascript:alert(1)", false}};
  for (const TCase& c : cases) EXPECT_EQ(IsOwnSiteLink(c.Url), c.Own) << c.Url;
}

TEST(UpdateDueTest, MonthlyWhenSwitchedOn) {
  // The gap decides: 1030 - 1000 = 30 is due and 29 is not. Without the flag even a gap of 1000 is
  // not due.
  EXPECT_TRUE(IsUpdateCheckDue(AutoUpdateCheckFlag, 1000, 1030));
  EXPECT_FALSE(IsUpdateCheckDue(AutoUpdateCheckFlag, 1000, 1029));
  EXPECT_FALSE(IsUpdateCheckDue(0, 1000, 2000));
}

}  // namespace
}  // namespace tessarin::test
