/*
 * Builds a modal, fixed-size message dialog from a parameter record and turns the answer into a
 * dialog result. The constructor measures text and captions first, derives the client size from
 * them, and only then places the icon, label, check box and buttons. Mouse clicks and the Enter
 * and Escape keys meet in ButtonClick, which may record the answer of an optional message before
 * it ends the dialog. The explanation lies just below the client area, and ticking the check box
 * makes the dialog tall enough to show it.
 */
#include "controls/TMessageDlgForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QStyle>

#include <algorithm>

#include "controls/TRichViewer.h"
#include "controls/WindowHelpers.h"
#include "foundation/GuiMetrics.h"

namespace tessarin {

namespace {

constexpr int32_t ViewerMargin = 4;
constexpr int32_t ViewerFontSize = 8;
// Must not exceed the number of entries in NamePatterns, since the count of names selects the
// pattern.
constexpr size_t MaxButtonNames = 5;

// Indexed directly by the kind of message, so the order must follow the MsgKind values below
// Custom.
const char16_t* const KindCaptions[] = {u"Warning", u"Error", u"Information", u"Confirm"};

// Entry n - 1 takes n names: three names use the third entry. The ^ codes are formatting for the
// viewer.
const char16_t* const NamePatterns[] = {
    u"^b%s^d",
    u"^b%s^d or ^b%s^d",
    u"^b%s^d, ^b%s^d, or ^b%s^d",
    u"^b%s^d, ^b%s^d, ^b%s^d, or ^b%s^d",
    u"^b%s^d, ^b%s^d, ^b%s^d, ^b%s^d, or ^b%s^d",
    u"^b%s^d, ^b%s^d, ^b%s^d, ^b%s^d, ^b%s^d, or ^b%s^d",
};

// Both %s places receive the same joined list of button names.
const char16_t* const Explanation =
    u"By checking the \"Do not ask again\" box in this dialog, you have instructed Tessarin not to ask this question "
    u"again in the future. Even so, Tessarin still needs to know what course of action to take. Please click on the "
    u"relevant button above (%s) and Tessarin will record your choice of action. Subsequently, the current dialog will "
    u"not be shown any more, and in the future Tessarin will automatically behave according to these recorded "
    u"instructions. Please be careful. Your choice of answer will become the default answer. This question will not "
    u"be asked any more.^p^p^b^RCaution!^d ^BIf you have changed your mind and want Tessarin to ask this question "
    u"whenever necessary^A, it is absolutely imperative that you clear the \"Do not ask again\" check box before "
    u"pressing %s in this dialog.^p^pIn the future you might want to reactivate this prompt. This is done through the "
    u"Tessarin \"Tools | Options > General > Optional Messages\" dialog. Note that the \"Optional Messages\" dialog "
    u"can also be used to change the default behaviour associated with any of the Tessarin optional dialogs.";

const char16_t* const DisabledNotice =
    u"You have just disabled an optional message.\r\rTo re-enable it, choose the \"Tools | Options...\" menu command, "
    u"and click the \"Optional Messages...\" button on the \"General\" tab.";

// Replaces each %s from left to right. The search resumes after the inserted text, so a %s inside
// an argument is not expanded; placeholders beyond the last argument stay as they are.
std::u16string Fill(std::u16string pattern, const std::vector<std::u16string>& args) {
  size_t next = 0;
  for (size_t at = pattern.find(u"%s"); at != std::u16string::npos && next < args.size(); at = pattern.find(u"%s", at)) {
    pattern.replace(at, 2, args[next]);
    at += args[next++].size();
  }
  return pattern;
}

std::u16string WithoutAccelerators(const std::u16string& caption) {
  std::u16string plain = caption;
  std::erase(plain, u'&');
  return plain;
}

// The label shows the text as it stands: its "&&" are the escaped ampersands, "\r" its lines.
QString LabelText(const std::u16string& escaped) {
  QString text = QString::fromStdU16String(escaped);
  text.replace(QStringLiteral("&&"), QStringLiteral("&"));
  // Pairs go before single returns, or each "\r\n" would end up as two line breaks.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(u'\r', u'\n');
  return text;
}

QStyle::StandardPixmap IconOfKind(uint8_t kind) {
  switch (kind) {
    case MsgKind::Warning: return QStyle::SP_MessageBoxWarning;
    case MsgKind::Error: return QStyle::SP_MessageBoxCritical;
    case MsgKind::Information: return QStyle::SP_MessageBoxInformation;
    default: return QStyle::SP_MessageBoxQuestion;
  }
}

}  // namespace

TMessageDlgForm::TMessageDlgForm(TMessageDlgParams& params, QWidget* parent)
    : QDialog(parent), FButtonSet(params.Buttons), FOptionalIndex(params.OptionalIndex) {
  setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowContextHelpButtonHint);
  setModal(true);
  // A caption given by the caller serves one dialog and is then cleared. Without one the kind
  // supplies the title, and from Custom upwards the title is left alone.
  if (!params.Caption.empty()) {
    setWindowTitle(QString::fromStdU16String(params.Caption));
    params.Caption.clear();
  } else if (params.Kind < MsgKind::Custom) {
    setWindowTitle(QString::fromStdU16String(KindCaptions[params.Kind]));
  }

