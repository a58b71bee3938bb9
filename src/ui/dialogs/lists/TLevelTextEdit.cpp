/*
 * Edits one line of text as a row of UTF-16 cells, where a cell below 32 is a placeholder drawn
 * with the text and colour that OnDisplay supplies. Keys and pastes change the cells at the caret;
 * Refresh then passes the control width and a font measure to the cells, which work out the scroll
 * position, and asks for a repaint. Painting, caret drawing and click handling all read the same
 * stored widths. Those widths are 0 for new cells until Refresh runs, so code that changes the
 * cells directly must call it afterwards.
 */
#include "ui/dialogs/lists/TLevelTextEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

#include "foundation/GuiMetrics.h"

namespace tessarin {

namespace {

// A COLORREF holds red in its lowest byte, so 0x0000FF becomes QColor(255, 0, 0).
QColor FromColorRef(uint32_t color) {
  return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

}  // namespace

void TLevelTextCells::SetText(std::u16string_view text) {
  // Text beyond 255 cells is cut off. Widths start at 0, and caret and scroll position are pulled
  // back into the new text.
  FCells.assign(text.substr(0, size_t(MaxCells)));
  FWidths.assign(FCells.size(), 0);
  FCaret = std::min(FCaret, Count());
  FFirstVisible = std::min(FFirstVisible, std::max(0, Count() - 1));
}

void TLevelTextCells::SetCaret(int32_t caret) { FCaret = std::clamp(caret, 0, Count()); }

// Scrolls in a fixed order: back to the left while the whole tail still fits, then left to the
// caret, then right until the caret is in reach. The caret steps come last so that they override
// the wish to fill the room.
void TLevelTextCells::Refresh(int32_t first, const std::function<int32_t(char16_t)>& measure) {
  FWidths.resize(FCells.size());
  for (size_t i = 0; i < FCells.size(); ++i) FWidths[i] = measure ? measure(FCells[i]) : 0;
  FFirstVisible = std::clamp(first, 0, std::max(0, Count() - 1));
  // Room left after the last cell takes back cells scrolled out on the left.
  const auto fitsFrom = [this](int32_t from) {
    // A control 150 pixels wide has 150 - 2 * 3 = 144 pixels for cells.
    int32_t width = 0;
    for (int32_t i = from; i < Count(); ++i) width += FWidths[size_t(i)];
    return width <= FControlWidth - 2 * Margin;
  };
  while (FFirstVisible > 0 && fitsFrom(FFirstVisible - 1)) --FFirstVisible;
  while (FFirstVisible > FCaret) --FFirstVisible;
  while (FFirstVisible < Count() && VisibleCellCount() + FFirstVisible < FCaret) ++FFirstVisible;
}

int32_t TLevelTextCells::VisibleCellCount() const {
  if (FCells.empty() || FFirstVisible >= Count()) return 0;
  // The first visible cell counts even when it is wider than the control. This ends the right
  // scroll in Refresh: at the last cell, one visible cell already reaches the end of the text.
  int32_t count = 1;
  int32_t width = FWidths[size_t(FFirstVisible)];
  for (int32_t i = FFirstVisible + 1; i < Count(); ++i) {
    width += FWidths[size_t(i)];
    if (width > FControlWidth - 2 * Margin) break;
    ++count;
  }
  return count;
}

int32_t TLevelTextCells::CellAtX(int32_t x) const {
  int32_t left = Margin;
  int32_t cell = FFirstVisible;
  const int32_t end = FFirstVisible + VisibleCellCount();
  // With two cells 10 pixels wide from cell 0, x = 7 gives caret 0, x = 8 passes the first middle
  // (3 + 5) and gives 1, and x = 18 gives 2.
  while (cell < end && x >= left + FWidths[size_t(cell)] / 2) {
    left += FWidths[size_t(cell)];
    ++cell;
  }
  return cell;
}

int32_t TLevelTextCells::CaretX() const {
  int32_t x = Margin;
  for (int32_t i = FFirstVisible; i < FCaret && i < Count(); ++i) x += FWidths[size_t(i)];
  return x;
}

bool TLevelTextCells::Insert(char16_t character) {
  if (Count() >= MaxCells) return false;
  FCells.insert(FCells.begin() + FCaret, character);
  // The width list must grow and shrink together with the cells, since both are read by the same
  // index. The 0 stands until the next Refresh.
  FWidths.insert(FWidths.begin() + FCaret, 0);
  ++FCaret;
  return true;
}

bool TLevelTextCells::Backspace() {
  if (FCells.empty() || FCaret <= 0) return false;
  --FCaret;
  FCells.erase(size_t(FCaret), 1);
  FWidths.erase(FWidths.begin() + FCaret);
  return true;
}

bool TLevelTextCells::Delete() {
  if (FCaret >= Count()) return false;
  FCells.erase(size_t(FCaret), 1);
  FWidths.erase(FWidths.begin() + FCaret);
  return true;
}

int32_t TLevelTextCells::Paste(std::u16string_view text) {
  int32_t inserted = 0;
  for (char16_t character : text.substr(0, size_t(MaxCells))) {
    // Stops at the first control character instead of skipping it: "ab", a line break and "cd"
    // insert only "ab". Otherwise pasted control characters would turn into placeholders.
    if (character < 32 || !Insert(character)) break;
    ++inserted;
  }
  return inserted;
}

bool TLevelTextCells::MoveCaret(int32_t caret) {
  // Clamping lets callers pass Caret() - 1 or Caret() + 1 at either end; the caret then stays put
  // and the result is false.
  caret = std::clamp(caret, 0, Count());
  if (caret == FCaret) return false;
  FCaret = caret;
  return true;
}

TLevelTextEdit::TLevelTextEdit(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(::Qt::StrongFocus);
  setCursor(::Qt::IBeamCursor);
  setAttribute(::Qt::WA_InputMethodEnabled, false);
  const bool wide = QFontDatabase::families().contains(QStringLiteral("Arial Unicode MS"));
  QFont font(wide ? QStringLiteral("Arial Unicode MS") : QStringLiteral("Arial"));
  font.setPixelSize(ScaleUI(13));
  setFont(font);
  setFixedHeight(QFontMetrics(font).height() + 8);
  setMinimumWidth(150);
}

std::u16string TLevelTextEdit::ShownText(char16_t cell, uint32_t* color) const {
  // For an ordinary character color is left untouched, so the caller has to initialise it. A
  // placeholder without OnDisplay gives empty text on white.
  if (cell >= 32) return std::u16string(1, cell);
  uint32_t background = 0xFFFFFF;
  std::u16string text;
  if (OnDisplay) OnDisplay(cell, background, text);
  if (color) *color = background;
  return text;
}

void TLevelTextEdit::Refresh(int32_t first) {
  // The width has to be set before the cells are refreshed, because the scroll arithmetic depends
  // on it.
  FCells.SetControlWidth(width());
  const QFontMetrics metrics(font());
  FCells.Refresh(first, [&](char16_t cell) {
    const std::u16string text = ShownText(cell);
    return text.empty() ? 0 : int32_t(metrics.horizontalAdvance(QString::fromStdU16String(text)));
  });
  update();
}

int32_t TLevelTextEdit::TextTop() const { return (height() - QFontMetrics(font()).height()) / 2; }

void TLevelTextEdit::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QPalette& colors = palette();
  QStyleOptionFrame frame;
  frame.initFrom(this);
  frame.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, this);
  frame.state |= QStyle::State_Sunken;
  painter.fillRect(rect(), colors.color(QPalette::Base));
  style()->drawPrimitive(QStyle::PE_PanelLineEdit, &frame, &painter, this);
  const QFontMetrics metrics(font());
  const int32_t top = TextTop();
  int32_t x = TLevelTextCells::Margin;
  painter.setPen(colors.color(QPalette::Text));
  for (int32_t i = FCells.FirstVisible(); i < FCells.Count(); ++i) {
    const int32_t cellWidth = FCells.CellWidth(i);
    // A cell that would cross the right margin is left out whole, not clipped. After the first
    // cell this is the same limit as in VisibleCellCount.
    if (x + cellWidth > width() - TLevelTextCells::Margin) break;
    const char16_t cell = FCells.Text()[size_t(i)];
    uint32_t background = 0xFFFFFF;
    const std::u16string text = ShownText(cell, &background);
    if (cell < 32) painter.fillRect(QRect(x, top, cellWidth, metrics.height()), FromColorRef(ColorOnBackground(background, 0xFFFFFF)));
    painter.drawText(x, top + metrics.ascent(), QString::fromStdU16String(text));
    x += cellWidth;
  }
  // The caret is a steady bar one pixel wide, drawn only with focus, which is why both focus
  // events request a repaint.
  if (hasFocus()) painter.fillRect(QRect(FCells.CaretX(), top, 1, metrics.height()), colors.color(QPalette::Text));
}

