/*
 * Asks for passwords in two modal dialogs and hands them on as TSecret objects. The encryption
 * manager calls the installed prompt, which runs a dialog; on OK the form checks its entries,
 * gives the manager one secret to remember, and TakePassword then makes another for the caller and
 * empties the edits. The check boxes write straight to the shared options, so their state outlasts
 * the dialog even when it is cancelled.
 */
#include "ui/dialogs/PasswordDialogs.h"

#include <QFont>

#include "controls/TDlgButtons.h"
#include "document/io/IMessageBoxes.h"
#include "document/io/crypt/TEncryptionManager.h"
#include "foundation/TOptions.h"

namespace tessarin {

namespace {

const char16_t* const RamOnlyNote =
    u"For maximum security, this password will be encrypted and stored in RAM for the current Tessarin working "
    u"session only. No password will ever be saved to your hard disk.";

void Inform(const std::u16string& text, int32_t kind = MessageKind::Information) {
  RequireMessageBoxes().ShowMessageBox(text, kind, MessageButtons::Ok);
}

QLabel* MakeLabel(QWidget* form, const char16_t* text, int32_t x, int32_t y, int32_t w, int32_t h, bool bold = false) {
  auto* label = new QLabel(QString::fromStdU16String(text), form);
  label->setWordWrap(true);
  label->setGeometry(x, y, w, h);
  if (bold) {
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
  }
  return label;
}

QLineEdit* MakePasswordEdit(QWidget* form, int32_t x, int32_t y, int32_t w) {
  auto* edit = new QLineEdit(form);
  edit->setEchoMode(QLineEdit::Password);
  edit->setMaxLength(MaxPasswordLength);
  edit->setGeometry(x, y, w, 21);
  return edit;
}

QCheckBox* MakeMemoryBox(QWidget* form, const char16_t* text, int32_t x, int32_t y, int32_t w) {
  auto* box = new QCheckBox(QString::fromStdU16String(text), form);
  QFont font = box->font();
  font.setBold(true);
  box->setFont(font);
  box->setGeometry(x, y, w, 34);
  return box;
}

// Returns a reference into the options, so setting or clearing a bit through it takes effect at
// once, without waiting for OK.
uint8_t& ReuseBits() { return Options().LoadSave.ReuseEncPass; }

// Wipes the plain copy made here once the secret is built. The edit keeps its text, so that
// RememberPassword and a later TakePassword can both read it; clearing it is left to the caller.
std::unique_ptr<TSecret> SecretOf(const QLineEdit& edit) {
  std::u16string text = edit.text().toStdU16String();
  std::unique_ptr<TSecret> secret = TSecret::FromText(text);
  WipeText(text);
  return secret;
}

// The result is a plain copy of the password, which the caller must wipe after use.
std::u16string TextOf(const QLineEdit& edit) { return edit.text().toStdU16String(); }

// The remembered password, deciphered into the edit only while the dialog shows it.
QString TextOfSecret(const TSecret& secret) {
  // fromUtf8 copies the bytes, so the returned string does not depend on the view, which ends with
  // this function.
  TSecret::TView view = secret.Read();
  return QString::fromUtf8(reinterpret_cast<const char*>(view.Data()), qsizetype(view.Size()));
}

// The button's caption is itself the flag: SetCancelToClose writes "Close" and this test looks for
// the same word. Both literals must change together, or Cancel stops remembering the password
// after the box was ticked.
bool CancelClosesAndRemembers(TStdDlgForm& form) {
  TDlgButton* cancel = form.DlgButtons().Button(DlgButtonKind::Cancel);
  return cancel && cancel->text() == QStringLiteral("Close");
}

void SetCancelToClose(TStdDlgForm& form) {
  if (TDlgButton* cancel = form.DlgButtons().Button(DlgButtonKind::Cancel)) cancel->setText(QStringLiteral("Close"));
}

// The tessarin:: qualifiers are needed: inside the class the bare names would find these methods
// again and recurse without end. No parent is passed, so the dialogs open as top-level windows.
class TDialogPasswordPrompt final : public IPasswordPrompt {
public:
  std::unique_ptr<TSecret> AskPasswordForOpening() override { return tessarin::AskPasswordForOpening(); }
  std::unique_ptr<TSecret> AskPasswordForSaving() override { return tessarin::AskPasswordForSaving(); }
};

}  // namespace

// The first failing test decides the message, so a short first entry is reported before a missing
// second one: "abc" with nothing retyped gives TooShort, not NotRetyped. Lengths count UTF-16
// units, so 7 are refused and 8 pass, and the comparison is exact, case included.
TSavingEntryProblem CheckSavingEntries(const std::u16string& first, const std::u16string& second) {
  if (first.empty()) return TSavingEntryProblem::Blank;
  if (first.size() < size_t(MinSavingPasswordLength)) return TSavingEntryProblem::TooShort;
  if (second.empty()) return TSavingEntryProblem::NotRetyped;
  if (first != second) return TSavingEntryProblem::Different;
  return TSavingEntryProblem::None;
}

TEncPswdForOpeningForm::TEncPswdForOpeningForm(QWidget* parent) : TStdDlgForm(296, 195, parent) {
  setObjectName(QStringLiteral("EncPswdForOpeningForm"));
  setWindowTitle(QStringLiteral("Specify Password"));
  QLabel* prompt = MakeLabel(this, u"This document is password-protected. Specify &password:", 8, 8, 280, 16);
  PasswordEdt = MakePasswordEdit(this, 8, 28, 280);
  prompt->setBuddy(PasswordEdt);
  MemChkBx = MakeMemoryBox(this, u"Try opening &all encrypted documents with this password.", 8, 56, 280);
  MakeLabel(this, RamOnlyNote, 8, 94, 280, 60);
  // setChecked does not emit clicked, so showing the stored setting does not run MemChkBxClick and
  // remembers nothing.
  MemChkBx->setChecked((ReuseBits() & ReuseEncPass::TryForAll) != 0);
  connect(MemChkBx, &QCheckBox::clicked, this, [this] { MemChkBxClick(); });
  PasswordEdt->setFocus();
  FReady = true;
}

TEncPswdForOpeningForm::~TEncPswdForOpeningForm() { PasswordEdt->clear(); }

// Builds a secret of its own from the edit, separate from the one TakePassword returns, so the
// manager and the caller never share one.
void TEncPswdForOpeningForm::RememberPassword() { GetEncryptionManager().SetLastOpeningPassword(SecretOf(*PasswordEdt)); }

// Ticking stores the setting and the password typed so far at once, and turns Cancel into Close.
// Closing then remembers the edit's text again, which picks up what was typed after the tick.
void TEncPswdForOpeningForm::MemChkBxClick() {
  if (!FReady) return;
  if (MemChkBx->isChecked()) ReuseBits() |= ReuseEncPass::TryForAll;
  else ReuseBits() &= uint8_t(~ReuseEncPass::TryForAll);
  if (!MemChkBx->isChecked()) return;
  RememberPassword();
  SetCancelToClose(*this);
}

// The base handler runs first, since the kind of button clicked and the modal result are dealt
// with after it.
void TEncPswdForOpeningForm::DlgButtonClick(QObject* sender) {
  TStdDlgForm::DlgButtonClick(sender);
  if (DlgButtons().LastClickedKind() == DlgButtonKind::Cancel) {
    if (CancelClosesAndRemembers(*this)) RememberPassword();
    return;
  }
  if (PasswordEdt->text().isEmpty()) {
    // Withdraws the OK, so the dialog stays open for another try.
    SetModalResult(0);
    Inform(u"Please specify a non-blank password.");
    PasswordEdt->setFocus();
    return;
  }
  // OK remembers the password whether or not the box is ticked; the box only sets the option bit.
  RememberPassword();
}

// Call it once, after the dialog was accepted: the edit is empty afterwards, so a second call
// would build a secret from empty text.
std::unique_ptr<TSecret> TEncPswdForOpeningForm::TakePassword() {
  std::unique_ptr<TSecret> secret = SecretOf(*PasswordEdt);
  PasswordEdt->clear();
  return secret;
}

TEncPswdForSavingForm::TEncPswdForSavingForm(QWidget* parent) : TStdDlgForm(422, 284, parent) {
  setObjectName(QStringLiteral("EncPswdForSavingForm"));
  setWindowTitle(QStringLiteral("Specify Password"));
  MakeLabel(this,
            u"Please specify the password you would like to use to open this document in future (Tessarin passwords "
            u"are case sensitive).",
            8, 8, 406, 32);
  QLabel* enter = MakeLabel(this, u"&Enter password:", 8, 48, 130, 16);
  PasswordEdt = MakePasswordEdit(this, 140, 46, 274);
  enter->setBuddy(PasswordEdt);
  QLabel* reenter = MakeLabel(this, u"&Re-enter password:", 8, 76, 130, 16);
  RetypePasswordEdt = MakePasswordEdit(this, 140, 74, 274);
  reenter->setBuddy(RetypePasswordEdt);
  MemChkBx = MakeMemoryBox(this, u"&Suggest this password when creating other encrypted documents.", 8, 104, 406);
  MakeLabel(this, RamOnlyNote, 8, 140, 406, 32);
  MakeLabel(this,
            u"Attention! Tessarin uses a very strong type of encryption which cannot be cracked. Safeguard your "
            u"password very carefully. If you lose a document password, you will not be able to open that document "
            u"and access the information inside. Please be cautious!",
            8, 176, 406, 64, true);
  const bool suggest = (ReuseBits() & ReuseEncPass::SuggestForSaving) != 0;
  // The suggestion needs both the option and a password remembered earlier in this run. Both edits
  // are filled, so OK can pass without retyping.
  if (suggest) {
    if (const TSecret* last = GetEncryptionManager().LastSavingPassword()) {
      PasswordEdt->setText(TextOfSecret(*last));
      RetypePasswordEdt->setText(PasswordEdt->text());
    }
  }
  MemChkBx->setChecked(suggest);
  connect(MemChkBx, &QCheckBox::clicked, this, [this] { MemChkBxClick(); });
  PasswordEdt->setFocus();
  FReady = true;
}

TEncPswdForSavingForm::~TEncPswdForSavingForm() {
  PasswordEdt->clear();
  RetypePasswordEdt->clear();
}

// Saving has its own slot in the manager, apart from the password remembered for opening.
void TEncPswdForSavingForm::RememberPassword() { GetEncryptionManager().SetLastSavingPassword(SecretOf(*PasswordEdt)); }

// Works like the opening dialog's handler, but on the SuggestForSaving bit, so the two dialogs'
// choices stay independent. Reading the first edit alone is enough here, as no check of the
// retyped entry has run yet.
void TEncPswdForSavingForm::MemChkBxClick() {
  if (!FReady) return;
  if (MemChkBx->isChecked()) ReuseBits() |= ReuseEncPass::SuggestForSaving;
  else ReuseBits() &= uint8_t(~ReuseEncPass::SuggestForSaving);
  if (!MemChkBx->isChecked()) return;
  RememberPassword();
  SetCancelToClose(*this);
}

void TEncPswdForSavingForm::DlgButtonClick(QObject* sender) {
  TStdDlgForm::DlgButtonClick(sender);
  if (DlgButtons().LastClickedKind() == DlgButtonKind::Cancel) {
    if (CancelClosesAndRemembers(*this)) RememberPassword();
    return;
  }
  std::u16string first = TextOf(*PasswordEdt);
  std::u16string second = TextOf(*RetypePasswordEdt);
  const TSavingEntryProblem problem = CheckSavingEntries(first, second);
  // Both copies are wiped before the result is looked at, so they are gone on each path and do not
  // linger while a message box is open.
  WipeText(first);
  WipeText(second);
  if (problem == TSavingEntryProblem::None) {
    RememberPassword();
    return;
  }
  SetModalResult(0);
  // What is cleared depends on what is still of use: after NotRetyped the first entry stays and
  // only the second is asked for, while TooShort and Different start again from two empty edits.
  switch (problem) {
    case TSavingEntryProblem::Blank:
      Inform(u"Please specify a non-blank password.");
      RetypePasswordEdt->clear();
      PasswordEdt->setFocus();
      break;
    case TSavingEntryProblem::TooShort:
      Inform(Say("The password cannot be shorter than %s characters.", {std::to_string(MinSavingPasswordLength)}));
      PasswordEdt->clear();
      RetypePasswordEdt->clear();
      PasswordEdt->setFocus();
      break;
    case TSavingEntryProblem::NotRetyped:
      Inform(u"Please reenter password.");
      RetypePasswordEdt->setFocus();
      break;
    case TSavingEntryProblem::Different:
      Inform(u"Both password entries must match.", MessageKind::Warning);
      PasswordEdt->clear();
      RetypePasswordEdt->clear();
      PasswordEdt->setFocus();
      break;
    // Already returned above; listed so that the switch names each value of the enum.
    case TSavingEntryProblem::None: break;
  }
}

std::unique_ptr<TSecret> TEncPswdForSavingForm::TakePassword() {
  std::unique_ptr<TSecret> secret = SecretOf(*PasswordEdt);
  PasswordEdt->clear();
  RetypePasswordEdt->clear();
  return secret;
}

std::unique_ptr<TSecret> AskPasswordForOpening(QWidget* parent) {
  TEncPswdForOpeningForm form(parent);
  // A result of 1 is an accepted dialog; otherwise the caller gets nullptr. The password must be
  // taken while the form still exists, because its destructor clears the edit.
  if (form.exec() != 1) return nullptr;
  return form.TakePassword();
}

std::unique_ptr<TSecret> AskPasswordForSaving(QWidget* parent) {
  TEncPswdForSavingForm form(parent);
  if (form.exec() != 1) return nullptr;
  return form.TakePassword();
}

void InstallPasswordDialogs() {
  // The manager is given just an address, so the object is static and lasts until the program
  // ends. Calling this again installs the same object.
  static TDialogPasswordPrompt prompt;
  GetEncryptionManager().SetPrompt(&prompt);
}

}  // namespace tessarin
