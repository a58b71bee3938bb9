/*
 * Edits the instruction text of an INDEX field in a modal dialog and shows a preview of the
 * resulting index. ReadIndexChoice turns the instruction into a TIndexChoice that sets the
 * controls, and BuildIndexInstruction turns a choice back into text. A changed control leads to
 * ControlChange, which repaints the preview when the column entry is valid. For that, a sample
 * text is loaded as a hidden document, the index is built by the ordinary editing operation, the
 * sample is deleted and the first page is painted into a bitmap. Styles and column details come
 * from the active document if there is one.
 */
#include "ui/dialogs/fields/IndexDialog.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPixmap>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

#include "controls/MessageBoxes.h"
#include "document/editing/TFieldIndex.h"
#include "document/io/TDocLoader.h"
#include "document/layout/TBox.h"
#include "document/model/DocPos.h"
#include "document/model/FieldInstructions.h"
#include "document/model/SectionSettings.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TDocState.h"
#include "document/model/TDocView.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TField.h"
#include "document/model/TOperationType.h"
#include "document/model/TSection.h"
#include "foundation/CodePages.h"
#include "foundation/Errors.h"
#include "foundation/TColorManager.h"
#include "foundation/TLangManager.h"
#include "foundation/TStyleList.h"
#include "foundation/TStyleManager.h"
#include "platform/ICanvas.h"
#include "platform/TBitmap32.h"
#include "ui/dialogs/DialogLayout.h"
#include "ui/dialogs/TDlgFormManager.h"
#include "ui/dialogs/language/LanguagePicker.h"
#include "ui/docwindow/DocWindowServices.h"

namespace tessarin {

namespace {

// The leader list's order and the codes its items stand for.
constexpr int32_t LeaderCodes[] = {0, 3, 1, 2};

// Language names are texts of the system's code page.
QString IndexWiden8(const std::string& text) {
  return QString::fromStdU16String(AnsiToWide(text, SystemAnsiCodePage()));
}

// The preview page: as tall as a page may be, narrow margins and none at the top.
constexpr int32_t PreviewPageHeight = 31680;
constexpr int32_t PreviewPageMargin = 144;
constexpr int32_t PreviewColumnSpacing = 144;
// A twip is 1/1440 inch, so 15 of them make a pixel at 96 dpi. The page height of 31680 twips
// becomes 2112 pixels.
constexpr int32_t PreviewTwipsPerPixel = 15;
// The page is this much narrower than the picture.
constexpr int32_t PreviewPageInset = 20;

// The entries of the sample's pages 1 to 26; "|" starts the switches of an entry.
const char* const SamplePages[26][6] = {
    {"Aardvark", "Carnivore"},
    {"Amphibians:Frog", "Chromatin", "Darwin, Charles Robert"},
    {"Binary fission|\\\\r \"a\"", "Birds:Hawk"},
    {"Algae", "Amoeba", "Cell wall", "Chlorophyll"},
    {"Bears:Brown bear", "Carnivore"},
    {"Audubon, John James", "Birds:Owl"},
    {"Amphibians:Newt", "Cytoplasm"},
    {"Bacteria", "Amoeba"},
    {"Bears:Grizzly|\\\\t \"See Brown bear\"", "Bears:Polar bear"},
    {"Biome", "Desert"},
    {"Cuvier, Georges", "Chromosome", "Darwin, Charles Robert", "Carnivore"},
    {"Birds:Sparrow"},
    {"Antibody", "Bacteria"},
    {"Amphibians:Salamander", "Camouflage"},
    {"Bates, Henry Walter", "Camouflage"},
    {"Buffon, Georges-Louis Leclerc", "Darwin, Charles Robert"},
    {"Coral", "Dolphin"},
    {"Birds:Heron", "Birds:Hawk"},
    {"Decomposer", "Bacteria"},
    {"Diffusion", "Cytoplasm"},
    {"DNA", "Chromatin"},
    {"Amphibians:Toad", "Amphibians:Frog"},
    {"Dormancy", "Bears:Polar bear"},
    {"Chlorophyll"},
    {"Carnivore", "Birds:Owl"},
    {"Aardvark", "Biome", "DNA"},
};

// Only the low 24 bits of the scheme color are kept; without a color manager the background is
// white.
uint32_t PreviewWindowColor() {
  if (!ColorManagerExists()) return 0xFFFFFF;
  return uint32_t(ColorManager().SchemePalette().Color(TColorItem::PageBackground)) & 0xFFFFFF;
}

// Returns the first index field in list order, or nullptr if there is none. Class is tested as
// well as Type, so that other members of the list do not match.
TField* FirstIndexField(TDoc& doc) {
  for (TField* field : doc.FieldIndex().FieldList())
    if (field->Class == FieldClass::Field && field->Type == FieldTypeCode::Index) return field;
  return nullptr;
}

}  // namespace

// A single instance, returned by reference so that the program can set its functions. Without
// ActiveDoc the form hides the preview and paints none.
TIndexDialogServices& IndexDialogServices() {
  static TIndexDialogServices services;
  return services;
}

// Each page holds the text "Page n.", its index entries as XE fields with an empty result, and a
// page break. The page breaks are what give the entries their page numbers in the index.
std::string IndexPreviewSampleRtf() {
  std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}}\\pard\\plain ";
  for (int32_t page = 0; page < 26; ++page) {
    // The bookmark of the page range runs from page 3 to page 9.
    if (page == 2) rtf += "{\\*\\bkmkstart a}";
    rtf += "Page " + std::to_string(page + 1) + ".";
    for (const char* entry : SamplePages[page]) {
      // Rows with fewer than six entries are padded with null pointers, so the first null ends the
      // row.
      if (!entry) break;
      const std::string text = entry;
      // The part after the bar goes behind the closing quote. The entry "Binary fission" becomes
      // XE "Binary fission" \r "a" once the RTF reader has turned the doubled backslash into one.
      // Without a bar, find gives npos and substr takes the whole text.
      const size_t bar = text.find('|');
      std::string instruction = "XE \"" + text.substr(0, bar) + "\"";
      if (bar != std::string::npos) instruction += " " + text.substr(bar + 1);
      rtf += "{\\field{\\*\\fldinst {" + instruction + "}}{\\fldrslt }}";
    }
    if (page == 8) rtf += "{\\*\\bkmkend a}";
    rtf += "\\par \\page ";
  }
  // The empty last page takes the index.
  return rtf + "\\par }";
}