  const int32_t hm = ScaleUI(15);
  const int32_t vm = ScaleUI(13);
  const int32_t bh = ScaleUI(23);
  const int32_t bs = ScaleUI(6);
  const QFontMetrics metrics(font());
  // Captions in the desktop's font may need more than the standard width.
  int32_t bw = ScaleUI(83 * (1 + WideMessageButtons()));
  int32_t count = 0;
  // All buttons share one width, that of the widest caption plus padding, so this pass must finish
  // before anything is placed.
  for (int32_t kind = 0; kind < MessageButtonCount; ++kind) {
    if (!HasButton(FButtonSet, kind)) continue;
    ++count;
    const QString caption = QString::fromStdU16String(WithoutAccelerators(MessageButtonCaptions()[size_t(kind)]));
    bw = std::max(bw, int32_t(metrics.horizontalAdvance(caption)) + ScaleUI(16));
  }
  // n buttons have n - 1 gaps: three buttons of 83 with gaps of 6 take 89 * 2 + 83 = 261.
  const int32_t rowWidth = count > 0 ? (bw + bs) * (count - 1) + bw : 0;

  const TRect screen = ScreenArea();
  const QString text = LabelText(params.Text);
  // The zero height does not limit the result: the wrapped text grows downwards from it. The label
  // later gets exactly this size.
  const QRect measured = metrics.boundingRect(QRect(0, 0, std::min(ScaleUI(450), screen.Width() / 2), 0),
                                              Qt::TextWordWrap | Qt::TextExpandTabs, text);
  int32_t textWidth = measured.width();
  int32_t textHeight = measured.height();
  int32_t textLeft = 0;
  // The icon column widens the text block and shifts the label right; a short text still leaves
  // the icon its full height.
  if (params.Kind < MsgKind::Custom) {
    const int32_t iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    textWidth += iconSize + hm;
    textLeft += iconSize + hm;
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("icon"));
    icon->setGeometry(hm, vm, iconSize, iconSize);
    icon->setPixmap(style()->standardIcon(IconOfKind(params.Kind), nullptr, this).pixmap(iconSize, iconSize));
    textHeight = std::max(textHeight, iconSize);
  }
  // The three margins lie above the text, between text and buttons, and below the buttons.
  const int32_t clientHeight = textHeight + bh + 3 * vm;

  int32_t checkWidth = 0;
  if (FOptionalIndex != NoOptionalMessage) {
    const bool okOnly = FButtonSet == MsgSet::Ok;
    FCheckBox = new QCheckBox(okOnly ? QStringLiteral("Do not &show this message again") : QStringLiteral("Do not a&sk again"), this);
    checkWidth = std::max(ScaleUI(okOnly ? 180 : 110), int32_t(FCheckBox->sizeHint().width()));
    const int32_t checkHeight = std::max(GetStdControlHeight(), int32_t(FCheckBox->sizeHint().height()));
    // The bottom edge of the check box lines up with that of the buttons, even when it is the
    // taller of the two.
    FCheckBox->setGeometry(hm / 2, textHeight + 2 * vm + bh - checkHeight, checkWidth, checkHeight);
    connect(FCheckBox, &QCheckBox::clicked, this, [this] { CheckBoxClick(); });
    // With OK as the sole button there is no choice to explain, so FViewer and FBevel stay null.
    if (!okOnly) {
      FViewer = new TRichViewer(this);
      FBevel = new QFrame(this);
      FBevel->setFrameShape(QFrame::Box);
      FBevel->setFrameShadow(QFrame::Sunken);
      FViewer->hide();
      FBevel->hide();
    }
  }
  const int32_t extra = FCheckBox ? checkWidth + 2 * hm : 0;
  // The check box and the buttons share one line, so their widths add up, and the wider of that
  // line and the text decides.
  const int32_t clientWidth = std::max(textWidth, rowWidth + extra) + 2 * hm;
  setFixedSize(clientWidth, clientHeight);
  move(screen.Left + screen.Width() / 2 - clientWidth / 2, screen.Top + screen.Height() / 2 - clientHeight / 2);

  FLabel = new QLabel(text, this);
  FLabel->setObjectName(QStringLiteral("text"));
  FLabel->setTextFormat(Qt::PlainText);
  FLabel->setWordWrap(true);
  FLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  FLabel->setGeometry(hm + textLeft, vm, measured.width(), measured.height());

  // A negative value asks for the first of OK, Yes and Retry that is present, else Cancel. If the
  // chosen kind is not in the set, FDefaultButton stays null.
  int32_t defaultKind = params.DefaultButton;
  if (defaultKind < 0) {
    defaultKind = HasButton(FButtonSet, MsgButton::Ok)      ? MsgButton::Ok
                  : HasButton(FButtonSet, MsgButton::Yes)   ? MsgButton::Yes
                  : HasButton(FButtonSet, MsgButton::Retry) ? MsgButton::Retry
                                                            : MsgButton::Cancel;
  }
  // Escape stands for Cancel, then No, then OK. A lone OK button is therefore both default and
  // cancel button.
  const int32_t cancelKind = HasButton(FButtonSet, MsgButton::Cancel) ? MsgButton::Cancel
                             : HasButton(FButtonSet, MsgButton::No)   ? MsgButton::No
                                                                      : MsgButton::Ok;

  const int32_t y = textHeight + 2 * vm;
  // Beside a check box the row starts a quarter of the way into the spare space: client width 400,
  // extra 140 and row 172 give 140 + 88 / 4 = 162.
  int32_t x = FCheckBox ? extra + (clientWidth - extra - rowWidth) / 4 : (clientWidth - rowWidth) / 2;
  std::vector<std::u16string> names;
  const int32_t lastKind = params.LastButton;
  // The first pass places every button but lastKind, the second only lastKind, which puts it at
  // the right end. With -1 no kind matches and the second pass places nothing.
  for (int pass = 0; pass < 2; ++pass) {
    for (int32_t kind = 0; kind < MessageButtonCount; ++kind) {
      if (!HasButton(FButtonSet, kind) || (pass == 0) == (kind == lastKind)) continue;
      const std::u16string& caption = MessageButtonCaptions()[size_t(kind)];
      auto* button = new QPushButton(QString::fromStdU16String(caption), this);
      button->setProperty("kind", kind);
      button->setGeometry(x, y, bw, bh);
      button->setAutoDefault(true);
      x += bw + bs;
      // Buttons that yield Cancel are not named in the explanation, as ButtonClick does not record
      // a Cancel answer.
      if (MessageButtonResults[size_t(kind)] != MsgResult::Cancel && names.size() < MaxButtonNames) {
        names.push_back(WithoutAccelerators(caption));
      }
      if (kind == defaultKind) FDefaultButton = button;
      if (kind == cancelKind) FCancelButton = button;
      connect(button, &QPushButton::clicked, this, [this, button] { ButtonClick(button); });
      FButtons.push_back(button);
    }
  }
  if (FDefaultButton) {
    FDefaultButton->setDefault(true);
    FDefaultButton->setFocus();
  }
  params.DefaultButton = -1;
  params.LastButton = -1;

  if (FViewer) {
    // Margin, font size and width must be set before SetText, which lays the text out with them;
    // the height follows from the resulting lines.
    FViewer->SetMargin(ViewerMargin);
    FViewer->SetBackColor(QApplication::palette().color(QPalette::ToolTipBase));
    FViewer->SetTextColor(QApplication::palette().color(QPalette::ToolTipText));
    FViewer->SetFontSize(ViewerFontSize);
    FViewer->resize(clientWidth - hm - 4, 0);
    // An empty list is caught first, because names.size() - 1 would wrap around. Yes and No give
    // "^bYes^d or ^bNo^d".
    const std::u16string joined = names.empty() ? std::u16string() : Fill(NamePatterns[names.size() - 1], names);
    FViewer->SetText(Fill(Explanation, {joined, joined}));
    // The top edge equals the collapsed client height, and CheckBoxClick relies on that to shrink
    // the dialog again.
    FViewer->setGeometry(hm / 2 + 2, clientHeight, clientWidth - hm - 4,
                         int32_t(FViewer->Lines().size()) * FViewer->LineHeight() + 2 * ViewerMargin);
    FBevel->setGeometry(FViewer->geometry().adjusted(-2, -2, 2, 2));
  }
}

