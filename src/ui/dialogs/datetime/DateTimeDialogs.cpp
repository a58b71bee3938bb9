/*
 * Lets the user pick a date/time format in two layers: a model with a working copy of the formats
 * and the language, case and update choices, and a form that mirrors it in widgets. A change in a
 * widget goes to the model first, and RefreshList then brings rows, marks and buttons in line with
 * it, with FFilling set so that the refill does not set off the handlers again. List rows are
 * positions in Formats(), not format indices, so code that has a row looks the index up there. The
 * caller's formats are written only after exec returns 1. The format editor is a second form with
 * the same contract for a single UTF-8 picture.
 */
#include "ui/dialogs/datetime/DateTimeDialogs.h"

#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

#include "controls/MessageBoxes.h"
#include "controls/TDlgButtons.h"
#include "foundation/CodePages.h"
#include "foundation/SharedGlyphs.h"
#include "foundation/TLangManager.h"
#include "foundation/Utf8.h"
#include "ui/dialogs/DialogLayout.h"
#include "ui/dialogs/TDlgFormManager.h"
#include "ui/filecommands/InsertCommands.h"

namespace tessarin {

const char16_t* const RestoreDateFormatsText =
    u"Do you want to restore the original date/time formats for the selected language?";
const char16_t* const BlankDateFormatText = u"Please specify a non-blank format.";

namespace {

// Kept on each item because its row is only a position; paint and HintAt need the format index
// itself.
constexpr int32_t FormatIndexRole = Qt::UserRole;
constexpr int32_t DefaultMarkRole = Qt::UserRole + 1;  // "D", "T" or empty
constexpr int32_t LocaleGlyph = 4;
constexpr int32_t GlyphSize = 11;

// Red goes into the low byte, so QColor(255, 128, 0) becomes 0x0080FF.
uint32_t ColorRefOf(const QColor& color) {
  return uint32_t(color.red()) | uint32_t(color.green()) << 8 | uint32_t(color.blue()) << 16;
}

// The samples with the mark of the default formats at the left and the locale's glyph beside
// formats 0 and 1.
class TFormatItemDelegate final : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Draws three columns: the mark from x 2, the glyph from 13 to 23 and the sample from 27. HintAt
  // decides by the same bounds which hint belongs to a mouse position, so the offsets there and
  // here have to change together.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    const QColor back = option.palette.color(selected ? QPalette::Highlight : QPalette::Base);
    const QColor ink = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    const QRect rect = option.rect;
    // The view uses one painter for many items, so pen and font are put back by the restore at the
    // end.
    painter->save();
    painter->fillRect(rect, back);
    painter->setPen(ink);
    QFont font = option.font;
    const QString mark = index.data(DefaultMarkRole).toString();
    if (!mark.isEmpty()) {
      font.setBold(true);
      painter->setFont(font);
      painter->drawText(QRect(rect.left() + 2, rect.top(), 12, rect.height()), Qt::AlignVCenter | Qt::AlignLeft, mark);
      // Only the mark is bold; the same font object draws the sample below.
      font.setBold(false);
    }
    const int32_t formatIndex = index.data(FormatIndexRole).toInt();
    // With no shared glyphs loaded the column stays blank and the sample still starts at 27, so
    // rows with and without a glyph line up.
    if ((formatIndex == 0 || formatIndex == 1) && !SharedGlyphs().Pixels.empty()) {
      TBitmap32 glyph;
      // The row's own background goes with the request, so a selected row asks with the highlight
      // colour.
      GetSharedGlyph(LocaleGlyph, glyph, ColorRefOf(back));
      // QImage only wraps these pixels, so glyph must live until drawImage has run; both end with
      // this block.
      const QImage image(glyph.Pixels.data(), glyph.Width, glyph.Height, glyph.Stride, QImage::Format_RGB32);
      // Centres the square in the row: a height of 17 leaves (17 - 11) / 2 = 3 pixels above it.
      // The source rectangle is cut to the glyph's real size, so a smaller glyph is stretched to
      // 11 by 11 rather than read past its edge.
      painter->drawImage(QRect(rect.left() + 13, rect.top() + (rect.height() - GlyphSize) / 2, GlyphSize, GlyphSize),
                         image, QRect(0, 0, std::min(GlyphSize, glyph.Width), std::min(GlyphSize, glyph.Height)));
    }
    painter->setFont(font);
    painter->drawText(QRect(rect.left() + 27, rect.top(), rect.width() - 27, rect.height()),
                      Qt::AlignVCenter | Qt::AlignLeft, index.data(Qt::DisplayRole).toString());
    painter->restore();
  }
};

