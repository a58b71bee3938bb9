// The Frequencies page of the writing-analysis window: the words and phrases of the active
// document with how often each occurs, their occurrences and the unwanted-words list.
#include <QApplication>
#include <QClipboard>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QHelpEvent>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

#include "document/layout/SelectionQueries.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "foundation/CodePages.h"
#include "foundation/OverusedWords.h"
#include "foundation/TOptions.h"
#include "foundation/TOptionsHolder.h"
#include "foundation/Utf8.h"
#include "language/analysis/Repetitions.h"
#include "platform/IClipboard.h"
#include "tools/clipboard/ClipboardManager.h"
#include "ui/dialogs/language/OverusedWordsForm.h"
#include "ui/dialogs/language/StrListEdit.h"

namespace tessarin {

namespace {

constexpr int ItemMargin = 4;
// Shared by the painting and by FrequencyEntryHint, so the hint's test for a cut entry uses the
// same gap as the list.
constexpr int CountGap = 15;
// Each item stores the index of its line in FLines here. The index holds only until FLines is
// sorted or rebuilt, after which the list must be filled again.
constexpr int LineRole = Qt::UserRole + 1;

QString Q(const char16_t* text) { return QString::fromUtf16(text); }

QString LineText(const TFrequencyLine& line, int32_t language) {
  return QString::fromStdU16String(AnsiToWide(line.Text, GetLocaleCodePage(language)));
}

// Unwanted entries in red; the count bold at the right, the text cut with "..." before it.
class TFrequencyDelegate final : public QStyledItemDelegate {
public:
  // Keeps a reference to the form's vector, not a copy, so new lines and changed Unwanted marks
  // show at the next repaint. The vector must outlive the delegate.
  TFrequencyDelegate(const std::vector<TFrequencyLine>& lines, QObject* parent) : QStyledItemDelegate(parent), FLines(lines) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const int row = index.data(LineRole).toInt();
    // FLines can shrink before the items are rebuilt, so an index past its end draws nothing.
    if (row < 0 || size_t(row) >= FLines.size()) return;
    const TFrequencyLine& line = FLines[size_t(row)];
    const bool selected = option.state & QStyle::State_Selected;
    painter->save();
    painter->fillRect(option.rect, option.palette.brush(selected ? QPalette::Highlight : QPalette::Base));
    QColor color = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    if (line.Unwanted) color = selected ? QColor(255, 160, 160) : QColor(Qt::red);
    painter->setPen(color);
    QFont bold = option.font;
    bold.setBold(true);
    const QString count = QString::fromStdString(GroupedNumber(line.Count()));
    // The count is measured in the bold font it is drawn with; the normal font would give a wrong
    // width and a wrong cut for the text.
    const int countWidth = QFontMetrics(bold).horizontalAdvance(count);
    const QRect area = option.rect.adjusted(ItemMargin, 0, -ItemMargin, 0);
    painter->setFont(bold);
    painter->drawText(area, Qt::AlignRight | Qt::AlignVCenter, count);
    painter->setFont(option.font);
    const QString text = index.data(Qt::DisplayRole).toString();
    // A list narrower than the count gives a room of 0 instead of a negative width.
    const int room = std::max(0, option.rect.width() - countWidth - CountGap - ItemMargin);
    painter->drawText(area.adjusted(0, 0, -(countWidth + CountGap), 0), Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(option.font).elidedText(text, Qt::ElideRight, room));
    painter->restore();
  }

  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override {
    if (event->type() != QEvent::ToolTip) return QStyledItemDelegate::helpEvent(event, view, option, index);
    const int row = index.data(LineRole).toInt();
    QString hint;
    if (row >= 0 && size_t(row) < FLines.size())
      hint = FrequencyEntryHint(FLines[size_t(row)], index.data(Qt::DisplayRole).toString(), option.font,
                                view->viewport()->width());
    // An entry that fits has no hint; hiding the tip removes one still showing from a neighbouring
    // entry.
    if (hint.isEmpty()) {
      QToolTip::hideText();
    } else {
      // Over the entry itself, so the hidden part reads on from where the list cuts it.
      QToolTip::showText(view->viewport()->mapToGlobal(option.rect.topLeft()), hint, view, option.rect);
    }
    return true;
  }

private:
  const std::vector<TFrequencyLine>& FLines;
};

}  // namespace

