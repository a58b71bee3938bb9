/*
 * Lists the active document's bookmarks and lets the user preview, visit, rename, delete and link
 * to them. Refresh compares a signature of the bookmarks with the one the rows were built from,
 * then either refills the list or only moves the highlight with the caret. The picked name and the
 * top row are kept per document in a static map outside the panel, so they survive a switch of
 * document. FFilling marks row changes made by the code, which must not be recorded as the user's
 * picks. HoverAt and EndHover start and end the temporary highlight.
 */
#include "ui/controlboard/BookmarksPage.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyledItemDelegate>

#include <algorithm>

#include "controls/UiServices.h"
#include "document/editing/Bookmarks.h"
#include "document/editing/TFieldIndex.h"
#include "document/io/IMessageBoxes.h"
#include "document/model/TCompoundFragment.h"
#include "document/model/TDoc.h"
#include "document/model/TField.h"
#include "foundation/CodePages.h"
#include "foundation/GuiMetrics.h"
#include "controls/MessageBoxes.h"
#include "foundation/TOptions.h"
#include "ui/controlboard/ControlBoardPages.h"
#include "ui/toolbars/BarColors.h"
#include "ui/toolbars/ColorPalette.h"

namespace tessarin {

namespace {

constexpr int32_t GoToCommand = 4530;
constexpr int32_t RenameCommand = 4532;
constexpr int32_t DeleteCommand = 4533;
constexpr int32_t LinkCommand = 4536;
constexpr uint16_t HoverPreviewFlag = 0x200;
// Each bookmark row carries its field's address under this role; the placeholder row has none, so
// FieldAt answers nullptr for it.
constexpr int FieldRole = Qt::UserRole;

QString FromAnsi(const std::string& text) { return QString::fromStdU16String(AnsiToWide(text, DefaultCodePage())); }
std::string ToAnsi(const QString& text) { return WideToAnsi(text.toStdU16String(), DefaultCodePage()); }

QColor Slot(int32_t slot) { return ColorRefToQColor(BarColors().PaintColors[size_t(slot)]); }

// A selection without ranges is treated as the caret: it equals an empty range that starts where
// the caret stands.
bool IsCurrentSelection(TDoc& doc, const TDocRange& range) {
  const TCompoundFragment& selection = doc.Selection();
  if (selection.Count() == 1) return SameRange(selection.GetRange(0), range);
  return selection.Count() == 0 && range.Start.Par == range.Finish.Par && range.Start.Offset == range.Finish.Offset &&
         CompareDocPos(doc.Caret(), range.Start) == 0;
}

// Covers the sort order, the names and the field addresses. A field replaced by another of the
// same name therefore also forces a refill, which renews the addresses stored in the rows. A
// document without bookmarks still gives one letter, so it differs from no document at all.
std::string Signature(TDoc* doc) {
  if (!doc) return {};
  std::string signature = BookmarksSortedByName() ? "n" : "l";
  for (const TListedBookmark& entry : ListBookmarks(*doc)) {
    signature += entry.Name;
    signature += '\x01';
    signature += std::to_string(reinterpret_cast<uintptr_t>(entry.Field));
    signature += '\x02';
  }
  return signature;
}

}  // namespace

// Draws a name in the bar colours, with the typed prefix inverted.
class TBookmarkItemDelegate final : public QStyledItemDelegate {
public:
  explicit TBookmarkItemDelegate(TBookmarkPanel& panel) : QStyledItemDelegate(&panel), FPanel(panel) {}

  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    return QSize(std::max(1, FPanel.viewport()->width()), ScaleUI(20));
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    painter->save();
    const QRect rect = option.rect;
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    if (selected) painter->fillRect(rect, Slot(4));
    else painter->fillRect(rect, FPanel.ResolvedBackground());
    painter->setFont(FPanel.font());
    painter->setPen(selected ? Slot(3) : (FPanel.isEnabled() ? Slot(1) : Slot(2)));
    const QString name = index.data().toString();
    const QFontMetrics metrics(FPanel.font());
    const QPoint origin(rect.left() + 3, rect.top() + 1 + metrics.ascent());
    int32_t matched = 0;
    if (FPanel.FTypeAhead.Matches(ToAnsi(name))) matched = int32_t(FPanel.FTypeAhead.Prefix().size());
    const QString head = name.left(matched);
    // The name is drawn in two parts, so that only the prefix typed so far lies under the
    // inversion below.
    painter->drawText(origin, head);
    if (matched > 0) {
      const QRect inverted(origin.x(), rect.top() + 2, metrics.horizontalAdvance(head), rect.height() - 4);
      // XOR with white inverts text and background together, so the prefix stands out on selected
      // and unselected rows alike. It has to follow the drawing of the prefix, and the normal mode
      // must be back before the rest of the name is drawn.
      painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
      painter->fillRect(inverted, Qt::white);
      painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    painter->drawText(QPoint(origin.x() + metrics.horizontalAdvance(head), origin.y()), name.mid(matched));
    painter->restore();
  }

private:
  TBookmarkPanel& FPanel;
};

TBookmarkPanelHintWindow::TBookmarkPanelHintWindow(QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  // The hint must not become the active window: the list would lose the focus, and focusOutEvent
  // would drop the typed prefix. It also lies over the row it describes, so it takes no mouse
  // events itself.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TBookmarkPanelHintWindow::ShowFor(const QString& text, const QRect& globalItem, const QFont& font) {
  FText = text;
  setFont(font);
  // Four pixels of margin and one of frame on either side: a text 100 pixels wide gives a hint of
  // 110.
  const int32_t width = QFontMetrics(font).horizontalAdvance(text) + 2 * 4 + 2;
  QRect area(globalItem.left() - 2, globalItem.top() - 1, width, globalItem.height() + 2);
  if (const QScreen* screen = QGuiApplication::screenAt(globalItem.center())) {
    const QRect available = screen->availableGeometry();
    // A hint that would pass the right edge of the screen is shifted left and keeps its width.
    if (area.right() > available.right()) area.moveRight(available.right());
  }
  setGeometry(area);
  show();
  update();
}

void TBookmarkPanelHintWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::ToolTipBase));
  painter.setPen(palette().color(QPalette::ToolTipText));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  painter.drawText(rect().adjusted(4, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, FText);
}

