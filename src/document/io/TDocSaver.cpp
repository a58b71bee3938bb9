#include "document/io/TDocSaver.h"

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "document/editing/TableQueries.h"
#include "document/io/DocWriters.h"
#include "document/io/FormatDetection.h"
#include "document/io/IMessageBoxes.h"
#include "document/io/TDocLoader.h"
#include "document/io/TWriteBuffer.h"
#include "document/io/crypt/EncryptedFormat.h"
#include "document/model/TDoc.h"
#include "document/model/TTableRow.h"
#include "foundation/Errors.h"
#include "foundation/Paths.h"
#include "foundation/TOptions.h"
#include "foundation/Utf8.h"
#include "platform/IFileAccess.h"

namespace tessarin {

namespace {

// Edit flags bit 2: "Undo after save" keeps the undo history when the document is saved.
constexpr uint32_t UndoAfterSaveFlag = 0x0004;

IFileAccess& SaverFiles() { return DocSaveServices().Files ? *DocSaveServices().Files : SystemFileAccess(); }

// A refusal is shown where message boxes exist; output into memory (the clipboard) may run
// where none are installed and then only fails.
void SaverTell(const std::u16string& text) {
  if (IMessageBoxes* boxes = MessageBoxes()) boxes->ShowMessageBox(text, MessageKind::Error, MessageButtons::Ok);
}

// The document's lock on its own file between saves.
class TSavedFileLock final : public IDocFileHandle {
public:
  explicit TSavedFileLock(std::unique_ptr<IFile> file) : FFile(std::move(file)) {}
  bool CanPosition() override {
    char first = 0;
    return FFile->ReadAt(0, &first, 1) >= 0;
  }

private:
  std::unique_ptr<IFile> FFile;
};

// The save progress in the status bar, ended on every way out.
class TSaveProgress {
public:
  TSaveProgress() = default;
  TSaveProgress(const TSaveProgress&) = delete;
  TSaveProgress& operator=(const TSaveProgress&) = delete;
  ~TSaveProgress() {
    if (!FHost) return;
    try {
      FHost->EndProgress(FCompleted);
    } catch (...) {
      // The status bar is only told; its failure must not replace the save's outcome.
    }
  }

