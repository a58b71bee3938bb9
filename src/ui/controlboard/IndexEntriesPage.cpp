/*
 * Presents the index entry fields of a document as list rows and runs the commands that mark,
 * edit, delete, sort and visit them. Refresh is the centre: it fetches the entries in the chosen
 * order, refills the rows when they differ, then picks the row to highlight from the remembered
 * entry or from the caret. What a document keeps between refreshes lives in a map keyed by its
 * serial number, together with the operation serial and undo index at which it was noted. Commands
 * therefore change the document first and call Remember afterwards, or the next Refresh takes
 * their own change for a foreign one and drops the highlight. Mouse movement adds a temporary
 * highlight in the document, which the panel ends only if it began it.
 */
#include "ui/controlboard/IndexEntriesPage.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>
#include <map>

#include "document/editing/TFieldIndex.h"
#include "document/layout/Caret.h"
#include "document/layout/SelectionQueries.h"
#include "document/layout/TextOfRanges.h"
#include "document/layout/WordBoundaries.h"
#include "document/model/FieldInstructions.h"
#include "document/model/ModelHelpers.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TField.h"
#include "document/model/TOperationType.h"
#include "foundation/CodePages.h"
#include "foundation/TOptions.h"
#include "ui/controlboard/BoardListRows.h"
#include "ui/controlboard/BookmarksPage.h"
#include "ui/controlboard/ControlBoardHost.h"
#include "ui/controlboard/ControlBoardPages.h"
#include "ui/dialogs/index/XEForm.h"

