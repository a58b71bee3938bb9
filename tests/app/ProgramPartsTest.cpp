#include "app/ProgramParts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTimer>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "app/MainWindowFixture.h"
#include "document/editing/EditPrimitives.h"
#include "document/editing/Fields.h"
#include "document/io/SaveCommands.h"
#include "document/io/crypt/TEncryptionManager.h"
#include "document/model/TDocSelection.h"
#include "document/model/THighlighting.h"
#include "document/model/TSection.h"
#include "tools/clipboard/ClipboardManager.h"
#include "ui/commands/TCommandManager.h"
#include "controls/TCharMap.h"
#include "ui/dialogs/fields/FieldDialog.h"
#include "ui/dialogs/fields/TocDialog.h"
#include "ui/dialogs/insert/InsertSymbolForm.h"
#include "ui/toolbars/CommandBar.h"
#include "ui/toolbars/FloatingToolbar.h"
#include "ui/controlboard/RevealPage.h"
#include "ui/controlboard/ControlBoardPages.h"
#include "ui/controlboard/SectionsPage.h"
#include "ui/controlboard/TControlBoard.h"
#include "controls/THyperBox.h"
#include "foundation/TLangManager.h"
#include "foundation/TOptions.h"
#include "controls/TScrollBarEx.h"
#include "ui/docwindow/DocWindowServices.h"
#include "ui/docwindow/TDocForm.h"
#include "ui/filecommands/FileEditInstall.h"
#include "ui/mainwindow/DocDispatcherInstall.h"
#include "ui/mainwindow/MainForm.h"

namespace tessarin::test {
namespace {

class ProgramPartsTest : public TMainWindowTest {};

QMdiSubWindow* DocFrameOf(TDoc& doc) { return qobject_cast<QMdiSubWindow*>(DocFormOf(doc)->parentWidget()); }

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

// The bank the last run saved is read as the window is made: "Paste from" and "Empty" follow
// what it holds without anyone touching the bank first.
TEST_F(ProgramPartsTest, TheVizariVevaIsThereFromTheStart) {
  TClipboardManager* manager = ClipboardManager();
  ASSERT_NE(manager, nullptr);
  EXPECT_TRUE(manager->HasVizariVeva());
}

// The field and contents dialogs read the program's date formats and templates through services
// the program installs; when the documents' part goes, so do they. A dialog made after the program
// ended (the widget tests make them alone in one process) read the freed options before.
TEST_F(ProgramPartsTest, TheDialogServicesGoWithTheDocumentsPart) {
  EXPECT_EQ(FieldDialogServices().DateTimes, &Options().DateTimeFormats);
  EXPECT_TRUE(TocDialogServices().ListTemplates);
  Parts->FreeDocDispatcher();
  EXPECT_EQ(FieldDialogServices().DateTimes, nullptr);
  EXPECT_FALSE(TocDialogServices().ListTemplates);
  EXPECT_FALSE(TocDialogServices().ActiveDoc);
}

// With "Offer document properties on saving" on, the first Save of a loaded document shows the
// Document Properties dialog; Cancel there stops the save.
TEST_F(ProgramPartsTest, TheFirstSaveOffersTheDocumentPropertiesWhenTheOptionAsks) {
  Options().LoadSave.Flags |= 0x0004;
  TDoc& doc = Open(Document("offered.rtf", "Offered text"));
  QStringList shown;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&shown] {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      shown << dialog->windowTitle();
      dialog->reject();
    }
  });
  closer.start(20);
  EXPECT_EQ(SaveDoc(doc, DocDispatcher(), nullptr), 1);
  EXPECT_EQ(shown, QStringList{QStringLiteral("Document Properties")});
  EXPECT_FALSE(doc.HasState(DocState::OfferProperties)) << "Save offers them once per document";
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

