/*
 * Shows marked-up text as rows with links, check boxes and glyphs, and turns mouse events into
 * callbacks about those links. FormatText must run first for new text: it lays the rows out, binds
 * the top line to the caller's variable or the box's own, and sets up the scroll bar. Painting
 * then walks the bytes of each visible row and advances by the widths the layout stored. The hot
 * and pressed links are pointers into the layout, so they are dropped or looked up again around
 * anything that may lay out anew. FScrollSync is off while the box itself moves the bar, so that
 * its OnChange does not act on the box's own changes.
 */
#include "controls/THyperBox.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleHints>
#include <QTextDocument>
#include <QToolTip>
#include <QWheelEvent>
#if QT_VERSION >= QT_VERSION_CHECK(6, 10, 0)
#include <QAccessibilityHints>
#endif

#include <cstdlib>

#include "controls/TScrollBarEx.h"
#include "foundation/PictureRoutines.h"
#include "foundation/SharedGlyphs.h"

namespace tessarin {

namespace {

// Red sits in the lowest byte: 0x0080FF gives red 255, green 128, blue 0.
QColor FromColorRef(int32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
int32_t ToColorRef(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

// The box takes its background from the bars' colour scheme; a dark scheme is one whose
// background has every channel at most 80.
bool IsDarkBackground(int32_t c) { return (c & 0xFF) <= 80 && ((c >> 8) & 0xFF) <= 80 && ((c >> 16) & 0xFF) <= 80; }

// How much a glyph is lightened while its link is shown active, in tenths.
constexpr int32_t ActiveGlyphLightening = 4;

// Themes that ask for high contrast name it in the theme the desktop hands to programs.
int32_t DesktopHighContrastSetting() {
#if QT_VERSION >= QT_VERSION_CHECK(6, 10, 0)
  // Only a clear wish for high contrast settles it here; any other answer falls through to the
  // theme name.
  if (QGuiApplication::styleHints()->accessibility()->contrastPreference() == Qt::ContrastPreference::HighContrast)
    return 1;
#endif
  // A theme name that is set decides either way; -1 leaves the decision to the comparison of
  // colours.
  const QByteArray theme = qgetenv("GTK_THEME").toLower();
  if (!theme.isEmpty()) return theme.contains("highcontrast") ? 1 : 0;
  return -1;
}

}  // namespace

// schemeHint is 1 for light, 2 for dark and 0 for unknown, and only 0 lets the window's lightness
// decide. Without a contrast setting, black text (0) on white (255) differs by 255 and counts as
// high contrast, while black on a window of lightness 239 does not.
TDesktopScheme ClassifyDesktopScheme(int32_t schemeHint, const QColor& window, const QColor& windowText,
                                     int32_t highContrastSetting) {
  TDesktopScheme scheme;
  scheme.Dark = schemeHint == 2 || (schemeHint == 0 && window.lightness() < 128);
  // Ordinary themes soften one end or the other (a grey window, a dark grey text); contrast
  // themes keep both at the extremes.
  scheme.HighContrast = highContrastSetting >= 0 ? highContrastSetting == 1
                                                 : std::abs(window.lightness() - windowText.lightness()) >= 250;
  return scheme;
}

TDesktopScheme CurrentDesktopScheme() {
  // With a Qt older than 6.5 the hint stays 0, so the palette alone tells dark from light.
  int32_t hint = 0;
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
  switch (QGuiApplication::styleHints()->colorScheme()) {
    case Qt::ColorScheme::Light: hint = 1; break;
    case Qt::ColorScheme::Dark: hint = 2; break;
    default: break;
  }
#endif
  const QPalette palette = QGuiApplication::palette();
  return ClassifyDesktopScheme(hint, palette.color(QPalette::Window), palette.color(QPalette::WindowText),
                               DesktopHighContrastSetting());
}

// Returns the text untouched when its widest line fits or when it is already rich text; otherwise
// wraps it in a one-cell table of maxWidth pixels.
QString HintWithinWidth(const QString& text, const QFont& font, int32_t maxWidth) {
  const QFontMetrics metrics(font);
  int32_t widest = 0;
  for (const QString& line : text.split(u'\n')) widest = std::max(widest, int32_t(metrics.horizontalAdvance(line)));
  if (widest <= maxWidth || Qt::mightBeRichText(text)) return text;
  // A tip wraps its words only as rich text, and then as wide as a table cell lets it.
  QString escaped = text.toHtmlEscaped();
  // The breaks go in after the escaping, which would otherwise turn the tags themselves into
  // visible text.
  escaped.replace(u'\n', QStringLiteral("<br>"));
  // The text is filled in last, so a "%1" within it is not taken for a placeholder.
  return QStringLiteral("<table width=\"%1\"><tr><td>%2</td></tr></table>").arg(maxWidth).arg(escaped);
}

THyperBox::THyperBox(QWidget* parent) : QWidget(parent), FScrollBar(new TScrollBarEx(this)) {
  setMouseTracking(true);
  QFont font(QStringLiteral("Arial"));
  font.setPointSize(8);
  setFont(font);
  FLayout.BackColor = ToColorRef(palette().color(QPalette::Base));
  FLayout.TextColor = 0;
  FLayout.LineHeight = std::max(1, QFontMetrics(font).height());
  FLayout.ScrollBarWidth = FScrollBar->Bar().PartSize;
  // The font is read at each call, so a later setFont affects the next layout's widths; LineHeight
  // is taken here once and does not follow by itself.
  FLayout.Measure = [this](uint8_t ch, bool bold) {
    QFont f = this->font();
    f.setBold(bold);
    return int32_t(QFontMetrics(f).horizontalAdvance(QChar(ch)));
  };
  FScrollBar->SetVertical(true);
  FScrollBar->hide();
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
  // Whether glyphs are inverted depends on the desktop scheme at paint time, so a change of scheme
  // needs a repaint.
  connect(QGuiApplication::styleHints(), &QStyleHints::colorSchemeChanged, this, [this] { update(); });
#endif
  FScrollBar->OnChange = [this](QObject*) {
    if (!FScrollSync) return;
    FScrollSync = false;
    // The bar's range runs to the last row, but the top line stops where the last page is full:
    // with 100 rows and 20 visible, position 95 becomes 80. With fewer rows than fit, it becomes
    // 0.
    const int32_t p = std::max(0, std::min(FScrollBar->Position(), int32_t(FLayout.Rows().size()) - FLayout.VisibleRows));
    FScrollBar->SetPosition(p);
    if (p != *FTopLine) {
      *FTopLine = p;
      update();
    }
    FScrollSync = true;
  };
  // During a drag the mouse may rest outside the box and send no move events, so the timer asks
  // for the cursor's position itself.
  FDragTimer.setInterval(200);
  connect(&FDragTimer, &QTimer::timeout, this, [this] { DragScroll(mapFromGlobal(QCursor::pos()).y()); });
}

// A width of 0 means the widget's own width. The box keeps topLineVar and writes to it when
// scrolling, so the variable must live until the next FormatText or the end of the box.
void THyperBox::FormatText(int32_t width, int32_t* topLineVar) {
  FTopLine = topLineVar ? topLineVar : &FOwnTopLine;
  // Both pointers refer to the old layout's links and must be gone before the new layout replaces
  // them.
  FHotLink = FPressedLink = nullptr;
  FLayout.FormatText(width ? width : this->width(), *FTopLine);
  const int32_t rows = int32_t(FLayout.Rows().size());
  if (FLayout.NeedsScrollBar()) {
    // While suspended, a bar that is needed keeps its old state, so FormatText has to run again
    // after Suspended is cleared.
    if (!Suspended) {
      FScrollSync = false;
      TScrollBarParts& bar = FScrollBar->Bar();
      bar.Max = rows - 1;
      // Paging keeps one row of the old page in view: 20 visible rows move by 19.
      bar.LargeChange = std::max(1, FLayout.VisibleRows - 1);
      bar.PageSize = FLayout.VisibleRows;
      bar.Position = *FTopLine;
      FScrollBar->setGeometry(this->width() - bar.PartSize - 2, 2, bar.PartSize, height() - 4);
      FScrollBar->CalcParts(height() - 4);
      FScrollBar->show();
      FScrollSync = true;
    }
  } else {
    FScrollBar->hide();
  }
  // The text under a resting mouse may have changed, so the hot link is looked up without waiting
  // for a move.
  UpdateHotLink(mapFromGlobal(QCursor::pos()));
  if (!Suspended) update();
}

// Does nothing while the same link stays under the mouse, so OnHotLinkChange and the repaint come
// only on a real change. A point outside the box counts as no link.
void THyperBox::UpdateHotLink(QPoint point) {
  const THyperBoxHLink* hot = rect().contains(point) ? FLayout.HitTest(point.x(), point.y(), *FTopLine) : nullptr;
  if (hot == FHotLink) return;
  FHotLink = hot;
  if (OnHotLinkChange) OnHotLinkChange();
  update();
}

// Passive links are found by the hit test too, but for painting they count as plain text.
const THyperBoxHLink* THyperBox::ActiveLink(int32_t index) const {
  const THyperBoxHLink* link = FLayout.LinkAt(index);
  return link && !link->Passive ? link : nullptr;
}

// A pressed link stays active even when the mouse has left it. Other links do not light up under
// the mouse while one is pressed, except during a drag, where the link under the mouse shows as
// well.
bool THyperBox::ShownActive(const THyperBoxHLink* link) const {
  return link && (link == FPressedLink || (link == FHotLink && (!FPressedLink || FDragging)));
}

QFont THyperBox::FontFor(const THyperBoxState& state, const THyperBoxHLink* link) const {
  QFont f = font();
  f.setBold(state.Bold);
  const bool underline = LinkStyle && ShownActive(link);
  f.setUnderline(underline);
  return f;
}

// Without LinkStyle a link keeps the colour of its text; when active it changes only if that text
// already has LinkColor.
QColor THyperBox::ColorFor(const THyperBoxState& state, const THyperBoxHLink* link) const {
  const QColor text = FromColorRef(state.TextColor);
  if (!link) return text;
  if (ShownActive(link))
    return LinkStyle || text == LinkColor ? ActiveLinkColor : text;
  return LinkStyle ? LinkColor : text;
}

void THyperBox::PaintRow(QPainter& painter, const THyperBoxLine& row, int32_t x, int32_t y) {
  // Bold and colours set in earlier rows carry over through the row's stored state, so a row can
  // be painted without reading those before it.
  THyperBoxState state = row.State;
  const int32_t lh = FLayout.LineHeight;
  // The caller has already added 8, so the text starts at RowStartX plus the horizontal scroll.
  x += FLayout.RowStartX(row) - 8;
  const std::string& data = FLayout.Data;
  const int32_t end = row.Start + row.Length;
  int32_t i = row.Start;
  // The layout stores one width per byte of the row, counted from the row's start; markup bytes
  // have width 0.
  const auto room = [&row](int32_t index) { return row.Widths[size_t(index - row.Start)]; };
  while (i < end) {
    const uint8_t c = uint8_t(data[size_t(i)]);
    const THyperBoxHLink* link = ActiveLink(i);
    switch (c) {
      case HyperCode::Expanded:
      case HyperCode::Collapsed: {
        const QRect box(x, y + (lh - 9) / 2, 9, 9);
        painter.setPen(FromColorRef(state.TextColor));
        painter.setBrush(Qt::NoBrush);
        // A one-pixel pen draws a rectangle one pixel wider and taller than its size, hence the 8
        // by 8 rectangle for a 9 by 9 box.
        painter.drawRect(box.adjusted(0, 0, -1, -1));
        // The hot box gets a second frame one pixel outside the first: for a box at x = 10 the
        // verticals fall on 9 and 19.
        if (link && link == FHotLink) painter.drawRect(box.adjusted(-1, -1, 0, 0));
        painter.drawLine(x + 2, box.center().y(), x + 6, box.center().y());
        // The horizontal stroke alone is a minus; this one makes it a plus.
        if (c == HyperCode::Collapsed) painter.drawLine(box.center().x(), box.top() + 2, box.center().x(), box.top() + 6);
        x += room(i);
        ++i;
        continue;
      }
      case HyperCode::Unchecked:
      case HyperCode::Checked: {
        const QRect box(x, y + (lh - 13) / 2, 13, 13);
        // The box under the mouse (or pressed) goes flat; a box outside any link is flat
        // unless a link is both hot and pressed.
        const bool flat = link ? link == FHotLink || link == FPressedLink : !FHotLink || !FPressedLink;
        PaintCheckFrame(painter, box, flat);
        painter.setPen(FromColorRef(state.TextColor));
        if (c == HyperCode::Checked) {
          painter.drawLine(box.left() + 3, box.center().y(), box.center().x(), box.bottom() - 3);
          painter.drawLine(box.center().x(), box.bottom() - 3, box.right() - 3, box.top() + 3);
        }
        x += room(i);
        ++i;
        continue;
      }
      case HyperCode::Step:
        x += room(i);
        ++i;
        continue;
      case HyperCode::Bold: state.Bold = !state.Bold; ++i; continue;
      case HyperCode::Grey:
        // The code is a toggle: its second occurrence returns to the layout's text colour, not to
        // a colour set before the first.
        state.TextColor = state.TextColor == FLayout.GreyColor ? FLayout.TextColor : FLayout.GreyColor;
        ++i;
        continue;
      case HyperCode::TextColor:
      case HyperCode::BackColor: {
        // The decimal colour stands between two bytes of the same code, so "255" between them sets
        // red. An empty number restores the layout's default. If the closing code is absent, the
        // scan stops at the row's end and so does the painting.
        int32_t j = i + 1;
        std::string number;
        while (j < end && uint8_t(data[size_t(j)]) != c) number += data[size_t(j++)];
        const int32_t value = number.empty() ? (c == HyperCode::TextColor ? FLayout.TextColor : FLayout.BackColor)
                                             : std::atoi(number.c_str());
        (c == HyperCode::TextColor ? state.TextColor : state.BackColor) = value;
        i = j + 1;
        continue;
      }
      case HyperCode::LineEnd: return;
      case HyperCode::Rule:
        // A rule takes up the rest of the row, so whatever follows it there is not painted.
        painter.fillRect(x, y + lh / 2, FLayout.LayoutWidth(), 2, QColor(0xC0, 0xC0, 0xFF));
        painter.fillRect(x + 1, y + lh / 2 + 1, FLayout.LayoutWidth(), 1, QColor(0xE0, 0xE0, 0xE0));
        return;
      case HyperCode::Swatch:
      case HyperCode::Glyph: {
        int32_t j = i + 1;
        std::string number;
        while (j < end && uint8_t(data[size_t(j)]) != c) number += data[size_t(j++)];
        if (c == HyperCode::Swatch) {
          const QRect box(x, y + (lh - 12) / 2, 12, 12);
          painter.fillRect(box, FromColorRef(std::atoi(number.c_str())));
          painter.setPen(FromColorRef(FLayout.TextColor));
          painter.setBrush(Qt::NoBrush);
          painter.drawRect(box.adjusted(0, 0, -1, -1));
          x += 12;
        } else {
          DrawGlyph(painter, std::atoi(number.c_str()), x, y, state.BackColor, ShownActive(link));
          // i still points at the opening code, which carries the width of the whole glyph; the
          // digits after it are skipped below.
          x += room(i);
        }
        i = j + 1;
        continue;
      }
      default:
        break;
    }
    if (c < 32 || room(i) == 0) {
      // Link headers and the other markup take no room.
      ++i;
      continue;
    }
    // A run of text up to the next control code or the row's end, drawn at once.
    int32_t j = i;
    int32_t runWidth = 0;
    QString run;
    while (j < end && uint8_t(data[size_t(j)]) >= 32) {
      // Byte 160 is the no-break space of Latin-1; it is drawn as an ordinary space and, at a
      // row's end, trimmed like one.
      run += QChar(uint8_t(data[size_t(j)]) == 160 ? u' ' : char16_t(uint8_t(data[size_t(j)])));
      runWidth += room(j);
      ++j;
    }
    // Without the trailing spaces, the underline of an active link ends at its last visible
    // character.
    if (j == end)
      while (run.endsWith(u' ')) run.chop(1);
    painter.setFont(FontFor(state, link));
    painter.setPen(ColorFor(state, link));
    // The 4 spare pixels only widen the drawing rectangle; x moves on by the stored widths alone.
    painter.drawText(QRect(x, y, runWidth + 4, lh), Qt::AlignLeft | Qt::AlignVCenter, run);
    x += runWidth;
    i = j;
  }
}

void THyperBox::PaintCheckFrame(QPainter& painter, const QRect& box, bool flat) {
  painter.fillRect(box, Qt::white);
  const QRect r = box.adjusted(0, 0, -1, -1);
  // The second colour is drawn last and so covers the two corners that both pairs of lines share.
  const auto frame = [&painter](const QRect& f, const QColor& topLeft, const QColor& bottomRight) {
    painter.setPen(topLeft);
    painter.drawLine(f.topLeft(), f.topRight());
    painter.drawLine(f.topLeft(), f.bottomLeft());
    painter.setPen(bottomRight);
    painter.drawLine(f.bottomLeft(), f.bottomRight());
    painter.drawLine(f.topRight(), f.bottomRight());
  };
  if (flat) {
    frame(r, QColor(0x80, 0x80, 0x80), QColor(0x80, 0x80, 0x80));
  } else {
    // Sunken: a shadow and a dark line top-left against a light and a silver line bottom-right.
    frame(r, QColor(0x80, 0x80, 0x80), Qt::white);
    frame(r.adjusted(1, 1, -1, -1), QColor(0x40, 0x40, 0x40), QColor(0xC0, 0xC0, 0xC0));
  }
}

void THyperBox::DrawGlyph(QPainter& painter, int32_t index, int32_t x, int32_t y, int32_t backColor, bool active) {
  if (index < 0 || index >= SharedGlyphCount) return;
  TBitmap32 bitmap;
  GetSharedGlyph(index, bitmap, uint32_t(backColor), logicalDpiX());
  if (bitmap.Empty()) return;
  if (active) LightenBitmap(bitmap, ActiveGlyphLightening);
  // The first QImage only wraps the bitmap's pixels; the conversion makes an own copy with an
  // alpha channel, which the steps below can change.
  QImage glyph = QImage(bitmap.Pixels.data(), bitmap.Width, bitmap.Height, bitmap.Stride, QImage::Format_RGB32)
                     .convertToFormat(QImage::Format_ARGB32);
  // Light glyphs on a dark scheme: the owner asks for it where its glyphs would vanish.
  if (InvertGlyphs && (CurrentDesktopScheme().Dark || IsDarkBackground(FLayout.BackColor)))
    glyph.invertPixels(QImage::InvertRgb);
  // The corner shows the background the glyph was put on; the row's own background shows there.
  const QRgb corner = glyph.pixel(0, 0);
  // Pixels inside the glyph turn transparent too if they match the corner exactly. The corner is
  // read after the inversion, so both sides of the comparison are inverted alike.
  for (int32_t py = 0; py < glyph.height(); ++py) {
    auto* line = reinterpret_cast<QRgb*>(glyph.scanLine(py));
    for (int32_t px = 0; px < glyph.width(); ++px)
      if (line[px] == corner) line[px] = 0;
  }
  painter.drawImage(x, y + (FLayout.LineHeight - glyph.height()) / 2, glyph);
}

void THyperBox::paintEvent(QPaintEvent*) {
  if (Suspended) return;
  // Rows are painted into an image first and only its inner part is copied to the widget, so text
  // running past the edge does not cover the border or the bar.
  QImage image(size(), QImage::Format_RGB32);
  image.fill(FromColorRef(FLayout.BackColor));
  {
    QPainter painter(&image);
    painter.setFont(font());
    const int32_t top = *FTopLine;
    const int32_t rows = int32_t(FLayout.Rows().size());
    // The sum is made in 64 bits, so a very large number of visible rows cannot overflow it.
    const int64_t last = std::min<int64_t>(rows, int64_t(top) + FLayout.VisibleRows);
    for (int32_t i = top; i < last; ++i) {
      const THyperBoxLine& row = FLayout.Rows()[size_t(i)];
      const int32_t y = FLayout.TopMargin + (i - top) * FLayout.LineHeight;
      // The whole row gets the background it starts with; a background code within the row affects
      // only the glyphs after it.
      painter.fillRect(0, y, width(), FLayout.LineHeight, FromColorRef(row.State.BackColor));
      if (!FLayout.Data.empty()) PaintRow(painter, row, 8 + FLayout.ScrollX, y);
    }
  }
  QPainter screen(this);
  const int b = Border ? 1 : 0;
  const int bar = FScrollBar->isVisible() ? FScrollBar->width() : 0;
  // The border takes two pixels on each side: a box 200 wide with a 16-pixel bar leaves 200-4-16 =
  // 180.
  const QRect inner(2 * b, 2 * b, width() - 4 * b - bar, height() - 4 * b);
  screen.drawImage(inner.topLeft(), image, inner);
  if (Border) {
    const QRect r = rect().adjusted(0, 0, -1, -1);
    screen.setPen(Qt::gray);
    screen.drawLine(r.topLeft(), r.topRight());
    screen.drawLine(r.topLeft(), r.bottomLeft());
    screen.setPen(FromColorRef(FLayout.BackColor));
    screen.drawLine(r.bottomLeft(), r.bottomRight());
    screen.drawLine(r.topRight(), r.bottomRight());
    const QRect in = r.adjusted(1, 1, -1, -1);
    screen.setPen(QColor(0x40, 0x40, 0x40));
    screen.drawLine(in.topLeft(), in.topRight());
    screen.drawLine(in.topLeft(), in.bottomLeft());
    screen.setPen(QColor(Qt::lightGray));
    screen.drawLine(in.bottomLeft(), in.bottomRight());
    screen.drawLine(in.topRight(), in.bottomRight());
  }
}

void THyperBox::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  // The press only marks the link; the click is reported on release, or when the movement turns
  // into a drag.
  FPressedLink = FHotLink;
  FPress = event->position().toPoint();
  update();
}

void THyperBox::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  UpdateHotLink(point);
  Qt::CursorShape cursor = Qt::ArrowCursor;
  if (FPressedLink && DragLinks && OnLinkDrag && (event->buttons() & Qt::LeftButton)) {
    // Five pixels along either axis start a drag: 4 right and 4 down do not, 5 right does. The
    // link is reported as clicked first, so the owner can act on it before the drag callbacks
    // begin.
    if (!FDragging && (std::abs(point.x() - FPress.x()) >= 5 || std::abs(point.y() - FPress.y()) >= 5)) {
      // The handler may lay the box out again, which frees the links; it gets a copy.
      if (!FPressedLink->Passive && OnLinkClick) {
        const THyperBoxHLink link = *FPressedLink;
        OnLinkClick(link, FPress, false);
      }
      // After that handler the old pointer may be stale, so the link is found again at the place
      // of the press.
      FPressedLink = FLayout.HitTest(FPress.x(), FPress.y(), *FTopLine);
      FDragging = true;
      FDragTimer.start();
    }
  }
  if (FDragging) {
    if (OnLinkDrag) OnLinkDrag(this, cursor);
  } else if (OnCursor) {
    // While a link is pressed, its own cursor stays, whatever lies under the mouse.
    if (FPressedLink) cursor = OnCursor(FPressedLink->Id);
    else if (FHotLink && !FHotLink->Passive) cursor = OnCursor(FHotLink->Id);
  }
  setCursor(cursor);
}

void THyperBox::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  if (FDragging) {
    FDragging = false;
    FDragTimer.stop();
    if (OnDragEnd) OnDragEnd(this);
  } else if (OnLinkClick && FHotLink && FHotLink == FPressedLink && !FHotLink->Passive) {
    // A click counts only if the button is released over the link it was pressed on. The handler
    // gets a copy because it may lay out the text anew.
    const THyperBoxHLink link = *FHotLink;
    FPressedLink = nullptr;
    OnLinkClick(link, event->position().toPoint(), false);
  }
  FPressedLink = nullptr;
  UpdateHotLink(event->position().toPoint());
  update();
}

