/*
 * Edits one record of table of contents options and draws a sample of the table they make. A
 * change in a control goes to ControlChange, which stores that control's value and calls
 * UpdateControls; this writes the whole record back into the controls and repaints the preview.
 * PaintTocPreview loads generated RTF into a hidden document, builds the table there and paints
 * its first page into an image. Choosing a template takes alignment and leader from that
 * template's TOC styles. ExecuteTOCDialog hands the record back only when the form was accepted.
 */
#include "ui/dialogs/fields/TocDialog.h"

#include <QCollator>
#include <QHBoxLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QPixmap>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

#include "document/editing/FieldUpdate.h"
#include "document/editing/TableOfContents.h"
#include "document/io/TDocLoader.h"
#include "document/layout/Pagination.h"
#include "document/layout/TBox.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TDocState.h"
#include "foundation/Errors.h"
#include "platform/ICanvas.h"
#include "platform/TBitmap32.h"
#include "ui/docwindow/DocWindowServices.h"
#include "foundation/FormatRecords.h"
#include "foundation/TStyle.h"
#include "foundation/TStyleList.h"
#include "foundation/TStyleManager.h"
#include "foundation/TTabManager.h"
#include "ui/dialogs/DialogLayout.h"

namespace tessarin {

namespace {

constexpr int32_t TocStyleCount = 9;
// Blank pixels around the sample page; both sides are taken off the picture's width before the
// page is sized.
constexpr int32_t PreviewMargin = 7;
// 1440 twips to the inch at 96 pixels per inch. The form's 260 pixel preview leaves 246 pixels
// between the margins, a page 3690 twips wide.
constexpr int32_t TwipsPerPixel = 15;
constexpr uint32_t WindowColor = 0xFFFFFF;

// Nine paragraphs, each in the heading style of its number and naming it, on a page without
// margins.
std::string TocSampleRtf(int32_t pageWidth) {
  // Style numbers 1 to 9 are the heading levels, and paragraph n - 1 holds level n.
  // PaintTocPreview relies on that order when it assigns the heading styles again.
  std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}}{\\stylesheet{\\s0 Normal;}";
  for (int32_t level = 1; level <= TocStyleCount; ++level)
    rtf += "{\\s" + std::to_string(level) + "\\sbasedon0 heading " + std::to_string(level) + ";}";
  // The page is 22 inches tall. Only the first page is painted, so a short one would cut the
  // table.
  rtf += "}\\paperw" + std::to_string(pageWidth) + "\\paperh31680\\margl0\\margr0\\margt0\\margb0 ";
  for (int32_t level = 1; level <= TocStyleCount; ++level)
    rtf += "\\pard\\plain\\s" + std::to_string(level) + " Heading " + std::to_string(level) + "\\par ";
  return rtf + "}";
}

// The preview paint mode of the window painter for a scope.

}  // namespace

