// The ruler's mouse: a press on a marker starts a drag, moves redraw the ruler from a changed
// copy of its model with a value hint and dotted lines across the document window, and the
// release applies the change to the document as one undoable step.
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QToolTip>

#include <algorithm>

#include "controls/MessageBoxes.h"
#include "document/editing/DirectFormatting.h"
#include "document/model/SectionSettings.h"
#include "document/model/TDoc.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "document/model/TSection.h"
#include "document/model/TPar.h"
#include "document/layout/SelectionQueries.h"
#include "foundation/TOptions.h"
#include "foundation/TTabManager.h"
#include "foundation/UndefValue.h"
#include "foundation/Units.h"
#include "platform/ISoundEvents.h"
#include "ui/commands/HotKeyManager.h"
#include "ui/docwindow/Ruler.h"

namespace tessarin {

namespace {

// DragMove plays this for column drags too.
constexpr int32_t MarginSound = 11020;
constexpr int32_t IndentSound = 11040;
constexpr int32_t TabPlacedSound = 11060;
constexpr int32_t TabDraggedSound = 11080;
constexpr int32_t TabsDialogCommand = 209100;
constexpr int32_t ParagraphDialogCommand = 9000;
constexpr int32_t ColumnsDialogCommand = 15600;
constexpr int32_t TablePropertiesCommand = 16000;
constexpr int32_t PageSettingsDialogCommand = 260;
// Pixels between the ruler and the value hint, which lies below a horizontal ruler and to the
// right of a vertical one.
constexpr int32_t HintDistance = 20;

// A dotted line across the document window: three of every eight pixels drawn.
class TRulerDragLine final : public QWidget {
public:
  // The line lies on top of the document window, so mouse events must pass through it, and without
  // a system background the document shows between the dashes. A fine line draws one pixel of
  // every eight instead of three.
  TRulerDragLine(QWidget* parent, bool fine) : QWidget(parent), FFine(fine) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // The direction is read from the widget's own shape, since ShowFeedback makes a line one pixel
    // wide or one pixel high.
    const bool vertical = width() <= height();
    const int32_t length = vertical ? height() : width();
    const int32_t dash = FFine ? 1 : 3;
    for (int32_t at = 0; at < length; at += 8) {
      if (vertical)
        painter.fillRect(0, at, 1, dash, Qt::black);
      else
        painter.fillRect(at, 0, dash, 1, Qt::black);
    }
  }

private:
  bool FFine;
};

// Fills the listed numbers and flags with their undefined marks. ApplyDrag then writes the one
// dragged margin over them, so the settings name that single value. A number field added to
// TPageParams must join the list, or it would not carry the mark.
TPageParams UnsetPageParams() {
  TPageParams p;
  for (int32_t* value : {&p.PageWidth, &p.PageHeight, &p.Orientation, &p.TextHeightPx, &p.LeftMargin, &p.RightMargin,
                         &p.TopMargin, &p.BottomMargin, &p.HeaderDistance, &p.FooterDistance, &p.PageWidthPx,
                         &p.PageHeightPx, &p.LeftMarginPx, &p.RightMarginPx, &p.TopMarginPx, &p.BottomMarginPx,
                         &p.PageWidthZoomed, &p.PageHeightZoomed, &p.LeftMarginZoomed, &p.RightMarginZoomed,
                         &p.TopMarginZoomed, &p.BottomMarginZoomed, &p.TextWidth})
    *value = UndefValue;
  p.MirrorMargins = p.DifferentOddEven = p.DifferentFirstPage = p.SuppressEndnotes = 255;
  return p;
}

// The writable counterpart of MarginValue; both switches must map a margin kind to the same field,
// or a drag would start from one value and change another.
int32_t& MarginField(TPageParams& page, int32_t margin) {
  switch (margin) {
    case RulerMargin::Left: return page.LeftMargin;
    case RulerMargin::Right: return page.RightMargin;
    case RulerMargin::Top: return page.TopMargin;
    case RulerMargin::Bottom: return page.BottomMargin;
    case RulerMargin::Header: return page.HeaderDistance;
    default: return page.FooterDistance;
  }
}

// TextWidth is derived from the margins and must be renewed before the columns are fitted to the
// page. A page 12240 wide with margins of 1440 and 1800 has 9000 left for text.
void RefitPage(TPageParams& page, TColumnSettings& columns) {
  page.TextWidth = page.PageWidth - page.LeftMargin - page.RightMargin;
  FitColumnWidths(columns, page);
}

// The operation carries the index of a table held by the tab manager, not the stops themselves, so
// the table is built and sorted before its index is asked for.
void ApplyTabStops(TDoc& doc, const std::vector<int32_t>& tabs) {
  TTabTable table;
  for (const int32_t tab : tabs) table.AddTab(tab);
  table.Sort();
  TTabChange change{UndefValue, TabManager().GetTableIndex(table)};
  doc.PerformOperation(otFormatTabs, {&change});
}

// Reads column + 1 as well, so the caller must make sure that a column follows; DragPress checks
// this before a column drag starts.
TColumnPair ColumnPairOf(const TRulerModel& model, int32_t column) {
  const TColumnBounds a = GetColumnBounds(model.Columns, model.Page, column);
  const TColumnBounds b = GetColumnBounds(model.Columns, model.Page, column + 1);
  return {a.Left, a.Width, a.Spacing, b.Width};
}

// Start is not written back, because neither of the unequal column drags moves the left edge of
// the first column of the pair.
void SetColumnPair(TColumnSettings& columns, int32_t column, const TColumnPair& pair) {
  columns.Columns[size_t(column)].Width = pair.Width;
  columns.Columns[size_t(column)].Spacing = pair.Gap;
  columns.Columns[size_t(column + 1)].Width = pair.NextWidth;
}

// Falls back to unit 0 while there are no options. The text is widened character by character,
// which holds for plain ASCII digits and unit names.
std::u16string Measure(int32_t twips) {
  const int32_t unit = OptionsExist() ? Options().General.Measurements : 0;
  const std::string text = FormatMeasurement(twips, unit, '.');
  return std::u16string(text.begin(), text.end());
}

}  // namespace

