/*
 * Edits a private copy of the options on six tabbed pages and hands it back only on OK. FData is
 * that copy: SetDataToControls shows it and GetDataFromControls reads the controls back into it,
 * both as callbacks of FManager, whose Active flag is off during a fill. The boxes in FChecks come
 * from tables that tie a caption to a bit, so one loop serves them in either direction. Color
 * schemes are edited in FSchemes and previewed through a hook. ExecuteOptionsDialog runs the form,
 * then stores the copy and calls the apply hooks, or restores what was previewed.
 */
#include "ui/dialogs/options/OptionsForm.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

#include "controls/TDlgButtons.h"
#include "controls/TValidationEdit.h"
#include "foundation/FormatRecords.h"
#include "foundation/TColorManager.h"
#include "foundation/Utf8.h"
#include "ui/dialogs/DialogLayout.h"
#include "ui/dialogs/TColorBox.h"
#include "ui/dialogs/backup/BackupFilesForm.h"
#include "ui/dialogs/common/DocFmtAssocForm.h"
#include "ui/dialogs/common/FontSizesForm.h"
#include "ui/dialogs/common/InputString.h"
#include "ui/dialogs/common/OptionalMsgForm.h"

namespace tessarin {

namespace {

using W = TOptionWord;

// A row ties a caption to one bit of an option word; a final true marks a box that is checked
// while its bit is clear. FChecks keeps pointers to the rows, which works because these tables
// last as long as the program.
constexpr TOptionCheck GeneralChecks[] = {
    {u"Create a &new document at startup", W::GeneralFlags, 0x01},
    {u"Always show tem&plates window", W::GeneralFlags, 0x02},
    {u"&Continuous numeration", W::GeneralFlags, 0x04},
    {u"Show &full paths", W::GeneralFlags, 0x08},
    {u"Use M&y Favorite Fonts only", W::GeneralFlags, 0x10},
    {u"&Update fields on print", W::GeneralFlags, 0x20},
};

constexpr TOptionCheck SymbolChecks[] = {
    {u"&Tab characters", W::SpecSymbols, 0x01},
    {u"&Spaces", W::SpecSymbols, 0x02},
    {u"&Paragraph end marks", W::SpecSymbols, 0x04},
    {u"Optional h&yphens", W::SpecSymbols, 0x08},
    {u"Book&mark delimiters", W::SpecSymbols, 0x10},
    {u"F&ootnote/endnote automatic marks", W::SpecSymbols, 0x20},
    {u"Inde&x entries", W::SpecSymbols, 0x40},
};

// The bits say what stays visible and the boxes what is hidden, hence the true in each row. With a
// word of 0xFD only bit 0x02 is clear, so only "Toolbars" is checked.
constexpr TOptionCheck FullScreenChecks[] = {
    {u"Main m&enu", W::FullScreenGui, 0x01, true},
    {u"Too&lbars", W::FullScreenGui, 0x02, true},
    {u"&Rulers", W::FullScreenGui, 0x04, true},
    {u"Scroll&bars", W::FullScreenGui, 0x08, true},
    {u"&Control Board", W::FullScreenGui, 0x10, true},
    {u"Docume&nt Bar", W::FullScreenGui, 0x20, true},
    {u"Stat&us bar", W::FullScreenGui, 0x40, true},
    {u"&Windows Taskbar", W::FullScreenGui, 0x80, true},
};

constexpr TOptionCheck ViewChecks[] = {
    {u"Picture placehol&ders", W::ViewFlags, 0x001},
    {u"Centered Draft &view", W::ViewFlags, 0x002},
    {u"&Hide Document Bar for single document", W::ViewFlags, 0x100},
};

// MakeEditPage splits the table after the seventh row into two columns, so the order here is the
// layout there. The last two rows hold bits that switch a feature off, and their boxes are
// therefore inverted.
constexpr TOptionCheck EditChecks[] = {
    {u"&Drag && Drop", W::EditFlags, EditFlag::DragDrop},
    {u"&Group undo", W::EditFlags, 0x2},
    {u"Undo &after save", W::EditFlags, 0x4},
    {u"&Find word at cursor", W::EditFlags, 0x8},
    {u"Select &whole words automatically", W::EditFlags, 0x10},
    {u"&Smart Cut && Paste", W::EditFlags, 0x20},
    {u"A&nticipatory scrolling", W::EditFlags, 0x40},
    {u"F&ormat without selection", W::EditFlags, 0x80},
    {u"&Treat Internet addresses as words", W::EditFlags, 0x100},
    {u"Tab and &Backspace change list levels", W::EditFlags, 0x400},
    {u"Clipboard &History", W::EditFlags, EditFlag::ClipboardHistory},
    {u"Us&e Ctrl+Click to follow hyperlink", W::EditFlags, 0x8000},
    {u"H&ighlight instances of selected text", W::EditFlags, EditFlag::NoInstanceHighlight, true},
    {u"Fast na&vigation", W::EditFlags, EditFlag::NoFastNavigation, true},
};

// Row numbers matter: MakeLoadSavePage places rows 0 to 4, then row 5 beside the folder field,
// then rows 6 and 7. A row inserted here must be followed by a change of those numbers.
constexpr TOptionCheck LoadSaveChecks[] = {
    {u"Save s&upercompact RTF documents", W::LoadSaveFlags, 0x1},
    {u"E&xtract file name from document", W::LoadSaveFlags, 0x2},
    {u"Offer document prop&erties on saving", W::LoadSaveFlags, 0x4},
    {u"Save cursor &position", W::LoadSaveFlags, 0x8},
    {u"Re&load open documents at startup", W::LoadSaveFlags, 0x40},
    {u"Suggest saving &documents to:", W::LoadSaveFlags, 0x80},
    {u"Open &hyperlinks to supported documents in Tessarin", W::LoadSaveFlags, 0x100},
    {u"Download images from the &Web", W::LoadSaveFlags, 0x200},
};

// The as-you-type row must stay first, as MakeSpellcheckPage picks its box by that position.
constexpr TOptionCheck SpellChecks[] = {
    {u"Spellcheck As-You-&Type", W::SpellFlags, SpellFlag::AsYouType},
    {u"&Underline misspellings", W::SpellFlags, SpellFlag::Underline},
    {u"Ignore &capitalized words", W::SpellFlags, 0x1},
    {u"Ignore &all-caps words", W::SpellFlags, 0x2},
    {u"Ignore words with &numbers", W::SpellFlags, 0x4},
    {u"Ignore words with &mixed case", W::SpellFlags, 0x8},
    {u"Ignore &Internet and file addresses", W::SpellFlags, 0x10},
    {u"Report &doubled words", W::SpellFlags, 0x40},
};

constexpr const char16_t* DisableZavuzAvevText =
    u"Spellcheck-As-You-Type is required by the Tessarin Zavuz Avev feature (Tools | Zavuz Avev). Disabling "
    u"Spellcheck-As-You-Type will also disable Zavuz Avev.\r\rDo you still want to disable Spellcheck-As-You-Type?";
constexpr const char16_t* EnableZavuzAvevText =
    u"Spellcheck-As-You-Type is now enabled. Would you like to also enable the Tessarin Zavuz Avev feature (Tools | "
    u"Zavuz Avev)?";

// Replaces just the first "%s", so a scheme or file name that itself contains "%s" comes through
// as typed. A pattern without one is returned unchanged.
std::u16string Format1(std::u16string_view pattern, const std::u16string& value) {
  std::u16string text(pattern);
  if (const size_t at = text.find(u"%s"); at != std::u16string::npos) text.replace(at, 2, value);
  return text;
}

QPushButton* Button(const char16_t* caption, QWidget* parent) {
  auto* button = new QPushButton(Ui(caption), parent);
  // Push buttons in a Qt dialog are autoDefault; with the focus on one of them, Enter would press
  // it instead of OK.
  button->setAutoDefault(false);
  return button;
}

QPixmap Swatch(int32_t color, int32_t side) {
  QPixmap pixmap(side, side);
  // Red is in the lowest byte: 0x0000FF gives red and 0xFF0000 gives blue.
  pixmap.fill(QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF));
  return pixmap;
}

}  // namespace

