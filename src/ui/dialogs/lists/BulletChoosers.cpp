/*
 * Changes one list level's bullet to a character, a picture or a new picture size. Symbol and
 * picture choices go through the hooks in one shared services record; a symbol choice falls back
 * on the form built here, while a picture choice needs its hook. The choosers work on local copies
 * and write to the level after the user has confirmed, so cancelling leaves it as it was. The size
 * form puts a trial size into the list just while it paints its preview, and
 * ExecuteBulPicSizeDialog stores the final one.
 */
#include "ui/dialogs/lists/BulletChoosers.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <system_error>

#include "controls/TCharMap.h"
#include "controls/TValidationEdit.h"
#include "document/editing/InsertDocument.h"
#include "document/model/TAutoList.h"
#include "document/model/TDoc.h"
#include "document/model/TDocObject.h"
#include "foundation/FormatRecords.h"
#include "foundation/GuiMetrics.h"
#include "foundation/TFontManager.h"
#include "foundation/TOptions.h"
#include "foundation/UndefValue.h"
#include "ui/dialogs/DialogLayout.h"
#include "ui/dialogs/TDlgFormManager.h"
#include "ui/dialogs/lists/ListGallery.h"
#include "ui/dialogs/lists/ListPreview.h"

namespace tessarin {

namespace {

// Limits in points for both the size edit and the natural size search; the list record stores half
// points, so they stand for 4 to 4000 there.
constexpr int32_t MinBulletPoints = 2;
constexpr int32_t MaxBulletPoints = 2000;

// Looks at the folder's own entries without going into subfolders. The error_code forms make a
// folder that is absent or cannot be opened count as holding nothing instead of throwing.
bool HoldsFiles(const std::filesystem::path& folder) {
  std::error_code error;
  if (folder.empty() || !std::filesystem::is_directory(folder, error)) return false;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    if (entry.is_regular_file(error)) return true;
  return false;
}

}  // namespace

// One record for the whole program, created on the first call. Its hooks start empty, so each use
// below tests the hook before calling it.
TBulletChooserServices& BulletChooserServices() {
  static TBulletChooserServices services;
  return services;
}

bool ChooseBulletSymbol(TListLevel& level) {
  const int32_t font = level.NumberFormat[CharValue::Font];
  // Arial is the preset when the level has no font of its own or its index lies outside the font
  // table.
  std::string fontName = "Arial";
  if (font != UndefValue && FontManagerExists() && font >= 0 && font < FontManager().FontCount())
    fontName = FontManager().Font(font).GetFaceName(FontManager());
  // The picker presets one character: the first unit of the level text, or a space (32) when the
  // text is empty.
  int32_t code = level.LevelText.empty() ? 32 : level.LevelText.front();
  if (!PickSymbol(fontName, code)) return false;
  // The whole level text gives way to the one chosen character, however long it was.
  level.LevelText.assign(1, char16_t(code));
  if (FontManagerExists()) {
    int32_t index = FontManager().IndexOfFontName(fontName);
    // A font name that the lookup does not find gets its index from GetFontIndex, so the level
    // refers to the chosen font by number like any other.
    if (index < 0) index = FontManager().GetFontIndex(fontName, UndefValue, false);
    level.NumberFormat[CharValue::Font] = index;
  }
  // A level with a picture counts as a picture bullet in the list dialog, so the picture must go
  // for the character to take over.
  level.PictureBullet = nullptr;
  return true;
}

std::filesystem::path BulletPictureStartFolder(const std::filesystem::path& remembered,
                                               const std::filesystem::path& bulletFolder,
                                               const std::filesystem::path& picturesFolder) {
  std::error_code error;
  // The empty result is a signal: ChooseBulletPicture then keeps the remembered file and passes no
  // folder.
  if (!remembered.empty() && std::filesystem::exists(remembered, error)) return {};
  if (HoldsFiles(bulletFolder)) return bulletFolder;
  return picturesFolder;
}

bool ChooseBulletPicture(TListLevel& level, TDoc& doc) {
  const TBulletChooserServices& services = BulletChooserServices();
  if (!services.PictureFile) return false;
  std::filesystem::path remembered = OptionsExist() ? Options().Internal.LastBulPic : std::filesystem::path();
  const std::filesystem::path folder = BulletPictureStartFolder(
      remembered, BulletPictureFolder(), services.PicturesFolder ? services.PicturesFolder() : std::filesystem::path());
  // A start folder means the remembered file is not to be offered, so the picture dialog gets the
  // folder alone.
  if (!folder.empty()) remembered.clear();
  const std::filesystem::path file = services.PictureFile(remembered, folder);
  if (file.empty()) return false;
  // The path is remembered before the picture is loaded, so the next call starts from this file
  // even when loading fails.
  if (OptionsExist()) Options().Internal.LastBulPic = file;
  TDocPicture* picture = LoadPictureFile(doc, file, 0);
  if (!picture) return false;
  level.PictureBullet = picture;
  return true;
}

// Tries the sizes upwards, so the first hit is the smallest. A height of 240 twips is 16 pixels;
// at 12 points the test takes 85 percent of 24 half points, about 20 or 13 pixels, and the search
// goes on. The fallback divides by 20, the twips in a point.
int32_t NaturalBulletPointSize(int32_t pictureHeightTwips) {
  const int32_t pixels = TwipsToPixels96(pictureHeightTwips);
  for (int32_t size = MinBulletPoints; size <= MaxBulletPoints; ++size)
    if (HalfPointsToPixels(PercentOf(2 * size, 85)) >= pixels) return size;
  return pictureHeightTwips / 20;
}

TSymbolPickForm::TSymbolPickForm(const std::string& fontName, int32_t code, QWidget* parent)
    : TStdDlgForm(480, 360, parent) {
  setObjectName(QStringLiteral("SymbolPickForm"));
  setWindowTitle(QStringLiteral("Symbol"));
  FontCmbBx = new QComboBox(this);
  FontCmbBx->addItems(QFontDatabase::families());
  FontCmbBx->setEditable(false);
  CharMap = new TCharMap(this);
  CharMap->SetVisibleRows(8);
  const QString font = QString::fromStdString(fontName);
  // The fixed-string match ignores case. A font that is not installed gives -1, and the box falls
  // back on Arial, then on its first entry.
  const int32_t index = FontCmbBx->findText(font, ::Qt::MatchFixedString);
  FontCmbBx->setCurrentIndex(index >= 0 ? index : std::max(0, FontCmbBx->findText(QStringLiteral("Arial"))));
  // The font box is connected further down, so the first font has to be loaded by hand, and before
  // the character is selected in it.
  CharMap->LoadFont(FontCmbBx->currentText().toStdString());
  CharMap->SelectChar(code, CharMap->FontName(), NoCharCell, false);
  connect(FontCmbBx, &QComboBox::currentTextChanged, this,
          [this](const QString& name) { CharMap->LoadFont(name.toStdString()); });
  auto* layout = new QVBoxLayout;
  layout->addWidget(BuddyLabel(u"&Font:", FontCmbBx, this));
  layout->addWidget(FontCmbBx);
  layout->addWidget(CharMap, 1);
  LayOutStdDialog(*this, layout);
}

std::string TSymbolPickForm::FontName() const { return FontCmbBx->currentText().toStdString(); }

int32_t TSymbolPickForm::Code() const { return CharMap->CurrentCode(); }

bool PickSymbol(std::string& fontName, int32_t& code, QWidget* parent) {
  const TBulletChooserServices& services = BulletChooserServices();
  return services.SymbolDialog ? services.SymbolDialog(fontName, code) : ExecuteSymbolDialog(fontName, code, parent);
}

int32_t PickSymbol(std::string& fontName, int32_t code, const std::vector<int32_t>& codes, uint8_t mode,
                   QWidget* parent) {
  const TBulletChooserServices& services = BulletChooserServices();
  if (services.SymbolPicker) return services.SymbolPicker(fontName, code, codes, mode);
  TSymbolPickForm form(fontName, code, parent);
  form.FontCmbBx->setEnabled(mode != 2);
  if (!codes.empty()) {
    // The constructor loaded the font before the codes were known, so it is loaded again once they
    // are set.
    form.CharMap->SetFixedCodes(codes);
    form.CharMap->LoadFont(form.FontName());
  }
  // No cell or a control code below 32 counts as cancelled, which keeps 0 free as the one answer
  // for "nothing chosen".
  if (form.exec() != 1 || form.Code() == NoCharCell || form.Code() < 32) return 0;
  fontName = form.FontName();
  return form.Code();
}

// Both references are written after the form was accepted with a usable character; otherwise the
// caller's values stay as they were.
bool ExecuteSymbolDialog(std::string& fontName, int32_t& code, QWidget* parent) {
  TSymbolPickForm form(fontName, code, parent);
  if (form.exec() != 1 || form.Code() == NoCharCell || form.Code() < 32) return false;
  fontName = form.FontName();
  code = form.Code();
  return true;
}

TBulPicSizeFrm::TBulPicSizeFrm(TAutoList& list, int32_t level, TDoc& doc, int32_t previewMode, QWidget* parent)
    : TStdDlgForm(214, 279, parent), FList(list), FLevel(level), FDoc(doc), FMode(previewMode) {
  setObjectName(QStringLiteral("BulPicSizeFrm"));
  setWindowTitle(QStringLiteral("Bullet Picture Size"));
  VarSizeRadBtn =
      new QRadioButton(QStringLiteral("&Variable size (relative to font size of corresponding paragraph end mark)"), this);
  FixedSizeRadBtn = new QRadioButton(QStringLiteral("&Fixed size:"), this);
  SizeUpDnEdt = new TUpDownEdit(this);
  SizeUpDnEdt->SetMin(MinBulletPoints);
  SizeUpDnEdt->SetMax(MaxBulletPoints);
  SizeUpDnEdt->SetNrOfDigitsAfterSeparator(0);
  SizeUpDnEdt->SetIncrement(1);
  SizeUpDnEdt->SetTailString(u" pt");
  PreviewPntBx = new QLabel(this);
  PreviewPntBx->setFixedSize(ScaleUI(180), ScaleUI(120));
  auto* grid = new QGridLayout;
  grid->addWidget(VarSizeRadBtn, 0, 0, 1, 2);
  grid->addWidget(FixedSizeRadBtn, 1, 0);
  grid->addWidget(SizeUpDnEdt, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("Preview:"), this), 2, 0, 1, 2);
  grid->addWidget(PreviewPntBx, 3, 0, 1, 2);
  VarSizeRadBtn->setMinimumWidth(ScaleUI(180));
  LayOutStdDialog(*this, grid);