QString Q(const std::u16string& text) { return QString::fromStdU16String(text); }

}  // namespace

// The language starts as the user's language from the formats, and SetLanguage can replace it. The
// locale is held by reference and must outlive the model. The moment is fixed here, so the samples
// show one and the same instant however long the dialog stays open.
TDateTimeDialogModel::TDateTimeDialogModel(const TDateTimeFormatInfo& global, const IDateLocale& locale,
                                           TMoment moment)
    : FLocale(locale), FMoment(moment) {
  FWork.Assign(global);
  CaseMode = global.LastUsedDateTimeCaseFormat;
  Update = global.UpdDtTm;
  FLanguage = global.UserLanguage();
}

void TDateTimeDialogModel::SetLanguage(int32_t langId) { FLanguage = langId; }

// Built anew on each call for the current language, so a position is valid only until SetLanguage
// is called.
std::vector<TDateFormatItem> TDateTimeDialogModel::Formats() {
  return LangInfo().GetFormats(DateFormatKinds | TimeFormatKinds, false, &FLocale);
}

// Keeps the order of Formats(), which is what lets a list row serve as a position there. The case
// mode is applied to the finished sample, not to the picture, whose letters carry meaning.
std::vector<TDateTimeListItem> TDateTimeDialogModel::Items() {
  std::vector<TDateTimeListItem> items;
  for (const TDateFormatItem& format : Formats())
    items.push_back({ApplyDateCaseMode(FLocale.FormatDateTime(format.Picture, FLanguage, FMoment), CaseMode),
                     format.Index});
  return items;
}

// A set with 17 formats in all and 12 for dates would give 5.
int32_t TDateTimeDialogModel::TimeFormatCount() {
  const int32_t set = LangInfo().FormatSet();
  return DateTimeFormatCount(set) - DateFormatCount(set);
}

// Times are the tail of the list: with 17 formats listed and 5 of them times, positions 12 to 16
// are times. The upper end is not checked here, so a position past the list also counts as a time;
// SetDefault and EditClick check the range before they ask.
bool TDateTimeDialogModel::IsTimeFormat(int32_t position) {
  return position >= int32_t(Formats().size()) - TimeFormatCount();
}

// Searches by index, because an index need not equal its position in the list.
int32_t TDateTimeDialogModel::PositionOf(int32_t formatIndex) {
  const std::vector<TDateFormatItem> formats = Formats();
  for (size_t i = 0; i < formats.size(); ++i)
    if (formats[i].Index == formatIndex) return int32_t(i);
  return -1;
}

// The test is on the format's index and not on its position. The range check comes first, so -1
// from a list without a current row gives false.
bool TDateTimeDialogModel::CanEdit(int32_t position) {
  const std::vector<TDateFormatItem> formats = Formats();
  return position >= 0 && position < int32_t(formats.size()) && formats[size_t(position)].Index > 1;
}

// Overrides are looked up by format index and may be fewer than the formats; a missing entry
// counts like an empty one, as no override.
bool TDateTimeDialogModel::CanRestore() {
  const std::vector<std::string>& overrides = LangInfo().Overrides();
  for (const TDateFormatItem& format : Formats())
    if (format.Index < int32_t(overrides.size()) && !overrides[size_t(format.Index)].empty()) return true;
  return false;
}

// The kind of format at the position decides which of the two defaults changes, so the caller need
// not say. As in the other methods that change the language's info, the stored flag is set along
// with it.
void TDateTimeDialogModel::SetDefault(int32_t position) {
  const std::vector<TDateFormatItem> formats = Formats();
  if (position < 0 || position >= int32_t(formats.size())) return;
  TLangDateTimeFormatInfo& info = LangInfo();
  if (IsTimeFormat(position)) {
    info.SetDefTimeFmt(formats[size_t(position)].Index);
  } else {
    info.SetDefDateFmt(formats[size_t(position)].Index);
  }
  info.SetStored(true);
}

