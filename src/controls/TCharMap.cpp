/*
 * Shows a scrolling grid of characters, from one font or from a list that names a font per cell,
 * with a magnified preview over the current cell. Mouse, keyboard and auto-scroll input ends in
 * SelectChar, which finds the cell, scrolls it into view, tells the owner and places the preview.
 * FCodes, FTopRow and FCurrentIndex are the shared state: painting, hit testing and the preview
 * all work out cells from them. UpdateScrollBar has to follow a change of the codes or of the
 * visible rows, since it derives the row count that limits scrolling.
 */
#include "controls/TCharMap.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "foundation/ConstantTables.h"
#include "foundation/FontData.h"
#include "foundation/UndefValue.h"
#include "platform/IFontSystem.h"

namespace tessarin {

namespace {

// Names the entry for codes that lie in none of the Unicode ranges.
constexpr const char* SpecialsName = "Specials";

// The magnified copy of the current character: it never takes the activation and shows the
// character the grid names.
class TCharPreview final : public QWidget {
public:
  // The grid is the Qt parent and so owns the preview, yet the window flags make it a window of
  // its own that can reach past the grid's edges.
  explicit TCharPreview(QWidget* grid)
      : QWidget(grid, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus), FGrid(grid) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
  }
  QString Text;
  QFont Font;
  // Restarted by the grid at each press it receives, including those forwarded from here.
  QElapsedTimer LastGridPress;
  int32_t CellWidth = 30, CellHeight = 32;

protected:
  // The preview covers the cell the user just clicked: what the mouse does on it goes to the
  // grid, a second click on the middle soon after the first as a double click.
  void mousePressEvent(QMouseEvent* event) override {
    const QPoint local = event->position().toPoint();
    // The middle is an area of about one cell, centred. For a 30 by 32 cell the preview is 50 by
    // 53, so left and top are both 10 and the middle spans x 10 to 40 and y 10 to 43.
    const int32_t left = (width() - CellWidth) / 2, top = (height() - CellHeight) / 2;
    const bool middle = local.x() >= left && local.x() <= width() - left && local.y() >= top &&
                        local.y() <= height() - top;
    // Must be read before forwarding, because the grid's press handler restarts the timer and each
    // press would then look like a second one.
    const bool twice = LastGridPress.isValid() && LastGridPress.elapsed() <= QApplication::doubleClickInterval();
    Forward(event, middle && twice ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress);
  }
  void mouseReleaseEvent(QMouseEvent* event) override { Forward(event, QEvent::MouseButtonRelease); }
  void mouseDoubleClickEvent(QMouseEvent* event) override { Forward(event, QEvent::MouseButtonDblClick); }
  void mouseMoveEvent(QMouseEvent* event) override { Forward(event, QEvent::MouseMove); }
  void Forward(QMouseEvent* event, QEvent::Type type) {
    // Goes through the global position, since the two windows have different origins. The copy may
    // live on the stack because sendEvent delivers before it returns.
    const QPointF global = event->globalPosition();
    QMouseEvent copy(type, FGrid->mapFromGlobal(global), global, event->button(), event->buttons(), event->modifiers());
    QApplication::sendEvent(FGrid, &copy);
  }

  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QPalette& colors = QApplication::palette();
    painter.fillRect(rect(), colors.color(QPalette::Highlight));
    painter.setPen(Qt::black);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.setPen(colors.color(QPalette::HighlightedText));
    painter.setFont(Font);
    painter.drawText(rect().adjusted(1, 1, -1, -1), Qt::AlignCenter, Text);
  }

private:
  QWidget* FGrid;
};

QString CharText(int32_t code) {
  const char32_t c = char32_t(code);
  // Converted from UCS-4, so that a code above 0xFFFF becomes a surrogate pair instead of being
  // cut to 16 bits.
  return QString::fromUcs4(&c, 1);
}

}  // namespace