// The distance is in pixels and turns negative when the mouse passes the page edge it is measured
// from. With PageEnd at 800 and the mouse at 700, a right margin's distance is 100.
int32_t TRuler::MarginDistance(int32_t along) const {
  return FDrag.FromFarEdge ? FGeometry.PageEnd - along : along - FGeometry.PageStart;
}

QString TRuler::DragValueText() const { return FValueHint && FValueHint->isVisible() ? FValueText : QString(); }

// Hidden lines are left out, since FLines keeps the lines of earlier drags for reuse.
std::vector<int32_t> TRuler::DragLinePositions() const {
  std::vector<int32_t> positions;
  for (QWidget* line : FLines)
    if (line->isVisible()) positions.push_back(FVertical ? line->y() : line->x());
  return positions;
}

// Puts the hint and the lines at a position along the ruler, in ruler pixels. The widgets are made
// when first needed and afterwards moved, shown or hidden. A ruler without a parent gets the hint
// but no lines.
void TRuler::ShowFeedback(int32_t position, const std::u16string& text, bool centred) {
  QWidget* window = parentWidget();
  const QString value = QString::fromStdU16String(text);
  // The lines are children of the parent window, so the new position is mapped into that window
  // before it is compared with the first line's place. When place and text are both unchanged,
  // nothing needs to be laid out again.
  const bool sameLine = !FLines.empty() && FLines[0]->isVisible() &&
                        (FVertical ? FLines[0]->y() : FLines[0]->x()) ==
                            (FVertical ? mapTo(window ? window : this, QPoint(0, position)).y()
                                       : mapTo(window ? window : this, QPoint(position, 0)).x());
  if (sameLine && value == FValueText) return;
  FValueText = value;
  if (!FValueHint) {
    // The ToolTip flag makes the label a window of its own although the ruler is its parent, so it
    // can reach outside the ruler and has to be placed in global coordinates.
    FValueHint = new QLabel(this, Qt::ToolTip);
    FValueHint->setAutoFillBackground(true);
    FValueHint->setBackgroundRole(QPalette::ToolTipBase);
    FValueHint->setForegroundRole(QPalette::ToolTipText);
    FValueHint->setFrameShape(QFrame::Box);
    FValueHint->setMargin(4);
  }
  FValueHint->setText(value);
  // Sized before the move, because centring the hint uses the label's new width.
  FValueHint->adjustSize();
  QPoint at = FVertical ? QPoint(width() + HintDistance, position + 1) : QPoint(position + 1, height() + HintDistance);
  if (centred && !FVertical) at.setX(position - FValueHint->width() / 2);
  FValueHint->move(mapToGlobal(at));
  FValueHint->show();
  if (!window) return;
  std::vector<int32_t> positions{position};
  if (FDrag.Kind == RulerDragKind::ColumnGap) {
    // Fine lines mark the gap's edges when it is wide enough to show them apart.
    const int32_t half = Pixels(FDrag.Columns.Gap) / 2;
    // A gap of 8 pixels gives a half of 4 and three lines; one of 7 gives 3 and the middle line
    // alone. The middle comes first in the list, as the first widget is the coarse line.
    if (half > 3) positions = {position, position - half, position + half};
  }
  // The first line ever made is the coarse one and those added after it are fine, so the order of
  // the positions decides which style each gets.
  while (FLines.size() < positions.size()) {
    FLines.push_back(new TRulerDragLine(window, FLines.size() > 0));
  }
  for (size_t i = 0; i < FLines.size(); ++i) {
    QWidget* line = FLines[i];
    if (i >= positions.size()) {
      line->hide();
      continue;
    }
    // Each line starts at the ruler's inner edge and runs to the far side of the window, so it
    // crosses the document but not the ruler.
    const QPoint origin = mapTo(window, FVertical ? QPoint(width(), positions[i]) : QPoint(positions[i], height()));
    if (FVertical)
      line->setGeometry(origin.x(), origin.y(), window->width() - origin.x(), 1);
    else
      line->setGeometry(origin.x(), origin.y(), 1, window->height() - origin.y());
    line->show();
    // Siblings shown or raised since the last call would otherwise cover the line.
    line->raise();
  }
}

