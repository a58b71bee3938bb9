/*
 * Turns a project's text into document paths and back, and switches the program from one set of
 * open documents to another. Open reads and checks the text, asks the open documents, saves the
 * old project, removes the documents and then hands the paths from ProjectEntries to the
 * dispatcher. Save goes the other way: it collects the paths from the dispatcher and lets
 * ProjectText join them. A project object holds only its file name, so the list exists just in the
 * file and in the dispatcher's open documents.
 */
#include "ui/mainwindow/DocProject.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "document/io/IMessageBoxes.h"
#include "document/io/TDocLoader.h"
#include "document/model/TDoc.h"
#include "document/model/TDocState.h"
#include "foundation/Errors.h"
#include "foundation/Paths.h"
#include "foundation/StoredPath.h"
#include "ui/mainwindow/DocDispatcher.h"

namespace fs = std::filesystem;

namespace tessarin {

namespace {

// Splits at CR, LF or CR LF and keeps empty lines. "a\r\nb" gives "a" and "b"; text that ends in a
// line end gives a last empty line, and empty text gives one empty line.
std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(start, end - start));
    if (end == text.size()) break;
    // CR LF is one line end.
    start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  }
  return lines;
}

int32_t AskProject(const std::u16string& text, int32_t kind, int32_t buttons) {
  return RequireMessageBoxes().ShowMessageBox(text, kind, buttons);
}

