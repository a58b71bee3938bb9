/*
 * Runs the Table Properties dialog: it shows the row and cell records of a TTablePropsModel on six
 * pages, edits those records and applies them to the document in one operation on OK. User changes
 * arrive in ControlChange, which updates the records and then calls SetDataToControls to refill
 * the controls from them. FFilled marks the time when changes come from the user and not from a
 * refill, FPending holds a width that is typed but not yet applied, and FRefillNeeded asks for a
 * complete refill. The border preview lays out a small hidden document and overlays clickable
 * areas on its edges. The remaining functions write the current properties out as the default
 * table.
 */
#include "ui/dialogs/table/TablePropsForm.h"

#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "controls/MessageBoxes.h"
#include "controls/TDlgButtons.h"
#include "controls/TValidationEdit.h"
#include "document/editing/TableQueries.h"
#include "document/layout/BoxPaint.h"
#include "document/layout/SelectionQueries.h"
#include "document/layout/TBox.h"
#include "document/model/SectionSettings.h"
#include "document/model/TDocState.h"
#include "document/model/TDocView.h"
#include "document/model/TSection.h"
#include "document/model/TCompoundFragment.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "document/io/SaveCommands.h"
#include "foundation/Errors.h"
#include "foundation/FormatRecords.h"
#include "foundation/Paths.h"
#include "foundation/UndefValue.h"
#include "platform/ICanvas.h"
#include "platform/TBitmap32.h"
#include "foundation/TColorManager.h"
#include "foundation/TOptions.h"
#include "foundation/TStyleManager.h"
#include "foundation/TMemory.h"
#include "document/model/ContentTags.h"
#include "document/model/TPar.h"
#include "foundation/Units.h"
#include "foundation/Utf8.h"
#include "ui/dialogs/DialogLayout.h"
#include "ui/dialogs/TColorBox.h"
#include "ui/dialogs/table/TableDialogs.h"
#include "ui/docwindow/DocWindowServices.h"

namespace tessarin {

// Widths are in twentieths of a point, so 5 is a quarter point and 120 is six points. The width
// combo stores them as item data and finds a border's entry by that value.
const std::array<TBorderWidthItem, 9> BorderWidths{{{5, u"\u00BC pt"},
                                                    {10, u"\u00BD pt"},
                                                    {15, u"\u00BE pt"},
                                                    {20, u"1 pt"},
                                                    {30, u"1 \u00BD pt"},
                                                    {45, u"2 \u00BC pt"},
                                                    {60, u"3 pt"},
                                                    {90, u"4 \u00BD pt"},
                                                    {120, u"6 pt"}}};

namespace {

// In twips, 1440 to the inch: 22 times 1440 is 31680. It is the upper limit of the measured edits
// on all pages.
constexpr int32_t TwentyTwoInches = 31680;
// An eighth of an inch in twips, the narrowest table that can be typed as a measured width.
constexpr int32_t MinTableTwips = 180;
// State pushed on the document while the accepted changes are applied in ExecuteTablePropsDialog,
// and popped again on success and on failure.
constexpr uint8_t FormattingTableState = 146;
constexpr int32_t LongPressMs = 1000;
constexpr int32_t PreviewHeight = 145;
constexpr int32_t PreviewMargin = 25;

// Kept for the program run: the page shown last and the two targets.
struct TRememberedPropsState {
  int32_t Page = 0;
  int32_t BorderTarget = 0;
  int32_t ShadingTarget = 0;
};
// One shared instance, read when a form is built and written when OK passes validation, so a
// cancelled dialog leaves the targets as they were.
TRememberedPropsState& RememberedPropsState() {
  static TRememberedPropsState remembered;
  return remembered;
}

// Without program options the unit code is 1, inches, which matches the names in PropsUnitName.
int32_t PropsMeasurement() { return OptionsExist() ? Options().General.Measurements : 1; }

QString PropsUnitName() {
  switch (PropsMeasurement()) {
    case 0: return QStringLiteral("Centimeters");
    case 1: return QStringLiteral("Inches");
    case 2: return QStringLiteral("Points");
    case 3: return QStringLiteral("Picas");
    default: return QStringLiteral("Millimeters");
  }
}


// A value over several items: the common one, or MixedValue.
struct TCommonValue {
  bool Any = false;
  int32_t Value = 0;
  // The first value is taken as it is, and a different one turns the result into MixedValue. It
  // stays mixed from then on: 300, 300, 450, 300 ends mixed even though the last value equals the
  // first.
  void Add(int32_t v) {
    if (!Any) Value = v;
    else if (Value != v) Value = MixedValue;
    Any = true;
  }
  bool Mixed() const { return Any && Value == MixedValue; }
};

// The grey state can be clicked only if the caller allows it or the value is mixed now. Callers
// allow it when the opening values differed, so the user can click back to grey and get each row's
// old value again.
void SetRowCheck(QCheckBox* box, int32_t value, bool allowGray) {
  box->setTristate(allowGray || value == MixedValue);
  box->setCheckState(value == MixedValue ? Qt::PartiallyChecked : value != 0 ? Qt::Checked : Qt::Unchecked);
}

std::u16string PointNumber(int32_t n) {
  // Digits and the minus sign are plain ASCII, so widening them one by one gives valid UTF-16.
  const std::string text = std::to_string(n);
  return std::u16string(text.begin(), text.end());
}

// A glyph of the border buttons: a grid of the shape with the lines the button sets drawn
// strong, the rest faint.
QIcon BorderButtonGlyph(int32_t button, int32_t shape, const QColor& ink) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  const QRect box(1, 1, 13, 13);
  // The shape is a pair of flags: 1 means an inner horizontal line, 2 an inner vertical one, 3
  // both and 0 a single cell.
  const bool rows = shape == 1 || shape == 3;
  const bool columns = shape == 2 || shape == 3;
  QColor faint = ink;
  faint.setAlpha(70);
  const auto line = [&](QLine l, bool strong) {
    p.setPen(QPen(strong ? ink : faint, 1, strong ? Qt::SolidLine : Qt::DotLine));
    p.drawLine(l);
  };
  // The button number works the same way: 1 covers the inside lines, 2 the outside lines, 3 both
  // and 0 none, so button 0 draws every line faint.
  const bool outside = button == 2 || button == 3;
  const bool inside = button == 1 || button == 3;
  line(QLine(box.topLeft(), box.topRight()), outside);
  line(QLine(box.bottomLeft(), box.bottomRight()), outside);
  line(QLine(box.topLeft(), box.bottomLeft()), outside);
  line(QLine(box.topRight(), box.bottomRight()), outside);
  if (rows) line(QLine(box.left(), box.center().y(), box.right(), box.center().y()), inside);
  if (columns) line(QLine(box.center().x(), box.top(), box.center().x(), box.bottom()), inside);
  return QIcon(pixmap);
}

QIcon BorderWidthGlyph(const TBorderWidthItem& item, const QFont& font, const QColor& ink) {
  const QFontMetrics metrics(font);
  // The label column is as wide as the widest label of the whole list, so the sample lines of all
  // items start at the same place.
  int32_t labelWidth = 0;
  for (const TBorderWidthItem& i : BorderWidths)
    labelWidth = std::max(labelWidth, metrics.horizontalAdvance(QString::fromStdU16String(i.Label)));
  const int32_t width = labelWidth + 5 + 10 + 70;
  const int32_t height = metrics.height() + 2;
  QPixmap pixmap(width, height);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setFont(font);
  p.setPen(ink);
  p.drawText(QRect(0, 0, labelWidth, height), Qt::AlignRight | Qt::AlignVCenter, QString::fromStdU16String(item.Label));
  // Converts twips to pixels at 96 per inch, with at least one pixel. A width of 120 gives 8
  // pixels; a width of 5 rounds to 0 and is raised to 1 so that the line can still be seen.
  const int32_t thickness = std::max(1, int32_t(std::lround(item.Width * 96.0 / 1440.0)));
  p.fillRect(QRect(labelWidth + 15, (height - thickness) / 2, width - labelWidth - 25, thickness), ink);
  return QIcon(pixmap);
}

}  // namespace

// Writes a width in twentieths of a point as whole points and quarters: 30 gives 1 and a rest of
// 10, so "1 1/2"; 15 gives "3/4"; 45 gives "2 1/4". A width that is no multiple of 5 becomes a
// decimal, 7 giving "0.35".
std::u16string BorderWidthPoints(int32_t w) {
  if (w % 5 != 0) {
    // The conversion yields six decimals, so trailing zeros are cut; the test for a point keeps
    // the loop from eating zeros of a whole number.
    std::string text = std::to_string(w * 0.05);
    while (text.find('.') != std::string::npos && (text.back() == '0' || text.back() == '.')) text.pop_back();
    return std::u16string(text.begin(), text.end());
  }
  std::u16string text;
  if (w >= 20) text = PointNumber(w / 20);
  const int32_t rest = w % 20;
  if (rest != 0) {
    if (!text.empty()) text += u" ";
    text += rest == 10 ? u"1/2" : PointNumber(rest / 5) + u"/4";
  }
  return text;
}

TBorderPreview::TBorderPreview(TTablePropsForm& form, QWidget* parent) : QWidget(parent), FForm(form) {
  // Without tracking, move events would arrive only while a button is held, and the edges could
  // not light up under the pointer.
  setMouseTracking(true);
  setFixedHeight(PreviewHeight);
  setMinimumWidth(240);
}

void TBorderPreview::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, Image);
}

void TBorderPreview::mouseMoveEvent(QMouseEvent* event) { FForm.BorderPaintBoxMouseMove(event->position().toPoint()); }

void TBorderPreview::mousePressEvent(QMouseEvent* event) {
  // The move comes first for two reasons: the edge under the press must be the hovered one, and a
  // refill started by the move resets the press time that the next call records.
  FForm.BorderPaintBoxMouseMove(event->position().toPoint());
  FForm.BorderPaintBoxMouseDown(event->button());
}

void TBorderPreview::mouseReleaseEvent(QMouseEvent* event) {
  FForm.BorderPaintBoxMouseUp(event->button(), event->globalPosition().toPoint());
}

void TBorderPreview::leaveEvent(QEvent*) { FForm.BorderPaintBoxLeave(); }

void TBorderPreview::resizeEvent(QResizeEvent*) {
  // The height is fixed, so only a new width calls for a new picture.
  if (Image.width() != width()) FForm.PaintBorderPreview();
}

