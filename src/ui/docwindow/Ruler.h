// Ruler.h — the horizontal and vertical rulers of a document window. The widget is thin: what
// the ruler shows, where its parts lie and what their hints say come from RulerGeometry; the
// widget feeds it the model and the mouse, and paints what it answers.
#pragma once
#include <QColor>
#include <QWidget>

#include <optional>
#include <span>

#include "document/layout/RulerGeometry.h"
#include "ui/docwindow/RulerDrag.h"
#include "ui/docwindow/RulerHost.h"

class QLabel;

namespace tessarin {

// One colour per role; the defaults are the built-in palette's.
struct TRulerColors {
  QColor Background{240, 240, 240};
  QColor Margin{192, 192, 192};
  QColor Core{Qt::white};
  QColor Text{Qt::black};
  QColor Tab{Qt::black};
  QColor Disabled{160, 160, 160};
  QColor Preview{255, 0, 0};
};
// The active palette's ruler colours, or the defaults while there is no colour manager.
TRulerColors RulerColorsFromPalette();

class TRuler : public QWidget {
  Q_OBJECT
public:
  // The host is borrowed and outlives the ruler.
  TRuler(IRulerHost& host, bool vertical, QWidget* parent = nullptr);
  ~TRuler() override;

  bool Vertical() const { return FVertical; }
  const TRulerModel& Model() const { return FModel; }
  const TRulerGeometry& Geometry() const { return FGeometry; }
  const TRulerMetrics& Metrics() const { return RulerMetrics(); }
  TRulerColors& Colors() { return FColors; }

  // Reads the model from the document and redraws when something the ruler shows changed.
  void Refresh();
  // The view scrolled: the ruler's scale moves with the page, a marker being dragged with it.
  void FollowScroll();
  // Takes a model, computes its geometry and repaints.
  void Draw(const TRulerModel& model);
  TRulerHit HitTest(QPoint point) const;
  void GetColumnExtent(int32_t& x, int32_t& rightRemainder, int32_t& width) const;
  // Set while a finished drag is applied, so that the refreshes it causes leave the ruler alone.
  void SetRefreshBlocked(bool blocked) { FRefreshBlocked = blocked; }
  // A cancelled mouse mode forgets the drawn values and reads them again.
  void CancelMode();

  std::optional<int32_t> TabPreview() const { return FPreview; }
  bool PaintedOnce() const { return FPaintedOnce; }
  // The hint for a point, empty for none; the tool-tip event shows it.
  QString HintAt(QPoint point) const;

  // Dragging a marker (ruler pixels; alt: no snapping). The release applies the change to the
  // host's document as one step; a cancel drops it.
  void DragPress(QPoint point, bool alt);
  void DragMove(QPoint point, bool alt);
  void DragRelease();
  void CancelDrag();
  void DoubleClickAt(QPoint point);
  int32_t DragKind() const { return FDrag.Kind; }
  // A marker is held, or its change is being applied as the mouse's own edit: the document
  // counts either as a mouse operation under way.
  bool MouseOperationMarked() const { return (FDrag.Kind != RulerDragKind::None && !FApplying) || FOperationMark; }
  // The value hint while a marker is dragged; empty when hidden.
  QString DragValueText() const;
  // The x (or y) of the dotted lines across the document window, in the window's coordinates.
  std::vector<int32_t> DragLinePositions() const;

protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void Recompute();
  void UpdatePreview(QPoint point, Qt::MouseButtons buttons);
  void SetPreview(std::optional<int32_t> preview);
  int32_t Ppi() const { return FVertical ? FModel.ZoomedPpiY : FModel.ZoomedPpiX; }
  int32_t Along(QPoint point) const { return FVertical ? point.y() : point.x(); }
  int32_t Twips(int32_t pixels) const { return RulerPixelsToTwips(pixels, Ppi()); }
  int32_t Pixels(int32_t twips) const { return RulerTwipsToPixels(twips, Ppi()); }
  int32_t MarginDistance(int32_t along) const;
  void AddClickedTab(QPoint point, bool alt);
  void ShowFeedback(int32_t position, const std::u16string& text, bool centred);
  void HideFeedback();
  void ApplyDrag();

  // The drag under way.
  struct TDragState {
    int32_t Kind = RulerDragKind::None;
    int32_t GrabOffset = 0;
    int32_t Margin = 0;        // RulerMargin
    bool FromFarEdge = false;  // the margin's distance is measured from the page's right or bottom edge
    int32_t StartValue = 0;
    int32_t StartDistance = 0;
    int32_t Value = 0;
    int32_t Marker = 0;
    TIndents StartIndents;
    TIndents Indents;
    int32_t TabIndex = -1;
    TTabDrag Tab;
    int32_t Column = 0;
    bool RightEdgeOfColumn = false;
    TColumnPair StartColumns;
    TColumnPair Columns;
    int32_t EqualGap = 0;
  };
  TDragState FDrag;
  bool FApplying = false;      // the release applies the drag; the drag itself has ended
  bool FOperationMark = false;
  TRulerModel FDragModel;  // the model at the press; the drawn model is changed from it
  QLabel* FValueHint = nullptr;
  std::vector<QWidget*> FLines;
  QString FValueText;

  IRulerHost& FHost;
  bool FVertical;
  TRulerModel FModel;
  TRulerGeometry FGeometry;
  TRulerColors FColors;
  bool FPaintedOnce = false;
  bool FMouseOver = false;
  bool FRefreshBlocked = false;
  std::optional<int32_t> FPreview;
};

// Start-up: scales the ruler metrics for the screen's pixels per inch.
void InstallRulers(int32_t screenPpi);

// After the tab kind changed: every horizontal ruler repaints its selector, with the click of
// the tab switch.
constexpr int32_t TabSwitchSound = 11000;
void RepaintAllRulers(std::span<TRuler* const> horizontalRulers);

// The tab kind the selectors show and a click on a ruler adds, one for the whole program:
// 0 left, 1 center, 2 right, 3 decimal, 4 bar.
int32_t SelectedRulerTabKind();
// A click on a selector: the next kind (bar wraps to left), shown by every horizontal ruler.
void NextRulerTabKind();

}  // namespace tessarin
