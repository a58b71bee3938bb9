/*
 * Paints a horizontal or vertical ruler from a model of the document's settings and a geometry
 * already worked out in pixels. PaintRuler is the entry point and works back to front, so whatever
 * is drawn later covers what is already there. A vertical ruler ends after its margins, text part
 * and scale; a horizontal one goes on to gaps, indents, tabs and the selector box at its left end.
 * The helpers keep no state of their own, but they share the painter and leave pens and the font
 * changed on it, so a new drawing step must set what it needs.
 */
#include "ui/docwindow/RulerPaint.h"

#include <QFont>
#include <QPolygon>

#include "foundation/TTabManager.h"

namespace tessarin {

namespace {

QRect ToQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }

// Draws nothing for an empty or reversed span, so PaintRuler can pass differences such as
// PageStart to TextStart without checking their order.
void FillSpan(QPainter& p, const TRect& r, const QColor& color) {
  if (r.Width() > 0 && r.Height() > 0) p.fillRect(ToQRect(r), color);
}

// Raised frame: light on the top and left, dark on the bottom and right.
void RaisedFrame(QPainter& p, const QRect& r, const TRulerColors& colors) {
  p.fillRect(r, colors.Background);
  p.setPen(colors.Core);
  p.drawLine(r.topLeft(), r.topRight());
  p.drawLine(r.topLeft(), r.bottomLeft());
  // The dark lines come second, so the top right and bottom left corner pixels, which both pairs
  // of lines touch, end up dark.
  p.setPen(colors.Disabled);
  p.drawLine(r.bottomLeft(), r.bottomRight());
  p.drawLine(r.topRight(), r.bottomRight());
}

void DrawScale(QPainter& p, const TRulerModel& model, const TRulerGeometry& g, const TRulerMetrics& m,
               const TRulerColors& colors) {
  const int32_t ppi = g.Vertical ? model.ZoomedPpiY : model.ZoomedPpiX;
  // A horizontal ruler outside view mode 0 and print preview gets no scale before its zero point;
  // otherwise the geometry decides how far back it runs.
  const int32_t backward = !g.Vertical && model.ViewMode != 0 && !model.PrintPreview ? 0 : g.ScaleBackward;
  const auto ticks = RulerTicks(g.Scale, model.Unit, ppi, g.Zero, g.ScaleForward, backward, m);
  QFont font("Arial");
  font.setPointSize(7);
  p.setFont(font);
  p.setPen(colors.Text);
  const QFontMetrics metrics(font);
  const int32_t bandStart = m.BandOffset;
  const int32_t bandSize = g.Vertical ? m.BandWidth : m.BandHeight;
  for (const TRulerTick& t : ticks) {
    // A tick with a positive length is a mark, centred across the band: length 4 in a band of 14
    // starts 5 pixels in. Any other tick is drawn as its number.
    if (t.Length > 0) {
      const int32_t from = bandStart + (bandSize - t.Length) / 2;
      if (g.Vertical)
        p.fillRect(from, t.Pos, t.Length, 1, colors.Text);
      else
        p.fillRect(t.Pos, from, 1, t.Length, colors.Text);
      continue;
    }
    const QString number = QString::number(t.Number);
    const int32_t width = metrics.horizontalAdvance(number);
    if (g.Vertical) {
      p.save();
      // The origin moves to the number's centre before the turn, so the text rectangle can lie
      // around (0, 0) and the number reads upward. The save and restore keep the turn from
      // reaching later ticks.
      p.translate(bandStart + bandSize / 2, t.Pos);
      p.rotate(-90);
      p.drawText(QRect(-width / 2 - 1, -bandSize / 2, width + 2, bandSize), Qt::AlignCenter, number);
      p.restore();
    } else {
      p.drawText(QRect(t.Pos - width / 2 - 1, bandStart, width + 2, bandSize), Qt::AlignCenter, number);
    }
  }
}

void DrawColumnGaps(QPainter& p, const TRulerModel& model, const TRulerGeometry& g, const TRulerMetrics& m,
                    const TRulerColors& colors) {
  for (const TRulerColumnGap& gap : g.ColumnGaps) {
    const QRect r = ToQRect(gap.Rect);
    p.fillRect(r, colors.Margin);
    const int32_t edge = m.GapEdgeWidth;
    RaisedFrame(p, QRect(r.left(), r.top(), edge, r.height()), colors);
    // QRect::right() is the last pixel inside, hence the + 1: a gap at 100 of width 20 with an
    // edge of 4 gets its right frame on 116 to 119.
    RaisedFrame(p, QRect(r.right() + 1 - edge, r.top(), edge, r.height()), colors);
    // The grip appears only when column widths may differ and the gap is wider than the grip.
    if (model.Columns.EqualWidth || r.width() <= m.GripSize) continue;
    const int32_t gx = r.left() + (r.width() - m.GripSize) / 2;
    const int32_t gy = r.top() + (r.height() - m.GripSize) / 2;
    for (int32_t y = 0; y < m.GripSize; ++y)
      for (int32_t x = 0; x < m.GripSize; ++x)
        p.fillRect(gx + x, gy + y, 1, 1, (x + y) % 2 == 0 ? colors.Text : colors.Core);
    if (r.width() > 2 * m.GripSize) {
      p.fillRect(r.left() + edge + 3, r.top() + 2, 2, r.height() - 4, colors.Disabled);
      // Mirrors the left bar: 2 pixels wide, with 3 pixels left free before the frame.
      p.fillRect(r.right() + 1 - edge - 5, r.top() + 2, 2, r.height() - 4, colors.Disabled);
    }
  }
}

void DrawPentagon(QPainter& p, const QPolygon& shape, const QColor& outline, const TRulerColors& colors) {
  p.setPen(outline);
  p.setBrush(colors.Core);
  p.drawPolygon(shape);
  p.setBrush(Qt::NoBrush);
}

void DrawIndents(QPainter& p, const TRulerModel& model, const TRulerGeometry& g, const TRulerMetrics& m,
                 const TRulerColors& colors) {
  const TShownIndent first = ShownIndent(model, ParValue::FirstIndent);
  const TShownIndent left = ShownIndent(model, ParValue::LeftIndent);
  const TShownIndent right = ShownIndent(model, ParValue::RightIndent);
  const int32_t h = m.IndentWidth / 2;
  const int32_t tri = m.IndentTriangle;
  const int32_t top = g.Band.Top;
  // The last row inside the band, since polygon points are pixels that get drawn. With Band.Bottom
  // 20 and a triangle of 8, the lower markers run from row 12 to row 19.
  const int32_t bottom = g.Band.Bottom - 1;
  const int32_t side = tri / 2;
  const auto up = [&](int32_t x) {
    return QPolygon({QPoint(x, bottom - tri + 1), QPoint(x + h, bottom - tri + 1 + h), QPoint(x + h, bottom),
                     QPoint(x - h, bottom), QPoint(x - h, bottom - tri + 1 + h)});
  };
  // The first-line indent counts from the left indent: left 720 and first -360 put the marker at
  // 360. As its place depends on both values, a mixed state in either one greys its outline.
  const int32_t fx = RulerIndentX(model, g, left.Value + first.Value);
  DrawPentagon(p,
               QPolygon({QPoint(fx - h, top), QPoint(fx + h, top), QPoint(fx + h, top + side - 1),
                         QPoint(fx, top + tri - 1), QPoint(fx - h, top + side - 1)}),
               first.Mixed || left.Mixed ? colors.Disabled : colors.Text, colors);
  const int32_t lx = RulerIndentX(model, g, left.Value);
  const QColor leftOutline = left.Mixed ? colors.Disabled : colors.Text;
  DrawPentagon(p, up(lx), leftOutline, colors);
  p.setPen(leftOutline);
  p.setBrush(colors.Core);
  // A one-pixel outline makes drawRect cover one column and one row more than its size, so the box
  // is as wide as the pentagon's base above it and IndentBox rows high.
  p.drawRect(lx - h, g.Band.Bottom, 2 * h, m.IndentBox - 1);
  p.setBrush(Qt::NoBrush);
  DrawPentagon(p, up(RulerRightIndentX(model, g, right.Value)), right.Mixed ? colors.Disabled : colors.Text, colors);
}

}  // namespace

