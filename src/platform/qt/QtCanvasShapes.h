// QtCanvasShapes.h — what the screen canvas and the PDF canvas work out alike, so that a page
// on paper is the page on screen: the em a font request is drawn at, a run of UTF-16 text as
// glyphs and their places, and the whole-pixel region a clipping shape keeps.
#pragma once
#include <QPainterPath>
#include <QRect>
#include <QRegion>

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/ICanvas.h"
#include "platform/qt/QtFontSystem.h"

namespace tessarin {

// The em in pixels, as measurement scales design units: a negative height is the em, a
// positive one the cell of the face; 0 asks for the default 16-pixel cell.
double CanvasEmPixels(const TFontRequest& font, const TFontDesignMetrics& m);

// Each code unit's advance from the list (missing entries count 0); a surrogate pair is one
// glyph at its first unit and moves on by both units' advances. chars, when given, gets the
// character of each glyph.
void Utf16GlyphRun(TQtFace& face, std::u16string_view text, std::span<const int32_t> advances,
                   std::vector<quint32>& glyphs, std::vector<int32_t>& offsets, std::vector<char32_t>* chars);

// The rectangle as Qt keeps it (left, top, width, height), and whether it holds no pixel.
inline QRect CanvasQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top); }
inline bool CanvasRectIsEmpty(const TRect& r) { return r.Right <= r.Left || r.Bottom <= r.Top; }

// Coordinates a painter can take: finite and within ten million pixels.
bool CanvasPathIsFinite(const TCanvasPath& path);
// The figures as a painter path; a verb whose points are missing ends it.
QPainterPath CanvasPainterPath(const TCanvasPath& path, TFillRule rule);
// The clip region after the shape is combined with it: each figure becomes a polygon of whole
// pixels, and the figures are put together as the fill rule puts them (alternate flips
// overlaps out, winding joins them).
QRegion CombinedClipRegion(const QRegion& current, const TCanvasPath& path, TFillRule rule, TClipCombine combine);

}  // namespace tessarin