// The scroll bar's browse button opens the palette of browse objects and stays down while the
// palette is open.
TEST_F(ProgramPartsTest, TheBrowseButtonStaysDownWhileItsPaletteIsOpen) {
  TDoc& doc = Open(Document("browse.rtf", "Body"));
  TDocForm* form = DocFormOf(doc);
  ASSERT_NE(form, nullptr);
  TScrollBarEx& bar = *form->VertBar();
  const TSbRect button = bar.Bar().PartRect(SbPart::Button5);
  ASSERT_GT(button.Right, button.Left);
  const QPointF at((button.Left + button.Right) / 2.0, (button.Top + button.Bottom) / 2.0);
  QMouseEvent press(QEvent::MouseButtonPress, at, bar.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&bar, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, bar.mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&bar, &release);
  TFloatingToolbar* palette = nullptr;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (auto* found = qobject_cast<TFloatingToolbar*>(window); found && found->isVisible()) palette = found;
  ASSERT_NE(palette, nullptr) << "the palette opens";
  EXPECT_EQ(bar.PressedPart(), SbPart::None) << "the mouse let go";
  EXPECT_EQ(bar.HeldPart(), SbPart::Button5);

  // Dragged away, it goes back beside the scroll bar while the document is active.
  const QPoint place = palette->Place();
  palette->move(place + QPoint(-150, 120));
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_EQ(palette->pos(), place);

  // The window's refresh reaches its buttons' states.
  std::vector<QWidget*> buttons;
  for (QWidget* item : palette->Bar().findChildren<QWidget*>())
    if (item->isEnabled() && CommandManager().IsEnabled(4230)) buttons.push_back(item);
  ASSERT_FALSE(buttons.empty());
  for (QWidget* item : buttons) item->setEnabled(false);
  Form->RefreshWindowParts();
  int32_t enabled = 0;
  for (QWidget* item : buttons) enabled += item->isEnabled() ? 1 : 0;
  EXPECT_GT(enabled, 0);

  palette->hide();
  EXPECT_EQ(bar.HeldPart(), SbPart::None);
}

// Section Properties, as the program runs it from a section break, brings the Control Board out
// on its Sections page with the caret's section highlighted, also when the board was switched off.
TEST_F(ProgramPartsTest, SectionPropertiesShowsTheCaretsSectionOnTheControlBoard) {
  TDoc& doc = Open(Document("sections.rtf", "One\\sect\\sectd Two\\sect\\sectd Three"));
  doc.UpdateSections();
  ASSERT_EQ(doc.SectionCount(), 3);
  Options().View.ControlBoard = false;
  doc.SetCaretAt(1, 1, CaretFlag::CollapseSelection, 0);  // in the paragraph that ends the second
  ASSERT_TRUE(CommandManager().IsEnabled(15643)) << CommandManager().GetDisabledReason();
  CommandManager().Execute(15643);
  QApplication::processEvents();
  TControlBoard* board = Form->findChild<TControlBoard*>();
  ASSERT_NE(board, nullptr);
  EXPECT_TRUE(board->isVisible());
  EXPECT_EQ(board->CurrentPage(), BoardPage::Sections);
  EXPECT_EQ(HighlightedSectionOf(doc), 1);
}

// The menu of a hyperlink text box runs its items as commands, which reach the box whose menu
// is open; the Control Board pages fold or unfold every block with them.
TEST_F(ProgramPartsTest, TheHyperlinkBoxMenuUnfoldsOrFoldsEveryBlockOfItsPage) {
  THyperBox box;
  box.resize(200, 100);
  box.show();
  std::vector<int32_t> commands;
  box.PopupMenu = [this] { return Form->LoadPopupMenu("HYPERBOX"); };
  box.OnPopupCommand = [&](int32_t command) { commands.push_back(command); };
  EXPECT_FALSE(CommandManager().IsEnabled(HyperBoxExpandAll)) << "no box menu is open";
  for (const int32_t command : {HyperBoxExpandAll, HyperBoxCollapseAll}) {
    bool enabled = false;
    QTimer::singleShot(0, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) return;
      EXPECT_EQ(THyperBox::MenuOpenBox(), &box);
      for (QAction* action : menu->actions()) {
        if (action->data().toInt() != command) continue;
        enabled = action->isEnabled();
        if (enabled) action->trigger();
      }
      menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), box.mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(&box, &event);
    EXPECT_TRUE(enabled) << command;
  }
  EXPECT_EQ(commands, (std::vector<int32_t>{HyperBoxExpandAll, HyperBoxCollapseAll}));
  EXPECT_EQ(THyperBox::MenuOpenBox(), nullptr);

  TRevealPanel reveal(nullptr, {});
  TSectionPanel sections(nullptr, {});
  const struct {
    THyperBox& box;
    uint8_t& option;
    uint8_t all;
  } pages[] = {
      {reveal.Box(), Options().Internal.RevealCategories, 127},
      {sections.Box(), Options().Internal.SectMan_PropCategories, 63},
  };
  for (const auto& page : pages) {
    ASSERT_TRUE(page.box.OnPopupCommand);
    page.option = 5;
    page.box.OnPopupCommand(HyperBoxExpandAll);
    EXPECT_EQ(page.option, page.all);
    page.box.OnPopupCommand(HyperBoxCollapseAll);
    EXPECT_EQ(page.option, 0);
  }
}