// The hint is asked for when the tooltip is due, because it depends on the edge under the pointer
// at that moment. An empty hint hides a tooltip still on show.
bool TBorderPreview::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    const QString hint = FForm.BorderPaintBoxHint();
    if (hint.isEmpty()) QToolTip::hideText();
    else QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), hint, this);
    return true;
  }
  return QWidget::event(event);
}

// Makes an edit in the user's unit with two decimals and limits given in twips. Every edit reports
// to ControlChange, including when code sets its value, which is why that method has to tell fills
// from typing.
TValidationEdit* TTablePropsForm::MakeEdit(QWidget* parent, int32_t minTwips, int32_t maxTwips) {
  auto* edit = new TValidationEdit(parent);
  edit->SetNrOfDigitsAfterSeparator(2);
  edit->SetTailString(Utf8ToWide(GetUnitSuffix()));
  edit->SetMin(TwipsToUnits(minTwips));
  edit->SetMax(TwipsToUnits(maxTwips));
  edit->OnValueChanged = [this](QObject* sender) { ControlChange(sender); };
  return edit;
}

// The range check is off while the value is set, so that a measure already in the document is
// shown as it is even when it lies outside the limits for typing.
void TTablePropsForm::ShowTwips(TValidationEdit* edit, int32_t twips) {
  edit->SetRangeCheck(false);
  edit->SetValue(TwipsToUnits(twips));
  edit->SetRangeCheck(true);
}

// Switches an edit between percent and measured width. With one decimal the integer value counts
// tenths of a percent, so 1000 reads as 100.0%; otherwise it counts hundredths of the user's unit.
void TTablePropsForm::SetPercentMode(TValidationEdit* edit, bool percent, int32_t minTenths, int32_t maxTenths,
                                     int32_t minTwips) {
  if (percent) {
    edit->SetNrOfDigitsAfterSeparator(1);
    edit->SetTailString(u"%");
    edit->SetMin(minTenths);
    edit->SetMax(maxTenths);
  } else {
    edit->SetNrOfDigitsAfterSeparator(2);
    edit->SetTailString(Utf8ToWide(GetUnitSuffix()));
    edit->SetMin(TwipsToUnits(minTwips));
    edit->SetMax(TwipsToUnits(TwentyTwoInches));
  }
}

