/*
 * Shows the lists of a document as rows with drawn previews and runs the commands that select,
 * create, edit, extend and remove them. ShownListUses gathers the lists; Rebuild turns them into
 * rows and keeps a copy of each list, and Refresh compares against these copies to decide between
 * a full rebuild and merely moving the highlighted row. LayOut sizes the rows and has RowPicture
 * draw them, which also fills the preview records that the full preview needs for its hit test.
 * The highlighted list and top row are kept per document and hold until the document changes. List
 * pointers may outlive their lists, so the page goes through ListAt before it acts on a
 * highlighted or hovered row.
 */
#include "ui/controlboard/ListsPage.h"

#include <QComboBox>
#include <QFont>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include "document/editing/ListOperations.h"
#include "document/editing/TableQueries.h"
#include "document/layout/SelectionQueries.h"
#include "document/model/TAutoList.h"
#include "document/model/TCompoundFragment.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "foundation/FormatRecords.h"
#include "foundation/GuiMetrics.h"
#include "foundation/TOptions.h"
#include "foundation/TStyle.h"
#include "foundation/TStyleList.h"
#include "foundation/UndefValue.h"
#include "ui/controlboard/BoardListRows.h"
#include "ui/controlboard/ControlBoardPages.h"
#include "ui/dialogs/lists/ListForm.h"
#include "ui/dialogs/lists/ListGallery.h"
#include "ui/dialogs/lists/ListPreview.h"

