// The main window as the program's start-up makes it: the menus from the resources, documents in
// the document area, activation, the close question and dropped files.
#include "ui/mainwindow/MainForm.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QUrl>

#include <memory>

#include "app/MainWindowFixture.h"
#include "app/ProgramParts.h"
#include "ui/statusbar/TStatusBar.h"
#include "app/ProgramStartup.h"
#include "document/io/FormatDetection.h"
#include "document/io/LoadFakes.h"
#include "document/model/TDoc.h"
#include "foundation/ProgramFlags.h"
#include "foundation/Resources.h"
#include "foundation/ScratchFolders.h"
#include "foundation/TOptions.h"
#include "foundation/TOptionsHolder.h"
#include "support/SoundRecorder.h"
#include "support/TestPaths.h"
#include "ui/docwindow/DocWindowServices.h"
#include "ui/docwindow/TDocForm.h"
#include "ui/mainwindow/DocDispatcherInstall.h"
#include "ui/toolbars/ToolbarCustomizing.h"

namespace tessarin {
namespace {

namespace fs = std::filesystem;

class MainFormTest : public test::TMainWindowTest {};

TEST_F(MainFormTest, MenusComeFromTheResourcesAndAreBound) {
  QStringList captions;
  for (QAction* item : Form->menuBar()->actions()) captions << item->text();
  EXPECT_EQ(captions, QStringList({"&File", "&Edit", "F&ormat", "&Insert", "&View", "&Tools", "&Help"}));
  // The items show their hot keys after a tab, as binding adds them.
  const QMenu* file = Form->menuBar()->actions().front()->menu();
  ASSERT_NE(file, nullptr);
  bool openWithKey = false;
  for (const QAction* item : file->actions()) openWithKey |= item->text() == "&Open...\tCtrl+O";
  EXPECT_TRUE(openWithKey);
  // The bars' popups are made with the menus, the others once on first use.
  QMenu* ruler = Form->LoadPopupMenu("RULER");
  EXPECT_FALSE(ruler->actions().isEmpty());
  EXPECT_EQ(Form->LoadPopupMenu("RULER"), ruler);
}

TEST_F(MainFormTest, DocumentsLiveInTheDocumentAreaAndFollowActivation) {
  TDoc& first = Open(Document("first.rtf", "One"));
  TDoc& second = Open(Document("zweite Übung.rtf", "Two"));
  ASSERT_EQ(Form->DocArea()->subWindowList().size(), 2);
  for (TDoc* doc : {&first, &second}) {
    const TDocForm* form = DocFormOf(*doc);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(Form->DocArea()->subWindowList().contains(qobject_cast<QMdiSubWindow*>(form->parentWidget())));
  }
  EXPECT_EQ(DocDispatcher().ActiveDoc(), &second);
  // The first window came maximised into the empty area; the second joins it maximised.
  EXPECT_TRUE(qobject_cast<QMdiSubWindow*>(DocFormOf(second)->parentWidget())->isMaximized());

  Form->ActivateDocWindow(first);
  QApplication::processEvents();
  EXPECT_EQ(DocDispatcher().ActiveDoc(), &first);
  EXPECT_EQ(Form->ActiveDocForm(), DocFormOf(first));

  // Closing a document's window takes its frame out of the area with it.
  DocFormOf(second)->parentWidget()->close();
  QApplication::processEvents();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(DocDispatcher().DocCount(), 1);
  EXPECT_EQ(Form->DocArea()->subWindowList().size(), 1);
}

TEST_F(MainFormTest, ActivatingAMinimisedDocumentRestoresItWithItsSound) {
  TDoc& first = Open(Document("first.rtf", "One"));
  TDoc& second = Open(Document("second.rtf", "Two"));
  auto* frame = qobject_cast<QMdiSubWindow*>(DocFormOf(first)->parentWidget());
  ASSERT_NE(frame, nullptr);
  frame->showMinimized();
  Form->ActivateDocWindow(second);
  QApplication::processEvents();
  ASSERT_EQ(DocDispatcher().ActiveDoc(), &second);

  test::TSoundRecorder sounds;
  Form->ActivateDocWindow(first);
  QApplication::processEvents();
  EXPECT_EQ(DocDispatcher().ActiveDoc(), &first);
  EXPECT_FALSE(frame->isMinimized());
  EXPECT_EQ(sounds.Events, (std::vector<int32_t>{4400}));
  // The window that is active already is not announced again.
  Form->ActivateDocWindow(first);
  QApplication::processEvents();
  EXPECT_EQ(sounds.Events, (std::vector<int32_t>{4400}));
}

TEST_F(MainFormTest, CloseQueryAsksForEachModifiedDocumentAndStopsAtCancel) {
  TDoc& first = Open(Document("first.rtf", "One"));
  TDoc& second = Open(Document("zweite Übung.rtf", "Two"));
  first.SetModified(true);
  second.SetModified(true);

  Boxes.Answers = {ModalResult::Cancel};
  EXPECT_FALSE(Form->FormCloseQuery());
  EXPECT_FALSE(Form->CloseConfirmed());
  ASSERT_EQ(Boxes.Asked.size(), 1u) << "the first refusal ends the questions";
  EXPECT_EQ(Boxes.Asked[0].Text, "Document \"first.rtf\" has been modified. Save changes?");
  EXPECT_EQ(DocDispatcher().DocCount(), 2);

  Boxes.Asked.clear();
  Boxes.Answers = {ModalResult::No, ModalResult::No};
  EXPECT_TRUE(Form->FormCloseQuery());
  EXPECT_TRUE(Form->CloseConfirmed());
  ASSERT_EQ(Boxes.Asked.size(), 2u);
  // An optional message, which the user may switch off; a name in any script reads as written.
  EXPECT_TRUE(Boxes.Asked[1].Optional);
  EXPECT_EQ(Boxes.Asked[1].ButtonsOrMessage, 6);
  EXPECT_EQ(Boxes.Asked[1].Text, "Document \"zweite Übung.rtf\" has been modified. Save changes?");
}

TEST_F(MainFormTest, CloseQueryRefusesWhileTheToolbarsAreCustomizedWithoutAskingAboutDocuments) {
  Open(Document("kept.rtf", "Kept")).SetModified(true);
  ToolbarCustomizing().Customizing = true;
  EXPECT_FALSE(Form->FormCloseQuery());
  EXPECT_FALSE(Form->CloseConfirmed());
  EXPECT_TRUE(Boxes.Asked.empty());
  ToolbarCustomizing().Customizing = false;
  Boxes.Answers = {ModalResult::No};
  EXPECT_TRUE(Form->FormCloseQuery());
}

// The automatic update check comes after the documents' questions, only when leaving is agreed,
// and not when another program (a restart) is queued to run after the exit.
TEST_F(MainFormTest, TheDueUpdateCheckRunsOnlyWhenLeavingIsAgreed) {
  int checks = 0;
  Form->RunDueUpdateCheck = [&checks] { ++checks; };
  Open(Document("kept.rtf", "Kept")).SetModified(true);
  Boxes.Answers = {ModalResult::Cancel};
  EXPECT_FALSE(Form->FormCloseQuery());
  EXPECT_EQ(checks, 0);
  Boxes.Answers = {ModalResult::No};
  EXPECT_TRUE(Form->FormCloseQuery());
  EXPECT_EQ(checks, 1);
  ProgramFlags().QueuedProgramPath = "/usr/bin/true";
  Boxes.Answers = {ModalResult::No};
  EXPECT_TRUE(Form->FormCloseQuery());
  ProgramFlags().QueuedProgramPath.clear();
  EXPECT_EQ(checks, 1);
  Form->RunDueUpdateCheck = nullptr;
}

TEST_F(MainFormTest, DroppedFilesOpenOnlyWhenTheOptionAllowsIt) {
  const fs::path file = Document("dropped.rtf", "Dropped");
  EXPECT_TRUE(Form->acceptDrops());

  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(file.string()))});
  // A drop reaches only the window that accepted the drag as it entered.
  QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Form, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Form, &drop);
  QApplication::processEvents();
  ASSERT_EQ(DocDispatcher().DocCount(), 1);
  EXPECT_EQ(DocDispatcher().Doc(0).FileName(), file);

  Options().Edit.Flags &= ~1u;
  Form->ApplyDropOption();
  EXPECT_FALSE(Form->acceptDrops());
  Options().Edit.Flags |= 1u;
}

