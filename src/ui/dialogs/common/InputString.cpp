/*
 * Prompts for one line of text and copies it to the caller's string on OK. The caller's validator
 * runs when a dialog button is handled, and the length limit is a shared static value read once,
 * while the form is built.
 */
#include "ui/dialogs/common/InputString.h"

#include <QVBoxLayout>

#include "ui/dialogs/DialogLayout.h"
#include "ui/dialogs/TDlgFormManager.h"

namespace tessarin {

int32_t& InputStringMaxLength() {
  static int32_t length = 0;
  return length;
}

TStrEditForm::TStrEditForm(const std::u16string& text, const std::u16string& caption, TStringValidator validator,
                           QWidget* parent)
    : TStdDlgForm(320, 90, parent), FValidator(std::move(validator)) {
  setWindowTitle(QString::fromStdU16String(caption));
  StrEdt = new QLineEdit(this);
  // With a limit of 5 the initial text "abcdefg" is cut to "abcde". At 0 QLineEdit keeps its own
  // limit.
  if (InputStringMaxLength() > 0) StrEdt->setMaxLength(InputStringMaxLength());
  StrEdt->setText(QString::fromStdU16String(text));
  StrEdt->setMinimumWidth(300);
  StrEdt->selectAll();
  auto* content = new QVBoxLayout;
  content->addWidget(StrEdt);
  LayOutStdDialog(*this, content);
  StrEdt->setFocus();
}

void TStrEditForm::DlgButtonClick(QObject* sender) {
  ValidatedDlgButtonClick(*this, sender, [this] {
    // Calling an empty std::function throws, so a missing validator is tested first and accepts
    // any text.
    if (!FValidator || FValidator(StrEdt->text().toStdU16String())) return true;
    StrEdt->setFocus();
    return false;
  });
}

bool InputString(std::u16string& text, const std::u16string& caption, const TStringValidator& validator, QWidget* parent) {
  TStrEditForm form(text, caption, validator, parent);
  if (form.exec() != 1) return false;
  text = form.StrEdt->text().toStdU16String();
  return true;
}

}  // namespace tessarin
