// Every RTF file of the shared corpus, written by other programs and some of them damaged,
// either loads or is refused with a message; none may crash or hang the reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "document/io/IMessageBoxes.h"
#include "document/io/rtf/RtfReader.h"
#include "document/io/rtf/RtfTestSupport.h"
#include "document/io/TDocLoader.h"
#include "document/layout/TextOfRanges.h"
#include "document/model/ContentTags.h"
#include "document/model/TDoc.h"
#include "foundation/FormatManagersFixture.h"
#include "foundation/ScratchFolders.h"
#include "foundation/TFontManager.h"
#include "foundation/TTabManager.h"
#include "foundation/Utf8.h"
#include "support/TestPaths.h"

namespace tessarin::test {
namespace {

// Answers No to the format question and OK to everything else, counting the boxes.
class TCountingBoxes final : public IMessageBoxes {
public:
  int32_t ShowMessageBox(const std::u16string& text, int32_t, int32_t buttons) override {
    Last = WideToUtf8(text);
    ++Count;
    return buttons == MessageButtons::YesNo ? ModalResult::No : ModalResult::Ok;
  }
  int32_t ShowOptionalMessage(const std::u16string& text, int32_t, int32_t) override {
    Last = WideToUtf8(text);
    ++Count;
    return ModalResult::No;
  }
  std::string Last;
  int32_t Count = 0;
};

class RtfCorpusTest : public TFakeFoldersTest {
protected:
  void SetUp() override {
    TFakeFoldersTest::SetUp();
    BeginRtfLoading(FFontSystem, &Boxes);
  }
  void TearDown() override {
    EndRtfLoading();
    TFakeFoldersTest::TearDown();
  }