namespace tessarin {

namespace {

// GoToEntry sends this command while a header or footer is being edited, before it places the
// caret.
constexpr int32_t HeaderFooterModeCommand = 7200;

// The key is the document's serial number, not its address. References into a std::map survive
// later insertions, so a state obtained for one document stays usable when another document gets
// its own.
std::map<int32_t, TIndexDocState>& IndexStates() {
  static std::map<int32_t, TIndexDocState> states;
  return states;
}

// Works on one UTF-16 unit, so a letter whose capital form needs several characters stays as it is
// and text lengths do not change.
char16_t Upper(char16_t ch) { return QChar(ch).toUpper().unicode(); }

// An empty prefix matches every text. The length test comes first because the loop indexes text
// with positions of prefix.
bool BeginsWith(std::u16string_view text, std::u16string_view prefix) {
  if (prefix.size() > text.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (Upper(text[i]) != Upper(prefix[i])) return false;
  return true;
}

// Alphabetical order needs both the option and a collator; if either is missing the list is asked
// for unsorted. The result is a reference to the field index's list, so a caller that goes on
// using the index should take a copy, as Refresh does.
const std::vector<TField*>& EntryList(TDoc& doc, const ITextCollator* collator) {
  const bool alphabetical = OptionsExist() && (Options().Internal.Flags & IndexAlphabeticalFlag) != 0;
  return doc.FieldIndex().RefreshIndexEntryList(alphabetical && collator, collator);
}

// The index is refreshed before its names are read, so bookmarks added or removed since the last
// refresh are taken into account. The names are stored as ANSI text and widened for the dialog.
std::vector<std::u16string> BookmarkNamesOf(TDoc& doc) {
  std::vector<std::u16string> names;
  doc.FieldIndex().Refresh();
  for (const TBookmarkName& entry : doc.FieldIndex().BookmarkNames())
    names.push_back(AnsiToWide(entry.Name, DefaultCodePage()));
  return names;
}

// Blanks go from the end first, so a text made up of blanks is already empty when the front is
// looked at, and substr(0) on it gives an empty string.
std::u16string Stripped(std::u16string text) {
  const auto blank = [](char16_t ch) { return ch == u' ' || ch == u'\t' || ch == u'\r' || ch == u'\n'; };
  while (!text.empty() && blank(text.back())) text.pop_back();
  size_t first = 0;
  while (first < text.size() && blank(text[first])) ++first;
  return text.substr(first);
}

// The selected text within one paragraph, or the word at the caret.
std::u16string InitialEntryText(TDoc& doc) {
  // A selection takes precedence over the word at the caret. Several ranges, or one that crosses a
  // paragraph end, give an empty text and do not fall back to that word.
  if (HasSelection(doc)) {
    const TDocRange& range = doc.Selection().GetRange(0);
    if (doc.Selection().Count() == 1 && range.Start.Par == range.Finish.Par) return Stripped(GetRangeTextW(doc, range, 0));
    return {};
  }
  const TSpellRange word = GetWordAt(doc, doc.Caret());
  if (word.Length <= 0) return {};
  // The word stays within one paragraph: a start offset of 5 and a length of 4 give the range 5 to
  // 9.
  const TDocRange range{word.Pos, {word.Pos.Par, word.Pos.Offset + word.Length}};
  return Stripped(GetRangeTextW(doc, range, 0));
}

}  // namespace

// A cross-reference hides a bookmark in the note, and bold or italic is appended after either.
// Text "Apple" with bookmark "Fruit" and bold gives "Apple", a carriage return, then (page range -
// bookmark "Fruit", bold). The carriage return stays in the texts used for searching; Refresh
// turns it into a space for display.
std::u16string IndexRowText(std::u16string_view instruction) {
  const TXEOptions options = ParseXEInstruction(instruction);
  std::u16string note;
  if (!options.CrossRef.empty()) note = u"cross-reference: \"" + options.CrossRef + u"\"";
  else if (!options.Bookmark.empty()) note = u"page range - bookmark \"" + AnsiToWide(options.Bookmark, DefaultCodePage()) + u"\"";
  if (options.Bold || options.Italic) {
    if (!note.empty()) note += u", ";
    note += options.Bold && options.Italic ? u"bold & italic" : options.Bold ? u"bold" : u"italic";
  }
  return note.empty() ? options.Text : options.Text + u"\r(" + note + u")";
}

// Rows are tried in display order, so the topmost match wins. An empty search finds row 0 if there
// are rows.
int32_t FindIndexRow(const std::vector<std::u16string>& rows, std::u16string_view search) {
  for (size_t i = 0; i < rows.size(); ++i)
    if (BeginsWith(rows[i], search)) return int32_t(i);
  return -1;
}

// With rows "Apple" and "Banana" and the search "Ap", typing b tries "Apb", finds nothing, starts
// again with "b" and answers 1. If the single character fails too, it stays in the search and the
// answer is -1, so the next character is first tried behind it.
int32_t ExtendIndexSearch(const std::vector<std::u16string>& rows, std::u16string& search, char16_t ch) {
  search.push_back(ch);
  int32_t row = FindIndexRow(rows, search);
  if (row < 0) {
    search.assign(1, ch);
    row = FindIndexRow(rows, search);
  }
  return row;
}

// With four rows, rows 1 and 2 selected and row 1 highlighted, the forward scan chooses row 3; two
// selected rows precede it, so the answer is 3 - 2 = 1. A highlighted value of -1 starts the
// forward scan at 0 and leaves the backward scan nothing to do.
int32_t RowAfterDeletion(const std::vector<bool>& selected, int32_t highlighted) {
  const int32_t count = int32_t(selected.size());
  int32_t chosen = -1;
  for (int32_t i = std::max(0, highlighted); i < count && chosen < 0; ++i)
    if (!selected[size_t(i)]) chosen = i;
  for (int32_t i = std::min(highlighted, count) - 1; i >= 0 && chosen < 0; --i)
    if (!selected[size_t(i)]) chosen = i;
  if (chosen < 0) return -1;
  int32_t removedBefore = 0;
  for (int32_t i = 0; i < chosen; ++i) removedBefore += selected[size_t(i)] ? 1 : 0;
  return chosen - removedBefore;
}

// The first request for a document creates its state with both known numbers at -1. Callers get a
// reference and write straight into the stored state.
TIndexDocState& IndexStateOf(const TDoc& doc) { return IndexStates()[doc.SerialNumber()]; }

namespace {

// Draws a row's text on one line; the part typed to find it stands out inverted.
class TIndexRowDelegate final : public QStyledItemDelegate {
public:
  // Being a child of the panel, the delegate is deleted with it, so the reference it holds does
  // not outlive the panel. Qt views do not take ownership of their delegate.
  explicit TIndexRowDelegate(TIndexPanel& panel) : QStyledItemDelegate(&panel), FPanel(panel) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    const QPalette& palette = option.palette;
    const QColor back = selected ? palette.color(QPalette::Highlight) : palette.color(QPalette::Base);
    const QColor ink = selected                ? palette.color(QPalette::HighlightedText)
                       : FPanel.isEnabled()    ? palette.color(QPalette::Text)
                                               : palette.color(QPalette::Disabled, QPalette::Text);
    painter->save();
    painter->fillRect(option.rect, back);
    painter->setFont(option.font);
    const QString text = index.data(Qt::DisplayRole).toString();
    const QString search = QString::fromStdU16String(FPanel.SearchText());
    const QFontMetrics metrics(option.font);
    const int32_t x = option.rect.left() + 3;
    const int32_t baseline = option.rect.top() + 1 + metrics.ascent();
    int32_t prefix = 0;
    // The search is compared with the displayed text again at painting time, so rows other than
    // the highlighted one also show the typed part inverted when they begin with it.
    if (!search.isEmpty() && text.startsWith(search, Qt::CaseInsensitive)) {
      prefix = int32_t(search.size());
      const int32_t width = metrics.horizontalAdvance(text.left(prefix));
      // Ink and background swap roles for the typed part, which keeps it readable on selected and
      // unselected rows alike. The block leaves two pixels free above and below.
      painter->fillRect(QRect(x, option.rect.top() + 2, width, option.rect.height() - 4), ink);
      painter->setPen(back);
      painter->drawText(x, baseline, text.left(prefix));
    }
    painter->setPen(ink);
    // The rest starts where the typed part ends. With no match prefix is 0, the measured width is
    // 0 and the whole text is drawn from x.
    painter->drawText(x + metrics.horizontalAdvance(text.left(prefix)), baseline, text.mid(prefix));
    painter->restore();
  }

private:
  TIndexPanel& FPanel;
};

}  // namespace

TIndexPanel::TIndexPanel(QWidget* parent, TIndexHooks hooks) : QListWidget(parent), FHooks(std::move(hooks)) {
  QFont font = this->font();
  font.setFamily(QStringLiteral("Arial"));
  font.setPointSize(9);
  setFont(font);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setItemDelegate(new TIndexRowDelegate(*this));
  setMouseTracking(true);  // hover previews follow the mouse with no button down
  // Row changes made by Refresh run with FFilling set and are ignored here, so a row derived from
  // the caret is not recorded as the user's pick. The row test also skips the placeholder, which
  // has no entry behind it.
  connect(this, &QListWidget::currentRowChanged, this, [this](int row) {
    if (FFilling || !FDoc || row < 0 || row >= int(FEntries.size())) return;
    Remember(*FDoc, FEntries[size_t(row)]);
    if (FHooks.RequestRefresh) FHooks.RequestRefresh();
  });
  connect(this, &QListWidget::itemDoubleClicked, this, [this] {
    if (FDoc) GoToEntry(*FDoc);
  });
  // Clearing and refilling the list moves the scroll bar as well. Without the FFilling test those
  // moves would overwrite the top row that Refresh is about to restore.
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int) {
    if (!FFilling && FDoc && !FEntries.empty()) IndexStateOf(*FDoc).TopRow = ListTopRow(*this);
  });
}

