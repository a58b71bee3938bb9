/*
 * Runs the modal window that sets and clears the digit marks. The marks live in shared slots
 * reached through FastNavSlot, each naming a document and its mark fields, and the buttons read
 * them whenever they paint. Slots hold plain document pointers, so ValidateFastNavMarks has to run
 * before one is followed; both the hints and the toggling begin with it. A key press and a button
 * click meet in ToggleMark, which either empties a used slot and stays open, or performs an
 * operation on the active document and closes the window.
 */
#include "ui/docwindow/FastNavForm.h"

#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

#include "document/editing/NavigationMarks.h"
#include "document/model/TDoc.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TField.h"
#include "document/model/TOperation.h"
#include "document/model/TOperationType.h"
#include "document/model/TUndoList.h"

namespace tessarin {

namespace {

constexpr int32_t FastNavHelpContext = 37800;
const QColor MarkedColor(0xB0, 0xC4, 0xDE);
const QColor EmptyColor(0xFF, 0xFA, 0xCD);

const char16_t* const FastNavText =
    u"Press a digit key or click a button below to mark the current document location as a destination for "
    u"fast navigation. You could then navigate to that location by pressing Ctrl and the associated digit key "
    u"(Ctrl+1, Ctrl+2, and so on).\n\nTo exclude a previously marked location from fast navigation, press the "
    u"corresponding digit key or click a blue-colored button below.";

}  // namespace

// Index 0 gives 1, index 8 gives 9 and the last button, index 9, gives 0, as on the keyboard's
// digit row.
int32_t FastNavButtonDigit(int32_t index) { return index == 9 ? 0 : index + 1; }

std::u16string FastNavHint(const std::u16string& docName, bool printLayout, int32_t number) {
  // Only ASCII characters go into this part, so widening it char by char below is exact: page 3 of
  // a.doc becomes "a.doc (page 3)".
  const std::string where = (printLayout ? " (page " : " (paragraph ") + std::to_string(number) + ")";
  return docName + std::u16string(where.begin(), where.end()) +
         u"\n\nClick to remove this location from fast navigation.";
}

void ValidateFastNavMarks(const std::function<bool(const TDoc*)>& docOpen) {
  for (int32_t s = 0; s < FastNavSlotCount; ++s) {
    TFastNavSlot& slot = *FastNavSlot(s);
    if (!slot.Doc) continue;
    // A closed document is only compared, never followed.
    if (docOpen && !docOpen(slot.Doc)) {
      slot = TFastNavSlot{};
      continue;
    }
    // This follows the document pointer, so it must come after the open test. When no docOpen is
    // given, the caller answers for every named document still existing.
    std::erase_if(slot.Marks, [&slot](TField* mark) { return !IsLiveFastNavMark(*slot.Doc, mark); });
    // Marked looks at Doc alone, so a slot left with a document but no marks would still paint as
    // marked.
    if (slot.Marks.empty()) slot = TFastNavSlot{};
  }
}

TFastNavButton::TFastNavButton(int32_t digit, QWidget* parent) : QAbstractButton(parent), FDigit(digit) {
  // Without focus a button cannot be pressed by the space bar, and digit keys go to the form's
  // keyPressEvent.
  setFocusPolicy(Qt::NoFocus);
  setText(QString::number(digit));
}

bool TFastNavButton::Marked() const {
  const TFastNavSlot* slot = FastNavSlot(FDigit);
  return slot && slot->Doc;
}

void TFastNavButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Marked() ? MarkedColor : EmptyColor);
  painter.setPen(isDown() ? Qt::darkGray : Qt::gray);
  // A one-pixel pen draws the right and bottom edges one pixel outside the given rectangle, so it
  // is shrunk to keep them visible.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  QFont font(QStringLiteral("Arial"));
  font.setPointSize(16);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(rect(), Qt::AlignCenter, text());
}