void ShowCutOffItemHint(QListWidget& list, QPointer<TBookmarkPanelHintWindow>& hint, const QListWidgetItem* item,
                        int32_t available) {
  // Six pixels are added to the text width before the comparison. With 184 pixels available a text
  // of 178 already gets the hint, while one of 177 does not. A row that fits, or no row, hides a
  // hint left from before.
  if (item && QFontMetrics(list.font()).horizontalAdvance(item->text()) + 6 >= available) {
    if (!hint) hint = new TBookmarkPanelHintWindow(&list);
    const QRect itemRect = list.visualItemRect(item);
    hint->ShowFor(item->text(), QRect(list.viewport()->mapToGlobal(itemRect.topLeft()), itemRect.size()), list.font());
  } else if (hint) {
    hint->hide();
  }
}

TBookmarkPanel::TBookmarkPanel(QWidget* parent, TBookmarkPanelHooks hooks)
    : TNonFlickListBox(parent), FHooks(std::move(hooks)) {
  setObjectName(QStringLiteral("BookmarkPanel"));
  QFont panelFont(QStringLiteral("Arial"));
  panelFont.setPointSize(9);
  setFont(panelFont);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setUniformItemSizes(true);
  setMouseTracking(true);
  viewport()->setMouseTracking(true);
  setItemDelegate(new TBookmarkItemDelegate(*this));
  BackgroundColor = SchemeBackground;
  SetSchemeBackground(ColorRefToQColor(BarColors().BarBackground));
  // Without the FFilling test a row chosen by the caret rule would be stored as a pick, and
  // CaretRow would then answer -1 and stop following the caret.
  connect(this, &QListWidget::currentRowChanged, this, [this](int) {
    if (!FFilling) RememberView(true);
  });
  // Scrolling keeps the top row only: the row the caret highlights is no pick of the user's.
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int) {
    if (!FFilling) RememberView(false);
  });
}

