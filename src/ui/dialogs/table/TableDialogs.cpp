/*
 * Builds the small modal dialogs of the table commands and turns their controls into plain
 * answers. Each Execute function constructs a form from the caller's values, runs it and writes
 * the answers back only when the result is 1; the one exception is the request to edit the default
 * table, which is reported on a closed dialog of any result. The conversion form does the most
 * work: a change of separator or column count runs through ControlChange, which counts the columns
 * and rows of the text again. Its FUpdating flag decides whether such changes are handled, so it
 * must be set before the first guess is shown.
 */
#include "ui/dialogs/table/TableDialogs.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QMenu>
#include <QPainter>
#include <QPolygon>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <system_error>

#include "controls/MessageBoxes.h"
#include "controls/TDlgButtons.h"
#include "controls/TValidationEdit.h"
#include "document/editing/TableTextConversion.h"
#include "document/model/TDoc.h"
#include "document/model/TTableRow.h"
#include "foundation/Paths.h"
#include "foundation/TOptions.h"
#include "ui/dialogs/DialogLayout.h"
#include "ui/dialogs/LinkedEdit.h"
#include "ui/dialogs/TDlgFormManager.h"

namespace tessarin {

namespace {

constexpr int32_t MaxInsertRows = 16384;
const char16_t* const NoSeparatorText = u"Please specify character to separate cells.";

// Makes a whole-number edit for the range 1 to max. The starting value is clamped, so a stored 0
// shows as 1 and a count above the limit shows as the limit.
TUpDownEdit* TableCountEdit(QWidget* parent, int32_t max, int32_t value) {
  auto* edit = new TUpDownEdit(parent);
  edit->SetNrOfDigitsAfterSeparator(0);
  edit->SetIncrement(1);
  edit->SetMin(1);
  edit->SetMax(max);
  edit->SetValue(std::clamp(value, 1, max));
  return edit;
}

// One character of the 8-bit text the conversions work on.
QLineEdit* CellSeparatorEdit(QWidget* parent) {
  auto* edit = new QLineEdit(QStringLiteral("-"), parent);
  edit->setMaxLength(1);
  // The pattern takes one character from 0x20 to 0xFF or nothing. Empty has to be acceptable while
  // typing; the OK handlers refuse it when the other separator is chosen.
  edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[\\x{20}-\\x{FF}]?")), edit));
  edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("WW")) + 12);
  return edit;
}

// Empty text gives -1, which the callers catch with the same below-32 test that rejects control
// characters.
int32_t SeparatorCharacter(const QLineEdit& edit) { return edit.text().isEmpty() ? -1 : int32_t(edit.text().at(0).unicode()); }

// A small downward triangle in the button-text colour: the button drops a menu down.
QIcon DefaultMenuGlyph(const QWidget& button) {
  QPixmap pixmap(9, 5);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setPen(Qt::NoPen);
  painter.setBrush(button.palette().color(QPalette::ButtonText));
  painter.drawPolygon(QPolygon({QPoint(0, 0), QPoint(8, 0), QPoint(4, 4)}));
  return QIcon(pixmap);
}

}  // namespace

TTableDialogServices& TableDialogServices() {
  static TTableDialogServices services;
  return services;
}

// A document without a name is ruled out first, so a new unsaved document is not taken for the
// default table.
bool IsDefaultTableDocument(const TDoc& doc) {
  return !doc.FileName().empty() &&
         QString::fromStdString(doc.FileName().string())
                 .compare(QString::fromStdString(GetDefaultTablePath().string()), Qt::CaseInsensitive) == 0;
}