QString FrequencyEntryHint(const TFrequencyLine& line, const QString& text, const QFont& font, int clientWidth) {
  QFont bold = font;
  bold.setBold(true);
  const QString count = QString::fromStdString(GroupedNumber(line.Count()));
  const int countWidth = QFontMetrics(bold).horizontalAdvance(count);
  // Empty means the entry fits and needs no hint. A text of 120 pixels and a count of 30 need 165
  // with the gap, so the hint appears from a client width of 164 downward.
  if (QFontMetrics(font).horizontalAdvance(text) + countWidth + CountGap <= clientWidth) return {};
  // The hint is rich text, so characters such as & and < in an entry must be escaped or they would
  // be read as markup.
  const QString entry = text.toHtmlEscaped();
  // Both values go into one arg() call, which substitutes them in a single pass; a "%2" inside the
  // entry is therefore not replaced by the count.
  return QStringLiteral("<nobr>%1&nbsp;&nbsp;&nbsp;<b>%2</b></nobr>")
      .arg(line.Unwanted ? QStringLiteral("<span style=\"color:red\">%1</span>").arg(entry) : entry, count);
}

namespace {

QToolButton* FrequencyToolButton(QWidget* parent, const char* icon, const char16_t* fallback, const char16_t* hint) {
  auto* button = new QToolButton(parent);
  button->setCheckable(true);
  button->setAutoRaise(true);
  button->setIcon(QIcon::fromTheme(QString::fromLatin1(icon)));
  // The theme may lack the icon; the button then shows the short text, and its width below is
  // measured from that text.
  if (button->icon().isNull()) button->setText(Q(fallback));
  button->setToolTip(Q(hint));
  // Square for an icon; a text stand-in (no icon theme) gets the width it needs.
  const QFontMetrics metrics(button->font());
  const int side = metrics.height() + 8;
  const int width = button->icon().isNull() ? std::max(side, metrics.horizontalAdvance(Q(fallback)) + 10) : side;
  button->setFixedSize(width, side);
  button->setIconSize(QSize(16, 16));
  return button;
}

}  // namespace