// Builds a document that starts with the index of the sample text. The width is in pixels. The
// result is nullptr when the picture is too narrow or the sample does not load.
std::unique_ptr<TDoc> MakeIndexPreviewDocument(const std::u16string& instruction, TDoc* source, int32_t width) {
  // A width of 260 gives (260 - 20) * 15 = 3600 twips. The next test needs more than both margins,
  // 288 twips, so 39 pixels (285 twips) are refused and 40 (300 twips) are enough.
  const int32_t pageWidth = (width - PreviewPageInset) * PreviewTwipsPerPixel;
  if (pageWidth <= 2 * PreviewPageMargin) return nullptr;
  const std::string rtf = IndexPreviewSampleRtf();
  // A hidden document: no window of its own may join the program's document area.
  auto doc = std::make_unique<TDoc>(true);
  doc->SetState(LoadState::KeepView, true);
  TDocOpeningOptions opening;
  opening.Source = DocSource::Memory;
  opening.Format = 0;
  opening.FileName = "Index";
  // The loader reads straight from the string's buffer, so rtf has to stay alive and unchanged
  // until LoadDocument returns.
  opening.Data = reinterpret_cast<const uint8_t*>(rtf.data());
  opening.DataSize = int32_t(rtf.size());
  if (!LoadDocument(*doc, opening)) return nullptr;
  // The index looks as it would in the document: its styles, or the program's default sheet.
  if (source) {
    doc->Styles().Assign(source->Styles());
  } else if (StyleManagerExists()) {
    doc->Styles().Assign(StyleManager().DefaultStyles());
    StyleManager().IdentifyBuiltInStyles(doc->Styles());
  }
  doc->UpdateSections();
  TSectionSettings settings;
  // Starts from the section's own values, so that only the page size and margins set below differ.
  settings.PageParams = doc->Section(0).PageParams;
  settings.PageParams.PageWidth = pageWidth;
  settings.PageParams.PageHeight = PreviewPageHeight;
  settings.PageParams.LeftMargin = settings.PageParams.RightMargin = PreviewPageMargin;
  settings.PageParams.BottomMargin = PreviewPageMargin;
  settings.PageParams.TopMargin = 0;
  doc->ApplyPageParams(ApplyToScope::WholeDocument, nullptr, ApplyMode::PageParams, settings);

  // The caret goes to the last paragraph, behind all the entries, and that is where the index is
  // built.
  const int32_t last = doc->ParCount() - 1;
  doc->Selection().Clear();
  doc->Caret() = TDocPos{last, 0, 0, 0};
  // The operation takes its argument by address, so it gets a local copy rather than the caller's
  // const string.
  std::u16string text = instruction;
  doc->PerformOperation(otBuildIndex, {&text});
  TField* field = FirstIndexField(*doc);
  TDocRange range;
  if (!field || !doc->FieldIndex().GetFieldRange(*field, range)) return doc;
  // The sample text goes; the index stays, a section break in front of it included.
  if (range.Start.Par > 0 || range.Start.Offset > 0) {
    TDocPos start{}, end = range.Start;
    uint16_t flags = 0;
    doc->PerformOperation(otDeleteFragments, {nullptr, &start, &end, &flags});
  }
  // Deleting the sample moved the index to the front, so the field and its range are looked up
  // again.
  field = FirstIndexField(*doc);
  if (!field || !doc->FieldIndex().GetFieldRange(*field, range)) return doc;
  const TIndexFieldOptions options = ParseIndexInstruction(instruction, 1033);
  // Without a column count the section formatting is skipped.
  if (options.Columns >= 1) {
    // The index's own section: the first line of the field is the break that opens it.
    doc->UpdateSections();
    // One paragraph past the start lies behind the break and so in the index's section; the
    // minimum keeps it within the document.
    const int32_t inside = std::min(range.Start.Par + 1, doc->ParCount() - 1);
    // A copy of the section's present settings, so the column count the index was built with
    // survives while spacing and the line between columns are replaced.
    TColumnSettings columns = doc->SectionOfPar(inside).Format;
    columns.EqualWidth = 1;
    columns.Spacing = PreviewColumnSpacing;
    columns.LineBetween = 0;
    // The line between columns follows the section at the caret of the source document. Its
    // sections are brought up to date first, and the caret is clamped to a paragraph that exists.
    if (source && source->ParCount() > 0) {
      source->UpdateSections();
      const int32_t caret = std::clamp(source->Caret().Par, 0, source->ParCount() - 1);
      columns.LineBetween = source->SectionOfPar(caret).Format.LineBetween;
    }
    TDocRange section;
    // An empty range is enough here: the operation formats the section that contains it.
    MakeDocRange(inside, 0, inside, 0, section);
    doc->PerformOperation(otFormatSections, {&columns, &section});
  }
  doc->UpdateSections();
  return doc;
}