QImage PaintTocPreview(const TGenerateTOC_Options& options, TDoc* source, int32_t width) {
  // With 14 pixels or fewer nothing is left between the margins, and the page width would be zero
  // or negative.
  if (width <= 2 * PreviewMargin) return {};
  const int32_t pageWidth = (width - 2 * PreviewMargin) * TwipsPerPixel;
  const std::string rtf = TocSampleRtf(pageWidth);
  // A hidden document: no window of its own may join the program's document area.
  auto doc = std::make_unique<TDoc>(true);
  doc->SetState(LoadState::KeepView, true);
  TDocOpeningOptions opening;
  opening.Source = DocSource::Memory;
  opening.Format = 0;
  opening.FileName = "Table Of Contents";
  opening.Data = reinterpret_cast<const uint8_t*>(rtf.data());
  opening.DataSize = int32_t(rtf.size());
  if (!LoadDocument(*doc, opening)) return {};
  // The headings look as the program's default sheet makes them.
  if (StyleManagerExists()) {
    // Assign replaces the sheet the sample was loaded with, so its style numbers need not fit any
    // more. The loop below finds each heading in the new sheet and points its paragraph there; a
    // heading the sheet lacks leaves its paragraph as it was.
    doc->Styles().Assign(StyleManager().DefaultStyles());
    StyleManager().IdentifyBuiltInStyles(doc->Styles());
    for (int32_t level = 1; level <= TocStyleCount && level - 1 < doc->ParCount(); ++level) {
      const int32_t style = doc->Styles().IndexOfBuiltIn(BuiltInStyleId::Heading1 + level - 1);
      if (style >= 0) doc->Par(level - 1).Format()[ParValue::Style] = style;
    }
  }
  TTocRequest request;
  request.Options = options;
  request.StyleSource = source;
  doc->Caret() = TDocPos{0, 0, 0, 0};
  doc->Selection().Clear();
  // Page references can be filled in only once the pages are known, hence the pagination before
  // the field update. Without entries or page numbers both steps are skipped.
  if (BuildTableOfContents(*doc, request) > 0 && options.PageNum) {
    // The page numbers, as the command's update writes them after the table.
    Paginate(*doc, 0, 0);
    TFieldTypeSet pageRefs;
    pageRefs.set(FieldTypeCode::PageRef);
    const TDocRange all = GetMainStoryRange(*doc);
    UpdateFields(*doc, nullptr, &all, pageRefs);
  }

  doc->UpdateSections();
  // Laid out after the fields are updated, because the page numbers change the text of the lines.
  LayOutForPicture(*doc, ZoomModes::Percent);
  // Twice as tall as wide is enough for nine entries and a title.
  TBitmap32 bitmap = TBitmap32::Make(width, width * 2);
  std::unique_ptr<ICanvas> canvas = MakeBitmapCanvas(bitmap);
  canvas->FillRect({0, 0, bitmap.Width, bitmap.Height}, WindowColor);
  {
    // Both objects last only for this block, so the preview mode and the printing state end as
    // soon as the page is painted.
    TPreviewPaintScope painting;
    TPushedState output(doc->State(), DocState::Printing);
    if (doc->PageCount() > 0) {
      TPage& page = doc->Page(0);
      page.CalcPixelRects();
      page.Paint(*canvas, PreviewMargin, PreviewMargin);
    }
  }
  // The canvas draws into the bitmap, so it is released before the pixels are read.
  canvas.reset();
  // QImage only wraps the bitmap's memory, which is gone when the function returns; copy gives the
  // result pixels of its own.
  return QImage(bitmap.Pixels.data(), bitmap.Width, bitmap.Height, bitmap.Stride, QImage::Format_RGB32).copy();
}

TTocDialogServices& TocDialogServices() {
  // One instance for the whole program. An empty function switches its feature off: no ActiveDoc
  // means no preview, and a missing ListTemplates or GetTemplateDoc means no templates in the
  // list.
  static TTocDialogServices services;
  return services;
}

bool HasTocStyles(const TStyleList& styles) { return styles.IndexOfBuiltIn(BuiltInStyleId::Toc1) >= 0; }

// Looks at the last tab stop of each TOC style that exists. If TOC 1 and TOC 2 end with leader 1
// and TOC 3 has no stop, the leader becomes 1 and right alignment goes off; if TOC 2 ended with
// leader 2, the leader would be MixedTocLeader. With no stops at all, alignment goes off and
// TabLeader keeps its value.
void ApplyTocTemplateStyles(const TStyleList& styles, TGenerateTOC_Options& options) {
  bool allHaveTabs = true;
  bool anyHasTabs = false;
  int8_t leader = 0;
  for (int32_t level = 0; level < TocStyleCount; ++level) {
    const int32_t index = styles.IndexOfBuiltIn(BuiltInStyleId::Toc1 + level);
    if (index < 0) continue;
    TParFormat format;
    styles.Style(index).GetEffectiveFormat(nullptr, &format, 0);
    const int32_t table = format[ParValue::TabTable];
    // A table number outside the tab manager's range counts as a style without stops.
    const TTabTable* tabs = table >= 0 && table < TabManager().TableCount() ? &TabManager().Table(table) : nullptr;
    if (!tabs || tabs->Count() == 0) {
      allHaveTabs = false;
      continue;
    }
    const int8_t own = int8_t(UnpackTabStop(tabs->Tab(tabs->Count() - 1)).Leader);
    if (!anyHasTabs) {
      leader = own;
    } else if (leader != own) {
      leader = MixedTocLeader;
    }
    anyHasTabs = true;
  }
  // allHaveTabs is still true when the sheet has no TOC style at all, so anyHasTabs is needed as
  // well.
  options.RightAlign = allHaveTabs && anyHasTabs;
  if (anyHasTabs) options.TabLeader = leader;
}

