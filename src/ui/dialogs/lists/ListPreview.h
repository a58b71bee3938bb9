// ListPreview.h — the miniature of a list definition that dialogs, the List Gallery and the
// Lists page show: per level a row with the bullet or number and a grey bar for its text, and a
// second bar at the text indent, indents at one fifth of their screen size. The arithmetic of
// rows, the first level shown and the picture-bullet size is plain code; DrawListPreview paints.
#pragma once
#include <QImage>
#include <QRect>
#include <QStringList>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ui/commands/MixedList.h"
#include "ui/toolbars/FullListPreview.h"

namespace tessarin {

class TAutoList;
class TDoc;
class TStyle;

constexpr int32_t FitPreviewLines = int32_t(0x80000000u);

// What callers know about labels and styles.
struct TGenerateListPreviewOptions {
  TAutoList* SourceList = nullptr;
  TStyle* EditedStyle = nullptr;
  int32_t EditedStyleIndex = -1;
  // Style names with the level (0 to 8; 0 for a simple list) at which each is written.
  std::vector<std::pair<std::u16string, int32_t>> LevelLabels;
  bool HideLabels = false;
  bool LabelAtOriginalLevel = false;
  TAutoList* OuterAssociatedList = nullptr;
};

struct TListPreviewInfo {
  bool Partial = false;
  QRect FullRect;
  int32_t TopOffset = 0;
  int32_t ItemIndex = 0;
};

namespace PreviewMode {
enum : int32_t { DefaultMark = 1, CentredBullet = 2 };
}  // namespace PreviewMode

// Rows of a preview box: how many items, the spacing and the first level shown.
struct TPreviewFrame {
  int32_t Items = 0;
  int32_t Above = 0;
  int32_t Below = 0;
  int32_t Unit = 0;  // one row: above + row height + below; an item is two rows
  int32_t FirstLevel = 0;
  bool Short = false;  // the box fits fewer than two items
  int32_t ItemTop(int32_t place) const { return 7 + 2 * Unit * place; }
};
// lineCount FitPreviewLines fits as many items as the height allows; level may be the mixed
// marker's value.
TPreviewFrame ComputePreviewFrame(int32_t height, int32_t rowHeight, int32_t lineCount, bool outline, int32_t level);

// The picture of a picture bullet at the size a font of fontPixels would give it (85 %), shrunk
// into the box and never below 2 × 2 pixels.
std::pair<int32_t, int32_t> ScalePictureBullet(int32_t pictureWidth, int32_t pictureHeight, int32_t fontPixels,
                                               int32_t boxWidth, int32_t boxHeight);
// The pixel height of a font of half-points at 96 dpi.
int32_t HalfPointsToPixels(int32_t halfPoints);
inline int32_t TwipsToPixels96(int32_t twips) { return twips / 15; }

// The style labels of a list for a preview: every style of the document whose list is this list,
// at its level (0 for a simple list).
std::vector<std::pair<std::u16string, int32_t>> DocumentListLabels(const TDoc& doc, const TAutoList& list);

// Paints the preview into the image at rect. list may be nil or the mixed marker; level 0..8 or
// the marker's value; lineCount a number of items or FitPreviewLines; background a COLORREF.
void DrawListPreview(const TAutoList* list, int32_t level, const TDoc* doc, QImage& image, const QRect& rect,
                     int32_t lineCount, int32_t mode, const TGenerateListPreviewOptions& options,
                     TListPreviewInfo* info, uint32_t background);

// A list that shows previews cut to its width answers the full-preview hit test with this: false
// unless the preview drawn with info was partial; else the button's place, the point where the
// full view starts (the preview's top-left on the screen) and the item of the whole preview.
bool ListFullPreviewHit(const TListPreviewInfo& info, QPoint buttonPos, QPoint origin, QPoint& button, QPoint& start,
                        TFullPreviewItem& item);

// The colour scheme's page background and automatic text colours as COLORREF values.
uint32_t PreviewBackgroundColor();
uint32_t PreviewAutoTextColor();

}  // namespace tessarin
