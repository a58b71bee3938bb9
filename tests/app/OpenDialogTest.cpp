// The main window's open and save paths as a user meets them: the Open Document dialog's types,
// the format question of a load and its "No", previews in the dialog, and the name after Save As.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <QLineEdit>

#include <functional>
#include <string>
#include <vector>

#include "app/MainWindowFixture.h"
#include "document/io/IMessageBoxes.h"
#include "document/model/TDoc.h"
#include "foundation/OptionsServices.h"
#include "foundation/TOptionsHolder.h"
#include "foundation/Utf8.h"
#include "support/ModalWatchdog.h"
#include "support/TestPaths.h"
#include "ui/commands/TCommandManager.h"
#include "ui/docwindow/DocWindowServices.h"
#include "ui/docwindow/TDocForm.h"
#include "ui/docwindow/TDocPreviewer.h"
#include "ui/filecommands/FileCommands.h"
#include "ui/filedialogs/FileDialogSet.h"
#include "ui/mainwindow/DocDispatcher.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/UiRefresh.h"
#include "ui/tabbar/TDocBar.h"

namespace tessarin {
namespace {

namespace fs = std::filesystem;

// Message boxes that let the test look at the windows while a question is on the screen.
class TWatchingBoxes final : public IMessageBoxes {
public:
  int32_t ShowMessageBox(const std::u16string& text, int32_t, int32_t) override { return Ask(text); }
  int32_t ShowOptionalMessage(const std::u16string& text, int32_t, int32_t) override { return Ask(text); }

  std::function<void()> WhileAsked;
  std::vector<int32_t> Answers;
  std::vector<std::string> Asked;

private:
  int32_t Ask(const std::u16string& text) {
    Asked.push_back(WideToUtf8(text));
    if (WhileAsked) WhileAsked();
    if (Answers.empty()) return ModalResult::Cancel;
    const int32_t answer = Answers.front();
    Answers.erase(Answers.begin());
    return answer;
  }
};

// Names the file as a user types it. A shown dialog gives its name box the focus, on a busy machine
// sometimes before the test acts, and selectFile then leaves the box alone, so the last run's name
// would be opened: the box gets the focus first, and the name is typed into it.
void ChooseName(TExOpenDialog& dialog, const QString& name) {
  if (auto* box = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
    dialog.activateWindow();
    box->setFocus();
    QApplication::processEvents();
  }
  dialog.selectFile(name);
  dialog.SetFileNameText(name);
}

// Acts on a dialog once its run has shown it (a command may work the event loop before).
void WhenShown(QWidget& dialog, std::function<void()> act) {
  auto* poll = new QTimer(&dialog);
  poll->setInterval(10);
  QObject::connect(poll, &QTimer::timeout, &dialog, [poll, &dialog, act = std::move(act)] {
    if (!dialog.isVisible()) return;
    poll->stop();
    poll->deleteLater();
    act();
  });
  poll->start();
}

class OpenDialogTest : public test::TMainWindowTest {
protected:
  void SetUp() override {
    test::TMainWindowTest::SetUp();
    SetMessageBoxes(&Watching);
    for (const char* name : {"sweep-report.docx", "sweep-report.odt", "sweep-report.doc"})
      fs::copy_file(test::TestDataDir() / "app" / name, Scratch.Path() / name);
  }

  QMdiSubWindow* FrameOf(TDoc& doc) { return qobject_cast<QMdiSubWindow*>(DocFormOf(doc)->parentWidget()); }
  int32_t ShownFrames() {
    int32_t shown = 0;
    for (const QMdiSubWindow* frame : Form->DocArea()->subWindowList()) shown += frame->isVisible() ? 1 : 0;
    return shown;
  }
  TExOpenDialog& OpenDialog() { return *Form->FileDialogs()->OpenDocDlg; }

  // Runs File > Open; while the dialog is shown, the type at typeIndex (0: as it stands) is
  // picked and the named file confirmed. Answers the type the dialog came up with.
  int32_t OpenThroughTheDialog(int32_t typeIndex, const std::string& name) {
    int32_t shownType = 0;
    WhenShown(OpenDialog(), [&] {
      TExOpenDialog& dialog = OpenDialog();
      shownType = dialog.FilterIndex();
      if (typeIndex > 0) dialog.SetFilterIndex(typeIndex);
      dialog.setDirectory(QString::fromStdString(Scratch.Path().string()));
      ChooseName(dialog, QString::fromStdString(name));
      static_cast<QDialog&>(dialog).accept();
    });
    CommandManager().Execute(FileCmd::Open);
    QApplication::processEvents();
    return shownType;
  }

