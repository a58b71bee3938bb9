#include "ui/dialogs/find/GoToForm.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "controls/MessageBoxes.h"
#include "document/editing/Bookmarks.h"
#include "document/editing/TFieldIndex.h"
#include "document/layout/Caret.h"
#include "foundation/CodePages.h"
#include "document/model/TDoc.h"
#include "document/model/TDocView.h"

namespace tessarin {

namespace {

struct TKindItem {
  TGoToKind Kind;
  const char* Item;
  const char* Prompt;
};

constexpr TKindItem KindItems[] = {
    {TGoToKind::Page, "Page", "&Enter page number:"},
    {TGoToKind::Section, "Section", "&Enter section number:"},
    {TGoToKind::Paragraph, "Paragraph", "&Enter paragraph number:"},
    {TGoToKind::Line, "Line", "&Enter line number:"},
    {TGoToKind::Bookmark, "Bookmark", "&Choose bookmark:"},
    {TGoToKind::Footnote, "Footnote", "&Enter footnote number:"},
    {TGoToKind::Endnote, "Endnote", "&Enter endnote number:"},
    {TGoToKind::Table, "Table", "&Enter table number:"},
};

const TKindItem& ItemOf(TGoToKind kind) {
  for (const TKindItem& item : KindItems)
    if (item.Kind == kind) return item;
  return KindItems[0];
}

QListWidgetItem* NewKindItem(const TKindItem& item) {
  auto* entry = new QListWidgetItem(QString::fromUtf8(item.Item));
  entry->setData(Qt::UserRole, int(item.Kind));
  return entry;
}

}  // namespace

TGoToForm::TGoToForm(std::function<TDoc*()> activeDoc, QWidget* parent)
    : TFormEx(parent), FActiveDoc(std::move(activeDoc)) {
  setWindowTitle(QStringLiteral("Go To"));
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  setModal(false);
  SetHelpId(6100);
  auto* layout = new QGridLayout(this);
  auto* kindLabel = new QLabel(QStringLiteral("G&o to:"), this);
  FKinds = new QListWidget(this);
  for (const TKindItem& item : KindItems) FKinds->addItem(NewKindItem(item));
  FKinds->setCurrentRow(0);
  FKinds->setMaximumHeight(FKinds->sizeHintForRow(0) * int(std::size(KindItems)) + 2 * FKinds->frameWidth() + 2);
  kindLabel->setBuddy(FKinds);
  FPrompt = new QLabel(this);
  FNumber = new QLineEdit(this);
  FPrompt->setBuddy(FNumber);
  FNames = new QComboBox(this);
  FNames->hide();
  layout->addWidget(kindLabel, 0, 0);
  layout->addWidget(FKinds, 1, 0, 3, 1);
  layout->addWidget(FPrompt, 0, 1);
  layout->addWidget(FNumber, 1, 1);
  layout->addWidget(FNames, 1, 1);
  auto* buttons = new QHBoxLayout;
  FPrevious = new QPushButton(QStringLiteral("&Previous"), this);
  FGo = new QPushButton(QStringLiteral("&Next"), this);
  FGo->setDefault(true);
  auto* close = new QPushButton(QStringLiteral("Close"), this);
  buttons->addStretch();
  buttons->addWidget(FPrevious);
  buttons->addWidget(FGo);
  buttons->addWidget(close);
  layout->addLayout(buttons, 3, 1);
  layout->setRowStretch(2, 1);
  connect(FKinds, &QListWidget::currentRowChanged, this, [this] {
    if (!FReady) return;
    FNumber->clear();
    UpdateForm();
  });
  connect(FNumber, &QLineEdit::textChanged, this, [this] {
    if (FReady) UpdateForm();
  });
  connect(FGo, &QPushButton::clicked, this, &TGoToForm::GoClick);
  connect(FPrevious, &QPushButton::clicked, this, &TGoToForm::PreviousClick);
  connect(close, &QPushButton::clicked, this, &QWidget::hide);
  UpdateForm();
  adjustSize();
}

TGoToKind TGoToForm::KindAt(int row) const {
  const QListWidgetItem* item = FKinds->item(row);
  return item ? TGoToKind(item->data(Qt::UserRole).toInt()) : KindItems[0].Kind;
}

int TGoToForm::RowOf(TGoToKind kind) const {
  for (int row = 0; row < FKinds->count(); ++row)
    if (KindAt(row) == kind) return row;
  return 0;
}

TGoToKind TGoToForm::Kind() const { return KindAt(std::max(0, FKinds->currentRow())); }

QStringList TGoToForm::KindNames() const {
  QStringList names;
  for (int row = 0; row < FKinds->count(); ++row) names.push_back(FKinds->item(row)->text());
  return names;
}

void TGoToForm::SelectTarget(TGoToKind kind) {
  FReady = false;
  FKinds->setCurrentRow(RowOf(kind));
  UpdateForm();
}

void TGoToForm::ShowPageKind(bool shown) {
  const bool listed = FKinds->count() > 0 && KindAt(0) == TGoToKind::Page;
  if (shown == listed) return;
  const TGoToKind kind = Kind();
  if (shown) {
    FKinds->insertItem(0, NewKindItem(ItemOf(TGoToKind::Page)));
  } else {
    delete FKinds->takeItem(0);
  }
  // The highlighted kind stays highlighted; the first one when it went.
  FKinds->setCurrentRow(RowOf(kind));
}

void TGoToForm::UpdateForm() {
  FReady = false;
  TDoc* doc = FActiveDoc ? FActiveDoc() : nullptr;
  // Pages are numbered only where the view shows them.
  ShowPageKind(!doc || doc->View().ViewMode() == ViewModes::PrintLayout);
  FPrompt->setText(QString::fromUtf8(ItemOf(Kind()).Prompt));
  const bool bookmarks = Kind() == TGoToKind::Bookmark;
  FNumber->setVisible(!bookmarks);
  FNames->setVisible(bookmarks);
  FPrompt->setBuddy(bookmarks ? static_cast<QWidget*>(FNames) : FNumber);
  if (bookmarks) {
    RefreshNames(doc);
    FPrevious->setEnabled(false);
    FGo->setText(QStringLiteral("&Go"));
    FGo->setEnabled(doc && FNames->count() > 0);
    FReady = true;
    return;
  }
  const TGoToState state = doc ? GoToStateOf(*doc, Kind()) : TGoToState{};
  const bool empty = FNumber->text().isEmpty();
  FPrevious->setEnabled(doc && empty && state.Current >= 1);
  if (!empty) {
    // A number of a note or table the document lacks leads nowhere; a bad page or paragraph
    // number is told when Go is pressed.
    const TGoToKind kind = Kind();
    const bool none = state.Maximum == 0 &&
                      (kind == TGoToKind::Footnote || kind == TGoToKind::Endnote || kind == TGoToKind::Table);
    FGo->setText(none ? QStringLiteral("&Next") : QStringLiteral("&Go"));
    FGo->setEnabled(doc && !none);
  } else {
    FGo->setText(QStringLiteral("&Next"));
    FGo->setEnabled(doc && state.Current < state.Maximum - 1);
  }
  FReady = true;
}

void TGoToForm::MoveTo(int32_t index, bool backwards) {
  TDoc* doc = FActiveDoc ? FActiveDoc() : nullptr;
  TDocPos place;
  if (!doc || !GoToPlace(*doc, Kind(), index, place, backwards)) return;
  // A document without a window has no laid-out lines to place a caret on: only its position
  // moves.
  if (!doc->Window()) {
    doc->Caret() = place;
    return;
  }
  doc->SetCaretAt(place.Par, place.Offset, CaretFlag::CollapseSelection, 0x7FFFFFFF);
  doc->ScrollToCaret(1);
}

void TGoToForm::RefreshNames(TDoc* doc) {
  QStringList names;
  if (doc) {
    doc->FieldIndex().Refresh();
    for (const TBookmarkName& entry : doc->FieldIndex().SortedBookmarkNames())
      names.push_back(QString::fromStdU16String(AnsiToWide(entry.Name, DefaultCodePage())));
  }
  QStringList shown;
  for (int i = 0; i < FNames->count(); ++i) shown.push_back(FNames->itemText(i));
  if (shown == names) return;
  FNames->clear();
  FNames->addItems(names);
  if (!names.isEmpty()) FNames->setCurrentIndex(0);
}

void TGoToForm::GoClick() {
  TDoc* doc = FActiveDoc ? FActiveDoc() : nullptr;
  if (!doc) return;
  if (Kind() == TGoToKind::Bookmark) {
    if (FNames->currentIndex() < 0) return;
    GoToBookmark(*doc, WideToAnsi(FNames->currentText().toStdU16String(), DefaultCodePage()), true, nullptr);
    FNames->setFocus();
    return;
  }
  const TGoToState state = GoToStateOf(*doc, Kind());
  int32_t index = 0;
  if (!GoToTargetIndex(FNumber->text().toStdU16String(), state, index)) {
    const std::u16string text = u"Please enter a number from 1 to " +
                                std::u16string(QString::number(std::max(1, state.Maximum)).toStdU16String()) + u".";
    if (TellHook) {
      TellHook(text);
    } else {
      ShowWarning(text);
    }
    FNumber->setFocus();
    return;
  }
  MoveTo(index);
  UpdateForm();
  FNumber->setFocus();
}

void TGoToForm::PreviousClick() {
  TDoc* doc = FActiveDoc ? FActiveDoc() : nullptr;
  if (!doc) return;
  const TGoToState state = GoToStateOf(*doc, Kind());
  MoveTo(state.Current - 1, true);
  UpdateForm();
  FNumber->setFocus();
}

void TGoToForm::ShowGoTo() {
  UpdateForm();
  show();
  raise();
  activateWindow();
  if (Kind() == TGoToKind::Bookmark) {
    FNames->setFocus();
  } else {
    FNumber->setFocus();
  }
}

}  // namespace tessarin
