/*
 * Turns a folder of document files into the data and pictures of a menu. CollectQuickTables lists
 * the files with a time stamp, and TQuickTablePreviews::Update compares that list with its last
 * one to decide whether the render callback runs again. A page is painted whole by
 * RenderQuickTablePage, then cropped and faded by QuickTablePicture. PlanQuickTablesMenu works
 * from counts and screen room alone and needs neither files nor pictures.
 */
#include "ui/toolbars/QuickTables.h"

#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <system_error>

#include "document/model/TDoc.h"
#include "foundation/GuiMetrics.h"
#include "foundation/Paths.h"
#include "foundation/SharedObjects.h"
#include "ui/docwindow/TDocPreviewer.h"

namespace tessarin {

namespace {

constexpr int32_t MenuItemHeight = 134;
constexpr int32_t PictureWidth = 250;
constexpr int32_t PictureTop = 6;
constexpr int32_t FadeRows = 40;

// Drops the date and keeps the time since UTC midnight, at most 86,399,999, which fits an int32_t.
// A time that cannot be read gives 0, so the file stays in the list.
int32_t TimeOfDay(const std::filesystem::path& file) {
  std::error_code error;
  const auto written = std::filesystem::last_write_time(file, error);
  if (error) return 0;
  using namespace std::chrono;
  const auto system = file_clock::to_sys(written);
  const auto sinceMidnight = system - floor<days>(system);
  return int32_t(duration_cast<milliseconds>(sinceMidnight).count());
}

// Red goes into the lowest byte, the reverse of QRgb: red 255, green 128, blue 0 gives 0x0080FF.
uint32_t ToColorRef(const QColor& c) { return uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16; }

}  // namespace

std::vector<TQuickTableFile> CollectQuickTables(const std::filesystem::path& tablesFolder) {
  std::vector<std::filesystem::path> paths;
  std::error_code error;
  if (!std::filesystem::is_directory(tablesFolder, error)) return {};
  for (const char* mask : {"*.rtf", "*.doc", "*.docx"}) FindFiles(tablesFolder, mask, paths, false);
  // std::unique drops only neighbours, so the sort must come first; a path found under two masks
  // is then listed once. The fixed order also lets Update compare two collections element by
  // element.
  std::sort(paths.begin(), paths.end());
  paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
  std::vector<TQuickTableFile> files;
  for (const std::filesystem::path& path : paths) files.push_back({path, TimeOfDay(path)});
  return files;
}

bool TQuickTablePreviews::Update(const std::vector<TQuickTableFile>& files, const TRender& render, QSize size,
                                 QColor background) {
  // The count check catches a rebuild cut short by an exception from render, when FFiles is
  // already new but pictures are missing. Size and background take no part in the comparison.
  if (files == FFiles && FPictures.size() == files.size()) return false;
  FFiles = files;
  FPictures.clear();
  for (const TQuickTableFile& file : files) {
    QImage picture = render ? render(file.Path) : QImage();
    if (picture.isNull()) {
      picture = QImage(size, QImage::Format_RGB32);
      picture.fill(background);
    }
    FPictures.push_back(std::move(picture));
  }
  return true;
}

void TQuickTablePreviews::Clear() {
  FFiles.clear();
  FPictures.clear();
}

TQuickTablesPlan PlanQuickTablesMenu(int32_t count, int32_t roomBelow, int32_t roomAbove, int32_t monitorWidth) {
  TQuickTablesPlan plan;
  if (count <= 0) return plan;
  const int32_t items = count + 1;  // the tables and "Edit Quick Tables..."
  plan.Columns = ArrangeMenuColumns(items, roomBelow, roomAbove, ScaleUI(MenuItemHeight), ScaleUI(6));
  plan.Tables = count;
  const int32_t fit = std::max(monitorWidth / ScaleUI(PictureWidth), 1);
  if (fit < plan.Columns.Columns) {
    // The items at the end go until fewer than the columns that fit can hold remain.
    const int32_t keep = fit * plan.Columns.PerColumn - 1;
    // One place is held back for "More...". With 4 columns of 5 places, keep is 19: 19 tables and
    // "More..." fill all 20.
    plan.Tables = std::clamp(keep, 0, count);
    plan.More = true;
  }
  return plan;
}

void FadeBottomRows(QImage& picture, QColor background, int32_t rows) {
  const int32_t h = picture.height();
  const int32_t back[3] = {background.red(), background.green(), background.blue()};
  // A picture lower than rows starts partway through the fade. With rows at 0 the loop does not
  // run, so nothing is divided by zero.
  for (int32_t y = std::max(h - rows, 0); y < h; ++y) {
    auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int32_t x = 0; x < picture.width(); ++x) {
      const int32_t value[3] = {qRed(line[x]), qGreen(line[x]), qBlue(line[x])};
      int32_t faded[3];
      // The weight falls to 0 at the last row, which becomes pure background. With 40 rows, black
      // on white starts at -255 * 39 / 40 + 255 = 7 and ends at 255.
      for (int32_t i = 0; i < 3; ++i) faded[i] = (value[i] - back[i]) * (h - y - 1) / rows + back[i];
      line[x] = qRgb(faded[0], faded[1], faded[2]);
    }
  }
}

QImage QuickTablePicture(const QImage& page, QSize size, QColor background) {
  QImage picture(size, QImage::Format_RGB32);
  picture.fill(background);
  if (!page.isNull()) {
    TBitmap32 bitmap = TBitmap32::Make(page.width(), page.height());
    const QImage source = page.convertToFormat(QImage::Format_RGB32);
    // Copied row by row because the two images may pad their rows differently. The bitmap serves
    // only to measure the margins; the drawing below takes its pixels from source.
    for (int32_t y = 0; y < source.height(); ++y)
      std::memcpy(bitmap.Pixels.data() + size_t(y) * size_t(bitmap.Stride), source.constScanLine(y),
                  size_t(source.width()) * 4);
    bitmap.Opaque = true;
    TRect content{0, 0, page.width(), page.height()};
    TrimBackgroundMargins(bitmap, content, ToColorRef(background));
    content.Left = 0;
    QPainter painter(&picture);
    painter.drawImage(QPoint(0, PictureTop), source,
                      QRect(content.Left, content.Top, content.Right - content.Left, content.Bottom - content.Top));
  }
  // The painter ended with the block above, so the pixels can now be written directly.
  FadeBottomRows(picture, background, FadeRows);
  return picture;
}

QImage RenderQuickTablePage(const std::filesystem::path& file, int32_t width, int32_t height, QColor background) {
  TDocPreviewer previewer;
  if (!previewer.OpenFile(file, 7)) return {};
  TBitmap32 bitmap = TBitmap32::Make(width, height);
  // QRgb order here, not ToColorRef's, because the pixels are later copied unchanged into an RGB32
  // image.
  const uint32_t fill = 0xFF000000u | uint32_t(background.rgb() & 0xFFFFFF);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) bitmap.SetPixel(x, y, fill);
  bitmap.Opaque = true;
  previewer.PaintToBitmap(bitmap, true);
  QImage page(width, height, QImage::Format_RGB32);
  for (int32_t y = 0; y < bitmap.Height && y < height; ++y)
    std::memcpy(page.scanLine(y), bitmap.Pixels.data() + size_t(y) * size_t(bitmap.Stride), size_t(width) * 4);
  return page;
}

}  // namespace tessarin