TBookmarkPanel::~TBookmarkPanel() {
  // At shutdown the documents may be gone before the board: only an open one is touched.
  if (!FHighlighting || !FDoc || !FHooks.OpenDocuments) return;
  const std::vector<TDoc*> open = FHooks.OpenDocuments();
  if (std::find(open.begin(), open.end(), FDoc) != open.end()) FDoc->Highlighting().EndTemporaryHighlight();
}

// Shared by all panels and keyed by address. Refresh compares the keys with the open documents
// without dereferencing them and erases those that are closed.
std::map<const TDoc*, TBookmarkPanel::TMemory>& TBookmarkPanel::Memories() {
  static std::map<const TDoc*, TMemory> memories;
  return memories;
}

// Stores the operation serial and undo index of this moment along with the name. Refresh drops the
// name once either of them differs, so the name holds only until the next change of the document.
void TBookmarkPanel::RememberHighlight(TDoc& doc, const std::string& name) {
  TMemory& memory = Memories()[&doc];
  memory.Highlighted = name;
  memory.KnownSerial = doc.GetLastOperationSerial();
  memory.KnownUndoIndex = doc.UndoIndex();
}

std::string TBookmarkPanel::RememberedHighlight(const TDoc& doc) {
  const auto found = Memories().find(&doc);
  return found == Memories().end() ? std::string() : found->second.Highlighted;
}

void TBookmarkPanel::RememberView(bool picked) {
  if (!FDoc) return;
  const QListWidgetItem* current = currentItem();
  // The current row may be unselected, for instance after a Ctrl+click; then it is not a pick.
  if (picked && current && current->isSelected()) RememberHighlight(*FDoc, ToAnsi(current->text()));
  // An empty list has no row at this point and gives -1, which is stored as 0.
  Memories()[FDoc].TopIndex = std::max(0, indexAt(QPoint(1, 1)).row());
}

// Closed documents are weeded out first, because the code below may use FDoc. Next an outdated
// pick is dropped, and only then is the signature compared, so that the caret rule already sees
// the pick as gone.
void TBookmarkPanel::Refresh(TDoc* doc) {
  if (FHooks.OpenDocuments) {
    const std::vector<TDoc*> open = FHooks.OpenDocuments();
    const auto isOpen = [&open](const TDoc* d) { return std::find(open.begin(), open.end(), d) != open.end(); };
    std::erase_if(Memories(), [&isOpen](const auto& entry) { return !isOpen(entry.first); });
    // A closed document is gone: its highlight went with it.
    if (FDoc && !isOpen(FDoc)) {
      FDoc = nullptr;
      FHighlighting = false;
    }
  }
  if (doc) {
    // A change of the document forgets the picked bookmark, and the caret rule takes over again.
    const auto found = Memories().find(doc);
    if (found != Memories().end() && !found->second.Highlighted.empty() &&
        (found->second.KnownSerial != doc->GetLastOperationSerial() ||
         found->second.KnownUndoIndex != doc->UndoIndex()))
      found->second.Highlighted.clear();
  }
  const std::string signature = Signature(doc);
  if (doc == FDoc && signature == FSignature) {
    // The rows stay; the highlight still follows the caret while the user has picked nothing.
    const int32_t row = FDoc && FDoc->Highlighting().Step() < 2 ? CaretRow() : -1;
    // CaretRow gives -1 when the user has a pick or the list is sorted by name; the highlight then
    // stays where it is.
    if (row >= 0 && row != currentRow()) {
      FFilling = true;
      setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
      scrollToItem(item(row));
      FFilling = false;
      viewport()->update();
    }
    return;
  }
  if (doc != FDoc) {
    // This has to come before FDoc changes: EndHover ends the highlight through FDoc, and the old
    // document would otherwise keep its preview.
    EndHover();
    ClearTypeAhead();
  }
  FDoc = doc;
  Refill();
}

