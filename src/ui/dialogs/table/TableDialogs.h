// TableDialogs.h — the small dialogs of the table commands: Insert Table (which also converts
// selected text into a table), Split Cells, Delete Cells, Insert Cells and Convert Table to
// Text. Each asks for the one choice its command needs; the commands run the operations.
#pragma once
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "controls/FormBases.h"
#include "ui/dialogs/table/TableAnswers.h"

class QMenu;
class QAction;

namespace tessarin {

class TDoc;
class TUpDownEdit;

// What the program lends the Insert Table dialog for its default-table menu: closing the
// default-table document when it is open, before its file goes.
struct TTableDialogServices {
  std::function<void(const std::filesystem::path&)> CloseDocument;
};
TTableDialogServices& TableDialogServices();

// The default-table document is the one whose name is the default-table path, whatever the case.
bool IsDefaultTableDocument(const TDoc& doc);

class TInsTableForm : public TStdDlgForm {
  Q_OBJECT
public:
  // Insert mode starts from the columns and rows of the last insertion; convert mode guesses
  // the separator of the document's selection and counts columns and rows from it.
  TInsTableForm(TDoc& doc, int32_t mode, QWidget* parent = nullptr);

  int32_t Mode() const { return FMode; }
  int32_t Columns() const;
  int32_t Rows() const;
  // Tab 9, comma 44, paragraph marks 2, "Other" its character (2 when it is empty or below 32).
  int32_t Separator() const;
  bool EditDefaultRequested() const { return FEditDefaultRequested; }

  void ControlChange(QObject* sender);
  void UpdateMode();
  void DlgButtonClick(QObject* sender) override;
  void EditDefaultClick();
  void RestoreDefaultClick();
  QAction* RestoreAction() const { return FRestoreAction; }

  QWidget* SeparatePanel;
  QRadioButton* ParRadBtn;
  QRadioButton* TabRadBtn;
  QRadioButton* CommaRadBtn;
  QRadioButton* OtherRadBtn;
  QLineEdit* OtherEdt;
  QWidget* SizePanel;
  TUpDownEdit* ColEdt;
  TUpDownEdit* RowEdt;
  QPushButton* DefBtn;

private:
  TDoc& FDoc;
  int32_t FMode;
  bool FUpdating = false;
  bool FEditDefaultRequested = false;
  QMenu* FDefMenu = nullptr;
  QAction* FRestoreAction = nullptr;
};

class TSplitCellsForm : public TStdDlgForm {
  Q_OBJECT
public:
  TSplitCellsForm(TDoc& doc, int32_t columns, int32_t rows, QWidget* parent = nullptr);
  int32_t Columns() const;
  int32_t Rows() const;
  // Refuses invalid numbers and a split that would overflow a row.
  void DlgButtonClick(QObject* sender) override;

  TUpDownEdit* ColEdt;
  TUpDownEdit* RowEdt;

private:
  TDoc& FDoc;
};

// Delete Cells and Insert Cells: two radio buttons, the first answering true.
class TShiftCellsForm : public TStdDlgForm {
  Q_OBJECT
public:
  TShiftCellsForm(const QString& caption, const char16_t* first, const char16_t* second, bool firstChecked,
                  QWidget* parent = nullptr);
  bool FirstChecked() const { return FirstRadBtn->isChecked(); }

  QRadioButton* FirstRadBtn;
  QRadioButton* SecondRadBtn;
};

class TTableToTextForm : public TStdDlgForm {
  Q_OBJECT
public:
  TTableToTextForm(int32_t storedSeparator, QWidget* parent = nullptr);
  // The value to store: paragraph marks 2, commas 44, tabs 9, "Other" its character (9 below 32).
  int32_t Separator() const;
  void RadBtnClick();
  void DlgButtonClick(QObject* sender) override;

  QRadioButton* ParRadBtn;
  QRadioButton* TabRadBtn;
  QRadioButton* CommaRadBtn;
  QRadioButton* OtherRadBtn;
  QLineEdit* Edt;
};

// The command-side runs: true on OK with the answers filled in.
bool ExecuteInsTableDialog(TDoc& doc, TInsTableAnswer& answer, QWidget* parent);
bool ExecuteSplitCellsDialog(TDoc& doc, int32_t& columns, int32_t& rows, QWidget* parent);
bool ExecuteDeleteCellsDialog(bool& shiftLeft, QWidget* parent);
bool ExecuteInsertCellsDialog(bool& shiftDown, QWidget* parent);
bool ExecuteTableToTextDialog(int32_t& separator, QWidget* parent);

}  // namespace tessarin
