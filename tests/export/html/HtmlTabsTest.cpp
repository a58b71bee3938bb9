// Tabs on a page take the width they were laid out with, in blanks of their font; this needs
// the line layout, here on the deterministic fake measurer (a 12-point character and a blank
// are 8 pixels wide, the default tab stops every half inch, 48 pixels).
#include <gtest/gtest.h>

#include <string>

#include "document/io/IDocWriteOutput.h"
#include "document/layout/PaginationFixture.h"
#include "export/html/HtmlWriter.h"
#include "foundation/TTabManager.h"

namespace tessarin::test {
namespace {

class TTabPageOutput final : public IDocWriteOutput {
public:
  void WriteBytes(const uint8_t* data, int32_t count) override {
    Bytes.append(reinterpret_cast<const char*>(data), size_t(count));
  }
  void FlushWriteBuffer() override {}
  void UpdateSaveProgress(int32_t) override {}
  std::string Bytes;
};

class HtmlTabsTest : public TPaginationTest {
protected:
  std::string Body(TDoc& doc) {
    SetPages(doc, 40);
    for (int32_t i = 0; i < doc.SectionCount(); ++i) {
      doc.Section(i).PageParams.TextWidth = 5 * 1440;
      doc.Section(i).PageParams.PageWidth = 1800 * 2 + 5 * 1440;
    }
    TTabPageOutput output;
    WriteHtmlPage(doc, output, "/nonexistent/page.htm", THtmlPageSettings{});
    const size_t start = output.Bytes.find("<body>\r\n") + 8;
    return output.Bytes.substr(start, output.Bytes.rfind("</body>") - start);
  }
  static std::string Blanks(int32_t n) {
    std::string text;
    for (int32_t i = 0; i < n; ++i) text += "&nbsp;";
    return text;
  }
};

TEST_F(HtmlTabsTest, ATabIsAsManyBlanksAsItsLaidOutWidthHolds) {
  const struct {
    const char* notation;
    std::string body;
  } cases[] = {
      // Two characters end at 16 pixels: the tab reaches the stop at 48, 32 pixels, 4 blanks.
      {"ab{tab}c\n", "<p>ab" + Blanks(4) + "c</p>\r\n"},
      // From 48 the next stop is 96.
      {"abcdef{tab}c\n", "<p>abcdef" + Blanks(6) + "c</p>\r\n"},
      {"{tab}x\n", "<p>" + Blanks(6) + "x</p>\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(Body(Build(c.notation)), c.body) << c.notation;
}

TEST_F(HtmlTabsTest, ALeaderFillsTheTabWithItsCharacter) {
  // A left stop at two inches (192 pixels) after two characters: 176 pixels, 22 characters.
  const struct {
    TTabLeader leader;
    std::string fill;
  } cases[] = {
      {TTabLeader::None, "&nbsp;"}, {TTabLeader::Dots, "."}, {TTabLeader::Hyphens, "-"}, {TTabLeader::Underline, "_"}};
  for (const auto& c : cases) {
    TDoc& doc = Build("ab{tab}7\n");
    SetTabs(doc.Par(0), {PackTabStop(2880, int32_t(TTabKind::Left), int32_t(c.leader))});
    std::string fill;
    for (int32_t i = 0; i < 22; ++i) fill += c.fill;
    EXPECT_EQ(Body(doc), "<p>ab" + fill + "7</p>\r\n") << "leader " << int32_t(c.leader);
  }
}

}  // namespace
}  // namespace tessarin::test
