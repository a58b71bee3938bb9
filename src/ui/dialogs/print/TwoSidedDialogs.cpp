// The two-sided options of a printer and the prompt between the passes of manual two-sided
// printing.
#include "ui/dialogs/print/TwoSidedDialogs.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "controls/MessageBoxes.h"
#include "document/io/IMessageBoxes.h"
#include "ui/dialogs/DialogLayout.h"
#include "ui/dialogs/print/PrintDialog.h"

namespace tessarin {

namespace {

constexpr const char16_t* OrderHeading =
    u"In order to print the document pages in the correct order, Tessarin requires the following information about "
    u"your printer (please click on the appropriate radio button below).";
constexpr const char16_t* DuplexHeading =
    u"Duplex printers allow to print double-sided documents in two ways. Please select the appropriate radio button "
    u"below.";
// Shown by the Help button on the NonDuplex1 page, where the user has to know which side of a
// sheet from the input tray gets printed.
constexpr const char16_t* PrinterTestTip =
    u"To determine which way your printer works, you might want to conduct this little printing test:\r\r1) place a "
    u"sheet of paper in the input tray of your printer. Pencil a cross or any mark on the upper surface of that "
    u"sheet.\r2) create a new document in Tessarin, and type a few words.\r3) call the Tessarin Print dialog up (File | "
    u"Print...)\r4) print the document.\r\rNow take a look at the resulting page.\r\ra) Did the document text get printed "
    u"on the same side as the pencilled cross or mark? Then this printer prints on the front side of sheets from the "
    u"input tray.\r\rb) Did the document text get printed on the blank side of the sheet (no pencilled cross or mark)? "
    u"This printer prints on the reverse side of sheets from the input tray.";
constexpr const char16_t* RotateTip =
    u"Depending on your printer's make and model and on the current printing mode (portrait or landscape), you might "
    u"also need to rotate the stack of pages through 180 degrees before reinserting it into the input tray. To find "
    u"out about your printer's specific behavior, we suggest that you first print short test documents both in "
    u"portrait and landscape mode.";

void Inform(const char16_t* text) {
  RequireMessageBoxes().ShowMessageBox(text, MessageKind::Information, MessageButtons::Ok);
}

// Two pages bound as a book (side by side, both upright) or as a tablet (one above the other,
// the lower one turned, read calendar-style).
class TBindingPicture final : public QWidget {
public:
  // The drawing below uses fixed pixel positions inside a 96 by 96 square, so the widget can't be
  // resized; a change of size means new coordinates too.
  TBindingPicture(bool tablet, QWidget* parent) : QWidget(parent), FTablet(tablet) { setFixedSize(96, 96); }
  QSize sizeHint() const override { return {96, 96}; }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QColor ink = palette().color(QPalette::WindowText);
    // Draws one page with four lines of text, the last 8 pixels shorter, like the end of a
    // paragraph. A turned page counts its lines from the bottom edge, so the short one ends up
    // highest. The upper tablet page (top 6) has lines at y 12, 17, 22 and 27; the lower one
    // (bottom 87) has them at 81, 76, 71 and 66.
    const auto page = [&](QRect r, bool turned) {
      p.fillRect(r, Qt::white);
      p.setPen(ink);
      p.drawRect(r);
      for (int i = 0; i < 4; ++i) {
        const int y = turned ? r.bottom() - 6 - 5 * i : r.top() + 6 + 5 * i;
        p.drawLine(r.left() + 5, y, r.right() - 5 - (i == 3 ? 8 : 0), y);
      }
    };
    // The thick line is the binding and runs in the gap between the pages: at y 47 between the
    // tablet's stacked pages, at x 48 between the book's facing ones.
    if (FTablet) {
      page({26, 6, 44, 40}, false);
      page({26, 48, 44, 40}, true);
      p.setPen(QPen(ink, 3));
      p.drawLine(24, 47, 72, 47);
    } else {
      page({6, 20, 40, 54}, false);
      page({50, 20, 40, 54}, false);
      p.setPen(QPen(ink, 3));
      p.drawLine(48, 18, 48, 76);
    }
  }

private:
  bool FTablet;
};

// A picture, its label and a radio button: a click on any of them chooses it.
class TChoice final : public QWidget {
public:
  // Takes over a picture made without a parent, and the layout also moves the button from the form
  // into this widget. The texts mark line breaks with a carriage return, which becomes a newline
  // for the label.
  TChoice(QWidget* picture, const char16_t* text, QRadioButton* button, QWidget* parent) : QWidget(parent), FButton(button) {
    auto* label = new QLabel(Ui(text).replace(QLatin1Char('\r'), QLatin1Char('\n')), this);
    label->setWordWrap(true);
    label->setBuddy(button);
    picture->setParent(this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(picture, 0, Qt::AlignTop);
    layout->addWidget(label, 1);
    layout->addWidget(button, 0, Qt::AlignVCenter);
  }

protected:
  // The picture and the label don't handle mouse presses, so Qt passes these on to this parent
  // widget. Checking the button here sets off its group's signal just as a click on the button
  // itself does, so the form needs no separate handling for the larger target.
  void mousePressEvent(QMouseEvent* event) override {
    FButton->setChecked(true);
    FButton->setFocus();
    event->accept();
  }

private:
  QRadioButton* FButton;
};

QWidget* ChoicePage(QWidget* first, QWidget* second, QWidget* parent) {
  auto* page = new QWidget(parent);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(first);
  layout->addWidget(second);
  layout->addStretch(1);
  return page;
}

// The button has no text of its own because the label beside it in TChoice carries the words; the
// accessible name gives screen readers something to announce.
QRadioButton* ChoiceButton(QWidget* parent) {
  auto* button = new QRadioButton(parent);
  button->setAccessibleName(QStringLiteral("choice"));
  return button;
}

}  // namespace

// Branches on the Duplex answer, so FInfo must already hold the current choice; the form keeps it
// so by storing each click at once. With Duplex 0 the path is Main, NonDuplex1, NonDuplex2 and
// then true; with Duplex 1 it is Main, Duplex and then true. On a last page FPage stays put. The
// pages that return true here must be the ones NextFinishes names, or the button's caption would
// be wrong.
bool TTwoSidedWizard::Next() {
  switch (FPage) {
    case TPage::Main: FPage = FInfo.Duplex != 0 ? TPage::Duplex : TPage::NonDuplex1; return false;
    case TPage::NonDuplex1: FPage = TPage::NonDuplex2; return false;
    default: return true;
  }
}

// Both NonDuplex1 and Duplex follow directly from Main, so both return there, and Main itself
// stays Main. The answers in FInfo are kept.
void TTwoSidedWizard::Back() { FPage = FPage == TPage::NonDuplex2 ? TPage::NonDuplex1 : TPage::Main; }

const char16_t* TTwoSidedWizard::Heading() const { return FPage == TPage::Duplex ? DuplexHeading : OrderHeading; }

TDuplexPicture::TDuplexPicture(uint32_t flags, QWidget* parent) : QWidget(parent), FFlags(flags) { setFixedSize(96, 96); }

QSize TDuplexPicture::sizeHint() const { return {96, 96}; }

// Composes the picture from independent parts, so callers add up flags: 96 (32 + 64) is an output
// sheet printed on top, 64 alone one printed underneath, and 20 (16 + 4) a stack in the input tray
// with an arrow pointing up. The coordinates assume the fixed 96 by 96 size.
void TDuplexPicture::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QColor ink = palette().color(QPalette::WindowText);
  const QColor printed(40, 90, 200);
  // A sheet seen edge-on, thick enough to show which of its sides carries the print.
  const auto sheet = [&](QRect r, bool upper, bool lower) {
    p.fillRect(r, Qt::white);
    if (upper) p.fillRect(QRect(r.left(), r.top(), r.width(), r.height() / 2), printed);
    // The lower half takes whatever the integer division left over, so the two halves cover a
    // sheet of odd height without a gap.
    if (lower) p.fillRect(QRect(r.left(), r.top() + r.height() / 2, r.width(), r.height() - r.height() / 2), printed);
    p.setPen(ink);
    p.drawRect(r);
  };
  // Bit 5 or bit 6 brings up the output tray, but the sheet on it is drawn for bit 6 only; bit 5
  // merely says which of its halves is coloured.
  const bool outputPicture = (FFlags & (32 | 64)) != 0;
  // The printer, the input tray at its foot and, for the output pictures, the output tray on top.
  p.setPen(ink);
  p.setBrush(QColor(200, 200, 205));
  p.drawRoundedRect(QRect(6, 34, 62, 28), 4, 4);
  p.setBrush(Qt::NoBrush);
  p.drawLine(10, 80, 74, 80);
  if (outputPicture) p.drawLine(10, 28, 74, 28);
  // A stack to be loaded takes precedence over the single sheet of bits 0 and 1, as both use the
  // same place above the tray. The loop draws three blank sheets, at y 64, 69 and 74, just clear
  // of the tray line at 80.
  if (FFlags & 16) {
    for (int y = 64; y <= 74; y += 5) sheet(QRect(14, y, 70, 4), false, false);
  } else if (FFlags & 3) {
    sheet(QRect(14, 68, 70, 10), (FFlags & 1) != 0, (FFlags & 2) != 0);
  }
  if (FFlags & 64) sheet(QRect(14, 16, 70, 10), (FFlags & 32) != 0, (FFlags & 32) == 0);
  // The blank side's direction as the stack goes back in.
  if (FFlags & (4 | 8)) {
    const bool up = (FFlags & 4) != 0;
    p.setPen(QPen(printed, 2));
    const int x = 88, top = 40, bottom = 64;
    p.drawLine(x, top, x, bottom);
    // The sign of d makes the arrowhead's strokes run back towards the shaft: pointing up, the tip
    // is at y 40 and the strokes end at 46; pointing down, they are at 64 and 58. Should both
    // direction bits be set, up wins.
    const int tip = up ? top : bottom, d = up ? 6 : -6;
    p.drawLine(x, tip, x - 4, tip + d);
    p.drawLine(x, tip, x + 4, tip + d);
  }
}

