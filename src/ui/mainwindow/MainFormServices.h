// MainFormServices.h — what the command layer and the menus read of the main window and the
// document management. Parts of the program that are not built yet answer as a program without
// them would: no clipboard history, no Control Board panels.
#pragma once
#include <functional>

#include "platform/qt/QtClipboard.h"
#include "tools/clipboard/ClipHistory.h"
#include "ui/commands/CommandServices.h"
#include "ui/commands/EnablingState.h"
#include "ui/commands/HotKeyManager.h"
#include "ui/commands/MenuRefresh.h"
#include "ui/docwindow/DocSpellMenu.h"
#include "ui/filecommands/FileCommands.h"
#include "ui/controlboard/BoardPageClasses.h"
#include "ui/toolbars/ToolbarCustomizing.h"

namespace tessarin {

class TMainForm;

class TMainFormServices final : public IEnablingState, public ICommandWindows {
public:
  explicit TMainFormServices(TMainForm& form) : FForm(form) {}

  // IEnablingState
  std::vector<TDoc*> OpenDocuments() override;
  TDoc* VizariVevaDoc() override;
  int32_t WindowState(TDoc& doc) override;
  bool HasWindowsMinimizedByMinimizeAll() override;
  int64_t WritingTime(TDoc& doc) override;
  void AddEditingTime(TDoc& doc) override;
  bool ClosedDocumentsWritingData() override;
  bool ProjectOpen() override;
  bool SideBySidePair(TDoc*& first, TDoc*& second) override;
  bool MainWindowAcceptsInput() override;
  bool ToolbarsShown() override;
  bool ToolBandStyle() override { return true; }
  bool DocumentBarShown() override;
  bool DocumentBarEmbedded() override;
  bool DocumentBarDockedSide() override;
  bool ControlBoardShown() override;
  int32_t TextAreaWidth(TDoc& doc) override;
  void RequestRefresh() override;
  void RefreshNow() override;
  bool MisspelledWordAtClick(TDoc& doc) override { return MisspelledSelection(doc); }
  bool MisspelledWordAtCaret(TDoc& doc) override { return tessarin::MisspelledWordAtCaret(doc); }
  bool ThesaurusLoaded() override;
  bool InternetLibraryLoaded() override { return true; }
  TClipboardProbe ProbeClipboard() override;
  bool PastingDroppedData() override;
  bool PastingHistoryItem() override { return PastingClipHistoryItem(); }
  bool FontFormatCopied() override { return FFontFormatCopied; }
  bool ParFormatCopied() override { return FParFormatCopied; }
  bool ClipLibraryPanelShown() override;
  bool ClipFolderHasClips() override;
  bool CurrentClip() override;
  int32_t HighlightedBookmarks() override;
  int32_t HighlightedIndexEntries() override { return BoardSelectedIndexEntries(); }
  bool LockedFragmentHighlighted() override { return BoardHighlightsLockedFragment(); }
  bool ListsPanelExists() override;
  TAutoList* HighlightedList() override;
  std::string HighlightedStyle() override;
  int32_t HighlightedSection() override { return BoardHighlightedSection(); }
  int32_t PaletteItemCount() override;
  bool PaletteIsDefault() override;
  bool DocMapShown() override;
  int32_t DocMapEntryCount() override;
  bool DocMapCanShift(bool, int32_t& blockingLevel) override;
  void ShowInformation(const std::string& text) override;
  void AddFavorite(const std::filesystem::path& document, const std::filesystem::path& subfolder) override;
  bool ConfirmOptional(int32_t index, const std::string& text) override;
  void StyleListChanged() override;
  std::vector<std::filesystem::path> ChoosePictures(const std::string& folder) override;
  void PictureInserted(const std::filesystem::path& file) override;
  bool ExecuteTabsDialog(TDoc& doc, int32_t position, int32_t& defaultTab, int32_t& tabTable) override;
  void FollowHyperlink(const std::string& target) override;
  void ShowGoTo(uint8_t targetKind) override;
  bool HasGoTo() override { return static_cast<bool>(FShowGoTo); }
  void FitModeChanged(TDoc& doc) override;