// Creates the widgets of the page, lays them out and connects them. It has to run before the other
// methods here, which use WordLstBx without checking it.
void TOverusedWordsForm::BuildFrequencyPage() {
  auto* label = new QLabel(Q(u"&Words && phrases:"), StatsTabSheet);
  WordLstBx = new QListWidget(StatsTabSheet);
  WordLstBx->setObjectName("WordLstBx");
  WordLstBx->setItemDelegate(new TFrequencyDelegate(FLines, WordLstBx));
  WordLstBx->setContextMenuPolicy(Qt::CustomContextMenu);
  // FillWordList takes the height of row 0 for all rows when it restores the scroll position,
  // which relies on equal heights.
  WordLstBx->setUniformItemSizes(true);
  WordLstBx->setMouseTracking(true);
  // Room for about eight entries: the window floats over the document and should stay small.
  WordLstBx->setMinimumHeight(QFontMetrics(WordLstBx->font()).height() * 8);
  // Ignored drops the list's own preferred height, so the minimum set above and the layout's
  // stretch decide.
  WordLstBx->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
  label->setBuddy(WordLstBx);
  AbortedPanel = new QWidget(StatsTabSheet);
  auto* abortedText = new QLabel(Q(u"Operation aborted by user."), AbortedPanel);
  QFont bold = abortedText->font();
  bold.setBold(true);
  abortedText->setFont(bold);
  ResumeBtn = new QPushButton(Q(u"Resume"), AbortedPanel);
  auto* aborted = new QVBoxLayout(AbortedPanel);
  aborted->addStretch(1);
  aborted->addWidget(abortedText, 0, Qt::AlignHCenter);
  aborted->addWidget(ResumeBtn, 0, Qt::AlignHCenter);
  aborted->addStretch(1);
  AbortedPanel->hide();

  PrevOccurBtn = new QPushButton(Q(u"&Previous Occurence"), StatsTabSheet);
  NextOccurBtn = new QPushButton(Q(u"&Next Occurence"), StatsTabSheet);
  SelAllBtn = new QPushButton(Q(u"Select &All Occurences"), StatsTabSheet);
  UnwantedBtn = new QPushButton(Q(u"&Unwanted Words && Phrases..."), StatsTabSheet);
  AddToUnwantedBtn = new QPushButton(QStringLiteral("+"), StatsTabSheet);
  AddToUnwantedBtn->setToolTip(Q(u"Add highlighted item to Unwanted Words & Phrases"));
  RmvFromUnwantedBtn = new QPushButton(QString(QChar(0x2013)), StatsTabSheet);
  RmvFromUnwantedBtn->setToolTip(Q(u"Remove highlighted item from Unwanted Words & Phrases"));
  QFont signs(QStringLiteral("Times New Roman"), 16);
  for (QPushButton* b : {AddToUnwantedBtn, RmvFromUnwantedBtn}) {
    b->setFont(signs);
    b->setFixedWidth(QFontMetrics(signs).height() + 10);
  }

  // The order matters: the connections below address these buttons by index.
  FreqToolBtns = {FrequencyToolButton(StatsTabSheet, "view-sort-ascending-name", u"AZ", u"Sort in alphabetical order"),
                  FrequencyToolButton(StatsTabSheet, "view-sort-descending", u"9\u20261", u"Sort by frequency"),
                  FrequencyToolButton(StatsTabSheet, "go-top", u"!", u"Bring unwanted words to top"),
                  FrequencyToolButton(StatsTabSheet, "object-group", u"~", u"Group inflected forms"),
                  FrequencyToolButton(StatsTabSheet, "format-number-percent", u"12", u"Report numerals"),
                  FrequencyToolButton(StatsTabSheet, "format-text-blockquote", u"\u201c\u201d", u"Report phrases")};

  auto* top = new QHBoxLayout;
  top->addWidget(label);
  top->addStretch(1);
  for (QToolButton* b : FreqToolBtns) top->addWidget(b);
  top->setSpacing(3);
  auto* listArea = new QVBoxLayout;
  listArea->addLayout(top);
  listArea->addWidget(WordLstBx, 1);
  listArea->addWidget(AbortedPanel, 1);
  auto* buttons = new QVBoxLayout;
  for (QPushButton* b : {PrevOccurBtn, NextOccurBtn, SelAllBtn}) buttons->addWidget(b);
  buttons->addSpacing(12);
  buttons->addWidget(UnwantedBtn);
  auto* signRow = new QHBoxLayout;
  signRow->addWidget(AddToUnwantedBtn);
  signRow->addWidget(RmvFromUnwantedBtn);
  signRow->addStretch(1);
  buttons->addLayout(signRow);
  buttons->addStretch(1);
  auto* page = new QHBoxLayout(StatsTabSheet);
  page->addLayout(listArea, 1);
  page->addLayout(buttons);

  // The first two buttons share one bit and pass a fixed value, whatever their own checked state.
  // They ask for a redisplay, which can reuse the counted lines and just sort them. The other four
  // pass their checked state and go through a new build.
  connect(FreqToolBtns[0], &QToolButton::clicked, this, [this] { SetFrequencyFlag(OverusedFlag::Alphabetical, true, true); });
  connect(FreqToolBtns[1], &QToolButton::clicked, this, [this] { SetFrequencyFlag(OverusedFlag::Alphabetical, false, true); });
  connect(FreqToolBtns[2], &QToolButton::clicked, this, [this](bool on) { SetFrequencyFlag(OverusedFlag::UnwantedFirst, on, false); });
  connect(FreqToolBtns[3], &QToolButton::clicked, this, [this](bool on) { SetFrequencyFlag(OverusedFlag::GroupForms, on, false); });
  connect(FreqToolBtns[4], &QToolButton::clicked, this, [this](bool on) { SetFrequencyFlag(OverusedFlag::Numerals, on, false); });
  connect(FreqToolBtns[5], &QToolButton::clicked, this, [this](bool on) { SetFrequencyFlag(OverusedFlag::Phrases, on, false); });
  connect(PrevOccurBtn, &QPushButton::clicked, this, [this] { SelectOccurrence(false); });
  connect(NextOccurBtn, &QPushButton::clicked, this, [this] { SelectOccurrence(true); });
  connect(SelAllBtn, &QPushButton::clicked, this, [this] { SelectAllOccurrences(); });
  connect(WordLstBx, &QListWidget::itemDoubleClicked, this, [this] { SelectAllOccurrences(); });
  connect(WordLstBx, &QListWidget::currentRowChanged, this, [this] {
    // Clearing and refilling the list changes the current row several times; FSettling holds back
    // the refresh until the list is complete.
    if (!FSettling) RefreshControls();
  });
  connect(UnwantedBtn, &QPushButton::clicked, this, [this] { EditUnwantedWords(); });
  connect(AddToUnwantedBtn, &QPushButton::clicked, this, [this] { ToggleUnwanted(true); });
  connect(RmvFromUnwantedBtn, &QPushButton::clicked, this, [this] { ToggleUnwanted(false); });
  connect(ResumeBtn, &QPushButton::clicked, this, [this] { Resume(); });
  connect(WordLstBx, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QMenu menu(this);
    menu.addAction(Q(u"Send to &Clipboard"), this, [this] { SendFrequenciesToClipboard(); });
    menu.exec(WordLstBx->viewport()->mapToGlobal(at));
  });
}