  TFixtureFontSystem FFontSystem;
  TCountingBoxes Boxes;
};

bool IsRtfName(const std::filesystem::path& file) {
  std::string extension = file.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return extension == ".rtf";
}

TEST_F(RtfCorpusTest, EveryFileLoadsOrIsRefusedWithAMessage) {
  const std::filesystem::path folder = CorpusDir() / "rtf";
  if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no corpus at " << folder;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    if (entry.is_regular_file() && IsRtfName(entry.path())) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());

  int32_t loaded = 0;
  int32_t withText = 0;
  std::vector<std::string> refused;
  for (const std::filesystem::path& file : files) {
    TDoc doc(true);
    // The other corpus tests may hold the same file locked at this moment.
    doc.SetState(LoadState::QuietOpen, true);
    TDocOpeningOptions options;
    options.FileName = file;
    options.Format = 0;
    const int32_t boxesBefore = Boxes.Count;
    if (LoadDocument(doc, options)) {
      ++loaded;
      EXPECT_EQ(Boxes.Count, boxesBefore) << file << ": " << Boxes.Last;
      EXPECT_GE(doc.StoryCount(Story::Main), 1) << file;
      for (int32_t i = 0; i < doc.ParCount(); ++i) {
        if (doc.Par(i).Length() > 1) {
          ++withText;
          break;
        }
      }
    } else {
      refused.push_back(file.filename().string() + " (" + Boxes.Last + ")");
      EXPECT_GT(Boxes.Count, boxesBefore) << file << " was refused without a message";
    }
  }
  std::cout << "RTF corpus: " << loaded << " of " << files.size() << " files loaded, " << withText
            << " of them with text\n";
  for (const std::string& name : refused) std::cout << "  refused: " << name << "\n";
  // The corpus holds a few damaged files, which may be refused; the files of real writers load.
  EXPECT_GE(loaded * 10, int32_t(files.size()) * 9);
}

// The text as one string, white space (the no-break space among it) folded to single blanks, so
// that line and paragraph conventions do not count. The optional hyphen is left out and the
// non-breaking hyphen is "-", as the program's text of a paragraph gives them.
std::string NormalizedText(std::string_view utf8) {
  std::string text;
  bool blank = false;
  for (size_t i = 0; i < utf8.size(); ++i) {
    const auto c = uint8_t(utf8[i]);
    if (utf8.substr(i, 2) == "\xC2\xAD") {
      ++i;
      continue;
    }
    if (utf8.substr(i, 3) == "\xE2\x80\x91") {
      i += 2;
      if (blank) text += ' ';
      blank = false;
      text += '-';
      continue;
    }
    const bool noBreakSpace = c == 0xC2 && i + 1 < utf8.size() && uint8_t(utf8[i + 1]) == 0xA0;
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v' || noBreakSpace) {
      blank = !text.empty();
      if (noBreakSpace) ++i;
      continue;
    }
    if (blank) text += ' ';
    blank = false;
    text += char(c);
  }
  return text;
}

// Table cells end in "|", as the expected texts write them.
std::string DocumentText(TDoc& doc) {
  std::u16string text;
  for (int32_t i = doc.StoryFirstPar(Story::Main); i <= doc.StoryLastPar(Story::Main); ++i) {
    const TPar& par = doc.Par(i);
    const int32_t length = par.Length();
    const uint8_t last = length > 0 ? par.Plain().Data()[length - 1] : 0;
    if (last == PlainCode::CellEnd) {
      text += GetParTextW(doc, i, 0, length - 1, TextFlags::NoBreakSpace) + u"|";
    } else if (last == PlainCode::RowEnd) {
      text += GetParTextW(doc, i, 0, length - 1, TextFlags::NoBreakSpace) + u"\n";
    } else {
      text += GetParTextW(doc, i, 0, length, TextFlags::NoBreakSpace);
    }
  }
  return WideToUtf8(text);
}

// Files whose expected text the extracting tool wrote in a way of its own, with the reason; all
// other files with an expected text must match it.
const std::map<std::string, std::string>& AcceptedTextDifferences() {
  static const std::string link = "the tool writes each hyperlink's address behind its text";
  static const std::string nested =
      "tables are one level deep: the cells of a nested table (\\nestcell, \\itap2) are paragraphs of the outer "
      "cell, so they end without the \"|\" of a cell";
  static const std::map<std::string, std::string> accepted = {
      {"calcium_score.rtf", nested},
      {"encoding.rtf", "\"{*\\generator\" has no backslash before the star, so its text is ordinary text"},
      {"hyperlink.rtf", link},
      {"hyperlinks.rtf", link},
      {"issue_63.rtf", "the list number \"10.\" is the program's own numbering, not text of the paragraph"},
      {"mac_textedit_hyperlink.rtf", link},
      {"nested_table.rtf", nested},
  };
  return accepted;
}

TEST_F(RtfCorpusTest, TextMatchesTheExpectedTextBesideTheFile) {
  const std::filesystem::path folder = CorpusDir() / "rtf" / "striprtf" / "tests";
  if (!std::filesystem::is_directory(folder / "rtf")) GTEST_SKIP() << "no corpus at " << folder;
  int32_t compared = 0;
  int32_t loaded = 0;
  int32_t matched = 0;
  std::vector<std::string> accepted;
  for (const auto& entry : std::filesystem::directory_iterator(folder / "rtf")) {
    const std::filesystem::path expectedFile = folder / "text" / entry.path().filename().replace_extension(".txt");
    if (!IsRtfName(entry.path()) || !std::filesystem::is_regular_file(expectedFile)) continue;
    ++compared;
    std::ifstream in(expectedFile, std::ios::binary);
    std::stringstream expected;
    expected << in.rdbuf();
    TDoc doc(true);
    // The other corpus tests may hold the same file locked at this moment.
    doc.SetState(LoadState::QuietOpen, true);
    TDocOpeningOptions options;
    options.FileName = entry.path();
    options.Format = 0;
    if (!LoadDocument(doc, options)) {
      ADD_FAILURE() << entry.path() << " did not load";
      continue;
    }
    ++loaded;
    const std::string name = entry.path().filename().string();
    const std::string got = NormalizedText(DocumentText(doc));
    const std::string want = NormalizedText(expected.str());
    if (got == want) {
      ++matched;
      continue;
    }
    const auto reason = AcceptedTextDifferences().find(name);
    if (reason != AcceptedTextDifferences().end()) {
      accepted.push_back(name + ": " + reason->second);
      continue;
    }
    size_t from = 0;
    while (from < got.size() && from < want.size() && got[from] == want[from]) ++from;
    from = from > 100 ? from - 100 : 0;
    ADD_FAILURE() << name << " differs from byte " << from << "\n got:      " << got.substr(from, 300)
                  << "\n expected: " << want.substr(from, 300);
  }
  std::cout << "RTF texts: " << loaded << " of " << compared << " files with an expected text loaded, " << matched
            << " texts match\n";
  for (const std::string& line : accepted) std::cout << "  accepted difference: " << line << "\n";
  EXPECT_GT(compared, 0);
}

}  // namespace
}  // namespace tessarin::test