void TRuler::HideFeedback() {
  for (QWidget* line : FLines) line->hide();
  if (FValueHint) FValueHint->hide();
  FValueText.clear();
}

// Turns a click on the text part into a new tab stop of the selected kind and applies it at once,
// without a drag. A full table brings up the warning; a position that is taken or outside the
// column is passed over silently.
void TRuler::AddClickedTab(QPoint point, bool alt) {
  TDoc* doc = FHost.RulerDocument();
  if (!doc) return;
  SetPreview(std::nullopt);
  const int32_t raw = Twips(point.x() - FGeometry.ColumnLeft) - FModel.OriginShift;
  // A new stop has no earlier position for the snap to catch on, so the mark is undefined.
  const int32_t pos = RulerGridSnap(alt)(raw, UndefValue);
  bool full = false;
  const auto tabs = TabsWithClickedStop(FModel.Tabs, pos, SelectedRulerTabKind(), FGeometry.ColumnWidth, full);
  if (full) {
    ShowWarning(TooManyTabsWarning());
    return;
  }
  if (!tabs) return;
  ApplyTabStops(*doc, *tabs);
  SoundEvents().PlayEvent(TabPlacedSound);
  Refresh();
}

// Decides from the hit part what is dragged, records the values at the press and shows the first
// feedback. Cases that start a drag set Kind and go on to grab the mouse. The others return with
// Kind still None, and DragMove and DragRelease then do nothing.
void TRuler::DragPress(QPoint point, bool alt) {
  if (!FHost.RulerWindowReady()) return;
  QToolTip::hideText();
  FHost.CancelWindowMouse();
  SetPreview(std::nullopt);
  const TRulerHit hit = HitTest(point);
  FDrag = TDragState{};
  FDrag.GrabOffset = hit.Offset;
  // DragMove begins each step from this copy, so a step replaces the one before it instead of
  // adding to it, and ApplyDrag compares the result with it.
  FDragModel = FModel;
  FValueText.clear();
  // The marker's own place, not the mouse's: gripped at 203 with an offset of 3, the marker stands
  // at 200 and does not jump to the pointer.
  const int32_t along = Along(point) - hit.Offset;
  const TRulerHeaderFooter area = FModel.HeaderFooter;
  switch (hit.Part) {
    case TRulerPart::TabSelector:
      NextRulerTabKind();
      return;
    case TRulerPart::LeftMarginEdge:
    case TRulerPart::RightMarginEdge:
    case TRulerPart::TopMarginEdge:
    case TRulerPart::BottomMarginEdge: {
      FDrag.Kind = RulerDragKind::Margin;
      switch (hit.Part) {
        case TRulerPart::LeftMarginEdge: FDrag.Margin = RulerMargin::Left; break;
        case TRulerPart::RightMarginEdge:
          FDrag.Margin = RulerMargin::Right;
          FDrag.FromFarEdge = true;
          break;
        // While a header is edited the ruler's upper edge is the header distance and its lower
        // edge the top margin, both measured from the top of the page. For a footer the upper edge
        // is the bottom margin and the lower one the footer distance, both measured from the
        // bottom.
        case TRulerPart::TopMarginEdge:
          FDrag.Margin = area == TRulerHeaderFooter::Header   ? RulerMargin::Header
                         : area == TRulerHeaderFooter::Footer ? RulerMargin::Bottom
                                                              : RulerMargin::Top;
          FDrag.FromFarEdge = area == TRulerHeaderFooter::Footer;
          break;
        default:
          FDrag.Margin = area == TRulerHeaderFooter::Header   ? RulerMargin::Top
                         : area == TRulerHeaderFooter::Footer ? RulerMargin::Footer
                                                              : RulerMargin::Bottom;
          FDrag.FromFarEdge = area != TRulerHeaderFooter::Header;
          break;
      }
      FDrag.StartValue = FDrag.Value = MarginValue(FDrag.Margin, FModel.Page);
      // Where the marker is drawn, turned back into twips. Rounding can make this differ a little
      // from StartValue, which is why DragMarginTo uses only the difference between distances.
      FDrag.StartDistance = Twips(MarginDistance(along));
      ShowFeedback(along, Measure(FDrag.Value), false);
      break;
    }
    case TRulerPart::TextPart:
      if (!FVertical && FGeometry.ShowIndents) AddClickedTab(point, alt);
      return;
    case TRulerPart::FirstIndent:
    case TRulerPart::LeftIndent:
    case TRulerPart::LeftIndentBox:
    case TRulerPart::RightIndent: {
      FDrag.Kind = RulerDragKind::Indent;
      // Relies on the four indent parts following one another in TRulerPart in the order of the
      // markers 0 to 3 that DragIndentTo expects.
      FDrag.Marker = int32_t(hit.Part) - int32_t(TRulerPart::FirstIndent);
      const TShownIndent first = ShownIndent(FModel, ParValue::FirstIndent);
      const TShownIndent left = ShownIndent(FModel, ParValue::LeftIndent);
      const TShownIndent right = ShownIndent(FModel, ParValue::RightIndent);
      FDrag.StartIndents = {first.Value, left.Value, right.Value};
      FDrag.Indents = FDrag.StartIndents;
      const int32_t shown = FDrag.Marker == 0 ? first.Value : FDrag.Marker == 3 ? right.Value : left.Value;
      ShowFeedback(along, Measure(shown), false);
      break;
    }
    case TRulerPart::TabStop:
      FDrag.Kind = RulerDragKind::Tab;
      FDrag.TabIndex = hit.Index;
      // The stop's own position is the first free place to fall back on, and a release without a
      // move finds it unchanged.
      FDrag.Tab = {TabPosition(FModel.Tabs[size_t(hit.Index)]), false};
      ShowFeedback(along, Measure(FDrag.Tab.Position), false);
      break;
    case TRulerPart::ColumnGapLeft:
    case TRulerPart::ColumnGapRight:
    case TRulerPart::ColumnGapGrip: {
      // A gap needs a column on both sides. Returning before Kind is set leaves no drag under way.
      if (hit.Column < 0 || hit.Column + 1 >= FModel.Columns.ColumnCount) return;
      FDrag.Kind = hit.Part == TRulerPart::ColumnGapGrip ? RulerDragKind::ColumnGap : RulerDragKind::ColumnEdge;
      FDrag.Column = hit.Column;
      // The left side of the gap is the right edge of the column before it.
      FDrag.RightEdgeOfColumn = hit.Part == TRulerPart::ColumnGapLeft;
      FDrag.StartColumns = FDrag.Columns = ColumnPairOf(FModel, hit.Column);
      FDrag.EqualGap = FModel.Columns.Spacing;
      if (FDrag.Kind == RulerDragKind::ColumnGap) {
        // For the grip, the position less the offset stands for the gap's left edge, so half the
        // gap leads to its middle; DragMove adds the same half in twips.
        const int32_t middle = along + Pixels(FDrag.Columns.Gap) / 2;
        ShowFeedback(middle, Measure(FDrag.Columns.Width) + u"     " + Measure(FDrag.Columns.NextWidth), true);
      } else {
        ShowFeedback(along, Measure(FDrag.Columns.Width), false);
      }
      break;
    }
    default:
      return;
  }
  grabMouse();
  // Esc ends the drag wherever the keyboard is.
  if (HotKeyManagerExists()) HotKeyManager().RegisterEscapeHotKey();
}