namespace tessarin {

namespace {

// The character that closes a table cell when it is the last one of a paragraph;
// CollectListParagraphs decides whether a range may include it.
constexpr int32_t CellEndCode = 4;
// Indexed by list type 0 to 2, in the same order as the first three choices of the kind box.
const char* const TypeNames[] = {"simple bulleted", "simple numbered", "outline"};

// Values 0 to 2 name one list type and 3 stands for lists of all types. Larger stored values are
// cut to 3, and without options everything is shown.
int32_t Filter() { return OptionsExist() ? std::min<int32_t>(Options().View.LstMan_ShowLists, 3) : 3; }

// The caption's font above each row's preview.
QFont RowCaptionFont() {
  QFont bold(QStringLiteral("Arial"));
  bold.setPixelSize(ScaleUI(13));
  bold.setBold(true);
  return bold;
}

}  // namespace

// With scaling 1, a page height of 640 and a box bottom of 30, there is room for (640 - 30 - 10) /
// 150 = 4 rows, each (640 - 30 - 8) / 4 = 150 high. A page too low for one full row still gets
// one, which also keeps the second division from dividing by zero.
TListsPageRows ListsPageRows(int32_t pageHeight, int32_t kindBoxBottom) {
  TListsPageRows rows;
  rows.Rows = std::max(1, (pageHeight - kindBoxBottom - 10) / ScaleUI(150));
  rows.ItemHeight = (pageHeight - kindBoxBottom - 8) / rows.Rows;
  return rows;
}

// Row 0 with type 1 gives "List 1 (simple numbered)" under filter 3 and plain "List 1" under the
// others, where the kind box already tells the type. The clamp keeps an unexpected type within the
// names.
QString ListRowCaption(int32_t row, int32_t listType, int32_t filter) {
  QString caption = QStringLiteral("List %1").arg(row + 1);
  if (filter == 3) caption += QStringLiteral(" (%1)").arg(QLatin1String(TypeNames[std::clamp(listType, 0, 2)]));
  return caption;
}

// Lists used by paragraphs come first, in the order of their first paragraph; lists found only in
// styles follow in style order. A list appears once, recognised by its address.
std::vector<TShownList> ShownListUses(const TDoc& doc, int32_t filter) {
  std::vector<TShownList> shown;
  const auto passes = [filter](const TAutoList& list) { return filter == 3 || list.GetListType() == filter; };
  const auto known = [&shown](const TAutoList* list) {
    return std::any_of(shown.begin(), shown.end(), [list](const TShownList& s) { return s.List == list; });
  };
  const TStyleList& styles = doc.Styles();
  for (int32_t par = 0; par < doc.ParCount(); ++par) {
    TAutoList* list = doc.ListOfPar(doc.Par(par));
    if (!list || known(list) || !passes(*list)) continue;
    const int32_t style = doc.Par(par).Format()[ParValue::Style];
    // The first paragraph that uses the list decides how its use is described; later ones are
    // skipped as known. The style index is range-checked before the style is read.
    const bool styled = style >= 0 && style < styles.Count() && styles.Style(style).HasList();
    shown.push_back({list, styled ? TListUse::ThroughStyle : TListUse::Direct, styled ? style : -1});
  }
  // This second pass adds lists that a style refers to but that no paragraph brought in above.
  for (int32_t style = 0; style < styles.Count(); ++style) {
    if (!styles.Style(style).HasList()) continue;
    TAutoList* list = doc.ListOfRef(styles.Style(style).ParFormat[ParValue::AutoList]);
    if (list && !known(list) && passes(*list)) shown.push_back({list, TListUse::StyleOnly, style});
  }
  return shown;
}

// Same lists and order as ShownListUses, without the information on how they are used.
std::vector<TAutoList*> ShownLists(const TDoc& doc, int32_t filter) {
  std::vector<TAutoList*> lists;
  for (const TShownList& shown : ShownListUses(doc, filter)) lists.push_back(shown.List);
  return lists;
}

// Fills one range per paragraph of the list, overwriting what the fragment held. The answer is
// false when the list has no such paragraphs, and the fragment is then empty.
bool CollectListParagraphs(const TDoc& doc, const TAutoList& list, TCompoundFragment& ranges) {
  const std::vector<int32_t> pars = GetListParagraphs(doc, list, ListSpan::BeforeHeadersFooters);
  ranges.SetCount(int32_t(pars.size()));
  for (size_t i = 0; i < pars.size(); ++i) {
    const int32_t par = pars[i];
    const TPar& paragraph = doc.Par(par);
    int32_t end = paragraph.Length();
    // The cell's end mark belongs to the range only if the whole cell is in the list. In a cell of
    // paragraphs 3 and 4 where only 4 is in the list, a paragraph 4 of length 12 gives 0 to 11.
    // The break matters: a second foreign paragraph must not shorten the range again.
    if (end > 0 && paragraph.Plain().Data()[end - 1] == CellEndCode) {
      TDocRange cell;
      GetCellRange(doc, par, cell);
      for (int32_t other = cell.Start.Par; other <= cell.Finish.Par; ++other) {
        if (doc.ListOfPar(doc.Par(other)) != &list) {
          --end;
          break;
        }
      }
    }
    MakeDocRange(par, 0, par, end, ranges.GetRange(int32_t(i)));
  }
  return !pars.empty();
}

// One shared set of callbacks for the page. A callback may be unset, and calling an empty
// std::function throws, so it is tested before it is called.
TListsPageServices& ListsPageServices() {
  static TListsPageServices services;
  return services;
}

void TListManListBox::mouseMoveEvent(QMouseEvent* event) {
  QListWidget::mouseMoveEvent(event);
  // Where no item lies under the mouse the index is invalid and its row is -1, which Hover takes
  // as the end of a preview.
  if (OnHover) OnHover(indexAt(event->position().toPoint()).row());
}

void TListManListBox::leaveEvent(QEvent* event) {
  QListWidget::leaveEvent(event);
  // Leaving the box counts as hovering over no row, so the document does not stay in its preview
  // state.
  if (OnHover) OnHover(-1);
}

TListManager::TListManager(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ListManager"));
  QFont arial(QStringLiteral("Arial"));
  arial.setPixelSize(ScaleUI(12));
  setFont(arial);
  ShowLbl = new QLabel(QStringLiteral("Show"), this);
  KindCmbBx = new QComboBox(this);
  KindCmbBx->addItems({QStringLiteral("simple bulleted lists"), QStringLiteral("simple numbered lists"),
                       QStringLiteral("outline lists"), QStringLiteral("lists of all types")});
  // The start value is set before the signal is connected, so building the page does not run
  // KindChange and write the option back.
  KindCmbBx->setCurrentIndex(Filter());
  FKindReady = true;
  connect(KindCmbBx, &QComboBox::currentIndexChanged, this, [this] { KindChange(); });
  LstBx = new TListManListBox(this);
  LstBx->setProperty("tag", ListsPageCommand::Select);
  LstBx->setMouseTracking(true);
  LstBx->setUniformItemSizes(true);
  LstBx->setIconSize(QSize(1, 1));
  LstBx->OnHover = [this](int32_t row) { Hover(row); };
  connect(LstBx, &QListWidget::itemDoubleClicked, this, [this] { Execute(ListsPageCommand::Select); });
  // Rebuild and FollowDoc block the box's signals, so their row changes do not arrive here and are
  // not taken for the user's choice. The serial and undo index are stored with the list so that
  // DocRow can tell whether the document has changed since.
  connect(LstBx, &QListWidget::currentRowChanged, this, [this] {
    if (FDoc) {
      TListRows& rows = ListRowsOf(*FDoc);
      rows.Highlighted = HighlightedList();
      rows.KnownSerial = FDoc->GetLastOperationSerial();
      rows.KnownUndoIndex = FDoc->UndoIndex();
    }
    if (ListsPageServices().RequestRefresh) ListsPageServices().RequestRefresh();
  });
  connect(LstBx->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int) {
    // Blocking the box's signals does not block those of its scroll bar, which is a separate
    // object. The test for blocked signals therefore keeps the scrolling done during a rebuild
    // from replacing the remembered top row.
    if (FDoc && !FLists.empty() && !LstBx->signalsBlocked()) ListRowsOf(*FDoc).TopRow = ListTopRow(*LstBx);
  });
  auto* top = new QHBoxLayout;
  top->setContentsMargins(ScaleUI(2), ScaleUI(3), ScaleUI(2), 0);
  top->addWidget(ShowLbl);
  top->addWidget(KindCmbBx, 1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  layout->addLayout(top);
  layout->addWidget(LstBx, 1);
  TFullPreviewSource source;
  source.List = LstBx;
  source.ItemTest = [this](QPoint mouse, QPoint& button, QPoint& start, TFullPreviewItem& item) {
    return FullPreviewHit(mouse, button, start, item);
  };
  // Element 6 of the preview item is used as the row number, which DrawFullPreview turns back into
  // a list.
  source.Paint = [this](QWidget& view, const TFullPreviewItem& item) { DrawFullPreview(view, item[6]); };
  FullPreviewSources().Register(source);
}

// Translates the mouse position into a row and passes that row's preview record on for the actual
// test. The placeholder row and rows without a record are refused.
bool TListManager::FullPreviewHit(QPoint mouse, QPoint& button, QPoint& start, TFullPreviewItem& item) const {
  const QListWidgetItem* under = LstBx->itemAt(LstBx->viewport()->mapFromGlobal(mouse));
  const int32_t row = under ? LstBx->row(under) : -1;
  if (FLists.empty() || row < 0 || row >= int32_t(FInfos.size())) return false;
  const QRect rect = LstBx->visualItemRect(under);
  const int32_t inset = ScaleUI(34);
  // QRect's bottomRight is the last pixel inside the rectangle, so (1, 1) is added to reach the
  // outer corner before the scaled inset of 34 is taken off.
  const QPoint corner = LstBx->viewport()->mapToGlobal(rect.bottomRight() + QPoint(1, 1)) - QPoint(inset, inset);
  // Has to agree with where RowPicture puts its preview: 4 pixels from the left, and the caption's
  // height plus 4 from the top. If one is changed alone, the hit test no longer matches the
  // picture.
  const QPoint origin =
      LstBx->viewport()->mapToGlobal(rect.topLeft() + QPoint(4, 4 + QFontMetrics(RowCaptionFont()).height()));
  return ListFullPreviewHit(FInfos[size_t(row)], corner, origin, button, start, item);
}

void TListManager::DrawFullPreview(QWidget& view, int32_t row) const {
  TAutoList* list = ListAt(row);
  // The image is two pixels smaller than the view in both directions, so a view of 2 or less would
  // leave nothing to draw on. ListAt also gives null if the list has left the document.
  if (!list || !FDoc || view.width() <= 2 || view.height() <= 2) return;
  QImage image(view.size() - QSize(2, 2), QImage::Format_RGB32);
  TGenerateListPreviewOptions options;
  options.SourceList = list;
  options.LevelLabels = DocumentListLabels(*FDoc, *list);
  // Passes no record to fill, so the row's own entry in FInfos keeps describing the small preview.
  DrawListPreview(list, FitPreviewLines, FDoc, image, image.rect(), FitPreviewLines, 0, options, nullptr,
                  PreviewBackgroundColor());
  QPainter painter(&view);
  painter.drawImage(1, 1, image);
}

// States are kept by document serial number and created with default values on first use. They are
// shared by the page's instances, so a newly created page finds the earlier highlight and top row.
TListManager::TListRows& TListManager::ListRowsOf(const TDoc& doc) {
  static std::map<int32_t, TListRows> rows;
  return rows[doc.SerialNumber()];
}

TListManager::~TListManager() {
  // The registered callbacks hold a pointer to this object and must not be called once it is gone.
  FullPreviewSources().Unregister(LstBx);
  if (FHighlighting && FDoc) FDoc->Highlighting().EndTemporaryHighlight();
}

void TListManager::SetDoc(TDoc* doc) {
  // A running preview has to end on the old document, before FDoc is replaced; afterwards the page
  // could no longer reach it.
  if (FHighlighting && FDoc) FDoc->Highlighting().EndTemporaryHighlight();
  FHighlighting = false;
  FDoc = doc;
  Rebuild();
}

void TListManager::Refresh() {
  if (!FDoc) {
    if (!FLists.empty()) Rebuild();
    return;
  }
  if (FDoc->Highlighting().Step() >= 2) return;  // a hover preview shows: the rows stay as they are
  const std::vector<TShownList> uses = ShownListUses(*FDoc, Filter());
  // Equal uses mean the same list objects in the same order, but a list can be changed in place.
  // Comparing each with its copy finds such changes, so the pictures are redrawn only when
  // something they depend on here differs.
  bool same = uses == FUses && FSnapshots.size() == uses.size();
  for (size_t i = 0; same && i < uses.size(); ++i) same = SameAutoList(*uses[i].List, *FSnapshots[i], 0);
  if (!same) Rebuild();
  else FollowDoc();
}

// Finds the row to highlight: the list the user picked, as long as the document has not changed
// since, otherwise the list of the current paragraph formatting. The answer is -1 if neither is
// among the rows, for instance because the filter hides it.
int32_t TListManager::DocRow() {
  if (!FDoc || FLists.empty()) return -1;
  TListRows& rows = ListRowsOf(*FDoc);
  // A change of the document (done, undone or redone) forgets the list the user highlighted.
  if (rows.KnownSerial != FDoc->GetLastOperationSerial() || rows.KnownUndoIndex != FDoc->UndoIndex()) {
    rows.Highlighted = nullptr;
    rows.KnownSerial = FDoc->GetLastOperationSerial();
    rows.KnownUndoIndex = FDoc->UndoIndex();
  }
  TAutoList* wanted = rows.Highlighted;
  // The remembered pointer is compared with the addresses of the present rows and not
  // dereferenced, so a list that has gone is simply not found.
  if (!wanted || std::find(FLists.begin(), FLists.end(), wanted) == FLists.end()) {
    const int32_t ref = FDoc->CurParFormat()[ParValue::AutoList];
    // An undefined value means that there is no single list to follow, so no row is derived from
    // it.
    wanted = ref == UndefValue ? nullptr : FDoc->ListOfRef(ref);
  }
  const auto found = std::find(FLists.begin(), FLists.end(), wanted);
  return wanted && found != FLists.end() ? int32_t(found - FLists.begin()) : -1;
}

void TListManager::FollowDoc() {
  const int32_t row = DocRow();
  // When the caret is in no shown list the highlight stays where it is.
  if (row < 0 || row == LstBx->currentRow()) return;
  // With its signals live, the box would report this move as a choice by the user, and the
  // highlight would stop following the caret until the next change of the document.
  LstBx->blockSignals(true);
  LstBx->setCurrentRow(row);
  LstBx->blockSignals(false);
  LayOut();  // the highlighted row's frame moves
  RestoreListTopRow(*LstBx, ListRowsOf(*FDoc).TopRow, row);
}

// Builds the page's parallel data anew: uses, lists, copies and rows share one numbering, so they
// have to be replaced together.
void TListManager::Rebuild() {
  FUses = FDoc ? ShownListUses(*FDoc, Filter()) : std::vector<TShownList>();
  FLists.clear();
  for (const TShownList& use : FUses) FLists.push_back(use.List);
  FSnapshots.clear();
  for (TAutoList* list : FLists) {
    // A deep-enough comparison later needs a separate object: keeping just the pointer would
    // compare the list with itself and miss changes made in place.
    FSnapshots.push_back(std::make_unique<TAutoList>());
    FSnapshots.back()->Assign(*list);
  }
  LstBx->blockSignals(true);
  LstBx->clear();
  FInfos.clear();
  if (FLists.empty()) {
    auto* item = new QListWidgetItem(FDoc ? QStringLiteral("<No list in document>") : QString());
    // Without flags the placeholder can be neither selected nor enabled. FLists is empty at the
    // same time, so ListAt answers null for its row.
    item->setFlags(::Qt::NoItemFlags);
    LstBx->addItem(item);
  } else {
    for (size_t i = 0; i < FLists.size(); ++i) LstBx->addItem(new QListWidgetItem);
    // Comes before LayOut, because RowPicture draws the blue frame around whichever row is current
    // at that moment.
    LstBx->setCurrentRow(DocRow());
  }
  LayOut();
  // The top row is restored after LayOut has given the rows their heights, and while signals are
  // still blocked so that this scrolling is not recorded.
  if (FDoc && !FLists.empty()) RestoreListTopRow(*LstBx, ListRowsOf(*FDoc).TopRow, LstBx->currentRow());
  LstBx->blockSignals(false);
}

void TListManager::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Row count and row height follow from the page height, so a new size means new pictures as
  // well.
  LayOut();
}

