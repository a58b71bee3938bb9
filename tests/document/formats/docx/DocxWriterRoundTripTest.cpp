// Documents written as DOCX and read back through the load routine give the same model: the
// committed DOCX fixtures and documents built from RTF.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "document/formats/docx/DocxWriterTestSupport.h"
#include "document/formats/zip/TZipWriter.h"
#include "document/io/PostLoadFixups.h"
#include "document/io/rtf/RtfReader.h"
#include "document/model/ContentTags.h"
#include "document/model/PictureFixtures.h"
#include "document/model/TField.h"
#include "document/model/TSection.h"
#include "document/model/TTableRow.h"
#include "foundation/ScratchFolders.h"
#include "support/ModelCompare.h"
#include "support/TestPaths.h"

namespace tessarin::test {
namespace {

std::string ReadPackageFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Differences the format is known to make, each told by what it blanks out of both lines.
struct TDocumentedLoss {
  const char* Pattern;
  const char* Reason;
};
const TDocumentedLoss DocumentedLosses[] = {
    {R"(\{cstyle-?[0-9]+\})", "character styles are not written: runs keep their formats, not the style's name"},
    {R"(last author "[^"]*")", "the last author is written only when it differs from the author"},
    {R"(modified [-0-9.e+]+)", "the revision time is written only when it differs from the creation time"},
    // A toggle that a style and its base both switch on is left out of the style: in the file
    // format a toggle in a style switches the base's value over, so writing it would turn it off.
    {R"(^(style [0-9]+ character:.*) (b|i|s|ds|scaps|caps|shadow|outline|emboss|engrave)=1)", "$1"},
};

// A row-end paragraph is made anew by the reader: its format and the format tags in front of
// its row end are the reader's.
std::string WithoutRowEndFormats(const std::string& line) {
  if (line.find("{row ") == std::string::npos) return line;
  static const std::regex formats(R"(\{(?!row |<#|>#|pic |sect |obj )[a-z]+-?[0-9A-Fa-fx]*\})");
  return std::regex_replace(line, formats, "");
}

struct TComparison {
  std::set<std::string> RowEndPars;  // "main 12": paragraphs holding a row end
  bool NegativeIndent = false;       // the reader takes a table's indent as 0 at least
  bool UnendedRow = false;           // a cell end with no row end after it in its story
  bool Metafiles = false;
};

// Font entries by their face: the format names a face, not one of its character-set entries,
// so the reader picks the entry the text needs.
std::string WithFaceNames(const std::string& line) {
  static const std::regex font(R"((\{f|\bf=)([0-9]+))");
  std::string out;
  auto last = line.cbegin();
  for (auto it = std::sregex_iterator(line.begin(), line.end(), font); it != std::sregex_iterator(); ++it) {
    const std::smatch& match = *it;
    out.append(last, match[0].first);
    const int32_t index = std::stoi(match[2].str());
    out += match[1].str();
    out += FontManagerExists() && index < FontManager().FontCount() ? FontManager().Font(index).GetFaceName(FontManager())
                                                                      : match[2].str();
    last = match[0].second;
  }
  out.append(last, line.cend());
  return out;
}

bool AcceptedDifference(const TComparison& comparison, const std::string& expected, const std::string& actual) {
  std::string a = WithFaceNames(WithoutRowEndFormats(expected));
  std::string b = WithFaceNames(WithoutRowEndFormats(actual));
  // The reader takes the document defaults' language for the runs, not for the document.
  if (a.starts_with("document: language ") && b.starts_with("document: language ")) {
    a = a.substr(a.find(" default tab "));
    b = b.substr(b.find(" default tab "));
  }
  // A metafile is stored as its PNG rendering.
  if (a.starts_with("object ") && comparison.Metafiles) return true;
  const size_t format = a.find(" format: ");
  if (format != std::string::npos && comparison.RowEndPars.count(a.substr(0, format))) return true;
  for (int32_t pass = 0; pass < 12; ++pass)
    for (const TDocumentedLoss& loss : DocumentedLosses) {
      const std::regex pattern(loss.Pattern);
      const std::string replacement = std::string(loss.Pattern).starts_with("^") ? "$1" : "";
      a = std::regex_replace(a, pattern, replacement);
      b = std::regex_replace(b, pattern, replacement);
    }
  if (comparison.NegativeIndent) {
    static const std::regex geometry(R"((left|edge) -?[0-9]+)");
    a = std::regex_replace(a, geometry, "$1");
    b = std::regex_replace(b, geometry, "$1");
  }
  if (comparison.UnendedRow) {
    static const std::regex cell(R"(\{cell\}|\{par\}|intbl=[01])");
    a = std::regex_replace(a, cell, "");
    b = std::regex_replace(b, cell, "");
  }
  return a == b;
}

bool HasEmptyFirstSectionArea(const TDoc& doc) {
  if (doc.SectionCount() == 0) return false;
  for (const TField* area : doc.Section(0).HeaderFooter)
    if (area && IsSingleEmptyParagraph(doc, area->Range)) return true;
  return false;
}

TComparison ComparisonOf(TDoc& doc, const std::vector<std::string>& lines) {
  TComparison comparison;
  for (const std::string& line : lines) {
    const size_t text = line.find(" text: ");
    if (text != std::string::npos && line.find("{row ") != std::string::npos)
      comparison.RowEndPars.insert(line.substr(0, text));
  }
  for (int32_t i = 0; i < doc.TableRowCount(); ++i)
    if (doc.TableRow(i).Format.LeftEdge < 0) comparison.NegativeIndent = true;
  for (const std::string& line : lines)
    if (line.starts_with("object ") && line.find(" metafile 1") != std::string::npos) comparison.Metafiles = true;
  for (int32_t story = Story::Main; story < Story::Count; ++story) {
    bool open = false;
    for (int32_t p = doc.StoryFirstPar(story); p <= doc.StoryLastPar(story); ++p) {
      const TPar& par = doc.Par(p);
      const uint8_t last = par.Length() > 0 ? par.Plain().Data()[par.Length() - 1] : 0;
      if (last == PlainCode::CellEnd) open = true;
      if (last == PlainCode::RowEnd) open = false;
      if (open && (last == PlainCode::ParEnd || p == doc.StoryLastPar(story))) comparison.UnendedRow = true;
    }
  }
  return comparison;
}

class DocxWriterRoundTripTest : public TPictureTest {
protected:
  void SetUp() override {
    TPictureTest::SetUp();
    BeginDocxLoading(FFonts, &Boxes);
    RegisterRtfReader();
    InstallPostLoadFixups();
  }
  void TearDown() override {
    UninstallPostLoadFixups();
    SetDocReader(TDocFormat::Rtf, nullptr);
    EndDocxLoading();
    TPictureTest::TearDown();
  }

  std::unique_ptr<TDoc> LoadFile(const std::filesystem::path& path, TDocFormat format) {
    const std::string data = ReadPackageFile(path);
    auto doc = std::make_unique<TDoc>(true);
    TDocOpeningOptions options;
    options.Source = DocSource::Memory;
    options.Format = int32_t(format);
    options.Data = reinterpret_cast<const uint8_t*>(data.data());
    options.DataSize = int32_t(data.size());
    if (!LoadDocument(*doc, options)) return nullptr;
    return doc;
  }

  static int32_t NoteMarkCount(TDoc& doc) {
    int32_t count = 0;
    for (int32_t f = 0; f < doc.FieldCount(); ++f) count += doc.Field(f).Class == FieldClass::NoteMark;
    return count;
  }
  // The note marks' fields go, their text stays.
  static void StripNoteMarks(TDoc& doc) {
    std::set<int32_t> marks;
    for (int32_t f = 0; f < doc.FieldCount(); ++f)
      if (doc.Field(f).Class == FieldClass::NoteMark) marks.insert(doc.Field(f).TagRef());
    for (int32_t p = 0; p < doc.ParCount(); ++p) {
      TMemory& content = doc.Par(p).Content();
      for (int32_t i = 0; i + TagSize <= content.Count();) {
        const uint8_t* data = content.Data();
        if (data[i] != 0) {
          i = TextRunEnd(data, i, content.Count());
        } else if ((TagKind(data + i) == TagKinds::FieldStart || TagKind(data + i) == TagKinds::FieldEnd) &&
                   marks.count(TagValue(data + i))) {
          content.Delete(i, TagSize);
        } else {
          i += TagSize;
        }
      }
    }
    for (int32_t f = doc.FieldCount() - 1; f >= 0; --f)
      if (doc.Field(f).Class == FieldClass::NoteMark) doc.TakeField(doc.Field(f));
  }

  // Empty when writing and reading back gives the model again.
  std::string RoundTrip(TDoc& doc) {
    const std::string package = WriteDocxToMemory(doc);
    if (package.empty()) {
      // The save routine swallows what went wrong; the package writer says it.
      try {
        TStringZipSink sink;
        TDocxWriteSettings settings;
        const int32_t last = doc.StoryLastPar(Story::Main);
        MakeDocRange(0, 0, last, doc.Par(last).Length(), settings.Range);
        WriteDocxPackage(doc, settings, sink);
      } catch (const std::exception& error) {
        return std::string("the write failed: ") + error.what();
      }
      return "the write failed";
    }
    auto again = std::make_unique<TDoc>(true);
    if (!LoadDocxInto(*again, package)) return "the package did not load: " + Boxes.Last;
    if (NoteMarkCount(*again) > NoteMarkCount(doc)) {
      // Documented gain: the writer puts every note's mark into the reference style, which the
      // reader takes as the note's own copy of its mark; a file without such copies gets them.
      StripNoteMarks(doc);
      StripNoteMarks(*again);
    }
    std::vector<std::string> before = DescribeModel(doc);
    std::vector<std::string> after = DescribeModel(*again);
    if (before.size() != after.size() && HasEmptyFirstSectionArea(doc)) {
      // Documented loss: an empty header or footer of the first section is not written, so the
      // header story and the areas are compared no further.
      const auto areaLine = [](const std::string& line) {
        return line.starts_with("headers") || line.starts_with("fields: ") ||
               (line.starts_with("field ") && line.find(" class 5 ") != std::string::npos) ||
               (line.starts_with("section ") && line.find(" areas ") != std::string::npos);
      };
      static const std::regex fieldNumber(R"(^field [0-9]+ )");
      for (std::vector<std::string>* lines : {&before, &after}) {
        std::erase_if(*lines, areaLine);
        for (std::string& line : *lines) line = std::regex_replace(line, fieldNumber, "field ");
      }
    }
    if (before.size() != after.size() && again->ListCount() < doc.ListCount()) {
      // Documented loss: only the lists that the text or the styles use are written; the
      // lists are compared no further, and paragraphs without their list numbers.
      static const std::regex listNumber(R"( list=(list )?[0-9]+)");
      for (std::vector<std::string>* lines : {&before, &after}) {
        std::erase_if(*lines, [](const std::string& line) { return line.starts_with("list"); });
        for (std::string& line : *lines) line = std::regex_replace(line, listNumber, " list=");
      }
    }
    if (before.size() != after.size()) return FirstModelDifference(doc, *again);
    const TComparison comparison = ComparisonOf(doc, before);
    std::string problems;
    for (size_t i = 0; i < before.size(); ++i)
      if (before[i] != after[i] && !AcceptedDifference(comparison, before[i], after[i]))
        problems += "  expected: " + before[i] + "\n  actual:   " + after[i] + "\n";
    return problems;
  }

  TFixtureFontSystem FFonts;
  TDocxBoxes Boxes;
};

TEST_F(DocxWriterRoundTripTest, EveryDocxFixtureThatLoadsReadsBackAsItWas) {
  int32_t checked = 0;
  for (const auto& entry : std::filesystem::directory_iterator(TestDataDir() / "docx")) {
    if (entry.path().extension() != ".docx") continue;
    std::unique_ptr<TDoc> doc = LoadFile(entry.path(), TDocFormat::Docx);
    if (!doc) continue;
    EXPECT_EQ(RoundTrip(*doc), "") << entry.path().filename();
    ++checked;
  }
  EXPECT_GE(checked, 5);
}

TEST_F(DocxWriterRoundTripTest, RtfFixturesReadBackAsTheyWere) {
  for (const auto& entry : std::filesystem::directory_iterator(TestDataDir() / "rtf")) {
    if (entry.path().extension() != ".rtf") continue;
    std::unique_ptr<TDoc> doc = LoadFile(entry.path(), TDocFormat::Rtf);
    ASSERT_TRUE(doc) << entry.path().filename();
    EXPECT_EQ(RoundTrip(*doc), "") << entry.path().filename();
  }
}

}  // namespace
}  // namespace tessarin::test
namespace tessarin::test {
namespace {

// Packages of other programs: whatever the reader makes of them, the writer keeps.
TEST_F(DocxWriterRoundTripTest, EveryCorpusDocxFileThatLoadsReadsBackAsItWas) {
  const std::filesystem::path folder = CorpusDir() / "docx";
  if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no corpus at " << folder;
  int32_t checked = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.path().extension() != ".docx") continue;
    std::unique_ptr<TDoc> doc = LoadFile(entry.path(), TDocFormat::Docx);
    if (!doc) continue;
    ++checked;
    EXPECT_EQ(RoundTrip(*doc), "") << entry.path();
  }
  EXPECT_GT(checked, 0);
}

}  // namespace
}  // namespace tessarin::test
