/*
 * Carries out the save commands: Save, Save As, Save Copy As, Save Selection As and saving as a
 * template. SaveDoc writes in place only when nothing stands against it, and otherwise hands over
 * to SaveDocAs, with or without a dialog. The copy commands change the document's name, format and
 * key just for the write, and guard objects put them back on the way out. The commands share their
 * results: 0 for saved, 1 for cancelled, another value for a failed write. The safe copy is
 * discarded only after the document itself was written.
 */
#include "document/io/SaveCommands.h"

#include <algorithm>
#include <memory>
#include <system_error>

#include "document/io/Backups.h"
#include "document/io/DocWriters.h"
#include "document/io/FormatDetection.h"
#include "document/io/IMessageBoxes.h"
#include "document/io/SafeCopies.h"
#include "document/io/TDocLoader.h"
#include "document/io/TDocSaver.h"
#include "document/io/crypt/TEncryptionManager.h"
#include "document/layout/CharClasses.h"
#include "document/layout/SelectionQueries.h"
#include "document/layout/TextOfRanges.h"
#include "document/layout/WordBoundaries.h"
#include "document/model/ContentTags.h"
#include "document/model/TCompoundFragment.h"
#include "document/model/DocServices.h"
#include "foundation/FormatRecords.h"
#include "document/model/TDocSelection.h"
#include "document/model/TDoc.h"
#include "foundation/CodePages.h"
#include "foundation/Paths.h"
#include "foundation/TOptions.h"
#include "foundation/TempFiles.h"
#include "platform/ISoundEvents.h"
#include "platform/ISystemFolders.h"
#include "platform/IFileAccess.h"