// The placeholder row has no entry behind it, so an empty entry list counts as no selection
// whatever the widget reports.
int32_t TIndexPanel::SelectedCount() const { return FEntries.empty() ? 0 : int32_t(selectedItems().size()); }

TField* TIndexPanel::HighlightedEntry() const {
  const int32_t row = currentRow();
  return row >= 0 && row < int32_t(FEntries.size()) ? FEntries[size_t(row)] : nullptr;
}

// Storing the document's present serial and undo index with the entry is what makes Refresh accept
// it. After an operation this has to be called once the operation is done; called before, the
// stored numbers would be outdated and the entry forgotten.
void TIndexPanel::Remember(TDoc& doc, TField* entry) {
  TIndexDocState& state = IndexStateOf(doc);
  state.Highlighted = entry;
  state.KnownSerial = doc.GetLastOperationSerial();
  state.KnownUndoIndex = doc.UndoIndex();
}

void TIndexPanel::Refresh(TDoc* doc) {
  // While a temporary highlight is showing, rows, highlighted row and FDoc stay as they are, so a
  // hover preview does not disturb the list it came from.
  if (doc && doc->Highlighting().Step() >= 2) return;
  const bool switched = doc != FDoc;
  // The flag belongs to the previous document. Left set, the next EndHover would end a temporary
  // highlight on the new document that this page did not begin.
  if (switched) FHovering = false;
  FDoc = doc;
  if (!doc) return;
  const std::vector<TField*> entries = EntryList(*doc, FHooks.Collator);
  std::vector<std::u16string> rows;
  for (TField* field : entries) rows.push_back(IndexRowText(field->Instruction));
  // Both entries and texts are compared, because editing a field can change its text while its
  // address stays the same. The count test forces the first fill, also for a document without
  // entries, whose placeholder still has to be added.
  const bool changed = entries != FEntries || rows != FRowTexts || count() == 0;
  TIndexDocState& state = IndexStateOf(*doc);
  // A change of the document (done, undone or redone) forgets the entry the user picked.
  if (state.KnownSerial != doc->GetLastOperationSerial() || state.KnownUndoIndex != doc->UndoIndex()) {
    state.Highlighted = nullptr;
    state.KnownSerial = doc->GetLastOperationSerial();
    state.KnownUndoIndex = doc->UndoIndex();
  }
  // From here until the flag is cleared, the handlers for row changes and scrolling ignore what
  // this method does to the list.
  FFilling = true;
  if (changed) {
    FEntries = entries;
    FRowTexts = rows;
    clear();
    for (const std::u16string& text : rows) {
      QString shown = QString::fromStdU16String(text);
      shown.replace(QLatin1Char('\r'), QLatin1Char(' '));
      addItem(shown);
    }
  }
  if (entries.empty()) {
    if (count() == 0) addItem(QStringLiteral("<No index entries in document>"));
    if (isEnabled()) {
      // A disabled widget loses the keyboard, so the focus normally goes to the document. When the
      // Delete key on this page removed the last entries, the document is not given the focus.
      const bool keepFocus = FDeleteKey;
      setEnabled(false);
      if (!keepFocus && FHooks.FocusDocument) FHooks.FocusDocument();
    }
  } else {
    setEnabled(true);
    // The remembered entry is looked up by address and not dereferenced, so a pointer to a field
    // that has left the list simply is not found.
    auto found = std::find(entries.begin(), entries.end(), state.Highlighted);
    int32_t row = found != entries.end() ? int32_t(found - entries.begin()) : -1;
    const bool remembered = row >= 0;
    if (row < 0) {
      // The entry nearest before the caret, else the first after it.
      const TDocPos caret = doc->Caret();
      int32_t bestBefore = -1, bestAfter = -1;
      TDocPos before{-1, -1}, after{INT32_MAX, INT32_MAX};
      // With the caret at paragraph 5, offset 10, and entries at (2,0), (5,3) and (7,1), the entry
      // at (5,3) wins. Entries whose range cannot be found are skipped. The loop runs downwards
      // and replaces only on a strictly later position, so of entries at the same place the lowest
      // row in the list is kept.
      for (int32_t i = int32_t(entries.size()) - 1; i >= 0; --i) {
        TDocRange range;
        if (!doc->FieldIndex().GetFieldRange(*entries[size_t(i)], range)) continue;
        const TDocPos& p = range.Start;
        const bool atOrBefore = p.Par < caret.Par || (p.Par == caret.Par && p.Offset <= caret.Offset);
        if (atOrBefore && (p.Par > before.Par || (p.Par == before.Par && p.Offset > before.Offset))) {
          before = p;
          bestBefore = i;
        }
      }
      // Runs only when nothing stands at or before the caret. If no entry has a range at all, row
      // stays -1 and the current row is left alone.
      for (int32_t i = 0; i < int32_t(entries.size()) && bestBefore < 0; ++i) {
        TDocRange range;
        if (!doc->FieldIndex().GetFieldRange(*entries[size_t(i)], range)) continue;
        const TDocPos& p = range.Start;
        if (p.Par < after.Par || (p.Par == after.Par && p.Offset < after.Offset)) {
          after = p;
          bestAfter = i;
        }
      }
      row = bestBefore >= 0 ? bestBefore : bestAfter;
    }
    const bool moved = row >= 0 && currentRow() != row;
    if (moved) setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    // A top row kept as its complement is found again so that the highlighted row shows.
    const bool recompute = state.TopRow < 0;
    // Complementing twice gives the old value back: ~7 is -8 and ~(-8) is 7. RunIndexCommand
    // stores the complement when the sort order changes.
    if (recompute) state.TopRow = ~state.TopRow;
    // The document's own top row comes back; only a row found from the caret moves it.
    if (changed || switched || moved || recompute)
      RestoreListTopRow(*this, state.TopRow, remembered && !recompute ? -1 : row);
  }
  FFilling = false;
  // The mark of the Delete key holds for one completed refresh, so a list that empties later for
  // another reason hands the focus to the document again.
  FDeleteKey = false;
}