void THyperBox::mouseDoubleClickEvent(QMouseEvent* event) {
  if (OnLinkClick && FHotLink) {
    const THyperBoxHLink link = *FHotLink;
    OnLinkClick(link, event->position().toPoint(), true);
  }
  // Qt sends another release after the double click; with no pressed link it does not count as a
  // further single click.
  FPressedLink = nullptr;
  UpdateHotLink(event->position().toPoint());
  update();
}

void THyperBox::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  if (!FHotLink) return;
  // No move events follow once the mouse is outside, so the link would otherwise stay lit.
  FHotLink = nullptr;
  if (OnHotLinkChange) OnHotLinkChange();
  update();
}

void THyperBox::wheelEvent(QWheelEvent* event) {
  const int32_t delta = event->angleDelta().y();
  if (!FScrollBar->isVisible() || delta == 0) return QWidget::wheelEvent(event);
  // FScrollSync is on here, so the bar's OnChange limits the position and stores the new top line.
  FScrollBar->SetPosition(WheelTarget(FScrollBar->Bar(), delta, QApplication::wheelScrollLines()));
  event->accept();
}

// Scrolls faster the further y lies outside the box, but by at least one row: with rows of 16
// pixels, y = -5 moves one row and y = -40 two. Inside the box, or at the end of the text, nothing
// happens.
void THyperBox::DragScroll(int32_t y) {
  const int32_t rows = int32_t(FLayout.Rows().size());
  const int32_t lh = std::max(1, FLayout.LineHeight);
  int32_t& top = *FTopLine;
  if (y < 0 && top > 0)
    top = std::max(0, top - std::max(1, -y / lh));
  else if (y > height() && top + FLayout.VisibleRows < rows)
    top = std::min(rows - FLayout.VisibleRows, top + std::max(1, (y - height()) / lh));
  else
    return;
  // The top line is already set, so the bar only has to follow.
  FScrollSync = false;
  FScrollBar->SetPosition(top);
  FScrollSync = true;
  update();
}