TTocForm::TTocForm(const TGenerateTOC_Options& options, QWidget* parent)
    : TStdDlgForm(420, 260, parent), FOptions(options) {
  setWindowTitle(QStringLiteral("Table Of Contents"));
  SetHelpId(TocHelpTopic);
  ShowTitleChkBx = new QCheckBox(QStringLiteral("Show titl&e:"), this);
  TitleEdt = new QLineEdit(this);
  PageNumChkBx = new QCheckBox(QStringLiteral("Show page &numbers"), this);
  RightAlignChkBx = new QCheckBox(QStringLiteral("&Right align page numbers"), this);
  LeaderCmbBx = new QComboBox(this);
  // The row number is the leader value itself, 0 to 3; reordering the items would change what is
  // stored.
  LeaderCmbBx->addItems({QStringLiteral("(none)"), QStringLiteral("......."), QStringLiteral("-------"),
                         QStringLiteral("____")});
  LevelUpDnEdt = new QSpinBox(this);
  LevelUpDnEdt->setRange(1, 9);
  FormatCmbBx = new QComboBox(this);
  // Row 0 stands for no template, so the template at index i of FTemplateNames is in row i + 1.
  FormatCmbBx->addItem(QStringLiteral("This document"));

  const TTocDialogServices& services = TocDialogServices();
  if (services.ListTemplates && services.GetTemplateDoc) {
    for (const std::string& name : services.ListTemplates()) {
      // Each template is fetched to see whether it has the style "TOC 1"; those without it, or
      // without a document, are not offered.
      TTemplateDoc doc = services.GetTemplateDoc(name);
      if (doc.Doc && HasTocStyles(doc.Doc->Styles())) FTemplateNames.push_back(name);
    }
  }
  QCollator collator;
  std::sort(FTemplateNames.begin(), FTemplateNames.end(), [&collator](const std::string& a, const std::string& b) {
    // Sorted by the full relative name in the locale's order, although the box shows just the file
    // name.
    return collator.compare(QString::fromStdString(a), QString::fromStdString(b)) < 0;
  });
  // A template that is not on offer is dropped from the options, so that they agree with row 0 of
  // the box.
  if (std::find(FTemplateNames.begin(), FTemplateNames.end(), FOptions.Template) == FTemplateNames.end())
    FOptions.Template.clear();
  for (const std::string& name : FTemplateNames)
    FormatCmbBx->addItem(QString::fromStdString(std::filesystem::path(name).filename().string()));

  auto* grid = new QGridLayout;
  grid->addWidget(ShowTitleChkBx, 0, 0);
  grid->addWidget(TitleEdt, 0, 1);
  grid->addWidget(PageNumChkBx, 1, 0, 1, 2);
  grid->addWidget(RightAlignChkBx, 2, 0, 1, 2);
  grid->addWidget(BuddyLabel(u"&Tab leader:", LeaderCmbBx, this), 3, 0);
  grid->addWidget(LeaderCmbBx, 3, 1);
  grid->addWidget(BuddyLabel(u"Show &levels:", LevelUpDnEdt, this), 4, 0);
  grid->addWidget(LevelUpDnEdt, 4, 1);
  grid->addWidget(BuddyLabel(u"Use &formats from:", FormatCmbBx, this), 5, 0);
  grid->addWidget(FormatCmbBx, 5, 1);
  grid->setRowStretch(6, 1);
  auto* preview = new QGroupBox(QStringLiteral("Preview:"), this);
  auto* scroll = new QScrollArea(preview);
  PreviewImg = new QLabel;
  PreviewImg->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  scroll->setWidget(PreviewImg);
  scroll->setFixedSize(280, 220);
  auto* previewBox = new QVBoxLayout(preview);
  previewBox->addWidget(scroll);
  preview->setVisible(static_cast<bool>(TocDialogServices().ActiveDoc));
  auto* content = new QHBoxLayout;
  content->addLayout(grid);
  content->addWidget(preview);
  LayOutStdDialog(*this, content);

  // Filled before the signals are connected, so setting the first values does not come back as
  // changes by the user.
  UpdateControls();
  connect(ShowTitleChkBx, &QCheckBox::toggled, this, [this] { ControlChange(ShowTitleChkBx); });
  connect(TitleEdt, &QLineEdit::textEdited, this, [this] { ControlChange(TitleEdt); });
  connect(PageNumChkBx, &QCheckBox::toggled, this, [this] { ControlChange(PageNumChkBx); });
  connect(RightAlignChkBx, &QCheckBox::toggled, this, [this] { ControlChange(RightAlignChkBx); });
  connect(LeaderCmbBx, &QComboBox::currentIndexChanged, this, [this] { ControlChange(LeaderCmbBx); });
  connect(LevelUpDnEdt, &QSpinBox::valueChanged, this, [this] { ControlChange(LevelUpDnEdt); });
  connect(FormatCmbBx, &QComboBox::currentIndexChanged, this, [this] { ControlChange(FormatCmbBx); });
  ShowTitleChkBx->setFocus();
}

