// RulerPaint.h — draws a ruler's model and geometry on a painter, so that the widget, a drag that
// shows a model of its own and a preview image all draw the same way.
#pragma once
#include <QPainter>
#include <QSize>

#include <optional>

#include "document/layout/RulerGeometry.h"
#include "ui/docwindow/Ruler.h"

namespace tessarin {

struct TRulerPaintState {
  std::optional<int32_t> Preview;  // twips of the tab a click would add
};

// A tab stop's marker with its stem at x, standing on bottom.
void DrawTabMarker(QPainter& painter, int32_t x, int32_t kind, int32_t bottom, const TRulerMetrics& metrics,
                   const QColor& color);

void PaintRuler(QPainter& painter, QSize size, const TRulerModel& model, const TRulerGeometry& geometry,
                const TRulerMetrics& metrics, const TRulerColors& colors, const TRulerPaintState& state);

}  // namespace tessarin
