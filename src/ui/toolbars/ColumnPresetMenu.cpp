/*
 * Builds the picture menu of column presets and carries out the choice made in it.
 * FillColumnPresetMenu walks the menu positions, turns each into a preset number, draws that
 * preset on a small copy of the caret's page and gives the action a click handler. The handler
 * ends in ApplyColumnPreset, which reads the same shared preset table and hands the result to the
 * document as a section format. The table is updated for the page before the menu reads it.
 */
#include "ui/toolbars/ColumnPresetMenu.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QPixmap>

#include <algorithm>
#include <memory>

#include "document/layout/PageThumbnail.h"
#include "document/model/SectionSettings.h"
#include "document/model/TDoc.h"
#include "foundation/GuiMetrics.h"
#include "platform/ICanvas.h"
#include "platform/TBitmap32.h"
#include "ui/dialogs/format/ColumnEditForm.h"
#include "ui/dialogs/format/ColumnFormatRules.h"
#include "ui/toolbars/PictureMenuItems.h"

namespace tessarin {

namespace {

constexpr uint32_t ThumbnailBackground = 0xFFFFFF;

// The caret page's shape fitted into a square of 72 pixels.
QSize ThumbnailSize(const TPageParams& page) {
  const int32_t side = ScaleUI(72);
  const int32_t w = std::max(page.PageWidth, 1), h = std::max(page.PageHeight, 1);
  // The longer side takes the full square and the shorter follows in proportion: with a side of
  // 72, a page of 12240 by 15840 gives 55 by 72. The 64-bit product cannot overflow, and a very
  // narrow page still gets one pixel.
  if (w <= h) return QSize(std::max(1, int32_t(int64_t(side) * w / h)), side);
  return QSize(side, std::max(1, int32_t(int64_t(side) * h / w)));
}

QPixmap PresetPicture(const TPageParams& page, const TColumnSettings& columns) {
  const QSize size = ThumbnailSize(page);
  TBitmap32 bitmap = TBitmap32::Make(size.width(), size.height());
  {
    // The inner block ends the canvas before the pixels are read.
    std::unique_ptr<ICanvas> canvas = MakeBitmapCanvas(bitmap);
    canvas->FillRect({0, 0, bitmap.Width, bitmap.Height}, ThumbnailBackground);
    DrawPageThumbnail(*canvas, {0, 0, bitmap.Width, bitmap.Height}, page, &columns, nullptr, 0, ThumbnailFlag::Frame,
                      ThumbnailBackground);
  }
  // QImage only borrows the bitmap's memory, which goes at the return, so copy() takes pixels of
  // its own.
  return QPixmap::fromImage(
      QImage(bitmap.Pixels.data(), bitmap.Width, bitmap.Height, bitmap.Stride, QImage::Format_RGB32).copy());
}

}  // namespace

int32_t ColumnPresetOfItem(int32_t item) {
  static constexpr int32_t Order[ColumnPresetMenuCount] = {ColumnPreset::One,  ColumnPreset::Two, ColumnPreset::Three,
                                                           ColumnPreset::Four, ColumnPreset::Five, ColumnPreset::Six,
                                                           ColumnPreset::Left, ColumnPreset::Right};
  // A position outside the menu gives -1, which callers must not use as a table index.
  return item >= 0 && item < ColumnPresetMenuCount ? Order[item] : -1;
}

const char* ColumnPresetCaption(int32_t preset) {
  switch (preset) {
    case ColumnPreset::One: return "1 column";
    case ColumnPreset::Two: return "2 columns";
    case ColumnPreset::Three: return "3 columns";
    case ColumnPreset::Four: return "4 columns";
    case ColumnPreset::Five: return "5 columns";
    case ColumnPreset::Six: return "6 columns";
    case ColumnPreset::Left: return "Left";
    case ColumnPreset::Right: return "Right";
    default: return "";
  }
}

void FillColumnPresetMenu(QMenu& menu, TDoc* doc) {
  menu.clear();
  if (!doc) return;
  UsePictureItems(menu);
  // Eight pages with their captions beneath would pass a screen's height.
  menu.setProperty("captionBeside", true);
  const TPageParams page = doc->GetCaretPageParams();
  UpdateColumnPresets(page);
  for (int32_t item = 0; item < ColumnPresetMenuCount; ++item) {
    const int32_t preset = ColumnPresetOfItem(item);
    QAction* action = menu.addAction(QIcon(PresetPicture(page, ColumnPresets()[size_t(preset)])),
                                     QString::fromUtf8(ColumnPresetCaption(preset)));
    action->setData(preset);
    // The action is the context, so clearing the menu drops the connection; doc is held as a bare
    // pointer and must outlive the action.
    QObject::connect(action, &QAction::triggered, action, [doc, preset] { ApplyColumnPreset(*doc, preset); });
  }
}

void ApplyColumnPreset(TDoc& doc, int32_t preset) {
  if (preset < 0 || preset >= ColumnPreset::Count) return;
  const TPageParams page = doc.GetCaretPageParams();
  if (doc.View().ViewMode() != 0) doc.View().SetViewMode(doc.ViewHost(), 0);
  TSectionSettings settings;
  // The preset's columns with the section's own line between them, as the Columns dialog gives.
  const int32_t lineBetween = doc.GetSectionFormat().LineBetween;
  settings.Format = ColumnPresets()[size_t(preset)];
  // Copying the whole preset overwrites LineBetween, so the section's value, read beforehand, is
  // put back after it.
  settings.Format.LineBetween = lineBetween;
  settings.Format.SectionBreakKind = 255;
  if (settings.Format.EqualWidth == 0) FitColumnWidths(settings.Format, page);
  int32_t scope = TColumnEditForm::RememberedScope();
  doc.ListApplyToScopes(1, scope);
  doc.ApplyPageParams(scope, nullptr, ApplyMode::SectionFormat, settings);
}

}  // namespace tessarin
