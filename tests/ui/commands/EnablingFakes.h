// EnablingFakes.h — a stand-in for the state the enabling tests and parameter commands read from
// the parts around the command layer.
#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ui/commands/EnablingState.h"

namespace tessarin::test {

// Answers come from public fields that a test sets beforehand, while requests are counted or
// logged for checking afterwards. Queries that return a constant have no field behind them, so a
// test cannot vary those answers. Answers about a document are the same whichever document is
// passed.
class TFakeEnablingState final : public IEnablingState {
public:
  // The list holds plain pointers that the fake does not own; the test must keep the documents
  // alive while commands use them.
  std::vector<TDoc*> OpenDocuments() override { return Documents; }
  TDoc* VizariVevaDoc() override { return VizariVeva; }
  int32_t WindowState(TDoc&) override { return State; }
  bool HasWindowsMinimizedByMinimizeAll() override { return MinimizedByAll; }
  int64_t WritingTime(TDoc&) override { return Writing; }
  void AddEditingTime(TDoc&) override { ++EditingTimeAdded; }
  bool ClosedDocumentsWritingData() override { return ClosedWriting; }
  bool ProjectOpen() override { return Project; }
  // Both outputs are written even when the answer is false: with only Pair[0] set, first receives
  // that document, second becomes null and the result is false.
  bool SideBySidePair(TDoc*& first, TDoc*& second) override {
    first = Pair[0];
    second = Pair[1];
    return first && second;
  }
  bool MainWindowAcceptsInput() override { return AcceptsInput; }
  bool ToolbarsShown() override { return Toolbars; }
  bool ToolBandStyle() override { return ToolBands; }
  bool DocumentBarShown() override { return DocBar; }
  bool DocumentBarEmbedded() override { return false; }
  bool DocumentBarDockedSide() override { return false; }
  bool ControlBoardShown() override { return ControlBoard; }
  int32_t TextAreaWidth(TDoc&) override { return 800; }
  void RequestRefresh() override { ++RefreshRequests; }
  // Counted apart from RequestRefresh, so a test can tell which of the two the code called.
  void RefreshNow() override { ++Refreshes; }
  bool MisspelledWordAtClick(TDoc&) override { return Misspelled; }
  bool MisspelledWordAtCaret(TDoc& doc) override {
    // The hook runs before Misspelled is read, so it can change the answer or other state in the
    // middle of the query. The check is needed because calling an empty std::function throws.
    if (OnSpellingQuery) OnSpellingQuery(doc);
    return Misspelled;
  }
  bool ThesaurusLoaded() override { return Thesaurus; }
  bool InternetLibraryLoaded() override { return true; }
  TClipboardProbe ProbeClipboard() override {
    // Counting the probes lets a test see how often the clipboard was examined.
    ++Probes;
    return Clipboard;
  }
  bool PastingDroppedData() override { return false; }
  bool PastingHistoryItem() override { return false; }
  bool FontFormatCopied() override { return FontCopied; }
  bool ParFormatCopied() override { return ParCopied; }
  bool ClipLibraryPanelShown() override { return false; }
  bool ClipFolderHasClips() override { return false; }
  bool CurrentClip() override { return false; }
  int32_t HighlightedBookmarks() override { return Bookmarks; }
  int32_t HighlightedIndexEntries() override { return 0; }
  bool LockedFragmentHighlighted() override { return false; }
  bool ListsPanelExists() override { return false; }
  TAutoList* HighlightedList() override { return nullptr; }
  std::string HighlightedStyle() override { return Style; }
  int32_t HighlightedSection() override { return -1; }
  int32_t PaletteItemCount() override { return PaletteItems; }
  bool PaletteIsDefault() override { return true; }
  bool DocMapShown() override { return DocMap; }
  int32_t DocMapEntryCount() override { return DocMapEntries; }
  // The unnamed flag is ignored, and level is overwritten with 1 whatever it held before.
  bool DocMapCanShift(bool, int32_t& level) override {
    level = 1;
    return true;
  }
  void ShowInformation(const std::string& text) override { Messages.push_back(text); }
  void AddFavorite(const std::filesystem::path& document, const std::filesystem::path& subfolder) override {
    // Only the file name of the document is kept, joined to the subfolder with forward slashes on
    // every platform: subfolder "Work" and document "/a/b.txt" are logged as "Work/b.txt". An
    // empty subfolder leaves just "b.txt".
    Favorites.push_back((subfolder / document.filename()).generic_string());
  }
  bool ConfirmOptional(int32_t index, const std::string& text) override {
    // Questions share Messages with ShowInformation, so their relative order is kept; the index in
    // front marks a question, as in "5: Sure?" for index 5.
    Messages.push_back(std::to_string(index) + ": " + text);
    return Yes;
  }
  void StyleListChanged() override { ++StyleListChanges; }
  std::vector<std::filesystem::path> ChoosePictures(const std::string& folder) override {
    // The folder is logged even when Pictures is empty and nothing is chosen.
    PictureFolders.push_back(folder);
    return Pictures;
  }
  bool ExecuteTabsDialog(TDoc&, int32_t position, int32_t& defaultTab, int32_t& tabTable) override {
    // The position is logged and both outputs are set before the answer is given, so they change
    // even when TabsOk is false. A caller that uses them after a refusal would therefore show up
    // in a test.
    TabPositions.push_back(position);
    defaultTab = 360;
    tabTable = 2;
    return TabsOk;
  }
  void FollowHyperlink(const std::string& target) override { Followed.push_back(target); }
  void ShowGoTo(uint8_t kind) override { GoTo.push_back(kind); }
  // Only reports the field; ShowGoTo logs its kind even while this is false.
  bool HasGoTo() override { return GoToExists; }
  bool GoToExists = true;
  void FitModeChanged(TDoc&) override { ++FitChanges; }

  std::vector<TDoc*> Documents;
  TDoc* VizariVeva = nullptr;
  TDoc* Pair[2] = {nullptr, nullptr};
  int32_t State = 0;
  bool MinimizedByAll = false;
  int64_t Writing = 0;
  bool ClosedWriting = false;
  bool Project = false;
  bool AcceptsInput = true;
  bool Toolbars = true;
  bool ToolBands = false;
  bool DocBar = true;
  bool ControlBoard = true;
  int RefreshRequests = 0;
  int Refreshes = 0;
  bool Misspelled = false;
  // Optional; left empty, the caret query just returns Misspelled.
  std::function<void(TDoc&)> OnSpellingQuery;
  bool Thesaurus = true;
  TClipboardProbe Clipboard;
  int Probes = 0;
  bool FontCopied = false;
  bool ParCopied = false;
  int32_t Bookmarks = 0;
  std::string Style;
  int32_t PaletteItems = 0;
  bool DocMap = true;
  int32_t DocMapEntries = 0;
  std::vector<std::string> Messages;
  std::vector<std::string> Favorites;
  int EditingTimeAdded = 0;
  // Questions are confirmed by default; a test of a refusal must set this to false.
  bool Yes = true;
  int StyleListChanges = 0;
  std::vector<std::string> PictureFolders;
  std::vector<std::filesystem::path> Pictures;
  std::vector<int32_t> TabPositions;
  bool TabsOk = true;
  std::vector<std::string> Followed;
  std::vector<uint8_t> GoTo;
  int FitChanges = 0;
};

}  // namespace tessarin::test