void DrawTabMarker(QPainter& p, int32_t x, int32_t kind, int32_t bottom, const TRulerMetrics& m,
                   const QColor& color) {
  // A kind outside 0 to 4 borrows the measures of kind 0, which keeps the table lookups in range.
  const auto k = size_t(kind >= 0 && kind <= 4 ? kind : 0);
  const int32_t left = x - m.TabStem[k];
  const int32_t width = m.TabWidth[k];
  const int32_t height = m.TabHeight[k];
  // Bottom is the row just below the marker: with bottom 20 and height 6 the stem fills rows 14 to
  // 19 and the foot rows 18 and 19.
  p.fillRect(x, bottom - height, 2, height, color);
  if (kind != int32_t(TTabKind::Bar)) p.fillRect(left, bottom - 2, width, 2, color);
  if (kind == int32_t(TTabKind::Decimal)) p.fillRect(left + width - m.DecimalDot, bottom - height, m.DecimalDot, m.DecimalDot, color);
}

void PaintRuler(QPainter& p, QSize size, const TRulerModel& model, const TRulerGeometry& g, const TRulerMetrics& m,
                const TRulerColors& colors, const TRulerPaintState& state) {
  p.fillRect(QRect(QPoint(0, 0), size), colors.Background);
  if (g.Vertical) {
    FillSpan(p, {g.Band.Left, g.PageStart, g.Band.Right, g.TextStart}, colors.Margin);
    FillSpan(p, {g.Band.Left, g.TextEnd, g.Band.Right, g.PageEnd}, colors.Margin);
    FillSpan(p, g.TextPart, colors.Core);
    DrawScale(p, model, g, m, colors);
    return;
  }
  if (g.MarginAreasShaded) {
    FillSpan(p, {g.PageStart, g.Band.Top, g.TextStart, g.Band.Bottom}, colors.Margin);
    FillSpan(p, {g.TextEnd, g.Band.Top, g.PageEnd, g.Band.Bottom}, colors.Margin);
  }
  FillSpan(p, g.TextPart, colors.Core);
  DrawScale(p, model, g, m, colors);
  // Cell gaps come after the scale so that they hide the ticks and numbers beneath them.
  for (const TRect& gap : g.CellGaps) FillSpan(p, gap, colors.Margin);
  DrawColumnGaps(p, model, g, m, colors);
  if (g.ShowIndents) {
    DrawIndents(p, model, g, m, colors);
    for (const int32_t x : DefaultTabTicks(model, g, m))
      p.fillRect(x, g.Band.Bottom - m.DefaultTabTickHeight, m.DefaultTabTickWidth, m.DefaultTabTickHeight,
                 colors.Disabled);
    for (const int32_t packed : model.Tabs) {
      const TTabStopInfo tab = UnpackTabStop(packed);
      DrawTabMarker(p, RulerIndentX(model, g, tab.Position), tab.Kind, g.Band.Bottom, m, colors.Tab);
    }
    // The preview is drawn after the existing stops, so it stays visible where it overlaps one.
    if (state.Preview)
      DrawTabMarker(p, RulerIndentX(model, g, *state.Preview), model.SelectedTabKind, g.Band.Bottom, m,
                    colors.Preview);
  }
  // Painted after the scale and markers, to cover whatever of them reaches into the selector's
  // area.
  p.fillRect(0, 0, m.SelectorArea, size.height(), colors.Background);
  RaisedFrame(p, QRect(m.SelectorBoxPos, m.SelectorBoxPos, m.SelectorBox, m.SelectorBox), colors);
  const int32_t kind = model.SelectedTabKind;
  const auto k = size_t(kind >= 0 && kind <= 4 ? kind : 0);
  const int32_t markerLeft = (m.SelectorArea - m.TabWidth[k]) / 2;
  // DrawTabMarker takes the stem's place and subtracts the stem offset again, so adding it here
  // centres the whole marker. Vertically, an area of 20 and a height of 6 give bottom 13, leaving
  // 7 rows above and 7 below.
  DrawTabMarker(p, markerLeft + m.TabStem[k], kind, (m.SelectorArea + m.TabHeight[k]) / 2, m, colors.Tab);
}

}  // namespace tessarin