// Returns the word lists for the language of the lines shown, so FLinesLanguage must be set before
// this is called for new lines. Null when no options exist.
TOverusedWords_LangData* TOverusedWordsForm::FrequencyData() const {
  if (!OptionsExist()) return nullptr;
  return &OptionsHolder().GetOverusedWordsData(FLinesLanguage);
}

// Points into FLines, so the result is valid only until FLines is rebuilt, sorted or shortened.
// Null without a current item or with an index out of range.
const TFrequencyLine* TOverusedWordsForm::SelectedLine() const {
  const QListWidgetItem* item = WordLstBx->currentItem();
  if (!item) return nullptr;
  const int row = item->data(LineRole).toInt();
  return row >= 0 && size_t(row) < FLines.size() ? &FLines[size_t(row)] : nullptr;
}

// Asks the current exclusion list and falls back on the line's own mark only when there are no
// options. One matching form is enough, so a line of grouped forms counts as unwanted as soon as
// one of them is listed.
bool TOverusedWordsForm::LineIsUnwanted(const TFrequencyLine& line) const {
  TOverusedWords_LangData* data = FrequencyData();
  if (!data) return line.Unwanted;
  const std::vector<std::string>& unwanted = data->FrequencyExclusions;
  for (const std::string& form : FrequencyLineForms(line.Text))
    if (std::any_of(unwanted.begin(), unwanted.end(), [&](const std::string& u) { return CompareWordsIgnoringCase(u, form) == 0; }))
      return true;
  return false;
}

void TOverusedWordsForm::SetFrequencyFlag(uint8_t bit, bool on, bool redisplay) {
  uint8_t& flags = Options().OverusedWords.Flags;
  // Changes one bit and keeps the others: flags 0101 with bit 0010 become 0111 when on, and 0101
  // again when off. The casts are needed because the bit operations promote to int.
  flags = on ? uint8_t(flags | bit) : uint8_t(flags & ~bit);
  BuildFrequencies(redisplay);
  // BuildFrequencies returns without a refresh when another page is open or a build is running, so
  // the buttons are updated here as well.
  RefreshControls();
}

void TOverusedWordsForm::ArmEscapeCancel() {
  FEscape = std::make_unique<TEscapeCancel>();
  // The first answer is discarded, so only a later call from the Cancelled hook can stop the
  // count.
  FEscape->Pressed();
}

// With FEscape empty the Cancelled hook answers false.
void TOverusedWordsForm::DisarmEscapeCancel() { FEscape.reset(); }