// CanEdit has to come first, as it also guards the index into formats. An unchanged picture
// returns false before anything is written, so pressing OK in the editor without a change makes no
// override.
bool TDateTimeDialogModel::SetPicture(int32_t position, const std::string& picture) {
  const std::vector<TDateFormatItem> formats = Formats();
  if (!CanEdit(position) || formats[size_t(position)].Picture == picture) return false;
  LangInfo().SetOverride(formats[size_t(position)].Index, picture);
  LangInfo().SetStored(true);
  return true;
}

// Puts an empty override on each listed format of the current language, which CanRestore then
// reads as none. The default and last used formats stay as they are, and so do other languages.
void TDateTimeDialogModel::Restore() {
  TLangDateTimeFormatInfo& info = LangInfo();
  for (const TDateFormatItem& format : Formats()) info.SetOverride(format.Index, std::string());
  info.SetStored(true);
}

// The last used format goes into the working copy before Assign, or it would not reach global. A
// position outside the list skips that step alone; the rest is still committed.
void TDateTimeDialogModel::Commit(int32_t position, TDateTimeFormatInfo& global) {
  const std::vector<TDateFormatItem> formats = Formats();
  if (position >= 0 && position < int32_t(formats.size())) {
    LangInfo().SetLastDateFmt(formats[size_t(position)].Index);
    LangInfo().SetStored(true);
  }
  global.Assign(FWork);
  // Case and update are held beside FWork, so they are written after Assign and hold whatever the
  // copy carried.
  global.LastUsedDateTimeCaseFormat = CaseMode;
  global.UpdDtTm = Update;
}

