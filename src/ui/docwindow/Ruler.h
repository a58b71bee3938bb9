// Ruler.h — the horizontal and vertical rulers of a document window. The widget is thin: what
// the ruler shows, where its parts lie and what their hints say come from RulerGeometry; the
// widget feeds it the model and the mouse, and paints what it answers.
#pragma once
#include <QColor>
#include <QWidget>

#include <optional>
#include <span>

#include "document/layout/RulerGeometry.h"
#include "ui/docwindow/RulerHost.h"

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

protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void Recompute();
  void UpdatePreview(QPoint point, Qt::MouseButtons buttons);
  void SetPreview(std::optional<int32_t> preview);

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
