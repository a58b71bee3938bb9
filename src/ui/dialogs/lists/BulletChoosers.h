// BulletChoosers.h — the three ways of changing one list level's bullet: a character and its font
// through the symbol picker, a picture file for a picture bullet, and the "Bullet Picture Size"
// dialog that lets a picture bullet follow its paragraph's font size or keep a fixed one.
#pragma once
#include <QPointer>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "controls/FormBases.h"

class QComboBox;
class QLabel;
class QRadioButton;

namespace tessarin {

class TAutoList;
class TCharMap;
class TDoc;
class TUpDownEdit;
struct TListLevel;

// Value 1 of a picture bullet's number format when the picture follows the paragraph's font size.
constexpr int32_t VariableBulletSize = int32_t(0x80000000u);

struct TBulletChooserServices {
  // The symbol picker: the font and character in, the chosen ones out; true when one was chosen.
  std::function<bool(std::string& fontName, int32_t& code)> SymbolDialog;
  // The symbol picker in a given mode (1 with the choice of font, 2 for the one font given) and,
  // when not empty, offering only the codes given; the chosen code with fontName set to its font,
  // or 0 when cancelled. Code 0 presets nothing.
  std::function<int32_t(std::string& fontName, int32_t code, const std::vector<int32_t>& codes, uint8_t mode)>
      SymbolPicker;
  // The picture dialog: the file to show and the folder to open in; the chosen file, or empty.
  std::function<std::filesystem::path(const std::filesystem::path& fileName, const std::filesystem::path& folder)>
      PictureFile;
  // The user's pictures folder, where the dialog opens without a bullet folder.
  std::function<std::filesystem::path()> PicturesFolder;
};
TBulletChooserServices& BulletChooserServices();

bool ChooseBulletSymbol(TListLevel& level);
// The picture is loaded into doc (which owns it); a picture that cannot be loaded leaves the
// level unchanged.
bool ChooseBulletPicture(TListLevel& level, TDoc& doc);
// The folder the picture dialog opens in: the remembered file's own when it still exists (empty
// then), else the bullet picture folder when it holds files, else the pictures folder.
std::filesystem::path BulletPictureStartFolder(const std::filesystem::path& remembered,
                                               const std::filesystem::path& bulletFolder,
                                               const std::filesystem::path& picturesFolder);

// The smallest point size (2 to 2000) at which a picture of this pixel height shows at its
// natural height; the height in points when none does.
int32_t NaturalBulletPointSize(int32_t pictureHeightTwips);

// A modal picker of a font's characters.
class TSymbolPickForm : public TStdDlgForm {
  Q_OBJECT
public:
  TSymbolPickForm(const std::string& fontName, int32_t code, QWidget* parent = nullptr);
  std::string FontName() const;
  int32_t Code() const;

  QComboBox* FontCmbBx;
  TCharMap* CharMap;
};
bool ExecuteSymbolDialog(std::string& fontName, int32_t& code, QWidget* parent = nullptr);
// The program's symbol picker (the services' SymbolDialog) when it is there, else the form above.
bool PickSymbol(std::string& fontName, int32_t& code, QWidget* parent = nullptr);
// The program's symbol picker in a mode (the services' SymbolPicker) when it is there, else the
// form above with its font fixed in mode 2 and only the codes given offered. The chosen code,
// fontName set to its font, or 0 when cancelled.
int32_t PickSymbol(std::string& fontName, int32_t code, const std::vector<int32_t>& codes, uint8_t mode,
                   QWidget* parent = nullptr);

class TBulPicSizeFrm : public TStdDlgForm {
  Q_OBJECT
public:
  TBulPicSizeFrm(TAutoList& list, int32_t level, TDoc& doc, int32_t previewMode, QWidget* parent = nullptr);
  void ControlChange(QObject* sender);
  void DlgButtonClick(QObject* sender) override;
  // Value 1 as the dialog would set it.
  int32_t ChosenSize() const;

  QRadioButton* VarSizeRadBtn;
  QRadioButton* FixedSizeRadBtn;
  TUpDownEdit* SizeUpDnEdt;
  QLabel* PreviewPntBx;

private:
  void PaintPreview();

  TAutoList& FList;
  int32_t FLevel;
  TDoc& FDoc;
  int32_t FMode;
  int32_t FSize = 12;
  bool FReady = false;
};
bool ExecuteBulPicSizeDialog(TAutoList& list, int32_t level, TDoc& doc, int32_t previewMode, QWidget* parent = nullptr);

}  // namespace tessarin