// Builds the widgets, fills them from the model, and connects the handlers last, so that the first
// fill does not run through them. The locale is kept by reference and must outlive the form.
TDateTimeForm::TDateTimeForm(const TDateTimeFormatInfo& global, const IDateLocale& locale, int32_t langId,
                             const std::vector<int32_t>& languages, TMoment moment, QWidget* parent)
    : TStdDlgForm(440, 320, parent), FModel(global, locale, moment), FLocale(locale) {
  setObjectName(QStringLiteral("DateTimeForm"));
  setWindowTitle(QStringLiteral("Date & Time"));
  SetHelpId(DateTimeHelpContext);
  FmtLstBx = new QListWidget(this);
  // The list does not take ownership of a delegate, so the list is made its parent and frees it.
  FmtLstBx->setItemDelegate(new TFormatItemDelegate(FmtLstBx));
  FmtLstBx->setFont(QFont(QStringLiteral("Arial"), 9));
  FmtLstBx->setMinimumSize(300, 260);
  FmtLstBx->setMouseTracking(true);
  // Tooltip events of an item view arrive at its viewport, so the filter sits there and not on the
  // list.
  FmtLstBx->viewport()->installEventFilter(this);
  DefDateFmtBtn = new QPushButton(Ui(u"Default &Date"), this);
  DefTimeFmtBtn = new QPushButton(Ui(u"Default &Time"), this);
  EditBtn = new QPushButton(Ui(u"&Edit..."), this);
  RestoreBtn = new QPushButton(Ui(u"&Restore..."), this);
  LangCmbBx = new QComboBox(this);
  CaseLstBx = new QListWidget(this);
  // The row number is stored as CaseMode, 0 to 4, so this order must match what ApplyDateCaseMode
  // does with each value.
  for (const char16_t* name : {u"Original case", u"Uppercase", u"Lowercase", u"First capital", u"Title case"})
    CaseLstBx->addItem(Ui(name));
  // Makes room for exactly the five rows: with rows of 16 pixels and a frame of 1 that is 80 + 2 +
  // 2 = 84.
  CaseLstBx->setFixedHeight(CaseLstBx->sizeHintForRow(0) * 5 + 2 * CaseLstBx->frameWidth() + 2);
  AutoUpdateChkBx = new QCheckBox(Ui(u"&Update automatically"), this);

  // The id travels as item data, so the box can be searched and read by language whatever the
  // order of its names.
  for (int32_t id : languages)
    LangCmbBx->addItem(QString::fromStdU16String(AnsiToWide(GetLangManager().GetLanguageName(id), SystemAnsiCodePage())), id);

  auto* grid = new QGridLayout;
  auto* left = new QVBoxLayout;
  left->addWidget(BuddyLabel(u"Available &formats:", FmtLstBx, this));
  left->addWidget(FmtLstBx, 1);
  auto* defaults = new QHBoxLayout;
  for (QPushButton* button : {DefDateFmtBtn, DefTimeFmtBtn, EditBtn, RestoreBtn}) defaults->addWidget(button);
  left->addLayout(defaults);
  auto* right = new QVBoxLayout;
  right->addWidget(BuddyLabel(u"&Language:", LangCmbBx, this));
  right->addWidget(LangCmbBx);
  right->addWidget(BuddyLabel(u"F&ormatting:", CaseLstBx, this));
  right->addWidget(CaseLstBx);
  right->addWidget(AutoUpdateChkBx);
  right->addStretch(1);
  grid->addLayout(left, 0, 0);
  grid->addLayout(right, 0, 1);
  LayOutStdDialog(*this, grid);

  FFilling = true;
  int32_t row = LangCmbBx->findData(langId);
  // Falls back from the language asked for to the user's default and then to the first row, as max
  // turns a second -1 into 0.
  if (row < 0) row = LangCmbBx->findData(locale.UserDefaultLanguage());
  LangCmbBx->setCurrentIndex(std::max(row, 0));
  // With no languages in the box the model keeps the one it took from the formats; an empty box's
  // data would read as language 0.
  if (LangCmbBx->count() > 0) FModel.SetLanguage(LangCmbBx->currentData().toInt());
  // A stored mode above 4 shows as the last row instead of leaving none selected.
  CaseLstBx->setCurrentRow(std::clamp(int32_t(FModel.CaseMode), 0, 4));
  AutoUpdateChkBx->setChecked(FModel.Update);
  FFilling = false;
  RefreshList();
  // The rows must exist before one can be made current, hence the refresh above. A last used
  // format that this language does not list leaves the first row chosen.
  const int32_t last = FModel.PositionOf(FModel.LangInfo().LastDateFmt());
  if (last >= 0) FmtLstBx->setCurrentRow(last);
  // The row handler is not connected yet, so the buttons have to be brought in line with the new
  // row here.
  RefreshList();

  connect(LangCmbBx, &QComboBox::currentIndexChanged, this, [this] { LanguageChanged(); });
  // The clamp turns -1, sent when no row is current, into mode 0 before the value is narrowed to a
  // byte.
  connect(CaseLstBx, &QListWidget::currentRowChanged, this, [this](int row) {
    if (FFilling) return;
    FModel.CaseMode = uint8_t(std::clamp(row, 0, 4));
    RefreshList();
  });
  connect(AutoUpdateChkBx, &QCheckBox::toggled, this, [this](bool on) { FModel.Update = on; });
  connect(FmtLstBx, &QListWidget::currentRowChanged, this, [this] {
    if (!FFilling) RefreshList();
  });
  // A double click takes the path of the dialog's buttons, with the list as sender.
  connect(FmtLstBx, &QListWidget::itemDoubleClicked, this, [this] { DlgButtonClick(FmtLstBx); });
  connect(DefDateFmtBtn, &QPushButton::clicked, this, [this] { DefaultClick(false); });
  connect(DefTimeFmtBtn, &QPushButton::clicked, this, [this] { DefaultClick(true); });
  connect(EditBtn, &QPushButton::clicked, this, &TDateTimeForm::EditClick);
  connect(RestoreBtn, &QPushButton::clicked, this, &TDateTimeForm::RestoreClick);
  FmtLstBx->setFocus();
}

