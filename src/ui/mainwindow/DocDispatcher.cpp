/*
 * Owns the open documents and carries out what the user does with them as a whole: opening,
 * creating, saving, mailing, closing, comparing side by side and restoring at start-up. Each entry
 * of FDocs holds a document with its safe copy; AddToDocs puts entries in and RemoveDocument takes
 * them out, clearing the other pointers to the document (active, return place, side-by-side pair,
 * navigation slots). Windows are reached through FWindows. At start-up, FindSafeCopies and
 * SetDocsToReload have to run before OpenStartupDocuments, which uses up what they left.
 */
#include "ui/mainwindow/DocDispatcher.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>

#include "document/editing/FieldUpdate.h"
#include "document/editing/MainLanguage.h"
#include "document/editing/NavigationMarks.h"
#include "document/layout/Caret.h"
#include "document/layout/SelectionQueries.h"
#include "document/model/FieldInstructions.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperation.h"
#include "document/model/TOperationType.h"
#include "ui/docwindow/DocTyping.h"
#include "document/editing/TFieldIndex.h"
#include "document/model/ILayoutUpdate.h"
#include "document/model/TDocSelection.h"
#include "document/editing/Paste.h"
#include "document/editing/SpellHooks.h"
#include "document/editing/WordFrequencies.h"
#include "document/io/IMessageBoxes.h"
#include "document/layout/DocViewWindow.h"
#include "document/io/SafeCopies.h"
#include "document/io/SaveCommands.h"
#include "document/io/TDocLoader.h"
#include "document/io/DocWriters.h"
#include "document/io/TDocSaver.h"
#include "document/model/TDoc.h"
#include "document/model/TSubOperation.h"
#include "foundation/Errors.h"
#include "foundation/Paths.h"
#include "foundation/StoredPath.h"
#include "foundation/TOptions.h"
#include "foundation/TOptionsHolder.h"
#include "foundation/TempFiles.h"
#include "foundation/UndefValue.h"
#include "foundation/Utf8.h"
#include "platform/IFileAccess.h"
#include "tools/clipboard/VizariVeva.h"
#include "tools/cliplib/ClipLibrary.h"
#include "ui/docwindow/DocWindowServices.h"
#include "ui/docwindow/TDocForm.h"
#include "ui/mainwindow/DispatcherHelpers.h"
#include "ui/mainwindow/FileKinds.h"
#include "ui/mainwindow/Templates.h"