TTablePropsForm::TTablePropsForm(TTablePropsModel& model, QWidget* parent)
    : TStdDlgForm(460, 360, parent), FModel(model) {
  setWindowTitle(QStringLiteral("Table Properties"));
  SetHelpId(TablePropsHelpTopic);
  // The opening records are kept as a baseline: grey check boxes restore from them, and so do cell
  // margins when the same-as-table box is cleared. The copy has to be taken before any control can
  // change the model.
  FUnedited = model.Records();
  Pages = new QTabWidget(this);
  // The entry order is fixed: index 0 is percent and index 1 the measured unit, and ControlChange
  // tests these indexes. The activated signal comes only from the user, so setting the index in a
  // refill does not come back as a change.
  const auto widthCombo = [this](QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->addItems({QStringLiteral("Percent"), PropsUnitName()});
    connect(combo, &QComboBox::activated, this, [this, combo] { ControlChange(combo); });
    return combo;
  };
  // Like activated, clicked is not emitted by setChecked, so the refills can set radio buttons and
  // check boxes without being taken for user input.
  const auto radio = [this](const char16_t* text, QWidget* parent) {
    auto* button = new QRadioButton(Ui(text), parent);
    connect(button, &QRadioButton::clicked, this, [this, button] { ControlChange(button); });
    return button;
  };
  const auto check = [this](const char16_t* text, QWidget* parent) {
    auto* box = new QCheckBox(Ui(text), parent);
    connect(box, &QCheckBox::clicked, this, [this, box] { ControlChange(box); });
    return box;
  };
  const auto button = [this](const char16_t* text, QWidget* parent) {
    auto* b = new QPushButton(Ui(text), parent);
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, [this, b] { ControlChange(b); });
    return b;
  };

  // Table page.
  auto* table = new QWidget;
  TableWidthEdt = MakeEdit(table, MinTableTwips, TwentyTwoInches);
  TableWidthCmbBx = widthCombo(table);
  auto* alignment = new QGroupBox(QStringLiteral("Alignment"), table);
  TableLAlignRadBtn = radio(u"&Left", alignment);
  TableCAlignRadBtn = radio(u"&Center", alignment);
  TableRAlignRadBtn = radio(u"&Right", alignment);
  // The indent may be negative, which lets the table start to the left of the reference edge.
  LeftIndentEdt = MakeEdit(alignment, -TwentyTwoInches, TwentyTwoInches);
  auto* alignGrid = new QGridLayout(alignment);
  alignGrid->addWidget(TableLAlignRadBtn, 0, 0);
  alignGrid->addWidget(TableCAlignRadBtn, 0, 1);
  alignGrid->addWidget(TableRAlignRadBtn, 0, 2);
  alignGrid->addWidget(BuddyLabel(u"&Indent from left:", LeftIndentEdt, alignment), 1, 0);
  alignGrid->addWidget(LeftIndentEdt, 1, 1);
  auto* margins = new QGroupBox(QStringLiteral("Default cell margins"), table);
  DefLMarginEdt = MakeEdit(margins, 0, TwentyTwoInches);
  DefTMarginEdt = MakeEdit(margins, 0, TwentyTwoInches);
  DefRMarginEdt = MakeEdit(margins, 0, TwentyTwoInches);
  DefBMarginEdt = MakeEdit(margins, 0, TwentyTwoInches);
  auto* marginGrid = new QGridLayout(margins);
  marginGrid->addWidget(BuddyLabel(u"L&eft:", DefLMarginEdt, margins), 0, 0);
  marginGrid->addWidget(DefLMarginEdt, 0, 1);
  marginGrid->addWidget(BuddyLabel(u"&Top:", DefTMarginEdt, margins), 0, 2);
  marginGrid->addWidget(DefTMarginEdt, 0, 3);
  marginGrid->addWidget(BuddyLabel(u"Ri&ght:", DefRMarginEdt, margins), 1, 0);
  marginGrid->addWidget(DefRMarginEdt, 1, 1);
  marginGrid->addWidget(BuddyLabel(u"&Bottom:", DefBMarginEdt, margins), 1, 2);
  marginGrid->addWidget(DefBMarginEdt, 1, 3);
  auto* tableBox = new QGridLayout(table);
  tableBox->addWidget(BuddyLabel(u"&Width:", TableWidthEdt, table), 0, 0);
  tableBox->addWidget(TableWidthEdt, 0, 1);
  tableBox->addWidget(TableWidthCmbBx, 0, 2);
  tableBox->addWidget(alignment, 1, 0, 1, 4);
  tableBox->addWidget(margins, 2, 0, 1, 4);
  tableBox->setColumnStretch(3, 1);
  tableBox->setRowStretch(3, 1);
  Pages->addTab(table, QStringLiteral("Table"));

  // Row page.
  auto* row = new QWidget;
  PrevRowBtn = button(u"<< &Previous", row);
  NextRowBtn = button(u"&Next >>", row);
  RowLbl = new QLabel(row);
  RowHeightChkBx = check(u"Specify &height:", row);
  RowHeightCmbBx = new QComboBox(row);
  RowHeightCmbBx->addItems({QStringLiteral("at least"), QStringLiteral("exactly")});
  connect(RowHeightCmbBx, &QComboBox::activated, this, [this] { ControlChange(RowHeightCmbBx); });
  RowHeightEdt = MakeEdit(row, 0, TwentyTwoInches);
  CantSplitChkBx = check(u"Allow row to &break across pages", row);
  HeaderRowChkBx = check(u"&Repeat as header row at the top of each page", row);
  auto* rowBox = new QGridLayout(row);
  rowBox->addWidget(RowLbl, 0, 0, 1, 3);
  rowBox->addWidget(RowHeightChkBx, 1, 0);
  rowBox->addWidget(RowHeightCmbBx, 1, 1);
  rowBox->addWidget(RowHeightEdt, 1, 2);
  rowBox->addWidget(CantSplitChkBx, 2, 0, 1, 3);
  rowBox->addWidget(HeaderRowChkBx, 3, 0, 1, 3);
  rowBox->setRowStretch(4, 1);
  auto* rowNav = new QHBoxLayout;
  rowNav->addWidget(PrevRowBtn);
  rowNav->addWidget(NextRowBtn);
  rowNav->addStretch(1);
  rowBox->addLayout(rowNav, 5, 0, 1, 3);
  Pages->addTab(row, QStringLiteral("Row"));

  // Column page.
  auto* column = new QWidget;
  PrevColBtn = button(u"<< &Previous", column);
  NextColBtn = button(u"&Next >>", column);
  ColLbl = new QLabel(column);
  ColWidthEdt = MakeEdit(column, MinCellWidth, TwentyTwoInches);
  ColWidthCmbBx = widthCombo(column);
  auto* columnBox = new QGridLayout(column);
  columnBox->addWidget(ColLbl, 0, 0, 1, 3);
  columnBox->addWidget(BuddyLabel(u"&Width:", ColWidthEdt, column), 1, 0);
  columnBox->addWidget(ColWidthEdt, 1, 1);
  columnBox->addWidget(ColWidthCmbBx, 1, 2);
  columnBox->setColumnStretch(3, 1);
  columnBox->setRowStretch(2, 1);
  auto* columnNav = new QHBoxLayout;
  columnNav->addWidget(PrevColBtn);
  columnNav->addWidget(NextColBtn);
  columnNav->addStretch(1);
  columnBox->addLayout(columnNav, 3, 0, 1, 4);
  Pages->addTab(column, QStringLiteral("Column"));

  // Cell page.
  auto* cell = new QWidget;
  CellWidthEdt = MakeEdit(cell, MinCellWidth, TwentyTwoInches);
  CellWidthCmbBx = widthCombo(cell);
  auto* valign = new QGroupBox(QStringLiteral("Vertical alignment"), cell);
  CellTAlignRadBtn = radio(u"&Top", valign);
  CellCAlignRadBtn = radio(u"&Center", valign);
  CellBAlignRadBtn = radio(u"&Bottom", valign);
  auto* valignBox = new QHBoxLayout(valign);
  valignBox->addWidget(CellTAlignRadBtn);
  valignBox->addWidget(CellCAlignRadBtn);
  valignBox->addWidget(CellBAlignRadBtn);
  auto* cellMargins = new QGroupBox(QStringLiteral("Cell margins"), cell);
  SameAsTableChkBx = check(u"&Same as the whole table", cellMargins);
  CellLMarginEdt = MakeEdit(cellMargins, 0, TwentyTwoInches);
  CellTMarginEdt = MakeEdit(cellMargins, 0, TwentyTwoInches);
  CellRMarginEdt = MakeEdit(cellMargins, 0, TwentyTwoInches);
  CellBMarginEdt = MakeEdit(cellMargins, 0, TwentyTwoInches);
  auto* cellMarginGrid = new QGridLayout(cellMargins);
  cellMarginGrid->addWidget(SameAsTableChkBx, 0, 0, 1, 4);
  cellMarginGrid->addWidget(BuddyLabel(u"L&eft:", CellLMarginEdt, cellMargins), 1, 0);
  cellMarginGrid->addWidget(CellLMarginEdt, 1, 1);
  cellMarginGrid->addWidget(BuddyLabel(u"&Top:", CellTMarginEdt, cellMargins), 1, 2);
  cellMarginGrid->addWidget(CellTMarginEdt, 1, 3);
  cellMarginGrid->addWidget(BuddyLabel(u"Ri&ght:", CellRMarginEdt, cellMargins), 2, 0);
  cellMarginGrid->addWidget(CellRMarginEdt, 2, 1);
  cellMarginGrid->addWidget(BuddyLabel(u"&Bottom:", CellBMarginEdt, cellMargins), 2, 2);
  cellMarginGrid->addWidget(CellBMarginEdt, 2, 3);
  auto* cellBox = new QGridLayout(cell);
  cellBox->addWidget(BuddyLabel(u"&Width:", CellWidthEdt, cell), 0, 0);
  cellBox->addWidget(CellWidthEdt, 0, 1);
  cellBox->addWidget(CellWidthCmbBx, 0, 2);
  cellBox->addWidget(valign, 1, 0, 1, 4);
  cellBox->addWidget(cellMargins, 2, 0, 1, 4);
  cellBox->setColumnStretch(3, 1);
  cellBox->setRowStretch(3, 1);
  Pages->addTab(cell, QStringLiteral("Cell"));

  // Borders page.
  auto* borders = new QWidget;
  BorderCmbBx = new QComboBox(borders);
  connect(BorderCmbBx, &QComboBox::activated, this, [this] { ControlChange(BorderCmbBx); });
  BorderWidthCmbBx = new QComboBox(borders);
  BorderWidthCmbBx->setMaxVisibleItems(9);
  // The item has no text, since the picture already holds label and line; the width travels as
  // item data.
  for (const TBorderWidthItem& item : BorderWidths)
    BorderWidthCmbBx->addItem(BorderWidthGlyph(item, BorderWidthCmbBx->font(), palette().color(QPalette::Text)), QString(),
                              item.Width);
  BorderWidthCmbBx->setIconSize(BorderWidthCmbBx->itemIcon(0).availableSizes().value(0, QSize(120, 16)));
  // No entry is selected yet. SetDataToControls takes an index of -1 as the sign to choose width
  // and colour from the table's own borders, which it therefore does only once.
  BorderWidthCmbBx->setCurrentIndex(-1);
  BorderColorCmbBx = new TColorBox(borders);
  BorderColorCmbBx->AddSpecial(QStringLiteral("Auto"), AutoColor, 0);
  BorderColorCmbBx->SetValue(AutoColor);
  BorderPaintBox = new TBorderPreview(*this, borders);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  // The order is the tag that BorderButtonClick and UpdateBorderButtons use to index their tables,
  // so a reordered hint needs the same change there.
  const char16_t* hints[] = {u"Remove all borders", u"Set inside borders", u"Set outside borders", u"Set all borders"};
  for (int32_t tag = 0; tag < 4; ++tag) {
    auto* b = new QToolButton(borders);
    b->setToolTip(Ui(hints[tag]));
    b->setAccessibleName(Ui(hints[tag]));
    b->setAutoRaise(true);
    b->setIconSize(QSize(15, 15));
    connect(b, &QToolButton::clicked, this, [this, tag] { BorderButtonClick(tag); });
    BorderButtons[size_t(tag)] = b;
    buttons->addWidget(b);
  }
  buttons->addStretch(1);
  FBorderMenu = new QMenu(this);
  // The null entry becomes the separator and still uses up tag 2, so the paste items have tags 3
  // and 4, as BorderMenuItemEnabled and BorderMenuClick expect.
  const char16_t* items[] = {u"Copy Border", u"Copy All Borders", nullptr, u"Paste Border", u"Paste All Borders"};
  for (int32_t tag = 0; tag < 5; ++tag) {
    if (!items[tag]) {
      FBorderMenu->addSeparator();
      continue;
    }
    QAction* action = FBorderMenu->addAction(Ui(items[tag]));
    action->setData(tag);
    connect(action, &QAction::triggered, this, [this, tag] { BorderMenuClick(tag); });
  }
  auto* bordersBox = new QGridLayout(borders);
  bordersBox->addWidget(BuddyLabel(u"&Apply to:", BorderCmbBx, borders), 0, 0);
  bordersBox->addWidget(BorderCmbBx, 0, 1);
  bordersBox->addWidget(BuddyLabel(u"W&idth:", BorderWidthCmbBx, borders), 1, 0);
  bordersBox->addWidget(BorderWidthCmbBx, 1, 1);
  bordersBox->addWidget(BuddyLabel(u"C&olor:", BorderColorCmbBx, borders), 2, 0);
  bordersBox->addWidget(BorderColorCmbBx, 2, 1);
  bordersBox->addWidget(new QLabel(QStringLiteral("Click below to apply borders:"), borders), 3, 0, 1, 3);
  bordersBox->addWidget(BorderPaintBox, 4, 0, 1, 3);
  bordersBox->addLayout(buttons, 5, 0, 1, 3);
  bordersBox->setColumnStretch(2, 1);
  bordersBox->setRowStretch(6, 1);
  Pages->addTab(borders, QStringLiteral("Borders"));

  // Shading page.
  auto* shading = new QWidget;
  ShadingCmbBx = new QComboBox(shading);
  connect(ShadingCmbBx, &QComboBox::activated, this, [this] { ControlChange(ShadingCmbBx); });
  ShadingColorCmbBx = new TColorBox(shading);
  ShadingColorCmbBx->AddSpecial(QStringLiteral("(None)"), NoShading, 0xFFFFFF);
  connect(ShadingColorCmbBx, &QComboBox::activated, this, [this] { ControlChange(ShadingColorCmbBx); });
  auto* shadingBox = new QGridLayout(shading);
  shadingBox->addWidget(BuddyLabel(u"&Apply to:", ShadingCmbBx, shading), 0, 0);
  shadingBox->addWidget(ShadingCmbBx, 0, 1);
  shadingBox->addWidget(BuddyLabel(u"&Shading:", ShadingColorCmbBx, shading), 1, 0);
  shadingBox->addWidget(ShadingColorCmbBx, 1, 1);
  shadingBox->setColumnStretch(2, 1);
  shadingBox->setRowStretch(2, 1);
  Pages->addTab(shading, QStringLiteral("Shading"));

  // Both target lists carry 0 for the cells and 1 for the whole table as item data. Code has to
  // read the data and not the index, because FillTarget may remove the first item; its text is
  // also filled in there.
  for (QComboBox* combo : {BorderCmbBx, ShadingCmbBx}) {
    combo->addItem(QString(), 0);
    combo->addItem(QStringLiteral("whole table"), 1);
  }
  DefBtn = new QPushButton(QStringLiteral("Default..."), this);
  DefBtn->setAutoDefault(false);
  // In the default-table document itself there is nothing to copy into the default table, so the
  // button is off.
  DefBtn->setEnabled(!IsDefaultTableDocument(model.Doc()));
  connect(DefBtn, &QPushButton::clicked, this, [this] { DefBtnClick(); });

  // The opening page: whole columns or rows selected open their page.
  TRememberedPropsState& remembered = RememberedPropsState();
  // Only the Table, Row and Column pages give way to the kind of selection; if Cell, Borders or
  // Shading was shown last, that page opens again.
  if (remembered.Page <= 2) {
    const int32_t kind = GetTableSelectionKind(model.Doc());
    if (kind == TableSelectionKind::WholeColumns) remembered.Page = 2;
    else if (kind == TableSelectionKind::WholeRows) remembered.Page = 1;
  }
  // An explicit selection of cells overrides the remembered targets, so that borders and shading
  // start on the selected cells and not on the whole table.
  if (IsCellSelection(model.Doc(), model.Doc().Selection())) remembered.BorderTarget = remembered.ShadingTarget = 0;
  BorderCmbBx->setCurrentIndex(std::clamp(remembered.BorderTarget, 0, 1));
  ShadingCmbBx->setCurrentIndex(std::clamp(remembered.ShadingTarget, 0, 1));
  Pages->setCurrentIndex(std::clamp(remembered.Page, 0, Pages->count() - 1));

  auto* content = new QVBoxLayout;
  content->addWidget(Pages);
  LayOutStdDialog(*this, content, {DefBtn});
}

// These three edits are the ones whose changes ControlChange holds back in FPending.
bool TTablePropsForm::IsWidthEdit(QObject* sender) const {
  return sender == TableWidthEdt || sender == ColWidthEdt || sender == CellWidthEdt;
}

bool TTablePropsForm::BorderTargetIsWholeTable() const { return BorderCmbBx->currentData().toInt() == 1; }

// Keeps the target list in step with the model: the cell entry is removed when only the whole
// table can be chosen, and put back with a text that fits the selection.
void TTablePropsForm::FillTarget(QComboBox* combo, QObject* sender) {
  // Read before the list is changed, because removing or inserting item 0 shifts the indexes.
  const int32_t remembered = combo->currentIndex() >= 0 ? combo->currentData().toInt() : 0;
  const bool cellItem = combo->count() > 0 && combo->itemData(0).toInt() == 0;
  if (FModel.OnlyWholeTableTarget()) {
    if (cellItem) combo->removeItem(0);
  } else {
    if (!cellItem) combo->insertItem(0, QString(), 0);
    combo->setItemText(0, HasSelection(FModel.Doc()) ? QStringLiteral("selected cells") : QStringLiteral("current cell"));
  }
  // A choice the user has just made stands as long as it still exists.
  if (sender == combo && combo->currentIndex() >= 0) return;
  // If the remembered target is no longer in the list, the first entry is taken; after the cell
  // entry is removed, that is the whole table.
  const int32_t index = combo->findData(remembered);
  combo->setCurrentIndex(index >= 0 ? index : 0);
}

