// The hooks of the document windows, the edit commands, the command band and the editing
// services, as the program's own start-up installs them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMoveEvent>

#include "app/MainWindowFixture.h"
#include "app/ProgramSounds.h"
#include "document/editing/MainLanguage.h"
#include "document/model/TDocSelection.h"
#include "document/model/TDocState.h"
#include "document/model/TSubOperation.h"
#include "foundation/TOptions.h"
#include "language/completion/ZavuzAvevCompletion.h"
#include "platform/ISoundEvents.h"
#include "support/SoundRecorder.h"
#include "tools/clipboard/ClipboardManager.h"
#include "tools/sound/SoundEventNames.h"
#include "tools/sound/TSoundManager.h"
#include "ui/commands/TCommandManager.h"
#include "ui/controlboard/RevealPage.h"
#include "ui/dialogs/customize/CustomizeToolbarsForm.h"
#include "ui/docwindow/DocWindowServices.h"
#include "ui/docwindow/TDocForm.h"
#include "ui/filecommands/EditCommands.h"
#include "ui/filecommands/FileEditInstall.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/tabbar/TDocBar.h"
#include "ui/toolbars/CommandBar.h"
#include "ui/toolbars/CommandBarBand.h"
#include "ui/toolbars/ToolbarCustomizing.h"
#include "ui/toolbars/ToolbarLayouts.h"

namespace tessarin::test {
namespace {

void Settle() {
  for (int32_t n = 0; n < 5; ++n) QCoreApplication::processEvents();
}

// The text of the document's first paragraph without its mark.
std::string FirstParagraph(TDoc& doc) {
  std::string text(reinterpret_cast<const char*>(doc.Par(0).Plain().Data()), size_t(doc.Par(0).Length()));
  while (!text.empty() && uint8_t(text.back()) < 32) text.pop_back();
  return text;
}

class ProgramHooksTest : public TMainWindowTest {};

// The main window with its toolbars, made in the start-up's order.
class ProgramBandHooksTest : public TMainWindowTest {
protected:
  void SetUp() override {
    MakeMainWindow();
    Parts->FreeDocDispatcher();
    Parts->FreeMainWindow();
    Parts->CreateToolbarManager();
    Parts->CreateMainWindow();
    Parts->CreateToolbarMenus();
    Parts->CreateDocDispatcher();
    DocDispatcher().SetTemplatesFolder(Scratch.Path() / "Templates" / "");
    Parts->LoadToolbarImages();
    Form = Parts->MainWindow();
    Form->show();
  }
  void TearDown() override {
    Parts->FreeDocDispatcher();
    Parts->FreeMainWindow();
    Parts->FreeToolbarManager();
    TMainWindowTest::TearDown();
  }
  TCommandBarBand& Band() const { return *qobject_cast<TCommandBarBand*>(Form->CommandBand()); }
};

// While Customize Toolbars is open the document windows take no typing, keep no rulers and
// refuse to close; once it is closed all of it comes back.
TEST_F(ProgramBandHooksTest, WhileToolbarsAreCustomizedTheDocumentTakesNoTyping) {
  TDoc& doc = Open(Document("typing.rtf", "Text"));
  TDocForm* form = DocFormOf(doc);
  ASSERT_NE(form, nullptr);
  Form->showMaximized();
  Settle();
  const bool ruler = form->Ruler()->isVisible();
  const auto type = [&](char16_t c) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A + (c - u'a'), Qt::NoModifier, QString(QChar(c)));
    QApplication::sendEvent(form, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A + (c - u'a'), Qt::NoModifier, QString(QChar(c)));
    QApplication::sendEvent(form, &release);
    Settle();
  };
  type(u'x');
  ASSERT_EQ(FirstParagraph(doc), "xText") << "typing reaches the document";

  CommandManager().Execute(645);
  Settle();
  TCustomizeToolbarsForm* window = CustomizeToolbarsForm();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(ToolbarCustomizing().Customizing);
  type(u'y');
  EXPECT_EQ(FirstParagraph(doc), "xText") << "no typing while the toolbars are customized";
  EXPECT_FALSE(form->FormCloseQuery()) << "the window stays open";
  EXPECT_FALSE(form->Ruler()->isVisible());
  EXPECT_EQ(form->Flags() & DocFormFlag::CaretShown, 0u);

  window->reject();
  Settle();
  EXPECT_FALSE(ToolbarCustomizing().Customizing);
  EXPECT_EQ(form->Ruler()->isVisible(), ruler) << "the ruler comes back";
  type(u'z');
  EXPECT_EQ(FirstParagraph(doc), "xzText");
  doc.SetModified(false);
}

