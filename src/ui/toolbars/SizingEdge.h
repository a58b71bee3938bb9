// SizingEdge.h — a red edge the user drags to change a width while the toolbars are customized:
// a toolbar's end, a combo box's right side. It follows the mouse with a line and a tooltip that
// shows the size, and keeps the size within its limits; the owner stores the size on release.
#pragma once
#include <QRubberBand>
#include <QString>

#include <cstdint>
#include <memory>

class QWidget;

namespace tessarin {

// The width of the zone along the edge that the mouse grabs.
constexpr int32_t SizingEdgeGrab = 3;

// "%d pixels", the tooltip while an edge is dragged.
QString SizeCaption(int32_t size);

// Whether x, in the widget's own coordinates, grabs its near (left) or far (right) edge.
bool OnSizingEdge(int32_t x, int32_t width, bool nearEdge);

class TSizingEdgeDrag {
public:
  TSizingEdgeDrag() = default;
  TSizingEdgeDrag(const TSizingEdgeDrag&) = delete;
  TSizingEdgeDrag& operator=(const TSizingEdgeDrag&) = delete;
  ~TSizingEdgeDrag();

  // Starts at the widget's present width; the limits are in pixels, least first.
  void Start(QWidget& widget, bool nearEdge, int32_t globalX, int32_t least, int32_t most);
  bool Active() const { return FActive; }
  // The size the edge gives with the mouse at globalX; the line and the tooltip follow.
  int32_t Move(int32_t globalX);
  // Ends the drag: the last size, or −1 when none was running.
  int32_t Finish();
  void Cancel();

private:
  int32_t SizeAt(int32_t globalX) const;

  QWidget* FWidget = nullptr;
  std::unique_ptr<QRubberBand> FLine;
  bool FActive = false;
  bool FNear = false;
  int32_t FStartX = 0;
  int32_t FStartSize = 0;
  int32_t FLeast = 0;
  int32_t FMost = 0;
  int32_t FSize = 0;
};

}  // namespace tessarin