void TBookmarkPanel::Refill() {
  // Clearing, choosing a row and scrolling all send signals. Unguarded, they would overwrite the
  // very memory that is being restored here.
  FFilling = true;
  FSignature = Signature(FDoc);
  clear();
  bool listed = false;
  if (FDoc) {
    const TMemory memory = Memories()[FDoc];
    int32_t highlighted = -1;
    const std::vector<TListedBookmark> bookmarks = ListBookmarks(*FDoc);
    listed = !bookmarks.empty();
    for (const TListedBookmark& entry : bookmarks) {
      auto* item = new QListWidgetItem(FromAnsi(entry.Name), this);
      item->setData(FieldRole, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(entry.Field)));
      // The new item has just appended itself to the list, so its row is count() - 1. The first
      // match wins. If the remembered name is no longer listed, CaretRow declines as well and no
      // row is highlighted.
      if (highlighted < 0 && !memory.Highlighted.empty() && SameBookmarkName(entry.Name, memory.Highlighted))
        highlighted = count() - 1;
    }
    // Nothing picked yet: the list opens where the user is working.
    if (highlighted < 0 && listed) highlighted = CaretRow();
    if (!listed) new QListWidgetItem(QStringLiteral("<No bookmark in document>"), this);
    if (highlighted >= 0) {
      setCurrentRow(highlighted, QItemSelectionModel::ClearAndSelect);
    } else {
      setCurrentRow(-1);
    }
    // The remembered top row is restored first; the scroll to the highlighted row then moves the
    // list only if that row is not yet in view.
    if (memory.TopIndex > 0 && memory.TopIndex < count())
      scrollToItem(item(memory.TopIndex), QAbstractItemView::PositionAtTop);
    if (highlighted >= 0) scrollToItem(item(highlighted));
  }
  // An empty list takes no keys: the focus goes back to the board after the user deleted the
  // last bookmark here, else to the document.
  const bool usable = listed || !FDoc;
  // The focus has to be moved before setEnabled(false), since a widget loses the focus when it is
  // disabled and hasFocus would no longer tell.
  if (!usable && isEnabled() && hasFocus()) {
    if (FDeleting && parentWidget()) parentWidget()->setFocus();
    else if (FHooks.FocusDocument) FHooks.FocusDocument();
  }
  setEnabled(usable);
  UpdateScrollBar();
  FFilling = false;
  viewport()->update();
}

// Finds the last bookmark that starts at or before the caret, which needs rows in document order.
// With starts at offsets 10, 50 and 90 of one paragraph and the caret at 60, row 1 is the answer.
// A caret before the first bookmark gives row 0, and a list without fields gives -1.
int32_t TBookmarkPanel::CaretRow() const {
  if (!FDoc || !RememberedHighlight(*FDoc).empty() || BookmarksSortedByName()) return -1;
  int32_t row = -1;
  for (int32_t i = 0; i < count(); ++i) {
    TField* field = FieldAt(i);
    TDocRange range;
    if (!field) continue;
    if (row < 0) row = 0;
    if (FDoc->FieldIndex().GetFieldRange(*field, range) && CompareDocPos(range.Start, FDoc->Caret()) <= 0) row = i;
  }
  return row;
}

std::string TBookmarkPanel::NameAt(int32_t row) const {
  const QListWidgetItem* entry = item(row);
  return entry ? ToAnsi(entry->text()) : std::string();
}

// The address is as old as the last Refill, so a row may be turned into a field only while the
// rows match the document.
TField* TBookmarkPanel::FieldAt(int32_t row) const {
  const QListWidgetItem* entry = item(row);
  return entry ? reinterpret_cast<TField*>(entry->data(FieldRole).value<quintptr>()) : nullptr;
}

