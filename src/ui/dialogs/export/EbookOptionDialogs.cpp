/*
 * Runs two option dialogs for eBook export, one for the page margins with their unit, one for the
 * fonts that stay out of the book. Each Execute function builds its form, fills it from
 * Options().LoadSave, runs it and writes back only on acceptance, so a cancelled dialog leaves the
 * options as they were. Margins are kept as text with a decimal point rather than as numbers, and
 * the font exceptions as a single escaped string.
 */
#include "ui/dialogs/export/EbookOptionDialogs.h"

#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "controls/MessageBoxes.h"
#include "export/epub/EbookFonts.h"
#include "export/epub/EpubPackage.h"
#include "foundation/StringUtils.h"
#include "foundation/TFontManager.h"
#include "foundation/TOptions.h"
#include "ui/dialogs/DialogLayout.h"
#include "ui/dialogs/TDlgFormManager.h"
#include "ui/mainwindow/MainForm.h"

namespace tessarin {

namespace {

// Trimming here means blanks around a number neither fail validation nor reach the stored options.
std::string MarginEditText(const QLineEdit& edit) { return edit.text().trimmed().toStdString(); }

QString LocalizedMargin(const std::string& stored) { return QString::fromStdString(LocalizeDecimalSeparator(stored)); }

}  // namespace

TEbookPgMargForm::TEbookPgMargForm(QWidget* parent) : TStdDlgForm(300, 150, parent) {
  setWindowTitle(QStringLiteral("Page margins"));
  // Creation order sets Qt's default tab order: Top, Left, Units, Right, Bottom.
  TopEdt = new QLineEdit(this);
  LeftEdt = new QLineEdit(this);
  UnitCmbBx = new QComboBox(this);
  RightEdt = new QLineEdit(this);
  BottomEdt = new QLineEdit(this);
  // The index of an entry is what gets stored as the unit, so the order of EbookMarginUnits gives
  // saved options their meaning.
  for (const char* unit : EbookMarginUnits) UnitCmbBx->addItem(QString::fromUtf8(unit));
  auto* grid = new QGridLayout;
  grid->addWidget(BuddyLabel(u"&Top:", TopEdt, this), 0, 2);
  grid->addWidget(TopEdt, 0, 3);
  grid->addWidget(BuddyLabel(u"&Left:", LeftEdt, this), 1, 0);
  grid->addWidget(LeftEdt, 1, 1);
  grid->addWidget(BuddyLabel(u"&Units:", UnitCmbBx, this), 1, 2);
  grid->addWidget(UnitCmbBx, 1, 3);
  grid->addWidget(BuddyLabel(u"&Right:", RightEdt, this), 1, 4);
  grid->addWidget(RightEdt, 1, 5);
  grid->addWidget(BuddyLabel(u"&Bottom:", BottomEdt, this), 2, 2);
  grid->addWidget(BottomEdt, 2, 3);
  grid->setRowStretch(3, 1);
  LayOutStdDialog(*this, grid);
  TopEdt->setFocus();
}

void TEbookPgMargForm::DlgButtonClick(QObject* sender) {
  ValidatedDlgButtonClick(*this, sender, [this] {
    // The && chain stops at the first bad field, so the user sees one warning and the focus stays
    // on that field.
    return IsMarginEditValid(*TopEdt) && IsMarginEditValid(*LeftEdt) && IsMarginEditValid(*RightEdt) &&
           IsMarginEditValid(*BottomEdt);
  });
}

// Accepts a finite number of zero or more, with comma or point as decimal separator; otherwise
// focuses the field and warns. The comma is replaced because std::from_chars ignores the locale
// and knows only the point.
bool IsMarginEditValid(QLineEdit& edit) {
  const std::string text = ReplaceChar(MarginEditText(edit), ',', '.');
  double value = -1;
  const char* end = text.data() + text.size();
  const auto parsed = std::from_chars(text.data(), end, value);
  // "1,5" passes as 1.5, while "1.5cm" fails because parsing stops before the end. The isfinite
  // test is needed since from_chars also reads "inf" and "nan".
  if (!text.empty() && parsed.ec == std::errc() && parsed.ptr == end && std::isfinite(value) && value >= 0) return true;
  edit.setFocus();
  ShowWarning(u"The specified number is invalid.");
  return false;
}

void LoadEbookPgMargForm(TEbookPgMargForm& form) {
  const TLoadSaveOptions& options = Options().LoadSave;
  // A stored unit above 5 selects entry 5.
  form.UnitCmbBx->setCurrentIndex(std::min<int>(options.EbookMargUnit, 5));
  form.LeftEdt->setText(LocalizedMargin(options.EbookMargL));
  form.RightEdt->setText(LocalizedMargin(options.EbookMargR));
  form.TopEdt->setText(LocalizedMargin(options.EbookMargT));
  form.BottomEdt->setText(LocalizedMargin(options.EbookMargB));
}

void StoreEbookPgMargForm(const TEbookPgMargForm& form) {
  TLoadSaveOptions& options = Options().LoadSave;
  // With nothing selected the index is -1, which is stored as 0 instead of wrapping to 255.
  options.EbookMargUnit = uint8_t(std::max(0, form.UnitCmbBx->currentIndex()));
  // The text is kept as typed apart from blanks and separator: " 2,50 " is stored as "2.50".
  options.EbookMargL = ReplaceChar(MarginEditText(*form.LeftEdt), ',', '.');
  options.EbookMargR = ReplaceChar(MarginEditText(*form.RightEdt), ',', '.');
  options.EbookMargT = ReplaceChar(MarginEditText(*form.TopEdt), ',', '.');
  options.EbookMargB = ReplaceChar(MarginEditText(*form.BottomEdt), ',', '.');
}

// A non-empty run replaces the modal loop, and its true result counts as OK.
void ExecuteEbookPgMargDialog(const std::function<bool(TEbookPgMargForm&)>& run) {
  TEbookPgMargForm form(QApplication::activeModalWidget() ? QApplication::activeModalWidget() : ProgramMainForm());
  LoadEbookPgMargForm(form);
  if (run ? run(form) : form.exec() == 1) StoreEbookPgMargForm(form);
}

TEbookEmbedForm::TEbookEmbedForm(QWidget* parent) : TStdDlgForm(300, 300, parent) {
  setWindowTitle(QStringLiteral("Font Embedding Exceptions"));
  LstBx = new QListWidget(this);
  auto* box = new QVBoxLayout;
  box->addWidget(BuddyLabel(u"Check the boxes for the &fonts that should never be embedded in your eBooks:", LstBx, this));
  box->addWidget(LstBx, 1);
  LayOutStdDialog(*this, box);
}

// Lists the given fonts plus stored exceptions missing from them: fonts A and B with exceptions B
// and C give rows A, B and C, the last two checked. Without the extra rows, accepting the dialog
// would drop C, since the result is rebuilt from the rows.
void FillEbookEmbedForm(TEbookEmbedForm& form, const std::vector<std::string>& fontNames, const std::string& stored) {
  std::vector<std::string> names = fontNames;
  const std::vector<std::string> exceptions = EbookEmbedExceptions(stored);
  // A font that is no longer installed stays an exception.
  for (auto it = exceptions.rbegin(); it != exceptions.rend(); ++it)
    if (std::find(names.begin(), names.end(), *it) == names.end()) names.push_back(*it);
  form.LstBx->clear();
  for (const std::string& name : names) {
    auto* item = new QListWidgetItem(QString::fromStdString(name), form.LstBx);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // An item without a check state shows no check box, so unchecked rows need theirs set too.
    item->setCheckState(std::find(exceptions.begin(), exceptions.end(), name) != exceptions.end() ? Qt::Checked : Qt::Unchecked);
  }
  form.LstBx->sortItems();
}

// Every checked name is followed by a line break, the last one included, before the whole text is
// escaped.
std::string CheckedEmbedExceptions(const TEbookEmbedForm& form) {
  std::string text;
  for (int i = 0; i < form.LstBx->count(); ++i)
    if (form.LstBx->item(i)->checkState() == Qt::Checked) text += form.LstBx->item(i)->text().toStdString() + "\r\n";
  return EscapeLineBreaks(text);
}

void ExecuteEbookEmbedDialog(const std::function<bool(TEbookEmbedForm&)>& run) {
  TEbookEmbedForm form(QApplication::activeModalWidget() ? QApplication::activeModalWidget() : ProgramMainForm());
  // Without a font manager the list shows just the stored exceptions, which can still be
  // unchecked.
  std::vector<std::string> names;
  if (FontManagerExists())
    for (const TFontNameItem& item : FontManager().GetFontNames()) names.push_back(item.Name);
  FillEbookEmbedForm(form, names, Options().LoadSave.EbookFntEmbedEx);
  if (run ? run(form) : form.exec() == 1) Options().LoadSave.EbookFntEmbedEx = CheckedEmbedExceptions(form);
}

}  // namespace tessarin