// Works out the value from the press and the present mouse position, changes a fresh copy of the
// pressed model and draws it. Feedback comes after Draw because its position is computed from the
// new geometry. The document is not touched until the release.
void TRuler::DragMove(QPoint point, bool alt) {
  if (FDrag.Kind == RulerDragKind::None) return;
  const TRulerSnap snap = RulerGridSnap(alt);
  const int32_t along = Along(point) - FDrag.GrabOffset;
  TRulerModel model = FDragModel;
  switch (FDrag.Kind) {
    case RulerDragKind::Margin: {
      const int32_t distance = MarginDistance(along);
      // A position beyond the page edge is passed as -1, which DragMarginTo turns into 0 whatever
      // the start values were.
      const int32_t value = DragMarginTo(FDrag.Margin, FDrag.StartValue, FDrag.StartDistance,
                                         distance < 0 ? -1 : Twips(distance), FModel.Page, snap);
      // While a footer is edited its distance stays below the bottom margin.
      const bool refused = FDrag.Margin == RulerMargin::Bottom && FModel.HeaderFooter == TRulerHeaderFooter::Footer &&
                           value < FModel.Page.FooterDistance;
      // A refused value leaves the last accepted one in place, and the sound plays when the value
      // changes, not on each mouse move.
      if (!refused && value != FDrag.Value) {
        FDrag.Value = value;
        SoundEvents().PlayEvent(MarginSound);
      }
      // The copy keeps the margin on the side where it is shown; mirrored pages are dealt with
      // when the drag is applied.
      MarginField(model.Page, FDrag.Margin) = FDrag.Value;
      RefitPage(model.Page, model.Columns);
      Draw(model);
      // Computed from the accepted value, so the line stays with the marker when snapping or a
      // limit holds it away from the mouse.
      const int32_t moved = FDrag.FromFarEdge ? FGeometry.PageEnd - Pixels(FDrag.Value) : FGeometry.PageStart + Pixels(FDrag.Value);
      ShowFeedback(moved, Measure(FDrag.Value), false);
      break;
    }
    case RulerDragKind::Indent: {
      // The right indent grows leftwards from the column's right end. In a column of 9000 twips
      // without shifts, a marker 8280 from the left edge gives 720.
      const int32_t pos = FDrag.Marker == 3
                              ? FGeometry.ColumnWidth - FModel.RightOriginShift - Twips(along - FGeometry.ColumnLeft)
                              : Twips(along - FGeometry.ColumnLeft) - FModel.OriginShift;
      const TIndents indents = DragIndentTo(FDrag.Marker, FDrag.StartIndents, pos, FModel.Page.LeftMargin,
                                            FModel.Page.RightMargin, FGeometry.ColumnWidth, snap);
      if (indents != FDrag.Indents) {
        FDrag.Indents = indents;
        SoundEvents().PlayEvent(IndentSound);
      }
      for (TParFormat* format : {&model.Format, &model.FirstFormat}) {
        (*format)[ParValue::FirstIndent] = FDrag.Indents.First;
        (*format)[ParValue::LeftIndent] = FDrag.Indents.Left;
        (*format)[ParValue::RightIndent] = FDrag.Indents.Right;
      }
      Draw(model);
      // First is relative to Left, so the marker is drawn at their sum while the hint shows First
      // alone. Left 720 and First -360 put the line at 360 twips and show the measure of -360.
      const int32_t x = FDrag.Marker == 3 ? RulerRightIndentX(model, FGeometry, FDrag.Indents.Right)
                        : FDrag.Marker == 0 ? RulerIndentX(model, FGeometry, FDrag.Indents.Left + FDrag.Indents.First)
                                            : RulerIndentX(model, FGeometry, FDrag.Indents.Left);
      const int32_t shown = FDrag.Marker == 0 ? FDrag.Indents.First : FDrag.Marker == 3 ? FDrag.Indents.Right : FDrag.Indents.Left;
      ShowFeedback(x, Measure(shown), false);
      break;
    }
    case RulerDragKind::Tab: {
      const TRect& area = FGeometry.TabArea;
      // Tested with the mouse itself, without the grab offset. Leaving the tab area on any side
      // marks the stop for removal, and coming back restores it.
      const bool inArea = point.x() >= area.Left && point.x() < area.Right && point.y() >= 0 && point.y() < height();
      const int32_t pos = Twips(along - FGeometry.ColumnLeft) - FModel.OriginShift;
      const TTabDrag drag = DragTabTo(FDragModel.Tabs, FDrag.TabIndex, FDrag.Tab, pos, inArea, snap);
      if (!drag.Remove && drag.Position != FDrag.Tab.Position) SoundEvents().PlayEvent(TabDraggedSound);
      FDrag.Tab = drag;
      // Computed from the tabs at the press, because TabIndex refers to that table and sorting may
      // move the stop. With no change the copy already holds the right tabs.
      if (const auto tabs = TabsAfterDrag(FDragModel.Tabs, FDrag.TabIndex, drag)) model.Tabs = *tabs;
      Draw(model);
      if (drag.Remove)
        HideFeedback();
      else
        ShowFeedback(RulerIndentX(model, FGeometry, drag.Position), Measure(drag.Position), false);
      break;
    }
    case RulerDragKind::ColumnEdge:
    case RulerDragKind::ColumnGap: {
      // Measured from the left edge of the text, as the start of a column pair is.
      const int32_t x = Twips(along - FGeometry.TextStart);
      TColumnPair pair = FDrag.Columns;
      if (FDrag.Kind == RulerDragKind::ColumnGap) {
        pair = DragColumnGapTo(FDrag.StartColumns, x + FDrag.StartColumns.Gap / 2, snap);
      } else if (FModel.Columns.EqualWidth) {
        const int32_t textWidth = FModel.Page.PageWidth - FModel.Page.LeftMargin - FModel.Page.RightMargin;
        const double step = RulerGridStep(OptionsExist() ? Options().General.Measurements : 0);
        // Equal columns share one spacing, so the dragged edge selects a gap for all of them. The
        // result lies on the grid steps even with Alt held, as the snap function is not used here.
        FDrag.EqualGap = SnapEqualColumnGap(FModel.Columns.ColumnCount, FDrag.Column, FDrag.RightEdgeOfColumn,
                                            textWidth, x, step);
        model.Columns.Spacing = FDrag.EqualGap;
      } else {
        pair = DragColumnEdgeTo(FDrag.StartColumns, FDrag.RightEdgeOfColumn, x, snap);
      }
      if (pair != FDrag.Columns) SoundEvents().PlayEvent(MarginSound);
      FDrag.Columns = pair;
      if (!FModel.Columns.EqualWidth) SetColumnPair(model.Columns, FDrag.Column, pair);
      Draw(model);
      // With equal columns the pair is not updated by the drag, so the widths to show are read
      // from the changed model.
      const TColumnPair shown = FModel.Columns.EqualWidth ? ColumnPairOf(model, FDrag.Column) : pair;
      if (FDrag.Kind == RulerDragKind::ColumnGap) {
        const int32_t middle = FGeometry.TextStart + Pixels(shown.Start + shown.Width + shown.Gap / 2);
        ShowFeedback(middle, Measure(shown.Width) + u"     " + Measure(shown.NextWidth), true);
      } else {
        const int32_t edge = FGeometry.TextStart + Pixels(FDrag.RightEdgeOfColumn ? shown.Start + shown.Width
                                                                                     : shown.Start + shown.Width + shown.Gap);
        ShowFeedback(edge, Measure(shown.Width), false);
      }
      break;
    }
    default:
      break;
  }
}

