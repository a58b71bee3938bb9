/*
 * Takes a document through Save As eBook, from the proposed file name to the written EPUB and the
 * converter run after it. Hooks stand in for the user and the outside world: one answers the save
 * dialog, one works on the real form, one fixes the date and one records the converter call. The
 * tests then open the book as a zip, or look at the document, the options and the stored book
 * texts. Those texts and the options outlive a single save, which is why the fixture clears the
 * texts before and after each test.
 */
#include "ui/dialogs/export/SaveAsEbookDialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "document/io/TDocLoader.h"
#include "document/formats/zip/TUnpackedZip.h"
#include "document/editing/InsertDocument.h"
#include "document/editing/TFieldIndex.h"
#include "document/model/TDoc.h"
#include "document/model/PictureBudget.h"
#include "document/model/TDocObject.h"
#include "document/model/TField.h"
#include "document/model/TPar.h"
#include "export/epub/EbookMetadata.h"
#include "foundation/FormatManagersFixture.h"
#include "foundation/TFontManager.h"
#include "foundation/TTabManager.h"
#include "support/DocBuilder.h"
#include "support/FakeLayoutUpdate.h"
#include "support/OptionsFixture.h"
#include "platform/qt/QtPictureDecoder.h"
#include "ui/dialogs/DialogTestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

