/*
 * Offers clips or clip folders in a small window while the user types a name after one to three
 * stars. WatchTypingForClipNames leads through LookAtTyping to LookAtText, which finds the marker
 * before the caret, asks the clip library for matches and hands them to ShowEntries. The keyboard
 * focus stays with the document, so an event filter on the application steers the list. Enter ends
 * in Accept, which swaps the typed text for the clip, and Escape in Cancel, which only deletes it.
 * Both depend on FTypedRange still matching the text, so clicks elsewhere and caret keys close the
 * window.
 */
#include "ui/cliplib/ClipChooser.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolButton>

#include <algorithm>

#include "document/io/IMessageBoxes.h"
#include "document/layout/TextOfRanges.h"
#include "document/model/TDoc.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperation.h"
#include "document/model/TOperationType.h"
#include "document/model/TPar.h"
#include "foundation/GuiMetrics.h"
#include "foundation/TOptions.h"
#include "foundation/Utf8.h"
#include "tools/cliplib/ClipInsertion.h"
#include "tools/cliplib/InlinePreviews.h"
#include "ui/cliplib/ClipLibPanel.h"
#include "ui/docwindow/TDocForm.h"

namespace tessarin {

namespace fs = std::filesystem;

namespace {

// The pointer clears itself when the owner window deletes the chooser, so RequireClipChooser then
// makes a new one instead of using a dead one.
QPointer<TClipChooser> TheChooser;

// Limits how many positions before the caret are read for each look; a star further back is not
// found.
constexpr int32_t LookBack = 260;
// Item data roles. Qt::UserRole + 3 is in use too: it holds the entry's full path, by which
// ShowEntries finds the previous choice again.
constexpr int32_t FolderRole = Qt::UserRole + 1;
constexpr int32_t ImageRole = Qt::UserRole + 2;
constexpr uint32_t SmartCutAndPasteOption = 0x20;
constexpr uint16_t DeleteForward = 0x80;

// The typed marker and name go, and the clip comes in their place, as one undo step of the
// insertion's kind.
class TSmartCutOff {
public:
  // Remembers whether this object cleared the flag, so the destructor does not turn on an option
  // the user had off. As it is done in a destructor, the flag also comes back when the insertion
  // throws.
  TSmartCutOff() : FOn(OptionsExist() && (Options().Edit.Flags & SmartCutAndPasteOption) != 0) {
    if (FOn) Options().Edit.Flags &= ~SmartCutAndPasteOption;
  }
  ~TSmartCutOff() {
    if (FOn && OptionsExist()) Options().Edit.Flags |= SmartCutAndPasteOption;
  }
  TSmartCutOff(const TSmartCutOff&) = delete;
  TSmartCutOff& operator=(const TSmartCutOff&) = delete;

private:
  bool FOn;
};

// The index of the newest undo entry when one was recorded since the serial was taken, else -1.
int32_t NewOperationIndex(TDoc& doc, int32_t serial) {
  // The serial shows whether anything was recorded at all. Without that test the undo index would
  // name an older, unrelated entry, and the callers would regroup that one.
  if (doc.GetLastOperationSerial() == serial || doc.UndoIndex() < 0) return -1;
  return doc.UndoIndex();
}

void DeleteRange(TDoc& doc, const TDocRange& range) {
  TDocPos start = range.Start;
  TDocPos end = range.Finish;
  uint16_t flags = DeleteForward;
  doc.Selection().Clear();
  // The caret is put at the end of the range with nothing selected; for a typed range that is
  // where it stood when LookAtText recorded it.
  doc.Caret() = end;
  doc.PerformOperation(otDeleteFragments, {nullptr, &start, &end, &flags});
}

QString EntryName(const fs::path& path, bool folder) {
  if (folder) {
    // A path with a closing separator has an empty file name, so "Images/" is first cut to
    // "Images". Clips are shown without their extension: "logo.png" as "logo".
    const fs::path trimmed = path.has_filename() ? path : path.parent_path();
    return QString::fromStdString(trimmed.filename().string());
  }
  return QString::fromStdString(path.stem().string());
}

class TChooserDelegate final : public QStyledItemDelegate {
public:
  TChooserDelegate(TClipChooser& chooser) : QStyledItemDelegate(&chooser), FChooser(chooser) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QRect rect = option.rect;
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    const QPalette& palette = FChooser.palette();
    painter->save();
    const QString name = index.data().toString();
    if (FChooser.PreviewMode()) {
      painter->fillRect(rect, palette.color(QPalette::Base));
      const QImage image = index.data(ImageRole).value<QImage>();
      painter->drawImage(rect.left() + 1, rect.top() + 1, image);
      painter->setPen(palette.color(QPalette::Text));
      painter->drawText(QRect(rect.left() + 1 + InlinePreviewSize + 5, rect.top(), rect.width(), rect.height()),
                        Qt::AlignVCenter | Qt::AlignLeft, name);
      // In preview mode the selected row gets a frame instead of a highlight fill, which leaves
      // the row's background and text colour as they are.
      if (selected) {
        painter->setPen(Qt::black);
        painter->drawRect(rect.adjusted(1, 1, -2, -2));
      }
      painter->restore();
      return;
    }
    if (selected) {
      painter->fillRect(rect, palette.color(QPalette::Highlight));
      painter->setPen(palette.color(QPalette::HighlightedText));
    } else {
      painter->setPen(palette.color(QPalette::Text));
    }
    int32_t left = rect.left() + ScaleUI(3);
    if (index.data(FolderRole).toBool()) {
      const int32_t size = ScaleUI(16);
      FChooser.style()->standardIcon(QStyle::SP_DirIcon).paint(painter, QRect(left, rect.center().y() - size / 2 + 1, size, size));
      left += size + ScaleUI(3);
    }
    painter->drawText(QRect(left, rect.top(), rect.right() - left, rect.height()), Qt::AlignVCenter | Qt::AlignLeft, name);
    painter->restore();
  }

private:
  TClipChooser& FChooser;
};

}  // namespace