void TIndexPanel::mouseMoveEvent(QMouseEvent* event) {
  QListWidget::mouseMoveEvent(event);
  // The hint of a row the mouse has left would stand over the wrong row until the next rest.
  if (FHint && FHint->isVisible() && !FHint->geometry().contains(event->globalPosition().toPoint())) FHint->hide();
  HoverAt(event->position().toPoint());
}

void TIndexPanel::leaveEvent(QEvent* event) {
  EndHover();
  if (FHint) FHint->hide();
  QListWidget::leaveEvent(event);
}

// Tooltip events are handled here and reported as consumed, so Qt's own tooltip does not appear
// beside the hint.
bool TIndexPanel::viewportEvent(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QListWidget::viewportEvent(event);
  const QListWidgetItem* hovered = itemAt(static_cast<QHelpEvent*>(event)->pos());
  const int32_t row = hovered ? this->row(hovered) : -1;
  // The viewport already stops at the scroll bar.
  const int32_t available = viewport()->width();
  // The placeholder of an empty list is no entry and gets no hint.
  ShowCutOffItemHint(*this, FHint, row >= 0 && row < int32_t(FEntries.size()) ? hovered : nullptr, available);
  return true;
}

void TIndexPanel::HoverAt(QPoint pos) {
  const QListWidgetItem* hovered = itemAt(pos);
  const int32_t row = hovered ? this->row(hovered) : -1;
  const bool previews = OptionsExist() && (Options().View.Flags & HoverPreviewsFlag) != 0;
  const bool active = !FHooks.ApplicationActive || FHooks.ApplicationActive();
  TDocRange range;
  // The order of the tests matters: the row is checked before FEntries is indexed, and
  // GetFieldRange comes last because it also fills the range used below. If one condition fails, a
  // running preview ends.
  if (!FDoc || row < 0 || row >= int32_t(FEntries.size()) || !previews || QWidget::mouseGrabber() || !active ||
      !isEnabled() || FDoc->EditedHeaderFooter() || !FDoc->FieldIndex().GetFieldRange(*FEntries[size_t(row)], range))
    return EndHover();
  // An entry shows no text: the characters beside it show where it stands.
  if (range.Start.Par == range.Finish.Par && range.Start.Offset == range.Finish.Offset) {
    const int32_t length = FDoc->Par(range.Start.Par).Length();
    if (range.Start.Offset > 0) --range.Start.Offset;
    if (range.Finish.Offset < length - 1) ++range.Finish.Offset;
  }
  // The entry the selection already is shows itself, also while a preview stands in for it.
  if (SelectionIsRange(*FDoc, range)) return EndHover();
  BeginBoardPreview(*FDoc, range);
  FHovering = true;
}

