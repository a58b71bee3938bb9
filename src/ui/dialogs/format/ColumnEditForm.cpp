/*
 * Edits a copy of the section's column settings and applies it to the chosen scope only after the
 * dialog is accepted. FColumns is the state that counts: the handlers for presets, count, widths
 * and spacings write to it, and SetDataToControls shows it again in the rows, the preset buttons
 * and the preview. FManager.Active is off while the controls are being filled, and the edit
 * handlers return at once then, so that filling is not taken for typing. The three rows are a
 * window on the columns, with FFirst as the column in the top row.
 */
#include "ui/dialogs/format/ColumnEditForm.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

#include <algorithm>

#include "document/layout/PageThumbnail.h"
#include "document/model/SectionSettings.h"
#include "document/model/TDoc.h"
#include "foundation/UndefValue.h"
#include "foundation/Units.h"
#include "foundation/Utf8.h"
#include "platform/ICanvas.h"
#include "platform/TBitmap32.h"
#include "ui/dialogs/DialogLayout.h"
#include "ui/dialogs/LinkedEdit.h"
#include "ui/dialogs/format/ColumnFormatRules.h"

namespace tessarin {

namespace {

constexpr int32_t ColumnsHelp = 15100;
// Runs in step with PresetCaptions and PresetBtns: the same index means the same button in all
// three, so a new preset button needs an entry in each.
constexpr int32_t PresetOfButton[] = {ColumnPreset::One, ColumnPreset::Two, ColumnPreset::Three, ColumnPreset::Left,
                                      ColumnPreset::Right};
constexpr const char16_t* PresetCaptions[] = {u"&One", u"T&wo", u"&Three", u"&Left", u"&Right"};
constexpr int32_t PresetWidth = 48;
constexpr int32_t PresetHeight = 48;
constexpr int32_t PreviewSide = 120;
constexpr uint32_t ButtonFace = 0xF0F0F0;

bool Set(int32_t value) { return value != UndefValue; }

void SetTriState(QCheckBox& box, int32_t value) {
  // The third state is switched on for an undefined value and not taken away again, so the user
  // can click back to "leave as it is" after trying the other two.
  box.setTristate(!Set(value) || box.isTristate());
  box.setCheckState(!Set(value) ? Qt::PartiallyChecked : value ? Qt::Checked : Qt::Unchecked);
}

// The reverse of SetTriState: a partial check goes back into the settings as UndefValue, so an
// untouched undefined setting stays undefined.
int32_t TriStateValue(const QCheckBox& box) {
  switch (box.checkState()) {
    case Qt::Checked: return 1;
    case Qt::PartiallyChecked: return UndefValue;
    default: return 0;
  }
}

}  // namespace

int32_t& TColumnEditForm::RememberedScope() {
  static int32_t scope = ApplyToScope::FirstOffered;
  return scope;
}

bool& TColumnEditForm::OneSection() {
  static bool one = false;
  return one;
}

TColumnEditForm::TColumnEditForm(TDoc* doc, const TColumnSettings& columns, const TPageParams& page, QWidget* parent)
    : TStdDlgForm(460, 380, parent), FDoc(doc), FColumns(columns), FPage(page) {
  setWindowTitle(QStringLiteral("Columns"));
  SetHelpId(ColumnsHelp);
  // The preset table is shared by all dialogs and its unequal presets depend on the text width, so
  // it is brought to this page before the buttons are painted and compared with it.
  UpdateColumnPresets(FPage);
  BuildControls();
  FManager.OnGetDataFromControls = [this](QObject* sender) { GetDataFromControls(sender); };
  FManager.OnSetDataToControls = [this](QObject*) { SetDataToControls(); };
  // The edits exist only after BuildControls, and both callbacks are in place before Fill, the
  // last step.
  for (int32_t row = 0; row < Rows; ++row) {
    FManager.RegisterEdit(WidthEdts[size_t(row)]);
    FManager.RegisterEdit(SpacingEdts[size_t(row)]);
  }
  FManager.RegisterEdit(ColCountUpDnEdt);
  FManager.Fill();
}

void TColumnEditForm::BuildControls() {
  auto* patterns = new QGroupBox(QStringLiteral("Patterns"), this);
  auto* patternRow = new QHBoxLayout(patterns);
  for (size_t i = 0; i < PresetBtns.size(); ++i) {
    auto* button = new QToolButton(patterns);
    button->setText(Ui(PresetCaptions[i]));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIconSize(QSize(PresetWidth, PresetHeight));
    button->setCheckable(true);
    // A click on a preset leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    connect(button, &QToolButton::clicked, this, [this, i] { PresetClick(PresetOfButton[i]); });
    button->installEventFilter(this);
    patternRow->addWidget(button);
    PresetBtns[i] = button;
  }
  ColCountUpDnEdt = new TUpDownEdit(this);
  ColCountUpDnEdt->SetNrOfDigitsAfterSeparator(0);
  ColCountUpDnEdt->SetMin(1);
  ColCountUpDnEdt->SetMax(MaxColumns);
  ColCountUpDnEdt->SetIncrement(1);
  ColCountUpDnEdt->OnValueChanged = [this](QObject*) { CountChanged(); };
  LineBetweenChkBx = new QCheckBox(QStringLiteral("Line &between"), this);
  // QCheckBox sends clicked for a user's click but not for setCheckState, so SetDataToControls can
  // set the box without coming back here.
  connect(LineBetweenChkBx, &QCheckBox::clicked, this, [this] { FManager.ControlChanged(LineBetweenChkBx); });

  auto* widths = new QGroupBox(QStringLiteral("Width and spacing"), this);
  ColNoLbl = new QLabel(QStringLiteral("Col #:"), widths);
  ColWidthLbl = new QLabel(QStringLiteral("W&idth:"), widths);
  ColSpacingLbl = new QLabel(QStringLiteral("&Spacing:"), widths);
  auto* grid = new QGridLayout(widths);
  grid->addWidget(ColNoLbl, 0, 0);
  grid->addWidget(ColWidthLbl, 0, 1);
  grid->addWidget(ColSpacingLbl, 0, 2);
  const std::u16string unit = Utf8ToWide(GetUnitSuffix());
  // The page is measured in twips and the edits in display units. A negative text width counts as
  // 0, which keeps the maximum from falling below the minimum.
  const int32_t textWidth = TwipsToUnits(std::max(FPage.TextWidth, 0));
  for (int32_t row = 0; row < Rows; ++row) {
    auto* label = new QLabel(widths);
    auto* width = new TUpDownEdit(widths);
    auto* spacing = new TUpDownEdit(widths);
    for (TUpDownEdit* edit : {width, spacing}) {
      edit->SetNrOfDigitsAfterSeparator(2);
      edit->SetTailString(unit);
      edit->SetMin(0);
      edit->SetMax(textWidth);
    }
    width->OnValueChanged = [this, row](QObject*) { WidthChanged(row); };
    spacing->OnValueChanged = [this, row](QObject*) { SpacingChanged(row); };
    grid->addWidget(label, row + 1, 0);
    grid->addWidget(UpDownCell(width, widths), row + 1, 1);
    grid->addWidget(UpDownCell(spacing, widths), row + 1, 2);
    ColLbls[size_t(row)] = label;
    WidthEdts[size_t(row)] = width;
    SpacingEdts[size_t(row)] = spacing;
  }
  ColWidthLbl->setBuddy(WidthEdts[0]);
  ColSpacingLbl->setBuddy(SpacingEdts[0]);
  ScrlBar = new QScrollBar(Qt::Vertical, widths);
  ScrlBar->setMinimum(0);
  // Unlike clicked, valueChanged is also sent when code moves the bar, as SetDataToControls does;
  // it turns FManager.Active off before that.
  connect(ScrlBar, &QScrollBar::valueChanged, this, [this] { FManager.ControlChanged(ScrlBar); });
  grid->addWidget(ScrlBar, 1, 3, Rows, 1);
  EqualWidthChkBx = new QCheckBox(QStringLiteral("&Equal column width"), widths);
  connect(EqualWidthChkBx, &QCheckBox::clicked, this, [this] {
    if (!FManager.Active) return;
    // When equal width is switched off, each column first gets the width and spacing it had in the
    // equal layout. Without this the rows would show whatever the individual entries last held.
    if (EqualWidthChkBx->checkState() == Qt::Unchecked) ExpandColumnWidths(FColumns, FPage);
    FManager.ControlChanged(EqualWidthChkBx);
  });
  grid->addWidget(EqualWidthChkBx, Rows + 1, 0, 1, 3);

  ApplyToCmbBx = new QComboBox(this);
  // The scope is fixed here, and ExecuteColumnsDialog leaves the remembered one alone in this
  // case.
  if (FDoc && OneSection()) {
    ApplyToCmbBx->addItem(QStringLiteral("This section"), int32_t(ApplyToScope::ThisSection));
    ApplyToCmbBx->setEnabled(false);
  } else if (FDoc) {
    int32_t chosen = RememberedScope();
    for (const TApplyToScopeItem& item : FDoc->ListApplyToScopes(1, chosen))
      ApplyToCmbBx->addItem(QString::fromStdString(item.Text), item.Scope);
    // Looked up by its value, since the offered scopes can differ from one document to the next. A
    // scope that is not offered falls back to the first item.
    const int32_t at = ApplyToCmbBx->findData(chosen);
    ApplyToCmbBx->setCurrentIndex(at >= 0 ? at : 0);
  } else {
    ApplyToCmbBx->addItem(QStringLiteral("Whole document"), int32_t(ApplyToScope::WholeDocument));
    ApplyToCmbBx->setEnabled(false);
  }

  // Connected after the box is filled: adding the first item already changes the current index,
  // and the manager has no callbacks yet at that point.
  connect(ApplyToCmbBx, &QComboBox::currentIndexChanged, this, [this] { FManager.ControlChanged(ApplyToCmbBx); });

  auto* preview = new QGroupBox(QStringLiteral("Preview"), this);
  PreviewImg = new QLabel(preview);
  PreviewImg->setFixedSize(PreviewSide, PreviewSide);
  auto* previewBox = new QVBoxLayout(preview);
  previewBox->addWidget(PreviewImg, 0, Qt::AlignCenter);

  auto* count = new QHBoxLayout;
  count->addWidget(BuddyLabel(u"&Number of columns:", ColCountUpDnEdt, this));
  count->addWidget(UpDownCell(ColCountUpDnEdt, this));
  count->addWidget(LineBetweenChkBx);
  count->addStretch(1);
  auto* scope = new QHBoxLayout;
  scope->addWidget(BuddyLabel(u"&Apply to:", ApplyToCmbBx, this));
  scope->addWidget(ApplyToCmbBx, 1);
  auto* settings = new QVBoxLayout;
  settings->addLayout(count);
  settings->addWidget(widths);
  auto* middle = new QHBoxLayout;
  middle->addLayout(settings, 1);
  middle->addWidget(preview, 0, Qt::AlignTop);
  auto* content = new QVBoxLayout;
  content->addWidget(patterns);
  content->addLayout(middle);
  content->addLayout(scope);
  LayOutStdDialog(*this, content);
}

int32_t TColumnEditForm::Scope() const {
  return ApplyToCmbBx->currentIndex() >= 0 ? ApplyToCmbBx->currentData().toInt() : ApplyToScope::WholeDocument;
}

// Takes over everything from the preset except the line between the columns, which stays as the
// user has set it. The table entry is copied, so later edits do not alter the preset.
void TColumnEditForm::PresetClick(int32_t preset) {
  const int32_t line = FColumns.LineBetween;
  FColumns = ColumnPresets()[size_t(preset)];
  FColumns.LineBetween = line;
  FManager.RefreshEverything();
}

void TColumnEditForm::CountChanged() {
  // An empty box is a number still being typed, or an undefined count, and not an error.
  if (!FManager.Active || ColCountUpDnEdt->text().isEmpty()) return;
  if (!ColCountUpDnEdt->IsValid()) {
    ColCountUpDnEdt->ShowInvalidMessage();
    return;
  }
  const int32_t count = ColCountUpDnEdt->Value();
  if (count == FColumns.ColumnCount) return;
  // One column goes through its preset, which also resets equal width and spacing, so nothing from
  // the former columns remains and the "One" button shows as pressed.
  if (count == 1) {
    PresetClick(ColumnPreset::One);
    return;
  }
  // From an undefined count there are no columns to start from. Settings that are undefined too
  // get the presets' values, equal width and PresetSpacing, and the individual widths are then
  // filled in from them.
  if (!Set(FColumns.ColumnCount)) {
    FColumns.ColumnCount = count;
    if (!Set(FColumns.EqualWidth)) FColumns.EqualWidth = 1;
    if (!Set(FColumns.Spacing)) FColumns.Spacing = PresetSpacing;
    ExpandColumnWidths(FColumns, FPage);
  } else {
    SetColumnCount(FColumns, count, FPage);
  }
  FManager.Active = false;
  SetDataToControls();
}

// With equal columns the typed width is turned into a spacing for all of them. Otherwise it
// belongs to the column the row shows: with FFirst 2, row 1 writes Columns[3], labelled 4. Empty
// or invalid text changes nothing, and neither does typing while the count is undefined.
void TColumnEditForm::WidthChanged(int32_t row) {
  TUpDownEdit* edit = WidthEdts[size_t(row)];
  if (!FManager.Active || edit->text().isEmpty() || !edit->IsValid() || !Set(FColumns.ColumnCount)) return;
  const int32_t width = UnitsToTwips(edit->Value());
  if (FColumns.EqualWidth != 0) SetEqualColumnWidth(FColumns, width, FPage.TextWidth);
  else FColumns.Columns[size_t(FFirst + row)].Width = width;
  FManager.ControlChanged(edit);
}

void TColumnEditForm::SpacingChanged(int32_t row) {
  TUpDownEdit* edit = SpacingEdts[size_t(row)];
  if (!FManager.Active || edit->text().isEmpty() || !edit->IsValid() || !Set(FColumns.ColumnCount)) return;
  const int32_t spacing = UnitsToTwips(edit->Value());
  // Equal columns share the one Spacing; individual ones each keep the gap that follows them.
  if (FColumns.EqualWidth != 0) FColumns.Spacing = spacing;
  else FColumns.Columns[size_t(FFirst + row)].Spacing = spacing;
  FManager.ControlChanged(edit);
}

// Reads only the check boxes and the scroll bar, because count, widths and spacings are written by
// their own handlers. With equal columns the window goes back to the first column, the only one
// whose edits are enabled then.
void TColumnEditForm::GetDataFromControls(QObject*) {
  FManager.SkipInvalidEdits();
  FColumns.LineBetween = TriStateValue(*LineBetweenChkBx);
  FColumns.EqualWidth = TriStateValue(*EqualWidthChkBx);
  FFirst = FColumns.EqualWidth != 0 ? 0 : ScrlBar->value();
}

void TColumnEditForm::SetDataToControls() {
  FManager.Active = false;
  const TColumnSettings& c = FColumns;
  const int32_t count = c.ColumnCount;
  PaintPresets();
  if (FManager.IsUsable(ColCountUpDnEdt)) {
    if (!Set(count)) ColCountUpDnEdt->SetEmpty(true);
    else ColCountUpDnEdt->SetValue(count);
  }
  SetTriState(*LineBetweenChkBx, c.LineBetween);
  LineBetweenChkBx->setVisible(count != 1);
  // Keeps the rows filled when the count drops: with six columns FFirst can be 3, and going down
  // to four brings it to 1, so the rows show columns 2 to 4.
  FFirst = Set(count) ? std::min(FFirst, std::max(0, count - Rows)) : 0;
  const bool known = Set(count);
  ColNoLbl->setVisible(known);
  ColWidthLbl->setVisible(known);
  ColSpacingLbl->setVisible(known && count > 1);
  ScrlBar->setVisible(known && count > Rows);
  ScrlBar->setEnabled(c.EqualWidth == 0);
  if (known && count > Rows && c.EqualWidth == 0) {
    // The maximum comes first, since a scroll bar clamps its value to the range it has at that
    // moment.
    ScrlBar->setMaximum(count - Rows);
    ScrlBar->setValue(FFirst);
  }
  for (int32_t row = 0; row < Rows; ++row) {
    const int32_t column = FFirst + row;
    const bool shown = known && column < count;
    ColLbls[size_t(row)]->setVisible(shown);
    // Each edit stands in a cell with its arrow buttons.
    WidthEdts[size_t(row)]->parentWidget()->setVisible(shown);
    // The last column has no gap after it: three columns show a spacing in the first two rows
    // only.
    SpacingEdts[size_t(row)]->parentWidget()->setVisible(shown && column < count - 1);
    if (!shown) continue;
    ColLbls[size_t(row)]->setText(QString::number(column + 1));
    // With equal widths the first column speaks for all, and the other rows only repeat its
    // values.
    const bool editable = column == 0 || c.EqualWidth == 0;
    // A single column always fills the text width, so its width is shown but cannot be edited.
    WidthEdts[size_t(row)]->setEnabled(count >= 2 && editable);
    SpacingEdts[size_t(row)]->setEnabled(editable);
    const TColumnBounds bounds = GetColumnBounds(c, FPage, column);
    if (FManager.IsUsable(WidthEdts[size_t(row)]))
      WidthEdts[size_t(row)]->SetValue(TwipsToUnits(count == 1 ? FPage.TextWidth : bounds.Width));
    if (FManager.IsUsable(SpacingEdts[size_t(row)])) SpacingEdts[size_t(row)]->SetValue(TwipsToUnits(bounds.Spacing));
  }
  SetTriState(*EqualWidthChkBx, c.EqualWidth);
  EqualWidthChkBx->setVisible(count != 1);
  DrawPreview();
  FManager.Active = true;
}

// The caret's page with the columns being edited, over the part of the text the scope reaches.
void TColumnEditForm::DrawPreview() {
  TBitmap32 bitmap = TBitmap32::Make(PreviewImg->width(), PreviewImg->height());
  std::unique_ptr<ICanvas> canvas = MakeBitmapCanvas(bitmap);
  canvas->FillRect({0, 0, bitmap.Width, bitmap.Height}, ButtonFace);
  // With an undefined count there are no columns to draw, and the thumbnail gets none.
  const TColumnSettings* columns = Set(FColumns.ColumnCount) ? &FColumns : nullptr;
  DrawPageThumbnail(*canvas, {-3, -7, bitmap.Width + 3, bitmap.Height + 3}, FPage, columns, nullptr, Scope(), 0,
                    ButtonFace);
  // The canvas draws into the bitmap and is released before the pixels are read. QImage only wraps
  // the pixels, so copy() gives the picture its own before the local bitmap goes.
  canvas.reset();
  PreviewImg->setPixmap(QPixmap::fromImage(
      QImage(bitmap.Pixels.data(), bitmap.Width, bitmap.Height, bitmap.Stride, QImage::Format_RGB32).copy()));
}

// Each preset as a page of the caret's proportions with its columns; the one equal to the
// columns being edited is pressed.
void TColumnEditForm::PaintPresets() {
  for (size_t i = 0; i < PresetBtns.size(); ++i) {
    const TColumnSettings& preset = ColumnPresets()[size_t(PresetOfButton[i])];
    QPixmap picture(PresetWidth, PresetHeight);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setPen(Qt::gray);
    painter.drawRect(0, 0, PresetWidth - 1, PresetHeight - 1);
    // At least 1, because it is the divisor below.
    const int32_t textWidth = std::max(FPage.TextWidth, 1);
    const int32_t left = 6, span = PresetWidth - 12;
    for (int32_t column = 0; column < preset.ColumnCount; ++column) {
      const TColumnBounds bounds = GetColumnBounds(preset, FPage, column);
      // Scales twips to the 36 pixels between the margins: in a text width of 9000, a column at
      // 4500 starts at 6 + 18 = 24, and a width of 3000 becomes 12 pixels. The product is taken in
      // 64 bits, and a very narrow column still gets one pixel.
      const int x = left + int(int64_t(bounds.Left) * span / textWidth);
      const int w = std::max(1, int(int64_t(bounds.Width) * span / textWidth));
      for (int y = 6; y < PresetHeight - 6; y += 4) painter.drawLine(x, y, x + w - 1, y);
    }
    painter.end();
    PresetBtns[i]->setIcon(QIcon(picture));
    // A checkable button toggles itself when clicked; setting the state from the comparison puts
    // it right again, and no button is pressed when the columns match no preset.
    PresetBtns[i]->setChecked(SameColumnFormat(FColumns, preset));
  }
}

bool TColumnEditForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonDblClick) {
    for (size_t i = 0; i < PresetBtns.size(); ++i) {
      if (watched != PresetBtns[i] || !PresetBtns[i]->isEnabled()) continue;
      // The first click of the pair has already applied the preset, and doing it again gives the
      // same columns. Answering true keeps the event from the button, so it does not begin another
      // press.
      PresetClick(PresetOfButton[i]);
      DlgButtonClick(PresetBtns[i]);
      return true;
    }
  }
  return TStdDlgForm::eventFilter(watched, event);
}

