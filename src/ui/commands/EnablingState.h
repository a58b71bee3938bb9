// EnablingState.h — what the enabling tests and the parameter commands need to know of the parts
// of the program that stand around the command layer and are not reached through the manager's
// ICommandWindows: the document dispatcher's list, the Vizari Veva, the spelling tools, the
// clipboard, the Control Board's panels, the Format Palette, the document map and the windows.
// The document's own state (selection, undo, tables, fields) is read from the model directly.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "document/model/TDocView.h"

namespace tessarin {

class TAutoList;
class TDoc;

// What one look at the clipboard found.
struct TClipboardProbe {
  bool Opened = false;      // the clipboard could be opened; when not, the test runs again later
  bool HasContent = false;  // it offers data in a format paste understands
  int32_t TableKind = 255;  // the first byte of the "Table Selection Type" data, 255 without it
};

// Arguments of the zoom-at-a-point command, as the document window fills them.
struct TZoomAtPoint {
  bool ZoomIn = true;
  TZoomAnchor Anchor;  // the place that must stay under the mouse
  int32_t Step = 10;   // percent
};

class IEnablingState {
public:
  virtual ~IEnablingState() = default;

  // Documents.
  virtual std::vector<TDoc*> OpenDocuments() = 0;
  // The Vizari Veva's document, nullptr while it is not loaded.
  virtual TDoc* VizariVevaDoc() = 0;
  // 0 normal, 1 minimized, 2 maximized.
  virtual int32_t WindowState(TDoc& doc) = 0;
  virtual bool HasWindowsMinimizedByMinimizeAll() = 0;
  // The writing time of a document in milliseconds, and whether any closed document left one.
  virtual int64_t WritingTime(TDoc& doc) = 0;
  // Adds the editing time since the last call to the document's writing time.
  virtual void AddEditingTime(TDoc& doc) = 0;
  virtual bool ClosedDocumentsWritingData() = 0;
  virtual bool ProjectOpen() = 0;
  // The two documents shown side by side; false when none are.
  virtual bool SideBySidePair(TDoc*& first, TDoc*& second) = 0;

  // The main window.
  virtual bool MainWindowAcceptsInput() = 0;
  virtual bool ToolbarsShown() = 0;
  virtual bool ToolBandStyle() = 0;
  virtual bool DocumentBarShown() = 0;
  virtual bool DocumentBarEmbedded() = 0;   // in the toolbars
  virtual bool DocumentBarDockedSide() = 0; // left or right
  virtual bool ControlBoardShown() = 0;
  // The width of the document window's text area in pixels.
  virtual int32_t TextAreaWidth(TDoc& doc) = 0;
  // A refresh of the main window's commands soon, from the idle loop.
  virtual void RequestRefresh() = 0;
  // The refresh at once, after a command changed what many controls show.
  virtual void RefreshNow() = 0;

  // Spelling and language tools.
  virtual bool MisspelledWordAtClick(TDoc& doc) = 0;
  virtual bool MisspelledWordAtCaret(TDoc& doc) = 0;
  virtual bool ThesaurusLoaded() = 0;
  virtual bool InternetLibraryLoaded() = 0;

  // The clipboard.
  virtual TClipboardProbe ProbeClipboard() = 0;
  virtual bool PastingDroppedData() = 0;
  virtual bool PastingHistoryItem() = 0;

  // Copied formats of the Copy/Paste format commands.
  virtual bool FontFormatCopied() = 0;
  virtual bool ParFormatCopied() = 0;

  // The Control Board's panels.
  virtual bool ClipLibraryPanelShown() = 0;
  virtual bool ClipFolderHasClips() = 0;
  virtual bool CurrentClip() = 0;
  virtual int32_t HighlightedBookmarks() = 0;
  virtual int32_t HighlightedIndexEntries() = 0;
  virtual bool LockedFragmentHighlighted() = 0;
  virtual bool ListsPanelExists() = 0;
  virtual TAutoList* HighlightedList() = 0;
  // Empty when no style is highlighted.
  virtual std::string HighlightedStyle() = 0;
  virtual int32_t HighlightedSection() = 0;  // -1 none

  // The Format Palette.
  virtual int32_t PaletteItemCount() = 0;
  virtual bool PaletteIsDefault() = 0;

  // The document map.
  virtual bool DocMapShown() = 0;
  virtual int32_t DocMapEntryCount() = 0;
  // Whether every selected heading can move one level up (promote) or down within the levels
  // shown; when not, the level that blocks it.
  virtual bool DocMapCanShift(bool promote, int32_t& blockingLevel) = 0;

  // The parameter commands' windows and dialogs.
  virtual void ShowInformation(const std::string& text) = 0;
  // A shortcut to the document in the favorites folder's subfolder (relative, checked by the
  // caller), named after the document's file.
  virtual void AddFavorite(const std::filesystem::path& document, const std::filesystem::path& subfolder) = 0;
  // Optional message `index` with Yes and No; true for Yes.
  virtual bool ConfirmOptional(int32_t index, const std::string& text) = 0;
  // The style box lists the document's styles again.
  virtual void StyleListChanged() = 0;
  // The main window's picture dialog, started in the folder (empty: where it was last, or the
  // user's pictures folder); the files chosen, none when cancelled.
  virtual std::vector<std::filesystem::path> ChoosePictures(const std::string& folder) = 0;
  // A chosen picture is in the document: it joins the history of inserted pictures.
  virtual void PictureInserted(const std::filesystem::path& file) { (void)file; }
  // The Tabs dialog on the document's tabs with the ruler position preselected; on OK the new
  // default tab distance and tab table index.
  virtual bool ExecuteTabsDialog(TDoc& doc, int32_t position, int32_t& defaultTab, int32_t& tabTable) = 0;
  virtual void FollowHyperlink(const std::string& target) = 0;
  virtual void ShowGoTo(uint8_t targetKind) = 0;
  // Whether the program has the Go To window that ShowGoTo opens.
  virtual bool HasGoTo() = 0;
  // Lays rulers and scroll bars out again and recomputes the text area after a fit-mode change.
  virtual void FitModeChanged(TDoc& doc) = 0;
};

}  // namespace tessarin
