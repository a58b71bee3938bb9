#include "ui/dialogs/export/SaveAsEbookDialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "document/formats/zip/TUnpackedZip.h"
#include "document/model/TDoc.h"
#include "export/epub/EbookMetadata.h"
#include "foundation/FormatManagersFixture.h"
#include "foundation/TFontManager.h"
#include "foundation/TTabManager.h"
#include "support/DocBuilder.h"
#include "support/OptionsFixture.h"
#include "ui/dialogs/DialogTestSupport.h"

namespace tessarin::test {
namespace {

namespace fs = std::filesystem;

std::string ReadBook(const fs::path& file) {
  std::ifstream stream(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

class SaveAsEbookDialogTest : public TOptionsFixture {
protected:
  void SetUp() override {
    TOptionsFixture::SetUp();
    CreateFontManager(FFontSystem);
    CreateTabManager();
    FDoc = FBuilder.Build("A small book\n");
    FBook = Scratch.Path() / "books" / "Story.epub";
    fs::create_directories(FBook.parent_path());
    FDoc->SetFileName(Scratch.Path() / "Story.rtf");
    FDoc->Props().Author = u"Ann Author";
    FDoc->Props().Subject = u"Tales";
    EbookMetaStore().SetEbookMeta({});
    Options().LoadSave.Ebook_LastSavedDoc.clear();
    Hooks.RunSaveDialog = [this](fs::path& file) {
      ProposedName = file;
      file = FBook;
      return SaveDialogAnswer;
    };
    Hooks.Today = [] { return std::u16string(u"2026-12-15"); };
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
    FDoc.reset();
    FreeTabManager();
    FreeFontManager();
  }

  TFakeFontSystem FFontSystem;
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
    EXPECT_EQ(form.Edits[0]->text(), "Story");
    EXPECT_EQ(form.Edits[1]->text(), "Ann Author");
    EXPECT_EQ(form.Edits[2]->text(), "Tales");
    EXPECT_EQ(form.Edits[9]->text(), "2026-12-15");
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
  Hooks.RunForm = [&](TEbookForm&) { return shown = true; };
  SaveDocAsEbook(*FDoc, Hooks);
  EXPECT_FALSE(shown);

  // A folder in the book's place cannot be replaced: the error is shown, the converter not run.
  SaveDialogAnswer = true;
  fs::create_directories(FBook / "kept");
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
  Options().LoadSave.kindlegen_cmdline = "-c1 \"%1\"";
  SaveDocAsEbook(*FDoc, Hooks);
  EXPECT_EQ(Launched, Scratch.Path() / "kindlegen");
  EXPECT_EQ(LaunchArguments, (std::vector<std::string>{"-c1", FBook.string()}));
  ConverterExit = 3;
  const std::u16string said = MessageDuring([&] { SaveDocAsEbook(*FDoc, Hooks); });
  EXPECT_NE(said.find(u"exit code 3"), std::u16string::npos);
}

TEST_F(SaveAsEbookDialogTest, PageMarginsAreSavedWhenCheckedAndPutBackOnCancel) {
  EXPECT_EQ(Options().LoadSave.Flags & EbookSaveMarginsFlag, 0);
  bool setupRan = false;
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
    EXPECT_EQ(Options().LoadSave.Flags & EbookEncloseNoteRefsFlag, 0);
    return false;
  };
  SaveDocAsEbook(*FDoc, Hooks);
  EXPECT_TRUE(setupRan);
  EXPECT_EQ(Options().LoadSave.Flags & EbookSaveMarginsFlag, 0);
  EXPECT_NE(Options().LoadSave.Flags & EbookEncloseNoteRefsFlag, 0);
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
    EXPECT_TRUE(form.EmbedExBtn->isHidden());
    form.FntCmbBx->setCurrentIndex(2);
    EXPECT_FALSE(form.EmbedExBtn->isHidden());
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

}  // namespace
}  // namespace tessarin::test
