// ColorPalette.h — the one colour chooser of the program: the grid of the user's palette with
// its automatic and none buttons, a row for a custom colour and the buttons "More Colors..." and
// "Customize..."; the drop-down window that hosts it, the combo box of dialogs that drops it
// down, and the "Customize Colors" dialog that edits the palette. Colours are 0x00BBGGRR values.
#pragma once
#include <QAbstractButton>
#include <QColor>
#include <QComboBox>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "controls/FormBases.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace tessarin {

QColor ColorRefToQColor(uint32_t color);
uint32_t QColorToColorRef(const QColor& color);

constexpr uint32_t PalAutomaticColor = 0xFF000000u;
// A display colour that shows no square at all.
constexpr uint32_t PalNoDisplayColor = 0xFE000000u;
// The current colour when the selection's colours differ: no button is pressed.
constexpr uint32_t PalMixedColor = 0x80000000u;

// The system colour dialog started from a colour; nothing when it is cancelled.
using TPickColor = std::function<std::optional<uint32_t>(QWidget* parent, uint32_t start)>;
std::optional<uint32_t> RunColorDialog(QWidget* parent, uint32_t start);

// Where everything of the palette control stands, from the cell size S.
struct TColorPalGeometry {
  QSize Size;
  std::vector<QRect> SpecialButtons;  // the automatic, then the none button, as shown
  std::vector<QRect> ColorButtons;    // palette order, the custom colour last
  bool HasCustomRow = false;
  QRect Separator, CustomLabel, AddButton;  // only with the custom row
  QRect MoreButton, CustomizeButton;
};
// colorCount counts the palette's colours without the custom one.
TColorPalGeometry ComputeColorPalGeometry(int32_t cell, int32_t specials, int32_t colorCount, bool customRow,
                                          int32_t customLabelWidth, int32_t customLabelHeight);

// One flat button of the palette; it paints its own glyph.
class TPalButton : public QAbstractButton {
  Q_OBJECT
public:
  enum class TGlyph { Color, Special, Text, AddArrow };
  TPalButton(TGlyph glyph, QWidget* parent);
  uint32_t Tag = 0;
  uint32_t DisplayColor = PalNoDisplayColor;  // the square of a colour or special button
  bool Down() const { return FDown; }
  void SetDown(bool down);

protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

private:
  TGlyph FGlyph;
  bool FDown = false;
  bool FHot = false;
};

class TColorPal : public QWidget {
  Q_OBJECT
public:
  explicit TColorPal(QWidget* owner = nullptr);

  uint32_t AutomaticValue = PalAutomaticColor;
  uint32_t NoneValue = PalAutomaticColor;
  uint32_t AutomaticDisplayColor = 0;
  uint32_t NoneDisplayColor = PalNoDisplayColor;
  QString AutomaticCaption = QStringLiteral("Auto");
  QString NoneCaption = QStringLiteral("(None)");
  bool HasAutomatic = true;
  bool HasNone = false;
  uint32_t CurrentColor = PalMixedColor;
  int32_t Command = 0;  // the toolbar command served; the colour commands add their hot keys to hints
  TPickColor PickColor = RunColorDialog;

  std::function<void(QObject*)> OnRebuilt;
  std::function<void(QObject*)> OnChange;
  std::function<void(QObject*)> OnCloseRequest;
  std::function<void(QObject*)> OnPaletteChanged;

  // Builds the buttons again from the user palette and the fields above.
  void Rebuild();
  void UpdateDown();
  void ColorClick(TPalButton& button);
  void AddCustomColor();
  void MoreColorsClick();
  void CustomizeClick();

  const std::vector<TPalButton*>& SpecialButtons() const { return FSpecialButtons; }
  const std::vector<TPalButton*>& ColorButtons() const { return FColorButtons; }
  bool HasCustomRow() const { return FCustomRow; }
  TPalButton* AddButton() const { return FAddButton; }
  TPalButton* MoreButton() const { return FMoreButton; }
  TPalButton* CustomizeButton() const { return FCustomizeButton; }

private:
  QString HotKeyHint(uint32_t color) const;
  void FreeButtons();