// Gives a null image when no preview document could be made. Only page 0 is painted, so an index
// longer than that page is cut off at its end.
QImage PaintIndexPreview(const std::u16string& instruction, TDoc* source, int32_t width) {
  std::unique_ptr<TDoc> doc = MakeIndexPreviewDocument(instruction, source, width);
  if (!doc) return {};
  LayOutForPicture(*doc, ZoomModes::Percent);
  const int32_t height = PreviewPageHeight / PreviewTwipsPerPixel;
  TBitmap32 bitmap = TBitmap32::Make(width, height);
  std::unique_ptr<ICanvas> canvas = MakeBitmapCanvas(bitmap);
  canvas->FillRect({0, 0, width, height}, PreviewWindowColor());
  {
    TPreviewPaintScope painting;
    // Holds the document in the printing state while the page is painted; the enclosing block ends
    // it before the canvas goes.
    TPushedState output(doc->State(), DocState::Printing);
    if (doc->PageCount() > 0) {
      TPage& page = doc->Page(0);
      page.CalcPixelRects();
      page.Paint(*canvas, 0, 0);
    }
  }
  // The canvas draws into the bitmap, so it is released before the pixels are read.
  canvas.reset();
  // This QImage only refers to the bitmap's memory, which is gone when the function returns.
  // copy() makes an image that owns its pixels.
  return QImage(bitmap.Pixels.data(), bitmap.Width, bitmap.Height, bitmap.Stride, QImage::Format_RGB32).copy();
}