void TColumnEditForm::DlgButtonClick(QObject* sender) {
  ValidatedDlgButtonClick(*this, sender, [this] { return FManager.ValidateAll(); });
}

// The document is left as it was unless the dialog is accepted: the view, the remembered scope and
// the sections change only after exec() returns 1.
bool ExecuteColumnsDialog(TDoc& doc, QWidget* parent) {
  const TPageParams page = doc.GetCaretPageParams();
  TColumnEditForm form(&doc, doc.GetSectionFormat(), page, parent);
  if (form.exec() != 1) return false;
  if (!TColumnEditForm::OneSection()) TColumnEditForm::RememberedScope() = form.Scope();
  if (doc.View().ViewMode() != 0) doc.View().SetViewMode(doc.ViewHost(), 0);
  TSectionSettings settings;
  settings.Format = form.Columns();
  // The section-format operation keeps each section's own break kind.
  settings.Format.SectionBreakKind = 255;
  // Individual widths were typed one by one and need not add up to the text width, so they are
  // fitted to the page the dialog worked with. Equal columns are computed from the count and the
  // spacing and need no fitting.
  if (settings.Format.EqualWidth == 0) FitColumnWidths(settings.Format, page);
  doc.ApplyPageParams(form.Scope(), nullptr, ApplyMode::SectionFormat, settings);
  return true;
}

}  // namespace tessarin
