// EbookOptionDialogs.h — the two small dialogs of Save As eBook: the page margins the book's
// style sheet gives the reader, and the fonts that are never embedded in eBooks. Both change the
// eBook settings on OK; the Save As eBook dialog puts them back when it is cancelled.
#pragma once
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

#include <functional>
#include <string>
#include <vector>

#include "controls/FormBases.h"

namespace tessarin {

class TEbookPgMargForm : public TStdDlgForm {
  Q_OBJECT
public:
  explicit TEbookPgMargForm(QWidget* parent = nullptr);
  // OK stays open on the first margin (top, left, right, bottom) that is not a number >= 0.
  void DlgButtonClick(QObject* sender) override;

  QLineEdit* TopEdt;
  QLineEdit* LeftEdt;
  QComboBox* UnitCmbBx;
  QLineEdit* RightEdt;
  QLineEdit* BottomEdt;
};

// False, with the focus on the edit and "The specified number is invalid.", unless the edit holds
// a number of at least 0 ("," and "." both count as the decimal separator).
bool IsMarginEditValid(QLineEdit& edit);

// The settings' margins into the form (in the user's decimal separator), and back on OK.
void LoadEbookPgMargForm(TEbookPgMargForm& form);
void StoreEbookPgMargForm(const TEbookPgMargForm& form);
// The dialog on the settings; run: true for OK (empty: modal).
void ExecuteEbookPgMargDialog(const std::function<bool(TEbookPgMargForm&)>& run = {});

class TEbookEmbedForm : public TStdDlgForm {
  Q_OBJECT
public:
  explicit TEbookEmbedForm(QWidget* parent = nullptr);
  QListWidget* LstBx;
};

// The font names with the stored exceptions ("||" between lines) added when missing, sorted,
// the exceptions checked; and the checked names back as the stored text.
void FillEbookEmbedForm(TEbookEmbedForm& form, const std::vector<std::string>& fontNames, const std::string& stored);
std::string CheckedEmbedExceptions(const TEbookEmbedForm& form);
// The dialog on the installed fonts and the settings; run: true for OK (empty: modal).
void ExecuteEbookEmbedDialog(const std::function<bool(TEbookEmbedForm&)>& run = {});

}  // namespace tessarin
