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

namespace tessarin {

namespace {

struct TKindItem {
  TGoToKind Kind;
  const char* Item;
  const char* Prompt;
};

// Pages and lines need the laid-out pages, which this window does not reach yet; the kinds it
// lists all run.
constexpr TKindItem KindItems[] = {
    {TGoToKind::Section, "Section", "&Enter section number:"},
    {TGoToKind::Paragraph, "Paragraph", "&Enter paragraph number:"},
    {TGoToKind::Bookmark, "Bookmark", "&Choose bookmark:"},
    {TGoToKind::Footnote, "Footnote", "&Enter footnote number:"},
    {TGoToKind::Endnote, "Endnote", "&Enter endnote number:"},
    {TGoToKind::Table, "Table", "&Enter table number:"},
};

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
  for (const TKindItem& item : KindItems) FKinds->addItem(QString::fromUtf8(item.Item));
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

TGoToKind TGoToForm::Kind() const {
  const int row = std::max(0, FKinds->currentRow());
  return KindItems[std::min<size_t>(size_t(row), std::size(KindItems) - 1)].Kind;
}

void TGoToForm::SelectTarget(TGoToKind kind) {
  int row = 0;
  for (size_t i = 0; i < std::size(KindItems); ++i)
    if (KindItems[i].Kind == kind) row = int(i);
  FReady = false;
  FKinds->setCurrentRow(row);
  UpdateForm();
}

void TGoToForm::UpdateForm() {
  FReady = false;
  const int row = std::max(0, FKinds->currentRow());
  FPrompt->setText(QString::fromUtf8(KindItems[size_t(row)].Prompt));
  TDoc* doc = FActiveDoc ? FActiveDoc() : nullptr;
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
    FGo->setText(QStringLiteral("&Go"));
    FGo->setEnabled(doc && state.Maximum > 0);
  } else {
    FGo->setText(QStringLiteral("&Next"));
    FGo->setEnabled(doc && state.Current < state.Maximum - 1);
  }
  FReady = true;
}

void TGoToForm::MoveTo(int32_t index) {
  TDoc* doc = FActiveDoc ? FActiveDoc() : nullptr;
  TDocPos place;
  if (!doc || !GoToPlace(*doc, Kind(), index, place)) return;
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
  MoveTo(state.Current - 1);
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