// Brings the list up to date in one of three ways: it keeps the lines when nothing has changed,
// sorts the existing ones, or counts the document again. With redisplay false it stops early if
// the stamps match, and otherwise counts. With redisplay true it always refills the list, but
// counts only if the lines come from another source.
void TOverusedWordsForm::BuildFrequencies(bool redisplay) {
  // The count lets events run, so a click can lead back here; FBuilding turns such a nested call
  // away before it can replace FLines.
  if (PgCtrl->currentWidget() != StatsTabSheet || FBuilding) return;
  TDoc* doc = Doc();
  if (!doc) {
    FLines.clear();
    // No combination of flag bits equals -1, so the next call with a document cannot take the
    // lines for current.
    FStampFlags = -1;
    WordLstBx->clear();
    RefreshControls();
    return;
  }
  // After an abort the list stays as it is until Resume() clears FAborted; a redisplay is let
  // through.
  if (FAborted && !redisplay) {
    RefreshControls();
    return;
  }
  const uint8_t flags = Options().OverusedWords.Flags;
  // Only the bits that shape this list enter the stamp, so a change to another bit of Flags does
  // not cause a new count.
  const int32_t builtFlags = flags & (OverusedFlag::UnwantedFirst | OverusedFlag::GroupForms | OverusedFlag::Numerals |
                                      OverusedFlag::Phrases | OverusedFlag::Alphabetical);
  const TWordFrequencyData& data = WordFrequenciesOf(*doc);
  // Two things must hold: the stored count matches the document's present operation serials, and
  // the lines shown were made from that very count with the same flags.
  const bool current = FStampDoc == doc->SerialNumber() && data.Built && data.LastSerial == doc->GetLastOperationSerial() &&
                       data.RedoSerial == doc->GetRedoOperationSerial() && FStampLast == data.LastSerial &&
                       FStampRedo == data.RedoSerial && FStampFlags == builtFlags;
  if (!redisplay && current) {
    RefreshControls();
    return;
  }
  if (FHooks.PaginateAll) FHooks.PaginateAll(*doc);
  std::string keepText;
  int32_t keepRow = 0;
  if (const TFrequencyLine* line = SelectedLine()) {
    // The text is copied because the line pointer dies when FLines is replaced.
    keepText = FrequencyLineForms(line->Text).front();
    // The distance of the entry from the first visible row: current row 12 with row 9 at the top
    // gives 3.
    keepRow = WordLstBx->currentRow() - WordLstBx->indexAt(QPoint(0, 0)).row();
  }
  FBuilding = true;
  // The two sorting bits are left out of this comparison. They change the order of the lines but
  // not their content, so a change to them alone needs no new count.
  const bool sameSource = FStampDoc == doc->SerialNumber() && data.Built && FStampLast == data.LastSerial &&
                          FStampRedo == data.RedoSerial && (FStampFlags & ~OverusedFlag::Alphabetical & ~OverusedFlag::UnwantedFirst) ==
                                                                (builtFlags & ~OverusedFlag::Alphabetical & ~OverusedFlag::UnwantedFirst);
  if (!redisplay || !sameSource) {
    ArmEscapeCancel();
    TLongPassHooks hooks;
    hooks.Begin = [this](int32_t maximum, const std::string& text) {
      if (FHooks.BeginProgress) FHooks.BeginProgress(maximum, std::u16string(text.begin(), text.end()));
    };
    hooks.Progress = [this](int32_t position) {
      if (FHooks.SetProgress) FHooks.SetProgress(position);
    };
    // FEscape is tested first because the hook must also answer when no cancel watcher is armed.
    hooks.Cancelled = [this] { return FEscape && FEscape->Pressed(); };
    hooks.End = [this](bool complete) {
      if (FHooks.EndProgress) FHooks.EndProgress(complete);
    };
    bool complete = false;
    try {
      complete = GetWordFrequencies(*doc, hooks);
    } catch (...) {
      // Both must be reset before the exception goes on; with FBuilding left set, every later
      // build would return at the top.
      DisarmEscapeCancel();
      FBuilding = false;
      throw;
    }
    DisarmEscapeCancel();
    // The document may have closed while the count let events run.
    doc = Doc();
    if (!complete || !doc) {
      // A count the user stopped sets FAborted. If the count finished but the document is gone,
      // the flag keeps its value.
      FAborted = complete ? FAborted : true;
      FLines.clear();
      // Clearing the stamps makes the next build count again instead of accepting the empty list
      // as current.
      FStampDoc = 0;
      FStampFlags = -1;
      WordLstBx->clear();
      FBuilding = false;
      RefreshControls();
      return;
    }
    const TWordFrequencyData& built = WordFrequenciesOf(*doc);
    // Set before BuildFrequencyLines is called, because FrequencyData() picks the exclusion list
    // by this language.
    FLinesLanguage = built.Language;
    FLines = BuildFrequencyLines(built, flags, FrequencyData());
    FStampDoc = doc->SerialNumber();
    FStampLast = built.LastSerial;
    FStampRedo = built.RedoSerial;
  }
  // Set on both paths, so a mere change of order is recorded too and the next call without
  // redisplay finds the list current.
  FStampFlags = builtFlags;
  SortFrequencyLines(FLines, flags);
  FBuilding = false;
  FillWordList(keepText, keepRow);
  RefreshControls();
}