// Fills a width edit and its unit list from a set of cells, for both the Column and the Cell page.
// With cellPage it also fills the vertical alignment and the cell margins.
void TTablePropsForm::FillWidths(TValidationEdit* edit, QComboBox* combo, const std::vector<TCellRef>& cells,
                                 QObject* sender, bool cellPage) {
  const std::vector<TRowFormat>& records = FModel.Records();
  const int32_t tableWidth = FModel.TableWidth();
  TCommonValue width, kind, valign;
  std::array<TCommonValue, 4> margins;
  for (const TCellRef& ref : cells) {
    const TCellRecord& cell = records[size_t(ref.Row)].Cells[size_t(ref.Cell)];
    // Cells that only continue a vertical merge are skipped, so their own values cannot make the
    // common value look mixed.
    if (cell.VMerged && !cell.VMergeFirst) continue;
    width.Add(CellWidth(records[size_t(ref.Row)], ref.Cell));
    kind.Add(cell.RelativeWidth ? 1 : 0);
    valign.Add(cell.VAlign);
    margins[0].Add(cell.MarginLeft);
    margins[1].Add(cell.MarginTop);
    margins[2].Add(cell.MarginRight);
    margins[3].Add(cell.MarginBottom);
  }
  const bool percent = kind.Any && kind.Value == 1;
  // What the user typed stays while it is pending or unreadable, unless the whole page refills.
  if (sender != edit && edit != FPending && (sender == nullptr || FRefillNeeded || edit->Empty() || edit->IsValid())) {
    SetPercentMode(edit, percent, 10, 1000, MinCellWidth);
    // Without a single kind of width there is no unit to show the number in, so the edit is
    // emptied, and below it is disabled and its unit list cleared.
    if (kind.Mixed() || !kind.Any) {
      edit->SetEmpty(true);
    } else if (percent) {
      // The percentage is taken from the actual width in proportion to the table: 2400 twips in a
      // table of 9600 gives 250, shown as 25.0%. It is held between 1.0% and 100.0%, and the
      // divisor is at least 1.
      if (width.Mixed()) edit->SetEmpty(true);
      else edit->SetValue(std::clamp(MulDiv(width.Value, 1000, std::max(tableWidth, 1)), 10, 1000));
    } else {
      ShowTwips(edit, width.Mixed() ? MinCellWidth : width.Value);
    }
  }
  edit->setEnabled(kind.Any && !kind.Mixed());
  combo->setCurrentIndex(kind.Mixed() || !kind.Any ? -1 : percent ? 0 : 1);
  if (!cellPage) return;
  // An exclusive group does not let its checked button be unchecked. Exclusivity is switched off
  // for the moment so that mixed alignments can leave all three clear.
  CellTAlignRadBtn->setAutoExclusive(false);
  CellCAlignRadBtn->setAutoExclusive(false);
  CellBAlignRadBtn->setAutoExclusive(false);
  CellTAlignRadBtn->setChecked(!valign.Mixed() && valign.Value == 0);
  CellCAlignRadBtn->setChecked(!valign.Mixed() && valign.Value == 1);
  CellBAlignRadBtn->setChecked(!valign.Mixed() && valign.Value == 2);
  CellTAlignRadBtn->setAutoExclusive(true);
  CellCAlignRadBtn->setAutoExclusive(true);
  CellBAlignRadBtn->setAutoExclusive(true);
  // The box is checked only if all four sides of all the cells defer to the table, and grey as
  // soon as one side differs between cells. In both cases the four edits are emptied and disabled.
  bool allSame = true, anyMixed = false;
  for (const TCommonValue& m : margins) {
    anyMixed = anyMixed || m.Mixed();
    allSame = allSame && !m.Mixed() && m.Value == SameAsTableMargin;
  }
  SameAsTableChkBx->setTristate(anyMixed);
  SameAsTableChkBx->setCheckState(anyMixed ? Qt::PartiallyChecked : allSame ? Qt::Checked : Qt::Unchecked);
  TValidationEdit* edits[] = {CellLMarginEdt, CellTMarginEdt, CellRMarginEdt, CellBMarginEdt};
  // A side that defers to the table is shown with the margin of the first row, not with the marker
  // value.
  const int32_t defaults[] = {records.empty() ? 0 : records[0].MarginLeft, records.empty() ? 0 : records[0].MarginTop,
                              records.empty() ? 0 : records[0].MarginRight, records.empty() ? 0 : records[0].MarginBottom};
  for (size_t k = 0; k < 4; ++k) {
    edits[k]->setEnabled(!allSame && !anyMixed);
    // The edit being typed in is left alone, so the refill does not reformat the text under the
    // cursor.
    if (edits[k] == sender) continue;
    if (allSame || anyMixed) edits[k]->SetEmpty(true);
    else ShowTwips(edits[k], margins[k].Value == SameAsTableMargin ? defaults[k] : margins[k].Value);
  }
}

// Refills the controls from the model. The sender is the control that caused the change and is
// mostly left as the user set it; a null sender stands for the opening fill and sets everything.
void TTablePropsForm::SetDataToControls(QObject* sender) {
  // While this is false, ControlChange treats incoming changes as part of the fill and not as
  // input. With no records the method leaves it false, so later changes are ignored too.
  FFilled = false;
  // The row height controls are refilled only at opening or on request, so that an unfinished
  // entry there survives changes made elsewhere.
  const bool full = sender == nullptr || FRefillNeeded;
  const std::vector<TRowFormat>& records = FModel.Records();
  if (records.empty()) return;
  const TRowFormat& first = records[0];
  const int32_t tableWidth = FModel.TableWidth();
  const int32_t available = FModel.AvailableWidth();

  // Table page.
  const bool percent = first.PreferredWidth != 0;
  // The first row's records speak for the whole table here: a preferred width other than 0 means
  // percent, and 0 means a measured width.
  if (sender != TableWidthCmbBx) TableWidthCmbBx->setCurrentIndex(percent ? 0 : 1);
  if (sender != TableWidthEdt) {
    SetPercentMode(TableWidthEdt, percent, 50, 2000, MinTableTwips);
    if (percent) {
      TableWidthEdt->SetRangeCheck(false);
      // The actual width as tenths of a percent of the available width: 4680 of 9360 twips gives
      // 500, shown as 50.0%. The range check is off for the same reason as in ShowTwips.
      TableWidthEdt->SetValue(MulDiv(tableWidth, 1000, available));
      TableWidthEdt->SetRangeCheck(true);
    } else {
      ShowTwips(TableWidthEdt, tableWidth);
    }
  }
  // An alignment code other than 1 and 2 shows as left, and only a left-aligned table has an
  // indent that can be edited.
  TableLAlignRadBtn->setChecked(first.Alignment != 1 && first.Alignment != 2);
  TableCAlignRadBtn->setChecked(first.Alignment == 1);
  TableRAlignRadBtn->setChecked(first.Alignment == 2);
  LeftIndentEdt->setEnabled(TableLAlignRadBtn->isChecked());
  // Indent and default margins are written only at opening; after that the edits themselves hold
  // what the user typed.
  if (sender == nullptr) {
    ShowTwips(LeftIndentEdt, FModel.TableLeft());
    ShowTwips(DefLMarginEdt, first.MarginLeft);
    ShowTwips(DefTMarginEdt, first.MarginTop);
    ShowTwips(DefRMarginEdt, first.MarginRight);
    ShowTwips(DefBMarginEdt, first.MarginBottom);
  }

  // Row page.
  const bool manyRows = records.size() > 1;
  PrevRowBtn->setEnabled(manyRows);
  NextRowBtn->setEnabled(manyRows);
  const std::vector<int32_t> edited = FModel.EditedRows();
  RowLbl->setText(QString::fromStdU16String(RangeLabel(edited, u"Row %d", u"Rows %d-%d", u"%d rows")));
  // Each property is gathered twice, from the current and from the opening records. The current
  // value sets the box, and the opening one decides whether grey may be chosen again.
  TCommonValue height, cantSplit, header, oldHeight, oldCantSplit, oldHeader;
  for (const int32_t r : edited) {
    height.Add(records[size_t(r)].Height);
    cantSplit.Add(records[size_t(r)].KeepTogether);
    header.Add(records[size_t(r)].HeaderRow);
    oldHeight.Add(FUnedited[size_t(r)].Height);
    oldCantSplit.Add(FUnedited[size_t(r)].KeepTogether);
    oldHeader.Add(FUnedited[size_t(r)].HeaderRow);
  }
  if (full) {
    if (sender != RowHeightChkBx) SetRowCheck(RowHeightChkBx, height.Mixed() ? MixedValue : height.Value != 0, oldHeight.Mixed());
    const bool on = RowHeightChkBx->checkState() == Qt::Checked;
    RowHeightCmbBx->setEnabled(on);
    RowHeightEdt->setEnabled(on);
    // The sign of the height carries its meaning: negative is exactly, positive at least and 0 not
    // specified. A height of -400 selects the second entry and shows the measure of 400 twips.
    if (sender != RowHeightCmbBx) RowHeightCmbBx->setCurrentIndex(on && !height.Mixed() && height.Value < 0 ? 1 : 0);
    if (sender != RowHeightEdt) ShowTwips(RowHeightEdt, on && !height.Mixed() ? std::abs(height.Value) : 0);
  }
  // The box asks whether the row may break while the record says whether it is kept together, so
  // the value is turned round.
  if (sender != CantSplitChkBx)
    SetRowCheck(CantSplitChkBx, cantSplit.Mixed() ? MixedValue : cantSplit.Value == 0 ? 1 : 0, oldCantSplit.Mixed());
  if (sender != HeaderRowChkBx) SetRowCheck(HeaderRowChkBx, header.Mixed() ? MixedValue : header.Value, oldHeader.Mixed());
  HeaderRowChkBx->setEnabled(FModel.HeaderRowAllowed(edited));

  // Column page.
  const bool manyColumns = FModel.Columns().size() > 1;
  PrevColBtn->setEnabled(manyColumns);
  NextColBtn->setEnabled(manyColumns);
  ColLbl->setText(QString::fromStdU16String(RangeLabel(FModel.SelectedColumns(), u"Column %d", u"Columns %d-%d", u"%d columns")));
  FillWidths(ColWidthEdt, ColWidthCmbBx, FModel.ColumnCells({}), sender, false);
  FillWidths(CellWidthEdt, CellWidthCmbBx, FModel.TargetCells(false, false), sender, true);

  // Borders and shading.
  FillTarget(BorderCmbBx, sender);
  FillTarget(ShadingCmbBx, sender);
  // Has to come after the border target is filled, which it reads, and before the lines below,
  // which use the border summary it renews.
  PaintBorderPreview();
  // Runs until a width has been selected. The first real border of the summary supplies width and
  // colour; if there is none, or its width is not in the list, entry 1, half a point, is used.
  if (BorderWidthCmbBx->currentIndex() < 0) {
    int32_t index = 1;
    int32_t color = AutoColor;
    for (const TBorderRecord& border : FSummary.Borders) {
      if (border.Kind < 0 || border.Kind == NoBorder) continue;
      const int32_t found = BorderWidthCmbBx->findData(border.Width);
      index = found >= 0 ? found : 1;
      color = border.Color;
      break;
    }
    BorderWidthCmbBx->setCurrentIndex(index);
    BorderColorCmbBx->SetValue(color);
  }
  UpdateBorderButtons();
  // Differing shadings pass MixedValue on to the colour box; without cells it shows no shading.
  if (sender != ShadingColorCmbBx) {
    const std::vector<TCellRef> cells = FModel.TargetCells(false, ShadingCmbBx->currentData().toInt() == 1);
    TCommonValue shade;
    for (const TCellRef& ref : cells) shade.Add(records[size_t(ref.Row)].Cells[size_t(ref.Cell)].Shading);
    ShadingColorCmbBx->SetValue(shade.Any ? shade.Value : NoShading);
  }
  // Set only when everything is filled, so that no change made above counts as user input.
  // Clearing the press time also ends a long press that was under way.
  FFilled = true;
  FRefillNeeded = false;
  FMouseDownTick = 0;
}

