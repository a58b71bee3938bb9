/*
 * Lets the user pick one of a document's bookmarks by typing, arrow keys or mouse. The list's
 * current row is the choice and the edit only steers it, so ChooseBookmark takes the name from the
 * row and not from the typed text. Typing moves the row through NameEdtChange, while eventFilter
 * and clicks copy the row's text back into the edit.
 */
#include "ui/dialogs/links/BookmarkChooser.h"

#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "controls/TDlgButtons.h"
#include "document/editing/TFieldIndex.h"
#include "document/model/TDoc.h"
#include "foundation/CodePages.h"
#include "ui/dialogs/DialogLayout.h"

namespace tessarin {

TBookmarkForm::TBookmarkForm(TDoc& doc, QWidget* parent) : TStdDlgForm(307, 196, parent) {
  setWindowTitle(QStringLiteral("Bookmarks"));
  NameEdt = new QLineEdit(this);
  NameEdt->setMaxLength(40);
  NameLstBx = new QListWidget(this);
  NameLstBx->setMinimumSize(280, 160);
  doc.FieldIndex().Refresh();
  for (const TBookmarkName& entry : doc.FieldIndex().BookmarkNames())
    NameLstBx->addItem(QString::fromStdU16String(AnsiToWide(entry.Name, DefaultCodePage())));
  if (NameLstBx->count() > 0) {
    NameLstBx->setCurrentRow(0);
    NameEdt->setText(NameLstBx->item(0)->text());
  }
  auto* content = new QVBoxLayout;
  content->addWidget(BuddyLabel(u"Bookmark &name:", NameEdt, this));
  content->addWidget(NameEdt);
  content->addWidget(NameLstBx);
  LayOutStdDialog(*this, content);
  // textEdited fires for typing but not for setText, so the click and key handlers can fill the
  // edit without starting another search.
  connect(NameEdt, &QLineEdit::textEdited, this, &TBookmarkForm::NameEdtChange);
  connect(NameLstBx, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { NameEdt->setText(item->text()); });
  connect(NameLstBx, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) { DlgButtonClick(NameLstBx); });
  NameEdt->installEventFilter(this);
  RefreshOk();
  NameEdt->setFocus();
  NameEdt->selectAll();
}

std::string TBookmarkForm::ChosenName() const {
  const QListWidgetItem* item = NameLstBx->currentItem();
  return item ? WideToAnsi(item->text().toStdU16String(), DefaultCodePage()) : std::string();
}

// The first prefix match wins, and without one the row stays: with Alpha and Index listed, typing
// "inx" selects Index at "i" and keeps it at "x". Empty text matches row 0.
void TBookmarkForm::NameEdtChange(const QString& text) {
  for (int i = 0; i < NameLstBx->count(); ++i) {
    if (NameLstBx->item(i)->text().startsWith(text, Qt::CaseInsensitive)) {
      NameLstBx->setCurrentRow(i);
      break;
    }
  }
}

bool TBookmarkForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == NameEdt && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && NameLstBx->count() > 0) {
      // std::clamp needs an upper bound of at least 0 here, hence the count test above. Down on
      // row 2 of 3 gives 3, clamped to 2.
      const int row = std::clamp(NameLstBx->currentRow() + (key == Qt::Key_Up ? -1 : 1), 0, NameLstBx->count() - 1);
      NameLstBx->setCurrentRow(row);
      NameEdt->setText(NameLstBx->item(row)->text());
      return true;
    }
  }
  return TStdDlgForm::eventFilter(watched, event);
}

void TBookmarkForm::RefreshOk() {
  if (TDlgButton* ok = DlgButtons().Button(DlgButtonKind::Ok)) ok->setEnabled(NameLstBx->count() > 0);
}

bool ChooseBookmark(TDoc& doc, std::string& name, QWidget* parent) {
  TBookmarkForm form(doc, parent);
  if (form.exec() != 1) return false;
  const std::string chosen = form.ChosenName();
  if (chosen.empty()) return false;
  // The caller's name changes only when the answer is true.
  name = chosen;
  return true;
}

}  // namespace tessarin
