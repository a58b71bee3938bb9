/*
 * Keeps an integer and its text in step while the user types, steps or assigns a value. Typed text
 * arrives through textChanged in Change, which reads it into FValue if it is valid and then
 * reports it. Text written by the edit itself goes through SetTextQuietly, which switches that
 * reading off with FNotifyChange. The up-down edit builds on this with StepValue, shared by keys
 * and arrow buttons, and keeps its buttons as a sibling widget that follows its geometry and
 * state.
 */
#include "controls/TValidationEdit.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>

#include "controls/MessageBoxes.h"

namespace tessarin {

namespace {

// Once the first marker is overwritten, the same search finds the second one. A text with fewer
// markers is left as far as it got.
std::u16string Replace(std::u16string text, std::u16string_view first, std::u16string_view second) {
  if (const size_t p = text.find(u"%s"); p != std::u16string::npos) text.replace(p, 2, first);
  if (const size_t p = text.find(u"%s"); p != std::u16string::npos) text.replace(p, 2, second);
  return text;
}

}  // namespace

TValidationEdit::TValidationEdit(QWidget* parent) : QLineEdit(parent) {
  const QString separator = QLocale::system().decimalPoint();
  if (separator.size() == 1) FFormat.DecimalSeparator = separator.at(0).unicode();
  resize(70, sizeHint().height());
  connect(this, &QLineEdit::textChanged, this, [this] { Change(); });
  ShowValue();
}

// textChanged is emitted inside setText, so the flag has to be off around that call. The old state
// is put back instead of true, so that a caller such as StepValue stays quiet.
void TValidationEdit::SetTextQuietly(const std::u16string& text) {
  const bool was = FNotifyChange;
  FNotifyChange = false;
  setText(QString::fromStdU16String(text));
  FNotifyChange = was;
}

void TValidationEdit::ShowValue() { SetTextQuietly(FormatValue(FValue)); }

void TValidationEdit::SetValue(int32_t value) {
  if (FRangeCheck && (value < FMin || value > FMax)) return;
  // Compares with the text and not with FValue, so an invalid text is replaced even if the value
  // is the same. A text that already reads as the value keeps its spelling, and nothing fires.
  if (!FEmpty && IsValid() && TextValue() == value) return;
  FValue = value;
  FEmpty = false;
  ShowValue();
  if (OnValueChanged) OnValueChanged(this);
}

void TValidationEdit::SetEmpty(bool empty) {
  // FValue survives emptying and is shown again by SetEmpty(false). Emptying does not fire
  // OnValueChanged.
  FEmpty = empty;
  if (empty) {
    SetTextQuietly(u"");
  } else {
    // Read back through the change, so that OnValueChanged fires.
    FNotifyChange = true;
    setText(QString::fromStdU16String(FormatValue(FValue)));
  }
  FNotifyChange = true;
}

// Rewrites the text from FValue, as the other format setters do, so an invalid text being typed is
// lost. The stored integer does not change.
void TValidationEdit::SetNrOfDigitsAfterSeparator(int32_t digits) {
  FFormat.Digits = digits;
  ShowValue();
}

void TValidationEdit::SetTailString(const std::u16string& tail) {
  FFormat.Tail = tail;
  ShowValue();
}

void TValidationEdit::SetNumberKind(int32_t kind) {
  FFormat.Kind = kind;
  ShowValue();
}

void TValidationEdit::SetDecimalSeparator(char16_t separator) {
  FFormat.DecimalSeparator = separator;
  ShowValue();
}

// The text is not read again here; the parser takes effect at the next reading.
void TValidationEdit::SetOnTextToValue(std::function<bool(const std::u16string& text, int32_t& value)> parser) {
  FFormat.TextToValue = std::move(parser);
}

std::u16string TValidationEdit::GetNumberText() const {
  return tessarin::GetNumberText(text().toStdU16String(), FFormat);
}

std::optional<int32_t> TValidationEdit::TextValue() const {
  return ReadValidationValue(text().toStdU16String(), FFormat);
}

bool TValidationEdit::IsValid() const {
  const std::optional<int32_t> value = TextValue();
  return value && (!FRangeCheck || (*value >= FMin && *value <= FMax));
}

void TValidationEdit::ShowInvalidMessage() {
  // QTabWidget keeps its pages in an inner QStackedWidget, so a page is recognised by a stack as
  // parent and a tab widget as grandparent. The search ends at the innermost such page or at the
  // window.
  for (QWidget* w = this; w && !w->isWindow(); w = w->parentWidget()) {
    auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget());
    auto* pages = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
    if (pages) {
      pages->setCurrentWidget(w);
      break;
    }
  }
  setFocus();
  const std::optional<int32_t> value = TextValue();
  if (!value)
    ShowWarning(u"The specified number is invalid.");
  else if (FRangeCheck && (*value < FMin || *value > FMax))
    ShowWarning(Replace(u"The number must be between %s and %s.", FormatValue(FMin), FormatValue(FMax)));
}