namespace tessarin {

namespace fs = std::filesystem;

namespace {

constexpr int32_t EncryptedFormat = int32_t(TDocFormat::Encrypted);
// The optional confirmation before overwriting what another program changed, and the
// optional warning about formatting a format loses.
constexpr int32_t OverwriteOtherChangesMessage = 3;
constexpr int32_t FormatLossMessage = 2;
// LoadSave flag: "Offer document properties on saving".
constexpr uint16_t OfferPropertiesFlag = 0x0004;

IFileAccess& SaveCommandFiles() { return DocSaveServices().Files ? *DocSaveServices().Files : SystemFileAccess(); }

bool RunsSilently() { return DocSaveServices().Host && DocSaveServices().Host->RunsSilently(); }

int32_t SaveCommandTell(const std::u16string& text, int32_t kind, int32_t buttons = MessageButtons::Ok) {
  return RequireMessageBoxes().ShowMessageBox(text, kind, buttons);
}

// Wraps the open file that the document holds between saves. The usability test reads one byte at
// offset 0: a count of 0, as an empty file may give, still passes, and only a negative result
// fails.
class TDocLock final : public IDocFileHandle {
public:
  explicit TDocLock(std::unique_ptr<IFile> file) : FFile(std::move(file)) {}
  bool CanPosition() override {
    char first = 0;
    return FFile->ReadAt(0, &first, 1) >= 0;
  }

private:
  std::unique_ptr<IFile> FFile;
};

// Holds the document's file between saves, as the load does; not on a removable drive.
void LockDocFile(TDoc& doc) {
  // The old handle is let go first, so that the new open does not meet the document's own hold on
  // the file. On a removable drive or after a failed open no new lock is set, and SaveDoc then
  // goes through SaveDocAs, which tries again.
  doc.CloseFileHandle();
  if (IsRemovableDrive(doc.FileName())) return;
  TFileOpenResult result = TFileOpenResult::Failed;
  if (std::unique_ptr<IFile> file = SaveCommandFiles().Open(doc.FileName(), TFileAccessMode::ReadWrite, result))
    doc.SetFileLock(std::make_unique<TDocLock>(std::move(file)));
}

// The range runs from the first character of paragraph 0 to the end of the main story's last
// paragraph; other stories are not part of it. The writer's result is passed on, with 0 for
// success.
uint8_t WriteMainStory(TDoc& doc, int32_t format, uint8_t flags, const fs::path& displayName = {}) {
  TDocSavingOptions options;
  const int32_t last = doc.StoryLastPar(Story::Main);
  MakeDocRange(0, 0, last, doc.Par(last).Length(), options.Range);
  options.Format = format;
  options.Flags = flags;
  options.DisplayName = displayName;
  return doc.Write(options);
}

// The document's name, format and key as they were, unless the save kept the new ones.
class TDocIdentity {
public:
  // The values are taken here, so the object must be made before the first change of name, format
  // or key. Every return without Keep, also one caused by a cancelled password prompt or an
  // exception, then puts all three back.
  explicit TDocIdentity(TDoc& doc) : FDoc(doc), FName(doc.FileName()), FFormat(doc.Format()), FKey(doc.Password()) {}
  TDocIdentity(const TDocIdentity&) = delete;
  TDocIdentity& operator=(const TDocIdentity&) = delete;
  ~TDocIdentity() {
    if (FKept) return;
    FDoc.SetFileName(FName);
    FDoc.SetFormat(FFormat);
    FDoc.SetPassword(FKey);
  }
  void Keep() { FKept = true; }
  const fs::path& Name() const { return FName; }

private:
  TDoc& FDoc;
  fs::path FName;
  TDocFormat FFormat;
  std::shared_ptr<const TDocPassword> FKey;
  bool FKept = false;
};

// While the save dialog is open its preview may open the document's own file without a question.
class TPreviewKey {
public:
  explicit TPreviewKey(const TDoc& doc) { GetEncryptionManager().RememberForPreview(doc.FileName(), doc.Password()); }
  TPreviewKey(const TPreviewKey&) = delete;
  TPreviewKey& operator=(const TPreviewKey&) = delete;
  ~TPreviewKey() { GetEncryptionManager().ForgetPreview(); }
};

std::u16string OpenDocumentWarning(const fs::path& file) {
  return Say("You cannot overwrite open documents. A document with same name (\"%s\") is already open from the same "
             "folder. You can either save the present document to a different name, or retain the same name for this "
             "second document by saving it to a different folder.",
             {file.filename().string()});
}

// The document's own file, also under another spelling of its path.
bool IsOwnFile(const TDoc& doc, const fs::path& file) {
  std::error_code ec;
  // The plain comparison also matches a file that is not on disk yet. equivalent compares the
  // files themselves, and with the error code it answers false for a missing one instead of
  // throwing.
  return !doc.FileName().empty() && (file == doc.FileName() || fs::equivalent(file, doc.FileName(), ec));
}

void RefuseFormat(int32_t format) {
  SaveCommandTell(Say("This version of Tessarin does not support saving documents in the \"%s\" format. Please choose another "
           "format.",
           {DocFormatName(format)}),
       MessageKind::Information);
}

// A file in the system's or the program's temporary folder is no place to keep a document.
bool LiesInTemporaryFolder(const fs::path& file) {
  std::error_code ec;
  // Both paths are resolved before they are compared, so that links and dots do not hide the
  // folder. Parts that do not exist are allowed.
  const fs::path folder = fs::weakly_canonical(file, ec).parent_path();
  for (const fs::path& temporary : {SystemFolders().TempRoot(), fs::path(GetTempFolder())}) {
    if (temporary.empty()) continue;
    const fs::path root = fs::weakly_canonical(temporary, ec);
    const fs::path relative = folder.lexically_relative(root);
    // With the root /tmp, the folder /tmp/a gives "a" and /tmp itself gives ".", and both count as
    // inside; /home/x gives "../home/x" and does not.
    if (!root.empty() && !relative.empty() && *relative.begin() != "..") return true;
  }
  return false;
}

fs::path SuggestedFolder() { return SuggestsDocFolder() ? GetInitialFolder() : GetSpecialFolder(DocumentsFolderKind); }

// With "Suggest saving documents to" on, a save dialog offers the name in that folder.
fs::path InInitialFolder(const fs::path& name) {
  // With /docs as the initial folder, /work/a.rtf becomes /docs/a.rtf. A path without a file name
  // is left as it is, so an unnamed document does not turn into a bare folder.
  return SuggestsDocFolder() && !name.filename().empty() ? GetInitialFolder() / name.filename() : name;
}

fs::path WithExtension(fs::path file, int32_t format) {
  // The extension comes without a dot, which replace_extension adds itself. Only the last one is
  // replaced: a.b.rtf becomes a.b.txt.
  file.replace_extension(SaveFormatExtension(format));
  return file;
}

TSelectionContainerMaker SelectionContainerMaker;

}  // namespace

std::shared_ptr<const TDocPassword> AskDocKey() {
  // Null stands for no prompt, a cancelled prompt and an empty password alike, and the callers
  // here treat it as a cancelled save. The key is derived from the password, which is released
  // when the function returns.
  IPasswordPrompt* prompt = GetEncryptionManager().Prompt();
  std::unique_ptr<TSecret> password = prompt ? prompt->AskPasswordForSaving() : nullptr;
  if (!password || password->Size() == 0) return nullptr;
  return TDocPassword::Derive(*password, KdfCost());
}

std::string SaveFormatExtension(int32_t format) {
  static constexpr const char* Extensions[] = {"rtf", "doc", "docx", "odt", "cod", "wri", "txt"};
  // Numbers outside 0 to 5 share the last entry, so both -1 and 9 give "txt".
  return Extensions[format >= 0 && format < 6 ? format : 6];
}

// Numbers 3 and 5 have an extension above but cannot be written. There is no upper limit here: 6
// and beyond pass.
bool CanSaveFormat(int32_t format) { return format >= 0 && format != 3 && format != 5; }

// True means that the save may go on, also when no dialog was shown; false means that the user
// declined it. force overrides the document's own OfferProperties state, but neither the program
// option nor the exclusion of text formats.
bool OfferPropertiesBeforeSave(TDoc& doc, ISaveCommandHost& host, bool force) {
  if (!OptionsExist() || (Options().LoadSave.Flags & OfferPropertiesFlag) == 0) return true;
  if (int32_t(doc.Format()) >= int32_t(TDocFormat::Text)) return true;
  if (!force && !doc.HasState(DocState::OfferProperties)) return true;
  if (doc.Props().Title.empty()) doc.Props().Title = AnsiToWide(doc.SuggestFileName("", true), CodePageDefault);
  const bool accepted = host.RunPropertiesDialog(doc);
  // Cleared whatever the answer, so an unforced save does not ask again until something sets the
  // state anew.
  doc.SetState(DocState::OfferProperties, false);
  return accepted;
}

std::string ListFormatLosses(TDoc& doc, const TDocRange* range, int32_t format) {
  // For these formats the list is empty by definition and the text is not examined at all, which
  // also keeps CheckFormatLoss from asking.
  if (format == 0 || format == 1 || format == 2 || format == EncryptedFormat) return {};
  TDocRange scope = range ? *range : GetAllStoriesRange(doc);
  // From the start of the first paragraph to the end of the last.
  scope.Start.Par = std::clamp(scope.Start.Par, 0, doc.ParCount() - 1);
  scope.Finish.Par = std::clamp(scope.Finish.Par, scope.Start.Par, doc.ParCount() - 1);
  scope.Start.Offset = 0;
  scope.Finish.Offset = doc.Par(scope.Finish.Par).Length();
  const TParFormat parFormat = GetParFormatOfRange(doc, nullptr, scope);
  const TCharFormat charFormat = GetCharFormatOfRange(doc, nullptr, scope);
  // Characters the system's code page lacks are no loss: such a text file is written in UTF-8.
  bool parMixed = false, fontMixed = false, pictures = false;
  // A value counts as mixed only when the query returns UndefValue for it; a definite value,
  // whatever it is, adds nothing to the list. Paragraph value 9 is left out of the test.
  for (int32_t v = 0; v < 20 && v < ParValue::Count; ++v) parMixed = parMixed || (v != 9 && parFormat[v] == UndefValue);
  for (int32_t v = 0; v <= 21 && v < CharValue::Count; ++v) fontMixed = fontMixed || charFormat[v] == UndefValue;
  for (int32_t p = scope.Start.Par; p <= scope.Finish.Par; ++p) {
    const TPar& par = doc.Par(p);
    const uint8_t* plain = par.Plain().Data();
    for (int32_t i = 0; i < par.Length(); ++i)
      pictures = pictures || plain[i] == PlainCode::Picture || plain[i] == PlainCode::Object;
  }
  std::string list;
  if (parMixed) list += "\r\n* Paragraph formatting.";
  if (fontMixed) list += "\r\n* Font formatting.";
  if (pictures) list += "\r\n* Pictures.";
  return list;
}

// True means that the document must not be written in this format, because it cannot be saved at
// all or because the user did not answer Yes. The callers then turn to another format.
bool CheckFormatLoss(TDoc& doc, const TDocRange* range, int32_t format) {
  if (!CanSaveFormat(format)) {
    RefuseFormat(format);
    return true;
  }
  if (doc.HasState(FormatLossConfirmedState)) return false;
  const std::string losses = ListFormatLosses(doc, range, format);
  if (losses.empty()) return false;
  // Set before the answer is known, so that the same document is not asked about twice. A caller
  // whose follow-up dialog is cancelled clears it again. For a range it is not set here, and each
  // selection is asked about afresh.
  if (!range) doc.SetState(FormatLossConfirmedState, true);
  const std::string name(DocFormatName(std::min(format, 6)));
  const int32_t answer = RequireMessageBoxes().ShowOptionalMessage(
      Say("\"%s\" contains formatting which will be lost as a result of converting to format \"%s\".%s\r\rPress "
          "\"Yes\" to save in format \"%s\".\rPress \"No\" to select another format.",
          {doc.FileName().filename().string(), name, "\rThe following formatting will be lost:\r" + losses, name}),
      MessageKind::Warning, FormatLossMessage);
  return answer != ModalResult::Yes;
}

// Writes in the document's current format, so a caller that wants another one sets it first. The
// identity is never kept here: the document has its old name again on return, and that name goes
// to the writer as the display name.
uint8_t WriteDocToFile(TDoc& doc, const fs::path& file) {
  TPushedState copying(doc.State(), SaveState::WritingCopy);
  TDocIdentity identity(doc);
  doc.SetFileName(file);
  return WriteMainStory(doc, int32_t(doc.Format()), SaveFlag::Copy, identity.Name());
}

// An empty file stands for the document's present name. Without the dialog, name and format are
// used as given, but the loss check, the backup and the password question still apply.
uint8_t SaveDocAs(TDoc& doc, const fs::path& file, bool withDialog, ISaveCommandHost& host, TSafeCopy* safeCopy) {
  int32_t format = int32_t(doc.Format());
  fs::path name = file.empty() ? doc.FileName() : file;
  if (withDialog) {
    if (!OfferPropertiesBeforeSave(doc, host, true)) return 1;
    // A restored safe copy is offered where it came from.
    if (!doc.HasState(LoadState::RestoredFromSafeCopy)) name = InInitialFolder(name);
    for (;;) {
      ISaveCommandHost::TSaveDialog dialog;
      dialog.Format = CanSaveFormat(format) ? format : host.DefaultSaveFormat();
      // A format that cannot be saved is replaced by the host's default together with the
      // extension: a.odt is offered as a.rtf when the default is 0. name and format themselves
      // change only once a choice is accepted, so after a refusal the dialog opens with the first
      // proposal again.
      dialog.FileName = dialog.Format == format ? name : WithExtension(name, dialog.Format);
      dialog.Title = u"Save Document As";
      bool chosen = false;
      {
        // The inner block ends the preview's access to the key as soon as the dialog closes,
        // before any message is shown.
        TPreviewKey preview(doc);
        chosen = host.RunSaveDialog(dialog);
      }
      if (!chosen) return 1;
      if (host.IsOtherDocOpen(doc, dialog.FileName)) {
        SaveCommandTell(OpenDocumentWarning(dialog.FileName), MessageKind::Warning);
        continue;
      }
      if (IsOwnFile(doc, dialog.FileName) && doc.HasState(LoadState::OpenedThroughWorkingCopy)) {
        SaveCommandTell(Say("File \"%s\" is used by another program.", {dialog.FileName.string()}), MessageKind::Warning);
        continue;
      }
      if (IsOwnFile(doc, dialog.FileName) && doc.HasState(LoadState::OpenedReadOnly)) {
        SaveCommandTell(Say("Document \"%s\" was opened as read-only.", {dialog.FileName.string()}), MessageKind::Information);
        continue;
      }
      name = dialog.FileName;
      format = dialog.Format;
      break;
    }
  }
  if (!RunsSilently() && CheckFormatLoss(doc, nullptr, format)) {
    // The nested call runs the whole command again with the dialog, and its result is final. On a
    // cancel the confirmation is withdrawn, so that the next save asks about the losses again.
    const uint8_t result = SaveDocAs(doc, WithExtension(name, host.DefaultSaveFormat()), true, host, safeCopy);
    if (result == 1) doc.SetState(FormatLossConfirmedState, false);
    return result;
  }
  std::error_code ec;
  // The backup has to be made while the old file is still whole. When it does not succeed, the
  // save stops with 1 and nothing has been overwritten.
  if (!RunsSilently() && fs::exists(name, ec) && !CreateBackup(name, name, false, BackupSettingsFromOptions()))
    return 1;

  if (doc.HasFileLock() && !doc.HeldFileUsable()) doc.CloseFileHandle();
  TDocIdentity identity(doc);
  // An encrypted file always gets a key: chosen in the dialog, or missing (an untitled document
  // created encrypted), the password is asked.
  if (format == EncryptedFormat && (withDialog || !doc.Password())) {
    std::shared_ptr<const TDocPassword> key = AskDocKey();
    if (!key) return 1;
    doc.SetPassword(std::move(key));
  }
  doc.SetFileName(name);
  const uint8_t result = WriteMainStory(doc, format, 0);
  if (result != 0) return result;
  // Reached only after a successful write; the returns above leave the old name, format and key in
  // force.
  identity.Keep();
  if (RunsSilently()) {
    doc.CloseFileHandle();
  } else {
    // A lock on the former file is no use under a new name, so it is exchanged. identity.Name()
    // still gives the former name, also after Keep.
    if (!doc.HasFileLock() || name != identity.Name()) LockDocFile(doc);
    doc.SetState(LoadState::OpenedThroughWorkingCopy, false);
    doc.SetState(LoadState::OpenedReadOnly, false);
    const int64_t size = GetFileSizeByName(name);
    // The size is fitted into 32 bits: -1 becomes 0, and 3221225472 bytes become 2147483647.
    doc.Props().FileSize = int32_t(std::min<int64_t>(std::max<int64_t>(size, 0), INT32_MAX));
    doc.Props().Created = NowDateTime();
  }
  if (safeCopy) safeCopy->Discard(doc);
  return 0;
}

uint8_t SaveDoc(TDoc& doc, ISaveCommandHost& host, TSafeCopy* safeCopy) {
  // Lasts for the whole command, including the SaveDocAs calls made from here.
  TPushedState command(doc.State(), SaveState::SaveCommand);
  const fs::path name = doc.FileName();
  const int32_t format = int32_t(doc.Format());
  if (!doc.HasState(DocState::NewDocument) && !doc.HasState(LoadState::VizariVeva) &&
      !OfferPropertiesBeforeSave(doc, host, false))
    return 1;
  if (doc.HasState(LoadState::OpenedThroughWorkingCopy)) {
    TFileOpenResult result = TFileOpenResult::Failed;
    // Opened for reading only to learn whether the file can be reached now, and released before
    // the question, so that this handle does not stand in the way of the save.
    std::unique_ptr<IFile> probe = SaveCommandFiles().Open(name, TFileAccessMode::Read, result);
    if (!probe) {
      SaveCommandTell(Say(result == TFileOpenResult::SharingViolation ? "File \"%s\" is used by another program."
                                                            : "Cannot open file \"%s\".",
               {name.string()}),
           MessageKind::Warning);
      return SaveDocAs(doc, name, true, host, safeCopy);
    }
    probe.reset();
    const int32_t answer = RequireMessageBoxes().ShowOptionalMessage(
        Say("Document \"%s\" has been edited by another application. Saving will discard all changes made to that "
            "document by the other application. Save document?",
            {name.string()}),
        MessageKind::Confirmation, OverwriteOtherChangesMessage);
    // Yes overwrites under the same name without a dialog. No opens the dialog, which refuses the
    // document's own file while it is open through a working copy, so another name is needed.
    // Other answers cancel.
    if (answer == ModalResult::Yes) return SaveDocAs(doc, name, false, host, safeCopy);
    if (answer == ModalResult::No) return SaveDocAs(doc, name, true, host, safeCopy);
    return 1;
  }
  if (doc.HasState(LoadState::OpenedReadOnly)) {
    SaveCommandTell(Say("Document \"%s\" was opened as read-only.", {name.string()}), MessageKind::Information);
    return SaveDocAs(doc, name, true, host, safeCopy);
  }
  if (doc.HasState(DocState::NewDocument) || doc.HasState(LoadState::RestoredFromSafeCopy) || name.empty())
    return SaveDocAs(doc, name, true, host, safeCopy);
  // The dialog is offered the same file name in a lasting folder, so the user has to confirm the
  // move.
  if (LiesInTemporaryFolder(name)) return SaveDocAs(doc, SuggestedFolder() / name.filename(), true, host, safeCopy);
  if (CheckFormatLoss(doc, nullptr, format)) {
    const uint8_t result = SaveDocAs(doc, WithExtension(name, host.DefaultSaveFormat()), true, host, safeCopy);
    if (result == 1) doc.SetState(FormatLossConfirmedState, false);
    return result;
  }
  // A held file that can no longer be read from its start is let go; the file is written afresh.
  if (doc.HasFileLock() && !doc.HeldFileUsable()) doc.CloseFileHandle();
  // Without a lock the file is written through SaveDocAs, which also tries to lock it afterwards.
  // The code below therefore runs only while the file is held, and needs no new lock.
  if (!doc.HasFileLock()) return SaveDocAs(doc, name, false, host, safeCopy);
  if (!CreateBackup(name, name, false, BackupSettingsFromOptions())) return 1;
  if (format == EncryptedFormat && !doc.Password()) {
    std::shared_ptr<const TDocPassword> key = AskDocKey();
    if (!key) return 1;
    doc.SetPassword(std::move(key));
  }
  const uint8_t result = WriteMainStory(doc, format, 0);
  if (result != 0) return result;
  const int64_t size = GetFileSizeByName(name);
  doc.Props().FileSize = int32_t(std::min<int64_t>(std::max<int64_t>(size, 0), INT32_MAX));
  if (safeCopy) safeCopy->Discard(doc);
  return 0;
}

uint8_t SaveDocCopyAs(TDoc& doc, ISaveCommandHost& host) {
  ISaveCommandHost::TSaveDialog dialog;
  dialog.FileName = InInitialFolder(doc.FileName());
  dialog.Title = u"Save Copy As...";
  dialog.Format = int32_t(doc.Format());
  for (;;) {
    // The same dialog record serves every round, so after a refusal it opens with the user's last
    // name and format.
    if (!host.RunSaveDialog(dialog)) return 1;
    if (!CanSaveFormat(dialog.Format)) {
      RefuseFormat(dialog.Format);
      continue;
    }
    // A copy never replaces the document's own file: the document would go on as if it were
    // untouched, and its file might have lost its formatting in the copy's format.
    if (!host.IsOtherDocOpen(doc, dialog.FileName) && !IsOwnFile(doc, dialog.FileName)) break;
    SaveCommandTell(OpenDocumentWarning(dialog.FileName), MessageKind::Warning);
  }
  TDocIdentity identity(doc);
  if (dialog.Format == EncryptedFormat) {
    std::shared_ptr<const TDocPassword> key = AskDocKey();
    if (!key) return 1;
    doc.SetPassword(std::move(key));
  }
  // WriteDocToFile takes the format from the document, so it is set there for the time of the
  // write. identity is never kept, and the document ends with its own format and key, also after a
  // success.
  doc.SetFormat(TDocFormat(dialog.Format));
  const uint8_t result = WriteDocToFile(doc, dialog.FileName);
  if (result == 0) host.AddRecentDocument(dialog.FileName);
  return result;
}

namespace {

// Holds a full copy of the properties and puts it back at the end of the scope, which also undoes
// what the user entered in the properties dialog for the selection.
class TPropsKeptForSelection {
public:
  explicit TPropsKeptForSelection(TDoc& doc) : FDoc(doc), FProps(doc.Props()) {}
  TPropsKeptForSelection(const TPropsKeptForSelection&) = delete;
  TPropsKeptForSelection& operator=(const TPropsKeptForSelection&) = delete;
  ~TPropsKeptForSelection() { FDoc.Props() = FProps; }

private:
  TDoc& FDoc;
  TDocProps FProps;
};

// The sentence at the start of the selection, without the separators that end it.
std::u16string SelectionTitle(TDoc& doc) {
  // Trailing separators are cut one by one, and the result may be empty. Characters from 256 up
  // stop the cutting, since the class test takes a single byte.
  const TDocRange sentence = GetSentenceAt(doc, doc.Selection().GetRange(0).Start);
  std::u16string text = GetRangeTextW(doc, sentence, 0);
  while (!text.empty() && text.back() < 256 && InClass(WordSeparators(), uint8_t(text.back()))) text.pop_back();
  return text;
}

// The format last used for Save Selection As, for the whole run.
int32_t& SelectionSaveFormat() {
  // Starts at 0. SaveSelectionAs changes it after a successful write, or when a refused format
  // makes it fall back to the host's default.
  static int32_t format = 0;
  return format;
}

}  // namespace

void SetSelectionContainerMaker(TSelectionContainerMaker maker) { SelectionContainerMaker = std::move(maker); }

bool WriteSelection(TDoc& doc, const fs::path& file, int32_t format) {
  const TCompoundFragment& selection = doc.Selection();
  TDoc* written = &doc;
  TDocRange range;
  // Several ranges have no single place in the document to be written from, and a DOCX writer
  // given a part of a document with tables would cut its rows: both are gathered into a
  // container of their own first.
  std::unique_ptr<ISelectionContainer> container;
  if (selection.Count() == 1 && !(format == int32_t(TDocFormat::Docx) && doc.TableRowCount() > 0)) {
    range = selection.GetRange(0);
  } else {
    if (!SelectionContainerMaker) return false;
    container = SelectionContainerMaker(doc);
    if (!container) return false;
    written = &container->Doc();
    // A container without content is written as an empty range, which gives an empty file rather
    // than a failure.
    if (!container->ContentRange(range)) MakeDocRange(0, 0, 0, 0, range);
    // The container's document is the one being written, so it needs the properties, with the
    // title set for the selection, and the key.
    written->Props() = doc.Props();
    written->SetPassword(doc.Password());
  }
  // Both guards refer to the written document. They are declared after the container and so are
  // undone before it is destroyed.
  TPushedState selectionOnly(written->State(), SaveState::BuiltForSelectionSave);
  TDocIdentity identity(*written);
  written->SetFileName(file);
  TDocSavingOptions options;
  options.Range = range;
  options.Format = format;
  options.Flags = SaveFlag::Copy;
  options.DisplayName = file;
  return written->Write(options) == 0;
}

uint8_t SaveSelectionAs(TDoc& doc, ISaveCommandHost& host) {
  ISaveCommandHost::TSaveDialog dialog;
  dialog.Format = SelectionSaveFormat();
  const fs::path folder = doc.FileName().has_parent_path() ? doc.FileName().parent_path() : GetCurrentFolder();
  dialog.FileName = InInitialFolder(folder / doc.GetDefaultDocName().filename());
  dialog.FileName.replace_extension(SaveFormatExtension(dialog.Format));
  dialog.Title = u"Save Selection As";
  if (!host.RunSaveDialog(dialog)) return 1;
  // Unlike the other save dialogs, a refused name ends the command here.
  if (host.IsOtherDocOpen(doc, dialog.FileName) || IsOwnFile(doc, dialog.FileName)) {
    SaveCommandTell(OpenDocumentWarning(dialog.FileName), MessageKind::Warning);
    return 1;
  }
  if (doc.Selection().Count() > 0) {
    // The first range alone decides the question about losses, even when the selection has
    // several.
    const TDocRange first = doc.Selection().GetRange(0);
    if (CheckFormatLoss(doc, &first, dialog.Format)) {
      SelectionSaveFormat() = CanSaveFormat(host.DefaultSaveFormat()) ? host.DefaultSaveFormat() : 0;
      const uint8_t result = SaveSelectionAs(doc, host);
      doc.SetState(FormatLossConfirmedState, false);
      return result;
    }
  }
  TDocIdentity identity(doc);
  if (dialog.Format == EncryptedFormat) {
    std::shared_ptr<const TDocPassword> key = AskDocKey();
    if (!key) return 1;
    doc.SetPassword(std::move(key));
  }
  // The file of the selection is titled by its own first sentence; the document's properties
  // are its own again afterwards.
  TPropsKeptForSelection keptProps(doc);
  // Done before the title is read and the ranges are written, since both work on the fragment as
  // it stands after this call.
  NormalizeFragment(doc, doc.Selection());
  if (doc.Selection().Count() > 0) {
    const std::u16string title = SelectionTitle(doc);
    if (!title.empty()) doc.Props().Title = title;
  }
  if (!OfferPropertiesBeforeSave(doc, host, true)) return 1;
  if (!WriteSelection(doc, dialog.FileName, dialog.Format)) return 2;
  // Remembered only after a successful write, so a cancelled or failed attempt does not change the
  // next proposal.
  SelectionSaveFormat() = dialog.Format;
  SoundEvents().PlayEvent(SavingDocumentSound);
  return 0;
}

uint8_t SaveDocAsTemplate(TDoc& doc, ISaveCommandHost& host, TSafeCopy* safeCopy) {
  fs::path folder;
  if (!host.ForceTemplatesFolder(folder)) {
    SaveCommandTell(Say("Cannot create folder \"%s\".", {folder.string()}), MessageKind::Error);
    return 2;
  }
  ISaveCommandHost::TSaveDialog dialog;
  dialog.Format = host.DefaultSaveFormat();
  dialog.FileName = folder / (doc.FileName().stem().string() + "." + SaveFormatExtension(dialog.Format));
  dialog.Title = u"Save Document As Template...";
  const fs::path root = folder.lexically_normal();
  for (;;) {
    if (!host.RunSaveDialog(dialog)) return 1;
    // The test is on the path's text and needs nothing on disk. With the root /t, the file
    // /t/sub/a.rtf gives "sub/a.rtf" and is accepted, while /x/a.rtf gives "../x/a.rtf" and is
    // refused.
    const fs::path relative = dialog.FileName.lexically_normal().lexically_relative(root);
    if (relative.empty() || *relative.begin() == "..") {
      SaveCommandTell(Say("Document templates should be stored under this folder (or any of its subfolders):\r\r%s",
               {folder.string()}),
           MessageKind::Information);
      continue;
    }
    // Choosing the file that is already open is an ordinary save, with its backup and lock, and
    // not a copy.
    if (IsOwnFile(doc, dialog.FileName)) return SaveDoc(doc, host, safeCopy);
    if (host.IsOtherDocOpen(doc, dialog.FileName)) {
      SaveCommandTell(OpenDocumentWarning(dialog.FileName), MessageKind::Warning);
      continue;
    }
    if (!CanSaveFormat(dialog.Format)) {
      RefuseFormat(dialog.Format);
      continue;
    }
    break;
  }
  // The template is a copy: the document keeps its own name, format and key, and its safe copy
  // stays, because the document itself has not been saved.
  TDocIdentity identity(doc);
  if (dialog.Format == EncryptedFormat) {
    std::shared_ptr<const TDocPassword> key = AskDocKey();
    if (!key) return 1;
    doc.SetPassword(std::move(key));
  }
  doc.SetFormat(TDocFormat(dialog.Format));
  return WriteDocToFile(doc, dialog.FileName);
}

}  // namespace tessarin
