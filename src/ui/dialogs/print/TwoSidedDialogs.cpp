// The two-sided options of a printer and the prompt between the passes of manual two-sided
// printing.
#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "controls/FormBases.h"
#include "document/io/IMessageBoxes.h"
#include "ui/dialogs/DialogLayout.h"
#include "ui/dialogs/print/PrintDialog.h"
#include "ui/dialogs/print/TwoSidedDialogs.h"

namespace tessarin {

namespace {

// One question with two answers; the first answer is checked when first is true.
QGroupBox* Question(QWidget* parent, const QString& title, const QString& one, const QString& two, bool first,
                    QRadioButton*& firstButton, QRadioButton*& secondButton) {
  auto* box = new QGroupBox(title, parent);
  firstButton = new QRadioButton(one, box);
  secondButton = new QRadioButton(two, box);
  (first ? firstButton : secondButton)->setChecked(true);
  auto* layout = new QVBoxLayout(box);
  layout->addWidget(firstButton);
  layout->addWidget(secondButton);
  return box;
}

}  // namespace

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

bool ExecuteTwoSidedOptionsDialog(TTwoSidedPrinterInfo& info, const std::string& printer, QWidget* parent) {
  TStdDlgForm form(520, 380, parent);
  form.setWindowTitle(QString::fromStdU16String(Say("Two-sided Printing Options for \"%s\"", {printer})));
  auto* heading = new QLabel(
      QStringLiteral("In order to print the document pages in the correct order, Tessarin requires the following "
                     "information about your printer (please click on the appropriate radio button below)."),
      &form);
  heading->setWordWrap(true);
  QFont bold = heading->font();
  bold.setBold(true);
  heading->setFont(bold);
  QRadioButton *nonDuplex, *duplex, *toTop, *toBottom, *faceUp, *faceDown, *book, *tablet;
  QGroupBox* kind = Question(&form, QStringLiteral("Printer"),
                             QStringLiteral("This is &not a duplex printer, or single-sided printing is wanted"),
                             QStringLiteral("This is a &duplex printer (it prints both sides by itself)"),
                             info.Duplex == 0, nonDuplex, duplex);
  QGroupBox* input = Question(&form, QStringLiteral("Input tray"),
                              QStringLiteral("This printer prints on the &front side of sheets from the input tray"),
                              QStringLiteral("This printer prints on the &reverse side of sheets from the input tray"),
                              (info.Flags & 1) != 0, toTop, toBottom);
  QGroupBox* output =
      Question(&form, QStringLiteral("Output tray"),
               QStringLiteral("This printer sends sheets to the output tray with the printed side facing &UP"),
               QStringLiteral("This printer sends sheets to the output tray with the printed side facing DO&WN"),
               (info.Flags & 2) != 0, faceUp, faceDown);
  QGroupBox* binding = Question(&form, QStringLiteral("Binding"),
                                QStringLiteral("&Book: the page orientation decides the binding edge"),
                                QStringLiteral("&Tablet: binding along the short edge, read calendar-style"),
                                info.Binding == 0, book, tablet);
  const auto update = [=] {
    input->setEnabled(nonDuplex->isChecked());
    output->setEnabled(nonDuplex->isChecked());
    binding->setEnabled(duplex->isChecked());
  };
  QObject::connect(nonDuplex, &QRadioButton::toggled, &form, update);
  update();
  auto* content = new QVBoxLayout;
  content->addWidget(heading);
  for (QGroupBox* box : {kind, input, output, binding}) content->addWidget(box);
  LayOutStdDialog(form, content);
  nonDuplex->setFocus();
  if (form.exec() != 1) return false;
  info.Duplex = duplex->isChecked() ? 1 : 0;
  info.Binding = tablet->isChecked() ? 1 : 0;
  info.Flags = uint8_t((toTop->isChecked() ? 1 : 0) | (faceUp->isChecked() ? 2 : 0));
  return true;
}

bool ExecuteTwoSidedPrintDialog(const std::string& printer, int32_t sheets, int32_t step,
                                const TTwoSidedPrinterInfo& info, QWidget* parent) {
  TStdDlgForm form(460, 140, parent);
  form.setWindowTitle(QString::fromStdU16String(Say("Two-Sided Printing (%s)", {printer})));
  auto* label = new QLabel(QString::fromStdU16String(TwoSidedPromptText(step, sheets, info)), &form);
  label->setWordWrap(true);
  QFont bold = label->font();
  bold.setBold(true);
  label->setFont(bold);
  auto* content = new QVBoxLayout;
  content->addWidget(label);
  if (step == 1) {
    auto* tip = new QLabel(
        QStringLiteral("Depending on your printer's make and model and on the current printing mode (portrait or "
                       "landscape), you might also need to rotate the stack of pages through 180 degrees before "
                       "reinserting it into the input tray."),
        &form);
    tip->setWordWrap(true);
    content->addWidget(tip);
  }
  LayOutStdDialog(form, content);
  return form.exec() == 1;
}

}  // namespace tessarin