// Splits the text before the caret at its last star. For "see **logo" with the caret at 10, the
// last star is at 5, the two stars give mode 2, the name is "logo" and the start is 10 - 4 - 2 =
// 4, the first star.
TClipMarker FindClipMarker(std::u16string_view before, int32_t caretOffset) {
  TClipMarker marker;
  const size_t star = before.rfind(u'*');
  if (star == std::u16string_view::npos) return marker;
  int32_t stars = 0;
  // Counts backwards from the last star. The test comes before the decrement takes effect, so the
  // unsigned index ends at the start of the text without being used wrapped.
  for (size_t i = star + 1; i-- > 0 && before[i] == u'*';) ++stars;
  // Four or more stars in a row, such as a typed rule, return the marker unfilled.
  if (stars >= 4) return marker;
  marker.Mode = stars;
  marker.Name = std::u16string(before.substr(star + 1));
  marker.Start = caretOffset - int32_t(marker.Name.size()) - stars;
  return marker;
}

bool MarkerLooksUp(const TClipMarker& marker) {
  // One or two stars need a name of at least three characters: "*lo" does not look up, "*log"
  // does. Three stars look up at once, even without a name.
  return marker.Mode > 0 && (marker.Name.size() > 2 || marker.Mode == 3);
}

// The window flag, the attribute and the NoFocus policies work together to leave the keyboard with
// the document, so typing goes on while the list is shown. Dropping one of them could move the
// focus away from the typed name.
TClipChooser::TClipChooser(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus) {
  setObjectName("ReplaceClipFileNameForm");
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  setAutoFillBackground(true);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, QApplication::palette().color(QPalette::ToolTipBase));
  colours.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::ToolTipText));
  setPalette(colours);
  QFont arial(QStringLiteral("Arial"));
  arial.setPointSize(QApplication::font().pointSize() > 0 ? QApplication::font().pointSize() : 9);
  FLabel = new QLabel(this);
  FLabel->setObjectName("MainLbl");
  FLabel->setFont(arial);
  FList = new QListWidget(this);
  FList->setObjectName("LstBx");
  FList->setFont(arial);
  FList->setFocusPolicy(Qt::NoFocus);
  FList->setUniformItemSizes(true);
  FList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FList->setItemDelegate(new TChooserDelegate(*this));
  FPreviewButton = new QToolButton(this);
  FPreviewButton->setToolTip(QStringLiteral("Preview"));
  FPreviewButton->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
  FPreviewButton->setAutoRaise(true);
  FPreviewButton->setFocusPolicy(Qt::NoFocus);
  connect(FPreviewButton, &QToolButton::clicked, this, [this] { PreviewClick(); });
  connect(FList, &QListWidget::itemDoubleClicked, this, [this] { Accept(); });
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    // A null widget means that the whole application lost the focus, which leaves the chooser
    // open. Focus within the chooser or the document's form does too; any other widget closes it.
    if (!Shown() || FPreviewOpen || !now) return;
    if (now == this || isAncestorOf(now)) return;
    if (FForm && (now == FForm || FForm->isAncestorOf(now))) return;
    HideChooser();
  });
}

