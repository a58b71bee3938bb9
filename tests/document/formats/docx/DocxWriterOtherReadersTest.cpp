// What another word processor reads from our packages: a few of our DOCX outputs were converted
// to text by LibreOffice once, when the fixtures were made (tests/data/docx-out, made by
// make_expected_texts.sh); the words of those texts must be the words our own writer and reader
// give for the same sources today. The test needs no LibreOffice.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "document/formats/docx/DocxWriterTestSupport.h"
#include "document/io/PostLoadFixups.h"
#include "document/io/rtf/RtfReader.h"
#include "document/model/PictureFixtures.h"
#include "support/TestPaths.h"

namespace tessarin::test {
namespace {

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The words of a UTF-8 text: runs of anything but blanks, tabs, line ends, no-break spaces and
// the byte order mark.
std::vector<std::string> Words(std::string text) {
  for (const std::string_view blank : {"\xEF\xBB\xBF", "\xC2\xA0"})
    for (size_t at = text.find(blank); at != std::string::npos; at = text.find(blank, at)) text.replace(at, blank.size(), " ");
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// LibreOffice's text puts each list item's label in front of it, indented by its level.
std::string WithoutListLabels(const std::string& text) {
  std::istringstream in(text);
  std::string out;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with(" ")) {
      const size_t word = line.find_first_not_of(' ');
      const size_t after = word == std::string::npos ? std::string::npos : line.find_first_of(" \t", word);
      line = after == std::string::npos ? std::string() : line.substr(after);
    }
    out += line + "\n";
  }
  return out;
}

// A word of another reader matches ours when it is ours with a note's number in it: LibreOffice
// writes note marks into the text, our text has the mark character, which plain text leaves out.
bool SameWord(const std::string& ours, const std::string& theirs) {
  if (ours == theirs) return true;
  if (theirs.size() <= ours.size()) return false;
  const size_t extra = theirs.size() - ours.size();
  for (size_t at = 0; at + extra <= theirs.size(); ++at) {
    if (theirs.compare(0, at, ours, 0, at) != 0) break;
    const std::string mark = theirs.substr(at, extra);
    const bool numeral = mark.find_first_not_of("0123456789") == std::string::npos ||
                         mark.find_first_not_of("ivx") == std::string::npos;
    if (numeral && theirs.compare(at + extra, std::string::npos, ours, at, std::string::npos) == 0) return true;
  }
  return false;
}

// Empty when the word lists match; otherwise the first words that differ.
std::string WordDifference(const std::vector<std::string>& ours, const std::vector<std::string>& theirs) {
  for (size_t i = 0; i < ours.size() || i < theirs.size(); ++i) {
    const std::string a = i < ours.size() ? ours[i] : "(end)";
    const std::string b = i < theirs.size() ? theirs[i] : "(end)";
    if (!SameWord(a, b)) return "word " + std::to_string(i) + ": ours \"" + a + "\", theirs \"" + b + "\"";
  }
  return {};
}

class DocxWriterOtherReadersTest : public TPictureTest {
protected:
  void SetUp() override {
    TPictureTest::SetUp();
    BeginDocxLoading(FFonts, &Boxes);
    RegisterRtfReader();
    RegisterPlainTextWriter();
    InstallPostLoadFixups();
  }
  void TearDown() override {
    UninstallPostLoadFixups();
    SetDocWriter(TDocFormat::Text, nullptr);
    SetDocReader(TDocFormat::Rtf, nullptr);
    EndDocxLoading();
    TPictureTest::TearDown();
  }

  std::unique_ptr<TDoc> Load(const std::string& data, TDocFormat format) {
    auto doc = std::make_unique<TDoc>(true);
    TDocOpeningOptions options;
    options.Source = DocSource::Memory;
    options.Format = int32_t(format);
    options.Data = reinterpret_cast<const uint8_t*>(data.data());
    options.DataSize = int32_t(data.size());
    if (!LoadDocument(*doc, options)) return nullptr;
    return doc;
  }

  // The main story as UTF-8 text through the plain-text writer.
  std::string PlainText(TDoc& doc) {
    TDocSavingOptions options;
    options.ToMemory = 1;
    options.Format = int32_t(TDocFormat::Text);
    options.Flags = SaveFlag::Utf16;
    const int32_t last = doc.StoryLastPar(Story::Main);
    MakeDocRange(0, 0, last, doc.Par(last).Length(), options.Range);
    if (doc.Write(options) != 0) return {};
    std::u16string text(reinterpret_cast<const char16_t*>(options.Output.Data()), size_t(options.Output.Count()) / 2);
    return WideToUtf8(text);
  }

  TFixtureFontSystem FFonts;
  TDocxBoxes Boxes;
};

TEST_F(DocxWriterOtherReadersTest, LibreOfficeReadTheWordsOfOurPackages) {
  const struct {
    const char* Source;  // below tests/data
    TDocFormat Format;
    const char* Name;  // of the package and the text in tests/data/docx-out
  } cases[] = {
      {"docx/kitchen-sink.docx", TDocFormat::Docx, "kitchen-sink-docx"},
      {"rtf/kitchen-sink.rtf", TDocFormat::Rtf, "kitchen-sink-rtf"},
      {"rtf/merged-header-rows.rtf", TDocFormat::Rtf, "merged-header-rows"},
      {"docx-out/source-astral-and-fields.docx", TDocFormat::Docx, "astral-and-fields"},
  };
  const std::filesystem::path folder = TestDataDir() / "docx-out";
  for (const auto& c : cases) {
    const std::unique_ptr<TDoc> source = Load(ReadFile(TestDataDir() / c.Source), c.Format);
    ASSERT_TRUE(source) << c.Source << ": " << Boxes.Last;
    const std::string package = WriteDocxToMemory(*source);
    ASSERT_FALSE(package.empty()) << c.Source;
    if (std::getenv("TESSARIN_WRITE_DOCX_OUT")) {
      std::ofstream(folder / (std::string(c.Name) + ".docx"), std::ios::binary) << package;
      continue;
    }
    const std::unique_ptr<TDoc> again = Load(package, TDocFormat::Docx);
    ASSERT_TRUE(again) << c.Name;
    const std::filesystem::path expected = folder / (std::string(c.Name) + ".txt");
    ASSERT_TRUE(std::filesystem::exists(expected)) << expected;
    EXPECT_EQ(WordDifference(Words(PlainText(*again)), Words(WithoutListLabels(ReadFile(expected)))), "") << c.Name;
  }
}

}  // namespace
}  // namespace tessarin::test