// Takes just the groups that this dialog edits, so that StoreInto leaves the rest of the options
// untouched. A group added to one of the two methods has to be added to the other.
TOptionsDialogData TOptionsDialogData::FromOptions(const TOptions& options) {
  TOptionsDialogData data;
  data.General = options.General;
  data.View = options.View;
  data.Edit = options.Edit;
  data.LoadSave = options.LoadSave;
  data.Spellcheck = options.Spellcheck;
  data.Colors = options.Colors;
  data.OptMsgs = options.Internal.OptMsgs;
  return data;
}

void TOptionsDialogData::StoreInto(TOptions& options) const {
  options.General = General;
  options.View = View;
  options.Edit = Edit;
  options.LoadSave = LoadSave;
  options.Spellcheck = Spellcheck;
  options.Colors = Colors;
  options.Internal.OptMsgs = OptMsgs;
}

uint32_t OptionWordValue(const TOptionsDialogData& data, TOptionWord word) {
  switch (word) {
    case W::GeneralFlags: return data.General.Flags;
    case W::SpecSymbols: return data.View.SpecSymbTypesEx;
    case W::FullScreenGui: return data.View.FS_GUI;
    case W::ViewFlags: return data.View.Flags;
    case W::EditFlags: return data.Edit.Flags;
    case W::LoadSaveFlags: return data.LoadSave.Flags;
    case W::SpellFlags: return data.Spellcheck.Flags2;
  }
  // Reached only by a word without a case above, which then reads as having no bits set.
  return 0;
}

// Mirror of OptionWordValue. The value is cut to the width of its field, so a table bit above 0x80
// would be lost in the general, symbol and full-screen words; the edit flags take all 32 bits.
void SetOptionWordValue(TOptionsDialogData& data, TOptionWord word, uint32_t value) {
  switch (word) {
    case W::GeneralFlags: data.General.Flags = uint8_t(value); break;
    case W::SpecSymbols: data.View.SpecSymbTypesEx = uint8_t(value); break;
    case W::FullScreenGui: data.View.FS_GUI = uint8_t(value); break;
    case W::ViewFlags: data.View.Flags = uint16_t(value); break;
    case W::EditFlags: data.Edit.Flags = value; break;
    case W::LoadSaveFlags: data.LoadSave.Flags = uint16_t(value); break;
    case W::SpellFlags: data.Spellcheck.Flags2 = uint16_t(value); break;
  }
}

// One record for the whole run, written at the end of ExecuteOptionsDialog. That function takes
// the color item from it, while the page comes in as an argument.
TOptionsDialogMemory& OptionsDialogMemory() {
  static TOptionsDialogMemory memory;
  return memory;
}