void TListManager::LayOut() {
  const int32_t kindBottom = KindCmbBx->geometry().bottom() + 1;
  // The kind box may not have been placed yet, so its size hint sets a lower limit for the space
  // kept free above the rows.
  const TListsPageRows rows = ListsPageRows(height(), std::max(kindBottom, KindCmbBx->sizeHint().height() + ScaleUI(3)));
  const int32_t width = std::max(1, LstBx->viewport()->width() - 2);
  // The minimum sizes keep a very small page from asking for a picture of zero or negative size.
  const QSize size(width, std::max(20, rows.ItemHeight));
  LstBx->setIconSize(size);
  for (int32_t row = 0; row < LstBx->count(); ++row) {
    QListWidgetItem* item = LstBx->item(row);
    item->setSizeHint(FLists.empty() ? QSize(width, QFontMetrics(font()).height() + 4) : size);
    // The pictures are drawn anew on each call, since the current row's frame is part of the
    // picture.
    if (!FLists.empty()) item->setIcon(QIcon(RowPicture(row, size)));
  }
}

// Draws the caption, the preview below it and the frames, and stores the preview's record for the
// hit test. If the list is no longer available, or no room is left under the caption, the picture
// is returned without a preview.
QPixmap TListManager::RowPicture(int32_t row, QSize size) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(palette().color(QPalette::Window));
  TAutoList* shownList = ListAt(row);
  if (!shownList) return QPixmap::fromImage(image);
  TAutoList& list = *shownList;
  QPainter painter(&image);
  const QFont bold = RowCaptionFont();
  painter.setFont(bold);
  painter.setPen(palette().color(QPalette::WindowText));
  const QString caption = QStringLiteral("List %1").arg(row + 1);
  const QFontMetrics metrics(bold);
  painter.drawText(4, 2 + metrics.ascent(), caption);
  const int32_t filter = Filter();
  if (filter == 3) {
    QFont regular = bold;
    regular.setBold(false);
    painter.setFont(regular);
    painter.drawText(4 + metrics.horizontalAdvance(caption), 2 + metrics.ascent(),
                     ListRowCaption(row, list.GetListType(), filter).mid(caption.size()));
  }
  // Only one painter may be active on an image at a time, and DrawListPreview is given the same
  // image below.
  painter.end();
  // With a row of 200 by 150 and a caption height of 16, the preview starts at (4, 20) and
  // measures 192 by 126, which leaves 4 pixels free at the sides and the bottom.
  const QRect preview(4, metrics.height() + 4, size.width() - 8, size.height() - metrics.height() - 8);
  if (preview.width() <= 0 || preview.height() <= 0) return QPixmap::fromImage(image);
  TGenerateListPreviewOptions options;
  options.SourceList = &list;
  options.LevelLabels = DocumentListLabels(*FDoc, list);
  // The preview shows the indents the paragraphs really have where a level's paragraphs agree.
  TAutoList shown;
  // The indents are replaced in a copy, so drawing a preview does not alter the document's list.
  shown.Assign(list);
  std::array<TParFormat, ListLevelCount> parFormats;
  std::array<TCharFormat, ListLevelCount> charFormats;
  GetListLevelFormats(*FDoc, list, parFormats, charFormats);
  for (int32_t level = 0; level < list.LevelsInUse(); ++level) {
    const TParFormat& format = parFormats[size_t(level)];
    // An undefined indent means the level has no common value; the level then keeps the indents of
    // the list itself. Both must be defined, so that the first-line and left indent are replaced
    // as a pair.
    if (format[ParValue::FirstIndent] == UndefValue || format[ParValue::LeftIndent] == UndefValue) continue;
    shown.Level(level).ParFormat[ParValue::FirstIndent] = format[ParValue::FirstIndent];
    shown.Level(level).ParFormat[ParValue::LeftIndent] = format[ParValue::LeftIndent];
  }
  // Rebuild empties the records, and they grow again as the rows are drawn. FullPreviewHit checks
  // a row against this size. The growth comes before the reference is taken, since resizing can
  // move the elements.
  if (FInfos.size() <= size_t(row)) FInfos.resize(size_t(row) + 1);
  TListPreviewInfo& info = FInfos[size_t(row)];
  DrawListPreview(&shown, FitPreviewLines, FDoc, image, preview, FitPreviewLines, 0, options, &info,
                  PreviewBackgroundColor());
  info.ItemIndex = row;
  QPainter frame(&image);
  frame.setPen(palette().color(QPalette::Button));
  // A rectangle drawn with a one-pixel pen covers one pixel more than its width and height, so
  // this line runs just outside the preview on its four sides.
  frame.drawRect(preview.adjusted(-1, -1, 0, 0));
  if (LstBx->currentRow() == row) {
    frame.setPen(QColor(0, 0, 255));
    frame.drawRect(QRect(QPoint(1, 1), size - QSize(3, 3)));
  }
  return QPixmap::fromImage(image);
}