// The boxes of the band open from their commands also while the band hides itself: the band
// comes out for them.
TEST_F(ProgramBandHooksTest, ASelfHidingBandComesOutForTheFontBox) {
  Open(Document("font.rtf", "Text"));
  Settle();
  CommandManager().Execute(6072);
  Settle();
  ASSERT_TRUE(Form->BandAutoHides());
  QWidget* client = Form->centralWidget();
  QCursor::setPos(client->mapToGlobal(QPoint(client->width() / 2, client->height() - 5)));
  Form->RefreshWindowParts();
  ASSERT_FALSE(Band().isVisible());
  ASSERT_TRUE(CommandManager().IsEnabled(12060)) << CommandManager().GetDisabledReason();
  CommandManager().Execute(12060);
  Settle();
  EXPECT_TRUE(Band().isVisible()) << "the band came out for the command";
  QWidget* list = QApplication::activePopupWidget();
  EXPECT_NE(list, nullptr) << "the font box dropped its list down";
  if (list) list->close();
}

// The banners count what the selection holds; the footnote-and-endnote toolbar always counts.
TEST_F(ProgramBandHooksTest, BannersCountTheLinksAndNotesAtTheSelection) {
  const std::filesystem::path file = Scratch.Path() / "links.rtf";
  WriteText(file,
            "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\f0 "
            "{\\field{\\*\\fldinst HYPERLINK \"http://a.example/\"}{\\fldrslt one}} and "
            "{\\field{\\*\\fldinst HYPERLINK \"http://b.example/\"}{\\fldrslt two}}\\par}");
  TDoc& doc = Open(file);
  SelectAll(doc);
  Settle();
  TCommandBar* links = Band().Bar(11);
  TCommandBar* notes = Band().Bar(24);
  ASSERT_TRUE(links && notes);
  EXPECT_EQ(Band().GetBannerCaption(*links), "Hyperlinks (2)");
  EXPECT_EQ(Band().GetBannerCaption(*notes), "Footnotes (0) &\rEndnotes (0)");
  SetSelection(doc, 0, 0, 0, 0, 0);
  Settle();
  EXPECT_NE(Band().GetBannerCaption(*links), "Hyperlinks (2)") << "no count below two";
}

// The banner under an open popup follows the counts when the selection changes.
TEST_F(ProgramBandHooksTest, AnOpenBannerShowsTheCountsOfTheNewSelection) {
  const std::filesystem::path file = Scratch.Path() / "three links.rtf";
  std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}";
  for (const char* name : {"a", "b", "c"})
    rtf += std::string("\\pard\\f0 {\\field{\\*\\fldinst HYPERLINK \"http://") + name +
           ".example/\"}{\\fldrslt link}}\\par";
  WriteText(file, rtf + "}");
  TDoc& doc = Open(file);
  SelectAll(doc);
  Settle();
  TCommandBar* links = Band().Bar(11);
  ASSERT_NE(links, nullptr);
  ASSERT_TRUE(links->CanOverflow && links->isVisible());
  Band().ShowOverflowPopup(*links);
  ASSERT_NE(Band().Banner(), nullptr);
  ASSERT_EQ(Band().Banner()->Bar, links);
  EXPECT_TRUE(Band().Banner()->Text.contains("(3)")) << Band().Banner()->Text.toStdString();
  // The selection's own refresh runs at once, with no event round between.
  SetSelection(doc, 0, 0, 0, doc.Par(1).Length() - 1, 1);
  ASSERT_TRUE(links->OverflowShown);
  EXPECT_TRUE(Band().Banner()->Text.contains("(2)")) << Band().Banner()->Text.toStdString();
}

// An open overflow popup is a window of its own under its bar: when the main window moves it
// closes rather than stay behind; while it is open a self-hiding band stays out.
TEST_F(ProgramBandHooksTest, OverflowPopupsCloseWhenTheWindowMovesAndKeepASelfHidingBandOut) {
  Open(Document("popup.rtf", "Text"));
  Settle();
  TCommandBar* bar = nullptr;
  for (int32_t i = 0; i < ToolbarCount && !bar; ++i)
    if (TCommandBar* candidate = Band().Bar(i); candidate && candidate->CanOverflow && candidate->isVisible()) bar = candidate;
  ASSERT_NE(bar, nullptr) << "no shown bar keeps an overflow popup";
  Band().ShowOverflowPopup(*bar);
  ASSERT_TRUE(bar->OverflowShown);
  // The move as the window system reports it; the band's hover timer gets no turn meanwhile.
  QMoveEvent moved(Form->pos() + QPoint(40, 30), Form->pos());
  QApplication::sendEvent(Form, &moved);
  EXPECT_FALSE(bar->OverflowShown) << "the popup stayed open where the window was";

  CommandManager().Execute(6072);
  Settle();
  ASSERT_TRUE(Form->BandAutoHides());
  QWidget* client = Form->centralWidget();
  QCursor::setPos(client->mapToGlobal(QPoint(client->width() / 2, 2)));
  Form->RefreshWindowParts();
  ASSERT_TRUE(Band().isVisible());
  Band().ShowOverflowPopup(*bar);
  ASSERT_TRUE(bar->OverflowShown);
  QCursor::setPos(client->mapToGlobal(QPoint(client->width() / 2, client->height() - 5)));
  Form->RefreshWindowParts();
  EXPECT_TRUE(Band().isVisible()) << "the band hid under its own open popup";
  Band().CloseOverflowPopups();
  Form->RefreshWindowParts();
  EXPECT_FALSE(Band().isVisible());
  CommandManager().Execute(6072);
  Settle();
}