// Smart spacing reads the separator tables of the AutoCorrect set of the text's language.
TEST_F(ProgramPartsTest, SmartSpacingSeesTheLanguagesSeparatorTables) {
  TDoc& doc = Open(Document("spacing.rtf", "Body"));
  ASSERT_NE(EditEnvironment(), nullptr);
  const TDocPos start{0, 0, 0, 0};
  ASSERT_NE(GetLanguageAt(doc, 0, 0) & 0x3FF, 0);
  const IAutoCorrectLang* tables = EditEnvironment()->AutoCorrectAt(doc, start);
  ASSERT_NE(tables, nullptr);
  EXPECT_TRUE(tables->SepR('.'));
  EXPECT_TRUE(tables->SepL('('));
  EXPECT_FALSE(tables->SepL('.'));
  EXPECT_FALSE(tables->SepR('a'));
  EXPECT_EQ(EditEnvironment()->AutoCorrectAt(doc, start), tables) << "one view per language";
}

// What the program cannot run is disabled with its reason, so no menu, bar or key offers it;
// what it runs stays enabled.
TEST_F(ProgramPartsTest, CommandsThisVersionCannotRunAreDisabledWithTheirReason) {
  TDoc& doc = Open(Document("plain.rtf", "Some text"));
  doc.SetModified(true);
  TCommandManager& manager = CommandManager();
  for (const int32_t id : {203600}) {
    EXPECT_FALSE(manager.IsEnabled(id)) << id;
    EXPECT_EQ(manager.GetDisabledReason(), "it is not available in this version") << id;
  }
  for (const int32_t id : {180, 7000, 3740, 212100, 8100, 8110, 8120, 8121, 6000, 6060, 6072, 6078, 6079, 6174, 7200,
                           90000, 90020, 90040, 90060,
                           90105, 90100, 90401, 101220, 101120, 700, 702, 640, 1200, 5100, 5105}) {
    EXPECT_TRUE(manager.IsEnabled(id)) << id << " " << manager.GetDisabledReason();
  }
}

// Each command a menu, bar or key offers either runs in a plain document or says why not in a
// way the user can act on; none answers that this version lacks it.
TEST_F(ProgramPartsTest, OfferedCommandsRunOrGiveTheReasonOfTheirContext) {
  Open(Document("offered.rtf", "Some text"));
  TCommandManager& manager = CommandManager();
  const struct {
    int32_t id;
    bool enabled;
    const char* what;
  } cases[] = {{290, true, "print preview"},
               {1245, true, "the favorites submenu"},
               {1250, true, "the start of the favorites"},
               {1300, true, "the start of the recent documents"},
               {1301, true, "the end of the recent documents"},
               {3370, true, "the paste options submenu"},
               {90300, true, "the start of the open documents"},
               {90301, true, "the end of the open documents"},
               {5300, true, "a new index entry from the word at the caret"},
               {12150, true, "underline colour"},
               {1313, false, "saving a project with none open"},
               {1314, false, "saving a project under a new name with none open"},
               {7340, false, "same as previous outside a header or footer"},
               {15049, false, "picture quality without a picture"},
               {16180, false, "cell shading outside a table"}};
  for (const auto& c : cases) {
    EXPECT_EQ(manager.IsEnabled(c.id), c.enabled) << c.what << ": " << manager.GetDisabledReason();
    if (!c.enabled) {
      EXPECT_NE(manager.GetDisabledReason(), "it is not available in this version") << c.what;
    }
  }
  for (const int32_t id : {1250, 1300, 3370, 90300}) EXPECT_NO_THROW(manager.Execute(id)) << id;
}

// The language history's menu item empties the history that the language menus show.
TEST_F(ProgramPartsTest, ClearLanguageHistoryEmptiesTheHistoryTheMenusShow) {
  Open(Document("languages.rtf", "Some text"));
  GetLangManager().AddToHistory(0x407);
  GetLangManager().AddToHistory(0x40C);
  ASSERT_FALSE(GetLangManager().LangHistory().empty());
  TCommandManager& manager = CommandManager();
  ASSERT_TRUE(manager.IsEnabled(12600)) << manager.GetDisabledReason();
  ASSERT_NO_THROW(manager.Execute(12600));
  EXPECT_TRUE(GetLangManager().LangHistory().empty());
}