namespace tessarin {

namespace fs = std::filesystem;

namespace {

constexpr uint32_t InternalFlagSyncScrolling = 0x1000;
constexpr uint32_t InternalFlagSideBySideHorizontal = 0x80000;

constexpr int32_t SafeCopiesFoundSound = 2070;
constexpr int32_t SafeCopiesRestoredSound = 2075;
constexpr int32_t RestoreSafeCopiesMessage = 4;
constexpr int32_t ReopenOpenDocMessage = 1;

// An empty name stays empty. When no absolute path can be formed, the name is normalized as it was
// given.
fs::path FullPath(const fs::path& name) {
  if (name.empty()) return name;
  std::error_code ec;
  fs::path full = fs::absolute(name, ec);
  return NormalizeShellPath(ec ? name : full);
}

bool CreateNewDocAtStartup() { return (Options().General.Flags & 1) != 0; }

int32_t Ask(const std::u16string& text, int32_t kind, int32_t buttons) {
  return RequireMessageBoxes().ShowMessageBox(text, kind, buttons);
}

// A file that another running instance keeps open for writing.
bool IsFileLocked(const fs::path& file) {
  TFileOpenResult result = TFileOpenResult::Failed;
  // Every failure to open counts as locked, whatever its reason, so FindSafeCopies neither offers
  // nor deletes a file it cannot open for writing.
  return SystemFileAccess().Open(file, TFileAccessMode::ReadWrite, result) == nullptr;
}

// Each run keeps its files in a private folder of its own beside the folders of earlier runs: the
// safe copies of a run that ended abnormally are in one of those, which only this user may own.
std::vector<fs::path> RunFoldersOfThisUser() {
  std::vector<fs::path> folders;
  fs::path own;
  try {
    // The temporary folder lies inside the run's own folder, so two steps up lead to the place all
    // runs share: from base/Tessarin-A/work, own is base/Tessarin-A and base is searched.
    own = GetTempFolder().parent_path();
  } catch (const TFileError&) {
    return folders;  // no temporary folder at all: nothing can have been kept there
  }
  const fs::path base = own.parent_path();
  const std::string prefix = "Tessarin-";
  std::error_code ec;
  // With the error code, a base folder that cannot be opened gives no entries instead of an
  // exception.
  for (const auto& entry : fs::directory_iterator(base, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    struct stat info {};
    // lstat does not follow a symbolic link, so a link to a folder is skipped too. The mode test
    // wants no rights for group and others: 0700 passes, while 0750 leaves 050 and is skipped.
    if (::lstat(entry.path().c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid() ||
        (info.st_mode & 077) != 0)
      continue;
    folders.push_back(entry.path());
  }
  // A directory is listed in no particular order; sorting makes the order of restoring repeatable.
  std::sort(folders.begin(), folders.end());
  return folders;
}

// Stored field results go stale between sessions (dates, file names, page numbers), so a document
// shows them recomputed as it comes up. That is not the user's edit: it leaves no undo step and
// keeps the document as modified (or not) as it was loaded.
void UpdateFieldsOfFreshDocument(TDoc& doc) {
  // Dropping the history further down would throw away the user's own steps, so a document that
  // already has some is left alone.
  if (doc.UndoList().Count() != 0) return;
  const TSavePoints savePoints = doc.SavePoints();
  const bool modified = doc.Modified();
  const bool unchanged = doc.HasState(EditState::UnchangedSinceLoad);
  try {
    UpdateMainStoryFields(doc);
  } catch (const TNotAvailable&) {
    // Without the field updates installed the stored results stay.
  }
  doc.DropUndoHistory();
  // Written back after the update and after the history is dropped, so that neither can leave its
  // mark on the save points and the modified state.
  doc.SavePoints() = savePoints;
  doc.SetModified(modified);
  doc.SetState(EditState::UnchangedSinceLoad, unchanged);
}

}  // namespace

TStartupRequest TStartupRequest::FromCommandLine() {
  TStartupRequest request;
  request.Mode = StartupDocMode();
  request.Files = CommandLineFiles();
  request.DontSaveSettings = HasSwitch(swDontSaveSettings);
  request.DontCreateNewDoc = HasSwitch(swDontCreateNewDoc);
  if (OptionsExist()) request.InitialFolder = Options().Internal.InitDir;
  return request;
}

TDocDispatcher::TDocDispatcher(IDispatcherWindows& windows) : FWindows(windows), FTemplatesFolder(tessarin::TemplatesFolder()) {
  FDocMaker = [] { return std::make_unique<TDoc>(false); };
  // One list for each kind, in the order of the enumeration, because RecentList uses the kind's
  // value as an index.
  for (int32_t list = 0; list < RecentListCount; ++list) FLists.emplace_back(RecentListKind(TRecentList(list)));
}

TDocDispatcher::~TDocDispatcher() {
  // Makes RemoveDocument leave out caption updates, refreshes and the restoring of side-by-side
  // windows, which make no sense once everything is closing.
  FShuttingDown = true;
  while (!FDocs.empty()) {
    TDoc* last = FDocs.back().Doc.get();
    try {
      RemoveDocument(*last, true);
    } catch (...) {
      // The list must empty whatever a window did: what is still listed goes without ceremony.
      if (!FDocs.empty() && FDocs.back().Doc.get() == last) FDocs.pop_back();
    }
  }
}

TSafeCopy* TDocDispatcher::SafeCopyOf(const TDoc& doc) const {
  for (const auto& open : FDocs)
    if (open.Doc.get() == &doc) return open.SafeCopy.get();
  return nullptr;
}

bool TDocDispatcher::ForceTemplatesFolder() { return ForceDirectories(FTemplatesFolder); }

bool TDocDispatcher::CanOpenMoreDocs() {
  // The refusal has already been shown to the user when this returns false, so callers simply
  // stop.
  if (DocCount() < MaxOpenDocs) return true;
  Ask(Say("In order to spare your system resources and to ensure that editing in Tessarin remains fluid, no more "
          "than %s documents can be opened together. Please close some of the presently opened documents before "
          "opening or creating any new document.",
          {std::to_string(MaxOpenDocs)}),
      MessageKind::Information, MessageButtons::Ok);
  return false;
}

TDoc* TDocDispatcher::FindDoc(const fs::path& name, bool expand) {
  // With expand, the name is made absolute and its drive adjusted, as names from the user need;
  // without it, the name is compared as it stands. The comparison is of path texts, so a file
  // reached through a link under another path counts as a different document.
  fs::path wanted = expand ? FullPath(name) : name;
  if (expand) AdjustPortableDrive(wanted);
  for (size_t i = FDocs.size(); i-- > 0;)
    if (IsSameText(FDocs[i].Doc->FileName().string(), wanted.string())) return FDocs[i].Doc.get();
  return nullptr;
}

void TDocDispatcher::NoteOpened(const fs::path& name) {
  RecentList(TRecentList::RecentDocs).Add(name);
  RecentList(TRecentList::OpenDocFolders).Add(name.parent_path());
}

// False means that no document was added: it was open already and stays, the limit was reached, or
// loading was refused. An exception from loading goes on to the caller after the LoadingDoc flag
// is cleared. The new document enters the list only after it has loaded.
bool TDocDispatcher::OpenDocument(const fs::path& givenName, int32_t format, uint8_t options) {
  const bool restoring = (options & OpenOption::Restoring) != 0;
  const bool quiet = (options & OpenOption::Quiet) != 0;
  // Taken now because reloading removes the old document and may clear FActive; AddToDocs later
  // maximises the new window only if nothing was active at this point.
  const bool hadActive = FActive != nullptr;
  const fs::path name = FullPath(givenName);

  if (TDoc* open = FindDoc(name, true)) {
    FWindows.ActivateDocWindow(*open);
    bool reload = false;
    // An open document without changes is just activated. The question is asked only when
    // reverting would lose something, and not at all during start-up.
    if (!(FFlags & DispatcherFlag::StartupOpening) &&
        (open->Modified() || open->HasState(DocState::NewDocument) || open->HasState(LoadState::RestoredFromSafeCopy))) {
      reload = RequireMessageBoxes().ShowOptionalMessage(
                   Say("You are trying to open \"%s\". This document is already being edited in Tessarin.\rDo you want "
                       "to ignore all possible changes made to the currently open document and revert to the version "
                       "of \"%s\" that was last saved on your hard drive?",
                       {name.string(), name.string()}),
                   MessageKind::Confirmation, ReopenOpenDocMessage) == ModalResult::Yes;
    }
    if (!reload) {
      if (!quiet) NoteOpened(name);
      FWindows.UpdateDocCaptions();
      return false;
    }
    try {
      // Closes the old document without saving it, since the user has just agreed to lose its
      // changes. An exception from a window does not stop the reload.
      RemoveDocument(*open, true);
    } catch (...) {
    }
  }

  // Safe copies are exempt from the limit, so restoring can bring the list above MaxOpenDocs and
  // no rescued document is turned away.
  if (!restoring && !CanOpenMoreDocs()) return false;

  auto doc = FDocMaker();
  doc->SetState(LoadState::RestoredFromSafeCopy, restoring);
  // Matched by the PopState near the end; when loading fails, the document is destroyed together
  // with its states.
  doc->PushState(LoadState::Loading);
  FFlags |= DispatcherFlag::LoadingDoc;
  bool loaded = false;
  try {
    std::error_code ec;
    // A file on disk wins over the built-in template of the same name. A missing file that is no
    // built-in template still goes to LoadDocument, whose result or exception decides.
    if (fs::exists(name, ec) || !IsBuiltInTemplate(name, FTemplatesFolder)) {
      TDocOpeningOptions opening;
      opening.FileName = name;
      opening.Format = format;
      loaded = LoadDocument(*doc, opening);
    } else {
      loaded = LoadBuiltInTemplate(name, *doc);
    }
  } catch (...) {
    FFlags &= uint16_t(~DispatcherFlag::LoadingDoc);
    throw;
  }
  FFlags &= uint16_t(~DispatcherFlag::LoadingDoc);
  if (!loaded) return false;

  auto safeCopy = std::make_unique<TSafeCopy>();
  if (restoring) safeCopy->TakeOver(*doc, name);
  // The recent lists get the name the document itself has now, in case loading or taking over the
  // safe copy gave it another one.
  const fs::path docName = doc->FileName();
  if (!quiet && !restoring) NoteOpened(docName);

  AddToDocs(std::move(doc), std::move(safeCopy), hadActive);
  // This refers to the document on the heap, not to the list entry, so it stays valid when the
  // list grows or another entry is removed.
  TDoc& added = *FDocs.back().Doc;
  RestoreEditingTimeRecord(FWritingData, added.FileName().string(), EditingTimeOf(added));

  // An untouched blank document made at start-up gives way to the first document opened.
  if (FCreatedCount == 1 && CreateNewDocAtStartup() && FDocs.size() > 1) {
    // The blank document is the first in the list, and it goes only if it is still new, has no
    // undo steps and is not modified. Anything the user typed into it keeps it open.
    TDoc& first = *FDocs.front().Doc;
    if (first.HasState(DocState::NewDocument) && first.UndoList().Count() == 0 && !first.Modified()) {
      try {
        RemoveDocument(first, true);
      } catch (...) {
      }
    }
  }
  // Raised only after the test above: the blank start-up document makes the count 1, the first
  // document opened finds 1, and later ones find 2 or more and close nothing.
  ++FCreatedCount;
  if (!(FFlags & DispatcherFlag::OpeningReloadList)) FWindows.ClearStatusMessage();
  added.PopState();
  UpdateFieldsOfFreshDocument(added);
  FWindows.RequestRefresh();
  return true;
}

// Takes over both objects and needs a safe copy that is not null, because SaveSafeCopies uses it
// unchecked. The document has to be complete, since its window is shown here.
void TDocDispatcher::AddToDocs(std::unique_ptr<TDoc> doc, std::unique_ptr<TSafeCopy> safeCopy, bool hadActive) {
  FDocs.push_back({std::move(doc), std::move(safeCopy)});
  TDoc& added = *FDocs.back().Doc;
  FWindows.UpdateDocCaptions();
  FWindows.ShowDocWindow(added, Options().NewDoc.Maximize && !hadActive);
  // Set before the window is activated, so FActive is right when this returns, whether or not the
  // window reports its activation.
  FActive = &added;
  FWindows.ActivateDocWindow(added);
}

bool TDocDispatcher::OpenFile(const fs::path& givenName) {
  // A project file passes without the test because it is not itself a document.
  if (!IsDocumentProjectFile(givenName) && !CanOpenMoreDocs()) return false;
  fs::path name = givenName;
  AdjustPortableDrive(name);
  if (PictureKindOfFile(name) != NoPictureKind) return OpenPictureFile(name);
  if (IsDocumentProjectFile(name)) return FProjects.Open(FullPath(name));
  // Documents reopened from the last session are opened quietly, so they do not move to the front
  // of the recent lists.
  return OpenDocument(name, DetectDocFormat,
                      (FFlags & DispatcherFlag::OpeningReloadList) ? uint8_t(OpenOption::Quiet) : uint8_t(0));
}

// A picture becomes a new document holding it, centred, named after the picture with the
// document's extension in the picture's folder (unless a document of that name is open already).
bool TDocDispatcher::OpenPictureFile(const fs::path& name) {
  TDoc* doc = CreateBlankDocument();
  if (!doc) return false;
  // The commands act on the active document, which is the one just created. They run before the
  // picture goes in, so it lands in a paragraph that is already centred.
  for (const int32_t command : {CentreParagraphCommand, CentreWindowCommand}) {
    try {
      FWindows.ExecuteCommand(command);
    } catch (const TNotAvailable&) {
      // Without the command the picture stays where it lands; it is still opened.
    }
  }
  try {
    PasteString(*doc, name, int32_t(DetectDocFormat));
  } catch (...) {
    // No empty document stays behind a picture that could not be put in.
    RemoveDocument(*doc, false);
    throw;
  }
  // The picture counts as the document's initial content: inserting it cannot be undone and does
  // not make the document modified.
  doc->DropUndoHistory();
  doc->SetModified(false);
  fs::path docName = name.parent_path() / name.filename();
  // For a picture "cat.png" and a document whose default name ends in ".rtf", the new name is
  // "cat.rtf" beside the picture.
  docName.replace_extension(doc->FileName().extension());
  if (!FindDoc(docName, false)) {
    doc->SetFileName(docName);
    FWindows.UpdateDocCaptions();
    FWindows.RequestRefresh();
  }
  return true;
}

TTemplateDoc TDocDispatcher::GetTemplateDoc(const std::string& name) { return TemplateDoc(name, true); }

TTemplateDoc TDocDispatcher::OpenTemplateDoc(const std::string& name) { return TemplateDoc(name, false); }

// The answer either points to a document that is open in a window, with Owned empty, or owns a
// privately loaded one that lives only as long as the answer. With standIn, a name found nowhere
// gives an error message and the built-in normal template; without it, the answer is empty.
TTemplateDoc TDocDispatcher::TemplateDoc(const std::string& givenName, bool standIn) {
  const uint16_t before = FFlags;
  FFlags |= DispatcherFlag::FetchingTemplate;
  struct TRestore {
    uint16_t& Flags;
    uint16_t Before;
    // Puts back this one flag and leaves changes to the others alone. In a nested call the flag
    // was already set, so it stays set for the outer call.
    ~TRestore() { Flags = uint16_t((Flags & ~DispatcherFlag::FetchingTemplate) | (Before & DispatcherFlag::FetchingTemplate)); }
  } restore{FFlags, before};

  fs::path name = givenName.empty() ? fs::path(NormalTemplateName) : fs::path(givenName);
  if (TDoc* open = FindDoc(name, false)) return {open, nullptr};
  // Joining paths lets an absolute name replace the folder, so templates can also be given by a
  // full path. The open documents are searched again under the joined name.
  name = FTemplatesFolder / name;
  if (TDoc* open = FindDoc(name, false)) return {open, nullptr};

  TTemplateDoc answer;
  std::error_code ec;
  if (fs::exists(name, ec)) {
    auto doc = std::make_unique<TDoc>(true);
    doc->SetState(LoadState::QuietOpen, true);
    doc->SetState(LoadState::FailOnWrongFormat, false);
    TDocOpeningOptions opening;
    opening.FileName = name;
    if (!LoadDocument(*doc, opening)) return {};
    // Lets go of the template file, as the caller works with the loaded content only.
    doc->CloseFileHandle();
    answer.Doc = doc.get();
    answer.Owned = std::move(doc);
    return answer;
  }
  const bool builtIn = IsBuiltInTemplate(name, FTemplatesFolder);
  if (!builtIn && !standIn) return {};
  if (!builtIn) Ask(Say("Cannot open file \"%s\".", {name.string()}), MessageKind::Error, MessageButtons::Ok);
  auto doc = std::make_unique<TDoc>(true);
  const fs::path source = builtIn ? name : FTemplatesFolder / NormalTemplateName;
  if (!LoadBuiltInTemplate(source, *doc)) return {};
  answer.Doc = doc.get();
  answer.Owned = std::move(doc);
  return answer;
}

void TDocDispatcher::ChangeDefaultTemplate(const std::u16string& text, const std::function<void(TDoc&)>& change) {
  const std::string name = GetFormatTemplateName(DefaultSaveFormat());
  const std::u16string question =
      text + u"\r\r" +
      Say("This change will affect all new documents created from the \"%s\" template.", {fs::path(name).filename().string()});
  if (Ask(question, MessageKind::Confirmation, MessageButtons::YesNo) != ModalResult::Yes) return;
  TTemplateDoc found = GetTemplateDoc(name);
  if (!found.Doc) return;
  change(*found.Doc);
  // A template that is open in a window has been changed there and is left to the user to save;
  // one loaded just for this call has to be saved here or the change is gone.
  if (!found.Owned) return;
  fs::path folder;
  // The template may have come from the program and not from a file, in which case its folder need
  // not exist yet.
  ForceTemplatesFolder(folder);
  SaveDoc(*found.Doc, *this);
}

TTemplateDoc TDocDispatcher::GetFormatTemplateDoc(int32_t format) {
  return GetTemplateDoc(GetFormatTemplateName(format));
}

// Fills doc by writing the whole main text of the template to memory as RTF and loading it from
// there, so the template itself stays as it is. Any failure throws TAbort, which NewDocument
// answers by creating nothing.
void TDocDispatcher::BuildDocFromTemplate(TDoc& doc, std::string templateName, int32_t format, bool fromTemplateFile) {
  if (!fromTemplateFile) templateName = GetFormatTemplateName(format);
  TTemplateDoc source = GetTemplateDoc(templateName);
  if (!source.Doc) throw TAbort();

  TDocSavingOptions saving;
  saving.ToMemory = 1;
  const int32_t last = source.Doc->StoryLastPar(Story::Main);
  // The range runs from the first position to the end of the last paragraph, so it takes in all of
  // the main story.
  MakeDocRange(0, 0, last, source.Doc->Par(last).Length(), saving.Range);
  saving.Format = int32_t(TDocFormat::Rtf);
  saving.Flags = SaveFlag::Copy;
  if (source.Doc->Write(saving) != 0) throw TAbort();

  TDocOpeningOptions opening;
  opening.Source = DocSource::Memory;
  opening.Format = int32_t(TDocFormat::Rtf);
  // Only points into saving's buffer: saving has to stay alive and unchanged until LoadDocument is
  // done.
  opening.Data = saving.Output.Data();
  opening.DataSize = saving.Output.Count();
  if (!LoadDocument(doc, opening)) throw TAbort();

  int32_t newFormat = format;
  // A document made from a template file takes over that file's format if the program can write
  // it; otherwise it gets the default one, so that it can be saved later.
  if (fromTemplateFile) newFormat = CanSaveFormat(int32_t(source.Doc->Format())) ? int32_t(source.Doc->Format()) : DefaultSaveFormat();
  doc.SetFormat(TDocFormat(newFormat));
  fs::path docName = doc.GetDefaultDocName();
  if (fromTemplateFile && source.Doc->FileName() == FTemplatesFolder / templateName)
    docName.replace_extension(source.Doc->FileName().extension());
  doc.SetFileName(docName);
}

bool TDocDispatcher::NewDocument(const std::string& templateName, int32_t format, bool fromTemplateFile) {
  if (!CanOpenMoreDocs()) return false;
  const bool hadActive = FActive != nullptr;
  std::unique_ptr<TDoc> doc;
  // All that can fail happens before the document is listed. A failure or a cancelled password
  // therefore leaves no window, no list entry and no raised count.
  try {
    doc = FDocMaker();
    BuildDocFromTemplate(*doc, templateName, format, fromTemplateFile);
    // An encrypted document has its password from the start, so nothing of it is ever kept in
    // the clear (safe copies included); Cancel leaves no document.
    if (doc->Format() == TDocFormat::Encrypted) {
      std::shared_ptr<const TDocPassword> key = AskDocKey();
      if (!key) return false;
      doc->SetPassword(std::move(key));
    }
    doc->CompleteSetup();
    doc->DropUndoHistory();
    doc->SavePoints().File = -1;
    doc->SetModified(false);
    UpdateFieldsOfFreshDocument(*doc);
  } catch (const TAbort&) {
    return false;
  } catch (const std::exception&) {
    return false;
  }
  AddToDocs(std::move(doc), std::make_unique<TSafeCopy>(), hadActive);
  ++FCreatedCount;
  FWindows.ClearStatusMessage();
  FWindows.RequestRefresh();
  return true;
}

// Runs the normal command for a new document with one option bit switched off, and returns the
// last list entry, which is where AddToDocs puts a new document.
TDoc* TDocDispatcher::CreateBlankDocument() {
  const uint8_t flags = Options().General.Flags;
  Options().General.Flags = uint8_t(flags & ~2);
  try {
    FWindows.ExecuteCommand(NewDocumentCommand);
  } catch (...) {
    // The options are shared by the whole program, so the old flags have to come back on the error
    // path as well as on the normal one.
    Options().General.Flags = flags;
    throw;
  }
  Options().General.Flags = flags;
  return FDocs.empty() ? nullptr : FDocs.back().Doc.get();
}

// Closes the document without asking or saving; callers must have settled that. A document that is
// not in the list is ignored. After the call the reference is dead, because the document is
// destroyed here.
void TDocDispatcher::RemoveDocument(TDoc& doc, bool markRemoved) {
  const auto it = std::find_if(FDocs.begin(), FDocs.end(), [&](const TDispatcherDoc& open) { return open.Doc.get() == &doc; });
  if (it == FDocs.end()) return;
  // The listeners run while the document is still listed and whole. They must not open or close
  // documents, because the position found above is used again further down.
  for (const auto& listener : FRemoveListeners) listener(doc);
  if (!FShuttingDown && FDocs.size() == 1) {
    try {
      // The window that closes last decides whether the next first document opens maximised.
      Options().NewDoc.Maximize = FWindows.IsDocWindowMaximised(doc);
    } catch (...) {
    }
  }
  if (SideBySideOn() && (FSideBySide[0] == &doc || FSideBySide[1] == &doc)) {
    if (FShuttingDown) {
      FFlags &= uint16_t(~DispatcherFlag::SideBySide);
      FSideBySide[0] = FSideBySide[1] = nullptr;
      FSideBySideShown = false;
    } else {
      try {
        EndSideBySide(&doc);
      } catch (...) {
        // Closing the document goes on whatever the other window does.
      }
    }
  }
  // The entry leaves the list before the document is destroyed, so IsOpen and FindDoc no longer
  // find it while the rest is cleaned up.
  TDispatcherDoc taken = std::move(*it);
  FDocs.erase(it);
  if (FActive == &doc) FActive = nullptr;
  if (FReturnDoc == &doc) FReturnDoc = nullptr;
  // Has to follow the removal from the list: a slot is emptied because IsOpen no longer knows its
  // document.
  ValidateNavMarks();
  (void)markRemoved;
  // The safe copy and the records kept for the document go first, while the document still exists,
  // and the document itself last.
  taken.SafeCopy.reset();
  ForgetWordFrequencies(*taken.Doc);
  ForgetDocSpellcheck(*taken.Doc);
  taken.Doc.reset();
  if (FDocs.empty()) FActive = nullptr;
  if (!FShuttingDown) {
    FWindows.UpdateDocCaptions();
    FWindows.RequestRefresh();
  }
}

namespace {

constexpr uint32_t NoFastNavigationFlag = 0x100000;
constexpr int32_t ScrollCaretIntoView = 1;

}  // namespace

void TDocDispatcher::ValidateNavMarks() {
  // When the option is off, each slot that holds a document is emptied. Otherwise a single mark
  // that is no longer live is enough to empty its slot.
  const bool off = OptionsExist() && (Options().Edit.Flags & NoFastNavigationFlag) != 0;
  for (int32_t index = FastNavSlotCount - 1; index >= 0; --index) {
    TFastNavSlot& slot = *FastNavSlot(index);
    if (!slot.Doc) continue;
    // A closed document is only compared, never followed.
    if (off || !IsOpen(slot.Doc) ||
        std::ranges::any_of(slot.Marks, [&slot](const TField* mark) { return !IsLiveFastNavMark(*slot.Doc, mark); }))
      slot = TFastNavSlot{};
  }
}

// Activates the slot's document and selects the ranges of all its marks. It returns false for an
// empty slot or when no mark has a range any more; in the second case the document has been
// activated all the same.
bool TDocDispatcher::GoToNavMark(int32_t index) {
  ValidateNavMarks();
  const TFastNavSlot* slot = FastNavSlot(index);
  if (!slot || !slot->Doc || slot->Marks.empty()) return false;
  TDoc& target = *slot->Doc;
  // A copy, so the loop below does not depend on the slot staying unchanged while windows are
  // activated and the index is refreshed.
  const std::vector<TField*> marks = slot->Marks;
  TDoc* before = FActive;
  // Only the first jump records where the user came from. Jumping from A to B and on to C keeps
  // the place in A.
  const bool firstJump = FReturnDoc == nullptr;
  if (firstJump && before) {
    FReturnCaret = before->Caret();
    FReturnSelection = before->Selection().GetRange(0);
  }
  FWindows.ActivateDocWindow(target);
  FActive = &target;
  if (target.EditedHeaderFooter()) target.ToggleHeaderFooterMode(nullptr, UndefValue, nullptr);
  // The index must be up to date before it is asked for ranges, or they could describe text from
  // before the last edits.
  target.FieldIndex().Refresh();
  TCompoundFragment& selection = target.Selection();
  int32_t found = 0;
  for (const TField* mark : marks) {
    TDocRange range;
    if (!target.FieldIndex().GetFieldRange(*mark, range)) continue;
    // The first range found replaces the old selection and the later ones are added behind it, so
    // the old selection survives when no mark has a range.
    if (found++ == 0) {
      selection.Clear();
      selection.GetRange(0) = range;
    } else {
      selection.Insert(selection.Count(), range);
    }
  }
  if (found == 0) return false;
  target.Caret() = selection.GetRange(0).Start;
  if (selection.IsSingleEmpty()) selection.GetRange(0) = TDocRange{target.Caret(), target.Caret()};
  target.FieldIndex().InvalidateSelectionFields();
  UpdateCurrentFormat(target);
  if (ILayoutUpdate* layout = LayoutUpdate(); layout && target.Window()) {
    layout->SetCaretAt(target, target.Caret());
    layout->ScrollToCaret(target, ScrollCaretIntoView);
    layout->RepaintAll(target);
  }
  FWindows.RequestRefresh();
  // Set only after a successful jump. A failed one leaves FReturnDoc empty, and the next jump
  // counts as the first again.
  if (firstJump) FReturnDoc = before;
  return true;
}

bool TDocDispatcher::RememberedPlace(TEditPlace& place) {
  // The remembered document is compared with the open ones before its pointer is handed out.
  if (!FReturnDoc || !IsOpen(FReturnDoc)) return false;
  place.Doc = FReturnDoc;
  place.Caret = FReturnCaret;
  place.Selection = FReturnSelection;
  return true;
}

bool TDocDispatcher::MoveDocument(TDoc& doc, int32_t index) {
  const auto it = std::find_if(FDocs.begin(), FDocs.end(), [&](const TDispatcherDoc& open) { return open.Doc.get() == &doc; });
  if (it == FDocs.end() || index < 0 || index >= DocCount()) return false;
  const auto from = it - FDocs.begin();
  // Rotating moves one entry and keeps the order of the others. With A B C D, moving A to 2 gives
  // B C A D, and moving D to 1 gives A D B C.
  if (from < index)
    std::rotate(it, it + 1, FDocs.begin() + index + 1);
  else
    std::rotate(FDocs.begin() + index, it, it + 1);
  return true;
}

// --- Side by side -------------------------------------------------------------------------

bool TDocDispatcher::IsOpen(const TDoc* doc) const {
  return doc && std::any_of(FDocs.begin(), FDocs.end(), [doc](const TDispatcherDoc& open) { return open.Doc.get() == doc; });
}

TDoc* TDocDispatcher::SideBySidePartner(const TDoc& doc) const {
  if (!SideBySideOn()) return nullptr;
  if (FSideBySide[0] == &doc) return FSideBySide[1];
  if (FSideBySide[1] == &doc) return FSideBySide[0];
  return nullptr;
}

// Shows two open documents beside or above each other; a null doc1 ends the mode. A missing second
// document, the same document twice or one that is not open is ignored.
void TDocDispatcher::SetSideBySide(TDoc* doc1, TDoc* doc2) {
  if (!doc1) {
    EndSideBySide(nullptr);
    return;
  }
  if (!doc2 || doc2 == doc1 || !IsOpen(doc1) || !IsOpen(doc2)) return;
  // The pair is compared in one way of looking at the text.
  if (doc2->View().ViewMode() != doc1->View().ViewMode() && ViewWindowOf(*doc2))
    doc2->View().SetViewMode(doc2->ViewHost(), doc1->View().ViewMode());
  // Remembered before FSideBySideShown can be reset below, so exchanging one of the two documents
  // while the mode is showing is no first showing and does not align the scrolling.
  const bool firstShowing = !FSideBySideShown;
  // A swap keeps the saved placements with their documents; a new pair saves its own.
  if (FSideBySideShown && (FSideBySide[0] != doc1 || FSideBySide[1] != doc2) &&
      (FSideBySide[0] != doc2 || FSideBySide[1] != doc1))
    FSideBySideShown = false;
  FSideBySide[0] = doc1;
  FSideBySide[1] = doc2;
  FFlags |= DispatcherFlag::SideBySide;
  TDoc* docs[2] = {doc1, doc2};
  if (!FSideBySideShown) {
    for (int32_t n = 0; n < 2; ++n) {
      TSideBySideSaved& saved = FSideBySideSaved[n];
      saved = {};
      // Placement and zoom are read before any window is moved, as EndSideBySide needs the state
      // from before the mode.
      FWindows.GetDocPlacement(*docs[n], saved.Placement);
      saved.Zoom = docs[n]->View().Zoom();
      saved.ZoomKind = docs[n]->View().ZoomMode();
      const TPoint origin = docs[n]->View().ScrollOrigin();
      if (origin.X != 0) FWindows.ScrollDocTo(*docs[n], origin.Y);
    }
    // In a multiple-document frame a maximised window maximises every other one.
    if (FSideBySideSaved[0].Placement.State == 2) FSideBySideSaved[1].Placement.State = 2;
  }
  const TDocPlacement area = FWindows.DocAreaRect();
  // The margin of 4 is kept from going below zero in a tiny area. An area of 1004 by 704 leaves
  // 1000 by 700: two windows of 500 by 700 side by side, or of 1000 by 350 one above the other.
  const int32_t width = std::max(0, area.Width - 4);
  const int32_t height = std::max(0, area.Height - 4);
  const bool oneAboveOther = OptionsExist() && (Options().Internal.Flags & InternalFlagSideBySideHorizontal) != 0;
  TDocPlacement first{0, 0, 0, width / 2, height};
  TDocPlacement second{0, width / 2, 0, width / 2, height};
  if (oneAboveOther) {
    first = {0, 0, 0, width, height / 2};
    second = {0, 0, height / 2, width, height / 2};
  }
  FWindows.SetDocPlacement(*doc1, first);
  FWindows.SetDocPlacement(*doc2, second);
  const int32_t zoom = OptionsExist() ? Options().Internal.SideBySide_Zoom : 100;
  const uint8_t zoomKind = OptionsExist() ? Options().Internal.SideBySide_ZoomKind : 2;
  FWindows.ZoomDoc(*doc1, zoom, zoomKind);
  FWindows.ZoomDoc(*doc2, zoom, zoomKind);
  // In this order both windows come to the front and the first document ends up active.
  FWindows.RaiseDocWindow(*doc2);
  FWindows.ActivateDocWindow(*doc1);
  if (firstShowing && OptionsExist() && (Options().Internal.Flags & InternalFlagSyncScrolling) != 0)
    FWindows.ScrollDocTo(*doc2, doc1->View().ScrollOrigin().Y);
  FSideBySideShown = true;
  FWindows.RequestRefresh();
}

// Gives the windows their old placement and zoom. A document passed as leaving is about to close
// and is not touched; null restores both.
void TDocDispatcher::EndSideBySide(const TDoc* leaving) {
  const bool wasOn = SideBySideOn();
  FFlags &= uint16_t(~DispatcherFlag::SideBySide);
  // Moving and zooming windows may change which document is active, so the present one is noted
  // and activated again at the end.
  TDoc* keep = FActive;
  if (wasOn) {
    // The second first, so that the first one's window ends on top.
    for (int32_t n = 1; n >= 0; --n) {
      TDoc* doc = FSideBySide[n];
      if (!doc || doc == leaving || !IsOpen(doc)) continue;
      const TSideBySideSaved& saved = FSideBySideSaved[n];
      FWindows.SetDocPlacement(*doc, saved.Placement);
      FWindows.ZoomDoc(*doc, saved.Zoom, saved.ZoomKind);
    }
    if (keep && keep != leaving && IsOpen(keep)) FWindows.ActivateDocWindow(*keep);
  }
  FSideBySideShown = false;
  FSideBySide[0] = FSideBySide[1] = nullptr;
  FWindows.RequestRefresh();
}

void TDocDispatcher::SwapSideBySide() {
  if (!SideBySideOn() || !FSideBySide[0] || !FSideBySide[1]) return;
  TDocPlacement first, second;
  // Both placements are read before the documents change roles. If either is unavailable the
  // windows stay where they are, and only the roles are exchanged.
  const bool haveFirst = FWindows.GetDocPlacement(*FSideBySide[0], first);
  const bool haveSecond = FWindows.GetDocPlacement(*FSideBySide[1], second);
  std::swap(FSideBySide[0], FSideBySide[1]);
  if (haveFirst && haveSecond) {
    // Each window takes the other's place.
    FWindows.SetDocPlacement(*FSideBySide[0], first);
    FWindows.SetDocPlacement(*FSideBySide[1], second);
  }
  // The saved states move along with their documents, so each returns to its own old place when
  // the mode ends.
  std::swap(FSideBySideSaved[0], FSideBySideSaved[1]);
  FWindows.RequestRefresh();
}

bool TDocDispatcher::ApplyViewOptions(TDoc* doc) {
  if (!doc || !OptionsExist() || !IsOpen(doc)) return false;
  TOptionsHolder& holder = OptionsHolder();
  const TViewFlags& flags = doc->View().PrintPreview() ? holder.PreviewViewFlags : holder.DocViewFlags;
  const TViewOptions& view = Options().View;
  // Compared before the flags are applied, since the answer tells whether the bars shown until now
  // differ from those of the document's mode.
  const bool changed = view.Ruler != flags.Ruler || view.VerRuler != flags.VerRuler ||
                       view.ScrollBars != flags.ScrollBars || view.StatusBar != flags.StatusBar;
  // Also with the same bars: the mode brings its own mouse tool.
  holder.ApplyViewFlags(flags);
  return changed;
}

void TDocDispatcher::RelayoutAllDocs() {
  for (const auto& open : FDocs) {
    TDocForm* form = DocFormOf(*open.Doc);
    if (!form) continue;
    // A form inside a frame window has no minimised state of its own, so its parent is asked.
    // Minimised windows are skipped.
    const QWidget* frame = form->parentWidget() ? form->parentWidget() : form;
    if (!frame->isMinimized()) form->Relayout();
  }
  FWindows.RequestRefresh();
}

void TDocDispatcher::ReformatAllDocs() {
  for (const auto& open : FDocs) open.Doc->ReformatAll();
}

void TDocDispatcher::DropFiles(const std::vector<fs::path>& files, TDropMode mode, TDoc* target) {
  if (mode == TDropMode::Open) {
    for (const auto& file : files) {
      // Tested before each file so that the loop ends at the limit; otherwise the user would get
      // the same message for every remaining file.
      if (!CanOpenMoreDocs()) return;
      OpenFile(file);
    }
    return;
  }
  if (files.empty()) return;
  if (FDocs.empty()) FWindows.ExecuteCommand(NewDocumentCommand);
  // A target that is null or has been closed in the meantime gives way to the active document.
  TDoc* doc = IsOpen(target) ? target : FActive;
  if (!doc) return;
  // Serial numbers rise with every operation; the list's length does not when an operation
  // replaces a redo tail.
  const int32_t before = doc->GetLastOperationSerial();
  for (size_t n = 0; n < files.size(); ++n) {
    const fs::path& file = files[n];
    if (mode == TDropMode::InsertFiles) {
      if (PasteString(*doc, file, int32_t(DetectDocFormat))) RememberInsertedFile(file);
    } else {
      if (n > 0) {
        // Separates the links: three files give three links with two spaces between them.
        TypeCharacters(*doc, u" ");
      } else if (HasSelection(*doc)) {
        // The links go in beside the selected text, never over it.
        const TDocPos caret = doc->Caret();
        if (doc->Window()) {
          doc->SetCaretAt(caret.Par, caret.Offset, CaretFlag::CollapseSelection, 0x7FFFFFFF);
        } else {
          ClearSelection(*doc, SelectFlag::NoRefresh);
          doc->Caret() = caret;
        }
      }
      const std::string name = file.string();
      std::u16string code = BuildHyperlinkInstruction(name, {}, {});
      std::u16string display = Utf8ToWide(name);
      doc->PerformOperation(otInsertHyperlink, {&code, &display});
    }
  }
  // The whole drop, with the spaces between the links, undoes as one step.
  for (int32_t i = doc->UndoIndex(); i > 0; --i) {
    TOperation& op = doc->UndoList().Operation(i);
    // Walks back from the newest step and stops at the first one of this drop, which stays
    // unmarked. With before at 40 and new steps 41, 42 and 43, the steps 43 and 42 are tied to
    // their predecessors, and 41 is not tied to the user's earlier work.
    if (op.Serial() <= before || doc->UndoList().Operation(i - 1).Serial() <= before) break;
    op.GroupedWithPrevious = true;
  }
}

void TDocDispatcher::SaveSafeCopies() {
  for (auto& open : FDocs) open.SafeCopy->Save(*open.Doc);
}

uint8_t TDocDispatcher::SaveDocument(TDoc& doc) {
  // A document that has no file yet, or may not be written, is saved under a new name.
  const fs::path before = doc.FileName();
  const uint8_t result = SaveDoc(doc, *this, SafeCopyOf(doc));
  // Zero means saved. The editing time is recorded after saving, so it is stored under the name
  // the document has from now on.
  if (result == 0) SaveEditingTimeRecord(doc);
  if (doc.FileName() != before) FWindows.UpdateDocCaptions();
  return result;
}

uint8_t TDocDispatcher::SaveDocumentAs(TDoc& doc) {
  const fs::path before = doc.FileName();
  const uint8_t result = SaveDocAs(doc, doc.FileName(), true, *this, SafeCopyOf(doc));
  if (result == 0) SaveEditingTimeRecord(doc);
  // The window, its tab and the main window's title name the file the document now has.
  if (doc.FileName() != before) FWindows.UpdateDocCaptions();
  return result;
}

void TDocDispatcher::SaveEditingTimeRecord(TDoc& doc) {
  // A document without a file of its own has no lasting name to keep the record under.
  if (doc.FileName().empty() || doc.HasState(DocState::NewDocument)) return;
  StoreEditingTimeRecord(FWritingData, doc.FileName().string(), EditingTimeOf(doc), EditingDayToday());
}

// Collects what earlier runs left behind into FSafeCopies, where OpenStartupDocuments picks it up.
bool TDocDispatcher::FindSafeCopies() {
  FSafeCopies.clear();
  for (const auto& folder : RunFoldersOfThisUser()) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
      if (!entry.is_regular_file(ec)) continue;
      std::string ext = entry.path().extension().string();
      // The cast is needed because tolower is undefined for negative values, which a plain char
      // can have for letters outside ASCII.
      for (char& c : ext) c = char(std::tolower(uint8_t(c)));
      if (ext == ".tsq") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
      // Comes before the size test, so a file another instance is just starting to write is not
      // deleted for being empty.
      if (IsFileLocked(file)) continue;
      // An empty file holds nothing to restore and is deleted. When the size cannot be read, the
      // file stays in the list.
      if (fs::file_size(file, ec) == 0 && !ec) {
        fs::remove(file, ec);
        continue;
      }
      FSafeCopies.push_back(file);
    }
  }
  return !FSafeCopies.empty();
}

void TDocDispatcher::OpenStartupDocuments(const TStartupRequest& request) {
  // While this is set, OpenDocument activates a document that is already open without asking
  // whether to reload it.
  FFlags |= DispatcherFlag::StartupOpening;
  if (!request.DontSaveSettings) WriteMissingTemplates(FTemplatesFolder);

  if (!FSafeCopies.empty()) {
    FWindows.PlaySoundEvent(SafeCopiesFoundSound);
    const int32_t answer = RequireMessageBoxes().ShowOptionalMessage(
        Say("Tessarin has found Safe Copies (%s). Restore documents?", {std::to_string(FSafeCopies.size())}),
        MessageKind::Confirmation, RestoreSafeCopiesMessage);
    if (answer == ModalResult::Yes) {
      // The sound is tied to the last copy: it plays only if that one opens, and then once for all
      // of them.
      for (size_t i = 0; i < FSafeCopies.size(); ++i)
        if (OpenDocument(FSafeCopies[i], DetectDocFormat, OpenOption::Restoring) && i + 1 == FSafeCopies.size())
          FWindows.PlaySoundEvent(SafeCopiesRestoredSound);
    } else {
      std::error_code ec;
      // Every answer except Yes deletes the safe copies for good, so they are not offered again at
      // the next start.
      for (size_t i = FSafeCopies.size(); i-- > 0;) fs::remove(FSafeCopies[i], ec);
    }
    FSafeCopies.clear();
  }

  if (request.Mode != TStartupDocMode::Print) {
    FFlags |= DispatcherFlag::OpeningReloadList;
    while (!FDocsToReload.empty()) {
      const size_t end = FDocsToReload.find(';');
      const std::string entry = FDocsToReload.substr(0, end);
      // The entry is taken off the list before it is opened. "a;b" first gives "a" and leaves "b";
      // then no semicolon is found, "b" is the entry and the list is empty.
      FDocsToReload.erase(0, end == std::string::npos ? std::string::npos : end + 1);
      if (!entry.empty()) OpenFile(FullPath(DecodeStoredPath(entry)));
    }
    if (TDoc* doc = FDocToActivate.empty() ? nullptr : FindDoc(FDocToActivate, true)) FWindows.ActivateDocWindow(*doc);
    else FDocToActivate.clear();
    FWindows.ClearStatusMessage();
    FFlags &= uint16_t(~DispatcherFlag::OpeningReloadList);
  }

  // Only the documents named on the command line are printed: restored safe copies and reopened
  // documents are left alone.
  std::vector<TDoc*> named;
  if (request.Mode == TStartupDocMode::Open || request.Mode == TStartupDocMode::Print) {
    for (const auto& file : request.Files) {
      const fs::path name = FullPath(file);
      if (!OpenFile(name)) break;
      // Moves on with each file opened, so ActivateRememberedDoc later brings up the last one
      // named on the command line.
      FDocToActivate = name;
      if (TDoc* doc = FindDoc(name, true)) named.push_back(doc);
    }
    if (request.Mode == TStartupDocMode::Print) {
      FPrinting = true;
      for (TDoc* doc : named) {
        // The print command works on the active document, so each one is made active before its
        // turn.
        FActive = doc;
        FWindows.ActivateDocWindow(*doc);
        FWindows.ExecuteCommand(PrintDocumentCommand);
      }
      // The request to quit comes after all print commands have been given.
      FWindows.PostQuit();
    }
  }
  // Relative names on the command line were taken from where the program was started; from here
  // on a new document is saved, unless asked otherwise, where the user worked at the last exit.
  if (DirectoryExists(request.InitialFolder)) {
    std::error_code ec;
    fs::current_path(request.InitialFolder, ec);
  }
  FWindows.UpdateDocCaptions();

  if (FDocs.empty() && request.Mode != TStartupDocMode::Print && CreateNewDocAtStartup() && !request.DontCreateNewDoc)
    CreateBlankDocument();
  // The bank that was open at the last exit opens again once the main window is idle.
  constexpr uint16_t VizariVevaShownAtExit = 0x10;
  FVizariVevaAtStart = request.Mode != TStartupDocMode::Print && OptionsExist() &&
                       (Options().View.Flags & VizariVevaShownAtExit) != 0;
  FFlags &= uint16_t(~DispatcherFlag::StartupOpening);
}

void TDocDispatcher::ActivateRememberedDoc() {
  if (FDocToActivate.empty()) return;
  if (TDoc* doc = FindDoc(FDocToActivate, true)) {
    FActive = doc;
    FWindows.ActivateDocWindow(*doc);
  }
}

// Adds one file for each document in the same order. On failure the files made so far stay in the
// list, so the caller can delete the temporary ones.
bool TDocDispatcher::SaveDocsToFiles(const std::vector<TDoc*>& docs, std::vector<THandOffFile>& files) {
  for (TDoc* doc : docs) {
    std::error_code ec;
    // The document's own file is used only if it holds what the user sees; a new, modified or
    // working-copy document is written to a temporary file instead.
    const bool ownFile = !doc->HasState(DocState::NewDocument) && !doc->Modified() &&
                         !doc->HasState(LoadState::OpenedThroughWorkingCopy) && fs::exists(doc->FileName(), ec);
    if (ownFile) {
      files.push_back({doc->FileName(), false});
      continue;
    }
    fs::path temp = GetTempFolder() / doc->FileName().filename();
    // If the document's name is taken in the temporary folder, a generated name with the same
    // extension avoids overwriting the other file.
    if (fs::exists(temp, ec)) temp = MakeTempFileName(doc->FileName().extension().string());
    if (WriteDocToFile(*doc, temp) != 0) return false;
    files.push_back({temp, true});
  }
  return true;
}

void TDocDispatcher::DeleteTempFiles(const std::vector<THandOffFile>& files) {
  std::error_code ec;
  for (size_t i = files.size(); i-- > 0;)
    if (files[i].Temporary) fs::remove(files[i].File, ec);
}

void TDocDispatcher::SendDocsByEmail(const std::vector<TDoc*>& docs, IMailHandOff& mail) {
  std::vector<THandOffFile> files;
  if (SaveDocsToFiles(docs, files)) {
    std::vector<fs::path> names;
    std::vector<fs::path> paths;
    // The names come from the documents and not from the paths, so the recipient sees the proper
    // name even where the temporary file has a generated one.
    for (TDoc* doc : docs) names.push_back(doc->FileName());
    for (const auto& file : files) paths.push_back(file.File);
    if (!SendFilesByEmail(names, paths, mail))
      Ask(u"Error launching mail client.", MessageKind::Information, MessageButtons::Ok);
  }
  // Possible right away, although the mail program may still be running: SendFilesByEmail gave it
  // copies of its own. After a failure this removes what had been written.
  DeleteTempFiles(files);
}

bool TDocDispatcher::IsInTemplatesFolder(const fs::path& file) { return tessarin::IsInTemplatesFolder(file, FTemplatesFolder); }

// A clip was written into the library's folder: the tree the clip commands and previews read
// is read again.
void TDocDispatcher::ClipLibraryChanged() {
  if (ClipLibraryExists()) ClipLibrary().Rescan();
  RequestRefresh();
}

fs::path TDocDispatcher::VizariVevaFileName() { return GetVizariVevaFileName(); }

bool TDocDispatcher::IsOtherDocOpen(const TDoc& doc, const fs::path& file) {
  TDoc* found = FindDoc(file, true);
  return found && found != &doc;
}

int32_t TDocDispatcher::DefaultSaveFormat() {
  const int32_t format = Options().General.Templates.DefDocFmt;
  // A configured format the program cannot write falls back to 0.
  return CanSaveFormat(format) ? format : 0;
}

void TDocDispatcher::AddRecentDocument(const fs::path& file) { RecentList(TRecentList::RecentDocs).Add(file); }

void TDocDispatcher::RememberInsertedFile(const fs::path& file) {
  RecentList(IsPictureFileName(file) ? TRecentList::InsertPictureFiles : TRecentList::InsertDocFiles).Add(file);
}

bool TDocDispatcher::ForceTemplatesFolder(fs::path& folder) {
  // The folder is filled in even when it could not be created, so the caller can name it in a
  // message.
  folder = FTemplatesFolder;
  return ForceTemplatesFolder();
}

std::u16string TDocDispatcher::ShortenFileName(const fs::path& file) { return Utf8ToWide(file.filename().string()); }

// An index without a list throws out_of_range instead of reading past the end.
TFileList& TDocDispatcher::RecentList(TRecentList list) { return FLists.at(size_t(list)); }

void TDocDispatcher::ProjectChanged() {
  FWindows.UpdateMainCaption();
  FWindows.RequestRefresh();
}

// Reports what the next start should reopen. New documents and those whose file has disappeared
// are left out, as there is nothing to open them from.
TOpenDocuments TDocDispatcher::OpenDocuments() const {
  TOpenDocuments open;
  std::error_code ec;
  // An open project is the whole reload list: the next start opens it again.
  if (TDocProject* project = FProjects.Project()) {
    open.Files.push_back(project->FileName());
    open.ActiveMaximized = Options().NewDoc.Maximize;
    open.PrintingFromCommandLine = FPrinting;
    return open;
  }
  for (const auto& doc : FDocs)
    if (!doc.Doc->HasState(DocState::NewDocument) && fs::exists(doc.Doc->FileName(), ec)) open.Files.push_back(doc.Doc->FileName());
  if (FActive) open.Active = FActive->FileName();
  open.ActiveMaximized = Options().NewDoc.Maximize;
  open.PrintingFromCommandLine = FPrinting;
  return open;
}

// Has to be called before OpenStartupDocuments. The list holds stored paths separated by
// semicolons, and activate names the document to bring to the front.
void TDocDispatcher::SetDocsToReload(const std::string& docs, const fs::path& activate) {
  FDocsToReload = docs;
  FDocToActivate = activate;
}

}  // namespace tessarin
