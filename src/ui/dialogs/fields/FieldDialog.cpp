/*
 * Runs the modal dialog that picks a field kind and its formatting, then turns the picks into
 * argument texts. ExecuteFieldDialog builds the form, loads the current kind and arguments with
 * SetFieldKind, and after OK passes the result of Choice to BuildFieldArguments. The row of the
 * field list is the index into InsertableFields, and FieldLstBxClick derives from it which option
 * groups show and whether OK is enabled. The picture and note vectors run parallel to the rows of
 * their list widgets, so a row number leads back to the data behind the shown text.
 */
#include "ui/dialogs/fields/FieldDialog.h"

#include <QButtonGroup>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

#include "controls/TDlgButtons.h"
#include "document/editing/EditPrimitives.h"
#include "document/editing/FieldUpdate.h"
#include "document/layout/Pagination.h"
#include "document/layout/TextOfRanges.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TDocState.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TField.h"
#include "document/model/TOperationType.h"
#include "foundation/DateFormats.h"
#include "foundation/TStyle.h"
#include "foundation/TStyleList.h"
#include "ui/dialogs/DialogLayout.h"
#include "ui/dialogs/TDlgFormManager.h"

namespace tessarin {

namespace {

constexpr int32_t BookmarkingNoteState = 38;
// Counted before the dots and the page suffix are added: a 30-character caption is cut to 24 and
// becomes 27 with "...".
constexpr size_t NoteCaptionLength = 24;

// Maps each byte to the code unit of the same value, as in Latin-1. The step through uint8_t
// matters where char is signed: byte 0xE9 must give U+00E9, while sign extension would give
// U+FFE9.
QString Widen8(const std::string& text) {
  QString result;
  for (char c : text) result += QChar(char16_t(uint8_t(c)));
  return result;
}

QString FieldQ(const std::u16string& text) { return QString::fromStdU16String(text); }

void ShowAll(const std::vector<QWidget*>& widgets, bool shown) {
  for (QWidget* w : widgets) w->setVisible(shown);
}

// The height is a minimum in pixels, so the layout may still stretch the list: 5 rows give 5 * 18
// + 6 = 96.
QListWidget* MakeList(QWidget* parent, int32_t rows) {
  auto* list = new QListWidget(parent);
  list->setMinimumHeight(rows * 18 + 6);
  return list;
}

}  // namespace

// One instance shared by the whole program, handed out by reference so that its pointers can be
// set from outside. Both start as nullptr, and the dialog has to work without either of them.
TFieldDialogServices& FieldDialogServices() {
  static TFieldDialogServices services;
  return services;
}

// The order of the result becomes the row order of the note lists, which ChosenNote relies on.
// Notes without a reference half are left out, so Reference is set in every returned item.
std::vector<TFieldNoteItem> ListFieldNotes(TDoc& doc, int32_t story) {
  std::vector<TField*> notes;
  ListStoryNotes(doc, notes, story);
  std::vector<TFieldNoteItem> items;
  const bool printLayout = doc.View().ViewMode() == ViewModes::PrintLayout;
  for (TField* note : notes) {
    if (!note->NoteRef) continue;
    TFieldNoteItem item;
    item.Reference = note->NoteRef;
    TDocRange range;
    std::u16string text;
    if (doc.FieldIndex().GetFieldRange(*note, range)) {
      const int32_t par = range.Start.Par;
      // The caption uses the note's first paragraph. A note running from paragraph 3 to paragraph
      // 5 is read to the end of paragraph 3; one that stays in a single paragraph stops at its
      // finish offset.
      const int32_t end = par == range.Finish.Par ? range.Finish.Offset : doc.Par(par).Length();
      text = GetParTextW(doc, par, range.Start.Offset, std::max(0, end - range.Start.Offset), 0);
    }
    // Without a mark text, the first character of the note's text is dropped from the caption.
    // With one, the mark goes in front in brackets: mark "*" and text "See" give "[*] See".
    if (note->NoteRef->MarkText.empty()) {
      if (!text.empty()) text.erase(0, 1);
    } else {
      text = u"[" + Widen8(note->NoteRef->MarkText).toStdU16String() + u"] " + text;
    }
    QString caption = FieldQ(text).trimmed();
    if (size_t(caption.size()) > NoteCaptionLength) caption = caption.left(int(NoteCaptionLength)) + QStringLiteral("...");
    if (printLayout) {
      // The page index counts from 0, so index 0 reads "(page 1)", and a negative index adds
      // nothing. The suffix comes after the shortening, so a long caption can't cut it off. The
      // form's constructor paginates before it calls this.
      const int32_t page = PageIndexOfPosition(doc, note->NoteRef->Range.Start);
      if (page >= 0) caption += QStringLiteral(" (page %1)").arg(page + 1);
    }
    item.Caption = caption.toStdU16String();
    TDocRange refRange;
    // A bookmark counts as the note's own when its range equals that of the reference mark; one
    // that merely encloses the mark does not match. The first match is taken. Without a match
    // Bookmark stays empty, which later makes ExecuteFieldDialog create one.
    if (doc.FieldIndex().GetFieldRange(*note->NoteRef, refRange)) {
      for (const TBookmarkName& bookmark : doc.FieldIndex().BookmarkNames()) {
        TDocRange marked;
        if (bookmark.Field && doc.FieldIndex().GetFieldRange(*bookmark.Field, marked) && SameRange(marked, refRange)) {
          item.Bookmark = Widen8(bookmark.Name).toStdU16String();
          break;
        }
      }
    }
    items.push_back(std::move(item));
  }
  return items;
}

// Tries numbers upward from 1 and ignores case when comparing, so an existing "_ref1" blocks
// "_Ref1" and the answer is "_Ref2". The loop ends because the document has a finite number of
// names.
std::string FreeReferenceBookmarkName(TDoc& doc) {
  const std::vector<TBookmarkName>& names = doc.FieldIndex().BookmarkNames();
  for (int32_t n = 1;; ++n) {
    const std::string name = "_Ref" + std::to_string(n);
    const bool used = std::any_of(names.begin(), names.end(), [&](const TBookmarkName& b) {
      return QString::fromLatin1(b.Name.c_str()).compare(QString::fromLatin1(name.c_str()), Qt::CaseInsensitive) == 0;
    });
    if (!used) return name;
  }
}

// Inserts the bookmark through the normal edit operation, with the selection moved onto the
// reference mark for that time. Returns an empty string, with the document untouched, when the
// reference has no range.
std::u16string BookmarkNoteReference(TDoc& doc, TField& reference) {
  TDocRange range;
  if (!doc.FieldIndex().GetFieldRange(reference, range)) return {};
  std::string name = FreeReferenceBookmarkName(doc);
  const TDocPos caret = doc.Caret();
  const TDocPos anchor = doc.Anchor();
  // The selection is copied into a fragment of its own because the live one is overwritten below.
  TFragmentPtr kept = NewCompoundFragment();
  kept->Assign(doc.Selection());
  {
    // The inner block ends the lifetime of the pushed state right after the insertion, before the
    // selection, caret and anchor are put back.
    TPushedState bookmarking(doc.State(), BookmarkingNoteState);
    doc.Selection().SetRange(range.Start.Par, range.Start.Offset, range.Finish.Par, range.Finish.Offset);
    doc.Caret() = range.Finish;
    doc.PerformOperation(otInsertBookmark, {&name});
  }
  doc.Selection().Assign(*kept);
  // Caret and anchor are written after the selection, so the saved values are the last ones set.
  doc.Caret() = caret;
  doc.Anchor() = anchor;
  return Widen8(name).toStdU16String();
}

// Creates and fills the controls first and connects the signals near the end, so FieldLstBxClick
// doesn't run on a half-built form. The lists must be complete before SetFieldKind is called,
// since that looks up styles, bookmarks, pictures and notes in them.
TFieldForm::TFieldForm(TDoc& doc, QWidget* parent) : TStdDlgForm(560, 400, parent), FDoc(doc) {
  setWindowTitle(QStringLiteral("Field"));
  SetHelpId(FieldHelpTopic);
  FieldLstBx = MakeList(this, 14);
  // Items are added in table order and the list must stay unsorted: its row is used directly as
  // the index into InsertableFields.
  for (const TInsertableFieldInfo& info : InsertableFields()) FieldLstBx->addItem(FieldQ(info.Caption));
  Desc2Lbl = new QLabel(this);
  Desc2Lbl->setWordWrap(true);
  Desc2Lbl->setMinimumHeight(36);

  auto* options = new QWidget(this);
  auto* column = new QVBoxLayout(options);
  column->setContentsMargins(0, 0, 0, 0);
  auto* fmtLbl = new QLabel(QStringLiteral("Formatting"), options);
  CaseLstBx = MakeList(options, 5);
  CaseLstBx->addItems({QStringLiteral("Original case"), QStringLiteral("Uppercase"), QStringLiteral("Lowercase"),
                       QStringLiteral("First capital"), QStringLiteral("Title case")});
  CaseLstBx->setCurrentRow(0);
  NumFmtLstBx = MakeList(options, 5);
  // These five fixed rows match NumberItem 0 to 4. The sixth, DefaultNumberingItem, is added and
  // removed by FieldLstBxClick as the entry changes.
  NumFmtLstBx->addItems({QStringLiteral("1, 2, 3, 4, 5, ..."), QStringLiteral("a, b, c, d, e, ..."),
                         QStringLiteral("A, B, C, D, E, ..."), QStringLiteral("i, ii, iii, iv, v, ..."),
                         QStringLiteral("I, II, III, IV, V, ...")});
  NumFmtLstBx->setCurrentRow(0);
  auto* numLbl = BuddyLabel(u"&Number format:", NumFmtLstBx, options);
  DateFmtLstBx = MakeList(options, 6);
  auto* dateLbl = BuddyLabel(u"&Date format:", DateFmtLstBx, options);
  TimeFmtLstBx = MakeList(options, 6);
  auto* timeLbl = BuddyLabel(u"&Time format:", TimeFmtLstBx, options);
  StyleLstBx = MakeList(options, 6);
  auto* styleLbl = BuddyLabel(u"&Style:", StyleLstBx, options);
  auto* searchPanel = new QGroupBox(QStringLiteral("Search the page from"), options);
  SearchFromTopRadBtn = new QRadioButton(QStringLiteral("&top"), searchPanel);
  SearchFromBottomRadBtn = new QRadioButton(QStringLiteral("&bottom"), searchPanel);
  SearchFromTopRadBtn->setChecked(true);
  auto* searchRow = new QHBoxLayout(searchPanel);
  searchRow->addWidget(SearchFromTopRadBtn);
  searchRow->addWidget(SearchFromBottomRadBtn);
  BookmarkLstBx = MakeList(options, 6);
  auto* bookmarkLbl = BuddyLabel(u"&Bookmarks:", BookmarkLstBx, options);
  HyperlinkChkBx = new QCheckBox(QStringLiteral("Insert as &hyperlink"), options);
  RelPosChkBx = new QCheckBox(QStringLiteral("Display &relative position"), options);
  NoteRefCmbBx = new QComboBox(options);
  NoteRefCmbBx->addItems({QStringLiteral("footnote"), QStringLiteral("endnote")});
  auto* noteRefLbl = BuddyLabel(u"&Reference to:", NoteRefCmbBx, options);
  NoteRefInsFormattedChkBx = new QCheckBox(QStringLiteral("Insert for&matted"), options);
  NoteRefInsFormattedChkBx->setChecked(true);
  NoteRefInsHLinkChkBx = new QCheckBox(QStringLiteral("Insert as &hyperlink"), options);
  FootnoteLstBx = MakeList(options, 5);
  EndnoteLstBx = MakeList(options, 5);
  WhichNoteLbl = new QLabel(QStringLiteral("Select foot&note:"), options);
  WhichNoteLbl->setBuddy(FootnoteLstBx);
  // The order here is the order from top to bottom. All groups share one column; the layout gives
  // hidden widgets no space, so the visible groups close up.
  for (QWidget* w : std::initializer_list<QWidget*>{fmtLbl, CaseLstBx, numLbl, NumFmtLstBx, dateLbl, DateFmtLstBx,
                                                    timeLbl, TimeFmtLstBx, styleLbl, StyleLstBx, searchPanel,
                                                    bookmarkLbl, BookmarkLstBx, HyperlinkChkBx, RelPosChkBx,
                                                    noteRefLbl, NoteRefCmbBx, NoteRefInsFormattedChkBx,
                                                    NoteRefInsHLinkChkBx, WhichNoteLbl, FootnoteLstBx, EndnoteLstBx})
    column->addWidget(w);
  column->addStretch(1);
  // Each vector is a group that FieldLstBxClick shows or hides as a unit, labels included. The
  // search group needs just its panel, because hiding a parent hides its radio buttons too.
  FCaseWidgets = {fmtLbl, CaseLstBx};
  FNumberWidgets = {numLbl, NumFmtLstBx};
  FDateWidgets = {dateLbl, DateFmtLstBx};
  FTimeWidgets = {timeLbl, TimeFmtLstBx};
  FStyleWidgets = {styleLbl, StyleLstBx};
  FSearchWidgets = {searchPanel};
  FBookmarkWidgets = {bookmarkLbl, BookmarkLstBx};
  FPageRefWidgets = {HyperlinkChkBx, RelPosChkBx};
  // The footnote and endnote lists are kept out of this group because at most one of them may be
  // visible at a time.
  FNoteWidgets = {noteRefLbl, NoteRefCmbBx, NoteRefInsFormattedChkBx, NoteRefInsHLinkChkBx, WhichNoteLbl};

  // The date and time lists of the document's language.
  const TFieldDialogServices& services = FieldDialogServices();
  // Without this service both lists stay empty, and Choice then reports empty pictures.
  if (services.DateTimes) {
    const int32_t language = GetCurrentLanguage(doc);
    const TLangDateTimeFormatInfo& info = services.DateTimes->GetLangInfo(language);
    for (const TDateFormatItem& item : info.GetFormats(DateFormatKinds, false, services.DateLocale)) {
      // The picture vector and the list grow together, so row i shows picture i. The lookup has to
      // go through the vector because UpdateSampleDates may replace the list text with a formatted
      // date.
      FDatePictures.push_back(item.Picture);
      DateFmtLstBx->addItem(QString::fromStdString(item.Picture));
      if (item.Index == info.DefDateFmt()) DateFmtLstBx->setCurrentRow(DateFmtLstBx->count() - 1);
    }
    // Taken once, so that all time samples show the same moment.
    const auto now = std::chrono::system_clock::now();
    for (const TDateFormatItem& item : info.GetFormats(TimeFormatKinds, false, services.DateLocale)) {
      FTimePictures.push_back(item.Picture);
      const QString text = services.DateLocale
                               ? FieldQ(services.DateLocale->FormatDateTime(item.Picture, language, now))
                               : QString::fromStdString(item.Picture);
      TimeFmtLstBx->addItem(text);
      if (item.Index == info.DefTimeFmt()) TimeFmtLstBx->setCurrentRow(TimeFmtLstBx->count() - 1);
    }
    // When no format matched the language's default index, the first row is chosen so that a
    // picture is still selected.
    if (DateFmtLstBx->currentRow() < 0 && DateFmtLstBx->count() > 0) DateFmtLstBx->setCurrentRow(0);
    if (TimeFmtLstBx->currentRow() < 0 && TimeFmtLstBx->count() > 0) TimeFmtLstBx->setCurrentRow(0);
  }

  std::vector<std::pair<QString, int32_t>> styles;
  const TStyleList& sheet = doc.Styles();
  // The sheet index travels with the name through the sort, so the preselected style can still be
  // recognised at its new row.
  for (int32_t i = 0; i < sheet.Count(); ++i) styles.emplace_back(Widen8(sheet.Style(i).Name), i);
  std::sort(styles.begin(), styles.end(),
            [](const auto& a, const auto& b) { return QString::localeAwareCompare(a.first, b.first) < 0; });
  // A negative index, meaning the built-in style was not found, falls back to style 0.
  const int32_t heading = std::max(sheet.IndexOfBuiltIn(1), 0);
  for (const auto& [name, index] : styles) {
    StyleLstBx->addItem(name);
    if (index == heading) StyleLstBx->setCurrentRow(StyleLstBx->count() - 1);
  }

  // The index is refreshed before bookmark names and field ranges are read from it, both here and
  // in ListFieldNotes below.
  doc.FieldIndex().Refresh();
  for (const TBookmarkName& bookmark : doc.FieldIndex().BookmarkNames()) BookmarkLstBx->addItem(Widen8(bookmark.Name));
  if (BookmarkLstBx->count() > 0) BookmarkLstBx->setCurrentRow(0);
  RelPosChkBx->setEnabled(!doc.EditedHeaderFooter());

  // The note captions name their pages only in the Print Layout view.
  if (doc.View().ViewMode() == ViewModes::PrintLayout) PaginateAll(doc);
  FFootnoteItems = ListFieldNotes(doc, Story::Footnotes);
  FEndnoteItems = ListFieldNotes(doc, Story::Endnotes);
  for (const TFieldNoteItem& item : FFootnoteItems) FootnoteLstBx->addItem(FieldQ(item.Caption));
  for (const TFieldNoteItem& item : FEndnoteItems) EndnoteLstBx->addItem(FieldQ(item.Caption));

  auto* grid = new QGridLayout;
  grid->addWidget(BuddyLabel(u"&Fields:", FieldLstBx, this), 0, 0);
  grid->addWidget(FieldLstBx, 1, 0);
  grid->addWidget(options, 0, 1, 2, 1);
  grid->addWidget(Desc2Lbl, 2, 0, 1, 2);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(1, 1);
  LayOutStdDialog(*this, grid);

  // Kept for the life of the program and shared by all instances of the form. SetFieldKind changes
  // the row through the same signal, so editing a field at entry 7 also makes the next new field
  // start at entry 7.
  static int32_t lastEntry = 0;
  connect(FieldLstBx, &QListWidget::currentRowChanged, this, [this] {
    lastEntry = std::max(0, FieldLstBx->currentRow());
    FieldLstBxClick();
  });
  connect(FootnoteLstBx, &QListWidget::currentRowChanged, this, [this] { FieldLstBxClick(); });
  connect(EndnoteLstBx, &QListWidget::currentRowChanged, this, [this] { FieldLstBxClick(); });
  connect(NoteRefCmbBx, &QComboBox::currentIndexChanged, this, [this] { FieldLstBxClick(); });
  // itemClicked comes from the mouse and not from setCurrentRow, so rows the form selects itself
  // don't count as the user's pick.
  connect(NumFmtLstBx, &QListWidget::itemClicked, this, [this] { FNumberFormatTouched = true; });
  for (QListWidget* list : {FieldLstBx, CaseLstBx, NumFmtLstBx, DateFmtLstBx, TimeFmtLstBx, StyleLstBx, BookmarkLstBx,
                            FootnoteLstBx, EndnoteLstBx})
    connect(list, &QListWidget::itemDoubleClicked, this, [this, list] { DlgButtonClick(list); });
  FieldLstBx->setCurrentRow(std::clamp(lastEntry, 0, InsertableFieldCount - 1));
  FieldLstBxClick();
  FieldLstBx->setFocus();
}

// Brings the whole option area in line with the current entry, note type and note selection. It
// works from the present state of the controls, so it can be called repeatedly and from several
// signals.
void TFieldForm::FieldLstBxClick() {
  const int32_t entry = std::max(0, FieldLstBx->currentRow());
  const TInsertableFieldInfo& info = InsertableFields()[size_t(entry)];
  Desc2Lbl->setText(FieldQ(info.Description) + u'.');
  // This flag is inverted compared with the others: the case list shows unless the entry sets
  // NoCase.
  ShowAll(FCaseWidgets, !(info.OfferFlags & FieldOffer::NoCase));
  ShowAll(FNumberWidgets, (info.OfferFlags & FieldOffer::NumberFormat) != 0);
  ShowAll(FDateWidgets, (info.OfferFlags & FieldOffer::DatePicture) != 0);
  ShowAll(FTimeWidgets, (info.OfferFlags & FieldOffer::TimePicture) != 0);
  ShowAll(FStyleWidgets, (info.OfferFlags & FieldOffer::Style) != 0);
  ShowAll(FSearchWidgets, (info.OfferFlags & FieldOffer::SearchFromBottom) != 0);
  ShowAll(FBookmarkWidgets, (info.OfferFlags & FieldOffer::Bookmark) != 0);
  ShowAll(FPageRefWidgets, info.Kind == FieldKind::PageRef);
  const bool noteRef = info.Kind == FieldKind::NoteRef;
  ShowAll(FNoteWidgets, noteRef);
  const bool endnotes = NoteRefCmbBx->currentIndex() == 1;
  FootnoteLstBx->setVisible(noteRef && !endnotes);
  EndnoteLstBx->setVisible(noteRef && endnotes);
  WhichNoteLbl->setText(endnotes ? QStringLiteral("Select end&note:") : QStringLiteral("Select foot&note:"));
  WhichNoteLbl->setBuddy(endnotes ? EndnoteLstBx : FootnoteLstBx);
  const bool defaultItem = OffersDefaultNumbering(entry);
  // The count test keeps repeated calls from adding the item twice. The default is selected along
  // with it unless the user has clicked a format or SetFieldKind has loaded one.
  if (defaultItem && NumFmtLstBx->count() == DefaultNumberingItem) {
    NumFmtLstBx->addItem(QStringLiteral("Use Default Numbering"));
    if (!FNumberFormatTouched) NumFmtLstBx->setCurrentRow(DefaultNumberingItem);
  } else if (!defaultItem && NumFmtLstBx->count() > DefaultNumberingItem) {
    // Removing the chosen item leaves no choice, which falls back to the first format.
    const bool chosen = NumFmtLstBx->currentRow() == DefaultNumberingItem;
    // takeItem hands ownership to the caller, hence the delete. Whether the item was chosen is
    // read beforehand, because Qt moves the current row to a neighbour on removal. Setting -1
    // undoes that, and the test below then picks row 0.
    delete NumFmtLstBx->takeItem(DefaultNumberingItem);
    if (chosen) NumFmtLstBx->setCurrentRow(-1);
  }
  if (NumFmtLstBx->currentRow() < 0) NumFmtLstBx->setCurrentRow(0);
  if (TDlgButton* ok = DlgButtons().Button(DlgButtonKind::Ok))
    ok->setEnabled(FieldOkEnabled(entry, BookmarkLstBx->count() > 0, ChosenNote() != nullptr, FFieldCount));
  UpdateSampleDates();
}

// Rewrites the date texts in place to show the date the chosen field would give; rows and
// selection stay as they are. Without a locale the raw pictures remain visible.
void TFieldForm::UpdateSampleDates() {
  const TFieldDialogServices& services = FieldDialogServices();
  if (!services.DateLocale) return;
  const int32_t entry = std::max(0, FieldLstBx->currentRow());
  const uint8_t kind = InsertableFields()[size_t(entry)].Kind;
  const auto fromDays = [](double days) {
    // Document dates count days from 30 December 1899.
    const double seconds = (days - 25569.0) * 86400.0;
    // Day 25569 is 1 January 1970, the clock's epoch. A value of 25570.5 gives 1.5 * 86400 =
    // 129600 seconds, which is noon on 2 January 1970. Fractions of a second are dropped.
    return std::chrono::system_clock::time_point(std::chrono::seconds(int64_t(seconds)));
  };
  // Zero stands for no stored date, either because the kind has none or because the property is 0;
  // the samples then use the current time.
  double stamp = 0;
  if (kind == FieldKind::CreateDate) stamp = FDoc.Props().Created;
  if (kind == FieldKind::SaveDate) stamp = FDoc.Props().Modified;
  if (kind == FieldKind::PrintDate) stamp = FDoc.Props().Printed;
  const auto moment = stamp == 0 ? std::chrono::system_clock::now() : fromDays(stamp);
  const int32_t language = GetCurrentLanguage(FDoc);
  for (int32_t i = 0; i < DateFmtLstBx->count() && size_t(i) < FDatePictures.size(); ++i)
    DateFmtLstBx->item(i)->setText(FieldQ(services.DateLocale->FormatDateTime(FDatePictures[size_t(i)], language, moment)));
}

// The pointer leads into the form's own vectors, which are filled once in the constructor, so it
// is valid as long as the form exists.
const TFieldNoteItem* TFieldForm::ChosenNote() const {
  const bool endnotes = NoteRefCmbBx->currentIndex() == 1;
  const int32_t row = (endnotes ? EndnoteLstBx : FootnoteLstBx)->currentRow();
  const std::vector<TFieldNoteItem>& items = endnotes ? FEndnoteItems : FFootnoteItems;
  return row >= 0 && size_t(row) < items.size() ? &items[size_t(row)] : nullptr;
}

// Selects the first item with exactly this text, case included. With empty or unknown text nothing
// stays selected, which Choice reports as an empty name.
void TFieldForm::SelectText(QListWidget* list, const QString& text) {
  list->setCurrentRow(-1);
  list->clearSelection();
  if (text.isEmpty()) return;
  for (int32_t i = 0; i < list->count(); ++i) {
    if (list->item(i)->text() != text) continue;
    list->setCurrentRow(i);
    return;
  }
}

void TFieldForm::SetFieldKind(uint8_t kind, const std::vector<std::u16string>& arguments) {
  // Set before the early return, because the rule for the OK button depends on the number of
  // fields even when the entry is not changed.
  FFieldCount = arguments.size();
  const std::u16string first = arguments.empty() ? std::u16string() : arguments.front();
  const int32_t entry = FindFieldEntry(kind, first);
  if (entry < 0) {
    FieldLstBxClick();
    return;
  }
  FieldLstBx->setCurrentRow(entry);
  TFieldChoice choice;
  choice.Entry = entry;
  ReadFieldChoice(arguments, &FDoc.Styles(), FDatePictures, FTimePictures, choice);
  const TInsertableFieldInfo& info = InsertableFields()[size_t(entry)];
  if (info.Kind == FieldKind::StyleRef) {
    // An empty style, as when the fields name different ones, clears the list. Choice then returns
    // no style, and BuildFieldArguments falls back on each field's own. The bookmark list below
    // works the same way.
    SelectText(StyleLstBx, FieldQ(choice.Style));
    SearchFromBottomRadBtn->setChecked(choice.FromBottom);
    SearchFromTopRadBtn->setChecked(!choice.FromBottom);
  }
  if (info.Kind == FieldKind::PageRef) {
    HyperlinkChkBx->setChecked(choice.Hyperlink);
    RelPosChkBx->setChecked(choice.RelativePosition);
    SelectText(BookmarkLstBx, FieldQ(choice.Bookmark));
  }
  if (info.Kind == FieldKind::NoteRef) {
    NoteRefInsFormattedChkBx->setChecked(choice.NoteFormatted);
    NoteRefInsHLinkChkBx->setChecked(choice.NoteHyperlink);
    FootnoteLstBx->setCurrentRow(-1);
    EndnoteLstBx->setCurrentRow(-1);
    if (!choice.NoteBookmark.empty()) {
      const QString wanted = FieldQ(choice.NoteBookmark);
      // Bookmark names are compared without case. Notes without a bookmark can't match, since the
      // wanted name is not empty here. Footnotes are searched first, and the combo box is switched
      // so that the list holding the match is the visible one.
      const auto find = [&](const std::vector<TFieldNoteItem>& items) {
        for (size_t i = 0; i < items.size(); ++i)
          if (FieldQ(items[i].Bookmark).compare(wanted, Qt::CaseInsensitive) == 0) return int32_t(i);
        return -1;
      };
      if (const int32_t row = find(FFootnoteItems); row >= 0) {
        NoteRefCmbBx->setCurrentIndex(0);
        FootnoteLstBx->setCurrentRow(row);
      } else if (const int32_t endRow = find(FEndnoteItems); endRow >= 0) {
        NoteRefCmbBx->setCurrentIndex(1);
        EndnoteLstBx->setCurrentRow(endRow);
      }
    }
  }
  if (!choice.DatePicture.empty()) {
    const auto it = std::find(FDatePictures.begin(), FDatePictures.end(), choice.DatePicture);
    DateFmtLstBx->setCurrentRow(int32_t(it - FDatePictures.begin()));
  }
  if (!choice.TimePicture.empty()) {
    const auto it = std::find(FTimePictures.begin(), FTimePictures.end(), choice.TimePicture);
    TimeFmtLstBx->setCurrentRow(int32_t(it - FTimePictures.begin()));
  }
  if (info.OfferFlags & FieldOffer::NumberFormat) {
    // Marking the format as touched first keeps FieldLstBxClick from selecting the default item.
    // That call also brings the list to its right length before a row is set: item 5 selects row 5
    // of six rows, but is limited to row 4 when there are five.
    FNumberFormatTouched = true;
    FieldLstBxClick();
    NumFmtLstBx->setCurrentRow(std::min(choice.NumberItem, NumFmtLstBx->count() - 1));
  }
  if (!(info.OfferFlags & FieldOffer::NoCase)) CaseLstBx->setCurrentRow(choice.CaseItem);
  // Needed even after the row change above, which sends no signal when the entry was already
  // current. It also checks OK again with the note now selected.
  FieldLstBxClick();
}

// Hidden controls are read as well, so the result can hold values that don't belong to the chosen
// entry; whoever uses it must go by Entry.
TFieldChoice TFieldForm::Choice() const {
  TFieldChoice choice;
  choice.Entry = std::max(0, FieldLstBx->currentRow());
  choice.CaseItem = CaseLstBx->currentRow();
  choice.NumberItem = NumFmtLstBx->currentRow();
  const int32_t date = DateFmtLstBx->currentRow();
  if (date >= 0 && size_t(date) < FDatePictures.size()) choice.DatePicture = FDatePictures[size_t(date)];
  const int32_t time = TimeFmtLstBx->currentRow();
  if (time >= 0 && size_t(time) < FTimePictures.size()) choice.TimePicture = FTimePictures[size_t(time)];
  // A Qt item can be current without being selected, for example after a Ctrl+click takes the
  // selection off, so both are tested. The bookmark below gets the same test.
  if (QListWidgetItem* style = StyleLstBx->currentItem(); style && style->isSelected())
    choice.Style = style->text().toStdU16String();
  choice.FromBottom = SearchFromBottomRadBtn->isChecked();
  if (QListWidgetItem* bookmark = BookmarkLstBx->currentItem(); bookmark && bookmark->isSelected())
    choice.Bookmark = bookmark->text().toStdU16String();
  choice.Hyperlink = HyperlinkChkBx->isChecked();
  choice.RelativePosition = RelPosChkBx->isChecked();
  // An empty NoteBookmark can mean no note or a note without a bookmark; ExecuteFieldDialog tells
  // them apart with ChosenNote.
  if (const TFieldNoteItem* note = ChosenNote()) choice.NoteBookmark = note->Bookmark;
  choice.NoteFormatted = NoteRefInsFormattedChkBx->isChecked();
  choice.NoteHyperlink = NoteRefInsHLinkChkBx->isChecked();
  return choice;
}

// A double-click on a list arrives here with that list as sender and is not held back by a
// disabled OK button, so the check asks for the button's state itself.
void TFieldForm::DlgButtonClick(QObject* sender) {
  ValidatedDlgButtonClick(*this, sender, [this] {
    const TDlgButton* ok = DlgButtons().Button(DlgButtonKind::Ok);
    return !ok || ok->isEnabled();
  });
}

// Returns false on any result other than 1 (accepted), leaving kind and arguments as they were.
bool ExecuteFieldDialog(TDoc& doc, uint8_t& kind, std::vector<std::u16string>& arguments, QWidget* parent) {
  TFieldForm form(doc, parent);
  form.SetFieldKind(kind, arguments);
  if (form.exec() != 1) return false;
  TFieldChoice choice = form.Choice();
  const TInsertableFieldInfo& info = InsertableFields()[size_t(choice.Entry)];
  // The missing bookmark is made after OK, so cancelling adds none to the document. It is made
  // once, before the loop, and all rebuilt fields share its name.
  if (info.Kind == FieldKind::NoteRef && choice.NoteBookmark.empty()) {
    if (const TFieldNoteItem* note = form.ChosenNote(); note && note->Reference)
      choice.NoteBookmark = BookmarkNoteReference(doc, *note->Reference);
  }
  kind = info.Kind;
  // Each text goes in as the previous arguments and is replaced by the result, so a style or
  // bookmark left unchosen is taken over field by field.
  for (std::u16string& text : arguments) text = BuildFieldArguments(choice, text);
  return true;
}

}  // namespace tessarin
