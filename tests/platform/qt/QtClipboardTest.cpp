/*
 * Puts three formats on a TQtClipboard in a single SetData call, one of them without bytes, and
 * reads them back by name: set data must return byte for byte, and a name that was not set must
 * give nothing.
 */
#include "platform/qt/QtClipboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessarin {
namespace {

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(QtClipboardTest, FormatsGoInAndComeOutUnderTheProgramsNames) {
  TQtClipboard clipboard;
  clipboard.SetData({{ClipboardMime::Rtf, Bytes("{\\rtf1 x}")},
                     {ClipboardMime::PlainText, Bytes("caf\xc3\xa9")},
                     {ClipboardMime::NonWholeWords, {}}});
  EXPECT_TRUE(clipboard.HasFormat(ClipboardMime::Rtf));
  EXPECT_TRUE(clipboard.HasFormat(ClipboardMime::PlainText));
  // An entry without bytes still counts as present, so HasFormat, not an empty Data result, tells
  // whether a format is there.
  EXPECT_TRUE(clipboard.HasFormat(ClipboardMime::NonWholeWords));
  EXPECT_FALSE(clipboard.HasFormat(ClipboardMime::Html));
  EXPECT_EQ(clipboard.Data(ClipboardMime::Rtf), Bytes("{\\rtf1 x}"));
  EXPECT_EQ(clipboard.Data(ClipboardMime::PlainText), Bytes("caf\xc3\xa9"));
  EXPECT_TRUE(clipboard.Data(ClipboardMime::Html).empty());
  const std::vector<std::string> formats = clipboard.Formats();
  EXPECT_NE(std::find(formats.begin(), formats.end(), ClipboardMime::PlainText), formats.end());
}

}  // namespace
}  // namespace tessarin