std::vector<std::string> TBookmarkPanel::Names() const {
  std::vector<std::string> names;
  for (int32_t row = 0; row < count(); ++row) names.push_back(NameAt(row));
  return names;
}

int32_t TBookmarkPanel::SelectedCount() const { return int32_t(selectedItems().size()); }

void TBookmarkPanel::Execute(int32_t command) {
  switch (command) {
    case GoToCommand: ItemDblClick(); break;
    case RenameCommand: RenameSelected(); break;
    case DeleteCommand: DeleteSelected(); break;
    case LinkCommand: InsertLinkToSelected(); break;
    default: break;
  }
}

// Acts only on a single selected row, and ends the preview before the jump so that its highlight
// does not remain in the document.
void TBookmarkPanel::ItemDblClick() {
  if (!FDoc || selectedItems().size() != 1) return;
  EndHover();
  GoToBookmark(*FDoc, ToAnsi(selectedItems().front()->text()), true, nullptr);
  if (FHooks.FocusDocument) FHooks.FocusDocument();
}

bool TBookmarkPanel::CheckRenamed(const std::u16string& text, int32_t row) {
  const std::string typed = WideToAnsi(text, DefaultCodePage());
  // A reserved name is refused without a message; the other refusals below explain themselves in a
  // message box.
  if (!typed.empty() && IsReservedBookmarkName(typed)) return false;
  std::vector<std::string> others = Names();
  // The bookmark's own row is left out, or keeping the name unchanged would count as a duplicate.
  if (row >= 0 && row < int32_t(others.size())) others.erase(others.begin() + row);
  const std::string refusal = RenameRefusal(typed, others);
  if (refusal.empty()) return true;
  RequireMessageBoxes().ShowMessageBox(MessageTextToWide(refusal), MessageKind::Information, MessageButtons::Ok);
  return false;
}

void TBookmarkPanel::RenameSelected() {
  if (!FDoc || selectedItems().size() != 1 || !FHooks.PromptName) return;
  const int32_t row = this->row(selectedItems().front());
  TField* field = FieldAt(row);
  if (!field) return;
  // The document is held in a local because the board may refresh while the prompt is open and
  // give the panel another document. The list is refilled only if it still shows this one.
  TDoc& doc = *FDoc;
  std::u16string name = AnsiToWide(NameAt(row), DefaultCodePage());
  if (!FHooks.PromptName(name, [this, row](const std::u16string& text) { return CheckRenamed(text, row); })) return;
  // The callback answers whether links to the old name should be updated too; anything but Yes
  // leaves them. The name returned is the one remembered, so that Refill highlights the renamed
  // row.
  const std::string renamed = RenameBookmark(doc, *field, WideToAnsi(name, DefaultCodePage()), [] {
    return RequireMessageBoxes().ShowOptionalMessage(
               MessageTextToWide(std::string(OptionalMessages[UpdateRenamedLinksMessage].Text)),
               MessageKind::Confirmation, UpdateRenamedLinksMessage) == ModalResult::Yes;
  });
  RememberHighlight(doc, renamed);
  if (FDoc == &doc) Refill();
  if (FHooks.RequestRefresh) FHooks.RequestRefresh();
}

void TBookmarkPanel::DeleteSelected() {
  if (!FDoc || selectedItems().empty()) return;
  EndHover();
  // Rows and names are gathered before anything is deleted, because Refill clears the items they
  // are read from. ItemAfterDeletion gets one flag per row and picks the row to highlight next,
  // with a negative answer for none.
  std::vector<bool> selected(size_t(count()), false);
  std::vector<std::string> names;
  for (int32_t row = 0; row < count(); ++row) {
    if (!item(row)->isSelected()) continue;
    selected[size_t(row)] = true;
    names.push_back(NameAt(row));
  }
  const int32_t next = ItemAfterDeletion(selected, currentRow());
  TDoc& doc = *FDoc;
  RememberHighlight(doc, next >= 0 ? NameAt(next) : std::string());
  DeleteBookmarks(doc, names);
  if (FDoc == &doc) Refill();
  if (FHooks.RequestRefresh) FHooks.RequestRefresh();
}