int32_t CharSubsetRow(int32_t code) {
  const int32_t row = FindUnicodeRange(code);
  // Turns the table search's own "not found" value into the one this control uses for no cell.
  return row == UndefValue ? NoCharCell : row;
}

std::vector<TCharSubset> CharSubsets(const std::vector<int32_t>& codes) {
  std::vector<TCharSubset> items;
  bool specials = false;
  for (const int32_t code : codes) {
    const int32_t row = FindUnicodeRange(code);
    if (row == UndefValue) {
      specials = true;
      continue;
    }
    // Compares with the last entry alone, so the codes must come grouped by range, as in ascending
    // order; a range met again after another would be listed twice. Codes outside the ranges are
    // just noted and do not split a run.
    if (items.empty() || items.back().Row != row) items.push_back({std::string(UnicodeRanges[size_t(row)].Name), row});
  }
  // One entry at the end stands for all codes without a range, however many there were and
  // wherever they stood.
  if (specials) items.push_back({SpecialsName, NoCharCell});
  return items;
}

TCharMap::TCharMap(QWidget* parent) : QWidget(parent), FScrollBar(new QScrollBar(Qt::Vertical, this)) {
  FPreview = new TCharPreview(this);
  FPreview->hide();
  setFocusPolicy(Qt::StrongFocus);
  // Without tracking, move events arrive only while a button is down, which is what dragging
  // needs.
  setMouseTracking(false);
  // A cursor held still past an edge keeps scrolling: the ticks, not mouse moves, step the rows.
  FAutoScroll = new QTimer(this);
  FAutoScroll->setInterval(150);
  connect(FAutoScroll, &QTimer::timeout, this, [this] { AutoScrollAt(mapFromGlobal(QCursor::pos())); });
  connect(FScrollBar, &QScrollBar::valueChanged, this, [this](int value) { ScrollChanged(value); });
  UpdateScrollBar();
  UpdateSize();
}

QSize TCharMap::sizeHint() const {
  const int32_t bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  // Besides the cells and the scroll bar this leaves room for the last cell's right and bottom
  // border, which is drawn one pixel past the cell. CellAt counts on the extra pixel in the
  // height.
  return QSize(Columns * FCellWidth + bar + 3, FVisibleRows * FCellHeight + 1);
}

void TCharMap::SetVisibleRows(int32_t rows) {
  // At least one row, since the paging and scrolling sums need a page that is not empty.
  FVisibleRows = std::max(1, rows);
  UpdateScrollBar();
  UpdateSize();
}

void TCharMap::UpdateSize() {
  setFixedSize(sizeHint());
  const int32_t bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  FScrollBar->setGeometry(width() - bar - 1, 0, bar, height());
}

void TCharMap::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int32_t bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  FScrollBar->setGeometry(width() - bar - 1, 0, bar, height());
}

void TCharMap::UpdateScrollBar() {
  const int32_t count = int32_t(FCodes.size());
  // Rounds up to whole rows: with 16 columns, 33 codes take (33 + 15) / 16 = 3 rows. The count is
  // never below the visible rows, which keeps the largest top row from going negative.
  FRowCount = std::max(FVisibleRows, (count + Columns - 1) / Columns);
  // Changing the range or value emits valueChanged. The handler is held off meanwhile, or
  // ScrollChanged would take the new value for the user's scrolling, overwrite FTopRow and hide
  // the preview.
  FScrollHandlerOn = false;
  if (FVisibleRows >= FRowCount) {
    FScrollBar->setRange(0, 0);
    FScrollBar->setEnabled(false);
  } else {
    // Qt's maximum is the last top row: the row count less the page.
    FScrollBar->setRange(0, FRowCount - FVisibleRows);
    FScrollBar->setPageStep(FVisibleRows);
    FScrollBar->setSingleStep(1);
    FScrollBar->setEnabled(true);
  }
  // A shorter list may end above the old top row, so the row is pulled back to the last full page.
  FTopRow = std::clamp(FTopRow, 0, FRowCount - FVisibleRows);
  FScrollBar->setValue(FTopRow);
  FScrollHandlerOn = true;
}