// Makes the controls match FOptions, including which of them are enabled: the leader needs right
// alignment, and both need page numbers.
void TTocForm::UpdateControls() {
  // The setters below emit the same signals as the user's actions. While FReady is false
  // ControlChange ignores them; otherwise it would call this method again with half the controls
  // still old.
  FReady = false;
  ShowTitleChkBx->setChecked(FOptions.ShowTitle);
  // Rewriting the title the user is typing would move the caret to the end and clear the
  // edit's undo, so it is written only when it says something else.
  const QString title = QString::fromStdU16String(FOptions.TitleW);
  if (TitleEdt->text() != title) TitleEdt->setText(title);
  TitleEdt->setEnabled(FOptions.ShowTitle);
  PageNumChkBx->setChecked(FOptions.PageNum);
  RightAlignChkBx->setChecked(FOptions.RightAlign);
  RightAlignChkBx->setEnabled(FOptions.PageNum);
  // A leader outside 0 to 3, such as MixedTocLeader, shows as an empty box.
  LeaderCmbBx->setCurrentIndex(FOptions.TabLeader >= 0 && FOptions.TabLeader <= 3 ? FOptions.TabLeader : -1);
  LeaderCmbBx->setEnabled(FOptions.PageNum && FOptions.RightAlign);
  LevelUpDnEdt->setValue(std::clamp(FOptions.Levels, 1, 9));
  int32_t format = 0;
  if (!FOptions.Template.empty()) {
    const auto it = std::find(FTemplateNames.begin(), FTemplateNames.end(), FOptions.Template);
    if (it != FTemplateNames.end()) format = int32_t(it - FTemplateNames.begin()) + 1;
  }
  FormatCmbBx->setCurrentIndex(format);
  PaintPreview();
  FReady = true;
}

void TTocForm::PaintPreview() {
  const TTocDialogServices& services = TocDialogServices();
  if (!services.ActiveDoc) return;
  // A preview that cannot be drawn leaves the picture empty; the options stay usable.
  QImage image;
  try {
    image = PaintTocPreview(FOptions, services.ActiveDoc(), 260);
  } catch (const TNotAvailable&) {
  }
  // A null image gives an empty pixmap, which also clears the picture of the earlier options.
  PreviewImg->setPixmap(QPixmap::fromImage(image));
  PreviewImg->adjustSize();
}

// Stores only the value of the control that changed, so values the controls cannot show, such as a
// mixed leader, survive changes elsewhere.
void TTocForm::ControlChange(QObject* control) {
  if (!FReady) return;
  if (control == ShowTitleChkBx) FOptions.ShowTitle = ShowTitleChkBx->isChecked();
  if (control == TitleEdt) FOptions.TitleW = TitleEdt->text().toStdU16String();
  if (control == PageNumChkBx) FOptions.PageNum = PageNumChkBx->isChecked();
  if (control == RightAlignChkBx) FOptions.RightAlign = RightAlignChkBx->isChecked();
  if (control == LeaderCmbBx && LeaderCmbBx->currentIndex() >= 0) FOptions.TabLeader = int8_t(LeaderCmbBx->currentIndex());
  if (control == LevelUpDnEdt) FOptions.Levels = LevelUpDnEdt->value();
  if (control == FormatCmbBx) {
    const int32_t index = FormatCmbBx->currentIndex();
    // Row 3 gives the name at index 2; row 0 gives an empty name, the document's own styles.
    FOptions.Template = index >= 1 && size_t(index) <= FTemplateNames.size() ? FTemplateNames[size_t(index - 1)] : std::string();
    const TTocDialogServices& services = TocDialogServices();
    if (!FOptions.Template.empty() && services.GetTemplateDoc) {
      TTemplateDoc doc = services.GetTemplateDoc(FOptions.Template);
      // The template's alignment and leader replace the current ones, and the user can still
      // change them afterwards. Going back to "This document" leaves both as they are.
      if (doc.Doc) ApplyTocTemplateStyles(doc.Doc->Styles(), FOptions);
    }
  }
  UpdateControls();
}

bool ExecuteTOCDialog(TGenerateTOC_Options& options, QWidget* parent) {
  TTocForm form(options, parent);
  // 1 is QDialog::Accepted. After any other result the caller's options stay untouched.
  if (form.exec() != 1) return false;
  options = form.TocOptions();
  return true;
}

}  // namespace tessarin
