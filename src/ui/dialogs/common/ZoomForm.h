// ZoomForm.h — the zoom of the document the commands act on, shown at once while the dialog is
// open and put back on Cancel, and the default zoom of documents as they open.
#pragma once
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

#include <array>
#include <cstdint>
#include <functional>

#include "controls/FormBases.h"

namespace tessarin {

class TUpDownEdit;

constexpr int32_t ZoomHelpTopic = 215100;

// A zoom: a percentage and a kind (0 the percentage, 1 page width, 2 text width, 3 whole pages,
// 4 two pages).
struct TZoomValue {
  int32_t Percent = 100;
  uint8_t Kind = 0;
  bool operator==(const TZoomValue&) const = default;
};

struct TZoomDialogHooks {
  std::function<TZoomValue()> Current;
  // The document's view mode: 1 and 2 are the draft modes.
  std::function<uint8_t()> ViewMode;
  // Runs the zoom command with the value.
  std::function<void(const TZoomValue& zoom)> Apply;
  std::function<void()> DefaultZoom;
};

// The seven radio buttons: 200%, 100%, 75%, then the four fits.
constexpr int32_t ZoomChoiceCount = 7;

// Radio buttons and the percentage edit shared by both dialogs.
class TZoomChoices {
public:
  void Make(QWidget* parent);
  TUpDownEdit* Edt = nullptr;
  std::array<QRadioButton*, ZoomChoiceCount> Buttons{};
};

class TZoomForm : public TStdDlgForm {
  Q_OBJECT
public:
  TZoomForm(TZoomDialogHooks hooks, QWidget* parent = nullptr);
  void DlgButtonClick(QObject* sender) override;
  void Choose(int32_t button);
  TZoomChoices Choices;
  QPushButton* DefaultBtn;

private:
  void EditChanged();
  void SetControls();
  TZoomDialogHooks FHooks;
  TZoomValue FRemembered;
  bool FSetting = false;
};

// "DefZoom": 0 off, 10..500 a percentage, -1..-4 the fits.
class TDefZoomForm : public TStdDlgForm {
  Q_OBJECT
public:
  TDefZoomForm(int32_t value, QWidget* parent = nullptr);
  int32_t Value() const { return FValue; }
  void DlgButtonClick(QObject* sender) override;
  void Choose(int32_t button);
  QCheckBox* ChkBx;
  TZoomChoices Choices;

private:
  void SetControls();
  int32_t FValue;
  bool FSetting = false;
};

bool ExecuteZoomDialog(TZoomDialogHooks hooks, QWidget* parent = nullptr);
// Runs Default Zoom on the option and writes it on OK.
bool ExecuteDefZoomDialog(QWidget* parent = nullptr);

}  // namespace tessarin