// The model must have the new language before the refresh reads from it. The row number is kept
// where the new list is long enough, even though another format may now stand in that row.
void TDateTimeForm::LanguageChanged() {
  if (FFilling) return;
  FModel.SetLanguage(LangCmbBx->currentData().toInt());
  RefreshList();
  FmtLstBx->setFocus();
}

// Rows are updated in place instead of cleared, which keeps the current row and the scroll
// position. Missing rows are appended and surplus ones taken from the end; takeItem gives up
// ownership, so they are deleted here.
void TDateTimeForm::RefreshList() {
  // Taking rows out and setting the current row emit currentRowChanged, whose handler would
  // otherwise call back into this method.
  FFilling = true;
  const std::vector<TDateTimeListItem> items = FModel.Items();
  const TLangDateTimeFormatInfo& info = FModel.LangInfo();
  for (size_t i = 0; i < items.size(); ++i) {
    const QString text = Q(items[i].Sample);
    // The date default is tested first, so an index that were both would show D; HintAt asks in
    // the same order.
    const QString mark = items[i].Index == info.DefDateFmt() ? QStringLiteral("D")
                         : items[i].Index == info.DefTimeFmt() ? QStringLiteral("T")
                                                               : QString();
    QListWidgetItem* item = int32_t(i) < FmtLstBx->count() ? FmtLstBx->item(int(i)) : nullptr;
    if (!item) {
      // Constructed with the list as its parent, the item appends itself and so becomes row i.
      item = new QListWidgetItem(FmtLstBx);
    }
    if (item->text() != text || item->data(FormatIndexRole).toInt() != items[i].Index) {
      item->setText(text);
      item->setData(FormatIndexRole, items[i].Index);
    }
    item->setData(DefaultMarkRole, mark);
  }
  while (FmtLstBx->count() > int(items.size())) delete FmtLstBx->takeItem(FmtLstBx->count() - 1);
  // Gives the buttons a row to act on after the first fill.
  if (FmtLstBx->currentRow() < 0 && FmtLstBx->count() > 0) FmtLstBx->setCurrentRow(0);
  const int32_t row = FmtLstBx->currentRow();
  const bool time = FModel.IsTimeFormat(row);
  // At most one of the two default buttons is enabled, and neither when the list is empty.
  DefDateFmtBtn->setEnabled(row >= 0 && !time);
  DefTimeFmtBtn->setEnabled(row >= 0 && time);
  EditBtn->setEnabled(FModel.CanEdit(row));
  RestoreBtn->setEnabled(FModel.CanRestore());
  FmtLstBx->viewport()->update();
  FFilling = false;
}

// The argument is not used: SetDefault tells date from time by the row, and RefreshList enables
// only the button that fits it.
void TDateTimeForm::DefaultClick(bool) {
  FModel.SetDefault(FmtLstBx->currentRow());
  RefreshList();
}

// CanEdit is asked before the row is used as an index. The editor works on a copy of the picture,
// and the list is refreshed only when SetPicture reports a real change.
void TDateTimeForm::EditClick() {
  const int32_t row = FmtLstBx->currentRow();
  if (!FModel.CanEdit(row)) return;
  std::string picture = FModel.Formats()[size_t(row)].Picture;
  const bool time = FModel.IsTimeFormat(row);
  const bool ok = EditFormat ? EditFormat(picture, time, FModel.Language())
                             : ExecuteEditDateFmtDialog(picture, time, FModel.Language(), FLocale, this);
  if (ok && FModel.SetPicture(row, picture)) RefreshList();
}

// Any answer but Yes leaves the overrides alone. A Confirm function, when set, replaces the
// message box.
void TDateTimeForm::RestoreClick() {
  const bool yes = Confirm ? Confirm(RestoreDateFormatsText)
                           : ShowMessageBox(RestoreDateFormatsText, MsgKind::Confirmation, MsgSet::YesNo) == MsgResult::Yes;
  if (!yes) return;
  FModel.Restore();
  RefreshList();
}

void TDateTimeForm::Commit(TDateTimeFormatInfo& global) { FModel.Commit(FmtLstBx->currentRow(), global); }