TOptionsEditorForm::TOptionsEditorForm(const TOptionsDialogData& data, std::vector<std::string> favoriteFonts,
                                       TOptionsDialogHooks hooks, QWidget* parent)
    : TStdDlgForm(411, 318, parent), FData(data), FFavoriteFonts(std::move(favoriteFonts)), FHooks(std::move(hooks)) {
  setWindowTitle(QStringLiteral("Options"));
  setObjectName(QStringLiteral("OptionsEditorForm"));
  SetHelpId(OptionsHelpTopic);
  // Built-in schemes go first and the user's follow, so an index below BuiltInColorSchemeCount
  // means a built-in scheme in the rest of the form. The list must be complete before
  // MakeColorsPage copies its names to the combo box.
  for (const TBuiltInColorScheme& builtIn : BuiltInColorSchemes()) {
    TColorScheme scheme;
    scheme.Name = builtIn.Name;
    scheme.LoadFromString(builtIn.Colors);
    FSchemes.push_back(scheme);
  }
  for (const TColorScheme& own : FData.Colors.UsrSchemes) FSchemes.push_back(own);

  Pages = new QTabWidget(this);
  Pages->addTab(MakeGeneralPage(), QStringLiteral("General"));
  Pages->addTab(MakeViewPage(), QStringLiteral("View"));
  Pages->addTab(MakeEditPage(), QStringLiteral("Edit"));
  Pages->addTab(MakeLoadSavePage(), QStringLiteral("Load / Save"));
  Pages->addTab(MakeColorsPage(), QStringLiteral("Colors"));
  Pages->addTab(MakeSpellcheckPage(), QStringLiteral("Spellcheck"));
  SaveToFileBtn = Button(u"Save to File...", this);
  LoadFromFileBtn = Button(u"Load from File...", this);
  connect(SaveToFileBtn, &QPushButton::clicked, this, [this] { SaveToFile(); });
  connect(LoadFromFileBtn, &QPushButton::clicked, this, [this] { LoadFromFile(); });
  SaveToFileBtn->setEnabled(FHooks.ChooseSettingsFile && FHooks.SaveSettingsFile);
  LoadFromFileBtn->setEnabled(FHooks.ChooseSettingsFile && FHooks.QueueLoadSettings);
  auto* content = new QVBoxLayout;
  content->addWidget(Pages);
  LayOutStdDialog(*this, content, {SaveToFileBtn, LoadFromFileBtn});
  // The edits exist only once the pages have been made, so attaching and registering them has to
  // wait until here.
  HistEdt->AttachUpDown();
  SafeguardIntEdt->AttachUpDown();

  FManager.RegisterEdit(HistEdt);
  FManager.RegisterEdit(SafeguardIntEdt);
  FManager.OnSetDataToControls = [this](QObject*) { SetDataToControls(); };
  FManager.OnGetDataFromControls = [this](QObject* sender) { GetDataFromControls(sender); };
  for (auto& [box, check] : FChecks)
    if (box != SplChkAsYouTypeChkBx) FManager.Watch(box);
  FManager.Watch(HistEdt);
  FManager.Watch(SafeguardIntEdt);
  FManager.Watch(MeasSysCmbBx);
  FManager.Watch(UserNameEdt);
  FManager.Watch(FieldShadingCmbBx);
  FManager.Watch(HLinkULineChkBx);
  FManager.Watch(HLinkColCmbBx);
  FManager.Watch(ColCmbBx);
  FManager.Watch(SmrtClrsChkBx);
  // The first fill comes after the callbacks are set, since they do the work. Selecting row 0 then
  // triggers a second fill, which shows the color of that item.
  FManager.Fill();
  ColItemLstBx->setCurrentRow(0);
}

// Appends to FChecks in table order, on which MakeSpellcheckPage depends. The boxes start as
// children of the form, and the layout moves them to their page.
void TOptionsEditorForm::AddChecks(QLayout* layout, const TOptionCheck* checks, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    auto* box = new QCheckBox(Ui(checks[i].Caption), this);
    FChecks.emplace_back(box, &checks[i]);
    layout->addWidget(box);
  }
}

// Compares with the displayed text, ampersand included, so the caption has to be written exactly
// as in its table; otherwise the result is nullptr.
QCheckBox* TOptionsEditorForm::Check(const char16_t* caption) const {
  const QString text = Ui(caption);
  for (const auto& [box, check] : FChecks)
    if (box->text() == text) return box;
  return nullptr;
}

QWidget* TOptionsEditorForm::MakeGeneralPage() {
  auto* page = new QWidget(this);
  auto* grid = new QGridLayout(page);
  auto* checks = new QVBoxLayout;
  AddChecks(checks, GeneralChecks, std::size(GeneralChecks));
  grid->addLayout(checks, 0, 0, 1, 2);
  FavFntBtn = Button(u"My Fa&vorite Fonts...", page);
  FavFntBtn->setEnabled(static_cast<bool>(FHooks.EditFavoriteFonts));
  connect(FavFntBtn, &QPushButton::clicked, this, [this] {
    // Changes the form's own copy of the fonts. The flag makes ExecuteOptionsDialog pass them on,
    // and that happens only after OK.
    if (FHooks.EditFavoriteFonts && FHooks.EditFavoriteFonts(FFavoriteFonts, this)) FFavFontsChanged = true;
  });
  HistEdt = new TUpDownEdit(page);
  HistEdt->SetMin(0);
  HistEdt->SetMax(30);
  HistEdt->SetIncrement(1);
  HistEdt->SetNrOfDigitsAfterSeparator(0);
  MeasSysCmbBx = new QComboBox(page);
  MeasSysCmbBx->addItems({QStringLiteral("Centimeters"), QStringLiteral("Inches"), QStringLiteral("Points"),
                          QStringLiteral("Picas"), QStringLiteral("Millimeters")});
  UserNameEdt = new QLineEdit(page);
  FntSizesBtn = Button(u"Font Si&zes...", page);
  OptMsgsBtn = Button(u"Option&al Messages...", page);
  FormatsBtn = Button(u"F&ormats && Templates...", page);
  AddrBooksBtn = Button(u"Address &Books...", page);
  AddrBooksBtn->setEnabled(static_cast<bool>(FHooks.AddressBooks));
  // This dialog and the two after it work directly on FData, so what they change still depends on
  // OK here.
  connect(FntSizesBtn, &QPushButton::clicked, this, [this] { ExecuteFontSizesDialog(FData.General.FontSizes, this); });
  connect(OptMsgsBtn, &QPushButton::clicked, this, [this] { ExecuteOptionalMsgDialog(FData.OptMsgs, this); });
  connect(FormatsBtn, &QPushButton::clicked, this, [this] { ExecuteDocFmtAssocDialog(FData.General.Templates, this); });
  connect(AddrBooksBtn, &QPushButton::clicked, this, [this] {
    if (FHooks.AddressBooks) FHooks.AddressBooks(this);
  });
  grid->addWidget(BuddyLabel(u"Number of items in the &histories:", HistEdt, page), 1, 0);
  grid->addWidget(HistEdt, 1, 1);
  grid->addWidget(BuddyLabel(u"&Measurement system:", MeasSysCmbBx, page), 2, 0);
  grid->addWidget(MeasSysCmbBx, 2, 1);
  grid->addWidget(BuddyLabel(u"U&ser name:", UserNameEdt, page), 3, 0);
  grid->addWidget(UserNameEdt, 3, 1);
  auto* buttons = new QVBoxLayout;
  for (QPushButton* button : {FavFntBtn, FntSizesBtn, OptMsgsBtn, FormatsBtn, AddrBooksBtn}) buttons->addWidget(button);
  buttons->addStretch(1);
  grid->addLayout(buttons, 0, 2, 4, 1);
  grid->setRowStretch(4, 1);
  return page;
}