// Rebuilds the items from FLines, whose order must be final because each item stores its index.
// keepText names the entry to select again and keepRow its former distance from the top of the
// view; an empty keepText selects the first row.
void TOverusedWordsForm::FillWordList(const std::string& keepText, int32_t keepRow) {
  FSettling = true;
  WordLstBx->clear();
  int selected = FLines.empty() ? -1 : 0;
  for (size_t i = 0; i < FLines.size(); ++i) {
    auto* item = new QListWidgetItem(LineText(FLines[i], FLinesLanguage));
    item->setData(LineRole, int(i));
    WordLstBx->addItem(item);
    // Row 0 is the default, so the search goes on while selected is 0 and ends with the first
    // match further down.
    if (!keepText.empty() && selected <= 0) {
      for (const std::string& form : FrequencyLineForms(FLines[i].Text))
        if (CompareWordsIgnoringCase(form, keepText) == 0) selected = int(i);
    }
  }
  if (selected >= 0) {
    WordLstBx->setCurrentRow(selected);
    // The entry keeps its distance from the top of the list where it can.
    const int rowHeight = std::max(1, WordLstBx->sizeHintForRow(0));
    const int visible = std::max(1, WordLstBx->viewport()->height() / rowHeight);
    // With 100 rows, 8 visible, and keepRow 3, entry 50 puts row 47 at the top. Entry 2 would give
    // -1 and becomes 0; entry 99 would give 96 and becomes 92, the last full view. The outer max
    // covers lists shorter than the view.
    const int top = std::clamp(selected - std::clamp(keepRow, 0, visible - 1), 0, std::max(0, int(FLines.size()) - visible));
    WordLstBx->scrollToItem(WordLstBx->item(top), QAbstractItemView::PositionAtTop);
  }
  FSettling = false;
}

void TOverusedWordsForm::SelectOccurrence(bool forward) {
  TDoc* doc = Doc();
  const TFrequencyLine* line = SelectedLine();
  if (!doc || !line) return;
  if (FHooks.LeaveHeaderFooter) FHooks.LeaveHeaderFooter(*doc);
  TDocRange outer;
  doc->Selection().GetOuterRange(outer);
  // The search leaves the selection on the side it is heading for, so the occurrence selected last
  // is not the starting point from its wrong end. Without a selection it starts at the caret.
  const TDocPos& from = HasSelection(*doc) ? (forward ? outer.Finish : outer.Start) : doc->Caret();
  const int32_t index = AdjacentOccurrence(*line, from.Par, forward ? from.Offset - 1 : from.Offset, forward);
  // A negative index means there is no further occurrence in this direction; the selection stays
  // as it is.
  if (index < 0) return;
  const TWordOccurrence& found = line->Occurrences[size_t(index)];
  // Positions date from the count, and the document may have lost paragraphs since; one past the
  // end is not selected.
  if (found.Par >= doc->ParCount()) return;
  SetSelection(*doc, found.Par, found.Start, 0, found.End, found.Par);
  if (FHooks.ShowFound) FHooks.ShowFound(*doc);
  RefreshControls();
}

void TOverusedWordsForm::SelectAllOccurrences() {
  TDoc* doc = Doc();
  const TFrequencyLine* line = SelectedLine();
  if (!doc || !line || line->Occurrences.empty()) return;
  if (FHooks.LeaveHeaderFooter) FHooks.LeaveHeaderFooter(*doc);
  const auto& list = line->Occurrences;
  // Added from the last so that the first occurrence stands first in the selection.
  for (size_t i = list.size(); i-- > 0;) {
    const TWordOccurrence& o = list[i];
    if (o.Par >= doc->ParCount()) continue;
    // With three occurrences the indexes run 2, 1, 0: the pass for 2 goes without AddToMulti, and
    // those for 1 and 0 add to the selection. NoFormatUpdate holds back the format in each pass,
    // so it is updated once after the loop.
    const bool first = i + 1 == list.size();
    SetSelection(*doc, o.Par, o.Start, first ? SelectFlag::NoFormatUpdate : SelectFlag::AddToMulti | SelectFlag::NoFormatUpdate,
                 o.End, o.Par);
    doc->Fragment(0).Assign(doc->Selection());
  }
  UpdateCurrentFormat(*doc);
  // Set after the loop, so the caret ends at the start of the first occurrence.
  doc->Caret() = TDocPos{list.front().Par, list.front().Start, 0, 0};
  if (FHooks.ShowFound) FHooks.ShowFound(*doc);
  RefreshControls();
}

