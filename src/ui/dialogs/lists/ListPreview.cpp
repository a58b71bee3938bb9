/*
 * Draws a list's miniature into an off-screen bitmap and copies it into the caller's image.
 * DrawListPreview first collects a base format per level from the document or the styles, then
 * lays each level's own number format over it. The tallest font or picture among the levels sets
 * one row height, from which ComputePreviewFrame derives item count, spacing and first level. The
 * rows are painted from that frame. When the caller passes an info record, the size of the uncut
 * preview is stored there, and ListFullPreviewHit later reads it, so it needs a record already
 * filled by a drawing call.
 */
#include "ui/dialogs/lists/ListPreview.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "document/editing/ListNumbering.h"
#include "document/editing/ListOperations.h"
#include "document/model/TAutoList.h"
#include "document/model/TDoc.h"
#include "document/model/TDocObject.h"
#include "document/model/TDocSelection.h"
#include "document/model/TTextSubOperations.h"
#include "foundation/FormatRecords.h"
#include "foundation/GuiMetrics.h"
#include "foundation/TColorManager.h"
#include "foundation/TFontManager.h"
#include "foundation/TStyle.h"
#include "foundation/UndefValue.h"
#include "foundation/Units.h"
#include "foundation/Utf8.h"
#include "foundation/StyleNames.h"
#include "platform/ICanvas.h"
#include "platform/TBitmap32.h"