TClipChooser::~TClipChooser() {
  if (FFiltering && qApp) qApp->removeEventFilter(this);
}

// The form is asked each time, as it may hold another document by now; FDoc serves only for a text
// that was looked at without its form.
TDoc* TClipChooser::Doc() const { return FForm ? FForm->Doc() : FDoc; }

bool TClipChooser::Shown() const { return isVisible(); }

std::vector<std::string> TClipChooser::Entries() const {
  std::vector<std::string> entries;
  for (const TEntry& entry : FEntries) entries.push_back((entry.IsFolder ? "\\" : "") + entry.Path.string());
  return entries;
}

void TClipChooser::HideChooser() {
  // The preview takes the focus from the form, so hiding is refused until PreviewClick has cleared
  // the flag.
  if (FPreviewOpen) return;
  hide();
  if (FFiltering && qApp) qApp->removeEventFilter(this);
  FFiltering = false;
}

bool TClipChooser::LookAtTyping(TDocForm& form) {
  if (!form.Doc()) {
    HideChooser();
    return false;
  }
  FForm = &form;
  FDoc = nullptr;
  return LookAtText(*form.Doc());
}

bool TClipChooser::LookAtText(TDoc& target) {
  // A document that is not the one in the remembered form drops that form, so Place then shows the
  // window without moving it to a caret.
  if (!FForm || FForm->Doc() != &target) {
    FForm = nullptr;
    FDoc = &target;
  }
  TDoc* doc = &target;
  if (doc->Selection().Count() > 1) {
    HideChooser();
    return false;
  }
  const TDocPos caret = doc->Caret();
  const int32_t from = std::max(0, caret.Offset - LookBack);
  // The caret may lie beyond the paragraph's length, so the reading stops at whichever comes
  // first.
  const int32_t length = std::min(caret.Offset, doc->Par(caret.Par).Length());
  // One character per position, so that the marker's start is an offset of the paragraph.
  std::u16string before;
  for (int32_t i = from; i < length; ++i) before.push_back(GetWideCharAt(*doc, caret.Par, i));
  const TClipMarker marker = FindClipMarker(before, caret.Offset);
  if (!MarkerLooksUp(marker)) {
    HideChooser();
    return false;
  }
  TClipLibrary& library = ClipLibrary();
  // Made on first use, and read again when the options name another folder since.
  if (!library.Root() || !library.IsScannedFrom(OptionsExist() ? Options().ClipLib.ClipLibraryFolder : fs::path()))
    library.Rescan();
  if (TClipLibPanel* panel = ClipLibPanel()) panel->RefreshFromLibrary();
  std::vector<TClipMatch> matches;
  if (TClipLibFolder* root = library.Root()) root->CollectMatches(WideToUtf8(marker.Name), marker.Mode, matches);
  if (matches.empty()) {
    HideChooser();
    return false;
  }
  // Covers the stars and the name up to the caret. Accept and Cancel delete exactly this range
  // later, so it has to be taken anew after each change of the typed text.
  FTypedRange = TDocRange{TDocPos{caret.Par, marker.Start, 0, 0}, caret};
  FHasTypedRange = true;
  std::vector<TEntry> entries;
  // The mode alone decides for the whole list whether the matches are folders, so a typed lookup
  // does not mix folders and clips as ShowFolder can.
  const bool folders = marker.Mode != ClipMatchMode::Clips && marker.Mode != ClipMatchMode::ClipsOfCurrentFolder;
  for (const TClipMatch& match : matches) entries.push_back({match.Path, match.Folder, folders});
  ShowEntries(std::move(entries), true);
  return true;
}