// Stores the choice as the filter for later gatherings and rebuilds at once. The index is kept
// from going below 0 because a combo box reports -1 when nothing is chosen. With no rows left to
// work on, the focus goes to the document.
void TListManager::KindChange() {
  if (!FKindReady) return;
  if (OptionsExist()) Options().View.LstMan_ShowLists = uint8_t(std::max(0, KindCmbBx->currentIndex()));
  Rebuild();
  if (!FLists.empty()) LstBx->setFocus();
  else if (FDoc && ListsPageServices().FocusDocument) ListsPageServices().FocusDocument(*FDoc);
}

// Goes through ListAt, so it is null for the placeholder and for a list that has left the
// document, not just when no row is current.
TAutoList* TListManager::HighlightedList() const { return ListAt(LstBx->currentRow()); }

TAutoList* TListManager::ListAt(int32_t row) const {
  if (!FDoc || row < 0 || row >= int32_t(FLists.size())) return nullptr;
  // An undo may have taken the list out of the document before the page was refreshed.
  for (int32_t i = 0; i < FDoc->ListCount(); ++i)
    if (&FDoc->List(i) == FLists[size_t(row)]) return FLists[size_t(row)];
  return nullptr;
}

void TListManager::Hover(int32_t row) {
  const TListsPageServices& services = ListsPageServices();
  TAutoList* list = ListAt(row);
  // No preview while a header or footer is edited, another control holds the mouse, or the
  // user works in another program.
  const bool allowed = list && services.HoverPreviews && services.HoverPreviews() && LstBx->isEnabled() &&
                       !FDoc->EditedHeaderFooter() && !QWidget::mouseGrabber() &&
                       (!services.ApplicationActive || services.ApplicationActive());
  if (allowed) {
    TFragmentPtr ranges = NewCompoundFragment();
    const bool found = CollectListParagraphs(*FDoc, *list, *ranges);
    // Puts the ranges into normalized form before they are compared with the selection and handed
    // over for highlighting.
    NormalizeFragment(*FDoc, *ranges);
    bool selected = ranges->Count() == FDoc->Selection().Count();
    for (int32_t i = 0; selected && i < ranges->Count(); ++i)
      selected = std::memcmp(&ranges->GetRange(i), &FDoc->Selection().GetRange(i), sizeof(TDocRange)) == 0;
    // If the selection already is these ranges, a preview would show nothing new. While a preview
    // of this page is running, the comparison is not decisive, because the selection may then be
    // the previewed one.
    if (found && !(selected && !FHighlighting)) {
      FDoc->Highlighting().BeginTemporaryHighlight(ranges.get(), NullRange, false);
      FHighlighting = true;
      return;
    }
  }
  // Reached when a preview is not allowed, or would have nothing to show or nothing new; one left
  // from another row must then end.
  if (FHighlighting && FDoc) FDoc->Highlighting().EndTemporaryHighlight();
  FHighlighting = false;
}

