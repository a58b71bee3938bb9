// The program started by its own start-up, headless, with nothing but what it installs itself:
// real documents are opened, laid out, edited, painted and saved.
#include "app/ProgramStartup.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "controls/MessageBoxes.h"
#include "document/editing/EditPrimitives.h"
#include "document/editing/Paste.h"
#include "document/io/DocWriters.h"
#include "document/io/TDocLoader.h"
#include "document/layout/PageArrangement.h"
#include "document/layout/Pagination.h"
#include "document/layout/TBox.h"
#include "document/layout/TLine.h"
#include "document/model/TDoc.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TField.h"
#include "document/model/TOperation.h"
#include "document/model/TOperationType.h"
#include "document/model/TTextSubOperations.h"
#include "foundation/ScratchFolders.h"
#include "foundation/TFontManager.h"
#include "foundation/TOptions.h"
#include "foundation/TServiceBitmap.h"
#include "support/ModelCompare.h"
#include "support/TestPaths.h"
#include "support/ScratchHome.h"

namespace tessarin::test {
namespace {

class TProgramTest : public ::testing::Test {
protected:
  // The user's own settings are neither read nor written.
  void SetUp() override { Program = StartProgram({"-dls", "-dss"}); }
  void TearDown() override {
    Program->Shutdown();
    Program.reset();
    std::filesystem::remove_all(std::filesystem::temp_directory_path() /
                                ("tessarin-app-test-" + std::to_string(::getpid())));
  }

