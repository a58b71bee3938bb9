// The main window as the user reaches it with the mouse: the main menu's drop-downs, and files
// dragged onto the window after the settings were loaded.
#include "ui/mainwindow/MainForm.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QEventLoop>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <set>

#include "app/MainWindowFixture.h"
#include "controls/MessageBoxes.h"
#include "controls/TValidationEdit.h"
#include "controls/WindowHelpers.h"
#include "document/layout/Caret.h"
#include "document/layout/Pagination.h"
#include "document/io/IMessageBoxes.h"
#include "document/model/TDoc.h"
#include "foundation/InstanceHandOff.h"
#include "foundation/TColorManager.h"
#include "foundation/TFontManager.h"
#include "foundation/TOptions.h"
#include "ui/commands/TCommandManager.h"
#include "ui/dialogs/address/AddressDialogs.h"
#include "ui/dialogs/common/FontSizesForm.h"
#include "ui/dialogs/language/StrListEdit.h"
#include "ui/dialogs/options/OptionsForm.h"
#include "ui/docwindow/DocWindowServices.h"
#include "ui/docwindow/Ruler.h"
#include "ui/docwindow/TDocForm.h"
#include "ui/mainwindow/UiRefresh.h"
#include "ui/statusbar/StatusBarLayout.h"
#include "ui/statusbar/StatusPanelTexts.h"
#include "ui/statusbar/TStatusBar.h"
#include "ui/statusbar/WritingTarget.h"

namespace tessarin {
namespace {

TEST(CascadePlacementTest, WindowsStepDownAndRightAndStartOverWhenTheyNoLongerFit) {
  const QSize area(800, 600);
  QPoint cascade(123, 45);
  const struct {
    bool first;
    QRect placement;
    const char* why;
  } steps[] = {
      {true, QRect(QPoint(6, 6), QPoint(787, 587)), "the first window at the origin"},
      {false, QRect(QPoint(36, 36), QPoint(787, 587)), "the next one step further"},
      {false, QRect(QPoint(66, 66), QPoint(787, 587)), "and again"},
  };
  for (const auto& c : steps) EXPECT_EQ(NextCascadePlacement(cascade, c.first, 30, area, 100), c.placement) << c.why;
  // Down to where twice the minimum side no longer fits below the point: back to the origin.
  cascade = QPoint(390, 390);
  EXPECT_EQ(NextCascadePlacement(cascade, false, 30, area, 100).topLeft(), QPoint(6, 6));
  EXPECT_EQ(cascade, QPoint(0, 0));
  cascade = QPoint(360, 360);
  EXPECT_EQ(NextCascadePlacement(cascade, false, 30, area, 100).topLeft(), QPoint(396, 396)) << "still fits";
}

class MainFormViewTest : public test::TMainWindowTest {
protected:
  // Opens the main menu's drop-down by a click on its caption in the menu bar; the window's own
  // refresh has run before, as it does while the user moves to the menu.
  QMenu* OpenDropDown(const QString& caption) {
    QMenuBar* bar = Form->menuBar();
    QApplication::processEvents();
    for (QAction* item : bar->actions()) {
      if (item->text() != caption) continue;
      const QPointF point = bar->actionGeometry(item).center();
      QMouseEvent press(QEvent::MouseButtonPress, point, bar->mapToGlobal(point), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
      QApplication::sendEvent(bar, &press);
      QMouseEvent release(QEvent::MouseButtonRelease, point, bar->mapToGlobal(point), Qt::LeftButton, Qt::NoButton,
                          Qt::NoModifier);
      QApplication::sendEvent(bar, &release);
      // As it opened: nothing else has run since, as nothing else runs while the user reads it.
      return item->menu();
    }
    ADD_FAILURE() << "no drop-down " << caption.toStdString();
    return nullptr;
  }
  static QAction* Item(QMenu& menu, int32_t command) {
    for (QAction* item : menu.actions())
      if (MenuItemTag(item) == command) return item;
    return nullptr;
  }
  static void Wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
  }
  // The caption without the hot key that binding adds after a tab.
  static QString Caption(const QAction* item) { return item ? item->text().section(u'\t', 0, 0) : QString(); }
};

TEST_F(MainFormViewTest, TheDesktopsColourAndFontChangesReachTheWindow) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += "Line " + std::to_string(i) + " of a document of many pages.\\par ";
  TDoc& doc = Open(Document("a.rtf", text));
  // The ruler's core follows the desktop's window colour in the standard scheme.
  const QPalette before = QApplication::palette();
  QPalette changed = before;
  changed.setColor(QPalette::Active, QPalette::Base, QColor(1, 2, 3));
  QApplication::setPalette(changed);
  QApplication::processEvents();
  EXPECT_EQ(ColorManager().SchemePalette().Color(TColorItem::RulerCore), 0x030201);
  QApplication::setPalette(before);
  QApplication::processEvents();
  EXPECT_NE(ColorManager().SchemePalette().Color(TColorItem::RulerCore), 0x030201);

