/*
 * Loads a document from a file or a memory block into a TDoc, using the reader registered for its
 * format. LoadDocument opens the source, settles the format by probing the first buffer, deciphers
 * format 4, runs the reader, then tidies text, sections, caret and view. One TLoadContext carries
 * the open file, the buffer, the reader's current paragraph and the caller's options through these
 * steps, while LoadState flags on the document record how it was opened. The steps after the
 * reader depend on their order, since later ones use paragraph counts and stories that earlier
 * ones settle.
 */
#include "document/io/TDocLoader.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <limits>
#include <new>

#include "document/editing/ListNumbering.h"
#include "document/io/IDocLoadHost.h"
#include "document/io/IMessageBoxes.h"
#include "document/io/TLoadContext.h"
#include "document/io/crypt/PasswordLoop.h"
#include "document/layout/TPageParams.h"
#include "document/model/ContentTags.h"
#include "document/model/TDoc.h"
#include "foundation/CommandLine.h"
#include "foundation/Errors.h"
#include "foundation/Paths.h"
#include "foundation/TOptions.h"
#include "foundation/TempFiles.h"
#include "foundation/Utf8.h"
#include "platform/IFileAccess.h"

namespace tessarin {

namespace {

// One slot per format number. The local static is built at the first call, so a reader can be
// registered during static initialisation elsewhere.
std::array<TDocReader, DocFormatCount>& Readers() {
  static std::array<TDocReader, DocFormatCount> readers;
  return readers;
}

// Looked up at every call, so file access installed in the services later takes effect without
// further setup.
IFileAccess& LoaderFiles() { return DocLoadServices().Files ? *DocLoadServices().Files : SystemFileAccess(); }

int32_t Ask(const std::u16string& text, int32_t kind, int32_t buttons) {
  return RequireMessageBoxes().ShowMessageBox(text, kind, buttons);
}

int32_t AskOptional(const std::u16string& text, int32_t message) {
  return RequireMessageBoxes().ShowOptionalMessage(text, MessageKind::Confirmation, message);
}

// The document's lock on its own file between saves.
class TDocFileLock final : public IDocFileHandle {
public:
  // Owning the open handle is what holds the lock: it lasts as long as this object, which the
  // document receives from FinishFileSource.
  explicit TDocFileLock(std::unique_ptr<IFile> file) : FFile(std::move(file)) {}
  // Tests whether the handle still works by reading one byte at position 0. A read of zero bytes
  // passes; only a negative result counts as failure.
  bool CanPosition() override {
    char first = 0;
    return FFile->ReadAt(0, &first, 1) >= 0;
  }

private:
  std::unique_ptr<IFile> FFile;
};

// The status-bar progress of one load, ended on every way out. A progress that was already shown
// when the load began (an outer load, a long command that pastes a file) comes back afterwards.
class TLoadProgress {
public:
  // The outer state is saved before this load shows anything, and FOuterSaved remembers it, so the
  // destructor restores only what was really saved.
  explicit TLoadProgress(IDocLoadHost* host) : FHost(host) {
    if (FHost && !FHost->RunsSilently()) {
      FHost->SaveProgressState();
      FOuterSaved = true;
    }
  }
  TLoadProgress(const TLoadProgress&) = delete;
  TLoadProgress& operator=(const TLoadProgress&) = delete;
  ~TLoadProgress() {
    if (!FHost) return;
    try {
      // This load's display is ended before the outer one is restored, otherwise the end would hit
      // the outer display. FCompleted stays false on every early return, so the host can tell a
      // finished load from a broken one.
      if (FShown) FHost->EndProgress(FCompleted);
      else if (!FHost->RunsSilently() && !FHost->StatusBarBusy()) FHost->ClearStatusMessage();
    } catch (...) {
      // The status bar is only told; a failure there must not replace the load's outcome.
    }
    try {
      if (FOuterSaved) FHost->RestoreProgressState();
    } catch (...) {
    }
  }

