/*
 * Checks the dispatcher's free helper functions: names for mailed files, arguments for the mail
 * command, files taken from a drop, dialog filters, the template chooser and the order of document
 * tabs. The first group are plain tests that hand in values and compare the result. The template
 * and tab tests use a fixture that supplies a scratch folder, a templates folder, a dispatcher and
 * queued message box answers, because those helpers look at real files, options or open documents.
 */
#include "ui/mainwindow/DispatcherHelpers.h"

#include <gtest/gtest.h>

#include <QMimeData>
#include <QUrl>

#include "ui/mainwindow/DispatcherFakes.h"
#include "ui/mainwindow/FileKinds.h"
#include "ui/mainwindow/Templates.h"

namespace tessarin::test {
namespace {

namespace fs = std::filesystem;

TEST(DispatcherHelpersTest, RepeatedMailNamesGetTheFirstFreeNumberBeforeTheExtension) {
  const std::vector<fs::path> names = {"/a/report.rtf", "/b/Report.rtf", "/c/report (1).rtf", "/d/report.rtf",
                                       "/e/notes"};
  EXPECT_EQ(MailDisplayNames(names),
            (std::vector<std::string>{"report.rtf", "Report (1).rtf", "report (1) (1).rtf", "report (2).rtf", "notes"}));
}

TEST(DispatcherHelpersTest, TheMailCommandGetsEachFileAsOneArgumentNeverAShellString) {
  const QStringList args = DesktopMailArguments({"/tmp/x/a b.rtf", "/tmp/x/$(rm -rf ~);.rtf"});
  EXPECT_EQ(args, (QStringList{"--attach", "/tmp/x/a b.rtf", "--attach", "/tmp/x/$(rm -rf ~);.rtf"}));
}

TEST(DispatcherHelpersTest, DroppedLocalFilesComeInDropOrderAndOtherAddressesAreLeftOut) {
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile("/home/u/b.rtf"), QUrl("https://example.org/x.rtf"), QUrl::fromLocalFile("/home/u/a b.txt")});
  EXPECT_EQ(GetDroppedFiles(data), (std::vector<fs::path>{"/home/u/b.rtf", "/home/u/a b.txt"}));
}

TEST(DispatcherHelpersTest, DialogFiltersBecomeTheToolkitsNameFilters) {
  const QStringList filters = QtNameFilters(SaveDocumentFilter());
  ASSERT_EQ(filters.size(), 5);
  EXPECT_EQ(filters[0], "Rich Text Format (*.rtf)");
  EXPECT_EQ(QtNameFilters(OpenDocumentFilter()).at(7),
            "All Document Types (*.rtf *.doc *.docx *.dot *.odt *.cod *.wri *.txt)");
}

class TemplateChooserTest : public TDispatcherTest {};

TEST_F(TemplateChooserTest, AChoiceOutsideTheTemplatesFolderIsExplainedAndTheDialogComesBack) {
  fs::create_directories(Templates / "Letters");
  WriteText(Templates / "Letters" / "Formal.rtf", "{\\rtf1 x\\par}");
  std::vector<fs::path> choices = {Folder / "elsewhere.rtf", Templates / "Letters" / "Formal.rtf"};
  std::vector<fs::path> starts;
  Boxes.Answers = {ModalResult::Ok};
  std::string name = "Missing.rtf";
  ASSERT_TRUE(SelectTemplateFile(name, Templates, [&](fs::path& file, const fs::path& start) {
    starts.push_back(start);
    // The preset Missing.rtf names no file, so the chooser starts with an empty path on both
    // rounds, the one after the refused choice included.
    EXPECT_TRUE(file.empty()) << "a missing preset is cleared";
    file = choices.at(starts.size() - 1);
    return true;
  }));
  // The name handed back is relative to the templates folder, so the subfolder Letters stays part
  // of it.
  EXPECT_EQ(name, (fs::path("Letters") / "Formal.rtf").string());
  EXPECT_EQ(starts, (std::vector<fs::path>{Templates, Templates}));
  ASSERT_EQ(Boxes.Asked.size(), 1u);
  EXPECT_EQ(Boxes.Asked[0].Text,
            "Document templates should be stored under this folder (or any of its subfolders):\r\r" + Templates.string());

  EXPECT_FALSE(SelectTemplateFile(name, Templates, [](fs::path&, const fs::path&) { return false; }));
  EXPECT_EQ(name, (fs::path("Letters") / "Formal.rtf").string()) << "Cancel keeps the name";
}

