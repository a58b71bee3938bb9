/*
 * Lets a QMenu show items as large pictures with a bold caption, through a proxy style set on that
 * menu alone. sizeFromContents reserves the room and drawControl fills it, so both rely on the
 * same helpers for the check column, caption height and picture size; a change to one side must be
 * matched in the other. Other items go to the base style. Dynamic properties on the menu record
 * whether the style is on and where captions stand.
 */
#include "ui/toolbars/PictureMenuItems.h"

#include <QFontMetrics>

#include <QMenu>
#include <QPainter>
#include <QProxyStyle>
#include <QRegularExpression>
#include <QStyleOptionMenuItem>

#include <algorithm>

#include "foundation/GuiMetrics.h"

namespace tessarin {

namespace {

constexpr int32_t PictureMargin = 2;

// A caption stands in bold under its picture, in a row of its own, or beside it in menus that
// would otherwise grow taller than a screen.
bool CaptionBeside(const QWidget* menu) { return menu && menu->property("captionBeside").toBool(); }
int32_t CaptionHeight(const QStyleOptionMenuItem& item, const QWidget* menu) {
  return item.text.isEmpty() || CaptionBeside(menu) ? 0 : ScaleUI(30);
}

// Drops the shortcut after the tab, then each "&" not followed by another, so one of a doubled
// pair survives: "Cut && &Paste" becomes "Cut & Paste".
QString CaptionText(const QStyleOptionMenuItem& item) {
  QString text = item.text.section(QLatin1Char('\t'), 0, 0);
  text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
  return text.replace(QStringLiteral("&&"), QStringLiteral("&"));
}

// Separators and submenu entries are not Normal and fail here, as does an option of another type.
// The callers dereference their own cast only after this test.
bool IsPictureItem(const QStyleOption* option) {
  const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
  return item && item->menuItemType == QStyleOptionMenuItem::Normal && !item->icon.isNull();
}

// The check column of the base style, measured on an ordinary item.
int32_t CheckColumn(const QStyle& base, const QStyleOptionMenuItem& item, const QWidget* widget) {
  // With an icon of 16 and an indicator of 13 the column is 16 + 8 = 24.
  const int32_t icon = base.pixelMetric(QStyle::PM_SmallIconSize, &item, widget);
  return std::max(icon, base.pixelMetric(QStyle::PM_IndicatorWidth, &item, widget)) + 8;
}

class TPictureMenuStyle final : public QProxyStyle {
public:
  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                         const QWidget* widget) const override {
    if (type != CT_MenuItem || !IsPictureItem(option)) return QProxyStyle::sizeFromContents(type, option, size, widget);
    const auto& item = *qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    const QSize picture = PictureSize(item.icon);
    int32_t width = picture.width();
    if (!item.text.isEmpty()) {
      QFont bold = item.font;
      bold.setBold(true);
      // Measured in bold because it is drawn in bold; the plain font would usually come out too
      // narrow.
      const int32_t caption = QFontMetrics(bold).horizontalAdvance(CaptionText(item)) + ScaleUI(4);
      width = CaptionBeside(widget) ? width + ScaleUI(12) + caption : std::max(width, caption);
    }
    // For a picture of 100 x 40, a caption of 120, a column of 24 and scaling of 1, the item is 24
    // + 120 + 4 = 148 wide and 40 + 30 + 4 = 74 high; with the caption beside it, 260 by 44.
    return QSize(CheckColumn(*baseStyle(), item, widget) + width + 2 * PictureMargin,
                 picture.height() + CaptionHeight(item, widget) + 2 * PictureMargin);
  }

  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    if (element != CE_MenuItem || !IsPictureItem(option)) {
      QProxyStyle::drawControl(element, option, painter, widget);
      return;
    }
    const auto& item = *qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    // The base style paints the highlight and the check mark of an item without caption.
    QStyleOptionMenuItem frame = item;
    frame.icon = QIcon();
    frame.text.clear();
    // Has to come before the picture and caption, which would otherwise be covered by the
    // highlight.
    QProxyStyle::drawControl(element, &frame, painter, widget);
    const QSize size = PictureSize(item.icon);
    const QIcon::Mode mode = !(item.state & State_Enabled) ? QIcon::Disabled : QIcon::Normal;
    const QPixmap picture = item.icon.pixmap(size, 1.0, mode);
    const int32_t left = item.rect.left() + CheckColumn(*baseStyle(), item, widget) + PictureMargin;
    const int32_t caption = CaptionHeight(item, widget);
    // Centres the picture in the height left above the caption: 74 - 30 - 40 leaves 4, so it
    // starts 2 below the item's top.
    const int32_t top = item.rect.top() + (item.rect.height() - caption - size.height()) / 2;
    painter->drawPixmap(left, top, picture);
    if (item.text.isEmpty()) return;
    painter->save();
    QFont bold = item.font;
    bold.setBold(true);
    painter->setFont(bold);
    // A disabled item keeps the ordinary text colour even while selected.
    const bool highlighted = (item.state & State_Selected) && (item.state & State_Enabled);
    painter->setPen(item.palette.color(highlighted ? QPalette::HighlightedText : QPalette::Text));
    if (CaptionBeside(widget)) {
      const int32_t x = left + size.width() + ScaleUI(12);
      painter->drawText(QRect(x, item.rect.top(), item.rect.right() - x, item.rect.height()),
                        Qt::AlignLeft | Qt::AlignVCenter, CaptionText(item));
    } else {
      // bottom() is the last row inside the item, hence the + 1. At height 74 the caption starts
      // at 73 + 1 - 2 - 30 = 42, right under a picture that ends there.
      const QRect row(left, item.rect.bottom() + 1 - PictureMargin - caption, item.rect.right() - left, caption);
      painter->drawText(row, Qt::AlignCenter, CaptionText(item));
    }
    painter->restore();
  }
};

}  // namespace

// Takes the size with the largest area, the first one on a tie. An icon that lists no sizes counts
// as 16 x 16.
QSize PictureSize(const QIcon& icon) {
  QSize best;
  for (const QSize& size : icon.availableSizes())
    if (size.width() * size.height() > best.width() * best.height()) best = size;
  return best.isValid() ? best : QSize(16, 16);
}

void UsePictureItems(QMenu& menu) {
  if (UsesPictureItems(menu)) return;
  auto* style = new TPictureMenuStyle();
  // setStyle does not take ownership, so the menu becomes the parent and deletes the style with
  // itself.
  style->setParent(&menu);
  menu.setStyle(style);
  menu.setProperty("pictureItems", true);
}

bool UsesPictureItems(const QMenu& menu) { return menu.property("pictureItems").toBool(); }

void UsePlainItems(QMenu& menu) {
  if (!UsesPictureItems(menu)) return;
  // Fetched before the reset, after which style() would answer with the application's style.
  QStyle* own = menu.style();
  menu.setStyle(nullptr);
  menu.setProperty("pictureItems", false);
  // The parent test spares a style that the menu does not own. Deletion waits for the event loop,
  // in case the style is still in use further up the call stack.
  if (own && own->parent() == &menu) own->deleteLater();
}

}  // namespace tessarin