  // Fonts installed or removed: every open document is laid out again with what is there now.
  PaginateAll(doc);
  ASSERT_TRUE(doc.HasState(DocState::PaginationComplete));
  emit qApp->fontDatabaseChanged();
  // The window takes the change from its queue (and nothing else, not the idle pagination).
  QCoreApplication::sendPostedEvents(Form, QEvent::MetaCall);
  EXPECT_FALSE(doc.HasState(DocState::PaginationComplete));
}

// Tools | Options, General page, "My Favorite Fonts...": a font added in the list editor becomes
// a favourite once both dialogs are confirmed, and the font lists put it first.
TEST_F(MainFormViewTest, AFavouriteFontChosenInTheOptionsDialogHeadsTheFontLists) {
  Open(Document("a.rtf", "Text"));
  FontManager().SetFontHistory({});
  bool edited = false;
  QTimer::singleShot(0, [&] {
    auto* options = dynamic_cast<TOptionsEditorForm*>(QApplication::activeModalWidget());
    if (!options) return;
    QTimer::singleShot(0, [&] {
      auto* editor = dynamic_cast<TStrLstEditForm*>(QApplication::activeModalWidget());
      if (editor && editor->PredefCmbBx) {
        const int row = editor->PredefCmbBx->findText("DejaVu Serif");
        editor->PredefCmbBx->setCurrentIndex(row);
        editor->AddBtn->click();
        edited = row >= 0;
        editor->grab().save(QCoreApplication::applicationDirPath() + "/favourite-fonts.png");
      }
      if (QWidget* dialog = QApplication::activeModalWidget()) {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(dialog, &enter);
      }
    });
    ASSERT_TRUE(options->FavFntBtn->isEnabled());
    options->FavFntBtn->click();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(options, &enter);
  });
  CommandManager().Execute(640);
  ASSERT_TRUE(edited);
  EXPECT_EQ(FontManager().FontHistory(), std::vector<std::string>{"DejaVu Serif"});
  const std::vector<TFontNameItem> names = FontManager().GetFontNames();
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.front().Name, "DejaVu Serif");
  FontManager().SetFontHistory({});
}

// The Options dialog's Address Books button opens the book manager, and font sizes edited from
// the dialog are kept on OK.
TEST_F(MainFormViewTest, TheOptionsDialogOpensTheAddressBooksAndKeepsEditedFontSizes) {
  Open(Document("a.rtf", "Text"));
  const std::vector<int32_t> sizesBefore = Options().General.FontSizes;
  bool managerShown = false;
  bool sizeAdded = false;
  const auto closeWithKey = [](Qt::Key key) {
    if (QWidget* dialog = QApplication::activeModalWidget()) {
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
      QApplication::sendEvent(dialog, &press);
    }
  };
  QTimer::singleShot(0, [&] {
    auto* options = dynamic_cast<TOptionsEditorForm*>(QApplication::activeModalWidget());
    if (!options) return;
    QTimer::singleShot(0, [&] {
      managerShown = dynamic_cast<TManageAddrBookFrm*>(QApplication::activeModalWidget()) != nullptr;
      if (QWidget* manager = QApplication::activeModalWidget(); manager && manager != options) manager->close();
    });
    EXPECT_TRUE(options->AddrBooksBtn->isEnabled());
    options->AddrBooksBtn->click();
    QTimer::singleShot(0, [&] {
      if (auto* sizes = dynamic_cast<TFontSizesForm*>(QApplication::activeModalWidget())) {
        sizes->UpDnEdt->SetValue(105);
        sizes->Add();
        sizeAdded = true;
      }
      closeWithKey(Qt::Key_Return);
    });
    options->FntSizesBtn->click();
    closeWithKey(Qt::Key_Return);
  });
  CommandManager().Execute(640);
  EXPECT_TRUE(managerShown);
  ASSERT_TRUE(sizeAdded);
  const std::vector<int32_t>& sizes = Options().General.FontSizes;
  EXPECT_NE(std::find(sizes.begin(), sizes.end(), 21), sizes.end()) << "10.5 points among the sizes offered";
  Options().General.FontSizes = sizesBefore;
}