// The page's own preview is ended first, so that the new selection is made on the document's real
// state and a later Hover does not end a highlight that is no longer there. A list without
// paragraphs leaves the selection alone and brings a message.
void TListManager::SelectListParagraphs() {
  TAutoList* list = HighlightedList();
  if (!FDoc || !list) return;
  if (FHighlighting) {
    FDoc->Highlighting().EndTemporaryHighlight();
    FHighlighting = false;
  }
  TFragmentPtr ranges = NewCompoundFragment();
  if (!CollectListParagraphs(*FDoc, *list, *ranges)) {
    if (ListsPageServices().Inform)
      ListsPageServices().Inform(u"Sorry but this list actually includes no paragraphs, or such paragraphs are part of "
                                 u"currently unavailable portions of this document.");
    return;
  }
  NormalizeFragment(*FDoc, *ranges);
  SelectAndShowRanges(*FDoc, *ranges);
  if (ListsPageServices().FocusDocument) ListsPageServices().FocusDocument(*FDoc);
}

bool TListManager::CanRun(int32_t command) const {
  if (!FDoc) return false;
  TAutoList* list = HighlightedList();
  switch (command) {
    // Creating a list needs no highlighted one, but it does need the dialog. Editing needs both;
    // the remaining commands work on the highlighted list alone.
    case ListsPageCommand::New: return static_cast<bool>(ListsPageServices().ListDialog);
    case ListsPageCommand::Edit: return list && ListsPageServices().ListDialog;
    case ListsPageCommand::Select:
    case ListsPageCommand::Include:
    case ListsPageCommand::UseTemplate:
    case ListsPageCommand::Remove: return list != nullptr;
    default: return false;
  }
}

