/*
 * Turns font requests, UTF-16 text and canvas paths into the sizes, glyph runs, painter paths and
 * regions that a canvas hands to Qt. The functions keep no state; results come back by value or in
 * vectors the caller passes in. CombinedClipRegion builds on CanvasPainterPath, and neither checks
 * coordinates, so callers test the path with CanvasPathIsFinite first.
 */
#include "platform/qt/QtCanvasShapes.h"

#include <QPolygonF>

#include <cmath>

namespace tessarin {

// With 2048 units per em and a cell of 2560 units, a height of 20 gives an em of 16 and a height
// of 0 gives 12.8; -12 gives 12 whatever the face. The result is not rounded. A face without a
// cell height uses the requested cell as the em.
double CanvasEmPixels(const TFontRequest& font, const TFontDesignMetrics& m) {
  constexpr int32_t DefaultCellHeight = 16;
  if (font.Height < 0) return -double(font.Height);
  const double cell = font.Height > 0 ? font.Height : DefaultCellHeight;
  return m.CellHeight() > 0 ? cell * m.UnitsPerEm / m.CellHeight() : cell;
}

void Utf16GlyphRun(TQtFace& face, std::u16string_view text, std::span<const int32_t> advances,
                   std::vector<quint32>& glyphs, std::vector<int32_t>& offsets, std::vector<char32_t>* chars) {
  const auto advance = [&](size_t i) { return i < advances.size() ? advances[i] : 0; };
  glyphs.clear();
  offsets.clear();
  if (chars) chars->clear();
  int32_t pen = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t ch = text[i];
    int32_t step = advance(i);
    // D83D DE00 becomes 0x10000 + 0xF400 + 0x200 = 0x1F600, and ++i consumes the second unit along
    // with its advance. An unpaired surrogate is looked up as it stands. Glyphs can therefore be
    // fewer than units.
    if (ch >= 0xD800 && ch < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      ch = 0x10000 + ((ch - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
      step += advance(++i);
    }
    glyphs.push_back(face.Glyph(ch));
    if (chars) chars->push_back(ch);
    offsets.push_back(pen);
    pen += step;
  }
}

// The limit also keeps coordinates within int when CombinedClipRegion rounds them to whole pixels.
bool CanvasPathIsFinite(const TCanvasPath& path) {
  for (const TPointF& p : path.Points)
    if (!std::isfinite(p.X) || !std::isfinite(p.Y) || std::abs(p.X) > 1e7 || std::abs(p.Y) > 1e7) return false;
  return true;
}

QPainterPath CanvasPainterPath(const TCanvasPath& path, TFillRule rule) {
  QPainterPath result;
  result.setFillRule(rule == TFillRule::Winding ? Qt::WindingFill : Qt::OddEvenFill);
  size_t at = 0;
  const auto point = [&](size_t i) { return QPointF(path.Points[i].X, path.Points[i].Y); };
  for (TCanvasPath::TVerb verb : path.Verbs) {
    // Verbs share one list of points, and each takes the next 3, 1 or 0 of them, so the count must
    // match what the switch reads.
    const size_t need = verb == TCanvasPath::TVerb::Cubic ? 3 : verb == TCanvasPath::TVerb::Close ? 0 : 1;
    if (at + need > path.Points.size()) break;
    switch (verb) {
      case TCanvasPath::TVerb::Move: result.moveTo(point(at)); break;
      case TCanvasPath::TVerb::Line: result.lineTo(point(at)); break;
      case TCanvasPath::TVerb::Cubic: result.cubicTo(point(at), point(at + 1), point(at + 2)); break;
      case TCanvasPath::TVerb::Close: result.closeSubpath(); break;
    }
    at += need;
  }
  return result;
}

QRegion CombinedClipRegion(const QRegion& current, const TCanvasPath& path, TFillRule rule, TClipCombine combine) {
  const QPainterPath shape = CanvasPainterPath(path, rule);
  QRegion region;
  const Qt::FillRule fill = rule == TFillRule::Winding ? Qt::WindingFill : Qt::OddEvenFill;
  for (const QPolygonF& polygon : shape.toSubpathPolygons()) {
    const QRegion part(polygon.toPolygon(), fill);
    // For a square from 2 to 8 inside one from 0 to 10, alternate leaves a ring and winding the
    // full outer square, whichever way the figures run.
    region = rule == TFillRule::Winding ? region.united(part) : region.xored(part);
  }
  switch (combine) {
    case TClipCombine::Intersect: return current.intersected(region);
    case TClipCombine::Union: return current.united(region);
    case TClipCombine::Xor: return current.xored(region);
    case TClipCombine::Exclude: return current.subtracted(region);
  }
  return current;
}

}  // namespace tessarin