QWidget* TOptionsEditorForm::MakeViewPage() {
  auto* page = new QWidget(this);
  auto* grid = new QGridLayout(page);
  auto* symbols = new QGroupBox(QStringLiteral("Special symbols:"), page);
  auto* symbolLayout = new QVBoxLayout(symbols);
  AddChecks(symbolLayout, SymbolChecks, std::size(SymbolChecks));
  ViewAllSymbChkBx = new QCheckBox(QStringLiteral("&All"), symbols);
  symbolLayout->addWidget(ViewAllSymbChkBx);
  // The clicked signal comes from the user and not from setChecked, so a fill does not end up
  // here. Clearing the box leaves SpecSymbolsAlwaysSet, the same bits from which
  // GetDataFromControls starts.
  connect(ViewAllSymbChkBx, &QCheckBox::clicked, this, [this](bool checked) {
    if (!FManager.Active) return;
    FData.View.SpecSymbTypesEx = uint8_t(checked ? 0xFF : SpecSymbolsAlwaysSet);
    FManager.Fill();
  });
  auto* hides = new QGroupBox(QStringLiteral("\"Full Screen\" mode hides:"), page);
  auto* hideLayout = new QVBoxLayout(hides);
  AddChecks(hideLayout, FullScreenChecks, std::size(FullScreenChecks));
  FieldShadingCmbBx = new QComboBox(page);
  FieldShadingCmbBx->addItems({QStringLiteral("Never"), QStringLiteral("When the \"Special Symbols\" mode is on"),
                               QStringLiteral("Always")});
  auto* others = new QVBoxLayout;
  others->addWidget(BuddyLabel(u"&Field shading:", FieldShadingCmbBx, page));
  others->addWidget(FieldShadingCmbBx);
  AddChecks(others, ViewChecks, std::size(ViewChecks));
  others->addStretch(1);
  grid->addWidget(symbols, 0, 0);
  grid->addWidget(hides, 0, 1);
  grid->addLayout(others, 1, 0, 1, 2);
  return page;
}

QWidget* TOptionsEditorForm::MakeEditPage() {
  auto* page = new QWidget(this);
  auto* grid = new QGridLayout(page);
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  AddChecks(left, EditChecks, 7);
  AddChecks(right, EditChecks + 7, std::size(EditChecks) - 7);
  auto* links = new QGroupBox(QStringLiteral("Default formatting for hyperlinks"), page);
  auto* linkLayout = new QHBoxLayout(links);
  HLinkColCmbBx = new TColorBox(links);
  uint32_t autoSwatch = 0;
  if (ColorManagerExists()) autoSwatch = uint32_t(ColorManager().ActivePalette().Items[0].Color());
  // Choosing "Auto" stores HyperlinkAutoColor. The swatch beside it is only a picture, taken from
  // the first entry of the active palette, or 0 without a color manager.
  HLinkColCmbBx->AddSpecial(QStringLiteral("Auto"), int32_t(HyperlinkAutoColor), autoSwatch);
  HLinkULineChkBx = new QCheckBox(QStringLiteral("&Underline"), links);
  linkLayout->addWidget(BuddyLabel(u"Color:", HLinkColCmbBx, links));
  linkLayout->addWidget(HLinkColCmbBx);
  linkLayout->addWidget(HLinkULineChkBx);
  right->addWidget(links);
  right->addStretch(1);
  grid->addLayout(left, 0, 0);
  grid->addLayout(right, 0, 1);
  return page;
}

QWidget* TOptionsEditorForm::MakeLoadSavePage() {
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);
  AddChecks(layout, LoadSaveChecks, 5);
  auto* folderRow = new QHBoxLayout;
  AddChecks(folderRow, LoadSaveChecks + 5, 1);
  DocFldrEdt = new QLineEdit(page);
  // Read-only, so that the folder changes through BrowseDocFolder alone, which stores it with a
  // trailing separator.
  DocFldrEdt->setReadOnly(true);
  BrowseFldrBtn = Button(u"B&rowse...", page);
  connect(BrowseFldrBtn, &QPushButton::clicked, this, [this] { BrowseDocFolder(); });
  folderRow->addWidget(DocFldrEdt, 1);
  folderRow->addWidget(BrowseFldrBtn);
  layout->addLayout(folderRow);
  AddChecks(layout, LoadSaveChecks + 6, 2);
  auto* safeguardRow = new QHBoxLayout;
  SafeguardChkBx = new QCheckBox(QStringLiteral("&Safeguard every"), page);
  SafeguardIntEdt = new TUpDownEdit(page);
  SafeguardIntEdt->SetMin(0);
  SafeguardIntEdt->SetMax(120);
  SafeguardIntEdt->SetIncrement(1);
  SafeguardIntEdt->SetNrOfDigitsAfterSeparator(0);
  connect(SafeguardChkBx, &QCheckBox::clicked, this, [this](bool checked) {
    if (!FManager.Active) return;
    // AutoSave is switch and interval in one: 0 means off, and checking the box starts with 3
    // minutes. An interval of 0 entered in the field therefore also unchecks the box at the next
    // fill.
    FData.LoadSave.AutoSave = checked ? 3 : 0;
    FManager.Fill();
  });
  safeguardRow->addWidget(SafeguardChkBx);
  safeguardRow->addWidget(SafeguardIntEdt);
  // A label without a buddy shows ampersands as they are, so the doubled one is reduced to a
  // single "&" by hand.
  safeguardRow->addWidget(new QLabel(QStringLiteral("minutes (against system failure && crashes)").replace(
                                         QStringLiteral("&&"), QStringLiteral("&")),
                                     page));
  safeguardRow->addStretch(1);
  layout->addLayout(safeguardRow);
  BackupFilesBtn = Button(u"&Backup Files...", page);
  connect(BackupFilesBtn, &QPushButton::clicked, this, [this] { ExecuteBackupFilesDialog(FData.LoadSave, this); });
  layout->addWidget(BackupFilesBtn, 0, Qt::AlignLeft);
  layout->addStretch(1);
  return page;
}