namespace {
// The pointer turns null by itself if the box is destroyed while its menu is open.
QPointer<THyperBox> GMenuOpenBox;
}  // namespace

THyperBox* THyperBox::MenuOpenBox() { return GMenuOpenBox.data(); }

void THyperBox::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = PopupMenu ? PopupMenu() : nullptr;
  if (!menu) return QWidget::contextMenuEvent(event);
  event->accept();
  GMenuOpenBox = this;
  // exec runs its own event loop and returns when the menu closes; until then MenuOpenBox names
  // this box.
  menu->exec(event->globalPos());
  GMenuOpenBox = nullptr;
}

// A new desktop palette may bring another scheme, which the glyphs follow.
void THyperBox::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) update();
}

bool THyperBox::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    // The link is looked up at the tip's own position instead of taking the hot link; where there
    // is no hint, a tip still showing is hidden.
    const THyperBoxHLink* link = FLayout.HitTest(help->pos().x(), help->pos().y(), *FTopLine);
    const QString text = link && !link->Passive && OnLinkHint ? OnLinkHint(link->Id, link->Id2) : QString();
    if (text.isEmpty())
      QToolTip::hideText();
    else
      QToolTip::showText(help->globalPos(), HintWithinWidth(text, QToolTip::font(), HyperBoxHintWidth), this);
    return true;
  }
  return QWidget::event(event);
}

}  // namespace tessarin