// Ends the drag, then applies it with refreshes blocked, so that changes in the document do not
// redraw the ruler halfway. The block is lifted before CancelMode reads the document's values
// again, and an exception passes through the same steps before it goes on.
void TRuler::DragRelease() {
  if (FDrag.Kind == RulerDragKind::None) return;
  if (QWidget::mouseGrabber() == this) releaseMouse();
  HideFeedback();
  TDoc* doc = FHost.RulerDocument();
  const TDragState drag = FDrag;
  // Cleared while the host cancels its own mouse operations, so a call back into the ruler finds
  // no drag to end a second time. The copy is put back just for ApplyDrag.
  FDrag = TDragState{};
  SetRefreshBlocked(true);
  try {
    FHost.CancelWindowMouse();
    if (doc) {
      FDrag = drag;
      // Stops the restored Kind from counting as a held marker in MouseOperationMarked, and is
      // undone even when applying throws.
      const QScopedValueRollback applying(FApplying, true);
      ApplyDrag();
      FDrag = TDragState{};
    }
  } catch (...) {
    FDrag = TDragState{};
    SetRefreshBlocked(false);
    CancelMode();
    throw;
  }
  SetRefreshBlocked(false);
  CancelMode();
  FHost.RulerDragEnded();
}

// Writes the finished drag to the document. It needs FDrag filled and a document present, which
// DragRelease provides. A result equal to the start returns before the document is changed, so a
// plain click on a marker makes no edit.
void TRuler::ApplyDrag() {
  TDoc& doc = *FHost.RulerDocument();
  const TRulerModel& model = FDragModel;
  switch (FDrag.Kind) {
    case RulerDragKind::Margin: {
      int32_t value = FDrag.Value;
      if (value == FDrag.StartValue) return;
      // Edited headers and footers keep their text between the page edge and the body.
      if (FDrag.Margin == RulerMargin::Top && model.HeaderFooter == TRulerHeaderFooter::Header &&
          value <= model.Page.HeaderDistance)
        value = FDrag.StartValue;
      if (FDrag.Margin == RulerMargin::Bottom && model.HeaderFooter == TRulerHeaderFooter::Footer &&
          value <= model.Page.FooterDistance)
        value = FDrag.StartValue;
      // Also ends the drag when one of the two rules above has put the start value back.
      if (value == FDrag.StartValue) return;
      TSectionSettings settings;
      settings.PageParams = UnsetPageParams();
      // On a mirrored page with index 1, a drag of the left edge is stored as the right margin.
      MarginField(settings.PageParams, StoredMargin(FDrag.Margin, model.Page, model.PageIndex)) = value;
      const TSection& section = doc.SectionOfPar(doc.Caret().Par);
      TDocRange range{};
      // Covers the caret's whole section, from the start of its first paragraph to the last
      // character of its last one, before it is widened to the section group.
      MakeDocRange(section.FirstPar(), 0, section.LastPar(), doc.Par(section.LastPar()).Length() - 1, range);
      const TDocRange group = doc.ExpandRangeToSectionGroup(range);
      doc.ApplyPageParams(ApplyToScope::ThisSection, &group, ApplyMode::PageParams, settings);
      return;
    }
    case RulerDragKind::Indent: {
      if (FDrag.Indents == FDrag.StartIndents) return;
      TParFormat change;
      // Indents that are not set below stay undefined. First and Left are written together because
      // moving the triangle changes both.
      for (int32_t v = 0; v < ParValue::Count; ++v) change[v] = UndefValue;
      if (FDrag.Marker == 3) {
        change[ParValue::RightIndent] = FDrag.Indents.Right;
      } else {
        change[ParValue::FirstIndent] = FDrag.Indents.First;
        change[ParValue::LeftIndent] = FDrag.Indents.Left;
      }
      // FApplying has switched off the drag's own mark, so this one makes MouseOperationMarked
      // true during the edit. The other kinds of drag are applied without it.
      const QScopedValueRollback mark(FOperationMark, true);
      if (HasSelection(doc)) {
        // The selection goes in the first place and a bare caret range in the second; the one not
        // used is null.
        doc.PerformOperation(otFormatParagraph, {&doc.Selection(), nullptr, &change});
      } else {
        // Without a selection the caret's paragraph takes the indents.
        TDocRange caret{};
        MakeDocRange(doc.Caret().Par, doc.Caret().Offset, doc.Caret().Par, doc.Caret().Offset, caret);
        doc.PerformOperation(otFormatParagraph, {nullptr, &caret, &change});
      }
      return;
    }
    case RulerDragKind::Tab:
      // An unmoved stop gives no table, so there is neither an edit nor a sound.
      if (const auto tabs = TabsAfterDrag(model.Tabs, FDrag.TabIndex, FDrag.Tab)) {
        ApplyTabStops(doc, *tabs);
        SoundEvents().PlayEvent(TabPlacedSound);
      }
      return;
    case RulerDragKind::ColumnEdge:
    case RulerDragKind::ColumnGap: {
      TSectionSettings settings;
      settings.Format = model.Columns;
      // Equal columns change by their shared spacing alone; in the other case the two widths and
      // the gap between them are written.
      if (model.Columns.EqualWidth && FDrag.Kind == RulerDragKind::ColumnEdge) {
        if (FDrag.EqualGap == model.Columns.Spacing) return;
        settings.Format.Spacing = FDrag.EqualGap;
      } else {
        if (FDrag.Columns == FDrag.StartColumns) return;
        SetColumnPair(settings.Format, FDrag.Column, FDrag.Columns);
      }
      // Every section keeps its own break kind.
      settings.Format.SectionBreakKind = 255;
      // The ruler's columns go to every selected section only when they all have its number of
      // columns; otherwise the caret's section alone takes them.
      const bool selected = HasSelection(doc) && doc.StoryOfPar(doc.Caret().Par) == Story::Main &&
                            doc.GetSectionFormat().ColumnCount != UndefValue;
      doc.ApplyPageParams(selected ? ApplyToScope::SelectedSections : ApplyToScope::ThisSection, nullptr,
                          ApplyMode::SectionFormat, settings);
      return;
    }
    default:
      return;
  }
}

