/*
 * Runs the Page Settings dialog on a working copy of the page parameters, FParams. FManager is
 * given two callbacks, one reading the controls into that copy and one writing the copy back to
 * the controls, so that the effects of one change show in the others. Closing with OK goes through
 * DataValid, which checks the numbers, then the margins, then the sections affected, and may raise
 * margins or widen the range on the way. The caller's variables are written only after the dialog
 * is accepted. The copied parameters and the last open tab are static and outlive each dialog.
 */
#include "ui/dialogs/format/PageFormatForm.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

#include "controls/MessageBoxes.h"
#include "document/layout/PageThumbnail.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TSection.h"
#include "foundation/GuiMetrics.h"
#include "foundation/UndefValue.h"
#include "foundation/Units.h"
#include "foundation/Utf8.h"
#include "platform/ICanvas.h"
#include "platform/TBitmap32.h"
#include "ui/dialogs/DialogLayout.h"
#include "ui/dialogs/LinkedEdit.h"
#include "ui/dialogs/format/PageFormatRules.h"

namespace tessarin {

namespace {

constexpr int32_t PageSettingsHelp = 4000;
// Page sides are limited in twips: 1440 is 1 inch and 31680 is 22 inches.
constexpr int32_t MinPageSide = 1440;
constexpr int32_t MaxPageSide = 31680;
constexpr int32_t PreviewSide = 120;
constexpr uint32_t PreviewFace = 0xF0F0F0;  // the button face the preview stands on
// Optional messages of the checks.
constexpr uint8_t PrintableAreaMessage = 23;
constexpr uint8_t ContinuousSectionsMessage = 7;

const char16_t* const PrintableAreaText =
    u"One or more margins are set outside the printable area of the default printer.\r\rIf you click \"Yes\", "
    u"Tessarin will set minimal values for these margins, and return you to the \"Page Settings\" dialog.\r\rIf you "
    u"click \"No\", the current margin values will be kept, and the \"Page Settings\" dialog will be closed.\r\rIf "
    u"you click \"Cancel\", no change will be made to the current margin values and you will be returned to the "
    u"\"Page Settings\" dialog.";

// The answers named in this text are carried out by the switch in ContinuousSectionsValid; keep
// the two in step.
std::u16string ContinuousSectionsText(int32_t sections) {
  return u"You are about to apply new page settings to one or several sections ending with \"continuous\" section "
         u"breaks. Such continuous sequences are always displayed using the same page settings. A change in the page "
         u"settings of any such section will affect the whole sequence.\r\rPress \"Yes\" to apply the new page "
         u"settings to the current continuous sequence of sections (" +
         Utf8ToWide(std::to_string(sections)) +
         u" sections will be affected).\r\rPress \"No\" to separate the selected section(s) with \"next page\" "
         u"section breaks (other sections will not be affected by the new page settings).\r\rPress \"Cancel\" to "
         u"return to the \"Page Settings\" dialog.";
}

// UndefValue as the start paragraph marks that no range was chosen; code that receives the range
// has to test for it before using it.
TDocRange NoRange() {
  TDocRange range{};
  range.Start.Par = UndefValue;
  return range;
}

}  // namespace

// One shared instance, made at the first call. Its functions may be empty, so they are tested
// before they are called or offered.
TPageDialogServices& PageDialogServices() {
  static TPageDialogServices services;
  return services;
}

// The tab open when the last dialog closed: done() stores it and the constructor restores it.
int32_t& TPageFormatForm::RememberedPage() {
  static int32_t page = 0;
  return page;
}

// Holds no value until the first Copy. Being static, it lets settings be copied in one dialog and
// pasted in a later one.
std::optional<TPageParams>& TPageFormatForm::CopiedParams() {
  static std::optional<TPageParams> copied;
  return copied;
}

// The controls must exist before the callbacks and edits are handed to the manager, and both must
// be in place before Fill. doc may be null; the dialog then offers the whole document as its only
// scope and skips the checks that need sections.
TPageFormatForm::TPageFormatForm(TDoc* doc, const TPageParams& params, QWidget* parent)
    : TStdDlgForm(520, 430, parent), FDoc(doc), FParams(params), FRange(NoRange()) {
  setWindowTitle(QStringLiteral("Page Settings"));
  SetHelpId(PageSettingsHelp);
  BuildControls();
  FManager.OnGetDataFromControls = [this](QObject* sender) { GetDataFromControls(sender); };
  FManager.OnSetDataToControls = [this](QObject*) { SetDataToControls(); };
  for (TUpDownEdit* edit : {PageWidthUpDnEdt, PageHeightUpDnEdt, TopMarginUpDnEdt, BottomMarginUpDnEdt,
                            LeftMarginUpDnEdt, RightMarginUpDnEdt, HeadMargUpDnEdt, FootMargUpDnEdt})
    FManager.RegisterEdit(edit);
  FManager.Fill();
  // The clamp keeps the remembered index within the tabs that exist.
  Pages->setCurrentIndex(std::clamp(RememberedPage(), 0, Pages->count() - 1));
}

void TPageFormatForm::BuildControls() {
  Pages = new QTabWidget(this);
  auto* margins = new QWidget;
  TopMarginUpDnEdt = new TUpDownEdit(margins);
  BottomMarginUpDnEdt = new TUpDownEdit(margins);
  LeftMarginUpDnEdt = new TUpDownEdit(margins);
  RightMarginUpDnEdt = new TUpDownEdit(margins);
  MirrorMarginChkBx = new QCheckBox(QStringLiteral("&Mirror margins"), margins);
  auto* edge = new QGroupBox(QStringLiteral("From edge"), margins);
  HeadMargUpDnEdt = new TUpDownEdit(edge);
  FootMargUpDnEdt = new TUpDownEdit(edge);
  auto* format = new QWidget;
  PredefPageInfoCmbBx = new QComboBox(format);
  PageWidthUpDnEdt = new TUpDownEdit(format);
  PageHeightUpDnEdt = new TUpDownEdit(format);
  auto* orientation = new QGroupBox(QStringLiteral("Page orientation"), format);
  PortraitRadBtn = new QRadioButton(QStringLiteral("&Portrait"), orientation);
  LandscapeRadBtn = new QRadioButton(QStringLiteral("&Landscape"), orientation);
  auto* layout = new QWidget;
  auto* headers = new QGroupBox(QStringLiteral("Headers and footers"), layout);
  DifferHeadFootChkBx = new QCheckBox(QStringLiteral("Different &odd and even"), headers);
  DifferFirstPageChkBx = new QCheckBox(QStringLiteral("Different &first page"), headers);
  SuppressEndnotesChkBx = new QCheckBox(QStringLiteral("&Suppress endnotes"), layout);

  const std::u16string unit = Utf8ToWide(GetUnitSuffix());
  // The edits show two digits after the separator, so a step of 10 reads as 0.10 of the unit.
  const int32_t step = std::max(UnitsToTwips(10) > 0 ? 10 : 1, 1);
  for (TUpDownEdit* edit : {TopMarginUpDnEdt, BottomMarginUpDnEdt, LeftMarginUpDnEdt, RightMarginUpDnEdt,
                            HeadMargUpDnEdt, FootMargUpDnEdt, PageWidthUpDnEdt, PageHeightUpDnEdt}) {
    edit->SetNrOfDigitsAfterSeparator(2);
    edit->SetTailString(unit);
    edit->SetIncrement(step);
    edit->SetMin(0);
    FManager.Watch(edit);
  }
  // These replace the minimum of 0 set in the loop above. The margins get their maximum in
  // SetDataToControls, because it depends on the page size.
  for (TUpDownEdit* edit : {PageWidthUpDnEdt, PageHeightUpDnEdt}) {
    edit->SetMin(TwipsToUnits(MinPageSide));
    edit->SetMax(TwipsToUnits(MaxPageSide));
  }
  // The entry for a custom size is not added here; SetDataToControls adds and removes it as the
  // page size requires.
  for (int32_t index = 0; index < CustomPaperSize; ++index)
    PredefPageInfoCmbBx->addItem(QString::fromStdU16String(PaperSizeLabel(index)));

  auto* marginGrid = new QGridLayout(margins);
  // These two labels are kept as members because mirror margins rename them to inside and outside.
  LeftMarginLbl = BuddyLabel(u"&Left:", LeftMarginUpDnEdt, margins);
  RightMarginLbl = BuddyLabel(u"&Right:", RightMarginUpDnEdt, margins);
  marginGrid->addWidget(BuddyLabel(u"&Top:", TopMarginUpDnEdt, margins), 0, 0);
  marginGrid->addWidget(UpDownCell(TopMarginUpDnEdt, margins), 0, 1);
  marginGrid->addWidget(BuddyLabel(u"&Bottom:", BottomMarginUpDnEdt, margins), 1, 0);
  marginGrid->addWidget(UpDownCell(BottomMarginUpDnEdt, margins), 1, 1);
  marginGrid->addWidget(LeftMarginLbl, 2, 0);
  marginGrid->addWidget(UpDownCell(LeftMarginUpDnEdt, margins), 2, 1);
  marginGrid->addWidget(RightMarginLbl, 3, 0);
  marginGrid->addWidget(UpDownCell(RightMarginUpDnEdt, margins), 3, 1);
  marginGrid->addWidget(MirrorMarginChkBx, 4, 0, 1, 2);
  auto* edgeGrid = new QGridLayout(edge);
  edgeGrid->addWidget(BuddyLabel(u"&Header:", HeadMargUpDnEdt, edge), 0, 0);
  edgeGrid->addWidget(UpDownCell(HeadMargUpDnEdt, edge), 0, 1);
  edgeGrid->addWidget(BuddyLabel(u"&Footer:", FootMargUpDnEdt, edge), 1, 0);
  edgeGrid->addWidget(UpDownCell(FootMargUpDnEdt, edge), 1, 1);
  marginGrid->addWidget(edge, 0, 2, 3, 1, Qt::AlignTop);
  marginGrid->setRowStretch(5, 1);
  auto* formatGrid = new QGridLayout(format);
  formatGrid->addWidget(BuddyLabel(u"Paper &format:", PredefPageInfoCmbBx, format), 0, 0);
  formatGrid->addWidget(PredefPageInfoCmbBx, 0, 1, 1, 2);
  formatGrid->addWidget(BuddyLabel(u"&Width:", PageWidthUpDnEdt, format), 1, 0);
  formatGrid->addWidget(UpDownCell(PageWidthUpDnEdt, format), 1, 1);
  formatGrid->addWidget(BuddyLabel(u"&Height:", PageHeightUpDnEdt, format), 2, 0);
  formatGrid->addWidget(UpDownCell(PageHeightUpDnEdt, format), 2, 1);
  // A sheet with lines of text, upright or on its side; the box shows the current one.
  const auto sheet = [orientation](int32_t width, int32_t height) {
    // An outline drawn with a one-pixel pen covers one pixel more than the given width and height,
    // hence the larger picture.
    QPixmap picture(width + 1, height + 1);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(QColor(0x40, 0x40, 0x40));
    painter.setBrush(Qt::white);
    painter.drawRect(0, 0, width, height);
    painter.setPen(QColor(0x80, 0x80, 0x80));
    for (int32_t y = 5; y < height - 3; y += 3) painter.drawLine(4, y, width - 4, y);
    painter.end();
    auto* label = new QLabel(orientation);
    label->setPixmap(picture);
    return label;
  };
  PortraitImg = sheet(ScaleUI(22), ScaleUI(30));
  LandscapeImg = sheet(ScaleUI(30), ScaleUI(22));
  auto* orientationBox = new QGridLayout(orientation);
  orientationBox->addWidget(PortraitRadBtn, 0, 0);
  orientationBox->addWidget(LandscapeRadBtn, 1, 0);
  // Both sheets share one grid cell; SetDataToControls shows the one that matches the orientation
  // and hides the other.
  orientationBox->addWidget(PortraitImg, 0, 1, 2, 1, Qt::AlignCenter);
  orientationBox->addWidget(LandscapeImg, 0, 1, 2, 1, Qt::AlignCenter);
  formatGrid->addWidget(orientation, 1, 2, 2, 1);
  formatGrid->setRowStretch(3, 1);
  auto* headersBox = new QVBoxLayout(headers);
  headersBox->addWidget(DifferHeadFootChkBx);
  headersBox->addWidget(DifferFirstPageChkBx);
  auto* layoutBox = new QVBoxLayout(layout);
  layoutBox->addWidget(headers);
  layoutBox->addWidget(SuppressEndnotesChkBx);
  layoutBox->addStretch(1);
  Pages->addTab(margins, QStringLiteral("Margins"));
  Pages->addTab(format, QStringLiteral("Page Format"));
  Pages->addTab(layout, QStringLiteral("Layout"));

  for (QCheckBox* box : {MirrorMarginChkBx, DifferHeadFootChkBx, DifferFirstPageChkBx, SuppressEndnotesChkBx})
    FManager.Watch(box);
  FManager.Watch(PredefPageInfoCmbBx);
  // clicked is emitted for the user's clicks but not for setChecked, so refreshing the buttons
  // from the data does not count as a change of orientation.
  connect(PortraitRadBtn, &QRadioButton::clicked, this, [this] { FManager.ControlChanged(PortraitRadBtn); });
  connect(LandscapeRadBtn, &QRadioButton::clicked, this, [this] { FManager.ControlChanged(LandscapeRadBtn); });

  // The preview and the scope below the pages.
  auto* preview = new QGroupBox(QStringLiteral("Preview"), this);
  PreviewImg = new QLabel(preview);
  // The same side as the bitmap made in DrawPreview, so the picture is shown unscaled.
  PreviewImg->setFixedSize(PreviewSide, PreviewSide);
  auto* previewBox = new QVBoxLayout(preview);
  previewBox->addWidget(PreviewImg, 0, Qt::AlignCenter);
  ApplyToCmbBx = new QComboBox(this);
  const TPageDialogServices& services = PageDialogServices();
  // The scope is fixed without a document and when the program asks for one section; otherwise the
  // document lists the scopes and suggests one. Each item carries its ApplyToScope value as data,
  // which Scope() reads back.
  if (!FDoc) {
    ApplyToCmbBx->addItem(QStringLiteral("Whole document"), int32_t(ApplyToScope::WholeDocument));
    ApplyToCmbBx->setEnabled(false);
  } else if (services.OneSection) {
    ApplyToCmbBx->addItem(QStringLiteral("This section"), int32_t(ApplyToScope::ThisSection));
    ApplyToCmbBx->setEnabled(false);
  } else {
    int32_t chosen = ApplyToScope::FirstOffered;
    const std::vector<TApplyToScopeItem> scopes = FDoc->ListApplyToScopes(0, chosen);
    // Selected text is not taken as the preselected scope even if the document suggests it; the
    // whole document is proposed instead.
    if (chosen == ApplyToScope::SelectedText) chosen = ApplyToScope::WholeDocument;
    for (const TApplyToScopeItem& item : scopes) ApplyToCmbBx->addItem(QString::fromStdString(item.Text), item.Scope);
    // findData answers -1 for a scope that is not in the list, and the first item is chosen then.
    const int32_t at = ApplyToCmbBx->findData(chosen);
    ApplyToCmbBx->setCurrentIndex(at >= 0 ? at : 0);
  }
  DefaultBtn = new QPushButton(QStringLiteral("&Default..."), this);
  CopyBtn = new QPushButton(QStringLiteral("Copy"), this);
  PasteBtn = new QPushButton(QStringLiteral("Paste"), this);
  DefaultBtn->setEnabled(static_cast<bool>(services.ChangeDefaultTemplate));
  connect(DefaultBtn, &QPushButton::clicked, this, [this] { DefaultClick(); });
  connect(CopyBtn, &QPushButton::clicked, this, [this] { CopyClick(); });
  connect(PasteBtn, &QPushButton::clicked, this, [this] { PasteClick(); });
  // Without this, Enter could press one of these buttons when it has the focus, instead of the
  // dialog's default button.
  for (QPushButton* button : {DefaultBtn, CopyBtn, PasteBtn}) button->setAutoDefault(false);
  auto* below = new QHBoxLayout;
  below->addWidget(preview);
  auto* scope = new QVBoxLayout;
  scope->addStretch(1);
  scope->addWidget(BuddyLabel(u"&Apply to:", ApplyToCmbBx, this));
  scope->addWidget(ApplyToCmbBx);
  below->addLayout(scope, 1);
  auto* content = new QVBoxLayout;
  content->addWidget(Pages);
  content->addLayout(below);
  LayOutStdDialog(*this, content, {DefaultBtn, CopyBtn, PasteBtn});
}

// A box without a current item counts as the whole document.
int32_t TPageFormatForm::Scope() const {
  return ApplyToCmbBx->currentIndex() >= 0 ? ApplyToCmbBx->currentData().toInt() : ApplyToScope::WholeDocument;
}

// Plain fields are read first, and the sender then decides whether a paper size or an orientation
// overrides the page sides just read. In the reverse order the old numbers in the edits would
// overwrite the choice.
void TPageFormatForm::GetDataFromControls(QObject* sender) {
  FManager.SkipInvalidEdits();
  TPageParams& p = FParams;
  const struct {
    TUpDownEdit* Edit;
    int32_t* Field;
  } edits[] = {{PageWidthUpDnEdt, &p.PageWidth},    {PageHeightUpDnEdt, &p.PageHeight},
               {TopMarginUpDnEdt, &p.TopMargin},    {BottomMarginUpDnEdt, &p.BottomMargin},
               {LeftMarginUpDnEdt, &p.LeftMargin},  {RightMarginUpDnEdt, &p.RightMargin},
               {HeadMargUpDnEdt, &p.HeaderDistance}, {FootMargUpDnEdt, &p.FooterDistance}};
  // An edit without a usable value leaves its field as it was, so half-typed text does not destroy
  // the last good number.
  for (const auto& edit : edits)
    if (FManager.HasValue(edit.Edit)) *edit.Field = UnitsToTwips(edit.Edit->Value());
  p.MirrorMargins = MirrorMarginChkBx->isChecked() ? 1 : 0;
  p.DifferentOddEven = DifferHeadFootChkBx->isChecked() ? 1 : 0;
  p.DifferentFirstPage = DifferFirstPageChkBx->isChecked() ? 1 : 0;
  p.SuppressEndnotes = SuppressEndnotesChkBx->isChecked() ? 1 : 0;
  // Choosing the custom entry, whose index is CustomPaperSize, changes nothing: it only describes
  // the sides already set.
  if (sender == PredefPageInfoCmbBx && PredefPageInfoCmbBx->currentIndex() < CustomPaperSize) {
    ChoosePaperSize(p, PredefPageInfoCmbBx->currentIndex());
    // The sides now come from the paper size, so both edits have to be refreshed even if they were
    // being skipped for invalid text.
    FManager.Unskip(PageWidthUpDnEdt);
    FManager.Unskip(PageHeightUpDnEdt);
  }
  if (sender == PortraitRadBtn || sender == LandscapeRadBtn) {
    // The second argument is the new orientation, 0 for portrait and 1 for landscape, as
    // SetDataToControls reads it.
    ClickOrientation(p, sender == LandscapeRadBtn ? 1 : 0);
    FManager.Unskip(PageWidthUpDnEdt);
    FManager.Unskip(PageHeightUpDnEdt);
  }
  // Derived last, since the paper size or orientation may have changed the width above: 12240 with
  // margins of 1440 on both sides gives 9360.
  p.TextWidth = p.PageWidth - p.LeftMargin - p.RightMargin;
}

// Active is off while the controls are filled, so that their change signals are not taken for
// input by the user. It is switched on again in the last line, so an early return in between would
// leave the dialog deaf to changes.
void TPageFormatForm::SetDataToControls() {
  FManager.Active = false;
  const TPageParams& p = FParams;
  // Each limit leaves at least MinTextExtent of the page for text, measured against one margin at
  // a time; MarginProblem judges the margins together. A page smaller than that extent gives 0
  // rather than a negative limit.
  const int32_t verticalMax = TwipsToUnits(std::max(p.PageHeight - MinTextExtent, 0));
  const int32_t horizontalMax = TwipsToUnits(std::max(p.PageWidth - MinTextExtent, 0));
  for (TUpDownEdit* edit : {TopMarginUpDnEdt, BottomMarginUpDnEdt, HeadMargUpDnEdt, FootMargUpDnEdt})
    edit->SetMax(verticalMax);
  for (TUpDownEdit* edit : {LeftMarginUpDnEdt, RightMarginUpDnEdt}) edit->SetMax(horizontalMax);
  MirrorMarginChkBx->setChecked(p.MirrorMargins != 0);
  LeftMarginLbl->setText(p.MirrorMargins ? QStringLiteral("I&nside:") : QStringLiteral("&Left:"));
  RightMarginLbl->setText(p.MirrorMargins ? QStringLiteral("&Outside:") : QStringLiteral("&Right:"));
  const struct {
    TUpDownEdit* Edit;
    int32_t Field;
  } edits[] = {{PageWidthUpDnEdt, p.PageWidth},    {PageHeightUpDnEdt, p.PageHeight},
               {TopMarginUpDnEdt, p.TopMargin},    {BottomMarginUpDnEdt, p.BottomMargin},
               {LeftMarginUpDnEdt, p.LeftMargin},  {RightMarginUpDnEdt, p.RightMargin},
               {HeadMargUpDnEdt, p.HeaderDistance}, {FootMargUpDnEdt, p.FooterDistance}};
  // An edit that is not usable keeps what the user typed, so that it can be corrected instead of
  // being replaced during typing.
  for (const auto& edit : edits)
    if (FManager.IsUsable(edit.Edit)) edit.Edit->SetValue(TwipsToUnits(edit.Field));
  PortraitRadBtn->setChecked(p.Orientation == 0);
  LandscapeRadBtn->setChecked(p.Orientation != 0);
  PortraitImg->setVisible(p.Orientation == 0);
  LandscapeImg->setVisible(p.Orientation != 0);
  // The custom entry exists only while the sides match no listed paper. It has to be added or
  // removed before setCurrentIndex, which needs it at index CustomPaperSize.
  const int32_t paper = FindPaperSize(p.PageWidth, p.PageHeight);
  if (paper == CustomPaperSize && PredefPageInfoCmbBx->count() <= CustomPaperSize)
    PredefPageInfoCmbBx->addItem(QStringLiteral("custom"));
  else if (paper != CustomPaperSize && PredefPageInfoCmbBx->count() > CustomPaperSize)
    PredefPageInfoCmbBx->removeItem(CustomPaperSize);
  PredefPageInfoCmbBx->setCurrentIndex(paper);
  DifferHeadFootChkBx->setChecked(p.DifferentOddEven != 0);
  DifferFirstPageChkBx->setChecked(p.DifferentFirstPage != 0);
  SuppressEndnotesChkBx->setChecked(p.SuppressEndnotes != 0);
  // Refreshed with the other controls, which is how the button comes alive after the first Copy.
  PasteBtn->setEnabled(CopiedParams().has_value());
  DrawPreview();
  FManager.Active = true;
}

// The working block in miniature: two facing pages with mirror margins.
void TPageFormatForm::DrawPreview() {
  TBitmap32 bitmap = TBitmap32::Make(PreviewSide, PreviewSide);
  std::unique_ptr<ICanvas> canvas = MakeBitmapCanvas(bitmap);
  canvas->FillRect({0, 0, bitmap.Width, bitmap.Height}, PreviewFace);
  DrawPageThumbnail(*canvas, {0, 0, bitmap.Width, bitmap.Height}, FParams, nullptr, nullptr, 0, 0, PreviewFace);
  // The canvas is released before the bitmap's pixels are read, and copy() detaches the picture
  // from the bitmap, which ends with this method.
  canvas.reset();
  PreviewImg->setPixmap(QPixmap::fromImage(
      QImage(bitmap.Pixels.data(), bitmap.Width, bitmap.Height, bitmap.Stride, QImage::Format_RGB32).copy()));
}

// True as soon as one section has one header or footer area. Without a document the answer is
// false.
bool TPageFormatForm::HasHeadersFooters() const {
  if (!FDoc) return false;
  for (int32_t index = 0; index < FDoc->SectionCount(); ++index)
    for (const TField* area : FDoc->Section(index).HeaderFooter)
      if (area) return true;
  return false;
}

// A contradiction within the settings blocks the dialog outright; margins outside the printable
// area only raise a question, which the user may answer by keeping them.
bool TPageFormatForm::MarginsValid() {
  const std::u16string problem = MarginProblem(FParams);
  if (!problem.empty()) {
    ShowInformation(problem);
    return false;
  }
  const TPageDialogServices& services = PageDialogServices();
  // Without a printer service, or when it reports no minimum, the printable area is not checked.
  const std::optional<TRect> minimum = services.PrinterMinMargins ? services.PrinterMinMargins(FParams) : std::nullopt;
  const bool headers = HasHeadersFooters();
  if (!minimum || !OutsidePrintableArea(FParams, *minimum, headers)) return true;
  // Brings up the Margins tab, so that the values in question are visible behind the message and
  // after it.
  Pages->setCurrentIndex(0);
  switch (ShowOptionalMessage(PrintableAreaText, MsgKind::Confirmation, PrintableAreaMessage)) {
    case MsgResult::Yes:
      // The margins are corrected and shown, but false keeps the dialog open, so the user sees the
      // new values and confirms them with another OK.
      RaiseToPrintableArea(FParams, *minimum, headers);
      FManager.RefreshEverything();
      return false;
    case MsgResult::No: return true;
    default: return false;
  }
}

// Asks only when the chosen sections belong to a larger continuous sequence. The whole document
// has no neighbours to affect, and without a document there are no sections to look up.
bool TPageFormatForm::ContinuousSectionsValid() {
  const int32_t scope = Scope();
  if (!FDoc || PageDialogServices().OneSection ||
      (scope != ApplyToScope::ThisSection && scope != ApplyToScope::SelectedSections))
    return true;
  TDocRange range{};
  const TDocRange& selected = FDoc->Selection().GetRange(0);
  // This section is found through the caret, the selected sections through the first range of the
  // selection.
  const int32_t firstPar = scope == ApplyToScope::ThisSection ? FDoc->Caret().Par : selected.Start.Par;
  const int32_t lastPar = scope == ApplyToScope::ThisSection ? FDoc->Caret().Par : selected.Finish.Par;
  const TSection& first = FDoc->SectionOfPar(firstPar);
  const TSection& last = FDoc->SectionOfPar(lastPar);
  // Widened to whole sections, from the start of the first one to the last paragraph's final
  // character position, so that it can be compared with the expanded range.
  MakeDocRange(first.FirstPar(), 0, last.LastPar(), FDoc->Par(last.LastPar()).Length() - 1, range);
  const TDocRange widened = FDoc->ExpandRangeToSectionGroup(range);
  // An unchanged range means that the sections already form complete sequences, and there is
  // nothing to ask.
  if (SameRange(widened, range)) return true;
  // Counts the sections of the widened range, since that is what Yes will change.
  const int32_t count = int32_t(FDoc->ListSectionsInRange(widened).size());
  switch (ShowOptionalMessage(ContinuousSectionsText(count), MsgKind::Confirmation, ContinuousSectionsMessage)) {
    // Yes hands the widened range to the caller through Range(). No leaves the range unset, so the
    // chosen scope applies alone, and any other answer keeps the dialog open.
    case MsgResult::Yes: FRange = widened; return true;
    case MsgResult::No: FRange = NoRange(); return true;
    default: return false;
  }
}

// The order matters: the later checks calculate with FParams, which must hold valid numbers first,
// and a failed check spares the user the remaining questions.
bool TPageFormatForm::DataValid() { return FManager.ValidateAll() && MarginsValid() && ContinuousSectionsValid(); }

// Checks the numbers but not the margins against page or printer, since copying applies nothing.
// Fill then refreshes the controls, which enables Paste.
void TPageFormatForm::CopyClick() {
  if (!FManager.ValidateAll()) return;
  CopiedParams() = FParams;
  FManager.Fill();
}

// Replaces the whole working copy, page size and orientation included. The scope is not part of it
// and stays as chosen.
void TPageFormatForm::PasteClick() {
  if (!CopiedParams()) return;
  FParams = *CopiedParams();
  FManager.RefreshEverything();
}

// The question and the change itself are left to the service; here the numbers are checked, so
// that invalid input does not reach the template.
void TPageFormatForm::DefaultClick() {
  const TPageDialogServices& services = PageDialogServices();
  if (!services.ChangeDefaultTemplate || !FManager.ValidateAll()) return;
  services.ChangeDefaultTemplate(u"Do you want the current page settings to become the default page settings?", FParams);
}

// DataValid is passed as a check to be run by the shared button handling, not called here.
void TPageFormatForm::DlgButtonClick(QObject* sender) {
  ValidatedDlgButtonClick(*this, sender, [this] { return DataValid(); });
}

// QDialog ends both OK and Cancel through done(), so the tab is remembered either way.
void TPageFormatForm::done(int result) {
  RememberedPage() = Pages->currentIndex();
  TStdDlgForm::done(result);
}

// Unless the dialog returns 1, which is QDialog::Accepted, params, scope and range keep the
// caller's values. After OK, range may still be the unset one from NoRange, and scope alone then
// says where the settings go.
bool ExecutePageFormatDialog(TDoc* doc, TPageParams& params, int32_t& scope, TDocRange& range, QWidget* parent) {
  TPageFormatForm form(doc, params, parent);
  if (form.exec() != 1) return false;
  params = form.Params();
  scope = form.Scope();
  range = form.Range();
  return true;
}

}  // namespace tessarin