QWidget* TOptionsEditorForm::MakeColorsPage() {
  auto* page = new QWidget(this);
  auto* grid = new QGridLayout(page);
  ColSchemeCmbBx = new QComboBox(page);
  for (const TColorScheme& scheme : FSchemes) ColSchemeCmbBx->addItem(QString::fromStdString(scheme.Name));
  SaveColSchemeBtn = Button(u"Sa&ve As...", page);
  DelColSchemeBtn = Button(u"&Delete", page);
  ColItemLstBx = new QListWidget(page);
  for (int32_t i = 0; i < ColorItemCount; ++i) {
    const std::string_view name = ColorItemName(i);
    ColItemLstBx->addItem(QString::fromUtf8(name.data(), qsizetype(name.size())));
  }
  ColCmbBx = new TColorBox(page);
  ColCmbBx->AddSpecial(QStringLiteral("System Color"), SystemColorEntry, 0);
  SmrtClrsChkBx = new QCheckBox(QStringLiteral("Opti&mize onscreen contrast of text colors"), page);
  connect(ColSchemeCmbBx, &QComboBox::activated, this, [this](int index) { ChooseScheme(index); });
  // Moving to another item changes no data; the refill shows that item's color in ColCmbBx.
  connect(ColItemLstBx, &QListWidget::currentRowChanged, this, [this] {
    if (FManager.Active) FManager.Fill();
  });
  connect(SaveColSchemeBtn, &QPushButton::clicked, this, [this] {
    std::u16string name;
    // For a user scheme its own name is proposed, so accepting it overwrites that scheme.
    // Otherwise the first free number is used: with "Color Scheme 1" and "Color Scheme 2" taken,
    // the proposal is "Color Scheme 3".
    if (FSelectedScheme >= BuiltInColorSchemeCount) {
      name = Utf8ToWide(FUserSchemeName);
    } else {
      for (int32_t n = 1;; ++n) {
        const std::string candidate = "Color Scheme " + std::to_string(n);
        if (std::none_of(FSchemes.begin(), FSchemes.end(), [&](const TColorScheme& s) { return s.Name == candidate; })) {
          name = Utf8ToWide(candidate);
          break;
        }
      }
    }
    if (InputString(name, u"Save Color Scheme As", [this](const std::u16string& text) { return SaveSchemeAs(text); }, this))
      FManager.Fill();
  });
  connect(DelColSchemeBtn, &QPushButton::clicked, this, [this] { DeleteScheme(); });
  grid->addWidget(BuddyLabel(u"Color &Scheme:", ColSchemeCmbBx, page), 0, 0);
  grid->addWidget(ColSchemeCmbBx, 1, 0);
  grid->addWidget(SaveColSchemeBtn, 1, 1);
  grid->addWidget(DelColSchemeBtn, 1, 2);
  grid->addWidget(BuddyLabel(u"&Items:", ColItemLstBx, page), 2, 0);
  grid->addWidget(ColItemLstBx, 3, 0, 3, 1);
  grid->addWidget(BuddyLabel(u"&Color:", ColCmbBx, page), 3, 1, 1, 2);
  grid->addWidget(ColCmbBx, 4, 1, 1, 2);
  grid->addWidget(SmrtClrsChkBx, 6, 0, 1, 3);
  return page;
}

QWidget* TOptionsEditorForm::MakeSpellcheckPage() {
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);
  AddChecks(layout, SpellChecks, std::size(SpellChecks));
  // These rows have just been appended, so the first of them lies their number from the end:
  // FChecks now has 54 entries, 8 of them from this table, which gives index 46. Adding other
  // boxes before this line would break that.
  SplChkAsYouTypeChkBx = FChecks[FChecks.size() - std::size(SpellChecks)].first;
  connect(SplChkAsYouTypeChkBx, &QCheckBox::clicked, this, [this] { SpellAsYouTypeToggled(); });
  SpellcheckersBtn = Button(u"&Spellcheckers && Dictionaries...", page);
  SpellcheckersBtn->setEnabled(static_cast<bool>(FHooks.Spellcheckers));
  connect(SpellcheckersBtn, &QPushButton::clicked, this, [this] {
    if (FHooks.Spellcheckers) FHooks.Spellcheckers(this);
  });
  layout->addWidget(SpellcheckersBtn, 0, Qt::AlignLeft);
  layout->addStretch(1);
  return page;
}

void TOptionsEditorForm::SetDataToControls() {
  // Marks the changes below as the form's own, so that handlers which test Active do not take them
  // for edits.
  FManager.Active = false;
  for (auto& [box, check] : FChecks) {
    const bool set = (OptionWordValue(FData, check->Word) & check->Bit) != 0;
    // Comparing two booleans with != inverts where needed: a set bit checks a normal box and
    // clears one that is marked ClearedWhenChecked.
    box->setChecked(set != check->ClearedWhenChecked);
  }
  // The All box has no bit of its own. It follows the others and is checked only when all bits of
  // AllSpecSymbols are set.
  ViewAllSymbChkBx->setChecked((FData.View.SpecSymbTypesEx & AllSpecSymbols) == AllSpecSymbols);
  if (Check(u"&Underline misspellings"))
    Check(u"&Underline misspellings")->setEnabled((FData.Spellcheck.Flags2 & SpellFlag::AsYouType) != 0);
  const bool useDocFolder = (FData.LoadSave.Flags & 0x80) != 0;
  DocFldrEdt->setEnabled(useDocFolder);
  BrowseFldrBtn->setEnabled(useDocFolder && FHooks.BrowseFolder);
  DocFldrEdt->setText(QString::fromStdString(FData.LoadSave.DocFolder.string()));
  DocFldrEdt->setToolTip(DocFldrEdt->text());
  // The field whose change led to this fill is left alone; writing the value back would alter the
  // text while the user is typing. The safeguard field below follows the same rule.
  if (!FManager.ChangingControl() || FManager.ChangingControl() != HistEdt) HistEdt->SetValue(FData.General.DocsToKeep);
  // A stored value past the list shows as the last entry, so 9 appears as "Millimeters". The next
  // edit of any watched control reads the box back and stores 4.
  MeasSysCmbBx->setCurrentIndex(std::min<int>(FData.General.Measurements, 4));
  // Setting the text of a line edit moves the cursor to its end, so this is done only when the
  // text differs. Otherwise typing in the middle of the name would be impossible.
  if (UserNameEdt->text().toStdString() != FData.General.UsrName)
    UserNameEdt->setText(QString::fromStdString(FData.General.UsrName));
  FieldShadingCmbBx->setCurrentIndex(std::min<int>(FData.View.FldShading, 2));
  HLinkColCmbBx->SetValue(FData.Edit.HyperlinkFormat[CharValue::FontColor]);
  HLinkULineChkBx->setChecked(FData.Edit.HyperlinkFormat[CharValue::Underline] != 0);
  SafeguardChkBx->setChecked(FData.LoadSave.AutoSave != 0);
  if (FManager.ChangingControl() != SafeguardIntEdt) {
    if (FData.LoadSave.AutoSave != 0) SafeguardIntEdt->SetValue(FData.LoadSave.AutoSave);
    else SafeguardIntEdt->SetEmpty(true);
  }
  SafeguardIntEdt->setEnabled(FData.LoadSave.AutoSave != 0);
  SmrtClrsChkBx->setChecked(FData.Colors.SmrtClrs);
  ShowSchemeControls();
  FManager.Active = true;
}