  std::vector<TPalButton*> FSpecialButtons;
  std::vector<TPalButton*> FColorButtons;
  QWidget* FSeparator;
  QLabel* FCustomLabel;
  TPalButton* FAddButton;
  TPalButton* FMoreButton = nullptr;
  TPalButton* FCustomizeButton = nullptr;
  bool FCustomRow = false;
};

// The drop-down window of a palette: without a border, above the other windows; a click in it
// does not take the focus from the window below, Escape and a click elsewhere close it.
class TColorPalForm : public QWidget {
  Q_OBJECT
public:
  explicit TColorPalForm(QWidget* parent = nullptr);
  TColorPal& Pal() const { return *FPal; }
  // The control that gets the focus when the palette closes.
  QPointer<QWidget> OwnerControl;
  // Rebuilds the palette and shows the form with its top left corner at the point (screen),
  // kept on the monitor.
  void DropDownAt(const QPoint& topLeft);
  std::function<void()> OnHidden;

protected:
  void hideEvent(QHideEvent* event) override;

private:
  TColorPal* FPal;
};

// The set-up of a palette for one opening.
struct TColorPalSetup {
  uint32_t AutomaticValue = PalAutomaticColor;
  uint32_t NoneValue = PalAutomaticColor;
  uint32_t AutomaticDisplayColor = 0;
  uint32_t NoneDisplayColor = PalNoDisplayColor;
  QString AutomaticCaption = QStringLiteral("Auto");
  QString NoneCaption = QStringLiteral("(None)");
  bool HasAutomatic = true;
  bool HasNone = false;
  uint32_t CurrentColor = PalMixedColor;
  int32_t Command = 0;
};
void ApplyColorPalSetup(TColorPal& pal, const TColorPalSetup& setup);

// The toolbars' palette: drops down below the button (its rectangle in screen coordinates) and
// calls onChosen with the colour the user chooses; closing it otherwise calls nothing. One form
// serves every colour button; it is made on first use as a child of `owner` (the main window).
TColorPalForm& ShowToolbarColorPalette(QWidget* owner, const QRect& buttonScreenRect, const TColorPalSetup& setup,
                                       std::function<void(uint32_t color)> onChosen);

// A combo box of dialogs whose drop-down is a palette; it shows the chosen colour.
class TColorPalComboBox : public QComboBox {
  Q_OBJECT
public:
  explicit TColorPalComboBox(QWidget* owner = nullptr);
  TColorPal& Pal() const { return FForm->Pal(); }
  TColorPalForm& Form() const { return *FForm; }
  uint32_t Color() const { return Pal().CurrentColor; }
  void SetColor(uint32_t color);
  std::function<void(QObject*)> OnChange;

  void showPopup() override;
  void hidePopup() override;
  void CloseUp();

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  TColorPalForm* FForm;
};

// "Customize Colors": the user palette as a list to reorder and edit.
class TEditColPalFrm : public TStdDlgForm {
  Q_OBJECT
public:
  explicit TEditColPalFrm(const std::vector<uint32_t>& colors, QWidget* parent = nullptr);
  TPickColor PickColor = RunColorDialog;

  std::vector<uint32_t> Colors() const;
  int32_t Selected() const;
  void NewBtnClick();
  void EditBtnClick();
  void DelBtnClick();
  void UpBtnClick();
  void DownBtnClick();
  void RestoreBtnClick();
  void UpdateButtons();

  QListWidget* LstBx;
  QPushButton* NewBtn;
  QPushButton* EditBtn;
  QPushButton* DelBtn;
  QPushButton* UpBtn;
  QPushButton* DownBtn;
  QPushButton* RestoreBtn;

private:
  void AddItem(uint32_t color);
  void Select(int32_t index);
};

// Runs "Customize Colors" on the user palette; true when it ended with OK and the palette
// changed to the list.
bool ExecuteEditColPalDialog(QWidget* parent = nullptr);

}  // namespace tessarin