  TWatchingBoxes Watching;
  test::TModalWatchdog Watchdog;
};

TEST_F(OpenDialogTest, EachTypeReadsOnlyTheFormatItNamesAndTheNextRunStartsOnTheTypeLastUsed) {
  constexpr int32_t AllDocumentTypes = 8;
  constexpr int32_t AllFiles = 9;
  constexpr int32_t Docx = 3;
  struct TCase {
    int32_t Type;
    const char* File;
    int32_t Format;
  };
  // A name typed past the type's pattern is read in its own format, as from the command line.
  const TCase cases[] = {{AllDocumentTypes, "sweep-report.docx", 2}, {Docx, "sweep-report.docx", 2},
                         {Docx, "sweep-report.odt", 3},              {AllFiles, "sweep-report.doc", 1},
                         {AllDocumentTypes, "sweep-report.odt", 3}};
  int32_t lastType = AllDocumentTypes;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.File + std::string(" under type ") + std::to_string(c.Type));
    const int32_t before = DocDispatcher().DocCount();
    EXPECT_EQ(OpenThroughTheDialog(c.Type, c.File), lastType);
    lastType = c.Type;
    EXPECT_TRUE(Watching.Asked.empty()) << Watching.Asked.front();
    Watching.Asked.clear();
    ASSERT_EQ(DocDispatcher().DocCount(), before + 1);
    TDoc& doc = DocDispatcher().Doc(before);
    EXPECT_EQ(doc.FileName(), Scratch.Path() / c.File);
    EXPECT_EQ(int32_t(doc.Format()), c.Format);
    DocDispatcher().RemoveDocument(doc, true);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // What the settings keep for the next start is the type last used.
  TSettingsParticipants& participants = OptionsHolder().Participants();
  ASSERT_NE(participants.MainWindow, nullptr);
  EXPECT_EQ(participants.MainWindow->DialogFilter(TDialogFilter::OpenDoc), lastType);
  participants.MainWindow->SetDialogFilter(TDialogFilter::OpenDoc, Docx);
  EXPECT_EQ(OpenThroughTheDialog(0, "sweep-report.docx"), Docx);
}

TEST_F(OpenDialogTest, AnswersToTheFormatQuestionLeaveTheOtherWindowsAsTheyWere) {
  TDoc& first = Open(Document("first.rtf", "One"));
  ASSERT_TRUE(FrameOf(first)->isMaximized());
  const QString title = Form->windowTitle();
  int32_t shownWhileAsked = -1;
  bool maximisedWhileAsked = false;
  TDoc* activeWhileAsked = nullptr;
  Watching.WhileAsked = [&] {
    QApplication::processEvents();
    shownWhileAsked = ShownFrames();
    maximisedWhileAsked = FrameOf(first)->isMaximized();
    activeWhileAsked = DocDispatcher().ActiveDoc();
  };

  // A DOCX file read as RTF: the question comes, and "No" leaves nothing open.
  const fs::path report = Scratch.Path() / "sweep-report.docx";
  Watching.Answers = {ModalResult::No};
  EXPECT_FALSE(DocDispatcher().OpenDocument(report, 0, 0));
  ASSERT_EQ(Watching.Asked.size(), 1u);
  EXPECT_NE(Watching.Asked.front().find("is not a valid file in format \"Rich Text Format\""), std::string::npos);
  EXPECT_EQ(shownWhileAsked, 1);
  EXPECT_TRUE(maximisedWhileAsked);
  EXPECT_EQ(activeWhileAsked, &first);
  // The window goes, and its frame after it.
  for (int pass = 0; pass < 2; ++pass) {
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  EXPECT_EQ(DocDispatcher().DocCount(), 1);
  EXPECT_EQ(Form->DocArea()->subWindowList().size(), 1);
  EXPECT_TRUE(FrameOf(first)->isMaximized());
  EXPECT_EQ(DocDispatcher().ActiveDoc(), &first);
  EXPECT_EQ(Form->windowTitle(), title);

  // "Yes" reads it as what it is; it joins the maximised window maximised once it is complete.
  Watching.Answers = {ModalResult::Yes};
  Watching.Asked.clear();
  ASSERT_TRUE(DocDispatcher().OpenDocument(report, 0, 0));
  QApplication::processEvents();
  EXPECT_EQ(shownWhileAsked, 1);
  EXPECT_EQ(activeWhileAsked, &first);
  TDoc& second = DocDispatcher().Doc(1);
  EXPECT_EQ(int32_t(second.Format()), 2);
  EXPECT_EQ(DocDispatcher().ActiveDoc(), &second);
  EXPECT_TRUE(FrameOf(second)->isVisible());
  EXPECT_TRUE(FrameOf(second)->isMaximized());
  EXPECT_TRUE(DocFormOf(second)->isVisible());
}

TEST_F(OpenDialogTest, APreviewedFileIsNoWindowOfTheDocumentArea) {
  TDoc& first = Open(Document("first.rtf", "One"));
  TDocPreviewer previewer;
  ASSERT_TRUE(previewer.OpenFile(Scratch.Path() / "sweep-report.odt", DetectDocFormat));
  QApplication::processEvents();
  // The preview's document is neither shown among the user's windows nor the active one, which
  // the background pagination works on.
  EXPECT_EQ(ShownFrames(), 1);
  EXPECT_TRUE(FrameOf(first)->isMaximized());
  EXPECT_EQ(DocDispatcher().ActiveDoc(), &first);
  previewer.CloseDocument();
  QApplication::processEvents();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(ShownFrames(), 1);
  EXPECT_EQ(DocDispatcher().ActiveDoc(), &first);
}

TEST_F(OpenDialogTest, SaveAsGivesTheWindowItsTabAndTheMainTitleTheNewName) {
  TDoc& doc = Open(Document("first.rtf", "One"));
  ASSERT_TRUE(FrameOf(doc)->isMaximized());
  const fs::path renamed = Scratch.Path() / "renamed.rtf";
  WhenShown(*Form->FileDialogs()->SaveAsDlg, [&] {
    TExSaveDialog& dialog = *Form->FileDialogs()->SaveAsDlg;
    dialog.setDirectory(QString::fromStdString(Scratch.Path().string()));
    ChooseName(dialog, QStringLiteral("renamed.rtf"));
    static_cast<QDialog&>(dialog).accept();
  });
  ASSERT_EQ(DocDispatcher().SaveDocumentAs(doc), 0);
  QApplication::processEvents();
  EXPECT_EQ(doc.FileName(), renamed);
  EXPECT_EQ(DocFormOf(doc)->windowTitle(), QStringLiteral("renamed.rtf"));
  EXPECT_EQ(FrameOf(doc)->windowTitle(), QStringLiteral("renamed.rtf"));
  EXPECT_TRUE(Form->windowTitle().contains(QStringLiteral("renamed.rtf"))) << Form->windowTitle().toStdString();
  EXPECT_FALSE(Form->windowTitle().contains(QStringLiteral("first.rtf"))) << Form->windowTitle().toStdString();
}

TEST_F(OpenDialogTest, SaveAsGivesTheDocumentBarTabTheNewName) {
  TDoc& doc = Open(Document("first.rtf", "One"));
  // The document bar shows from the second document on.
  Open(Document("second.rtf", "Two"));
  RefreshUiNow();
  auto* bar = qobject_cast<TDocBar*>(Form->DocBar());
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(bar->FindDocButton(&doc), nullptr);
  const fs::path renamed = Scratch.Path() / "renamed.rtf";
  WhenShown(*Form->FileDialogs()->SaveAsDlg, [&] {
    TExSaveDialog& dialog = *Form->FileDialogs()->SaveAsDlg;
    dialog.setDirectory(QString::fromStdString(Scratch.Path().string()));
    ChooseName(dialog, QStringLiteral("renamed.rtf"));
    static_cast<QDialog&>(dialog).accept();
  });
  ASSERT_EQ(DocDispatcher().SaveDocumentAs(doc), 0);
  QApplication::processEvents();
  TDocBarButton* tab = bar->FindDocButton(&doc);
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(tab->toolTip(), QString::fromStdString(renamed.string()));
  EXPECT_EQ(tab->Caption().find(u"first"), std::u16string::npos);
}

}  // namespace
}  // namespace tessarin
