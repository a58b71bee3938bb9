// Fields, notes, tables of contents and indexes; links, bookmarks and the browse object chooser.
#include "app/ProgramParts.h"

#include <QApplication>
#include <QScreen>
#include <QStringList>
#include <QWheelEvent>

#include "app/ProgramAreas.h"
#include "controls/TScrollBarEx.h"
#include "controls/UiServices.h"
#include "document/editing/Bookmarks.h"
#include "document/editing/TFieldIndex.h"
#include "document/io/crypt/TEncryptionManager.h"
#include "document/model/TDoc.h"
#include "foundation/TOptions.h"
#include "ui/commands/CommandBlockRouter.h"
#include "ui/commands/FindCommands.h"
#include "ui/commands/ReferenceCommands.h"
#include "ui/commands/SpellingCommands.h"
#include "ui/commands/TCommandManager.h"
#include "ui/dialogs/fields/FieldDialog.h"
#include "ui/dialogs/fields/FootnoteDialog.h"
#include "ui/dialogs/fields/IndexDialog.h"
#include "ui/dialogs/fields/TocDialog.h"
#include "ui/dialogs/find/FindReplaceForm.h"
#include "ui/dialogs/links/LinkCommandsInstall.h"
#include "ui/docwindow/TDocForm.h"
#include "ui/mainwindow/Captions.h"
#include "ui/mainwindow/DocDispatcherInstall.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/MainFormServices.h"
#include "ui/mainwindow/Templates.h"
#include "ui/mainwindow/UiRefresh.h"
#include "ui/toolbars/BrowseList.h"
#include "ui/toolbars/FloatingToolbar.h"

