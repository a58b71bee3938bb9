// The Control Board: its host in the view block, its pages (headings, styles, lists, bookmarks,
// clip library, format palette, reveal, sections, index, selection) and the commands that act
// through them.
#include "app/ProgramParts.h"

#include <QGuiApplication>

#include "app/ProgramAreas.h"
#include "app/TextCollator.h"
#include "controls/MessageBoxes.h"
#include "document/io/IMessageBoxes.h"
#include "document/model/DocServices.h"
#include "document/model/TDoc.h"
#include "foundation/TOptions.h"
#include "foundation/TOptionsHolder.h"
#include "ui/cliplib/ClipLibPanel.h"
#include "ui/commands/CommandNumbers.h"
#include "ui/commands/ObjectCommands.h"
#include "ui/commands/TCommandManager.h"
#include "ui/commands/THelpManager.h"
#include "ui/commands/ViewCommands.h"
#include "ui/controlboard/BoardPageClasses.h"
#include "ui/controlboard/BoardPageCommands.h"
#include "ui/controlboard/BookmarksPage.h"
#include "ui/controlboard/ControlBoardHost.h"
#include "ui/controlboard/ControlBoardPages.h"
#include "ui/controlboard/DocMapCommands.h"
#include "ui/controlboard/IndexEntriesPage.h"
#include "ui/controlboard/ListsPage.h"
#include "ui/controlboard/RevealPage.h"
#include "ui/controlboard/SectionPreview.h"
#include "ui/controlboard/SectionsPage.h"
#include "ui/controlboard/SelectionPage.h"
#include "ui/controlboard/TDocMap.h"
#include "ui/dialogs/common/InputString.h"
#include "ui/dialogs/fields/FootnoteDialog.h"
#include "ui/dialogs/format/FontFormatForm.h"
#include "ui/dialogs/format/PageFormatForm.h"
#include "ui/dialogs/format/ParFormatForm.h"
#include "ui/dialogs/language/LanguagePicker.h"
#include "ui/dialogs/styles/EditStyleForm.h"
#include "ui/dialogs/styles/StylePanel.h"
#include "ui/docwindow/DocWindowServices.h"
#include "ui/docwindow/TDocForm.h"
#include "ui/formatpalette/FormatPaletteCommands.h"
#include "ui/formatpalette/TFormatPalManager.h"
#include "ui/formatpalette/TFormatPalette.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/UiRefresh.h"

