// The document-wide values of DOC files made by the test builder: the document properties
// block, the association strings and the summary information in its code pages.
#include <gtest/gtest.h>

#include <string>

#include "document/formats/doc/DocTestSupport.h"
#include "document/model/TDoc.h"
#include "document/model/TSection.h"
#include "foundation/ScratchFolders.h"

namespace tessarin::test {
namespace {

class DocDocumentInfoTest : public TFakeFoldersTest {
protected:
  void SetUp() override {
    TFakeFoldersTest::SetUp();
    BeginDocLoading(FFonts, &Boxes);
  }
  void TearDown() override {
    EndDocLoading();
    TFakeFoldersTest::TearDown();
  }

  TFixtureFontSystem FFonts;
  TDocBoxes Boxes;
};

std::string Dop(const std::vector<std::pair<size_t, std::string>>& values, size_t size = 500) {
  std::string dop(500, '\0');
  for (const auto& [at, bytes] : values) dop.replace(at, bytes.size(), bytes);
  dop.resize(size);
  return dop;
}

// The association strings in their extended form: 18 strings, those given at their index.
std::string Associations(const std::vector<std::pair<size_t, std::u16string>>& strings) {
  std::string out = Le(0xFFFF, 2) + Le(18, 2) + Le(0, 2);
  for (size_t k = 0; k < 18; ++k) {
    std::u16string text;
    for (const auto& [index, value] : strings)
      if (index == k) text = value;
    out += Le(uint32_t(text.size()), 2);
    for (char16_t c : text) out += Le(c, 2);
  }
  return out;
}

// A summary information property set: the code page (VT_I2) and 8-bit strings (VT_LPSTR).
std::string Summary(uint16_t codePage, const std::vector<std::pair<uint32_t, std::string>>& strings) {
  std::vector<std::string> values;
  std::vector<uint32_t> ids;
  ids.push_back(1);
  values.push_back(Le(2, 4) + Le(codePage, 2) + Le(0, 2));
  for (const auto& [id, text] : strings) {
    ids.push_back(id);
    std::string value = Le(30, 4) + Le(uint32_t(text.size() + 1), 4) + text + '\0';
    while (value.size() % 4) value += '\0';
    values.push_back(value);
  }
  std::string section;
  size_t offset = 8 + 8 * ids.size();
  std::string table;
  std::string body;
  for (size_t k = 0; k < ids.size(); ++k) {
    table += Le(ids[k], 4) + Le(uint32_t(offset + body.size()), 4);
    body += values[k];
  }
  section = Le(uint32_t(offset + body.size()), 4) + Le(uint32_t(ids.size()), 4) + table + body;
  static const unsigned char formatId[16] = {0xE0, 0x85, 0x9F, 0xF2, 0xF9, 0x4F, 0x68, 0x10,
                                             0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9};
  std::string header = Le(0xFFFE, 2) + Le(0, 2) + Le(0x20002, 4) + std::string(16, '\0') + Le(1, 4);
  header += std::string(reinterpret_cast<const char*>(formatId), 16) + Le(48, 4);
  return header + section;
}

TEST_F(DocDocumentInfoTest, PropertiesBlockGivesDocumentAndFirstSectionValues) {
  TDocPlan plan;
  plan.Pars = {{{{u"Text", ""}}}};
  // The first section's own properties (landscape) must not undo the block's values.
  plan.SectionLists = {Sprm(0x301D, std::string(1, '\2'))};
  plan.TableBlocks = {{0x192, Dop({{0, Le(0x01 | 2 << 5, 1)},                // facing pages, beneath text
                                   {2, Le(1 | 5 << 2, 2)},                   // restart each section, from 5
                                   {5, Le(1 << 4, 1)},                       // automatic, not capitals
                                   {6, Le(1 << 5, 1)},                       // mirror margins
                                   {10, Le(360, 2)},                         // default tab
                                   {14, Le(180, 2)},                         // hyphenation zone
                                   {16, Le(3, 2)},                           // consecutive limit
                                   {18, Le(0x0407, 2)},                      // German
                                   {20, Le(4 | 10 << 6 | 15 << 11 | 6 << 16 | 120 << 20, 4)},  // 2020-06-15 10:04
                                   {0x34, Le(0xFFFC, 2)},                    // endnotes from the largest start
                                   {0x36, Le(3, 2)},                         // endnotes at the end
                                   {0x52, Le(5 << 3 | 1 << 12, 2)},          // zoom 5 %, full page
                                   {0x1EC, Le(2, 2)},                        // lower roman footnotes
                                   {0x1EE, Le(4, 2)}})}};
  TDoc doc(true);
  ASSERT_TRUE(LoadDocBytes(doc, BuildDoc(plan))) << Boxes.Last;
  const TSection& first = doc.Section(0);
  EXPECT_EQ(first.PageParams.Orientation, 1);
  EXPECT_EQ(first.PageParams.DifferentOddEven, 1);
  EXPECT_EQ(first.PageParams.MirrorMargins, 1);
  EXPECT_EQ(first.Footnotes, (TNoteOptions{NotePosition::BeneathText, NoteNumberFormat::LowerRoman, 5, NoteRestart::EachSection}));
  EXPECT_EQ(first.Endnotes, (TNoteOptions{NotePosition::EndOfDocument, NoteNumberFormat::LowerLetters, 16383, 0}));
  EXPECT_EQ(doc.Hyphenation(), (THyphenationSettings{1, 0, 180, 3}));
  EXPECT_EQ(doc.DefaultTabWidth(), 360);
  EXPECT_EQ(doc.DefaultLanguage(), 0x0407);
  EXPECT_NEAR(doc.Props().Created, 43997.0 + (10 * 60 + 4) / 1440.0, 1e-6);
  // A zoom outside 10 to 500 % opens at 100 %; full page is the whole-page mode.
  EXPECT_EQ(doc.View().Zoom(), 100);
  EXPECT_EQ(doc.View().ZoomMode(), ZoomModes::WholePage);

  // A block shorter than its full size reads as zeros beyond its end: the zoom is cut off.
  TDocPlan shortPlan;
  shortPlan.Pars = {{{{u"Text", ""}}}};
  shortPlan.TableBlocks = {{0x192, Dop({{0, Le(1, 1)}, {0x52, Le(150 << 3 | 2 << 12, 2)}}, 12)}};
  TDoc shortDoc(true);
  ASSERT_TRUE(LoadDocBytes(shortDoc, BuildDoc(shortPlan))) << Boxes.Last;
  EXPECT_EQ(shortDoc.Section(0).PageParams.DifferentOddEven, 1);
  EXPECT_EQ(shortDoc.Section(0).Footnotes.StartNumber, 1);
  EXPECT_EQ(shortDoc.View().Zoom(), 100);
  EXPECT_EQ(shortDoc.View().ZoomMode(), ZoomModes::Percent);
}

TEST_F(DocDocumentInfoTest, SummaryInformationReplacesAssociationsOnlyInTheCodePagesItTrusts) {
  const std::string associations = Associations({{2, u"Assoc title"}, {6, u"Assoc author"}, {3, u"Assoc subject"}});
  const struct {
    const char* Name;
    std::string Summary;
    std::u16string Title;
    std::u16string Author;
    std::u16string Subject;
  } cases[] = {
      {"no summary", "", u"Assoc title", u"Assoc author", u"Assoc subject"},
      {"code page 1252", Summary(1252, {{2, "Caf\xE9"}, {4, "Ren\xE9""e"}}), u"Caf\u00E9", u"Ren\u00E9e", u"Assoc subject"},
      {"code page 1251", Summary(1251, {{2, "\xCF\xF0\xE8"}}), u"\u041F\u0440\u0438", u"Assoc author", u"Assoc subject"},
      {"UTF-8", Summary(65001, {{2, "\xE5\xA0\xB1\xE5\x91\x8A"}, {3, ""}}), u"\u5831\u544A", u"Assoc author", u""},
      // Shift-JIS text is not read: the association strings stay.
      {"code page 932", Summary(932, {{2, "\x95\xF1\x8D\x90"}}), u"Assoc title", u"Assoc author", u"Assoc subject"},
      {"cut short", Summary(1252, {{2, "Caf\xE9"}}).substr(0, 60), u"Assoc title", u"Assoc author", u"Assoc subject"},
  };
  for (const auto& c : cases) {
    TDocPlan plan;
    plan.Pars = {{{{u"Text", ""}}}};
    plan.TableBlocks = {{0x19A, associations}};
    if (!c.Summary.empty()) plan.Streams = {{u"\x05SummaryInformation", c.Summary}};
    TDoc doc(true);
    ASSERT_TRUE(LoadDocBytes(doc, BuildDoc(plan))) << c.Name << ": " << Boxes.Last;
    EXPECT_EQ(doc.Props().Title, c.Title) << c.Name;
    EXPECT_EQ(doc.Props().Author, c.Author) << c.Name;
    EXPECT_EQ(doc.Props().Subject, c.Subject) << c.Name;
  }
}

TEST_F(DocDocumentInfoTest, APropertiesOnlyReadTakesTheDocumentWideBlocksAndNoText) {
  TDocPlan plan;
  plan.Pars = {{{{u"Body text", ""}}}};
  plan.TableBlocks = {{0x19A, Associations({{2, u"Assoc title"}, {6, u"Assoc author"}})},
                      {0x192, Dop({{20, Le(4 | 10 << 6 | 15 << 11 | 6 << 16 | 120 << 20, 4)}})}};  // 2020-06-15 10:04
  plan.Streams = {{u"\x05SummaryInformation", Summary(65001, {{2, "Summary title"}})}};
  // The paragraph bin table points past the table stream: an ordinary read fails on it.
  plan.FibPatches = {{0x102, 0x7FFFFF00}};
  const std::string bytes = BuildDoc(plan);
  {
    TDoc doc(true);
    EXPECT_FALSE(LoadDocBytes(doc, bytes));
  }
  TDoc doc(true);
  doc.SetState(LoadState::PropertiesOnly, true);
  const int32_t boxes = Boxes.Count;
  ASSERT_TRUE(LoadDocBytes(doc, bytes)) << Boxes.Last;
  EXPECT_EQ(Boxes.Count, boxes);
  EXPECT_EQ(doc.Props().Title, u"Summary title");
  EXPECT_EQ(doc.Props().Author, u"Assoc author");
  EXPECT_NEAR(doc.Props().Created, 43997.0 + (10 * 60 + 4) / 1440.0, 1e-6);
  EXPECT_EQ(MainText(doc).find("Body"), std::string::npos);
}

}  // namespace
}  // namespace tessarin::test