// Derives the selected scheme from the edited colors. An index that still matches is kept, which
// matters when two schemes look alike: if 2 and 6 are equal and the user chose 6, it stays 6.
// Otherwise the first match wins, and -1 means that the colors belong to no scheme.
void TOptionsEditorForm::ShowSchemeControls() {
  const TColorScheme& edited = FData.Colors.ColorScheme;
  if (FSelectedScheme < 0 || FSelectedScheme >= int32_t(FSchemes.size()) ||
      !TColorManager::SameColors(FSchemes[size_t(FSelectedScheme)], edited)) {
    FSelectedScheme = -1;
    for (size_t i = 0; i < FSchemes.size(); ++i)
      if (TColorManager::SameColors(FSchemes[i], edited)) {
        FSelectedScheme = int32_t(i);
        break;
      }
  }
  ColSchemeCmbBx->setCurrentIndex(FSelectedScheme);
  FUserSchemeName = FSelectedScheme >= BuiltInColorSchemeCount ? FSchemes[size_t(FSelectedScheme)].Name : std::string();
  DelColSchemeBtn->setEnabled(FSelectedScheme >= 0);
  // The current row is -1 while nothing is selected, as during the first fill; the first item then
  // stands in.
  const int32_t item = std::max(0, ColItemLstBx->currentRow());
  const int32_t builtInDefault = TColorScheme().GetColor(item);
  ColCmbBx->SetSpecialSwatch(SystemColorEntry, uint32_t(builtInDefault));
  // Shows the entry as stored, so that SystemColorEntry can select its special line. The item list
  // below is painted with GetColor instead.
  ColCmbBx->SetValue(edited.Colors[size_t(item)]);
  PaintItemList();
}

void TOptionsEditorForm::PaintItemList() {
  const int32_t side = std::max(8, ColItemLstBx->sizeHintForRow(0) - 2);
  for (int32_t i = 0; i < ColorItemCount; ++i)
    ColItemLstBx->item(i)->setIcon(Swatch(FData.Colors.ColorScheme.GetColor(i), side));
}

// Reads the controls whichever of them changed; the sender decides only whether colors are taken
// over and previewed.
void TOptionsEditorForm::GetDataFromControls(QObject* sender) {
  for (const auto& [box, check] : FChecks) {
    // The symbol word is rebuilt as a whole below, and the as-you-type bit is left to
    // SpellAsYouTypeToggled, which may have to ask first.
    if (check->Word == W::SpecSymbols || box == SplChkAsYouTypeChkBx) continue;
    uint32_t value = OptionWordValue(FData, check->Word);
    // Reverses the rule of SetDataToControls. Checking "Toolbars" under full screen makes set
    // false, so bit 0x02 is removed and 0xFF becomes 0xFD.
    const bool set = box->isChecked() != check->ClearedWhenChecked;
    value = set ? (value | check->Bit) : (value & ~check->Bit);
    SetOptionWordValue(FData, check->Word, value);
  }
  // Bits other than those of the boxes are rebuilt: only the kept one survives.
  uint16_t spelling = uint16_t(FData.Spellcheck.Flags2 & (SpellFlag::KeptBit | SpellFlag::AsYouType));
  for (const auto& [box, check] : FChecks)
    if (check->Word == W::SpellFlags && box != SplChkAsYouTypeChkBx && box->isChecked()) spelling |= uint16_t(check->Bit);
  FData.Spellcheck.Flags2 = spelling;
  // Starts from the constant bits, not from the old value, so a box that was unchecked drops its
  // bit without further work.
  uint8_t symbols = SpecSymbolsAlwaysSet;
  for (const auto& [box, check] : FChecks)
    if (check->Word == W::SpecSymbols && box->isChecked()) symbols |= uint8_t(check->Bit);
  FData.View.SpecSymbTypesEx = symbols;
  // While HasValue says no, the stored number stays, so a half-typed field does not damage the
  // data.
  if (FManager.HasValue(HistEdt)) FData.General.DocsToKeep = HistEdt->Value();
  // The index is -1 without a selection; narrowed as it is, that would become 255, so it is raised
  // to 0 first.
  FData.General.Measurements = uint8_t(std::max(0, MeasSysCmbBx->currentIndex()));
  FData.General.UsrName = UserNameEdt->text().toStdString();
  FData.View.FldShading = uint8_t(std::max(0, FieldShadingCmbBx->currentIndex()));
  FData.Edit.HyperlinkFormat[CharValue::FontColor] = HLinkColCmbBx->Value();
  FData.Edit.HyperlinkFormat[CharValue::Underline] = HLinkULineChkBx->isChecked() ? 1 : 0;
  // The box has to be checked as well: with the safeguard off, a number left in the field must not
  // switch it on again.
  if (FManager.HasValue(SafeguardIntEdt) && SafeguardChkBx->isChecked()) FData.LoadSave.AutoSave = SafeguardIntEdt->Value();
  // The color box shows one item at a time, so its value is taken only when it was the control
  // that changed, and goes to the item now selected in the list.
  if (sender == ColCmbBx) {
    const int32_t item = std::max(0, ColItemLstBx->currentRow());
    FData.Colors.ColorScheme.Colors[size_t(item)] = ColCmbBx->Value();
    PaintItemList();
    PreviewColors();
  } else if (sender == SmrtClrsChkBx) {
    FData.Colors.SmrtClrs = SmrtClrsChkBx->isChecked();
    PreviewColors();
  }
}

