/*
 * Runs the Save As Web Page command without showing a window, by replacing its two modal steps
 * with hooks. The fixture's save-dialog hook records the proposed path, substitutes FPage and
 * answers with SaveDialogAnswer; the form hook edits the controls and returns the form's verdict.
 * The outcome is then read from three places: the global Options().SaveAsWeb, the page written to
 * disk and the page texts the document keeps. The picture test builds the form itself and calls
 * the writer directly, because it commits the same form twice.
 */
#include "ui/dialogs/export/SaveAsWebDialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "document/io/DocWriters.h"
#include "document/model/TDoc.h"
#include "export/html/HtmlWriter.h"
#include "export/html/WebPageExport.h"
#include "foundation/FormatManagersFixture.h"
#include "foundation/TFontManager.h"
#include "foundation/TTabManager.h"
#include "support/DocBuilder.h"
#include "support/OptionsFixture.h"
#include "ui/dialogs/DialogTestSupport.h"
#include "ui/dialogs/TColorBox.h"

namespace tessarin::test {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& file) {
  // Binary mode keeps the line ends exactly as the writer produced them.
  std::ifstream stream(file, std::ios::binary);
  // A file that cannot be opened yields an empty string, not an error, so the searches for markup
  // fail with an empty page in their output.
  return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

class SaveAsWebDialogTest : public TOptionsFixture {
protected:
  // The font and tab managers exist before the document is built, and the destructor releases the
  // document before it frees them; keep that order when adding members.
  SaveAsWebDialogTest() {
    CreateFontManager(FFontSystem);
    CreateTabManager();
    RegisterHtmlWriter();
    FDoc = FBuilder.Build("A web page\n");
    // The page goes to a folder other than the document's, so the chosen path and the document's
    // own path can never be confused in the checks.
    FPage = Scratch.Path() / "site" / "Report.htm";
    fs::create_directories(FPage.parent_path());
    FDoc->SetFileName(Scratch.Path() / "Report.rtf");
    Hooks.RunSaveDialog = [this](fs::path& file) {
      // The argument carries the proposal in and the choice out, so it has to be copied before the
      // next line overwrites it.
      ProposedName = file;
      file = FPage;
      return SaveDialogAnswer;
    };
    // A constant tick count keeps the export independent of the clock.
    Hooks.TickCount = [] { return 7u; };
  }
  ~SaveAsWebDialogTest() override {
    // Empties the global writer slot that RegisterHtmlWriter filled in the constructor.
    SetHtmlWriter({});
    FDoc.reset();
    FreeTabManager();
    FreeFontManager();
  }

