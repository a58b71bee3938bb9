/*
 * Edits one byte per optional message, in which the high bit marks the message as silenced and the
 * low seven bits hold the assumed button kind. The form changes its own copy, which replaces the
 * caller's on OK. Check marks reach the bytes through ItemChanged and answers through the combo
 * box's handler, while ShowAnswerControls reads them back for the current row. FReady holds the
 * handlers back until the list is complete.
 */
#include "ui/dialogs/common/OptionalMsgForm.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QScrollBar>
#include <QStyle>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

#include "foundation/Utf8.h"
#include "ui/dialogs/DialogLayout.h"

namespace tessarin {

// A list row indexes this table, and the value found there indexes both OptionalMessages and the
// answer bytes. The list must keep one row per entry in this order, as the row is used directly to
// look up the message.
const std::array<uint8_t, 51> OptionalMessageOrder = {0,  3,  36, 4,  1,  2,  5,  6,  53, 25, 24, 23, 7,
                                                      18, 8,  15, 51, 32, 38, 45, 16, 35, 9,  10, 12, 33,
                                                      22, 19, 37, 14, 29, 30, 31, 39, 40, 41, 48, 49, 50,
                                                      26, 27, 28, 13, 21, 20, 44, 42, 34, 43, 46, 52};

std::u16string OptionalMessageListText(std::string_view text) {
  std::u16string result = Utf8ToWide(std::string(text));
  for (char16_t& c : result)
    if (c == u'\r') c = u' ';
  // Each search resumes after the text just put in, so "%d of %d" becomes "# of #" in a single
  // pass.
  for (size_t at = 0; (at = result.find(u"%s", at)) != std::u16string::npos; at += 3) result.replace(at, 2, u"###");
  for (size_t at = 0; (at = result.find(u"%d", at)) != std::u16string::npos; at += 1) result.replace(at, 2, u"#");
  return result;
}

uint8_t AssumedAnswer(uint8_t stored, TMessageButtons buttons) {
  // Drops the silenced bit: a stored 0x83 stands for kind 3, which is kept if the message has that
  // button and it is not Cancel.
  const uint8_t answer = stored & 0x7F;
  if (answer < MessageButtonCount && answer != MsgButton::Cancel && HasButton(buttons, answer)) return answer;
  for (int32_t kind = 0; kind < MessageButtonCount; ++kind)
    if (kind != MsgButton::Cancel && HasButton(buttons, kind)) return uint8_t(kind);
  // Reached when the message has no button besides Cancel; the stored kind then comes back
  // unchanged.
  return answer;
}

std::vector<int32_t> OfferedAnswers(TMessageButtons buttons) {
  std::vector<int32_t> answers;
  for (int32_t kind = 0; kind < MessageButtonCount; ++kind)
    if (kind != MsgButton::Cancel && HasButton(buttons, kind)) answers.push_back(kind);
  return answers;
}

int32_t OptionalMessageHintTime(int32_t textLength) {
  // The usual time grows with the text beyond a hundred characters.
  const int32_t usual = 10000 + 40 * std::max(0, textLength - 100);
  // In milliseconds. A text of 150 characters has a usual time of 10000 + 40 * 50 = 12000 and so
  // stays up for 120000, two minutes.
  return 10 * usual;
}

TOptionalMsgForm::TOptionalMsgForm(const TMemory& answers, QWidget* parent)
    : TStdDlgForm(483, 232, parent), FAnswers(answers) {
  setWindowTitle(QStringLiteral("Optional Messages"));
  // Byte and SetByte do no range check, so a shorter table is grown to full size first. The added
  // bytes become 0, which leaves their messages shown.
  if (FAnswers.Count() < OptionalMessageTableSize) {
    const int32_t old = FAnswers.Count();
    FAnswers.SetCount(OptionalMessageTableSize);
    for (int32_t i = old; i < OptionalMessageTableSize; ++i) FAnswers.Data()[i] = 0;
  }
  ChkLstBx = new QListWidget(this);
  ChkLstBx->setMinimumSize(460, 160);
  Lbl2 = new QLabel(QStringLiteral("The highlighted message will not be shown. Tessarin will assume that your default answer is:"), this);
  Lbl2->setWordWrap(true);
  AnswerCmbBx = new QComboBox(this);
  auto* layout = new QVBoxLayout;
  layout->addWidget(BuddyLabel(u"The following &messages are optional. Uncheck boxes for the options that you do not want to be asked about:",
                               ChkLstBx, this));
  layout->addWidget(ChkLstBx);
  layout->addWidget(Lbl2);
  layout->addWidget(AnswerCmbBx);
  LayOutStdDialog(*this, layout);

  const QFontMetrics metrics(ChkLstBx->font());
  // The width left for text after a font height, the scroll bar and 10 pixels. It starts from the
  // minimum width because the list has not been laid out yet.
  const int32_t room = ChkLstBx->minimumWidth() - metrics.height() - ChkLstBx->style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 10;
  for (uint8_t message : OptionalMessageOrder) {
    const std::u16string full = OptionalMessageListText(OptionalMessages[message].Text);
    QString text = QString::fromStdU16String(full);
    bool shortened = false;
    // The dots are appended once, then each pass removes the character just before them:
    // "Messages" becomes "Message...", then "Messag...". The full text goes into the tooltip.
    while (text.size() > 1 && metrics.horizontalAdvance(text) > room) {
      if (!shortened) text.append(QStringLiteral("..."));
      shortened = true;
      text.remove(text.size() - 4, 1);
    }
    auto* item = new QListWidgetItem(text, ChkLstBx);
    item->setData(Qt::UserRole, int(message));
    if (shortened) item->setToolTip(QString::fromStdU16String(full));
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState((Byte(message) & SilencedBit) ? Qt::Unchecked : Qt::Checked);
  }
  // Connected after the rows are filled, so setting their check states does not count as a change
  // by the user.
  connect(ChkLstBx, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) { ItemChanged(item); });
  connect(ChkLstBx, &QListWidget::currentRowChanged, this, [this] { ShowAnswerControls(); });
  // activated fires only for a choice made by the user, so refilling the box in ShowAnswerControls
  // does not write an answer.
  connect(AnswerCmbBx, &QComboBox::activated, this, [this](int index) {
    const int32_t row = ChkLstBx->currentRow();
    if (row < 0 || index < 0) return;
    SetByte(OptionalMessageOrder[size_t(row)], uint8_t(AnswerCmbBx->itemData(index).toInt() | SilencedBit));
  });
  // Tooltip events of a scrolling list arrive at its viewport, not at the list itself.
  ChkLstBx->viewport()->installEventFilter(this);
  ChkLstBx->setCurrentRow(0);
  // The row change just above was ignored because FReady was still false, hence the explicit call
  // that follows.
  FReady = true;
  ShowAnswerControls();
}