void TListManager::Execute(int32_t command) {
  // Guarantees a document for everything below, and a highlighted list for the commands other than
  // New, which has to cope with a null one.
  if (!CanRun(command)) return;
  TDoc& doc = *FDoc;
  TAutoList* list = HighlightedList();
  const TListsPageServices& services = ListsPageServices();
  // With no callback set, direct list formatting counts as permitted.
  const auto allowed = [&] { return !services.CanFormatListDirectly || services.CanFormatListDirectly(doc); };
  const auto focus = [&] {
    if (services.FocusDocument) services.FocusDocument(doc);
  };
  const int32_t filter = Filter();
  const uint8_t dialogFlags = filter == 3 ? ListDialogFlag::ShowGallery
                                          : ListDialogFlag::ShowGallery | ListDialogFlag::FixedType;
  switch (command) {
    case ListsPageCommand::Select: SelectListParagraphs(); break;
    case ListsPageCommand::Include:
      if (!allowed()) return;
      // A style-controlled list is refused with a message. The document gets the focus either way.
      if (IsStyleList(doc, *list)) {
        if (services.Inform) services.Inform(u"Sorry but you cannot include the document selection in a style-controlled list.");
      } else {
        doc.PerformOperation(otApplyListFormat, {list});
      }
      focus();
      break;
    case ListsPageCommand::New: {
      if (!allowed()) return;
      LoadListGallery(false);
      // Under the filter for all types, the new list takes the type of the highlighted one, or 0
      // if there is none; otherwise it takes the type the filter shows.
      const int32_t type = filter == 3 ? (list ? std::clamp(list->GetListType(), 0, 2) : 0) : filter;
      TAutoList* model = ListGallery().DefaultEntry(type);
      if (!model) return;
      // The page owns the new list until the dialog is accepted. Cancelling destroys it here and
      // the document has not been given anything.
      auto made = std::make_unique<TAutoList>();
      made->AssignToDoc(*model, doc);
      if (!services.ListDialog(doc, *made, nullptr, u"New List Format", dialogFlags)) return;
      // Ownership passes to the document, and made is empty afterwards, so the operation has to
      // use the returned reference.
      TAutoList& added = doc.AddList(std::move(made));
      doc.PerformOperation(otApplyListFormat, {&added});
      focus();
      break;
    }
    case ListsPageCommand::UseTemplate:
      if (!allowed()) return;
      doc.PerformOperation(otApplyNewList, {list});
      // Signals are not blocked here on purpose of the handler: it records that no list is picked,
      // with the serial after the operation, so the Refresh below highlights the list at the caret
      // instead of the template.
      LstBx->setCurrentRow(-1);
      focus();
      break;
    case ListsPageCommand::Edit: {
      TAutoList edited;
      edited.Assign(*list);
      std::array<TParFormat, ListLevelCount> parFormats;
      std::array<TCharFormat, ListLevelCount> charFormats;
      GetListLevelFormats(doc, *list, parFormats, charFormats);
      // Uses the same rule as RowPicture, so the dialog opens with the indents the row's preview
      // shows. They go into the copy, and the document's list changes only through the operation
      // after the dialog has been accepted.
      for (int32_t level = list->LevelsInUse() - 1; level >= 0; --level) {
        const TParFormat& format = parFormats[size_t(level)];
        if (format[ParValue::FirstIndent] == UndefValue || format[ParValue::LeftIndent] == UndefValue) continue;
        edited.Level(level).ParFormat[ParValue::FirstIndent] = format[ParValue::FirstIndent];
        edited.Level(level).ParFormat[ParValue::LeftIndent] = format[ParValue::LeftIndent];
      }
      if (!services.ListDialog(doc, edited, list, u"Edit List Format", dialogFlags)) return;
      doc.PerformOperation(otFormatAutoList, {list, &edited});
      break;
    }
    case ListsPageCommand::Remove:
      doc.PerformOperation(otRemoveWholeList, {list});
      focus();
      break;
    default: break;
  }
  // Brings the rows up to date with what the command did. Refused or cancelled commands return
  // before this point or find nothing to rebuild.
  Refresh();
}