void TOverusedWordsForm::EditUnwantedWords() {
  TDoc* doc = Doc();
  if (!doc) return;
  // FLinesLanguage is 0 until lines have been built; the document's current language then decides
  // which list is edited.
  const int32_t language = FLinesLanguage != 0 ? FLinesLanguage : CurrentLanguage(*doc);
  TOverusedWords_LangData& data = OptionsHolder().GetOverusedWordsData(language);
  // A copy is edited, so the stored list stays unchanged unless the dialog is accepted.
  std::vector<std::string> edited = data.FrequencyExclusions;
  std::u16string caption = u"Unwanted words: ";
  caption += FHooks.LanguageName ? FHooks.LanguageName(language) : std::u16string();
  if (!ExecuteStrListEditDialog(edited, nullptr, caption, {}, {}, {}, false, HelpContext, language,
                                u"&Unwanted words && phrases:", this))
    return;
  edited.erase(std::remove(edited.begin(), edited.end(), std::string()), edited.end());
  SortWordLines(edited);
  data.FrequencyExclusions = std::move(edited);
  // The exclusions are not part of the stamps. Without marking the counts stale, the build below
  // could find everything current and keep lines made with the old list.
  MarkAllWordFrequenciesStale();
  BuildFrequencies(false);
}

// Adds the selected line's forms to the exclusion list or removes them, then changes the line in
// place, which spares the document a new count.
void TOverusedWordsForm::ToggleUnwanted(bool add) {
  TDoc* doc = Doc();
  const TFrequencyLine* selected = SelectedLine();
  TOverusedWords_LangData* data = FrequencyData();
  if (!doc || !selected || !data) return;
  // The index is taken while the pointer is known to be valid, and the line is reached through it
  // afterwards.
  const size_t row = size_t(selected - FLines.data());
  std::vector<std::string>& unwanted = data->FrequencyExclusions;
  for (const std::string& form : FrequencyLineForms(selected->Text)) {
    const auto at = std::find_if(unwanted.begin(), unwanted.end(), [&](const std::string& u) { return CompareWordsIgnoringCase(u, form) == 0; });
    // A form already listed, in whatever case, is not added twice, and removing one that is absent
    // does nothing.
    if (add && at == unwanted.end()) unwanted.push_back(form);
    if (!add && at != unwanted.end()) unwanted.erase(at);
    SetWordUnwanted(form, add);
  }
  SortWordLines(unwanted);
  TFrequencyLine& line = FLines[row];
  line.Unwanted = add;
  // A phrase seen once is listed only while it is unwanted.
  if (!add && line.Phrase && line.Count() == 1) FLines.erase(FLines.begin() + std::ptrdiff_t(row));
  const TWordFrequencyData& built = WordFrequenciesOf(*doc);
  // Taking over the serials of the stored count lets the build below treat the changed lines as
  // coming from the same source, so it can sort and refill without counting.
  FStampLast = built.LastSerial;
  FStampRedo = built.RedoSerial;
  // If the line was erased above, the item's index now leads to the line that followed it, and
  // that one becomes the selection. After erasing the last line there is none, and the first row
  // is selected.
  BuildFrequencies(true);
}

void TOverusedWordsForm::SendFrequenciesToClipboard() {
  const std::string text = FrequencyListText(FLines);
  const int32_t codePage = GetLocaleCodePage(FLinesLanguage);
  const std::u16string wide = AnsiToWide(text, codePage);
  TClipboardManager* manager = ClipboardManager();
  IClipboard* clipboard = manager ? manager->Clipboard() : nullptr;
  if (!clipboard) {
    auto* mime = new QMimeData;
    mime->setText(QString::fromStdU16String(wide));
    // The clipboard takes ownership of the QMimeData, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(mime);
    return;
  }
  // The whole content is replaced: the list as Unicode text and as the 8-bit text of its language.
  const std::string utf8 = WideToUtf8(wide);
  std::vector<TClipboardItem> items = {{ClipboardMime::PlainText, std::vector<uint8_t>(utf8.begin(), utf8.end())}};
  // The 8-bit item carries the bytes before conversion, labelled for example charset=windows-1252.
  // A code page number outside 874 to 1258, such as 65001, leaves the Unicode text alone.
  if (codePage >= 874 && codePage <= 1258)
    items.push_back({"text/plain;charset=windows-" + std::to_string(codePage), std::vector<uint8_t>(text.begin(), text.end())});
  clipboard->SetData(items);
}

void TOverusedWordsForm::Resume() {
  // Must be cleared first, because BuildFrequencies(false) returns early while it is set. The
  // abort also reset the stamps, so the count starts anew.
  FAborted = false;
  BuildFrequencies(false);
}

}  // namespace tessarin