  // Can be called again during one load, for the deciphered body or after a template was fetched;
  // the display then starts over with the new size.
  void Begin(const std::filesystem::path& file, int64_t size) {
    if (!FHost || FHost->RunsSilently()) return;
    FText = Say("Loading document \"%s\" ...", {WideToUtf8(FHost->ShortenFileName(file))});
    FHost->BeginProgress(size, FText);
    FShown = true;
  }
  // The same display on another scale, for a reader that measures its way otherwise.
  void Rescale(int64_t maximum) {
    if (FShown) FHost->BeginProgress(maximum, FText);
  }
  bool Shown() const { return FShown; }
  void Step(int64_t position) {
    if (FShown) FHost->SetProgress(position);
  }
  void Complete() { FCompleted = true; }

private:
  IDocLoadHost* FHost;
  bool FShown = false;
  bool FCompleted = false;
  bool FOuterSaved = false;
  std::u16string FText;
};

enum class TCopyOutcome { Made, Retry, Cancel };

// Copies the source to a temporary file and opens that instead. The context and the document flag
// change only once the copy is open, so Retry and Cancel leave both as they were.
TCopyOutcome MakeWorkingCopy(TLoadContext& context) {
  IFileAccess& files = LoaderFiles();
  const std::filesystem::path& name = context.Options.FileName;
  std::filesystem::path copy;
  try {
    copy = MakeTempFileNameOfKind(0);
  } catch (const TFileError&) {
    // An empty name marks that no temporary file could be made; both the copying and the deletion
    // below are then skipped and the user is asked.
    copy.clear();
  }
  if (!copy.empty() && files.CopyInto(name, copy)) {
    TFileOpenResult result = TFileOpenResult::Failed;
    if (std::unique_ptr<IFile> file = files.Open(copy, TFileAccessMode::ReadWrite, result)) {
      context.File = std::move(file);
      context.WorkingCopy = copy;
      context.OpenedName = copy;
      context.Doc.SetState(LoadState::OpenedThroughWorkingCopy, true);
      return TCopyOutcome::Made;
    }
  }
  // Reached when copying or opening failed; a partial copy must not stay behind, and a retry makes
  // a new name.
  if (!copy.empty()) files.Delete(copy);
  return Ask(Say("Error making a copy of file \"%s\".", {name.string()}), MessageKind::Error,
             MessageButtons::RetryCancel) == ModalResult::Retry
             ? TCopyOutcome::Retry
             : TCopyOutcome::Cancel;
}

// Opens the file for reading and writing with read sharing; a file in use is read through a
// working copy, a file that may not be written is read only.
bool OpenSourceFile(TLoadContext& context) {
  IFileAccess& files = LoaderFiles();
  IDocLoadHost* host = DocLoadServices().Host;
  TDoc& doc = context.Doc;
  const std::filesystem::path& name = context.Options.FileName;
  for (;;) {
    TFileOpenResult result = TFileOpenResult::Failed;
    std::unique_ptr<IFile> file = files.Open(name, TFileAccessMode::ReadWrite, result);
    if (file && host && host->OpenReadOnlyRequested()) {
      // The writable handle is closed first, so that this load's own handle cannot stand in the
      // way of the second opening. If that one fails, control falls through to the error box
      // below.
      file.reset();
      file = files.Open(name, TFileAccessMode::Read, result);
      if (file) doc.SetState(LoadState::OpenedReadOnly, true);
    } else if (!file && result == TFileOpenResult::SharingViolation) {
      // A quiet load, an insertion or a shutdown takes the working copy without a question, since
      // nobody is expected to answer then.
      const bool ask = !doc.HasState(LoadState::QuietOpen) && !(host && host->InsertingFile()) && !HasSwitch(swShutDown);
      if (ask && AskOptional(Say("File \"%s\" is used by another program. Make a copy?", {name.string()}),
                             OptionalMessage::FileInUseMakeCopy) != ModalResult::Yes)
        return false;
      const TCopyOutcome outcome = MakeWorkingCopy(context);
      if (outcome == TCopyOutcome::Made) return true;
      if (outcome == TCopyOutcome::Cancel) return false;
      // Retry starts again with the original file, which may have been released meanwhile, rather
      // than with another copy.
      continue;
    } else if (!file && result == TFileOpenResult::AccessDenied) {
      file = files.Open(name, TFileAccessMode::Read, result);
      if (file) doc.SetState(LoadState::OpenedReadOnly, true);
    }
    if (file) {
      context.File = std::move(file);
      context.OpenedName = name;
      return true;
    }
    if (Ask(Say("Cannot open file \"%s\".", {name.string()}), MessageKind::Error, MessageButtons::RetryCancel) !=
        ModalResult::Retry)
      return false;
  }
}

void RefuseLoadFormat(const TLoadContext& context, int32_t format) {
  const std::string name = context.Options.Source == DocSource::File ? context.Options.FileName.string() : "";
  Ask(Say("File \"%s\" cannot be opened yet: reading documents in format \"%s\" is not available in this version.",
          {name, DocFormatName(format)}),
      MessageKind::Error, MessageButtons::Ok);
}

// The last byte of the plain text, or 0 for an empty paragraph. Callers that compare the result
// therefore also look at Length where 0 could mislead them.
uint8_t LastCode(const TPar& par) { return par.Length() > 0 ? par.Plain().Data()[par.Length() - 1] : 0; }

// The byte position of the character tag that ends the content, field tags behind it skipped;
// -1 when the content ends otherwise.
int32_t LastCharTagPos(const TPar& par) {
  // Steps back one TagSize at a time from the end. With 40 bytes of content ending in a character
  // tag and one field tag, the first step skips the field tag and the second returns 40 - 2 *
  // TagSize, the start of the character tag.
  const uint8_t* data = par.Content().Data();
  int32_t i = par.Content().Count();
  while (TagEndsAt(data, i)) {
    const uint8_t kind = data[i - TagSize + 1];
    if (!IsFieldKind(kind)) return IsCharKind(kind) ? i - TagSize : -1;
    i -= TagSize;
  }
  return -1;
}

// Compares addresses, not text, and searches from the end because the reader's current paragraph
// is normally the last. A paragraph of another story gives -1.
int32_t MainIndexOf(TDoc& doc, const TPar* par) {
  for (int32_t i = doc.StoryLastPar(Story::Main); i >= doc.StoryFirstPar(Story::Main); --i)
    if (&doc.Par(i) == par) return i;
  return -1;
}

// An empty paragraph that a reader started after the last mark is not part of the text.
void DropEmptyLastPar(TLoadContext& context) {
  TDoc& doc = context.Doc;
  const int32_t index = MainIndexOf(doc, context.CurrentPar);
  // An index below 1 covers both a paragraph outside the main text (-1) and the first one (0); the
  // main text keeps at least one paragraph.
  if (index < 1 || context.CurrentPar->Length() != 0 || doc.StoryCount(Story::Main) < 2) return;
  // After a section break the empty paragraph is the start of the next section, so it stays.
  if (LastCode(doc.Par(index - 1)) == PlainCode::SectionBreak) return;
  doc.RemovePars(index, 1);
  // The removed paragraph is gone, and the two steps that follow work on CurrentPar, so it has to
  // point at the new last one.
  context.CurrentPar = &doc.Par(doc.StoryLastPar(Story::Main));
}

// Makes sure the text ends with a closing mark, or, where repair is not wanted, leaves it open and
// corrects the count. The reader must have left CurrentPar set. A cell end is accepted as a
// closing mark only in a fragment.
void RepairFinalMark(TLoadContext& context) {
  TDoc& doc = context.Doc;
  TPar& par = *context.CurrentPar;
  const uint8_t last = LastCode(par);
  const bool fragment = doc.HasState(LoadState::FragmentDocument);
  if (par.Length() > 0 && (last == PlainCode::ParEnd || last == PlainCode::RowEnd ||
                           (fragment && last == PlainCode::CellEnd)))
    return;
  const bool repair = doc.HasState(LoadState::RepairTrailingStructure) || doc.HasState(DocState::CreatedWithWindow);
  if (!repair) {
    // ParCount then counts only closed paragraphs: three paragraphs whose last is \"abc\" without
    // a mark give 2. A last paragraph that ends in a section break is closed by it and still
    // counts.
    if (last != PlainCode::SectionBreak || par.Length() == 0) --context.Options.ParCount;
    return;
  }
  const int32_t at = last == PlainCode::SectionBreak ? LastCharTagPos(par) : -1;
  if (par.Length() > 0 && at >= 0 && TagKind(par.Content().Data() + at) == TagKinds::SectionBreak) {
    // The break leaves the text, and with it its section; the mark takes its place.
    TSection* section = TagObject<TSection>(TagValue(par.Content().Data() + at));
    // The section pointer was read from the tag before this line overwrites its value. Replacing
    // tag and plain byte in place keeps the tagged content and the plain text in step without
    // moving anything.
    WriteTag(par.Content().Data() + at, TagKinds::SpecialChar, PlainCode::ParEnd);
    par.Plain().Data()[par.Length() - 1] = PlainCode::ParEnd;
    if (section) doc.TakeSection(*section);
  } else {
    // The mark goes into both forms of the text, so a plain text of 3 bytes becomes 4 and the
    // content grows by one tag. Adding it to one alone would put them out of step.
    AppendTag(par.Content(), TagKinds::SpecialChar, PlainCode::ParEnd);
    par.Plain().AppendByte(PlainCode::ParEnd);
  }
  par.RebuildLines(false, 0);
}

// A fragment pasted into running text brings no paragraph mark of its own at its end.
void DropPastedFinalMark(TLoadContext& context, IDocLoadHost* host) {
  if (!host || !host->Pasting() || host->LoadingTemplate() || context.Format >= 6) return;
  TPar& par = *context.CurrentPar;
  // When RepairFinalMark left the paragraph open it already lowered ParCount, and this test then
  // returns, so the count drops only once.
  if (LastCode(par) != PlainCode::ParEnd) return;
  const int32_t at = LastCharTagPos(par);
  if (at >= 0) par.Content().Delete(at, TagSize);
  par.Plain().SetCount(par.Length() - 1);
  par.RebuildLines(false, 0);
  --context.Options.ParCount;
}

// Mirrored margins, odd and even pages and the endnote position hold for the whole document, so
// the later sections take them from section 0. Negative margins of those sections become 0.
void AlignSections(TDoc& doc) {
  if (doc.SectionCount() == 0) return;
  const TSection& first = doc.Section(0);
  for (int32_t i = 1; i < doc.SectionCount(); ++i) {
    TSection& section = doc.Section(i);
    section.PageParams.MirrorMargins = first.PageParams.MirrorMargins;
    section.PageParams.DifferentOddEven = first.PageParams.DifferentOddEven;
    section.Endnotes.Position = first.Endnotes.Position;
    for (int32_t* margin : {&section.PageParams.LeftMargin, &section.PageParams.RightMargin,
                            &section.PageParams.TopMargin, &section.PageParams.BottomMargin})
      if (*margin < 0) *margin = 0;
  }
}

// LoadSave flag bit 3: "Save cursor position".
constexpr uint16_t SaveCursorPositionFlag = 0x0008;

// Returns the caret the reader found, brought inside the loaded text, or a default TDocPos when
// the position is not to be kept. Offset 12 in a paragraph of length 5 becomes 4, and in an empty
// paragraph 0. The inner max calls keep the upper bound from falling below 0, which std::clamp
// does not allow.
TDocPos ClampedCaret(TLoadContext& context) {
  TDoc& doc = context.Doc;
  const bool keep = doc.HasState(LoadState::VizariVeva) ||
                    (OptionsExist() && (Options().LoadSave.Flags & SaveCursorPositionFlag) != 0);
  TDocPos caret;
  if (!keep) return caret;
  const int32_t last = doc.StoryLastPar(Story::Endnotes);
  caret.Par = std::clamp(context.Caret.Par, 0, std::max(last, 0));
  caret.Offset = std::clamp(context.Caret.Offset, 0, std::max(doc.Par(caret.Par).Length() - 1, 0));
  return caret;
}

// A hidden document's pages are never arranged in a window.
constexpr uint8_t ArrangementSuspended = DocState::Hidden;
constexpr uint8_t NoSpellRestart = DocState::NoSpellRestart;
// Field results are not updated while the lists are renumbered after a load.
constexpr uint8_t UpdatingAreaFields = 32;

// A document with a window: lists numbered, page parameters within bounds, no pages yet, and
// unless the view is kept the zoom of the options and the caret. Nothing is painted or
// scrolled until the document is complete.
void PrepareShownDocument(TDoc& doc, const TDocPos& caret, bool keepView) {
  TPushedState holdRepaints(doc.State(), DocState::HoldRepaints);
  TPushedState noScroll(doc.State(), DocState::KeepArrangement);
  {
    // These two states end with the block, right after the renumbering, while the repaint and
    // scroll holds last until the function returns.
    TPushedState spelling(doc.State(), NoSpellRestart);
    TPushedState fields(doc.State(), UpdatingAreaFields);
    RenumberLists(doc);
  }
  for (int32_t i = 0; i < doc.SectionCount(); ++i) ValidatePageParams(doc.Section(i).PageParams);
  doc.ResetPages();
  if (keepView) return;
  // A positive option is a percentage, a negative one a zoom mode, and 0 keeps the view's zoom. So
  // 150 sets 150 percent within the limits, while -1 selects mode 1 and leaves the percentage as
  // it is.
  const int32_t zoom = OptionsExist() ? Options().View.DefZoom : 0;
  if (zoom > 0) doc.View().SetZoomState({std::clamp(zoom, MinZoom, MaxZoom), ZoomModes::Percent});
  else if (zoom < 0 && zoom >= -ZoomModes::TwoPages) doc.View().SetZoomState({doc.View().Zoom(), uint8_t(-zoom)});
  doc.View().SetZoom(doc.ViewHost(), doc.View().Zoom());
  // At the very start of the document there is nothing to scroll to, so scrolling to the caret is
  // held off; a restored position elsewhere is set without that hold.
  if (caret.Par == 0 && caret.Offset == 0) {
    TPushedState noCaretScroll(doc.State(), DocState::NoCaretScroll);
    doc.SetCaretAt(caret.Par, caret.Offset, 0, 0);
  } else {
    doc.SetCaretAt(caret.Par, caret.Offset, 0, 0);
  }
}

// Styles, first section and zoom are taken before the reader runs, so what the reader sets later
// wins. The context owns the template when the host hands over ownership, and LoadDocument drops
// it after reading.
void TakeTemplate(TLoadContext& context, IDocLoadHost& host) {
  TTemplateDoc found = host.GetFormatTemplateDoc(context.Format);
  context.TemplateDoc = found.Doc;
  context.OwnedTemplate = std::move(found.Owned);
  if (!context.TemplateDoc) return;
  TDoc& doc = context.Doc;
  TDoc& model = *context.TemplateDoc;
  doc.Styles().Assign(model.Styles());
  doc.Section(0).Assign(model.Section(0));
  doc.View().SetZoomState({model.View().Zoom(), model.View().ZoomMode()});
}

// The reader of the format; false after the refusal message when none is registered.
bool RunReader(TLoadContext& context) {
  // Format 4 is read by reader 0, because its deciphered body is what the buffer holds by now, and
  // formats above 6 share reader 6. Only the index changes: context.Format keeps the real number.
  // It is never negative here, as LoadDocument returns earlier in that case.
  const int32_t readerFormat = context.Format == 4 ? 0 : std::min(context.Format, 6);
  const TDocReader& reader = Readers()[size_t(readerFormat)];
  if (!reader) {
    RefuseLoadFormat(context, context.Format);
    return false;
  }
  try {
    return reader(context);
  } catch (const TAbort&) {
    // An abort ends the load without a box; reader and file errors are shown first. Other
    // exceptions pass through to the caller of LoadDocument.
    return false;
  } catch (const TReaderError& error) {
    Ask(Utf8ToWide(error.what()), MessageKind::Error, MessageButtons::Ok);
    return false;
  } catch (const TFileError& error) {
    Ask(Utf8ToWide(error.what()), MessageKind::Error, MessageButtons::Ok);
    return false;
  }
}

// Gives the document its name, size, creation time and file lock. It runs after the reader is
// done, since the source file may be closed here.
void FinishFileSource(TLoadContext& context, IDocLoadHost* host, const TLoadProgress& progress) {
  TDoc& doc = context.Doc;
  const TDocOpeningOptions& options = context.Options;
  const bool restored = doc.HasState(LoadState::RestoredFromSafeCopy);
  if (!restored) doc.SetFileName(options.FileName);
  else if (doc.FileName().empty()) doc.SetFileName(doc.GetDefaultDocName());
  const int64_t size = context.Buffer.FileSize();
  // The property holds 32 bits, so a file of 3,000,000,000 bytes is recorded as 2,147,483,647.
  doc.Props().FileSize = int32_t(std::min<int64_t>(size, std::numeric_limits<int32_t>::max()));
  if (doc.IsHidden() && progress.Shown() && host) host->ClearStatusMessage();

  const bool workingCopy = doc.HasState(LoadState::OpenedThroughWorkingCopy);
  // A restored document would keep its handle as the safe copy's; until safe copies exist
  // here it keeps none.
  const bool release = restored || doc.HasState(LoadState::OpenedReadOnly) || workingCopy ||
                       IsRemovableDrive(options.FileName);
  // Otherwise the handle that read the file lives on as the document's lock, without a gap in
  // which another program could take the file.
  if (release) context.File.reset();
  else doc.SetFileLock(std::make_unique<TDocFileLock>(std::move(context.File)));
  if (workingCopy || restored) doc.Props().FileSize = 0;
  // A creation time the reader found in the document itself takes precedence over that of the file
  // system.
  if (doc.Props().Created == 0) doc.Props().Created = GetFileCreationTime(options.FileName);
  context.ReleaseFiles();
  if (restored) doc.SetModified(true);
}

}  // namespace

std::string LoadedDocumentName(const TLoadContext& context) {
  return context.Options.Source == DocSource::File ? context.Options.FileName.string() : std::string("(memory)");
}

// Must be called from within a catch block, because the bare throw passes on the exception being
// handled; without one the program terminates. The specific handlers stand before std::exception,
// which would otherwise take their cases and lose the detail.
void RethrowAsOpenError(const std::string& name) {
  try {
    throw;
  } catch (const TReaderError& error) {
    // The position goes back on at the end; the message says what was wrong where.
    std::string what = error.what();
    // Cuts the old position so that it is not given twice: \"bad tag (at byte 120)\" becomes \"bad
    // tag\" before the position is passed on.
    const size_t suffix = what.rfind(" (at byte ");
    if (suffix != std::string::npos) what.erase(suffix);
    throw TReaderError("Error opening document \"" + name + "\": " + what, error.Position());
  } catch (const std::bad_alloc&) {
    throw TReaderError("Error opening document \"" + name + "\": not enough memory", 0);
  } catch (const TAbort&) {
    throw;
  } catch (const TFileError&) {
    throw;
  } catch (const std::exception&) {
    // Whatever else damaged input leads the model into ends the load with the same box.
    throw TReaderError("Error opening document \"" + name + "\".", 0);
  }
}

// A format outside the table makes at() throw std::out_of_range. Setting an empty reader
// unregisters the format, and RunReader then refuses it.
void SetDocReader(TDocFormat format, TDocReader reader) { Readers().at(size_t(format)) = std::move(reader); }

bool HasDocReader(TDocFormat format) { return bool(Readers().at(size_t(format))); }

TDocLoadServices& DocLoadServices() {
  static TDocLoadServices services;
  return services;
}

// Returns true only for a complete document. On false the document may already hold part of the
// text, changed flags or a new format, so the caller should not go on using it as loaded.
bool LoadDocument(TDoc& doc, TDocOpeningOptions& options) {
  TPushedState loading(doc.State(), LoadState::Loading);
  IDocLoadHost* host = DocLoadServices().Host;
  // Declared before the context because the context's handlers refer to it: locals are destroyed
  // in reverse order, so the context goes first.
  TLoadProgress progress(host);
  TLoadContext context(doc, options);
  doc.SetState(LoadState::OpenedReadOnly, false);
  doc.SetState(LoadState::OpenedThroughWorkingCopy, false);
  const int32_t expected = options.Format;
  // Input and result share the field: the wanted format is kept in expected, and -1 stands until a
  // reader has succeeded.
  options.Format = -1;
  options.ParCount = 0;
  const bool fileSource = options.Source == DocSource::File;

  if (!fileSource) {
    // A memory block needs a stated format, as nothing is probed for it; a null pointer is
    // accepted only with size 0.
    if (expected < 0 || options.DataSize < 0 || (options.DataSize > 0 && !options.Data)) return false;
    context.Buffer.AttachMemory(options.Data, options.DataSize);
    context.Format = std::min(expected, 6);
  } else {
    if (!OpenSourceFile(context)) return false;
    const int64_t size = context.File->Size();
    if (size < 0) {
      Ask(Say("Error reading file \"%s\".", {context.OpenedName.string()}), MessageKind::Error, MessageButtons::Ok);
      return false;
    }
    context.Buffer.AttachFile(*context.File, context.OpenedName, size);
    progress.Begin(options.FileName, size);
    if (progress.Shown()) context.Buffer.OnProgress = [&progress](int64_t position) { progress.Step(position); };

    // This first fill only supplies bytes for recognising the format; the flag is cleared before
    // the buffer goes to a reader.
    context.Buffer.Probing = true;
    try {
      context.Buffer.Fill();
    } catch (const TAbort&) {
      return false;
    }
    context.Buffer.Probing = false;

    int32_t format = expected;
    {
      TFormatProbe probe(*context.File, context.Buffer.Data(), context.Buffer.FillLevel(), context.Buffer.FileSize());
      if (format < 0) {
        // For a file, a negative format is refused, one at or above DocFormatCount asks for
        // detection, and any other is checked against the content first.
        return false;
      } else if (format >= DocFormatCount) {
        format = probe.Detect();
      } else if (!probe.Fits(format)) {
        if (doc.HasState(LoadState::FailOnWrongFormat)) format = -1;
        else if (Ask(Say("File \"%s\" is not a valid file in format \"%s\". Attempt to detect real format of the file?",
                         {options.FileName.string(), DocFormatName(format)}),
                     MessageKind::Warning, MessageButtons::YesNo) == ModalResult::Yes)
          format = probe.Detect();
        else format = -1;
      }
      context.DocProbeState = probe.DocProbeState();
    }
    // Almost any bytes can pass as text, so the text formats get this extra look at the bytes
    // filled so far. A pasted fragment is refused without a question.
    if (format >= 6 && !doc.HasState(LoadState::NoPlausibilityCheck) &&
        HasBinaryBytes(context.Buffer.Data(), context.Buffer.FillLevel())) {
      if (host && host->PastingFragment()) {
        format = -1;
      } else if (AskOptional(Say("File \"%s\" does not seem to be a valid text document in any of the formats "
                                 "supported by Tessarin. Would you still like to open it in Tessarin as a plain "
                                 "text document?",
                                 {options.FileName.string()}),
                             OptionalMessage::OpenAsPlainText) != ModalResult::Yes) {
        format = -1;
      }
    }
    if (format < 0) return false;
    context.Format = format;
  }
  doc.SetFormat(TDocFormat(context.Format));

  // An encrypted document's reader sees only the deciphered body, after the password loop
  // proved the key and checked every chunk. Memory blocks are never encrypted.
  std::unique_ptr<IFile> deciphered;
  int64_t storedSize = -1;  // the encrypted file's own size, which the reader's file is not
  if (context.Format == 4) {
    if (!fileSource) {
      RefuseLoadFormat(context, 4);
      return false;
    }
    deciphered = OpenEncryptedBody(context, host);
    if (!deciphered) return false;
    // Read before the buffer is attached to the deciphered body, after which FileSize reports the
    // body's size instead.
    storedSize = context.Buffer.FileSize();
    context.Buffer.AttachFile(*deciphered, context.OpenedName, deciphered->Size());
    progress.Begin(options.FileName, context.Buffer.FileSize());
    try {
      context.Buffer.Fill();
    } catch (const TAbort&) {
      return false;
    } catch (const TReaderError& error) {
      Ask(Utf8ToWide(error.what()), MessageKind::Error, MessageButtons::Ok);
      return false;
    }
  }

  if (fileSource && (context.Format == 5 || context.Format == 6) && host &&
      !host->IsInTemplatesFolder(options.FileName)) {
    TakeTemplate(context, *host);
    progress.Begin(options.FileName, context.Buffer.FileSize());
  }

  if (progress.Shown()) {
    context.ShowProgress = true;
    context.ProgressMaximumHandler = [&context, &progress](int64_t maximum) {
      // From here on the reader's own positions measure the load, not the bytes it read.
      context.Buffer.OnProgress = nullptr;
      progress.Rescale(maximum);
    };
    context.ProgressPositionHandler = [&progress](int64_t position) { progress.Step(position); };
  }
  // Scratch styles for the reader, tied to this document. The temporary tabs, open fields and
  // template are dropped right after reading, whether it succeeded or not.
  context.TempStyles = std::make_unique<TStyleList>(&doc);
  const bool read = RunReader(context);
  context.TempTabs.Clear();
  context.OpenFields.clear();
  context.OwnedTemplate.reset();
  context.TemplateDoc = nullptr;
  if (!read) return false;
  options.Format = context.Format;

  if (fileSource) FinishFileSource(context, host, progress);
  // Replaces the body's size with that of the encrypted file. A size of 0 was set on purpose for a
  // working copy or a restored document and stays.
  if (storedSize >= 0 && doc.Props().FileSize != 0)
    doc.Props().FileSize = int32_t(std::min<int64_t>(storedSize, std::numeric_limits<int32_t>::max()));
  AlignSections(doc);
  DropEmptyLastPar(context);
  // Counted after the empty last paragraph is gone and before the two mark steps, which lower the
  // count themselves.
  options.ParCount = doc.StoryCount(Story::Main);
  RepairFinalMark(context);
  DropPastedFinalMark(context, host);
  if (context.Format != 1) {
    // The other stories were collected apart while the main text was read, each in slot story - 1.
    // They are appended only now, when the main text has its final paragraphs. Format 1 skips
    // this.
    for (int32_t story = Story::Footnotes; story <= Story::HeadersFooters; ++story) {
      for (TParPtr& par : context.StoryPars[size_t(story - 1)]) doc.AppendPar(story, std::move(par));
      context.StoryPars[size_t(story - 1)].clear();
    }
  }

  IPostLoadSteps* post = DocLoadServices().PostLoad;
  if (post) post->RunFixUps(context);
  // The limit is the last endnote paragraph, so the stories must already be in the document.
  const TDocPos caret = ClampedCaret(context);
  if (post && doc.HasState(LoadState::TablesRead)) post->RunTableFixUps(context);
  // The readers set field marks without keeping the index: the first query or pagination
  // brings it up to date. Refreshing it here would normalise the paragraphs before the caller
  // sees what the reader made of the file.
  doc.FieldIndex().MarkDirty();
  if (doc.IsHidden()) {
    doc.ResetPages();
    doc.SetState(ArrangementSuspended, true);
    doc.View().SetZoom(doc.ViewHost(), doc.View().Zoom());
    // The caret is written directly, without SetCaretAt, as a hidden document has no window to
    // follow it.
    doc.Caret().Par = caret.Par;
    doc.Caret().Offset = caret.Offset;
  } else {
    progress.Complete();
    PrepareShownDocument(doc, caret, doc.HasState(LoadState::KeepView));
  }
  return true;
}

}  // namespace tessarin
