#include "app/ProgramParts.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

#include "app/MainWindowFixture.h"
#include "document/editing/Fields.h"
#include "document/io/crypt/TEncryptionManager.h"
#include "document/model/TDocSelection.h"
#include "document/model/THighlighting.h"
#include "document/model/TSection.h"
#include "ui/commands/TCommandManager.h"
#include "ui/docwindow/DocWindowServices.h"
#include "ui/docwindow/TDocForm.h"
#include "ui/filecommands/FileEditInstall.h"
#include "ui/mainwindow/MainForm.h"

namespace tessarin::test {
namespace {

class ProgramPartsTest : public TMainWindowTest {};

// The desktop adds the application's display name to every window title; the program's name is
// the main window's own caption, so it must not be that name as well.
TEST_F(ProgramPartsTest, TheProgramNameIsTheWindowsCaptionOnlyOnce) {
  Parts->SetApplicationTitle(u"Tessarin Word Processor");
  EXPECT_EQ(Form->windowTitle(), "Tessarin Word Processor");
  EXPECT_EQ(Parts->MainWindowCaption(), u"Tessarin Word Processor");
  EXPECT_NE(QGuiApplication::applicationDisplayName(), "Tessarin Word Processor");
}

// Selecting a word starts the search for its other instances, which idle time runs on: the
// services it needs are the program's, not a missing part that fails at every idle call.
TEST_F(ProgramPartsTest, TheHighlightsOfASelectedWordRunOnTheProgramsServices) {
  ASSERT_NE(HighlightServices(), nullptr);
  TDoc& doc = Open(Document("words.rtf", "word one word two word"));
  SetSelection(doc, 0, 0, 0, 4, 0);
  THighlighting& highlighting = doc.Highlighting();
  highlighting.StartInstanceHighlight();
  for (int i = 0; i < 100 && highlighting.SearchState() >= 0; ++i) {
    EXPECT_NO_THROW(highlighting.RunInstanceSearchSlice());
  }
  EXPECT_EQ(highlighting.SearchState(), InstanceSearch::Finished);
  EXPECT_EQ(highlighting.InstanceCount(), 3);
  EXPECT_NO_THROW(highlighting.IsTemporaryHighlightDue());
}

TEST_F(ProgramPartsTest, LinksAndThePreviewedKeyHaveTheProgramsAnswers) {
  EXPECT_NE(LinkTargets(), nullptr);
  TFileCommands* file = InstalledFileCommands();
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(file->Hooks().ForgetPreviewedFile);
  GetEncryptionManager().RememberForPreview(Scratch.Path() / "secret.cod", nullptr);
  file->Hooks().ForgetPreviewedFile();
  EXPECT_TRUE(GetEncryptionManager().PreviewFile().empty());
  ASSERT_TRUE(file->Hooks().VizariVevaDoc);
  ASSERT_TRUE(file->Hooks().IsVizariVeva);
}

// A double-click into a header enters its editing through the program's header/footer host, and
// a second toggle leaves it.
TEST_F(ProgramPartsTest, AHeaderIsEditedThroughTheProgramsHost) {
  const std::filesystem::path file = Scratch.Path() / "header.rtf";
  WriteText(file, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\header \\pard\\f0 Head\\par}\\pard\\f0 Body\\par}");
  TDoc& doc = Open(file);
  ASSERT_GT(doc.PageCount(), 0);
  TField* area = nullptr;
  for (TField* slot : doc.Section(0).HeaderFooter)
    if (slot && !area) area = slot;
  ASSERT_NE(area, nullptr);
  EXPECT_NO_THROW(doc.ToggleHeaderFooterMode(area, 0, nullptr));
  EXPECT_EQ(doc.EditedHeaderFooter(), area);
  EXPECT_NO_THROW(doc.ToggleHeaderFooterMode(nullptr, 0, nullptr));
  EXPECT_EQ(doc.EditedHeaderFooter(), nullptr);
}

// What the program cannot run is disabled with its reason, so no menu, bar or key offers it;
// what it runs stays enabled.
TEST_F(ProgramPartsTest, CommandsThisVersionCannotRunAreDisabledWithTheirReason) {
  TDoc& doc = Open(Document("plain.rtf", "Some text"));
  doc.SetModified(true);
  TCommandManager& manager = CommandManager();
  for (const int32_t id : {8120, 640, 700, 3400, 203600}) {
    EXPECT_FALSE(manager.IsEnabled(id)) << id;
    EXPECT_EQ(manager.GetDisabledReason(), "it is not available in this version") << id;
  }
  for (const int32_t id : {180, 7000, 3740, 212100, 8100, 6000, 6060, 6174, 7200, 90000, 90020, 90040, 90060, 90105,
                           101220}) {
    EXPECT_TRUE(manager.IsEnabled(id)) << id << " " << manager.GetDisabledReason();
  }
}

// The window commands act on the main window's own document windows.
TEST_F(ProgramPartsTest, MinimizeAllAndItsUndoRunOnTheDocumentWindows) {
  TDoc& first = Open(Document("first.rtf", "One"));
  TDoc& second = Open(Document("second.rtf", "Two"));
  TCommandManager& manager = CommandManager();
  EXPECT_FALSE(manager.IsEnabled(90080)) << "nothing is minimised yet";
  ASSERT_TRUE(manager.IsEnabled(90060));
  manager.Execute(90060);
  for (TDoc* doc : {&first, &second}) EXPECT_TRUE(DocFormOf(*doc)->parentWidget()->isMinimized());
  EXPECT_FALSE(manager.IsEnabled(90060)) << "every window is minimised";
  ASSERT_TRUE(manager.IsEnabled(90080));
  manager.Execute(90080);
  for (TDoc* doc : {&first, &second}) EXPECT_FALSE(DocFormOf(*doc)->parentWidget()->isMinimized());
  EXPECT_FALSE(manager.IsEnabled(90080));
  ASSERT_TRUE(manager.IsEnabled(90106));
  manager.Execute(90106);
  EXPECT_EQ(Form->ActiveDocForm(), DocFormOf(second));
}

}  // namespace
}  // namespace tessarin::test
