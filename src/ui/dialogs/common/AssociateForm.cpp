/*
 * Lets the user give file extensions to the program or take them away, one at a time. The form
 * keeps no list of its own: Refresh asks the platform code which extensions are associated, shows
 * those in the list and offers the remaining suggestions in the combo box. Each of the two actions
 * asks for confirmation, makes the change, reports the outcome and relies on Refresh to bring both
 * sides in line.
 */
#include "ui/dialogs/common/AssociateForm.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "controls/MessageBoxes.h"

namespace tessarin {

namespace {

// These are suggestions only, as the combo box also takes typed text. They are written without a
// dot because they are compared directly with the associated extensions.
constexpr const char* OfferedExtensions[] = {"tdpr", "cod", "doc", "docx", "dot", "ini", "rtf", "txt", "wri"};

QLabel* BoldLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  label->setWordWrap(true);
  return label;
}

std::u16string Filled(const char16_t* pattern, const QString& value) {
  QString text = QString::fromUtf16(pattern);
  // Every "%s" in the pattern is replaced, unlike a fill that stops at the first one.
  return text.replace(QStringLiteral("%s"), value).toStdU16String();
}

}  // namespace

// The folders are moved into the form and passed to each query and change, so all of them work on
// the same places.
TAssociateForm::TAssociateForm(TAssociationFolders folders, QWidget* parent) : TFormEx(parent), FFolders(std::move(folders)) {
  setWindowTitle(QStringLiteral("File Associations"));
  CmbBx = new QComboBox(this);
  CmbBx->setEditable(true);
  AssocBtn = new QPushButton(QStringLiteral("Associate..."), this);
  LstBx = new QListWidget(this);
  // Sorting is done by the widget, so row 0 is the first extension in alphabetical order, whatever
  // order they were added in.
  LstBx->setSortingEnabled(true);
  UnAssocBtn = new QPushButton(QStringLiteral("Dissociate..."), this);
  CloseBtn = new QPushButton(QStringLiteral("Close"), this);
  auto* grid = new QGridLayout;
  grid->addWidget(BoldLabel(QStringLiteral("Tessarin can be associated with any text file type.\nPlease make a selection in the "
                                           "drop-down list below or type your choice of file extension, then press "
                                           "\"Associate\"."),
                            this),
                  0, 0);
  grid->addWidget(BoldLabel(QStringLiteral("Tessarin is currently associated with the following document types.\nTo dissociate "
                                           "Tessarin from any of these file extensions, please make your choice, then press "
                                           "\"Dissociate\"."),
                            this),
                  0, 1);
  auto* left = new QVBoxLayout;
  auto* extLabel = new QLabel(QStringLiteral("File &extension:"), this);
  extLabel->setBuddy(CmbBx);
  left->addWidget(extLabel);
  left->addWidget(CmbBx);
  left->addWidget(AssocBtn, 0, Qt::AlignLeft);
  left->addStretch(1);
  auto* right = new QVBoxLayout;
  auto* listLabel = new QLabel(QStringLiteral("File e&xtensions:"), this);
  listLabel->setBuddy(LstBx);
  right->addWidget(listLabel);
  right->addWidget(LstBx, 1);
  right->addWidget(UnAssocBtn, 0, Qt::AlignLeft);
  grid->addLayout(left, 1, 0);
  grid->addLayout(right, 1, 1);
  grid->setColumnMinimumWidth(0, 200);
  grid->setColumnMinimumWidth(1, 200);
  auto* main = new QVBoxLayout(this);
  main->addLayout(grid, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  bottom->addWidget(CloseBtn);
  main->addLayout(bottom);
  resize(470, 300);
  connect(AssocBtn, &QPushButton::clicked, this, [this] { AssocBtnClick(); });
  connect(UnAssocBtn, &QPushButton::clicked, this, [this] { UnAssocBtnClick(); });
  connect(CloseBtn, &QPushButton::clicked, this, [this] { done(1); });
  // The button of the side that has the focus is the default one.
  CmbBx->installEventFilter(this);
  LstBx->installEventFilter(this);
  // Comes last because it fills and enables widgets that must exist by then.
  Refresh();
}

bool TAssociateForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) {
    // Only the two input widgets are watched, so one of these tests is true and the other false,
    // and Enter goes to the button beside the focus.
    AssocBtn->setDefault(watched == CmbBx);
    UnAssocBtn->setDefault(watched == LstBx);
  }
  // The event is passed on, as the widget still needs it to take the focus.
  return TFormEx::eventFilter(watched, event);
}