  void Begin(IDocSaveHost& host, int64_t maximum, const std::u16string& text) {
    host.BeginProgress(maximum, text);
    FHost = &host;
  }
  void Step(int32_t par) {
    if (FHost) FHost->SetProgress(par);
  }
  void Complete() { FCompleted = true; }

private:
  IDocSaveHost* FHost = nullptr;
  bool FCompleted = false;
};

// The properties a save sets before writing go back to their old values unless it succeeds,
// also when a writer fails with an exception of its own.
class TPropsUntilSaved {
public:
  explicit TPropsUntilSaved(TDoc& doc) : FDoc(doc), FSaved(doc.Props()) {}
  TPropsUntilSaved(const TPropsUntilSaved&) = delete;
  TPropsUntilSaved& operator=(const TPropsUntilSaved&) = delete;
  ~TPropsUntilSaved() {
    if (!FKept) FDoc.Props() = FSaved;
  }
  void Keep() { FKept = true; }

private:
  TDoc& FDoc;
  TDocProps FSaved;
  bool FKept = false;
};

// Print preview shows its own zoom; the document is written with its normal one.
class TNormalZoomWhileWriting {
public:
  explicit TNormalZoomWhileWriting(TDoc& doc) : FDoc(doc), FPreview(doc.View().PrintPreview()) {
    if (FPreview) FDoc.View().RestoreZoom();
  }
  TNormalZoomWhileWriting(const TNormalZoomWhileWriting&) = delete;
  TNormalZoomWhileWriting& operator=(const TNormalZoomWhileWriting&) = delete;
  ~TNormalZoomWhileWriting() {
    if (!FPreview) return;
    try {
      FDoc.View().SaveZoomForPreview(FDoc.ViewHost());
    } catch (...) {
      // Without a view host the preview zoom stays as it was restored; the save's outcome holds.
    }
  }

private:
  TDoc& FDoc;
  bool FPreview;
};

bool IsWholeMainStory(const TDoc& doc, const TDocRange& range) {
  const int32_t last = doc.StoryLastPar(Story::Main);
  return range.Start.Par == 0 && range.Start.Offset == 0 && last >= 0 &&
         CompareDocPos(range.Finish, TDocPos{last, doc.Par(last).Length()}) >= 0;
}

void FindNotes(TDoc& doc, const TDocRange& range, TDocWriteContext& context) {
  context.HasFootnotes = doc.StoryCount(Story::Footnotes) > 0;
  context.HasEndnotes = doc.StoryCount(Story::Endnotes) > 0;
  if (IsWholeMainStory(doc, range)) return;
  context.HasFootnotes = false;
  context.HasEndnotes = false;
  std::vector<TField*> fields;
  doc.FieldIndex().GetFieldsInRange(range, fields);
  for (const TField* field : fields) {
    if (field->Class != FieldClass::NoteReference) continue;
    if (CompareDocPos(field->Range.Start, range.Start) < 0 || CompareDocPos(field->Range.Finish, range.Finish) > 0)
      continue;
    if (field->NoteText && field->NoteText->NoteType == 1) context.HasEndnotes = true;
    else context.HasFootnotes = true;
  }
}

void FitTableRows(TDoc& doc) {
  if (doc.TableRowCount() == 0 || doc.SectionCount() == 0) return;
  const TPageParams& page = doc.Section(0).PageParams;
  std::vector<TTableRow*> rows;
  rows.reserve(size_t(doc.TableRowCount()));
  for (int32_t i = 0; i < doc.TableRowCount(); ++i) rows.push_back(&doc.TableRow(i));
  ScaleRowCellWidths(rows, page.PageWidth - page.LeftMargin - page.RightMargin, false);
}

// The writer of a format: RTF also writes the formats that are never offered for saving.
const TDocWriter* ChooseWriter(int32_t format) {
  TDocFormat slot = TDocFormat::Text;
  if (format == int32_t(TDocFormat::Doc) || format == int32_t(TDocFormat::Docx)) slot = TDocFormat(format);
  else if (format >= 0 && format < int32_t(TDocFormat::Text)) slot = TDocFormat::Rtf;
  const TDocWriter& writer = DocWriter(slot);
  return writer ? &writer : nullptr;
}

// Letter case is ignored as the program ignores it in file names everywhere; only ASCII
// letters fold, so a name is never matched through a locale's rules.
bool SaverSameTextIgnoringCase(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

bool LiesIn(const std::filesystem::path& file, const std::filesystem::path& folder) {
  if (folder.empty()) return false;
  const std::string name = file.string();
  const std::string prefix = folder.string();
  return name.size() >= prefix.size() && SaverSameTextIgnoringCase(std::string_view(name).substr(0, prefix.size()), prefix);
}

std::u16string SaverProgressText(TDoc& doc, const TDocSavingOptions& options, IDocSaveHost& host) {
  const std::filesystem::path& shown = doc.HasState(SaveState::WritingBackupCopy) ||
                                               doc.HasState(SaveState::WritingSafeCopy)
                                           ? options.DisplayName
                                           : doc.FileName();
  const std::string name = WideToUtf8(host.ShortenFileName(shown));
  if (doc.HasState(SaveState::WritingBackupCopy)) return Say("Creating backup for \"%s\" ...", {name});
  if (doc.HasState(SaveState::WritingSafeCopy)) return Say("Creating a Safe Copy for \"%s\" ...", {name});
  return Say("Saving document \"%s\" ...", {name});
}

// A replacement for the document's file; nullptr when the user cancelled.
std::unique_ptr<IReplacementFile> CreateReplacement(const std::filesystem::path& file) {
  for (;;) {
    TFileOpenResult result = TFileOpenResult::Failed;
    if (std::unique_ptr<IReplacementFile> replacement = SaverFiles().CreateReplacement(file, result)) return replacement;
    if (RequireMessageBoxes().ShowMessageBox(Say("Cannot create file \"%s\".", {file.string()}), MessageKind::Error,
                                             MessageButtons::RetryCancel) != ModalResult::Retry)
      return nullptr;
  }
}

// After the document's own file was replaced, the lock it held on the old one is taken on
// the new one, as the load took it: not on a removable drive, and not when someone else
// grabbed the file meanwhile.
void RelockDocFile(TDoc& doc) {
  if (IsRemovableDrive(doc.FileName())) {
    doc.CloseFileHandle();
    return;
  }
  TFileOpenResult result = TFileOpenResult::Failed;
  std::unique_ptr<IFile> file = SaverFiles().Open(doc.FileName(), TFileAccessMode::ReadWrite, result);
  if (file) doc.SetFileLock(std::make_unique<TSavedFileLock>(std::move(file)));
  else doc.CloseFileHandle();
}

// The document's state after a successful write of its own file.
void UpdateSavedDoc(TDoc& doc, const TDocSavingOptions& options, IDocSaveHost* host) {
  const std::filesystem::path& file = doc.FileName();
  if (doc.HasState(SaveState::BuiltForSelectionSave)) {
    if (host) {
      host->AddRecentDocument(file);
      host->RequestRefresh();
    }
    return;
  }
  const bool copy = (options.Flags & SaveFlag::Copy) != 0;
  const bool vizariVeva = doc.HasState(LoadState::VizariVeva);
  if (copy && !(vizariVeva && !doc.HasState(SaveState::WritingSafeCopy) && !doc.HasState(SaveState::WritingBackupCopy)))
    return;
  const bool ownVizariFile = host && !file.empty() && SaverSameTextIgnoringCase(file.string(), host->VizariVevaFileName().string());
  const std::filesystem::path clipLibrary = OptionsExist() ? Options().ClipLib.ClipLibraryFolder : std::filesystem::path();
  if (!LiesIn(file, clipLibrary)) {
    if (!vizariVeva) {
      doc.SetState(DocState::NewDocument, false);
      doc.SetState(LoadState::RestoredFromSafeCopy, false);
      doc.SetFormat(TDocFormat(std::clamp(options.Format, 0, int32_t(TDocFormat::Text))));
      doc.SetState(SaveState::FieldsNeedUpdate, true);
    }
    if (host && (!vizariVeva || !ownVizariFile)) {
      host->AddRecentDocument(file);
      host->RequestRefresh();
    }
  }
  if (vizariVeva && !ownVizariFile) return;
  doc.SetModified(false);
  if (!OptionsExist() || (Options().Edit.Flags & UndoAfterSaveFlag) == 0) doc.DropUndoHistory();
  doc.SavePoints().File = doc.UndoIndex();
}

// Writes through the chosen writer into the buffer; the writer's code, 2 also when the final
// flush failed or was cancelled.
uint8_t RunWriter(const TDocWriter& writer, TDocWriteContext& context, TWriteBuffer& buffer,
                  TEncryptingOutput* cipher) {
  uint8_t result = 2;
  try {
    result = writer(context);
    if (result == 0 && cipher) cipher->Finish();
    if (result == 0) buffer.FlushWriteBuffer();
  } catch (const TAbort&) {
    result = 2;
  } catch (const TFileError&) {
    result = 2;
  }
  return result;
}

}  // namespace

TDocSaveServices& DocSaveServices() {
  static TDocSaveServices services;
  return services;
}

bool TDoc::IsRangeOutsideSingleCell(const TDocRange& range) const {
  if (range.Start.Par < 0 || range.Start.Par >= ParCount() || !IsTablePar(*this, range.Start.Par)) return true;
  TDocRange cell;
  GetCellRange(*this, range.Start.Par, cell);
  return CompareDocPos(range.Finish, cell.Finish) >= 0;
}

uint8_t TDoc::Write(TDocSavingOptions& options) {
  IDocSaveHost* host = DocSaveServices().Host;
  const bool toMemory = options.ToMemory != 0;
  const bool html = (options.Flags & SaveFlag::Html) != 0;
  const bool copy = (options.Flags & SaveFlag::Copy) != 0;
  const int32_t format = options.Format;
  const std::filesystem::path fileName = FileName();

  // Refusals come before anything of the document or its file is touched.
  const TDocWriter* writer = html ? (HtmlWriter() ? &HtmlWriter() : nullptr) : ChooseWriter(format);
  if (!writer || (!html && format < 0)) {
    const std::string_view formatName = html ? std::string_view("HTML") : DocFormatName(std::clamp(format, 0, 6));
    SaverTell(Say("File \"%s\" cannot be saved: writing documents in format \"%s\" is not available in this version.",
             {fileName.string(), formatName}));
    return 2;
  }
  if (!toMemory && fileName.empty()) return 2;
  // An encrypted file is never written without a key: the document must have been given one.
  const bool encrypted = !html && format == int32_t(TDocFormat::Encrypted);
  if (encrypted && !Password()) {
    SaverTell(Say("File \"%s\" cannot be saved encrypted: no password was given for it.", {fileName.string()}));
    return 2;
  }

  TPushedState writing(State(), SaveState::Writing);
  TPropsUntilSaved props(*this);
  if (OptionsExist()) Props().LastAuthor = Utf8ToWide(Options().General.UsrName);

  std::unique_ptr<IReplacementFile> replacement;
  if (!toMemory) {
    if (!HasState(SaveState::WritingSafeCopy) && !copy) Props().Modified = NowDateTime();
    replacement = CreateReplacement(fileName);
    if (!replacement) return 2;
  }
  TSaveProgress progress;
  if (!toMemory && host && !host->RunsSilently() && !host->QuietSaving())
    progress.Begin(*host, std::max(0, options.Range.Finish.Par - options.Range.Start.Par + 1),
                   SaverProgressText(*this, options, *host));
  std::unique_ptr<TWriteBuffer> buffer = toMemory ? std::make_unique<TWriteBuffer>(options.Output)
                                                  : std::make_unique<TWriteBuffer>(*replacement, fileName);
  buffer->SetProgressHandler([&progress](int32_t par) { progress.Step(par); });

  uint8_t result = 2;
  {
    TNormalZoomWhileWriting zoom(*this);
    if ((html || format < int32_t(TDocFormat::Text)) && IsRangeOutsideSingleCell(options.Range)) FitTableRows(*this);
    std::unique_ptr<TEncryptingOutput> cipher;
    if (encrypted) {
      try {
        cipher = std::make_unique<TEncryptingOutput>(*buffer, *Password());
      } catch (const TAbort&) {
      } catch (const TFileError&) {
      }
    }
    if (!encrypted || cipher) {
      IDocWriteOutput& output = cipher ? static_cast<IDocWriteOutput&>(*cipher) : *buffer;
      TDocWriteContext context(*this, options, output, toMemory, fileName);
      FindNotes(*this, options.Range, context);
      if (!html && format < int32_t(TDocFormat::Text)) RunWritePrePass(context, format);
      result = RunWriter(*writer, context, *buffer, cipher.get());
    }
  }
  if (result == 0 && replacement && !replacement->Commit()) {
    RequireMessageBoxes().ShowMessageBox(Say("Error writing file \"%s\".", {fileName.string()}), MessageKind::Error,
                                         MessageButtons::Ok);
    result = 2;
  }
  // A replacement that was not committed removes its file here: the old file stays as it was.
  buffer.reset();
  replacement.reset();
  if (result == 0) {
    props.Keep();
    progress.Complete();
    if (!toMemory && !html) {
      const bool heldLock = HasFileLock();
      UpdateSavedDoc(*this, options, host);
      if (!copy && heldLock) RelockDocFile(*this);
    }
    if (!toMemory && host && OptionsExist() && LiesIn(fileName, Options().ClipLib.ClipLibraryFolder))
      host->ClipLibraryChanged();
  }
  if (host) host->RequestRefresh();
  return result;
}

}  // namespace tessarin