TInsTableForm::TInsTableForm(TDoc& doc, int32_t mode, QWidget* parent)
    : TStdDlgForm(360, 220, parent), FDoc(doc), FMode(mode) {
  setWindowTitle(mode == InsTableMode::Convert ? QStringLiteral("Convert Text to Table") : QStringLiteral("Insert Table"));
  // Without program options the pointer stays null and both counts start at 1, as they do in
  // convert mode.
  const TInternalOptions* internal = OptionsExist() ? &Options().Internal : nullptr;
  SeparatePanel = new QGroupBox(QStringLiteral("Separate text at"), this);
  ParRadBtn = new QRadioButton(Ui(u"&Paragraph end marks"), SeparatePanel);
  TabRadBtn = new QRadioButton(Ui(u"&Tab characters"), SeparatePanel);
  CommaRadBtn = new QRadioButton(Ui(u"Co&mmas"), SeparatePanel);
  OtherRadBtn = new QRadioButton(Ui(u"&Other:"), SeparatePanel);
  OtherEdt = CellSeparatorEdit(SeparatePanel);
  auto* separate = new QGridLayout(SeparatePanel);
  separate->addWidget(ParRadBtn, 0, 0, 1, 2);
  separate->addWidget(TabRadBtn, 1, 0, 1, 2);
  separate->addWidget(CommaRadBtn, 2, 0, 1, 2);
  separate->addWidget(OtherRadBtn, 3, 0);
  separate->addWidget(OtherEdt, 3, 1, Qt::AlignLeft);
  separate->setColumnStretch(1, 1);

  SizePanel = new QGroupBox(QStringLiteral("Table size"), this);
  const bool convert = mode == InsTableMode::Convert;
  ColEdt = TableCountEdit(SizePanel, MaxTableCells, convert || !internal ? 1 : internal->InsTableCols);
  // In convert mode the row count is a result, not a choice: the edit is disabled below and its
  // limit raised to INT_MAX, so that a long text is not cut to the 16384 rows of an insertion.
  RowEdt = TableCountEdit(SizePanel, convert ? INT_MAX : MaxInsertRows, convert || !internal ? 1 : internal->InsTableRows);
  if (convert) RowEdt->setEnabled(false);
  auto* size = new QGridLayout(SizePanel);
  size->addWidget(BuddyLabel(u"Number of &columns:", ColEdt, SizePanel), 0, 0);
  size->addWidget(UpDownCell(ColEdt, SizePanel), 0, 1);
  size->addWidget(BuddyLabel(u"Number of &rows:", RowEdt, SizePanel), 1, 0);
  size->addWidget(UpDownCell(RowEdt, SizePanel), 1, 1);
  size->setRowStretch(2, 1);

  DefBtn = new QPushButton(QStringLiteral("Default Properties"), this);
  DefBtn->setAutoDefault(false);
  DefBtn->setIcon(DefaultMenuGlyph(*DefBtn));
  DefBtn->setLayoutDirection(Qt::RightToLeft);  // the glyph after the text
  FDefMenu = new QMenu(this);
  QAction* edit = FDefMenu->addAction(QStringLiteral("Edit"));
  FRestoreAction = FDefMenu->addAction(QStringLiteral("Restore"));
  connect(edit, &QAction::triggered, this, [this] { EditDefaultClick(); });
  connect(FRestoreAction, &QAction::triggered, this, [this] { RestoreDefaultClick(); });
  connect(DefBtn, &QPushButton::clicked, this,
          [this] { FDefMenu->popup(DefBtn->mapToGlobal(QPoint(0, DefBtn->height()))); });
  DefBtn->setEnabled(!IsDefaultTableDocument(doc));
  std::error_code error;
  // Restore is offered only when a default-table file exists; the error_code overload keeps a
  // failing check from throwing in the constructor.
  FRestoreAction->setEnabled(std::filesystem::exists(GetDefaultTablePath(), error));

  auto* content = new QHBoxLayout;
  content->addWidget(SeparatePanel);
  content->addWidget(SizePanel);
  LayOutStdDialog(*this, content, {DefBtn});

  // A switch between radio buttons emits toggled twice, once for the button going off and once for
  // the one going on. Only the second is acted on, so the text is counted once per switch.
  for (QRadioButton* radio : {ParRadBtn, TabRadBtn, CommaRadBtn, OtherRadBtn})
    connect(radio, &QRadioButton::toggled, this, [this, radio](bool on) {
      if (on) ControlChange(radio);
    });
  connect(OtherEdt, &QLineEdit::textChanged, this, [this] { ControlChange(OtherEdt); });
  // A column count that is out of range or unreadable does not reach ControlChange, so the row
  // count keeps its last value until the number is valid again.
  ColEdt->OnValueChanged = [this](QObject* sender) {
    if (ColEdt->IsValid()) ControlChange(sender);
  };
  // Must follow the connections: in convert mode checking the guessed button relies on its toggled
  // signal to fill in the counts.
  UpdateMode();
  ColEdt->setFocus();
  ColEdt->selectAll();
}

