/*
 * Keeps one document's safe copy on disk: Save picks a temporary name the first time, writes the
 * main story while the document bears that name, and then takes a lock on the file. The undo
 * position noted at each success tells the next call whether there is anything new to write.
 * FExists turns true only after a successful write or a takeover, and Discard ends the copy's
 * life, after which Save starts again with a new name.
 */
#include "document/io/SafeCopies.h"

#include "document/io/DocWriters.h"
#include "document/io/IMessageBoxes.h"
#include "document/io/TDocLoader.h"
#include "document/io/TDocSaver.h"
#include "document/model/TDoc.h"
#include "foundation/Errors.h"
#include "foundation/TempFiles.h"
#include "platform/IFileAccess.h"
#include "platform/ISoundEvents.h"

namespace tessarin {

namespace {

constexpr int32_t SafeguardSound = 2065;  // "Safeguard of a document"

IFileAccess& Files() { return DocSaveServices().Files ? *DocSaveServices().Files : SystemFileAccess(); }

// The document writes under the safe copy's name for the time of the write, also when the
// writer throws.
class TWritingUnder {
public:
  TWritingUnder(TDoc& doc, const std::filesystem::path& name) : FDoc(doc), FName(doc.FileName()) {
    doc.SetFileName(name);
  }
  TWritingUnder(const TWritingUnder&) = delete;
  TWritingUnder& operator=(const TWritingUnder&) = delete;
  ~TWritingUnder() { FDoc.SetFileName(FName); }
  const std::filesystem::path& OwnName() const { return FName; }

private:
  TDoc& FDoc;
  std::filesystem::path FName;
};

// A new file of the engine's own temporary kind; empty when the user cancelled.
std::filesystem::path NewSafeCopyName() {
  for (;;) {
    try {
      return MakeTempFileNameOfKind(1);
    } catch (const TFileError& error) {
      if (RequireMessageBoxes().ShowMessageBox(Say("Cannot create file \"%s\".", {error.File().string()}),
                                               MessageKind::Error, MessageButtons::RetryCancel) != ModalResult::Retry)
        return {};
    }
  }
}

}  // namespace

// Defined here, where IFile is complete, because the unique_ptr needs the full type to delete it.
// The copy's file stays on disk; only Discard removes a finished one.
TSafeCopy::~TSafeCopy() = default;

void TSafeCopy::Lock() {
  FLock.reset();
  TFileOpenResult result = TFileOpenResult::Failed;
  FLock = Files().Open(FFileName, TFileAccessMode::ReadWrite, result);
}

bool TSafeCopy::Save(TDoc& doc) {
  if (FInProgress || doc.HasState(LoadState::VizariVeva)) return false;
  // With the last copy written at undo position 12, a call at 12 returns at once and a call at 13
  // writes.
  if (FExists && doc.SavePoints().SafeCopy == doc.UndoIndex()) return false;
  if (!doc.Modified() && !FExists) return false;
  const bool fresh = !FExists;
  if (fresh) {
    FFileName = NewSafeCopyName();
    if (FFileName.empty()) return false;
  }
  uint8_t result = 2;
  {
    // The flag turns away a second Save that arrives while Write is still running. The block ends
    // before the result is looked at, so the document has its own name and states back by then.
    FInProgress = true;
    TPushedState writing(doc.State(), SaveState::WritingSafeCopy);
    TPushedState inProgress(doc.State(), SaveState::SafeCopyInProgress);
    TWritingUnder under(doc, FFileName);
    TDocSavingOptions options;
    const int32_t last = doc.StoryLastPar(Story::Main);
    MakeDocRange(0, 0, last, doc.Par(last).Length(), options.Range);
    options.Format = doc.Format() == TDocFormat::Encrypted && doc.Password() ? int32_t(TDocFormat::Encrypted)
                                                                              : int32_t(TDocFormat::Rtf);
    options.DisplayName = under.OwnName();
    options.Flags = SaveFlag::Copy;
    try {
      result = doc.Write(options);
    } catch (...) {
      FInProgress = false;
      throw;
    }
    FInProgress = false;
  }
  if (result == 0) {
    FExists = true;
    doc.SavePoints().SafeCopy = doc.UndoIndex();
    SoundEvents().PlayEvent(SafeguardSound);
    // The lock held the old copy, which the replacement moved aside: it is taken on the new one.
    Lock();
    return true;
  }
  if (fresh) {
    Files().Delete(FFileName);
    FFileName.clear();
  }
  return false;
}

void TSafeCopy::Discard(TDoc& doc) {
  // The lock goes first, since an open handle can keep the system from deleting the file.
  FLock.reset();
  if (!FFileName.empty()) Files().Delete(FFileName);
  FFileName.clear();
  FExists = false;
  doc.SavePoints().SafeCopy = UndefValue;
}

void TSafeCopy::TakeOver(TDoc& doc, const std::filesystem::path& file) {
  FFileName = file;
  FExists = true;
  // The taken-over file counts as current, so the next Save writes only after the undo position
  // has moved.
  doc.SavePoints().SafeCopy = doc.UndoIndex();
  Lock();
}

}  // namespace tessarin