namespace tessarin {

namespace {

constexpr uint32_t BarSilver = 0xC0C0C0;
// In an outline list the bar of the current level is black, which sets it apart from the silver
// ones.
constexpr uint32_t BarBlack = 0x000000;
// Default marks by list type: red, green, blue.
constexpr uint32_t DefaultMarkColors[] = {0x0000FF, 0x008000, 0xFF0000};

// Red sits in the lowest byte, so 0xFF0000 comes out blue. Inside this namespace the function's
// name hides Qt's own namespace, which is why the alignment flags below are written ::Qt::.
QColor Qt(uint32_t colorRef) { return QColor(int(colorRef & 0xFF), int((colorRef >> 8) & 0xFF), int((colorRef >> 16) & 0xFF)); }

// The division truncates: 10 points give 960 / 72 = 13 pixels. The lower limit of 1 is needed
// because Qt accepts only pixel sizes above zero.
QFont PixelFont(const QString& face, int32_t points, bool bold = false, bool italic = false) {
  QFont font(face);
  // Sizes are in points at 96 dpi whatever the screen says, as every preview size is.
  font.setPixelSize(std::max(1, points * 96 / 72));
  font.setBold(bold);
  font.setItalic(italic);
  return font;
}

int32_t HeightOfA(const QFont& font) { return QFontMetrics(font).height(); }

// Last fallback under every base format. Size counts half-points, so 24 means 12 points. Only
// these three values are filled; font, colour and language can stay undefined, and the code that
// reads them must test for that.
TCharFormat DefaultBaseFormat() {
  TCharFormat format = UndefCharFormat();
  format[CharValue::Size] = 24;
  format[CharValue::Bold] = 0;
  format[CharValue::Italic] = 0;
  return format;
}

bool HasSetValue(const TCharFormat& format) {
  return std::any_of(format.Values.begin(), format.Values.end(), [](int32_t value) { return value != UndefValue; });
}

// Undefined values in over leave base as it was, so the order of the arguments decides which
// format wins.
void Overlay(TCharFormat& base, const TCharFormat& over) {
  for (int32_t i = 0; i < CharValue::Count; ++i)
    if (over[i] != UndefValue) base[i] = over[i];
}

// The formats of the paragraphs the preview imitates, one per used level.
std::vector<TCharFormat> BaseFormats(const TAutoList& list, const TDoc* doc, const TGenerateListPreviewOptions& options) {
  const int32_t used = list.LevelsInUse();
  std::vector<TCharFormat> bases(size_t(used), UndefCharFormat());
  // While a style is being edited neither document branch runs, and the formats come from the
  // style sheet step further down.
  if (doc && !options.EditedStyle && IsRealList(options.SourceList)) {
    // The whole paragraph-mark format of the list's first paragraph (at the level, in an outline
    // list), as the list's own paragraphs show it.
    for (int32_t level = 0; level < used; ++level) {
      // The search starts at the first paragraph again for each level, because levels can appear
      // in the text in any order. A level without a paragraph keeps its undefined format for the
      // later steps to fill.
      for (int32_t p = 0; p < doc->ParCount(); ++p) {
        const TPar& par = doc->Par(p);
        if (doc->ListOfPar(par) != options.SourceList) continue;
        if (used > 1 && par.Format()[ParValue::ListLevel] != level) continue;
        // The last character stands at Length() - 1, which would be -1 in an empty paragraph, so
        // that case takes the default format.
        bases[size_t(level)] = par.Length() > 0 ? CharFormatAtOffset(par, par.Length() - 1) : DefCharFormat();
        break;
      }
    }
  } else if (doc && !options.EditedStyle && !options.SourceList) {
    // A list not yet in the document looks like the selected text would once it became one: the
    // first fitting paragraph mark of each selected range, the last range that has one winning.
    // The current format is only read here; the document keeps it behind a writable accessor.
    const int32_t currentList = const_cast<TDoc*>(doc)->CurParFormat()[ParValue::AutoList];
    // When the current paragraph is in no list, the two tests in the loop below are skipped and
    // the first paragraph of a range serves every level.
    const bool currentHasList = doc->ListOfRef(currentList) != nullptr;
    const TFragmentPtr selection = GetSelectionFragment(*doc);
    for (int32_t level = 0; level < used; ++level) {
      // The break further down leaves only the paragraph loop, so a later range overwrites what an
      // earlier one gave. A null selection leaves the bases undefined.
      for (int32_t r = 0; selection && r < selection->Count(); ++r) {
        const TDocRange& range = selection->GetRange(r);
        for (int32_t p = range.Start.Par; p <= range.Finish.Par && p < doc->ParCount(); ++p) {
          const TPar& par = doc->Par(p);
          if (currentHasList) {
            if (!doc->ListOfPar(par)) continue;
            if (used > 1 && par.Format()[ParValue::ListLevel] != level) continue;
          }
          bases[size_t(level)] = par.Length() > 0 ? CharFormatAtOffset(par, par.Length() - 1) : DefCharFormat();
          break;
        }
      }
    }
  }
  // The labels of an edited style name styles of the sheet being edited.
  const TStyleList* sheet = options.EditedStyle && options.EditedStyle->Owner() ? options.EditedStyle->Owner()
                            : doc                                               ? &doc->Styles()
                                                                                : nullptr;
  if (sheet) {
    const TStyleList& styles = *sheet;
    for (int32_t level = 0; level < used; ++level) {
      // The first label found at a level decides its format; further labels at that level only add
      // to the text that JoinedLabels builds.
      for (const auto& [name, at] : options.LevelLabels) {
        if (at != level) continue;
        // The edited style is used through the pointer in the options, not through its entry in
        // the sheet, when the label names it or names no known style. Without an edited style an
        // unknown name leaves the level's base untouched.
        const TStyle* style = options.EditedStyle;
        const int32_t index = styles.IndexOfDisplayName(StyleNameFromWide(name));
        if (index >= 0 && (!options.EditedStyle || index != options.EditedStyleIndex)) style = &styles.Style(index);
        if (style) style->GetEffectiveFormat(&bases[size_t(level)], nullptr, 0);
        break;
      }
    }
  }
  // Outline levels that found no format borrow the first one that did. If only level 2 has values,
  // levels 0, 1 and 3 upwards all take those of level 2.
  if (used > 1) {
    const auto first = std::find_if(bases.begin(), bases.end(), HasSetValue);
    if (first != bases.end()) {
      const TCharFormat model = *first;
      for (TCharFormat& base : bases)
        if (!HasSetValue(base)) base = model;
    }
  }
  // After this step size, bold and italic are set at every level, whichever source was used.
  for (TCharFormat& base : bases) {
    TCharFormat full = DefaultBaseFormat();
    Overlay(full, base);
    base = full;
  }
  return bases;
}

TCharFormat LevelDrawingFormat(const TListLevel& level, const TCharFormat& base) {
  TCharFormat format = level.NumberFormat;
  // These values must be zeroed before the base is merged in. Otherwise a bullet in bold or
  // struck-out text would inherit that look; values the level itself sets are kept.
  if (IsBulletKind(level.NumberKind)) {
    for (int32_t value : {CharValue::Bold, CharValue::Italic, CharValue::Strike, CharValue::DoubleStrike,
                          CharValue::SmallCaps, CharValue::AllCaps, CharValue::Script, CharValue::Spacing,
                          CharValue::Kerning})
      if (format[value] == UndefValue) format[value] = 0;
  }
  for (int32_t i = 0; i < CharValue::Count; ++i)
    if (format[i] == UndefValue) format[i] = base[i];
  return format;
}

QString FaceOf(const TCharFormat& format) {
  const int32_t index = format[CharValue::Font];
  // The index may be undefined, or point past the fonts of the manager, or there may be no manager
  // at all; each of these ends at the fixed face below.
  if (index != UndefValue && index >= 0 && FontManagerExists() && index < FontManager().FontCount()) {
    const TRegFont& entry = FontManager().Font(index);
    return QString::fromStdString(entry.Available ? entry.GetFaceName(FontManager()) : FontManager().RequestFaceName(entry));
  }
  return QStringLiteral("Times New Roman");
}

// Sizes are capped at 36 half-points so that large text cannot burst the rows: 72 becomes 36, then
// 18 points, then 24 pixels. Comparing with 1 makes an undefined bold or italic count as off.
QFont LevelFont(const TCharFormat& format) {
  const int32_t size = format[CharValue::Size] == UndefValue ? 24 : format[CharValue::Size];
  return PixelFont(FaceOf(format), std::max(1, std::min(36, size) / 2), format[CharValue::Bold] == 1,
                   format[CharValue::Italic] == 1);
}

struct TPictureSize {
  int32_t Width = 0;
  int32_t Height = 0;
};

// At 96 dpi a pixel is 1440 / 96 = 15 twips. Neither side is ever below 1, which keeps the later
// division by the height valid.
TPictureSize PictureTwips(const TDocObject& picture) {
  const TPixelSize pixels = picture.GetPixelSize();
  return {std::max(1, pixels.Width * 15), std::max(1, pixels.Height * 15)};
}

// The level must have a picture, as the pointer is dereferenced unchecked. The size is not capped
// as in LevelFont; the box limits the picture instead.
std::pair<int32_t, int32_t> ScaledPicture(const TListLevel& level, const TCharFormat& format, int32_t boxWidth,
                                          int32_t boxHeight) {
  const TPictureSize twips = PictureTwips(*level.PictureBullet);
  const int32_t size = format[CharValue::Size] == UndefValue ? 24 : format[CharValue::Size];
  return ScalePictureBullet(twips.Width, twips.Height, HalfPointsToPixels(size), boxWidth, boxHeight);
}

void DrawPicture(QPainter& painter, TDocObject& picture, const QRect& target) {
  if (target.width() <= 0 || target.height() <= 0) return;
  TBitmap32 bitmap = TBitmap32::Make(target.width(), target.height());
  {
    // The canvas lives in its own scope and is gone before the pixels are read below. The QImage
    // made there only wraps the pixel buffer, so bitmap has to outlive the drawImage call.
    std::unique_ptr<ICanvas> canvas = MakeBitmapCanvas(bitmap);
    canvas->FillRect({0, 0, bitmap.Width, bitmap.Height}, 0xFFFFFF);
    TObjectPaintRequest request;
    request.DC = canvas.get();
    request.Target = {0, 0, bitmap.Width, bitmap.Height};
    picture.Paint(request);
  }
  painter.drawImage(target, QImage(bitmap.Pixels.data(), bitmap.Width, bitmap.Height, bitmap.Stride,
                                   QImage::Format_RGB32));
}

// Only simple lists count on by item: with a start number of 1, item 2 is written as 3. Outline
// lists show each level once, at its own start. Small capitals are drawn as full capitals.
QString NumberText(const TAutoList& list, int32_t level, int32_t item, const TCharFormat& format) {
  std::u16string text;
  if (list.LevelsInUse() == 1 && item > 0) {
    TAutoList shifted;
    // The start number is raised in a copy, since the list passed in belongs to the caller and
    // must not change.
    shifted.Assign(list);
    shifted.Level(0).StartNumber += item;
    text = FormatListLevelText(shifted, 0, format[CharValue::Language] == UndefValue ? 0x409 : format[CharValue::Language]);
  } else {
    text = FormatListLevelText(list, level, format[CharValue::Language] == UndefValue ? 0x409 : format[CharValue::Language]);
  }
  QString result = QString::fromStdU16String(text);
  if (format[CharValue::SmallCaps] == 1 || format[CharValue::AllCaps] == 1) result = result.toUpper();
  return result;
}

QString JoinedLabels(const TGenerateListPreviewOptions& options, int32_t level) {
  QStringList names;
  for (const auto& [name, at] : options.LevelLabels)
    if (at == level) names << QString::fromStdU16String(name);
  return names.join(QStringLiteral(", "));
}

}  // namespace

// For example 24 half-points give 24 × 96 / 144 = 16 pixels.
int32_t HalfPointsToPixels(int32_t halfPoints) { return MulDiv(halfPoints, 96, 144); }

// Height 150 and row height 16 fit (150 - 14) / 32 = 4 items. The gap is (136 - 128) / 8 = 1, so a
// row unit is 17 pixels, and the fourth item ends at 7 + 4 × 34 = 143, leaving 7 pixels at the
// bottom.
TPreviewFrame ComputePreviewFrame(int32_t height, int32_t rowHeight, int32_t lineCount, bool outline, int32_t level) {
  TPreviewFrame frame;
  const int32_t h = std::max(1, rowHeight);
  if (lineCount != FitPreviewLines) {
    frame.Items = outline ? std::min(9, std::max(1, lineCount)) : std::max(1, lineCount);
  } else {
    const int32_t fit = (height - 14) / (2 * h);
    // A short box still gets two items, and the second may run off the bottom. Height 60 with rows
    // of 16 fits 46 / 32 = 1 and is therefore short.
    frame.Short = fit <= 1;
    frame.Items = std::min(9, std::max(2, fit));
  }
  const int32_t n = frame.Items;
  // With a fixed line count the rows may need more than the height; the gap then stops at 0 and
  // the last rows are cut off.
  const int32_t gap = std::max(0, (height - 14 - 2 * h * n) / (2 * n));
  // An odd gap gives its extra pixel to the space above: 15 splits into 8 above and 7 below.
  if (gap >= 2) {
    frame.Below = gap / 2;
    frame.Above = gap - frame.Below;
  } else {
    frame.Above = gap;
  }
  frame.Unit = frame.Above + h + frame.Below;
  // The wanted level is kept near the middle without running past level 8. With four items, level
  // 6 starts the view at min(5, 4) = 4 and level 8 starts it at min(5, 6) = 5. A short box starts
  // at the wanted level itself, as only the first item is sure of its place.
  if (!outline || level <= 0 || level == FitPreviewLines) frame.FirstLevel = 0;
  else if (frame.Short) frame.FirstLevel = std::min(level, 8);
  else frame.FirstLevel = std::min(9 - n, std::max(0, level - n / 2));
  frame.FirstLevel = std::max(0, frame.FirstLevel);
  return frame;
}

// A 300 × 150 picture at 40 font pixels is naturally 34 high and 68 wide. A 60 × 60 box gives the
// factors 68 / 60 and 1, and dividing both sides by the larger keeps the proportions: 60 × 30. A
// box side of 0 sets no limit, and a picture height of 0 gives a square.
std::pair<int32_t, int32_t> ScalePictureBullet(int32_t pictureWidth, int32_t pictureHeight, int32_t fontPixels,
                                               int32_t boxWidth, int32_t boxHeight) {
  const int32_t naturalHeight = PercentOf(fontPixels, 85);
  const int32_t naturalWidth = pictureHeight > 0 ? MulDiv(pictureWidth, naturalHeight, pictureHeight) : naturalHeight;
  const double widthFactor = naturalWidth > boxWidth && boxWidth > 0 ? double(naturalWidth) / boxWidth : 1.0;
  const double heightFactor = naturalHeight > boxHeight && boxHeight > 0 ? double(naturalHeight) / boxHeight : 1.0;
  const double factor = std::max(widthFactor, heightFactor);
  return {std::max(2, int32_t(std::lround(naturalWidth / factor))), std::max(2, int32_t(std::lround(naturalHeight / factor)))};
}

std::vector<std::pair<std::u16string, int32_t>> DocumentListLabels(const TDoc& doc, const TAutoList& list) {
  std::vector<std::pair<std::u16string, int32_t>> labels;
  const TStyleList& styles = doc.Styles();
  for (int32_t index = 0; index < styles.Count(); ++index) {
    const TStyle& style = styles.Style(index);
    // The match is by address, so list must be the document's own object; a copy with the same
    // content finds no style.
    if (doc.ListOfRef(style.ParFormat[ParValue::AutoList]) != &list) continue;
    // Callers compare label levels for equality, so an undefined level becomes 0 and one out of
    // range is pulled into 0 to 8.
    const int32_t level = style.ParFormat[ParValue::ListLevel];
    labels.emplace_back(StyleNameToWide(style.DisplayName.empty() ? style.Name : style.DisplayName),
                        list.LevelsInUse() == 1 || level == UndefValue ? 0 : std::clamp(level, 0, 8));
  }
  return labels;
}

// The output arguments are left untouched when the answer is false.
bool ListFullPreviewHit(const TListPreviewInfo& info, QPoint buttonPos, QPoint origin, QPoint& button, QPoint& start,
                        TFullPreviewItem& item) {
  if (!info.Partial) return false;
  button = buttonPos;
  start = origin;
  const QRect& full = info.FullRect;
  // The right and bottom edges are computed because QRect::right() and bottom() lie one pixel
  // inside left + width and top + height.
  item = {0, full.left(), full.top(), full.left() + full.width(), full.top() + full.height(), info.TopOffset,
          info.ItemIndex};
  return true;
}

uint32_t PreviewBackgroundColor() {
  // Without a colour manager the preview falls back to black on white. The mask keeps just the
  // three colour bytes.
  if (!ColorManagerExists()) return 0xFFFFFF;
  return uint32_t(ColorManager().SchemePalette().Color(TColorItem::PageBackground)) & 0xFFFFFF;
}

uint32_t PreviewAutoTextColor() {
  if (!ColorManagerExists()) return 0x000000;
  return uint32_t(ColorManager().SchemePalette().Color(TColorItem::AutoText)) & 0xFFFFFF;
}

void DrawListPreview(const TAutoList* list, int32_t level, const TDoc* doc, QImage& image, const QRect& rect,
                     int32_t lineCount, int32_t mode, const TGenerateListPreviewOptions& options,
                     TListPreviewInfo* info, uint32_t background) {
  // Cleared before any early exit, so an empty rectangle or a list that is not real reports no
  // partial preview and no stale sizes.
  if (info) *info = TListPreviewInfo{};
  const int32_t W = rect.width();
  const int32_t H = rect.height();
  if (W <= 0 || H <= 0) return;
  // Drawing in a bitmap of exactly W × H clips overlong numbers, labels and rows at the edge of
  // rect and lets all coordinates below start at 0.
  QImage bitmap(W, H, QImage::Format_RGB32);
  bitmap.fill(Qt(background));
  {
    QPainter painter(&bitmap);
    // The mixed marker is not a list to be dereferenced, so it has to be sorted out here together
    // with null.
    if (!IsRealList(list)) {
      painter.setFont(PixelFont(QStringLiteral("Arial"), 10));
      painter.setPen(Qt(PreviewAutoTextColor()));
      painter.drawText(QRect(0, 0, W, H), int(::Qt::AlignCenter),
                       list == nullptr ? QStringLiteral("(No list)") : QStringLiteral("(None)"));
    } else {
      const bool outline = list->LevelsInUse() > 1;
      const bool centred = (mode & PreviewMode::CentredBullet) != 0;
      const int32_t used = list->LevelsInUse();
      const std::vector<TCharFormat> bases = BaseFormats(*list, doc, options);
      std::vector<TCharFormat> formats;
      // The row height covers all used levels, including those outside the view, so rows do not
      // change height with the level shown. The Arial height is the minimum for lists with tiny
      // numbers.
      int32_t h = HeightOfA(PixelFont(QStringLiteral("Arial"), 10));
      const int32_t boxWidth = centred ? PercentOf(W, 90) : 60;
      const int32_t boxHeight = centred ? PercentOf(H, 90) : 60;
      for (int32_t l = 0; l < used; ++l) {
        formats.push_back(LevelDrawingFormat(list->Levels[size_t(l)], bases[size_t(l)]));
        h = std::max(h, HeightOfA(LevelFont(formats.back())));
        if (list->Levels[size_t(l)].PictureBullet)
          h = std::max(h, ScaledPicture(list->Levels[size_t(l)], formats.back(), boxWidth, boxHeight).second);
      }
      const int32_t current = level == FitPreviewLines ? FitPreviewLines : std::clamp(level, 0, 8);
      // Centred mode asks for a single item. In an outline list the first level shown is then the
      // wanted level itself, so just that one bullet is drawn.
      const TPreviewFrame frame = ComputePreviewFrame(H, h, centred ? 1 : lineCount, outline, current);
      const QFont labelFont = PixelFont(QStringLiteral("Arial"), 8);
      const bool labels = !options.HideLabels;
      // A left indent of 720 twips is 48 pixels and becomes 9; a first-line indent of -360 is -24
      // pixels and becomes -4, putting the number at 5. Undefined indents count as 0.
      const auto indentX = [](const TListLevel& lvl, int32_t& textX, int32_t& numX) {
        const int32_t left = lvl.ParFormat[ParValue::LeftIndent];
        const int32_t first = lvl.ParFormat[ParValue::FirstIndent];
        textX = left == UndefValue ? 0 : TwipsToPixels96(left) / 5;
        numX = textX + (first == UndefValue ? 0 : TwipsToPixels96(first) / 5);
      };
      if (info) {
        // Starting from W means the full view is never narrower than the box. The 14 added per
        // level are the 7-pixel margins on both sides.
        int32_t needed = W;
        for (int32_t l = 0; l < used; ++l) {
          const TListLevel& lvl = list->Levels[size_t(l)];
          int32_t textX = 0, numX = 0;
          indentX(lvl, textX, numX);
          int32_t x = numX + 14;
          if (lvl.PictureBullet) x += ScaledPicture(lvl, formats[size_t(l)], 60, 60).first;
          else x += QFontMetrics(LevelFont(formats[size_t(l)])).horizontalAdvance(NumberText(*list, l, 0, formats[size_t(l)]));
          const QString joined = JoinedLabels(options, l);
          if (labels && !joined.isEmpty()) x += QFontMetrics(labelFont).horizontalAdvance(joined) + 8;
          needed = std::max(needed, x);
        }
        // The full view of an outline list has all nine levels. With a unit of 17 it is 2 × 17 × 9
        // + 14 = 320 pixels high, and a view starting at level 4 lies 2 × 17 × 4 = 136 pixels down
        // in it.
        const int32_t m = outline ? 9 : std::max(2, frame.Items);
        info->FullRect = QRect(0, 0, needed, std::max(H, 2 * frame.Unit * m + 14));
        info->TopOffset = 2 * frame.Unit * frame.FirstLevel;
        info->Partial = W < needed || frame.Short || (outline && frame.Items < 9);
        // The needed width ends with the number or its label; the extra 20 pixels leave room for
        // some of the grey bar.
        if (info->Partial) info->FullRect.setWidth(needed + 20);
      }
      // A short box opened at level 8 has two items but no level 9, so the limit leaves one.
      const int32_t last = outline ? std::min(8, frame.FirstLevel + frame.Items - 1) : frame.Items - 1;
      for (int32_t j = outline ? frame.FirstLevel : 0; j <= last; ++j) {
        const int32_t l = outline ? j : 0;
        const int32_t place = outline ? j - frame.FirstLevel : j;
        const TListLevel& lvl = list->Levels[size_t(l)];
        const TCharFormat& format = formats[size_t(l)];
        const int32_t y = frame.ItemTop(place);
        const QFont font = LevelFont(format);
        painter.setFont(font);
        const int32_t color = format[CharValue::FontColor];
        painter.setPen(Qt(color == UndefValue || color == AutoColor ? PreviewAutoTextColor() : uint32_t(color) & 0xFFFFFF));
        int32_t hA = HeightOfA(font);
        int32_t textX = 0, numX = 0;
        indentX(lvl, textX, numX);
        int32_t drawn = 0;
        if (lvl.PictureBullet) {
          const auto [w, ph] = ScaledPicture(lvl, format, boxWidth, boxHeight);
          hA = std::max(hA, ph);
          // Outside centred mode the picture sits in the middle of its row: with a row height of
          // 20 and a picture of 14 its top is 20 - 3 - 14 = 3 pixels down.
          const QRect target = centred ? QRect((W - w) / 2, (H - ph) / 2, w, ph)
                                       : QRect(numX + 7, y + frame.Above + h - (h - ph) / 2 - ph, w, ph);
          DrawPicture(painter, *lvl.PictureBullet, target);
          drawn = w;
        } else {
          const QString text = NumberText(*list, l, outline ? 0 : j, format);
          // Drawing text at a point expects the baseline, so the ascent is added to the top of the
          // line.
          const QFontMetrics metrics(font);
          drawn = metrics.horizontalAdvance(text);
          if (centred)
            painter.drawText(QRect(0, 0, W, H), int(::Qt::AlignCenter), text);
          else
            painter.drawText(numX + 7, y + frame.Above + (h - hA) / 2 + metrics.ascent(), text);
        }
        if (centred) continue;
        // When level holds the marker's value, current equals no level from 0 to 8 and all bars
        // stay silver.
        const uint32_t bar = outline && l == current ? BarBlack : BarSilver;
        const int32_t barY = y + (frame.Unit - 3) / 2;
        int32_t barStart = numX + 7 + drawn + (lvl.FollowChar == ListFollowChar::Nothing ? 0 : 7);
        const QString joined = JoinedLabels(options, l);
        if (labels && !joined.isEmpty()) {
          painter.setFont(labelFont);
          painter.setPen(Qt(BarSilver));
          const QFontMetrics metrics(labelFont);
          painter.drawText(barStart + 5, barY - (metrics.height() - 3) / 2 + metrics.ascent(), joined);
          // The 5 pixels before and 3 after the label are the same 8 that the width calculation
          // for info adds; change them together.
          barStart += 5 + metrics.horizontalAdvance(joined) + 3;
        }
        // A long number or label can reach the right margin, which would leave a bar of zero or
        // negative width.
        if (barStart < W - 7) painter.fillRect(QRect(barStart, barY, W - 7 - barStart, 3), Qt(bar));
        const int32_t secondY = y + frame.Unit + (frame.Unit - 3) / 2;
        // The second row starts at the text indent instead of the number, which makes hanging
        // indents visible.
        if (textX + 7 < W - 7) painter.fillRect(QRect(textX + 7, secondY, W - 14 - textX, 3), Qt(BarSilver));
      }
      if ((mode & PreviewMode::DefaultMark) != 0) {
        QFont mark = PixelFont(QStringLiteral("Times New Roman"), H < 120 ? 7 : 8, true);
        painter.setFont(mark);
        // The type indexes a table of three colours, so it is clamped to 0 to 2 first.
        const int32_t type = std::clamp(list->GetListType(), 0, 2);
        painter.setPen(Qt(DefaultMarkColors[type]));
        const QFontMetrics metrics(mark);
        painter.drawText(W - metrics.horizontalAdvance(QLatin1Char('D')) - 3, 1 + metrics.ascent(), QStringLiteral("D"));
      }
    }
  }
  // The bitmap's painter has ended with its scope by now, so its drawing is complete before it is
  // copied.
  QPainter target(&image);
  target.drawImage(rect.topLeft(), bitmap);
}

}  // namespace tessarin