int32_t TInsTableForm::Columns() const { return ColEdt->Value(); }
int32_t TInsTableForm::Rows() const { return RowEdt->Value(); }

// Reads the code from the checked button. With Other and the text ";" the answer is 59; with Other
// and no text the character is -1 and the answer falls back to paragraph marks.
int32_t TInsTableForm::Separator() const {
  if (TabRadBtn->isChecked()) return TextSeparator::Tab;
  if (CommaRadBtn->isChecked()) return TextSeparator::Comma;
  if (OtherRadBtn->isChecked()) {
    const int32_t c = SeparatorCharacter(*OtherEdt);
    return c < 32 ? int32_t(TextSeparator::ParagraphMarks) : c;
  }
  return TextSeparator::ParagraphMarks;
}

// Insert mode hides the separator panel and returns with FUpdating still false, which makes
// ControlChange ignore everything there. Convert mode switches it on and preselects the guessed
// separator.
void TInsTableForm::UpdateMode() {
  if (FMode != InsTableMode::Convert) {
    SeparatePanel->hide();
    return;
  }
  SeparatePanel->show();
  FUpdating = true;
  QRadioButton* guessed = ParRadBtn;
  switch (GuessCellSeparator(FDoc)) {
    case TextSeparator::Tab: guessed = TabRadBtn; break;
    case TextSeparator::Comma: guessed = CommaRadBtn; break;
    case TextSeparator::Hyphen:
      guessed = OtherRadBtn;
      OtherEdt->setText(QStringLiteral("-"));
      break;
    default: break;
  }
  // Checking a button that is already checked emits no signal, so in that case the counts are
  // filled by a direct call.
  if (guessed->isChecked()) ControlChange(guessed);
  else guessed->setChecked(true);
}

// Handles a change of separator or column count. A new separator recounts columns and then rows; a
// typed column count is kept and only the rows follow from it. FUpdating is true while changes are
// accepted, despite its name.
void TInsTableForm::ControlChange(QObject* sender) {
  if (!FUpdating) return;
  const bool other = OtherRadBtn->isChecked();
  OtherEdt->setEnabled(other);
  if (other && sender == OtherRadBtn) OtherEdt->setFocus();
  if (FMode != InsTableMode::Convert) return;
  FUpdating = false;  // the edits' own change notices must not come back here
  const int32_t separator = Separator();
  int32_t columns = Columns();
  // Writing the column edit while the user is typing in it would overwrite the input, so it is set
  // only for other senders.
  if (sender != ColEdt) {
    columns = TextTableColumns(FDoc, separator);
    ColEdt->SetValue(columns);
  }
  // The typed column count is passed on only when it caused the change; otherwise the rows are
  // counted with 1.
  RowEdt->SetValue(TextTableRows(FDoc, separator, sender == ColEdt ? columns : 1));
  FUpdating = true;
}

// The check stops at the first problem, tells the user and returns false. Both counts are tested
// before the separator, and the separator only matters when converting with Other chosen.
void TInsTableForm::DlgButtonClick(QObject* sender) {
  ValidatedDlgButtonClick(*this, sender, [this] {
    for (TUpDownEdit* edit : {ColEdt, RowEdt}) {
      if (!edit->IsValid()) {
        edit->ShowInvalidMessage();
        return false;
      }
    }
    if (FMode == InsTableMode::Convert && OtherRadBtn->isChecked() && OtherEdt->text().isEmpty()) {
      ShowInformation(NoSeparatorText);
      OtherEdt->setFocus();
      return false;
    }
    return true;
  });
}

// Closes the dialog with result 2, which is not the OK result of 1. ExecuteInsTableDialog
// therefore returns false but still hands the request on through EditDefault.
void TInsTableForm::EditDefaultClick() {
  FEditDefaultRequested = true;
  SetModalResult(2);
}

void TInsTableForm::RestoreDefaultClick() {
  if (ShowMessageBox(u"Do you want to revert to the built-in default properties for new tables?", MsgKind::Confirmation,
                     MsgSet::YesNo) != MsgResult::Yes)
    return;
  const std::filesystem::path path = GetDefaultTablePath();
  // The close service may be unset, for instance after UninstallTableCommands, so it is tested
  // before the call.
  if (TableDialogServices().CloseDocument) TableDialogServices().CloseDocument(path);
  std::error_code error;
  std::filesystem::remove(path, error);
  FRestoreAction->setEnabled(false);
}