// Any typing ends the empty state, even when the text is invalid and FValue stays as it was.
void TValidationEdit::ReadValue() {
  FEmpty = false;
  if (IsValid()) FValue = *TextValue();
}

void TValidationEdit::Change() {
  if (!FNotifyChange) return;
  ReadValue();
  if (OnValueChanged) OnValueChanged(this);
}

TUpDown::TUpDown(QWidget* parent) : QWidget(parent), FUp(new QToolButton(this)), FDown(new QToolButton(this)) {
  FUp->setArrowType(Qt::UpArrow);
  FDown->setArrowType(Qt::DownArrow);
  FUp->setAutoRepeat(true);
  FDown->setAutoRepeat(true);
  // Without focus of their own, the buttons leave it in the edit while they are clicked.
  FUp->setFocusPolicy(Qt::NoFocus);
  FDown->setFocusPolicy(Qt::NoFocus);
  connect(FUp, &QToolButton::clicked, this, [this] { if (OnClick) OnClick(1); });
  connect(FDown, &QToolButton::clicked, this, [this] { if (OnClick) OnClick(-1); });
  resize(17, 21);
}

void TUpDown::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The lower button takes the odd pixel: a height of 21 gives 10 and 11.
  const int half = height() / 2;
  FUp->setGeometry(0, 0, width(), half);
  FDown->setGeometry(0, half, width(), height() - half);
}

TUpDownEdit::TUpDownEdit(QWidget* parent) : TValidationEdit(parent), FUpDown(new TUpDown(parent)) {
  FUpDown->hide();
  FUpDown->OnClick = [this](int32_t direction) { StepValue(direction * FIncrement); };
}

// If the parent was destroyed first, the QPointer is null and the delete does nothing.
TUpDownEdit::~TUpDownEdit() {
  // The up-down belongs to the edit's parent in the widget tree but lives as long as the edit.
  delete FUpDown.data();
}

void TUpDownEdit::AttachUpDown() {
  if (!FUpDown) return;
  if (!parentWidget()) {
    FUpDown->hide();
    return;
  }
  // setParent hides a widget in Qt, so visibility has to be set after it.
  if (FUpDown->parentWidget() != parentWidget()) FUpDown->setParent(parentWidget());
  FUpDown->setGeometry(x() + width() + 1, y(), FUpDown->width(), height());
  FUpDown->setEnabled(isEnabled());
  // isVisibleTo is also true while the parent itself is not shown yet, so the buttons appear
  // together with it.
  FUpDown->setVisible(isVisibleTo(parentWidget()));
}

bool TUpDownEdit::event(QEvent* event) {
  const bool result = TValidationEdit::event(event);
  switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::EnabledChange:
    case QEvent::ParentChange:
      AttachUpDown();
      break;
    default:
      break;
  }
  return result;
}

// From 25, a step of 10 gives 30 and a step of -10 gives 10, as 25 is first cut to 20. The text is
// saved beforehand because SetValue rewrites it without the plus sign the user may have typed.
void TUpDownEdit::StepValue(int32_t step) {
  const QString before = text();
  SetNotifyChange(false);
  SetValue(SteppedValue(Value(), step, Min(), Max()));
  if (before.startsWith(u'+') && !text().startsWith(u'+')) SetTextQuietly(u"+" + text().toStdU16String());
  SetNotifyChange(true);
  if (OnStep) OnStep(this);
}

void TUpDownEdit::keyPressEvent(QKeyEvent* event) {
  int32_t unit = 1;
  // One whole unit in the stored integer: 2 digits give 100. The limit of 9 keeps the product at
  // 1,000,000,000, which still fits in 32 bits.
  for (int32_t i = 0; i < NrOfDigitsAfterSeparator() && i < 9; ++i) unit *= 10;
  switch (event->key()) {
    case Qt::Key_PageUp: StepValue(unit); return;
    case Qt::Key_PageDown: StepValue(-unit); return;
    case Qt::Key_Up: StepValue(FIncrement); return;
    case Qt::Key_Down: StepValue(-FIncrement); return;
    default: TValidationEdit::keyPressEvent(event);
  }
}

}  // namespace tessarin
