// CustomizeToolbarsForm.h — the "Customize Toolbars" window: while it is open the band's bars
// are in customizing mode (the selected toolbar's items can be dragged, its edges resized), the
// available commands of a category can be dragged onto it, and every change is applied at once.
// OK keeps the result; closing any other way puts both layouts back as they were.
#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>

#include <functional>
#include <memory>

#include "controls/FormBases.h"
#include "ui/dialogs/customize/ToolbarCustomizer.h"

namespace tessarin {

class TCommandBar;
class TGUIColorPalComboBox;

constexpr int32_t CustomizeToolbarsHelp = 223000;

struct TCustomizeToolbarsHooks {
  TCustomizerHooks Customizer;
  std::function<void()> MaximizeMainWindow;  // and remember its state
  std::function<void()> RestoreMainWindow;
  std::function<void()> HideToolWindows;
  std::function<bool()> BandAtTop;  // the rows edit is shown only then
  // The list of available commands shows advanced tooltips as the toolbars do; called with
  // nullptr when the window closes.
  std::function<void(TCommandBar* bar)> ShowTooltipsOf;
};

class TCustomizeToolbarsForm : public TStdDlgForm {
  Q_OBJECT
public:
  TCustomizeToolbarsForm(TCustomizeToolbarsHooks hooks, QWidget* parent = nullptr);
  ~TCustomizeToolbarsForm() override;

  QRadioButton* BandBtn;
  QRadioButton* ClassicBtn;
  QListWidget* EnabledListBox;
  QCheckBox* CustomizeContextChkBx;
  QComboBox* BtnSizeCmbBx;
  QCheckBox* CompactChkBx;
  QCheckBox* CatNamesChkBx;
  QCheckBox* ExtHintsChkBx;
  QLabel* RowLbl;
  QSpinBox* RowEdt;
  QSlider* BrightnessTrackBar;
  TGUIColorPalComboBox* ColorCmbBx;
  QLabel* InfoLbl2;
  QLabel* InfoLbl3;
  QLabel* InfoLbl4;
  QLabel* InfoLbl5;
  QLabel* CatLbl;
  QComboBox* CatCmbBx;
  QLabel* CmdLbl;
  QPushButton* DefBtn;
  TCommandBar* AvailableBar;

  TToolbarCustomizer& Customizer() { return *FCustomizer; }
  void RefreshControls();
  void ControlChange(QObject* sender);
  // The main window's idle time: a toolbar clicked on the band, a rebuild after a drag.
  void IdleUpdate();
  void SetRebuildPending() { FRebuildPending = true; }
  bool Accepted() const { return FAccepted; }
  void DlgButtonClick(QObject* sender) override;

protected:
  void closeEvent(QCloseEvent* event) override;
  void done(int result) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  void SelectListed(int32_t toolbar);
  void Finish();

  TCustomizeToolbarsHooks FHooks;
  std::unique_ptr<TToolbarCustomizer> FCustomizer;
  bool FReady = false;
  bool FAccepted = false;
  bool FRebuildPending = false;
  bool FFinished = false;
};

// The one window while it is open, else nullptr.
TCustomizeToolbarsForm* CustomizeToolbarsForm();
// Command 645/646: opens the window, or brings the open one to the front.
TCustomizeToolbarsForm* ShowCustomizeToolbars(TCustomizeToolbarsHooks hooks, QWidget* parent);

}  // namespace tessarin