// Does nothing unless this page began the highlight, so a preview started elsewhere is left
// running.
void TIndexPanel::EndHover() {
  if (!FHovering) return;
  FHovering = false;
  if (FDoc) FDoc->Highlighting().EndTemporaryHighlight();
}

// The repaint removes the inverted part from the rows; with nothing typed there is nothing to
// repaint.
void TIndexPanel::ClearSearch() {
  if (FSearch.empty()) return;
  FSearch.clear();
  viewport()->update();
}

void TIndexPanel::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Up:
    // Moving by keyboard ends the typed search, and the key then goes on to the list, which does
    // the moving.
    case Qt::Key_Down: ClearSearch(); break;
    case Qt::Key_Delete:
      // Set before the command runs, because the command may refresh the page and Refresh reads
      // the flag when the list has become empty.
      FDeleteKey = true;
      if (FHooks.ExecuteCommand) FHooks.ExecuteCommand(IndexCmd::DeleteEntries);
      return;
    default: {
      const QString text = event->text();
      // Character codes up to 32, which include the space and the control characters, go to the
      // list's own key handling, as do keys that produce no text.
      if (text.size() == 1 && text[0].unicode() > 32 && !FEntries.empty()) {
        const int32_t row = ExtendIndexSearch(FRowTexts, FSearch, text[0].unicode());
        if (row >= 0 && row != currentRow()) {
          const int32_t current = currentRow();
          // The highlighted row stays if it already matches. On "Apricot" in row 4, typing A finds
          // "Apple" in row 0 but does not jump there; going on to "App" does.
          if (current < 0 || !BeginsWith(FRowTexts[size_t(current)], FSearch)) setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
        }
        // The inverted part has changed even when the highlighted row has not.
        viewport()->update();
        return;
      }
    }
  }
  QListWidget::keyPressEvent(event);
}