// FWizard works on its own copy of the options, so nothing reaches the caller until it reads
// Info() after OK. The controls are built and connected first, and the closing UpdateControls
// gives them their state.
TTwoSidedOptionsForm::TTwoSidedOptionsForm(const TTwoSidedPrinterInfo& info, const std::string& printer, QWidget* parent)
    : TFormEx(parent), FWizard(info) {
  setWindowTitle(QString::fromStdU16String(Say("Two-sided Printing Options for \"%s\"", {printer})));
  MainLbl = new QLabel(this);
  MainLbl->setWordWrap(true);
  QFont bold = MainLbl->font();
  bold.setBold(true);
  MainLbl->setFont(bold);
  PageCtrl = new QStackedWidget(this);
  NonDuplexRadBtn = ChoiceButton(this);
  DuplexRadBtn = ChoiceButton(this);
  PrintsToTopRadBtn = ChoiceButton(this);
  PrintsToBtmRadBtn = ChoiceButton(this);
  OutputTopPrintedRadBtn = ChoiceButton(this);
  OutputTopBlankRadBtn = ChoiceButton(this);
  BookRadBtn = ChoiceButton(this);
  TabletRadBtn = ChoiceButton(this);
  // The parent given here is provisional: the layout in ChoicePage moves each TChoice onto its
  // page.
  const auto choice = [this](QWidget* picture, const char16_t* text, QRadioButton* button) {
    return new TChoice(picture, text, button, PageCtrl);
  };
  // Pages are added in the order of TPage: Main 0, NonDuplex1 1, NonDuplex2 2, Duplex 3.
  // UpdateControls uses the enum value as the stack index, so the two orders must change together.
  PageCtrl->addWidget(ChoicePage(
      choice(new TDuplexPicture(1, nullptr),
             u"This is not a duplex printer, ie it cannot print on both sides of a paper sheet automatically.\rOr this is "
             u"a duplex printer but you want to print in single-sided mode.",
             NonDuplexRadBtn),
      choice(new TDuplexPicture(3, nullptr),
             u"This is a duplex printer, ie it has full support for automatic double-sided printing (please check in "
             u"your printer's manual).",
             DuplexRadBtn),
      PageCtrl));
  // This page is wrapped in another widget so that the Help button can sit below the two choices.
  auto* firstSide = new QWidget(PageCtrl);
  auto* firstLayout = new QVBoxLayout(firstSide);
  firstLayout->setContentsMargins(0, 0, 0, 0);
  HelpBtn = new QPushButton(QStringLiteral("&Help..."), firstSide);
  HelpBtn->setAutoDefault(false);
  firstLayout->addWidget(ChoicePage(
      choice(new TDuplexPicture(1, nullptr), u"This printer prints on the front side of sheets from the input tray",
             PrintsToTopRadBtn),
      choice(new TDuplexPicture(2, nullptr), u"This printer prints on the reverse side of sheets from the input tray",
             PrintsToBtmRadBtn),
      firstSide));
  firstLayout->addWidget(HelpBtn, 0, Qt::AlignRight);
  PageCtrl->addWidget(firstSide);
  PageCtrl->addWidget(ChoicePage(
      choice(new TDuplexPicture(96, nullptr),
             u"This printer sends sheets to the output tray with the printed side facing UP", OutputTopPrintedRadBtn),
      choice(new TDuplexPicture(64, nullptr),
             u"This printer sends sheets to the output tray with the printed side facing DOWN", OutputTopBlankRadBtn),
      PageCtrl));
  PageCtrl->addWidget(ChoicePage(
      choice(new TBindingPicture(false, nullptr),
             u"Binding or stapling can be done either along the short or long edge of pages. With Tessarin, the choice "
             u"of short or long-edge book binding is actually determined by the page orientation.",
             BookRadBtn),
      choice(new TBindingPicture(true, nullptr),
             u"You want to print tablets with the binding along the short edge of the pages. This option reverses the "
             u"back side of the page so that the pages can be read calendar-style.",
             TabletRadBtn),
      PageCtrl));
  for (const auto& [a, b] : {std::pair{NonDuplexRadBtn, DuplexRadBtn}, std::pair{PrintsToTopRadBtn, PrintsToBtmRadBtn},
                             std::pair{OutputTopPrintedRadBtn, OutputTopBlankRadBtn}, std::pair{BookRadBtn, TabletRadBtn}}) {
    // Every radio button sits in a TChoice of its own, and Qt makes only buttons with the same
    // parent exclude each other by themselves. The explicit group is what ties the two of a pair
    // together.
    auto* group = new QButtonGroup(this);
    group->addButton(a);
    group->addButton(b);
    // A change reports twice, once for the button going off and once for the one going on; only
    // the latter is acted on. FUpdating keeps the ticks set by UpdateControls from being read back
    // as answers.
    connect(group, &QButtonGroup::buttonToggled, this, [this](QAbstractButton*, bool on) {
      if (on && !FUpdating) ReadChoices();
    });
  }
  BackBtn = new QPushButton(this);
  NextBtn = new QPushButton(this);
  NextBtn->setDefault(true);
  CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
  // Without this a focused Back or Cancel would become the default button and take the Enter key
  // from Next.
  BackBtn->setAutoDefault(false);
  CancelBtn->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(BackBtn);
  buttons->addWidget(NextBtn);
  buttons->addWidget(CancelBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(MainLbl);
  layout->addWidget(PageCtrl, 1);
  layout->addLayout(buttons);
  setMinimumWidth(520);
  connect(BackBtn, &QPushButton::clicked, this, [this] {
    FWizard.Back();
    UpdateControls();
  });
  connect(NextBtn, &QPushButton::clicked, this, [this] {
    if (FWizard.Next()) {
      SetModalResult(MsgResult::Ok);
      return;
    }
    UpdateControls();
  });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { SetModalResult(MsgResult::Cancel); });
  connect(HelpBtn, &QPushButton::clicked, this, [] { Inform(PrinterTestTip); });
  UpdateControls();
}

