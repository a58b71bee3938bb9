#include "tools/clipboard/ClipFormats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/Urls.h"

namespace tessarin {
namespace {

// A clipboard that keeps the owner's order of formats, which decides between a picture and a
// file list.
class TOrderedClipboard final : public IClipboard {
public:
  explicit TOrderedClipboard(std::vector<std::string> formats) : FFormats(std::move(formats)) {}
  std::vector<std::string> Formats() override { return FFormats; }
  bool HasFormat(const std::string& mime) override {
    return std::find(FFormats.begin(), FFormats.end(), mime) != FFormats.end();
  }
  std::vector<uint8_t> Data(const std::string& mime) override {
    return HasFormat(mime) ? std::vector<uint8_t>{'x'} : std::vector<uint8_t>{};
  }
  void SetData(const std::vector<TClipboardItem>&) override {}

private:
  std::vector<std::string> FFormats;
};

TEST(ClipFormatsTest, TheContentKindDecidesTheFormAPlainPasteReads) {
  using namespace ClipboardMime;
  const struct {
    std::vector<std::string> Formats;
    int32_t Kind;
    std::string ReadsHtml;  // the paste format when HTML can be read
    std::string NoHtml;     // ... and when it cannot
  } cases[] = {
      {{}, ClipContent::Nothing, "", ""},
      {{NonWholeWords}, ClipContent::Nothing, "", ""},
      {{PlainText}, ClipContent::Text, PlainText, PlainText},
      {{"text/plain"}, ClipContent::Text, PlainText, PlainText},
      {{Html, PlainText}, ClipContent::Text, Html, PlainText},
      {{Html}, ClipContent::Text, Html, Html},
      // Text never hides a picture, whichever comes first.
      {{PlainText, Png}, ClipContent::Picture, Png, Png},
      {{Png, PlainText, Html}, ClipContent::Picture, Png, Png},
      {{Jpeg, Png}, ClipContent::Picture, Png, Png},
      {{Jpeg}, ClipContent::Picture, Jpeg, Jpeg},
      // RTF decides before anything else.
      {{Png, Rtf}, ClipContent::Rtf, Rtf, Rtf},
      {{PlainText, Html, Rtf}, ClipContent::Rtf, Rtf, Rtf},
      // A picture and a file list: the first one listed.
      {{FileList, Png}, ClipContent::FileList, FileList, FileList},
      {{Png, FileList}, ClipContent::Picture, Png, Png},
      {{PlainText, FileList}, ClipContent::FileList, FileList, FileList},
  };
  for (const auto& c : cases) {
    TOrderedClipboard clipboard(c.Formats);
    std::string name;
    for (const std::string& f : c.Formats) name += f + " ";
    EXPECT_EQ(GetContentKind(clipboard), c.Kind) << name;
    EXPECT_EQ(GetPasteFormat(clipboard, true), c.ReadsHtml) << name;
    EXPECT_EQ(GetPasteFormat(clipboard, false), c.NoHtml) << name;
  }
}

TEST(ClipFormatsTest, TheHtmlHeaderGivesExactByteOffsetsOfPageAndFragment) {
  const std::string page =
      "<html>\r\n<body>\r\n<!--StartFragment-->\r\n<p>Hello <b>brave</b></p>\r\n<!--EndFragment-->\r\n</body>\r\n"
      "</html>";
  const std::string block = MakeHtmlFragmentBlock(page);
  const std::string expectedHeader =
      "Version:0.9\r\nStartHTML:0000000105\r\nEndHTML:" + FormatClipOffset(105 + int64_t(page.size())) +
      "\r\nStartFragment:0000000143\r\nEndFragment:0000000168\r\n";
  ASSERT_EQ(expectedHeader.size(), 105u);
  EXPECT_EQ(block.substr(0, 105), expectedHeader);
  EXPECT_EQ(block.size(), 105 + page.size()) << "no terminating zero";
  EXPECT_EQ(block.substr(105), page);

  // Read back as a reader does: the fragment is the content between the marker lines, without
  // the line break in front of the end marker.
  const auto offset = [&](const std::string& key) {
    const size_t at = block.find(key + ":");
    return std::stoul(block.substr(at + key.size() + 1, 10));
  };
  EXPECT_EQ(block.substr(offset("StartHTML"), offset("EndHTML") - offset("StartHTML")), page);
  EXPECT_EQ(block.substr(offset("StartFragment"), offset("EndFragment") - offset("StartFragment")),
            "<p>Hello <b>brave</b></p>");

  EXPECT_EQ(MakeHtmlFragmentBlock(""), "");
  // Without the marks the whole page is the fragment.
  const std::string bare = MakeHtmlFragmentBlock("<p>x</p>");
  EXPECT_NE(bare.find("StartFragment:0000000105\r\nEndFragment:0000000113\r\n"), std::string::npos) << bare;
}

TEST(ClipFormatsTest, TheSourceUrlKeepsInnerSpacesAndStopsAtTheFirstOtherCharacter) {
  const struct {
    const char* Block;
    const char* Url;
  } cases[] = {
      {"Version:0.9\r\nSourceURL:  http://example.org/a b.html  \r\n<html>", "http://example.org/a b.html"},
      {"SourceURL:http://example.org/x|y", "http://example.org/x"},
      {"SourceURL:http://example.org/\xe9t\xe9\r\n", "http://example.org/\xe9t\xe9"},
      {"SourceURL:http://example.org/\x93quoted", "http://example.org/"},
      {"Version:0.9\r\nStartHTML:0000000105\r\n", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadSourceUrl(c.Block), c.Url) << c.Block;
}

}  // namespace
}  // namespace tessarin