TListManager* BoardListsPage() {
  TControlBoard* board = ControlBoard();
  return board ? qobject_cast<TListManager*>(board->Page(BoardPage::Lists)) : nullptr;
}

TBoardPageClass ListsPageClass() {
  TBoardPageClass page;
  page.Create = [](QWidget* panel) -> QWidget* { return new TListManager(panel); };
  page.Refresh = [](QWidget& widget, TDoc* doc) {
    auto* manager = qobject_cast<TListManager*>(&widget);
    if (!manager) return;
    // A different document needs SetDoc, which ends a preview on the old one and rebuilds; for the
    // same document the cheaper comparison in Refresh is enough.
    if (manager->Doc() != doc) manager->SetDoc(doc);
    else manager->Refresh();
  };
  page.WheelTarget = [](QWidget& widget) -> QWidget* {
    auto* manager = qobject_cast<TListManager*>(&widget);
    // Wheel movement meant for the page is directed to the list box, the part of it that scrolls.
    return manager ? static_cast<QWidget*>(manager->LstBx) : nullptr;
  };
  return page;
}

bool ListsPageCanRun(int32_t command) {
  TListManager* page = BoardListsPage();
  // Commands are offered only while the page is visible, because they refer to the row highlighted
  // there.
  return page && page->isVisible() && page->CanRun(command);
}

void ListsPageRun(int32_t command) {
  // Execute checks CanRun itself, so a command that does not fit the present state has no effect.
  if (TListManager* page = BoardListsPage()) page->Execute(command);
}

}  // namespace tessarin