void TCharMap::LoadFont(const std::string& fontName) {
  FFontName = fontName;
  // A fixed list takes the place of the font's own characters; the font then affects how they are
  // drawn, not which ones appear.
  if (!FFixedCodes.empty()) {
    FCodes = FFixedCodes;
    FHasUnicodeCmap = true;
  } else {
    FCodes.clear();
    TFontRequest request;
    request.FaceName = fontName;
    request.Height = 16;
    request.CharSet = 1;
    FHasUnicodeCmap = GetFontCharCodes(SystemFonts(), request, FCodes);
  }
  // Comes before the selection, because SelectChar limits the top row by the row count set here.
  UpdateScrollBar();
  if (!FCodes.empty()) {
    const int32_t keep = FCurrentCode;
    const bool has = std::find(FCodes.begin(), FCodes.end(), keep) != FCodes.end();
    // Selected anew, so that the owner hears of the new font even when the code stays.
    FCurrentCode = NoCharCell;
    // The old character is kept if the new font has it, else the first one is taken, without a
    // preview in either case.
    SelectChar(has ? keep : FCodes.front(), {}, NoCharCell, false);
  } else {
    // With no characters there is no cell to select, so SelectChar is passed over and the owner is
    // told directly.
    FCurrentCode = 0;
    FCurrentIndex = 0;
    if (OnCurrentChanged) OnCurrentChanged();
  }
  update();
}

// Replaces the cells and the font of each. The current code, font and index stay as they were and
// no callback runs, so a caller picks the cell afterwards with SelectChar or SelectNothing.
void TCharMap::SetCodes(std::vector<int32_t> codes, std::vector<std::string> fontNames) {
  FCodes = std::move(codes);
  FFontNames = std::move(fontNames);
  // Both lists are read with the same index; missing names become empty and surplus ones are
  // dropped.
  FFontNames.resize(FCodes.size());
  UpdateScrollBar();
  update();
}

// Resets the selection silently: OnCurrentChanged is not called and the scroll position stays.
void TCharMap::SelectNothing() {
  FCurrentCode = 0;
  FCurrentIndex = 0;
  FCurrentFontName.clear();
  FPreviewShown = false;
  FPreview->hide();
  update();
}