bool ReadWhole(const fs::path& file, std::string& text, bool& opened) {
  std::ifstream in(file, std::ios::binary);
  opened = in.is_open();
  if (!opened) return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

bool IsProjectText(std::string_view text) {
  // The cast keeps bytes from 128 up, such as those of UTF-8 letters, from comparing as negative
  // numbers where char is signed. A tab is refused, and empty text passes.
  for (const char ch : text)
    if (uint8_t(ch) < 32 && ch != '\r' && ch != '\n') return false;
  return true;
}

// Counts path components with "/" as the first: "/media/user/STICK/a.rtf" has five, and the first
// four make the root "/media/user/STICK". "/media/user" has too few and gives an empty path.
fs::path VolumeRoot(const fs::path& path) {
  std::vector<fs::path> parts(path.begin(), path.end());
  // parts[0] is "/".
  const auto named = [&](size_t i, const char* name) { return parts.size() > i && parts[i] == name; };
  size_t depth = 0;
  if (named(1, "media") && parts.size() > 3) depth = 4;
  else if (named(1, "run") && named(2, "media") && parts.size() > 4) depth = 5;
  else if (named(1, "mnt") && parts.size() > 2) depth = 3;
  if (depth == 0 || parts.size() < depth) return {};
  fs::path root;
  for (size_t i = 0; i < depth; ++i) root /= parts[i];
  return root;
}

TProjectEntries ProjectEntries(std::string_view text, const fs::path& projectFile,
                               const std::function<bool(const fs::path&)>& exists) {
  struct TEntry {
    fs::path File;
    bool Marked = false;
  };
  std::vector<TEntry> entries;
  const fs::path folder = projectFile.parent_path();
  std::vector<std::string> lines = SplitLines(text);
  // The limit counts lines before empty ones are dropped, so blank lines use it up too.
  if (lines.size() > MaxProjectEntries) lines.resize(MaxProjectEntries);
  for (std::string& line : lines) {
    TEntry entry;
    if (!line.empty() && line.front() == '*') {
      entry.Marked = true;
      line.erase(0, 1);
    }
    // Tested after the star is taken off, so a line with only "*" is dropped as well.
    if (line.empty()) continue;
    entry.File = DecodeStoredPath(line);
    if (entry.File.empty()) continue;
    if (!entry.File.has_parent_path()) entry.File = folder / entry.File;
    entries.push_back(std::move(entry));
  }
  // A project carried to another volume together with its documents.
  const fs::path projectVolume = VolumeRoot(projectFile);
  // Swaps the volume root and keeps the rest: with the project on /media/ann/NEW, the entry
  // /media/ann/OLD/docs/a.rtf becomes /media/ann/NEW/docs/a.rtf. A file outside a removable
  // volume, or on the project's own, comes back unchanged.
  const auto relocated = [&](const fs::path& file) -> fs::path {
    const fs::path volume = VolumeRoot(file);
    if (projectVolume.empty() || volume.empty() || volume == projectVolume) return file;
    return projectVolume / file.lexically_relative(volume);
  };
  size_t missing = 0, movedFound = 0;
  for (const TEntry& entry : entries) {
    if (!exists(entry.File)) ++missing;
    const fs::path moved = relocated(entry.File);
    if (moved != entry.File && exists(moved)) ++movedFound;
  }
  // Moving is all or nothing: one file that is not found at its new place leaves the whole list as
  // written.
  const bool relocate = missing > 0 && movedFound == entries.size();
  TProjectEntries result;
  for (const TEntry& entry : entries) {
    fs::path file = relocate ? relocated(entry.File) : entry.File;
    // Takes the path after any move, so that it equals the one in Files. When several lines carry
    // a star, the last one wins.
    if (entry.Marked) result.Marked = file;
    result.Files.push_back(std::move(file));
  }
  return result;
}

std::string ProjectText(const std::vector<fs::path>& files, const fs::path& active) {
  std::string text;
  for (const fs::path& file : files) {
    // The separator goes before each line but the first, so the text has no line end at its end.
    if (!text.empty()) text += "\r\n";
    if (file == active) text += '*';
    text += EncodeStoredPath(file);
  }
  return text;
}

bool TDocProject::Read(const fs::path& file, std::string& text) {
  for (;;) {
    bool opened = false;
    if (ReadWhole(file, text, opened)) return true;
    const std::u16string message =
        opened ? Say("Error reading file \"%s\".", {file.string()}) : Say("Cannot open file \"%s\".", {file.string()});
    if (AskProject(message, MessageKind::Error, MessageButtons::RetryCancel) != ModalResult::Retry) return false;
  }
}

bool TDocProject::Save() {
  std::vector<fs::path> files;
  std::error_code ec;
  for (int32_t n = 0; n < FDispatcher.DocCount(); ++n) {
    TDoc& doc = FDispatcher.Doc(n);
    // A document without a file of its own has no path to list.
    if (doc.HasState(DocState::NewDocument) || doc.FileName().empty()) continue;
    // A document restored from its safe copy may name a file that is not on disk; listing it would
    // make the project point to nothing.
    if (doc.HasState(LoadState::RestoredFromSafeCopy) && !fs::exists(doc.FileName(), ec)) continue;
    files.push_back(doc.FileName());
  }
  TDoc* active = FDispatcher.ActiveDoc();
  // With no active document, or one without a file name, the path is empty and no line gets the
  // star.
  const std::string text = ProjectText(files, active ? active->FileName() : fs::path());
  std::string old;
  bool opened = false;
  // A file that cannot be read back counts as changed and is written again.
  if (fs::exists(FFileName, ec) && ReadWhole(FFileName, old, opened) && old == text) return true;
  const std::u16string error = Say("Error writing file \"%s\".", {FFileName.string()});
  for (;;) {
    // The new list is written beside the old one and takes its place only when complete: a
    // failed or cancelled save leaves the project as it was.
    try {
      WriteFileAtomically(FFileName, text);
      return true;
    } catch (const TFileError& failure) {
      // Ignore lets the program go on (leaving it, say) when the project's drive has gone.
      const bool created = failure.ErrorKind() != TFileError::Kind::Create;
      const int32_t answer =
          AskProject(error, MessageKind::Error, created ? MessageButtons::RetryCancel : MessageButtons::RetryCancelIgnore);
      // Ignore counts as success, so that a caller such as Open carries on as if the project had
      // been written.
      if (answer == ModalResult::Ignore) return true;
      if (answer != ModalResult::Retry) return false;
    }
  }
}

void TDocProjects::CloseActiveProject() {
  FProject.reset();
  FDispatcher.ProjectChanged();
}

void TDocProjects::StartProject(const fs::path& file) {
  FProject = std::make_unique<TDocProject>(FDispatcher, file);
  FDispatcher.ProjectChanged();
}

void TDocProjects::RenameProject(const fs::path& file) {
  if (!FProject) return;
  FProject->SetFileName(file);
  FDispatcher.ProjectChanged();
}

bool TDocProjects::OpenProject(const fs::path& file) { return FDispatcher.OpenFile(file); }

bool TDocProjects::Open(const fs::path& file) {
  const bool startup = FDispatcher.StartupOpening();
  // FOpening is set while the listed files are opened, so a project met among them cannot start
  // replacing the documents halfway through.
  if (FOpening) return false;
  if (startup && (FProject || FDispatcher.DocCount() > 0)) return false;
  if (FProject) {
    std::error_code ec;
    // The comparison by name still catches the same project when its file is gone and equivalent
    // can only report an error.
    if (fs::equivalent(FProject->FileName(), file, ec) || FProject->FileName() == file) return false;
  }
  std::string text;
  // Comes before anything is closed, so an unreadable or unsuitable file leaves the open documents
  // and project as they were.
  if (!TDocProject::Read(file, text) || !IsProjectText(text)) return false;
  // All documents are asked before the first is removed, so one refusal keeps the whole set open.
  for (int32_t n = 0; n < FDispatcher.DocCount(); ++n)
    if (!FDispatcher.DocCloseQuery(FDispatcher.Doc(n))) return false;
  if (FProject) {
    // Must run before the documents are removed: Save lists those open at that moment and would
    // otherwise write an empty project.
    if (!FProject->Save()) return false;
    FProject.reset();
    FDispatcher.ProjectChanged();
  }
  while (FDispatcher.DocCount() > 0) FDispatcher.RemoveDocument(FDispatcher.Doc(FDispatcher.DocCount() - 1), true);
  FProject = std::make_unique<TDocProject>(FDispatcher, file);
  const TProjectEntries entries = ProjectEntries(text, file, [](const fs::path& f) {
    std::error_code ec;
    return fs::exists(f, ec);
  });
  FOpening = true;
  try {
    for (const fs::path& entry : entries.Files) FDispatcher.OpenFile(entry);
  } catch (...) {
    // Without this reset each later Open would be refused.
    FOpening = false;
    throw;
  }
  FOpening = false;
  bool opened = true;
  if (!startup) {
    if (TDoc* marked = entries.Marked.empty() ? nullptr : FDispatcher.FindDoc(entries.Marked, true))
      FDispatcher.ActivateDoc(*marked);
  } else if (FDispatcher.DocCount() > 0) {
    // During startup the marked path is handed over for later instead of being activated here.
    FDispatcher.SetDocToActivate(entries.Marked);
  } else {
    // A startup project from which no document opened is dropped again, and the caller gets false.
    FProject.reset();
    opened = false;
  }
  FDispatcher.ProjectChanged();
  return opened;
}

}  // namespace tessarin
