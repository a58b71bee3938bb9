/*
 * Connects the link, bookmark and browse commands to the rest of the program. MakeLinkCommands
 * fills a set of hooks with lambdas and hands them to a new TLinkCommands. A second set, for the
 * hyperlink dialog, is built along the way and captured by the hook that opens that dialog. The
 * command manager, options and forms are looked up when a hook runs, not when it is made, so each
 * hook copes with their absence.
 */
#include "ui/dialogs/links/LinkCommandsInstall.h"

#include <QAction>
#include <QCursor>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>

#include <algorithm>

#include "controls/MessageBoxes.h"
#include "controls/UiServices.h"
#include "document/editing/Bookmarks.h"
#include "document/layout/CharClasses.h"
#include "document/model/TDoc.h"
#include "foundation/CodePages.h"
#include "foundation/TOptions.h"
#include "foundation/Utf8.h"
#include "ui/commands/BrowseObjects.h"
#include "ui/commands/NameValidation.h"
#include "ui/commands/TCommandManager.h"
#include "ui/controlboard/BookmarksPage.h"
#include "ui/dialogs/common/InputString.h"
#include "ui/dialogs/links/HyperlinkForm.h"
#include "ui/filecommands/FileCommands.h"
#include "document/io/TDocLoader.h"
#include "ui/dialogs/find/FindReplaceFlow.h"
#include "ui/dialogs/language/OverusedWordsForm.h"
#include "ui/mainwindow/UiRefresh.h"
#include "tools/search/DocumentSearch.h"