// Rebuilds all the options from all four pairs, hidden pages included, which works because
// UpdateControls has ticked one button in each. Flags ends up between 0 and 3: front side printing
// gives 1, printed side up in the output tray adds 2, and any other bits are dropped.
void TTwoSidedOptionsForm::ReadChoices() {
  TTwoSidedPrinterInfo& info = FWizard.Info();
  info.Duplex = DuplexRadBtn->isChecked() ? 1 : 0;
  info.Binding = TabletRadBtn->isChecked() ? 1 : 0;
  info.Flags = uint8_t((PrintsToTopRadBtn->isChecked() ? 1 : 0) | (OutputTopPrintedRadBtn->isChecked() ? 2 : 0));
  UpdateControls();
}

// Brings the controls in line with the wizard after each answer or change of page. FUpdating must
// be set before the first setChecked and cleared last; otherwise ReadChoices would run while some
// pairs still show old answers.
void TTwoSidedOptionsForm::UpdateControls() {
  FUpdating = true;
  const TTwoSidedPrinterInfo& info = FWizard.Info();
  MainLbl->setText(Ui(FWizard.Heading()));
  (info.Duplex != 0 ? DuplexRadBtn : NonDuplexRadBtn)->setChecked(true);
  ((info.Flags & 1) != 0 ? PrintsToTopRadBtn : PrintsToBtmRadBtn)->setChecked(true);
  ((info.Flags & 2) != 0 ? OutputTopPrintedRadBtn : OutputTopBlankRadBtn)->setChecked(true);
  (info.Binding != 0 ? TabletRadBtn : BookRadBtn)->setChecked(true);
  const int index = int(FWizard.Page());
  // Focus moves only when the page changes, to whichever choice is ticked, so a click within a
  // page leaves it alone. Page 2, for example, starts at button 4, the output tray pair. The first
  // call finds index 0 already current and skips this block.
  if (PageCtrl->currentIndex() != index) {
    PageCtrl->setCurrentIndex(index);
    static constexpr int firstButtons[] = {0, 2, 4, 6};
    QRadioButton* const buttons[] = {NonDuplexRadBtn, DuplexRadBtn,          PrintsToTopRadBtn,    PrintsToBtmRadBtn,
                                     OutputTopPrintedRadBtn, OutputTopBlankRadBtn, BookRadBtn, TabletRadBtn};
    QRadioButton* first = buttons[firstButtons[index]];
    QRadioButton* second = buttons[firstButtons[index] + 1];
    (first->isChecked() ? first : second)->setFocus();
  }
  BackBtn->setText(QStringLiteral("< &Back"));
  BackBtn->setEnabled(FWizard.BackEnabled());
  NextBtn->setText(FWizard.NextFinishes() ? QStringLiteral("OK") : QStringLiteral("&Next >"));
  FUpdating = false;
}