// Follows the columns of the delegate's paint: x below 13 is the mark, 13 to 24 the glyph. On the
// row of format 1, x = 20 gives the "Long Date" hint, while x = 5 gives a hint only if that format
// is a default.
std::u16string TDateTimeForm::HintAt(int32_t row, int32_t x) {
  if (row < 0 || row >= FmtLstBx->count()) return {};
  const int32_t index = FmtLstBx->item(row)->data(FormatIndexRole).toInt();
  const TLangDateTimeFormatInfo& info = FModel.LangInfo();
  if (x < 13) {
    if (index == info.DefDateFmt()) return u"Default date format for the selected language";
    if (index == info.DefTimeFmt()) return u"Default time format for the selected language";
    return {};
  }
  if (x <= 24 && index == 0) return u"\"Short Date\" format from the Windows Regional Settings";
  if (x <= 24 && index == 1) return u"\"Long Date\" format from the Windows Regional Settings";
  return {};
}

// Below the last row indexAt is invalid, so HintAt gets -1 and the empty hint hides a tooltip
// still showing. Returning true ends the event here, so the view does not handle it as well.
bool TDateTimeForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FmtLstBx->viewport() && event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = FmtLstBx->indexAt(help->pos());
    const std::u16string hint = HintAt(index.isValid() ? index.row() : -1, help->pos().x());
    if (hint.empty()) {
      QToolTip::hideText();
    } else {
      QToolTip::showText(help->globalPos(), Q(hint), FmtLstBx->viewport());
    }
    return true;
  }
  return TStdDlgForm::eventFilter(watched, event);
}

std::u16string DateFormatLegend(bool timeOnly) {
  static const char16_t* const DateElements[][2] = {
      {u"d", u"Day of the month as digits without leading zeros for single-digit days (5)."},
      {u"dd", u"Day of the month as digits with leading zeros for single-digit days (05)."},
      {u"ddd", u"Day of the week as a three-letter abbreviation (Mon)."},
      {u"dddd", u"Day of the week as its full name (Monday)."},
      {u"M", u"Month as digits without leading zeros for single-digit months (7)."},
      {u"MM", u"Month as digits with leading zeros for single-digit months (07)."},
      {u"MMM", u"Month as a three-letter abbreviation (Jul)."},
      {u"MMMM", u"Month as its full name (July)."},
      {u"y", u"Year as last two digits, but with no leading zero for years less than 10 (9)."},
      {u"yy", u"Year as last two digits, but with leading zero for years less than 10 (09)."},
      {u"yyyy", u"Year represented by full four digits (2009)."},
  };
  static const char16_t* const TimeElements[][2] = {
      {u"h", u"Hours with no leading zero for single-digit hours; 12-hour clock (3)."},
      {u"hh", u"Hours with leading zero for single-digit hours; 12-hour clock (03)."},
      {u"H", u"Hours with no leading zero for single-digit hours; 24-hour clock (15)."},
      {u"HH", u"Hours with leading zero for single-digit hours; 24-hour clock (08)."},
      {u"m", u"Minutes with no leading zero for single-digit minutes (7)."},
      {u"mm", u"Minutes with leading zero for single-digit minutes (07)."},
      {u"s", u"Seconds with no leading zero for single-digit seconds (4)."},
      {u"ss", u"Seconds with leading zero for single-digit seconds (04)."},
      {u"t", u"One-character time marker string, such as A or P."},
      {u"tt", u"Multi-character time marker string, such as AM or PM."},
  };
  std::u16string text;
  // Puts the blank line before an element and not after it, so the text does not begin with one.
  // The tab lines the descriptions up at the memo's tab stop.
  const auto add = [&text](const char16_t* element, const char16_t* description) {
    if (!text.empty()) text += u"\n\n";
    text += element;
    text += u"\t";
    text += description;
  };
  // Date elements come first and are left out for a time format; the time elements are listed in
  // both cases.
  if (!timeOnly)
    for (const auto& entry : DateElements) add(entry[0], entry[1]);
  for (const auto& entry : TimeElements) add(entry[0], entry[1]);
  text += u"\n\nNote that the elements must be in uppercase or lowercase as shown.";
  text += u"\n\nCharacters that are enclosed in single quotation marks will appear in the same location and "
          u"unchanged in the final date/time string.";
  return text;
}