namespace tessarin {

// Builds the link command executor in two stages: the setup struct goes into MakeLinkCommands,
// then two kinds of hooks are filled in on the finished object, for the bookmark list and for the
// browse palette. The lambdas hold form and dispatcher by reference, so both must outlive
// FLinkCommands. Call this before InstallReferenceCommands, which puts its own executor in front
// of FLinkCommands.
void TProgramParts::InstallLinkCommands(TMainForm& form, TDocDispatcher& dispatcher) {
  TLinkCommandsSetup links;
  links.Parent = &form;
  // Looked up at each call, so FFindReplace may be created after this method has run; until then
  // the flow is null.
  links.FindFlow = [this]() -> TFindReplaceFlow* { return FFindReplace ? &FFindReplace->Flow() : nullptr; };
  links.ShowWritingAnalysis = [] {
    if (CommandManagerExists()) CommandManager().Execute(SpellCmd::OverusedWords);
  };
  // Unlike the find flow, this pointer is read once, here: FFileDialogs has to exist already, or
  // the link commands keep a null.
  links.Dialogs = FFileDialogs.get();
  links.FindOpenDoc = [&dispatcher](const std::filesystem::path& file) { return dispatcher.FindDoc(file, true); };
  links.UpdateDocCaptions = [&form] { form.UpdateDocCaptions(); };
  links.Others = EditChainTail();
  FLinkCommands = MakeLinkCommands(std::move(links));
  FLinkCommands->Hooks().ShowBookmarkList = [this](TDoc& doc) { ShowDocBookmarkList(doc, QPoint(INT_MIN, 0)); };
  FLinkCommands->Hooks().ChooseBrowseObject = [this, &form] {
    TDocForm* docForm = form.ActiveDocForm();
    if (!docForm || !docForm->VertBar()) return;
    // Created on first use and reused for every later window, which is why the wheel and hide
    // handlers below are set again on each opening.
    if (!FBrowsePalette) {
      FBrowsePalette = new TFloatingToolbar(0, &form);
      FBrowsePalette->PinnedWhile = [&form] { return form.ActiveDocForm() != nullptr; };
    }
    // PartRect answers in the scroll bar's own coordinates, while the palette is placed on the
    // screen, hence the mapping to global.
    TScrollBarEx* bar = docForm->VertBar();
    const TSbRect button = bar->Bar().PartRect(SbPart::Button5);
    const QPoint at = bar->mapToGlobal(QPoint(button.Left, button.Top));
    const QScreen* screen = form.screen();
    const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
    // Wheel turns over the palette go on to the document window that opened it. The QPointer turns
    // null if that window closes first, and the event is then dropped.
    FBrowsePalette->OnWheel = [docForm = QPointer<TDocForm>(docForm)](QWheelEvent* event) {
      if (docForm) QApplication::sendEvent(docForm, event);
    };
    // The button stays down while its palette is open; a button of another window lets go.
    if (FBrowsePalette->OnHide) FBrowsePalette->OnHide();
    FBrowsePalette->OnHide = [held = QPointer<TScrollBarEx>(bar)] {
      if (held) held->SetHeldPart(SbPart::None);
    };
    FBrowsePalette->ShowAt(at, work);
    // Set after ShowAt, so an OnHide fired while the palette is being placed cannot release the
    // button again.
    bar->SetHeldPart(SbPart::Button5);
  };
  FLinkCommands->Hooks().HideBrowseChooser = [this] {
    if (FBrowsePalette) FBrowsePalette->hide();
  };
}

// Fills the shared services of the field, contents and index dialogs, then builds
// FReferenceCommands. Form and dispatcher are captured by reference and must outlive both.
void TProgramParts::InstallReferenceCommands(TMainForm& form, TDocDispatcher& dispatcher,
                                            std::function<TDoc*()> commandDoc) {
  // The dialog gets a pointer to the live formats rather than a copy, so later changes to the
  // options reach it. Without options the pointer keeps its earlier value.
  if (OptionsExist()) FieldDialogServices().DateTimes = &Options().DateTimeFormats;
  FieldDialogServices().DateLocale = &ProgramDateLocale();
  TocDialogServices().ListTemplates = [&dispatcher] {
    std::vector<std::string> names;
    const std::filesystem::path& folder = dispatcher.GetTemplatesFolder();
    // Names are relative to the templates folder: with the folder /t, the file /t/letters/a
    // becomes letters/a.
    for (const std::filesystem::path& file : ListTemplates(folder))
      names.push_back(file.lexically_relative(folder).string());
    return names;
  };
  TocDialogServices().GetTemplateDoc = [&dispatcher](const std::string& name) { return dispatcher.GetTemplateDoc(name); };
  TocDialogServices().ActiveDoc = [&dispatcher] { return dispatcher.ActiveDoc(); };
  IndexDialogServices().ActiveDoc = [&dispatcher] { return dispatcher.ActiveDoc(); };
  TReferenceCommandHooks reference;
  reference.CommandDoc = std::move(commandDoc);
  reference.FieldDialog = [&form](TDoc& doc, uint8_t& kind, std::vector<std::u16string>& arguments) {
    return ExecuteFieldDialog(doc, kind, arguments, &form);
  };
  reference.TocDialog = [&form](TGenerateTOC_Options& options) { return ExecuteTOCDialog(options, &form); };
  reference.IndexDialog = [&form](std::u16string& instruction, bool columnsAllowed) {
    return ExecuteIndexDialog(instruction, columnsAllowed, &form);
  };
  reference.NoteDialog = [&form](TDoc& doc, TNoteDialogData& data, bool optionsOnly) {
    return ExecuteFootnoteDialog(&doc, data, optionsOnly, false, &form);
  };
  TMainFileDialogs* dialogs = FFileDialogs.get();
  // An empty path stands for a cancelled dialog, missing file dialogs or an empty choice. The
  // preview is forgotten and the captions are updated in all of these cases too, not just after a
  // pick.
  reference.PickConcordanceFile = [dialogs, &form] {
    TOpenDialogChoice choice;
    choice.FilterIndex = 0;
    const bool chosen = dialogs && dialogs->RunOpenDialog(u"Open", false, choice);
    GetEncryptionManager().ForgetPreview();
    form.UpdateDocCaptions();
    return chosen && !choice.Files.empty() ? choice.Files.front() : std::filesystem::path();
  };
  reference.OpenConcordance = [&dispatcher](const std::filesystem::path& file) {
    return dispatcher.GetTemplateDoc(file.string());
  };
  reference.RunCommand = [](int32_t command) {
    if (CommandManagerExists()) CommandManager().Execute(command);
  };
  reference.RefreshUI = RefreshUiNow;
  // The link commands come next in the chain if they are installed by now; otherwise the chain
  // goes straight to its tail, and installing them later would not change this pointer.
  reference.Others = FLinkCommands ? static_cast<ICommandBlockExecutor*>(FLinkCommands.get()) : EditChainTail();
  FReferenceCommands = std::make_unique<TReferenceCommands>(std::move(reference));
}

// The browse list of the document's bookmarks, from the status bar and the links commands.
void TProgramParts::ShowDocBookmarkList(TDoc& doc, QPoint point) {
  // Filled in step with items, so an index in the list finds its bookmark here. These are the
  // stored names, which the jump needs; items holds the converted text for display.
  std::vector<std::string> names;
  QStringList items;
  for (const TBookmarkName& bookmark : doc.FieldIndex().SortedBookmarkNames()) {
    names.push_back(bookmark.Name);
    items << QString::fromStdU16String(MessageTextToWide(bookmark.Name));
  }
  // Kept just for comparing addresses: it is not dereferenced until the loop below finds it among
  // the open documents.
  TDoc* target = &doc;
  // The names are captured by value because this method may have returned before the choice is
  // made. A negative index, or one past the end, does nothing.
  ShowBrowseList(items, point, [names, target](int32_t index) {
    // The document may have gone while the list was open.
    if (!HasDocDispatcher() || index < 0 || size_t(index) >= names.size()) return;
    TDocDispatcher& dispatcher = DocDispatcher();
    for (int32_t i = 0; i < dispatcher.DocCount(); ++i) {
      if (&dispatcher.Doc(i) == target) {
        GoToBookmark(*target, names[size_t(index)], false, nullptr);
        RequestUiRefresh();
        return;
      }
    }
  }, FMainForm.get());
}

}  // namespace tessarin