// Print preview goes on through its command and off through its close command, back to the view
// the document had.
TEST_F(ProgramPartsTest, PrintPreviewSwitchesOnAndOffThroughItsCommands) {
  TDoc& doc = Open(Document("preview.rtf", "Some text"));
  TCommandManager& manager = CommandManager();
  const uint8_t viewMode = doc.View().ViewMode();
  ASSERT_TRUE(manager.IsEnabled(290)) << manager.GetDisabledReason();
  manager.Execute(290);
  EXPECT_TRUE(doc.View().PrintPreview());
  ASSERT_TRUE(manager.IsEnabled(291)) << manager.GetDisabledReason();
  manager.Execute(291);
  EXPECT_FALSE(doc.View().PrintPreview());
  EXPECT_EQ(doc.View().ViewMode(), viewMode);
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

// A double click on a symbol field opens the symbol window on the field's character.
TEST_F(ProgramPartsTest, ADoubleClickOnASymbolFieldOpensTheSymbolWindowOnIt) {
  TDoc& doc = Open(Document("symbol.rtf", "A {\\field{\\*\\fldinst SYMBOL 169 \\\\f \"DejaVu Sans\"}{\\fldrslt x}} b"));
  TDocForm& form = *DocFormOf(doc);
  // Just inside the field's one character, nearer its start.
  doc.SetCaretAt(0, 2, CaretFlag::CollapseSelection, 0);
  doc.CalcCaretPos();
  const TPoint caret = form.DocToWindow(doc.CaretRecord().Pos);
  const QPointF at(caret.X + 1, caret.Y + doc.CaretRecord().Height / 2);
  QMouseEvent press(QEvent::MouseButtonDblClick, at, form.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(&form, &press);
  QApplication::processEvents();
  TInsertSymbolForm* symbols = nullptr;
  for (QDialog* dialog : Form->findChildren<QDialog*>())
    if (auto* form = dynamic_cast<TInsertSymbolForm*>(dialog)) symbols = form;
  ASSERT_NE(symbols, nullptr) << "no symbol window";
  EXPECT_TRUE(symbols->isVisible());
  EXPECT_EQ(symbols->FontBox().currentText(), "DejaVu Sans");
  EXPECT_EQ(symbols->CharMap().CurrentCode(), 169);
  symbols->close();
}

// Side by side on the program's document windows: the pair halves the document area, full
// screen shows it again in the larger area and leaving it does too, and closing it gives each
// window its place back.
TEST_F(ProgramPartsTest, SideBySideSurvivesFullScreenAndEndsWhereItBegan) {
  TDoc& first = Open(Document("first.rtf", "One"));
  TDoc& second = Open(Document("second.rtf", "Two"));
  TCommandManager& manager = CommandManager();
  QMdiSubWindow* frames[2] = {DocFrameOf(first), DocFrameOf(second)};
  const bool maximisedBefore = frames[1]->isMaximized();
  EXPECT_FALSE(manager.IsEnabled(90407));
  EXPECT_EQ(manager.GetDisabledReason(), "no documents are shown side by side");
  ASSERT_TRUE(manager.IsEnabled(90400)) << manager.GetDisabledReason();
  manager.Execute(90400);
  ASSERT_TRUE(DocDispatcher().SideBySideOn());
  EXPECT_EQ(DocDispatcher().SideBySideDoc1(), &second) << "the active document is the first of the pair";
  const auto halves = [&] {
    const QRect area = Form->DocArea()->viewport()->rect();
    for (QMdiSubWindow* frame : frames) {
      EXPECT_FALSE(frame->isMaximized());
      EXPECT_NEAR(frame->width(), (area.width() - 4) / 2, 1);
      EXPECT_NEAR(frame->height(), area.height() - 4, 1);
    }
    EXPECT_LT(frames[1]->x(), frames[0]->x());
  };
  halves();
  EXPECT_TRUE(manager.IsEnabled(90405) && manager.IsEnabled(90406) && manager.IsEnabled(90407));

  for (int32_t round = 0; round < 2; ++round) {
    Form->ToggleFullScreen();
    for (int32_t n = 0; n < 5; ++n) QCoreApplication::processEvents();
    EXPECT_TRUE(DocDispatcher().SideBySideOn()) << round;
    halves();
  }

  manager.Execute(90406);
  EXPECT_EQ(DocDispatcher().SideBySideDoc1(), &first);
  EXPECT_LT(frames[0]->x(), frames[1]->x()) << "swapped";
  manager.Execute(90407);
  EXPECT_FALSE(DocDispatcher().SideBySideOn());
  EXPECT_EQ(frames[1]->isMaximized(), maximisedBefore);
  EXPECT_FALSE(manager.IsEnabled(90406));
}

TEST_F(ProgramPartsTest, ClosingADocumentOfThePairEndsSideBySide) {
  Open(Document("first.rtf", "One"));
  TDoc& second = Open(Document("second.rtf", "Two"));
  TDoc& third = Open(Document("third.rtf", "Three"));
  DocDispatcher().SetSideBySide(&third, &second);
  ASSERT_TRUE(DocDispatcher().SideBySideOn());
  DocFrameOf(second)->close();
  for (int32_t n = 0; n < 5; ++n) QCoreApplication::processEvents();
  EXPECT_FALSE(DocDispatcher().SideBySideOn());
  EXPECT_EQ(DocDispatcher().DocCount(), 2);
  EXPECT_EQ(DocDispatcher().SideBySidePartner(third), nullptr);
}

}  // namespace
}  // namespace tessarin::test