TEditDateFmtForm::TEditDateFmtForm(const std::string& picture, bool timeOnly, int32_t langId,
                                   const IDateLocale& locale, TMoment moment, QWidget* parent)
    : TStdDlgForm(400, 320, parent), FLocale(locale), FLang(langId), FMoment(moment) {
  setWindowTitle(QStringLiteral("Edit Date/Time Format"));
  FormatEdt = new QLineEdit(this);
  // Counts characters in the field, not bytes of the UTF-8 picture; longer text is cut to this
  // length.
  FormatEdt->setMaxLength(100);
  PreviewEdt = new QLineEdit(this);
  PreviewEdt->setReadOnly(true);
  PreviewEdt->setFont(QFont(QStringLiteral("Arial"), 9));
  LegendMemo = new QPlainTextEdit(this);
  LegendMemo->setReadOnly(true);
  LegendMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  LegendMemo->setPlainText(Q(DateFormatLegend(timeOnly)));
  LegendMemo->setTabStopDistance(50);
  LegendMemo->setMinimumSize(380, 200);
  auto* content = new QVBoxLayout;
  content->addWidget(BuddyLabel(u"&Format:", FormatEdt, this));
  content->addWidget(FormatEdt);
  content->addWidget(new QLabel(QStringLiteral("Preview:"), this));
  content->addWidget(PreviewEdt);
  content->addWidget(BuddyLabel(u"Use the following &elements to construct a date/time format:", LegendMemo, this));
  content->addWidget(LegendMemo);
  LayOutStdDialog(*this, content);
  connect(FormatEdt, &QLineEdit::textChanged, this, &TEditDateFmtForm::FormatChanged);
  FormatEdt->setText(QString::fromStdU16String(Utf8ToWide(picture)));
  // Setting an empty picture leaves the text unchanged and emits no signal, so the preview is
  // filled explicitly once.
  FormatChanged();
  FormatEdt->setFocus();
}

// Runs on each change of the text. An empty format clears the preview without asking the locale.
void TEditDateFmtForm::FormatChanged() {
  const std::u16string format = FormatEdt->text().toStdU16String();
  PreviewEdt->setText(format.empty() ? QString() : Q(FLocale.FormatDateTime(WideToUtf8(format), FLang, FMoment)));
}

// The check passed along refuses an empty format, puts the focus back into the field and tells the
// user, through Inform when one is set.
void TEditDateFmtForm::DlgButtonClick(QObject* sender) {
  ValidatedDlgButtonClick(*this, sender, [this] {
    if (!FormatEdt->text().isEmpty()) return true;
    FormatEdt->setFocus();
    if (Inform) {
      Inform(BlankDateFormatText);
    } else {
      ShowInformation(BlankDateFormatText);
    }
    return false;
  });
}

// The preview shows the moment at which the editor opens. The caller's picture is written only on
// a result of 1 and keeps its value otherwise.
bool ExecuteEditDateFmtDialog(std::string& picture, bool timeOnly, int32_t langId, const IDateLocale& locale,
                              QWidget* parent) {
  TEditDateFmtForm form(picture, timeOnly, langId, locale, std::chrono::system_clock::now(), parent);
  if (form.exec() != 1) return false;
  picture = WideToUtf8(form.FormatEdt->text().toStdU16String());
  return true;
}

// The language ids keep the language manager's order. On any result but 1 both langId and global
// stay untouched; on 1 the form is still alive when the formats and then the language are read
// from it.
bool ExecuteDateTimeDialog(int32_t& langId, TDateTimeFormatInfo& global, const IDateLocale& locale, QWidget* parent) {
  std::vector<int32_t> languages;
  for (const TLanguageEntry& entry : GetLangManager().Languages()) languages.push_back(entry.Id);
  TDateTimeForm form(global, locale, langId, languages, std::chrono::system_clock::now(), parent);
  if (form.exec() != 1) return false;
  form.Commit(global);
  langId = form.Model().Language();
  return true;
}

}  // namespace tessarin