// The document is kept only for the column-limit test on OK; the starting counts are clamped to 1
// up to MaxTableCells.
TSplitCellsForm::TSplitCellsForm(TDoc& doc, int32_t columns, int32_t rows, QWidget* parent)
    : TStdDlgForm(260, 120, parent), FDoc(doc) {
  setWindowTitle(QStringLiteral("Split Cells"));
  ColEdt = TableCountEdit(this, MaxTableCells, columns);
  RowEdt = TableCountEdit(this, MaxTableCells, rows);
  auto* grid = new QGridLayout;
  grid->addWidget(BuddyLabel(u"Number of &columns:", ColEdt, this), 0, 0);
  grid->addWidget(UpDownCell(ColEdt, this), 0, 1);
  grid->addWidget(BuddyLabel(u"Number of &rows:", RowEdt, this), 1, 0);
  grid->addWidget(UpDownCell(RowEdt, this), 1, 1);
  grid->setRowStretch(2, 1);
  LayOutStdDialog(*this, grid);
  ColEdt->setFocus();
  ColEdt->selectAll();
}

int32_t TSplitCellsForm::Columns() const { return ColEdt->Value(); }
int32_t TSplitCellsForm::Rows() const { return RowEdt->Value(); }

void TSplitCellsForm::DlgButtonClick(QObject* sender) {
  ValidatedDlgButtonClick(*this, sender, [this] {
    for (TUpDownEdit* edit : {ColEdt, RowEdt}) {
      if (!edit->IsValid()) {
        edit->ShowInvalidMessage();
        return false;
      }
    }
    // Comes after the range checks, so Columns() is known to be valid here. The limit depends on
    // the document as well as on the typed number, which the edit's own maximum cannot cover.
    if (SplitExceedsColumnLimit(FDoc, Columns())) {
      ShowWarning(u"This operation would exceed the maximum number of columns in a table row.");
      return false;
    }
    return true;
  });
}

// Serves both cell-shifting dialogs. Exactly one button is checked from the start, so FirstChecked
// has a definite answer even if the user only presses OK.
TShiftCellsForm::TShiftCellsForm(const QString& caption, const char16_t* first, const char16_t* second,
                                 bool firstChecked, QWidget* parent)
    : TStdDlgForm(220, 100, parent) {
  setWindowTitle(caption);
  FirstRadBtn = new QRadioButton(Ui(first), this);
  SecondRadBtn = new QRadioButton(Ui(second), this);
  (firstChecked ? FirstRadBtn : SecondRadBtn)->setChecked(true);
  auto* box = new QVBoxLayout;
  box->addWidget(FirstRadBtn);
  box->addWidget(SecondRadBtn);
  box->addStretch(1);
  LayOutStdDialog(*this, box);
  (firstChecked ? FirstRadBtn : SecondRadBtn)->setFocus();
}

TTableToTextForm::TTableToTextForm(int32_t stored, QWidget* parent) : TStdDlgForm(280, 160, parent) {
  setWindowTitle(QStringLiteral("Convert Table to Text"));
  auto* group = new QGroupBox(QStringLiteral("Separate cell text with:"), this);
  ParRadBtn = new QRadioButton(Ui(u"&Paragraph end marks"), group);
  TabRadBtn = new QRadioButton(Ui(u"&Tab characters"), group);
  CommaRadBtn = new QRadioButton(Ui(u"&Commas"), group);
  OtherRadBtn = new QRadioButton(Ui(u"&Other:"), group);
  Edt = CellSeparatorEdit(group);
  auto* grid = new QGridLayout(group);
  grid->addWidget(ParRadBtn, 0, 0, 1, 2);
  grid->addWidget(TabRadBtn, 1, 0, 1, 2);
  grid->addWidget(CommaRadBtn, 2, 0, 1, 2);
  grid->addWidget(OtherRadBtn, 3, 0);
  grid->addWidget(Edt, 3, 1, Qt::AlignLeft);
  grid->setColumnStretch(1, 1);
  auto* box = new QVBoxLayout;
  box->addWidget(group);
  box->addStretch(1);
  LayOutStdDialog(*this, box);
  // The order of the tests matters. Paragraph marks (2) would fall under the below-32 test and
  // comma (44) into the character range, so both come first. After that 9 and other values outside
  // 32 to 255 select tabs, while 59 selects Other with ";" as its text.
  if (stored == TextSeparator::ParagraphMarks) ParRadBtn->setChecked(true);
  else if (stored == TextSeparator::Comma) CommaRadBtn->setChecked(true);
  else if (stored < 32 || stored > 255) TabRadBtn->setChecked(true);
  else {
    OtherRadBtn->setChecked(true);
    Edt->setText(QString(QChar(char16_t(stored))));
  }
  for (QRadioButton* radio : {ParRadBtn, TabRadBtn, CommaRadBtn, OtherRadBtn})
    connect(radio, &QRadioButton::toggled, this, [this] { RadBtnClick(); });
  // The initial check marks were set before the signals were connected, so the state of the text
  // edit is brought in line once by hand.
  RadBtnClick();
}