void TAssociateForm::Refresh() {
  LstBx->clear();
  // Read once and used for both sides, so an extension cannot appear in the list and among the
  // suggestions together.
  const std::vector<std::string> associated = AssociatedExtensions(FFolders);
  for (const std::string& ext : associated) LstBx->addItem(QString::fromStdString(ext));
  // A current row is set so that Dissociate has an item to work on straight away.
  if (LstBx->count() > 0) LstBx->setCurrentRow(0);
  LstBx->setEnabled(LstBx->count() > 0);
  UnAssocBtn->setEnabled(LstBx->count() > 0);
  // Clearing the combo box also empties its edit, and adding items can put the first one there.
  // The typed text is therefore saved and put back at the end.
  const QString typed = CmbBx->currentText();
  CmbBx->clear();
  // With rtf and txt associated, the other seven of the nine suggestions are offered.
  for (const char* ext : OfferedExtensions)
    if (std::find(associated.begin(), associated.end(), ext) == associated.end()) CmbBx->addItem(QString::fromLatin1(ext));
  CmbBx->setEditText(typed);
}

void TAssociateForm::AssocBtnClick() {
  const QString text = CmbBx->currentText().trimmed();
  if (text.isEmpty()) {
    ShowInformation(u"Please specify file extension.");
    CmbBx->setFocus();
    return;
  }
  const std::string ext = NormalizeExtension(text.toStdString());
  // Text that was not blank can still leave nothing after normalizing, so the check is repeated on
  // the result.
  if (ext.empty()) {
    ShowInformation(u"Please specify file extension.");
    CmbBx->setFocus();
    return;
  }
  const QString shown = QString::fromStdString(ext);
  // Any answer but Yes leaves the typed text in place, so the user can correct it.
  if (ShowMessageBox(Filled(u"Are you sure that you want Tessarin to be the default application for files with the \"%s\" "
                            u"extension?",
                            shown),
                     MsgKind::Confirmation, MsgSet::YesNo) != MsgResult::Yes)
    return;
  if (!AssociateExtension(FFolders, ext)) {
    ShowError(Filled(u"The association with \"%s\" files could not be written.", shown));
  } else {
    // Done before the message, so the list behind it already shows the new extension.
    Refresh();
    ShowInformation(
        Filled(u"File association complete. Tessarin is now the default application for files with \"%s\" extension.", shown));
  }
  // Refresh keeps the typed text, so it is emptied here, after a failure as well as a success.
  CmbBx->setEditText(QString());
  CmbBx->setFocus();
}

void TAssociateForm::UnAssocBtnClick() {
  const QListWidgetItem* item = LstBx->currentItem();
  // With no current row there is nothing to dissociate, and the click does nothing.
  if (!item) return;
  // The text is copied because the item is deleted when Refresh clears the list.
  const QString ext = item->text();
  if (ShowMessageBox(Filled(u"Are you sure that you want Tessarin to dissociate itself from files with \"%s\" extension?", ext),
                     MsgKind::Confirmation, MsgSet::YesNo) != MsgResult::Yes)
    return;
  if (!UnassociateExtension(FFolders, ext.toStdString()))
    ShowError(Filled(u"The association with \"%s\" files could not be written.", ext));
  else
    ShowInformation(Filled(u"Operation complete. Tessarin is no longer associated with \"%s\" files.", ext));
  // Runs after a failure too, so the list shows what is associated now rather than what was asked
  // for.
  Refresh();
  LstBx->setFocus();
}

}  // namespace tessarin
