// EmergencySave.h — what the program does when an exception escapes a sensitive document
// operation: the document's layout cannot be trusted any more, so it is offered a copy under a
// name of its own and then closed. A copy that cannot be written never costs the document: it
// stays open (with its safe copy) and the user is told.
#pragma once
#include <filesystem>
#include <functional>
#include <string>

namespace tessarin {

class TDoc;

// The first name of the form "<name>_Emergency saving.rtf", "<name>_Emergency saving (2).rtf", ...
// beside the document's file (in fallbackFolder when the document has no folder) for which
// taken answers false. Always RTF: every document can be written so, whatever its own format.
std::filesystem::path EmergencyCopyName(const std::filesystem::path& docFile, const std::filesystem::path& fallbackFolder,
                                        int32_t attempt);

// Writes the document as RTF under the first free emergency name, created exclusively so that an
// existing file is never replaced. The name written, or empty when no copy could be made.
std::filesystem::path WriteEmergencyCopy(TDoc& doc, const std::filesystem::path& fallbackFolder);

// What the emergency save needs of the main window.
struct TEmergencyHooks {
  // Minimises the main window and answers a function that brings its state back.
  std::function<std::function<void()>()> MinimiseMainWindow;
  // Takes the document out of the dispatcher (and frees the Vizari Veva's bank).
  std::function<void(TDoc&)> RemoveDocument;
  // The main window's status-message nesting goes back to 0.
  std::function<void()> ResetStatusMessages;
  // Where a document without a folder is saved; the home folder when empty.
  std::filesystem::path FallbackFolder;
};

// The exception handler of the main window. message is the exception's text. Outside a sensitive
// operation, or while an emergency save runs already, the message is only shown.
void HandleApplicationException(const std::u16string& message, const TEmergencyHooks& hooks);

}  // namespace tessarin
