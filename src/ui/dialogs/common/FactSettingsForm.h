// FactSettingsForm.h — the Factory Settings dialog: try the program with its built-in defaults in
// a test copy that neither loads nor saves settings, or switch this installation back to them
// (the file command restarts the program for that).
#pragma once
#include <QPushButton>

#include <functional>
#include <string>
#include <vector>

#include "controls/FormBases.h"

namespace tessarin {

// What the dialog asks of the program; tests script it.
struct TFactSettingsHooks {
  // Brings a running test copy to the front; false when none runs.
  std::function<bool()> ShowRunningTestCopy;
  // Starts the program's own file with the arguments.
  std::function<void(const std::vector<std::string>&)> Launch;
  // How many instances of the program run besides this one.
  std::function<int()> OtherInstances;
};

class TFactSettingsForm final : public TStdDlgForm {
  Q_OBJECT
public:
  static constexpr int32_t HelpContext = 233000;
  explicit TFactSettingsForm(TFactSettingsHooks hooks, QWidget* parent = nullptr);

  void Btn1Click();
  void Btn2Click();

  QPushButton* Btn1;
  QPushButton* Btn2;

private:
  TFactSettingsHooks FHooks;
};

// The arguments of the restart with factory settings: "-dls", and with the settings kept in a
// file "-ssi -sfn <file>", so that the defaults are saved over the stored settings at exit.
std::vector<std::string> FactorySettingsRestartArgs(bool settingsInFile, const std::string& settingsFile);

}  // namespace tessarin
