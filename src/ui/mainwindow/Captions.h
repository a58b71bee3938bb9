// Captions.h — the captions of the main window and of the document windows.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace tessarin {

class TCommandManager;

// The main window's caption: the base caption, with an open document project's name (without
// folder and extension) after it.
std::u16string MainWindowCaption(const std::u16string& baseCaption, const std::filesystem::path& project);

// How a document came to be open, as its window caption tells.
struct TDocCaptionState {
  bool OpenedAsCopy = false;  // another program used its file
  bool ReadOnly = false;
  bool Restored = false;      // from a safe copy
};
// The file name alone, or the full path when showFullPath, with the first state that applies.
std::string DocumentWindowCaption(const std::filesystem::path& file, const TDocCaptionState& state, bool showFullPath);

// The main window and the open documents, as far as captions need them; implemented by the main
// window and the document dispatcher when they are built.
struct TCaptionDocument {
  std::filesystem::path File;
  TDocCaptionState State;
};
class ICaptionWindows {
public:
  virtual ~ICaptionWindows() = default;
  virtual std::filesystem::path ProjectFile() = 0;  // empty without an open project
  virtual void SetMainCaption(const std::u16string& caption) = 0;  // also repaints the frame
  virtual bool ShowFullPaths() = 0;
  virtual std::vector<TCaptionDocument> Documents() = 0;
  virtual void SetDocumentCaption(size_t index, const std::string& caption) = 0;
};

void UpdateCaption(ICaptionWindows& windows);
// New document captions also change the recent-documents and window-list menus.
void UpdateDocCaptions(ICaptionWindows& windows, TCommandManager* manager);

}  // namespace tessarin