// Applies the width that was typed last but held back. FPending stays set during the call, so that
// the refill inside leaves that edit alone, and FApplyingPending keeps ControlChange from simply
// holding the value back again.
void TTablePropsForm::ApplyPendingEdit() {
  if (!FPending) return;
  FApplyingPending = true;
  QObject* pending = FPending;
  ControlChange(pending);
  FApplyingPending = false;
  FPending = nullptr;
}

// The single entry for user changes. It holds back or applies widths, writes the sender's value
// into the records by page, and ends with a refill in which the sender is known.
void TTablePropsForm::ControlChange(QObject* sender) {
  if (!FFilled) {
    // A value set by a fill is no longer the user's, so the control leaves the touched list and
    // ValidateEdits will not complain about it.
    std::erase(FTouched, sender);
    return;
  }
  // Applying a width at each keystroke would rescale the table to half-typed numbers. The first
  // change is only noted here and takes effect when another control is used, the preview is
  // entered or the edits are validated.
  if (IsWidthEdit(sender) && (!FPending || (sender == FPending && !FApplyingPending))) {
    FPending = sender;
    if (std::find(FTouched.begin(), FTouched.end(), sender) == FTouched.end()) FTouched.push_back(sender);
    return;
  }
  // The held-back width goes first, so that the new change builds on the table as the user already
  // sees it.
  if (FPending && sender != FPending) {
    ApplyPendingEdit();
    if (!FFilled) return;
  }
  if (std::find(FTouched.begin(), FTouched.end(), sender) == FTouched.end()) FTouched.push_back(sender);
  std::vector<TRowFormat>& records = FModel.Records();
  // Read after the pending edit was applied, since that can change these widths. The lower bound
  // of 1 keeps the divisions below from failing.
  const int32_t tableLeft = FModel.TableLeft();
  const int32_t tableWidth = std::max(FModel.TableWidth(), 1);
  const int32_t available = std::max(FModel.AvailableWidth(), 1);
  // The table's width in hundredths of a percent of the available width: 4680 of 9360 gives 5000.
  const int32_t r100 = MulDiv(tableWidth, 10000, available);
  const auto valid = [](TValidationEdit* edit) { return !edit->Empty() && edit->IsValid(); };

  // Table page.
  if (sender == TableWidthCmbBx) {
    // The preferred width is stored in fiftieths of a percent, so the hundredths are halved: a
    // table at 50% has 5000 here and stores 2500. Only the unit changes, and the refill shows the
    // same width in it.
    for (TRowFormat& record : records) record.PreferredWidth = TableWidthCmbBx->currentIndex() == 0 ? r100 / 2 : 0;
    FRefillNeeded = true;
  } else if (sender == TableWidthEdt && valid(TableWidthEdt)) {
    const bool percent = TableWidthCmbBx->currentIndex() == 0;
    const int32_t value = TableWidthEdt->Value();
    // The factor is new width over current width. In percent the typed tenths are first raised to
    // hundredths: 750 (75.0%) against 5000 gives 7500 / 5000, so the table grows by 1.5.
    const double factor = percent ? double(value) * 10.0 / std::max(r100, 1) : double(UnitsToTwips(value)) / tableWidth;
    // Tenths become fiftieths of a percent by a factor of 5, so 100.0% is 1000 in the edit and
    // 5000 in the record.
    for (TRowFormat& record : records) record.PreferredWidth = percent ? value * 5 : 0;
    FModel.ScaleTable(factor);
  } else if (sender == TableLAlignRadBtn || sender == TableCAlignRadBtn || sender == TableRAlignRadBtn) {
    const int32_t alignment = sender == TableCAlignRadBtn ? 1 : sender == TableRAlignRadBtn ? 2 : 0;
    for (TRowFormat& record : records) record.Alignment = alignment;
  } else if (sender == LeftIndentEdt && valid(LeftIndentEdt)) {
    // The model takes a distance and not a position, so the present left edge is subtracted.
    FModel.MoveTable(UnitsToTwips(LeftIndentEdt->Value()) - tableLeft);
  } else if ((sender == DefLMarginEdt || sender == DefTMarginEdt || sender == DefRMarginEdt || sender == DefBMarginEdt) &&
             valid(static_cast<TValidationEdit*>(sender))) {
    const int32_t twips = UnitsToTwips(static_cast<TValidationEdit*>(sender)->Value());
    // Default margins belong to the table but are stored per row, so all rows get the same value.
    for (TRowFormat& record : records) {
      if (sender == DefLMarginEdt) record.MarginLeft = twips;
      else if (sender == DefTMarginEdt) record.MarginTop = twips;
      else if (sender == DefRMarginEdt) record.MarginRight = twips;
      else record.MarginBottom = twips;
    }
  }

  // Row page.
  if (sender == PrevRowBtn || sender == NextRowBtn) {
    WalkRows(sender == NextRowBtn);
  } else if (sender == RowHeightChkBx || sender == RowHeightCmbBx || sender == RowHeightEdt || sender == CantSplitChkBx ||
             sender == HeaderRowChkBx) {
    const bool exactly = RowHeightCmbBx->currentIndex() == 1;
    for (const int32_t r : FModel.EditedRows()) {
      TRowFormat& record = records[size_t(r)];
      const TRowFormat& old = FUnedited[size_t(r)];
      if (sender == RowHeightChkBx) {
        // Ticking or clearing the box starts from height 0, and grey brings back each row's
        // opening height. After ticking, the box stays checked despite the 0 because it is the
        // sender of the refill, which then enables the height controls.
        record.Height = RowHeightChkBx->checkState() == Qt::PartiallyChecked ? old.Height : 0;
        FRefillNeeded = true;
      } else if (sender == RowHeightCmbBx) {
        // Only the sign changes, so switching between at least and exactly keeps the measure;
        // taking the absolute value first makes repeated choices harmless.
        record.Height = exactly ? -std::abs(record.Height) : std::abs(record.Height);
      } else if (sender == RowHeightEdt) {
        // An empty or invalid height leaves all edited rows as they are.
        if (!valid(RowHeightEdt)) break;
        const int32_t twips = UnitsToTwips(RowHeightEdt->Value());
        record.Height = exactly ? -twips : twips;
      } else if (sender == CantSplitChkBx) {
        const Qt::CheckState state = CantSplitChkBx->checkState();
        // Unchecked means the row must not break, hence 1. Grey gives every row its own opening
        // value back instead of one common value.
        record.KeepTogether = state == Qt::Unchecked ? 1 : state == Qt::Checked ? 0 : old.KeepTogether;
      } else {
        const Qt::CheckState state = HeaderRowChkBx->checkState();
        record.HeaderRow = state == Qt::Unchecked ? 0 : state == Qt::Checked ? 1 : old.HeaderRow;
      }
    }
  }

  // Column page.
  if (sender == PrevColBtn || sender == NextColBtn) WalkColumns(sender == NextColBtn);
  // The Column page works on the cells of the columns, the Cell page below on the targeted cells;
  // both go through ApplyCellChange, which tells them apart by the sender.
  if (sender == ColWidthEdt || sender == ColWidthCmbBx) ApplyCellChange(sender, FModel.ColumnCells({}));
  if (sender == CellWidthEdt || sender == CellWidthCmbBx || sender == CellTAlignRadBtn || sender == CellCAlignRadBtn ||
      sender == CellBAlignRadBtn || sender == SameAsTableChkBx || sender == CellLMarginEdt || sender == CellTMarginEdt ||
      sender == CellRMarginEdt || sender == CellBMarginEdt)
    ApplyCellChange(sender, FModel.TargetCells(true, false));

  // Borders and shading.
  if (sender == BorderPaintBox) ToggleHoveredBorder();
  // The mixed entry only describes differing cells and is no colour to apply.
  if (sender == ShadingColorCmbBx && ShadingColorCmbBx->Value() != MixedValue)
    FModel.SetShading(FModel.TargetCells(true, ShadingCmbBx->currentData().toInt() == 1), ShadingColorCmbBx->Value());
  SetDataToControls(sender);
}