// Makes a code, and in a multi-font grid its font, the current one. A code that is not in the list
// is replaced by the first cell's. scrollHint is a cell index to bring into view as well, or
// NoCharCell; the selected cell has the last word on scrolling.
void TCharMap::SelectChar(int32_t code, const std::string& fontName, int32_t scrollHint, bool showPreview) {
  std::string font = fontName;
  if (!FCodes.empty() && std::find(FCodes.begin(), FCodes.end(), code) == FCodes.end()) {
    code = FCodes.front();
    if (FMultiFont) font = FFontNames.front();
  }
  // Nothing to do when code, font and preview all stay. A scroll hint still goes on, as it may
  // move the rows.
  if (code == FCurrentCode && font == FCurrentFontName && showPreview == FPreviewShown && scrollHint == NoCharCell)
    return;
  // Taken before the fields are overwritten; a change of the preview alone does not count.
  const bool changed = code != FCurrentCode || font != FCurrentFontName;
  FCurrentCode = code;
  FCurrentFontName = font;
  int32_t index = 0;
  if (FMultiFont) {
    // The same code can appear under several fonts, so both must match. The search runs backwards,
    // so the last of equal pairs wins; no match leaves index 0.
    for (int32_t i = int32_t(FCodes.size()) - 1; i >= 0; --i) {
      if (FCodes[size_t(i)] == code && FFontNames[size_t(i)] == font) {
        index = i;
        break;
      }
    }
  } else {
    const auto it = std::find(FCodes.begin(), FCodes.end(), code);
    index = it == FCodes.end() ? 0 : int32_t(it - FCodes.begin());
  }
  FCurrentIndex = index;
  const int32_t newRow = index / Columns;
  int32_t top = FTopRow;
  if (scrollHint != NoCharCell) {
    const int32_t hintRow = scrollHint / Columns;
    // Moves as little as needed: with 8 rows shown from row 5, a hint in row 15 makes the top 15 +
    // 1 - 8 = 8, and a hint in row 3 makes it 3.
    if (hintRow >= FTopRow) {
      if (hintRow >= FTopRow + FVisibleRows) top = hintRow + 1 - FVisibleRows;
    } else {
      top = hintRow;
    }
  }
  // Applied after the hint, so the selected row is visible even if the hint pointed elsewhere.
  // With 8 rows, a selection in row 20 below the view gives top 13, showing rows 13 to 20.
  if (newRow < top) top = newRow;
  if (newRow >= top + FVisibleRows) top = newRow - FVisibleRows + 1;
  top = std::max(0, std::min(top, FRowCount - FVisibleRows));
  FTopRow = top;
  if (FScrollBar->isEnabled() && FScrollBar->value() != top) {
    // Held off so that ScrollChanged does not hide the preview this call may be about to show.
    FScrollHandlerOn = false;
    FScrollBar->setValue(top);
    FScrollHandlerOn = true;
  }
  FPreviewShown = showPreview;
  // Runs once the code, index, top row and preview flag are all set, so the owner can read the new
  // state from within it.
  if (changed && OnCurrentChanged) OnCurrentChanged();
  update();
  // Comes last because the preview's place depends on the new top row.
  UpdatePreview();
}

// The index of the cell at a point. Where no character lies there, the result is NoCharCell, or
// with nearest the closest visible filled cell, if there is one.
int32_t TCharMap::CellAt(QPoint point, bool nearest) const {
  const int32_t count = int32_t(FCodes.size());
  const int32_t x = std::clamp(point.x(), 0, std::max(0, width() - 2));
  // The height is one pixel more than the rows, so height - 2 is the last pixel of the last
  // visible row. Points outside are drawn to the edge, which is how a drag past it still finds a
  // cell.
  const int32_t y = std::clamp(point.y(), 0, std::max(0, height() - 2));
  const int32_t column = std::min(x / FCellWidth, Columns - 1);
  const int32_t row = y / FCellHeight;
  const int32_t index = column + Columns * (row + FTopRow);
  if (index < count) return index;
  if (!nearest) return NoCharCell;
  int32_t best = NoCharCell, bestDistance = 0;
  for (int32_t r = 0; r < FVisibleRows; ++r) {
    for (int32_t c = 0; c < Columns; ++c) {
      const int32_t i = c + Columns * (r + FTopRow);
      if (i >= count) break;
      // Distance is columns plus rows, and the earlier cell wins a tie. With 16 columns and 20
      // codes from the top, a point in column 9 of row 1 is 6 from the last code but 1 from the
      // cell above, so index 9 is taken.
      const int32_t distance = std::abs(c - column) + std::abs(r - row);
      if (best == NoCharCell || distance < bestDistance) {
        best = i;
        bestDistance = distance;
      }
    }
  }
  return best;
}

void TCharMap::SelectIndex(int32_t index) {
  if (FCodes.empty()) return;
  // Clamping lets the key handler pass an index one step too far: Left on the first cell and Right
  // on the last stay where they are.
  index = std::clamp(index, 0, int32_t(FCodes.size()) - 1);
  // The owner hears that this grid is in use before it hears of the new character.
  if (OnActivated) OnActivated();
  SelectChar(FCodes[size_t(index)], FMultiFont ? FFontNames[size_t(index)] : std::string(), NoCharCell, true);
}

