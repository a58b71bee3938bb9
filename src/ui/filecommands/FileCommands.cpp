/*
 * Turns file command numbers into work on the open documents, projects, backups and mail. Execute
 * picks the branch. A branch finds the document, asks the user or works out a name or scope, then
 * passes the work to the dispatcher, the document or an optional hook. Runs tells for the same
 * numbers which ones can be offered, so the two switches have to change together. A missing hook
 * that a command depends on raises TNotAvailable, while missing hooks for sounds, refreshes and
 * captions are passed over. Commands that close documents gather every consent before the first
 * removal.
 */
#include "ui/filecommands/FileCommands.h"

#include <memory>
#include <system_error>

#include "document/io/Backups.h"
#include "document/io/DocWriters.h"
#include "document/io/IMessageBoxes.h"
#include "document/io/TDocSaver.h"
#include "document/model/SectionSettings.h"
#include "document/model/TDoc.h"
#include "document/model/TOperationType.h"
#include "document/model/TEditDispatcher.h"
#include "foundation/Errors.h"
#include "foundation/Paths.h"
#include "foundation/RecentFiles.h"
#include "foundation/SharedObjects.h"
#include "foundation/TOptions.h"
#include "foundation/TempFiles.h"
#include "platform/IFileAccess.h"
#include "tools/clipboard/ClipboardManager.h"
#include "ui/commands/MenuRefresh.h"
#include "ui/mainwindow/DispatcherHelpers.h"
#include "ui/mainwindow/DocDispatcher.h"
#include "ui/filedialogs/FileDialogRules.h"

