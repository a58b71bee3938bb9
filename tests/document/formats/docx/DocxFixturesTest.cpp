// The committed DOCX fixtures (tests/data/docx, made by make_docx_fixtures.py): the package
// with most features is compared with a golden dump of what the reader made of it, and the
// hostile packages load or are refused with a message.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "document/formats/docx/DocxTestSupport.h"
#include "document/model/TAutoList.h"
#include "document/model/TDoc.h"
#include "document/model/TField.h"
#include "document/model/TSection.h"
#include "foundation/ScratchFolders.h"
#include "foundation/TStyleList.h"
#include "support/ParBuilder.h"
#include "support/TestPaths.h"

namespace tessarin::test {
namespace {

// Each test gets its own loading environment: SetUp installs the font system and the message
// collector, and TearDown takes them away. Load reads a committed package from disk into a
// document the test owns, and Boxes counts the messages shown meanwhile. Dump turns the loaded
// document into text and passes it through Renumbered, so that the result can be compared byte for
// byte with a file.
class DocxFixturesTest : public TFakeFoldersTest {
protected:
  // The base folders are set up first and taken down last. BeginDocxLoading is given the address
  // of Boxes, so Boxes has to live until EndDocxLoading has run; as a member it does.
  void SetUp() override {
    TFakeFoldersTest::SetUp();
    BeginDocxLoading(FFonts, &Boxes);
  }
  void TearDown() override {
    EndDocxLoading();
    TFakeFoldersTest::TearDown();
  }

  // FailOnWrongFormat is set on the document, not in the options, and must be set before
  // LoadDocument runs. The result is that of LoadDocument; the words of a refusal are found in
  // Boxes.Last.
  bool Load(TDoc& doc, const std::string& name) {
    TDocOpeningOptions options;
    options.FileName = TestDataDir() / "docx" / name;
    options.Format = int32_t(TDocFormat::Docx);
    doc.SetState(LoadState::FailOnWrongFormat, true);
    return LoadDocument(doc, options);
  }