void TIndexPanel::mousePressEvent(QMouseEvent* event) {
  ClearSearch();
  QListWidget::mousePressEvent(event);
}

void TIndexPanel::focusOutEvent(QFocusEvent* event) {
  ClearSearch();
  QListWidget::focusOutEvent(event);
}

void TIndexPanel::GoToEntry(TDoc& doc) {
  TField* entry = HighlightedEntry();
  if (!entry) return;
  // From here on the temporary highlight is no longer this page's to end. Otherwise the mouse
  // leaving the list would call EndHover and end a highlight after the caret has been placed.
  FHovering = false;
  if (doc.Highlighting().Step() >= 2) doc.Highlighting().AcceptTemporaryHighlight(false);
  if (doc.EditedHeaderFooter() && FHooks.ExecuteCommand) FHooks.ExecuteCommand(HeaderFooterModeCommand);
  TDocRange range;
  if (!doc.FieldIndex().GetFieldRange(*entry, range)) return;
  doc.SetCaretAt(range.Start.Par, range.Start.Offset, CaretFlag::CollapseSelection, -1);
  if (doc.Window()) doc.ScrollToCaret(1);
  // Noted after the caret has moved, so the visited entry stays highlighted although the caret
  // rule could choose another row.
  Remember(doc, entry);
  if (FHooks.FocusDocument) FHooks.FocusDocument();
}

// The dialog works on a copy of the instruction. Any result other than Mark leaves the field
// untouched, and the change itself goes through an operation of the document.
void TIndexPanel::EditEntry(TDoc& doc) {
  TField* entry = HighlightedEntry();
  if (!entry) return;
  std::u16string instruction = entry->Instruction;
  if (ExecuteXEDialog(instruction, 1, BookmarkNamesOf(doc), FHooks.DialogParent) != XEResult::Mark) return;
  doc.PerformOperation(otSetFieldCode, {entry, &instruction});
  Remember(doc, entry);
  if (FHooks.RequestRefresh) FHooks.RequestRefresh();
}

void TIndexPanel::DeleteEntries(TDoc& doc) {
  if (FEntries.empty()) return;
  std::vector<bool> selected(FEntries.size(), false);
  std::vector<TField*> fields;
  for (int32_t i = 0; i < int32_t(FEntries.size()); ++i) {
    if (!item(i)->isSelected()) continue;
    selected[size_t(i)] = true;
    fields.push_back(FEntries[size_t(i)]);
  }
  if (fields.empty()) return;
  const int32_t after = RowAfterDeletion(selected, currentRow());
  TField* next = nullptr;
  // Turns the index among the remaining rows back into an entry. With rows 1 and 2 of four
  // selected and after = 1, entry 0 counts as kept row 0 and entry 3 as kept row 1, so entry 3 is
  // next. An answer of -1 matches nothing and leaves next null.
  for (int32_t i = 0, kept = 0; i < int32_t(FEntries.size()); ++i) {
    if (selected[size_t(i)]) continue;
    if (kept++ == after) next = FEntries[size_t(i)];
  }
  doc.PerformOperation(otRemoveFields, {&fields});
  // The entry was chosen before the removal, while FEntries still matched the selected rows, and
  // is stored after it so that it carries the new serial.
  Remember(doc, next);
  if (FHooks.RequestRefresh) FHooks.RequestRefresh();
}