namespace tessarin {

namespace {

// What the bookmark name check asks of the program: an existing name is shown highlighted in
// the bookmark panel.
class TBookmarkNameServices final : public INameValidationServices {
public:
  explicit TBookmarkNameServices(TDoc& doc) : FDoc(doc) {}
  // The qualifier is needed: without it the call would find this method and recurse without end.
  bool IsReservedBookmarkName(const std::string& name) override { return tessarin::IsReservedBookmarkName(name); }
  bool IsWordDelimiter(uint8_t c) override { return InClass(WordSeparators(), c); }
  void ShowExistingBookmark(const std::string& name) override { ShowBookmarkInPanel(FDoc, name); }
  // Naming a bookmark involves no clip, so both clip paths are empty.
  std::filesystem::path CurrentClipFolder() override { return {}; }
  std::filesystem::path CurrentClipFile() override { return {}; }

private:
  // Not owned; the object lives only as long as one name prompt on that document.
  TDoc& FDoc;
};

// The thirteen kinds, as the menu of the chooser names them.
constexpr const char16_t* BrowseKindNames[] = {u"&Find",     u"&Graphic", u"&Heading",  u"&Section",
                                               u"&Page",     u"F&ield",   u"H&yperlink", u"&Bookmark",
                                               u"F&ootnote", u"&Endnote", u"&Repetition", u"&Overlong sentence",
                                               u"&Table"};

void ExecuteCommand(int32_t command) {
  if (CommandManagerExists()) CommandManager().Execute(command);
}

}  // namespace

// The setup ends with this call, so the lambdas copy what they need from it. The parent widget and
// the file dialogs are captured as bare pointers and must outlive the returned commands.
std::unique_ptr<TLinkCommands> MakeLinkCommands(TLinkCommandsSetup setup) {
  QWidget* parent = setup.Parent;
  TLinkCommandHooks hooks;
  hooks.CommandDoc = [] { return CommandManagerExists() ? CommandManager().GetCommandDoc() : nullptr; };
  hooks.Execute = ExecuteCommand;
  // Returns false when the flow or the document is absent; the && chain then never reaches
  // BrowseFind.
  hooks.FindInDirection = [flowOf = setup.FindFlow](bool forwards) {
    TFindReplaceFlow* flow = flowOf ? flowOf() : nullptr;
    TDoc* doc = CommandManagerExists() ? CommandManager().GetCommandDoc() : nullptr;
    return flow && doc && flow->BrowseFind(*doc, forwards);
  };
  // Without a way to show the analysis window the hook stays empty.
  if (setup.ShowWritingAnalysis) {
    hooks.BrowseWritingAnalysis = [show = setup.ShowWritingAnalysis](uint8_t kind, bool forwards) {
      // The window is shown before its form is asked for, and the form may still be null.
      show();
      TOverusedWordsForm* form = OverusedWordsForm();
      if (!form) return;
      const bool repetitions = kind == BrowseKind::Repetition;
      // Kinds other than repetition go to the sentence tab. Clicking the form's own button reuses
      // its handler for the step forwards or backwards.
      form->PgCtrl->setCurrentWidget(repetitions ? form->TooCloseTabSheet : form->SentTabSheet);
      QPushButton* button = repetitions ? (forwards ? form->NextBtn : form->PrevBtn)
                                        : (forwards ? form->SentNextBtn : form->SentPrevBtn);
      button->click();
    };
  }
  // Asks for the state of the keys at this moment, not the state as of the last event handled.
  hooks.ShiftHeld = [] { return (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier) != 0; };
  hooks.ChooseBrowseObject = [parent] {
    QMenu menu(parent);
    const uint8_t current = OptionsExist() ? Options().Internal.NavObjType : uint8_t(BrowseKind::Page);
    // The kind is the index into BrowseKindNames, so the table must keep the order of the kinds
    // and have an entry for each.
    for (int32_t kind = 0; kind < BrowseKind::Count; ++kind) {
      QAction* action = menu.addAction(QString::fromStdU16String(BrowseKindNames[kind]));
      action->setCheckable(true);
      action->setChecked(kind == current);
      // Every entry carries its command number: kind 2, the heading, stores FirstKind + 2. The
      // kinds' commands must therefore stay consecutive.
      action->setData(LinkCmd::FirstKind + kind);
    }
    // A menu closed without a choice returns null and runs nothing.
    if (QAction* chosen = menu.exec(QCursor::pos())) ExecuteCommand(chosen->data().toInt());
  };
  hooks.PromptBookmarkName = [parent](TDoc& doc, std::u16string& name) {
    TBookmarkNameServices services(doc);
    // The limit is a shared setting, not an argument of the prompt. The guard object sets it back
    // to 0 however the function is left, so later prompts are not held to 40 characters.
    InputStringMaxLength() = 40;
    struct TResetLength {
      ~TResetLength() { InputStringMaxLength() = 0; }
    } reset;
    // The name is checked in its 8-bit form. The validator's references to doc and services are
    // good only during this call.
    return InputString(
        name, u"New bookmark",
        [&doc, &services](const std::u16string& text) { return ValidateBookmarkName(WideToAnsi(text, DefaultCodePage()), doc, services); },
        parent);
  };
  hooks.BookmarkPanelRun = BookmarksPageRun;
  hooks.BookmarkCreated = ShowBookmarkInPanel;
  // The message hooks and the bookmark chooser are left unset, so the form falls back on its own
  // boxes and dialog.
  THyperlinkDialogHooks dialog;
  dialog.ChooseFile = [parent]() -> std::filesystem::path {
    QFileDialog files(parent, QStringLiteral("Link to File"), QString(), QStringLiteral("All Files (*)"));
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.setFileMode(QFileDialog::ExistingFile);
    if (files.exec() != QDialog::Accepted || files.selectedFiles().isEmpty()) return {};
    return std::filesystem::path(files.selectedFiles().front().toStdU16String());
  };
  // Without file dialogs ChooseDocument stays empty, and the button for another document's
  // bookmark does nothing.
  if (IFileDialogs* dialogs = setup.Dialogs) {
    dialog.ChooseDocument = [dialogs](const std::filesystem::path& last) -> std::filesystem::path {
      TOpenDialogChoice choice;
      choice.StartFile = last;
      if (!dialogs->RunOpenDialog(u"Open", false, choice) || choice.Files.empty()) return {};
      return choice.Files.front();
    };
  }
  // An open document is returned as it is and owned stays empty, so the caller does not free it.
  // Otherwise the file is loaded and owned takes it over.
  dialog.DocumentOf = [findOpen = setup.FindOpenDoc](const std::filesystem::path& file,
                                                     std::unique_ptr<TDoc>& owned) -> TDoc* {
    if (findOpen) {
      if (TDoc* open = findOpen(file)) return open;
    }
    auto doc = std::make_unique<TDoc>(true);
    TDocOpeningOptions opening;
    opening.FileName = file;
    // On failure the half-loaded document is freed by its unique_ptr and the caller gets null.
    if (!LoadDocument(*doc, opening)) return nullptr;
    // The file handle is released right after loading, so it is not held while the user picks a
    // bookmark.
    doc->CloseFileHandle();
    owned = std::move(doc);
    return owned.get();
  };
  dialog.UpdateDocCaptions = setup.UpdateDocCaptions;
  hooks.HyperlinkDialog = [parent, dialog](TDoc& doc, int32_t mode) { ExecuteHyperlinkDialog(doc, mode, dialog, parent); };
  // Reduces the answer to Yes or not Yes; the hyperlink dialog asks for itself because it needs No
  // and Cancel apart.
  hooks.AskOptional = [](const std::u16string& text, int32_t message) {
    return ShowOptionalMessage(text, MsgKind::Confirmation, uint8_t(message)) == MsgResult::Yes;
  };
  hooks.RefreshUI = RequestUiRefresh;
  hooks.Others = setup.Others;
  return std::make_unique<TLinkCommands>(std::move(hooks));
}

}  // namespace tessarin