// Two columns, headings, right alignment, leader 2 and language 1033 give INDEX \c "2" \h "A" \e
// "<tab>" \y3 \z "1033", with a real tab character between the quotes of \e. Run-in takes
// precedence: alignment and leader are then left out even if they are set in the choice.
std::u16string BuildIndexInstruction(const TIndexChoice& choice, bool columnsAllowed) {
  std::u16string text = u"INDEX";
  const auto number = [](int32_t n) {
    std::u16string digits;
    for (char c : std::to_string(n)) digits += char16_t(c);
    return digits;
  };
  // A count of 0 stands for Auto and writes no \c switch.
  if (columnsAllowed && choice.Columns > 0) text += u" \\c \"" + number(choice.Columns) + u"\"";
  if (choice.Headings) text += u" \\h \"A\"";
  if (choice.RunIn) {
    text += u" \\r";
  } else if (choice.RightAlign) {
    // The switch counts leaders from 1, so codes 0 to 3 are written as 1 to 4.
    text += u" \\e \"\t\" \\y" + number(1 + std::clamp(choice.Leader, 0, 3));
  }
  text += u" \\z \"" + number(choice.Language) + u"\"";
  return text;
}

// Limits the parsed values to what the controls can show: 6 columns become 4, and 0 is used when
// columns are not allowed. The user language is handed to the parser for an instruction that names
// none.
TIndexChoice ReadIndexChoice(std::u16string_view instruction, int32_t userLanguage, bool columnsAllowed) {
  const TIndexFieldOptions options = ParseIndexInstruction(instruction, userLanguage);
  TIndexChoice choice;
  choice.RunIn = options.RunIn;
  choice.RightAlign = options.RightAlign;
  choice.Leader = std::clamp<int32_t>(options.Leader, 0, 3);
  choice.Columns = columnsAllowed ? std::clamp(options.Columns, 0, 4) : 0;
  choice.Language = options.Language;
  choice.Headings = options.Headings;
  return choice;
}

QString TIndexColumnsBox::textFromValue(int value) const {
  return value == 0 ? QStringLiteral("Auto") : QString::number(value);
}

// The inverse of textFromValue. Text that is not a number gives 0 as well, so validate has to tell
// a real "Auto" from an unfinished entry.
int TIndexColumnsBox::valueFromText(const QString& text) const {
  if (text.trimmed().compare(QStringLiteral("auto"), Qt::CaseInsensitive) == 0) return 0;
  return text.trimmed().toInt();
}

// Accepts "Auto" in any case and numbers within the range. An empty text or a beginning such as
// "au" is Intermediate, so the user can go on typing, while "7" or "x" is refused.
QValidator::State TIndexColumnsBox::validate(QString& text, int&) const {
  const QString trimmed = text.trimmed();
  if (trimmed.compare(QStringLiteral("auto"), Qt::CaseInsensitive) == 0) return QValidator::Acceptable;
  if (trimmed.isEmpty() || QStringLiteral("auto").startsWith(trimmed, Qt::CaseInsensitive))
    return QValidator::Intermediate;
  bool ok = false;
  const int value = trimmed.toInt(&ok);
  if (!ok) return QValidator::Invalid;
  return value >= minimum() && value <= maximum() ? QValidator::Acceptable : QValidator::Invalid;
}