TEST_F(MainFormTest, APictureOpensAsANewDocumentNamedAfterItThatHoldsThePicture) {
  std::filesystem::copy_file(test::TestDataDir() / "golden" / "box-paint-page.png", Scratch.Path() / "photo.png");
  ASSERT_TRUE(DocDispatcher().OpenFile(Scratch.Path() / "photo.png"));
  ASSERT_EQ(DocDispatcher().DocCount(), 1);
  TDoc& doc = DocDispatcher().Doc(0);
  EXPECT_EQ(doc.FileName(), Scratch.Path() / "photo.rtf");
  EXPECT_FALSE(doc.Modified());
  EXPECT_FALSE(doc.CanUndo());
  ASSERT_GE(doc.ParCount(), 1);
  EXPECT_GE(doc.Par(0).Length(), 2) << "the picture stands in the first paragraph";

  // The name is taken now: a second one keeps its default name.
  ASSERT_TRUE(DocDispatcher().OpenFile(Scratch.Path() / "photo.png"));
  EXPECT_NE(DocDispatcher().Doc(1).FileName(), Scratch.Path() / "photo.rtf");
}

// A document that loads while a long command shows its progress gives that progress back: an RTF
// file, and a plain-text file whose template loads inside its own load.
TEST_F(MainFormTest, ALoadInsideAnotherProgressGivesTheOuterProgressBack) {
  const fs::path text = Scratch.Path() / "notes.txt";
  test::WriteText(text, "plain words\n");
  auto* line = Form->findChild<QLabel*>("StatusLine");
  ASSERT_NE(line, nullptr);
  ASSERT_TRUE(line->isVisible());
  auto* bar = Form->findChild<TStatusBar*>();
  for (const fs::path& file : {Document("inner.rtf", "Inner"), text}) {
    TStatusProgress& progress = Form->Progress();
    Form->BeginProgress(40, u"Performing Paste ...");
    Form->SetProgress(10);
    Open(file);
    EXPECT_TRUE(progress.ProgressShown()) << file;
    EXPECT_EQ(progress.Position(), 10) << file;
    EXPECT_EQ(progress.Maximum(), 40) << file;
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->MessageKind(), StatusMessageKind::Progress) << file;
    EXPECT_EQ(bar->MessageText(), "Performing Paste ...") << file;
    Form->EndProgress(true);
    EXPECT_FALSE(progress.ProgressShown());
  }
  // Without an outer progress the load leaves none behind.
  Open(Document("alone.rtf", "Alone"));
  EXPECT_FALSE(Form->Progress().ProgressShown());
  EXPECT_EQ(line->text(), "");
}

}  // namespace
}  // namespace tessarin