// A printer that prints on the upper side of the sheets in its tray (bit 0) needs the blank side
// up for the second pass, and any other needs it down. Each step but 0 gets the wording for
// turning the stack, with a singular form for one sheet.
std::u16string TwoSidedPromptText(int32_t step, int32_t sheets, const TTwoSidedPrinterInfo& printer) {
  const std::string side = (printer.Flags & 1) ? "UP" : "DOWN";
  if (step == 0)
    return Say("Please place %s blank paper sheet(s) in the input tray of your printer, then click OK.",
               {std::to_string(sheets)});
  if (sheets == 1)
    return Say("When printing of the first side is complete, please move the sheet of paper back into the input "
               "tray with the blank side facing %s, then click OK.",
               {side});
  return Say("When printing of the %s page(s) is complete, please move the stack of printed pages back into the "
             "input tray with the blank side facing %s, then click OK.",
             {std::to_string(sheets), side});
}

// info is written only after OK, so Cancel leaves the caller's options as they were.
bool ExecuteTwoSidedOptionsDialog(TTwoSidedPrinterInfo& info, const std::string& printer, QWidget* parent) {
  TTwoSidedOptionsForm form(info, printer, parent);
  if (form.exec() != MsgResult::Ok) return false;
  info = form.Info();
  return true;
}