void TBookmarkPanel::InsertLinkToSelected() {
  if (!FDoc || selectedItems().size() != 1) return;
  EndHover();
  const std::string name = ToAnsi(selectedItems().front()->text());
  LinkSelectionToBookmark(*FDoc, name);
  // The name is remembered after the link is inserted, so the insertion itself does not count as a
  // later change that drops the pick.
  RememberHighlight(*FDoc, name);
  Refill();
  if (FHooks.RequestRefresh) FHooks.RequestRefresh();
}

void TBookmarkPanel::ClearTypeAhead() {
  if (FTypeAhead.Prefix().empty()) return;
  FTypeAhead.Clear();
  viewport()->update();
}

void TBookmarkPanel::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Up:
    case Qt::Key_Down:
      // These keys move the current row, so the next letter begins a new prefix instead of
      // extending the old one.
      ClearTypeAhead();
      TNonFlickListBox::keyPressEvent(event);
      return;
    case Qt::Key_Delete:
      // While set, it makes Refill send the focus to the board, not the document, if the list
      // becomes empty, and it keeps HoverAt from starting a preview.
      FDeleting = true;
      DeleteSelected();
      FDeleting = false;
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter: ItemDblClick(); return;
    default: break;
  }
  const QString text = event->text();
  // Space and control characters stay below this limit and, like Ctrl and Alt combinations, go to
  // the base class.
  if (text.size() == 1 && text.front().unicode() > 32 && (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == 0) {
    const std::string typed = ToAnsi(text);
    if (!typed.empty()) {
      const QListWidgetItem* current = currentItem();
      const int32_t selectedRow = current && current->isSelected() ? row(current) : -1;
      const int32_t found = FTypeAhead.Type(typed.front(), Names(), selectedRow);
      // FFilling is not set here, so a row found by typing is remembered as the user's pick.
      // Without a match the highlight stays, but the repaint is still needed for the prefix.
      if (found >= 0) setCurrentRow(found, QItemSelectionModel::ClearAndSelect);
      viewport()->update();
      return;
    }
  }
  TNonFlickListBox::keyPressEvent(event);
}

void TBookmarkPanel::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) ClearTypeAhead();
  TNonFlickListBox::mousePressEvent(event);
}

void TBookmarkPanel::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) ClearTypeAhead();
  TNonFlickListBox::mouseReleaseEvent(event);
}

void TBookmarkPanel::mouseDoubleClickEvent(QMouseEvent* event) {
  // The base class handles the click first, so that the selection ItemDblClick relies on is up to
  // date.
  TNonFlickListBox::mouseDoubleClickEvent(event);
  if (event->button() == Qt::LeftButton && itemAt(event->position().toPoint())) ItemDblClick();
}

void TBookmarkPanel::focusOutEvent(QFocusEvent* event) {
  ClearTypeAhead();
  TNonFlickListBox::focusOutEvent(event);
}

void TBookmarkPanel::mouseMoveEvent(QMouseEvent* event) {
  TNonFlickListBox::mouseMoveEvent(event);
  HoverAt(event->position().toPoint());
}

void TBookmarkPanel::leaveEvent(QEvent* event) {
  EndHover();
  if (FHint) FHint->hide();
  TNonFlickListBox::leaveEvent(event);
}

