/*
 * Builds the window titles from the project and document state and hands them to the windows
 * through ICaptionWindows.
 */
#include "ui/mainwindow/Captions.h"

#include "foundation/Paths.h"
#include "foundation/ProgramFlags.h"
#include "ui/commands/TCommandManager.h"
#include "ui/mainwindow/UiRefresh.h"

namespace tessarin {

// Only the last extension is dropped: a project file "Report.v2.prj" shows as "Report.v2".
std::u16string MainWindowCaption(const std::u16string& baseCaption, const std::filesystem::path& project) {
  if (project.empty()) return baseCaption;
  return baseCaption + u" - [Project \"" + project.stem().u16string() + u"\"]";
}

std::string DocumentWindowCaption(const std::filesystem::path& file, const TDocCaptionState& state, bool showFullPath) {
  // The measure answers 0 for any text, so no name is ever wider than the limit of 0.
  const std::string name = ShortenPathToWidth(file.string(), [](std::string_view) { return 0; }, 0, showFullPath);
  // One suffix at most, the first that holds: a read-only copy shows only "(copy)".
  if (state.OpenedAsCopy) return name + " (copy)";
  if (state.ReadOnly) return name + " (read-only)";
  if (state.Restored) return name + " (restored)";
  return name;
}

void UpdateCaption(ICaptionWindows& windows) {
  windows.SetMainCaption(MainWindowCaption(ProgramFlags().BaseMainCaption, windows.ProjectFile()));
}

void UpdateDocCaptions(ICaptionWindows& windows, TCommandManager* manager) {
  const bool fullPaths = windows.ShowFullPaths();
  const std::vector<TCaptionDocument> documents = windows.Documents();
  for (size_t i = 0; i < documents.size(); ++i) {
    // The position in Documents() also names the window, so both must use the same order.
    windows.SetDocumentCaption(i, DocumentWindowCaption(documents[i].File, documents[i].State, fullPaths));
  }
  // The manager may be null; the refresh is requested anyway.
  if (manager) {
    manager->SetFlag(CommandFlag::RecentStale, true);
    manager->SetFlag(CommandFlag::OpenDocumentsStale, true);
  }
  RequestUiRefresh();
}

}  // namespace tessarin