// Handles scrolling by the bar or the wheel. It moves the view and leaves the selection, which may
// go out of sight; the preview is hidden because its cell has moved from under it.
void TCharMap::ScrollChanged(int value) {
  if (!FScrollHandlerOn) return;
  if (value <= FRowCount - FVisibleRows) {
    FTopRow = value;
    FPreviewShown = false;
    FPreview->hide();
    update();
  } else {
    FScrollBar->setValue(FRowCount - FVisibleRows);
  }
}

QFont TCharMap::CellFont(int32_t index, int32_t pixelSize) const {
  // Index -1 asks for the grid's own font; a cell's name counts only in a multi-font grid.
  QFont font(QString::fromStdString(FMultiFont && index >= 0 && size_t(index) < FFontNames.size()
                                        ? FFontNames[size_t(index)]
                                        : FFontName));
  font.setPixelSize(pixelSize);
  return font;
}

void TCharMap::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QPalette& colors = palette();
  const int32_t count = int32_t(FCodes.size());
  const bool active = !IsActiveGrid || IsActiveGrid();
  // Made once per paint for single-font grids; a multi-font grid builds a font for each filled
  // cell.
  const QFont gridFont = CellFont(-1, FCellHeight * 2 / 3);
  for (int32_t r = FTopRow; r < FTopRow + FVisibleRows; ++r) {
    for (int32_t c = 0; c < Columns; ++c) {
      const int32_t i = r * Columns + c;
      const QRect cell(c * FCellWidth, (r - FTopRow) * FCellHeight, FCellWidth, FCellHeight);
      QColor back = colors.color(QPalette::Base), fore = colors.color(QPalette::Text);
      const bool current = i == FCurrentIndex && count > 0;
      if (current) {
        back = colors.color(active ? QPalette::Active : QPalette::Inactive, QPalette::Highlight);
        fore = colors.color(active ? QPalette::Active : QPalette::Inactive, QPalette::HighlightedText);
        // An inactive grid shows its current cell in a muted colour, so that of several grids the
        // one in use stands out.
        if (!active) {
          back = colors.color(QPalette::Mid);
          fore = colors.color(QPalette::Text);
        }
      }
      painter.fillRect(cell, back);
      painter.setPen(Qt::black);
      painter.drawRect(cell);
      if (i < count) {
        painter.setFont(FMultiFont ? CellFont(i, FCellHeight * 2 / 3) : gridFont);
        painter.setPen(fore);
        painter.drawText(cell.adjusted(1, 1, 0, 0), Qt::AlignCenter, CharText(FCodes[size_t(i)]));
      }
      // The dotted focus frame appears while neither the preview nor a held mouse button already
      // marks the cell.
      if (current && !FPreviewShown && hasFocus() && !FMouseHeld) {
        QPen dotted(fore, 1, Qt::DotLine);
        painter.setPen(dotted);
        painter.drawRect(cell.adjusted(2, 2, -2, -2));
      }
    }
  }
}

// Places the preview over the current cell, or hides it when it is not wanted, there are no
// characters, or the grid itself is not visible.
void TCharMap::UpdatePreview() {
  auto* preview = static_cast<TCharPreview*>(FPreview);
  if (!FPreviewShown || FCodes.empty() || !isVisible()) {
    preview->hide();
    return;
  }
  // The preview is about five thirds of a cell and starts a third of a cell up and left, which
  // centres it: a 30 by 32 cell gives 50 by 53, shifted by 10 each way.
  const int32_t w = FCellWidth + FCellWidth * 2 / 3, h = FCellHeight + FCellHeight * 2 / 3;
  const int32_t column = FCurrentIndex % Columns, row = FCurrentIndex / Columns - FTopRow;
  // Global coordinates, because the preview is a window of its own.
  const QPoint corner = mapToGlobal(QPoint(column * FCellWidth - FCellWidth / 3, row * FCellHeight - FCellHeight / 3));
  preview->Text = CharText(FCurrentCode);
  preview->CellWidth = FCellWidth;
  preview->CellHeight = FCellHeight;
  // Two thirds of the preview's height, the same proportion as in the grid: 35 pixels against 21
  // for a cell 32 high.
  preview->Font = CellFont(FCurrentIndex, h * 2 / 3);
  preview->setGeometry(corner.x(), corner.y(), w, h);
  preview->show();
  preview->update();
}