TOptionalMsgForm::~TOptionalMsgForm() = default;

bool TOptionalMsgForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched != ChkLstBx->viewport() || event->type() != QEvent::ToolTip) return TStdDlgForm::eventFilter(watched, event);
  const auto* help = static_cast<QHelpEvent*>(event);
  const QListWidgetItem* item = ChkLstBx->itemAt(help->pos());
  const QString hint = item ? item->toolTip() : QString();
  if (hint.isEmpty()) {
    QToolTip::hideText();
  } else {
    QToolTip::showText(help->globalPos(), hint, ChkLstBx->viewport(), ChkLstBx->visualItemRect(item),
                       OptionalMessageHintTime(int32_t(hint.size())));
  }
  // Ends the event here; otherwise the list would go on to show the tooltip itself, with the
  // standard duration.
  return true;
}

uint8_t TOptionalMsgForm::Byte(int32_t message) const { return FAnswers.Data()[message]; }
void TOptionalMsgForm::SetByte(int32_t message, uint8_t value) { FAnswers.Data()[message] = value; }

void TOptionalMsgForm::ShowAnswerControls() {
  if (!FReady) return;
  const int32_t row = ChkLstBx->currentRow();
  // Without a current row nothing counts as silenced, and the label and combo box are hidden.
  const bool silenced = row >= 0 && (Byte(OptionalMessageOrder[size_t(row)]) & SilencedBit) != 0;
  Lbl2->setVisible(silenced);
  AnswerCmbBx->setVisible(silenced);
  if (!silenced) return;
  const uint8_t message = OptionalMessageOrder[size_t(row)];
  AnswerCmbBx->clear();
  const uint8_t stored = Byte(message) & 0x7F;
  for (int32_t kind : OfferedAnswers(OptionalMessages[message].Buttons)) {
    AnswerCmbBx->addItem(QString::fromStdU16String(MessageButtonCaptions()[size_t(kind)]).remove(QLatin1Char('&')), kind);
    // If the stored kind is not among the offered ones, the box stays on its first entry and the
    // byte is left as it is.
    if (kind == stored) AnswerCmbBx->setCurrentIndex(AnswerCmbBx->count() - 1);
  }
}

void TOptionalMsgForm::ItemChanged(QListWidgetItem* item) {
  if (!FReady) return;
  const int32_t message = item->data(Qt::UserRole).toInt();
  if (item->checkState() == Qt::Checked) {
    // Clears the chosen answer along with the bit. Unchecking the message again starts from kind
    // 0, or from its first button other than Cancel.
    SetByte(message, 0);
  } else {
    SetByte(message, uint8_t(AssumedAnswer(Byte(message), OptionalMessages[size_t(message)].Buttons) | SilencedBit));
  }
  // Makes the changed row current so that the controls below describe it. The call after it is
  // still needed, as a row that was already current sends no signal.
  ChkLstBx->setCurrentItem(item);
  ShowAnswerControls();
}

bool ExecuteOptionalMsgDialog(TMemory& answers, QWidget* parent) {
  TOptionalMsgForm form(answers, parent);
  if (form.exec() != MsgResult::Ok) return false;
  answers = form.Answers();
  return true;
}

}  // namespace tessarin