// Lists a folder's subfolders and clips. The typed range is left as it is, so a clip picked after
// going from a typed name through a folder still replaces that name.
void TClipChooser::ShowFolder(TClipLibFolder& folder) {
  std::vector<TEntry> entries;
  for (int32_t i = 0; i < folder.ChildCount(); ++i) entries.push_back({folder.Child(i).Path(), &folder.Child(i), true});
  for (int32_t i = 0; i < int32_t(folder.Files().size()); ++i) entries.push_back({folder.FilePath(i), &folder, false});
  if (entries.empty()) {
    HideChooser();
    if (IMessageBoxes* boxes = MessageBoxes())
      boxes->ShowMessageBox(u"Sorry but this folder is empty.", MessageKind::Information, MessageButtons::Ok);
    return;
  }
  ShowEntries(std::move(entries), false);
}

void TClipChooser::ShowEntries(std::vector<TEntry> entries, bool) {
  // Taken before the list is cleared, so that the highlighted entry stays highlighted while
  // further typing narrows the matches; if it is gone, the first row is chosen.
  const QString previous = FList->currentItem() ? FList->currentItem()->data(Qt::UserRole + 3).toString() : QString();
  std::stable_sort(entries.begin(), entries.end(), [](const TEntry& a, const TEntry& b) {
    if (a.IsFolder != b.IsFolder) return a.IsFolder;
    return EntryName(a.Path, a.IsFolder).compare(EntryName(b.Path, b.IsFolder), Qt::CaseInsensitive) < 0;
  });
  FEntries = std::move(entries);
  // Folders sort first, so the first entry tells whether there are any. front() needs a list that
  // is not empty, which both callers have made sure of.
  const bool folders = FEntries.front().IsFolder;
  FPreviewMode = !folders && std::any_of(FEntries.begin(), FEntries.end(), [](const TEntry& e) {
    return !e.IsFolder && e.Folder && (e.Folder->IsInImagesFolder() || e.Folder->IsInSymbolsFolder());
  });
  FLabel->setText(folders ? QStringLiteral("Press Enter to open highlighted folder:")
                          : QStringLiteral("Press Enter to insert highlighted clip:"));
  FPreviewButton->setVisible(!folders);
  const int32_t itemHeight = ScaleUI(FPreviewMode ? 40 : 16);
  FList->clear();
  int32_t widest = 0;
  const QFontMetrics metrics(FList->font());
  int32_t current = 0;
  for (size_t i = 0; i < FEntries.size(); ++i) {
    const TEntry& entry = FEntries[i];
    const QString name = EntryName(entry.Path, entry.IsFolder);
    auto* item = new QListWidgetItem(name, FList);
    item->setData(FolderRole, entry.IsFolder);
    item->setData(Qt::UserRole + 3, QString::fromStdString(entry.Path.string()));
    item->setSizeHint(QSize(1, itemHeight));
    if (FPreviewMode) {
      TBitmap32 bitmap;
      if (TInlinePreviewCache* cache = InlinePreviewCache()) cache->GetPreview(entry.Path, entry.Folder, bitmap);
      // The QImage only refers to the bitmap's pixels, which are gone at the end of this pass of
      // the loop; copy() gives the item its own.
      if (!bitmap.Empty())
        item->setData(ImageRole, QImage(bitmap.Pixels.data(), bitmap.Width, bitmap.Height, bitmap.Stride,
                                        QImage::Format_RGB32).copy());
    }
    if (!previous.isEmpty() && item->data(Qt::UserRole + 3).toString() == previous) current = int32_t(i);
    widest = std::max(widest, int32_t(metrics.horizontalAdvance(name)));
  }
  FList->setCurrentRow(current);

  // The label with the button behind it; the list as wide as the names need, at least that.
  const int32_t labelWidth = FLabel->sizeHint().width();
  const int32_t buttonSide = ScaleUI(26);
  FLabel->setGeometry(ScaleUI(4), ScaleUI(2), labelWidth, buttonSide);
  FPreviewButton->setGeometry(ScaleUI(10) + labelWidth, ScaleUI(2), buttonSide, buttonSide);
  // On the first showing the window itself is still hidden and isVisible() would be false for the
  // button; isVisibleTo asks whether it will show along with the window.
  int32_t width = FPreviewButton->isVisibleTo(this) ? FPreviewButton->geometry().right() + 5
                                                    : FPreviewButton->geometry().left();
  const int32_t nameRoom = widest + ScaleUI(FPreviewMode ? 50 : 28) + FList->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  width = std::max(width, nameRoom + 8);
  const QScreen* screen = FForm ? FForm->screen() : QGuiApplication::primaryScreen();
  const int32_t screenHeight = screen ? screen->geometry().height() : 768;
  // The list takes at most two fifths of the screen's height and at least one row: 1080 pixels
  // with rows of 16 allow 432 / 16 = 27 rows.
  const int32_t rows = std::max(1, std::min(int32_t(FEntries.size()), screenHeight * 2 / 5 / itemHeight));
  const int32_t listTop = ScaleUI(2) + buttonSide + ScaleUI(2);
  const int32_t listHeight = rows * itemHeight + 4;
  FList->setGeometry(4, listTop, width - 8, listHeight);
  setFixedSize(width, listTop + listHeight + ScaleUI(4));
  Place();
  // The keys go to the document's widgets, so the filter has to sit on the application. FFiltering
  // keeps a refresh of a list already shown from installing it again.
  if (!FFiltering && qApp) {
    qApp->installEventFilter(this);
    FFiltering = true;
  }
}