// The open windows take new colours from the desktop or the Options dialog at their next paint:
// the rulers and the documents are drawn again, and the window refreshes around them.
TEST_F(MainFormViewTest, AColourChangeRedrawsTheOpenWindowsRulersAndDocuments) {
  TDoc& doc = Open(Document("a.rtf", "Text"));
  TDocForm* form = DocFormOf(doc);
  ASSERT_NE(form, nullptr);
  auto* ruler = static_cast<TRuler*>(form->Ruler());
  ruler->grab();
  const QPalette before = QApplication::palette();
  QPalette changed = before;
  changed.setColor(QPalette::Active, QPalette::Base, QColor(1, 2, 3));
  QApplication::setPalette(changed);
  QApplication::processEvents();
  const QImage image = ruler->grab().toImage();
  EXPECT_EQ(ruler->Colors().Core, QColor(1, 2, 3));
  EXPECT_EQ(image.pixelColor(image.width() / 2, 6), QColor(1, 2, 3));
  QApplication::setPalette(before);
  QApplication::processEvents();
  ruler->grab();
  EXPECT_NE(ruler->Colors().Core, QColor(1, 2, 3));

  // A scheme chosen in the Options dialog reaches the rulers that were open before.
  TColorScheme scheme = Options().Colors.ColorScheme;
  scheme.Colors[size_t(TColorItem::RulerCore)] = 0x0A0B0C;
  Options().Colors.ColorScheme.Assign(scheme);
  QApplication::processEvents();
  ASSERT_FALSE(UiRefresh()->RefreshNeeded());
  ColorManager().SchemeChanged(Options().Colors.ColorScheme);
  EXPECT_TRUE(UiRefresh()->RefreshNeeded()) << "the documents were laid out again";
  ruler->grab();
  EXPECT_EQ(ruler->Colors().Core, QColor(0x0C, 0x0B, 0x0A));
}

// A box's answer may have changed what the menus and bars show: they are brought up to date after it.
TEST_F(MainFormViewTest, AnAnsweredMessageBoxRefreshesTheWindow) {
  Open(Document("a.rtf", "Text"));
  QApplication::processEvents();
  ASSERT_FALSE(UiRefresh()->RefreshNeeded());
  QTimer::singleShot(0, [] {
    if (QWidget* box = QApplication::activeModalWidget()) box->close();
  });
  EXPECT_EQ(ShowMessageBox(u"Done.", MsgKind::Information, MsgSet::Ok), MsgResult::Ok);
  EXPECT_TRUE(UiRefresh()->RefreshNeeded());
}

TEST_F(MainFormViewTest, TheViewDropDownTicksTheBarsThatAreShown) {
  Open(Document("a.rtf", "Text"));
  Options().View.StatusBar = true;
  QMenu* view = OpenDropDown("&View");
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->isVisible());
  QAction* statusBar = Item(*view, 6140);
  ASSERT_NE(statusBar, nullptr);
  EXPECT_TRUE(statusBar->isCheckable());
  EXPECT_TRUE(statusBar->isChecked()) << "the status bar is shown";
  view->hide();

  Options().View.StatusBar = false;
  view = OpenDropDown("&View");
  EXPECT_FALSE(Item(*view, 6140)->isChecked());
  view->hide();
  Options().View.StatusBar = true;
}

// Only the menu bar's own captions get unique accelerators; inside a drop-down two items may share
// one, as the resources give them.
TEST_F(MainFormViewTest, ADropDownKeepsTheAcceleratorsOfItsItems) {
  Open(Document("a.rtf", "Text"));
  QMenu* edit = OpenDropDown("&Edit");
  ASSERT_NE(edit, nullptr);
  QStringList captions;
  for (const QAction* item : edit->actions()) {
    if (Caption(item).contains(u'V', Qt::CaseInsensitive) && Caption(item).contains(u'&')) captions << Caption(item);
  }
  EXPECT_TRUE(captions.contains("In&vert Selection")) << captions.join(" | ").toStdString();
  EXPECT_TRUE(captions.contains("Vizari &Veva")) << captions.join(" | ").toStdString();
  edit->hide();
}