// The drag has changed nothing but copies of the model, so there is nothing to undo in the
// document: CancelMode reads the old values back. The tab preview is dropped even when no marker
// is held.
void TRuler::CancelDrag() {
  SetPreview(std::nullopt);
  if (FDrag.Kind == RulerDragKind::None) return;
  FDrag = TDragState{};
  HideFeedback();
  if (QWidget::mouseGrabber() == this) releaseMouse();
  CancelMode();
  FHost.RulerDragEnded();
}

void TRuler::DoubleClickAt(QPoint point) {
  const TRulerHit hit = HitTest(point);
  const int32_t part = int32_t(hit.Part);
  // Parts that none of the tests below claim, such as the margin edges, open the page settings.
  int32_t command = PageSettingsDialogCommand;
  // Qt sends the second press of a double click as a double-click event, so the selector has to
  // step here too, or quick clicks would lose a kind.
  if (hit.Part == TRulerPart::TabSelector) {
    NextRulerTabKind();
    return;
  }
  if (!FVertical && (hit.Part == TRulerPart::TextPart || hit.Part == TRulerPart::TabStop ||
                     hit.Part == TRulerPart::TextSpan)) {
    // The Tabs dialog opens on the tab stop clicked; the text part names none.
    FHost.RunRulerCommand(TabsDialogCommand, hit.Part == TRulerPart::TextPart ? UndefValue : hit.Index);
    return;
  }
  // Both range tests depend on the order of TRulerPart: a part inserted between the ends of a
  // range would open that range's dialog.
  if (part >= int32_t(TRulerPart::FirstIndent) && part <= int32_t(TRulerPart::RightIndent))
    command = ParagraphDialogCommand;
  else if (part >= int32_t(TRulerPart::ColumnGap) && part <= int32_t(TRulerPart::ColumnGapRight))
    command = ColumnsDialogCommand;
  else if (hit.Part == TRulerPart::CellGap)
    command = TablePropertiesCommand;
  FHost.RunRulerCommand(command);
}

void TRuler::mouseReleaseEvent(QMouseEvent* event) {
  // Other buttons, and a left release with no marker held, go to the base class and leave a drag
  // under way untouched.
  if (event->button() == Qt::LeftButton && FDrag.Kind != RulerDragKind::None) {
    DragRelease();
    event->accept();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

void TRuler::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && FHost.RulerWindowReady()) {
    DoubleClickAt(event->position().toPoint());
    event->accept();
    return;
  }
  QWidget::mouseDoubleClickEvent(event);
}

}  // namespace tessarin
