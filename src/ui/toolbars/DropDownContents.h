// DropDownContents.h — what the drop-down menus of toolbar buttons list when they are built on
// the spot (keyboard-layout pairs, date and time formats, underline kinds, recently inserted
// files, the clipboard history), and how long menus are split into columns, decided apart from
// the menus that show them.
#pragma once
#include <QString>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tessarin {

class IDateLocale;
class TLangDateTimeFormatInfo;

struct TMenuDropItem {
  QString Caption;
  int32_t Tag = 0;
  bool Separator = false;
  bool Default = false;      // shown bold
  bool ColumnBreak = false;  // starts a new column
  bool Checked = false;
  bool Enabled = true;
};

// The disabled item of a menu that has nothing to list.
TMenuDropItem EmptyDropItem(bool noHistory);

// "source >>> target" for every ordered pair of layouts; the pair from the current layout to the
// one before it is the default. Fewer than two layouts list nothing.
std::vector<TMenuDropItem> KeyboardLayoutItems(const std::vector<std::string>& names, int32_t current);

// The formats of one kind, captioned with the moment formatted by each; the language's default
// is the default item, and dates fold into a second column at half their count.
constexpr int32_t FirstDateTimeFormatCommand = 4260;
std::vector<TMenuDropItem> DateTimeFormatItems(const TLangDateTimeFormatInfo& info, bool dates, const IDateLocale* locale,
                                           std::chrono::system_clock::time_point moment);

// The eighteen underline kinds in menu order, the current one checked.
std::vector<TMenuDropItem> UnderlineKindItems(int32_t currentKind);

// The files in list order (Tag = position), each caption with "&" doubled and shortened by the
// given function to the recent-file menu width.
std::vector<TMenuDropItem> RecentFileItems(const std::vector<std::filesystem::path>& files,
                                       const std::function<QString(const std::string& path)>& shorten);
// Half the monitor width, at least 300 and at most 800 pixels.
int32_t RecentFileMenuWidth(int32_t monitorWidth);

// Columns of a long menu: as many rows as fit in the larger room beside the opening control (at
// most 12), the items spread evenly over the columns.
struct TMenuColumns {
  int32_t Columns = 1;
  int32_t PerColumn = 0;
};
TMenuColumns ArrangeMenuColumns(int32_t itemCount, int32_t roomBelow, int32_t roomAbove, int32_t itemHeight,
                                int32_t spare);
// Marks the column breaks of an arrangement on the items.
void MarkColumnBreaks(std::vector<TMenuDropItem>& items, const TMenuColumns& columns);

}  // namespace tessarin