  TListLevel& record = FList.Level(FLevel);
  const int32_t value = record.NumberFormat[CharValue::Size];
  // An unset size means the picture follows the font. The edit then proposes the natural size,
  // taking 15 twips a pixel, or 240 twips without a picture.
  const bool variable = value == UndefValue;
  if (variable) {
    const int32_t heightTwips = record.PictureBullet ? record.PictureBullet->GetPixelSize().Height * 15 : 240;
    FSize = NaturalBulletPointSize(heightTwips);
  } else {
    FSize = value / 2;
  }
  SizeUpDnEdt->SetValue(std::clamp(FSize, MinBulletPoints, MaxBulletPoints));
  // Switching the radio buttons fires toggled twice, once off and once on; acting on the "on"
  // alone gives one repaint per switch.
  connect(VarSizeRadBtn, &QRadioButton::toggled, this, [this](bool on) {
    if (on) ControlChange(VarSizeRadBtn);
  });
  connect(FixedSizeRadBtn, &QRadioButton::toggled, this, [this](bool on) {
    if (on) ControlChange(FixedSizeRadBtn);
  });
  SizeUpDnEdt->OnValueChanged = [this](QObject* sender) { ControlChange(sender); };
  // Set before the first setChecked, whose toggled signal then enables or disables the edit and
  // paints the first preview.
  FReady = true;
  (variable ? VarSizeRadBtn : FixedSizeRadBtn)->setChecked(true);
}