// Takes the result of an edit: a refused one beeps and neither refreshes nor reports a change.
void TLevelTextEdit::Changed(bool done) {
  if (!done) {
    QApplication::beep();
    return;
  }
  Refresh(FCells.FirstVisible());
  if (OnChange) OnChange();
}

void TLevelTextEdit::keyPressEvent(QKeyEvent* event) {
  const bool ctrl = (event->modifiers() & ::Qt::ControlModifier) != 0;
  const bool shift = (event->modifiers() & ::Qt::ShiftModifier) != 0;
  switch (event->key()) {
    case ::Qt::Key_Backspace: Changed(FCells.Backspace()); return;
    case ::Qt::Key_Delete: Changed(FCells.Delete()); return;
    case ::Qt::Key_Home: FCells.MoveCaret(0); Refresh(FCells.FirstVisible()); return;
    case ::Qt::Key_End: FCells.MoveCaret(FCells.Count()); Refresh(FCells.FirstVisible()); return;
    case ::Qt::Key_Left: FCells.MoveCaret(FCells.Caret() - 1); Refresh(FCells.FirstVisible()); return;
    case ::Qt::Key_Right: FCells.MoveCaret(FCells.Caret() + 1); Refresh(FCells.FirstVisible()); return;
    case ::Qt::Key_Insert:
      if (shift) {
        PasteFromClipboard();
        return;
      }
      break;
    case ::Qt::Key_V:
      if (ctrl) {
        PasteFromClipboard();
        return;
      }
      // V without Ctrl leaves the switch and is inserted below like any other typed character.
      break;
    default: break;
  }
  const QString text = event->text();
  // Typing accepts a single UTF-16 unit above 31 other than 127, so it cannot create a
  // placeholder. Ctrl combinations go on to the base class.
  if (!ctrl && text.size() == 1 && text.at(0).unicode() > 31 && text.at(0).unicode() != 127) {
    Changed(FCells.Insert(text.at(0).unicode()));
    return;
  }
  QWidget::keyPressEvent(event);
}

void TLevelTextEdit::PasteFromClipboard() {
  const QMimeData* data = QApplication::clipboard()->mimeData();
  if (!data || !data->hasText()) return;
  // Cutting to 255 first avoids converting a long clipboard text of which no more could be
  // inserted.
  FCells.Paste(data->text().left(TLevelTextCells::MaxCells).toStdU16String());
  Refresh(FCells.FirstVisible());
  if (OnChange) OnChange();
}

void TLevelTextEdit::mousePressEvent(QMouseEvent* event) {
  if (event->button() != ::Qt::LeftButton) return;
  // CellAtX returns a position within the visible cells, so a repaint is enough and the text does
  // not scroll under the click.
  FCells.MoveCaret(FCells.CellAtX(int32_t(event->position().x())));
  setFocus(::Qt::MouseFocusReason);
  update();
}

void TLevelTextEdit::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  update();
}

void TLevelTextEdit::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  update();
}

void TLevelTextEdit::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A new width changes how many cells fit, so the scroll position is worked out again.
  Refresh(FCells.FirstVisible());
}


}  // namespace tessarin