// The hook goes first. Without it, a message with an optional index is shown through
// ShowOptionalMessage, which takes no button set, so buttons counts only for the hook and for the
// plain box.
TModalResult TOptionsEditorForm::Ask(const std::u16string& text, uint8_t kind, TMessageButtons buttons, uint8_t optionalIndex) {
  if (FHooks.Ask) return FHooks.Ask(text, kind, buttons, optionalIndex);
  if (optionalIndex != NoOptionalMessage) return ShowOptionalMessage(text, kind, optionalIndex);
  return ShowMessageBox(text, kind, buttons);
}

void TOptionsEditorForm::SpellAsYouTypeToggled() {
  if (!FManager.Active) return;
  uint32_t& edit = FData.Edit.Flags;
  if (!SplChkAsYouTypeChkBx->isChecked()) {
    if (edit & EditFlag::ZavuzAvevOn) {
      // The click has already changed the box, but FData still has the old state. On any answer
      // but Yes a refill is therefore enough to check the box again.
      if (Ask(DisableZavuzAvevText, MsgKind::Confirmation, MsgSet::YesNo, 40) != MsgResult::Yes) {
        FManager.Fill();
        return;
      }
      // The second bit records that the feature went off together with spelling. Someone who had
      // it off beforehand never gets the bit and is not asked when spelling comes back.
      edit = (edit & ~uint32_t(EditFlag::ZavuzAvevOn)) | EditFlag::ZavuzAvevOffWithSpelling;
    }
    FData.Spellcheck.Flags2 &= uint16_t(~SpellFlag::AsYouType);
  } else {
    FData.Spellcheck.Flags2 |= SpellFlag::AsYouType;
    // After a No the remembering bit stays set, so the offer is repeated the next time spelling is
    // switched on.
    if ((edit & EditFlag::ZavuzAvevOffWithSpelling) &&
        Ask(EnableZavuzAvevText, MsgKind::Confirmation, MsgSet::YesNo, 41) == MsgResult::Yes)
      edit = (edit | EditFlag::ZavuzAvevOn) & ~uint32_t(EditFlag::ZavuzAvevOffWithSpelling);
  }
  // FManager does not watch this box, so the change is reported by hand. FData must be final by
  // then, because GetDataFromControls takes the as-you-type bit from it and not from the box.
  FManager.ControlChanged(SplChkAsYouTypeChkBx);
}

void TOptionsEditorForm::PreviewColors() {
  if (FHooks.PreviewColors) FHooks.PreviewColors(FData.Colors.ColorScheme, FData.Colors.SmrtClrs);
  // Lets ExecuteOptionsDialog know that a cancel has to restore the program's colors.
  FColorsPreviewed = true;
}

void TOptionsEditorForm::ChooseScheme(int32_t index) {
  if (index < 0 || index >= int32_t(FSchemes.size())) return;
  // Set before the fill, so that ShowSchemeControls keeps this choice even if an earlier scheme
  // has the same colors.
  FSelectedScheme = index;
  FData.Colors.ColorScheme.Assign(FSchemes[size_t(index)]);
  FManager.Fill();
  PreviewColors();
}

// Returns false when the name is refused. On success only FSchemes and the combo box change; the
// schemes reach FData when the dialog is accepted.
bool TOptionsEditorForm::SaveSchemeAs(const std::u16string& name) {
  if (name.empty()) {
    ShowInformation(u"Please specify name for the color scheme.");
    return false;
  }
  const std::string utf8 = WideToUtf8(name);
  // Compared as Unicode text and without regard to case, so "night" and "Night" are one name:
  // saving under either spelling overwrites the existing user scheme instead of adding a twin.
  const auto same = [&utf8](const TColorScheme& scheme) { return QString::fromStdString(scheme.Name).compare(QString::fromStdString(utf8), Qt::CaseInsensitive) == 0; };
  const auto builtInEnd = FSchemes.begin() + BuiltInColorSchemeCount;
  if (std::any_of(FSchemes.begin(), builtInEnd, same)) {
    ShowInformation(Format1(u"\"%s\" is the name of a built-in color scheme of Tessarin.\rYou cannot modify built-in color schemes.", name));
    return false;
  }
  const auto own = std::find_if(builtInEnd, FSchemes.end(), same);
  if (own != FSchemes.end()) {
    own->Assign(FData.Colors.ColorScheme);
    FSelectedScheme = int32_t(own - FSchemes.begin());
  } else {
    TColorScheme scheme;
    scheme.Name = utf8;
    scheme.Assign(FData.Colors.ColorScheme);
    FSchemes.push_back(scheme);
    // Added at the end of both the list and the combo box, which must keep the same order because
    // a row number is used as the scheme index.
    ColSchemeCmbBx->addItem(QString::fromStdString(utf8));
    FSelectedScheme = int32_t(FSchemes.size()) - 1;
  }
  FManager.Fill();
  return true;
}

void TOptionsEditorForm::DeleteScheme() {
  if (FSelectedScheme < 0) return;
  if (FSelectedScheme < BuiltInColorSchemeCount) {
    ShowInformation(u"The built-in color schemes of Tessarin cannot be deleted.");
    return;
  }
  FSchemes.erase(FSchemes.begin() + FSelectedScheme);
  ColSchemeCmbBx->removeItem(FSelectedScheme);
  // The edited colors are not touched, only the named scheme goes. The refill then selects another
  // scheme with equal colors, or none.
  FSelectedScheme = -1;
  FManager.Fill();
}

void TOptionsEditorForm::BrowseDocFolder() {
  if (!FHooks.BrowseFolder) return;
  std::error_code error;
  // Creates the stored folder so that the chooser has a place to start from. A failure here is
  // ignored, since the user is about to pick a folder anyway.
  if (!FData.LoadSave.DocFolder.empty()) std::filesystem::create_directories(FData.LoadSave.DocFolder, error);
  const std::optional<std::filesystem::path> chosen =
      FHooks.BrowseFolder(u"Choose a home folder for your Tessarin documents:", FData.LoadSave.DocFolder);
  if (!chosen) return;
  // Appending an empty part adds a trailing separator, so "Docs" becomes "Docs/". A cancelled
  // choice returns earlier and leaves the stored folder as it was.
  FData.LoadSave.DocFolder = *chosen / "";
  FManager.Fill();
}