namespace tessarin::test {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the zip bytes as they are. A file that cannot be opened gives an empty string,
// so an empty result means that there is no book.
std::string ReadBook(const fs::path& file) {
  std::ifstream stream(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

class SaveAsEbookDialogTest : public TOptionsFixture {
protected:
  void SetUp() override {
    TOptionsFixture::SetUp();
    // The managers are created before the document is built and freed after it is gone.
    CreateFontManager(FFontSystem);
    CreateTabManager();
    FDoc = FBuilder.Build("A small book\n");
    FBook = Scratch.Path() / "books" / "Story.epub";
    fs::create_directories(FBook.parent_path());
    FDoc->SetFileName(Scratch.Path() / "Story.rtf");
    FDoc->Props().Author = u"Ann Author";
    FDoc->Props().Subject = u"Tales";
    // Without this, texts kept from an earlier test would make the first save here look like a
    // later one.
    EbookMetaStore().SetEbookMeta({});
    Options().LoadSave.Ebook_LastSavedDoc.clear();
    // Keeps the name the dialog was offered, then always answers with FBook, whichever document is
    // being saved. SaveDialogAnswer is read at each call, so a test can switch to Cancel midway.
    Hooks.RunSaveDialog = [this](fs::path& file) {
      ProposedName = file;
      file = FBook;
      return SaveDialogAnswer;
    };
    Hooks.Today = [] { return std::u16string(u"2026-12-15"); };
    // No process is started: the call is recorded and reported as started, with the exit code the
    // test has chosen. An empty Launched therefore means that the converter was not called.
    Hooks.LaunchConverter = [this](const fs::path& program, const std::vector<std::string>& arguments) {
      Launched = program;
      LaunchArguments = arguments;
      TConverterRun run;
      run.Started = true;
      run.ExitCode = ConverterExit;
      return run;
    };
  }
  ~SaveAsEbookDialogTest() override {
    EbookMetaStore().SetEbookMeta({});
    // Members are destroyed only after this body has run, so the document has to be released by
    // hand to go before the managers.
    FDoc.reset();
    FreeTabManager();
    FreeFontManager();
  }

  TFixtureFontSystem FFontSystem;
  TDocBuilder FBuilder;
  std::unique_ptr<TDoc> FDoc;
  fs::path FBook;
  TSaveAsEbookHooks Hooks;
  bool SaveDialogAnswer = true;
  fs::path ProposedName;
  fs::path Launched;
  std::vector<std::string> LaunchArguments;
  int32_t ConverterExit = 0;
};

TEST_F(SaveAsEbookDialogTest, FirstBookTakesThePropertiesAndTheNextOneRemembersItsTexts) {
  Hooks.RunForm = [&](TEbookForm& form) {
    EXPECT_EQ(form.windowTitle(), "Save As eBook");
    // The edits are reached by index: 0 is the title, 1 the author, 2 the subject, 4 the publisher
    // and 9 the date.
    EXPECT_EQ(form.Edits[0]->text(), "Story");
    EXPECT_EQ(form.Edits[1]->text(), "Ann Author");
    EXPECT_EQ(form.Edits[2]->text(), "Tales");
    EXPECT_EQ(form.Edits[9]->text(), "2026-12-15");
    // The angle brackets show that the text is escaped in the package file but comes back
    // unescaped in the form.
    form.Edits[0]->setText(QStringLiteral("The <Story>"));
    form.Edits[4]->setText(QStringLiteral("Small Press"));
    return true;
  };
  SaveDocAsEbook(*FDoc, Hooks);
  EXPECT_EQ(ProposedName.filename(), "Story.epub");
  const std::string book = ReadBook(FBook);
  ASSERT_FALSE(book.empty());
  TUnpackedZip zip(book);
  const TPackedFile* opf = zip.Find("Ops/content.opf");
  ASSERT_NE(opf, nullptr);
  const std::string package = zip.Extract(*opf, 1 << 20);
  EXPECT_NE(package.find("<dc:title>The &lt;Story&gt;</dc:title>"), std::string::npos) << package;
  EXPECT_NE(package.find("<dc:publisher>Small Press</dc:publisher>"), std::string::npos);
  // No converter beside a test program: no MOBI step.
  EXPECT_TRUE(Launched.empty());

  // The same document again: its own texts, not the properties.
  FDoc->Props().Author = u"Someone Else";
  Hooks.RunForm = [&](TEbookForm& form) {
    EXPECT_EQ(form.Edits[0]->text(), "The <Story>");
    EXPECT_EQ(form.Edits[1]->text(), "Ann Author");
    // Cancel leaves the texts of the first book as the last ones stored, which the next part
    // builds on.
    return false;
  };
  SaveDocAsEbook(*FDoc, Hooks);

  // Another document takes only the publisher and rights of the last book.
  auto other = FBuilder.Build("Other\n");
  other->SetFileName(Scratch.Path() / "Other.rtf");
  other->Props().Author = u"Ann Author";
  Hooks.RunForm = [&](TEbookForm& form) {
    // Without a title property the book's file name gives the title.
    EXPECT_EQ(form.Edits[0]->text(), "Story");
    EXPECT_EQ(form.Edits[1]->text(), "Ann Author");
    EXPECT_EQ(form.Edits[4]->text(), "Small Press");
    return false;
  };
  SaveDocAsEbook(*other, Hooks);
}

TEST_F(SaveAsEbookDialogTest, SaveNeedsATitleAndADateInOneOfTheThreeForms) {
  TEbookForm form(*FDoc, TSaveDocAsEbook_Options{}, Hooks);
  std::u16string said = MessageDuring([&] { EXPECT_FALSE(form.Validate()); }, &form);
  EXPECT_TRUE(said == u"Please specify book title.");
  form.Edits[0]->setText(QStringLiteral("Title"));
  // The text has the shape YYYY-MM, but there is no month 13, so the value is checked as well as
  // the pattern.
  form.Edits[9]->setText(QStringLiteral("2012-13"));
  said = MessageDuring([&] { EXPECT_FALSE(form.Validate()); }, &form);
  EXPECT_TRUE(said == u"Publication date must be in the form YYYY, YYYY-MM, or YYYY-MM-DD.");
  form.Edits[9]->setText(QStringLiteral("2012"));
  EXPECT_TRUE(form.Validate());
  EXPECT_TRUE(form.GetMetadata().Date == u"2012");
}

TEST_F(SaveAsEbookDialogTest, CancelWritesNothingAndAFailedWriteKeepsTheOldBookAndSkipsTheConverter) {
  Hooks.RunForm = [](TEbookForm&) { return false; };
  SaveDocAsEbook(*FDoc, Hooks);
  EXPECT_FALSE(fs::exists(FBook));
  SaveDialogAnswer = false;
  bool shown = false;
  // The assignment is also the answer: it notes that the form was shown and returns true. After a
  // cancelled save dialog it must not run at all.
  Hooks.RunForm = [&](TEbookForm&) { return shown = true; };
  SaveDocAsEbook(*FDoc, Hooks);
  EXPECT_FALSE(shown);

  // A folder in the book's place cannot be replaced: the error is shown, the converter not run.
  SaveDialogAnswer = true;
  // The inner folder keeps the one in the book's place from being empty, and its survival shows
  // that nothing was removed to make room.
  fs::create_directories(FBook / "kept");
  // With a converter set, an empty Launched proves that the failed write stopped the conversion,
  // not that there was nothing to run.
  Hooks.ConverterFile = Scratch.Path() / "kindlegen";
  Hooks.RunForm = [](TEbookForm&) { return true; };
  const std::u16string said = MessageDuring([&] { SaveDocAsEbook(*FDoc, Hooks); });
  EXPECT_NE(said.find(u"could not replace"), std::u16string::npos);
  EXPECT_TRUE(fs::is_directory(FBook / "kept"));
  EXPECT_TRUE(Launched.empty());
}

TEST_F(SaveAsEbookDialogTest, ConverterGetsTheBookAndItsFailureIsShown) {
  Hooks.ConverterFile = Scratch.Path() / "kindlegen";
  Hooks.RunForm = [](TEbookForm&) { return true; };
  // The book's path takes the place of %1. The quotes hold it together as one argument, even with
  // blanks in it, and are not passed on.
  Options().LoadSave.kindlegen_cmdline = "-c1 \"%1\"";
  SaveDocAsEbook(*FDoc, Hooks);
  EXPECT_EQ(Launched, Scratch.Path() / "kindlegen");
  EXPECT_EQ(LaunchArguments, (std::vector<std::string>{"-c1", FBook.string()}));
  // The converter did start this time, so it is the exit code other than 0 that makes this a
  // failure.
  ConverterExit = 3;
  const std::u16string said = MessageDuring([&] { SaveDocAsEbook(*FDoc, Hooks); });
  EXPECT_NE(said.find(u"exit code 3"), std::u16string::npos);
}

// The clipboard history keeps its texts under its own name, not under a file it does not have.
TEST_F(SaveAsEbookDialogTest, TheClipboardHistoryKeepsItsTextsUnderItsName) {
  // SetUp gave the document a file name, so the checks below show that this state wins over the
  // file name as the key.
  FDoc->SetState(LoadState::VizariVeva, true);
  Hooks.RunForm = [](TEbookForm& form) {
    form.Edits[0]->setText(QStringLiteral("Clips"));
    return true;
  };
  SaveDocAsEbook(*FDoc, Hooks);
  EXPECT_NE(EbookMetaStore().Find("Vizari Veva"), nullptr);
  EXPECT_EQ(EbookMetaStore().Find(FDoc->FileName().string()), nullptr);
  EXPECT_EQ(Options().LoadSave.Ebook_LastSavedDoc, "Vizari Veva");
}

// Batch conversion asks nothing, yet every book it writes gets its MOBI copy too.
TEST_F(SaveAsEbookDialogTest, ABatchBookIsConvertedAsWell) {
  Hooks.ConverterFile = Scratch.Path() / "kindlegen";
  Options().LoadSave.kindlegen_cmdline = "\"%1\"";
  ASSERT_TRUE(SaveEbookInBatch(*FDoc, FBook, Hooks));
  EXPECT_FALSE(ReadBook(FBook).empty());
  EXPECT_EQ(Launched, Scratch.Path() / "kindlegen");
  EXPECT_EQ(LaunchArguments, (std::vector<std::string>{FBook.string()}));

  // No book, no copy.
  Launched.clear();
  fs::create_directories(Scratch.Path() / "blocked.epub" / "kept");
  bool saved = true;
  // The failure brings up a message, which is caught here so that it does not hold up the test;
  // its text is not checked.
  MessageDuring([&] { saved = SaveEbookInBatch(*FDoc, Scratch.Path() / "blocked.epub", Hooks); });
  EXPECT_FALSE(saved);
  EXPECT_TRUE(Launched.empty());
}

// The converter runs behind a progress window: the program keeps working, and Cancel (or the time
// limit) stops the converter at once; a cancelled conversion is no failure to report.
TEST_F(SaveAsEbookDialogTest, TheConverterRunsBehindAProgressWindowWhoseCancelStopsIt) {
  const fs::path slow = Scratch.Path() / "slow-converter";
  {
    // The inner block closes the stream before the script is run, so that its text is on disk and
    // the file is no longer open for writing.
    std::ofstream script(slow);
    // With exec the shell becomes the sleep itself, so stopping the process leaves no child
    // running for the rest of the minute.
    script << "#!/bin/sh\nexec sleep 60\n";
  }
  fs::permissions(slow, fs::perms::owner_all);
  int ticks = 0;
  QTimer ticker;
  // The ticks come only while events are being handled, so the count shows whether the call below
  // blocks the program. At 20 ms there is room for about 15 before the click at 300 ms, and more
  // than 5 are asked for.
  QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
  ticker.start(20);
  bool sawProgress = false;
  // Set before the call, because RunConverterWithProgress returns only when the run is over. The
  // timer fires inside it, finds the progress window as the active modal widget and presses its
  // button.
  QTimer::singleShot(300, [&sawProgress] {
    auto* progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
    sawProgress = progress != nullptr && progress->isVisible();
    if (progress)
      for (QPushButton* button : progress->findChildren<QPushButton*>()) button->click();
  });
  QElapsedTimer clock;
  clock.start();
  TConverterRun run = RunConverterWithProgress(slow, {"book.epub"}, nullptr);
  // The bound lies far below the 60 seconds of the script, so it fails if the call waits for the
  // converter to end.
  EXPECT_LT(clock.elapsed(), 20000) << "Cancel does not wait for the converter";
  EXPECT_TRUE(sawProgress) << "a progress window with Cancel";
  EXPECT_GT(ticks, 5) << "the program kept working while the converter ran";
  EXPECT_TRUE(run.Started);
  EXPECT_TRUE(run.Cancelled);
  // The result of the real cancelled run is handed back by a launcher, which checks the reporting
  // without a second process.
  EXPECT_EQ(ConvertEbookToMobi(FBook, slow, "%1", [&run](const fs::path&, const std::vector<std::string>&) { return run; }),
            "") << "nothing to report after a Cancel";

  clock.restart();
  // A limit of half a second ends the run this time. Unlike a Cancel it sets an error, so the two
  // cases can be told apart.
  run = RunConverterWithProgress(slow, {"book.epub"}, nullptr, 500);
  EXPECT_LT(clock.elapsed(), 20000);
  EXPECT_FALSE(run.Cancelled);
  EXPECT_NE(run.Error, "") << "the time limit stops it";

  const fs::path failing = Scratch.Path() / "failing-converter";
  {
    std::ofstream script(failing);
    script << "#!/bin/sh\nexit 3\n";
  }
  fs::permissions(failing, fs::perms::owner_all);
  run = RunConverterWithProgress(failing, {}, nullptr);
  // A converter that runs and fails still counts as started; the failure is in the exit code.
  EXPECT_TRUE(run.Started);
  EXPECT_FALSE(run.Cancelled);
  EXPECT_EQ(run.ExitCode, 3);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the progress window is gone";
}

TEST_F(SaveAsEbookDialogTest, PageMarginsAreSavedWhenCheckedAndPutBackOnCancel) {
  EXPECT_EQ(Options().LoadSave.Flags & EbookSaveMarginsFlag, 0);
  bool setupRan = false;
  // Stands in for the margins dialog and writes to the options at once, before the form is saved
  // or cancelled. This is what Cancel has to take back.
  Hooks.RunMarginsDialog = [&] {
    setupRan = true;
    Options().LoadSave.EbookMargT = "2";
  };
  // Cancelled: the check box and the margins go back to what they were.
  Hooks.RunForm = [&](TEbookForm& form) {
    EXPECT_FALSE(form.MargSetupBtn->isEnabled());
    form.MargChkBx->setChecked(true);
    EXPECT_TRUE(form.MargSetupBtn->isEnabled());
    form.MargSetupBtn->click();
    EXPECT_TRUE(form.NoteContNumChkBx->isChecked());
    EXPECT_TRUE(form.EncloseNoteRefChkBx->isChecked());
    form.EncloseNoteRefChkBx->setChecked(false);
    // The check box changes the shared flags while the form is still open, so Cancel must restore
    // them and not merely skip a store.
    EXPECT_EQ(Options().LoadSave.Flags & EbookEncloseNoteRefsFlag, 0);
    return false;
  };
  SaveDocAsEbook(*FDoc, Hooks);
  EXPECT_TRUE(setupRan);
  EXPECT_EQ(Options().LoadSave.Flags & EbookSaveMarginsFlag, 0);
  EXPECT_NE(Options().LoadSave.Flags & EbookEncloseNoteRefsFlag, 0);
  // The value from before the form was opened, although the margins dialog had already stored 2.
  EXPECT_EQ(Options().LoadSave.EbookMargT, "0.5");

  Hooks.RunForm = [&](TEbookForm& form) {
    form.MargChkBx->setChecked(true);
    form.MargSetupBtn->click();
    return true;
  };
  SaveDocAsEbook(*FDoc, Hooks);
  EXPECT_NE(Options().LoadSave.Flags & EbookSaveMarginsFlag, 0);
  TUnpackedZip zip(ReadBook(FBook));
  const TPackedFile* css = zip.Find("Ops/style.css");
  ASSERT_NE(css, nullptr);
  // rfind with position 0 matches only at the very start, so the page rule must come first in the
  // style sheet. The order is top, right, bottom, left, and only the top was changed from 0.5 to
  // 2.
  EXPECT_EQ(zip.Extract(*css, 1 << 20).rfind("@page{margin:2cm 0.5cm 0.5cm 0.5cm}", 0), 0u);
}

TEST_F(SaveAsEbookDialogTest, FontModeShowsTheExceptionsButtonAndIsPutBackOnCancel) {
  EXPECT_EQ(Options().LoadSave.EbookFntSave, 1);
  bool exceptionsRan = false;
  Hooks.RunEmbedDialog = [&] {
    exceptionsRan = true;
    Options().LoadSave.EbookFntEmbedEx = "Arial";
  };
  Hooks.RunForm = [&](TEbookForm& form) {
    EXPECT_EQ(form.FntCmbBx->currentIndex(), 1);
    EXPECT_EQ(form.FntCmbBx->itemText(0), QStringLiteral("Don't save"));
    // The form is never shown, so isHidden is asked: it is true only for a widget that was hidden
    // explicitly.
    EXPECT_TRUE(form.EmbedExBtn->isHidden());
    form.FntCmbBx->setCurrentIndex(2);
    EXPECT_FALSE(form.EmbedExBtn->isHidden());
    // The mode is stored as soon as it is chosen, so the 1 expected after the Cancel has been put
    // back.
    EXPECT_EQ(Options().LoadSave.EbookFntSave, 2);
    form.EmbedExBtn->click();
    return false;
  };
  SaveDocAsEbook(*FDoc, Hooks);
  EXPECT_TRUE(exceptionsRan);
  EXPECT_EQ(Options().LoadSave.EbookFntSave, 1);
  EXPECT_EQ(Options().LoadSave.EbookFntEmbedEx, "");

  // Saved with "Don't save": the book names no font.
  Hooks.RunForm = [&](TEbookForm& form) {
    form.FntCmbBx->setCurrentIndex(0);
    EXPECT_TRUE(form.EmbedExBtn->isHidden());
    return true;
  };
  SaveDocAsEbook(*FDoc, Hooks);
  EXPECT_EQ(Options().LoadSave.EbookFntSave, 0);
  TUnpackedZip zip(ReadBook(FBook));
  const TPackedFile* css = zip.Find("Ops/style.css");
  ASSERT_NE(css, nullptr);
  EXPECT_EQ(zip.Extract(*css, 1 << 20).find("font-family"), std::string::npos);
}

// The document's "_ebook_cover" bookmark: its paragraph and offsets, or par -1 when there is none.
TDocRange CoverBookmarkRange(TDoc& doc) {
  // The index is refreshed first so that it takes in the changes made since it was last used.
  doc.FieldIndex().Refresh();
  for (const TField* field : doc.FieldIndex().FieldList())
    if (field->Class == FieldClass::Bookmark && field->Instruction == u"_ebook_cover") {
      TDocRange range;
      doc.FieldIndex().GetFieldRange(*field, range);
      return range;
    }
  // Paragraph -1 keeps a missing bookmark apart from an empty one at the start of the document,
  // which stands for a choice of no cover.
  return TDocRange{{-1, 0}, {-1, 0}};
}

class SaveAsEbookCoverTest : public SaveAsEbookDialogTest {
protected:
  void SetUp() override {
    SaveAsEbookDialogTest::SetUp();
    SetPictureDecoder(&FDecoder);
    // Replaces the document of the base fixture, so the file name has to be set again.
    FDoc = FBuilder.Build("x\n");
    FDoc->SetFileName(Scratch.Path() / "Story.rtf");
    // A picture shown at 300 by 300 pixels: large enough to be a cover.
    const fs::path file = Scratch.Path() / "inside.png";
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(QColor(30, 30, 200));
    image.save(QString::fromStdString(file.string()), "PNG");
    TDocPicture* picture = LoadPictureFile(*FDoc, file, PictureFileFlag::Quiet);
    ASSERT_NE(picture, nullptr);
    // The file is just 20 by 20 pixels; what counts is the size shown. At 15 twips to the pixel,
    // 4500 twips make 300.
    picture->FormatParams().Width = picture->FormatParams().Height = 4500;
    FBuilder.Pars().Name("big", *picture);
    // The five characters of "Text " put the picture at offset 5, which the bookmark checks rely
    // on.
    FBuilder.Pars().Fill(FDoc->Par(0), "Text {pic big} more{par}");
    // A document open in a window: its changes are recorded for undo.
    FDoc->SetState(DocState::Hidden, false);
  }
  void TearDown() override {
    // The document and its picture go while the decoder is still installed; the reset in the base
    // destructor then finds nothing to do.
    FDoc.reset();
    SetPictureDecoder(nullptr);
    SaveAsEbookDialogTest::TearDown();
  }
  TQtPictureDecoder FDecoder;
  TFakeLayoutUpdate FLayout;
};

TEST_F(SaveAsEbookCoverTest, TheChoiceIsKeptInTheDocumentAsOneUndoableChange) {
  const int32_t undo = FDoc->UndoList().Count();
  // The first large picture is the cover until the user says otherwise; "(None)" is stored as an
  // empty bookmark at the start.
  Hooks.RunForm = [&](TEbookForm& form) {
    EXPECT_EQ(form.CoverCmbBx->count(), 3);  // (None), the picture, Load from file
    EXPECT_EQ(form.CoverCmbBx->currentIndex(), 1);
    EXPECT_EQ(form.CoverCmbBx->iconSize(), QSize(EbookThumbnailSize(), EbookThumbnailSize()));
    // The first picture is already the cover by default, so with the selection untouched there is
    // nothing to store.
    EXPECT_FALSE(form.ApplyCover());
    form.CoverCmbBx->setCurrentIndex(0);
    return true;
  };
  SaveDocAsEbook(*FDoc, Hooks);
  // Counted from the number before the first save: each changed choice adds exactly one undo step.
  EXPECT_EQ(FDoc->UndoList().Count(), undo + 1);
  TDocRange range = CoverBookmarkRange(*FDoc);
  EXPECT_EQ(range.Start.Par, 0);
  EXPECT_EQ(CompareDocPos(range.Start, range.Finish), 0);
  // The picture is still offered as a cover; it is just no longer the chosen one.
  EXPECT_FALSE(GetCoverCandidates(*FDoc).front().Chosen);

  // Next time "(None)" is shown; choosing the picture puts the bookmark over it.
  Hooks.RunForm = [&](TEbookForm& form) {
    EXPECT_EQ(form.CoverCmbBx->currentIndex(), 0);
    form.CoverCmbBx->setCurrentIndex(1);
    return true;
  };
  SaveDocAsEbook(*FDoc, Hooks);
  EXPECT_EQ(FDoc->UndoList().Count(), undo + 2);
  range = CoverBookmarkRange(*FDoc);
  // The bookmark covers the picture alone, which takes one position: from 5 to 6.
  EXPECT_EQ(range.Start.Offset, 5);
  EXPECT_EQ(range.Finish.Offset, 6);
  EXPECT_TRUE(GetCoverCandidates(*FDoc).front().Chosen);
  FDoc->Undo(true);
  // Undo takes back the second choice only, so the empty bookmark of the first one is there again.
  EXPECT_EQ(CompareDocPos(CoverBookmarkRange(*FDoc).Start, CoverBookmarkRange(*FDoc).Finish), 0);
}

TEST_F(SaveAsEbookCoverTest, APictureFileBecomesTheFirstParagraphAndThePreviewLeavesNoTrace) {
  const fs::path file = Scratch.Path() / "cover.png";
  QImage image(30, 40, QImage::Format_RGB32);
  image.fill(QColor(200, 30, 30));
  ASSERT_TRUE(image.save(QString::fromStdString(file.string()), "PNG"));
  Hooks.ChooseCoverFile = [&](fs::path& chosen) {
    chosen = file;
    return true;
  };
  bool previewed = false;
  Hooks.OpenInReader = [&](const fs::path&) { return previewed = true; };
  const int32_t pars = FDoc->ParCount();
  const int32_t undo = FDoc->UndoList().Count();
  Hooks.RunForm = [&](TEbookForm& form) {
    // Index 2 is the load entry, the last of three. The handler is called directly, and
    // ChooseCoverFile answers in place of a file dialog.
    form.CoverCmbBx->setCurrentIndex(2);
    form.CoverCmbBxChange(2);
    // The file gets an entry of its own before the load entry, and is selected.
    EXPECT_EQ(form.CoverCmbBx->count(), 4);
    EXPECT_EQ(form.CoverCmbBx->currentIndex(), 2);
    EXPECT_EQ(form.CoverEntries()[2].FileName, file);
    form.PreviewBtnClick();
    EXPECT_TRUE(previewed);
    EXPECT_EQ(FDoc->ParCount(), pars);
    EXPECT_EQ(FDoc->UndoList().Count(), undo);
    // Redo is checked too, because a cover put in for the preview and then undone would otherwise
    // leave a step to redo.
    EXPECT_FALSE(FDoc->CanRedo());
    // A file that went away is named, and Save waits.
    fs::rename(file, file.string() + ".away");
    const std::u16string said = MessageDuring([&] { EXPECT_FALSE(form.Validate()); }, &form);
    EXPECT_NE(said.find(u"Cannot open file"), std::u16string::npos);
    // The file must be back before the form is accepted, since the save below puts this picture
    // into the document.
    fs::rename(file.string() + ".away", file);
    EXPECT_TRUE(form.Validate());
    return true;
  };
  SaveDocAsEbook(*FDoc, Hooks);
  ASSERT_EQ(FDoc->ParCount(), pars + 1);
  EXPECT_EQ(FDoc->UndoList().Count(), undo + 1);
  const TPar& first = FDoc->Par(0);
  // The new paragraph holds the picture and its paragraph end, nothing else.
  ASSERT_EQ(first.Plain().Count(), 2);
  EXPECT_EQ(first.Plain().Data()[0], PlainCode::Picture);
  const std::vector<TAvailableCover> covers = GetCoverCandidates(*FDoc);
  ASSERT_FALSE(covers.empty());
  EXPECT_TRUE(covers.front().Chosen);
  EXPECT_EQ(covers.front().Par, 0);
  EXPECT_NE(covers.front().Object->FormatParams().ZoomToFitPage, 0);
  // The book shows it on a page of its own.
  TUnpackedZip zip(ReadBook(FBook));
  EXPECT_NE(zip.Find("Ops/cover.css"), nullptr);
  EXPECT_NE(zip.Find("Ops/images/cover.jpg"), nullptr);
  // The picture and its bookmark went in as one step, so a single Undo takes the whole paragraph
  // away.
  FDoc->Undo(true);
  EXPECT_EQ(FDoc->ParCount(), pars);
}

}  // namespace
}  // namespace tessarin::test