  // Opens the file the way the program opens templates and previews: into a hidden document.
  // A fixture is opened through a copy of this test program's own: an opened document locks its
  // file, and the test programs run side by side, so two of them opening one fixture would
  // stop at the question about a file in use.
  static std::unique_ptr<TDoc> Open(const std::filesystem::path& file) {
    auto doc = std::make_unique<TDoc>(true);
    TDocOpeningOptions options;
    const std::filesystem::path copies =
        std::filesystem::temp_directory_path() / ("tessarin-app-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(copies);
    options.FileName = copies / file.filename();
    std::filesystem::copy_file(file, options.FileName, std::filesystem::copy_options::overwrite_existing);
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

  // Lays the document out, paints its first page on a green ground and answers how many pixels
  // the page's text inked.
  static int32_t PaintFirstPage(TDoc& doc) {
    PaginateAll(doc);
    if (!doc.HasState(DocState::PaginationComplete)) return 0;
    TPage& page = doc.Page(0);
    CalcPixelRects(page, doc.View());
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
    return inked;
  }

  static int32_t SaveMainStory(TDoc& doc, const std::filesystem::path& file) {
    doc.SetFileName(file);
    TDocSavingOptions options;
    const int32_t last = doc.StoryLastPar(Story::Main);
    options.Range = {{0, 0, 0, 0}, {last, doc.Par(last).Length(), 0, 0}};
    return doc.Write(options);
  }

  std::unique_ptr<TProgram> Program;
};

// Typed input as the document window hands it on: at a caret placed by the caret code, through
// the dispatcher and the typing body the start-up registered.
void Type(TDoc& doc, TDocPos at, std::u16string_view text) {
  TMemory units;
  for (char16_t c : text) units.AppendWord(uint16_t(c));
  int32_t flags = InsertFlag::Utf16;
  doc.SetCaretAt(at.Par, at.Offset, 0, 0);
  doc.PerformOperation(otTypeText, {&units, &flags});
}

void Delete(TDoc& doc, TDocPos from, TDocPos to) {
  uint16_t flags = 0;
  doc.PerformOperation(otDeleteFragments, {nullptr, &from, &to, &flags});
}

// No font action is registered yet: the model's own format step is recorded in an operation
// that is updated and committed as the dispatcher does it.
void MakeBold(TDoc& doc, int32_t par, int32_t start, int32_t end) {
  TCharFormat bold = UndefCharFormat();
  bold[CharValue::Bold] = 1;
  auto operation = std::make_unique<TOperation>(doc, okFontFormat);
  doc.BeginOperation(operation.get());
  SetCharFormat(doc, par, start, end, bold);
  doc.EndOperation();
  operation->Finish();
  doc.ApplyPostActions();
  doc.CommitOperation(std::move(operation));
}

std::string FaceAt(TDoc& doc, int32_t par, int32_t offset) {
  const int32_t font = CharFormatAtOffset(doc.Par(par), offset)[CharValue::Font];
  return FontManager().Font(font).GetFaceName(FontManager());
}

TEST_F(TProgramTest, PastingFollowsTheSmartCutAndPasteOption) {
  IPasteHost* host = PasteHost();
  ASSERT_NE(host, nullptr);
  EXPECT_NE(host->Clipboard(), nullptr);
  uint32_t& flags = Options().Edit.Flags;
  const uint32_t kept = flags;
  flags |= 0x20u;
  EXPECT_TRUE(host->SmartCutAndPaste());
  flags &= ~0x20u;
  EXPECT_FALSE(host->SmartCutAndPaste());
  flags = kept;
}

// A picture that pasted content names is downloaded only when "Download images from the Web" is
// on, and then by a fetcher; a local file it names is read only after the user's yes.
TEST_F(TProgramTest, PastedPicturesFollowTheWebImagesOptionAndLocalFilesAskFirst) {
  IPasteHost* host = PasteHost();
  ASSERT_NE(host, nullptr);
  uint16_t& flags = Options().LoadSave.Flags;
  const uint16_t kept = flags;
  flags |= 0x200u;
  EXPECT_TRUE(host->AllowPictureDownloads());
  EXPECT_NE(host->PictureFetcher(), nullptr);
  flags &= uint16_t(~0x200u);
  EXPECT_FALSE(host->AllowPictureDownloads());
  flags = kept;
  // Unanswered, the question is no.
  const TSuppressMessages quiet;
  EXPECT_FALSE(host->ConfirmLocalPicture("/tmp/picture.png"));
}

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

  EXPECT_GT(PaintFirstPage(*doc), 1000) << "the page's text is painted";
  ASSERT_TRUE(doc->HasState(DocState::PaginationComplete));

  const std::filesystem::path saved = scratch.Path() / "saved.rtf";
  ASSERT_EQ(SaveMainStory(*doc, saved), 0);
  auto reopened = Open(saved);
  ASSERT_TRUE(reopened);
  EXPECT_EQ(MainText(*reopened), MainText(*doc));
  EXPECT_EQ(reopened->Hyphenation().Automatic, 1);
}

TEST_F(TProgramTest, EditsThroughTheDispatcherAreUndoneExactlyAndTheEditedDocumentIsLaidOutPaintedAndSaved) {
  TScratchDir scratch;
  auto doc = Open(TestDataDir() / "app" / "editing.rtf");
  ASSERT_TRUE(doc);
  // Recording as a document in a window does; it has none, so the update after each change has
  // nothing to paint or scroll.
  doc->SetState(DocState::Hidden, false);
  const std::vector<std::string> loaded = DescribeModel(*doc);
  ASSERT_EQ(MainText(*doc), "First paragraph of the letter.|Second one, with bold words inside.|The last paragraph.|");

  Type(*doc, {0, 5, 0, 0}, u" typed");
  EXPECT_EQ(doc->Caret().Offset, 11);
  Delete(*doc, {0, 12, 0, 0}, {0, 22, 0, 0});
  EXPECT_EQ(MainText(*doc).substr(0, 28), "First typed of the letter.|S");
  // Deleting across the paragraph mark joins the first two paragraphs.
  Delete(*doc, {0, 25, 0, 0}, {1, 0, 0, 0});
  ASSERT_EQ(doc->StoryCount(Story::Main), 2);
  // No 8-bit code page holds the snowman: it goes in as a Unicode character in a font that has it.
  const int32_t snowman = int32_t(MainText(*doc).find("inside"));
  Type(*doc, {0, snowman, 0, 0}, u"\u2603 ");
  EXPECT_EQ(MainText(*doc), "First typed of the letterSecond one, with bold words ~ inside.|The last paragraph.|");
  EXPECT_EQ(doc->Par(0).Plain().Data()[snowman], PlainCode::UnicodeChar);
  const std::string face = FaceAt(*doc, 0, snowman);
  EXPECT_NE(face, FaceAt(*doc, 0, 0));
  EXPECT_EQ(GetFallbackFont(*doc, u'\u2603', CharFormatAtOffset(doc->Par(0), snowman)), face)
      << "the face it was given shows it";
  MakeBold(*doc, 0, 6, 11);
  EXPECT_EQ(CharFormatAtOffset(doc->Par(0), 6)[CharValue::Bold], 1);
  ASSERT_EQ(doc->UndoList().Count(), 5);
  const std::vector<std::string> edited = DescribeModel(*doc);

  while (doc->CanUndo()) doc->Undo(true);
  EXPECT_EQ(DescribeModel(*doc), loaded);
  while (doc->CanRedo()) doc->Redo();
  EXPECT_EQ(DescribeModel(*doc), edited);

  EXPECT_GT(PaintFirstPage(*doc), 1000);
  ASSERT_TRUE(doc->HasState(DocState::PaginationComplete));
  const auto lines = doc->Page(0).GetLines(StorySet::Main);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back()->Par->Index(), 1) << "the joined paragraphs are laid out";

  const std::filesystem::path saved = scratch.Path() / "edited.rtf";
  ASSERT_EQ(SaveMainStory(*doc, saved), 0);
  auto reopened = Open(saved);
  ASSERT_TRUE(reopened);
  EXPECT_EQ(MainText(*reopened), MainText(*doc));
  EXPECT_EQ(CharFormatAtOffset(reopened->Par(0), 6)[CharValue::Bold], 1);
  EXPECT_EQ(FaceAt(*reopened, 0, snowman), face);
}

// The program started by these tests reads and writes its folders in the run's own home.
TEST(ProgramScratchHomeTest, TheProgramsFoldersLieInTheRunsOwnHome) { EXPECT_EQ(ScratchHomeProblem(), ""); }

}  // namespace
}  // namespace tessarin::test
