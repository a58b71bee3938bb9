// PasswordDialogs.h — the two "Specify Password" dialogs of encrypted documents: one asks the
// password of a document being opened, the other the password (typed twice) of a document
// first saved encrypted. Both can keep the password for the rest of the run, in guarded memory.
#pragma once
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include <cstdint>
#include <memory>
#include <string>

#include "controls/FormBases.h"

namespace tessarin {

class TSecret;

constexpr int32_t MaxPasswordLength = 64;
constexpr int32_t MinSavingPasswordLength = 8;

// What OK finds wrong with the saving dialog's two entries, in the order they are tested.
enum class TSavingEntryProblem : uint8_t { None, Blank, TooShort, NotRetyped, Different };
TSavingEntryProblem CheckSavingEntries(const std::u16string& first, const std::u16string& second);

class TEncPswdForOpeningForm : public TStdDlgForm {
  Q_OBJECT
public:
  explicit TEncPswdForOpeningForm(QWidget* parent = nullptr);
  ~TEncPswdForOpeningForm() override;

  QLineEdit* PasswordEdt;
  QCheckBox* MemChkBx;

  void DlgButtonClick(QObject* sender) override;
  // The typed password, taken out of the edit (which is cleared).
  std::unique_ptr<TSecret> TakePassword();

private:
  void MemChkBxClick();
  void RememberPassword();
  bool FReady = false;
};

class TEncPswdForSavingForm : public TStdDlgForm {
  Q_OBJECT
public:
  explicit TEncPswdForSavingForm(QWidget* parent = nullptr);
  ~TEncPswdForSavingForm() override;

  QLineEdit* PasswordEdt;
  QLineEdit* RetypePasswordEdt;
  QCheckBox* MemChkBx;

  void DlgButtonClick(QObject* sender) override;
  std::unique_ptr<TSecret> TakePassword();

private:
  void MemChkBxClick();
  void RememberPassword();
  bool FReady = false;
};

// Show the dialog modally; nullptr for Cancel.
std::unique_ptr<TSecret> AskPasswordForOpening(QWidget* parent = nullptr);
std::unique_ptr<TSecret> AskPasswordForSaving(QWidget* parent = nullptr);

// Makes the dialogs the encryption manager's prompt, for the whole run.
void InstallPasswordDialogs();

}  // namespace tessarin