// Falls back to tabs where the Insert Table form falls back to paragraph marks, so the two
// Separator functions are not interchangeable.
int32_t TTableToTextForm::Separator() const {
  if (ParRadBtn->isChecked()) return TextSeparator::ParagraphMarks;
  if (CommaRadBtn->isChecked()) return TextSeparator::Comma;
  if (OtherRadBtn->isChecked()) {
    const int32_t c = SeparatorCharacter(*Edt);
    return c < 32 ? int32_t(TextSeparator::Tab) : c;
  }
  return TextSeparator::Tab;
}

void TTableToTextForm::RadBtnClick() {
  const bool other = OtherRadBtn->isChecked();
  Edt->setEnabled(other);
  if (other) Edt->setFocus();
}

void TTableToTextForm::DlgButtonClick(QObject* sender) {
  ValidatedDlgButtonClick(*this, sender, [this] {
    // Refusing empty text here means that the fallback for Other in Separator is not what an
    // accepted dialog returns for a forgotten character.
    if (OtherRadBtn->isChecked() && Edt->text().isEmpty()) {
      ShowInformation(NoSeparatorText);
      Edt->setFocus();
      return false;
    }
    return true;
  });
}

bool ExecuteInsTableDialog(TDoc& doc, TInsTableAnswer& answer, QWidget* parent) {
  TInsTableForm form(doc, answer.Mode, parent);
  const bool ok = form.exec() == 1;
  // Read before the result is tested, because the Edit menu item closes the dialog with a result
  // other than 1 and the caller still has to learn of it. Columns, rows and separator stay
  // untouched in that case.
  answer.EditDefault = form.EditDefaultRequested();
  if (!ok) return false;
  answer.Columns = form.Columns();
  answer.Rows = form.Rows();
  answer.Separator = form.Separator();
  return true;
}

bool ExecuteSplitCellsDialog(TDoc& doc, int32_t& columns, int32_t& rows, QWidget* parent) {
  TSplitCellsForm form(doc, columns, rows, parent);
  if (form.exec() != 1) return false;
  columns = form.Columns();
  rows = form.Rows();
  return true;
}

// The flag sets the starting choice and receives the answer; left is the first button, so it
// passes through unchanged.
bool ExecuteDeleteCellsDialog(bool& shiftLeft, QWidget* parent) {
  TShiftCellsForm form(QStringLiteral("Delete Cells"), u"Shift cells &left", u"Shift cells &up", shiftLeft, parent);
  if (form.exec() != 1) return false;
  shiftLeft = form.FirstChecked();
  return true;
}

bool ExecuteInsertCellsDialog(bool& shiftDown, QWidget* parent) {
  // The first button here means right, the opposite of the flag, so the flag is negated on the way
  // in and again on the way out. A shiftDown of true starts on the second button and comes back
  // true.
  TShiftCellsForm form(QStringLiteral("Insert Cells"), u"Shift cells &right", u"Shift cells &down", !shiftDown, parent);
  if (form.exec() != 1) return false;
  shiftDown = !form.FirstChecked();
  return true;
}

// The separator code is both the starting choice and the answer, so the caller can keep it for the
// next run; Cancel leaves it alone.
bool ExecuteTableToTextDialog(int32_t& separator, QWidget* parent) {
  TTableToTextForm form(separator, parent);
  if (form.exec() != 1) return false;
  separator = form.Separator();
  return true;
}

}  // namespace tessarin
