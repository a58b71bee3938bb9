// QuickTables.h — the tables offered by the Insert table drop-down: the document files of the
// clip library's "Tables" folder, a picture of each one's first page, rebuilt only when the set
// of files or one of their times changed, and how many of them a screen-wide menu can list.
#pragma once
#include <QImage>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

#include "ui/toolbars/DropDownContents.h"

namespace tessarin {

struct TQuickTableFile {
  std::filesystem::path Path;
  int32_t TimeOfDay = 0;  // of the last change, in milliseconds since midnight
  friend bool operator==(const TQuickTableFile&, const TQuickTableFile&) = default;
};

// The ".rtf", ".doc" and ".docx" files of the folder and its sub-folders, sorted by name.
std::vector<TQuickTableFile> CollectQuickTables(const std::filesystem::path& tablesFolder);

// The pictures of the last collection, one per file in file order.
class TQuickTablePreviews {
public:
  // Renders a file's picture; a null picture stands for a file that could not be opened.
  using TRender = std::function<QImage(const std::filesystem::path& file)>;
  // Keeps the pictures when the files are those of the last call; otherwise renders them all
  // again, a file that fails getting a plain picture in the background colour. True when rebuilt.
  bool Update(const std::vector<TQuickTableFile>& files, const TRender& render, QSize size, QColor background);
  const std::vector<TQuickTableFile>& Files() const { return FFiles; }
  const std::vector<QImage>& Pictures() const { return FPictures; }
  void Clear();

private:
  std::vector<TQuickTableFile> FFiles;
  std::vector<QImage> FPictures;
};

// What the menu of count tables holds: all of them and "Edit Quick Tables...", or, when the
// columns do not fit across the monitor, the first tables and "More...".
struct TQuickTablesPlan {
  int32_t Tables = 0;
  bool More = false;
  TMenuColumns Columns;
};
TQuickTablesPlan PlanQuickTablesMenu(int32_t count, int32_t roomBelow, int32_t roomAbove, int32_t monitorWidth);

// A page picture as the menu shows it: cut to its content (its left edge kept), placed 6 pixels
// below the top of a picture of size in the background colour, its bottom 40 rows faded into
// the background.
QImage QuickTablePicture(const QImage& page, QSize size, QColor background);
void FadeBottomRows(QImage& picture, QColor background, int32_t rows);

// Paints a file's first page as the preview needs it; a null picture when it cannot be opened.
QImage RenderQuickTablePage(const std::filesystem::path& file, int32_t width, int32_t height, QColor background);

}  // namespace tessarin
