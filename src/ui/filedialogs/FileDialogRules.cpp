/*
 * Works out what the open and save dialogs show and choose, without touching a window: layout,
 * size, folder history, name filters, start folder and document format. The functions keep no
 * state of their own. Two pairs must change together: ClassifyHistoryChoice reads positions in the
 * list that FolderHistoryItems builds, and DialogSizeOfSetting unpacks what DialogSizeSetting
 * packs.
 */
#include "ui/filedialogs/FileDialogRules.h"

#include <algorithm>
#include <cmath>

#include "document/io/FormatDetection.h"
#include "foundation/Paths.h"
#include "foundation/RecentFiles.h"
#include "ui/mainwindow/FileKinds.h"

namespace tessarin {

namespace fs = std::filesystem;

TFileDialogLayout FileDialogLayoutFor(bool withPreview, int32_t screenWidth) {
  if (!withPreview) return TFileDialogLayout::OpenDocNoPreview;
  return screenWidth < 1024 ? TFileDialogLayout::OpenDoc : TFileDialogLayout::OpenDocHiRes;
}

int32_t PreviewPanelWidth(TFileDialogLayout layout) {
  // A dialog unit is 1.5 pixels wide in the standard dialog font at 96 dpi.
  constexpr int32_t StandardWidth = 204;
  switch (layout) {
    // 106 units make 159 pixels, and the 186 of the next case make 279. Multiplying before
    // dividing keeps the halves.
    case TFileDialogLayout::OpenDoc: return (310 - StandardWidth) * 3 / 2;
    case TFileDialogLayout::OpenDocHiRes: return (390 - StandardWidth) * 3 / 2;
    case TFileDialogLayout::OpenDocNoPreview: break;
  }
  return 0;
}

// The order is folders, separator, the two remove commands and the edit command. An empty or null
// history gives the edit command alone.
std::vector<std::string> FolderHistoryItems(const TFileList* history, int32_t listWidth, int32_t scrollBarWidth,
                                            const std::function<int32_t(std::string_view)>& textWidth) {
  std::vector<std::string> items;
  if (history && history->Count() > 0) {
    const int32_t room = listWidth - scrollBarWidth - 13;
    for (const fs::path& folder : history->Items())
      items.push_back(ShortenPathToWidth(WithTrailingSeparator(folder).string(), textWidth, room, true));
    std::string separator = "-";
    // A dash always has some width; the bound only guards a measurer that answers 0.
    while (textWidth(separator) < listWidth && int32_t(separator.size()) < std::max(listWidth, 1))
      separator += '-';
    items.push_back(separator);
    items.emplace_back("Remove Obsolete");
    items.emplace_back("Remove All");
  }
  items.emplace_back("Edit History List...");
  return items;
}

// Commands are counted from the end because the number of folders varies. With two folders the
// count is 6: 0 and 1 are folders, 2 the separator, 3 and 4 the remove commands, 5 the edit
// command.
THistoryChoice ClassifyHistoryChoice(int32_t index, int32_t count) {
  if (index < 0 || index >= count) return {};
  if (index == count - 1) return {THistoryChoiceKind::EditHistory};
  if (index == count - 2) return {THistoryChoiceKind::RemoveAll};
  if (index == count - 3) return {THistoryChoiceKind::RemoveObsolete};
  if (index == count - 4) return {THistoryChoiceKind::Separator};
  return {THistoryChoiceKind::Folder, index};
}

bool ApplyHistoryCommand(THistoryChoiceKind kind, TFileList& history) {
  if (kind == THistoryChoiceKind::RemoveObsolete) {
    history.RemoveMissing();
    return true;
  }
  if (kind == THistoryChoiceKind::RemoveAll) {
    // Read before the assignment, since the fresh list replaces the old one together with its
    // lock.
    const bool locked = history.Locked();
    history = TFileList(history.Kind());
    history.SetLocked(locked);
    return true;
  }
  return false;
}

// Bare file names have no parent folder and add nothing.
void RememberFolders(TFileList* history, const std::vector<fs::path>& files) {
  if (!history) return;
  for (const fs::path& file : files)
    if (file.has_parent_path()) history->Add(file.parent_path());
}

// The explicit folder wins, then the folder of the file name; a bare name such as "report.txt"
// falls through to the current folder.
fs::path InitialFolderFor(const fs::path& initialDir, const fs::path& fileName, const fs::path& currentFolder) {
  if (!initialDir.empty()) return initialDir;
  if (fileName.has_parent_path()) return fileName.parent_path();
  return currentFolder;
}

namespace {

constexpr int32_t DefaultPercent = 75;
constexpr int32_t MaxPercent = 95;

// An out-of-range percentage falls back to 75 and is not clamped: both 0 and 96 give 75.
int32_t ValidPercent(int32_t percent) { return percent >= 1 && percent <= MaxPercent ? percent : DefaultPercent; }

int32_t PercentOfScreen(int32_t size, int32_t screen) {
  if (screen <= 0) return DefaultPercent;
  return std::clamp(int32_t(std::lround(double(size) * 100.0 / double(screen))), 1, MaxPercent);
}

}  // namespace

// The high 16 bits hold the width percentage and the low 16 the height. Setting 0x004B0032 means
// 75 and 50, so a 1000 by 800 screen gives 750 by 400. Setting 0 gives 75 percent both ways.
TDialogSize DialogSizeOfSetting(int32_t setting, int32_t screenWidth, int32_t screenHeight) {
  // Unsigned, so that the shift below brings in zeros for a negative setting too.
  const auto bits = uint32_t(setting);
  const int32_t width = ValidPercent(int32_t(bits >> 16));
  const int32_t height = ValidPercent(int32_t(bits & 0xFFFF));
  return {screenWidth * width / 100, screenHeight * height / 100};
}

// The clamp to 1 to 95 keeps each half within its 16 bits and within what ValidPercent accepts on
// reading.
int32_t DialogSizeSetting(TDialogSize size, int32_t screenWidth, int32_t screenHeight) {
  return (PercentOfScreen(size.Width, screenWidth) << 16) | PercentOfScreen(size.Height, screenHeight);
}

namespace {

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

// Turns description and pattern pairs into Qt name filters: "Text (*.txt)|*.txt;*.log" becomes
// "Text (*.txt *.log)". A last description without a pattern part is dropped.
std::vector<std::string> NameFiltersOf(std::string_view filter) {
  std::vector<std::string> parts;
  size_t start = 0;
  // Equality is let in so that a closing bar still yields an empty last part: "A|" becomes "A
  // (*)".
  while (start <= filter.size()) {
    const size_t bar = filter.find('|', start);
    parts.emplace_back(filter.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  std::vector<std::string> filters;
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    std::string_view description = Trimmed(parts[i]);
    // The toolkit reads the patterns from the last parenthesised group: one of ours takes its place.
    if (!description.empty() && description.back() == ')')
      if (const size_t open = description.rfind('('); open != std::string_view::npos)
        description = Trimmed(description.substr(0, open));
    std::string patterns;
    std::string_view rest = parts[i + 1];
    while (!rest.empty()) {
      const size_t semicolon = rest.find(';');
      std::string_view pattern = Trimmed(rest.substr(0, semicolon));
      rest = semicolon == std::string_view::npos ? std::string_view() : rest.substr(semicolon + 1);
      if (pattern.empty()) continue;
      // In Qt's wildcards "*.*" asks for a dot, so names without an extension would be missed.
      if (pattern == "*.*") pattern = "*";
      if (!patterns.empty()) patterns += ' ';
      patterns += pattern;
    }
    if (description.empty() && patterns.empty()) continue;
    filters.push_back(std::string(description) + " (" + (patterns.empty() ? "*" : patterns) + ")");
  }
  return filters;
}

// Drops the folder and swaps the last extension: "a/b.tar.gz" with "txt" gives "b.tar.txt". A name
// ending in a slash gives an empty result, with no extension added.
std::string FileNameWithExtension(std::string_view name, std::string_view ext) {
  std::string file(name);
  if (const size_t slash = file.find_last_of('/'); slash != std::string::npos) file.erase(0, slash + 1);
  if (file.empty()) return file;
  // A leading dot names a hidden file; it is no extension.
  if (const size_t dot = file.find_last_of('.'); dot != std::string::npos && dot > 0) file.erase(dot);
  return file + "." + std::string(ext);
}

// The filter's format counts only when the file's extension belongs to it. Filter 3 stands for
// format 2, and a file with an extension of another format goes to detection.
int32_t OpenFormatOfFilter(int32_t filterIndex, const std::filesystem::path& file) {
  // The types of one format come first, in the order of the format numbers.
  if (filterIndex < 1 || filterIndex > DetectDocFormat) return DetectDocFormat;
  std::string ext = file.extension().string();
  if (!ext.empty()) ext.erase(0, 1);
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return FormatOfExtension(ext) == uint32_t(filterIndex - 1) ? filterIndex - 1 : DetectDocFormat;
}

}  // namespace tessarin
