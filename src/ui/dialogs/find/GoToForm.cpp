/*
 * Runs a small modeless window that moves the caret of the active document to a page, section,
 * line, note, table or bookmark. UpdateForm is the hub: kind changes, edits, sort clicks, moves
 * and window activation end there, and it rebuilds prompt, boxes and buttons from the document's
 * current state. The Go and Previous handlers work out a target index and pass it to MoveTo, while
 * bookmarks go by name instead. FReady is false while code changes the controls, so that their
 * change handlers do not run UpdateForm again from inside itself.
 */
#include "ui/dialogs/find/GoToForm.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "controls/TValidationEdit.h"
#include "document/editing/Bookmarks.h"
#include "document/editing/TFieldIndex.h"
#include "document/layout/Caret.h"
#include "document/model/TDoc.h"
#include "document/model/TDocState.h"
#include "document/model/TDocView.h"
#include "foundation/CodePages.h"
#include "ui/dialogs/bookmarks/BookmarkActions.h"

namespace tessarin {

namespace {

struct TKindItem {
  TGoToKind Kind;
  const char* Item;
  const char* Prompt;
};

// The order here is the order of the list. Page has to stay first: ShowPageKind looks for it,
// inserts it and removes it at row 0.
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

// An unlisted kind gets the first entry, so the reference is valid for any argument.
const TKindItem& ItemOf(TGoToKind kind) {
  for (const TKindItem& item : KindItems)
    if (item.Kind == kind) return item;
  return KindItems[0];
}

// The kind travels with the entry because row numbers shift when Page leaves the list. The caller
// must hand the entry to a list, which then owns it.
QListWidgetItem* NewKindItem(const TKindItem& item) {
  auto* entry = new QListWidgetItem(QString::fromUtf8(item.Item));
  entry->setData(Qt::UserRole, int(item.Kind));
  return entry;
}

// The form's client size.
constexpr int FormWidth = 417;
constexpr int FormHeight = 102;

}  // namespace

// With only the document hook given, the others stay null; that is why each is tested before it is
// called.
TGoToForm::TGoToForm(std::function<TDoc*()> activeDoc, QWidget* parent)
    : TGoToForm(TGoToHooks{std::move(activeDoc), nullptr, nullptr, nullptr}, parent) {}

TGoToForm::TGoToForm(TGoToHooks hooks, QWidget* parent) : TFormEx(parent), FHooks(std::move(hooks)) {
  setObjectName(QStringLiteral("GoToForm"));
  setWindowTitle(QStringLiteral("Go To"));
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  setModal(false);
  SetHelpId(6100);
  setFixedSize(FormWidth, FormHeight);

  auto* kindLabel = new QLabel(QStringLiteral("G&o to:"), this);
  kindLabel->setGeometry(8, 4, 120, 16);
  FKinds = new QListWidget(this);
  FKinds->setObjectName(QStringLiteral("GoToLstBx"));
  for (const TKindItem& item : KindItems) FKinds->addItem(NewKindItem(item));
  FKinds->setCurrentRow(0);
  // Whole rows only: the list ends below its last full row.
  const int rowHeight = std::max(1, FKinds->sizeHintForRow(0));
  // With rows of 17 pixels and a frame of 2 in all, (102 - 22 - 2) / 17 gives 4 rows and a height
  // of 70. The floor of 1 on the row height prevents a division by zero.
  const int frame = 2 * FKinds->frameWidth();
  const int rows = std::max(1, (FormHeight - 22 - frame) / rowHeight);
  FKinds->setGeometry(8, 20, 120, rows * rowHeight + frame);
  kindLabel->setBuddy(FKinds);

  FPrompt = new QLabel(this);
  FPrompt->setObjectName(QStringLiteral("NumLbl"));
  FPrompt->setGeometry(140, 4, 269, 16);
  FNumber = new TUpDownEdit(this);
  FNumber->setObjectName(QStringLiteral("NumUpDnEdt"));
  FNumber->setGeometry(140, 20, 251, 22);
  FNumber->SetNrOfDigitsAfterSeparator(0);
  FNumber->SetIncrement(1);
  FNumber->SetMin(1);
  // An empty box is a mode of its own: the button then reads Next and Previous can be used. A
  // typed number turns the button into Go.
  FNumber->SetEmpty(true);
  FNumber->AttachUpDown();
  // Shares its place with the number box; UpdateForm shows one of the two.
  FNames = new QComboBox(this);
  FNames->setObjectName(QStringLiteral("NameCmbBx"));
  FNames->setGeometry(140, 20, 269, 22);
  FNames->hide();

  FSortLabel = new QLabel(QStringLiteral("&Sort bookmarks by:"), this);
  FSortLabel->setObjectName(QStringLiteral("SortByLbl"));
  FSortLabel->setGeometry(140, 48, 130, 18);
  FSortByName = new QRadioButton(QStringLiteral("Na&me"), this);
  FSortByName->setObjectName(QStringLiteral("SortByNameRadBtn"));
  FSortByName->setGeometry(272, 48, 62, 18);
  FSortByLocation = new QRadioButton(QStringLiteral("&Location"), this);
  FSortByLocation->setObjectName(QStringLiteral("SortByLocatRadBtn"));
  FSortByLocation->setGeometry(336, 48, 73, 18);
  FSortLabel->setBuddy(FSortByName);

  FPrevious = new QPushButton(QStringLiteral("&Previous"), this);
  FPrevious->setObjectName(QStringLiteral("PrevBtn"));
  // Keeps Enter on the default button even while this one has the focus.
  FPrevious->setAutoDefault(false);
  FPrevious->setGeometry(170, 72, 75, 25);
  FGo = new QPushButton(QStringLiteral("&Next"), this);
  FGo->setObjectName(QStringLiteral("GoToBtn"));
  FGo->setDefault(true);
  FGo->setGeometry(251, 72, 75, 25);
  auto* close = new QPushButton(QStringLiteral("Close"), this);
  close->setAutoDefault(false);
  close->setGeometry(332, 72, 77, 25);

  // ShowPageKind also changes the row. Without the FReady test that would wipe a typed number and
  // re-enter UpdateForm.
  connect(FKinds, &QListWidget::currentRowChanged, this, [this] {
    if (!FReady) return;
    // A new kind starts from the next target.
    FNumber->SetEmpty(true);
    UpdateForm();
  });
  FNumber->OnValueChanged = [this](QObject*) {
    if (FReady) UpdateForm();
  };
  FNumber->OnStep = FNumber->OnValueChanged;
  // The clicked signal comes from the user only, so the setChecked in UpdateForm does not reach
  // SortClick.
  connect(FSortByName, &QRadioButton::clicked, this, &TGoToForm::SortClick);
  connect(FSortByLocation, &QRadioButton::clicked, this, &TGoToForm::SortClick);
  connect(FGo, &QPushButton::clicked, this, &TGoToForm::GoClick);
  connect(FPrevious, &QPushButton::clicked, this, &TGoToForm::PreviousClick);
  // Closing only hides the window, so the chosen kind is still there at the next ShowGoTo.
  connect(close, &QPushButton::clicked, this, &QWidget::hide);
  UpdateForm();
}

TGoToKind TGoToForm::KindAt(int row) const {
  const QListWidgetItem* item = FKinds->item(row);
  return item ? TGoToKind(item->data(Qt::UserRole).toInt()) : KindItems[0].Kind;
}

// A kind that is not listed gives row 0, which ShowPageKind relies on when Page has just been
// removed.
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

// FReady is dropped first so that the row change does not empty the number box; UpdateForm raises
// it again.
void TGoToForm::SelectTarget(TGoToKind kind) {
  FReady = false;
  FKinds->setCurrentRow(RowOf(kind));
  UpdateForm();
}

// The kind is remembered, not the row: Line is row 2 without Page and row 3 with it. If Page
// itself was highlighted and goes, Section takes over. takeItem gives up ownership, hence the
// delete.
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
  TDoc* doc = ActiveDoc();
  // Pages are numbered only where the view shows them.
  ShowPageKind(!doc || doc->View().ViewMode() == ViewModes::PrintLayout);
  // Kind is read after ShowPageKind, which may have moved the highlight.
  FPrompt->setText(QString::fromUtf8(ItemOf(Kind()).Prompt));
  const bool bookmarks = Kind() == TGoToKind::Bookmark;
  FNumber->setVisible(!bookmarks);
  FNames->setVisible(bookmarks);
  FSortLabel->setVisible(bookmarks);
  FSortByName->setVisible(bookmarks);
  FSortByLocation->setVisible(bookmarks);
  // The prompt's shortcut key must lead to whichever box is visible.
  FPrompt->setBuddy(bookmarks ? static_cast<QWidget*>(FNames) : FNumber);
  (BookmarksSortedByName() ? FSortByName : FSortByLocation)->setChecked(true);
  if (bookmarks) {
    RefreshNames(doc);
    FPrevious->setEnabled(false);
    FGo->setText(QStringLiteral("&Go"));
    FGo->setEnabled(doc && FNames->count() > 0);
    FReady = true;
    return;
  }
  const TGoToState state = doc ? GoToStateOf(*doc, Kind()) : TGoToState{};
  FNumber->SetMax(state.Maximum);
  const bool empty = FNumber->text().isEmpty();
  // Current counts from zero and the typed numbers from one. With a Maximum of 5, Current 0 turns
  // Previous off and Current 4 turns Next off; at 3 both work.
  FPrevious->setEnabled(doc && empty && state.Current >= FNumber->Min());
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

// Without a document, or when GoToPlace finds no target, neither caret nor view changes.
void TGoToForm::MoveTo(int32_t index, bool backwards) {
  TDoc* doc = ActiveDoc();
  TDocPos place;
  if (!doc || !GoToPlace(*doc, Kind(), index, place, backwards)) return;
  // A document without a window has no laid-out lines to place a caret on: only its position
  // moves.
  if (!doc->Window()) {
    doc->Caret() = place;
    return;
  }
  {
    // One scroll, after the caret stands at its place.
    TPushedState still(doc->State(), DocState::NoCaretScroll);
    doc->SetCaretAt(place.Par, place.Offset, CaretFlag::CollapseSelection, 0x7FFFFFFF);
  }
  // The pushed state has ended with the block above, so this scroll is not held back by it.
  doc->ScrollToCaret(1);
}

void TGoToForm::RefreshNames(TDoc* doc) {
  QStringList names;
  if (doc) {
    doc->FieldIndex().Refresh();
    for (const TListedBookmark& entry : ListBookmarks(*doc))
      names.push_back(QString::fromStdU16String(AnsiToWide(entry.Name, DefaultCodePage())));
  }
  QStringList shown;
  for (int i = 0; i < FNames->count(); ++i) shown.push_back(FNames->itemText(i));
  // UpdateForm runs at each activation; leaving an unchanged list alone keeps the name the user
  // picked. A changed list starts again at its first name.
  if (shown == names) return;
  FNames->clear();
  FNames->addItems(names);
  if (!names.isEmpty()) FNames->setCurrentIndex(0);
}

void TGoToForm::SortClick() {
  if (!FReady) return;
  // The choice is stored before the refresh, since UpdateForm reads it back to set the buttons and
  // then lists the names anew.
  SetBookmarksSortedByName(FSortByName->isChecked());
  if (FHooks.RequestRefresh) FHooks.RequestRefresh();
  UpdateForm();
}

void TGoToForm::GoClick() {
  TDoc* doc = ActiveDoc();
  if (!doc) return;
  if (Kind() == TGoToKind::Bookmark) {
    if (FNames->currentIndex() < 0) return;
    // The name goes back through the same code page that RefreshNames used to show it.
    GoToBookmark(*doc, WideToAnsi(FNames->currentText().toStdU16String(), DefaultCodePage()), true, nullptr);
    FNames->setFocus();
    return;
  }
  const TGoToState state = GoToStateOf(*doc, Kind());
  const QString text = FNumber->text();
  const QChar sign = text.startsWith(u'+') || text.startsWith(u'-') ? text.at(0) : QChar();
  int32_t index = 0;
  const bool valid = GoToTargetIndex(text.toStdU16String(), state, index);
  if (!valid) {
    // The edit explains what is wrong with the number itself; a relative number is clamped, so
    // only its digits can be wrong.
    FReady = false;
    // For "+abc" the box briefly holds "abc", is checked without the range test, and then gets
    // "+abc" back for the user to correct. FReady stays false meanwhile, so these swaps do not
    // update the form.
    if (!sign.isNull()) FNumber->setText(text.mid(1));
    FNumber->SetRangeCheck(sign.isNull());
    FNumber->ShowInvalidMessage();
    FNumber->SetRangeCheck(true);
    FNumber->setText(text);
    FReady = true;
    FNumber->setFocus();
    return;
  }
  MoveTo(index);
  // The move changed Current, so the buttons must be worked out again.
  UpdateForm();
  FNumber->setFocus();
}

void TGoToForm::PreviousClick() {
  TDoc* doc = ActiveDoc();
  if (!doc) return;
  const TGoToState state = GoToStateOf(*doc, Kind());
  // From Current 3, the fourth target, this asks for index 2, the third.
  MoveTo(state.Current - 1, true);
  UpdateForm();
  FNumber->setFocus();
}

bool TGoToForm::event(QEvent* event) {
  // The document may have changed while another window was active.
  if (event->type() == QEvent::WindowActivate) UpdateForm();
  return TFormEx::event(event);
}

// Header or footer editing is left before UpdateForm, so the form is filled from the state after
// that. The Place hook runs at the first opening only; later ones keep the window where it was.
void TGoToForm::ShowGoTo() {
  if (TDoc* doc = ActiveDoc(); doc && doc->EditedHeaderFooter() && FHooks.LeaveHeaderFooter)
    FHooks.LeaveHeaderFooter(*doc);
  UpdateForm();
  if (!FPlaced && FHooks.Place) FHooks.Place(*this);
  FPlaced = true;
  if (isVisible()) {
    raise();
  } else {
    show();
  }
  activateWindow();
  if (Kind() == TGoToKind::Bookmark) {
    FNames->setFocus();
  } else {
    FNumber->setFocus();
  }
}

}  // namespace tessarin
