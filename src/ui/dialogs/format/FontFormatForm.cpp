/*
 * Runs the font dialog over one character format record, with two pages of controls, a live
 * preview, and Copy, Paste and Default buttons. FFormat holds the state, with the font name kept
 * beside it in FFontName. FManager calls GetDataFromControls to read user input into both, and
 * SetDataToControls to write them back and redraw the preview. UndefValue marks a mixed or unknown
 * value and has to survive that round trip. DataValid guards copying, the default change and the
 * dialog buttons. The caller's format changes only when ExecuteFontFormatDialog sees the dialog
 * accepted.
 */
#include "ui/dialogs/format/FontFormatForm.h"

#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

#include <algorithm>

#include "controls/MessageBoxes.h"
#include "controls/WindowHelpers.h"
#include "controls/TDlgButtons.h"
#include "foundation/Errors.h"
#include "foundation/UndefValue.h"
#include "foundation/TFontManager.h"
#include "foundation/TOptions.h"
#include "foundation/Units.h"
#include "foundation/Utf8.h"
#include "ui/dialogs/DialogLayout.h"
#include "ui/dialogs/LinkedEdit.h"
#include "ui/dialogs/TColorBox.h"

namespace tessarin {

namespace {

constexpr uint32_t AutoTextSwatch = 0x000000;
constexpr uint32_t PageBackgroundSwatch = 0xFFFFFF;
constexpr int32_t PreviewWidth = 420;
constexpr int32_t PreviewHeight = 64;

// The font-name questions as message boxes.
class TBoxFontMessages final : public IFontNameMessages {
public:
  // The qualified name is needed: a plain ShowInformation here would find this method, which hides
  // the free function.
  void ShowInformation(const std::string& text) override { tessarin::ShowInformation(Utf8ToWide(text)); }
  bool ConfirmOptional(int32_t index, const std::string& text) override {
    return ShowOptionalMessage(Utf8ToWide(text), MsgKind::Confirmation, uint8_t(index)) == MsgResult::Yes;
  }
};

// Red sits in the low byte, then green, then blue: 0xFF8000 gives red 0, green 128 and blue 255.
// Special values such as AutoColor and UndefValue are not colours, so callers sort them out first.
QColor QColorOf(int32_t colorRef) {
  const auto c = uint32_t(colorRef);
  return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// Builds the nearest Qt font for the preview. Undefined values fall back to a default or leave the
// style off, so a mixed format still gives a font that can be drawn.
QFont PreviewFont(const TCharFormat& format) {
  QFont font;
  const int32_t index = format[CharValue::Font];
  const bool known = FontManagerExists() && index != UndefValue && index >= 0 && index < FontManager().FontCount();
  const std::string face = known ? FontManager().RequestFaceName(FontManager().Font(index)) : std::string("Liberation Serif");
  font.setFamily(QString::fromStdString(face));
  const int32_t halfPoints = format[CharValue::Size] == UndefValue ? 24 : format[CharValue::Size];
  const bool script = format[CharValue::Script] == 1 || format[CharValue::Script] == 2;
  // Half-points become pixels at 96 per inch: 24 gives 24 * 96 / 144 = 16, or 10 for a script at
  // two thirds of the size. The max keeps tiny sizes at 1, as Qt takes no pixel size of 0.
  font.setPixelSize(std::max(1, halfPoints * 96 / 144 * (script ? 2 : 3) / 3));
  font.setBold(format[CharValue::Bold] == 1);
  font.setItalic(format[CharValue::Italic] == 1);
  font.setStrikeOut(format[CharValue::Strike] == 1 || format[CharValue::DoubleStrike] == 1);
  font.setUnderline(format[CharValue::Underline] != 0 && format[CharValue::Underline] != UndefValue);
  if (format[CharValue::AllCaps] == 1) font.setCapitalization(QFont::AllUppercase);
  else if (format[CharValue::SmallCaps] == 1) font.setCapitalization(QFont::SmallCaps);
  // Spacing is in twips, 1440 to the inch, so 15 make one pixel at 96 per inch: 30 twips spread
  // the letters by 2 pixels.
  if (format[CharValue::Spacing] != UndefValue) font.setLetterSpacing(QFont::AbsoluteSpacing, format[CharValue::Spacing] / 15.0);
  if (format[CharValue::Scale] != UndefValue && format[CharValue::Scale] > 0)
    font.setStretch(std::clamp(format[CharValue::Scale], 1, 4000));
  return font;
}

// The dialog's own drawing of the sample line, used when the program installs no document
// preview: the rules on either side in the plain format, the sample in the format's face, size,
// styles, colours, lines, scripts and offset.
void PaintPlainPreview(QImage& image, const TCharFormat& format, const std::u16string& line) {
  // A fresh QImage holds uninitialised pixels, and an installed painter may have drawn part of it
  // before giving up, so the picture is cleared first.
  image.fill(Qt::white);
  QPainter painter(&image);
  const QString text = QString::fromStdU16String(line);
  // The margin is cut to half the text so the sample's length cannot go negative: for 5 characters
  // it is at most 2, leaving at least 1 for the sample.
  const qsizetype margin = std::min<qsizetype>(FontPreviewMargin, text.size() / 2);
  const QString left = text.left(margin), sample = text.mid(margin, text.size() - 2 * margin), right = text.right(margin);
  // The text on either side shares the face but takes nothing else from the format, so the
  // sample's size and offset show against an unstyled 12 pt.
  TCharFormat plainFormat = UndefCharFormat();
  plainFormat[CharValue::Font] = format[CharValue::Font];
  const QFont plain = PreviewFont(plainFormat);
  const QFont styled = PreviewFont(format);
  const QFontMetrics plainMetrics(plain), styledMetrics(styled);
  const int32_t width = plainMetrics.horizontalAdvance(left) + styledMetrics.horizontalAdvance(sample) +
                        plainMetrics.horizontalAdvance(right);
  const int32_t ascent = std::max(plainMetrics.ascent(), styledMetrics.ascent());
  const int32_t descent = std::max(plainMetrics.descent(), styledMetrics.descent());
  // Centres the larger ascent and descent in the image: height 64, ascent 30 and descent 10 put
  // the baseline at 42, with the text from 12 to 52.
  int32_t baseline = (image.height() + ascent - descent) / 2;
  // An underline must stay inside the picture.
  if (styled.underline() && ascent * 14 / 10 > image.height()) baseline = image.height() - ascent * 4 / 10;
  int32_t x = (image.width() - width) / 2;
  painter.setFont(plain);
  painter.setPen(Qt::black);
  painter.drawText(x, baseline, left);
  x += plainMetrics.horizontalAdvance(left);
  // From here the sample has its own baseline, while the side text stays on the common one. y
  // grows downwards, so raising subtracts; an offset of 6 pt becomes 8 pixels up.
  int32_t sampleBase = baseline;
  if (format[CharValue::Script] == 1) sampleBase -= styledMetrics.ascent() / 2;
  if (format[CharValue::Script] == 2) sampleBase += styledMetrics.descent();
  if (format[CharValue::VerticalOffset] != UndefValue) sampleBase -= format[CharValue::VerticalOffset] * 96 / 72;
  const int32_t sampleWidth = styledMetrics.horizontalAdvance(sample);
  const int32_t highlight = format[CharValue::Highlight];
  if (highlight != UndefValue && highlight != AutoColor && highlight != AnyHighlight)
    painter.fillRect(x, sampleBase - styledMetrics.ascent(), sampleWidth, styledMetrics.height(), QColorOf(highlight));
  painter.setFont(styled);
  if (format[CharValue::Shadow] == 1) {
    painter.setPen(Qt::gray);
    painter.drawText(x + 2, sampleBase + 2, sample);
  }
  const int32_t color = format[CharValue::FontColor];
  const QColor textColor = color == UndefValue || color == AutoColor ? QColor(Qt::black) : QColorOf(color);
  if (format[CharValue::Emboss] == 1 || format[CharValue::Engrave] == 1) {
    painter.setPen(Qt::gray);
    const int32_t shift = format[CharValue::Emboss] == 1 ? -1 : 1;
    painter.drawText(x + shift, sampleBase + shift, sample);
  }
  painter.setPen(textColor);
  painter.drawText(x, sampleBase, sample);
  x += sampleWidth;
  painter.setFont(plain);
  painter.setPen(Qt::black);
  painter.drawText(x, baseline, right);
  painter.setPen(Qt::gray);
  painter.drawRect(0, 0, image.width() - 1, image.height() - 1);
}

}  // namespace

// One shared set of hooks for the whole program. A hook may be left empty, so the dialog tests it
// before calling. ChangeDefaultTemplate also decides during construction whether the Default
// button is enabled, so it has to be installed before a dialog is built.
TFontDialogServices& FontDialogServices() {
  static TFontDialogServices services;
  return services;
}

std::u16string& FontPreviewText() {
  static std::u16string text;
  return text;
}

// The order matters: the name is looked up from the index first, the controls must exist before
// the manager's callbacks can touch them, and Fill comes last, once the manager knows the
// callbacks and the numeric edits.
TFontFormatForm::TFontFormatForm(const TCharFormat& format, uint8_t flags, int32_t helpId, QWidget* parent)
    : TStdDlgForm(480, 460, parent), FFormat(format), FFlags(flags) {
  setWindowTitle(QStringLiteral("Font Format"));
  SetHelpId(helpId);
  FontNameFromIndex();
  BuildControls();
  FManager.OnGetDataFromControls = [this](QObject* sender) { GetDataFromControls(sender); };
  FManager.OnSetDataToControls = [this](QObject*) { SetDataToControls(); };
  for (TValidationEdit* edit : {static_cast<TValidationEdit*>(FontSizeEdt), static_cast<TValidationEdit*>(CharScaleUpDnEdt),
                                static_cast<TValidationEdit*>(IntervalValUpDnEdt), static_cast<TValidationEdit*>(KernEdt),
                                static_cast<TValidationEdit*>(LocatValUpDnEdt)})
    FManager.RegisterEdit(edit);
  FManager.Fill();
}

// The name is kept apart from the index because the user may type one that has no index yet. An
// undefined or out-of-range index leaves it empty.
void TFontFormatForm::FontNameFromIndex() {
  const int32_t font = FFormat[CharValue::Font];
  FFontName.clear();
  if (font == UndefValue || !FontManagerExists() || font < 0 || font >= FontManager().FontCount()) return;
  FFontName = Utf8ToWide(FontManager().Font(font).GetFaceName(FontManager()));
}

void TFontFormatForm::BuildControls() {
  // The limits are whole numbers in units of the last shown digit: with one digit, 10 to 10000
  // means 1.0 to 1000.0.
  const auto numeric = [this](TValidationEdit* edit, int32_t min, int32_t max, int32_t digits, const char16_t* tail) {
    edit->SetMin(min);
    edit->SetMax(max);
    edit->SetNrOfDigitsAfterSeparator(digits);
    edit->SetTailString(tail);
    FManager.Watch(edit);
  };
  Pages = new QTabWidget(this);

  // The Font page.
  auto* fontPage = new QWidget;
  FontEdt = new QLineEdit(fontPage);
  FontLstBx = new QListWidget(fontPage);
  FontSizeEdt = new TValidationEdit(fontPage);
  FontSizeLstBx = new QListWidget(fontPage);
  ColorCmbBx = new TColorBox(fontPage);
  HiliteCmbBx = new TColorBox(fontPage);
  UStyleCmbBx = new QComboBox(fontPage);
  UColorCmbBx = new TColorBox(fontPage);
  const auto box = [fontPage](const char16_t* caption) { return new TCheckBoxEx(Ui(caption), fontPage); };
  BChkBx = box(u"&Bold");
  IChkBx = box(u"&Italic");
  StrikeChkBx = box(u"St&rikeout");
  DblStrikeChkBx = box(u"Db&l. strikeout");
  SupChkBx = box(u"Su&perscript");
  SubChkBx = box(u"Subscrip&t");
  SmallCapsChkBx = box(u"&Small caps");
  AllCapsChkBx = box(u"&All caps");
  ShadChkBx = box(u"Shado&w");
  OutlChkBx = box(u"&Outline");
  EmbossChkBx = box(u"&Emboss");
  EngraveChkBx = box(u"En&grave");

  if (FontManagerExists())
    for (const TFontNameItem& item : FontManager().GetFontNames()) FontLstBx->addItem(QString::fromStdString(item.Name));
  LinkEditToList(FontEdt, FontLstBx);
  LinkEditToList(FontSizeEdt, FontSizeLstBx);
  numeric(FontSizeEdt, 10, 10000, 1, u"");
  std::vector<int32_t> sizes = FontDialogServices().FontSizes ? FontDialogServices().FontSizes()
                               : OptionsExist()                ? Options().General.FontSizes
                                                               : DefaultFontSizes();
  for (const int32_t halfPoints : sizes) {
    // The text is in points but the data stays in half-points, the unit of FFormat: 21 is listed
    // as 10.5. SetDataToControls finds the row by comparing this data, so the units must agree.
    auto* item = new QListWidgetItem(QString::number(halfPoints / 2.0), FontSizeLstBx);
    item->setData(Qt::UserRole, halfPoints);
  }
  ColorCmbBx->AddSpecial(QStringLiteral("Auto"), AutoColor, AutoTextSwatch);
  HiliteCmbBx->AddSpecial(QStringLiteral("(None)"), AutoColor, PageBackgroundSwatch);
  if (FFlags & FontDlgFlag::AnyHighlight) HiliteCmbBx->AddSpecial(QStringLiteral("(Any)"), AnyHighlight, PageBackgroundSwatch);
  HiliteCmbBx->setEnabled((FFlags & FontDlgFlag::NoHighlight) == 0);
  UColorCmbBx->AddSpecial(QStringLiteral("Auto"), AutoColor, AutoTextSwatch);
  // Each kind is shown by its sample alone; its name stays for tips and screen readers.
  const QPixmap firstSample = UnderlineSamplePixmap(0, Qt::black, UStyleCmbBx->font());
  UStyleCmbBx->setIconSize(firstSample.size());
  for (const TUnderlineListItem& item : UnderlineListItems) {
    // The kind's code is the item data, by which the value is read and found again, so the row
    // order is free to differ from the codes.
    UStyleCmbBx->addItem(QIcon(UnderlineSamplePixmap(item.Code, Qt::black, UStyleCmbBx->font())), QString(), item.Code);
    UStyleCmbBx->setItemData(UStyleCmbBx->count() - 1, Ui(item.Name), Qt::ToolTipRole);
    UStyleCmbBx->setItemData(UStyleCmbBx->count() - 1, Ui(item.Name), Qt::AccessibleTextRole);
  }

  auto* fontGrid = new QGridLayout(fontPage);
  fontGrid->addWidget(BuddyLabel(u"&Font:", FontEdt, fontPage), 0, 0);
  fontGrid->addWidget(BuddyLabel(u"Si&ze:", FontSizeEdt, fontPage), 0, 1);
  fontGrid->addWidget(FontEdt, 1, 0);
  fontGrid->addWidget(FontSizeEdt, 1, 1);
  fontGrid->addWidget(FontLstBx, 2, 0);
  fontGrid->addWidget(FontSizeLstBx, 2, 1);
  FontLstBx->setMinimumHeight(110);
  FontSizeLstBx->setMaximumWidth(90);
  FontSizeEdt->setMaximumWidth(90);
  auto* lines = new QGridLayout;
  lines->addWidget(BuddyLabel(u"Fo&nt color:", ColorCmbBx, fontPage), 0, 0);
  lines->addWidget(ColorCmbBx, 1, 0);
  lines->addWidget(BuddyLabel(u"&Highlight:", HiliteCmbBx, fontPage), 0, 1);
  lines->addWidget(HiliteCmbBx, 1, 1);
  lines->addWidget(BuddyLabel(u"&Underline style:", UStyleCmbBx, fontPage), 2, 0);
  lines->addWidget(UStyleCmbBx, 3, 0);
  lines->addWidget(BuddyLabel(u"Underline &color:", UColorCmbBx, fontPage), 2, 1);
  lines->addWidget(UColorCmbBx, 3, 1);
  fontGrid->addLayout(lines, 3, 0, 1, 2);
  auto* effects = new QGroupBox(QStringLiteral("Effects"), fontPage);
  auto* effectGrid = new QGridLayout(effects);
  // Filled column by column, four to a column: index 5, subscript, lands in row 1 of column 1. The
  // list and the count of 12 have to change together. The boxes move from the page to the group
  // that shows them.
  const QCheckBox* order[] = {BChkBx, IChkBx, StrikeChkBx, DblStrikeChkBx, SupChkBx, SubChkBx,
                              SmallCapsChkBx, AllCapsChkBx, ShadChkBx, OutlChkBx, EmbossChkBx, EngraveChkBx};
  for (int32_t i = 0; i < 12; ++i) {
    auto* check = const_cast<QCheckBox*>(order[i]);
    check->setParent(effects);
    effectGrid->addWidget(check, i % 4, i / 4);
  }
  fontGrid->addWidget(effects, 4, 0, 1, 2);
  Pages->addTab(fontPage, QStringLiteral("Font"));

  // The Spacing page.
  auto* spacingPage = new QWidget;
  CharScaleUpDnEdt = new TUpDownEdit(spacingPage);
  IntervalTypeCmbBx = new QComboBox(spacingPage);
  IntervalValUpDnEdt = new TUpDownEdit(spacingPage);
  LocatTypeCmbBx = new QComboBox(spacingPage);
  LocatValUpDnEdt = new TUpDownEdit(spacingPage);
  KernChkBx = new TCheckBoxEx(QStringLiteral("&Kerning:"), spacingPage);
  KernEdt = new TUpDownEdit(spacingPage);
  numeric(CharScaleUpDnEdt, 1, 600, 0, u"%");
  numeric(IntervalValUpDnEdt, -100000, 100000, 2, u" pt");
  numeric(LocatValUpDnEdt, -1000, 1000, 0, u" pt");
  numeric(KernEdt, 10, 10000, 1, u"");
  LocatValUpDnEdt->SetIncrement(1);
  // Row numbers are passed to AmountForKind and set from KindOfAmount, so the entries here and in
  // the location box must keep this order.
  IntervalTypeCmbBx->addItems({QStringLiteral("Normal"), QStringLiteral("Expanded"), QStringLiteral("Compressed")});
  LocatTypeCmbBx->addItems({QStringLiteral("Normal"), QStringLiteral("Upper"), QStringLiteral("Lower")});
  auto* spacingGrid = new QGridLayout(spacingPage);
  spacingGrid->addWidget(BuddyLabel(u"S&cale:", CharScaleUpDnEdt, spacingPage), 0, 0);
  spacingGrid->addWidget(UpDownCell(CharScaleUpDnEdt, spacingPage), 0, 1);
  spacingGrid->addWidget(BuddyLabel(u"&Spacing:", IntervalTypeCmbBx, spacingPage), 1, 0);
  spacingGrid->addWidget(IntervalTypeCmbBx, 1, 1);
  spacingGrid->addWidget(BuddyLabel(u"&by", IntervalValUpDnEdt, spacingPage), 1, 2);
  spacingGrid->addWidget(UpDownCell(IntervalValUpDnEdt, spacingPage), 1, 3);
  spacingGrid->addWidget(BuddyLabel(u"&Location:", LocatTypeCmbBx, spacingPage), 2, 0);
  spacingGrid->addWidget(LocatTypeCmbBx, 2, 1);
  spacingGrid->addWidget(BuddyLabel(u"b&y", LocatValUpDnEdt, spacingPage), 2, 2);
  spacingGrid->addWidget(UpDownCell(LocatValUpDnEdt, spacingPage), 2, 3);
  spacingGrid->addWidget(KernChkBx, 3, 0);
  spacingGrid->addWidget(UpDownCell(KernEdt, spacingPage), 3, 1);
  spacingGrid->addWidget(BuddyLabel(u"&points and greater", KernEdt, spacingPage), 3, 2, 1, 2);
  spacingGrid->setRowStretch(4, 1);
  Pages->addTab(spacingPage, QStringLiteral("Spacing"));

  // The check boxes that may start mixed, or go mixed through the popup, may be grayed.
  const struct {
    QCheckBox* Box;
    int32_t Index;
  } checks[] = {{BChkBx, CharValue::Bold},         {IChkBx, CharValue::Italic},
                {StrikeChkBx, CharValue::Strike},  {DblStrikeChkBx, CharValue::DoubleStrike},
                {SupChkBx, CharValue::Script},     {SubChkBx, CharValue::Script},
                {SmallCapsChkBx, CharValue::SmallCaps}, {AllCapsChkBx, CharValue::AllCaps},
                {ShadChkBx, CharValue::Shadow},    {OutlChkBx, CharValue::Outline},
                {EmbossChkBx, CharValue::Emboss},  {EngraveChkBx, CharValue::Engrave},
                {KernChkBx, CharValue::Kerning}};
  for (const auto& check : checks) {
    // A box gets the third state only when its value may be mixed; for a plain defined value it
    // stays a two-state box. Superscript and subscript both go by Script, one value for two boxes.
    check.Box->setTristate(Mixed() || FFormat[check.Index] == UndefValue);
    FManager.Watch(check.Box);
  }
  FManager.Watch(FontEdt);
  FManager.Watch(FontLstBx);
  FManager.Watch(FontSizeLstBx);
  for (QComboBox* combo : {static_cast<QComboBox*>(ColorCmbBx), static_cast<QComboBox*>(HiliteCmbBx), UStyleCmbBx,
                           static_cast<QComboBox*>(UColorCmbBx), IntervalTypeCmbBx, LocatTypeCmbBx})
    FManager.Watch(combo);
  connect(FontLstBx, &QListWidget::itemDoubleClicked, this, [this] { DlgButtonClick(FontLstBx); });
  connect(FontSizeLstBx, &QListWidget::itemDoubleClicked, this, [this] { DlgButtonClick(FontSizeLstBx); });
  // In mixed mode a value can be made undefined again from a menu on its control. Controls that
  // share a value carry the same index, so using the menu on either clears both through
  // SetUndefined.
  if (Mixed()) {
    const struct {
      QWidget* Control;
      int32_t Index;
    } undefinable[] = {{FontEdt, CharValue::Font},           {FontLstBx, CharValue::Font},
                       {FontSizeEdt, CharValue::Size},       {FontSizeLstBx, CharValue::Size},
                       {ColorCmbBx, CharValue::FontColor},   {HiliteCmbBx, CharValue::Highlight},
                       {UStyleCmbBx, CharValue::Underline},  {UColorCmbBx, CharValue::UnderlineColor},
                       {CharScaleUpDnEdt, CharValue::Scale}, {IntervalTypeCmbBx, CharValue::Spacing},
                       {IntervalValUpDnEdt, CharValue::Spacing}, {LocatTypeCmbBx, CharValue::VerticalOffset},
                       {LocatValUpDnEdt, CharValue::VerticalOffset}, {KernEdt, CharValue::Kerning}};
    for (const auto& control : undefinable)
      TDlgFormManager::AddUndefinedStateMenu(control.Control, control.Index, [this](int32_t index) { SetUndefined(index); });
  }
  // Without kerning, SetDataToControls empties this edit but gives it no value, so it starts with
  // the font size here, or with 100, meaning 10.0 pt, when the size is undefined.
  KernEdt->SetValue(FFormat[CharValue::Size] == UndefValue ? 100 : EditValueFromSize(FFormat[CharValue::Size]));

  // The preview and the buttons below the pages.
  PreviewImg = new QLabel(this);
  PreviewImg->setFixedSize(PreviewWidth, PreviewHeight);
  DefaultBtn = new QPushButton(QStringLiteral("&Default..."), this);
  CopyBtn = new QPushButton(QStringLiteral("Copy"), this);
  PasteBtn = new QPushButton(QStringLiteral("Paste"), this);
  DefaultBtn->setEnabled(static_cast<bool>(FontDialogServices().ChangeDefaultTemplate));
  connect(DefaultBtn, &QPushButton::clicked, this, [this] { DefaultClick(); });
  connect(CopyBtn, &QPushButton::clicked, this, [this] { CopyClick(); });
  connect(PasteBtn, &QPushButton::clicked, this, [this] { PasteClick(); });
  for (QPushButton* button : {DefaultBtn, CopyBtn, PasteBtn}) button->setAutoDefault(false);

  auto* content = new QVBoxLayout;
  content->addWidget(Pages);
  content->addWidget(new QLabel(QStringLiteral("Preview"), this));
  content->addWidget(PreviewImg, 0, Qt::AlignHCenter);
  LayOutStdDialog(*this, content, {DefaultBtn, CopyBtn, PasteBtn});
  FontEdt->setFocus();
}

// Reads the controls into FFormat and FFontName. Simple values are read on every call. Where
// controls share a value or exclude one another, the sender decides which counts, as the others
// still hold the old state.
void TFontFormatForm::GetDataFromControls(QObject* sender) {
  // Edits with invalid text are set aside, so half-typed input leaves its value in FFormat alone
  // and is not overwritten by SetDataToControls.
  FManager.SkipInvalidEdits();
  TCharFormat& f = FFormat;
  const bool mixed = Mixed();
  // The font.
  if (sender == FontEdt) {
    const QList<QListWidgetItem*> found = FontLstBx->findItems(FontEdt->text(), Qt::MatchStartsWith);
    if (!found.isEmpty() && !FontEdt->text().isEmpty()) FontLstBx->scrollToItem(found.first(), QAbstractItemView::PositionAtTop);
  }
  if (sender == FontLstBx && FontLstBx->currentItem()) {
    const std::string name = FontLstBx->currentItem()->text().toStdString();
    FFontName = Utf8ToWide(name);
    if (FontManagerExists()) {
      TFontManager& fonts = FontManager();
      // With a font known, its charset is kept for the new face; with none, there is no charset to
      // go by and the name alone is looked up.
      f[CharValue::Font] = f[CharValue::Font] == UndefValue
                               ? fonts.IndexOfFontName(name)
                               : fonts.GetFontIndex(name, fonts.Font(f[CharValue::Font]).Charset, false);
    }
  } else {
    // Typing updates the name only. The index keeps its old value until DataValid hands both to
    // the font manager, except that an empty name in a mixed dialog makes it undefined.
    FFontName = FontEdt->text().toStdU16String();
    if (mixed && FFontName.empty()) f[CharValue::Font] = UndefValue;
  }
  // The size.
  if (sender == FontSizeLstBx && FontSizeLstBx->currentItem()) {
    // A pick from the list replaces whatever the edit holds, even invalid text, so the edit is
    // released for SetDataToControls to write.
    f[CharValue::Size] = FontSizeLstBx->currentItem()->data(Qt::UserRole).toInt();
    FManager.Unskip(FontSizeEdt);
  } else if (FManager.HasValue(FontSizeEdt)) {
    f[CharValue::Size] = SizeFromEditValue(FontSizeEdt->Value());
  } else if (mixed && FontSizeEdt->text().isEmpty()) {
    f[CharValue::Size] = UndefValue;
  }
  // Colours and underline.
  f[CharValue::FontColor] = ColorCmbBx->Value();
  f[CharValue::Highlight] = HiliteCmbBx->Value();
  if (UStyleCmbBx->currentIndex() >= 0) f[CharValue::Underline] = UStyleCmbBx->currentData().toInt();
  else if (mixed) f[CharValue::Underline] = UndefValue;
  f[CharValue::UnderlineColor] = UColorCmbBx->Value();
  // Effects.
  f[CharValue::Bold] = CheckBoxValue(*BChkBx);
  f[CharValue::Italic] = CheckBoxValue(*IChkBx);
  f[CharValue::Strike] = CheckBoxValue(*StrikeChkBx);
  f[CharValue::DoubleStrike] = CheckBoxValue(*DblStrikeChkBx);
  // Both boxes have just been read, so both may be on; the one clicked last is passed to settle
  // the conflict.
  if (sender == StrikeChkBx || sender == DblStrikeChkBx) ResolveStrikeouts(f, sender == DblStrikeChkBx);
  // Script holds 1 for superscript and 2 for subscript. Reading both boxes would let the untouched
  // one overwrite the other, so only the sender's state is used.
  if (sender == SupChkBx || sender == SubChkBx)
    SetScriptFromBox(f, CheckBoxValue(*static_cast<QCheckBox*>(sender)), sender == SubChkBx);
  if (sender == SmallCapsChkBx || sender == AllCapsChkBx)
    SetCapsFromBox(f, CheckBoxValue(*static_cast<QCheckBox*>(sender)), sender == AllCapsChkBx, mixed);
  if (sender == ShadChkBx) SetShadowOutlineFromBox(f, CharValue::Shadow, CheckBoxValue(*ShadChkBx));
  if (sender == OutlChkBx) SetShadowOutlineFromBox(f, CharValue::Outline, CheckBoxValue(*OutlChkBx));
  if (sender == EmbossChkBx) SetReliefFromBox(f, CharValue::Emboss, CheckBoxValue(*EmbossChkBx));
  if (sender == EngraveChkBx) SetReliefFromBox(f, CharValue::Engrave, CheckBoxValue(*EngraveChkBx));
  // Scale, spacing, location and kerning.
  if (FManager.HasValue(CharScaleUpDnEdt)) f[CharValue::Scale] = CharScaleUpDnEdt->Value();
  else if (mixed && CharScaleUpDnEdt->text().isEmpty()) f[CharValue::Scale] = UndefValue;
  // The kind and the amount edit are two views of one signed value. A new kind derives the amount,
  // and the edit, released by Unskip, then shows it.
  if (sender == IntervalTypeCmbBx && IntervalTypeCmbBx->currentIndex() >= 0) {
    f[CharValue::Spacing] = AmountForKind(f[CharValue::Spacing], IntervalTypeCmbBx->currentIndex(), DefaultSpacingTwips);
    FManager.Unskip(IntervalValUpDnEdt);
  } else if (sender == IntervalValUpDnEdt) {
    // The edit holds hundredths of a point: 1.50 is 150 and is stored as 30 twips. In mixed mode
    // an emptied edit makes the value undefined.
    if (FManager.HasValue(IntervalValUpDnEdt)) f[CharValue::Spacing] = Pt100ToTwips(IntervalValUpDnEdt->Value());
    else if (mixed && IntervalValUpDnEdt->text().isEmpty()) f[CharValue::Spacing] = UndefValue;
  }
  if (sender == LocatTypeCmbBx && LocatTypeCmbBx->currentIndex() >= 0) {
    f[CharValue::VerticalOffset] =
        AmountForKind(f[CharValue::VerticalOffset], LocatTypeCmbBx->currentIndex(), DefaultOffsetPoints);
    FManager.Unskip(LocatValUpDnEdt);
  } else if (sender == LocatValUpDnEdt) {
    if (FManager.HasValue(LocatValUpDnEdt)) f[CharValue::VerticalOffset] = LocatValUpDnEdt->Value();
    else if (mixed && LocatValUpDnEdt->text().isEmpty()) f[CharValue::VerticalOffset] = UndefValue;
  }
  if (sender == KernChkBx) {
    // Kerning is a smallest font size in half-points, with 0 for off, so the box's state is passed
    // on with the current size to get a threshold.
    f[CharValue::Kerning] = KerningFromBox(CheckBoxValue(*KernChkBx), f[CharValue::Size]);
    FManager.Unskip(KernEdt);
  } else if (sender == KernEdt) {
    if (FManager.HasValue(KernEdt)) f[CharValue::Kerning] = SizeFromEditValue(KernEdt->Value());
    else if (mixed && KernEdt->text().isEmpty()) f[CharValue::Kerning] = UndefValue;
  }
}

// Writes FFormat and FFontName to the controls and redraws the preview. Active is off meanwhile,
// so these changes are not taken for user input; a return added before the end would leave it off.
void TFontFormatForm::SetDataToControls() {
  FManager.Active = false;
  const TCharFormat& f = FFormat;
  const bool mixed = Mixed();
  const auto showEdit = [this, mixed](TValidationEdit* edit, int32_t value, bool emptyForZero, auto toEdit) {
    // An edit with unusable text is left alone so the user can finish typing. The exception is a
    // mixed value that has become undefined, for which the edit must be emptied.
    if (!FManager.IsUsable(edit) && !(mixed && value == UndefValue)) return;
    if (value == UndefValue || (emptyForZero && value == 0)) {
      if (emptyForZero) edit->SetValue(0);
      edit->SetEmpty(true);
    } else {
      edit->SetValue(toEdit(value));
    }
  };
  // Font.
  if (FontEdt->text().toStdU16String() != FFontName) FontEdt->setText(QString::fromStdU16String(FFontName));
  const QListWidgetItem* selected = FontLstBx->currentItem();
  // While the user types in the font edit, the list's selection is left alone. Otherwise the whole
  // name is sought, ignoring case, and with no match the list ends up with no current row.
  if (!(selected && selected->text().toStdU16String() == FFontName) && FManager.ChangingControl() != FontEdt) {
    const QList<QListWidgetItem*> found = FontLstBx->findItems(QString::fromStdU16String(FFontName), Qt::MatchFixedString);
    FontLstBx->setCurrentItem(found.isEmpty() ? nullptr : found.first());
    if (found.isEmpty()) FontLstBx->setCurrentRow(-1);
  }
  // Size.
  showEdit(FontSizeEdt, f[CharValue::Size], false, [](int32_t v) { return EditValueFromSize(v); });
  int32_t sizeRow = -1;
  for (int32_t i = 0; i < FontSizeLstBx->count(); ++i)
    if (FontSizeLstBx->item(i)->data(Qt::UserRole).toInt() == f[CharValue::Size]) sizeRow = i;
  if (FontSizeLstBx->currentRow() != sizeRow) FontSizeLstBx->setCurrentRow(sizeRow);
  // Colours and underline.
  ColorCmbBx->SetValue(f[CharValue::FontColor]);
  HiliteCmbBx->SetValue(f[CharValue::Highlight]);
  // findData gives -1 for an undefined kind, which leaves no row current; GetDataFromControls
  // turns that back into UndefValue in mixed mode.
  UStyleCmbBx->setCurrentIndex(UStyleCmbBx->findData(f[CharValue::Underline]));
  const int32_t fontColor = f[CharValue::FontColor];
  UColorCmbBx->SetSpecialSwatch(AutoColor, fontColor == UndefValue || fontColor == AutoColor ? AutoTextSwatch : uint32_t(fontColor));
  UColorCmbBx->SetValue(f[CharValue::UnderlineColor]);
  UColorCmbBx->setEnabled(f[CharValue::Underline] != 0 || mixed);
  // Effects.
  SetCheckBoxValue(*BChkBx, f[CharValue::Bold]);
  SetCheckBoxValue(*IChkBx, f[CharValue::Italic]);
  SetCheckBoxValue(*StrikeChkBx, f[CharValue::Strike]);
  SetCheckBoxValue(*DblStrikeChkBx, f[CharValue::DoubleStrike]);
  SetCheckBoxValue(*SupChkBx, f[CharValue::Script], 1);
  SetCheckBoxValue(*SubChkBx, f[CharValue::Script], 2);
  SetCheckBoxValue(*SmallCapsChkBx, f[CharValue::SmallCaps]);
  SetCheckBoxValue(*AllCapsChkBx, f[CharValue::AllCaps]);
  SetCheckBoxValue(*ShadChkBx, f[CharValue::Shadow]);
  SetCheckBoxValue(*OutlChkBx, f[CharValue::Outline]);
  SetCheckBoxValue(*EmbossChkBx, f[CharValue::Emboss]);
  SetCheckBoxValue(*EngraveChkBx, f[CharValue::Engrave]);
  // Scale, spacing, location and kerning.
  if (FManager.IsUsable(CharScaleUpDnEdt) || (mixed && f[CharValue::Scale] == UndefValue)) {
    if (f[CharValue::Scale] == UndefValue) {
      // 0 lies outside the edit's range of 1 to 600, so the check is lifted just for this reset
      // before the edit is blanked.
      CharScaleUpDnEdt->SetRangeCheck(false);
      CharScaleUpDnEdt->SetValue(0);
      CharScaleUpDnEdt->SetRangeCheck(true);
      CharScaleUpDnEdt->SetEmpty(true);
    } else {
      CharScaleUpDnEdt->SetValue(f[CharValue::Scale]);
    }
  }
  IntervalTypeCmbBx->setCurrentIndex(KindOfAmount(f[CharValue::Spacing]));
  showEdit(IntervalValUpDnEdt, f[CharValue::Spacing], true, [](int32_t v) { return TwipsToPt100(v); });
  LocatTypeCmbBx->setCurrentIndex(KindOfAmount(f[CharValue::VerticalOffset]));
  showEdit(LocatValUpDnEdt, f[CharValue::VerticalOffset], true, [](int32_t v) { return v; });
  if (FManager.IsUsable(KernEdt) || (mixed && f[CharValue::Kerning] == UndefValue)) {
    if (f[CharValue::Kerning] == UndefValue || f[CharValue::Kerning] == 0) KernEdt->SetEmpty(true);
    else KernEdt->SetValue(EditValueFromSize(f[CharValue::Kerning]));
  }
  SetCheckBoxValue(*KernChkBx, f[CharValue::Kerning] == UndefValue ? UndefValue : f[CharValue::Kerning] != 0 ? 1 : 0);
  // Buttons and preview.
  PasteBtn->setEnabled(FontDialogServices().CharFormatCopied && FontDialogServices().CharFormatCopied());
  DrawPreview();
  FManager.Active = true;
}

void TFontFormatForm::DrawPreview() {
  const TFontDialogServices& services = FontDialogServices();
  const std::u16string sample =
      FontPreviewSample(FontPreviewText(), services.SelectionText ? services.SelectionText() : std::u16string(), FFontName);
  FPreviewLine = FontPreviewLine(sample);
  QImage image(PreviewImg->size(), QImage::Format_RGB32);
  TCharFormat shown = FFormat;
  // The any-highlight marker is not a colour. The preview shows it as no highlight, in a copy so
  // that FFormat keeps the marker.
  if (shown[CharValue::Highlight] == AnyHighlight) shown[CharValue::Highlight] = AutoColor;
  bool painted = false;
  if (services.PaintPreview) {
    // Without the document painting services the dialog's own drawing still shows the format.
    try {
      services.PaintPreview(image, shown, FPreviewLine);
      painted = true;
    } catch (const TNotAvailable&) {
    }
  }
  if (!painted) PaintPlainPreview(image, shown, FPreviewLine);
  PreviewImg->setPixmap(QPixmap::fromImage(image));
}

// The font name goes to the font manager together with the index; a refusal brings the Font page
// forward, as the user may be on the other one, and puts the focus in the name edit. Only after
// that are the numeric edits checked. Without a font manager the name is not checked.
bool TFontFormatForm::DataValid() {
  if (FontManagerExists()) {
    TBoxFontMessages boxes;
    IFontNameMessages& messages = FontDialogServices().FontNameMessages ? *FontDialogServices().FontNameMessages : boxes;
    if (!FontManager().CheckFontName(FFormat[CharValue::Font], WideToUtf8(FFontName), messages)) {
      Pages->setCurrentIndex(0);
      FontEdt->setFocus();
      return false;
    }
  }
  return FManager.ValidateAll();
}

// Copies FFormat only once it is valid, then refreshes the controls, which also lets Paste become
// available now that a format has been copied.
void TFontFormatForm::CopyClick() {
  if (!DataValid()) return;
  TFontDialogServices& services = FontDialogServices();
  if (services.CopyCharFormat) services.CopyCharFormat(FFormat);
  FManager.Fill();
  if (services.PaletteRepaintNeeded) services.PaletteRepaintNeeded();
}

// The pasted record replaces every value and carries only a font index, so FFontName has to be
// derived from it before the refresh; otherwise the old name would be shown and later checked
// against the new index.
void TFontFormatForm::PasteClick() {
  TFontDialogServices& services = FontDialogServices();
  if (!services.CharFormatCopied || !services.CharFormatCopied() || !services.CopiedCharFormat) return;
  FFormat = services.CopiedCharFormat();
  FontNameFromIndex();
  FManager.RefreshEverything();
}

// FinishFontDialogFormat works on a copy, so FFormat stays as the controls show it and the dialog
// can go on. The hook receives the question along with the finished format.
void TFontFormatForm::DefaultClick() {
  TFontDialogServices& services = FontDialogServices();
  if (!services.ChangeDefaultTemplate || !DataValid()) return;
  FManager.Fill();
  TCharFormat format = FFormat;
  FinishFontDialogFormat(format);
  services.ChangeDefaultTemplate(u"Do you want the current font settings to become the default font settings?", format);
}

void TFontFormatForm::SetUndefined(int32_t valueIndex) {
  FFormat[valueIndex] = UndefValue;
  // SetDataToControls shows FFontName, not the index, so the name has to go too or the edit would
  // keep it.
  if (valueIndex == CharValue::Font) FFontName.clear();
  FManager.Fill();
}

void TFontFormatForm::DlgButtonClick(QObject* sender) {
  ValidatedDlgButtonClick(*this, sender, [this] { return DataValid(); });
}

// The caller's record is written only when exec returns 1, QDialog's Accepted; on any other result
// it is unchanged and the function returns false.
bool ExecuteFontFormatDialog(TCharFormat& format, uint8_t flags, int32_t helpId, QWidget* parent) {
  TFontFormatForm form(format, flags, helpId, parent);
  if (form.exec() != 1) return false;
  format = form.Format();
  FinishFontDialogFormat(format);
  return true;
}

}  // namespace tessarin