  // ICommandWindows
  TDoc* ActiveDoc() override;
  void HideTypingPopups() override;
  int32_t MouseTool() override;
  TBrushFormat& BrushFormat() override { return FBrushFormat; }
  bool IsVizariVeva(const TDoc& doc) override;
  bool VizariVevaVisible() override;
  bool VizariVevaCollects() override;
  bool FullScreen() override;
  bool SideBySide() override;
  bool PortableInstallation() override;
  bool ToolbarCustomizationOpen() override { return ToolbarCustomizing().Customizing; }
  void SelectCustomizedToolbar(int32_t bar) override { ToolbarCustomizing().ClickedToolbar = bar; }
  void RepaintToolbars() override;
  bool MainTextHidden(TDoc& doc) override;
  bool EditedHeaderFooterInherited(TDoc& doc) override;
  int32_t HeaderRowState(TDoc& doc) override;

  // The palette item's formats become the Format Brush's, and the brush is turned on.
  void PickUpPaletteFormat(int32_t item);
  // A document's style list changed; the band's next update of the bars clears it.
  bool StyleListChangedSinceUpdate() const { return FStyleListChanged; }
  void ClearStyleListChanged() { FStyleListChanged = false; }
  // The Go To window, opened at a target kind; an empty function when the program has none.
  void SetGoTo(std::function<void(uint8_t targetKind)> show) { FShowGoTo = std::move(show); }
  void SetFormatCopied(bool font, bool paragraph) {
    FFontFormatCopied = font;
    FParFormatCopied = paragraph;
  }

private:
  TMainForm& FForm;
  TQtClipboard FClipboard;
  TBrushFormat FBrushFormat;
  std::function<void(uint8_t)> FShowGoTo;
  bool FFontFormatCopied = false;
  bool FParFormatCopied = false;
  bool FStyleListChanged = false;
};

// The file commands' dialogs: the main window's own (with previews and folder histories) where
// it has them, the desktop's plain ones where not.
class TMainFileDialogs final : public IFileDialogs {
public:
  explicit TMainFileDialogs(TMainForm& form) : FForm(form) {}
  bool RunOpenDialog(const std::u16string& title, bool offerReadOnly, TOpenDialogChoice& choice) override;
  bool RunSaveDialog(ISaveCommandHost::TSaveDialog& dialog) override;
  bool RunTemplateDialog(const std::u16string& title, std::filesystem::path& file,
                         const std::filesystem::path& startFolder) override;
  bool RunProjectDialog(bool save, std::filesystem::path& file) override;

private:
  TMainForm& FForm;
};

// What the hot-key manager asks of the windows: the active document window's typing by code and
// its styles; the Format Palette and the fast-navigation window are not there yet.
class TMainHotKeyHost final : public IHotKeyHost {
public:
  bool GoToNavMark(int32_t digit) override;
  bool DocWindowReady(TDoc& doc) override;
  void ApplyStyle(TDoc& doc, int32_t styleIndex) override;
  void InsertSymbol(TDoc& doc, int32_t code, const std::string& fontName) override;
  void InsertCharByCode(const std::string& code) override;
  int32_t PaletteItemOfHotKey(THotKeyChord) override { return -1; }
  void ApplyPaletteItem(int32_t) override {}
  void PickUpPaletteFormat(int32_t) override {}
  void CancelAllBarHover() override {}
  void NoteUserActivity() override {}
};

// The lists of the menus (recent documents, open windows, favorites) from the dispatcher.
class TMainMenuServices final : public IMenuServices {
public:
  explicit TMainMenuServices(TMainForm& form) : FForm(form) {}
  TMenuState MenuState() override;
  bool DispatcherExists() override;
  std::vector<std::filesystem::path> RecentFiles() override;
  std::vector<TOpenDocumentItem> OpenDocuments() override;
  bool OpenFavorite(const std::filesystem::path& shortcut) override;
  bool OpenRecentDocument(const std::filesystem::path& file) override;
  void PlaySoundEvent(int32_t event) override;

private:
  TMainForm& FForm;
  TQtClipboard FClipboard;
};

}  // namespace tessarin