  TFixtureFontSystem FFonts;
  TDocxBoxes Boxes;
};

// Tag objects are numbered in the order the dump meets them, so the dump does not depend on
// what other tests made before.
std::string Renumbered(const std::string& text) {
  // Only the listed kinds carry object numbers, so a format tag such as {sz22} passes through
  // unchanged.
  static const std::regex reference(R"(\{(<#|>#|pic |row |sect |obj )(-?\d+)\})");
  std::map<std::string, int32_t> numbers;
  std::string out;
  auto begin = std::sregex_iterator(text.begin(), text.end(), reference);
  size_t last = 0;
  for (auto it = begin; it != std::sregex_iterator(); ++it) {
    const std::smatch& match = *it;
    out += text.substr(last, size_t(match.position()) - last);
    // The size is taken before the insertion, so the first number met becomes 1. The key is the
    // number without its kind, which keeps the two ends of a field together: "{<#812}a{>#812}{pic
    // 40}" becomes "{<#1}a{>#1}{pic 2}".
    const auto [found, added] = numbers.try_emplace(match[2].str(), int32_t(numbers.size()) + 1);
    out += "{" + match[1].str() + std::to_string(found->second) + "}";
    last = size_t(match.position() + match.length());
  }
  // The text behind the last reference is added here; with no reference at all, last is still 0
  // and the text comes back whole.
  return out + text.substr(last);
}

std::string Dump(TDoc& doc) {
  TParBuilder builder;
  std::ostringstream out;
  // The names are indexed by story number, so a new story needs its name here in the same
  // position.
  const char* stories[] = {"main", "footnotes", "endnotes", "headers and footers"};
  for (int32_t story = Story::Main; story < Story::Count; ++story) {
    out << "== " << stories[story] << "\n";
    for (int32_t i = doc.StoryFirstPar(story); i <= doc.StoryLastPar(story); ++i) {
      const TPar& par = doc.Par(i);
      const TParFormat& f = par.Format();
      const TAutoList* list = doc.ListOfPar(par);
      out << "[style " << f[ParValue::Style] << " align " << f[ParValue::Alignment] << " indent " << f[ParValue::FirstIndent]
          << "/" << f[ParValue::LeftIndent] << "/" << f[ParValue::RightIndent] << " after " << f[ParValue::SpaceAfter]
          << " table " << f[ParValue::Table];
      // ListOfPar gives null for a paragraph outside a list, and its line then has no list part.
      if (list) out << " list level " << f[ParValue::ListLevel] << " kind " << list->Level(f[ParValue::ListLevel]).NumberKind;
      out << "] " << builder.Describe(par) << "\n";
    }
  }
  out << "== styles\n";
  for (int32_t i = 0; i < doc.Styles().Count(); ++i) {
    const TStyle& style = doc.Styles().Style(i);
    out << i << " " << style.Name << " base " << style.BaseIndex << " next " << style.NextIndex << "\n";
  }
  out << "== fields\n";
  for (int32_t i = 0; i < doc.FieldCount(); ++i) {
    const TField& field = doc.Field(i);
    // The casts print class and type as numbers; a byte-wide value would go to the stream as a
    // character.
    out << "class " << int32_t(field.Class) << " type " << int32_t(field.Type) << " " << WideToUtf8(field.Instruction) << "\n";
  }
  out << "== sections\n";
  for (int32_t i = 0; i < doc.SectionCount(); ++i) {
    const TSection& section = doc.Section(i);
    const TPageParams& page = section.PageParams;
    out << "page " << page.PageWidth << "x" << page.PageHeight << " orientation " << page.Orientation << " margins "
        << page.LeftMargin << "/" << page.TopMargin << "/" << page.RightMargin << "/" << page.BottomMargin << " columns "
        << section.Format.ColumnCount << " break " << int32_t(section.Format.SectionBreakKind) << " header "
        << (section.HeaderFooter[HeaderFooterSlot::OddHeader] ? 1 : 0) << " footer "
        << (section.HeaderFooter[HeaderFooterSlot::OddFooter] ? 1 : 0) << "\n";
  }
  // Numbering runs over the finished text rather than story by story, so an object keeps one
  // number throughout the dump.
  return Renumbered(out.str());
}

TEST_F(DocxFixturesTest, TheKitchenSinkReadsAsTheGoldenDumpSays) {
  TDoc doc(true);
  ASSERT_TRUE(Load(doc, "kitchen-sink.docx")) << Boxes.Last;
  const std::string dump = Dump(doc);
  const std::filesystem::path golden = TestDataDir() / "docx" / "kitchen-sink.dump.txt";
  // Any value of the variable, even an empty one, rewrites the golden file. The test then counts
  // as skipped, since comparing the dump with itself would prove nothing.
  if (std::getenv("TESSARIN_UPDATE_GOLDEN")) {
    std::ofstream(golden, std::ios::binary) << dump;
    GTEST_SKIP() << "wrote " << golden;
  }
  // Both the writing and the reading are binary, so line ends are compared as they are on every
  // platform.
  std::ifstream in(golden, std::ios::binary);
  ASSERT_TRUE(in) << "missing " << golden << "; run with TESSARIN_UPDATE_GOLDEN=1 to make it";
  std::stringstream expected;
  expected << in.rdbuf();
  EXPECT_EQ(dump, expected.str());
}

TEST_F(DocxFixturesTest, HostilePackagesLoadOrAreRefusedWithAMessage) {
  const struct {
    const char* Name;
    bool Loads;
    const char* Text;  // in the main story, or in the message of a refusal
  } cases[] = {
      {"hostile-names.docx", true, "Still readable."},
      {"missing-overrides.docx", true, "Still readable."},
      {"huge-span.docx", true, "x"},
      {"external-picture.docx", true, "linked"},
      {"deep-nesting.docx", true, ""},
      {"encrypted-entry.docx", false, "main document"},
      {"zip-bomb.docx", false, "word/document.xml"},
  };
  for (const auto& c : cases) {
    TDoc doc(true);
    // Boxes collects over the whole loop, so each case is measured against the count before it.
    const int32_t boxes = Boxes.Count;
    const bool loaded = Load(doc, c.Name);
    ASSERT_EQ(loaded, c.Loads) << c.Name << ": " << Boxes.Last;
    if (loaded) {
      EXPECT_EQ(Boxes.Count, boxes) << c.Name;
      std::string text;
      for (int32_t i = doc.StoryFirstPar(Story::Main); i <= doc.StoryLastPar(Story::Main); ++i)
        text.append(reinterpret_cast<const char*>(doc.Par(i).Plain().Data()), size_t(doc.Par(i).Length()));
      // For deep-nesting.docx the text is empty and find gives 0, so that case checks only that
      // the package loads without a message.
      EXPECT_NE(text.find(c.Text), std::string::npos) << c.Name << ": " << text;
    } else {
      EXPECT_EQ(Boxes.Count, boxes + 1) << c.Name;
      EXPECT_NE(Boxes.Last.find(c.Text), std::string::npos) << c.Name << ": " << Boxes.Last;
    }
  }
}

TEST_F(DocxFixturesTest, AnExternalPictureStaysALinkAndNothingIsReadFromTheNamedPath) {
  TDoc doc(true);
  ASSERT_TRUE(Load(doc, "external-picture.docx"));
  ASSERT_EQ(doc.FieldCount(), 1);
  EXPECT_EQ(doc.Field(0).Type, 67);
  EXPECT_EQ(WideToUtf8(doc.Field(0).Instruction), "INCLUDEPICTURE \"file:///etc/passwd\"");
  // An empty registry shows that no picture object was made from the link; the path lives on only
  // as text in the field's instruction.
  EXPECT_EQ(doc.ObjectRegistry().Count(), 0);
}

}  // namespace
}  // namespace tessarin::test