QPushButton* TMessageDlgForm::ButtonOfKind(int32_t kind) const {
  for (QPushButton* button : FButtons) {
    if (button->property("kind").toInt() == kind) return button;
  }
  return nullptr;
}

void TMessageDlgForm::CheckBoxClick() {
  if (FButtonSet == MsgSet::Ok || !FViewer) return;
  if (FCheckBox->isChecked()) {
    // QRect::bottom() is the last row inside the rectangle, hence the + 1: a viewer at 102 of
    // height 150 ends at 251, so the padding starts at 252.
    setFixedHeight(FViewer->geometry().bottom() + 1 + ScaleUI(8));
    FBevel->show();
    FViewer->show();
  } else {
    setFixedHeight(FViewer->y());
    FBevel->hide();
    FViewer->hide();
  }
  TRect work;
  GetWorkArea(work);
  // Moves the dialog up when it has grown past the work area; it is not moved back down when it
  // shrinks.
  move(x(), std::min(y(), work.Bottom - height()));
}

// Handles plain Enter and Escape here so that ButtonClick learns the press came from a key.
// Combinations with other modifiers go to QDialog.
void TMessageDlgForm::keyPressEvent(QKeyEvent* event) {
  if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
    if (event->key() == Qt::Key_Escape) {
      // Without a cancel button Escape is swallowed and the dialog stays open.
      if (FCancelButton) {
        FPressedByKey = true;
        ButtonClick(FCancelButton);
      }
      return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      auto* focused = qobject_cast<QPushButton*>(focusWidget());
      // A focused button wins over the default one; with the focus on the check box, Enter presses
      // the default button.
      QPushButton* button = focused && focused->parent() == this ? focused : FDefaultButton;
      if (button) {
        FPressedByKey = true;
        ButtonClick(button);
      }
      return;
    }
  }
  QDialog::keyPressEvent(event);
}

