/*
 * Lets the user choose where one word is hyphenated. The box turns a click into a boundary index,
 * clamps it to the allowed range and reports a change through OnSelectionChanged, which the form
 * uses to switch its buttons. ShowManualHyphenationDialog builds the form, places it, runs it
 * modally, remembers where it stood and translates the modal result into a position. Customizing
 * edits the language's stored lists while the form stays open, then hyphenates the word again. The
 * limits must reach the box before a position is selected, because selecting clamps against them.
 */
#include "ui/dialogs/language/ManualHyphenationDialog.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

#include "foundation/CodePages.h"
#include "foundation/Errors.h"
#include "foundation/TLangManager.h"
#include "language/hyphenation/THyphManager.h"
#include "ui/dialogs/DialogLayout.h"
#include "ui/dialogs/language/HyphenationDialogs.h"

namespace tessarin {

namespace {

constexpr int32_t ManualHelpTopic = 37520;
constexpr int32_t BoxMargin = 4;

// Both values live as long as the program, so each dialog of a run opens where the last one
// closed. The bottom edge is kept instead of the top, so a form of another height still ends at
// the same line.
std::optional<int32_t>& RememberedLeft() {
  static std::optional<int32_t> left;
  return left;
}
std::optional<int32_t>& RememberedBottom() {
  static std::optional<int32_t> bottom;
  return bottom;
}

int32_t ManualWordCodePage(int32_t language) {
  const int32_t codePage = GetLocaleCodePage(language);
  return codePage > 0 ? codePage : 1252;
}

// A TReaderError from the first lookup is swallowed and the lookup is tried once more; a second
// one reaches the caller.
TLangHyphData& ManualLangData(int32_t language) {
  try {
    return GetHyphManager().GetLangData(language);
  } catch (const TReaderError&) {
    return GetHyphManager().GetLangData(language);
  }
}

}  // namespace

int32_t ClampHyphenPosition(int32_t position, int32_t length, int32_t leftMin, int32_t rightMin) {
  if (position == -1) return -1;
  // With length 10, leftMin 2 and rightMin 3 the range is 3 to 7, so 1 becomes 3 and 9 becomes 7.
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp
  // requires: at length 4 the bounds would be 3 and 1, and every position becomes 3.
  return std::clamp(position, leftMin + 1, std::max(leftMin + 1, length - rightMin));
}

int32_t LastSuggestionInRange(const std::vector<int32_t>& positions, int32_t length, int32_t leftMin, int32_t rightMin) {
  int32_t selected = -1;
  // Last means last in the order of the vector, which is the rightmost break when the positions
  // ascend.
  for (const int32_t p : positions)
    if (p >= leftMin + 1 && p <= length - rightMin) selected = p;
  return selected;
}

int32_t BoundaryAtX(const std::vector<int32_t>& boundaries, int32_t x) {
  if (boundaries.size() < 2) return 0;
  const int32_t length = int32_t(boundaries.size()) - 1;
  int32_t k = 0;
  // Starting at length - 1 keeps k + 1 a valid index. For boundaries 0, 11, 20 and x = 16, k is 1,
  // and 20 is 4 away against 5 for 11, so the result is 2. An x left of the first boundary finds
  // nothing and leaves k at 0. A tie stays with the left boundary.
  for (int32_t i = length - 1; i >= 0; --i) {
    if (boundaries[size_t(i)] <= x) {
      k = i;
      break;
    }
  }
  return std::abs(boundaries[size_t(k + 1)] - x) < std::abs(x - boundaries[size_t(k)]) ? k + 1 : k;
}

std::string HyphenatedForm(const std::string& word, const std::vector<int32_t>& positions) {
  const std::string lower = LowerCase1252(word);
  std::string form;
  for (size_t i = 0; i < lower.size(); ++i) {
    // Position 0 and a position at the word's end add no hyphen, and a duplicate adds no second
    // one. "Reader" with position 4 gives "read-er".
    if (i > 0 && std::find(positions.begin(), positions.end(), int32_t(i)) != positions.end()) form += '-';
    form += lower[i];
  }
  return form;
}

// ---- The box ----

THyphenationBox::THyphenationBox(const std::string& word, int32_t codePage, QWidget* parent)
    : QWidget(parent), FText(QString::fromStdU16String(AnsiToWide(word, codePage))) {
  QFont font(QStringLiteral("Arial"));
  font.setPointSize(12);
  font.setBold(true);
  setFont(font);
  const QFontMetrics metrics(font);
  FBoundaries.push_back(0);
  // Gives Length() + 1 entries, each letter taking its own advance plus one pixel: advances of 9
  // and 7 give 0, 10, 18. paintEvent draws the letters singly at these places, so clicks and
  // drawing agree.
  for (const QChar ch : FText) FBoundaries.push_back(FBoundaries.back() + metrics.horizontalAdvance(ch) + 1);
  setFixedSize(FBoundaries.back() + 2 * BoxMargin, metrics.height() + 8);
  setCursor(Qt::PointingHandCursor);
}

// Leaves the selection alone and does not call OnSelectionChanged; the caller selects a new
// position itself.
void THyphenationBox::SetSuggestions(std::vector<int32_t> positions) {
  FSuggestions = std::move(positions);
  update();
}

void THyphenationBox::SelectPosition(int32_t position) {
  const int32_t clamped = ClampHyphenPosition(position, Length(), FLeftMin, FRightMin);
  // An unchanged position makes no callback, so code that needs the buttons refreshed regardless
  // must call SelectionChanged itself.
  if (clamped == FSelected) return;
  FSelected = clamped;
  update();
  if (OnSelectionChanged) OnSelectionChanged();
}

void THyphenationBox::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  SelectPosition(BoundaryAtX(FBoundaries, int32_t(event->position().x()) - BoxMargin));
}

void THyphenationBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect all = rect();
  // The sunken frame: gray and white outside, dark gray and silver inside.
  painter.fillRect(all, Qt::white);
  const QRect inner = all.adjusted(2, 2, -2, -2);
  const int32_t length = Length();
  // The clamp keeps the index inside FBoundaries when the limits exceed a short word or a
  // suggestion lies outside it.
  const auto xOf = [this](int32_t k) { return BoxMargin + FBoundaries[size_t(std::clamp(k, 0, Length()))]; };
  const QColor silver(192, 192, 192);
  const int32_t leftEnd = xOf(FLeftMin + 1);
  const int32_t rightStart = xOf(length - FRightMin);
  // Silver covers the part where no break is allowed. It reaches to leftMin + 1, so the first
  // letter is covered even when leftMin is 0.
  painter.fillRect(QRect(QPoint(inner.left(), inner.top()), QPoint(std::min(leftEnd, inner.right()), inner.bottom())), silver);
  if (FRightMin > 0)
    painter.fillRect(QRect(QPoint(std::max(rightStart, inner.left()), inner.top()), QPoint(inner.right(), inner.bottom())), silver);
  painter.setPen(Qt::gray);
  painter.drawLine(all.topLeft(), all.topRight());
  painter.drawLine(all.topLeft(), all.bottomLeft());
  painter.setPen(Qt::white);
  painter.drawLine(all.bottomLeft(), all.bottomRight());
  painter.drawLine(all.topRight(), all.bottomRight());
  painter.setPen(Qt::darkGray);
  painter.drawLine(all.left() + 1, all.top() + 1, all.right() - 1, all.top() + 1);
  painter.drawLine(all.left() + 1, all.top() + 1, all.left() + 1, all.bottom() - 1);
  painter.setPen(silver);
  painter.drawLine(all.left() + 1, all.bottom() - 1, all.right() - 1, all.bottom() - 1);
  painter.drawLine(all.right() - 1, all.top() + 1, all.right() - 1, all.bottom() - 1);
  painter.setPen(Qt::red);
  for (const int32_t p : FSuggestions)
    if (p >= 0 && p <= length) painter.drawLine(xOf(p), inner.top(), xOf(p), inner.bottom());
  painter.setPen(Qt::black);
  for (int32_t k = 0; k < length; ++k)
    painter.drawText(QRect(xOf(k), 0, FBoundaries[size_t(k + 1)] - FBoundaries[size_t(k)], height()), Qt::AlignVCenter,
                     QString(FText[k]));
  if (FSelected >= 0) {
    const bool suggested = std::find(FSuggestions.begin(), FSuggestions.end(), FSelected) != FSuggestions.end();
    const QColor mark = suggested ? Qt::red : Qt::blue;
    const int32_t x = xOf(FSelected);
    // Each row is two pixels narrower than the one before, from 9 down to 1, which makes two
    // arrowheads pointing inward from the top and bottom edges.
    for (int32_t row = 0; row < 5; ++row) {
      const int32_t half = 4 - row;
      painter.fillRect(QRect(x - half, inner.top() + row, 2 * half + 1, 1), mark);
      painter.fillRect(QRect(x - half, inner.bottom() - row, 2 * half + 1, 1), mark);
    }
    painter.fillRect(QRect(x - 1, inner.top(), 2, inner.height()), mark);
  }
}

// ---- The form ----

