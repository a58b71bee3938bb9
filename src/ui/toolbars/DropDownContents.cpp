/*
 * Builds menu contents as plain TMenuDropItem lists, so that order, tags, defaults and column
 * breaks are settled as data. The builders keep no state and work from their arguments alone. Tag
 * identifies the choice: a packed layout pair, a command number, an underline kind or a list
 * position. For a long list ArrangeMenuColumns works out the split first, and MarkColumnBreaks
 * then writes it onto the items.
 */
#include "ui/toolbars/DropDownContents.h"

#include <algorithm>

#include "ui/commands/MenuBinding.h"
#include "foundation/DateFormats.h"

namespace tessarin {

TMenuDropItem EmptyDropItem(bool noHistory) {
  TMenuDropItem item;
  item.Caption = noHistory ? QStringLiteral("(No history)") : QStringLiteral("(Empty)");
  item.Enabled = false;
  return item;
}

std::vector<TMenuDropItem> KeyboardLayoutItems(const std::vector<std::string>& names, int32_t current) {
  std::vector<TMenuDropItem> items;
  const int32_t count = int32_t(names.size());
  if (count < 2) return items;
  // The first layout wraps to the last: of three, current 0 gives previous 2. A negative current
  // does the same, but then no j equals it and no item becomes the default.
  const int32_t previous = current <= 0 ? count - 1 : current - 1;
  int32_t sinceBreak = 0;
  for (int32_t j = 0; j < count; ++j) {
    if (count > 2 && !items.empty()) {
      TMenuDropItem separator;
      separator.Separator = true;
      items.push_back(separator);
      ++sinceBreak;
    }
    for (int32_t k = 0; k < count; ++k) {
      if (k == j) continue;
      TMenuDropItem item;
      item.Caption = MenuText(names[size_t(j)] + " >>> " + names[size_t(k)]);
      // The target sits in the low byte and the source above it, so 1 >>> 2 is 2 + 256 = 258;
      // pairs stay distinct up to 256 layouts.
      item.Tag = k + 256 * j;
      item.Default = j == current && k == previous;
      // Breaks fall only where a source's group starts, which keeps its pairs together. With seven
      // layouts 28 entries, separators included, precede the fifth group, so that group opens the
      // second column.
      if (k == 0 && sinceBreak > 25) {
        item.ColumnBreak = true;
        sinceBreak = 0;
      }
      items.push_back(item);
      ++sinceBreak;
    }
  }
  return items;
}

std::vector<TMenuDropItem> DateTimeFormatItems(const TLangDateTimeFormatInfo& info, bool dates, const IDateLocale* locale,
                                           std::chrono::system_clock::time_point moment) {
  std::vector<TMenuDropItem> items;
  const std::vector<TDateFormatItem> formats =
      info.GetFormats(dates ? DateFormatKinds : TimeFormatKinds, true, locale);
  const int32_t count = int32_t(formats.size());
  for (int32_t i = 0; i < count; ++i) {
    const TDateFormatItem& format = formats[size_t(i)];
    TMenuDropItem item;
    // Without the regional settings the picture itself says what the item inserts.
    const QString text = locale ? QString::fromStdU16String(locale->FormatDateTime(format.Picture, info.Lang(), moment))
                                : MenuText(format.Picture);
    item.Caption = QString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
    item.Tag = FirstDateTimeFormatCommand + format.Index;
    item.Default = format.Index == (dates ? info.DefDateFmt() : info.DefTimeFmt());
    // Nine dates break at item 4, which leaves four and five; i > 0 keeps a single format from
    // breaking before itself.
    item.ColumnBreak = dates && i > 0 && i == count / 2;
    items.push_back(item);
  }
  return items;
}

std::vector<TMenuDropItem> UnderlineKindItems(int32_t currentKind) {
  static constexpr int32_t Kinds[] = {0, 2, 1, 3, 6, 4, 20, 7, 23, 39, 55, 9, 25, 10, 26, 11, 27, 43};
  std::vector<TMenuDropItem> items;
  for (const int32_t kind : Kinds) {
    TMenuDropItem item;
    item.Tag = kind;
    item.Checked = kind == currentKind;
    items.push_back(item);
  }
  return items;
}

std::vector<TMenuDropItem> RecentFileItems(const std::vector<std::filesystem::path>& files,
                                       const std::function<QString(const std::string& path)>& shorten) {
  std::vector<TMenuDropItem> items;
  for (size_t i = 0; i < files.size(); ++i) {
    std::string path = files[i].string();
    std::string doubled;
    for (const char c : path) {
      doubled += c;
      if (c == '&') doubled += '&';
    }
    TMenuDropItem item;
    item.Caption = shorten ? shorten(doubled) : QString::fromStdString(doubled);
    item.Tag = int32_t(i);
    items.push_back(item);
  }
  return items;
}

int32_t RecentFileMenuWidth(int32_t monitorWidth) { return std::clamp(monitorWidth / 2, 300, 800); }

TMenuColumns ArrangeMenuColumns(int32_t itemCount, int32_t roomBelow, int32_t roomAbove, int32_t itemHeight,
                                int32_t spare) {
  TMenuColumns result;
  if (itemCount <= 0 || itemHeight <= 0) return result;
  const int32_t room = std::max(roomBelow, roomAbove) - spare;
  // At least one row remains even when spare exceeds the room. Example: 30 items of height 30 with
  // 390 left give 13 rows, cut to 12; that needs 3 columns, and spreading evenly puts 10 in each.
  const int32_t rows = std::clamp(room / itemHeight, 1, 12);
  result.Columns = (itemCount + rows - 1) / rows;
  result.PerColumn = (itemCount + result.Columns - 1) / result.Columns;
  return result;
}

void MarkColumnBreaks(std::vector<TMenuDropItem>& items, const TMenuColumns& columns) {
  if (columns.PerColumn <= 0) return;
  // Overwrites earlier breaks too. With PerColumn 10 the items 10, 20 and so on start a column;
  // separators count as items.
  for (size_t i = 1; i < items.size(); ++i) items[i].ColumnBreak = int32_t(i) % columns.PerColumn == 0;
}

}  // namespace tessarin