// The edit commands' hooks for the keystroke sound, the spelling at the caret, the editing time
// and the bank's tab are the program's.
TEST_F(ProgramHooksTest, TheEditCommandsSoundCountTimeAndCheckThroughTheProgram) {
  TEditCommands* edit = InstalledEditCommands();
  ASSERT_NE(edit, nullptr);
  const TEditCommandHooks& hooks = edit->Hooks();
  const struct {
    const char* name;
    bool set;
  } installed[] = {{"KeySoundsEnabled", bool(hooks.KeySoundsEnabled)},
                   {"SpellcheckAtCaret", bool(hooks.SpellcheckAtCaret)},
                   {"AddEditingTime", bool(hooks.AddEditingTime)},
                   {"UpdateVizariVevaTab", bool(hooks.UpdateVizariVevaTab)}};
  for (const auto& hook : installed) EXPECT_TRUE(hook.set) << hook.name;

  TDoc& doc = Open(Document("edit.rtf", "Text"));
  ResetEditingTime(doc);
  CommandManager().Execute(3740);
  EXPECT_NE(EditingTimeOf(doc).LastActivity, 0) << "an edit command counts as editing time";

  Parts->CreateSoundManager();
  ASSERT_NE(SoundManager(), nullptr);
  for (const bool keySounds : {true, false}) {
    SoundManager()->Settings().SetDisabled(SoundEvent::DefaultKey, !keySounds);
    TSoundRecorder heard;
    doc.Caret() = TDocPos{0, 0, 0, 0};
    SetSelection(doc, 0, 0, 0, 0, 0);
    CommandManager().Execute(3000);
    const bool keystroke = std::find(heard.Events.begin(), heard.Events.end(), 12400) != heard.Events.end();
    EXPECT_EQ(keystroke, keySounds) << "key sounds " << keySounds;
  }
  FreeProgramSoundManager();

  auto* bar = qobject_cast<TDocBar*>(Form->DocBar());
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(bar->Hooks().VizariVevaCollecting) << "the bank's tab shows whether it collects";
  ASSERT_NE(ClipboardManager(), nullptr);
  const bool collecting = ClipboardManager()->VizariVevaCollects();
  EXPECT_EQ(bar->Hooks().VizariVevaCollecting(), collecting);
  CommandManager().Execute(3485);
  EXPECT_EQ(bar->Hooks().VizariVevaCollecting(), !collecting);
  CommandManager().Execute(3485);
}

// After an edit the offered completions are gone and the Reveal page's comparison ends, unless
// the edit asked to keep them.
TEST_F(ProgramHooksTest, AnEditEndsTheCompletionsAndTheFormatComparison) {
  TDoc& doc = Open(Document("caret.rtf", "Hel"));
  const struct {
    bool keep;
  } cases[] = {{false}, {true}};
  for (const auto& c : cases) {
    doc.Caret() = TDocPos{0, 3, 0, 0};
    SetSelection(doc, 0, 3, 0, 3, 0);
    ZavuzAvev().Completions = {{"Hello", -1}};
    ZavuzAvev().Prefix = {{0, 0, 0, 0}, 3};
    StartFormatComparison(doc);
    ASSERT_EQ(RevealStateOf(doc).Comparison, 1);
    {
      TPushedState completion(doc.State(), EditState::KeepWordCompletion, c.keep);
      TPushedState step(doc.State(), EditState::KeepRevealedStep, c.keep);
      CommandManager().Execute(3000);
    }
    EXPECT_EQ(ZavuzAvev().Completions.empty(), !c.keep) << "keep " << c.keep;
    EXPECT_EQ(RevealStateOf(doc).Comparison, c.keep ? 1 : 0) << "keep " << c.keep;
    RevealStateOf(doc).Comparison = 0;
    ZavuzAvev().Clear();
  }
}

}  // namespace
}  // namespace tessarin::test