void TClipChooser::Place() {
  if (!FForm || !Doc()) {
    show();
    return;
  }
  TDoc& doc = *Doc();
  doc.CalcCaretPos();
  const TPoint caret = FForm->CaretPoint();
  const int32_t caretHeight = std::max(1, doc.CaretRecord().Height);
  const QPoint top = FForm->mapToGlobal(QPoint(caret.X, caret.Y));
  const QScreen* screen = FForm->screen() ? FForm->screen() : QGuiApplication::primaryScreen();
  const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  // A window already shown keeps its horizontal place, so it does not wander with each typed
  // letter; only the height follows the caret. On first showing it is pushed left to fit: a work
  // area 1920 wide and a window of 300 give at most 1620.
  int32_t x = isVisible() ? pos().x() : std::min(top.x(), work.right() + 1 - width());
  if (!isVisible()) x = std::max(work.left(), x);
  int32_t y = top.y() + caretHeight;
  // If there is no room below the caret's line, the window goes above it, so that it does not
  // cover the typed name.
  if (y + height() > work.bottom() + 1) y = top.y() - height();
  move(x, y);
  show();
  raise();
}

void TClipChooser::Accept() {
  QListWidgetItem* item = FList->currentItem();
  const int32_t row = FList->currentRow();
  if (!item || row < 0 || row >= int32_t(FEntries.size())) return;
  // A copy, as ShowFolder replaces FEntries while this entry is being used.
  const TEntry entry = FEntries[size_t(row)];
  if (FEntries.front().IsFolder) {
    if (entry.IsFolder && entry.Folder) ShowFolder(*entry.Folder);
    return;
  }
  TDoc* doc = Doc();
  HideChooser();
  if (!doc) return;
  const int32_t before = doc->GetLastOperationSerial();
  if (FHasTypedRange) DeleteRange(*doc, FTypedRange);
  const int32_t deletion = NewOperationIndex(*doc, before);
  // The typed name goes with the typing that wrote it: one undo brings back the text as it was
  // before the star.
  if (deletion >= 0) doc->UndoList().Operation(deletion).GroupedWithPrevious = true;
  const int32_t afterDeletion = doc->GetLastOperationSerial();
  // The clip's path is the current one only during the insertion; the earlier value is put back
  // afterwards.
  const fs::path previous = CurrentClipPath();
  SetCurrentClipPath(entry.Path);
  {
    // The block ends the option change right after the insertion; the deletion above still ran
    // with the user's own setting.
    TSmartCutOff smartCut;
    InsertClip(*doc, entry.Path, false);
  }
  SetCurrentClipPath(previous);
  const int32_t insertion = NewOperationIndex(*doc, afterDeletion);
  // This links the chain: the insertion is undone with the deletion, and the deletion with the
  // typing before it. The deletion also takes the insertion's kind, so that the group has one
  // kind. If either step recorded nothing, there is nothing to join.
  if (deletion >= 0 && insertion >= 0) {
    doc->UndoList().Operation(deletion).Kind = doc->UndoList().Operation(insertion).Kind;
    doc->UndoList().Operation(insertion).GroupedWithPrevious = true;
  }
  FHasTypedRange = false;
  if (FForm) FForm->setFocus();
}

void TClipChooser::Cancel() {
  TDoc* doc = Doc();
  HideChooser();
  // Without a typed range, as when a folder was opened directly, Escape just closes the window and
  // leaves the text alone.
  if (!doc || !FHasTypedRange) return;
  const int32_t before = doc->GetLastOperationSerial();
  DeleteRange(*doc, FTypedRange);
  if (const int32_t deletion = NewOperationIndex(*doc, before); deletion >= 0)
    doc->UndoList().Operation(deletion).GroupedWithPrevious = true;
  FHasTypedRange = false;
}