void TBookmarkPanel::HoverAt(const QPoint& pos) {
  const QListWidgetItem* hovered = itemAt(pos);
  const int32_t row = hovered ? this->row(hovered) : -1;
  // Moves within one row end here; otherwise the preview would restart with every mouse event.
  if (row == FHoverRow) return;
  // EndHover resets FHoverRow to -1, so the new row must be stored after it.
  EndHover();
  FHoverRow = row;
  if (row < 0 || !FDoc || FDeleting) return;
  const bool previews = OptionsExist() && (Options().View.Flags & HoverPreviewFlag) != 0;
  const bool active = !FHooks.ApplicationActive || FHooks.ApplicationActive();
  // No preview starts during a mouse grab, in an inactive application or on a disabled list.
  // Without the ApplicationActive hook the application counts as active.
  if (!previews || QWidget::mouseGrabber() || !active || !isEnabled()) return;
  TField* field = FieldAt(row);
  TDocRange range;
  if (!field || !FDoc->FieldIndex().GetFieldRange(*field, range)) return;
  range = VisibleBookmarkRange(*FDoc, range);
  if (IsCurrentSelection(*FDoc, range)) return;
  if (FHooks.RefreshNow) FHooks.RefreshNow();
  FDoc->Highlighting().BeginTemporaryHighlight(nullptr, range, false);
  // Set only once a highlight has begun here, so that EndHover does not end one started elsewhere.
  FHighlighting = true;
}

void TBookmarkPanel::EndHover() {
  FHoverRow = -1;
  if (!FHighlighting) return;
  FHighlighting = false;
  // FDoc is null here if Refresh found the document closed.
  if (FDoc) FDoc->Highlighting().EndTemporaryHighlight();
}

bool TBookmarkPanel::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    const auto* help = static_cast<QHelpEvent*>(event);
    const QListWidgetItem* hovered = itemAt(help->pos());
    int32_t available = viewport()->width();
    // The list's own scroll bar covers part of the viewport: 200 pixels with a bar of 16 leave 184
    // for the text.
    if (ScrollBar() && ScrollBar()->isVisible()) available -= ScrollBar()->width();
    ShowCutOffItemHint(*this, FHint, hovered, available);
    // Reporting the event as handled keeps the standard tooltip from appearing beside the hint.
    return true;
  }
  return TNonFlickListBox::viewportEvent(event);
}

void TBookmarkPanel::paintEvent(QPaintEvent* event) {
  // The colour is read again at each paint, so a changed bar scheme shows with the next repaint.
  SetSchemeBackground(ColorRefToQColor(BarColors().BarBackground));
  TNonFlickListBox::paintEvent(event);
}

TBoardPageClass BookmarksPageClass(TBookmarkPanelHooks hooks) {
  TBoardPageClass page;
  // The hooks are captured by value, so the page class can create its panel after the caller's
  // copy is gone.
  page.Create = [hooks](QWidget* panel) -> QWidget* { return new TBookmarkPanel(panel, hooks); };
  page.Refresh = [](QWidget& widget, TDoc* doc) {
    if (auto* panel = qobject_cast<TBookmarkPanel*>(&widget)) panel->Refresh(doc);
  };
  return page;
}

TBookmarkPanel* BoardBookmarksPage() {
  TControlBoard* board = ControlBoard();
  return board ? qobject_cast<TBookmarkPanel*>(board->Page(BoardPage::Bookmarks)) : nullptr;
}

// Counts the selected rows even while the page is hidden, as long as it has a document.
int32_t HighlightedBookmarkCount() {
  const TBookmarkPanel* panel = BoardBookmarksPage();
  return panel && panel->Doc() ? panel->SelectedCount() : 0;
}

void BookmarksPageRun(int32_t command) {
  if (TBookmarkPanel* panel = BoardBookmarksPage()) panel->Execute(command);
}

void ShowBookmarkInPanel(TDoc& doc, const std::string& name) {
  // Remembered even when the page does not exist or shows another document; Refill picks the name
  // up when that document is next listed, unless it has changed by then.
  TBookmarkPanel::RememberHighlight(doc, name);
  if (TBookmarkPanel* panel = BoardBookmarksPage(); panel && panel->Doc() == &doc) panel->Refill();
}

}  // namespace tessarin