// The window is made before the settings are loaded: what the loaded option says decides.
TEST_F(MainFormViewTest, FilesDraggedOnTheWindowFollowTheOptionAsLoaded) {
  const std::filesystem::path file = Document("dropped.rtf", "Dropped");
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(file.string()))});
  const auto dragEnters = [&] {
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Form, &enter);
    return enter.isAccepted();
  };
  Options().Edit.Flags &= ~1u;  // as the settings store it, read after the window was made
  EXPECT_FALSE(dragEnters());
  QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Form, &drop);
  QApplication::processEvents();
  EXPECT_EQ(DocDispatcher().DocCount(), 0);

  Options().Edit.Flags |= 1u;
  EXPECT_TRUE(dragEnters());
}

// A second start handed this window a document to print, which this version cannot: the document
// is opened and stays open, the user here is told why it was not printed, and the answer is no.
TEST_F(MainFormViewTest, ADocumentHandedOverForPrintingThatIsNotPrintedStaysOpen) {
  const std::filesystem::path file = Document("R\xC3\xA9sum\xC3\xA9.rtf", "Text");
  TInstanceReceiver receiver(*Form);
  // The user cancels the Print dialog: the other start learns that nothing was printed, and no
  // box follows, the user having decided it.
  bool dialogShown = false;
  QTimer::singleShot(0, [&dialogShown] {
    if (QWidget* dialog = QApplication::activeModalWidget()) {
      dialogShown = true;
      QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(dialog, &escape);
    }
  });
  EXPECT_EQ(receiver.AnswerRequest({InstanceRequest::PrintFile, file.string()}), 0);
  EXPECT_TRUE(dialogShown);
  ASSERT_EQ(DocDispatcher().DocCount(), 1);
  EXPECT_EQ(DocDispatcher().Doc(0).FileName(), file);
  QApplication::processEvents();
  EXPECT_TRUE(Boxes.Asked.empty());
}

// A writing target of three words reached by typing: the idle pass counts for the document, whose
// panel then fills and blinks in its two greens. The words may be in a language with no
// spellchecker on the machine: typing is activity, so the offer of one waits for the user to rest.
TEST_F(MainFormViewTest, TypingUpToTheWritingTargetFillsItsPanelAndMakesItBlink) {
  Options().View.StatusBar = true;
  Options().View.SBarPanels3 |= 1u << StatusPanel::WritingTarget;
  TDoc& doc = Open(Document("target.rtf", "Start"));
  TDocFileSettings& target = doc.FileSettings();
  target.WritingTarget = 3;
  target.WritingTargetKind = WritingTargetUnit::Words;
  target.WritingTargetRelativeTo = 1;
  Parts->PostStartupDone();
  TDocForm* form = DocFormOf(doc);
  ASSERT_NE(form, nullptr);
  doc.SetCaretAt(0, doc.Par(0).Length() - 1, CaretFlag::CollapseSelection, 0);
  for (const QChar c : QString(" one two three")) {
    const int key = c == u' ' ? int(Qt::Key_Space) : int(Qt::Key_A + (c.unicode() - u'a'));
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
    QApplication::sendEvent(form, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
    QApplication::sendEvent(form, &release);
  }
  auto* bar = qobject_cast<TStatusBar*>(Form->StatusBarWidget());
  ASSERT_NE(bar, nullptr);
  std::set<int> greens;
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 3000 && (target.WritingTargetProgress != WritingTargetReached || greens.size() < 2)) {
    Wait(50);
    if (target.WritingTargetProgress != WritingTargetReached) continue;
    const TBarRect panel = bar->GetPanelRect(StatusPanel::WritingTarget);
    const QColor fill = bar->grab().toImage().pixelColor(panel.Left + 2, panel.Top + panel.Height() / 2);
    if (fill.red() == 0 && fill.blue() == 0) greens.insert(fill.green());
  }
  EXPECT_EQ(target.WritingTargetProgress, WritingTargetReached);
  EXPECT_EQ(bar->PanelText(StatusPanel::WritingTarget), "   3 of 3 words   ");
  EXPECT_EQ(greens, (std::set<int>{208, 240})) << "the whole panel filled, in both phases of the blink";
}

}  // namespace
}  // namespace tessarin