void TOptionsEditorForm::SaveToFile() {
  if (!FHooks.ChooseSettingsFile || !FHooks.SaveSettingsFile || !FManager.ValidateAll()) return;
  const std::filesystem::path start = FHooks.DocumentsFolder ? FHooks.DocumentsFolder() / "Tessarin.ini" : "Tessarin.ini";
  if (const std::optional<std::filesystem::path> file = FHooks.ChooseSettingsFile(true, start)) {
    // Writes what the dialog shows now, accepted or not. The user's schemes are still in FSchemes
    // at this point, so they are put into a copy and FData stays as it is.
    TOptionsDialogData data = FData;
    data.Colors.UsrSchemes.assign(FSchemes.begin() + BuiltInColorSchemeCount, FSchemes.end());
    FHooks.SaveSettingsFile(data, *file);
  }
}

void TOptionsEditorForm::LoadFromFile() {
  if (!FHooks.ChooseSettingsFile || !FHooks.QueueLoadSettings) return;
  const std::filesystem::path start = FHooks.DocumentsFolder ? FHooks.DocumentsFolder() : std::filesystem::path();
  const std::optional<std::filesystem::path> file = FHooks.ChooseSettingsFile(false, start);
  if (!file) return;
  if (Ask(Format1(u"Do you want to load the settings from \"%s\", and restart Tessarin?", file->u16string()),
          MsgKind::Confirmation, MsgSet::YesNo, NoOptionalMessage) != MsgResult::Yes)
    return;
  // The load is only queued. Closing with Cancel keeps the edits of this dialog from being stored,
  // and ExecuteOptionsDialog asks the program to exit once the form is done.
  FHooks.QueueLoadSettings(*file);
  FRestartQueued = true;
  SetModalResult(MsgResult::Cancel);
}

void TOptionsEditorForm::DlgButtonClick(QObject* sender) {
  ValidatedDlgButtonClick(*this, sender, [this] { return FManager.ValidateAll(); });
  // The schemes are copied back only after the call above has let OK through. The built-in ones at
  // the front are left out, since the constructor adds them afresh each time.
  if (ModalResult() == MsgResult::Ok) FData.Colors.UsrSchemes.assign(FSchemes.begin() + BuiltInColorSchemeCount, FSchemes.end());
}

bool ExecuteOptionsDialog(int32_t page, TOptionsDialogHooks hooks, const TOptionsApplyHooks& apply, QWidget* parent) {
  TOptions& options = Options();
  // Copied before the hooks are moved into the form, because it is needed after the form has
  // closed.
  const std::function<void()> dropQueuedLoad = hooks.DropQueuedLoad;
  // This and the next value are kept from before the dialog; once StoreInto has run, they are the
  // only way to tell whether fonts or full-screen parts changed.
  const std::vector<int32_t> fontSizes = options.General.FontSizes;
  const uint8_t fullScreenGui = options.View.FS_GUI;
  TOptionsEditorForm form(TOptionsDialogData::FromOptions(options), apply.FavoriteFonts ? apply.FavoriteFonts() : std::vector<std::string>{},
                          std::move(hooks), parent);
  TOptionsDialogMemory& memory = OptionsDialogMemory();
  // A page out of range opens the nearest tab: with six tabs, -1 gives 0 and 9 gives 5.
  form.Pages->setCurrentIndex(std::clamp(page, 0, form.Pages->count() - 1));
  if (memory.ColorItem >= 0 && memory.ColorItem < ColorItemCount) form.ColItemLstBx->setCurrentRow(memory.ColorItem);
  const bool ok = form.exec() == MsgResult::Ok;
  if (ok) {
    if (form.FavoriteFontsChanged() && apply.SetFavoriteFonts) apply.SetFavoriteFonts(form.FavoriteFonts());
    // Must come before the steps below, which read the new values from the options and not from
    // the form.
    form.Data().StoreInto(options);
    if (apply.StoreViewFlags) apply.StoreViewFlags();
    if (apply.ApplyChanges) apply.ApplyChanges();
    const uint32_t edit = options.Edit.Flags;
    if ((edit & EditFlag::NoInstanceHighlight) && apply.ClearInstanceHighlights) apply.ClearInstanceHighlights();
    if ((edit & EditFlag::NoFastNavigation) && apply.ValidateNavMarks) apply.ValidateNavMarks();
    if ((form.FavoriteFontsChanged() || options.General.FontSizes != fontSizes) && apply.RebuildFontBoxes)
      apply.RebuildFontBoxes();
    if (apply.RefreshInsertSymbolFonts) apply.RefreshInsertSymbolFonts();
    if (apply.InFullScreen && apply.ToggleFullScreen && apply.InFullScreen() && options.View.FS_GUI != fullScreenGui) {
      // Leaving full screen and entering it again applies the new choice of hidden parts; a single
      // toggle would leave the user in the other mode.
      apply.ToggleFullScreen();
      apply.ToggleFullScreen();
    }
    if (apply.AcceptDroppedFiles) apply.AcceptDroppedFiles((edit & EditFlag::DragDrop) != 0);
  } else {
    // A preview may already have changed the colors on screen although the options were not
    // touched, so a cancel has to put them back.
    if (form.ColorsPreviewed() && apply.RestoreColors) apply.RestoreColors();
    if (apply.RestoreSpellcheckerSettings) apply.RestoreSpellcheckerSettings();
  }
  // Runs after OK and Cancel alike, but only after the restore above, which may still need the
  // backup.
  if (apply.DiscardSpellcheckerBackup) apply.DiscardSpellcheckerBackup();
  // Remembered after a cancel too, so where the user was does not depend on whether the changes
  // were kept.
  memory.Page = form.Pages->currentIndex();
  memory.ColorItem = std::max(0, form.ColItemLstBx->currentRow());
  // A restart left queued after a cancelled close would strike at some later exit, unasked.
  if (form.RestartQueued() && apply.ExitProgram && !apply.ExitProgram() && dropQueuedLoad) dropQueuedLoad();
  return ok;
}

}  // namespace tessarin