void TClipChooser::PreviewClick() {
  const int32_t row = FList->currentRow();
  if (row < 0 || row >= int32_t(FEntries.size()) || FEntries[size_t(row)].IsFolder) return;
  // While the flag is set, HideChooser, the focus handler and the event filter all leave the
  // chooser alone, so it is still there with the same row when the call returns.
  FPreviewOpen = true;
  ShowClipPreviewWindow(FEntries[size_t(row)].Path, window());
  FPreviewOpen = false;
  if (FForm) FForm->activateWindow();
}

bool TClipChooser::eventFilter(QObject* watched, QEvent* event) {
  // A click anywhere but on the chooser moves the caret or the focus away from the typed name,
  // which Enter would then delete at the wrong place.
  if (event->type() == QEvent::MouseButtonPress && Shown() && !FPreviewOpen) {
    // The application's filter also sees presses sent to objects that are not widgets, such as
    // windows; those give null here and do not close the chooser.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && widget != this && !isAncestorOf(widget)) HideChooser();
    return QWidget::eventFilter(watched, event);
  }
  const bool shortcut = event->type() == QEvent::ShortcutOverride;
  if ((event->type() != QEvent::KeyPress && !shortcut) || !Shown() || FPreviewOpen)
    return QWidget::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  if (shortcut) {
    // The list's keys are not taken by the shortcuts of the menus meanwhile.
    static constexpr int Keys[] = {Qt::Key_Return,   Qt::Key_Enter, Qt::Key_Escape, Qt::Key_Up, Qt::Key_Down,
                                   Qt::Key_PageUp,   Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End};
    if (!(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && std::find(std::begin(Keys), std::end(Keys), key->key()) != std::end(Keys))
      event->accept();
    // Accepting the override makes Qt send the key as an ordinary KeyPress, which comes through
    // this filter again and is handled below. Acting here as well would handle it twice.
    return false;
  }
  if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
  const int32_t rows = FList->count();
  // A page keeps one entry of the last page in view.
  const int32_t page = std::max(1, FList->viewport()->height() / std::max(1, FList->sizeHintForRow(0)) - 1);
  int32_t row = std::max(0, FList->currentRow());
  switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: Accept(); return true;
    case Qt::Key_Escape: Cancel(); return true;
    // Up and Down wrap round at the ends, while the page keys stop there.
    case Qt::Key_Up: row = row == 0 ? rows - 1 : row - 1; break;
    case Qt::Key_Down: row = row >= rows - 1 ? 0 : row + 1; break;
    case Qt::Key_PageUp: row = std::max(0, row - page); break;
    case Qt::Key_PageDown: row = std::min(rows - 1, row + page); break;
    case Qt::Key_Home: row = 0; break;
    case Qt::Key_End: row = rows - 1; break;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Right:
      // The text before the caret changes in a way the list does not follow.
      HideChooser();
      return false;
    // Other keys, letters above all, go on to the document; the next look at the typing then
    // renews the list.
    default: return false;
  }
  FList->setCurrentRow(row);
  // Returning true keeps the key from the document. Otherwise its caret would move off the typed
  // name while the list moves.
  return true;
}

TClipChooser* ClipChooser() { return TheChooser.data(); }

TClipChooser& RequireClipChooser(QWidget* owner) {
  // The owner counts only when the chooser is made; as long as that one lives, later calls get it
  // whatever owner they pass.
  if (!TheChooser) TheChooser = new TClipChooser(owner);
  return *TheChooser;
}

// Deleting null does nothing, so this may be called without a chooser or twice.
void FreeClipChooser() { delete TheChooser.data(); }

bool WatchTypingForClipNames(TDocForm& form) {
  if (!OptionsExist() || (Options().ClipLib.Flags & ReplaceClipNamesOption) == 0) {
    // With the option off, a chooser still open is closed, but none is made just to be hidden.
    if (TClipChooser* chooser = ClipChooser()) chooser->HideChooser();
    return false;
  }
  TClipChooser& chooser = RequireClipChooser(form.window());
  chooser.LookAtTyping(form);
  return chooser.Shown();
}

}  // namespace tessarin