void TCharMap::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  // Starts the time in which a second click, which by then lands on the preview, counts as a
  // double click.
  static_cast<TCharPreview*>(FPreview)->LastGridPress.start();
  if (event->button() == Qt::LeftButton && !FCodes.empty()) {
    const int32_t index = CellAt(event->position().toPoint(), true);
    if (index != NoCharCell) {
      if (OnActivated) OnActivated();
      SelectChar(FCodes[size_t(index)], FMultiFont ? FFontNames[size_t(index)] : std::string(), NoCharCell, true);
    }
    // From here until release or loss of focus, moves change the selection and the timer may
    // scroll.
    FMouseHeld = true;
    FAutoScroll->start();
  }
  QWidget::mousePressEvent(event);
}

void TCharMap::mouseMoveEvent(QMouseEvent* event) {
  if (FMouseHeld && !FCodes.empty()) {
    // Past the top or bottom edge the nearest cell is taken; the timer scrolls on from there.
    const int32_t index = CellAt(event->position().toPoint(), true);
    if (index != NoCharCell) {
      if (OnActivated) OnActivated();
      SelectChar(FCodes[size_t(index)], FMultiFont ? FFontNames[size_t(index)] : std::string(), NoCharCell, true);
    }
  }
  QWidget::mouseMoveEvent(event);
}

// One tick of a drag held past the top or bottom edge. It moves the selection by a row and lets
// SelectChar scroll after it; nothing happens inside the grid or when there are no more rows that
// way.
void TCharMap::AutoScrollAt(QPoint point) {
  if (!FMouseHeld || FCodes.empty()) return;
  int32_t index = NoCharCell;
  if (point.y() < 0 && FTopRow > 0) index = std::max(0, FCurrentIndex - Columns);
  if (point.y() >= height() && FTopRow + FVisibleRows < FRowCount)
    index = std::min(int32_t(FCodes.size()) - 1, FCurrentIndex + Columns);
  if (index == NoCharCell) return;
  if (OnActivated) OnActivated();
  SelectChar(FCodes[size_t(index)], FMultiFont ? FFontNames[size_t(index)] : std::string(), NoCharCell, true);
}

void TCharMap::mouseReleaseEvent(QMouseEvent* event) {
  FMouseHeld = false;
  FAutoScroll->stop();
  QWidget::mouseReleaseEvent(event);
}

void TCharMap::mouseDoubleClickEvent(QMouseEvent* event) {
  if (!FCodes.empty()) {
    // Drops the preview before the owner acts on the choice, since OnChosen may well close or
    // cover the grid.
    SelectChar(FCurrentCode, FCurrentFontName, NoCharCell, false);
    if (OnChosen) OnChosen();
  }
  QWidget::mouseDoubleClickEvent(event);
}