TEST_F(TemplateChooserTest, TemplatesAreListedWithTheBuiltInOnesEvenWhenTheirFilesAreMissing) {
  fs::create_directories(Templates / "Sub");
  WriteText(Templates / "Sub" / "Memo.docx", "x");
  WriteText(Templates / "normal.RTF", "x");
  WriteText(Templates / "readme.md", "x");
  std::vector<fs::path> list = ListTemplates(Templates);
  // The list is sorted here so that the test does not depend on the order in which the folder is
  // read. Plain.rtf appears without a file, while normal.RTF stands for the built-in Normal
  // template and is not listed a second time.
  std::sort(list.begin(), list.end());
  EXPECT_EQ(list, (std::vector<fs::path>{Templates / "Plain.rtf", Templates / "Sub" / "Memo.docx", Templates / "normal.RTF"}));

  // A built-in template needs both a built-in name, in any case, and a place directly in the
  // templates folder: Sub/Plain.rtf fails on its place although its name fits.
  const struct {
    fs::path file;
    bool inFolder, builtIn;
  } cases[] = {{Templates / "NORMAL.rtf", true, true},
               {Templates / "Sub" / "Plain.rtf", true, false},
               {Folder / "Normal.rtf", false, false},
               {Templates.parent_path().parent_path() / "x.rtf", false, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(IsInTemplatesFolder(c.file, Templates), c.inFolder) << c.file;
    EXPECT_EQ(IsBuiltInTemplate(c.file, Templates), c.builtIn) << c.file;
  }
}

TEST_F(TemplateChooserTest, EachFormatHasItsTemplateName) {
  Options().General.Templates.Files = {"General.rtf", "Doc.doc", "Docx.docx", "Secret.cod", "Text.txt"};
  // The index is the format number. Formats 3 and 5 have no template name of their own in the
  // options and fall back to the general one.
  const char* expected[] = {"General.rtf", "Doc.doc", "Docx.docx", "General.rtf", "Secret.cod", "General.rtf", "Text.txt"};
  for (int32_t format = 0; format < 7; ++format) EXPECT_EQ(GetFormatTemplateName(format), expected[format]) << format;
}

TEST_F(TemplateChooserTest, TabsSortByFileNameWithoutCaseAndEqualNamesByIdentity) {
  ASSERT_TRUE(Dispatcher->OpenDocument(RtfFile("beta.rtf", "b"), DetectDocFormat, 0));
  fs::create_directories(Folder / "x");
  WriteText(Folder / "x" / "Alpha.rtf", "{\\rtf1 a\\par}");
  WriteText(Folder / "x" / "beta.rtf", "{\\rtf1 b\\par}");
  ASSERT_TRUE(Dispatcher->OpenDocument(Folder / "x" / "Alpha.rtf", DetectDocFormat, 0));
  ASSERT_TRUE(Dispatcher->OpenDocument(Folder / "x" / "beta.rtf", DetectDocFormat, 0));
  TDoc& beta = Dispatcher->Doc(0);
  TDoc& alpha = Dispatcher->Doc(1);
  TDoc& beta2 = Dispatcher->Doc(2);
  EXPECT_LT(CompareDocsByName(alpha, beta), 0);
  EXPECT_GT(CompareDocsByName(beta, alpha), 0);
  // Which of two equal names comes first is left open. The test asks only that the result is not
  // zero and changes sign when the arguments are swapped, as a sort needs.
  EXPECT_NE(CompareDocsByName(beta, beta2), 0);
  EXPECT_EQ(CompareDocsByName(beta, beta2), -CompareDocsByName(beta2, beta));
  EXPECT_EQ(CompareDocsByName(beta, beta), 0);
}

}  // namespace
}  // namespace tessarin::test