TIndexForm::TIndexForm(const std::u16string& instruction, bool columnsAllowed, QWidget* parent)
    : TStdDlgForm(380, 240, parent), FColumnsAllowed(columnsAllowed) {
  setWindowTitle(QStringLiteral("Index"));
  SetHelpId(IndexHelpTopic);
  auto* type = new QGroupBox(QStringLiteral("Type:"), this);
  IndentedBtn = new QRadioButton(QStringLiteral("&indented"), type);
  RunInBtn = new QRadioButton(QStringLiteral("&run-in"), type);
  auto* typeRow = new QHBoxLayout(type);
  typeRow->addWidget(IndentedBtn);
  typeRow->addWidget(RunInBtn);
  AlignNumChkBx = new QCheckBox(QStringLiteral("Right-&align page numbers"), this);
  TabLeaderCmbBx = new QComboBox(this);
  const QString leaders[] = {QStringLiteral("(none)"), QStringLiteral("_____"), QStringLiteral(".........."),
                             QStringLiteral("----------")};
  // The code is kept as item data because the list order differs: the third item carries code 1
  // and the fourth code 2.
  for (int32_t i = 0; i < 4; ++i) TabLeaderCmbBx->addItem(leaders[i], LeaderCodes[i]);
  ColUpDnEdt = new TIndexColumnsBox(this);
  ColUpDnEdt->setRange(0, 4);
  ColUpDnEdt->setEnabled(columnsAllowed);
  LangCmbBx = new QComboBox(this);
  LangCmbBx->setItemDelegate(new TLangItemDelegate(LangCmbBx));
  HChkBx = new QCheckBox(QStringLiteral("Index &headings"), this);

  // An instruction without a language sorts in the language used last.
  // A history entry of 0 stands for a user language the system did not tell; it names none.
  std::vector<int32_t> recent;
  if (LangManagerExists())
    for (int32_t id : GetLangManager().LangHistory())
      if (id > 0) recent.push_back(id);
  // 1033 serves when there is no usable history entry.
  const int32_t userLanguage = recent.empty() ? 1033 : recent.front();
  const TIndexChoice choice = ReadIndexChoice(instruction, userLanguage, columnsAllowed);
  if (LangManagerExists()) {
    const TLangManager& languages = GetLangManager();
    for (int32_t id : recent) LangCmbBx->addItem(IndexWiden8(languages.GetLanguageName(id)), id);
    // The recent languages stand apart from the full list: a double line under the last of them.
    if (!recent.empty()) LangCmbBx->setItemData(LangCmbBx->count() - 1, true, TLangItemDelegate::HistoryEndRole);
    for (const TLanguageEntry& entry : languages.Languages()) LangCmbBx->addItem(IndexWiden8(entry.Name), entry.Id);
  }
  // A recent language is listed twice, at the top and in the full list; findData returns the first
  // match, so the upper one is selected.
  int32_t language = LangCmbBx->findData(choice.Language);
  // A language in neither list gets an item of its own, so that confirming the dialog does not
  // change it.
  if (language < 0) {
    const QString name = LangManagerExists() ? IndexWiden8(GetLangManager().GetLanguageName(choice.Language))
                                             : QStringLiteral("<Another language (ID: %1)>").arg(choice.Language);
    LangCmbBx->addItem(name, choice.Language);
    language = LangCmbBx->count() - 1;
  }
  LangCmbBx->setCurrentIndex(language);
  (choice.RunIn ? RunInBtn : IndentedBtn)->setChecked(true);
  AlignNumChkBx->setChecked(choice.RightAlign);
  for (int32_t i = 0; i < 4; ++i)
    if (LeaderCodes[i] == choice.Leader) TabLeaderCmbBx->setCurrentIndex(i);
  ColUpDnEdt->setValue(choice.Columns);
  HChkBx->setChecked(choice.Headings);

  auto* grid = new QGridLayout;
  grid->addWidget(type, 0, 0, 1, 2);
  grid->addWidget(AlignNumChkBx, 1, 0, 1, 2);
  grid->addWidget(BuddyLabel(u"&Tab leader:", TabLeaderCmbBx, this), 2, 0);
  grid->addWidget(TabLeaderCmbBx, 2, 1);
  grid->addWidget(BuddyLabel(u"&Columns:", ColUpDnEdt, this), 3, 0);
  grid->addWidget(ColUpDnEdt, 3, 1);
  grid->addWidget(BuddyLabel(u"&Language:", LangCmbBx, this), 4, 0);
  grid->addWidget(LangCmbBx, 4, 1);
  grid->addWidget(HChkBx, 5, 0, 1, 2);
  grid->setRowStretch(6, 1);
  auto* preview = new QGroupBox(QStringLiteral("Preview:"), this);
  PreviewBox = new QScrollArea(preview);
  // Created without a parent because setWidget below hands it to the scroll area, which then owns
  // it.
  PreviewImg = new QLabel;
  PreviewImg->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  PreviewBox->setWidget(PreviewImg);
  PreviewBox->setFixedSize(280, 240);
  auto* previewLayout = new QVBoxLayout(preview);
  previewLayout->addWidget(PreviewBox);
  preview->setVisible(static_cast<bool>(IndexDialogServices().ActiveDoc));
  auto* content = new QHBoxLayout;
  content->addLayout(grid);
  content->addWidget(preview);
  LayOutStdDialog(*this, content);

  for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{IndentedBtn, RunInBtn, AlignNumChkBx, HChkBx})
    connect(button, &QAbstractButton::toggled, this, [this] { ControlChange(); });
  connect(TabLeaderCmbBx, &QComboBox::currentIndexChanged, this, [this] { ControlChange(); });
  connect(LangCmbBx, &QComboBox::currentIndexChanged, this, [this] { ControlChange(); });
  connect(ColUpDnEdt, &QSpinBox::valueChanged, this, [this] { ControlChange(); });
  // Until this point ControlChange does nothing. The direct call that follows sets which controls
  // are enabled and paints the first preview.
  FReady = true;
  ControlChange();
  IndentedBtn->setFocus();
}