bool IndexCommandHandles(int32_t command) {
  using namespace IndexCmd;
  return command == NewEntry || command == NewEntryFromPanel || command == EditEntry || command == DeleteEntries ||
         command == SortAlphabetically || command == SortByLocation || command == GoToEntry;
}

void RunIndexCommand(TDoc& doc, int32_t command, const TIndexHooks& hooks) {
  using namespace IndexCmd;
  TIndexPanel* panel = BoardIndexPage();
  switch (command) {
    case NewEntry:
    case NewEntryFromPanel: {
      // The text is escaped before it is put between quotation marks, since it comes from the
      // document and may hold characters with a meaning in field instructions.
      const std::u16string word = EscapeFieldArgument(InitialEntryText(doc));
      std::u16string instruction = u"XE \"" + word + u"\"";
      const int32_t result = ExecuteXEDialog(instruction, 0, BookmarkNamesOf(doc), hooks.DialogParent);
      if (result == XEResult::Mark) {
        doc.PerformOperation(otInsertIndexEntry, {&instruction});
        // The new entry becomes the highlighted one.
        for (TField* field : doc.FieldIndex().RefreshIndexEntryList(false, nullptr))
          if (field->Instruction == instruction) IndexStateOf(doc).Highlighted = field;
      } else if (result == XEResult::MarkAll) {
        // The lists before and after are fetched with the same arguments, so the difference of
        // their sizes is the number of entries added.
        const size_t before = doc.FieldIndex().RefreshIndexEntryList(false, nullptr).size();
        std::vector<std::u16string> instructions{instruction};
        std::vector<std::u16string> words{InitialEntryText(doc)};
        // Without a usable selection or word in the document, the entry text from the dialog
        // serves as the word to look for.
        if (words.front().empty()) words.front() = XEControlsFromInstruction(instruction).Entry;
        doc.PerformOperation(otAddIndexEntriesForWords, {&instructions, &words});
        const size_t after = doc.FieldIndex().RefreshIndexEntryList(false, nullptr).size();
        if (hooks.Inform) hooks.Inform(u"New entries added: " + AnsiToWide(std::to_string(after - before), 1252));
      }
      break;
    }
    case EditEntry:
      if (panel) panel->EditEntry(doc);
      break;
    case DeleteEntries:
      if (panel) panel->DeleteEntries(doc);
      break;
    case GoToEntry:
      if (panel) panel->GoToEntry(doc);
      break;
    case SortAlphabetically:
    case SortByLocation:
      if (!OptionsExist()) return;
      if (command == SortAlphabetically) Options().Internal.Flags |= IndexAlphabeticalFlag;
      else Options().Internal.Flags &= ~IndexAlphabeticalFlag;
      // In the new order each document's top row is found again from its highlighted row.
      for (auto& [serial, state] : IndexStates())
        if (state.TopRow >= 0) state.TopRow = ~state.TopRow;
      break;
    default: break;
  }
}

// Null when there is no board or its Index page is not a TIndexPanel, so callers test the result.
TIndexPanel* BoardIndexPage() {
  TControlBoard* board = ControlBoard();
  return board ? qobject_cast<TIndexPanel*>(board->Page(BoardPage::Index)) : nullptr;
}

TBoardPageClass IndexPageClass(TIndexHooks hooks) {
  TBoardPageClass page;
  // The hooks are captured by value, so a panel created later does not depend on the caller's
  // object still existing.
  page.Create = [hooks](QWidget* panel) -> QWidget* { return new TIndexPanel(panel, hooks); };
  page.Refresh = [](QWidget& widget, TDoc* doc) {
    if (auto* panel = qobject_cast<TIndexPanel*>(&widget)) panel->Refresh(doc);
  };
  return page;
}

}  // namespace tessarin
