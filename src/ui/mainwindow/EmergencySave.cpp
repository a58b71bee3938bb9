/*
 * Handles an exception that reaches the main window, and rescues the document when one was in a
 * sensitive operation. HandleApplicationException drops the layout, tells the user, offers a copy
 * of a modified document and then has the document removed. WriteEmergencyCopy makes the RTF in
 * memory and tries numbered names until WriteNewFile can create one. The flag EmergencySaveActive
 * is up meanwhile, so a further exception is only shown, and a local guard takes it down on every
 * way out.
 */
#include "ui/mainwindow/EmergencySave.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "document/io/DocWriters.h"
#include "document/io/IMessageBoxes.h"
#include "document/io/TDocLoader.h"
#include "document/layout/Pagination.h"
#include "document/model/TDoc.h"
#include "foundation/ProgramFlags.h"
#include "foundation/Utf8.h"

namespace tessarin {

namespace fs = std::filesystem;

namespace {

constexpr int32_t MaxEmergencyNames = 1000;

// Creates the file only when no file of that name exists; false with EEXIST set when one does.
bool WriteNewFile(const fs::path& file, const TMemory& bytes) {
  // O_EXCL makes the test for an existing file and its creation one step, so no other program can
  // slip a file in between.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  const uint8_t* data = bytes.Data();
  int64_t left = bytes.Count();
  bool ok = true;
  // write may take fewer bytes than asked, so the loop goes on from where it stopped; a call
  // interrupted by a signal is repeated.
  while (left > 0) {
    const ssize_t written = ::write(fd, data, size_t(left));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      ok = false;
      break;
    }
    data += written;
    left -= written;
  }
  // Success is answered only once the system has flushed the data, since the caller may close the
  // document on the strength of it.
  if (ok && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  if (!ok) {
    // A part-written copy would pass for a good one.
    std::error_code ec;
    fs::remove(file, ec);
    // Set last, because closing and removing can change errno. It also keeps the caller from
    // reading a stale EEXIST and trying the next name.
    errno = EIO;
  }
  return ok;
}

std::string NameText(const TDoc& doc) { return doc.FileName().string(); }

void ShowBox(const std::u16string& text, int32_t kind) {
  RequireMessageBoxes().ShowMessageBox(text, kind, MessageButtons::Ok);
}

}  // namespace

// "/home/ann/report.doc" gives "/home/ann/report_Emergency saving.rtf" on attempt 1 and
// "report_Emergency saving (2).rtf" on attempt 2. A document without a name becomes
// "Document_Emergency saving.rtf" in the fallback folder.
fs::path EmergencyCopyName(const fs::path& docFile, const fs::path& fallbackFolder, int32_t attempt) {
  fs::path folder = docFile.parent_path();
  if (folder.empty()) folder = fallbackFolder;
  std::string stem = docFile.stem().string();
  if (stem.empty()) stem = "Document";
  std::string name = stem + "_Emergency saving";
  if (attempt > 1) name += " (" + std::to_string(attempt) + ")";
  return folder / (name + ".rtf");
}

fs::path WriteEmergencyCopy(TDoc& doc, const fs::path& fallbackFolder) {
  TMemory bytes;
  try {
    TDocSavingOptions options;
    // The output goes to memory first, so a writer that fails or throws leaves no file behind.
    options.ToMemory = 1;
    options.Format = int32_t(TDocFormat::Rtf);
    options.Flags = SaveFlag::Copy;
    options.DisplayName = doc.FileName();
    const int32_t last = doc.StoryLastPar(Story::Main);
    // Covers the main story from its start to the end of its last paragraph.
    MakeDocRange(0, 0, last, doc.Par(last).Length(), options.Range);
    if (doc.Write(options) != 0) return {};
    bytes = std::move(options.Output);
  } catch (...) {
    return {};
  }
  for (int32_t attempt = 1; attempt <= MaxEmergencyNames; ++attempt) {
    const fs::path file = EmergencyCopyName(doc.FileName(), fallbackFolder, attempt);
    if (WriteNewFile(file, bytes)) return file;
    // Only a taken name is worth another attempt; a full disk or a read-only folder would fail for
    // the next name too.
    if (errno != EEXIST) return {};
  }
  return {};
}

void HandleApplicationException(const std::u16string& message, const TEmergencyHooks& hooks) {
  TProgramFlags& flags = ProgramFlags();
  TDoc* doc = DocInSensitiveOperation();
  if (flags.EmergencySaveActive || !doc) {
    ShowBox(u"Exception:\r" + message, MessageKind::Error);
    return;
  }
  flags.EmergencySaveActive = true;
  // Still empty when the guard below takes its reference; it is filled once the window has been
  // minimised, and the guard skips it if that never happens.
  std::function<void()> restoreWindow;
  // Whatever happens below, the program leaves the emergency state with its window back.
  struct TLeave {
    TProgramFlags& Flags;
    std::function<void()>& Restore;
    const TEmergencyHooks& Hooks;
    ~TLeave() {
      ResetSensitiveOperation();
      Flags.EmergencySaveActive = false;
      // An exception leaving a destructor would end the program, so it is swallowed here.
      try {
        if (Hooks.ResetStatusMessages) Hooks.ResetStatusMessages();
        if (Restore) Restore();
      } catch (...) {
      }
    }
  } leave{flags, restoreWindow, hooks};

  DropLayoutSafely(*doc);
  if (hooks.MinimiseMainWindow) restoreWindow = hooks.MinimiseMainWindow();
  const std::string name = NameText(*doc);
  const std::string text = WideToUtf8(message);
  ShowBox(Say("Exception with message\r\"%s\"\rraised while executing sensitive operation. Document \"%s\" will be closed.",
              {text, name}),
          MessageKind::Error);

  bool keep = false;
  // An unmodified document is closed without a question, and so is a modified one when the user
  // answers No.
  if (doc->Modified() && !doc->HasState(LoadState::VizariVeva)) {
    const int32_t answer = RequireMessageBoxes().ShowMessageBox(
        Say("Document \"%s\" was modified. Tessarin could try to save it under a different name. Would you like to save "
            "this document under a different name?",
            {name}),
        MessageKind::Error, MessageButtons::YesNo);
    if (answer == ModalResult::Yes) {
      fs::path folder = hooks.FallbackFolder;
      if (folder.empty()) {
        const char* home = std::getenv("HOME");
        // Without HOME the current folder has to serve.
        folder = home ? fs::path(home) : fs::current_path();
      }
      const fs::path saved = WriteEmergencyCopy(*doc, folder);
      if (saved.empty()) {
        // The document in memory is now the only holder of the changes, so it must not be removed
        // below.
        keep = true;
        ShowBox(Say("Document \"%s\" could not be saved under a different name. It stays open: save it yourself "
                    "before you go on working.",
                    {name}),
                MessageKind::Error);
      } else {
        ShowBox(Say("Document \"%s\" was saved as \"%s\".", {name, saved.string()}), MessageKind::Information);
      }
    }
  }
  // Still inside the emergency state, so a fault reported while the document closes does not start
  // a second rescue.
  if (!keep && hooks.RemoveDocument) {
    try {
      hooks.RemoveDocument(*doc);
    } catch (...) {
    }
  }
}

}  // namespace tessarin