void TTablePropsForm::ApplyCellChange(QObject* sender, const std::vector<TCellRef>& cells) {
  std::vector<TRowFormat>& records = FModel.Records();
  const auto edit = qobject_cast<TValidationEdit*>(sender);
  // For senders that are not edits the cast gives null and the test lets them through; an edit
  // without a usable number changes nothing.
  if (edit && (edit->Empty() || !edit->IsValid())) return;
  if (sender == ColWidthEdt || sender == CellWidthEdt) {
    const QComboBox* combo = sender == ColWidthEdt ? ColWidthCmbBx : CellWidthCmbBx;
    const bool percent = combo->currentIndex() == 0;
    // The number means tenths of a percent or twips depending on the flag passed with it, so the
    // unit list has to be read first.
    FModel.SetCellWidths(cells, percent ? edit->Value() : UnitsToTwips(edit->Value()), percent);
    return;
  }
  if (sender == ColWidthCmbBx || sender == CellWidthCmbBx) {
    const bool percent = static_cast<QComboBox*>(sender)->currentIndex() == 0;
    // Choosing a unit changes only how the width is expressed. The widths stay, and the requested
    // refill shows them again in the new unit.
    for (const TCellRef& c : cells) records[size_t(c.Row)].Cells[size_t(c.Cell)].RelativeWidth = percent ? 1 : 0;
    FRefillNeeded = true;
    return;
  }
  // Clearing the same-as-table box gives the cells explicit margins, taken from the first row as
  // it was when the dialog opened; ticking it stores the marker on all four sides instead.
  const TRowFormat defaults = FUnedited.empty() ? TRowFormat{} : FUnedited[0];
  for (const TCellRef& c : cells) {
    TCellRecord& cell = records[size_t(c.Row)].Cells[size_t(c.Cell)];
    if (sender == CellTAlignRadBtn) cell.VAlign = 0;
    else if (sender == CellCAlignRadBtn) cell.VAlign = 1;
    else if (sender == CellBAlignRadBtn) cell.VAlign = 2;
    else if (sender == SameAsTableChkBx) {
      const bool same = SameAsTableChkBx->checkState() == Qt::Checked;
      cell.MarginLeft = same ? SameAsTableMargin : defaults.MarginLeft;
      cell.MarginTop = same ? SameAsTableMargin : defaults.MarginTop;
      cell.MarginRight = same ? SameAsTableMargin : defaults.MarginRight;
      cell.MarginBottom = same ? SameAsTableMargin : defaults.MarginBottom;
    } else if (edit) {
      const int32_t twips = UnitsToTwips(edit->Value());
      if (sender == CellLMarginEdt) cell.MarginLeft = twips;
      else if (sender == CellTMarginEdt) cell.MarginTop = twips;
      else if (sender == CellRMarginEdt) cell.MarginRight = twips;
      else cell.MarginBottom = twips;
    }
  }
}

// Selects the next or previous row in the document itself and wraps at the ends. The requested
// refill then shows the values of that row, its height included.
void TTablePropsForm::WalkRows(bool next) {
  const std::vector<int32_t> edited = FModel.EditedRows();
  const int32_t count = int32_t(FModel.Records().size());
  if (edited.empty() || count == 0) return;
  // A block of rows is left at the side of the walk. With five rows and rows 3 and 4 (from 0)
  // edited, next gives 5, which wraps to 0, and previous gives 2.
  int32_t target = next ? edited.back() + 1 : edited.front() - 1;
  if (target < 0) target = count - 1;
  if (target >= count) target = 0;
  TDoc& doc = FModel.Doc();
  const TDocRange range = FModel.RowRange(target);
  SetSelection(doc, range.Start.Par, range.Start.Offset, 0, range.Finish.Offset, range.Finish.Par);
  doc.Caret() = range.Start;
  UpdateCurrentFormat(doc);
  // Repainting and scrolling need a window, which a document may lack.
  if (doc.Window()) {
    doc.Repaint();
    doc.ScrollToCaret(4);
  }
  FRefillNeeded = true;
}

// Works like WalkRows, but a column is not one stretch of text: the selection gets a separate
// range for each of its cells.
void TTablePropsForm::WalkColumns(bool next) {
  const int32_t count = int32_t(FModel.Columns().size());
  const std::vector<int32_t> selected = FModel.SelectedColumns();
  if (count == 0 || selected.empty()) return;
  int32_t target = next ? selected.back() + 1 : selected.front() - 1;
  if (target < 0) target = count - 1;
  if (target >= count) target = 0;
  const std::vector<TCellRef> cells = FModel.ColumnCells({target});
  if (cells.empty()) return;
  TDoc& doc = FModel.Doc();
  TCompoundFragment& selection = doc.Selection();
  // The number of ranges has to be set before they can be filled one by one.
  selection.SetCount(int32_t(cells.size()));
  for (size_t k = 0; k < cells.size(); ++k) selection.GetRange(int32_t(k)) = cells[k].Range;
  NormalizeFragment(doc, selection);
  UpdateCurrentFormat(doc);
  // Read after normalizing, so the caret stands at the start of the selection as it finally is.
  doc.Caret() = selection.GetRange(0).Start;
  if (doc.Window()) {
    doc.Repaint();
    doc.ScrollToCaret(4);
  }
  FRefillNeeded = true;
}

// Applies a held-back width, then looks for the first edit with an invalid value and reports it.
// The array sets the order in which problems are reported.
bool TTablePropsForm::ValidateEdits() {
  ApplyPendingEdit();
  TValidationEdit* order[] = {TableWidthEdt, LeftIndentEdt,  DefLMarginEdt,  DefTMarginEdt,  DefRMarginEdt,
                              DefBMarginEdt, RowHeightEdt,   ColWidthEdt,    CellWidthEdt,   CellLMarginEdt,
                              CellTMarginEdt, CellRMarginEdt, CellBMarginEdt};
  for (TValidationEdit* edit : order) {
    // Only edits the user changed are judged. An out-of-range measure that came from the document
    // does not block OK.
    if (std::find(FTouched.begin(), FTouched.end(), edit) == FTouched.end()) continue;
    // The indent has no effect on a centred or right-aligned table, so its text does not matter
    // then.
    if (edit == LeftIndentEdt && !TableLAlignRadBtn->isChecked()) continue;
    // Disabled edits take no input, and an empty one stands for no change, so neither is an error.
    if (!edit->isEnabled() || edit->Empty() || edit->IsValid()) continue;
    edit->ShowInvalidMessage();
    return false;
  }
  return true;
}

void TTablePropsForm::DlgButtonClick(QObject* sender) {
  const auto* button = qobject_cast<TDlgButton*>(sender);
  if (button && button->Kind() == DlgButtonKind::Cancel) return;
  // The result is cleared first and becomes 1 only at the end, so a failed validation cannot close
  // the dialog as accepted. Page and targets are likewise remembered only after the check.
  SetModalResult(0);
  if (!ValidateEdits()) return;
  TRememberedPropsState& remembered = RememberedPropsState();
  remembered.Page = Pages->currentIndex();
  remembered.BorderTarget = BorderCmbBx->currentData().toInt();
  remembered.ShadingTarget = ShadingCmbBx->currentData().toInt();
  SetModalResult(1);
}

// Saves the edited records, not those in the document, as the default for new tables. Validation
// comes first, so a width still held back is included.
void TTablePropsForm::DefBtnClick() {
  if (!ValidateEdits()) return;
  if (ShowMessageBox(u"Do you want the current table properties to be used to create new tables?",
                     MsgKind::Confirmation, MsgSet::YesNo) != MsgResult::Yes)
    return;
  // An open default-table document is closed before its file is replaced.
  if (TableDialogServices().CloseDocument) TableDialogServices().CloseDocument(GetDefaultTablePath());
  std::vector<TCharFormat> cellFormats;
  TDoc& doc = FModel.Doc();
  std::vector<TTableRow*> rows;
  TDocRange tableRange;
  GetSelectionTableRows(doc, rows, tableRange);
  // Takes the character format at the start of each cell. The formats are matched to the new
  // table's cells by position, so both lists come from CellFirstParagraphs.
  for (const int32_t par : CellFirstParagraphs(doc, tableRange.Start.Par))
    cellFormats.push_back(GetCharFormatAt(doc, TDocPos{par, 0, 0, 0}));
  if (!WriteDefaultTable(FModel.Records(), cellFormats))
    ShowError(u"The default table properties could not be saved.");
}

// Lists the first paragraph of each cell, up to the first paragraph outside a table. With
// paragraphs 0 (ends a cell), 1 (plain), 2 (ends a cell) and 3 (row end) the result is 0 and 1:
// paragraph 2 continues the cell begun by 1, and the row end is passed over.
std::vector<int32_t> CellFirstParagraphs(const TDoc& doc, int32_t firstPar) {
  std::vector<int32_t> firsts;
  bool cellStarts = true;
  for (int32_t par = std::max(firstPar, 0); par < doc.ParCount() && IsTablePar(doc, par); ++par) {
    if (IsRowEndPar(doc, par)) {
      // The paragraph after a row end opens a new cell, but the row end itself is not part of one.
      cellStarts = true;
      continue;
    }
    if (cellStarts) firsts.push_back(par);
    cellStarts = ParEndCode(doc, par) == PlainCode::CellEnd;
  }
  return firsts;
}

// Builds a hidden document with a table made from the records, formats its cells and writes it to
// the default-table path. Returns false without records or when the writer reports a code other
// than 0.
bool WriteDefaultTable(const std::vector<TRowFormat>& records, const std::vector<TCharFormat>& cellFormats) {
  if (records.empty()) return false;
  // The document is built whole before it is written, and the writer replaces the old file
  // only once the new one is complete: a failure leaves the old default table in place.
  TDoc hidden(true);
  // An empty first paragraph gets its end mark in both the tagged content and the plain text,
  // which have to agree. The flags are then cleared, so that nothing computed for the empty
  // paragraph is taken as valid.
  if (hidden.ParCount() > 0 && hidden.Par(0).Length() == 0) {
    TPar& first = hidden.Par(0);
    AppendTag(first.Content(), CharValue::Size, 20);
    AppendTag(first.Content(), TagKinds::SpecialChar, PlainCode::ParEnd);
    first.Plain().AppendByte(PlainCode::ParEnd);
    first.ExcludeFlags(ParFlag::Normalized | ParFlag::LinesValid | ParFlag::UnicodeValid);
  }
  StyleManager().AddNormalStyle(hidden.Styles());
  // The operation takes pointers to changeable data, so it gets a copy and the caller's records
  // stay as they are.
  std::vector<TRowFormat> rows = records;
  int32_t count = int32_t(rows.size());
  int32_t columns = 1;
  // The table is made as wide as its widest row: rows with 3, 5 and 4 valid cells ask for 5
  // columns, and the records passed along describe each row.
  for (const TRowFormat& row : rows) columns = std::max(columns, row.ValidCellCount());
  hidden.Caret() = TDocPos{};
  hidden.PerformOperation(otInsertTable, {&count, &columns, nullptr, &rows});
  const std::vector<int32_t> cells = CellFirstParagraphs(hidden, 0);
  // Formats go to cells in order; if the lists differ in length, the surplus on either side is
  // left out.
  for (size_t i = 0; i < cells.size() && i < cellFormats.size(); ++i) {
    TDocRange range;
    MakeDocRange(cells[i], 0, cells[i], hidden.Par(cells[i]).Length(), range);
    TCharFormat format = cellFormats[i];
    uint8_t flags = 0;
    hidden.PerformOperation(otFormatFont, {nullptr, &range, &format, &flags});
  }
  std::error_code error;
  // An error here is not tested by itself: if the folder is missing, the write below fails and
  // reports it.
  std::filesystem::create_directories(GetDefaultTablePath().parent_path(), error);
  return WriteDocToFile(hidden, GetDefaultTablePath()) == 0;
}