TManualHyphForm::TManualHyphForm(const std::string& word, int32_t language, const std::vector<int32_t>& positions,
                                 int32_t rightMin, int32_t leftMin, QWidget* parent)
    : TFormEx(parent), FWord(word), FLanguage(language), FLeftMin(leftMin), FRightMin(rightMin) {
  const std::string name = GetLangManager().GetLanguageName(language);
  setWindowTitle(QStringLiteral("Manual Hyphenation: %1").arg(QString::fromStdU16String(AnsiToWide(name, SystemAnsiCodePage()))));
  SetHelpId(ManualHelpTopic);
  auto* prompt = new QLabel(Ui(u"Click where you want to insert a hyphen:"), this);
  Box = new THyphenationBox(word, ManualWordCodePage(language), this);
  Box->SetLimits(leftMin, rightMin);
  SuggestionsLbl = new QLabel(Ui(u"The red lines show hyphenation suggested by Tessarin."), this);
  HyphenateBtn = new QPushButton(Ui(u"&Hyphenate"), this);
  DontHyphenateBtn = new QPushButton(Ui(u"Do&n't Hyphenate"), this);
  CustomizeBtn = new QPushButton(Ui(u"C&ustomize..."), this);
  CancelBtn = new QPushButton(Ui(u"Cancel"), this);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 10, 10, 10);
  layout->addWidget(prompt);
  layout->addSpacing(10);
  layout->addWidget(Box, 0, Qt::AlignHCenter);
  layout->addSpacing(10);
  layout->addWidget(SuggestionsLbl);
  layout->addSpacing(20);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  for (QPushButton* button : {HyphenateBtn, DontHyphenateBtn, CustomizeBtn, CancelBtn}) buttons->addWidget(button);
  layout->addLayout(buttons);

  // ShowManualHyphenationDialog tests these codes: 6 takes the box's position, 7 yields -1, and 2
  // counts as Cancel.
  connect(HyphenateBtn, &QPushButton::clicked, this, [this] { SetModalResult(6); });
  connect(DontHyphenateBtn, &QPushButton::clicked, this, [this] { SetModalResult(7); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { SetModalResult(2); });
  connect(CustomizeBtn, &QPushButton::clicked, this, [this] { CustomizeClick(); });
  Box->OnSelectionChanged = [this] { SelectionChanged(); };
  Box->SetSuggestions(positions);
  SuggestionsLbl->setVisible(!positions.empty());
  for (const int32_t p : positions)
    if (p >= leftMin + 1 && p <= Box->Length() - rightMin) Box->SelectPosition(p);
  // Needed when no suggestion lies in range: the box then made no callback and the buttons would
  // have no state yet.
  SelectionChanged();
}

void TManualHyphForm::SelectionChanged() {
  const bool selected = Box->Selected() >= 0;
  HyphenateBtn->setEnabled(selected);
  HyphenateBtn->setDefault(selected);
  DontHyphenateBtn->setDefault(!selected);
  (selected ? HyphenateBtn : DontHyphenateBtn)->setFocus();
}

void TManualHyphForm::CustomizeClick() {
  TLangHyphData& data = ManualLangData(FLanguage);
  std::vector<std::string> words = data.CustomWords();
  std::vector<std::string> forms = data.CustomForms();
  // The dialog works on copies, so leaving it without accepting changes nothing in the language
  // data.
  if (!ShowCustomizeHyphenation(words, forms, FLanguage, HyphenatedForm(FWord, Box->Suggestions()), this)) return;
  data.SetCustomLists(std::move(words), std::move(forms));
  data.SetModified(true);
  // Hyphenated only after the new lists are stored, so that the user's edit can affect the result.
  std::vector<int32_t> positions = data.Hyphenate(FWord);
  const int32_t last = LastSuggestionInRange(positions, Box->Length(), FLeftMin, FRightMin);
  Box->SetSuggestions(std::move(positions));
  SuggestionsLbl->setVisible(!Box->Suggestions().empty());
  // A result of -1 removes the mark, even one the user had placed by hand.
  Box->SelectPosition(last);
  SelectionChanged();
}

void TManualHyphForm::Place() {
  adjustSize();
  if (RememberedLeft() && RememberedBottom()) {
    // Relies on adjustSize() above, since the top is derived from the form's current height.
    move(*RememberedLeft(), *RememberedBottom() - frameGeometry().height());
    return;
  }
  QWidget* main = parentWidget() ? parentWidget()->window() : nullptr;
  if (!main) return;
  const QRect client(main->mapToGlobal(QPoint(0, 0)), main->size());
  const int32_t statusHeight = fontMetrics().height() + 8;
  // Leaves room for a status line plus 15 percent of the window height: 120 pixels for a height of
  // 800.
  const int32_t bottom = client.bottom() - statusHeight - client.height() * 15 / 100;
  move(client.left() + (client.width() - frameGeometry().width()) / 2, bottom - frameGeometry().height());
}

void TManualHyphForm::RememberPlace() const {
  RememberedLeft() = frameGeometry().left();
  // QRect::bottom() is top + height - 1. A frame at 100 with height 200 has bottom 299; storing
  // 300 lets Place() subtract 200 and return to 100.
  RememberedBottom() = frameGeometry().bottom() + 1;
}

void TManualHyphForm::ForgetPlace() {
  RememberedLeft().reset();
  RememberedBottom().reset();
}

bool ShowManualHyphenationDialog(const std::string& word, int32_t language, const std::vector<int32_t>& positions,
                                 int32_t& position, int32_t rightMin, int32_t leftMin, QWidget* parent) {
  TManualHyphForm form(word, language, positions, rightMin, leftMin, parent);
  form.Place();
  const int32_t result = form.exec();
  // Done for every result, Cancel included. On Cancel the caller's position stays untouched.
  form.RememberPlace();
  if (result == 6) {
    position = form.Box->Selected();
    return true;
  }
  if (result == 7) {
    position = -1;
    return true;
  }
  return false;
}

}  // namespace tessarin
