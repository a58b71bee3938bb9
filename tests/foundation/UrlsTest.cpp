/*
 * Feeds tables of addresses to the URL helpers and compares what comes back. ParseURL splits a
 * text into a TURLComponents; CombineURL resolves a relative address against a base, returns the
 * joined text and fills the components of that result. Smaller tests cover the added http prefix,
 * percent escapes and shortcut files. The cases are independent and share no state.
 */
#include "foundation/Urls.h"

#include <gtest/gtest.h>


namespace tessarin {

TEST(UrlsTest, ParseSplitsEveryPart) {
  struct Case {
    const char* text;
    // Of the two closing flags, the first is true where a slash was taken off the front of the
    // path, as "/abs/x" becomes "abs/x"; the second is true in the file: rows.
    TURLComponents parts;
  };
  const Case cases[] = {
      {"ftp://srv/a/b.htm;p?q=1#top", {"ftp", "srv", "a/b.htm", "p", "q=1", "top", true, false}},
      {"c:\\docs\\a.htm", {"c", "", "\\docs\\a.htm", "", "", "", false, false}},
      // "///" is read as "//", so the drive lands in the host.
      {"file:///c:/x.htm", {"file", "c:", "x.htm", "", "", "", true, true}},
      {"FILE://h\\dir\\f.txt", {"file", "h", "dir/f.txt", "", "", "", true, true}},
      {"  HTTP://Example.org  ", {"http", "Example.org", "", "", "", "", false, false}},
      {"page.htm#a?b", {"", "", "page.htm", "", "", "a?b", false, false}},
      {"/abs/x?q;notparams", {"", "", "abs/x", "", "q;notparams", "", true, false}},
      {"unknown:thing", {"", "", "unknown:thing", "", "", "", false, false}},
      {"", {}},
  };
  for (const Case& c : cases) {
    TURLComponents parts;
    // A leftover value shows whether ParseURL resets its output: the rows without a query expect
    // an empty one, and the empty text expects default components.
    parts.Query = "stale";
    ParseURL(c.text, parts);
    EXPECT_EQ(parts, c.parts) << c.text << " gave " << parts.Scheme << "|" << parts.Host << "|" << parts.Path << "|"
                              << parts.Params << "|" << parts.Query << "|" << parts.Fragment;
  }
}

TEST(UrlsTest, CombineResolvesRelativeAgainstBase) {
  const struct {
    const char *base, *relative, *result;
  } cases[] = {
      {"ftp://host/a/b/c.htm", "../d.htm", "ftp://host/a/d.htm"},
      {"ftp://host/a/b/c.htm", "./e.htm", "ftp://host/a/b/e.htm"},
      {"ftp://host/a/b/c.htm", "e.htm", "ftp://host/a/b/e.htm"},
      {"ftp://host/a/b/c.htm;p?old", "?new", "ftp://host/a/b/c.htm;p?new"},
      {"http://host/a/b/c.htm;p?old", "#frag", "http://host/a/b/c.htm;p?old#frag"},
      {"http://host/a/b/c.htm;p?old", ";q", "http://host/a/b/c.htm;q"},
      {"http://host/a/b/c.htm", "/root.htm", "http://host/root.htm"},
      {"http://host/a/b/c.htm", "//other/x.htm", "http://other/x.htm"},
      {"http://host/a/b/c.htm", "../../../../up.htm", "http://host/up.htm"},
      {"http://host/a/b/c.htm", "..", "http://host/a/"},
      {"http://host/a/c.htm", "..", "http://host/"},
      {"http://host/a/b/c.htm", ".", "http://host/a/b/"},
      {"http://host/a/b/c.htm", "x/./y/../z.htm", "http://host/a/b/x/z.htm"},
      {"http://host/a/b/c.htm", "https://else/z", "https://else/z"},
      {"http://host/a/b/c.htm", "d:\\z.htm", "d:\\z.htm"},
      {"", " rel.htm ", "rel.htm"},
      {" http://host/x ", "", "http://host/x"},
  };
  // Dot segments are worked out against the base's folder: "x/./y/../z.htm" on a/b/ drops ".",
  // lets ".." cancel y, and gives a/b/x/z.htm. Surplus ".." steps stop at the root, so four of
  // them from a/b/ still give /up.htm.
  for (const auto& c : cases) {
    TURLComponents parts;
    EXPECT_EQ(CombineURL(c.base, c.relative, parts), c.result) << c.base << " + " << c.relative;
  }
}

TEST(UrlsTest, CombineFillsTheComponentsOfTheResult) {
  TURLComponents parts;
  EXPECT_EQ(CombineURL("ftp://host/a/b/c.htm?q", "../d.htm#f", parts), "ftp://host/a/d.htm#f");
  EXPECT_EQ(parts.Scheme, "ftp");
  EXPECT_EQ(parts.Host, "host");
  EXPECT_EQ(parts.Path, "a/d.htm");
  EXPECT_EQ(parts.Query, "");
  EXPECT_EQ(parts.Fragment, "f");
}

TEST(UrlsTest, HttpPrefixOnlyWhenThereIsNoSchemeOrWww) {
  EXPECT_EQ(AddHttpPrefix("example.com/a"), "http://example.com/a");
  EXPECT_EQ(AddHttpPrefix("WWW.example.com"), "WWW.example.com");
  EXPECT_EQ(AddHttpPrefix("Mailto:x@y.z"), "Mailto:x@y.z");
  EXPECT_EQ(AddHttpPrefix("httpx://a.b"), "http://httpx://a.b");
}

TEST(UrlsTest, PercentEscapesAreDecodedOnlyWhenWhole) {
  EXPECT_EQ(PercentDecoded("/a%20b/%C3%A9t%c3%a9.png"), "/a b/\xC3\xA9t\xC3\xA9.png");
  EXPECT_EQ(PercentDecoded("100%"), "100%");
  EXPECT_EQ(PercentDecoded("%4"), "%4");
  EXPECT_EQ(PercentDecoded("%zz%41"), "%zzA");
  // The length is given because a plain literal would end at the zero byte.
  EXPECT_EQ(PercentDecoded("a%00b"), std::string("a\0b", 3));
}

TEST(UrlsTest, ShortcutFiles) {
  EXPECT_TRUE(IsShortcutFile("/a/b/Name.LnK"));
  EXPECT_FALSE(IsShortcutFile("lnk"));
  // The first URL= line wins, and text without one comes back unchanged.
  EXPECT_EQ(ReadInternetShortcutURL("[InternetShortcut]\r\nIconIndex=0\r\nURL=http://a.b/c\r\nURL=second"),
            "http://a.b/c");
  EXPECT_EQ(ReadInternetShortcutURL("no address here"), "no address here");
}

}  // namespace tessarin