void TCharMap::keyPressEvent(QKeyEvent* event) {
  if (FCodes.empty()) {
    QWidget::keyPressEvent(event);
    return;
  }
  const int32_t count = int32_t(FCodes.size());
  // A page is one row less than is shown, so one row of the old page stays in sight.
  const int32_t step = std::max(1, FVisibleRows - 1);
  switch (event->key()) {
    case Qt::Key_PageUp: {
      const int32_t row = FTopRow - step;
      const int32_t index = row < 0 ? 0 : row * Columns;
      // The row becomes the top row.
      FTopRow = std::max(0, row);
      SelectIndex(index);
      break;
    }
    case Qt::Key_PageDown:
      if (FTopRow + FVisibleRows < FRowCount) {
        // Stops at the last full page: from top row 10 of 20 with 8 shown, 17 is cut to 12.
        const int32_t row = std::min(std::max(0, FRowCount - FVisibleRows), FTopRow + step);
        FTopRow = row;
        SelectIndex(row * Columns);
      }
      break;
    case Qt::Key_End: SelectIndex(count - 1); break;
    case Qt::Key_Home: SelectIndex(0); break;
    case Qt::Key_Left: SelectIndex(FCurrentIndex - 1); break;
    case Qt::Key_Right: SelectIndex(FCurrentIndex + 1); break;
    case Qt::Key_Up:
      // Guarded, because clamping in SelectIndex would otherwise send a cell in the first row to
      // index 0.
      if (FCurrentIndex >= Columns) SelectIndex(FCurrentIndex - Columns);
      break;
    case Qt::Key_Down:
      // The last row may be short: with 16 columns and 20 codes, Down from index 10 asks for 26
      // and SelectIndex settles on 19.
      if (FCurrentIndex / Columns < FRowCount - 1) SelectIndex(FCurrentIndex + Columns);
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      SelectChar(FCurrentCode, FCurrentFontName, NoCharCell, false);
      if (OnChosen) OnChosen();
      return;
    default: QWidget::keyPressEvent(event); return;
  }
  event->accept();
}

void TCharMap::wheelEvent(QWheelEvent* event) {
  const int32_t distance = event->angleDelta().y();
  if (distance == 0 || !FScrollBar->isEnabled()) {
    // Ignored so that a parent can scroll when this grid has nothing to scroll.
    event->ignore();
    return;
  }
  // Steps of 120, a rest counting as a whole step.
  const int32_t steps = (std::abs(distance) + 119) / 120;
  const int32_t lines = QApplication::wheelScrollLines();
  const int32_t large = std::max(1, FVisibleRows - 1);
  // Shift turns a step into a page, as does a line setting that is negative or at least a page, so
  // a step never skips rows.
  const bool byPage = event->modifiers() == Qt::ShiftModifier || lines < 0 || lines >= large;
  const int32_t move = byPage ? large : lines;
  const int32_t sign = distance > 0 ? -1 : 1;
  // Turning the wheel forward lowers the value. The scroll bar keeps it within its range and
  // ScrollChanged does the rest.
  FScrollBar->setValue(FScrollBar->value() + sign * steps * move);
  event->accept();
}

void TCharMap::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  if (!FCodes.empty() && OnActivated) OnActivated();
  update();
}

void TCharMap::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  FPreviewShown = false;
  FPreview->hide();
  // The release may go to another window once the focus is gone, so the drag and its timer end
  // here.
  FMouseHeld = false;
  FAutoScroll->stop();
  update();
}

bool TCharMap::event(QEvent* event) {
  // In a multi-font grid the cells differ in font, so the tip names the font and the code; a
  // single-font grid leaves tips to QWidget.
  if (event->type() == QEvent::ToolTip && FMultiFont) {
    auto* help = static_cast<QHelpEvent*>(event);
    // Asks for the exact cell, so an empty one gets no tip instead of its neighbour's.
    const int32_t index = FCodes.empty() ? NoCharCell : CellAt(help->pos(), false);
    if (index == NoCharCell) {
      QToolTip::hideText();
      event->ignore();
      return true;
    }
    const QString code = CodeText ? CodeText(FCodes[size_t(index)]) : QString::number(FCodes[size_t(index)]);
    // Both arguments are filled in by one call, so a percent sign in a font name is not taken for
    // a place marker.
    QToolTip::showText(help->globalPos(),
                       QString("%1 (%2)").arg(QString::fromStdString(FFontNames[size_t(index)]), code), this,
                       QRect(), 300);
    return true;
  }
  return QWidget::event(event);
}

}  // namespace tessarin
