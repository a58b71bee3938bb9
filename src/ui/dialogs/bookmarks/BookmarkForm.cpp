/*
 * Runs a modal dialog whose answer is the text of the edit, not the row selected in the list.
 * Clicking a row or pressing Up or Down copies the row's text into the edit, while typing only
 * moves the selection and leaves the text alone. Changing the sort order sets the program-wide
 * option and then rebuilds the list from the document. ChooseBookmark creates the form, waits for
 * it and passes the text on if it was accepted.
 */
#include "ui/dialogs/bookmarks/BookmarkForm.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

#include "controls/TDlgButtons.h"
#include "controls/UiServices.h"
#include "document/editing/Bookmarks.h"
#include "document/editing/TFieldIndex.h"
#include "document/io/IMessageBoxes.h"
#include "document/model/TDoc.h"
#include "foundation/CodePages.h"
#include "ui/commands/TCommandManager.h"
#include "ui/dialogs/DialogLayout.h"
#include "ui/dialogs/TDlgFormManager.h"
#include "ui/dialogs/bookmarks/BookmarkActions.h"

namespace tessarin {

namespace {

constexpr int32_t SortByNameCommand = 4534;
constexpr int32_t SortByLocationCommand = 4535;

// Both directions use the same code page, so that a listed name can be turned back into 8-bit text
// and compared with the typed one.
QString FromAnsi(const std::string& text) { return QString::fromStdU16String(AnsiToWide(text, DefaultCodePage())); }
std::string ToAnsi(const QString& text) { return WideToAnsi(text.toStdU16String(), DefaultCodePage()); }

void Inform(const std::string& text) {
  RequireMessageBoxes().ShowMessageBox(MessageTextToWide(text), MessageKind::Information, MessageButtons::Ok);
}

}  // namespace

// Returns a reference to one shared function, so assigning to it replaces the switch for every
// later caller. The default sets the option directly when there is no command manager to run the
// command.
std::function<void(bool byName)>& BookmarkSortSwitch() {
  static std::function<void(bool)> change = [](bool byName) {
    if (CommandManagerExists()) CommandManager().Execute(byName ? SortByNameCommand : SortByLocationCommand);
    else SetBookmarksSortedByName(byName);
  };
  return change;
}

TBookmarkForm::TBookmarkForm(TDoc& doc, QWidget* parent) : TStdDlgForm(307, 196, parent), FDoc(doc) {
  setWindowTitle(QStringLiteral("Bookmarks"));
  NameEdt = new QLineEdit(this);
  NameEdt->setMaxLength(40);
  NameLstBx = new QListWidget(this);
  NameLstBx->setMinimumSize(200, 120);
  SortByNameRadBtn = new QRadioButton(QStringLiteral("Na&me"), this);
  SortByLocatRadBtn = new QRadioButton(QStringLiteral("&Location"), this);
  (BookmarksSortedByName() ? SortByNameRadBtn : SortByLocatRadBtn)->setChecked(true);

  auto* sortRow = new QHBoxLayout;
  sortRow->addWidget(new QLabel(QStringLiteral("Sort by:"), this));
  sortRow->addWidget(SortByNameRadBtn);
  sortRow->addWidget(SortByLocatRadBtn);
  sortRow->addStretch();
  auto* content = new QVBoxLayout;
  content->addWidget(BuddyLabel(u"Bookmark &name:", NameEdt, this));
  content->addWidget(NameEdt);
  content->addWidget(NameLstBx, 1);
  content->addLayout(sortRow);
  LayOutStdDialog(*this, content);

  // Filled before the signals are connected, so none of the handlers below runs for it.
  Fill(QString());
  // textEdited reports the user's typing only. The setText calls made for clicks and arrow keys
  // therefore start no new search.
  connect(NameEdt, &QLineEdit::textEdited, this, &TBookmarkForm::NameEdtChange);
  connect(NameLstBx, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { NameEdt->setText(item->text()); });
  // The first click of a double click has already put the row's text into the edit.
  connect(NameLstBx, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) { DlgButtonClick(NameLstBx); });
  // clicked comes once for the button pressed, whereas toggled would also come from the button
  // that loses its mark.
  connect(SortByNameRadBtn, &QRadioButton::clicked, this, &TBookmarkForm::SortByRadBtnClick);
  connect(SortByLocatRadBtn, &QRadioButton::clicked, this, &TBookmarkForm::SortByRadBtnClick);
  NameEdt->installEventFilter(this);
  NameEdt->setFocus();
}