// Borders -------------------------------------------------------------------------------------

TBorderRecord TTablePropsForm::ChosenBorder() const {
  TBorderRecord border;
  border.Kind = SingleBorder;
  border.Width = BorderWidthCmbBx->currentIndex() >= 0 ? BorderWidthCmbBx->currentData().toInt() : 10;
  border.Color = BorderColorCmbBx->Value();
  return border;
}

// Draws a sample table with the summary's borders into the image and returns the rectangle of its
// cells in pixels. The result is empty when nothing could be laid out, and the image is replaced
// only after the page has been painted.
QRect PaintBorderSample(QImage& image, const TTablePropsModel::TBorderSummary& summary) {
  const int32_t width = image.width(), height = image.height();
  // One or two rows and columns are enough to show all kinds of edge, so other counts are brought
  // into that range.
  const int32_t rows = std::clamp(summary.PreviewRows, 1, 2), columns = std::clamp(summary.PreviewColumns, 1, 2);
  // Without the program's style sheet no document can be set up to lay the sample out.
  if (width <= 2 * PreviewMargin || height <= 2 * PreviewMargin || !StyleManagerExists()) return {};
  // A hidden document: no window of its own may join the program's document area.
  auto doc = std::make_unique<TDoc>(true);
  doc->CompleteSetup();
  doc->UpdateSections();
  const TDocView& view = doc->View();
  TSectionSettings settings;
  settings.PageParams = doc->Section(0).PageParams;
  // Page size and margins are derived from pixels without zoom, so that the page matches the
  // picture and the table begins PreviewMargin pixels from its edges.
  settings.PageParams.PageWidth = view.PixelsToTwipsUnzoomed(width);
  // Taller than the picture: the paragraph after the table must not push a row onto a page of
  // its own; the picture shows the top of the page only.
  settings.PageParams.PageHeight = view.PixelsToTwipsUnzoomed(2 * height);
  const int32_t margin = view.PixelsToTwipsUnzoomed(PreviewMargin);
  settings.PageParams.LeftMargin = settings.PageParams.RightMargin = margin;
  settings.PageParams.TopMargin = settings.PageParams.BottomMargin = margin;
  settings.PageParams.HeaderDistance = settings.PageParams.FooterDistance = 0;
  doc->ApplyPageParams(ApplyToScope::WholeDocument, nullptr, ApplyMode::PageParams, settings);

  // No cell contributed to an unset summary: its edge draws as one without a border.
  const auto shown = [&summary](int32_t kind) {
    TBorderRecord border = summary.Borders[size_t(kind)];
    if (border.Kind < 0) border = {0, NoBorder, AutoColor, {}};
    return border;
  };
  std::vector<TRowFormat> records(static_cast<size_t>(rows));
  for (int32_t r = 0; r < rows; ++r) {
    TRowFormat& row = records[size_t(r)];
    // In fiftieths of a percent this is 100%, so the sample fills the width between the margins.
    row.PreferredWidth = 5000;
    row.Shading = NoShading;
    // Negative means an exact height, so the text in the cells cannot stretch the rows. At a
    // picture height of 145 and margins of 25, two rows get (145 - 50) / 2 = 47 pixels each.
    row.Height = -view.PixelsToTwipsUnzoomed((height - 2 * PreviewMargin) / rows);
    row.CellCount = columns;
    for (int32_t c = 0; c < columns; ++c) {
      TCellRecord& cell = row.Cells[size_t(c)];
      cell.RightEdge = UndefValue;
      cell.Shading = NoShading;
      // Outer edges take the outside kinds and shared ones the inside kinds. With two rows, the
      // bottom of the first and the top of the second both get InsideH, so the two neighbours
      // agree on the line between them.
      cell.Borders[BorderSide::Top] = shown(r == 0 ? BorderKind::Top : BorderKind::InsideH);
      cell.Borders[BorderSide::Bottom] = shown(r == rows - 1 ? BorderKind::Bottom : BorderKind::InsideH);
      cell.Borders[BorderSide::Left] = shown(c == 0 ? BorderKind::Left : BorderKind::InsideV);
      cell.Borders[BorderSide::Right] = shown(c == columns - 1 ? BorderKind::Right : BorderKind::InsideV);
    }
  }
  int32_t rowCount = rows, columnCount = columns;
  doc->Caret() = TDocPos{};
  doc->PerformOperation(otInsertTable, {&rowCount, &columnCount, nullptr, &records});
  doc->UpdateSections();
  LayOutForPicture(*doc, ZoomModes::Percent);
  if (doc->PageCount() == 0) return {};

  TBitmap32 bitmap = TBitmap32::Make(width, height);
  TPage& page = doc->Page(0);
  page.CalcPixelRects();
  {
    // The inner block ends the canvas and the pushed states before the pixels are read below.
    std::unique_ptr<ICanvas> canvas = MakeBitmapCanvas(bitmap);
    // The page goes onto the picture's own background.
    const QRgb background = image.pixel(0, 0);
    // The canvas colour has red in the lowest byte and blue in the third, the reverse of QRgb, so
    // the channels are put together by hand.
    canvas->FillRect({0, 0, width, height},
                     uint32_t(qRed(background)) | uint32_t(qGreen(background)) << 8 | uint32_t(qBlue(background)) << 16);
    TPreviewPaintScope painting;
    // Edges without a border show as gridlines and edges whose cells differ as a grey band, as
    // in output that stands for a choice still open.
    TPushedState output(doc->State(), DocState::Printing);
    TPushedState gridlines(doc->State(), BoxPaintState::ShowGridlines);
    page.Paint(*canvas, 0, 0);
  }
  // The QImage only refers to the bitmap's memory, which is gone when the function returns, so a
  // deep copy is taken.
  image = QImage(bitmap.Pixels.data(), bitmap.Width, bitmap.Height, bitmap.Stride, QImage::Format_RGB32).copy();

  // The cells as the engine placed them: from the first cell's corner to the last one's.
  QRect cells;
  // Walks the tree of boxes with an explicit stack. The order of the visits does not matter, since
  // the rectangles are only united.
  std::vector<const TBox*> pending{&page};
  while (!pending.empty()) {
    const TBox* box = pending.back();
    pending.pop_back();
    for (const TBox* child : box->Children) pending.push_back(child);
    // Boxes that are not cells, and cell boxes with a negative index, do not count towards the
    // table's outline.
    if (box->Kind != BoxKind::Cell || static_cast<const TCellBox*>(box)->CellIndex < 0) continue;
    const TPoint origin = box->GetOriginInPage({0, 0});
    cells |= QRect(origin.X, origin.Y, box->PixelRight - box->PixelLeft, box->PixelBottom - box->PixelTop);
  }
  return cells;
}

// Renews the border summary, draws the sample, places the six clickable areas on its edges and
// tints the hovered one. Other methods rely on FSummary, FHotAreas and FHovered as this leaves
// them.
void TTablePropsForm::PaintBorderPreview() {
  FSummary = FModel.SummarizeBorders(BorderTargetIsWholeTable());
  if (FModel.Records().empty()) return;
  const QSize size(std::max(BorderPaintBox->width(), 240), PreviewHeight);
  QImage image(size, QImage::Format_RGB32);
  image.fill(palette().color(QPalette::Base));
  QRect cells;
  // If a part the layout needs is not available, the picture keeps its plain background and the
  // clickable areas still work.
  try {
    cells = PaintBorderSample(image, FSummary);
  } catch (const TNotAvailable&) {
  }
  // Without a layout the hot areas keep the sample's place.
  if (cells.isEmpty()) cells = QRect(QPoint(PreviewMargin, PreviewMargin), QPoint(size.width() - PreviewMargin - 1, size.height() - PreviewMargin - 1));
  // QRect's right and bottom name the last pixel inside, so 1 is added to get the edge itself. In
  // the fallback at width 240 the cells span 25 to 214, giving r = 215 and the middle line c = 25
  // + 95 = 120.
  const int32_t l = cells.left(), t = cells.top();
  const int32_t r = cells.right() + 1, b = cells.bottom() + 1;
  const int32_t m = t + (b - t) / 2, c = l + (r - l) / 2;
  const bool twoRows = FSummary.PreviewRows == 2, twoColumns = FSummary.PreviewColumns == 2;
  // Each area is a band nine pixels across its edge, so that a thin line is easy to hit.
  FHotAreas[BorderKind::Left] = QRect(QPoint(l - 5, t), QPoint(l + 3, b - 1));
  FHotAreas[BorderKind::Top] = QRect(QPoint(l, t - 5), QPoint(r - 1, t + 3));
  FHotAreas[BorderKind::Right] = QRect(QPoint(r - 5, t), QPoint(r + 3, b - 1));
  FHotAreas[BorderKind::Bottom] = QRect(QPoint(l, b - 5), QPoint(r - 1, b + 3));
  // An inner edge the sample does not have gets an empty rectangle, which HitTestBorder passes
  // over.
  FHotAreas[BorderKind::InsideH] = twoRows ? QRect(QPoint(l - 1, m - 4), QPoint(r - 1, m + 4)) : QRect();
  FHotAreas[BorderKind::InsideV] = twoColumns ? QRect(QPoint(c - 5, t), QPoint(c + 3, b - 1)) : QRect();
  // The areas may have moved, so the hovered edge is worked out again from the real pointer
  // position and dropped when the pointer is not over the preview.
  FHovered = HitTestBorder(BorderPaintBox->mapFromGlobal(QCursor::pos()));
  if (!BorderPaintBox->underMouse()) FHovered = BorderKind::None;
  if (FHovered != BorderKind::None) {
    const QColor h = palette().color(QPalette::Highlight);
    // Clipping to the picture keeps the direct access to its pixels within bounds.
    const QRect area = FHotAreas[size_t(FHovered)].intersected(image.rect());
    for (int32_t y = area.top(); y <= area.bottom(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int32_t x = area.left(); x <= area.right(); ++x) {
        const QRgb px = line[x];
        // Tints a channel by how dark the pixel is: white (255) takes the highlight colour
        // unchanged, black (0) takes it less 170, but not below 0. Lines thus stay visible under
        // the highlight.
        const auto tint = [](int32_t hc, int32_t cc) { return std::max(0, hc - 2 * (255 - cc) / 3); };
        line[x] = qRgb(tint(h.red(), qRed(px)), tint(h.green(), qGreen(px)), tint(h.blue(), qBlue(px)));
      }
    }
  }
  {
    // The painter has its own block so that it has finished with the image before the image is
    // handed to the widget.
    QPainter p(&image);
    p.setPen(palette().color(QPalette::PlaceholderText));
    p.drawRect(image.rect().adjusted(0, 0, -1, -1));
  }
  BorderPaintBox->Image = image;
  BorderPaintBox->update();
}