// Closing the window also ends here: the result is Cancel, whatever buttons exist, and nothing is
// recorded.
void TMessageDlgForm::reject() { done(MsgResult::Cancel); }

void TMessageDlgForm::ButtonClick(QPushButton* button) {
  // The flag is taken and cleared at once, so that a click after a key press that left the dialog
  // open does not count as a key press.
  const bool byKey = FPressedByKey;
  FPressedByKey = false;
  const int32_t kind = button->property("kind").toInt();
  // The cancel button reached by key does not record: in a Yes/No dialog Escape answers No just
  // this once, while clicking No with the box ticked stores it.
  const bool recorded = FCheckBox && FCheckBox->isChecked() && kind != MsgButton::Cancel && !(button == FCancelButton && byKey);
  if (recorded) {
    // The button kind is stored with the high bit set, so kind 1 becomes 0x81.
    SetOptionalMessageState(FOptionalIndex, uint8_t(kind | 0x80));
    if (FButtonSet == MsgSet::Ok) {
      // The index is set aside while the notice shows, so that a dialog built from these shared
      // parameters gets no check box, and put back afterwards.
      TMessageDlgParams& params = MessageDlgParams();
      const uint8_t was = params.OptionalIndex;
      params.OptionalIndex = NoOptionalMessage;
      ShowInformation(DisabledNotice);
      params.OptionalIndex = was;
    }
  }
  // Help has no result and leaves the box open.
  if (MessageButtonResults[size_t(kind)] != MsgResult::None) done(MessageButtonResults[size_t(kind)]);
}

}  // namespace tessarin
