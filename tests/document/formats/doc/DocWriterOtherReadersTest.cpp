// What another word processor reads from our DOC files: a few of our outputs were converted to
// text by LibreOffice once, when the fixtures were made (tests/data/doc/written, made by
// scripts/make-doc-written-texts); the words of those texts must be the words of the documents
// they were written from, as our reader and plain-text writer give them today. The test needs
// no LibreOffice.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "document/formats/doc/DocWriterTestSupport.h"
#include "document/io/rtf/RtfReader.h"
#include "foundation/ScratchFolders.h"
#include "foundation/Utf8.h"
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

// LibreOffice's text puts each list item's label in front of it, indented by its level (the
// byte order mark in front of the first line included).
std::string WithoutListLabels(std::string text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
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

class DocWriterOtherReadersTest : public TFakeFoldersTest {
protected:
  void SetUp() override {
    TFakeFoldersTest::SetUp();
    BeginDocLoading(FFonts, &Boxes);
    RegisterRtfReader();
    RegisterPlainTextWriter();
    RegisterDocWriter();
  }
  void TearDown() override {
    SetDocWriter(TDocFormat::Doc, nullptr);
    SetDocWriter(TDocFormat::Text, nullptr);
    SetDocReader(TDocFormat::Rtf, nullptr);
    EndDocLoading();
    TFakeFoldersTest::TearDown();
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
  TDocBoxes Boxes;
};

TEST_F(DocWriterOtherReadersTest, LibreOfficeReadTheWordsOfOurFiles) {
  const struct {
    const char* Source;  // below tests/data
    TDocFormat Format;
    const char* Name;  // of our file and its text in tests/data/doc/written
  } cases[] = {
      {"doc/mixed.doc", TDocFormat::Doc, "mixed"},      {"doc/lists.doc", TDocFormat::Doc, "lists"},
      {"doc/table.doc", TDocFormat::Doc, "table"},      {"doc/notes.doc", TDocFormat::Doc, "notes"},
      {"doc/fields.doc", TDocFormat::Doc, "fields"},    {"doc/sections.doc", TDocFormat::Doc, "sections"},
      {"rtf/kitchen-sink.rtf", TDocFormat::Rtf, "kitchen-sink-rtf"},
  };
  const std::filesystem::path folder = TestDataDir() / "doc" / "written";
  for (const auto& c : cases) {
    const std::unique_ptr<TDoc> source = Load(ReadFile(TestDataDir() / c.Source), c.Format);
    ASSERT_TRUE(source) << c.Source << ": " << Boxes.Last;
    const std::string file = SaveDocToMemory(*source);
    ASSERT_FALSE(file.empty()) << c.Source;
    if (std::getenv("TESSARIN_WRITE_DOC_OUT")) {
      std::ofstream(folder / (std::string(c.Name) + ".doc"), std::ios::binary) << file;
      continue;
    }
    const std::filesystem::path expected = folder / (std::string(c.Name) + ".txt");
    ASSERT_TRUE(std::filesystem::exists(expected)) << expected;
    EXPECT_EQ(WordDifference(Words(PlainText(*source)), Words(WithoutListLabels(ReadFile(expected)))), "") << c.Name;
  }
}

}  // namespace
}  // namespace tessarin::test