namespace tessarin {

namespace {
// A document being freed leaves the document map, which keeps a list of headings per document.
class TBoardDocForgetting final : public IControlBoard {
public:
  // Without a document map there is no list to clean, so a document freed before the map exists or
  // after it has gone needs nothing here.
  void ForgetDocument(const TDoc& doc) override {
    if (TDocMap* map = BoardDocMap()) map->ForgetDoc(doc);
  }
};

// One object for the whole run. Its address also serves as identity: UninstallControlBoard
// compares it to see whether the installed service is still this one.
TBoardDocForgetting& BoardDocForgetting() {
  static TBoardDocForgetting forgetting;
  return forgetting;
}
}  // namespace

// The board goes into the view block in front of the commands the view block hands on.
void TProgramParts::InstallControlBoard(TViewCommands& viewCommands) {
  // The main form must exist by now. The hooks below keep a reference to it, so it must also
  // outlive the board and its pages.
  TMainForm& form = *FMainForm;
  TControlBoardHostHooks hooks;
  // The command document is looked up on every call and never stored, so the board follows a
  // change of document. The answer is null while there is no command manager.
  hooks.Board.ActiveDoc = [] { return CommandManagerExists() ? CommandManager().GetCommandDoc() : nullptr; };
  hooks.Board.PopupMenu = [&form](const std::string& name) { return form.LoadPopupMenu(name); };
  hooks.Board.FocusDocument = [&form] {
    if (TDocForm* docForm = form.ActiveDocForm()) docForm->setFocus();
  };
  hooks.Board.ExecuteCommand = [&form](int32_t command) { form.ExecuteCommand(command); };
  hooks.Board.MouseTool = [&form] { return form.MouseTool(); };
  hooks.Board.ShowHelp = [](int32_t topic) { GetHelpManager().ShowTopic(topic); };
  hooks.Place = [&form](QWidget* board, int32_t align) { form.PlaceSidePanel(board, align); };
  hooks.BoardAllowed = [&form] {
    // Outside full screen the board is allowed whatever the options say. In full screen it needs
    // bit 0x10: an FS_GUI of 0x30 allows it, 0x0F does not, and missing options refuse it.
    return !form.FullScreen() || (OptionsExist() && (Options().View.FS_GUI & 0x10) != 0);
  };
  hooks.RefreshUI = RefreshUiNow;
  // Reads the view block's present successor before the last line of this method replaces it. The
  // chain becomes view block, board host, document map commands, former successor. Read after the
  // replacement, the successor would be the host itself and the chain would run in a circle.
  FDocMapCommands = std::make_unique<TDocMapCommands>(viewCommands.Hooks().Others, RefreshUiNow);
  // A bare pointer; FDocMapCommands keeps the ownership and has to outlive the host.
  hooks.Others = FDocMapCommands.get();
  FBoardHost = std::make_unique<TControlBoardHost>(form, std::move(hooks));
  TDocMapHooks map;
  map.PopupMenu = [&form](const std::string& name) { return form.LoadPopupMenu(name); };
  map.ExecuteCommand = [&form](int32_t command) { form.ExecuteCommand(command); };
  map.RequestRefresh = [] { RequestUiRefresh(); };
  // Called anew each time it is needed, so the map doesn't work from a stored list of documents
  // that may have closed.
  map.OpenDocuments = ProgramOpenDocuments;
  map.ApplicationActive = [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; };
  FBoardHost->SetPageClass(BoardPage::Headings, DocMapPageClass(std::move(map)));
  // Set after the page class that creates the map's page; until that page exists, the service
  // finds no map and does nothing.
  DocServices().ControlBoard = &BoardDocForgetting();
  FBoardHost->SetPageClass(BoardPage::Styles, StylesPageClass());
  // Focuses the window of the document passed in, which need not be the active one; a document
  // without a window is passed over.
  StylesPageServices().FocusDocument = [](TDoc& doc) {
    if (TDocForm* docForm = DocFormOf(doc)) docForm->setFocus();
  };
  FBoardHost->SetPageClass(BoardPage::Lists, ListsPageClass());
  TBookmarkPanelHooks bookmarks;
  bookmarks.FocusDocument = [&form] {
    if (TDocForm* docForm = form.ActiveDocForm()) docForm->setFocus();
  };
  bookmarks.RequestRefresh = [] { RequestUiRefresh(); };
  bookmarks.RefreshNow = RefreshUiNow;
  bookmarks.ApplicationActive = [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; };
  bookmarks.OpenDocuments = ProgramOpenDocuments;
  bookmarks.PromptName = [&form](std::u16string& name, const std::function<bool(const std::u16string&)>& check) {
    return InputString(name, u"Rename bookmark", check, &form);
  };
  FBoardHost->SetPageClass(BoardPage::Bookmarks, BookmarksPageClass(std::move(bookmarks)));
  TClipPanelHooks clipPanel;
  clipPanel.ExecuteCommand = [&form](int32_t command) { form.ExecuteCommand(command); };
  clipPanel.RefreshUI = [] { RequestUiRefresh(); };
  FBoardHost->SetPageClass(BoardPage::ClipLibrary, ClipLibraryPageClass(std::move(clipPanel)));
  TFormatPalHooks palette;
  palette.ActiveDoc = [] { return CommandManagerExists() ? CommandManager().GetCommandDoc() : nullptr; };
  palette.FocusDocument = [&form] {
    if (TDocForm* docForm = form.ActiveDocForm()) docForm->setFocus();
  };
  palette.RequestRefresh = [] { RequestUiRefresh(); };
  // Every answer other than Yes counts as a refusal, so closing the box without choosing changes
  // nothing.
  palette.Confirm = [](const std::u16string& question) {
    return RequireMessageBoxes().ShowMessageBox(question, MessageKind::Confirmation, MessageButtons::YesNo) ==
           ModalResult::Yes;
  };
  palette.Inform = [](const std::u16string& text) {
    RequireMessageBoxes().ShowMessageBox(text, MessageKind::Information, MessageButtons::Ok);
  };
  palette.DialogParent = [&form]() -> QWidget* { return &form; };
  palette.ExecuteCommand = [&form](int32_t command) { form.ExecuteCommand(command); };
  FBoardHost->SetPageClass(BoardPage::FormatPalette, FormatPalettePageClass(std::move(palette)));
  // Needs FBoardHost, because it registers further page classes there, and so can't run before the
  // host is made.
  InstallBoardPages(form);
  InstallFormatPaletteCommands({RefreshUiNow, [&form] { return form.LoadPopupMenu("FMTPALEDIT"); }});
  // Lends the address of a member to the options holder. UninstallFormatPalettePage has to take it
  // back before this object goes, or the holder would keep a dangling pointer.
  if (OptionsExist()) OptionsHolder().Participants().FormatPalette = &FPaletteSettings;
  // Done last, so that no view command reaches the host until its page classes are registered.
  viewCommands.Hooks().Others = FBoardHost.get();
}

// The Reveal, Sections and Index pages, and the commands that act through them.
void TProgramParts::InstallBoardPages(TMainForm& form) {
  // These three small functions are copied into the hooks of several pages, so a change here
  // changes how all of those pages refresh, take focus or run commands.
  const auto refresh = [] { RequestUiRefresh(); };
  const auto focus = [&form] {
    if (TDocForm* docForm = form.ActiveDocForm()) docForm->setFocus();
  };
  const auto execute = [&form](int32_t command) { form.ExecuteCommand(command); };
  TRevealHooks reveal;
  reveal.RequestRefresh = refresh;
  reveal.PopupMenu = [&form](const std::string& name) { return form.LoadPopupMenu(name); };
  reveal.FocusDocument = focus;
  reveal.ExecuteCommand = execute;
  reveal.Inform = [](const std::u16string& text) {
    RequireMessageBoxes().ShowMessageBox(text, MessageKind::Information, MessageButtons::Ok);
  };
  reveal.FontDialog = [&form](TCharFormat& format) { return ExecuteFontFormatDialog(format, 0, 9000, &form); };
  reveal.ParagraphDialog = [&form](TDoc& doc, TParFormat& format) {
    // The page settings are taken where the caret stands when the dialog opens, so sections with
    // different pages each give the dialog their own.
    return ExecuteParFormatDialog(format, doc.GetCaretPageParams(), 0, 10000, &form);
  };
  reveal.LanguageDialog = [&form](int32_t& language) { return ChooseLanguage(u"Language", language, 16000, &form); };
  reveal.EditStyleDialog = [&form](TStyle& style, int32_t index) {
    return ExecuteEditStyleDialog(style, index, 0, &form);
  };
  FBoardHost->SetPageClass(BoardPage::Reveal, RevealPageClass(std::move(reveal)));
  TSectionsHooks sections;
  sections.RequestRefresh = refresh;
  sections.FocusDocument = focus;
  sections.ApplicationActive = [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; };
  sections.ExecuteCommand = execute;
  sections.PopupMenu = [&form](const std::string& name) { return form.LoadPopupMenu(name); };
  sections.PageSettingsDialog = [&form](TDoc& doc, TPageParams& params, int32_t tab) {
    // Scope and range are locals needed for the dialog's call; whatever it leaves in them ends
    // here, and only the parameters go back to the page.
    int32_t scope = 3;
    TDocRange range;
    // Overwrites the page the dialog remembers before it opens, so that it starts at the tab asked
    // for. The earlier value is not put back.
    TPageFormatForm::RememberedPage() = tab;
    return ExecutePageFormatDialog(&doc, params, scope, range, &form);
  };
  sections.NoteOptionsDialog = [&form](TDoc& doc, TNoteDialogData& data) {
    return ExecuteFootnoteDialog(&doc, data, true, true, &form);
  };
  sections.Confirm = [](const std::u16string& question) {
    return RequireMessageBoxes().ShowMessageBox(question, MessageKind::Confirmation, MessageButtons::YesNo) ==
           ModalResult::Yes;
  };
  sections.Inform = reveal.Inform;
  sections.ConfirmOptional = [](const std::u16string& question, int32_t number) {
    // An optional message may be settled by an answer kept from earlier, without a box being
    // shown; here too only Yes agrees.
    return RequireMessageBoxes().ShowOptionalMessage(question, MessageKind::Confirmation, number) == ModalResult::Yes;
  };
  sections.PreviewSection = [&form](TDoc& doc, int32_t section) { PreviewSectionPages(doc, section, &form); };
  FBoardHost->SetPageClass(BoardPage::Sections, SectionsPageClass(std::move(sections)));
  TIndexHooks index;
  index.RequestRefresh = refresh;
  index.FocusDocument = focus;
  index.ApplicationActive = [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; };
  index.ExecuteCommand = execute;
  // The member owns the collator while the index hooks carry a bare pointer to it, so it must live
  // as long as the Index page and the index commands.
  FIndexCollator = std::make_unique<TQtTextCollator>();
  index.Collator = FIndexCollator.get();
  index.Inform = reveal.Inform;
  index.DialogParent = &form;
  // Passed without a move, because the index commands further down capture the same hooks.
  FBoardHost->SetPageClass(BoardPage::Index, IndexPageClass(index));
  TSelectionPageHooks selection;
  selection.RequestRefresh = refresh;
  selection.FocusDocument = focus;
  selection.ExecuteCommand = execute;
  selection.ApplicationActive = [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; };
  FBoardHost->SetPageClass(BoardPage::Selection, SelectionPageClass(std::move(selection)));
  // The hook is set only if the object commands are already installed, so they have to be
  // installed before the board pages.
  if (TObjectCommands* objects = InstalledObjectCommands()) objects->Hooks().HighlightedSection = BoardHighlightedSection;

  const auto commandDoc = []() -> TDoc* { return CommandManagerExists() ? CommandManager().GetCommandDoc() : nullptr; };
  TBoardPageCommandHooks objectCommands;
  objectCommands.CommandDoc = commandDoc;
  objectCommands.RequestRefresh = refresh;
  // Must agree with the branches of Run below: an id added here without its own branch would fall
  // through to GoToSection.
  objectCommands.Handles = [](int32_t id) {
    return id == 15643 || id == 15660 || id == 15661 || id == 15675 || id == 17005;
  };
  // The first two ids are dealt with before the Sections page is looked up, since they work
  // without it.
  objectCommands.Run = [this](TDoc& doc, int32_t id) {
    if (id == 17005) return StartFormatComparison(doc);
    if (id == 15643) {
      RememberCaretSection(doc);
      // The host is tested because this function reaches it through the program object, and
      // UninstallControlBoard empties that pointer.
      if (FBoardHost) FBoardHost->ShowBoardPage(BoardPage::Sections);
      return;
    }
    // The remaining three ids need a Sections page that exists already; they don't create or show
    // one, and do nothing without it.
    TSectionPanel* panel = BoardSectionsPage();
    if (!panel) return;
    // 15661 selects the section. Of the other two, 15675 calls GoToSection with true and 15660
    // with false.
    if (id == 15661) panel->SelectSection(doc);
    else panel->GoToSection(doc, id == 15675);
  };
  InstallBoardPageCommands(TCommandBlock::Objects, std::move(objectCommands));
  TBoardPageCommandHooks indexCommands;
  indexCommands.CommandDoc = commandDoc;
  indexCommands.RequestRefresh = refresh;
  indexCommands.Handles = IndexCommandHandles;
  // Captures its own copy of the hooks, so the commands don't depend on the local variable, though
  // the copy still points to the collator in FIndexCollator.
  indexCommands.Run = [index](TDoc& doc, int32_t id) { RunIndexCommand(doc, id, index); };
  InstallBoardPageCommands(TCommandBlock::Edit, std::move(indexCommands));
}

// The commands that act through the pages go before the window commands.
void TProgramParts::UninstallBoardPages() {
    // Once the commands are gone, the object commands also lose their way to the board, so they no
    // longer ask for a highlighted section while the pages are taken down.
    UninstallBoardPageCommands();
    if (TObjectCommands* objects = InstalledObjectCommands()) objects->Hooks().HighlightedSection = nullptr;
}

// The view block gets back the commands the board handed on.
void TProgramParts::UninstallControlBoard() {
    // Cleared only while it still points to this object, so a service that something else has put
    // there since stays in place.
    if (DocServices().ControlBoard == &BoardDocForgetting()) DocServices().ControlBoard = nullptr;
    // Undoes the chain made at installation: the view block gets the successor saved in the
    // document map commands, or the host's own if those are missing. This has to come before the
    // resets below, which destroy both sources. If the view commands are gone, there is nothing to
    // relink.
    if (TViewCommands* viewCommands = InstalledViewCommands(); viewCommands && FBoardHost)
      viewCommands->Hooks().Others = FDocMapCommands ? FDocMapCommands->Others() : FBoardHost->Hooks().Others;
    // The host goes first, because its hooks hold a bare pointer to the document map commands.
    FBoardHost.reset();
    FDocMapCommands.reset();
}

// Takes the commands away first, so that none of them can reach the palette while it is being
// freed.
void TProgramParts::UninstallFormatPalettePage() {
    UninstallFormatPaletteCommands();
    // The settings were saved before the windows go; the palette's hidden document goes before
    // the shared objects it uses.
    if (OptionsExist() && OptionsHolder().Participants().FormatPalette == &FPaletteSettings)
      OptionsHolder().Participants().FormatPalette = nullptr;
    // The qualified name picks the free function of the namespace, even where a member of the
    // class has the same name.
    tessarin::FreeFormatPalette();
}

}  // namespace tessarin