bool ExecuteTwoSidedPrintDialog(const std::string& printer, int32_t sheets, int32_t step,
                                const TTwoSidedPrinterInfo& info, QWidget* parent) {
  TStdDlgForm form(460, 140, parent);
  form.setWindowTitle(QString::fromStdU16String(Say("Two-Sided Printing (%s)", {printer})));
  // Loading blank sheets, or the printed stack going back with its blank side up or down.
  const uint32_t picture = step == 0 ? 16 : (info.Flags & 1) != 0 ? 20 : 24;
  // 16 is the stack alone; 20 adds the upward arrow and 24 the downward one, tested on the same
  // bit as UP and DOWN in the label, so picture and text agree.
  auto* image = new TDuplexPicture(picture, &form);
  auto* label = new QLabel(QString::fromStdU16String(TwoSidedPromptText(step, sheets, info)), &form);
  label->setWordWrap(true);
  QFont bold = label->font();
  bold.setBold(true);
  label->setFont(bold);
  auto* text = new QVBoxLayout;
  text->addWidget(label);
  // Rotating matters only when printed sheets go back in, so the tip isn't offered for loading
  // blank ones.
  if (step == 1) {
    auto* tip = new QPushButton(QStringLiteral("Important &Tip..."), &form);
    tip->setAutoDefault(false);
    QObject::connect(tip, &QPushButton::clicked, &form, [] { Inform(RotateTip); });
    text->addWidget(tip, 0, Qt::AlignLeft);
  }
  text->addStretch(1);
  auto* content = new QHBoxLayout;
  content->addWidget(image, 0, Qt::AlignTop);
  content->addLayout(text, 1);
  LayOutStdDialog(form, content);
  return form.exec() == MsgResult::Ok;
}

}  // namespace tessarin