// Refuses to close while the column box holds an unfinished entry such as "au" or nothing. A
// disabled box is not checked, since its value is not used.
void TIndexForm::DlgButtonClick(QObject* sender) {
  ValidatedDlgButtonClick(*this, sender, [this] {
    if (!ColUpDnEdt->isEnabled() || ColUpDnEdt->hasAcceptableInput()) return true;
    ShowWarning(u"The number must be between Auto and 4.");
    ColUpDnEdt->setFocus();
    return false;
  });
}

void TIndexForm::ControlChange() {
  if (!FReady) return;
  const bool indented = IndentedBtn->isChecked();
  // Right alignment applies to the indented type only, and a leader only to right-aligned numbers.
  // Disabling keeps their settings, so they are back when the user returns to the indented type.
  AlignNumChkBx->setEnabled(indented);
  TabLeaderCmbBx->setEnabled(indented && AlignNumChkBx->isChecked());
  // While the column entry is unfinished the last picture stays.
  if (ColUpDnEdt->hasAcceptableInput()) PaintPreview();
}

// For Auto the preview takes the column count of the section at the active document's caret, since
// the sample document cannot know it. A section with 6 columns is shown with 4. Only the local
// choice is changed, so the box still says Auto.
std::u16string TIndexForm::PreviewInstruction(TDoc* active) const {
  TIndexChoice choice = Choice();
  if (FColumnsAllowed && choice.Columns == 0 && active && active->ParCount() > 0) {
    active->UpdateSections();
    const int32_t caret = std::clamp(active->Caret().Par, 0, active->ParCount() - 1);
    choice.Columns = std::clamp(active->SectionOfPar(caret).Format.ColumnCount, 1, 4);
  }
  return BuildIndexInstruction(choice, FColumnsAllowed);
}

void TIndexForm::PaintPreview() {
  const TIndexDialogServices& services = IndexDialogServices();
  if (!services.ActiveDoc) return;
  // Measured once, at the first painting. Taking off the scroll bar and both frame edges lets the
  // picture fit without scrolling sideways: 280 less a bar of 16 and two edges of 1 leaves 262
  // pixels.
  if (FPreviewWidth == 0) {
    PreviewBox->setWidgetResizable(false);
    FPreviewWidth = PreviewBox->width() - style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 2 * PreviewBox->frameWidth();
  }
  TDoc* active = services.ActiveDoc();
  // A preview that cannot be drawn leaves the picture empty; the options stay usable.
  QImage image;
  try {
    image = PaintIndexPreview(PreviewInstruction(active), active, FPreviewWidth);
  } catch (const TNotAvailable&) {
  }
  PreviewImg->setPixmap(QPixmap::fromImage(image));
  // The scroll area does not resize its widget here, so the label has to take the size of the new
  // picture itself.
  PreviewImg->adjustSize();
  PreviewBox->verticalScrollBar()->setValue(0);
}

// The leader and alignment are read even when their controls are disabled; BuildIndexInstruction
// drops them for the run-in type.
TIndexChoice TIndexForm::Choice() const {
  TIndexChoice choice;
  choice.RunIn = RunInBtn->isChecked();
  choice.RightAlign = AlignNumChkBx->isChecked();
  choice.Leader = TabLeaderCmbBx->currentData().toInt();
  choice.Columns = FColumnsAllowed ? ColUpDnEdt->value() : 0;
  choice.Language = LangCmbBx->currentData().toInt();
  choice.Headings = HChkBx->isChecked();
  return choice;
}

// The caller's instruction is replaced only when the dialog ends with modal result 1; otherwise it
// keeps its text and the answer is false.
bool ExecuteIndexDialog(std::u16string& instruction, bool columnsAllowed, QWidget* parent) {
  TIndexForm form(instruction, columnsAllowed, parent);
  if (form.exec() != 1) return false;
  instruction = form.Instruction();
  return true;
}

}  // namespace tessarin
