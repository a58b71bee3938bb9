// The program started by its own start-up, headless, with nothing but what it installs itself:
// real documents are opened, laid out, edited, painted and saved.
#include "app/ProgramStartup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "document/io/DocWriters.h"
#include "document/io/TDocLoader.h"
#include "document/layout/PageArrangement.h"
#include "document/layout/Pagination.h"
#include "document/layout/TBox.h"
#include "document/layout/TLine.h"
#include "document/model/TDoc.h"
#include "document/model/TField.h"
#include "foundation/ScratchFolders.h"
#include "foundation/TServiceBitmap.h"
#include "support/TestPaths.h"

namespace tessarin::test {
namespace {

class TProgramTest : public ::testing::Test {
protected:
  // The user's own settings are neither read nor written.
  void SetUp() override { Program = StartProgram({"-dls", "-dss"}); }
  void TearDown() override {
    Program->Shutdown();
    Program.reset();
  }

  // Opens the file the way the program opens templates and previews: into a hidden document.
  static std::unique_ptr<TDoc> Open(const std::filesystem::path& file) {
    auto doc = std::make_unique<TDoc>(true);
    TDocOpeningOptions options;
    options.FileName = file;
    if (!LoadDocument(*doc, options)) return nullptr;
    doc->CloseFileHandle();
    return doc;
  }

  static std::string MainText(TDoc& doc) {
    std::string text;
    for (int32_t p = doc.StoryFirstPar(Story::Main); p <= doc.StoryLastPar(Story::Main); ++p) {
      const TPar& par = doc.Par(p);
      for (int32_t i = 0; i < par.Length(); ++i) {
        const uint8_t c = par.Plain().Data()[i];
        text += c == PlainCode::ParEnd ? '|' : c >= 32 ? char(c) : '~';
      }
    }
    return text;
  }

  std::unique_ptr<TProgram> Program;
};

TEST_F(TProgramTest, FootnoteDocumentIsLaidOutWithEveryLineAndItsNoteMarks) {
  auto doc = Open(TestDataDir() / "app" / "footnotes.rtf");
  ASSERT_TRUE(doc);
  ASSERT_EQ(doc->StoryCount(Story::Footnotes), 2);

  PaginateAll(*doc);
  ASSERT_TRUE(doc->HasState(DocState::PaginationComplete));
  // Pagination read the notes' ranges from a current field index.
  int32_t references = 0;
  for (int32_t i = 0; i < doc->FieldCount(); ++i) {
    const TField& field = doc->Field(i);
    if (field.Class != FieldClass::NoteReference) continue;
    ++references;
    ASSERT_TRUE(field.NoteText);
    EXPECT_EQ(doc->StoryOfPar(field.NoteText->Range.Start.Par), Story::Footnotes) << "note " << references;
  }
  EXPECT_EQ(references, 2);
  ASSERT_EQ(doc->PageCount(), 1);
  const auto lines = doc->Page(0).GetLines(StorySet::Main);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front()->Par->Index(), 0) << "the first line of the page is the document's first";
  EXPECT_EQ(lines.back()->Par->Index(), doc->StoryLastPar(Story::Main));
  EXPECT_EQ(doc->Page(0).GetLines(StorySet::Footnotes).size(), 2u);

  // The references are numbered; the marks inside the note texts show these numbers.
  std::vector<std::string> marks;
  for (int32_t i = 0; i < doc->FieldCount(); ++i)
    if (doc->Field(i).Class == FieldClass::NoteReference) marks.push_back(doc->Field(i).MarkText);
  EXPECT_EQ(marks, (std::vector<std::string>{"1", "2"}));
}

TEST_F(TProgramTest, AutomaticHyphenationWithoutHyphenatorKeepsWordsWhole) {
  auto doc = Open(TestDataDir() / "app" / "hyphauto.rtf");
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->Hyphenation().Automatic, 1);
  PaginateAll(*doc);
  ASSERT_TRUE(doc->HasState(DocState::PaginationComplete));
  EXPECT_GT(doc->PageCount(), 1);
  for (int32_t i = 0; i < doc->PageCount(); ++i)
    for (const TLine* line : doc->Page(i).GetLines(StorySet::Main))
      EXPECT_FALSE(line->HasFlag(LineFlag::AutoHyphen)) << "page " << i << " paragraph " << line->Par->Index();
}

TEST_F(TProgramTest, OpensPaintsAndSavesARealDocument) {
  TScratchDir scratch;
  auto doc = Open(TestDataDir() / "app" / "hyphauto.rtf");
  ASSERT_TRUE(doc);
  EXPECT_EQ(MainText(*doc).substr(0, 22), "Automatic hyphenation ");

  PaginateAll(*doc);
  ASSERT_TRUE(doc->HasState(DocState::PaginationComplete));
  TPage& page = doc->Page(0);
  CalcPixelRects(page, doc->View());
  if (!ServiceBitmapExists()) CreateServiceBitmap(page.PixelRight + 20, page.PixelBottom + 20);
  TServiceBitmap& bitmap = ServiceBitmap();
  bitmap.FillRect({0, 0, bitmap.Width(), bitmap.Height()}, 0x00FF00);
  page.Paint(bitmap.Canvas(), 0, 0);
  int32_t inked = 0;
  const int32_t width = std::min(page.PixelRight, bitmap.Width());
  const int32_t height = std::min(page.PixelBottom, bitmap.Height());
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      if ((bitmap.Bitmap().Pixel(x, y) & 0xFFFFFF) != 0x00FF00u) ++inked;
  EXPECT_GT(inked, 1000) << "the page's text is painted";

  const std::filesystem::path saved = scratch.Path() / "saved.rtf";
  doc->SetFileName(saved);
  TDocSavingOptions options;
  options.Range = {{0, 0, 0, 0}, {doc->StoryLastPar(Story::Main), doc->Par(doc->StoryLastPar(Story::Main)).Length(), 0, 0}};
  ASSERT_EQ(doc->Write(options), 0);
  auto reopened = Open(saved);
  ASSERT_TRUE(reopened);
  EXPECT_EQ(MainText(*reopened), MainText(*doc));
  EXPECT_EQ(reopened->Hyphenation().Automatic, 1);
}

}  // namespace
}  // namespace tessarin::test
