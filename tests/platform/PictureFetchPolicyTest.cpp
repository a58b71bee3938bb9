/*
 * Checks the rules for where pictures may come from: which URLs may be fetched, how address
 * literals are parsed, and which references in a document resolve to a file. The first two tests
 * work on strings alone, while the last builds a folder tree on disk and removes it at the end.
 */
#include "platform/PictureFetchPolicy.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/TestPaths.h"

namespace tessarin {
namespace {

TEST(PictureFetchPolicyTest, OnlyHttpsToPublicHostsMayBeFetched) {
  // Accepted hosts come back in lower case, without port or brackets. The refused rows vary the
  // scheme, credentials, port, local names and address ranges, including IPv4 addresses embedded
  // in IPv6 ones. Their empty Host is never compared.
  const struct {
    const char* Url;
    bool Allowed;
    const char* Host;
  } cases[] = {
      {"https://example.com/a.png", true, "example.com"},
      {"HTTPS://Example.COM:8443/a.png?x=1", true, "example.com"},
      {"https://93.184.216.34/a.png", true, "93.184.216.34"},
      {"https://[2606:2800:220:1:248:1893:25c8:1946]/a.png", true, "2606:2800:220:1:248:1893:25c8:1946"},
      {"http://example.com/a.png", false, ""},
      {"ftp://example.com/a.png", false, ""},
      {"file:///etc/passwd", false, ""},
      {"https://user:pw@example.com/a.png", false, ""},
      {"https://localhost/a.png", false, ""},
      {"https://printer.localhost./a.png", false, ""},
      {"https://127.0.0.1/a.png", false, ""},
      {"https://10.1.2.3/a.png", false, ""},
      {"https://172.20.0.1/a.png", false, ""},
      {"https://192.168.1.1/a.png", false, ""},
      {"https://169.254.169.254/latest/meta-data", false, ""},
      {"https://100.64.0.1/a.png", false, ""},
      {"https://0.0.0.0/a.png", false, ""},
      {"https://[::1]/a.png", false, ""},
      {"https://[::ffff:127.0.0.1]/a.png", false, ""},
      {"https://[fd00::1]/a.png", false, ""},
      {"https://[fe80::1]/a.png", false, ""},
      {"https://[64:ff9b::a00:1]/a.png", false, ""},
      {"https://example.com:0/a.png", false, ""},
      {"https://example.com:99999/a.png", false, ""},
      {"https://exa mple.com/a.png", false, ""},
      {"https:///a.png", false, ""},
  };
  for (const auto& c : cases) {
    const auto checked = CheckFetchUrl(c.Url);
    EXPECT_EQ(checked.has_value(), c.Allowed) << c.Url;
    // A wrongly accepted URL thus reports one failure, not a second one about its host.
    if (checked && c.Allowed) {
      EXPECT_EQ(checked->Host, c.Host) << c.Url;
    }
  }
}

TEST(PictureFetchPolicyTest, AddressLiteralsParseOrAreRejected) {
  EXPECT_FALSE(ParseIpLiteral("1.2.3"));
  EXPECT_FALSE(ParseIpLiteral("1.2.3.256"));
  EXPECT_FALSE(ParseIpLiteral("1::2::3"));
  EXPECT_FALSE(ParseIpLiteral("example.com"));
  const auto v4 = ParseIpLiteral("8.8.4.4");
  ASSERT_TRUE(v4);
  EXPECT_TRUE(IsPublicAddress(*v4));
  const auto v6 = ParseIpLiteral("2001:db8::1");
  ASSERT_TRUE(v6);
  // Bytes are in network order, so index 0 holds the start of the first group and index 15 the end
  // of the last.
  EXPECT_EQ((*v6)[0], 0x20);
  EXPECT_EQ((*v6)[15], 0x01);
}

TEST(PictureFetchPolicyTest, DocumentPicturesStayInsideTheDocumentsFolder) {
  const std::filesystem::path root = test::ProcessTempPath("picture-policy");
  std::filesystem::create_directories(root / "doc" / "images");
  // The temporary stream closes at the end of the statement, so the file is complete before any
  // path is resolved.
  std::ofstream(root / "doc" / "images" / "a.png") << "x";
  std::ofstream(root / "secret.png") << "x";
  std::error_code ignored;
  // The link leads out of the document folder without any ".." in the reference, so comparing path
  // text would not catch it. Where links cannot be created the error is ignored, and that row
  // names a path that does not exist.
  std::filesystem::create_directory_symlink(root, root / "doc" / "up", ignored);
  const std::filesystem::path folder = root / "doc";
  // Backslashes count as separators, and ".." is fine as long as the result stays within the
  // folder. The drive-letter row must be refused on every platform.
  const struct {
    const char* Reference;
    bool Allowed;
  } cases[] = {
      {"images/a.png", true},
      {"images\\a.png", true},
      {"./images/../images/a.png", true},
      {"../secret.png", false},
      {"images/../../secret.png", false},
      {"/etc/passwd", false},
      {"C:/Windows/win.ini", false},
      {"file:///etc/passwd", false},
      {"up/secret.png", false},
      {"", false},
  };
  for (const auto& c : cases) {
    const auto resolved = ResolveDocumentPicturePath(folder, c.Reference);
    EXPECT_EQ(resolved.has_value(), c.Allowed) << c.Reference;
    if (resolved) {
      // Every accepted row names the same file, so one expected path serves them all. It is
      // canonicalised too, because the temporary folder may itself lie behind a link.
      EXPECT_EQ(*resolved, std::filesystem::weakly_canonical(folder / "images" / "a.png")) << c.Reference;
    }
  }
  // Removes the link itself, not what it points to, and a failed cleanup does not fail the test.
  std::filesystem::remove_all(root, ignored);
}

}  // namespace
}  // namespace tessarin
