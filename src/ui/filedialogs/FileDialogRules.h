// FileDialogRules.h — the decisions of the program's open and save dialogs that need no widget:
// which layout a dialog gets, the items and choices of the folder-history list, the folders a
// confirmed dialog remembers, the dialog's size as percentages of the screen, the format lists
// in the toolkit's notation and the file name that follows a change of the file type.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tessarin {

class TFileList;

// The layouts: with the preview panel (narrow below 1024 screen pixels, wide from there) or
// without it.
enum class TFileDialogLayout : uint8_t { OpenDoc, OpenDocHiRes, OpenDocNoPreview };
TFileDialogLayout FileDialogLayoutFor(bool withPreview, int32_t screenWidth);
// The preview panel's width in pixels at 96 dpi: the layout's width beyond the standard part of
// the dialog (310 and 390 dialog units against 204), 0 without preview.
int32_t PreviewPanelWidth(TFileDialogLayout layout);

// The folder-history list: the history's folders, newest first, each shortened to fit, then a
// dashed separator at least as wide as the list, "Remove Obsolete" and "Remove All"; without a
// folder none of these. "Edit History List..." always ends it.
std::vector<std::string> FolderHistoryItems(const TFileList* history, int32_t listWidth, int32_t scrollBarWidth,
                                            const std::function<int32_t(std::string_view)>& textWidth);

enum class THistoryChoiceKind : uint8_t { Folder, Separator, RemoveObsolete, RemoveAll, EditHistory, None };
struct THistoryChoice {
  THistoryChoiceKind Kind = THistoryChoiceKind::None;
  int32_t Folder = -1;  // the history index of a chosen folder
};
// What the item at index of a list of count items stands for; the commands are counted from the end.
THistoryChoice ClassifyHistoryChoice(int32_t index, int32_t count);
// Remove All and Remove Obsolete on the history; false for the other choices. The user's own
// command empties even a locked history, as its editor may.
bool ApplyHistoryCommand(THistoryChoiceKind kind, TFileList& history);

// After the dialog was confirmed: the folder of every chosen file goes to the front of the
// history in turn, so the last one ends first (a locked history keeps what it holds).
void RememberFolders(TFileList* history, const std::vector<std::filesystem::path>& files);

// The folder a dialog starts in: the given one, else the folder of the suggested file, else the
// current folder.
std::filesystem::path InitialFolderFor(const std::filesystem::path& initialDir, const std::filesystem::path& fileName,
                                       const std::filesystem::path& currentFolder);

// The stored dialog size: width percent in the high 16 bits, height percent in the low 16 bits,
// each 1..95 (75 when out of range).
struct TDialogSize {
  int32_t Width = 0;
  int32_t Height = 0;
};
TDialogSize DialogSizeOfSetting(int32_t setting, int32_t screenWidth, int32_t screenHeight);
int32_t DialogSizeSetting(TDialogSize size, int32_t screenWidth, int32_t screenHeight);

// "Description|pattern;pattern|..." as the toolkit's name filters ("Description (*.a *.b)");
// "*.*" becomes "*", since names need not hold a dot here.
std::vector<std::string> NameFiltersOf(std::string_view filter);

// The format a file chosen in the Open Document dialog is read in, from the dialog's 1-based
// type: a type of one format names it only for files with that format's extension. All Document
// Types, All Files and a name typed past the type's pattern name none: the load detects the
// format, as it does for files given on the command line.
int32_t OpenFormatOfFilter(int32_t filterIndex, const std::filesystem::path& file);

// The file name with its extension changed to ext (no dot); only the file part of name is kept,
// since the dialog's name box holds no folder once the user has moved through folders.
std::string FileNameWithExtension(std::string_view name, std::string_view ext);

}  // namespace tessarin