  TFixtureFontSystem FFontSystem;
  TDocBuilder FBuilder;
  std::unique_ptr<TDoc> FDoc;
  fs::path FPage;
  TSaveAsWebHooks Hooks;
  bool SaveDialogAnswer = true;
  fs::path ProposedName;
};

TEST_F(SaveAsWebDialogTest, CancelPutsTheOptionsBackThatTheDialogChangedAtOnce) {
  // A copy, not a reference: the form writes into the live options, and the last comparison needs
  // the old values.
  const TSaveAsWebOptions before = Options().SaveAsWeb;
  bool sawLiveChange = false;
  Hooks.RunForm = [&](TSaveAsWebForm& form) {
    form.BkColorCmbBx->SetValue(0x0000FF);
    form.SepFldrChkBx->setChecked(!before.SepFldr);
    form.KeywordsEdt->setText(QStringLiteral("changed"));
    // Sampled while the form is still open, since the options are back to their old values once
    // the command returns.
    sawLiveChange = Options().SaveAsWeb.BkClr == 0x0000FF && Options().SaveAsWeb.SepFldr != before.SepFldr;
    // False stands for Cancel.
    return false;
  };
  SaveAsWebPage(*FDoc, Hooks);
  EXPECT_TRUE(sawLiveChange);
  EXPECT_TRUE(Options().SaveAsWeb == before);
  EXPECT_FALSE(fs::exists(FPage));
  // Report.rtf is proposed as Report.htm: the base name stays and the extension changes.
  EXPECT_EQ(ProposedName.filename(), "Report.htm");
}

TEST_F(SaveAsWebDialogTest, CancelInTheSaveDialogEndsTheCommand) {
  SaveDialogAnswer = false;
  bool formShown = false;
  // The assignment also yields true, so a form shown by mistake would count as accepted.
  Hooks.RunForm = [&](TSaveAsWebForm&) { return formShown = true; };
  SaveAsWebPage(*FDoc, Hooks);
  EXPECT_FALSE(formShown);
}

TEST_F(SaveAsWebDialogTest, SaveWritesThePageWithTheDialogsTexts) {
  Hooks.RunForm = [&](TSaveAsWebForm& form) {
    EXPECT_EQ(form.windowTitle(), "Save As Web Page");
    EXPECT_EQ(form.HTMLFileNameEdt->text().toStdString(), FPage.string());
    form.TitleEdt->setText(QStringLiteral("My <page>"));
    form.KeywordsEdt->setText(QStringLiteral("one, two"));
    form.AuthorEdt->setText(QStringLiteral("Ann"));
    form.BkColorCmbBx->SetValue(0xC0C0C0);
    // Commit's own result becomes the form's answer, so a refused commit would act like Cancel.
    return form.Commit();
  };
  SaveAsWebPage(*FDoc, Hooks);
  const std::string page = ReadFile(FPage);
  // The typed angle brackets must arrive as entities, otherwise <page> would be read as a tag.
  EXPECT_NE(page.find("<title>My &lt;page&gt;</title>"), std::string::npos) << page;
  EXPECT_NE(page.find("<meta name=\"Author\" content=\"Ann\">"), std::string::npos) << page;
  // The grey 0xC0C0C0 has an HTML colour name, and the writer uses it in place of a number.
  EXPECT_NE(page.find("<body bgcolor=silver>"), std::string::npos) << page;
  EXPECT_NE(page.find("<p>A web page</p>"), std::string::npos) << page;
  EXPECT_EQ(Options().SaveAsWeb.KWrds, "one, two");
  EXPECT_EQ(Options().SaveAsWeb.Author, "Ann");
  EXPECT_EQ(Options().SaveAsWeb.BkClr, 0xC0C0C0);
  // The document keeps its own name.
  EXPECT_EQ(FDoc->FileName(), Scratch.Path() / "Report.rtf");
}

TEST_F(SaveAsWebDialogTest, TheDocumentKeepsThePageTextsForItsLaterPages) {
  Hooks.RunForm = [&](TSaveAsWebForm& form) {
    form.TitleEdt->setText(QStringLiteral("Quarterly report"));
    form.KeywordsEdt->setText(QStringLiteral("sales"));
    form.AuthorEdt->setText(QStringLiteral("Ben"));
    return form.Commit();
  };
  // This first run is accepted, which is what stores the three texts with the document.
  SaveAsWebPage(*FDoc, Hooks);
  EXPECT_EQ(WebPageInfoOf(*FDoc).Title, u"Quarterly report");
  EXPECT_EQ(WebPageInfoOf(*FDoc).Keywords, u"sales");
  EXPECT_EQ(WebPageInfoOf(*FDoc).Author, u"Ben");

  // The dialog itself always offers the title the text suggests.
  QString offered;
  // Replaces the accepting hook; this run only looks at the offered title and then cancels.
  Hooks.RunForm = [&](TSaveAsWebForm& form) {
    offered = form.TitleEdt->text();
    return false;
  };
  SaveAsWebPage(*FDoc, Hooks);
  EXPECT_NE(offered, QStringLiteral("Quarterly report"));
  EXPECT_EQ(WebPageInfoOf(*FDoc).Title, u"Quarterly report") << "a dialog left with Cancel keeps the record";

  // A page written without the dialog describes itself the same way.
  const fs::path later = Scratch.Path() / "later.htm";
  // The settings are default ones, so the title, keywords and author found below come from the
  // document's record. Zero is the success result.
  ASSERT_EQ(WriteWebPage(*FDoc, later, THtmlPageSettings{}), 0);
  const std::string page = ReadFile(later);
  EXPECT_NE(page.find("<title>Quarterly report</title>"), std::string::npos) << page;
  EXPECT_NE(page.find("<meta name=\"keywords\" content=\"sales\">"), std::string::npos) << page;
  EXPECT_NE(page.find("<meta name=\"Author\" content=\"Ben\">"), std::string::npos) << page;
}

TEST_F(SaveAsWebDialogTest, BackgroundPictureGoesFirstAndAMissingOneStopsTheCommit) {
  const fs::path picture = Scratch.Path() / "Paper.PNG";
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the form looks for it. Its content is no image, which the export does not mind.
  std::ofstream(picture) << "not really a picture";
  // Set before the form is constructed, because the form fills its picture box and enables its
  // Clear button from these options.
  Options().SaveAsWeb.BkImg = picture;
  Options().SaveAsWeb.SepFldr = true;
  TSaveAsWebForm form(*FDoc, FPage, Hooks);
  EXPECT_TRUE(form.ClearPictBtn->isEnabled());
  EXPECT_EQ(form.PictEdit->text().toStdString(), picture.string());
  ASSERT_TRUE(form.Commit());
  ASSERT_EQ(WriteWebPageWithOptions(*FDoc, FPage, Options().SaveAsWeb, Hooks.TickCount), 0);
  // With SepFldr on, the picture lands in a folder named after the page, Report_files. It takes
  // the first number, and its extension .PNG is written in lower case.
  EXPECT_NE(ReadFile(FPage).find("<body background=\"Report_files/Img000001.png\">"), std::string::npos)
      << ReadFile(FPage);
  EXPECT_TRUE(fs::is_regular_file(FPage.parent_path() / "Report_files" / "Img000001.png"));

  // The form still names the picture, so the second commit meets a path that no longer exists.
  fs::remove(picture);
  // Commit reports the failure in a message box; MessageDuring returns the text shown while the
  // lambda runs.
  const std::u16string said = MessageDuring([&] { EXPECT_FALSE(form.Commit()); }, &form);
  EXPECT_EQ(said, u"Cannot open file \"" + picture.u16string() + u"\".");
  // Clearing changes the stored options at once, without a commit.
  form.ClearPictureClick();
  EXPECT_FALSE(form.ClearPictBtn->isEnabled());
  EXPECT_EQ(form.PictEdit->text(), "(None)");
  EXPECT_TRUE(Options().SaveAsWeb.BkImg.empty());
}

}  // namespace
}  // namespace tessarin::test