void TBulPicSizeFrm::ControlChange(QObject* sender) {
  if (!FReady) return;
  SizeUpDnEdt->setEnabled(sender != VarSizeRadBtn && !VarSizeRadBtn->isChecked());
  // An invalid entry leaves FSize at the last valid number, and the preview goes on using that.
  if (sender == SizeUpDnEdt && SizeUpDnEdt->IsValid()) FSize = SizeUpDnEdt->Value();
  PaintPreview();
}

// Converts points to the half points of the record: 12 points become 24.
int32_t TBulPicSizeFrm::ChosenSize() const { return VarSizeRadBtn->isChecked() ? VariableBulletSize : FSize * 2; }

void TBulPicSizeFrm::PaintPreview() {
  TListLevel& record = FList.Level(FLevel);
  int32_t& value = record.NumberFormat[CharValue::Size];
  const int32_t saved = value;
  // The preview reads the size from the list itself, so the trial size is written there and the
  // saved one put back right after drawing.
  value = ChosenSize();
  QImage image(PreviewPntBx->size(), QImage::Format_RGB32);
  DrawListPreview(&FList, FLevel, &FDoc, image, QRect(1, 1, image.width() - 2, image.height() - 2), 1, FMode,
                  TGenerateListPreviewOptions{}, nullptr, PreviewBackgroundColor());
  value = saved;
  QPainter painter(&image);
  // The list was drawn one pixel in from each edge, which leaves room for this frame.
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawRect(0, 0, image.width() - 1, image.height() - 1);
  PreviewPntBx->setPixmap(QPixmap::fromImage(image));
}

void TBulPicSizeFrm::DlgButtonClick(QObject* sender) {
  ValidatedDlgButtonClick(*this, sender, [this] {
    // The number matters just for a fixed size, so a bad entry does not block OK while the
    // variable size is chosen.
    if (!FixedSizeRadBtn->isChecked() || SizeUpDnEdt->IsValid()) return true;
    SizeUpDnEdt->ShowInvalidMessage();
    return false;
  });
}

bool ExecuteBulPicSizeDialog(TAutoList& list, int32_t level, TDoc& doc, int32_t previewMode, QWidget* parent) {
  TBulPicSizeFrm form(list, level, doc, previewMode, parent);
  if (form.exec() != 1) return false;
  list.Level(level).NumberFormat[CharValue::Size] = form.ChosenSize();
  return true;
}

}  // namespace tessarin