int32_t TTablePropsForm::HitTestBorder(QPoint point) const {
  // The hovered area is tested first and one pixel larger, so that the highlight does not flicker
  // when the pointer rests on its border.
  if (FHovered != BorderKind::None && FHotAreas[size_t(FHovered)].adjusted(-1, -1, 1, 1).contains(point)) return FHovered;
  // Where areas overlap, the lowest kind wins; an outside edge is therefore found before an inside
  // one.
  for (int32_t k = 0; k < 6; ++k)
    if (!FHotAreas[size_t(k)].isEmpty() && FHotAreas[size_t(k)].contains(point)) return k;
  return BorderKind::None;
}

void TTablePropsForm::BorderPaintBoxMouseMove(QPoint point) {
  // Moves within the same area stop here, which spares a new layout of the sample for every mouse
  // event.
  if (HitTestBorder(point) == FHovered) return;
  ApplyPendingEdit();
  SetDataToControls(BorderPaintBox);
  FHovered = HitTestBorder(point);
  PaintBorderPreview();
}

void TTablePropsForm::BorderPaintBoxLeave() {
  // Nothing was highlighted, so the picture is still right and needs no new layout.
  if (FHovered == BorderKind::None) return;
  FHovered = BorderKind::None;
  SetDataToControls(BorderPaintBox);
}

void TTablePropsForm::BorderPaintBoxMouseDown(Qt::MouseButton button) {
  // Only the left button starts the measurement, because only its release can pick up or change a
  // border.
  if (button == Qt::LeftButton) FMouseDownTick = QDateTime::currentMSecsSinceEpoch();
}

void TTablePropsForm::BorderPaintBoxMouseUp(Qt::MouseButton button, QPoint global) {
  if (button == Qt::RightButton) {
    // The menu items depend on the hovered edge and the border clipboard, so they are enabled anew
    // each time the menu opens.
    for (QAction* action : FBorderMenu->actions())
      if (!action->isSeparator()) action->setEnabled(BorderMenuItemEnabled(action->data().toInt()));
    FBorderMenu->popup(global);
    return;
  }
  if (button == Qt::LeftButton && FHovered != BorderKind::None) ControlChange(BorderPaintBox);
}

// A short click sets the hovered edge to the chosen border, or removes it if it already looks like
// that. A press of more than a second instead copies the edge's width and colour into the two
// lists and leaves the table alone.
void TTablePropsForm::ToggleHoveredBorder() {
  if (FHovered == BorderKind::None) return;
  const TBorderRecord& summary = FSummary.Borders[size_t(FHovered)];
  // A press time of 0 means that no press is being measured, since a refill has cleared it, and
  // the click then counts as short.
  if (FMouseDownTick != 0 && QDateTime::currentMSecsSinceEpoch() - FMouseDownTick > LongPressMs) {
    if (summary.Kind > 0 && summary.Kind < NoBorder) {
      const int32_t index = BorderWidthCmbBx->findData(summary.Width);
      // A width that is not in the list leaves the selected width as it was; the colour is taken
      // over all the same.
      if (index >= 0) BorderWidthCmbBx->setCurrentIndex(index);
      BorderColorCmbBx->SetValue(summary.Color);
    }
    return;
  }
  const TBorderRecord chosen = ChosenBorder();
  const bool same = summary.Kind == SingleBorder && summary.Width == chosen.Width && summary.Color == chosen.Color;
  // Border kinds are handed to the model as one bit each, so kind 2 becomes 4. The bit goes into
  // the remove mask or the set mask, never both.
  const uint32_t bit = 1u << FHovered;
  FModel.ApplyBorders(same ? bit : 0, same ? 0 : bit, false, BorderTargetIsWholeTable(), chosen);
}

QString TTablePropsForm::BorderPaintBoxHint() const {
  if (FHovered == BorderKind::None) return {};
  const TBorderRecord& border = FSummary.Borders[size_t(FHovered)];
  // Tested ahead of the other kinds, so that differing borders are not reported as no border.
  if (border.Kind == MixedValue) return QStringLiteral("Mix of different border types");
  if (border.Kind == NoBorder || border.Kind < 0) return QStringLiteral("No border");
  const QString color = border.Color == AutoColor ? QStringLiteral("Auto")
                                                  : QString::fromStdString(TColorManager::GetColorName(border.Color));
  return QStringLiteral("Width: %1 pt\nColor: %2").arg(QString::fromStdU16String(BorderWidthPoints(border.Width)), color);
}

// Each button settles all six edges: what it does not set it removes. Tag 1, for the inside
// borders, removes 0x0F and sets 0x30, while tag 3 sets 0x3F and removes nothing.
void TTablePropsForm::BorderButtonClick(int32_t tag) {
  constexpr uint32_t outside = 0x0F, inside = 0x30, all = 0x3F;
  const uint32_t remove[] = {all, outside, inside, 0};
  const uint32_t set[] = {0, inside, outside, all};
  // The tag indexes both arrays below, so other values have to be turned away here.
  if (tag < 0 || tag > 3) return;
  FModel.ApplyBorders(remove[tag], set[tag], false, BorderTargetIsWholeTable(), ChosenBorder());
  ApplyPendingEdit();
  SetDataToControls(BorderPaintBox);
}

// Copying one border needs a hovered edge with a definite kind, while copying all is possible at
// any time. The two paste items exclude each other through AllSix, which tells whether the
// clipboard holds one border or the full set.
bool TTablePropsForm::BorderMenuItemEnabled(int32_t tag) const {
  const TBorderClipboard& clipboard = BorderClipboard();
  const bool hovered = FHovered != BorderKind::None;
  switch (tag) {
    case 0: return hovered && FSummary.Borders[size_t(FHovered)].Kind >= 0;
    case 1: return true;
    case 3: return !clipboard.AllSix && hovered && clipboard.Borders[0].Kind >= 0;
    case 4:
      return clipboard.AllSix &&
             std::any_of(clipboard.Borders.begin(), clipboard.Borders.end(), [](const TBorderRecord& b) { return b.Kind >= 0; });
    default: return false;
  }
}

void TTablePropsForm::BorderMenuClick(int32_t tag) {
  // Also guards the indexing below: the items that use the hovered edge are enabled only while
  // there is one.
  if (!BorderMenuItemEnabled(tag)) return;
  TBorderClipboard& clipboard = BorderClipboard();
  switch (tag) {
    case 0:
      clipboard.Borders[0] = FSummary.Borders[size_t(FHovered)];
      clipboard.AllSix = false;
      return;
    case 1:
      clipboard.Borders = FSummary.Borders;
      clipboard.AllSix = true;
      return;
    case 3: {
      // The single copied border goes to the hovered kind's place for the paste.
      const TBorderClipboard saved = clipboard;
      // The clipboard is shared, so this change is only for the duration of the paste; restoring
      // it afterwards keeps the copied border in place 0 for the next one.
      clipboard.Borders[size_t(FHovered)] = saved.Borders[0];
      FModel.ApplyBorders(0, 1u << FHovered, true, BorderTargetIsWholeTable(), ChosenBorder());
      clipboard = saved;
      break;
    }
    // All six borders already lie in their own places, so nothing has to be moved for this paste.
    case 4: FModel.ApplyBorders(0, 0x3F, true, BorderTargetIsWholeTable(), ChosenBorder()); break;
    default: return;
  }
  ApplyPendingEdit();
  SetDataToControls(BorderPaintBox);
}

// Chooses what the four buttons show for the shape of the target. Within this method the numbers
// serve to tell pictures apart, and 0 hides the button: a single cell has no use for separate
// inside and outside buttons.
void TTablePropsForm::UpdateBorderButtons() {
  const int32_t shape = FSummary.Shape();
  static constexpr int32_t images[4][4] = {{1000000001, 1000000002, 1000000006, 1000000003},
                                           {0, 1000000004, 1000000007, 1000000005},
                                           {0, 1000000009, 1000000013, 1000000010},
                                           {1000000008, 1000000011, 1000000014, 1000000012}};
  for (int32_t tag = 0; tag < 4; ++tag) {
    const int32_t id = images[tag][shape];
    BorderButtons[size_t(tag)]->setVisible(id != 0);
    // A glyph is drawn again only when its number changes, as this runs on every refill.
    if (id == 0 || id == FButtonImages[size_t(tag)]) continue;
    FButtonImages[size_t(tag)] = id;
    BorderButtons[size_t(tag)]->setIcon(BorderButtonGlyph(tag, shape, palette().color(QPalette::ButtonText)));
  }
}

// Runs the dialog and applies its result. The table itself is not changed before OK, since the
// form edits the model's records; returns false without a table to edit or when the dialog is not
// accepted.
bool ExecuteTablePropsDialog(TDoc& doc, QWidget* parent) {
  TTablePropsModel model(doc);
  if (model.Empty()) return false;
  TTablePropsForm form(model, parent);
  // The opening fill: until it has run, the form ignores changes to its controls.
  form.SetDataToControls(nullptr);
  if (form.exec() != 1) return false;
  TFormatTableRowsRecord record;
  record.Rows = model.Rows();
  record.Blocks = model.Records();
  record.Alignment = -1;
  record.TablePar = model.TableFirstPar();
  // The state has to be popped on both ways out. The exception is passed on after that, so the
  // document does not stay in this state when the operation fails.
  doc.PushState(FormattingTableState);
  try {
    doc.PerformOperation(otFormatTableRows, {&record});
  } catch (...) {
    doc.PopState();
    throw;
  }
  doc.PopState();
  return true;
}

}  // namespace tessarin