void TBookmarkForm::Fill(const QString& keep) {
  FUpdating = true;
  // The index is brought up to date before the names are read from it.
  FDoc.FieldIndex().Refresh();
  NameLstBx->clear();
  int32_t chosen = 0;
  for (const TListedBookmark& entry : ListBookmarks(FDoc)) {
    const QString name = FromAnsi(entry.Name);
    // The count before adding is the row this name will get: with two rows present, a match is row
    // 2. Without a match the choice stays at row 0.
    if (!keep.isEmpty() && name == keep) chosen = NameLstBx->count();
    NameLstBx->addItem(name);
  }
  if (NameLstBx->count() > 0) NameLstBx->setCurrentRow(chosen);
  if (TDlgButton* ok = DlgButtons().Button(DlgButtonKind::Ok)) ok->setEnabled(NameLstBx->count() > 0);
  FUpdating = false;
}

std::string TBookmarkForm::ChosenName() const { return ToAnsi(NameEdt->text()); }

void TBookmarkForm::NameEdtChange(const QString& text) {
  // Every name begins with an empty text, so clearing the edit would otherwise jump to the first
  // row.
  if (FUpdating || text.isEmpty()) return;
  for (int i = 0; i < NameLstBx->count(); ++i) {
    if (NameLstBx->item(i)->text().startsWith(text, Qt::CaseInsensitive)) {
      NameLstBx->setCurrentRow(i);
      return;
    }
  }
}

void TBookmarkForm::SortByRadBtnClick() {
  if (FUpdating) return;
  const bool byName = SortByNameRadBtn->isChecked();
  // Compared first, so that clicking the button already in force runs no command.
  if (byName != BookmarksSortedByName()) BookmarkSortSwitch()(byName);
  const QListWidgetItem* current = NameLstBx->currentItem();
  // The text is handed over as a copy, which matters because Fill deletes the item when it clears
  // the list.
  Fill(current ? current->text() : QString());
  // Typed text has the last word: if a name begins with it, that row replaces the one just kept.
  NameEdtChange(NameEdt->text());
}

bool TBookmarkForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == NameEdt && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
      if (NameLstBx->count() > 0) {
        // Clamping stops at both ends without wrapping. With no current row (-1), either key leads
        // to row 0.
        const int row = std::clamp(NameLstBx->currentRow() + (key == Qt::Key_Up ? -1 : 1), 0, NameLstBx->count() - 1);
        NameLstBx->setCurrentRow(row);
        NameEdt->setText(NameLstBx->item(row)->text());
      }
      // The key is consumed even when the list is empty, so the edit never handles it.
      return true;
    }
  }
  return TStdDlgForm::eventFilter(watched, event);
}

bool TBookmarkForm::Validate() {
  const std::string name = ChosenName();
  std::string refusal;
  if (name.empty()) {
    refusal = "Please specify a name for the bookmark.";
  } else {
    bool found = false;
    // Names are matched by SameBookmarkName, yet the answer keeps the spelling typed, not the one
    // in the list.
    for (int i = 0; i < NameLstBx->count() && !found; ++i) found = SameBookmarkName(ToAnsi(NameLstBx->item(i)->text()), name);
    if (!found) refusal = "The \"" + name + "\" bookmark could not be found in this document.";
  }
  if (refusal.empty()) return true;
  Inform(refusal);
  NameEdt->setFocus();
  return false;
}

void TBookmarkForm::DlgButtonClick(QObject* sender) {
  // A double click in the list accepts the edit's text without the checks of OK.
  if (sender == NameLstBx) {
    // This is the value ChooseBookmark tests for as acceptance.
    SetModalResult(1);
    return;
  }
  ValidatedDlgButtonClick(*this, sender, [this] { return Validate(); });
}

bool ChooseBookmark(TDoc& doc, std::string& name, QWidget* parent) {
  TBookmarkForm form(doc, parent);
  if (form.exec() != 1) return false;
  const std::string chosen = form.ChosenName();
  // Acceptance by double click skips Validate, so an empty text has to be caught here. The
  // caller's name is written only on success.
  if (chosen.empty()) return false;
  name = chosen;
  return true;
}

}  // namespace tessarin