TFastNavForm::TFastNavForm(TFastNavHooks hooks, QWidget* parent) : TFormEx(parent), FHooks(std::move(hooks)) {
  setWindowTitle(QStringLiteral("Fast Navigation"));
  SetHelpId(FastNavHelpContext);
  setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
  // With these values the window is 530 by 200. The label covers 20 to 116 from the top, the
  // buttons 128 to 168, and the last button runs from 470 to 510, which leaves the same 20 at the
  // right as at the left.
  const int32_t b = 40, m = 10;
  const int32_t width = 13 * m + 10 * b, height = 5 * b;
  setFixedSize(width, height);
  FLabel = new QLabel(QString::fromStdU16String(FastNavText), this);
  FLabel->setWordWrap(true);
  FLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  FLabel->setGeometry(2 * m, 2 * m, width - 4 * m, b * 24 / 10);
  for (int32_t i = 0; i < 10; ++i) {
    auto* button = new TFastNavButton(FastNavButtonDigit(i), this);
    button->setGeometry(2 * m + i * (m + b), height - b * 18 / 10, b, b);
    connect(button, &QAbstractButton::clicked, this, [this, button] { ToggleMark(button->Digit()); });
    FButtons[size_t(i)] = button;
  }
}

TFastNavButton* TFastNavForm::Button(int32_t digit) const {
  for (TFastNavButton* button : FButtons)
    if (button->Digit() == digit) return button;
  return nullptr;
}

void TFastNavForm::UpdateButtonHints() {
  ValidateFastNavMarks(FHooks.DocOpen);
  for (TFastNavButton* button : FButtons) {
    const TFastNavSlot* slot = FastNavSlot(button->Digit());
    if (!slot || !slot->Doc || slot->Marks.empty()) {
      button->setToolTip({});
      continue;
    }
    TDoc& doc = *slot->Doc;
    const std::filesystem::path& file = doc.FileName();
    const std::u16string name = (FHooks.FullPaths ? file : file.filename()).u16string();
    // The slot's last mark speaks for it; the test above makes sure there is one.
    const TField& mark = *slot->Marks.back();
    const bool printLayout = doc.View().ViewMode() == 0;
    int32_t number = mark.Range.Start.Par + 1;
    if (printLayout) {
      // Works on a copy, so looking up the page cannot alter the mark's own range.
      TDocPos pos = mark.Range.Start;
      doc.LocatePosition(pos, false);
      number = pos.Page + 1;
    }
    button->setToolTip(QString::fromStdU16String(FastNavHint(name, printLayout, number)));
  }
}

void TFastNavForm::ToggleMark(int32_t digit) {
  ValidateFastNavMarks(FHooks.DocOpen);
  TFastNavSlot* slot = FastNavSlot(digit);
  if (!slot) return;
  if (slot->Doc) {
    *slot = TFastNavSlot{};
    UpdateButtonHints();
    update();
    for (TFastNavButton* button : FButtons) button->update();
    return;
  }
  TDoc* doc = FHooks.ActiveDoc ? FHooks.ActiveDoc() : nullptr;
  if (!doc) return;
  // Compared after the operation to tell whether one was recorded. Without that test the kind of
  // an older, unrelated undo entry would be overwritten.
  const int32_t serial = doc->GetLastOperationSerial();
  doc->SetKindOverride(okFastNavigation);
  int32_t value = digit;
  doc->PerformOperation(otSetFastNavMark, {&value});
  doc->SetKindOverride(255);
  if (doc->GetLastOperationSerial() != serial && doc->UndoIndex() >= 0)
    doc->UndoList().Operation(doc->UndoIndex()).Kind = okFastNavigation;
  SetModalResult(1);
  accept();
}

void TFastNavForm::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  // Digits from the numeric keypad carry KeypadModifier, so they count as plain digits; with any
  // other modifier the key goes to the base form. Qt's digit key codes are consecutive, so Key_7
  // less Key_0 is 7.
  if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
      ToggleMark(key - Qt::Key_0);
      event->accept();
      return;
    }
  }
  TFormEx::keyPressEvent(event);
}

void OpenFastNavigation(const TFastNavHooks& hooks, QWidget* parent) {
  TFastNavForm form(hooks, parent);
  form.UpdateButtonHints();
  form.exec();
}

}  // namespace tessarin