namespace tessarin {

namespace fs = std::filesystem;

namespace {

// Tested in Options().General.Flags: when the bit is set, the plain New command goes through the
// template dialog instead of using the default format.
constexpr uint8_t AlwaysShowTemplatesFlag = 0x02;
// Fills the format argument where a template file is named and the command has no format of its
// own to give.
constexpr int32_t NoDocFormat = 7;
constexpr uint8_t NotInRecentLists = 4;
// The scopes a page-setup dialog offers.
constexpr int32_t PageSetupScopes = 1;
// A flag of the page parameters that a change leaves as each section has it.
constexpr uint8_t KeptPageFlag = 255;

// Returns the button's ModalResult. Callers test for Yes and, where it is offered, Cancel;
// whatever else comes back takes the path of "No".
int32_t Ask(const std::u16string& text, int32_t buttons) {
  return RequireMessageBoxes().ShowMessageBox(text, MessageKind::Confirmation, buttons);
}

// Only the last extension and the folders are dropped: "Letters.2.tdpr" is shown as "Letters.2".
std::string ProjectName(IDocProject& project) { return project.FileName().stem().string(); }

// The whole document as RTF in the file, through the same file layer as every save; false after
// a message (the writer's own, or that the file could not be written) when it failed.
bool WriteRtfCopy(TDoc& doc, const fs::path& file) {
  // The writer fills memory first, so a document that cannot be written returns before a
  // replacement file is even created.
  TDocSavingOptions options;
  options.ToMemory = 1;
  const int32_t last = doc.StoryLastPar(Story::Main);
  // Covers the main story from the start of its first paragraph to the end of its last one; a last
  // paragraph 12 with 40 characters ends the range at paragraph 12, offset 40.
  MakeDocRange(doc.StoryFirstPar(Story::Main), 0, last, doc.Par(last).Length(), options.Range);
  options.Format = int32_t(TDocFormat::Rtf);
  options.Flags = SaveFlag::Copy;
  if (doc.Write(options) != 0) return false;
  IFileAccess& files = DocSaveServices().Files ? *DocSaveServices().Files : SystemFileAccess();
  TFileOpenResult opened = TFileOpenResult::Failed;
  std::unique_ptr<IReplacementFile> out = files.CreateReplacement(file, opened);
  // The order of the tests matters: Commit runs only after the whole output was written, so a
  // partial write is never committed.
  if (out && out->Write(options.Output.Data(), options.Output.Count()) && out->Commit()) return true;
  // Lets go of the uncommitted replacement before the message box waits for the user.
  out.reset();
  RequireMessageBoxes().ShowMessageBox(Say("Error writing file \"%s\".", {file.string()}), MessageKind::Error,
                                       MessageButtons::Ok);
  return false;
}

}  // namespace

// Proposes an archive name. One document gives its own name with the extension exchanged,
// "Report.rtf" becoming "Report.zip"; three documents with the plural "docs" give "3_docs.zip".
// With a count of 1 the document's name is used even if the command was meant for all of them.
std::string ZipArchiveName(const TDoc& doc, int32_t docCount, bool single, const std::string& plural) {
  if (single || docCount == 1) {
    fs::path name = doc.FileName().filename();
    name.replace_extension(".zip");
    return name.string();
  }
  return std::to_string(docCount) + "_" + plural + ".zip";
}

namespace {

// The key of a file the dialog's preview opened stays only as long as the command that showed
// the dialog, however it ends: afterwards the file asks for its password again.
struct TForgetPreview {
  // Keeps a reference to the hooks, not a copy, so the guard may not outlive the command object it
  // is made from.
  explicit TForgetPreview(const TFileCommandHooks& hooks) : Hooks(hooks) {}
  const TFileCommandHooks& Hooks;
  TForgetPreview(const TForgetPreview&) = delete;
  TForgetPreview& operator=(const TForgetPreview&) = delete;
  ~TForgetPreview() {
    // The destructor may run while another exception is unwinding the command, and one that left
    // it would end the program; whatever the hook throws is therefore dropped.
    try {
      if (Hooks.ForgetPreviewedFile) Hooks.ForgetPreviewedFile();
    } catch (...) {
    }
  }
};

}  // namespace

TFileCommands::TFileCommands(TDocDispatcher& dispatcher, TFileCommandHooks hooks)
    : FDispatcher(dispatcher), FHooks(std::move(hooks)) {}

// When the hook is set its answer is final: a null from it is not replaced by the dispatcher's
// active document.
TDoc* TFileCommands::CommandDoc() { return FHooks.CommandDoc ? FHooks.CommandDoc() : FDispatcher.ActiveDoc(); }

// For branches that cannot go on without a document. It leaves by exception, so the refresh at the
// end of Execute is not reached either.
TDoc& TFileCommands::RequireDoc() {
  TDoc* doc = CommandDoc();
  // The enabling rules keep document commands away when none is open; one that arrives anyway
  // has nothing to act on.
  if (!doc) throw TAbort();
  return *doc;
}

IFileDialogs& TFileCommands::Dialogs() {
  if (!FHooks.Dialogs) throw TNotAvailable("File dialogs");
  return *FHooks.Dialogs;
}

void TFileCommands::Sound(int32_t event) {
  if (FHooks.PlaySound) FHooks.PlaySound(event);
}

// Without the hook a document counts as agreeing, and is closed with no question.
bool TFileCommands::CloseQuery(TDoc& doc) { return !FHooks.CloseQuery || FHooks.CloseQuery(doc); }

bool TFileCommands::IsVizariVeva(TDoc& doc) { return FHooks.IsVizariVeva && FHooks.IsVizariVeva(doc); }

// Returns a copy of the list, so a caller that removes documents in its loop does not shift the
// positions it is walking through.
std::vector<TDoc*> TFileCommands::AllDocs() const {
  std::vector<TDoc*> docs;
  for (int32_t i = 0; i < FDispatcher.DocCount(); ++i) docs.push_back(&FDispatcher.Doc(i));
  return docs;
}

// A branch that ends in break reaches the refresh at the bottom. Filler items, a refused Close All
// and numbers passed on to Others return before it, and an exception skips it as well.
void TFileCommands::Execute(int32_t id) {
  if (IsMenuFillerItem(id)) return;
  // The distance from the first number is the format itself: NewOfFormat + 2 makes a document of
  // format 2, provided DocFormatCount is greater than 2.
  if (id >= FileCmd::NewOfFormat && id <= FileCmd::NewOfFormatLast) {
    // The rest of the range names no format: nothing is made for it.
    if (id - FileCmd::NewOfFormat < DocFormatCount) NewDocument("", id - FileCmd::NewOfFormat, false);
    if (FHooks.RequestRefresh) FHooks.RequestRefresh();
    return;
  }
  switch (id) {
    case FileCmd::New:
      if ((Options().General.Flags & AlwaysShowTemplatesFlag) != 0) {
        NewDocumentFromTemplate();
      } else {
        NewDocument("", Options().General.Templates.DefDocFmt, false);
      }
      break;
    case FileCmd::NewFromTemplate: NewDocumentFromTemplate(); break;
    case FileCmd::Open: OpenDocuments(); break;
    case FileCmd::Templates: OpenTemplateForEditing(); break;
    case FileCmd::Close:
      // A refused close still goes on to the project question, but that question needs a document
      // count of zero, so it stays silent while the document is open.
      CloseDocument();
      AskToCloseProject();
      break;
    case FileCmd::CloseAll:
      // A refusal is the silent end of the command: no refresh either.
      if (!CloseAllDocuments()) return;
      AskToCloseProject();
      break;
    case FileCmd::Save:
      // The save functions return 0 for success; a failed or abandoned save is therefore silent
      // here and in the three cases below.
      if (FDispatcher.SaveDocument(RequireDoc()) == 0) Sound(FileSound::Save);
      break;
    case FileCmd::SaveAs:
      if (FDispatcher.SaveDocumentAs(RequireDoc()) == 0) Sound(FileSound::Save);
      break;
    case FileCmd::SaveCopyAs:
      if (SaveDocCopyAs(RequireDoc(), FDispatcher) == 0) Sound(FileSound::Save);
      break;
    case FileCmd::SaveAsTemplate: {
      TDoc& doc = RequireDoc();
      if (SaveDocAsTemplate(doc, FDispatcher, FDispatcher.SafeCopyOf(doc)) == 0) Sound(FileSound::Save);
      break;
    }
    case FileCmd::SaveAll: SaveAllDocuments(); break;
    case FileCmd::SaveAsZip:
    case FileCmd::SaveAllAsZip: SaveDocsAsZip(id); break;
    case FileCmd::Properties: EditDocProperties(); break;
    case FileCmd::Print: {
      TDoc& doc = RequireDoc();
      // The document is looked up before the hook, so with nothing open the command ends quietly
      // by TAbort rather than with TNotAvailable.
      if (!FHooks.Printing) throw TNotAvailable("Printing");
      // Played before the printing starts, so it does not depend on how the printing ends.
      Sound(FileSound::Print);
      FHooks.Printing->PrintDocument(doc);
      break;
    }
    case FileCmd::PrintPreview:
    case FileCmd::ClosePrintPreview: TogglePrintPreview(); break;
    case FileCmd::Email:
    case FileCmd::EmailAll: {
      // Only the single form insists on a document, and does so before the sound; the form for all
      // accepts whatever list there is, even an empty one.
      std::vector<TDoc*> docs = id == FileCmd::Email ? std::vector<TDoc*>{&RequireDoc()} : AllDocs();
      Sound(FileSound::Email);
      // The hook can supply another way to hand the files to a mail program; without it the
      // desktop's own is used. SendDocsZipped makes the same choice.
      std::unique_ptr<IMailHandOff> mail = FHooks.MailHandOff ? FHooks.MailHandOff() : MakeDesktopMailHandOff();
      FDispatcher.SendDocsByEmail(docs, *mail);
      break;
    }
    case FileCmd::EmailZipped:
    case FileCmd::EmailAllZipped:
      Sound(FileSound::Email);
      SendDocsZipped(id);
      break;
    case FileCmd::RecentRemoveObsolete:
    case FileCmd::RecentRemoveAll:
    case FileCmd::InsertedRemoveObsolete:
    case FileCmd::InsertedRemoveAll:
    case FileCmd::PicturesRemoveObsolete:
    case FileCmd::PicturesRemoveAll:
    case FileCmd::FoldersRemoveObsolete:
    case FileCmd::FoldersRemoveAll: ClearRecentList(id); break;
    case FileCmd::Exit:
      if (!FHooks.CloseMainWindow) throw TNotAvailable("Main window");
      FHooks.CloseMainWindow();
      break;
    case FileCmd::SaveProject:
      SaveProject();
      break;
    case FileCmd::CloseProject:
    case FileCmd::CloseProjectKeepDocs: CloseProject(id == FileCmd::CloseProject); break;
    case FileCmd::ViewBackups: ViewBackups(); break;
    case 123:
      if (!FHooks.BackupFilesDialog) throw TNotAvailable("Backup Files dialog");
      FHooks.BackupFilesDialog();
      break;
    case FileCmd::SaveAsWebPage: {
      TDoc& doc = RequireDoc();
      if (!FHooks.SaveAsWebPage) throw TNotAvailable("Save as Web page");
      FHooks.SaveAsWebPage(doc);
      break;
    }
    case FileCmd::SaveAsEbook: {
      TDoc& doc = RequireDoc();
      if (!FHooks.SaveAsEbook) throw TNotAvailable("Save as eBook");
      FHooks.SaveAsEbook(doc);
      break;
    }
    case 233:
      if (!FHooks.BatchConversion) throw TNotAvailable("Batch conversion");
      FHooks.BatchConversion();
      break;
    case FileCmd::SaveToBackups: SaveToBackups(); break;
    case FileCmd::PageSettings: {
      if (!FHooks.PageSettingsDialog) throw TNotAvailable("Page settings dialog");
      TDoc& doc = RequireDoc();
      TSectionSettings settings;
      // The dialog starts from the page at the caret and edits these parameters, the scope and the
      // range in place.
      settings.PageParams = doc.GetCaretPageParams();
      int32_t scope = ApplyToScope::WholeDocument;
      TDocRange range{};
      // Cancelling leaves the document unchanged, though the refresh at the end still takes place.
      if (!FHooks.PageSettingsDialog(doc, settings.PageParams, scope, range)) break;
      // A start paragraph of UndefValue means that the dialog gave no range, which the document is
      // told by a null pointer.
      doc.ApplyPageParams(scope, range.Start.Par == UndefValue ? nullptr : &range, ApplyMode::PageParams, settings);
      break;
    }
    case FileCmd::PageOrientation: TogglePageOrientation(); break;
    case 355:
      // Without a clipboard manager there is no history to clear, and the command does nothing
      // instead of raising an error.
      if (TClipboardManager* clipboard = ClipboardManager()) clipboard->ClearHistory();
      break;
    case 620:
      if (!FHooks.QuickPersonalization) throw TNotAvailable("Quick personalization");
      FHooks.QuickPersonalization();
      break;
    case 640:
      if (!FHooks.OptionsDialog) throw TNotAvailable("Options dialog");
      FHooks.OptionsDialog();
      break;
    case 641:
      if (!FHooks.SoundSettings) throw TNotAvailable("Sound settings");
      FHooks.SoundSettings();
      break;
    case 642:
      if (!FHooks.HotKeysDialog) throw TNotAvailable("Hot keys dialog");
      FHooks.HotKeysDialog();
      break;
    case 643:
      if (!FHooks.DocFormatsDialog) throw TNotAvailable("Document formats & templates dialog");
      FHooks.DocFormatsDialog();
      break;
    case 644:
      if (!FHooks.CustomizeStatusBar) throw TNotAvailable("Customize status bar");
      FHooks.CustomizeStatusBar();
      break;
    case 645:
    case 646:
      if (!FHooks.CustomizeToolbars) throw TNotAvailable("Customize toolbars");
      FHooks.CustomizeToolbars();
      break;
    case 647:
      if (!FHooks.FactorySettings) throw TNotAvailable("Factory settings");
      FHooks.FactorySettings();
      break;
    case 650:
      if (!FHooks.FileAssociations) throw TNotAvailable("File associations");
      FHooks.FileAssociations();
      break;
    case 660:
      if (!FHooks.InstallToDrive) throw TNotAvailable("Installation to another drive");
      FHooks.InstallToDrive();
      break;
    case 1200:
      if (!FHooks.Envelopes) throw TNotAvailable("Envelopes");
      FHooks.Envelopes();
      break;
    case 1260: AddToFavorites(); break;
    case 1270:
      if (!FHooks.OrganizeFavorites) throw TNotAvailable("Favorites");
      FHooks.OrganizeFavorites();
      break;
    case FileCmd::NewProject: NewProject(); break;
    case FileCmd::OpenProject: OpenProject(); break;
    case FileCmd::SaveProjectAs: SaveProjectAs(); break;
    case FileCmd::ResetWritingTime:
    case FileCmd::ResetAllWritingTimes: ResetWritingTimes(id == FileCmd::ResetAllWritingTimes); break;
    default:
      if (FHooks.Others) {
        // Numbers not named above belong to the other executor. The return leaves any refresh to
        // it; the general one at the end is for this handler's own commands.
        FHooks.Others->Execute(id);
        return;
      }
      break;
  }
  if (FHooks.RequestRefresh) FHooks.RequestRefresh();
}

// Keep in step with Execute: a command listed here is offered in the menus, bars and keys.
bool TFileCommands::Runs(int32_t id) {
  // Fillers count as runnable although Execute does nothing for them.
  if (IsMenuFillerItem(id)) return true;
  // The same limit as in Execute. Numbers in the range without a format are refused here and never
  // reach Others.
  if (id >= FileCmd::NewOfFormat && id <= FileCmd::NewOfFormatLast) return id - FileCmd::NewOfFormat < DocFormatCount;
  switch (id) {
    case FileCmd::New:
    case FileCmd::NewFromTemplate:
    case FileCmd::Open:
    case FileCmd::Templates:
    case FileCmd::Close:
    case FileCmd::CloseAll:
    case FileCmd::Save:
    case FileCmd::SaveAs:
    case FileCmd::SaveCopyAs:
    case FileCmd::SaveAsTemplate:
    case FileCmd::SaveAll:
    case FileCmd::SaveAsZip:
    case FileCmd::SaveAllAsZip:
    case FileCmd::Email:
    case FileCmd::EmailAll:
    case FileCmd::EmailZipped:
    case FileCmd::EmailAllZipped:
    case FileCmd::RecentRemoveObsolete:
    case FileCmd::RecentRemoveAll:
    case FileCmd::InsertedRemoveObsolete:
    case FileCmd::InsertedRemoveAll:
    case FileCmd::PicturesRemoveObsolete:
    case FileCmd::PicturesRemoveAll:
    case FileCmd::FoldersRemoveObsolete:
    case FileCmd::FoldersRemoveAll:
    case FileCmd::ViewBackups:
    case FileCmd::SaveToBackups:
    case FileCmd::PageOrientation:
    case 355: return true;
    // From here on most answers depend on a hook. Each test has to match the one that raises
    // TNotAvailable in Execute or in the method it calls, or a command would be offered that can
    // only fail.
    case FileCmd::Properties: return bool(FHooks.EditDocProperties);
    case 641: return bool(FHooks.SoundSettings);
    case 642: return bool(FHooks.HotKeysDialog);
    case 645:
    case 646: return bool(FHooks.CustomizeToolbars);
    case 620: return bool(FHooks.QuickPersonalization);
    case 644: return bool(FHooks.CustomizeStatusBar);
    case FileCmd::PageSettings: return bool(FHooks.PageSettingsDialog);
    case FileCmd::SaveAsWebPage: return bool(FHooks.SaveAsWebPage);
    case FileCmd::SaveAsEbook: return bool(FHooks.SaveAsEbook);
    case FileCmd::Print: return FHooks.Printing != nullptr;
    case FileCmd::PrintPreview:
    case FileCmd::ClosePrintPreview: return true;
    case FileCmd::Exit: return bool(FHooks.CloseMainWindow);
    case FileCmd::NewProject:
    case FileCmd::OpenProject: return FHooks.Projects != nullptr && FHooks.Dialogs != nullptr;
    // Whether a project is open is the enabling's question, answered with its own reason.
    case FileCmd::SaveProjectAs: return FHooks.Projects != nullptr && FHooks.Dialogs != nullptr;
    case FileCmd::SaveProject: return FHooks.Projects != nullptr;
    case FileCmd::CloseProject:
    // Unlike the two saving commands above, closing is offered only while a project is really
    // open.
    case FileCmd::CloseProjectKeepDocs: return FHooks.Projects != nullptr && FHooks.Projects->ActiveProject();
    case FileCmd::ResetWritingTime:
    case FileCmd::ResetAllWritingTimes: return bool(FHooks.ResetWritingTime);
    case 233: return bool(FHooks.BatchConversion);
    case 647: return bool(FHooks.FactorySettings);
    case 650: return bool(FHooks.FileAssociations);
    case 123: return bool(FHooks.BackupFilesDialog);
    case 640: return bool(FHooks.OptionsDialog);
    case 643: return bool(FHooks.DocFormatsDialog);
    case 660: return bool(FHooks.InstallToDrive);
    case 1260: return bool(FHooks.AddToFavorites);
    case 1270: return bool(FHooks.OrganizeFavorites);
    case 1200: return bool(FHooks.Envelopes);
    // The last word on unknown numbers: without another executor the answer is false.
    default: return FHooks.Others && FHooks.Others->Runs(id);
  }
}

// Called in two ways: with an empty name and a format number, or with a template's name and
// NoDocFormat. The sound follows only when the dispatcher reports that a document was made.
void TFileCommands::NewDocument(const std::string& templateName, int32_t format, bool fromTemplate) {
  if (FDispatcher.NewDocument(templateName, format, fromTemplate)) Sound(FileSound::New);
}

void TFileCommands::NewDocumentFromTemplate() {
  // Declared first so that it is destroyed last, after the document has been made from the chosen
  // template.
  const TForgetPreview forgetPreview{FHooks};
  // The last used template is the dialog's starting point. The option is written back only after a
  // choice, so cancelling keeps the earlier one.
  std::string name = Options().Internal.LastUsedDocTemplate;
  IFileDialogs& dialogs = Dialogs();
  // SelectTemplateFile supplies the file and the start folder; the lambda only adds the title that
  // tells this dialog from the one for editing a template.
  const auto run = [&dialogs](fs::path& file, const fs::path& start) {
    return dialogs.RunTemplateDialog(u"Create Document From Template", file, start);
  };
  if (SelectTemplateFile(name, FDispatcher.GetTemplatesFolder(), run)) {
    Options().Internal.LastUsedDocTemplate = name;
    NewDocument(name, NoDocFormat, true);
  }
}

void TFileCommands::OpenTemplateForEditing() {
  const TForgetPreview forgetPreview{FHooks};
  // Starts empty, so no earlier template is proposed here, and the choice is not remembered as the
  // last used one.
  std::string name;
  IFileDialogs& dialogs = Dialogs();
  const auto run = [&dialogs](fs::path& file, const fs::path& start) {
    return dialogs.RunTemplateDialog(u"Choose Document Template", file, start);
  };
  // The selected name is relative to the templates folder and has to be joined to it again for
  // opening. If the selection is cancelled, && keeps OpenDocument from being called.
  if (SelectTemplateFile(name, FDispatcher.GetTemplatesFolder(), run) &&
      FDispatcher.OpenDocument(FDispatcher.GetTemplatesFolder() / name, NoDocFormat, NotInRecentLists))
    Sound(FileSound::Open);
}

void TFileCommands::OpenDocuments() {
  const TForgetPreview forgetPreview{FHooks};
  // Checked before the dialog, so the user is not asked to choose files that cannot be opened;
  // this return also skips the caption update below.
  if (!FDispatcher.CanOpenMoreDocs()) return;
  TOpenDialogChoice choice;
  if (Dialogs().RunOpenDialog(u"Open Document", true, choice)) {
    // Opening read-only is a setting of the dispatcher, not of one call. The guard turns it off on
    // every way out, exceptions included; otherwise documents opened later by other commands would
    // be read-only too.
    struct TReadOnlyOpening {
      TDocDispatcher& Dispatcher;
      ~TReadOnlyOpening() { Dispatcher.SetOpenReadOnly(false); }
    } readOnly{FDispatcher};
    FDispatcher.SetOpenReadOnly(choice.ReadOnly);
    for (const fs::path& file : choice.Files) {
      // Every opened file uses up room, so the limit is tested again each time: with room for two
      // and four files chosen, two are opened and the rest are passed over.
      if (!FDispatcher.CanOpenMoreDocs()) break;
      // The format depends on both the dialog's filter and the file. A file that reports failure
      // does not stop the ones after it, and each one opened plays its own sound.
      if (FDispatcher.OpenDocument(file, OpenFormatOfFilter(choice.FilterIndex, file), 0)) Sound(FileSound::Open);
    }
  }
  // Runs after a cancelled dialog as well.
  if (FHooks.UpdateDocCaptions) FHooks.UpdateDocCaptions();
}

void TFileCommands::CloseDocument() {
  TDoc& doc = RequireDoc();
  // A refusal leaves the document open and the command silent.
  if (!CloseQuery(doc)) return;
  FDispatcher.RemoveDocument(doc, false);
  Sound(FileSound::Close);
}

bool TFileCommands::CloseAllDocuments() {
  // Holding Ctrl keeps the command's document open and closes the others. The key does not count
  // when the command came from a hot key, since Ctrl may then be down as part of that key
  // combination.
  const bool keepCommandDoc =
      FHooks.CtrlHeld && FHooks.CtrlHeld() && !(FHooks.HotKeyDispatching && FHooks.HotKeyDispatching());
  // Null means that nothing is kept, because no document in the list compares equal to it.
  TDoc* kept = keepCommandDoc ? CommandDoc() : nullptr;
  std::vector<TDoc*> closing;
  for (TDoc* doc : AllDocs())
    if (doc != kept) closing.push_back(doc);
  // Nothing is removed before every document has agreed: a refusal leaves all of them open.
  for (TDoc* doc : closing)
    if (!CloseQuery(*doc)) return false;
  // Going from the last to the first leaves the positions of the documents still waiting
  // unchanged.
  for (auto it = closing.rbegin(); it != closing.rend(); ++it) FDispatcher.RemoveDocument(**it, true);
  // One sound stands for the whole command, however many documents were closed.
  Sound(FileSound::Close);
  if (FHooks.RefreshUI) FHooks.RefreshUI();
  return true;
}

void TFileCommands::AskToCloseProject() {
  IDocProject* project = FHooks.Projects ? FHooks.Projects->ActiveProject() : nullptr;
  // Asked only when the last document has gone. A Close All that kept one document open does not
  // lead to the question.
  if (!project || FDispatcher.DocCount() > 0) return;
  if (Ask(Say("Would you like to close the active document project \"%s\"?", {ProjectName(*project)}),
          MessageButtons::YesNo) != ModalResult::Yes)
    return;
  // Goes through the command manager when there is one, so that it runs as a command of its own;
  // otherwise the method is called directly. Either way CloseProject still asks whether to save.
  if (FHooks.ExecuteCommand) {
    FHooks.ExecuteCommand(FileCmd::CloseProject);
  } else {
    CloseProject(true);
  }
}

// Returns false at the first document that cannot be saved. Those before it stay saved, but the
// project is not written and no sound is played. CloseProject relies on this answer to keep the
// project open.
bool TFileCommands::SaveAllDocuments() {
  bool saved = false;
  for (TDoc* doc : AllDocs()) {
    // The bank is left out of this loop because it is saved through its own hook below; documents
    // whose CanSave is false are passed over without being a failure.
    if (IsVizariVeva(*doc) || !doc->CanSave()) continue;
    if (FDispatcher.SaveDocument(*doc) != 0) return false;
    saved = true;
  }
  if (TDoc* bank = FHooks.VizariVevaDoc ? FHooks.VizariVevaDoc() : nullptr; bank && bank->CanSave()) {
    if (FDispatcher.SaveDocument(*bank) != 0) return false;
    saved = true;
  }
  // The project's own result does not enter the return value, and saving only the project plays no
  // sound, since the flag for that is set by documents alone.
  if (IDocProject* project = FHooks.Projects ? FHooks.Projects->ActiveProject() : nullptr) project->Save();
  if (saved) Sound(FileSound::Save);
  return true;
}

// Writes the documents first and the project last, so a document that fails leaves the project
// file as it was. Unlike SaveAllDocuments it does not save the bank.
void TFileCommands::SaveProject() {
  IDocProject* project = FHooks.Projects ? FHooks.Projects->ActiveProject() : nullptr;
  if (!project) throw TNotAvailable("Document projects");
  for (TDoc* doc : AllDocs()) {
    if (IsVizariVeva(*doc) || !doc->CanSave()) continue;
    if (FDispatcher.SaveDocument(*doc) != 0) return;
  }
  project->Save();
}

void TFileCommands::AddToFavorites() {
  if (!FHooks.AddToFavorites) throw TNotAvailable("Favorites");
  TDoc& doc = RequireDoc();
  std::filesystem::path file = doc.FileName();
  if (IDocProject* project = FHooks.Projects ? FHooks.Projects->ActiveProject() : nullptr) {
    const int32_t answer =
        Ask(Say("Would you like to add the active document project \"%s\" to your Tessarin Favorites?\r\rIf you click "
                "\"No\", only the active document (\"%s\") will be added to your Tessarin Favorites.",
                {project->FileName().stem().string(), doc.FileName().filename().string()}),
            MessageButtons::YesNoCancel);
    if (answer == ModalResult::Cancel) return;
    // Yes puts the project's file in place of the document's. No keeps the document's file, which
    // is then subject to the two checks below.
    if (answer == ModalResult::Yes) {
      file = project->FileName();
    } else if (IsVizariVeva(doc)) {
      RequireMessageBoxes().ShowMessageBox(u"The Vizari Veva cannot be added to Favorites.", MessageKind::Information,
                                           MessageButtons::Ok);
      return;
    } else if (doc.HasState(DocState::NewDocument)) {
      RequireMessageBoxes().ShowMessageBox(u"The active document is newly created, and doesn't have a corresponding file on a "
                                           u"disk yet. It cannot be added to Favorites.",
                                           MessageKind::Information, MessageButtons::Ok);
      return;
    }
  }
  FHooks.AddToFavorites(file);
}

void TFileCommands::NewProject() {
  if (!FHooks.Projects) throw TNotAvailable("Document projects");
  // Without options the proposed name has no folder in front of it.
  std::filesystem::path file = (OptionsExist() ? Options().Internal.InitDir : std::filesystem::path()) / "New project.tdpr";
  // The first argument tells choosing a file to write (true, also used by SaveProjectAs) from
  // choosing one to open (false, used by OpenProject).
  if (!Dialogs().RunProjectDialog(true, file)) return;
  // Closing the current project may ask, and the user may keep it.
  CloseProject(true);
  // CloseProject returns nothing, so a cancelled or refused close is recognised by the project
  // still being active; the new one is then not started.
  if (FHooks.Projects->ActiveProject()) return;
  FHooks.Projects->StartProject(file);
  if (FHooks.UpdateCaption) FHooks.UpdateCaption();
}

void TFileCommands::OpenProject() {
  if (!FHooks.Projects) throw TNotAvailable("Document projects");
  std::filesystem::path file;
  if (!Dialogs().RunProjectDialog(false, file)) return;
  FHooks.Projects->OpenProject(file);
}

void TFileCommands::SaveProjectAs() {
  IDocProject* project = FHooks.Projects ? FHooks.Projects->ActiveProject() : nullptr;
  if (!project) throw TNotAvailable("Document projects");
  std::filesystem::path file = project->FileName();
  if (!Dialogs().RunProjectDialog(true, file)) return;
  // The same name in other letter case is the same file to the user.
  if (IsSameText(file.string(), project->FileName().string())) return;
  // The rename comes before the save, so that the project is written under its new name.
  FHooks.Projects->RenameProject(file);
  SaveProject();
  if (FHooks.UpdateCaption) FHooks.UpdateCaption();
}

// The steps have a fixed order: the question about saving, the saving, the consent of each
// document, the end of the project, the removal of the documents. Up to the consents every return
// leaves the project and its documents open.
void TFileCommands::CloseProject(bool closeDocuments) {
  IDocProject* project = FHooks.Projects ? FHooks.Projects->ActiveProject() : nullptr;
  if (!project) return;
  const int32_t answer =
      Ask(Say("Would you like to save the active document project \"%s\" before closing?", {ProjectName(*project)}),
          MessageButtons::YesNoCancel);
  if (answer == ModalResult::Cancel) return;
  // After Yes both parts must succeed, the documents first; a failure in either one ends the
  // command with the project still open.
  if (answer == ModalResult::Yes && !(SaveAllDocuments() && project->Save())) return;
  // Stays empty when the documents are to be kept, so the consent and removal loops below have
  // nothing to do.
  std::vector<TDoc*> closing;
  if (closeDocuments) {
    for (TDoc* doc : AllDocs())
      if (!IsVizariVeva(*doc)) closing.push_back(doc);
    // "No" saves nothing, so a document with changes must still be asked about, as Close All
    // asks; the first refusal keeps the project and every document open.
    for (TDoc* doc : closing)
      if (!CloseQuery(*doc)) return;
  }
  // Comes before the removals, which therefore take place with no active project.
  FHooks.Projects->CloseActiveProject();
  for (auto it = closing.rbegin(); it != closing.rend(); ++it) FDispatcher.RemoveDocument(**it, true);
  if (FHooks.UpdateCaption) FHooks.UpdateCaption();
}

void TFileCommands::EditDocProperties() {
  TDoc& doc = RequireDoc();
  if (!FHooks.EditDocProperties) throw TNotAvailable("Document properties dialog");
  // The dialog works on a copy, so cancelling needs nothing undone; the change reaches the
  // document only through the operation below.
  TDocProps props = doc.Props();
  if (!FHooks.EditDocProperties(props)) return;
  doc.PerformOperation(otChangeDocumentProperties, {&props});
}

void TFileCommands::TogglePrintPreview() {
  TDoc& doc = RequireDoc();
  // Only switching the preview on has to leave header and footer editing first, and that is itself
  // a command run by the command manager. Without the manager the preview is not entered from
  // there.
  if (!doc.View().PrintPreview() && doc.EditedHeaderFooter()) {
    if (!FHooks.ExecuteCommand) throw TNotAvailable("Command manager");
    FHooks.ExecuteCommand(FileCmd::LeaveHeaderFooter);
  }
  // Both preview commands arrive here, so the new state is simply the opposite of the present one.
  doc.View().SetPrintPreview(doc.ViewHost(), !doc.View().PrintPreview());
  Sound(FileSound::Preview);
}

void TFileCommands::TogglePageOrientation() {
  TDoc& doc = RequireDoc();
  int32_t chosen = ApplyToScope::FirstOffered;
  int32_t scope = ApplyToScope::WholeDocument;
  // Takes the narrowest meaning on offer, whatever the order of the list: selected sections win
  // over this section, which wins over the whole document. If SelectedSections comes first and
  // ThisSection second, the second test leaves the scope alone. The value of chosen is not used
  // afterwards.
  for (const TApplyToScopeItem& item : doc.ListApplyToScopes(PageSetupScopes, chosen)) {
    if (item.Scope == ApplyToScope::SelectedSections) scope = item.Scope;
    if (item.Scope == ApplyToScope::ThisSection && scope != ApplyToScope::SelectedSections) scope = item.Scope;
  }
  TSectionSettings settings;
  TPageParams& page = settings.PageParams;
  // Marks each measure as not given. The caret's own numbers here would be applied to the other
  // sections of the scope, whose page sizes and margins may differ.
  for (int32_t* value : {&page.PageWidth, &page.PageHeight, &page.LeftMargin, &page.RightMargin, &page.TopMargin,
                         &page.BottomMargin, &page.HeaderDistance, &page.FooterDistance})
    *value = UndefValue;
  for (uint8_t* flag : {&page.MirrorMargins, &page.DifferentOddEven, &page.DifferentFirstPage, &page.SuppressEndnotes})
    *flag = KeptPageFlag;
  // Given alone, the orientation turns every section of the scope over and exchanges its page
  // width and height. The applying code counts a section as changed when its orientation differs
  // from the one given, so it is given the orientation the caret's page turns to.
  page.Orientation = doc.GetCaretPageParams().Orientation == 0 ? 1 : 0;
  TDocRange range;
  if (scope == ApplyToScope::ThisSection) {
    // An empty range at the caret is enough to name the section, because it is widened below.
    MakeDocRange(doc.Caret().Par, doc.Caret().Offset, doc.Caret().Par, doc.Caret().Offset, range);
  } else if (scope == ApplyToScope::SelectedSections) {
    doc.Selection().GetOuterRange(range);
  }
  // The range is filled only for the narrower scopes. For the whole document it is neither widened
  // nor passed on: the call below gets null.
  if (scope != ApplyToScope::WholeDocument) range = doc.ExpandRangeToSectionGroup(range);
  doc.ApplyPageParams(scope, scope == ApplyToScope::WholeDocument ? nullptr : &range, ApplyMode::PageParams, settings);
}

void TFileCommands::SaveDocsAsZip(int32_t id) {
  // A document is needed even when all are saved, because the proposed name may come from it.
  TDoc& doc = RequireDoc();
  ISaveCommandHost::TSaveDialog dialog;
  dialog.Title = u"Save Document(s) As Zip...";
  // The name goes into the dialog as a proposal and comes back as the user's choice. With four
  // documents open, the command for all proposes "4_Documents.zip".
  dialog.FileName = ZipArchiveName(doc, FDispatcher.DocCount(), id == FileCmd::SaveAsZip, "Documents");
  if (!Dialogs().RunSaveDialog(dialog)) return;
  const std::vector<TDoc*> docs = id == FileCmd::SaveAsZip ? std::vector<TDoc*>{&doc} : AllDocs();
  FDispatcher.SaveDocsAsZip(docs, dialog.FileName);
}

void TFileCommands::SaveToBackups() {
  TDoc& doc = RequireDoc();
  const fs::path temp = MakeTempFileNameOfKind(0);
  // Removes the temporary file on every way out, including a failed write and an exception. The
  // error code overload is used so that a file that was never written raises nothing. The member
  // refers to temp, which has to be declared before the guard.
  struct TTempFile {
    const fs::path& File;
    ~TTempFile() {
      std::error_code ec;
      fs::remove(File, ec);
    }
  } removeTemp{temp};
  // Formats that are only read have no writer: their backups are RTF.
  const bool readOnlyFormat = doc.Format() == TDocFormat::Odt || doc.Format() == TDocFormat::Write;
  {
    // The inner block limits the backup state to the writing itself; it has ended before the
    // backup is named and filed.
    TPushedState backupCopy(doc.State(), SaveState::WritingBackupCopy);
    // The two writers report in opposite ways, true against 0 for success, so each side of the
    // condition is turned into "has failed" before the return.
    if (readOnlyFormat ? !WriteRtfCopy(doc, temp) : WriteDocToFile(doc, temp) != 0) return;
  }
  // A document that has no file yet is filed under its default name.
  fs::path name = doc.FileName().empty() ? doc.GetDefaultDocName() : doc.FileName();
  if (IsVizariVeva(doc)) {
    name = "Vizari Veva.rtf";
  } else if (readOnlyFormat) {
    // The extension has to follow the content: "Letter.odt" was written as RTF above, so its
    // backup is named "Letter.rtf".
    name.replace_extension(".rtf");
  }
  CreateBackup(name, temp, true, BackupSettingsFromOptions());
}

void TFileCommands::ViewBackups() {
  const fs::path folder = GetBackupFolder();
  // Creates the folder when it does not exist yet, so the command also works before the first
  // backup was made.
  if (!ForceDirectories(folder)) {
    RequireMessageBoxes().ShowMessageBox(Say("Cannot create folder \"%s\".", {folder.string()}), MessageKind::Error,
                                         MessageButtons::Ok);
    return;
  }
  if (!FHooks.OpenFolder) throw TNotAvailable("File manager");
  FHooks.OpenFolder(folder);
}

void TFileCommands::SendDocsZipped(int32_t id) {
  TDoc& doc = RequireDoc();
  // With one document open, the command for all behaves like the one for a single document, and
  // the archive gets that document's name.
  const bool single = id == FileCmd::EmailZipped || FDispatcher.DocCount() == 1;
  const std::vector<TDoc*> docs = single ? std::vector<TDoc*>{&doc} : AllDocs();
  const std::string name = ZipArchiveName(doc, FDispatcher.DocCount(), single, "docs");
  // The plain name is kept apart from the path: it is what the mail program is given for the
  // attachment, even when the archive itself has to use another name.
  fs::path archive = GetTempFolder() / name;
  std::error_code ec;
  // A file of that name already in the temporary folder is not overwritten; the archive then gets
  // a generated name.
  if (fs::exists(archive, ec)) archive = MakeTempFileName("zip");
  // Without an archive there is nothing to send, and the command ends before any mail program is
  // involved.
  if (!FDispatcher.SaveDocsAsZip(docs, archive)) return;
  std::unique_ptr<IMailHandOff> mail = FHooks.MailHandOff ? FHooks.MailHandOff() : MakeDesktopMailHandOff();
  if (!SendFilesByEmail({name}, {archive}, *mail))
    RequireMessageBoxes().ShowMessageBox(u"Error launching mail client.", MessageKind::Information,
                                         MessageButtons::Ok);
  fs::remove(archive, ec);
}

void TFileCommands::ResetWritingTimes(bool allDocs) {
  // Null stands for all documents and is not dereferenced on that path; the single form ends here
  // when no document is there.
  TDoc* doc = allDocs ? nullptr : &RequireDoc();
  if (!FHooks.ResetWritingTime) throw TNotAvailable("Writing time counters");
  // For all documents this list stays empty, and storing it below clears the kept entries, also
  // those of documents that are not open now.
  std::vector<TWritingDataEntry> entries;
  if (allDocs) {
    for (TDoc* open : AllDocs()) FHooks.ResetWritingTime(*open);
    if (TDoc* bank = FHooks.VizariVevaDoc ? FHooks.VizariVevaDoc() : nullptr) FHooks.ResetWritingTime(*bank);
  } else {
    FHooks.ResetWritingTime(*doc);
    entries = FDispatcher.WritingData();
    const std::string name = doc->FileName().string();
    // Drops just the entries stored under this document's full file name. Of entries A, B and C,
    // resetting B stores A and C again.
    std::erase_if(entries, [&name](const TWritingDataEntry& entry) { return entry.Name == name; });
  }
  FDispatcher.SetWritingData(std::move(entries));
}

void TFileCommands::ClearRecentList(int32_t id) {
  // The two commands of the recent documents list have no case below: they keep this starting
  // value by way of the default branch.
  TRecentList list = TRecentList::RecentDocs;
  switch (id) {
    case FileCmd::InsertedRemoveObsolete:
    case FileCmd::InsertedRemoveAll: list = TRecentList::InsertDocFiles; break;
    case FileCmd::PicturesRemoveObsolete:
    case FileCmd::PicturesRemoveAll: list = TRecentList::InsertPictureFiles; break;
    case FileCmd::FoldersRemoveObsolete:
    case FileCmd::FoldersRemoveAll: list = TRecentList::OpenDocFolders; break;
    default: break;
  }
  TFileList& files = FDispatcher.RecentList(list);
  const bool all = id == FileCmd::RecentRemoveAll || id == FileCmd::InsertedRemoveAll ||
                   id == FileCmd::PicturesRemoveAll || id == FileCmd::FoldersRemoveAll;
  if (all) {
    files.SetMaxCount(0);
  } else {
    files.RemoveMissing();
  }
  // Reported after either kind of removal, whether or not an entry was actually dropped.
  if (FHooks.RecentMenuStale) FHooks.RecentMenuStale();
}

}  // namespace tessarin
